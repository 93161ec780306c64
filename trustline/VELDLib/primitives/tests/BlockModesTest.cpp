// The ECB, CBC, CFB and OFB functions of every block cipher: against the
// openssl command line where it has the same mode, against the FIPS 81
// examples, and against modes composed here from outside block functions
// where no library offers them. Then the chaining-state and length rules.
#include "BlockModes.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CipherOracles.h"

namespace {

using namespace primitives_tests;

// Chooses which pair of function pointers a runner calls; the feedback width passed alongside
// matters only to kCFB and kOFB, where it is the number of bytes per unit.
enum class Mode { kECB, kCBC, kCFB, kOFB };

// One cipher seen through a uniform face: the key schedule into an opaque
// context, and a runner for a mode and direction.
using Runner = std::function<int(Mode, bool encrypt, uint8_t* out, const uint8_t* in, size_t n,
                                 uint8_t* iv, size_t feedback)>;

// The shared_ptr is captured by value, so the key context lives as long as any copy of the
// returned runner, including the copy stored in an Engine; the function table is copied in as
// well.
template <class Key>
Runner MakeRunner(std::shared_ptr<Key> key, ModeFunctions<Key> f) {
  // The lambda forwards `iv` only to the chaining modes and `w` only to CFB and OFB, so for ECB
  // both may be anything, and an empty IV buffer is enough.
  return [key, f](Mode m, bool e, uint8_t* out, const uint8_t* in, size_t n, uint8_t* iv,
                  size_t w) -> int {
    // Only modes whose pointers were filled in by Expand may be requested; the others are null in
    // the table.
    switch (m) {
      case Mode::kECB: return (e ? f.ecbEncrypt : f.ecbDecrypt)(key.get(), out, in, n);
      case Mode::kCBC: return (e ? f.cbcEncrypt : f.cbcDecrypt)(key.get(), out, in, n, iv);
      case Mode::kCFB: return (e ? f.cfbEncrypt : f.cfbDecrypt)(key.get(), out, in, n, iv, w);
      case Mode::kOFB: return (e ? f.ofbEncrypt : f.ofbDecrypt)(key.get(), out, in, n, iv, w);
    }
    // Returned only when `m` holds none of the four enumerators.
    return -1;
  };
}

// Each value picks one case in Expand, which fixes the block size and the set of modes offered.
enum class Cipher { kDES, kTDES, kRC2, kSEED, kARIA };

struct Engine {
  // Block size in bytes (8 or 16); the tests use it to size IVs and to build lengths that are or
  // are not whole blocks.
  size_t block;
  Runner run;
};

// `bits` is RC2's effective key bits; the other ciphers take the key's size.
Engine Expand(Cipher cipher, const Bytes& key, int bits = 0) {
  // Each case schedules the key into a heap context and checks the status with EXPECT, so a bad
  // key is reported but the case still returns an engine; the modes a cipher lacks are left as
  // null pointers.
  switch (cipher) {
    case Cipher::kDES: {
      auto k = std::make_shared<DES_KeyContext>();
      EXPECT_EQ(DES_KeySchedule(k.get(), key.data()), DES_SUCCESS);
      return {8, MakeRunner<DES_KeyContext>(
                     k, {DES_ECBEncrypt, DES_ECBDecrypt, DES_CBCEncrypt, DES_CBCDecrypt,
                         DES_CFBEncrypt, DES_CFBDecrypt, DES_OFBEncrypt, DES_OFBDecrypt})};
    }
    case Cipher::kTDES: {
      auto k = std::make_shared<TDES_KeyContext>();
      EXPECT_EQ(TDES_KeySchedule(k.get(), key.data()), DES_SUCCESS);
      // Triple DES has no OFB pointers, which is why no table here asks it for kOFB.
      return {8, MakeRunner<TDES_KeyContext>(
                     k, {TDES_ECBEncrypt, TDES_ECBDecrypt, TDES_CBCEncrypt, TDES_CBCDecrypt,
                         TDES_CFBEncrypt, TDES_CFBDecrypt, nullptr, nullptr})};
    }
    case Cipher::kRC2: {
      auto k = std::make_shared<RC2_KeyContext>();
      // An effective-bit count of 0 means "as many bits as the key has", e.g. a 16-byte key gives
      // 128; this schedule reports success as 1.
      EXPECT_EQ(RC2_KeySchedule(k.get(), key.data(), key.size(), bits ? bits : int(key.size() * 8)), 1);
      return {8, MakeRunner<RC2_KeyContext>(
                     k, {RC2_ECBEncrypt, RC2_ECBDecrypt, RC2_CBCEncrypt, RC2_CBCDecrypt,
                         RC2_CFBEncrypt, RC2_CFBDecrypt, nullptr, nullptr})};
    }
    case Cipher::kSEED: {
      auto k = std::make_shared<SEED_KeyContext>();
      // The SEED schedule's result is not checked.
      SEED_KeySchedule(k.get(), key.data());
      return {16, MakeRunner<SEED_KeyContext>(
                      k, {SEED_ECBEncrypt, SEED_ECBDecrypt, SEED_CBCEncrypt, SEED_CBCDecrypt,
                          SEED_CFBEncrypt, SEED_CFBDecrypt, nullptr, nullptr})};
    }
    case Cipher::kARIA: {
      auto k = std::make_shared<ARIA_KeyContext>();
      // ARIA takes the key length in bits (16, 24 or 32 bytes give 128, 192 or 256) and signals
      // success with any positive value; only ECB and CBC are offered.
      EXPECT_GT(ARIA_KeySchedule(k.get(), key.data(), int(key.size() * 8)), 0);
      return {16, MakeRunner<ARIA_KeyContext>(
                      k, {ARIA_ECBEncrypt, ARIA_ECBDecrypt, ARIA_CBCEncrypt, ARIA_CBCDecrypt,
                          nullptr, nullptr, nullptr, nullptr})};
    }
  }
  // Only reached for a value outside the enumeration; the empty std::function in the result throws
  // std::bad_function_call if run.
  return {};
}

// Runs one mode over `in` in a single call; `iv` is updated in place.
Bytes RunMode(const Engine& e, Mode m, bool encrypt, const Bytes& in, Bytes& iv, size_t w = 8) {
  // The output is as long as the input, since these modes neither pad nor add bytes.
  Bytes out(in.size());
  // The default width of 8 bytes gives 64-bit CFB or OFB; ECB and CBC ignore it.
  EXPECT_EQ(e.run(m, encrypt, out.data(), in.data(), in.size(), iv.data(), w), BLOCKMODE_SUCCESS);
  return out;
}

struct OpensslCase {
  const char* name;
  Cipher cipher;
  Mode mode;
  // Bytes per feedback unit, as handed to the runner; 8 for the block modes, where it is unused.
  size_t feedback;
  // The cipher name given to the openssl command line.
  const char* openssl;
  const char* key;
  // Effective key bits for RC2; 0 for the other ciphers, so Expand uses the key size.
  int effectiveBits;
};

// Keys are arbitrary; the RC2 ones use the key sizes and effective bits that
// openssl ties to each name.
const OpensslCase kOpensslCases[] = {
    {"DES ECB", Cipher::kDES, Mode::kECB, 8, "des-ecb", "3b3898371520f75e", 0},
    {"DES CBC", Cipher::kDES, Mode::kCBC, 8, "des-cbc", "3b3898371520f75e", 0},
    {"DES CFB 64-bit", Cipher::kDES, Mode::kCFB, 8, "des-cfb", "3b3898371520f75e", 0},
    {"DES CFB 8-bit", Cipher::kDES, Mode::kCFB, 1, "des-cfb8", "3b3898371520f75e", 0},
    {"DES OFB 64-bit", Cipher::kDES, Mode::kOFB, 8, "des-ofb", "3b3898371520f75e", 0},
    {"triple DES ECB", Cipher::kTDES, Mode::kECB, 8, "des-ede3",
     "0123456789abcdef23456789abcdef01456789abcdef0123", 0},
    {"triple DES CBC", Cipher::kTDES, Mode::kCBC, 8, "des-ede3-cbc",
     "0123456789abcdef23456789abcdef01456789abcdef0123", 0},
    {"triple DES CFB 64-bit", Cipher::kTDES, Mode::kCFB, 8, "des-ede3-cfb",
     "0123456789abcdef23456789abcdef01456789abcdef0123", 0},
    {"RC2 128-bit ECB", Cipher::kRC2, Mode::kECB, 8, "rc2-ecb", "88bca90e90875a7f0f79c384627bafb2",
     128},
    {"RC2 128-bit CBC", Cipher::kRC2, Mode::kCBC, 8, "rc2-cbc", "88bca90e90875a7f0f79c384627bafb2",
     128},
    {"RC2 128-bit CFB 64-bit", Cipher::kRC2, Mode::kCFB, 8, "rc2-cfb",
     "88bca90e90875a7f0f79c384627bafb2", 128},
    {"RC2 40-bit CBC", Cipher::kRC2, Mode::kCBC, 8, "rc2-40-cbc", "9d4c2a61e3", 40},
    {"RC2 64-bit CBC", Cipher::kRC2, Mode::kCBC, 8, "rc2-64-cbc", "9d4c2a61e3a47f10", 64},
    {"SEED ECB", Cipher::kSEED, Mode::kECB, 16, "seed-ecb", "4706480851e61be85d74bfb3fd956185", 0},
    {"SEED ECB, second key", Cipher::kSEED, Mode::kECB, 16, "seed-ecb",
     "ffeeddccbbaa99887766554433221100", 0},
    {"SEED CBC", Cipher::kSEED, Mode::kCBC, 16, "seed-cbc", "28dbc3bc49ffd87dcfa509b11d422be7", 0},
    {"ARIA-128 ECB", Cipher::kARIA, Mode::kECB, 16, "aria-128-ecb",
     "00112233445566778899aabbccddeeff", 0},
    {"ARIA-192 ECB", Cipher::kARIA, Mode::kECB, 16, "aria-192-ecb",
     "00112233445566778899aabbccddeeff0011223344556677", 0},
    {"ARIA-256 ECB", Cipher::kARIA, Mode::kECB, 16, "aria-256-ecb",
     "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", 0},
    {"ARIA-128 CBC", Cipher::kARIA, Mode::kCBC, 16, "aria-128-cbc",
     "f0e1d2c3b4a5968778695a4b3c2d1e0f", 0},
    {"ARIA-192 CBC", Cipher::kARIA, Mode::kCBC, 16, "aria-192-cbc",
     "f0e1d2c3b4a5968778695a4b3c2d1e0f0123456789abcdef", 0},
    {"ARIA-256 CBC", Cipher::kARIA, Mode::kCBC, 16, "aria-256-cbc",
     "f0e1d2c3b4a5968778695a4b3c2d1e0f0123456789abcdeffedcba9876543210", 0},
};

// Each case is checked three ways: ciphertext against openssl, decryption back to the plaintext,
// and the chaining value left by each direction.
TEST(BlockModes, AgreeWithOpensslAndInvertThemselves) {
  // Incremented per use, so every case gets different but reproducible plaintext and IV.
  uint32_t seed = 1;
  for (const auto& c : kOpensslCases) {
    SCOPED_TRACE(c.name);
    const Bytes key = FromHex(c.key);
    const Engine e = Expand(c.cipher, key, c.effectiveBits);
    // The drivers hand the mode functions 992 or 976 bytes at a time.
    const Bytes plain = PseudoRandomBytes(e.block == 8 ? 992 : 976, seed++);
    // ECB gets an empty IV, which both the runner and OpensslEnc receive.
    const Bytes iv0 = c.mode == Mode::kECB ? Bytes() : PseudoRandomBytes(e.block, seed++);

    // A copy, because RunMode overwrites the IV with the chaining value while iv0 must stay the
    // starting value for openssl and for decryption.
    Bytes iv = iv0;
    const Bytes cipher = RunMode(e, c.mode, true, plain, iv, c.feedback);
    EXPECT_EQ(ToHex(cipher), ToHex(OpensslEnc(c.openssl, key, iv0, plain)));

    Bytes back_iv = iv0;
    EXPECT_EQ(RunMode(e, c.mode, false, cipher, back_iv, c.feedback), plain);
    // Encryption and decryption see the same ciphertext stream, so in CBC and CFB both end on the
    // last ciphertext, and in OFB both end on the same output register.
    EXPECT_EQ(back_iv, iv) << "both directions leave the same chaining value";
  }
}

// Maps the vector file's MODE field; an unknown name throws, failing the test rather than running
// a wrong mode.
Mode ModeNamed(const std::string& name) {
  if (name == "ECB") return Mode::kECB;
  if (name == "CBC") return Mode::kCBC;
  if (name == "CFB") return Mode::kCFB;
  if (name == "OFB") return Mode::kOFB;
  throw std::invalid_argument("no mode " + name);
}

TEST(BlockModes, DesReproducesTheFips81Examples) {
  // Each record is a map from field name to text; at() throws if a record lacks a field.
  for (const auto& r : testing_support::ReadVectorFile(testing_support::VectorPath("des-modes-fips81.txt"), 5)) {
    SCOPED_TRACE(r.at("Name"));
    const Engine e = Expand(Cipher::kDES, FromHex(r.at("KEY")));
    const Mode mode = ModeNamed(r.at("MODE"));
    // FEEDBACK is the width in bytes, as the runner takes it.
    const size_t feedback = std::stoul(r.at("FEEDBACK"));
    Bytes iv = FromHex(r.at("IV"));
    // The expected ciphertext is compared as hex text, so the file must spell it as ToHex does.
    EXPECT_EQ(ToHex(RunMode(e, mode, true, FromHex(r.at("PLAINTEXT")), iv, feedback)), r.at("CIPHERTEXT"));
    // Reset, because the encryption just moved the IV to the chaining value.
    iv = FromHex(r.at("IV"));
    EXPECT_EQ(ToHex(RunMode(e, mode, false, FromHex(r.at("CIPHERTEXT")), iv, feedback)), r.at("PLAINTEXT"));
  }
}

// SEED with 64-bit feedback: no library offers it, so the expected output is
// composed here from openssl's SEED-ECB and the CFB definition of NIST
// SP 800-38A with s = 64: I1 = IV; Oj = E(Ij); Cj = Pj XOR MSB64(Oj);
// Ij+1 = LSB64(Ij) | Cj.
TEST(BlockModes, SeedCfb64MatchesTheModeComposedFromOpensslSeedEcb) {
  const Bytes key = FromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
  const Bytes iv0 = FromHex("000102030405060708090a0b0c0d0e0f");
  // Six 8-byte units, 48 bytes in all.
  const Bytes plain = PseudoRandomBytes(6 * 8, 77);

  Bytes expected;
  // The 16-byte input register Ij, starting as the IV.
  Bytes reg = iv0;
  for (size_t j = 0; j < plain.size(); j += 8) {
    // Oj: the whole register encrypted as one SEED block by openssl.
    const Bytes o = OpensslEcb("seed-ecb", key, reg);
    ASSERT_EQ(o.size(), 16u);
    Bytes c(8);
    // Only the first 8 bytes of Oj are used, the MSB64 of the definition.
    for (size_t k = 0; k < 8; ++k) c[k] = plain[j + k] ^ o[k];
    expected.insert(expected.end(), c.begin(), c.end());
    // Shift the register left by 8 bytes and append Cj; after the six units it holds C5 followed
    // by C6, the last 16 bytes of the ciphertext.
    reg.erase(reg.begin(), reg.begin() + 8);
    reg.insert(reg.end(), c.begin(), c.end());
  }

  const Engine e = Expand(Cipher::kSEED, key);
  Bytes iv = iv0;
  EXPECT_EQ(ToHex(RunMode(e, Mode::kCFB, true, plain, iv, 8)), ToHex(expected));
  // The runner's updated IV must equal the final register, so a later call would continue this
  // chain.
  EXPECT_EQ(ToHex(iv), ToHex(reg));
  iv = iv0;
  EXPECT_EQ(RunMode(e, Mode::kCFB, false, expected, iv, 8), plain);
}

// DES with 8-bit output feedback (FIPS 81, k = 8), which openssl lacks:
// composed from pycryptodome's DES-ECB.
TEST(BlockModes, DesOfb8MatchesTheModeComposedFromPycryptodomeDesEcb) {
  const Bytes key = FromHex("0123456789abcdef");
  const Bytes iv0 = FromHex("1234567890abcdef");
  const Bytes plain = PseudoRandomBytes(37, 5);
  // For each byte the script encrypts the register, XORs the first output byte into the data and
  // shifts that output byte (not the ciphertext, as OFB requires) into the register; it writes the
  // ciphertext followed by the final 8-byte register.
  const std::string script =
      "import sys\n"
      "from Cryptodome.Cipher import DES\n"
      "e = DES.new(bytes.fromhex(sys.argv[1]), DES.MODE_ECB)\n"
      "reg = bytes.fromhex(sys.argv[2])\n"
      "out = bytearray()\n"
      "for b in sys.stdin.buffer.read():\n"
      "    o = e.encrypt(reg)\n"
      "    out.append(b ^ o[0])\n"
      "    reg = reg[1:] + o[:1]\n"
      "sys.stdout.buffer.write(bytes(out) + reg)\n";
  // Arguments are the key and IV in hex; the plaintext goes on standard input.
  const Bytes oracle = RunPython(script, ToHex(key) + " " + ToHex(iv0), plain);
  // 37 bytes of ciphertext plus the 8-byte register, 45 bytes.
  ASSERT_EQ(oracle.size(), plain.size() + 8);

  const Engine e = Expand(Cipher::kDES, key);
  Bytes iv = iv0;
  // Width 1 selects 8-bit output feedback; the oracle's last 8 bytes are cut off before comparing.
  EXPECT_EQ(ToHex(RunMode(e, Mode::kOFB, true, plain, iv, 1)),
            ToHex(Bytes(oracle.begin(), oracle.end() - 8)));
  // The runner's IV must end as the oracle's final register.
  EXPECT_EQ(ToHex(iv), ToHex(Bytes(oracle.end() - 8, oracle.end())));
}

// RC2 with the key sizes openssl cannot name (24 and 32 bytes) and other
// key sizes and effective bits, against pycryptodome in CBC.
TEST(BlockModes, Rc2CbcAgreesWithPycryptodomeOverKeySizesAndEffectiveBits) {
  struct Case {
    const char* name;
    size_t keyBytes;
    int effectiveBits;
  };
  // The effective bits need not equal the key bits (63 with a 13-byte key, 129 with a 16-byte
  // one), and the largest case uses a 128-byte key.
  const Case cases[] = {
      {"24-byte key, 192 bits", 24, 192}, {"32-byte key, 256 bits", 32, 256},
      {"5-byte key, 40 bits", 5, 40},     {"13-byte key, 63 bits", 13, 63},
      {"16-byte key, 129 bits", 16, 129}, {"128-byte key, 1024 bits", 128, 1024},
  };
  const std::string script =
      "import sys\n"
      "from Cryptodome.Cipher import ARC2\n"
      "c = ARC2.new(bytes.fromhex(sys.argv[1]), ARC2.MODE_CBC, iv=bytes.fromhex(sys.argv[2]),\n"
      "             effective_keylen=int(sys.argv[3]))\n"
      "sys.stdout.buffer.write(c.encrypt(sys.stdin.buffer.read()))\n";
  // Three seeds per case, for key, IV and plaintext.
  uint32_t seed = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes key = PseudoRandomBytes(c.keyBytes, seed++);
    const Bytes iv0 = PseudoRandomBytes(8, seed++);
    const Bytes plain = PseudoRandomBytes(992, seed++);
    // Arguments are key hex, IV hex and effective bits; the script's CBC output is the expected
    // ciphertext.
    const Bytes expected = RunPython(
        script, ToHex(key) + " " + ToHex(iv0) + " " + std::to_string(c.effectiveBits), plain);
    const Engine e = Expand(Cipher::kRC2, key, c.effectiveBits);
    Bytes iv = iv0;
    const Bytes cipher = RunMode(e, Mode::kCBC, true, plain, iv);
    EXPECT_EQ(ToHex(cipher), ToHex(expected));
    // Reset, because encryption left the last ciphertext block in `iv`.
    iv = iv0;
    EXPECT_EQ(RunMode(e, Mode::kCBC, false, cipher, iv), plain);
  }
}

