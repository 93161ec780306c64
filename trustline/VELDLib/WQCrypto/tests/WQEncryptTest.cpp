// WQEncrypt over one table of ciphers, modes, paddings, keys, IVs and
// plaintext lengths (the engine's chunk edges among them), each row checked
// against `openssl enc` (pycryptodome for RC2 key sizes openssl cannot set;
// SEED with 64-bit feedback composed from openssl's SEED-ECB) and run three
// ways: one-shot, as a chain of expanded-key calls, and staged. Then the
// codes, traces and refusals of the class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CipherOracles.h"
#include "WQAlgID.h"
#include "WQTestSupport.h"
#include "WQEncrypt.h"
#include "ECSP.h"

namespace {

using primitives_tests::AsBytes;
using primitives_tests::Bytes;
using primitives_tests::FromHex;
using primitives_tests::OpensslEcb;
using primitives_tests::PseudoRandomBytes;
using primitives_tests::RunOracle;
using primitives_tests::RunPython;
using primitives_tests::ShellQuote;
using primitives_tests::ToHex;

using wq_tests::B;
using wq_tests::BS;
using wq_tests::Str;
using wq_tests::Trace;

// Chooses how Expected builds the reference ciphertext for a row.
enum class Oracle {
  kOpenssl,     // openssl enc; it pads PKCS#5 in ECB and CBC itself
  kRc2,         // pycryptodome's ARC2 with the effective key bits of the AlgID
  kSeedCfb64,   // SEED with 64-bit feedback from openssl's SEED-ECB
};

// The padding is a plain int, so a row can also carry an unnamed value such as 4. Key and IV are
// hex text, and an empty IV means none.
struct Row {
  const char* name;
  int algId;
  int encMode;
  int padding;
  const char* key;
  const char* iv;
  size_t length;
  Oracle oracle;
  const char* cipher;  // the openssl cipher, or the RC2 effective key bits
};

// Hex key texts: 8, 16 and 24 bytes for single, two-key and three-key DES; 16, 24 and 32 bytes for
// SEED, ARIA and the larger RC2 keys; 5 bytes for RC2-40.
const char kDes[] = "0123456789abcdef";
const char kTdes2[] = "0123456789abcdeffedcba9876543210";
const char kTdes3[] = "0123456789abcdef23456789abcdef01456789abcdef0123";
const char k16[] = "000102030405060708090a0b0c0d0e0f";
const char k24[] = "8899aabbccddeeff0011223344556677f0e1d2c3b4a59687";
const char k32[] = "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0";
const char kRc2_5[] = "88bca90e90";
// IVs of one block: 8 bytes for DES and RC2, 16 for SEED and ARIA.
const char kIv8[] = "fedcba9876543210";
const char kIv16[] = "0f0e0d0c0b0a09080706050403020100";

// Lengths straddle 992 and 1984 for 8-byte blocks and 976 and 1952 for 16-byte blocks by one byte
// either side. Empty rows check the pad-only case. The row with padding 4 is expected as count
// minus one. RC4 rows set various modes and paddings, and all are expected to produce the same
// bytes.
const Row kRows[] = {
    {"DES ECB unpadded", ALGID_DES, ENCMODE_ECB, PADDING_NONE, kDes, "", 992, Oracle::kOpenssl, "des-ecb"},
    {"DES CBC PKCS#5, empty", ALGID_DES, ENCMODE_CBC, PADDING_PKCS5, kDes, kIv8, 0, Oracle::kOpenssl, "des-cbc"},
    {"DES CBC PKCS#5 991", ALGID_DES, ENCMODE_CBC, PADDING_PKCS5, kDes, kIv8, 991, Oracle::kOpenssl, "des-cbc"},
    {"DES CBC PKCS#5 992", ALGID_DES, ENCMODE_CBC, PADDING_PKCS5, kDes, kIv8, 992, Oracle::kOpenssl, "des-cbc"},
    {"DES CBC PKCS#5 993", ALGID_DES, ENCMODE_CBC, PADDING_PKCS5, kDes, kIv8, 993, Oracle::kOpenssl, "des-cbc"},
    {"DES CBC PKCS#5 1983", ALGID_DES, ENCMODE_CBC, PADDING_PKCS5, kDes, kIv8, 1983, Oracle::kOpenssl, "des-cbc"},
    {"DES CBC PKCS#5 1984", ALGID_DES, ENCMODE_CBC, PADDING_PKCS5, kDes, kIv8, 1984, Oracle::kOpenssl, "des-cbc"},
    {"DES CBC PKCS#5 1985", ALGID_DES, ENCMODE_CBC, PADDING_PKCS5, kDes, kIv8, 1985, Oracle::kOpenssl, "des-cbc"},
    {"DES CBC unpadded 1984", ALGID_DES, ENCMODE_CBC, PADDING_NONE, kDes, kIv8, 1984, Oracle::kOpenssl, "des-cbc"},
    {"DES CBC zeros 1985", ALGID_DES, ENCMODE_CBC, PADDING_ZERO, kDes, kIv8, 1985, Oracle::kOpenssl, "des-cbc"},
    {"DES CBC count-1 1983", ALGID_DES, ENCMODE_CBC, PADDING_COUNT_MINUS_ONE, kDes, kIv8, 1983, Oracle::kOpenssl,
     "des-cbc"},
    {"DES CBC count-1 as 4", ALGID_DES, ENCMODE_CBC, 4, kDes, kIv8, 16, Oracle::kOpenssl, "des-cbc"},
    {"DES CFB unpadded 1984", ALGID_DES, ENCMODE_CFB, PADDING_NONE, kDes, kIv8, 1984, Oracle::kOpenssl, "des-cfb"},
    {"DES CFB PKCS#5 993", ALGID_DES, ENCMODE_CFB, PADDING_PKCS5, kDes, kIv8, 993, Oracle::kOpenssl, "des-cfb"},
    {"DES OFB zeros 13", ALGID_DES, ENCMODE_OFB, PADDING_ZERO, kDes, kIv8, 13, Oracle::kOpenssl, "des-ofb"},
    {"DES OFB unpadded 992", ALGID_DES, ENCMODE_OFB, PADDING_NONE, kDes, kIv8, 992, Oracle::kOpenssl, "des-ofb"},
    {"2-key 3DES CBC PKCS#5 1985", ALGID_DES_EDE2, ENCMODE_CBC, PADDING_PKCS5, kTdes2, kIv8, 1985, Oracle::kOpenssl,
     "des-ede-cbc"},
    {"2-key 3DES ECB unpadded", ALGID_DES_EDE2, ENCMODE_ECB, PADDING_NONE, kTdes2, "", 16, Oracle::kOpenssl,
     "des-ede"},
    {"2-key 3DES CFB zeros", ALGID_DES_EDE2, ENCMODE_CFB, PADDING_ZERO, kTdes2, kIv8, 100, Oracle::kOpenssl,
     "des-ede-cfb"},
    {"3DES CBC PKCS#5 992", ALGID_DES_EDE3, ENCMODE_CBC, PADDING_PKCS5, kTdes3, kIv8, 992, Oracle::kOpenssl,
     "des-ede3-cbc"},
    {"3DES ECB count-1 1983", ALGID_DES_EDE3, ENCMODE_ECB, PADDING_COUNT_MINUS_ONE, kTdes3, "", 1983,
     Oracle::kOpenssl, "des-ede3"},
    {"3DES CFB unpadded 1984", ALGID_DES_EDE3, ENCMODE_CFB, PADDING_NONE, kTdes3, kIv8, 1984, Oracle::kOpenssl,
     "des-ede3-cfb"},
    {"SEED CBC PKCS#5 975", ALGID_SEED, ENCMODE_CBC, PADDING_PKCS5, k16, kIv16, 975, Oracle::kOpenssl, "seed-cbc"},
    {"SEED CBC PKCS#5 976", ALGID_SEED, ENCMODE_CBC, PADDING_PKCS5, k16, kIv16, 976, Oracle::kOpenssl, "seed-cbc"},
    {"SEED CBC PKCS#5 977", ALGID_SEED, ENCMODE_CBC, PADDING_PKCS5, k16, kIv16, 977, Oracle::kOpenssl, "seed-cbc"},
    {"SEED CBC PKCS#5 32", ALGID_SEED, ENCMODE_CBC, PADDING_PKCS5, k16, kIv16, 32, Oracle::kOpenssl, "seed-cbc"},
    {"SEED ECB unpadded 1952", ALGID_SEED, ENCMODE_ECB, PADDING_NONE, k16, "", 1952, Oracle::kOpenssl, "seed-ecb"},
    {"SEED CBC zeros 1953", ALGID_SEED, ENCMODE_CBC, PADDING_ZERO, k16, kIv16, 1953, Oracle::kOpenssl, "seed-cbc"},
    {"SEED CFB PKCS#5 20", ALGID_SEED, ENCMODE_CFB, PADDING_PKCS5, k16, kIv16, 20, Oracle::kSeedCfb64, ""},
    {"SEED CFB unpadded 48", ALGID_SEED, ENCMODE_CFB, PADDING_NONE, k16, kIv16, 48, Oracle::kSeedCfb64, ""},
    {"ARIA-128 CBC PKCS#5 1951", ALGID_ARIA128, ENCMODE_CBC, PADDING_PKCS5, k16, kIv16, 1951, Oracle::kOpenssl,
     "aria-128-cbc"},
    {"ARIA CBC count-1 977", ALGID_ARIA, ENCMODE_CBC, PADDING_COUNT_MINUS_ONE, k16, kIv16, 977, Oracle::kOpenssl,
     "aria-128-cbc"},
    {"ARIA-128 ECB PKCS#5, empty", ALGID_ARIA128, ENCMODE_ECB, PADDING_PKCS5, k16, "", 0, Oracle::kOpenssl,
     "aria-128-ecb"},
    // A longer key contributes its first 16 bytes (openssl ignores the rest too).
    {"ARIA, 32-byte key", ALGID_ARIA, ENCMODE_CBC, PADDING_PKCS5, k32, kIv16, 100, Oracle::kOpenssl,
     "aria-128-cbc"},
    {"RC2-40 CBC PKCS#5 1985", ALGID_RC2_40, ENCMODE_CBC, PADDING_PKCS5, kRc2_5, kIv8, 1985, Oracle::kOpenssl,
     "rc2-40-cbc"},
    {"RC2-64 CBC zeros 993", ALGID_RC2_64, ENCMODE_CBC, PADDING_ZERO, kDes, kIv8, 993, Oracle::kOpenssl,
     "rc2-64-cbc"},
    {"RC2-128 ECB unpadded 1984", ALGID_RC2_128, ENCMODE_ECB, PADDING_NONE, k16, "", 1984, Oracle::kOpenssl,
     "rc2-ecb"},
    {"RC2-128 CFB PKCS#5 991", ALGID_RC2_128, ENCMODE_CFB, PADDING_PKCS5, k16, kIv8, 991, Oracle::kOpenssl,
     "rc2-cfb"},
    {"RC2-192 CBC PKCS#5 1983", ALGID_RC2_192, ENCMODE_CBC, PADDING_PKCS5, k24, kIv8, 1983, Oracle::kRc2, "192"},
    {"RC2-256 CFB unpadded 992", ALGID_RC2_256, ENCMODE_CFB, PADDING_NONE, k32, kIv8, 992, Oracle::kRc2, "256"},
    {"RC2-40 ECB count-1 100", ALGID_RC2_40, ENCMODE_ECB, PADDING_COUNT_MINUS_ONE, kRc2_5, "", 100, Oracle::kRc2,
     "40"},
    {"RC4, empty", ALGID_RC4, ENCMODE_CBC, PADDING_NONE, k16, "", 0, Oracle::kOpenssl, "rc4"},
    {"RC4 998", ALGID_RC4, ENCMODE_ECB, PADDING_NONE, k16, "", 998, Oracle::kOpenssl, "rc4"},
    {"RC4 999", ALGID_RC4, ENCMODE_ECB, PADDING_NONE, k16, "", 999, Oracle::kOpenssl, "rc4"},
    {"RC4 1985", ALGID_RC4, ENCMODE_OFB, PADDING_PKCS5, k16, "", 1985, Oracle::kOpenssl, "rc4"},
};

// The block size in bytes. RC4 counts as 1, so Padded adds nothing and SplitPoint may cut at any
// byte.
int BlockOf(int algId) {
  if (algId == ALGID_SEED || algId == ALGID_ARIA || algId == ALGID_ARIA128) return 16;
  if (algId == ALGID_RC4) return 1;
  return 8;
}

// The pad that the padding adds, written out from its definition (openssl
// knows only PKCS#5, and only in ECB and CBC).
Bytes Padded(const Bytes& plain, int padding, int block) {
  // Any value other than none, zero and PKCS#5 falls through to count minus one, which is how the
  // row with padding 4 is expected.
  if (padding == PADDING_NONE || block == 1) return plain;
  Bytes out = plain;
  // n runs from 1 to block and is never 0, so a whole-block input gains a full block. For example,
  // 991 bytes with block 8 leave 7 over, so n is 1 (PKCS#5 writes 0x01, count minus one writes
  // 0x00). 992 bytes give n = 8.
  const int n = block - int(plain.size() % size_t(block));
  const uint8_t value = padding == PADDING_ZERO ? 0 : padding == PADDING_PKCS5 ? uint8_t(n) : uint8_t(n - 1);
  out.insert(out.end(), size_t(n), value);
  return out;
}

// Takes the mode, hex key, hex IV and effective key bits as arguments and reads the padded
// plaintext on stdin. CFB uses 64-bit segments, one whole RC2 block.
const char kRc2Script[] = R"(
import sys
from Cryptodome.Cipher import ARC2
mode, key, iv, bits = sys.argv[1], bytes.fromhex(sys.argv[2]), bytes.fromhex(sys.argv[3]), int(sys.argv[4])
if mode == 'ecb':
    c = ARC2.new(key, ARC2.MODE_ECB, effective_keylen=bits)
elif mode == 'cbc':
    c = ARC2.new(key, ARC2.MODE_CBC, iv=iv, effective_keylen=bits)
else:
    c = ARC2.new(key, ARC2.MODE_CFB, iv=iv, segment_size=64, effective_keylen=bits)
sys.stdout.buffer.write(c.encrypt(sys.stdin.buffer.read()))
)";

