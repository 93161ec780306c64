/*
 * Routes every public encryption and decryption call through shared bodies, with a Direction
 * record supplying the trace labels, failure codes and engine cipher call for that way. Each body
 * starts with open, which maps the public algorithm, mode and padding numbers to the engine's.
 * One-shot calls send RSA algorithms to rsaOneShot, which gives the key blob to the engine
 * unexpanded, and the rest through expandKey and the cipher. The expanded-key path, noGenKey,
 * writes the key context and chaining state back into its arguments. The staged Init, Update and
 * Final keep algorithm, mode, key, IV and a pending buffer as members and feed noGenKey or, for
 * RSA, oneShot.
 */
#include "WQEncrypt.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ECSP.h"
#include "SecretBytes.h"
#include "WQAlgID.h"
#include "internal/WipedArray.h"

using wqcrypto_internal::WipedArray;

namespace {

// Class name passed first to every mapping and error trace in this file.
constexpr const char* kClass = "WQEncrypt";
// Engine identifiers compared with the mapped id in expandKey: the two-key identifier is swapped
// for the three-key one before expansion.
constexpr int kTwoKeyTripleDes = 11002;
constexpr int kThreeKeyTripleDes = 11003;
// Room of the stack buffer that RSA output is written into, whatever the input length; the engine
// reports through the length argument how many bytes it wrote.
constexpr int kRsaOutputSize = 2048;
// Room the output of a symmetric call has beyond its input: the pad.
constexpr int kOutputSlack = 512;

using CipherCall = int (*)(uint8_t*, int, int, int, uint8_t*, int*, const uint8_t*, int, uint8_t*, int, int);

// True for the five public RSA algorithm numbers; oneShot uses it to skip key expansion and give
// the key blob to the engine as it is.
bool IsRsa(int algId) {
  return algId == ALGID_RSA512 || algId == ALGID_RSA1024 || algId == ALGID_RSA2048 ||
         algId == ALGID_RSA1024_OAEP || algId == ALGID_RSA2048_OAEP;
}

// Tests the mapped engine mode, while IsStagedRsaMode tests the public mode that the staged Init
// stored.
bool IsRsaMode(int ecspMode) { return ecspMode == ECSP_MODE_PUBLIC_KEY || ecspMode == ECSP_MODE_PRIVATE_KEY; }

bool IsStagedRsaMode(int encMode) { return encMode == ENCMODE_RSA_PRIVATE || encMode == ENCMODE_RSA_PUBLIC; }

// The unit the staged update holds back in: the cipher's block.
int UnitOf(int algId) {
  // Example: ARIA gives 16, so Update holds back 32 bytes plus any remainder; RC4 gives 1, so only
  // 2 bytes stay; every other algorithm counts in 8-byte blocks.
  if (algId == ALGID_SEED || algId == ALGID_ARIA || algId == ALGID_ARIA128) return 16;
  if (algId == ALGID_RC4) return 1;
  return 8;
}

}  // namespace

// One record per direction, so each shared body takes its trace labels, failure codes and engine
// call from here rather than branching on the direction.
struct WQEncrypt::Direction {
  bool decrypt;
  const char* oneShot;
  const char* noGenKey;
  const char* update;
  const char* final;
  const char* ecspName;
  const char* expandMember;
  int rsaCode;
  int keyAllocCode;
  int expandCode;
  int outputAllocCode;
  int cipherCode;
  CipherCall cipher;
};

// Output of open: engine identifier, mode and padding, where -1 marks a value not yet mapped.
struct WQEncrypt::Opening {
  int id = -1;
  int mode = -1;
  int padding = 0;
};

// Codes follow the EncryptData list in the header: 18 RSA failure, 29 key memory, 30 expansion, 31
// output memory, 32 cipher failure.
const WQEncrypt::Direction WQEncrypt::kEncrypt = {
    false, "EncryptData", "EncryptData_NoGenKey", "EncryptData_Update", "EncryptData_Final", "ECSP_EncryptData",
    "ECSP_GenerateKey error", 18, 29, 30, 31, 32, ECSP_EncryptData};
// Decryption's codes 13, 24, 25, 26 and 27 stand in the same places as encryption's.
const WQEncrypt::Direction WQEncrypt::kDecrypt = {
    true, "DecryptData", "DecryptData_NoGenKey", "DecryptData_Update", "DecryptData_Final", "ECSP_DecryptData",
    "ECSP_GenerateKey", 13, 24, 25, 26, 27, ECSP_DecryptData};

