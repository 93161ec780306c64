// DES and triple DES against published known answers and the openssl
// command line.
#include "DES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>

#include "OracleCommands.h"

namespace {

using namespace primitives_tests;

// Only whole 8-byte blocks are processed, and the output bytes of a trailing partial block are
// left as constructed. The function type is a template parameter, so the same helper drives DES,
// triple DES and the bare round functions.
template <typename Context, typename BlockFn>
Bytes RunBlocks(const Context& ctx, BlockFn fn, const Bytes& in) {
  Bytes out(in.size());
  for (size_t off = 0; off + 8 <= in.size(); off += 8) {
    uint32_t w[2];
    LoadBlock(in.data() + off, w);
    fn(&ctx, w);
    StoreBlock(w, out.data() + off);
  }
  return out;
}

// EXPECT_EQ rather than ASSERT_EQ: a failed schedule is recorded, but the context is still
// returned and the test carries on.
DES_KeyContext Schedule(const Bytes& key) {
  DES_KeyContext ctx;
  EXPECT_EQ(DES_KeySchedule(&ctx, key.data()), DES_SUCCESS);
  return ctx;
}

TDES_KeyContext Schedule3(const Bytes& key) {
  TDES_KeyContext ctx;
  EXPECT_EQ(TDES_KeySchedule(&ctx, key.data()), DES_SUCCESS);
  return ctx;
}

TEST(DES, KnownAnswers) {
  for (const auto& r : testing_support::ReadVectorFile(testing_support::VectorPath("des-block.txt"), 10)) {
    SCOPED_TRACE(r.at("Name"));
    auto ctx = Schedule(FromHex(r.at("KEY")));
    // Each vector is checked in both directions from the same schedule.
    EXPECT_EQ(ToHex(RunBlocks(ctx, DES_EncryptBlock, FromHex(r.at("PLAINTEXT")))), r.at("CIPHERTEXT"));
    EXPECT_EQ(ToHex(RunBlocks(ctx, DES_DecryptBlock, FromHex(r.at("CIPHERTEXT")))), r.at("PLAINTEXT"));
  }
}

// Every single-bit plaintext under one key, and every single-bit key (parity
// bits left clear) on the zero block: each bit of the initial and final
// permutations and of the key schedule shows in these answers.
TEST(DES, SingleBitSweepsMatchOpenssl) {
  // Block k has only bit k set, counted from the top bit of byte 0: bit 9 gives byte 1 = 0x40. All
  // 64 blocks go to openssl in one ECB call.
  Bytes zeroKey(8, 0), plains;
  for (int bit = 0; bit < 64; ++bit) {
    Bytes block(8, 0);
    block[bit / 8] = uint8_t(0x80 >> (bit % 8));
    plains.insert(plains.end(), block.begin(), block.end());
  }
  EXPECT_EQ(ToHex(RunBlocks(Schedule(zeroKey), DES_EncryptBlock, plains)),
            ToHex(OpensslEcb("des-ecb", zeroKey, plains)));

  Bytes zeroBlock(8, 0);
  for (int bit = 0; bit < 64; ++bit) {
    // The low bit of each byte is the DES parity bit, so the loop tries 56 keys.
    if (bit % 8 == 7) continue;  // parity bit
    Bytes key(8, 0);
    key[bit / 8] = uint8_t(0x80 >> (bit % 8));
    SCOPED_TRACE(ToHex(key));
    EXPECT_EQ(ToHex(RunBlocks(Schedule(key), DES_EncryptBlock, zeroBlock)),
              ToHex(OpensslEcb("des-ecb", key, zeroBlock)));
  }
}

TEST(DES, RandomDataMatchesOpenssl) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    Bytes key = PseudoRandomBytes(8, seed);
    Bytes data = PseudoRandomBytes(4096, seed + 100);
    auto ctx = Schedule(key);
    // 4096 bytes give 512 blocks per seed, each compared with openssl and then decrypted back.
    Bytes cipher = RunBlocks(ctx, DES_EncryptBlock, data);
    EXPECT_EQ(ToHex(cipher), ToHex(OpensslEcb("des-ecb", key, data)));
    EXPECT_EQ(ToHex(RunBlocks(ctx, DES_DecryptBlock, cipher)), ToHex(data));
  }
}

