/*
 * Checks the SEED-CBC routines against the openssl command line: encryption with count padding and
 * the fixed IV, in raw and Base64 forms, then decryption back to the content. It also pins the
 * result codes for bad padding, key lengths, Base64 and forms, and the form helpers at their
 * edges. Every buffer the routines hand out is owned by an oracles::Buffer and released with
 * FreeCipherBuffer at the end of its scope.
 */
#include "CipherRoutines.h"

#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "TestSupport.h"

namespace {

using testing_support::FromHex;
using testing_support::ToHex;

// A 16-byte key; the routines take only 16-byte keys, and 15 or 17 are refused below.
const std::string kKeyHex = "28dbc3bc49ffd87dcfa509b11d422be7";

using oracles::Buffer;
using oracles::L;
using oracles::U;

TEST(CipherRoutines, TheFixedIvIsTheControlsText) {
  EXPECT_EQ(ToHex(kControlIv, 16), oracles::kIvHex);
}

// Count padding is PKCS#7 padding, so openssl's SEED-CBC with the fixed IV
// must give the same ciphertext, raw and as one Base64 line.
TEST(CipherRoutines, EncryptionAgreesWithOpensslSeedCbc) {
  const auto key = FromHex(kKeyHex);
  // A fixed seed gives the same plaintexts on every run.
  std::mt19937 rng(949);
  for (size_t n : {0, 1, 15, 16, 17, 31, 32, 100}) {
    SCOPED_TRACE(n);
    std::string plain(n, '\0');
    for (char& c : plain) c = static_cast<char>(rng());
    const std::string expected = oracles::OpensslSeed("seed-cbc", kKeyHex, oracles::kIvHex, plain);
    // Padding always adds 1 to 16 bytes: for n = 17 that is 17 + 16 - 1 = 32.
    EXPECT_EQ(expected.size(), n + 16 - n % 16);   // 0 -> 16, 31 -> 32, 32 -> 48

    Buffer raw;
    ASSERT_EQ(SeedCbcEncrypt(kFormBytes, key.data(), 16, U(plain), L(plain), &raw.p, &raw.length), 0);
    EXPECT_EQ(raw.str(), expected);
    EXPECT_EQ(raw.p[raw.length], 0);   // one zero byte behind, not counted

    Buffer text;
    ASSERT_EQ(SeedCbcEncrypt(kFormBase64, key.data(), 16, U(plain), L(plain), &text.p, &text.length), 0);
    const std::string expected_text =
        oracles::OpensslSeed("seed-cbc", kKeyHex, oracles::kIvHex, plain, "-a -A");
    EXPECT_EQ(text.str(), expected_text);
    EXPECT_EQ(text.p[text.length], 0);

    // And back from both forms: the content, with the padding still behind it.
    for (int form : {kFormBytes, kFormBase64}) {
      const Buffer& in = form == kFormBytes ? raw : text;
      Buffer back;
      ASSERT_EQ(SeedCbcDecrypt(form, key.data(), 16, in.p, in.length, &back.p, &back.length), 0);
      EXPECT_EQ(back.str(), plain);
      // Decryption keeps the padding behind the content, so the last padding byte sits at
      // raw.length - 1 in both forms and equals the pad count, 16 for n = 0.
      EXPECT_EQ(back.p[raw.length - 1], 16 - n % 16);
    }
  }
}

TEST(CipherRoutines, DecryptionRefusesBadInput) {
  const auto key = FromHex(kKeyHex);
  // Ciphertexts made by openssl without padding, so that the decrypted last
  // block is exactly what each case needs.
  auto raw = [&](const std::string& plain_hex) {
    // With -nopad the chosen 16 bytes are exactly the decrypted last block.
    return oracles::OpensslSeed("seed-cbc", kKeyHex, oracles::kIvHex, oracles::Bytes(FromHex(plain_hex)), "-nopad");
  };
  // 14 bytes; with the 2 bytes each case adds, one whole block.
  const std::string block_prefix = "00112233445566778899aabbccdd";
  struct Case {
    const char* name;
    int form;
    int key_length;
    std::string data;
    int result;
    int out_length;   // on success
  };
  // 0 is success, 2 is bad padding, key length or block length, and 4 is bad Base64 or an unknown
  // form. "0103" ends in 3 but the byte before is 1, so it is refused; a pad of 16 leaves 0 bytes.
  const Case cases[] = {
      {"last byte 0 removes nothing", kFormBytes, 16, raw(block_prefix + "0000"), 0, 16},
      {"pad of 16", kFormBytes, 16, raw("10101010101010101010101010101010"), 0, 0},
      {"last byte 17", kFormBytes, 16, raw(block_prefix + "1111"), 2, 0},
      {"pad bytes disagree", kFormBytes, 16, raw(block_prefix + "0103"), 2, 0},
      {"short key", kFormBytes, 15, raw(block_prefix + "0202"), 2, 0},
      {"long key", kFormBytes, 17, raw(block_prefix + "0202"), 2, 0},
      {"empty ciphertext", kFormBytes, 16, "", 2, 0},
      {"not whole blocks", kFormBytes, 16, raw(block_prefix + "0202").substr(0, 15), 2, 0},
      {"bad Base64", kFormBase64, 16, "AAAA AAAA", 4, 0},
      {"unknown form", 2, 16, raw(block_prefix + "0202"), 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // out.p starts at a local byte so the test can see whether the routine wrote it; on result 2
    // it must be nullptr.
    unsigned char sentinel = 0;
    Buffer out;
    out.p = &sentinel;
    const int r = SeedCbcDecrypt(c.form, key.data(), c.key_length, U(c.data), L(c.data), &out.p, &out.length);
    EXPECT_EQ(r, c.result);
    if (r == 0) {
      EXPECT_EQ(out.length, c.out_length);
    } else if (r == 2) {
      EXPECT_EQ(out.p, nullptr);
    }
    // The pointer is reset before Buffer's destructor, which would otherwise hand a stack address
    // to FreeCipherBuffer.
    if (out.p == &sentinel) out.p = nullptr;
  }
}

TEST(CipherRoutines, EncryptionRefusals) {
  const auto key = FromHex(kKeyHex);
  struct Case {
    const char* name;
    int form;
    int key_length;
    int result;
  };
  const Case cases[] = {
      {"short key", kFormBytes, 15, 1},
      {"long key", kFormBytes, 17, 1},
      {"unknown form", 7, 16, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char sentinel = 0;
    Buffer out;
    out.p = &sentinel;
    // Encryption's codes are 1 for a wrong key length and 3 for an unknown form; only on 3 must
    // the output be set to nullptr.
    EXPECT_EQ(SeedCbcEncrypt(c.form, key.data(), c.key_length, U("abc"), 3, &out.p, &out.length), c.result);
    if (c.result == 3) {
      EXPECT_EQ(out.p, nullptr);
    }
    if (out.p == &sentinel) out.p = nullptr;
  }
}

TEST(CipherRoutines, FormsAtTheBoundary) {
  Buffer copy;
  ASSERT_EQ(ToOutputForm(kFormBytes, U("ab"), 2, &copy.p, &copy.length), 0);
  EXPECT_EQ(copy.str(), "ab");
  EXPECT_EQ(copy.p[2], 0);
  Buffer text;
  ASSERT_EQ(ToOutputForm(kFormBase64, U("ab"), 2, &text.p, &text.length), 0);
  EXPECT_EQ(text.str(), "YWI=");
  // With no output pointers nothing is made, and the call still succeeds.
  EXPECT_EQ(ToOutputForm(kFormBase64, U("ab"), 2, nullptr, nullptr), 0);   // nothing asked, nothing made
  EXPECT_EQ(ToOutputForm(9, U("ab"), 2, &text.p, &text.length), -1);

  const std::string input = "YWI=";
  unsigned char* same = nullptr;
  int n = 0;
  ASSERT_EQ(FromInputForm(kFormBytes, U(input), L(input), &same, &n), 0);
  // The bytes form hands the input pointer back; FreeInputForm is called with the same form
  // FromInputForm got.
  EXPECT_EQ(same, U(input));   // raw input is handed back, not copied
  FreeInputForm(kFormBytes, same);
  unsigned char* decoded = nullptr;
  ASSERT_EQ(FromInputForm(kFormBase64, U(input), L(input), &decoded, &n), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), static_cast<size_t>(n)), "ab");
  FreeInputForm(kFormBase64, decoded);
  // Unlike ToOutputForm, a missing output pointer is refused; so are a space in Base64 and an
  // unknown form.
  EXPECT_EQ(FromInputForm(kFormBase64, U(input), L(input), nullptr, &n), -1);
  EXPECT_EQ(FromInputForm(kFormBase64, U("Y W"), 3, &decoded, &n), -1);
  EXPECT_EQ(FromInputForm(3, U(input), L(input), &decoded, &n), -1);
}

}  // namespace