// m_bGenKey starts at 0; only a staged Init sets it to 1, marking a raw key that Update or Final
// must expand first.
WQEncrypt::WQEncrypt() : m_bGenKey(0), m_nAlgID(0), m_nEncMode(0) {}

WQEncrypt::~WQEncrypt() = default;

// Maps the three public numbers in turn and stops at the first failure, returning the header's
// code for it: 1 algorithm, 3 mode, 4 padding. Each map call receives the same code it would
// return.
int WQEncrypt::open(const char* method, int algId, int encMode, int paddingType, Opening& o) {
  o.id = WQ_MAP_ALGID(kClass, method, algId, 1);
  if (o.id == -1) return 1;
  o.mode = WQ_MAP_MODE(kClass, method, encMode, 3);
  if (o.mode == -1) return 3;
  // RC4 ignores the mode, so with an RSA mode it would run on a key that
  // was never expanded.
  if (algId == ALGID_RC4 && IsRsaMode(o.mode)) {
    traceUnmapped(__FILE__, __LINE__, kClass, method, "Mode", encMode, -1, 3);
    return 3;
  }
  // For RSA modes and for RC4, paddingType is never examined and the engine gets ECSP_PAD_NONE;
  // every other combination must map a padding.
  o.padding = ECSP_PAD_NONE;
  if (!IsRsaMode(o.mode) && algId != ALGID_RC4) {
    o.padding = WQ_MAP_PADDING(kClass, method, paddingType, 4);
    if (o.padding == -1) return 4;
  }
  return 0;
}

// Validation runs first, so an unknown algorithm, mode or padding fails before any key handling;
// RSA algorithms then leave the symmetric path entirely.
int WQEncrypt::oneShot(const Direction& d, int algId, int encMode, const ByteString& key, const ByteString& iv,
                       const ByteString& input, ByteString& output, int paddingType) {
  Opening o;
  const int opened = open(d.oneShot, algId, encMode, paddingType, o);
  if (opened != 0) return opened;
  if (IsRsa(algId)) return rsaOneShot(d, o, key, iv, input, output);
  char member[128];

  // The IV work area holds 32 bytes; a longer IV is refused, not cut.
  if (iv.getLength() > IV_MAX_LEN) {
    std::snprintf(member, sizeof member, "The IV(%d) is longer than %d bytes.", iv.getLength(), int(IV_MAX_LEN));
    return SET_ERROR(kClass, d.oneShot, member, d.cipherCode, nullptr);
  }
  // The expanded key context and a working copy of the IV, both on the stack; the engine can
  // update the chaining state in the copy without touching the caller's iv.
  WipedArray<GENKEY_MAX_LEN> context;
  WipedArray<IV_MAX_LEN> chain;
  std::memcpy(chain.bytes, iv.getBytes(), size_t(iv.getLength()));

  // id may change inside expandKey, because two-key triple DES runs under the three-key
  // identifier, so the cipher call and its trace use this copy rather than o.id.
  int id = o.id;
  // Goes in as the context buffer's room and comes back as the number of context bytes the
  // expansion wrote, which becomes the key length given to the cipher.
  int contextLength = context.size();
  const int expanded = expandKey(d, o, key, id, context.bytes, contextLength);
  if (expanded != 0) return expanded;

  SecretBytes out;
  try {
    // Room is the input length plus kOutputSlack: 100 bytes of input gives a 612-byte buffer, and
    // the engine reports in length how many bytes it filled.
    out = SecretBytes(size_t(input.getLength()) + kOutputSlack);
  } catch (const std::bad_alloc&) {
    return SET_ERROR(kClass, d.oneShot, "Momory allocation is failed.", d.outputAllocCode, nullptr);
  }
  int length = int(out.size());
  const int result = d.cipher(context.bytes, contextLength, id, o.mode, out.data(), &length, input.getBytes(),
                              input.getLength(), chain.bytes, iv.getLength(), o.padding);
  if (result != ECSP_OK) {
    std::snprintf(member, sizeof member, "[%s] nAlgID = %d, nEncMode = %d, nPaddintType = %d", d.ecspName, id,
                  o.mode, o.padding);
    return SET_ERROR(kClass, d.oneShot, member, d.cipherCode, ECSP_GetErrorMessage(result));
  }
  // Reached only on success, so output keeps its old contents whenever any earlier step fails.
  output.setData(out.data(), length);
  return 0;
}

