/*
 * Binds each internal algorithm identifier to a setup function that writes sizes and function
 * fields into an ECSP_CTX. The public ECSP_Setup* entry points set the record's kind where they
 * have one, find the first row whose identifier matches and whose use bits include the requested
 * use, and run that row's setup. Cipher rows go through ApplyCipher with a per-cipher CipherShape.
 * Hash, MAC and random rows bind thin adapters over the primitive libraries. One identifier can
 * sit in several rows with different uses, for example 121400 as a SHA-1 digest and as an RSA
 * signature, so the use mask picks the row.
 */
#include "ECSPDescriptors.h"

#include <cstring>

#include "BlockModes.h"
#include "RandomGenerators.h"
#include "SecureWipe.h"
#include "internal/ECSPKeyFamilies.h"

namespace {

// ---- Symmetric ciphers ----

template <class Key>
using ModeSet = BlockModeSet<Key>;

// Entries follow the ModeSet order: ECB, CBC, CFB and OFB, each as an encrypt and decrypt pair. A
// null entry must match a mode left out of the mask given to BlockCipher. RunBlocks also answers 1
// for a null entry.
constexpr ModeSet<DES_KeyContext> kDesModes = {DES_ECBEncrypt, DES_ECBDecrypt, DES_CBCEncrypt, DES_CBCDecrypt,
                                               DES_CFBEncrypt, DES_CFBDecrypt, DES_OFBEncrypt, DES_OFBDecrypt};
constexpr ModeSet<TDES_KeyContext> kTdesModes = {TDES_ECBEncrypt, TDES_ECBDecrypt, TDES_CBCEncrypt,
                                                 TDES_CBCDecrypt, TDES_CFBEncrypt, TDES_CFBDecrypt,
                                                 nullptr,         nullptr};
constexpr ModeSet<RC2_KeyContext> kRc2Modes = {RC2_ECBEncrypt, RC2_ECBDecrypt, RC2_CBCEncrypt, RC2_CBCDecrypt,
                                               RC2_CFBEncrypt, RC2_CFBDecrypt, nullptr,        nullptr};
constexpr ModeSet<SEED_KeyContext> kSeedModes = {SEED_ECBEncrypt, SEED_ECBDecrypt, SEED_CBCEncrypt,
                                                 SEED_CBCDecrypt, SEED_CFBEncrypt, SEED_CFBDecrypt,
                                                 nullptr,         nullptr};
constexpr ModeSet<ARIA_KeyContext> kAriaModes = {ARIA_ECBEncrypt, ARIA_ECBDecrypt, ARIA_CBCEncrypt,
                                                 ARIA_CBCDecrypt, nullptr,         nullptr,
                                                 nullptr,         nullptr};

// Runs the mode function over the record's chaining state. The mode
// functions refuse a length that is not whole blocks (ECB, CBC) or whole
// feedback units (CFB, OFB) without touching a buffer; the step then fails,
// so unpadded data that does not fill its last unit is refused rather than
// left partly unwritten.
template <class Key, const ModeSet<Key>& Modes, bool Encrypt>
int RunBlocks(ECSP_CTX* ctx, void* keyContext, int mode, uint8_t* output, int* outputLength, const uint8_t* input,
              int inputLength) {
  // The record's loaded key context, viewed as this cipher's key type.
  const Key* key = static_cast<const Key*>(keyContext);
  const size_t n = size_t(inputLength);
  // ApplyCipher always sets feedbackBits to 64, so CFB and OFB run in 8-byte units for every
  // cipher, SEED's 16-byte block included.
  const size_t feedback = size_t(ctx->feedbackBits / 8);
  int result = BLOCKMODE_BAD_LENGTH;
  switch (mode) {
    case ECSP_MODE_ECB: {
      auto f = Encrypt ? Modes.ecbEncrypt : Modes.ecbDecrypt;
      // A mode with no function fails with *outputLength untouched; this step stores no error
      // code.
      if (f == nullptr) return 1;
      result = f(key, output, input, n);
      break;
    }
    case ECSP_MODE_CBC: {
      auto f = Encrypt ? Modes.cbcEncrypt : Modes.cbcDecrypt;
      if (f == nullptr) return 1;
      result = f(key, output, input, n, ctx->iv);
      break;
    }
    case ECSP_MODE_CFB: {
      auto f = Encrypt ? Modes.cfbEncrypt : Modes.cfbDecrypt;
      if (f == nullptr) return 1;
      result = f(key, output, input, n, ctx->iv, feedback);
      break;
    }
    case ECSP_MODE_OFB: {
      auto f = Encrypt ? Modes.ofbEncrypt : Modes.ofbDecrypt;
      if (f == nullptr) return 1;
      result = f(key, output, input, n, ctx->iv, feedback);
      break;
    }
    default:
      return 1;
  }
  // A length the mode function refuses fails here with nothing written, for example 20 bytes under
  // 8-byte ECB.
  if (result != BLOCKMODE_SUCCESS) return 1;
  *outputLength = inputLength;
  return 0;
}

// RC4 ignores the mode and takes any length, so its output always matches the input length and
// this step never fails.
int Rc4Blocks(ECSP_CTX* /*ctx*/, void* keyContext, int /*mode*/, uint8_t* output, int* outputLength,
              const uint8_t* input, int inputLength) {
  RC4_Crypt(static_cast<RC4_KeyContext*>(keyContext), output, input, size_t(inputLength));
  *outputLength = inputLength;
  return 0;
}

// Key schedules run into a local work area, copied out whole and wiped.
template <class Key, class Schedule>
int Expand(ECSP_CTX* ctx, void* out, Schedule schedule) {
  // The schedule runs in a local Key. Its bytes are copied out only on success and wiped in every
  // case. keyContextSize equals sizeof(Key) for every shape here, so the copy covers exactly the
  // schedule.
  Key work;
  const bool ok = schedule(&work);
  if (ok) std::memcpy(out, &work, size_t(ctx->keyContextSize));
  SecureWipe(&work, sizeof work);
  return ok ? 0 : 1;
}

int ExpandDes(ECSP_CTX* ctx, void* out, const uint8_t* key, int /*keyLength*/) {
  // The length argument is not read. The setup declares 8 key bytes, and a schedule result other
  // than DES_SUCCESS fails the expansion.
  return Expand<DES_KeyContext>(ctx, out, [&](DES_KeyContext* k) { return DES_KeySchedule(k, key) == DES_SUCCESS; });
}

int ExpandTdes(ECSP_CTX* ctx, void* out, const uint8_t* key, int /*keyLength*/) {
  // Triple DES is declared with 24 key bytes by SetupTripleDes; the length argument is ignored
  // here too.
  return Expand<TDES_KeyContext>(ctx, out,
                                 [&](TDES_KeyContext* k) { return TDES_KeySchedule(k, key) == DES_SUCCESS; });
}

int ExpandSeed(ECSP_CTX* ctx, void* out, const uint8_t* key, int /*keyLength*/) {
  // The SEED schedule returns no result here, so this expansion always succeeds.
  return Expand<SEED_KeyContext>(ctx, out, [&](SEED_KeyContext* k) {
    SEED_KeySchedule(k, key);
    return true;
  });
}

int ExpandRc2(ECSP_CTX* ctx, void* out, const uint8_t* key, int /*keyLength*/) {
  return Expand<RC2_KeyContext>(ctx, out, [&](RC2_KeyContext* k) {
    // RC2 takes its length and effective bits from the record, not from the argument. SetupRc2
    // sets keyBits only after ApplyCipher, so expansion must come after a completed setup.
    return RC2_KeySchedule(k, key, size_t(ctx->keyLength), ctx->keyBits) == 1;
  });
}

// RC4 takes the whole key, whatever its length.
int ExpandRc4(ECSP_CTX* ctx, void* out, const uint8_t* key, int keyLength) {
  // RC4 is the only expander that reads the length argument; a null or empty key fails before any
  // schedule runs.
  if (key == nullptr || keyLength <= 0) return 1;
  return Expand<RC4_KeyContext>(ctx, out,
                                [&](RC4_KeyContext* k) { return RC4_KeySchedule(k, key, size_t(keyLength)) == 1; });
}

int ExpandAria(ECSP_CTX* ctx, void* out, const uint8_t* key, int /*keyLength*/) {
  // The key size in bits comes from the record: 16 bytes become 128 bits. A schedule result of 0
  // or less fails the expansion.
  return Expand<ARIA_KeyContext>(ctx, out,
                                 [&](ARIA_KeyContext* k) { return ARIA_KeySchedule(k, key, ctx->keyLength * 8) > 0; });
}

// Loading copies an already expanded context of keyContextSize bytes from the caller, so the
// caller's buffer must hold at least that many bytes.
int LoadSymmetricKey(ECSP_CTX* ctx, void* keyContext, const uint8_t* key) {
  std::memcpy(keyContext, key, size_t(ctx->keyContextSize));
  return 0;
}

// One bit per internal mode number: ECB (2) is 0x4, CBC 0x8, CFB 0x10, OFB 0x20.
enum : unsigned {
  kEcb = 1u << ECSP_MODE_ECB,
  kCbc = 1u << ECSP_MODE_CBC,
  kCfb = 1u << ECSP_MODE_CFB,
  kOfb = 1u << ECSP_MODE_OFB,
  kAnyMode = ~0u,  // RC4 ignores the mode
};

// Per-cipher constants that ApplyCipher copies into the record.
struct CipherShape {
  int keyLength;
  int keyContextSize;
  int blockSize;
  unsigned modes;
  ECSP_ExpandKeyFn expand;
  ECSP_BlocksFn encrypt;
  ECSP_BlocksFn decrypt;
};

bool Offers(unsigned modes, int mode) {
  // The all-ones mask of RC4 accepts any mode number, whatever its range.
  if (modes == kAnyMode) return true;
  // The range check keeps the shift defined. Example: DES's mask 0x3C with mode 6 tests bit 0x40,
  // which is clear, so the answer is false.
  return mode >= 0 && mode < 32 && (modes & (1u << mode)) != 0;
}

int ApplyCipher(ECSP_CTX* ctx, const CipherShape& shape, int mode) {
  // A refused mode stores 104 before any field is written, so the record keeps its earlier setup.
  if (!Offers(shape.modes, mode)) return ECSP_SetError(&ctx->error, ECSP_INVALID_MODE);
  ctx->keyLength = shape.keyLength;
  ctx->keyContextSize = shape.keyContextSize;
  ctx->blockSize = shape.blockSize;
  // Input and output blocks are equal because these ciphers do not expand a block.
  ctx->outputBlockSize = shape.blockSize;
  // No IV for RC4 or ECB, one block otherwise: DES CBC needs 8 bytes and SEED CFB needs 16.
  ctx->ivLength = shape.modes == kAnyMode || mode == ECSP_MODE_ECB ? 0 : shape.blockSize;
  ctx->feedbackBits = 64;
  ctx->expandKey = shape.expand;
  ctx->loadSymmetricKey = LoadSymmetricKey;
  ctx->encryptBlocks = shape.encrypt;
  ctx->decryptBlocks = shape.decrypt;
  return ECSP_OK;
}

template <class Key, const ModeSet<Key>& Modes>
constexpr CipherShape BlockCipher(int keyLength, int blockSize, unsigned modes, ECSP_ExpandKeyFn expand) {
  return {keyLength, int(sizeof(Key)), blockSize, modes, expand, RunBlocks<Key, Modes, true>,
          RunBlocks<Key, Modes, false>};
}

// A single DES row, so the identifier is not read.
int SetupDes(ECSP_CTX* ctx, int, int mode) {
  static constexpr CipherShape kShape =
      BlockCipher<DES_KeyContext, kDesModes>(8, 8, kEcb | kCbc | kCfb | kOfb, ExpandDes);
  return ApplyCipher(ctx, kShape, mode);
}

int SetupTripleDes(ECSP_CTX* ctx, int, int mode) {
  static constexpr CipherShape kShape =
      BlockCipher<TDES_KeyContext, kTdesModes>(24, 8, kEcb | kCbc | kCfb, ExpandTdes);
  return ApplyCipher(ctx, kShape, mode);
}

int SetupSeed(ECSP_CTX* ctx, int, int mode) {
  static constexpr CipherShape kShape =
      BlockCipher<SEED_KeyContext, kSeedModes>(16, 16, kEcb | kCbc | kCfb, ExpandSeed);
  return ApplyCipher(ctx, kShape, mode);
}

// The RC2 identifier alone picks the key length. The shape is built on each call because it
// depends on that length.
int SetupRc2(ECSP_CTX* ctx, int algorithm, int mode) {
  int keyLength = 0;
  switch (algorithm) {
    case 11240: keyLength = 5; break;
    case 11264: keyLength = 8; break;
    case 11228: keyLength = 16; break;
    case 11292: keyLength = 24; break;
    case 11256: keyLength = 32; break;
    default: return ECSP_SetError(&ctx->error, ECSP_INVALID_ALGORITHM);
  }
  const CipherShape shape = BlockCipher<RC2_KeyContext, kRc2Modes>(keyLength, 8, kEcb | kCbc | kCfb, ExpandRc2);
  if (ApplyCipher(ctx, shape, mode) != 0) return ECSP_FAIL;
  // Effective key bits equal the key bits, for example 5 bytes give 40; ExpandRc2 reads this
  // field.
  ctx->keyBits = keyLength * 8;
  return ECSP_OK;
}

int SetupRc4(ECSP_CTX* ctx, int, int mode) {
  // Key length 0 lets the RC4 expander take any length. Block 1 and the all-ones mask make the IV
  // length 0, and one function serves both directions.
  static constexpr CipherShape kShape = {0, int(sizeof(RC4_KeyContext)), 1, kAnyMode, ExpandRc4, Rc4Blocks,
                                         Rc4Blocks};
  return ApplyCipher(ctx, kShape, mode);
}

int SetupAria(ECSP_CTX* ctx, int algorithm, int mode) {
  int keyLength = 0;
  switch (algorithm) {
    case 11828: keyLength = 16; break;
    case 11892: keyLength = 24; break;
    case 11856: keyLength = 32; break;
    default: return ECSP_SetError(&ctx->error, ECSP_INVALID_ALGORITHM);
  }
  const CipherShape shape = BlockCipher<ARIA_KeyContext, kAriaModes>(keyLength, 16, kEcb | kCbc, ExpandAria);
  if (ApplyCipher(ctx, shape, mode) != 0) return ECSP_FAIL;
  // Rounds by key size: 16 bytes give (128+256)/32 = 12, 24 give 14, and 32 give 16.
  ctx->rounds = (keyLength * 8 + 256) / 32;
  return ECSP_OK;
}

// ---- Hashes ----

template <class State, void (*Init)(State*)>
int HashInit(ECSP_CTX* ctx) {
  // The state lives at the start of the record's hashState union; SetupHash checks at compile time
  // that it fits.
  Init(reinterpret_cast<State*>(&ctx->hashState));
  return 0;
}

template <class State, void (*Update)(State*, const uint8_t*, uint32_t)>
int HashUpdate(ECSP_CTX* ctx, const uint8_t* data, int length) {
  Update(reinterpret_cast<State*>(&ctx->hashState), data, uint32_t(length));
  return 0;
}

template <class State, int Size, void (*Final)(State*, uint8_t*)>
int HashFinal(ECSP_CTX* ctx, uint8_t* output, int* outputLength) {
  // A buffer shorter than the digest is refused before the state is finished or the output
  // written. For example, SHA-256 with *outputLength 20 returns 1.
  if (*outputLength < Size) return 1;
  Final(reinterpret_cast<State*>(&ctx->hashState), output);
  *outputLength = Size;
  return 0;
}

template <class State, int Id, int Size, void (*Init)(State*), void (*Update)(State*, const uint8_t*, uint32_t),
          void (*Final)(State*, uint8_t*)>
int SetupHash(ECSP_CTX* ctx, int, int) {
  static_assert(sizeof(State) <= sizeof(ctx->hashState), "hash state fits the record");
  // The hash numbering: 0 MD5, 1 SHA-1, 2 SHA-256, 3 HAS-160.
  ctx->hashId = Id;
  ctx->outputBlockSize = Size;
  ctx->digestInit = HashInit<State, Init>;
  ctx->digestUpdate = HashUpdate<State, Update>;
  ctx->digestFinal = HashFinal<State, Size, Final>;
  return ECSP_OK;
}

// Template arguments are the state type, hashId, digest bytes and the library's three calls.
constexpr ECSP_DescriptorSetup SetupMd5 = SetupHash<MD5_CTX, 0, 16, md5_init, md5_update, md5_final>;
constexpr ECSP_DescriptorSetup SetupSha1 = SetupHash<SHA1_CTX, 1, 20, sha1_init, sha1_update, sha1_final>;
constexpr ECSP_DescriptorSetup SetupSha256 = SetupHash<SHA256_CTX, 2, 32, sha256_init, sha256_update, sha256_final>;
constexpr ECSP_DescriptorSetup SetupHas160 = SetupHash<HAS160_CTX, 3, 20, has160_init, has160_update, has160_final>;

// ---- MACs ----

int HmacSha1Init(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int) {
  // The whole key is passed on, and this init returns no failure, so it always succeeds.
  hmac_sha1_init(&ctx->macState.hmacSha1, key, keyLength);
  return 0;
}
int HmacSha1Update(ECSP_CTX* ctx, const uint8_t* data, int length) {
  hmac_sha1_update(&ctx->macState.hmacSha1, data, uint32_t(length));
  return 0;
}
int HmacSha1Final(ECSP_CTX* ctx, uint8_t* output, int* outputLength) {
  // HMAC-SHA1 output is 20 bytes; a shorter buffer fails before the state is finished.
  if (*outputLength < 20) return 1;
  hmac_sha1_final(&ctx->macState.hmacSha1, output);
  *outputLength = 20;
  return 0;
}

int HmacMd5Init(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int) {
  hmac_md5_init(&ctx->macState.hmacMd5, key, keyLength);
  return 0;
}
int HmacMd5Update(ECSP_CTX* ctx, const uint8_t* data, int length) {
  hmac_md5_update(&ctx->macState.hmacMd5, data, uint32_t(length));
  return 0;
}
int HmacMd5Final(ECSP_CTX* ctx, uint8_t* output, int* outputLength) {
  // HMAC-MD5 output is 16 bytes; the same rule applies.
  if (*outputLength < 16) return 1;
  hmac_md5_final(&ctx->macState.hmacMd5, output);
  *outputLength = 16;
  return 0;
}

// The keyed forms of the HMACs: the key's states stay in the record.
HMAC_SHA1_KEY* Sha1Key(ECSP_CTX* ctx) { return &ctx->macState.hmacSha1Key; }
// Both key forms share macState with the staged MAC states, so setting a key overwrites any staged
// MAC in progress.
HMAC_MD5_KEY* Md5Key(ECSP_CTX* ctx) { return &ctx->macState.hmacMd5Key; }

template <class Key, Key* (*State)(ECSP_CTX*), void (*SetKey)(Key*, const uint8_t*, int),
          void (*Keyed)(const Key*, uint8_t*, const uint8_t*, uint32_t),
          void (*Chain)(const Key*, uint8_t*, uint8_t*, uint32_t)>
struct KeyedHmac {
  static int Mac(ECSP_CTX* ctx, uint8_t* output, const uint8_t* data, int length) {
    Keyed(State(ctx), output, data, uint32_t(length));
    return 0;
  }
  static int ChainRounds(ECSP_CTX* ctx, uint8_t* chain, uint8_t* sum, int rounds) {
    Chain(State(ctx), chain, sum, uint32_t(rounds));
    return 0;
  }
  // Keys the stored states, then swaps the record from the staged steps to the keyed ones; macInit
  // stays bound.
  static int Set(ECSP_CTX* ctx, const uint8_t* key, int keyLength) {
    SetKey(State(ctx), key, keyLength);
    // The staged update and final would work on the same union bytes that now hold the key states,
    // so they are unbound.
    ctx->macUpdate = nullptr;
    ctx->macFinal = nullptr;
    ctx->keyedMac = Mac;
    ctx->chainMac = ChainRounds;
    return 0;
  }
};

using KeyedHmacSha1 = KeyedHmac<HMAC_SHA1_KEY, Sha1Key, hmac_sha1_set_key, hmac_sha1_keyed, hmac_sha1_keyed_chain>;
using KeyedHmacMd5 = KeyedHmac<HMAC_MD5_KEY, Md5Key, hmac_md5_set_key, hmac_md5_keyed, hmac_md5_keyed_chain>;

// A weak or semi-weak key leaves the DES schedule unwritten, so the MAC
// would run under no key at all: the init fails instead.
int DesMacInit(ECSP_CTX* ctx, const uint8_t* key, int, int) {
  // The DES-MAC init passes on the schedule's result: anything but DES_SUCCESS fails.
  return desmac_init(&ctx->macState.desMac, key) == DES_SUCCESS ? 0 : 1;
}
int DesMacUpdate(ECSP_CTX* ctx, const uint8_t* data, int length) {
  desmac_update(&ctx->macState.desMac, data, uint32_t(length));
  return 0;
}
int DesMacFinal(ECSP_CTX* ctx, uint8_t* output, int* outputLength) {
  if (*outputLength < 8) return 1;
  desmac_final(&ctx->macState.desMac, output);
  *outputLength = 8;
  return 0;
}

// The keyed steps are bound only once a key is set (ECSP_SetMACKey).
int SetupMac(ECSP_CTX* ctx, int keyLength, int size, ECSP_MacInitFn init, ECSP_UpdateFn update,
             ECSP_FinalFn final, ECSP_MacSetKeyFn setKey) {
  // The keyed steps are cleared on every setup, so a record set up again keeps no keyed form from
  // an earlier key.
  ctx->keyLength = keyLength;
  ctx->outputBlockSize = size;
  ctx->macInit = init;
  ctx->macUpdate = update;
  ctx->macFinal = final;
  ctx->macSetKey = setKey;
  ctx->keyedMac = nullptr;
  ctx->chainMac = nullptr;
  return ECSP_OK;
}

// An 8-byte key and 8-byte MAC. With no setKey, a keyed setup has nothing to call.
int SetupDesMac(ECSP_CTX* ctx, int, int) {
  return SetupMac(ctx, 8, 8, DesMacInit, DesMacUpdate, DesMacFinal, nullptr);
}
int SetupHmacMd5(ECSP_CTX* ctx, int, int) {
  // Key length 0: HMAC accepts a key of any length.
  return SetupMac(ctx, 0, 16, HmacMd5Init, HmacMd5Update, HmacMd5Final, KeyedHmacMd5::Set);
}
int SetupHmacSha1(ECSP_CTX* ctx, int, int) {
  return SetupMac(ctx, 0, 20, HmacSha1Init, HmacSha1Update, HmacSha1Final, KeyedHmacSha1::Set);
}

// ---- Random generators ----

// The pool generators hash what the output holds into every chunk, so a
// seed enters by filling the output with it first.
void FillWithSeed(uint8_t* output, int length, const uint8_t* seed, int seedLength) {
  // The seed repeats to fill the output. For example, seed bytes s0 s1 over 5 bytes give s0 s1 s0
  // s1 s0. A null or empty seed leaves the output as it was.
  if (seed == nullptr || seedLength <= 0) return;
  for (int i = 0; i < length; ++i) output[i] = seed[i % seedLength];
}

int PoolMd5Random(uint8_t* output, int length, const uint8_t* seed, int seedLength) {
  // A zero or negative length succeeds without writing.
  if (length <= 0) return 0;
  FillWithSeed(output, length, seed, seedLength);
  // The generator's non-zero result means success and maps to 0.
  return randpool_bytes_md5(output, length) != 0 ? 0 : 1;
}

int FreshPoolSha1Random(uint8_t* output, int length, const uint8_t* seed, int seedLength) {
  if (length <= 0) return 0;
  FillWithSeed(output, length, seed, seedLength);
  return localpool_bytes_sha1(output, length) != 0 ? 0 : 1;
}

int X917Random(uint8_t* output, int length, const uint8_t*, int) {
  if (length <= 0) return 0;
  // The X9.17 generator reads no seed.
  return x917_bytes(output, unsigned(length)) != 0 ? 0 : 1;
}

// Random setups bind generateRandom alone and write no other field.
int SetupX917(ECSP_CTX* ctx, int, int) {
  ctx->generateRandom = X917Random;
  return ECSP_OK;
}
int SetupPoolMd5(ECSP_CTX* ctx, int, int) {
  ctx->generateRandom = PoolMd5Random;
  return ECSP_OK;
}
int SetupFreshPoolSha1(ECSP_CTX* ctx, int, int) {
  ctx->generateRandom = FreshPoolSha1Random;
  return ECSP_OK;
}

// ---- The table ----

constexpr unsigned kCipher = ECSP_USE_CIPHER;
constexpr unsigned kDigest = ECSP_USE_DIGEST;
// KCDSA and ECDSA rows that serve both key-pair generation and signing.
constexpr unsigned kKeyPairAndSignature = ECSP_USE_KEY_PAIR | ECSP_USE_SIGNATURE;

// Searched in order for the first row with a matching identifier and a shared use bit. The rows
// repeating an identifier differ in their uses, so each lookup meets at most one.
const ECSP_Descriptor kDescriptors[] = {
    // Hashes.
    {1200, kDigest, SetupMd5},
    {1400, kDigest, SetupSha1},
    {1500, kDigest, SetupSha256},
    {1800, kDigest, SetupHas160},
    // Random generators.
    {3400, ECSP_USE_RANDOM, SetupX917},
    {3410, ECSP_USE_RANDOM, SetupPoolMd5},
    {3420, ECSP_USE_RANDOM, SetupFreshPoolSha1},
    // Symmetric ciphers.
    {11001, kCipher, SetupDes},
    {11003, kCipher, SetupTripleDes},
    {11110, kCipher, SetupSeed},
    {11228, kCipher, SetupRc2},
    {11240, kCipher, SetupRc2},
    {11256, kCipher, SetupRc2},
    {11264, kCipher, SetupRc2},
    {11292, kCipher, SetupRc2},
    {11400, kCipher, SetupRc4},
    {11828, kCipher, SetupAria},
    {11856, kCipher, SetupAria},
    {11892, kCipher, SetupAria},
    // MACs.
    {31001, ECSP_USE_MAC, SetupDesMac},
    {31200, ECSP_USE_MAC, SetupHmacMd5},
    {31400, ECSP_USE_MAC, SetupHmacSha1},
    // The hashes of the public-key identifiers: a signature digests its
    // message with these, and the OAEP ciphers hash with SHA-1.
    {13101, kDigest, SetupSha1},
    {13102, kDigest, SetupSha1},
    {121200, kDigest, SetupMd5},
    {121201, kDigest, SetupMd5},
    {121202, kDigest, SetupMd5},
    {121400, kDigest, SetupSha1},
    {121401, kDigest, SetupSha1},
    {121402, kDigest, SetupSha1},
    {121501, kDigest, SetupSha256},
    {121502, kDigest, SetupSha256},
    {131401, kDigest, SetupSha1},
    {131402, kDigest, SetupSha1},
    {141401, kDigest, SetupSha1},
    {141402, kDigest, SetupSha1},
    {141501, kDigest, SetupSha256},
    {141502, kDigest, SetupSha256},
    {141801, kDigest, SetupHas160},
    {141802, kDigest, SetupHas160},
    {171401, kDigest, SetupSha1},
    {171402, kDigest, SetupSha1},
    {171404, kDigest, SetupSha1},
    // RSA: v1.5 and OAEP ciphers with their key pairs, key pairs alone,
    // and signatures with their key pairs.
    {12000, kCipher | ECSP_USE_KEY_PAIR, ECSP_SetupRsaDescriptor},
    {12001, kCipher | ECSP_USE_KEY_PAIR, ECSP_SetupRsaDescriptor},
    {12002, kCipher | ECSP_USE_KEY_PAIR, ECSP_SetupRsaDescriptor},
    {13101, kCipher | ECSP_USE_KEY_PAIR, ECSP_SetupRsaDescriptor},
    {13102, kCipher | ECSP_USE_KEY_PAIR, ECSP_SetupRsaDescriptor},
    {120201, ECSP_USE_KEY_PAIR, ECSP_SetupRsaDescriptor},
    {120202, ECSP_USE_KEY_PAIR, ECSP_SetupRsaDescriptor},
    {120301, ECSP_USE_KEY_PAIR, ECSP_SetupRsaDescriptor},
    {120402, ECSP_USE_KEY_PAIR, ECSP_SetupRsaDescriptor},
    {121200, ECSP_USE_KEY_PAIR | ECSP_USE_SIGNATURE, ECSP_SetupRsaDescriptor},
    {121201, ECSP_USE_KEY_PAIR | ECSP_USE_SIGNATURE, ECSP_SetupRsaDescriptor},
    {121202, ECSP_USE_KEY_PAIR | ECSP_USE_SIGNATURE, ECSP_SetupRsaDescriptor},
    {121400, ECSP_USE_KEY_PAIR | ECSP_USE_SIGNATURE, ECSP_SetupRsaDescriptor},
    {121401, ECSP_USE_KEY_PAIR | ECSP_USE_SIGNATURE, ECSP_SetupRsaDescriptor},
    {121402, ECSP_USE_KEY_PAIR | ECSP_USE_SIGNATURE, ECSP_SetupRsaDescriptor},
    {121501, ECSP_USE_KEY_PAIR | ECSP_USE_SIGNATURE, ECSP_SetupRsaDescriptor},
    {121502, ECSP_USE_KEY_PAIR | ECSP_USE_SIGNATURE, ECSP_SetupRsaDescriptor},
    {131401, ECSP_USE_KEY_PAIR | ECSP_USE_SIGNATURE, ECSP_SetupRsaDescriptor},
    {131402, ECSP_USE_KEY_PAIR | ECSP_USE_SIGNATURE, ECSP_SetupRsaDescriptor},
    // KCDSA, ECDSA and ECDH. SHA-256 KCDSA makes key pairs only: the z
    // start and the signing primitives know SHA-1 and HAS-160 alone.
    {140000, ECSP_USE_KEY_PAIR, ECSP_SetupKcdsa},
    {141401, kKeyPairAndSignature, ECSP_SetupKcdsa},
    {141402, kKeyPairAndSignature, ECSP_SetupKcdsa},
    {141501, ECSP_USE_KEY_PAIR, ECSP_SetupKcdsa},
    {141502, ECSP_USE_KEY_PAIR, ECSP_SetupKcdsa},
    {141801, kKeyPairAndSignature, ECSP_SetupKcdsa},
    {141802, kKeyPairAndSignature, ECSP_SetupKcdsa},
    {171401, kKeyPairAndSignature, ECSP_SetupEcdsa},
    {171402, kKeyPairAndSignature, ECSP_SetupEcdsa},
    {171404, kKeyPairAndSignature, ECSP_SetupEcdsa},
    {42001, ECSP_USE_KEY_PAIR, ECSP_SetupEcdh},
    {42002, ECSP_USE_KEY_PAIR, ECSP_SetupEcdh},
    {42004, ECSP_USE_KEY_PAIR, ECSP_SetupEcdh},
};

// A null record fails with no code stored, and an unknown identifier stores 105. A failed setup
// keeps the code it stored itself, 104 or 105.
int Dispatch(ECSP_CTX* ctx, int algorithm, unsigned use, int mode) {
  if (ctx == nullptr) return ECSP_FAIL;
  const ECSP_Descriptor* row = ECSP_FindDescriptor(algorithm, use);
  if (row == nullptr) return ECSP_SetError(&ctx->error, ECSP_INVALID_ALGORITHM);
  return row->setup(ctx, algorithm, mode) == 0 ? ECSP_OK : ECSP_FAIL;
}

}  // namespace

