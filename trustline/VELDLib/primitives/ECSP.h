// ECSP, the crypto engine's low-level interface: plain functions over one
// operation record, ECSP_CTX, taking raw buffers with explicit lengths and
// the engine's internal algorithm identifiers. The WQ crypto classes are its
// only callers.
//
// Results: the one-shot functions return a code of the table below plus a
// stage offset (1000 Init, 2000 Update, 3000 Final) for a failure inside one
// of their steps; a failed allocation of the record (102) and the key,
// key-pair, shared-key and random functions carry no offset. The staged
// steps return 0 or ECSP_FAIL and leave the detailed code in the record's
// `error` field.
//
// Which identifier means what, and which functions a record gets for it, is
// the descriptor table's business (ECSPDescriptors.h). A function field that
// the chosen descriptor leaves empty is never called: the step answers
// ECSP_INVALID_ALGORITHM instead.
//
// `WQEncrypt` (DES, two- and three-key triple DES, SEED, RC2, RC4, ARIA-128
// in ECB, CBC, CFB and OFB where the cipher has them; one-shot, as a chain
// of expanded-key calls, or staged), `WQHash` (MD5, SHA-1, SHA-256,
// HAS-160), `WQMac` (HMAC-SHA1, HMAC-MD5, the DES CBC-MAC), `WQRandom` (the
// three generators) and `WQBase` (Base64) take the public `AlgID`,
// `EncMode` and `PaddingType` numbers and return 0 or a failure code with a
// trace "[file:line]Class::method-member(code)" that names the engine's
// stage and code. The engine keeps every operation in one record, wiped
// when it is released, and checks every length it is given against what it
// writes and holds: unpadded data that does not fill its last block (CFB
// and OFB included) is refused, never left partly written; an IV longer
// than 32 bytes, a two-key triple DES key shorter than 16 bytes and RC4
// with an RSA mode are refused. It has no settings. The RSA identifiers are
// bound (`RSADescriptor.cpp`: `WQEncrypt` with the RSA `AlgID`s, and the
// engine's key-pair and signature steps), and so are KCDSA, ECDSA and ECDH
// (adapters in `ECSPKeyFamilies.cpp`). SHA-256 KCDSA (141501, 141502) makes
// key pairs but signs nothing (105): only SHA-1 and HAS-160 KCDSA give
// working signatures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "DESMAC.h"
#include "DerCodec.h"
#include "HAS160.h"
#include "HMAC.h"
#include "MD5.h"
#include "SHA1.h"
#include "SHA256.h"
#include "ARIA.h"
#include "DES.h"
#include "RC2.h"
#include "RC4.h"
#include "SEED.h"

enum : int {
  ECSP_OK = 0,
  ECSP_FAIL = 1,
  ECSP_INVALID_DATA = 101,
  ECSP_MEMORY_ERROR = 102,
  ECSP_NOT_ENOUGH_BUFFER = 103,
  ECSP_INVALID_MODE = 104,
  ECSP_INVALID_ALGORITHM = 105,
  ECSP_INVALID_KEY_POINTER = 106,
  ECSP_INVALID_KEY = 107,
  ECSP_INVALID_DATA_POINTER = 108,
  ECSP_INVALID_INIT_VECTOR = 109,
  ECSP_STAGED_OPERATION_FAILED = 110,
  ECSP_INVALID_FILE_POINTER = 111,
  ECSP_INVALID_CLASS = 112,
  ECSP_ASN1_OPERATION_FAILED = 113,
  ECSP_INVALID_ENCRYPTED_DATA = 114,
  ECSP_INVALID_SIGNATURE = 115,
  ECSP_VERIFY_FAIL = 116,
};

// Stage offsets of the one-shot functions.
enum : int {
  ECSP_STAGE_INIT = 1000,
  ECSP_STAGE_UPDATE = 2000,
  ECSP_STAGE_FINAL = 3000,
};

// Internal cipher modes.
enum : int {
  ECSP_MODE_ECB = 2,
  ECSP_MODE_CBC = 3,
  ECSP_MODE_CFB = 4,
  ECSP_MODE_OFB = 5,
  ECSP_MODE_PUBLIC_KEY = 6,
  ECSP_MODE_PRIVATE_KEY = 7,
};

