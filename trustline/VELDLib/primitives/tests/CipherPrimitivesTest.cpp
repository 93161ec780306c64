// The SEED, ARIA, RC2 and RC4 primitives against the published vectors of
// their standards, and RC4 against openssl and pycryptodome.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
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
  // Byte 4i becomes the low eight bits of word i, so bytes 01 02 03 04 pack to 0x04030201.
  // ASSERT_EQ in a void function only returns early, which leaves the words unset after a length
  // mismatch.
  ASSERT_EQ(bytes.size(), 4 * N);
  for (size_t i = 0; i < N; ++i) {
    w[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
           uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24;
  }
}

// Undoes PackWords: byte i is taken from bits 8*(i%4) of word i/4, so the word 0x04030201 unpacks
// to 01 02 03 04.
template <size_t N>
Bytes UnpackWords(const uint32_t (&w)[N]) {
  Bytes out(4 * N);
  for (size_t i = 0; i < 4 * N; ++i) out[i] = uint8_t(w[i / 4] >> (8 * (i % 4)));
  return out;
}

using testing_support::ReadVectorFile;
using testing_support::SharedVectorPath;
using testing_support::VectorPath;

// Each record is encrypted and then decrypted in place on the same four words, so the decrypt half
// starts from the ciphertext just checked.
TEST(SeedBlock, ReproducesTheStandardVectors) {
  for (const auto& r : ReadVectorFile(SharedVectorPath("seed-rfc4269.txt"), 4)) {
    SCOPED_TRACE(r.at("Name"));
    SEED_KeyContext key;
    SEED_KeySchedule(&key, FromHex(r.at("KEY")).data());
    uint32_t block[4];
    PackWords(FromHex(r.at("PLAINTEXT")), block);
    SEED_EncryptBlock(&key, block);
    EXPECT_EQ(ToHex(UnpackWords(block)), r.at("CIPHERTEXT"));
    SEED_DecryptBlock(&key, block);
    EXPECT_EQ(ToHex(UnpackWords(block)), r.at("PLAINTEXT"));
  }
}

TEST(AriaBlock, ReproducesTheStandardVectorsWithTheirRoundCounts) {
  for (const auto& r : ReadVectorFile(VectorPath("aria-rfc5794.txt"), 3)) {
    SCOPED_TRACE(r.at("Name"));
    const int bits = std::stoi(r.at("KEYBITS"));
    ARIA_KeyContext key;
    // The schedule returns the round count, which the test expects as (bits+256)/32: 128 bits give
    // 12, 192 give 14 and 256 give 16.
    EXPECT_EQ(ARIA_KeySchedule(&key, FromHex(r.at("KEY")).data(), bits), (bits + 256) / 32);
    EXPECT_EQ(key.keyBits, bits);
    const Bytes plain = FromHex(r.at("PLAINTEXT"));
    Bytes out(16), back(16);
    ARIA_EncryptBlock(&key, plain.data(), out.data());
    EXPECT_EQ(ToHex(out), r.at("CIPHERTEXT"));
    ARIA_DecryptBlock(&key, out.data(), back.data());
    EXPECT_EQ(ToHex(back), r.at("PLAINTEXT"));
  }
}

TEST(AriaBlock, RefusesKeyLengthsOutsideTheThreeSizes) {
  const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  for (int bits : {0, 64, 127, 160, 512}) {
    SCOPED_TRACE(bits);
    ARIA_KeyContext context;
    // Filling the context with 0xa5 first makes any byte a refused schedule writes show up as a
    // changed count below.
    std::memset(&context, 0xa5, sizeof context);
    EXPECT_EQ(ARIA_KeySchedule(&context, key.data(), bits), -1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&context);
    // The count is cast because std::count returns a signed difference type while sizeof is
    // unsigned.
    EXPECT_EQ(std::count(bytes, bytes + sizeof context, 0xa5), long(sizeof context));
  }
}

TEST(Rc2Block, ReproducesTheStandardVectorsWithEffectiveKeyBits) {
  for (const auto& r : ReadVectorFile(VectorPath("rc2-rfc2268.txt"), 8)) {
    SCOPED_TRACE(r.at("Name"));
    const Bytes keyBytes = FromHex(r.at("KEY"));
    RC2_KeyContext key;
    // The effective key bits come from each vector apart from the key length, and a successful
    // schedule returns 1.
    EXPECT_EQ(RC2_KeySchedule(&key, keyBytes.data(), keyBytes.size(), std::stoi(r.at("EFFECTIVE_BITS"))), 1);
    uint32_t block[2];
    PackWords(FromHex(r.at("PLAINTEXT")), block);
    RC2_EncryptBlock(&key, block);
    EXPECT_EQ(ToHex(UnpackWords(block)), r.at("CIPHERTEXT"));
    RC2_DecryptBlock(&key, block);
    EXPECT_EQ(ToHex(UnpackWords(block)), r.at("PLAINTEXT"));
  }
}