// A linear search; any bit shared between the row's uses and the requested use counts as a match.
const ECSP_Descriptor* ECSP_FindDescriptor(int algorithm, unsigned use) {
  for (const ECSP_Descriptor& row : kDescriptors) {
    if (row.algorithm == algorithm && (row.uses & use) != 0) return &row;
  }
  return nullptr;
}

int ECSP_SetupCipher(ECSP_CTX* ctx, int algorithm, int mode) {
  if (ctx == nullptr) return ECSP_FAIL;
  // The kind is set before the lookup and stays set even when the lookup fails.
  ctx->kind = ECSP_KIND_SYMMETRIC;
  return Dispatch(ctx, algorithm, ECSP_USE_CIPHER, mode);
}

int ECSP_SetupKeyPair(ECSP_CTX* ctx, int algorithm) {
  if (ctx == nullptr) return ECSP_FAIL;
  ctx->kind = ECSP_KIND_PUBLIC_KEY;
  return Dispatch(ctx, algorithm, ECSP_USE_KEY_PAIR, 0);
}

// Digest, MAC and random setups leave the record's kind as it was.
int ECSP_SetupDigest(ECSP_CTX* ctx, int algorithm) { return Dispatch(ctx, algorithm, ECSP_USE_DIGEST, 0); }

int ECSP_SetupSignature(ECSP_CTX* ctx, int algorithm) {
  // The digest row goes first so the message hash is bound. For example, SHA-256 KCDSA (141501)
  // passes this step but has no signature row, so it ends in 105 with the digest fields already
  // written.
  if (ECSP_SetupDigest(ctx, algorithm) != 0) return ECSP_FAIL;
  ctx->kind = ECSP_KIND_PUBLIC_KEY;
  return Dispatch(ctx, algorithm, ECSP_USE_SIGNATURE, 0);
}

// MAC setup binds the staged steps and any setKey, and clears the keyed ones.
int ECSP_SetupMAC(ECSP_CTX* ctx, int algorithm) { return Dispatch(ctx, algorithm, ECSP_USE_MAC, 0); }

// Only the generator is bound; the seed rules live in the generator functions above.
int ECSP_SetupRandom(ECSP_CTX* ctx, int algorithm) { return Dispatch(ctx, algorithm, ECSP_USE_RANDOM, 0); }