// Internal paddings; n pad bytes fill the last block (a whole block when the
// data is aligned). 9 acts as 8 and 11 as 10; any other value is refused.
enum : int {
  ECSP_PAD_NONE = 0,
  ECSP_PAD_RANDOM = 2,             // n random bytes, left in place on decryption
  ECSP_PAD_ZERO = 3,               // n zero bytes, left in place on decryption
  ECSP_PAD_ONE_ZEROS = 4,          // 0x80 then zeros
  ECSP_PAD_55 = 5,                 // n bytes 0x55, left in place
  ECSP_PAD_FF = 6,                 // n bytes 0xFF, left in place
  ECSP_PAD_COUNT = 8,              // n bytes of value n (PKCS#5)
  ECSP_PAD_COUNT_ALT = 9,
  ECSP_PAD_COUNT_MINUS_ONE = 10,   // n bytes of value n - 1
  ECSP_PAD_COUNT_MINUS_ONE_ALT = 11,
};

// Record kinds.
enum : int {
  ECSP_KIND_SYMMETRIC = 0,  // cipher, hash or MAC
  ECSP_KIND_PUBLIC_KEY = 1, // RSA, KCDSA, ECDSA, ECDH
};

// Sizes of the record's areas. The public-key families keep their parsed
// keys in `keyContext` and the curve domain in `curve`; each checks at
// compile time that its structures fit.
enum : int {
  ECSP_KEY_CONTEXT_SIZE = 16384,
  ECSP_CURVE_AREA_SIZE = 8192,
  ECSP_IV_SIZE = 2000,
  ECSP_DATA_SIZE = 1000,
};

struct ECSP_CTX;

using ECSP_GenerateRandomFn = int (*)(uint8_t* output, int length, const uint8_t* seed, int seedLength);
using ECSP_ExpandKeyFn = int (*)(ECSP_CTX* ctx, void* keyContextOut, const uint8_t* key, int keyLength);
using ECSP_GenerateKeyPairFn = int (*)(ECSP_CTX* ctx, uint8_t* publicKey, int* publicLength, uint8_t* privateKey,
                                       int* privateLength, const uint8_t* parameters, int parametersLength);
using ECSP_DeriveSharedKeyFn = int (*)(ECSP_CTX* ctx, void* keyContext, uint8_t* output, int* outputLength,
                                       const uint8_t* peerPublicKey, int peerLength);
// Loaders read the caller's bytes: a symmetric key context of
// `keyContextSize` bytes, or a key blob of `keyBlobLength` bytes.
using ECSP_LoadKeyFn = int (*)(ECSP_CTX* ctx, void* keyContext, const uint8_t* key);
using ECSP_BlocksFn = int (*)(ECSP_CTX* ctx, void* keyContext, int mode, uint8_t* output, int* outputLength,
                              const uint8_t* input, int inputLength);
using ECSP_SignDigestFn = int (*)(ECSP_CTX* ctx, void* keyContext, uint8_t* signature, int* signatureLength,
                                  const uint8_t* digest, int digestLength);
using ECSP_VerifyDigestFn = int (*)(ECSP_CTX* ctx, void* keyContext, const uint8_t* signature,
                                    int signatureLength, const uint8_t* digest, int digestLength);
using ECSP_InitFn = int (*)(ECSP_CTX* ctx);
using ECSP_UpdateFn = int (*)(ECSP_CTX* ctx, const uint8_t* data, int length);
using ECSP_FinalFn = int (*)(ECSP_CTX* ctx, uint8_t* output, int* outputLength);
using ECSP_MacInitFn = int (*)(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int unused);
using ECSP_MacSetKeyFn = int (*)(ECSP_CTX* ctx, const uint8_t* key, int keyLength);
using ECSP_KeyedMacFn = int (*)(ECSP_CTX* ctx, uint8_t* output, const uint8_t* data, int length);
using ECSP_ChainMacFn = int (*)(ECSP_CTX* ctx, uint8_t* chain, uint8_t* sum, int rounds);