// The round keys are stored in a fixed layout that other code reads as
// bytes. Grabbe's worked example lists the subkeys K1 and K16 of its key as
// eight 6-bit groups.
TEST(DES, RoundKeyLayout) {
  struct Case {
    const char* name;
    int round;
    const char* groups[8];
  };
  const Case cases[] = {
      {"K1", 1, {"000110", "110000", "001011", "101111", "111111", "000111", "000001", "110010"}},
      {"K16", 16, {"110010", "110011", "110110", "001011", "000011", "100001", "011111", "110101"}},
  };
  // This is the key of the worked example, whose K1 and K16 groups are listed above.
  auto ctx = Schedule(FromHex("133457799BBCDFF1"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t words[2] = {0, 0};
    for (int box = 0; box < 8; ++box) {
      uint32_t group = 0;
      // Each group's bit order is reversed as it is packed: the first character of the string
      // lands in bit 0.
      for (int i = 0; i < 6; ++i)  // the subkey's first bit goes to bit 0
        if (c.groups[box][i] == '1') group |= 1u << i;
      // Even boxes go to words[0] and odd boxes to words[1], one byte per pair of boxes. For
      // example, box 5 lands in bits 16 to 23 of words[1].
      words[box % 2] |= group << (8 * (box / 2));
    }
    // The odd-box word is rotated left by four bits before the comparison, which is the stored
    // layout being checked.
    words[1] = (words[1] << 4) | (words[1] >> 28);
    // Round r takes the pair of words starting at index 2*(r-1), so K16 is at indices 30 and 31.
    EXPECT_EQ(ctx.roundKeys[2 * (c.round - 1)], words[0]);
    EXPECT_EQ(ctx.roundKeys[2 * (c.round - 1) + 1], words[1]);
  }
}

TEST(DES, WeakKeysAreRefused) {
  struct Case {
    const char* name;
    const char* key;
    bool weak;
  };
  // FIPS 74 weak and semi-weak keys (also in NIST SP 800-67), odd parity.
  const Case cases[] = {
      {"weak 01", "0101010101010101", true},
      {"weak FE", "FEFEFEFEFEFEFEFE", true},
      {"weak E0F1", "E0E0E0E0F1F1F1F1", true},
      {"weak 1F0E", "1F1F1F1F0E0E0E0E", true},
      {"semi-weak 01FE", "01FE01FE01FE01FE", true},
      {"semi-weak FE01", "FE01FE01FE01FE01", true},
      {"semi-weak 1FE0", "1FE01FE00EF10EF1", true},
      {"semi-weak E01F", "E01FE01FF10EF10E", true},
      {"semi-weak 01E0", "01E001E001F101F1", true},
      {"semi-weak E001", "E001E001F101F101", true},
      {"semi-weak 1FFE", "1FFE1FFE0EFE0EFE", true},
      {"semi-weak FE1F", "FE1FFE1FFE0EFE0E", true},
      {"semi-weak 011F", "011F011F010E010E", true},
      {"semi-weak 1F01", "1F011F010E010E01", true},
      {"semi-weak E0FE", "E0FEE0FEF1FEF1FE", true},
      {"semi-weak FEE0", "FEE0FEE0FEF1FEF1", true},
      // The same keys with other parity bits are not on the list.
      {"zero bytes (weak 01 with even parity)", "0000000000000000", false},
      {"FF bytes (weak FE with even parity)", "FFFFFFFFFFFFFFFF", false},
      {"weak 01 with one parity bit changed", "0101010101010100", false},
      {"ordinary key", "0123456789ABCDEF", false},
  };
  // A weak key must be refused with the context left at its fill. A good key must change at least
  // one byte, so untouched has to equal weak in both directions.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes key = FromHex(c.key);
    EXPECT_EQ(DES_CheckWeakKey(key.data()), c.weak ? 1 : 0);
    DES_KeyContext ctx;
    std::memset(&ctx, 0xA5, sizeof ctx);
    EXPECT_EQ(DES_KeySchedule(&ctx, key.data()), c.weak ? DES_WEAK_KEY : DES_SUCCESS);
    bool untouched = std::all_of(reinterpret_cast<uint8_t*>(&ctx), reinterpret_cast<uint8_t*>(&ctx + 1),
                                 [](uint8_t b) { return b == 0xA5; });
    EXPECT_EQ(untouched, c.weak);
  }
}

TEST(DES, ParityBitsAreIgnoredByTheSchedule) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    Bytes key = PseudoRandomBytes(8, seed), flipped = key;
    // Only the low (parity) bit is flipped, at a stride of 1+seed%3. Seed 1 flips bytes 0, 2, 4
    // and 6, seed 2 flips 0, 3 and 6, and seed 3 flips every byte.
    for (size_t i = 0; i < 8; i += 1 + seed % 3) flipped[i] ^= 1;
    auto a = Schedule(key), b = Schedule(flipped);
    // The two schedules must match byte for byte, so parity may not reach any round key.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << ToHex(key);
  }
}

TEST(DES, OddParity) {
  for (int v = 0; v < 256; ++v) {
    // Bytes 1 to 7 each have one bit set and are already odd, so only key[0] decides what
    // DES_IsOddParity sees.
    uint8_t key[8] = {uint8_t(v), 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};
    DES_MakeOddParity(key);
    SCOPED_TRACE(v);
    EXPECT_EQ(std::bitset<8>(key[0]).count() % 2, 1u);
    EXPECT_EQ(key[0] & 0xFE, v & 0xFE);  // only the parity bit may change
    EXPECT_EQ(DES_IsOddParity(key), 1);
  }
  // The last byte, 0x03, has two bits set, so this key is not odd parity even though the first
  // seven bytes are.
  uint8_t even[8] = {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x03};
  EXPECT_EQ(DES_IsOddParity(even), 0);
}

