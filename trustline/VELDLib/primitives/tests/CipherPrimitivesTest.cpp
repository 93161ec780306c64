// The SEED, ARIA, RC2 and RC4 primitives against the published vectors of
// their standards, and RC4 against openssl and pycryptodome.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ARIA.h"
#include "RC2.h"
#include "RC4.h"
#include "CipherOracles.h"
#include "SEED.h"

namespace {

using namespace primitives_tests;

// The block functions take little-endian words, as the mode functions pack
// them; the tests pack the bytes the same way.
template <size_t N>
void PackWords(const Bytes& bytes, uint32_t (&w)[N]) {
  ASSERT_EQ(bytes.size(), 4 * N);
  for (size_t i = 0; i < N; ++i) {
    w[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
           uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24;
  }
}

template <size_t N>
Bytes UnpackWords(const uint32_t (&w)[N]) {
  Bytes out(4 * N);
  for (size_t i = 0; i < 4 * N; ++i) out[i] = uint8_t(w[i / 4] >> (8 * (i % 4)));
  return out;
}

struct BlockCase {
  const char* name;
  const char* key;
  int bits;  // ARIA key bits or RC2 effective key bits; unused for SEED
  const char* plain;
  const char* cipher;
};

// RFC 4269, appendix B.
const BlockCase kSeedVectors[] = {
    {"B.1", "00000000000000000000000000000000", 0, "000102030405060708090a0b0c0d0e0f",
     "5ebac6e0054e166819aff1cc6d346cdb"},
    {"B.2", "000102030405060708090a0b0c0d0e0f", 0, "00000000000000000000000000000000",
     "c11f22f20140505084483597e4370f43"},
    {"B.3", "4706480851e61be85d74bfb3fd956185", 0, "83a2f8a288641fb9a4e9a5cc2f131c7d",
     "ee54d13ebcae706d226bc3142cd40d4a"},
    {"B.4", "28dbc3bc49ffd87dcfa509b11d422be7", 0, "b41e6be2eba84a148e2eed84593c5ec7",
     "9b9b7bfcd1813cb95d0b3618f40f5122"},
};

TEST(SeedBlock, ReproducesTheStandardVectors) {
  for (const auto& c : kSeedVectors) {
    SCOPED_TRACE(c.name);
    SEED_KeyContext key;
    SEED_KeySchedule(&key, FromHex(c.key).data());
    uint32_t block[4];
    PackWords(FromHex(c.plain), block);
    SEED_EncryptBlock(&key, block);
    EXPECT_EQ(ToHex(UnpackWords(block)), c.cipher);
    SEED_DecryptBlock(&key, block);
    EXPECT_EQ(ToHex(UnpackWords(block)), c.plain);
  }
}

// RFC 5794, appendix A.1 to A.3.
const BlockCase kAriaVectors[] = {
    {"128-bit key", "000102030405060708090a0b0c0d0e0f", 128, "00112233445566778899aabbccddeeff",
     "d718fbd6ab644c739da95f3be6451778"},
    {"192-bit key", "000102030405060708090a0b0c0d0e0f1011121314151617", 192,
     "00112233445566778899aabbccddeeff", "26449c1805dbe7aa25a468ce263a9e79"},
    {"256-bit key", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 256,
     "00112233445566778899aabbccddeeff", "f92bd7c79fb72e2f2b8f80c1972d24fc"},
};

TEST(AriaBlock, ReproducesTheStandardVectorsWithTheirRoundCounts) {
  for (const auto& c : kAriaVectors) {
    SCOPED_TRACE(c.name);
    ARIA_KeyContext key;
    EXPECT_EQ(ARIA_KeySchedule(&key, FromHex(c.key).data(), c.bits), (c.bits + 256) / 32);
    EXPECT_EQ(key.keyBits, c.bits);
    const Bytes plain = FromHex(c.plain);
    Bytes out(16), back(16);
    ARIA_EncryptBlock(&key, plain.data(), out.data());
    EXPECT_EQ(ToHex(out), c.cipher);
    ARIA_DecryptBlock(&key, out.data(), back.data());
    EXPECT_EQ(ToHex(back), c.plain);
  }
}

TEST(AriaBlock, RefusesKeyLengthsOutsideTheThreeSizes) {
  const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  for (int bits : {0, 64, 127, 160, 512}) {
    SCOPED_TRACE(bits);
    ARIA_KeyContext context;
    std::memset(&context, 0xa5, sizeof context);
    EXPECT_EQ(ARIA_KeySchedule(&context, key.data(), bits), -1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&context);
    EXPECT_EQ(std::count(bytes, bytes + sizeof context, 0xa5), long(sizeof context));
  }
}

// RFC 2268, section 5, with the effective key bits of each vector.
const BlockCase kRc2Vectors[] = {
    {"1", "0000000000000000", 63, "0000000000000000", "ebb773f993278eff"},
    {"2", "ffffffffffffffff", 64, "ffffffffffffffff", "278b27e42e2f0d49"},
    {"3", "3000000000000000", 64, "1000000000000001", "30649edf9be7d2c2"},
    {"4", "88", 64, "0000000000000000", "61a8a244adacccf0"},
    {"5", "88bca90e90875a", 64, "0000000000000000", "6ccf4308974c267f"},
    {"6", "88bca90e90875a7f0f79c384627bafb2", 64, "0000000000000000", "1a807d272bbe5db1"},
    {"7", "88bca90e90875a7f0f79c384627bafb2", 128, "0000000000000000", "2269552ab0f85ca6"},
    {"8", "88bca90e90875a7f0f79c384627bafb216f80a6f85920584c42fceb0be255daf1e", 129,
     "0000000000000000", "5b78d3a43dfff1f1"},
};

TEST(Rc2Block, ReproducesTheStandardVectorsWithEffectiveKeyBits) {
  for (const auto& c : kRc2Vectors) {
    SCOPED_TRACE(c.name);
    const Bytes keyBytes = FromHex(c.key);
    RC2_KeyContext key;
    EXPECT_EQ(RC2_KeySchedule(&key, keyBytes.data(), keyBytes.size(), c.bits), 1);
    uint32_t block[2];
    PackWords(FromHex(c.plain), block);
    RC2_EncryptBlock(&key, block);
    EXPECT_EQ(ToHex(UnpackWords(block)), c.cipher);
    RC2_DecryptBlock(&key, block);
    EXPECT_EQ(ToHex(UnpackWords(block)), c.plain);
  }
}

TEST(Rc2Block, RefusesAnEmptyKeyWithoutWritingTheContext) {
  RC2_KeyContext key;
  std::memset(&key, 0x5a, sizeof key);
  const uint8_t none[1] = {0};
  EXPECT_EQ(RC2_KeySchedule(&key, none, 0, 64), -1);
  for (uint16_t k : key.K) EXPECT_EQ(k, 0x5a5a);
}

// RFC 6229: keystream bytes (the output for zero input) at given offsets.
struct StreamCase {
  const char* name;
  const char* key;
  size_t offset;
  const char* keystream;
};
const StreamCase kRc4Vectors[] = {
    {"40-bit key, offset 0", "0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"40-bit key, offset 16", "0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    {"40-bit key, offset 4096", "0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
    {"128-bit key, offset 0", "0102030405060708090a0b0c0d0e0f10", 0,
     "9ac7cc9a609d1ef7b2932899cde41b97"},
    {"128-bit key, offset 16", "0102030405060708090a0b0c0d0e0f10", 16,
     "5248c4959014126a6e8a84f11d1a9e1c"},
};

TEST(Rc4Stream, ReproducesTheStandardKeystream) {
  for (const auto& c : kRc4Vectors) {
    SCOPED_TRACE(c.name);
    const Bytes keyBytes = FromHex(c.key);
    RC4_KeyContext state;
    ASSERT_EQ(RC4_KeySchedule(&state, keyBytes.data(), keyBytes.size()), 1);
    const Bytes zeros(c.offset + 16, 0);
    Bytes out(zeros.size());
    RC4_Crypt(&state, out.data(), zeros.data(), zeros.size());
    EXPECT_EQ(ToHex(Bytes(out.begin() + long(c.offset), out.end())), c.keystream);
  }
}

TEST(Rc4Stream, ReturnedStateContinuesTheKeystreamAndDecryptionIsTheSameOperation) {
  const Bytes key = FromHex("0102030405");
  Bytes message(1000);
  for (size_t i = 0; i < message.size(); ++i) message[i] = uint8_t(i * 7 + 3);

  RC4_KeyContext whole;
  RC4_KeySchedule(&whole, key.data(), key.size());
  Bytes once(message.size());
  RC4_Crypt(&whole, once.data(), message.data(), message.size());

  // Split points off the twelve-byte stride of the unrolled loop.
  for (size_t split : {1u, 11u, 12u, 13u, 999u}) {
    SCOPED_TRACE(split);
    RC4_KeyContext state;
    RC4_KeySchedule(&state, key.data(), key.size());
    Bytes twice(message.size());
    RC4_Crypt(&state, twice.data(), message.data(), split);
    RC4_Crypt(&state, twice.data() + split, message.data() + split, message.size() - split);
    EXPECT_EQ(twice, once);
    EXPECT_EQ(std::memcmp(&state, &whole, sizeof state), 0);
  }

  RC4_KeyContext fresh;
  RC4_KeySchedule(&fresh, key.data(), key.size());
  Bytes back(once.size());
  RC4_Crypt(&fresh, back.data(), once.data(), once.size());
  EXPECT_EQ(back, message);
}

// Keystreams long enough to wrap the state many times, fed in the 999-byte
// pieces the drivers use. A key of up to 256 bytes is used cyclically, so it
// equals its repetition to 256 bytes, which lets pycryptodome (5 to 256
// bytes) check short keys too; longer keys count by their first 256 bytes.
TEST(Rc4Stream, AgreesWithOpensslAndPycryptodomeOverKeyLengths) {
  struct Case {
    const char* name;
    size_t keyLength;
    const char* oracle;  // "openssl:<cipher>" or "python"
  };
  const Case cases[] = {
      {"5-byte key", 5, "openssl:rc4-40"},   {"16-byte key", 16, "openssl:rc4"},
      {"1-byte key", 1, "python"},           {"3-byte key", 3, "python"},
      {"7-byte key", 7, "python"},           {"256-byte key", 256, "python"},
      {"300-byte key", 300, "python"},
  };
  const std::string script =
      "import sys\n"
      "from Cryptodome.Cipher import ARC4\n"
      "key = bytes.fromhex(sys.argv[1])\n"
      "key = (key * 256)[:256]\n"
      "sys.stdout.buffer.write(ARC4.new(key).encrypt(sys.stdin.buffer.read()))\n";
  uint32_t seed = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes key = PseudoRandomBytes(c.keyLength, seed++);
    const Bytes plain = PseudoRandomBytes(5000, seed++);
    const std::string oracle = c.oracle;
    const Bytes first256(key.begin(), key.begin() + long(std::min<size_t>(key.size(), 256)));
    const Bytes expected = oracle == "python" ? RunPython(script, ToHex(first256), plain)
                                              : OpensslEnc(oracle.substr(8), key, {}, plain);

    RC4_KeyContext state;
    ASSERT_EQ(RC4_KeySchedule(&state, key.data(), key.size()), 1);
    Bytes out(plain.size());
    for (size_t n = 0; n < plain.size(); n += 999) {
      const size_t piece = std::min<size_t>(999, plain.size() - n);
      RC4_Crypt(&state, out.data() + n, plain.data() + n, piece);
    }
    EXPECT_EQ(ToHex(out), ToHex(expected));
  }
}

TEST(Rc4Stream, RefusesAnEmptyKey) {
  RC4_KeyContext state;
  std::memset(&state, 0x33, sizeof state);
  const uint8_t none[1] = {0};
  EXPECT_EQ(RC4_KeySchedule(&state, none, 0), -1);
  EXPECT_EQ(state.i, 0x33333333u);
  EXPECT_EQ(state.S[0], 0x33333333u);
}

}  // namespace