// SEED in CFB with 64-bit feedback (NIST SP 800-38A, s = 64) over openssl's
// SEED-ECB: the register drops its first 8 bytes and takes the ciphertext.
Bytes SeedCfb64(const Bytes& key, Bytes reg, const Bytes& plain) {
  // Only whole 8-byte segments are processed, and any shorter tail is dropped. The rows that use
  // this oracle reach it with 32 bytes (20 padded) and 48.
  Bytes out;
  for (size_t at = 0; at + 8 <= plain.size(); at += 8) {
    // The 16-byte register is encrypted under SEED-ECB, and only the first 8 bytes of the result
    // serve as keystream.
    const Bytes o = OpensslEcb("seed-ecb", key, reg);
    for (size_t i = 0; i < 8; ++i) out.push_back(uint8_t(plain[at + i] ^ o[i]));
    // The register shifts left by 8 and takes the 8 ciphertext bytes just made, so it always holds
    // 16 bytes.
    reg.erase(reg.begin(), reg.begin() + 8);
    reg.insert(reg.end(), out.end() - 8, out.end());
  }
  return out;
}

// The RC2 and SEED-CFB oracles, and openssl in every case where it does not pad itself, are given
// the locally padded plaintext.
Bytes Expected(const Row& r, const Bytes& plain) {
  const Bytes key = FromHex(r.key);
  const Bytes iv = FromHex(r.iv);
  const Bytes padded = Padded(plain, r.padding, BlockOf(r.algId));
  switch (r.oracle) {
    case Oracle::kRc2: {
      const char* mode = r.encMode == ENCMODE_ECB ? "ecb" : r.encMode == ENCMODE_CBC ? "cbc" : "cfb";
      return RunPython(kRc2Script, std::string(mode) + " " + r.key + " " + ShellQuote(r.iv) + " " + r.cipher,
                       padded);
    }
    case Oracle::kSeedCfb64:
      return SeedCfb64(key, iv, padded);
    case Oracle::kOpenssl:
      break;
  }
  // openssl pads only PKCS#5, and only in ECB and CBC. In every other case the pad is built here
  // and -nopad keeps openssl from adding one, so CFB and OFB rows under PKCS#5 use the local pad.
  const bool opensslPads = r.padding == PADDING_PKCS5 && (r.encMode == ENCMODE_ECB || r.encMode == ENCMODE_CBC);
  // The legacy provider is loaded next to the default one, and rows without an IV leave out -iv.
  const std::string cmd = std::string("openssl enc -") + r.cipher + (opensslPads ? "" : " -nopad") +
                          " -provider legacy -provider default -K " + r.key + (iv.empty() ? "" : " -iv " + ToHex(iv));
  // stderr is discarded, so a failing openssl shows as empty output, which the test's first
  // assertion catches for non-empty rows.
  return AsBytes(RunOracle(cmd + " 2>/dev/null", opensslPads ? plain : padded));
}