// The record of one operation. Always value-initialised (ECSP_NewContext):
// every field starts at zero and every function field empty. Every function
// field returns 0 on success and 1 on failure, storing its own code through
// ECSP_SetError when it has one.
struct ECSP_CTX {
  int kind;
  int keyContextSize;      // bytes of an expanded symmetric key
  int publicKeyMinLength;  // least length of a public-key blob
  int privateKeyMinLength; // least length of a private-key blob
  int keyLength;           // raw key bytes a cipher or MAC needs; 0 for public-key algorithms
  int ivLength;            // IV bytes the mode needs (0 for ECB and RC4)
  int blockSize;           // cipher input block (1 for RC4); largest message of one RSA encryption
  int outputBlockSize;     // cipher output block; digest, MAC or signature size; RSA modulus bytes
  int hashId;              // 0 MD5, 1 SHA-1, 2 SHA-256, 3 HAS-160
  int keyBits;             // RC2 effective key bits; RSA and KCDSA modulus bits
  int feedbackBits;        // CFB and OFB feedback width (64)
  int rounds;              // ARIA rounds
  int primeCount;          // primes of a generated RSA key
  // The real length of the key blob that the loaders parse: set by every
  // step that hands a blob to a loader, so that no parse reads past it.
  int keyBlobLength;

  union {
    DES_KeyContext des;
    TDES_KeyContext tdes;
    SEED_KeyContext seed;
    RC2_KeyContext rc2;
    RC4_KeyContext rc4;
    ARIA_KeyContext aria;
    alignas(16) uint8_t bytes[ECSP_KEY_CONTEXT_SIZE];
  } keyContext;
  union {
    MD5_CTX md5;
    SHA1_CTX sha1;
    SHA256_CTX sha256;
    HAS160_CTX has160;
  } hashState;
  union {
    HMAC_SHA1_CTX hmacSha1;
    HMAC_MD5_CTX hmacMd5;
    DESMAC_CTX desMac;
    HMAC_SHA1_KEY hmacSha1Key;
    HMAC_MD5_KEY hmacMd5Key;
  } macState;
  alignas(16) uint8_t curve[ECSP_CURVE_AREA_SIZE];

  ECSP_GenerateRandomFn generateRandom;
  ECSP_ExpandKeyFn expandKey;
  ECSP_GenerateKeyPairFn generateKeyPair;
  ECSP_DeriveSharedKeyFn deriveSharedKey;
  ECSP_LoadKeyFn loadSymmetricKey;
  ECSP_LoadKeyFn loadPublicKey;
  ECSP_LoadKeyFn loadPrivateKey;
  ECSP_BlocksFn encryptBlocks;
  ECSP_BlocksFn decryptBlocks;
  ECSP_SignDigestFn signDigest;
  ECSP_VerifyDigestFn verifyDigest;
  ECSP_InitFn digestInit;
  ECSP_UpdateFn digestUpdate;
  ECSP_FinalFn digestFinal;
  ECSP_MacInitFn macInit;
  ECSP_UpdateFn macUpdate;
  ECSP_FinalFn macFinal;
  // A MAC's keyed form: the setup binds macSetKey where the MAC has one,
  // and macSetKey binds the two others once the record holds a key (and
  // unbinds the staged steps, which the record no longer serves).
  ECSP_MacSetKeyFn macSetKey;
  ECSP_KeyedMacFn keyedMac;
  ECSP_ChainMacFn chainMac;

  uint8_t iv[ECSP_IV_SIZE];      // IV and chaining state of the cipher modes
  uint8_t data[ECSP_DATA_SIZE];  // staged cipher input, a public-key message, or a signature's digest
  int dataLength;
  int error;                     // code of the failed step
};

// ---- Records ----

// A value-initialised record, or null when memory runs out.
ECSP_CTX* ECSP_NewContext();
// Wipes the whole record (it holds keys and MAC states) and releases it.
// A null pointer does nothing.
void ECSP_FreeContext(ECSP_CTX* ctx);

// Owns a record for one scope.
struct ECSP_ContextDeleter {
  void operator()(ECSP_CTX* ctx) const { ECSP_FreeContext(ctx); }
};

// Stores `code` in the error field and returns ECSP_FAIL.
int ECSP_SetError(int* error, int code);

// ---- Messages ----

// "<stage text> <text>(<code>)" for a code whose last three digits name a
// row of the table, where the stage text is "Init stage;", "Update stage;"
// or "Final stage;" by the thousands digit (empty otherwise); the empty
// text for any other code. The text lives in a buffer of the calling
// thread until its next call.
const char* ECSP_GetErrorMessage(unsigned code);

// ---- Symmetric and RSA encryption ----

