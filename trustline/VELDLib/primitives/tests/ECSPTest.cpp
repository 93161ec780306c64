// The ECSP interface: its message texts, the descriptors its setups write,
// the paddings, the cipher steps' chunking, room checks and stage codes, the
// hash, MAC and random drivers, and the bounds that keep outside lengths
// inside the record. Known answers of the algorithms themselves are checked
// against outside programs by the crypto classes' tests above this layer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AllocationProbe.h"
#include "ECSP.h"
#include "ECSPDescriptors.h"
#include "OracleCommands.h"
#include "RandomGenerators.h"
#include "SeededRandomTest.h"

namespace {

using primitives_tests::Bytes;
using primitives_tests::FromHex;
using primitives_tests::PseudoRandomBytes;
using primitives_tests::ToHex;

// The single-DES key and 8-byte IV used by most cipher cases below.
const Bytes kDesKey = FromHex("0123456789abcdef");
const Bytes kIv8 = FromHex("1234567890abcdef");

// Lets Context free records through ECSP_FreeContext, so a record is released even when an ASSERT
// returns early from a test.
struct ContextFree {
  void operator()(ECSP_CTX* c) const { ECSP_FreeContext(c); }
};
using Context = std::unique_ptr<ECSP_CTX, ContextFree>;
Context NewContext() { return Context(ECSP_NewContext()); }

// Expands a raw key into a 2048-byte buffer and trims it to the reported length. DES, for example,
// yields 128 bytes.
Bytes ExpandKey(int algorithm, const Bytes& key) {
  Bytes context(2048);
  int length = int(context.size());
  EXPECT_EQ(ECSP_GenerateKey(context.data(), &length, algorithm, key.data(), int(key.size())), ECSP_OK);
  context.resize(size_t(length));
  return context;
}

struct Cipher {
  // code stays -1 until a call has run, and output is trimmed only when that call succeeds.
  int code = -1;
  Bytes output;
};

// By default the output has room for the input plus 64 bytes. A capacity of zero or more sets the
// room exactly, and an empty iv goes in as a null pointer, which is how "IV missing" is produced.
Cipher RunCipher(bool decrypt, int algorithm, int mode, const Bytes& key, Bytes iv, const Bytes& input, int padding,
           int capacity = -1) {
  Bytes context = ExpandKey(algorithm, key);
  Cipher result;
  // Empty buffers are passed as real (if empty) places: a null pointer is
  // refused whatever its length.
  result.output.assign(capacity < 0 ? input.size() + 64 : size_t(capacity), 0);
  result.output.reserve(1);
  Bytes in = input;
  in.reserve(1);
  int length = int(result.output.size());
  // The encrypt and decrypt one-shots share one signature, so a single function pointer drives
  // both directions.
  auto call = decrypt ? ECSP_DecryptData : ECSP_EncryptData;
  result.code = call(context.data(), int(context.size()), algorithm, mode, result.output.data(), &length, in.data(),
                     int(in.size()), iv.empty() ? nullptr : iv.data(), int(iv.size()), padding);
  // On failure the output keeps its zero fill at full size, which lets callers check that nothing
  // was written.
  if (result.code == ECSP_OK) result.output.resize(size_t(length));
  return result;
}

// ---- Messages ----

TEST(ECSPMessages, EveryCodeOfTheTableWithItsStage) {
  struct Case {
    unsigned code;
    const char* text;
  };
  // Codes below 1000 read as the table's text with a blank prefix. A thousands digit of 1, 2 or 3
  // selects the Init, Update or Final prefix; 4110 keeps the blank prefix, and 11105 still reads
  // Init. A remainder the table lacks (5, 7, 1999 and 3100) gives an empty string.
  const Case cases[] = {
      {0, " Successfully completed.(0)"},
      {1, " Incompletely terminated.(1)"},
      {101, " Invalid input or output data.(101)"},
      {102, " Memory allocation failed.(102)"},
      {103, " Output buffer is not enough.(103)"},
      {104, " Invalid algorithm mode.(104)"},
      {105, " Invalid algorithm identifier.(105)"},
      {106, " Invalid key pointer.(106)"},
      {107, " Invalid key value.(107)"},
      {108, " Invalid input or output data pointer(108)"},
      {109, " Initial vector required.(109)"},
      {110, " Staged operation failed.(110)"},
      {111, " Invalid file pointer.(111)"},
      {112, " Invalid class.(112)"},
      {113, " ASN.1 parsing error.(113)"},
      {114, " Invalid encrypted data.(114)"},
      {115, " Invalid signature format.(115)"},
      {116, " Verification of signature or MAC failed.(116)"},
      {1105, "Init stage; Invalid algorithm identifier.(1105)"},
      {2110, "Update stage; Staged operation failed.(2110)"},
      {3114, "Final stage; Invalid encrypted data.(3114)"},
      {1001, "Init stage; Incompletely terminated.(1001)"},
      {4110, " Staged operation failed.(4110)"},
      {11105, "Init stage; Invalid algorithm identifier.(11105)"},
      {5, ""},
      {7, ""},
      {1999, ""},
      {3100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(ECSP_GetErrorMessage(c.code), c.text);
  }
}

// A text stays as it was while another thread formats its own.
TEST(ECSPMessages, EachThreadKeepsItsOwnText) {
  // mine is kept while another thread formats 3116. It must still read 1105 afterwards, so each
  // thread formats into its own text.
  const char* mine = ECSP_GetErrorMessage(1105);
  std::string theirs;
  std::thread other([&] { theirs = ECSP_GetErrorMessage(3116); });
  other.join();
  EXPECT_STREQ(mine, "Init stage; Invalid algorithm identifier.(1105)");
  EXPECT_EQ(theirs, "Final stage; Verification of signature or MAC failed.(3116)");
}

// ---- Setup ----

TEST(ECSPSetup, CipherDescriptors) {
  struct Case {
    int id;
    int mode;
    int error;  // 0: accepted
    // For a refused setup, error holds the expected reason and the remaining fields are unused.
    int keyLength, keyContextSize, blockSize, ivLength, keyBits, rounds;
  };
  // RC4 (11400) accepts even mode 99, with no key length, a block of one byte and no IV. keyBits
  // is set only for the 112xx identifiers, and rounds only for ARIA, where it is 12, 14 or 16 by
  // key size.
  const Case cases[] = {
      {11001, ECSP_MODE_ECB, 0, 8, 128, 8, 0, 0, 0},
      {11001, ECSP_MODE_OFB, 0, 8, 128, 8, 8, 0, 0},
      {11003, ECSP_MODE_CBC, 0, 24, 384, 8, 8, 0, 0},
      {11003, ECSP_MODE_CFB, 0, 24, 384, 8, 8, 0, 0},
      {11003, ECSP_MODE_OFB, ECSP_INVALID_MODE, 0, 0, 0, 0, 0, 0},
      {11110, ECSP_MODE_CFB, 0, 16, 128, 16, 16, 0, 0},
      {11110, ECSP_MODE_OFB, ECSP_INVALID_MODE, 0, 0, 0, 0, 0, 0},
      {11240, ECSP_MODE_CBC, 0, 5, 128, 8, 8, 40, 0},
      {11264, ECSP_MODE_CBC, 0, 8, 128, 8, 8, 64, 0},
      {11228, ECSP_MODE_CBC, 0, 16, 128, 8, 8, 128, 0},
      {11292, ECSP_MODE_ECB, 0, 24, 128, 8, 0, 192, 0},
      {11256, ECSP_MODE_CFB, 0, 32, 128, 8, 8, 256, 0},
      {11256, ECSP_MODE_OFB, ECSP_INVALID_MODE, 0, 0, 0, 0, 0, 0},
      {11400, 99, 0, 0, 1032, 1, 0, 0, 0},
      {11400, ECSP_MODE_CBC, 0, 0, 1032, 1, 0, 0, 0},
      {11828, ECSP_MODE_CBC, 0, 16, 548, 16, 16, 0, 12},
      {11892, ECSP_MODE_ECB, 0, 24, 548, 16, 0, 0, 14},
      {11856, ECSP_MODE_CBC, 0, 32, 548, 16, 16, 0, 16},
      {11828, ECSP_MODE_CFB, ECSP_INVALID_MODE, 0, 0, 0, 0, 0, 0},
      {11828, ECSP_MODE_OFB, ECSP_INVALID_MODE, 0, 0, 0, 0, 0, 0},
      {11001, 9, ECSP_INVALID_MODE, 0, 0, 0, 0, 0, 0},
      {11002, ECSP_MODE_CBC, ECSP_INVALID_ALGORITHM, 0, 0, 0, 0, 0, 0},  // two-key triple DES has no descriptor
      {1400, ECSP_MODE_CBC, ECSP_INVALID_ALGORITHM, 0, 0, 0, 0, 0, 0},
      {12003, ECSP_MODE_PUBLIC_KEY, ECSP_INVALID_ALGORITHM, 0, 0, 0, 0, 0, 0},  // no such RSA identifier
      {121401, ECSP_MODE_PUBLIC_KEY, ECSP_INVALID_ALGORITHM, 0, 0, 0, 0, 0, 0},  // RSA signatures are no cipher
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " mode " + std::to_string(c.mode));
    Context ctx = NewContext();
    const int result = ECSP_SetupCipher(ctx.get(), c.id, c.mode);
    // A refused setup returns ECSP_FAIL and leaves its reason in ctx->error instead of the return
    // value.
    if (c.error != 0) {
      EXPECT_EQ(result, ECSP_FAIL);
      EXPECT_EQ(ctx->error, c.error);
      continue;
    }
    ASSERT_EQ(result, ECSP_OK);
    EXPECT_EQ(ctx->kind, ECSP_KIND_SYMMETRIC);
    EXPECT_EQ(ctx->keyLength, c.keyLength);
    EXPECT_EQ(ctx->keyContextSize, c.keyContextSize);
    EXPECT_EQ(ctx->blockSize, c.blockSize);
    // For these ciphers, the output block equals the input block.
    EXPECT_EQ(ctx->outputBlockSize, c.blockSize);
    EXPECT_EQ(ctx->ivLength, c.ivLength);
    EXPECT_EQ(ctx->keyBits, c.keyBits);
    EXPECT_EQ(ctx->rounds, c.rounds);
    EXPECT_NE(ctx->expandKey, nullptr);
    EXPECT_NE(ctx->encryptBlocks, nullptr);
    EXPECT_NE(ctx->decryptBlocks, nullptr);
  }
}

TEST(ECSPSetup, DigestMacAndRandomDescriptors) {
  // Each case pairs a setup function with an identifier, so digests, MACs, random generators, key
  // pairs and signatures share one table.
  struct Case {
    int (*setup)(ECSP_CTX*, int);
    int id;
    int error;
    int hashId, outputBlockSize, keyLength;
  };
  // Signature and MAC identifiers also set up the digest they use. For example, 171404 yields
  // hashId 1 and 20 bytes, just as 1400 does.
  const Case cases[] = {
      {ECSP_SetupDigest, 1200, 0, 0, 16, 0},
      {ECSP_SetupDigest, 1400, 0, 1, 20, 0},
      {ECSP_SetupDigest, 1500, 0, 2, 32, 0},
      {ECSP_SetupDigest, 1800, 0, 3, 20, 0},
      {ECSP_SetupDigest, 121202, 0, 0, 16, 0},
      {ECSP_SetupDigest, 121501, 0, 2, 32, 0},
      {ECSP_SetupDigest, 13102, 0, 1, 20, 0},
      {ECSP_SetupDigest, 141802, 0, 3, 20, 0},
      {ECSP_SetupDigest, 171404, 0, 1, 20, 0},
      {ECSP_SetupDigest, 1000, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      {ECSP_SetupDigest, 1100, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      {ECSP_SetupDigest, 12001, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      {ECSP_SetupDigest, 141400, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      {ECSP_SetupMAC, 31001, 0, 0, 8, 8},
      {ECSP_SetupMAC, 31200, 0, 0, 16, 0},
      {ECSP_SetupMAC, 31400, 0, 0, 20, 0},
      {ECSP_SetupMAC, 1400, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      {ECSP_SetupRandom, 3400, 0, 0, 0, 0},
      {ECSP_SetupRandom, 3410, 0, 0, 0, 0},
      {ECSP_SetupRandom, 3420, 0, 0, 0, 0},
      {ECSP_SetupRandom, 3421, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      // Identifiers no setup knows for the use: RSA outside its uses,
      // 512-bit KCDSA, signatures of SHA-256 KCDSA and of ECDH.
      {ECSP_SetupKeyPair, 12003, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      {ECSP_SetupKeyPair, 141400, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      {ECSP_SetupSignature, 12001, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      {ECSP_SetupSignature, 120301, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      {ECSP_SetupSignature, 141501, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      {ECSP_SetupSignature, 42002, ECSP_INVALID_ALGORITHM, 0, 0, 0},
      {ECSP_SetupSignature, 1400, ECSP_INVALID_ALGORITHM, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Context ctx = NewContext();
    const int result = c.setup(ctx.get(), c.id);
    if (c.error != 0) {
      EXPECT_EQ(result, ECSP_FAIL);
      EXPECT_EQ(ctx->error, c.error);
      continue;
    }
    ASSERT_EQ(result, ECSP_OK);
    EXPECT_EQ(ctx->hashId, c.hashId);
    EXPECT_EQ(ctx->outputBlockSize, c.outputBlockSize);
    EXPECT_EQ(ctx->keyLength, c.keyLength);
  }
}

// ---- Padding ----

TEST(ECSPPadding, AddedBytes) {
  struct Case {
    int padding;
    // held is the number of data bytes already staged, and pad is the hex that AddPadding must
    // append after them.
    int held;
    int blockSize;
    const char* pad;
  };
  // COUNT with 5 of 8 bytes held appends three bytes of 03. ZERO and FF add a whole block when the
  // held count is 8 or 0, and COUNT_MINUS_ONE_ALT with 7 held adds a single 00.
  const Case cases[] = {
      {ECSP_PAD_NONE, 5, 8, ""},
      {ECSP_PAD_ZERO, 5, 8, "000000"},
      {ECSP_PAD_ZERO, 8, 8, "0000000000000000"},
      {ECSP_PAD_ONE_ZEROS, 5, 8, "800000"},
      {ECSP_PAD_ONE_ZEROS, 7, 8, "80"},
      {ECSP_PAD_55, 6, 8, "5555"},
      {ECSP_PAD_FF, 0, 8, "ffffffffffffffff"},
      {ECSP_PAD_COUNT, 5, 8, "030303"},
      {ECSP_PAD_COUNT_ALT, 16, 16, "10101010101010101010101010101010"},
      {ECSP_PAD_COUNT_MINUS_ONE, 5, 8, "020202"},
      {ECSP_PAD_COUNT_MINUS_ONE_ALT, 7, 8, "00"},
      {ECSP_PAD_COUNT, 3, 1, "01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.padding) + "/" + std::to_string(c.held));
    Context ctx = NewContext();
    ctx->blockSize = c.blockSize;
    // The held bytes are filled with EE so they cannot be mistaken for pad bytes.
    std::memset(ctx->data, 0xEE, size_t(c.held));
    ctx->dataLength = c.held;
    ASSERT_EQ(ECSP_AddPadding(ctx.get(), c.padding), ECSP_OK);
    // The pad is whatever lies between the held bytes and the new dataLength.
    const Bytes pad(ctx->data + c.held, ctx->data + ctx->dataLength);
    EXPECT_EQ(ToHex(pad), c.pad);
  }
  Context ctx = NewContext();
  ctx->blockSize = 8;
  // Padding 7 is not a known padding, so the call fails with ECSP_INVALID_DATA.
  EXPECT_EQ(ECSP_AddPadding(ctx.get(), 7), ECSP_FAIL);
  EXPECT_EQ(ctx->error, ECSP_INVALID_DATA);
}

TEST(ECSPPadding, RemovalChecksEveryPadByte) {
  struct Case {
    const char* name;
    const char* output;
    int blockSize;
    int padding;
    // On success the result equals the last byte of the output before removal, for example 3 for
    // ...030303, 0x48 for NONE and 0x11 for RANDOM. A pad that is malformed or runs past the
    // output gives -1, and one that differs in a single byte gives -2.
    int result;        // the return value
    const char* kept;  // the output afterwards (removed bytes are zeros beyond it)
  };
  // COUNT removes as many bytes as the last byte says. COUNT_MINUS_ONE removes one more than that,
  // so 020202 drops three bytes and a lone 00 drops one. ONE_ZEROS removes everything from the 80
  // marker to the end.
  const Case cases[] = {
      {"count", "4142434445030303", 8, ECSP_PAD_COUNT, 3, "4142434445"},
      {"count, whole block", "41424344454647480808080808080808", 8, ECSP_PAD_COUNT_ALT, 8, "4142434445464748"},
      {"count 0", "4142434445464700", 8, ECSP_PAD_COUNT, -1, "4142434445464700"},
      {"count above the block", "4142434445464709", 8, ECSP_PAD_COUNT, -1, "4142434445464709"},
      {"count, one byte differs", "4142434445020303", 8, ECSP_PAD_COUNT, -2, "4142434445020303"},
      {"count longer than the output", "0404", 8, ECSP_PAD_COUNT, -1, "0404"},
      {"count minus one", "4142434445020202", 8, ECSP_PAD_COUNT_MINUS_ONE, 2, "4142434445"},
      {"count minus one, one byte", "4142434445464700", 8, ECSP_PAD_COUNT_MINUS_ONE_ALT, 0, "41424344454647"},
      {"count minus one at the block", "0808080808080808", 8, ECSP_PAD_COUNT_MINUS_ONE, -1, "0808080808080808"},
      {"count minus one, differs", "4142434445010202", 8, ECSP_PAD_COUNT_MINUS_ONE, -2, "4142434445010202"},
      {"count minus one past the output", "0303", 8, ECSP_PAD_COUNT_MINUS_ONE, -1, "0303"},
      {"one and zeros", "4142434445800000", 8, ECSP_PAD_ONE_ZEROS, 0, "4142434445"},
      {"one and zeros, no zeros", "4142434445464780", 8, ECSP_PAD_ONE_ZEROS, 0x80, "41424344454647"},
      {"one and zeros, no marker", "4142434445460000", 8, ECSP_PAD_ONE_ZEROS, -1, "4142434445460000"},
      {"one and zeros, only zeros", "0000000000000000", 8, ECSP_PAD_ONE_ZEROS, -1, "0000000000000000"},
      {"zeros stay", "4142434445000000", 8, ECSP_PAD_ZERO, 0, "4142434445000000"},
      {"random pad stays", "41424344459a3c11", 8, ECSP_PAD_RANDOM, 0x11, "41424344459a3c11"},
      {"none", "4142434445464748", 8, ECSP_PAD_NONE, 0x48, "4142434445464748"},
      {"no such padding", "4142434445030303", 8, 7, -1, "4142434445030303"},
      // A pad is never empty: an empty output holds none to remove.
      {"empty output", "", 8, ECSP_PAD_COUNT, -1, ""},
      {"empty output, count minus one", "", 8, ECSP_PAD_COUNT_MINUS_ONE_ALT, -1, ""},
      {"empty output, one and zeros", "", 16, ECSP_PAD_ONE_ZEROS, -1, ""},
      {"empty output, zeros", "", 8, ECSP_PAD_ZERO, -1, ""},
      {"empty output, no padding", "", 8, ECSP_PAD_NONE, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes output = FromHex(c.output);
    const size_t original = output.size();
    output.resize(original + 1);  // room to see the first byte past the output stay put
    output[original] = 0x77;
    int length = int(original);
    EXPECT_EQ(ECSP_RemovePadding(output.data(), &length, c.blockSize, c.padding), c.result);
    EXPECT_EQ(ToHex(Bytes(output.begin(), output.begin() + length)), c.kept);
    // Bytes cut from the output must be zeroed. A failed removal keeps the whole length, so
    // nothing is checked past it.
    for (size_t i = size_t(length); i < original; ++i) EXPECT_EQ(output[i], 0) << "removed byte " << i;
    EXPECT_EQ(output[original], 0x77);
  }
}

// ---- Cipher steps ----

TEST(ECSPCipher, StageCodesOfTheOneShotCalls) {
  const Bytes crafted = [] {
    // DES-CBC of a block ending in 05 05 04: a pad that does not check out.
    Bytes plain = FromHex("4142434405050504");
    return RunCipher(false, 11001, ECSP_MODE_CBC, kDesKey, kIv8, plain, ECSP_PAD_NONE).output;
  }();
  struct Case {
    const char* name;
    bool decrypt;
    int algorithm;
    int mode;
    Bytes iv;
    Bytes input;
    int padding;
    int code;
    size_t outputLength;
  };
  // With PKCS#5, 16 bytes grow to 24 and an empty input grows to 8: a whole block is added when
  // the input already fills its blocks. Twelve unpadded bytes fail in Final with 3110 in every
  // mode, including CFB and OFB, while RC4 passes 13 bytes through unchanged. An IV that is short
  // or missing fails at Init with 1109.
  const Case cases[] = {
      {"16 bytes, PKCS#5", false, 11001, ECSP_MODE_CBC, kIv8, Bytes(16, 1), ECSP_PAD_COUNT, 0, 24},
      {"992 bytes, PKCS#5", false, 11001, ECSP_MODE_CBC, kIv8, Bytes(992, 1), ECSP_PAD_COUNT, 0, 1000},
      {"empty, no pad", false, 11001, ECSP_MODE_CBC, kIv8, Bytes(), ECSP_PAD_NONE, 0, 0},
      {"empty, PKCS#5", false, 11001, ECSP_MODE_ECB, {}, Bytes(), ECSP_PAD_COUNT, 0, 8},
      {"DES ECB, 12 bytes unpadded", false, 11001, ECSP_MODE_ECB, {}, Bytes(12, 1), ECSP_PAD_NONE, 3110, 0},
      {"triple DES CBC, 12 bytes unpadded", false, 11003, ECSP_MODE_CBC, kIv8, Bytes(12, 1), ECSP_PAD_NONE, 3110,
       0},
      {"DES CFB, 12 bytes unpadded", false, 11001, ECSP_MODE_CFB, kIv8, Bytes(12, 1), ECSP_PAD_NONE, 3110, 0},
      {"DES OFB, 12 bytes unpadded", false, 11001, ECSP_MODE_OFB, kIv8, Bytes(12, 1), ECSP_PAD_NONE, 3110, 0},
      {"RC4, 13 bytes", false, 11400, 0, {}, Bytes(13, 1), ECSP_PAD_NONE, 0, 13},
      {"decrypt 13 bytes", true, 11001, ECSP_MODE_OFB, kIv8, Bytes(13, 1), ECSP_PAD_NONE, 2114, 0},
      {"decrypt a bad pad", true, 11001, ECSP_MODE_CBC, kIv8, crafted, ECSP_PAD_COUNT, 3114, 0},
      {"decrypt, zeros stay", true, 11001, ECSP_MODE_CBC, kIv8, crafted, ECSP_PAD_ZERO, 0, 8},
      {"decrypt 992 bytes", true, 11001, ECSP_MODE_CBC, kIv8, Bytes(992, 1), ECSP_PAD_NONE, 0, 992},
      {"no such padding", false, 11001, ECSP_MODE_CBC, kIv8, Bytes(8, 1), 7, 3101, 0},
      {"IV too short", false, 11001, ECSP_MODE_CBC, FromHex("1234"), Bytes(8, 1), ECSP_PAD_NONE, 1109, 0},
      {"IV missing", false, 11110, ECSP_MODE_CBC, {}, Bytes(16, 1), ECSP_PAD_NONE, 1109, 0},
      {"mode ARIA lacks", false, 11828, ECSP_MODE_CFB, Bytes(16, 0), Bytes(16, 1), ECSP_PAD_NONE, 1104, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Triple DES takes its 24-byte key, DES takes kDesKey, and the 16-byte ciphers take sixteen
    // bytes of 5a.
    const Bytes key = c.algorithm == 11003 ? FromHex("0123456789abcdef23456789abcdef01456789abcdef0123")
                      : c.algorithm == 11001 ? kDesKey
                                             : Bytes(16, 0x5a);
    Cipher out = RunCipher(c.decrypt, c.algorithm, c.mode, key, c.iv, c.input, c.padding);
    EXPECT_EQ(out.code, c.code);
    if (c.code == 0) {
      EXPECT_EQ(out.output.size(), c.outputLength);
    } else if (c.code != 3114) {  // a pad is checked after its block was deciphered
      // Any other failure leaves the zero-filled output exactly as RunCipher made it.
      EXPECT_EQ(out.output, Bytes(c.input.size() + 64, 0)) << "a failed call writes nothing";
    }
  }
}

// An empty ciphertext under any padding is refused in the Final step, as a
// bad pad is: every padding adds at least one byte, so what an encryption
// under it gives is never empty. Without padding, empty stays empty.
TEST(ECSPCipher, EmptyCiphertextIsRefusedUnderEveryPadding) {
  struct Algorithm {
    const char* name;
    int algorithm;
    const char* key;
    size_t block;
    // The name is combined with -ecb or -cbc to build openssl's cipher argument.
    const char* openssl;  // the cipher's name in `openssl enc`, without the mode
  };
  const Algorithm ciphers[] = {
      {"DES", 11001, "0123456789abcdef", 8, "des"},
      {"triple DES", 11003, "0123456789abcdef23456789abcdef01456789abcdef0123", 8, "des-ede3"},
      {"SEED", 11110, "000102030405060708090a0b0c0d0e0f", 16, "seed"},
      {"ARIA-128", 11828, "000102030405060708090a0b0c0d0e0f", 16, "aria-128"},
      {"ARIA-192", 11892, "000102030405060708090a0b0c0d0e0f1011121314151617", 16, "aria-192"},
      {"ARIA-256", 11856, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 16, "aria-256"},
  };
  // openssl pads PKCS#5 only; it refuses an empty ciphertext under it
  // ("bad decrypt") and deciphers one to nothing with -nopad.
  const auto openssl = [](const Algorithm& c, int mode, const Bytes& iv, bool pad) {
    // The legacy provider is loaded for the ciphers that live there, and the default provider for
    // the rest. 2>&1 merges openssl's error text into output, where "bad decrypt" is looked for.
    const std::string cipher = std::string(c.openssl) + (mode == ECSP_MODE_ECB ? "-ecb" : "-cbc");
    return testing_support::RunCommand("openssl enc -d -" + cipher +
                                       (pad ? "" : " -nopad") + " -provider legacy -provider default -K " + c.key +
                                       (iv.empty() ? "" : " -iv " + ToHex(iv)) + " 2>&1");
  };
  // The list covers every padding the padding tests use, so the empty-ciphertext rule is checked
  // for each one.
  const int paddings[] = {ECSP_PAD_NONE,  ECSP_PAD_RANDOM, ECSP_PAD_ZERO,  ECSP_PAD_ONE_ZEROS,
                          ECSP_PAD_55,    ECSP_PAD_FF,     ECSP_PAD_COUNT, ECSP_PAD_COUNT_ALT,
                          ECSP_PAD_COUNT_MINUS_ONE,        ECSP_PAD_COUNT_MINUS_ONE_ALT};
  for (const Algorithm& c : ciphers) {
    for (int mode : {ECSP_MODE_ECB, ECSP_MODE_CBC}) {
      for (int padding : paddings) {
        SCOPED_TRACE(std::string(c.name) + (mode == ECSP_MODE_ECB ? " ECB" : " CBC") + ", padding " +
                     std::to_string(padding));
        const Bytes iv = mode == ECSP_MODE_ECB ? Bytes() : Bytes(c.block, 0x24);
        // empty deciphers nothing, and sealed enciphers nothing. The two are compared against the
        // same padding.
        const Cipher empty = RunCipher(true, c.algorithm, mode, FromHex(c.key), iv, Bytes(), padding);
        const Cipher sealed = RunCipher(false, c.algorithm, mode, FromHex(c.key), iv, Bytes(), padding);
        ASSERT_EQ(sealed.code, 0);
        // Without padding, empty data stays empty both ways, and openssl with -nopad agrees by
        // exiting 0 with no output.
        if (padding == ECSP_PAD_NONE) {
          EXPECT_EQ(empty.code, 0);
          EXPECT_TRUE(empty.output.empty());
          EXPECT_TRUE(sealed.output.empty());
          const auto theirs = openssl(c, mode, iv, false);
          EXPECT_EQ(theirs.exit_code, 0) << theirs.output;
          EXPECT_EQ(theirs.output, "");
          continue;
        }
        if (padding == ECSP_PAD_COUNT) {
          const auto theirs = openssl(c, mode, iv, true);
          EXPECT_EQ(theirs.exit_code, 1) << theirs.output;
          EXPECT_NE(theirs.output.find("bad decrypt"), std::string::npos) << theirs.output;
        }
        // The refusal comes in Final, so the 3114 code and its text carry the Final stage prefix.
        EXPECT_EQ(empty.code, 3114);
        EXPECT_STREQ(ECSP_GetErrorMessage(empty.code), "Final stage; Invalid encrypted data.(3114)");
        EXPECT_EQ(empty.output, Bytes(64, 0)) << "nothing is written";
        // What this padding makes of empty data is a whole block, which
        // opens again.
        EXPECT_EQ(sealed.output.size(), c.block);
        // The whole block that sealed produced must decipher and remove its pad without error.
        EXPECT_EQ(RunCipher(true, c.algorithm, mode, FromHex(c.key), iv, sealed.output, padding).code, 0);
      }
    }
  }
}

TEST(ECSPCipher, KeyAndDataPointerCodes) {
  Bytes context = ExpandKey(11001, kDesKey);
  Bytes output(64);
  int length = int(output.size());
  Bytes input(16, 1);
  // iv is a copy because a successful call writes the chaining state back into it.
  Bytes iv = kIv8;
  // A null key context is refused at Init with 1106.
  EXPECT_EQ(ECSP_EncryptData(nullptr, 128, 11001, ECSP_MODE_CBC, output.data(), &length, input.data(), 16,
                             iv.data(), 8, 0),
            1106);
  // 127 is one byte short of the 128-byte DES key context, so the call fails with 1107.
  EXPECT_EQ(ECSP_EncryptData(context.data(), 127, 11001, ECSP_MODE_CBC, output.data(), &length, input.data(), 16,
                             iv.data(), 8, 0),
            1107);
  // The data checks come later, in Update: a null output gives 2108 and a negative length gives
  // 2101.
  EXPECT_EQ(ECSP_EncryptData(context.data(), 128, 11001, ECSP_MODE_CBC, nullptr, &length, input.data(), 16,
                             iv.data(), 8, 0),
            2108);
  EXPECT_EQ(ECSP_EncryptData(context.data(), 128, 11001, ECSP_MODE_CBC, output.data(), &length, input.data(), -1,
                             iv.data(), 8, 0),
            2101);
  // An unknown algorithm is caught at Init with 1105.
  EXPECT_EQ(ECSP_EncryptData(context.data(), 128, 1000, ECSP_MODE_CBC, output.data(), &length, input.data(), 16,
                             iv.data(), 8, 0),
            1105);
}

// Room is counted in the bytes a step really writes.
TEST(ECSPCipher, RoomIsCheckedForTheBytesWritten) {
  struct Case {
    const char* name;
    bool decrypt;
    size_t length;
    int padding;
    int capacity;
    int code;
  };
  // Each case shows where room runs out. 992 unpadded bytes into 991 fail in Update with 2103. 16
  // padded bytes into 23 fail only in Final with 3103, once the pad block must be written.
  // Deciphering 1000 bytes into 999 also fails only in Final: Update's share fit, and the bytes
  // held back for Final did not.
  const Case cases[] = {
      {"992 unpadded into 992", false, 992, ECSP_PAD_NONE, 992, 0},
      {"992 unpadded into 991", false, 992, ECSP_PAD_NONE, 991, 2103},
      {"16 padded into 24", false, 16, ECSP_PAD_COUNT, 24, 0},
      {"16 padded into 23", false, 16, ECSP_PAD_COUNT, 23, 3103},
      {"empty unpadded into nothing", false, 0, ECSP_PAD_NONE, 0, 0},
      {"decrypt 1000 into 1000", true, 1000, ECSP_PAD_NONE, 1000, 0},
      {"decrypt 1000 into 999", true, 1000, ECSP_PAD_NONE, 999, 3103},
      {"decrypt 2000 into 1000", true, 2000, ECSP_PAD_NONE, 1000, 2103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cipher out = RunCipher(c.decrypt, 11001, ECSP_MODE_CBC, kDesKey, kIv8, Bytes(c.length, 0x42), c.padding, c.capacity);
    EXPECT_EQ(out.code, c.code);
  }

  // An Update that flushes bytes staged by an earlier one needs room for
  // them too.
  Bytes context = ExpandKey(11001, kDesKey);
  for (int capacity : {991, 992}) {
    SCOPED_TRACE(capacity);
    Context ctx = NewContext();
    ASSERT_EQ(ECSP_EncryptDataInit(ctx.get(), context.data(), 128, 11001, ECSP_MODE_CBC, kIv8.data(), 8), 0);
    Bytes input(500, 0x42);
    Bytes output(992);
    int length = 0;  // the first 500 bytes are only staged
    ASSERT_EQ(ECSP_EncryptDataUpdate(ctx.get(), context.data(), ECSP_MODE_CBC, output.data(), &length,
                                     input.data(), 500),
              0);
    EXPECT_EQ(length, 0);
    length = capacity;
    const int result =
        ECSP_EncryptDataUpdate(ctx.get(), context.data(), ECSP_MODE_CBC, output.data(), &length, input.data(), 500);
    if (capacity < 992) {
      EXPECT_EQ(result, ECSP_FAIL);
      EXPECT_EQ(ctx->error, ECSP_NOT_ENOUGH_BUFFER);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(length, 992);
      EXPECT_EQ(ctx->dataLength, 8);
    }
  }
}

// The chaining state goes back into the caller's IV, but never more than the
// record's IV area holds.
TEST(ECSPCipher, IvCopyBackStopsAtTheIvArea) {
  Bytes context = ExpandKey(11001, kDesKey);
  // The buffer is ECSP_IV_SIZE + 100 bytes of AA, with the real 8-byte IV at its front. Its length
  // claims more than the record's IV area holds.
  Bytes iv(ECSP_IV_SIZE + 100, 0xAA);
  std::memcpy(iv.data(), kIv8.data(), 8);
  Bytes input = PseudoRandomBytes(24, 7);
  Bytes output(64);
  int length = int(output.size());
  ASSERT_EQ(ECSP_EncryptData(context.data(), int(context.size()), 11001, ECSP_MODE_CBC, output.data(), &length,
                             input.data(), 24, iv.data(), int(iv.size()), ECSP_PAD_NONE),
            0);
  // After CBC over 24 bytes, the IV holds the last ciphertext block, bytes 16 to 24 of the output.
  EXPECT_EQ(Bytes(iv.begin(), iv.begin() + 8), Bytes(output.begin() + 16, output.begin() + 24));
  // The rest of the IV area comes back as zeros, and nothing past ECSP_IV_SIZE is touched.
  for (size_t i = 8; i < ECSP_IV_SIZE; ++i) ASSERT_EQ(iv[i], 0) << i;
  for (size_t i = ECSP_IV_SIZE; i < iv.size(); ++i) ASSERT_EQ(iv[i], 0xAA) << i;
}

// A public-key message is gathered in the 1000-byte staging area; more is
// refused rather than written past it.
TEST(ECSPCipher, PublicKeyMessageBeyondTheStagingAreaIsRefused) {
  for (bool decrypt : {false, true}) {
    SCOPED_TRACE(decrypt ? "decrypt" : "encrypt");
    Context ctx = NewContext();
    // The record is built by hand as a public-key one. The key loaders are stubs that succeed, so
    // only the staging logic of Update runs.
    ctx->kind = ECSP_KIND_PUBLIC_KEY;
    ctx->blockSize = 117;
    ctx->outputBlockSize = decrypt ? 8 : 128;
    ctx->loadPublicKey = [](ECSP_CTX*, void*, const uint8_t*) { return 0; };
    ctx->loadPrivateKey = ctx->loadPublicKey;
    auto update = decrypt ? ECSP_DecryptDataUpdate : ECSP_EncryptDataUpdate;
    uint8_t key[4] = {};
    Bytes input(1008, 0x33);
    Bytes output(2048);
    int length = int(output.size());
    // The first 600 bytes are only staged.
    ASSERT_EQ(update(ctx.get(), key, ECSP_MODE_PUBLIC_KEY, output.data(), &length, input.data(), 600), 0);
    EXPECT_EQ(ctx->dataLength, 600);
    length = int(output.size());
    // 408 more would make 1008 bytes, past the 1000-byte area. The call is refused with
    // ECSP_INVALID_DATA and the staged count stays 600.
    EXPECT_EQ(update(ctx.get(), key, ECSP_MODE_PUBLIC_KEY, output.data(), &length, input.data(), 408), ECSP_FAIL);
    EXPECT_EQ(ctx->error, ECSP_INVALID_DATA);
    EXPECT_EQ(ctx->dataLength, 600);
    length = int(output.size());
    // 400 more fills the area exactly, to 1000 bytes.
    EXPECT_EQ(update(ctx.get(), key, ECSP_MODE_PUBLIC_KEY, output.data(), &length, input.data(), 400), 0);
    EXPECT_EQ(ctx->dataLength, 1000);
  }
}

// A function the record's descriptor does not bind is never called.
TEST(ECSPRecord, UnboundFunctionsAnswerInvalidAlgorithm) {
  uint8_t bytes[64] = {};
  int length = sizeof bytes;
  struct Case {
    const char* name;
    // Every step is wrapped in one signature so a single loop can drive them all on a fresh
    // record.
    int (*step)(ECSP_CTX*, uint8_t*, int*);
  };
  const Case cases[] = {
      {"digest update", [](ECSP_CTX* c, uint8_t* b, int*) { return ECSP_DigestDataUpdate(c, b, 4); }},
      {"digest final", [](ECSP_CTX* c, uint8_t* b, int* n) { return ECSP_DigestDataFinal(c, b, n); }},
      {"MAC update", [](ECSP_CTX* c, uint8_t* b, int*) { return ECSP_GenerateMACUpdate(c, b, 4); }},
      {"MAC final", [](ECSP_CTX* c, uint8_t* b, int* n) { return ECSP_GenerateMACFinal(c, b, n); }},
      {"MAC verify", [](ECSP_CTX* c, uint8_t* b, int*) { return ECSP_VerifyMACFinal(c, b, 8); }},
      {"cipher update", [](ECSP_CTX* c, uint8_t* b, int* n) {
         return ECSP_EncryptDataUpdate(c, b, ECSP_MODE_ECB, b, n, b, 8);
       }},
      {"sign final", [](ECSP_CTX* c, uint8_t* b, int* n) { return ECSP_SignDataFinal(c, b, b, n); }},
      {"verify final", [](ECSP_CTX* c, uint8_t* b, int*) { return ECSP_VerifyDataFinal(c, b, b, 8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Context ctx = NewContext();
    // A fresh record has nothing bound, so each step fails with ECSP_INVALID_ALGORITHM.
    EXPECT_EQ(c.step(ctx.get(), bytes, &length), ECSP_FAIL);
    EXPECT_EQ(ctx->error, ECSP_INVALID_ALGORITHM);
  }
}

// The public-key identifiers answer "not supported" until their families
// are bound.
TEST(ECSPRecord, PublicKeyIdentifiersAreNotSupportedYet) {
  Bytes blob(1200, 0x30);
  Bytes out(4096);
  Bytes out2(4096);
  int n = int(out.size());
  int m = int(out2.size());
  Bytes iv(8);
  // The staged one-shots give their Init prefix, as in 1105. Key-pair, shared-key and
  // key-expansion calls return the bare code 105.
  EXPECT_EQ(ECSP_SignData(blob.data(), 1200, 141501, out.data(), &n, blob.data(), 10), 1105);
  EXPECT_EQ(ECSP_VerifyData(blob.data(), 1200, 141400, out.data(), 40, blob.data(), 10), 1105);
  EXPECT_EQ(ECSP_GenerateKeyPair(out.data(), &n, out2.data(), &m, 141400, nullptr, 0), 105);
  EXPECT_EQ(ECSP_GenerateSharedKey(blob.data(), 100, 171401, out.data(), &n, blob.data(), 100), 105);
  EXPECT_EQ(ECSP_EncryptData(blob.data(), 1200, 12003, ECSP_MODE_PUBLIC_KEY, out.data(), &n, blob.data(), 10,
                             iv.data(), 8, 0),
            1105);
  EXPECT_EQ(ECSP_GenerateKey(out.data(), &n, 12001, blob.data(), 1200), 105) << "RSA has no raw key to expand";
}

TEST(ECSPCipher, KeyExpansionCodes) {
  struct Case {
    const char* name;
    int algorithm;
    Bytes key;
    int capacity;
    int code;
    int length;
  };
  // Key expansion returns bare codes. A 7-byte DES key gives 101, a weak key 107, and 127 bytes of
  // room 103 against the 128 that DES needs. A one-byte RC4 key expands to 1032 bytes, while an
  // empty one gives 107.
  const Case cases[] = {
      {"DES", 11001, kDesKey, 1200, 0, 128},
      {"DES, 7-byte key", 11001, FromHex("01234567890abc"), 1200, 101, 0},
      {"DES, weak key", 11001, FromHex("0101010101010101"), 1200, 107, 0},
      {"triple DES, a weak third key", 11003, FromHex("0123456789abcdef23456789abcdef01fefefefefefefefe"), 1200, 107,
       0},
      {"no such algorithm", 1000, kDesKey, 1200, 105, 0},
      {"two-key triple DES", 11002, Bytes(16, 0x23), 1200, 105, 0},
      {"room for 127 bytes", 11001, kDesKey, 127, 103, 0},
      {"RC4, one byte", 11400, FromHex("61"), 1200, 0, 1032},
      {"RC4, no key", 11400, Bytes(), 1200, 107, 0},
      {"ARIA-256", 11856, Bytes(32, 0x11), 1200, 0, 548},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(1200, 0xCC);
    int length = c.capacity;
    EXPECT_EQ(ECSP_GenerateKey(out.data(), &length, c.algorithm, c.key.data(), int(c.key.size())), c.code);
    if (c.code == 0) {
      EXPECT_EQ(length, c.length);
    }
  }
  Bytes out(1200);
  int length = 1200;
  // A null output gives 106, and a null key gives 108.
  EXPECT_EQ(ECSP_GenerateKey(nullptr, &length, 11001, kDesKey.data(), 8), 106);
  EXPECT_EQ(ECSP_GenerateKey(out.data(), &length, 11001, nullptr, 8), 108);

  // RC2 with 128 effective bits reads the first 16 bytes of a longer key.
  const Bytes longKey = PseudoRandomBytes(20, 3);
  // Equal contexts show that the bytes past the sixteenth play no part.
  EXPECT_EQ(ExpandKey(11228, longKey), ExpandKey(11228, Bytes(longKey.begin(), longKey.begin() + 16)));
}

// ---- Digests and MACs ----

TEST(ECSPDigestMac, StageCodes) {
  Bytes out(64);
  int length = int(out.size());
  const Bytes data(16, 0x61);
  // Digest 1100 is unknown, so the call fails at Init with 1105.
  EXPECT_EQ(ECSP_DigestData(1100, out.data(), &length, data.data(), 16), 1105);
  length = 19;
  // Digest 1400 writes 20 bytes, so 19 bytes of room fail in Final with 3103.
  EXPECT_EQ(ECSP_DigestData(1400, out.data(), &length, data.data(), 16), 3103);
  length = 20;
  EXPECT_EQ(ECSP_DigestData(1400, out.data(), &length, data.data(), 16), 0);
  // A null data pointer gives 2108 and a negative length gives 2101, both reported by Update.
  EXPECT_EQ(ECSP_DigestData(1400, out.data(), &length, nullptr, 16), 2108);
  EXPECT_EQ(ECSP_DigestData(1400, out.data(), &length, data.data(), -1), 2101);

  const Bytes key(20, 0x0b);
  Bytes mac(20);
  length = 20;
  ASSERT_EQ(ECSP_GenerateMAC(key.data(), 20, 31400, mac.data(), &length, data.data(), 16), 0);
  EXPECT_EQ(ECSP_VerifyMAC(key.data(), 20, 31400, mac.data(), 20, data.data(), 16), 0);
  Bytes longer = mac;
  longer.push_back(0);
  // A MAC one byte too long is compared and fails as a mismatch with 3116, while one byte too
  // short is refused as bad data with 3101.
  EXPECT_EQ(ECSP_VerifyMAC(key.data(), 20, 31400, longer.data(), 21, data.data(), 16), 3116);
  EXPECT_EQ(ECSP_VerifyMAC(key.data(), 20, 31400, mac.data(), 19, data.data(), 16), 3101);
  mac[0] ^= 1;
  EXPECT_EQ(ECSP_VerifyMAC(key.data(), 20, 31400, mac.data(), 20, data.data(), 16), 3116);

  // The DES CBC-MAC needs eight key bytes, and refuses a weak key rather
  // than run under none.
  const Bytes weak = FromHex("fefefefefefefefe");
  // Seven key bytes give 1107. Eight bytes of a weak key pass that check but fail in the step with
  // 1110.
  EXPECT_EQ(ECSP_GenerateMAC(weak.data(), 7, 31001, mac.data(), &length, data.data(), 16), 1107);
  EXPECT_EQ(ECSP_GenerateMAC(weak.data(), 8, 31001, mac.data(), &length, data.data(), 16), 1110);
  EXPECT_EQ(ECSP_GenerateMAC(key.data(), 20, 31999, mac.data(), &length, data.data(), 16), 1105);
}

// A key set in a record gives, for every message and chained round, what
// the one-shot MAC gives under that key.
TEST(ECSPDigestMac, KeyedMacAgreesWithTheOneShot) {
  for (int algorithm : {31400, 31200}) {
    SCOPED_TRACE(algorithm);
    // The size comes from the MAC descriptors: 20 bytes for 31400 and 16 for 31200.
    const int size = algorithm == 31400 ? 20 : 16;
    const Bytes key = PseudoRandomBytes(70, 1), first = PseudoRandomBytes(13, 2), second = PseudoRandomBytes(64, 3);
    const auto oneShot = [&](const Bytes& data) {
      Bytes mac(32);
      int length = int(mac.size());
      EXPECT_EQ(ECSP_GenerateMAC(key.data(), int(key.size()), algorithm, mac.data(), &length, data.data(),
                                 int(data.size())),
                0);
      mac.resize(size_t(length));
      return mac;
    };
    Context ctx = NewContext();
    ASSERT_EQ(ECSP_SetMACKey(ctx.get(), key.data(), int(key.size()), algorithm), 0);
    // first is repeated after second. The keyed record must give the one-shot answer each time, so
    // no state carries over from one message to the next.
    for (const Bytes& data : {first, second, first}) {
      Bytes mac(32);
      int length = int(mac.size());
      ASSERT_EQ(ECSP_GenerateKeyedMAC(ctx.get(), mac.data(), &length, data.data(), int(data.size())), 0);
      ASSERT_EQ(length, size);
      mac.resize(size_t(length));
      EXPECT_EQ(ToHex(mac), ToHex(oneShot(data)));
    }
    Bytes chain = oneShot(first), sum(size_t(size), 0x5A);
    Bytes expectedChain = chain, expectedSum = sum;
    // Each round replaces chain with the MAC of chain and XORs it into sum. Three rounds start
    // from the MAC of first and from sixteen or twenty bytes of 5a.
    for (int round = 0; round < 3; ++round) {
      expectedChain = oneShot(expectedChain);
      for (int i = 0; i < size; ++i) expectedSum[size_t(i)] ^= expectedChain[size_t(i)];
    }
    ASSERT_EQ(ECSP_ChainKeyedMAC(ctx.get(), chain.data(), sum.data(), size, 3), 0);
    EXPECT_EQ(ToHex(chain), ToHex(expectedChain));
    EXPECT_EQ(ToHex(sum), ToHex(expectedSum));
  }
}

// The keyed steps' codes: a MAC without a keyed form, keyed steps on a
// record that holds no key (fresh, or set up again for a staged MAC), the
// staged steps on a keyed record, and the lengths.
TEST(ECSPDigestMac, KeyedMacCodes) {
  const Bytes key(20, 0x0b);
  Bytes data(16, 0x61), out(32), sum(20);
  struct Case {
    const char* name;
    // setUp 2 runs a staged Init after SetMACKey, and the keyed steps must then fail as they do on
    // a fresh record.
    int setUp;  // 0 none, 1 ECSP_SetMACKey for HMAC-SHA1, 2 that and then a staged Init
    std::function<int(ECSP_CTX*)> step;
    int error;
  };
  int room = 32;
  // Each case's length and data are captured by value. out and room are captured by reference, and
  // room is reset on each call because GenerateKeyedMAC overwrites it.
  const auto keyed = [&](int length, int dataLength, const uint8_t* bytes) {
    return [&, length, dataLength, bytes](ECSP_CTX* c) {
      room = length;
      return ECSP_GenerateKeyedMAC(c, out.data(), &room, bytes, dataLength);
    };
  };
  const auto chain = [&](uint8_t* u, int length, int rounds) {
    return [&, u, length, rounds](ECSP_CTX* c) { return ECSP_ChainKeyedMAC(c, u, sum.data(), length, rounds); };
  };
  // The chain length must equal the MAC size, so 19 and 21 bytes are refused for the 20-byte HMAC.
  // A negative round count is refused as well.
  const Case cases[] = {
      {"the DES CBC-MAC has no keyed form", 0,
       [&](ECSP_CTX* c) { return ECSP_SetMACKey(c, key.data(), 8, 31001); }, ECSP_INVALID_ALGORITHM},
      {"unknown MAC", 0, [&](ECSP_CTX* c) { return ECSP_SetMACKey(c, key.data(), 20, 31999); },
       ECSP_INVALID_ALGORITHM},
      {"no key pointer", 0, [&](ECSP_CTX* c) { return ECSP_SetMACKey(c, nullptr, 20, 31400); },
       ECSP_INVALID_KEY_POINTER},
      {"keyed MAC, fresh record", 0, keyed(32, 16, data.data()), ECSP_INVALID_ALGORITHM},
      {"chain, fresh record", 0, chain(out.data(), 20, 1), ECSP_INVALID_ALGORITHM},
      {"keyed MAC after a staged Init", 2, keyed(32, 16, data.data()), ECSP_INVALID_ALGORITHM},
      {"chain after a staged Init", 2, chain(out.data(), 20, 1), ECSP_INVALID_ALGORITHM},
      {"staged Update on a keyed record", 1, [&](ECSP_CTX* c) { return ECSP_GenerateMACUpdate(c, data.data(), 4); },
       ECSP_INVALID_ALGORITHM},
      {"staged Final on a keyed record", 1,
       [&](ECSP_CTX* c) {
         room = 32;
         return ECSP_GenerateMACFinal(c, out.data(), &room);
       },
       ECSP_INVALID_ALGORITHM},
      {"room for 19 bytes", 1, keyed(19, 16, data.data()), ECSP_NOT_ENOUGH_BUFFER},
      {"no data pointer", 1, keyed(32, 16, nullptr), ECSP_INVALID_DATA_POINTER},
      {"negative data length", 1, keyed(32, -1, data.data()), ECSP_INVALID_DATA},
      {"chain of 19 bytes", 1, chain(out.data(), 19, 1), ECSP_INVALID_DATA},
      {"chain of 21 bytes", 1, chain(out.data(), 21, 1), ECSP_INVALID_DATA},
      {"negative round count", 1, chain(out.data(), 20, -1), ECSP_INVALID_DATA},
      {"no chain pointer", 1, chain(nullptr, 20, 1), ECSP_INVALID_DATA_POINTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Context ctx = NewContext();
    if (c.setUp >= 1) {
      ASSERT_EQ(ECSP_SetMACKey(ctx.get(), key.data(), 20, 31400), 0);
    }
    if (c.setUp == 2) {
      ASSERT_EQ(ECSP_GenerateMACInit(ctx.get(), key.data(), 20, 31400, 0), 0);
    }
    EXPECT_EQ(c.step(ctx.get()), ECSP_FAIL);
    EXPECT_EQ(ctx->error, c.error);
  }
  // A null record fails outright, with no error field left to read.
  EXPECT_EQ(ECSP_SetMACKey(nullptr, key.data(), 20, 31400), ECSP_FAIL);
  EXPECT_EQ(ECSP_GenerateKeyedMAC(nullptr, out.data(), &room, data.data(), 16), ECSP_FAIL);
  EXPECT_EQ(ECSP_ChainKeyedMAC(nullptr, out.data(), sum.data(), 20, 1), ECSP_FAIL);
}

// A released record keeps nothing of the data or keys it held.
TEST(ECSPRecord, FreedRecordsAreWiped) {
  static const char kPattern[] = "plaintext-in-the-staging-area";
  // The probe watches released memory for the pattern, and releasedWithPattern counts the releases
  // that still held it.
  allocation_probe::WatchReleases watch(kPattern);
  Bytes context = ExpandKey(11001, kDesKey);
  ECSP_CTX* ctx = ECSP_NewContext();
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(ECSP_EncryptDataInit(ctx, context.data(), 128, 11001, ECSP_MODE_CBC, kIv8.data(), 8), 0);
  Bytes output(64);
  int length = 0;
  // With no room given, the 29 pattern bytes are only staged. The memcmp then confirms they sit in
  // ctx->data before the record is freed.
  ASSERT_EQ(ECSP_EncryptDataUpdate(ctx, context.data(), ECSP_MODE_CBC, output.data(), &length,
                                   reinterpret_cast<const uint8_t*>(kPattern), int(sizeof kPattern - 1)),
            0);
  ASSERT_EQ(std::memcmp(ctx->data, kPattern, sizeof kPattern - 1), 0);
  ECSP_FreeContext(ctx);
  EXPECT_EQ(watch.releasedWithPattern(), 0u);
}

// ---- Random numbers ----

class ECSPRandom : public primitives_tests::SeededRandomTest {};

TEST_F(ECSPRandom, SeedsEnterThePoolGeneratorsThroughTheOutput) {
  const Bytes seed = FromHex("0102030405");
  for (int id : {3410, 3420}) {
    SCOPED_TRACE(id);
    rng_internal::ResetForTesting();
    gen_.seed(1);
    // Both runs reset the pool and seed gen_ with 1, so they draw the same bytes.
    Bytes viaEcsp(37, 0xEE);
    ASSERT_EQ(ECSP_GenerateRandom(id, viaEcsp.data(), 37, seed.data(), 5), 0);

    rng_internal::ResetForTesting();
    gen_.seed(1);
    Bytes direct(37);
    // The direct run lays the 5-byte seed across the buffer cyclically before the pool function
    // writes over it. Equal results show that the engine feeds the seed in through the output in
    // the same way.
    for (size_t i = 0; i < direct.size(); ++i) direct[i] = seed[i % 5];
    ASSERT_EQ((id == 3410 ? randpool_bytes_md5 : localpool_bytes_sha1)(direct.data(), 37), 1);
    EXPECT_EQ(viaEcsp, direct);
  }
  // The DES generator takes no seed.
  rng_internal::ResetForTesting();
  gen_.seed(1);
  Bytes seeded(20);
  // For 3400, a seeded and an unseeded run from the same state give equal bytes, so the seed is
  // ignored.
  ASSERT_EQ(ECSP_GenerateRandom(3400, seeded.data(), 20, seed.data(), 5), 0);
  rng_internal::ResetForTesting();
  gen_.seed(1);
  Bytes unseeded(20);
  ASSERT_EQ(ECSP_GenerateRandom(3400, unseeded.data(), 20, nullptr, 0), 0);
  EXPECT_EQ(seeded, unseeded);
}

TEST_F(ECSPRandom, FailuresAndBadArguments) {
  Bytes out(16);
  // The random driver returns bare codes. An unknown generator gives 105, a negative length 101
  // and a null output 108, while a zero-length request succeeds.
  EXPECT_EQ(ECSP_GenerateRandom(3421, out.data(), 16, nullptr, 0), 105);
  EXPECT_EQ(ECSP_GenerateRandom(3420, out.data(), -1, nullptr, 0), 101);
  EXPECT_EQ(ECSP_GenerateRandom(3400, nullptr, 16, nullptr, 0), 108);
  EXPECT_EQ(ECSP_GenerateRandom(3410, out.data(), 0, nullptr, 0), 0);
  // failing_ makes the fixture's source fail, and each generator then reports 110.
  failing_ = true;
  for (int id : {3400, 3410, 3420}) {
    SCOPED_TRACE(id);
    rng_internal::ResetForTesting();
    EXPECT_EQ(ECSP_GenerateRandom(id, out.data(), 16, nullptr, 0), 110);
  }
  // Random pad bytes that cannot be drawn fail the Final step.
  rng_internal::ResetForTesting();
  // The random pad bytes are drawn in Final, so the failing source makes that step fail with 3110.
  EXPECT_EQ(RunCipher(false, 11001, ECSP_MODE_ECB, kDesKey, {}, Bytes(5, 1), ECSP_PAD_RANDOM).code, 3110);
  failing_ = false;
  Cipher padded = RunCipher(false, 11001, ECSP_MODE_ECB, kDesKey, {}, Bytes(5, 1), ECSP_PAD_RANDOM);
  ASSERT_EQ(padded.code, 0);
  Cipher back = RunCipher(true, 11001, ECSP_MODE_ECB, kDesKey, {}, padded.output, ECSP_PAD_RANDOM);
  ASSERT_EQ(back.code, 0);
  // A random pad is not removed, so the 5 data bytes come back as a whole 8-byte block.
  EXPECT_EQ(back.output.size(), 8u);
  EXPECT_EQ(Bytes(back.output.begin(), back.output.begin() + 5), Bytes(5, 1));
}

// ---- Codec ----

TEST(ECSPCodec, OctetStrings) {
  DerString* value = der_octet_string_new();
  ASSERT_EQ(der_string_set(value, "abc", 3), 1);
  // Passing a null cursor only measures: tag 04, length 03 and "abc" make 5 bytes.
  EXPECT_EQ(ECSP_EncodeOctetString(value, nullptr), 5);
  Bytes out(8, 0xEE);
  uint8_t* cursor = out.data();
  // The encoder writes at the cursor without moving it, and the EE bytes after the 5 written stay
  // as they were.
  EXPECT_EQ(ECSP_EncodeOctetString(value, &cursor), 5);
  EXPECT_EQ(cursor, out.data()) << "the position is the caller's to move";
  EXPECT_EQ(ToHex(out), "0403616263eeeeee");
  der_string_free(value);

  const uint8_t* in = out.data();
  // Decoding advances in past the whole element, to 5 bytes beyond the start.
  DerString* read = ECSP_DecodeOctetString(nullptr, &in, 5);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(read->data), size_t(read->length)), "abc");
  EXPECT_EQ(in, out.data() + 5);
  der_string_free(read);

  const Bytes wrongTag = FromHex("0203616263");
  in = wrongTag.data();
  // Tag 02 is an INTEGER, not an OCTET STRING, so the decode returns null.
  EXPECT_EQ(ECSP_DecodeOctetString(nullptr, &in, 5), nullptr);
  in = out.data();
  // The element claims 5 bytes but only 4 are offered, so the decode returns null and in stays
  // where it was.
  EXPECT_EQ(ECSP_DecodeOctetString(nullptr, &in, 4), nullptr) << "a length past the input";
  EXPECT_EQ(in, out.data());
}

}  // namespace