// RSA needs no expansion: the key blob and IV are placed in SecretBytes buffers and given to the
// engine as they are. A failure reports the direction's rsaCode rather than cipherCode.
int WQEncrypt::rsaOneShot(const Direction& d, const Opening& o, const ByteString& key, const ByteString& iv,
                          const ByteString& input, ByteString& output) {
  SecretBytes blob;
  SecretBytes ivCopy;
  try {
    blob.Assign(key.getBytes(), size_t(key.getLength()));
    ivCopy.Assign(iv.getBytes(), size_t(iv.getLength()));
  } catch (const std::bad_alloc&) {
    return SET_ERROR(kClass, d.oneShot, "pKey", d.keyAllocCode, "Memory(pKey) allocation is failed.");
  }
  WipedArray<kRsaOutputSize> out;
  int length = out.size();
  const int result = d.cipher(blob.data(), key.getLength(), o.id, o.mode, out.bytes, &length, input.getBytes(),
                              input.getLength(), ivCopy.data(), iv.getLength(), o.padding);
  if (result != ECSP_OK) {
    char member[128];
    std::snprintf(member, sizeof member, "[%s] nAlgID = %d, nEncMode = %d, nPaddintType = %d", d.ecspName, o.id,
                  o.mode, o.padding);
    return SET_ERROR(kClass, d.oneShot, member, d.rsaCode, ECSP_GetErrorMessage(result));
  }
  output.setData(out.bytes, length);
  return 0;
}

// Returns 0 with context filled and contextLength set to the bytes written, or else the
// direction's keyAllocCode or expandCode; for two-key triple DES, id is changed in place.
int WQEncrypt::expandKey(const Direction& d, const Opening& o, const ByteString& key, int& id, uint8_t* context,
                         int& contextLength) {
  // Two-key triple DES runs as three-key triple DES under K1 K2 K1. A key
  // shorter than K1 K2 goes on as it is and is refused by the expansion.
  SecretBytes working;
  try {
    if (id == kTwoKeyTripleDes) {
      id = kThreeKeyTripleDes;
      // Example: a 16-byte key K1K2 becomes 24 bytes K1K2K1; with a 20-byte key only the first 16
      // bytes are used.
      if (key.getLength() >= 16) {
        working = SecretBytes(24);
        std::memcpy(working.data(), key.getBytes(), 16);
        std::memcpy(working.data() + 16, key.getBytes(), 8);
      } else {
        working.Assign(key.getBytes(), size_t(key.getLength()));
      }
    } else {
      working.Assign(key.getBytes(), size_t(key.getLength()));
    }
  } catch (const std::bad_alloc&) {
    return SET_ERROR(kClass, d.oneShot, "pKey", d.keyAllocCode, "Memory(pKey) allocation is failed.");
  }
  // Under an RSA mode nothing is expanded, and context stays as the caller passed it.
  if (!IsRsaMode(o.mode)) {
    const int result = ECSP_GenerateKey(context, &contextLength, id, working.data(), int(working.size()));
    if (result != ECSP_OK) {
      return SET_ERROR(kClass, d.oneShot, d.expandMember, d.expandCode, ECSP_GetErrorMessage(result));
    }
  }
  return 0;
}

// Expects key to be an already expanded context, such as GenerateKey returns, and expands nothing
// itself. Its failure codes (5, 9, 10) are fixed here rather than taken from the Direction.
int WQEncrypt::noGenKey(const Direction& d, int algId, int encMode, ByteString& key, ByteString& iv,
                        const unsigned char* input, int inputLength, ByteString& output, int paddingType) {
  Opening o;
  const int opened = open(d.noGenKey, algId, encMode, paddingType, o);
  if (opened != 0) return opened;
  char member[128];

  SecretBytes out;
  try {
    // A negative inputLength counts as 0 when sizing, so the buffer always has at least
    // kOutputSlack bytes.
    out = SecretBytes(size_t(inputLength > 0 ? inputLength : 0) + kOutputSlack);
  } catch (const std::bad_alloc&) {
    return SET_ERROR(kClass, d.noGenKey, "Momory allocation is failed.", 5, nullptr);
  }
  if (iv.getLength() > IV_MAX_LEN) {
    std::snprintf(member, sizeof member, "The IV(%d) is longer than %d bytes.", iv.getLength(), int(IV_MAX_LEN));
    return SET_ERROR(kClass, d.noGenKey, member, 10, nullptr);
  }
  WipedArray<IV_MAX_LEN> chain;
  std::memcpy(chain.bytes, iv.getBytes(), size_t(iv.getLength()));
  // The context is copied into a GENKEY_MAX_LEN stack buffer so that the engine can change it in
  // place; a longer context would not fit and is refused with 9.
  if (key.getLength() > GENKEY_MAX_LEN) {
    std::snprintf(member, sizeof member, "The key(%d) is longer than GENKEY_MAX_LEN(%d).", key.getLength(),
                  int(GENKEY_MAX_LEN));
    return SET_ERROR(kClass, d.noGenKey, member, 9, nullptr);
  }
  WipedArray<GENKEY_MAX_LEN> context;
  std::memcpy(context.bytes, key.getBytes(), size_t(key.getLength()));

  int length = int(out.size());
  // The key length given to the cipher is the caller's context length, not the buffer's room.
  const int result = d.cipher(context.bytes, key.getLength(), o.id, o.mode, out.data(), &length, input,
                              inputLength, chain.bytes, iv.getLength(), o.padding);
  if (result != ECSP_OK) {
    std::snprintf(member, sizeof member, "[%s] nAlgID = %d, nEncMode = %d, nPaddintType = %d", d.ecspName, o.id,
                  o.mode, o.padding);
    return SET_ERROR(kClass, d.noGenKey, member, 10, ECSP_GetErrorMessage(result));
  }
  output.setData(out.data(), length);
  // The key context as the cipher left it (the advanced state for RC4) and
  // the chaining state: the next call continues where this one stopped.
  key.setData(context.bytes, key.getLength());
  iv.setData(chain.bytes, iv.getLength());
  return 0;
}

