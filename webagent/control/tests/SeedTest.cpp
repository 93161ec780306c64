#include "Seed.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "TestSupport.h"

namespace {

using testing_support::FromHex;
using testing_support::ToHex;

// RFC 4269, appendix B (the KISA known-answer examples).
struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};
constexpr Vector kRfc4269[] = {
    {"00000000000000000000000000000000", "000102030405060708090A0B0C0D0E0F",
     "5EBAC6E0054E166819AFF1CC6D346CDB"},
    {"000102030405060708090A0B0C0D0E0F", "00000000000000000000000000000000",
     "C11F22F20140505084483597E4370F43"},
    {"4706480851E61BE85D74BFB3FD956185", "83A2F8A288641FB9A4E9A5CC2F131C7D",
     "EE54D13EBCAE706D226BC3142CD40D4A"},
    {"28DBC3BC49FFD87DCFA509B11D422BE7", "B41E6BE2EBA84A148E2EED84593C5EC7",
     "9B9B7BFCD1813CB95D0B3618F40F5122"},
};

TEST(Seed, MatchesTheRfc4269Examples) {
  for (const Vector& v : kRfc4269) {
    SCOPED_TRACE(v.key);
    const auto key = FromHex(v.key), plain = FromHex(v.plain);
    uint32_t rk[kSeedRoundKeyWords];
    SeedKeySchedule(rk, key.data());
    unsigned char out[16], back[16];
    SeedEncryptBlock(plain.data(), out, rk);
    EXPECT_EQ(ToHex(out, 16, true), v.cipher);
    SeedDecryptBlock(out, back, rk);
    EXPECT_EQ(ToHex(back, 16, true), v.plain);
  }
}

// Random keys, IVs and lengths: our CBC over whole blocks against openssl's
// SEED-CBC without padding, in both directions and in place.
TEST(Seed, CbcBlocksAgreeWithOpenssl) {
  std::mt19937 rng(4269);
  auto random_bytes = [&](size_t n) {
    testing_support::Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
  };
  const size_t lengths[] = {16, 32, 48, 160, 4096};
  for (size_t len : lengths) {
    SCOPED_TRACE(len);
    const auto key = random_bytes(16), iv = random_bytes(16), plain = random_bytes(len);
    const std::string expected =
        oracles::OpensslSeed("seed-cbc", ToHex(key), ToHex(iv), oracles::Bytes(plain), "-nopad");
    uint32_t rk[kSeedRoundKeyWords];
    SeedKeySchedule(rk, key.data());
    testing_support::Bytes work = plain;
    SeedCbcEncryptBlocks(work.data(), work.data(), rk, len, iv.data());
    EXPECT_EQ(oracles::Bytes(work), expected);
    testing_support::Bytes back(len);
    SeedCbcDecryptBlocks(work.data(), back.data(), rk, len, iv.data());
    EXPECT_EQ(back, plain);
    SeedCbcDecryptBlocks(work.data(), work.data(), rk, len, iv.data());
    EXPECT_EQ(work, plain);
  }
}

}  // namespace
