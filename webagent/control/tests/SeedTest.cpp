/*
 * Checks the SEED block cipher and its CBC mode. The single-block tests use the published
 * known-answer vectors: each vector's key goes through the key schedule, then the plaintext must
 * encrypt to the listed ciphertext and decrypt back. The CBC test compares whole-block encryption,
 * with random keys, IVs and lengths, against openssl's unpadded SEED-CBC. It then decrypts both
 * into a separate buffer and in place.
 */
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
TEST(Seed, MatchesTheRfc4269Examples) {
  for (const auto& v : testing_support::ReadVectorFile(testing_support::SharedVectorPath("seed-rfc4269.txt"), 4)) {
    SCOPED_TRACE(v.at("Name"));
    const auto key = FromHex(v.at("KEY")), plain = FromHex(v.at("PLAINTEXT"));
    uint32_t rk[kSeedRoundKeyWords];
    // The round keys must be scheduled before any block call. The same schedule serves both
    // encryption and decryption.
    SeedKeySchedule(rk, key.data());
    unsigned char out[16], back[16];
    SeedEncryptBlock(plain.data(), out, rk);
    EXPECT_EQ(ToHex(out, 16), v.at("CIPHERTEXT"));
    SeedDecryptBlock(out, back, rk);
    EXPECT_EQ(ToHex(back, 16), v.at("PLAINTEXT"));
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
  // Every length is a multiple of the 16-byte block, because the block routines take no padding.
  // The range runs from one block to 256.
  const size_t lengths[] = {16, 32, 48, 160, 4096};
  for (size_t len : lengths) {
    SCOPED_TRACE(len);
    const auto key = random_bytes(16), iv = random_bytes(16), plain = random_bytes(len);
    const std::string expected =
        oracles::OpensslSeed("seed-cbc", ToHex(key), ToHex(iv), oracles::Bytes(plain), "-nopad");
    uint32_t rk[kSeedRoundKeyWords];
    SeedKeySchedule(rk, key.data());
    testing_support::Bytes work = plain;
    // Encrypts in place, with source and destination the same buffer.
    SeedCbcEncryptBlocks(work.data(), work.data(), rk, len, iv.data());
    EXPECT_EQ(oracles::Bytes(work), expected);
    testing_support::Bytes back(len);
    // The same iv buffer is passed again. The test therefore relies on the encrypt call leaving
    // the IV bytes it was given unchanged.
    SeedCbcDecryptBlocks(work.data(), back.data(), rk, len, iv.data());
    EXPECT_EQ(back, plain);
    // In-place decryption must agree with the out-of-place result just checked.
    SeedCbcDecryptBlocks(work.data(), work.data(), rk, len, iv.data());
    EXPECT_EQ(work, plain);
  }
}

}  // namespace
