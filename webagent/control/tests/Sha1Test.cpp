#include "Sha1.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using testing_support::ToHex;

std::string Digest(const std::string& s) {
  unsigned char d[kSha1DigestSize];
  Sha1Digest(d, reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  return ToHex(d, sizeof d);
}

// FIPS 180-2's SHA-1 examples (those of FIPS 180-1, appendices A, B and C)
// and the empty message.
TEST(Sha1, MatchesTheFips180_1Examples) {
  for (const auto& r : testing_support::ReadVectorFile(testing_support::SharedVectorPath("sha1-fips180-2.txt"), 4)) {
    SCOPED_TRACE(r.at("Name"));
    const testing_support::Bytes message = testing_support::VectorMessage(r);
    EXPECT_EQ(Digest(std::string(message.begin(), message.end())), r.at("MD"));
  }
}

// Every length around the padding boundaries against coreutils sha1sum.
TEST(Sha1, AgreesWithSha1sum) {
  std::mt19937 rng(1801);
  for (size_t n : {0, 1, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000}) {
    SCOPED_TRACE(n);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    const auto r = testing_support::RunCommand("sha1sum", s);
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(Digest(s), r.output.substr(0, 40));
  }
  unsigned char d[kSha1DigestSize];
  Sha1Digest(d, nullptr, 5);   // nothing to read: the empty message
  const auto published = testing_support::ReadVectorFile(testing_support::SharedVectorPath("sha1-fips180-2.txt"), 4);
  EXPECT_EQ(ToHex(d, sizeof d), testing_support::VectorNamed(published, "\"\"").at("MD"));
}

}  // namespace