// Every mode each cipher offers.
struct Offered {
  const char* name;
  Cipher cipher;
  const char* key;
  Mode mode;
  // Bytes per unit; 8 for the rows where it goes unused, ECB and CBC included, whatever the block
  // size.
  size_t feedback;
};
// Lists each cipher and mode that Expand fills in, including DES OFB with 8-bit feedback, which
// the openssl table lacks.
const Offered kOffered[] = {
    {"DES ECB", Cipher::kDES, "0123456789abcdef", Mode::kECB, 8},
    {"DES CBC", Cipher::kDES, "0123456789abcdef", Mode::kCBC, 8},
    {"DES CFB 64-bit", Cipher::kDES, "0123456789abcdef", Mode::kCFB, 8},
    {"DES CFB 8-bit", Cipher::kDES, "0123456789abcdef", Mode::kCFB, 1},
    {"DES OFB 64-bit", Cipher::kDES, "0123456789abcdef", Mode::kOFB, 8},
    {"DES OFB 8-bit", Cipher::kDES, "0123456789abcdef", Mode::kOFB, 1},
    {"triple DES ECB", Cipher::kTDES, "0123456789abcdef23456789abcdef01456789abcdef0123", Mode::kECB, 8},
    {"triple DES CBC", Cipher::kTDES, "0123456789abcdef23456789abcdef01456789abcdef0123", Mode::kCBC, 8},
    {"triple DES CFB", Cipher::kTDES, "0123456789abcdef23456789abcdef01456789abcdef0123", Mode::kCFB, 8},
    {"RC2 ECB", Cipher::kRC2, "88bca90e90875a7f0f79c384627bafb2", Mode::kECB, 8},
    {"RC2 CBC", Cipher::kRC2, "88bca90e90875a7f0f79c384627bafb2", Mode::kCBC, 8},
    {"RC2 CFB", Cipher::kRC2, "88bca90e90875a7f0f79c384627bafb2", Mode::kCFB, 8},
    {"SEED ECB", Cipher::kSEED, "4706480851e61be85d74bfb3fd956185", Mode::kECB, 8},
    {"SEED CBC", Cipher::kSEED, "4706480851e61be85d74bfb3fd956185", Mode::kCBC, 8},
    {"SEED CFB 64-bit", Cipher::kSEED, "4706480851e61be85d74bfb3fd956185", Mode::kCFB, 8},
    {"ARIA ECB", Cipher::kARIA, "000102030405060708090a0b0c0d0e0f", Mode::kECB, 8},
    {"ARIA CBC", Cipher::kARIA, "000102030405060708090a0b0c0d0e0f", Mode::kCBC, 8},
};