TEST(TDES, MatchesOpenssl) {
  struct Case {
    const char* name;
    const char* cipher;  // openssl's name
    Bytes key;           // what openssl gets
    Bytes ourKey;        // what the schedule gets
  };
  Bytes k3 = PseudoRandomBytes(24, 7);
  Bytes k2(k3.begin(), k3.begin() + 16), k2ext = k2;
  // openssl's des-ede takes 16 bytes, while the schedule always reads 24, so K1 is appended to
  // give K1 K2 K1.
  k2ext.insert(k2ext.end(), k2.begin(), k2.begin() + 8);
  const Case cases[] = {
      {"three keys", "des-ede3", k3, k3},
      {"two keys as K1 K2 K1", "des-ede", k2, k2ext},
  };
  Bytes data = PseudoRandomBytes(2048, 8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ctx = Schedule3(c.ourKey);
    Bytes cipher = RunBlocks(ctx, TDES_EncryptBlock, data);
    EXPECT_EQ(ToHex(cipher), ToHex(OpensslEcb(c.cipher, c.key, data)));
    EXPECT_EQ(ToHex(RunBlocks(ctx, TDES_DecryptBlock, cipher)), ToHex(data));
  }
}

TEST(TDES, IsThreeDesPasses) {
  Bytes key = PseudoRandomBytes(24, 11), data = PseudoRandomBytes(256, 12);
  auto ctx3 = Schedule3(key);
  auto k1 = Schedule(Bytes(key.begin(), key.begin() + 8));
  auto k2 = Schedule(Bytes(key.begin() + 8, key.begin() + 16));
  auto k3 = Schedule(Bytes(key.begin() + 16, key.end()));
  // Encrypt with K1, decrypt with K2, encrypt with K3, built from single-DES passes to match the
  // triple-DES block function.
  Bytes ede = RunBlocks(k3, DES_EncryptBlock, RunBlocks(k2, DES_DecryptBlock, RunBlocks(k1, DES_EncryptBlock, data)));
  EXPECT_EQ(ToHex(RunBlocks(ctx3, TDES_EncryptBlock, data)), ToHex(ede));

  // One key three times is single DES.
  Bytes single = PseudoRandomBytes(8, 13), triple;
  // With K1 = K2 = K3 the middle decryption undoes the first encryption, leaving one DES
  // encryption.
  for (int i = 0; i < 3; ++i) triple.insert(triple.end(), single.begin(), single.end());
  EXPECT_EQ(ToHex(RunBlocks(Schedule3(triple), TDES_EncryptBlock, data)),
            ToHex(RunBlocks(Schedule(single), DES_EncryptBlock, data)));
}

TEST(TDES, RoundFunctionsUndoEachOther) {
  auto ctx = Schedule(PseudoRandomBytes(8, 21));
  Bytes data = PseudoRandomBytes(64, 22);
  // The round functions take a single-DES context. Each must undo the other in both orders, and
  // the EXPECT_NE rules out both being the identity.
  EXPECT_EQ(ToHex(RunBlocks(ctx, TDES_DecryptRounds, RunBlocks(ctx, TDES_EncryptRounds, data))), ToHex(data));
  EXPECT_EQ(ToHex(RunBlocks(ctx, TDES_EncryptRounds, RunBlocks(ctx, TDES_DecryptRounds, data))), ToHex(data));
  EXPECT_NE(ToHex(RunBlocks(ctx, TDES_EncryptRounds, data)), ToHex(data));
}

TEST(TDES, WeakKeyStopsTheSchedule) {
  struct Case {
    const char* name;
    int weakIndex;  // which of K1, K2, K3 is weak
  };
  const Case cases[] = {{"K1 weak", 0}, {"K2 weak", 1}, {"K3 weak", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes key = PseudoRandomBytes(24, 31);
    // This key is on the semi-weak list checked earlier. It is copied into slot weakIndex of an
    // otherwise random 24-byte key.
    Bytes weak = FromHex("1FE01FE00EF10EF1");
    std::copy(weak.begin(), weak.end(), key.begin() + 8 * c.weakIndex);
    TDES_KeyContext ctx;
    std::memset(&ctx, 0xA5, sizeof ctx);
    EXPECT_EQ(TDES_KeySchedule(&ctx, key.data()), DES_WEAK_KEY);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // The slots before the weak key hold their normal schedules. The weak slot and those after
      // it keep the 0xA5 fill, so the schedule stops at the first weak key without writing its
      // slot.
      if (i < c.weakIndex) {
        auto expected = Schedule(Bytes(key.begin() + 8 * i, key.begin() + 8 * i + 8));
        EXPECT_EQ(std::memcmp(&ctx.keys[i], &expected, sizeof expected), 0);
      } else {
        const auto* p = reinterpret_cast<const uint8_t*>(&ctx.keys[i]);
        EXPECT_TRUE(std::all_of(p, p + sizeof(DES_KeyContext), [](uint8_t b) { return b == 0xA5; }));
      }
    }
  }
}

}  // namespace
