/*
 * Checks CByteBlob's two kinds of block: blocks it allocates on the picker's heap, and blocks
 * attached from the crypto core, which go back through the core's QXFree. Alloc and Assign keep
 * one zeroed byte past the length. CopyTo refuses a null or empty source and leaves the
 * destination as it was. Free resets data, length and capacity and can be called again with
 * nothing held. Attach marks a block as core-owned with zero capacity, and a later Assign clears
 * that mark.
 */
#include "CByteBlob.h"

#include <cstring>

#include <gtest/gtest.h>

#include "CertpickTestSupport.h"

namespace {

TEST(ByteBlob, AllocAssignCopyAndFree) {
  CByteBlob b;
  EXPECT_TRUE(b.empty());
  ASSERT_EQ(b.Alloc(5), 1);
  EXPECT_EQ(b.length, 0);
  EXPECT_EQ(b.capacity, 5);
  EXPECT_EQ(b.coreOwned, 0);
  // n + 1 zeroed bytes.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(b.data[i], 0);

  ASSERT_EQ(b.Assign(4, "abcd"), 1);
  EXPECT_EQ(b.length, 4);
  EXPECT_EQ(std::memcmp(b.data, "abcd", 5), 0) << "one zero byte after the bytes";

  CByteBlob copy;
  EXPECT_EQ(CByteBlob::CopyTo(&b, &copy), 1);
  EXPECT_EQ(copy.length, 4);
  EXPECT_NE(copy.data, b.data);
  EXPECT_EQ(std::memcmp(copy.data, "abcd", 4), 0);

  CByteBlob empty;
  EXPECT_EQ(CByteBlob::CopyTo(&empty, &copy), 0);
  EXPECT_EQ(copy.length, 4) << "an empty source leaves the destination as it was";
  EXPECT_EQ(CByteBlob::CopyTo(nullptr, &copy), 0);

  CByteBlob moved(std::move(copy));
  EXPECT_EQ(moved.length, 4);
  EXPECT_TRUE(copy.empty());

  b.Free();
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.length, 0);
  EXPECT_EQ(b.capacity, 0);
  b.Free();   // nothing to release

  // Rejected requests, a negative size or a nonzero length with no source, leave data null; a zero
  // length with no source succeeds and gives an empty blob.
  EXPECT_EQ(b.Alloc(-1), 0);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.Assign(3, nullptr), 0);
  EXPECT_EQ(b.data, nullptr);
  ASSERT_EQ(b.Assign(0, nullptr), 1);
  EXPECT_TRUE(b.empty());
}

TEST(ByteBlob, CoreBlocksGoBackToTheCore) {
  certpick_test::TestMachine m("blob_core");
  certpick_test::CoreService core;
  const std::string file = certpick_test::CertificateFiles().at("hong");
  unsigned char* bytes = nullptr;
  int length = 0;
  ASSERT_EQ(core.get()->functions()->QXGetCertificateFromDisk(file.c_str(), 0, &bytes, &length), 0);
  CByteBlob b;
  b.Attach(bytes, length);
  EXPECT_EQ(b.coreOwned, 1);
  EXPECT_EQ(b.capacity, 0);
  EXPECT_EQ(b.length, length);
  // Released through the core's QXFree (a wrong heap would abort here).
  b.Free();
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.coreOwned, 0);
  // Assigning after a core block takes the picker's heap again.
  ASSERT_EQ(core.get()->functions()->QXGetCertificateFromDisk(file.c_str(), 0, &bytes, &length), 0);
  b.Attach(bytes, length);
  ASSERT_EQ(b.Assign(1, "z"), 1);
  EXPECT_EQ(b.coreOwned, 0);
}

}  // namespace