// A run cut into two calls must equal one call if the IV carries the chain, and so must a run
// whose output buffer is its input.
TEST(BlockModes, SplitCallsContinueOneChainAndInPlaceGivesTheSameResult) {
  for (const auto& c : kOffered) {
    const Engine e = Expand(c.cipher, FromHex(c.key));
    // The same seeds for every row; for ECB the IV is made anyway and ignored.
    const Bytes iv0 = PseudoRandomBytes(e.block, 9);
    // Six blocks, 48 or 96 bytes; when decrypting, these random bytes serve as ciphertext.
    const Bytes plain = PseudoRandomBytes(6 * e.block, 10);
    for (bool encrypt : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (encrypt ? " encrypt" : " decrypt"));
      Bytes iv_once = iv0;
      const Bytes once = RunMode(e, c.mode, encrypt, plain, iv_once, c.feedback);

      // Split at a whole block so every mode can take both pieces.
      const size_t split = 2 * e.block;
      // The same `iv` passes from the first call to the second, so the second continues where the
      // first stopped.
      Bytes iv = iv0;
      Bytes first = RunMode(e, c.mode, encrypt, Bytes(plain.begin(), plain.begin() + split), iv, c.feedback);
      const Bytes second = RunMode(e, c.mode, encrypt, Bytes(plain.begin() + split, plain.end()), iv, c.feedback);
      first.insert(first.end(), second.begin(), second.end());
      EXPECT_EQ(first, once);
      EXPECT_EQ(iv, iv_once);

      // Input and output are one buffer here, so the mode must read each unit before overwriting
      // it.
      Bytes in_place = plain;
      iv = iv0;
      ASSERT_EQ(e.run(c.mode, encrypt, in_place.data(), in_place.data(), in_place.size(), iv.data(),
                      c.feedback),
                BLOCKMODE_SUCCESS);
      EXPECT_EQ(in_place, once);
      EXPECT_EQ(iv, iv_once);
    }
  }
}