// One-shot. For a symmetric algorithm the key is an expanded key context
// (ECSP_GenerateKey) and, on success, the key buffer receives the final key
// context and the IV buffer (at most ECSP_IV_SIZE of its bytes) the
// chaining state; for RSA the key is a DER key blob. Symmetric decryption
// under a padding refuses an empty ciphertext at the Final step (3114), as
// it refuses a bad pad; without one, empty stays empty.
int ECSP_EncryptData(uint8_t* key, int keyLength, int algorithm, int mode, uint8_t* output, int* outputLength,
                     const uint8_t* input, int inputLength, uint8_t* iv, int ivLength, int padding);
int ECSP_DecryptData(uint8_t* key, int keyLength, int algorithm, int mode, uint8_t* output, int* outputLength,
                     const uint8_t* input, int inputLength, uint8_t* iv, int ivLength, int padding);

// The first steps of the one-shot cipher. Update writes, and checks room
// for, exactly the bytes it processes.
int ECSP_EncryptDataInit(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm, int mode,
                         const uint8_t* iv, int ivLength);
int ECSP_EncryptDataUpdate(ECSP_CTX* ctx, uint8_t* key, int mode, uint8_t* output, int* outputLength,
                           const uint8_t* input, int inputLength);
int ECSP_DecryptDataUpdate(ECSP_CTX* ctx, uint8_t* key, int mode, uint8_t* output, int* outputLength,
                           const uint8_t* input, int inputLength);

// Expands a raw symmetric key into a key context of `keyContextSize` bytes.
int ECSP_GenerateKey(uint8_t* output, int* outputLength, int algorithm, const uint8_t* key, int keyLength);

// ---- Public-key operations ----

int ECSP_GenerateKeyPair(uint8_t* publicKey, int* publicLength, uint8_t* privateKey, int* privateLength,
                         int algorithm, const uint8_t* parameters, int parametersLength);
int ECSP_GenerateSharedKey(const uint8_t* privateKey, int privateLength, int algorithm, uint8_t* output,
                           int* outputLength, const uint8_t* peerPublicKey, int peerLength);

int ECSP_SignDataInit(ECSP_CTX* ctx, const uint8_t* privateKey, int privateLength, int algorithm);
int ECSP_SignDataUpdate(ECSP_CTX* ctx, const uint8_t* data, int length);
int ECSP_SignDataFinal(ECSP_CTX* ctx, const uint8_t* privateKey, uint8_t* signature, int* signatureLength);
int ECSP_SignData(const uint8_t* privateKey, int privateLength, int algorithm, uint8_t* signature,
                  int* signatureLength, const uint8_t* data, int dataLength);

int ECSP_VerifyDataInit(ECSP_CTX* ctx, const uint8_t* publicKey, int publicLength, int algorithm);
int ECSP_VerifyDataUpdate(ECSP_CTX* ctx, const uint8_t* data, int length);
int ECSP_VerifyDataFinal(ECSP_CTX* ctx, const uint8_t* publicKey, const uint8_t* signature, int signatureLength);
int ECSP_VerifyData(const uint8_t* publicKey, int publicLength, int algorithm, const uint8_t* signature,
                    int signatureLength, const uint8_t* data, int dataLength);

// ---- Hashes, MACs, random numbers ----

int ECSP_DigestDataInit(ECSP_CTX* ctx, int algorithm);
int ECSP_DigestDataUpdate(ECSP_CTX* ctx, const uint8_t* data, int length);
int ECSP_DigestDataFinal(ECSP_CTX* ctx, uint8_t* output, int* outputLength);
int ECSP_DigestData(int algorithm, uint8_t* output, int* outputLength, const uint8_t* input, int inputLength);
// ECSP_DigestData in a record the caller keeps (from ECSP_NewContext) and
// may hand in again for the same algorithm, with the same codes: a key
// derivation digests thousands of times in a row, and a record made and
// wiped for each costs more than the digest.
int ECSP_DigestDataIn(ECSP_CTX* ctx, int algorithm, uint8_t* output, int* outputLength, const uint8_t* input,
                      int inputLength);