// Where a chain or staged run splits its input: a whole number of units
// before about two fifths of it, leaving at least one unit behind.
size_t SplitPoint(size_t length, size_t unit) {
  // This rounds two fifths of the length down to whole units. For example, 1985 bytes in units of
  // 8 give 3970 / 5 = 794, then 794 / 8 = 99, then 99 * 8 = 792, leaving 1193 bytes. For 16 bytes
  // the same steps give 0, so the first call gets nothing.
  size_t at = length * 2 / 5 / unit * unit;
  while (at > 0 && length - at < unit) at -= unit;
  return at;
}

// The key is expanded once, then the input goes through two NoGenKey calls whose outputs are
// joined. Only the second call applies the row's padding; the first always runs unpadded over
// whole blocks.
Bytes Chain(WQEncrypt& e, const Row& r, bool decrypt, const Bytes& input) {
  ByteString key;
  EXPECT_EQ(e.GenerateKey(r.algId, BS(FromHex(r.key)), key), 0) << Str(e.getErrorMessage());
  ByteString iv = BS(FromHex(r.iv));
  // Cutting on whole blocks keeps the first, unpadded call valid for ECB and CBC.
  const size_t at = SplitPoint(input.size(), size_t(BlockOf(r.algId)));
  Bytes out;
  ByteString piece;
  auto call = [&](const uint8_t* p, size_t n, int padding) {
    const int code = decrypt ? e.DecryptData_NoGenKey(r.algId, r.encMode, key, iv, p, int(n), piece, padding)
                             : e.EncryptData_NoGenKey(r.algId, r.encMode, key, iv, p, int(n), piece, padding);
    EXPECT_EQ(code, 0) << Str(e.getErrorMessage());
    const Bytes b = B(piece);
    out.insert(out.end(), b.begin(), b.end());
  };
  static const uint8_t kNothing = 0;  // a real place for an empty first piece
  call(at > 0 ? input.data() : &kNothing, at, PADDING_NONE);
  // The ByteString form for the rest, with the handed-back key and IV.
  ByteString rest = BS(Bytes(input.begin() + long(at), input.end()));
  const int code = decrypt ? e.DecryptData_NoGenKey(r.algId, r.encMode, key, iv, rest, piece, r.padding)
                           : e.EncryptData_NoGenKey(r.algId, r.encMode, key, iv, rest, piece, r.padding);
  EXPECT_EQ(code, 0) << Str(e.getErrorMessage());
  const Bytes b = B(piece);
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Runs a row through Init, several Updates and Final. Piece sizes cycle through 1, 700, 1100, 3
// and 513, so updates both fall short of a block and cross many blocks. For empty input no Update
// is made, and Final alone gives the result.
Bytes Staged(WQEncrypt& e, const Row& r, bool decrypt, const Bytes& input) {
  const ByteString key = BS(FromHex(r.key));
  const ByteString iv = BS(FromHex(r.iv));
  EXPECT_EQ(decrypt ? e.DecryptData_Init(r.algId, r.encMode, key, iv) : e.EncryptData_Init(r.algId, r.encMode, key, iv),
            0);
  Bytes out;
  size_t at = 0;
  const size_t pieces[] = {1, 700, 1100, 3, 513};
  for (size_t i = 0; at < input.size(); ++i) {
    // The last piece is cut to what remains of the input.
    const size_t n = std::min(pieces[i % 5], input.size() - at);
    // Each Update's output starts as 'stale', and the test adds whatever it holds afterwards, so
    // leftover text would show up as a mismatch.
    ByteString got("stale");
    const ByteString in = BS(Bytes(input.begin() + long(at), input.begin() + long(at + n)));
    EXPECT_EQ(decrypt ? e.DecryptData_Update(in, &got) : e.EncryptData_Update(in, &got), 0)
        << Str(e.getErrorMessage());
    const Bytes b = B(got);
    out.insert(out.end(), b.begin(), b.end());
    at += n;
  }
  ByteString last;
  // The padding is given only to Final; Init and Update take none.
  EXPECT_EQ(decrypt ? e.DecryptData_Final(last, r.padding) : e.EncryptData_Final(last, r.padding), 0)
      << Str(e.getErrorMessage());
  const Bytes b = B(last);
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Each row's plaintext comes from its own seed, counting up from 1000 in table order. Inserting a
// row therefore changes the data of every row after it.
TEST(WQEncrypt, TableAgainstTheOraclesThreeWays) {
  uint32_t seed = 1000;
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    const Bytes plain = PseudoRandomBytes(r.length, seed++);
    const Bytes cipher = Expected(r, plain);
    // An empty ciphertext is accepted only for an empty plaintext, as with the RC4 empty row.
    ASSERT_FALSE(r.length > 0 && cipher.empty()) << "the oracle gave nothing";
    // Zeros and other pads that cannot be told from data stay.
    const Bytes opened = r.padding == PADDING_ZERO ? Padded(plain, r.padding, BlockOf(r.algId)) : plain;

    WQEncrypt e;
    ByteString out;
    ASSERT_EQ(e.EncryptData(r.algId, r.encMode, BS(FromHex(r.key)), BS(FromHex(r.iv)), BS(plain), out, r.padding), 0)
        << Str(e.getErrorMessage());
    EXPECT_EQ(ToHex(B(out)), ToHex(cipher)) << "one-shot";
    ByteString back;
    ASSERT_EQ(e.DecryptData(r.algId, r.encMode, BS(FromHex(r.key)), BS(FromHex(r.iv)), BS(cipher), back, r.padding),
              0)
        << Str(e.getErrorMessage());
    EXPECT_EQ(B(back), opened) << "one-shot";

    // For two-key triple DES, the test only checks that GenerateKey refuses the AlgID with 3, and
    // it skips the chain and staged runs.
    if (r.algId == ALGID_DES_EDE2) {
      // Only the raw-key calls turn a two-key triple DES key into K1 K2 K1;
      // the expansion alone does not know the identifier.
      ByteString key;
      EXPECT_EQ(e.GenerateKey(r.algId, BS(FromHex(r.key)), key), 3);
      EXPECT_EQ(Trace(e), "[WQEncrypt.cpp]WQEncrypt::GenerateKey-ECSP_GenerateKey(3), Invalid algorithm "
                          "identifier.(105)");
      continue;
    }
    // Decryption in the chain and staged runs is compared with `opened`, so zero pads come back as
    // data there as well.
    EXPECT_EQ(ToHex(Chain(e, r, false, plain)), ToHex(cipher)) << "expanded-key chain";
    EXPECT_EQ(Chain(e, r, true, cipher), opened) << "expanded-key chain";
    EXPECT_EQ(ToHex(Staged(e, r, false, plain)), ToHex(cipher)) << "staged";
    EXPECT_EQ(Staged(e, r, true, cipher), opened) << "staged";
  }
}

// ---- Codes and traces ----

TEST(WQEncrypt, OpeningCodes) {
  // Each case encrypts the same twelve bytes. The code shows which check refuses first, and the
  // output must still read 'kept'.
  const ByteString key = BS(FromHex(kDes));
  const ByteString iv = BS(FromHex(kIv8));
  struct Case {
    const char* name;
    int algId;
    int encMode;
    int padding;
    int encryptCode;
    const char* trace;  // of EncryptData
  };
  // With an RSA mode on a block cipher, padding 99 is not refused by the class. The engine trace
  // then reports the padding as 0 and the failure comes from the engine's Init stage. Twelve bytes
  // in unpadded ECB fail only at the Final stage.
  const Case cases[] = {
      {"no such AlgID", 9999, ENCMODE_CBC, PADDING_NONE, 1,
       "[WQEncrypt.cpp]WQEncrypt::EncryptData-The AlgID(9999) is not supported.(1)"},
      {"no such mode", ALGID_DES, 7, PADDING_NONE, 3,
       "[WQEncrypt.cpp]WQEncrypt::EncryptData-The Mode(7) is not supported.(3)"},
      {"no such padding", ALGID_DES, ENCMODE_CBC, 5, 4,
       "[WQEncrypt.cpp]WQEncrypt::EncryptData-The PaddingType(5) is not supported.(4)"},
      {"RC4 with an RSA mode", ALGID_RC4, ENCMODE_RSA_PUBLIC, PADDING_NONE, 3,
       "[WQEncrypt.cpp]WQEncrypt::EncryptData-The Mode(2) is not supported.(3)"},
      {"a block cipher with an RSA mode", ALGID_DES, ENCMODE_RSA_PRIVATE, 99, 32,
       "[WQEncrypt.cpp]WQEncrypt::EncryptData-[ECSP_EncryptData] nAlgID = 11001, nEncMode = 7, nPaddintType = "
       "0(32),Init stage; Invalid algorithm mode.(1104)"},
      {"RSA with a key shorter than any blob", ALGID_RSA1024, ENCMODE_RSA_PUBLIC, 99, 18,
       "[WQEncrypt.cpp]WQEncrypt::EncryptData-[ECSP_EncryptData] nAlgID = 12001, nEncMode = 6, nPaddintType = "
       "0(18),Init stage; Invalid key value.(1107)"},
      {"unaligned and unpadded", ALGID_DES, ENCMODE_ECB, PADDING_NONE, 32,
       "[WQEncrypt.cpp]WQEncrypt::EncryptData-[ECSP_EncryptData] nAlgID = 11001, nEncMode = 2, nPaddintType = "
       "0(32),Final stage; Staged operation failed.(3110)"},
      {"weak key", ALGID_DES, ENCMODE_CBC, PADDING_NONE, 30,
       "[WQEncrypt.cpp]WQEncrypt::EncryptData-ECSP_GenerateKey error(30), Invalid key value.(107)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WQEncrypt e;
    ByteString out("kept");
    // Only the 'weak key' case uses a different key, and it is picked by comparing the case name.
    const ByteString k = std::string(c.name) == "weak key" ? BS(FromHex("e0e0e0e0f1f1f1f1")) : key;
    EXPECT_EQ(e.EncryptData(c.algId, c.encMode, k, iv, ByteString("twelve bytes"), out, c.padding), c.encryptCode);
    EXPECT_EQ(Trace(e), c.trace);
    EXPECT_EQ(Str(out), "kept");
  }
  // Decryption numbers its own sites.
  WQEncrypt e;
  ByteString out("kept");
  // Decryption has its own codes: 13 here for RSA-2048 with an 8-byte key, 25 for a key the
  // expansion refuses, and 27 for engine failures such as 7 bytes in unpadded CBC.
  EXPECT_EQ(e.DecryptData(ALGID_RSA2048, ENCMODE_RSA_PRIVATE, key, iv, ByteString("x"), out, 0), 13);
  EXPECT_EQ(e.DecryptData(ALGID_DES, ENCMODE_CBC, BS(FromHex("0101010101010101")), iv, ByteString("12345678"), out,
                          PADDING_NONE),
            25);
  EXPECT_EQ(Trace(e), "[WQEncrypt.cpp]WQEncrypt::DecryptData-ECSP_GenerateKey(25), Invalid key value.(107)");
  EXPECT_EQ(e.DecryptData(ALGID_DES, ENCMODE_CBC, key, iv, ByteString("1234567"), out, PADDING_NONE), 27);
  EXPECT_EQ(Trace(e), "[WQEncrypt.cpp]WQEncrypt::DecryptData-[ECSP_DecryptData] nAlgID = 11001, nEncMode = 3, "
                      "nPaddintType = 0(27),Update stage; Invalid encrypted data.(2114)");
  // None of the refused decryptions wrote to the output.
  EXPECT_EQ(Str(out), "kept");
}

TEST(WQEncrypt, RefusedKeysAndIvs) {
  const Bytes plain = PseudoRandomBytes(24, 3);
  WQEncrypt e;
  ByteString out("kept");
  // An IV longer than the 32-byte work area is refused, not cut.
  EXPECT_EQ(e.EncryptData(ALGID_DES, ENCMODE_CBC, BS(FromHex(kDes)), BS(Bytes(33, 1)), BS(plain), out, 0), 32);
  EXPECT_EQ(Trace(e), "[WQEncrypt.cpp]WQEncrypt::EncryptData-The IV(33) is longer than 32 bytes.(32)");
  // Decryption answers the same 33-byte IV with 27. EncryptData_NoGenKey with a 40-byte IV answers
  // 10 and also leaves the output alone.
  EXPECT_EQ(e.DecryptData(ALGID_DES, ENCMODE_CBC, BS(FromHex(kDes)), BS(Bytes(33, 1)), BS(plain), out, 0), 27);
  ByteString key = BS(FromHex(kDes));
  ByteString iv = BS(Bytes(40, 1));
  EXPECT_EQ(e.EncryptData_NoGenKey(ALGID_DES, ENCMODE_CBC, key, iv, BS(plain), out, 0), 10);
  EXPECT_EQ(Str(out), "kept");
  // Of a 32-byte IV the mode takes what it needs.
  ByteString full;
  ASSERT_EQ(e.EncryptData(ALGID_DES, ENCMODE_CBC, BS(FromHex(kDes)), BS(Bytes(32, 1)), BS(plain), full, 0), 0);
  ByteString first8;
  ASSERT_EQ(e.EncryptData(ALGID_DES, ENCMODE_CBC, BS(FromHex(kDes)), BS(Bytes(8, 1)), BS(plain), first8, 0), 0);
  EXPECT_EQ(B(full), B(first8));

  // Two-key triple DES needs K1 K2: a shorter key is refused, not read past.
  EXPECT_EQ(e.EncryptData(ALGID_DES_EDE2, ENCMODE_CBC, BS(Bytes(15, 0x23)),
                          BS(FromHex(kIv8)), BS(plain), out, 0),
            30);
  // A 15-byte key is one byte short of K1 K2. It is refused with 30 and the engine's input-data
  // message.
  EXPECT_EQ(Trace(e), "[WQEncrypt.cpp]WQEncrypt::EncryptData-ECSP_GenerateKey error(30), Invalid input or output "
                      "data.(101)");

  // A key context longer than the expanded-key area.
  key = BS(Bytes(1201, 0));
  iv = BS(FromHex(kIv8));
  // 1201 is one byte past the limit the trace names. The class refuses it with 9 itself, and the
  // trace shows no engine frame.
  EXPECT_EQ(e.EncryptData_NoGenKey(ALGID_DES, ENCMODE_CBC, key, iv, BS(plain), out, 0), 9);
  EXPECT_EQ(Trace(e), "[WQEncrypt.cpp]WQEncrypt::EncryptData_NoGenKey-The key(1201) is longer than "
                      "GENKEY_MAX_LEN(1200).(9)");
  // No two-key triple DES without the raw-key calls.
  key = BS(Bytes(384, 0));
  // A 384-byte zero key passes the length check, so this refusal comes from the engine's Init
  // stage with the two-key identifier 11002.
  EXPECT_EQ(e.EncryptData_NoGenKey(ALGID_DES_EDE2, ENCMODE_CBC, key, iv, BS(plain), out, 0), 10);
  EXPECT_EQ(Trace(e), "[WQEncrypt.cpp]WQEncrypt::EncryptData_NoGenKey-[ECSP_EncryptData] nAlgID = 11002, nEncMode "
                      "= 3, nPaddintType = 0(10),Init stage; Invalid algorithm identifier.(1105)");
  // Key expansion is for symmetric ciphers only.
  ByteString expanded("kept");
  EXPECT_EQ(e.GenerateKey(ALGID_RSA1024, BS(Bytes(200, 0x30)), expanded), 3);
  EXPECT_EQ(Trace(e), "[WQEncrypt.cpp]WQEncrypt::GenerateKey-ECSP_GenerateKey(3), Invalid algorithm "
                      "identifier.(105)");
  // 5 is no public AlgID, so GenerateKey answers 1 and leaves the output.
  EXPECT_EQ(e.GenerateKey(5, BS(FromHex(kDes)), expanded), 1);
  EXPECT_EQ(Str(expanded), "kept");
}

// RC4 gives identical output under no padding and under 7, a value refused for block ciphers, and
// that output is as long as the input. No pad is added and the value is never checked.
TEST(WQEncrypt, Rc4IgnoresThePadding) {
  const Bytes plain = PseudoRandomBytes(50, 9);
  WQEncrypt e;
  ByteString a;
  ByteString b;
  ASSERT_EQ(e.EncryptData(ALGID_RC4, ENCMODE_ECB, BS(FromHex(k16)), ByteString(), BS(plain), a, PADDING_NONE), 0);
  ASSERT_EQ(e.EncryptData(ALGID_RC4, ENCMODE_ECB, BS(FromHex(k16)), ByteString(), BS(plain), b, 7), 0);
  EXPECT_EQ(B(a), B(b));
  EXPECT_EQ(a.getLength(), 50);
}

// One Update of 2000 bytes hands out 1984 and holds back 16. Final then emits those 16 and an
// 8-byte PKCS#5 pad, because 2000 is a whole number of blocks: 24 bytes in all.
TEST(WQEncrypt, StagedUpdateHoldsBackAndNeedsAnOutput) {
  const Bytes plain = PseudoRandomBytes(2000, 4);
  WQEncrypt e;
  ASSERT_EQ(e.EncryptData_Init(ALGID_DES, ENCMODE_CBC, BS(FromHex(kDes)), BS(FromHex(kIv8))), 0);
  ByteString out;
  ASSERT_EQ(e.EncryptData_Update(BS(plain), &out), 0);
  EXPECT_EQ(out.getLength(), 1984);
  ByteString rest;
  ASSERT_EQ(e.EncryptData_Final(rest, PADDING_PKCS5), 0);
  EXPECT_EQ(rest.getLength(), 24) << "16 held back and the pad";

  WQEncrypt f;
  ASSERT_EQ(f.EncryptData_Init(ALGID_DES, ENCMODE_CBC, BS(FromHex(kDes)), BS(FromHex(kIv8))), 0);
  // With a null output, an Update that has nothing to hand out succeeds. The second Update brings
  // the total to 2000, would have bytes to give, and fails with 2.
  ASSERT_EQ(f.EncryptData_Update(BS(Bytes(plain.begin(), plain.begin() + 1000)), nullptr), 0)
      << "nothing to hand out yet";
  EXPECT_EQ(f.EncryptData_Update(BS(Bytes(plain.begin() + 1000, plain.end())), nullptr), 2);
  EXPECT_EQ(Trace(f), "[WQEncrypt.cpp]WQEncrypt::EncryptData_Update-pOutput is NULL(2)");
}

// A Final straight after the Init expands the key itself.
TEST(WQEncrypt, FinalRightAfterInit) {
  const Bytes plain = PseudoRandomBytes(30, 8);
  WQEncrypt e;
  ByteString once;
  // The one-shot result under padding value 2 is the reference. The staged run's only Update has a
  // null output, so Final must produce the whole ciphertext.
  ASSERT_EQ(e.EncryptData(ALGID_SEED, ENCMODE_CBC, BS(FromHex(k16)), BS(FromHex(kIv16)), BS(plain), once, 2), 0);
  ASSERT_EQ(e.EncryptData_Init(ALGID_SEED, ENCMODE_CBC, BS(FromHex(k16)), BS(FromHex(kIv16))), 0);
  ASSERT_EQ(e.EncryptData_Update(BS(plain), nullptr), 0);
  ByteString staged;
  ASSERT_EQ(e.EncryptData_Final(staged, 2), 0);
  EXPECT_EQ(B(staged), B(once));

  // Nothing held opens to nothing without a pad (under one it is refused:
  // EmptyCiphertextFailsAsABadPad).
  ASSERT_EQ(e.DecryptData_Init(ALGID_SEED, ENCMODE_CBC, BS(FromHex(k16)), BS(FromHex(kIv16))), 0);
  ByteString empty;
  ASSERT_EQ(e.DecryptData_Final(empty, PADDING_NONE), 0);
  EXPECT_EQ(empty.getLength(), 0);
  ASSERT_EQ(e.DecryptData_Init(ALGID_SEED, ENCMODE_CBC, BS(FromHex(k16)), BS(FromHex(kIv16))), 0);
  // The whole ciphertext goes in with a null output, so Final hands back all of the plaintext with
  // the pad removed.
  ASSERT_EQ(e.DecryptData_Update(once, nullptr), 0);
  ByteString back;
  ASSERT_EQ(e.DecryptData_Final(back, 2), 0);
  EXPECT_EQ(B(back), plain);
}

// An empty ciphertext under a padding is refused exactly as a bad pad is,
// with the same code and trace, one-shot, through the expanded-key call and
// staged: every padding adds at least one byte, so no encryption under one
// ends empty. Without padding, empty opens to empty.
TEST(WQEncrypt, EmptyCiphertextFailsAsABadPad) {
  struct Cipher {
    const char* name;
    int algId;
    const char* key;
    size_t block;
  };
  const Cipher ciphers[] = {
      {"DES", ALGID_DES, kDes, 8},
      {"2-key triple DES", ALGID_DES_EDE2, kTdes2, 8},
      {"3-key triple DES", ALGID_DES_EDE3, kTdes3, 8},
      {"SEED", ALGID_SEED, k16, 16},
      {"ARIA-128", ALGID_ARIA128, k16, 16},
      // A longer key gives ARIA its first 16 bytes, as in the table above.
      {"ARIA, 24-byte key", ALGID_ARIA, k24, 16},
      {"ARIA, 32-byte key", ALGID_ARIA, k32, 16},
  };
  // The unnamed value 4 is tested beside the named paddings.
  const int paddings[] = {PADDING_NONE, PADDING_ZERO, PADDING_PKCS5, PADDING_COUNT_MINUS_ONE, 4};
  enum Way { kOneShot, kExpandedKey, kStaged, kStagedWithoutUpdate };
  // One call of `way` over `input`: its code, output and trace.
  struct Result {
    int code;
    Bytes output;
    std::string trace;
  };
  // Each call uses a fresh WQEncrypt with the output preset to 'kept', so the Result shows whether
  // a refused call wrote anything.
  const auto open = [](const Cipher& c, int mode, const Bytes& iv, Way way, const ByteString& input, int padding) {
    WQEncrypt e;
    ByteString out("kept");
    int code = -1;
    switch (way) {
      case kOneShot:
        code = e.DecryptData(c.algId, mode, BS(FromHex(c.key)), BS(iv), input, out, padding);
        break;
      // The key is expanded first, and the IV is passed as a separate ByteString that the call may
      // update.
      case kExpandedKey: {
        ByteString key;
        EXPECT_EQ(e.GenerateKey(c.algId, BS(FromHex(c.key)), key), 0);
        ByteString chain = BS(iv);
        code = e.DecryptData_NoGenKey(c.algId, mode, key, chain, input, out, padding);
        break;
      }
      // kStagedWithoutUpdate goes straight from Init to Final, so nothing is ever held.
      case kStaged:
      case kStagedWithoutUpdate:
        EXPECT_EQ(e.DecryptData_Init(c.algId, mode, BS(FromHex(c.key)), BS(iv)), 0);
        if (way == kStaged) {
          EXPECT_EQ(e.DecryptData_Update(input, &out), 0);
        }
        code = e.DecryptData_Final(out, padding);
        break;
    }
    return Result{code, B(out), Trace(e)};
  };
  for (const Cipher& c : ciphers) {
    for (int mode : {ENCMODE_ECB, ENCMODE_CBC}) {
      // ECB gets no IV; CBC gets a fixed pseudo-random IV of one block.
      const Bytes iv = mode == ENCMODE_CBC ? PseudoRandomBytes(c.block, 77) : Bytes();
      // A block whose last byte is no count pad of either kind.
      WQEncrypt sealer;
      ByteString badPad;
      // The block is 0xFF bytes encrypted without padding, so it decrypts to a final byte of 255,
      // far past any count for 8- or 16-byte blocks.
      ASSERT_EQ(sealer.EncryptData(c.algId, mode, BS(FromHex(c.key)), BS(iv), BS(Bytes(c.block, 0xFF)), badPad,
                                   PADDING_NONE),
                0);
      for (int padding : paddings) {
        ByteString sealed;
        // Encrypting nothing checks the premise: every padding gives exactly one block, and no
        // padding gives nothing.
        ASSERT_EQ(sealer.EncryptData(c.algId, mode, BS(FromHex(c.key)), BS(iv), ByteString(), sealed, padding), 0);
        EXPECT_EQ(size_t(sealed.getLength()), padding == PADDING_NONE ? 0 : c.block) << "padding " << padding;
        for (Way way : {kOneShot, kExpandedKey, kStaged, kStagedWithoutUpdate}) {
          // Only the raw-key calls know two-key triple DES.
          if (c.algId == ALGID_DES_EDE2 && way != kOneShot) continue;
          SCOPED_TRACE(std::string(c.name) + (mode == ENCMODE_ECB ? " ECB" : " CBC") + ", padding " +
                       std::to_string(padding) + ", way " + std::to_string(way));
          const Result empty = open(c, mode, iv, way, ByteString(), padding);
          if (padding == PADDING_NONE) {
            EXPECT_EQ(empty.code, 0) << empty.trace;
            EXPECT_TRUE(empty.output.empty());
            continue;
          }
          // Each way reports the refusal with its own code: 27 one-shot, 10 expanded-key and 2
          // staged. All the traces carry the same Final-stage engine text.
          const int expected = way == kOneShot ? 27 : way == kExpandedKey ? 10 : 2;
          EXPECT_EQ(empty.code, expected) << empty.trace;
          EXPECT_NE(empty.trace.find("),Final stage; Invalid encrypted data.(3114)"), std::string::npos)
              << empty.trace;
          if (way == kOneShot || way == kExpandedKey) {
            EXPECT_EQ(Str(BS(empty.output)), "kept") << "a refused call leaves the output alone";
          }
          if (padding != PADDING_ZERO) {  // zeros stay, so any block passes
            const Result bad = open(c, mode, iv, way, badPad, padding);
            EXPECT_EQ(bad.code, empty.code);
            EXPECT_EQ(bad.trace, empty.trace);
          }
        }
      }
    }
  }
}

// Failures inside the staged steps chain the inner trace.
TEST(WQEncrypt, StagedFailuresChainTheInnerTrace) {
  WQEncrypt e;
  // Init accepts a key that the expansion refuses. The refusal appears at the first Update, which
  // answers 1 and chains GenerateKey's trace under 'this'.
  ASSERT_EQ(e.EncryptData_Init(ALGID_DES, ENCMODE_CBC, BS(FromHex("fefefefefefefefe")), BS(FromHex(kIv8))), 0);
  ByteString out;
  EXPECT_EQ(e.EncryptData_Update(ByteString("abc"), &out), 1);
  EXPECT_EQ(Trace(e), "[WQEncrypt.cpp]WQEncrypt::EncryptData_Update-this(1),[WQEncrypt.cpp]WQEncrypt::GenerateKey-"
                      "ECSP_GenerateKey(3), Invalid key value.(107)");
  ASSERT_EQ(e.DecryptData_Init(ALGID_DES, ENCMODE_CBC, BS(FromHex(kDes)), BS(FromHex(kIv8))), 0);
  // Three bytes are held back without error. Final without padding then fails on the partial block
  // inside DecryptData_NoGenKey (trace code 10) and answers 2.
  EXPECT_EQ(e.DecryptData_Update(ByteString("abc"), &out), 0);
  EXPECT_EQ(e.DecryptData_Final(out, PADDING_NONE), 2);
  EXPECT_EQ(Trace(e), "[WQEncrypt.cpp]WQEncrypt::DecryptData_Final-this(2),[WQEncrypt.cpp]WQEncrypt::"
                      "DecryptData_NoGenKey-[ECSP_DecryptData] nAlgID = 11001, nEncMode = 3, nPaddintType = "
                      "0(10),Update stage; Invalid encrypted data.(2114)");
  // RSA data is collected whole and goes through the raw-key call, which
  // refuses more than one operation's staging buffer.
  ASSERT_EQ(e.EncryptData_Init(ALGID_RSA1024, ENCMODE_RSA_PUBLIC, BS(Bytes(140, 0x30)), ByteString()), 0);
  ASSERT_EQ(e.EncryptData_Update(BS(Bytes(2000, 1)), nullptr), 0);
  // The 2000 collected bytes are more than one RSA call takes, so Final answers 1, chaining
  // EncryptData's code 18 and the engine's Update-stage text.
  EXPECT_EQ(e.EncryptData_Final(out, 0), 1);
  EXPECT_EQ(Trace(e), "[WQEncrypt.cpp]WQEncrypt::EncryptData_Final-this(1),[WQEncrypt.cpp]WQEncrypt::EncryptData-"
                      "[ECSP_EncryptData] nAlgID = 12001, nEncMode = 6, nPaddintType = 0(18),Update stage; Invalid "
                      "input or output data.(2101)");
}

// RSA end to end: a key pair from the engine, WQEncrypt one-shot and
// staged with the public and the private blob, and openssl reading what it
// wrote with the same private key.
TEST(WQEncrypt, RsaWithEngineKeysAgainstOpenssl) {
  Bytes pub(4096), priv(4096);
  int publicLength = 4096, privateLength = 4096;
  // The engine is called directly with 12001, the identifier the AlgID map gives for 4001,
  // RSA-1024.
  ASSERT_EQ(ECSP_GenerateKeyPair(pub.data(), &publicLength, priv.data(), &privateLength, 12001, nullptr, 0), 0);
  pub.resize(size_t(publicLength));
  priv.resize(size_t(privateLength));
  const std::string dir = testing_support::ScratchDir("rsa");
  // Only the private blob is written, as key.der for openssl pkeyutl with -keyform DER.
  testing_support::WriteFile(dir + "/key.der", priv.data(), priv.size());
  struct Case {
    int algId;
    const char* opensslOptions;
  };
  // The first row uses pkeyutl's default PKCS#1 v1.5 padding. The OAEP row sets SHA-1 for both the
  // digest and MGF1.
  const Case cases[] = {
      {ALGID_RSA1024, ""},
      {ALGID_RSA1024_OAEP, " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 -pkeyopt rsa_mgf1_md:sha1"},
  };
  const Bytes message = PseudoRandomBytes(80, 35);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algId);
    WQEncrypt e;
    ByteString ct;
    ASSERT_EQ(e.EncryptData(c.algId, ENCMODE_RSA_PUBLIC, BS(pub), ByteString(), BS(message), ct, 0), 0);
    // A 1024-bit modulus gives a 128-byte ciphertext whatever the message length, here 80.
    ASSERT_EQ(ct.getLength(), 128);
    testing_support::WriteFile(dir + "/ct.bin", ct.getBytes(), size_t(ct.getLength()));
    // Both sides are turned into od hex dumps. The expected side rebuilds the message bytes with
    // xxd, so both dumps share one layout.
    EXPECT_EQ(AsBytes(testing_support::Shell("cd " + ShellQuote(dir) + " && openssl pkeyutl -decrypt -keyform DER "
                                             "-inkey key.der -in ct.bin" + c.opensslOptions + " | od -An -v -tx1")),
              AsBytes(testing_support::Shell("printf '" + ToHex(message) + "' | xxd -r -p | od -An -v -tx1")));
    ByteString back;
    ASSERT_EQ(e.DecryptData(c.algId, ENCMODE_RSA_PRIVATE, BS(priv), ByteString(), ct, back, 0), 0);
    EXPECT_EQ(B(back), message);
    // Staged: the pieces are collected for the one operation.
    ASSERT_EQ(e.DecryptData_Init(c.algId, ENCMODE_RSA_PRIVATE, BS(priv), ByteString()), 0);
    ByteString piece;
    const Bytes ctBytes = B(ct);
    // The 128-byte ciphertext is fed in two pieces, 50 bytes and then the remaining 78. Neither
    // piece is a whole RSA block, and Final must still decrypt the joined data.
    ASSERT_EQ(e.DecryptData_Update(BS(Bytes(ctBytes.begin(), ctBytes.begin() + 50)), &piece), 0);
    ASSERT_EQ(e.DecryptData_Update(BS(Bytes(ctBytes.begin() + 50, ctBytes.end())), &piece), 0);
    ByteString staged;
    ASSERT_EQ(e.DecryptData_Final(staged, 0), 0) << Trace(e);
    EXPECT_EQ(B(staged), message);
  }
}

}  // namespace