// Each bad length must return BLOCKMODE_BAD_LENGTH and leave both the output and the IV exactly as
// filled.
TEST(BlockModes, RefuseLengthsThatAreNotWholeUnitsWithoutTouchingAnyBuffer) {
  struct Case {
    const char* name;
    size_t length;
    size_t feedback;
  };
  for (const auto& o : kOffered) {
    const Engine e = Expand(o.cipher, FromHex(o.key));
    // Only CFB and OFB take a width, so only they get the width cases.
    const bool stream = o.mode == Mode::kCFB || o.mode == Mode::kOFB;
    std::vector<Case> cases;
    // With 1-byte feedback every length is whole units.
    if (o.feedback != 1) cases.push_back({"13 bytes", 13, o.feedback});
    if (stream) {
      // A final piece shorter than one feedback unit, and widths outside 1..B.
      if (o.feedback > 1) cases.push_back({"one unit and 4 bytes", o.feedback + 4, o.feedback});
      // A whole block of data with width 0, so only the width can be refused.
      cases.push_back({"feedback 0", e.block, 0});
      // Width B+1 with a length of two such units (18 bytes at width 9 for DES, 34 at width 17 for
      // SEED), so again only the width is at fault.
      cases.push_back({"feedback above the block", 2 * e.block + 2, e.block + 1});
    } else {
      // ECB and CBC: one block and one extra byte.
      cases.push_back({"one block and 1 byte", e.block + 1, o.feedback});
    }
    for (const auto& c : cases) {
      for (bool encrypt : {true, false}) {
        SCOPED_TRACE(std::string(o.name) + ", " + c.name + (encrypt ? ", encrypt" : ", decrypt"));
        // Distinct fill bytes for input, output and IV make any write to the output or IV show up
        // in the checks below.
        const Bytes in(c.length, 0x11);
        Bytes out(c.length, 0xee);
        Bytes iv(e.block, 0x77);
        EXPECT_EQ(e.run(o.mode, encrypt, out.data(), in.data(), in.size(), iv.data(), c.feedback),
                  BLOCKMODE_BAD_LENGTH);
        EXPECT_EQ(out, Bytes(c.length, 0xee));
        EXPECT_EQ(iv, Bytes(e.block, 0x77));
      }
    }
  }
}