// Stores the public numbers unmapped and checks nothing. The pending buffer is emptied so that
// data left from an earlier run is not carried into this one.
void WQEncrypt::stagedInit(int algId, int encMode, const ByteString& key, const ByteString& iv) {
  m_nAlgID = algId;
  m_nEncMode = encMode;
  m_bsKey = key;
  m_bsIV = iv;
  m_bGenKey = 1;
  m_bsBuffer.clear();
}

// Appends the input to the pending buffer, expands the raw key once, then processes whole units
// when at least 1024 bytes are pending. Those units go through noGenKey with no padding, which
// advances m_bsKey and m_bsIV so the next Update or Final continues the chain.
int WQEncrypt::stagedUpdate(const Direction& d, const ByteString& input, ByteString* output) {
  m_bsBuffer += input;
  // Cleared before any early return, so a call that processes nothing, or fails, leaves output
  // empty.
  if (output != nullptr) output->clear();
  // RSA data is collected for the one operation of the Final step.
  if (IsStagedRsaMode(m_nEncMode)) return 0;
  if (m_bGenKey == 1) {
    ByteString expanded;
    if (GenerateKey(m_nAlgID, m_bsKey, expanded) != 0) {
      return SET_ERROR(kClass, d.update, "this", 1, m_bsErrorMsg.getString());
    }
    m_bsKey = expanded;
    m_bGenKey = 0;
  }
  const int held = m_bsBuffer.getLength();
  if (held < 1024) return 0;
  // Two units and at least one whole block stay behind, so that the Final
  // step always has the last block to add or check the pad.
  const int unit = UnitOf(m_nAlgID);
  // Example with 8-byte blocks: holding 1030 bytes gives 1030 - 6 - 16 = 1008 processed and 22
  // kept back.
  const int take = held - held % unit - 2 * unit;
  if (take <= 0) return 0;
  // output is needed only when something will be written, so a null output is accepted while below
  // the threshold.
  if (output == nullptr) {
    return SET_ERROR(kClass, d.update, "pOutput is NULL", 2, nullptr);
  }
  if (noGenKey(d, m_nAlgID, m_nEncMode, m_bsKey, m_bsIV, m_bsBuffer.getBytes(), take, *output, PADDING_NONE) != 0) {
    return SET_ERROR(kClass, d.update, "this", 3, m_bsErrorMsg.getString());
  }
  // Drops the processed prefix; the kept tail is what Final will pad or unpad.
  m_bsBuffer = m_bsBuffer.subString(take, held - take);
  return 0;
}