// `unused` is handed to the MAC's init and not read.
int ECSP_GenerateMACInit(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm, int unused);
int ECSP_GenerateMACUpdate(ECSP_CTX* ctx, const uint8_t* data, int length);
int ECSP_GenerateMACFinal(ECSP_CTX* ctx, uint8_t* output, int* outputLength);
int ECSP_GenerateMAC(const uint8_t* key, int keyLength, int algorithm, uint8_t* output, int* outputLength,
                     const uint8_t* data, int dataLength);
// ECSP_GenerateMAC in a record the caller keeps, as ECSP_DigestDataIn.
int ECSP_GenerateMACIn(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm, uint8_t* output,
                       int* outputLength, const uint8_t* data, int dataLength);
int ECSP_VerifyMACInit(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm, int unused);
int ECSP_VerifyMACUpdate(ECSP_CTX* ctx, const uint8_t* data, int length);
// Succeeds only for a MAC of exactly the computed length and bytes.
int ECSP_VerifyMACFinal(ECSP_CTX* ctx, const uint8_t* mac, int macLength);
int ECSP_VerifyMAC(const uint8_t* key, int keyLength, int algorithm, const uint8_t* mac, int macLength,
                   const uint8_t* data, int dataLength);

// A MAC key set once for many messages, for the HMACs (the DES CBC-MAC has
// no keyed form: 105). The record keeps the hash states after the key's
// inner and outer blocks and each MAC starts from copies of them, so the
// key is hashed once, not once per message. The record then serves the two
// keyed steps, and no staged MAC, until it is set up again or released
// (which wipes the states). Each returns 0 or ECSP_FAIL with the code in
// the record, as the staged steps do; SetMACKey fails as the MAC's Init.
int ECSP_SetMACKey(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm);
// The MAC of the data under the record's key: 105 without one.
int ECSP_GenerateKeyedMAC(ECSP_CTX* ctx, uint8_t* output, int* outputLength, const uint8_t* data, int dataLength);
// `rounds` MACs in a row, each of the one before: chain = MAC(chain), then
// sum ^= chain, both of `length` bytes, the MAC's size (else 101; a
// negative count 101). PBKDF2's rounds after the first, in one call.
int ECSP_ChainKeyedMAC(ECSP_CTX* ctx, uint8_t* chain, uint8_t* sum, int length, int rounds);

// A seed of non-zero length fills the output cyclically before the pool
// generators (3410, 3420) mix it in; without one they mix in whatever the
// output held. The X9.17 generator (3400) ignores the seed.
int ECSP_GenerateRandom(int algorithm, uint8_t* output, int length, const uint8_t* seed, int seedLength);

// ---- Setup ----

// Each writes the fields and functions of one operation kind into the record
// and returns 0, or ECSP_FAIL with 105 (unknown identifier) or 104 (a mode
// the cipher lacks) in the error field.
int ECSP_SetupCipher(ECSP_CTX* ctx, int algorithm, int mode);
int ECSP_SetupKeyPair(ECSP_CTX* ctx, int algorithm);
int ECSP_SetupDigest(ECSP_CTX* ctx, int algorithm);
int ECSP_SetupSignature(ECSP_CTX* ctx, int algorithm);
int ECSP_SetupMAC(ECSP_CTX* ctx, int algorithm);
int ECSP_SetupRandom(ECSP_CTX* ctx, int algorithm);

// ---- Padding ----

// Appends the pad of `padding` to the record's staged data. 0, or ECSP_FAIL
// with 101 for a value that is no padding, 110 when random pad bytes could
// not be drawn. The staged data must leave room for one block.
int ECSP_AddPadding(ECSP_CTX* ctx, int padding);
// Strips the pad from the end of a deciphered output, zeroing the removed
// bytes and shortening *outputLength. Returns the last byte's value (0 for
// an empty output without padding) on success, -1 for a pad length out of
// range, an empty output under a padding (which always adds a byte) or an
// unknown padding, -2 for pad bytes that do not match.
int ECSP_RemovePadding(uint8_t* output, int* outputLength, int blockSize, int padding);

// ---- Codec ----

// The DER OCTET STRING of `value`: writes it at *output (the position is
// not moved) and returns its length; with no output position only the
// length. 0 for a missing value.
int ECSP_EncodeOctetString(DerString* value, uint8_t** output);
// Reads an OCTET STRING within `length` bytes into *value (a new string
// when *value is null, or when value is null) and moves *input past it.
// The string, or null.
DerString* ECSP_DecodeOctetString(DerString** value, const uint8_t** input, long length);