TEST(Rc2Block, RefusesAnEmptyKeyWithoutWritingTheContext) {
  RC2_KeyContext key;
  std::memset(&key, 0x5a, sizeof key);
  // A one-byte array gives the schedule a valid pointer, so only the zero length asks for the
  // empty key.
  const uint8_t none[1] = {0};
  EXPECT_EQ(RC2_KeySchedule(&key, none, 0, 64), -1);
  // Every word of K must still hold the fill pattern, which shows the refusal comes before any
  // write.
  for (uint16_t k : key.K) EXPECT_EQ(k, 0x5a5a);
}

TEST(Rc4Stream, ReproducesTheStandardKeystream) {
  for (const auto& r : ReadVectorFile(VectorPath("rc4-rfc6229.txt"), 5)) {
    SCOPED_TRACE(r.at("Name"));
    const Bytes keyBytes = FromHex(r.at("KEY"));
    const size_t offset = std::stoul(r.at("OFFSET"));
    RC4_KeyContext state;
    ASSERT_EQ(RC4_KeySchedule(&state, keyBytes.data(), keyBytes.size()), 1);
    // Encrypting zero bytes returns the raw keystream, since each output byte is the keystream XOR
    // 0. With OFFSET 4096 this takes 4112 bytes, and the last 16 are compared.
    const Bytes zeros(offset + 16, 0);
    Bytes out(zeros.size());
    RC4_Crypt(&state, out.data(), zeros.data(), zeros.size());
    EXPECT_EQ(ToHex(Bytes(out.begin() + long(offset), out.end())), r.at("KEYSTREAM"));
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
    // The second call starts from the state the first left behind, so both halves together must
    // equal the single pass.
    RC4_Crypt(&state, twice.data(), message.data(), split);
    RC4_Crypt(&state, twice.data() + split, message.data() + split, message.size() - split);
    EXPECT_EQ(twice, once);
    // Comparing the whole context shows that the indices and the permutation end up the same
    // whether the input came in one call or two.
    EXPECT_EQ(std::memcmp(&state, &whole, sizeof state), 0);
  }

  // The same keystream XORed onto the ciphertext restores the message, so decryption is RC4_Crypt
  // again from a fresh schedule.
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
    // For openssl cases the cipher name follows the eight characters of "openssl:" and is cut out
    // with substr(8).
    const char* oracle;  // "openssl:<cipher>" or "python"
  };
  const Case cases[] = {
      {"5-byte key", 5, "openssl:rc4-40"},   {"16-byte key", 16, "openssl:rc4"},
      {"1-byte key", 1, "python"},           {"3-byte key", 3, "python"},
      {"7-byte key", 7, "python"},           {"256-byte key", 256, "python"},
      {"300-byte key", 300, "python"},
  };
  // The script repeats the key and cuts it to 256 bytes, so a 3-byte key reaches pycryptodome as
  // 256 bytes.
  const std::string script =
      "import sys\n"
      "from Cryptodome.Cipher import ARC4\n"
      "key = bytes.fromhex(sys.argv[1])\n"
      "key = (key * 256)[:256]\n"
      "sys.stdout.buffer.write(ARC4.new(key).encrypt(sys.stdin.buffer.read()))\n";
  // The seed is bumped twice per case, so the key and the plaintext never share a seed: the first
  // case uses 40 and 41.
  uint32_t seed = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes key = PseudoRandomBytes(c.keyLength, seed++);
    const Bytes plain = PseudoRandomBytes(5000, seed++);
    const std::string oracle = c.oracle;
    // Only keys longer than 256 bytes are shortened here: the 300-byte key goes to Python as its
    // first 256 bytes.
    const Bytes first256(key.begin(), key.begin() + long(std::min<size_t>(key.size(), 256)));
    // openssl gets the full key and an empty IV, which leaves -iv off its command line.
    const Bytes expected = oracle == "python" ? RunPython(script, ToHex(first256), plain)
                                              : OpensslEnc(oracle.substr(8), key, {}, plain);

    RC4_KeyContext state;
    ASSERT_EQ(RC4_KeySchedule(&state, key.data(), key.size()), 1);
    Bytes out(plain.size());
    // 5000 bytes make five full 999-byte pieces (4995 bytes) and then one piece of 5.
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
  // As with RC2, a valid pointer with zero length must be refused before the context is touched,
  // which the 0x33 fill checks below.
  EXPECT_EQ(RC4_KeySchedule(&state, none, 0), -1);
  EXPECT_EQ(state.i, 0x33333333u);
  EXPECT_EQ(state.S[0], 0x33333333u);
}

}  // namespace