// After one call, the IV must hold the right chaining value: untouched for no data, the single
// ciphertext block or unit otherwise.
TEST(BlockModes, ChainingValueAfterShortRuns) {
  const Bytes iv16 = FromHex("000102030405060708090a0b0c0d0e0f");
  const Bytes iv8 = FromHex("1234567890abcdef");
  struct Case {
    const char* name;
    Cipher cipher;
    const char* key;
    Mode mode;
    size_t length;
  };
  const Case cases[] = {
      {"DES CBC, no block", Cipher::kDES, "0123456789abcdef", Mode::kCBC, 0},
      {"SEED CBC, no block", Cipher::kSEED, "4706480851e61be85d74bfb3fd956185", Mode::kCBC, 0},
      {"ARIA CBC, no block", Cipher::kARIA, "000102030405060708090a0b0c0d0e0f", Mode::kCBC, 0},
      {"DES CFB, one unit", Cipher::kDES, "0123456789abcdef", Mode::kCFB, 8},
      {"SEED CFB, one unit", Cipher::kSEED, "4706480851e61be85d74bfb3fd956185", Mode::kCFB, 8},
      {"SEED CBC, one block", Cipher::kSEED, "4706480851e61be85d74bfb3fd956185", Mode::kCBC, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Engine e = Expand(c.cipher, FromHex(c.key));
    // The IV matches the block size: 8 bytes for DES, 16 for SEED and ARIA.
    const Bytes iv0 = e.block == 8 ? iv8 : iv16;
    Bytes iv = iv0;
    // Width 8 for every case; CBC ignores it. A zero length gives an empty plaintext.
    const Bytes cipher = RunMode(e, c.mode, true, PseudoRandomBytes(c.length, 3), iv, 8);
    Bytes expected;
    if (c.length == 0) {
      // Zero bytes processed, so the IV must be exactly the starting one.
      expected = iv0;  // untouched
    } else if (e.block == 8 || c.mode == Mode::kCBC) {
      // For DES CFB the 8-byte unit is the whole block, and each CBC case here has at most one
      // block, so the ciphertext is the new chaining value.
      expected = cipher;  // the ciphertext block
    } else {
      // SEED with 64-bit feedback: the old IV's second half, then the unit.
      expected.assign(iv0.begin() + 8, iv0.end());
      expected.insert(expected.end(), cipher.begin(), cipher.end());
    }
    EXPECT_EQ(ToHex(iv), ToHex(expected));
  }
}

}  // namespace