// For RSA, the whole collected buffer goes through oneShot with the unexpanded key. For symmetric
// modes the key is expanded if no Update did it, then the remaining buffer goes to noGenKey with
// the caller's padding.
int WQEncrypt::stagedFinal(const Direction& d, ByteString& output, int paddingType) {
  if (IsStagedRsaMode(m_nEncMode)) {
    if (oneShot(d, m_nAlgID, m_nEncMode, m_bsKey, m_bsIV, m_bsBuffer, output, paddingType) != 0) {
      return SET_ERROR(kClass, d.final, "this", 1, m_bsErrorMsg.getString());
    }
    return 0;
  }
  // A Final straight after the Init still holds the raw key.
  if (m_bGenKey == 1) {
    ByteString expanded;
    if (GenerateKey(m_nAlgID, m_bsKey, expanded) != 0) {
      return SET_ERROR(kClass, d.final, "this", 2, m_bsErrorMsg.getString());
    }
    m_bsKey = expanded;
    m_bGenKey = 0;
  }
  // A key-expansion failure and a processing failure both return 2.
  if (noGenKey(d, m_nAlgID, m_nEncMode, m_bsKey, m_bsIV, m_bsBuffer.getBytes(), m_bsBuffer.getLength(), output,
               paddingType) != 0) {
    return SET_ERROR(kClass, d.final, "this", 2, m_bsErrorMsg.getString());
  }
  return 0;
}

// The public entry points only choose the Direction; all checking happens in the shared bodies.
int WQEncrypt::EncryptData(int algId, int encMode, const ByteString& key, const ByteString& iv,
                           const ByteString& input, ByteString& output, int paddingType) {
  return oneShot(kEncrypt, algId, encMode, key, iv, input, output, paddingType);
}

int WQEncrypt::DecryptData(int algId, int encMode, const ByteString& key, const ByteString& iv,
                           const ByteString& input, ByteString& output, int paddingType) {
  return oneShot(kDecrypt, algId, encMode, key, iv, input, output, paddingType);
}

// Maps algId, then expands the key into a wiped stack buffer; expandedKey receives exactly the
// bytes the engine reports. Unlike expandKey, this path gives two-key triple DES no K1K2K1
// extension.
int WQEncrypt::GenerateKey(int algId, const ByteString& key, ByteString& expandedKey) {
  const int id = WQ_MAP_ALGID(kClass, "GenerateKey", algId, 1);
  if (id == -1) return 1;
  WipedArray<GENKEY_MAX_LEN> context;
  int length = context.size();
  const int result = ECSP_GenerateKey(context.bytes, &length, id, key.getBytes(), key.getLength());
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "GenerateKey", "ECSP_GenerateKey", 3, ECSP_GetErrorMessage(result));
  }
  expandedKey.setData(context.bytes, length);
  return 0;
}

int WQEncrypt::EncryptData_NoGenKey(int algId, int encMode, ByteString& key, ByteString& iv,
                                    const unsigned char* input, int inputLength, ByteString& output,
                                    int paddingType) {
  return noGenKey(kEncrypt, algId, encMode, key, iv, input, inputLength, output, paddingType);
}

int WQEncrypt::EncryptData_NoGenKey(int algId, int encMode, ByteString& key, ByteString& iv,
                                    const ByteString& input, ByteString& output, int paddingType) {
  return noGenKey(kEncrypt, algId, encMode, key, iv, input.getBytes(), input.getLength(), output, paddingType);
}

int WQEncrypt::DecryptData_NoGenKey(int algId, int encMode, ByteString& key, ByteString& iv,
                                    const unsigned char* input, int inputLength, ByteString& output,
                                    int paddingType) {
  return noGenKey(kDecrypt, algId, encMode, key, iv, input, inputLength, output, paddingType);
}

int WQEncrypt::DecryptData_NoGenKey(int algId, int encMode, ByteString& key, ByteString& iv,
                                    const ByteString& input, ByteString& output, int paddingType) {
  return noGenKey(kDecrypt, algId, encMode, key, iv, input.getBytes(), input.getLength(), output, paddingType);
}

// Encryption and decryption write the same staged members, so one object holds a single staged
// operation at a time.
int WQEncrypt::EncryptData_Init(int algId, int encMode, const ByteString& key, const ByteString& iv) {
  stagedInit(algId, encMode, key, iv);
  return 0;
}

int WQEncrypt::EncryptData_Update(const ByteString& input, ByteString* output) {
  return stagedUpdate(kEncrypt, input, output);
}

int WQEncrypt::EncryptData_Final(ByteString& output, int paddingType) {
  return stagedFinal(kEncrypt, output, paddingType);
}

int WQEncrypt::DecryptData_Init(int algId, int encMode, const ByteString& key, const ByteString& iv) {
  stagedInit(algId, encMode, key, iv);
  return 0;
}

int WQEncrypt::DecryptData_Update(const ByteString& input, ByteString* output) {
  return stagedUpdate(kDecrypt, input, output);
}

int WQEncrypt::DecryptData_Final(ByteString& output, int paddingType) {
  return stagedFinal(kDecrypt, output, paddingType);
}
