/*
 * Implements the library's public cipher, digest, signature, MAC, key-generation, random, padding
 * and DER octet-string calls on one context record, whose function pointers and sizes are filled
 * by a per-family setup call (ECSP_SetupCipher, ECSP_SetupMAC and so on). Staged operations run
 * Init, then any number of Updates, then Final on a caller-held context. Each one-shot form
 * allocates its own context, runs the three stages and adds a stage constant to the context's
 * stored code. Failures store their code in ctx->error through Fail and return ECSP_FAIL, so
 * ECSP_GetErrorMessage can later turn a combined code into text. Symmetric ciphers stage input in
 * ctx->data a chunk at a time, while public-key operations collect the whole message there for a
 * single call at Final.
 */
#include "ECSP.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "RandomGenerators.h"
#include "SecureWipe.h"

namespace {

using ContextPtr = std::unique_ptr<ECSP_CTX, ECSP_ContextDeleter>;

// One row of the message table: code is matched against the low three digits of an error code, a
// null name marks the end, and text is what gets printed.
struct Message {
  int code;
  const char* name;
  const char* text;
};

// Ends with a row whose name is null.
const Message kMessages[] = {
    {ECSP_OK, "ECSP_OK", "Successfully completed."},
    {ECSP_FAIL, "ECSP_FAIL", "Incompletely terminated."},
    {ECSP_INVALID_DATA, "ECSP_INVALID_DATA", "Invalid input or output data."},
    {ECSP_MEMORY_ERROR, "ECSP_MEMORY_ERROR", "Memory allocation failed."},
    {ECSP_NOT_ENOUGH_BUFFER, "ECSP_NOT_ENOUGH_BUFFER", "Output buffer is not enough."},
    {ECSP_INVALID_MODE, "ECSP_INVALID_MODE", "Invalid algorithm mode."},
    {ECSP_INVALID_ALGORITHM, "ECSP_INVALID_ALGORITHM", "Invalid algorithm identifier."},
    {ECSP_INVALID_KEY_POINTER, "ECSP_INVALID_KEY_POINTER", "Invalid key pointer."},
    {ECSP_INVALID_KEY, "ECSP_INVALID_KEY", "Invalid key value."},
    {ECSP_INVALID_DATA_POINTER, "ECSP_INVALID_DATA_POINTER", "Invalid input or output data pointer"},
    {ECSP_INVALID_INIT_VECTOR, "ECSP_INVALID_INIT_VECTOR", "Initial vector required."},
    {ECSP_STAGED_OPERATION_FAILED, "ECSP_STAGED_OPERATION_FAILED", "Staged operation failed."},
    {ECSP_INVALID_FILE_POINTER, "ECSP_INVALID_FILE_POINTER", "Invalid file pointer."},
    {ECSP_INVALID_CLASS, "ECSP_INVALID_CLASS", "Invalid class."},
    {ECSP_ASN1_OPERATION_FAILED, "ECSP_ASN1_OPERATION_FAILED", "ASN.1 parsing error."},
    {ECSP_INVALID_ENCRYPTED_DATA, "ECSP_INVALID_ENCRYPTED_DATA", "Invalid encrypted data."},
    {ECSP_INVALID_SIGNATURE, "ECSP_INVALID_SIGNATURE", "Invalid signature format."},
    {ECSP_VERIFY_FAIL, "ECSP_VERIFY_FAIL", "Verification of signature or MAC failed."},
    {0, nullptr, nullptr},
};

// Stores the code in the context and returns ECSP_FAIL, since ECSP_SetError always returns that.
// ctx must not be null; every caller checks it first.
int Fail(ECSP_CTX* ctx, int code) { return ECSP_SetError(&ctx->error, code); }

// The chunk a cipher step hands to its block function: the largest whole
// number of blocks that leaves the staging buffer room for one more block
// (the pad added at the Final step).
int ChunkSize(const ECSP_CTX* ctx) {
  // blockSize must be positive, because it is a divisor here; CipherUpdate checks it before
  // calling. For a 16-byte block and a 100-byte buffer, the chunk is 16 * (6 - 1) = 80.
  const int block = ctx->blockSize;
  return block * (ECSP_DATA_SIZE / block - 1);
}

// Each count scheme has two codes; the add and remove steps treat both codes of a pair alike.
bool IsCountPadding(int padding) { return padding == ECSP_PAD_COUNT || padding == ECSP_PAD_COUNT_ALT; }
bool IsCountMinusOnePadding(int padding) {
  return padding == ECSP_PAD_COUNT_MINUS_ONE || padding == ECSP_PAD_COUNT_MINUS_ONE_ALT;
}
// The ten padding codes accepted by ECSP_AddPadding, ECSP_RemovePadding and CipherFinal; any other
// value is refused as invalid data.
bool IsPadding(int padding) {
  switch (padding) {
    case ECSP_PAD_NONE:
    case ECSP_PAD_RANDOM:
    case ECSP_PAD_ZERO:
    case ECSP_PAD_ONE_ZEROS:
    case ECSP_PAD_55:
    case ECSP_PAD_FF:
    case ECSP_PAD_COUNT:
    case ECSP_PAD_COUNT_ALT:
    case ECSP_PAD_COUNT_MINUS_ONE:
    case ECSP_PAD_COUNT_MINUS_ONE_ALT:
      return true;
    default:
      return false;
  }
}

// Pad bytes that `padding` adds to `held` bytes of a cipher with blocks of
// `block` bytes.
int PadLength(int padding, int held, int block) {
  // Every scheme except none adds 1 to block bytes, and a whole extra block when held is already a
  // multiple. For block 16: held 20 gives 12, and held 32 gives 16.
  if (padding == ECSP_PAD_NONE) return 0;
  return block - held % block;
}

// The key loader of a step: the symmetric context, or the blob for the
// public-key operation that the mode asks for.
int LoadCipherKey(ECSP_CTX* ctx, const uint8_t* key, int mode, bool decrypt) {
  ECSP_LoadKeyFn load = nullptr;
  if (ctx->kind == ECSP_KIND_SYMMETRIC) {
    load = ctx->loadSymmetricKey;
  } else if (ctx->kind == ECSP_KIND_PUBLIC_KEY) {
    // When decrypting, only the public-key mode loads the public key and every other mode loads
    // the private key. When encrypting, only the private-key mode loads the private key. The
    // loader writes into ctx->keyContext.
    const bool privateKey = decrypt ? mode != ECSP_MODE_PUBLIC_KEY : mode == ECSP_MODE_PRIVATE_KEY;
    load = privateKey ? ctx->loadPrivateKey : ctx->loadPublicKey;
  } else {
    return Fail(ctx, ECSP_INVALID_CLASS);
  }
  if (load == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (load(ctx, &ctx->keyContext, key) != 0) return Fail(ctx, ECSP_INVALID_KEY);
  return ECSP_OK;
}

// Key material is checked and recorded here, but it is loaded into the key context only by each
// Update step.
int CipherInit(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm, int mode, const uint8_t* iv,
               int ivLength) {
  if (ctx == nullptr) return ECSP_FAIL;
  // Setup chooses the family and fills kind, sizes and function pointers; every check below reads
  // them.
  if (ECSP_SetupCipher(ctx, algorithm, mode) != 0) return ECSP_FAIL;
  if (key == nullptr) return Fail(ctx, ECSP_INVALID_KEY_POINTER);
  if (keyLength < 0 || ivLength < 0) return Fail(ctx, ECSP_INVALID_DATA);
  if (ctx->kind == ECSP_KIND_SYMMETRIC) {
    // The symmetric key is a whole key context of keyContextSize bytes, as ECSP_GenerateKey writes
    // it, and CipherUpdate copies it back into the same buffer.
    if (keyLength < ctx->keyContextSize) return Fail(ctx, ECSP_INVALID_KEY);
    if (ctx->ivLength != 0) {
      if (iv == nullptr || ivLength < ctx->ivLength) return Fail(ctx, ECSP_INVALID_INIT_VECTOR);
      // Only the cipher's own IV length is copied; any extra bytes the caller passes are ignored.
      std::memcpy(ctx->iv, iv, size_t(ctx->ivLength));
    }
  } else if (ctx->kind == ECSP_KIND_PUBLIC_KEY) {
    if (mode != ECSP_MODE_PUBLIC_KEY && mode != ECSP_MODE_PRIVATE_KEY) return Fail(ctx, ECSP_INVALID_MODE);
    const int least = mode == ECSP_MODE_PUBLIC_KEY ? ctx->publicKeyMinLength : ctx->privateKeyMinLength;
    if (keyLength < least) return Fail(ctx, ECSP_INVALID_KEY);
    // The blob length is recorded on the context so the later key loads can use it.
    ctx->keyBlobLength = keyLength;
  } else {
    return Fail(ctx, ECSP_INVALID_CLASS);
  }
  // Emptying the staging buffer lets a reused context start a new message.
  ctx->dataLength = 0;
  return ECSP_OK;
}

int CipherUpdate(ECSP_CTX* ctx, uint8_t* key, int mode, uint8_t* output, int* outputLength, const uint8_t* input,
                 int inputLength, bool decrypt) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (output == nullptr || input == nullptr || outputLength == nullptr) {
    return Fail(ctx, ECSP_INVALID_DATA_POINTER);
  }
  if (inputLength < 0) return Fail(ctx, ECSP_INVALID_DATA);
  if (ctx->kind != ECSP_KIND_SYMMETRIC && ctx->kind != ECSP_KIND_PUBLIC_KEY) return Fail(ctx, ECSP_INVALID_CLASS);
  if (ctx->blockSize <= 0 || ctx->outputBlockSize <= 0) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  // Each decrypt Update must bring whole output blocks, so a ciphertext cannot be split inside a
  // block across calls.
  if (decrypt && inputLength % ctx->outputBlockSize != 0) return Fail(ctx, ECSP_INVALID_ENCRYPTED_DATA);

  if (ctx->kind == ECSP_KIND_PUBLIC_KEY) {
    // The message is collected whole for the one operation at the Final
    // step; more than the staging buffer holds is refused, not overrun.
    if (inputLength > ECSP_DATA_SIZE - ctx->dataLength) return Fail(ctx, ECSP_INVALID_DATA);
    // The key is loaded on every Update, so the blob must be passed each time, and Final works on
    // the key context left by the last Update.
    if (LoadCipherKey(ctx, key, mode, decrypt) != 0) return ECSP_FAIL;
    std::memcpy(ctx->data + ctx->dataLength, input, size_t(inputLength));
    ctx->dataLength += inputLength;
    *outputLength = 0;
    return ECSP_OK;
  }

  // Room is checked for exactly the chunks this call will process, the
  // bytes staged by earlier calls included.
  const int chunk = ChunkSize(ctx);
  // The sum is widened so that a staged length plus a large inputLength cannot overflow int.
  const long long total = static_cast<long long>(ctx->dataLength) + inputLength;
  // Encryption processes every full chunk, while decryption holds one back. For chunk 80 and total
  // 160, encryption runs 2 chunks and decryption runs 1, leaving 80 bytes staged. A total of 0
  // runs none.
  const long long chunks = decrypt ? (total > 0 ? (total - 1) / chunk : 0) : total / chunk;
  // *outputLength is read as the caller's room, and chunk output bytes are required for each chunk
  // this call will run.
  if (chunks * chunk > *outputLength) return Fail(ctx, ECSP_NOT_ENOUGH_BUFFER);
  ECSP_BlocksFn blocks = decrypt ? ctx->decryptBlocks : ctx->encryptBlocks;
  if (blocks == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (LoadCipherKey(ctx, key, mode, decrypt) != 0) return ECSP_FAIL;

  int produced = 0;
  int remaining = inputLength;
  // Each pass fills the staging buffer up to one chunk, hands it to the block function and empties
  // it; the leftover tail stays staged for the next call or Final.
  while (remaining > 0) {
    const int staged = ctx->dataLength + remaining;
    // Decryption keeps a full chunk staged until more input comes, so that
    // the Final step always holds the last block and its pad.
    if (decrypt ? staged <= chunk : staged < chunk) {
      std::memcpy(ctx->data + ctx->dataLength, input, size_t(remaining));
      ctx->dataLength = staged;
      break;
    }
    // On the first pass, take tops up whatever earlier calls staged; after that dataLength is 0,
    // so take is a full chunk.
    const int take = chunk - ctx->dataLength;
    std::memcpy(ctx->data + ctx->dataLength, input, size_t(take));
    int n = 0;
    // The block function appends at output + produced and reports in n how many bytes it wrote.
    if (blocks(ctx, &ctx->keyContext, mode, output + produced, &n, ctx->data, chunk) != 0) {
      return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
    }
    produced += n;
    ctx->dataLength = 0;
    input += take;
    remaining -= take;
  }
  // The key context, after the chunks have run, is written back into the caller's key buffer,
  // which must hold keyContextSize bytes.
  if (key != nullptr) std::memcpy(key, &ctx->keyContext, size_t(ctx->keyContextSize));
  *outputLength = produced;
  return ECSP_OK;
}

// *outputLength is read as room and then set by the block function to the bytes written.
int CipherFinal(ECSP_CTX* ctx, int mode, uint8_t* output, int* outputLength, int padding, bool decrypt) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (output == nullptr || outputLength == nullptr) return Fail(ctx, ECSP_INVALID_DATA_POINTER);
  ECSP_BlocksFn blocks = decrypt ? ctx->decryptBlocks : ctx->encryptBlocks;

  if (ctx->kind == ECSP_KIND_PUBLIC_KEY) {
    // One public-key operation writes up to a modulus' worth of bytes.
    if (*outputLength < ctx->outputBlockSize) return Fail(ctx, ECSP_NOT_ENOUGH_BUFFER);
    if (decrypt && ctx->dataLength == 0) {
      *outputLength = 0;
      return ECSP_OK;
    }
    if (blocks == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
    // The whole collected message goes through one call, using the key context loaded by the last
    // Update.
    if (blocks(ctx, &ctx->keyContext, mode, output, outputLength, ctx->data, ctx->dataLength) != 0) {
      // A family function's own stored code is kept, and the generic code is used only when it
      // stored none.
      if (ctx->error == 0) ctx->error = ECSP_STAGED_OPERATION_FAILED;
      return ECSP_FAIL;
    }
    return ECSP_OK;
  }
  if (ctx->kind != ECSP_KIND_SYMMETRIC) return Fail(ctx, ECSP_INVALID_CLASS);
  // Padding is validated only for symmetric ciphers; the public-key branch above never reads it.
  if (!IsPadding(padding)) return Fail(ctx, ECSP_INVALID_DATA);
  if (ctx->blockSize <= 0) return Fail(ctx, ECSP_INVALID_ALGORITHM);

  if (!decrypt) {
    // The room needed is the staged bytes plus the pad; for block 16, 20 staged bytes need 20 + 12
    // = 32.
    const int length = ctx->dataLength + PadLength(padding, ctx->dataLength, ctx->blockSize);
    if (*outputLength < length) return Fail(ctx, ECSP_NOT_ENOUGH_BUFFER);
    // The pad is appended to ctx->data and dataLength grows by its length.
    if (ECSP_AddPadding(ctx, padding) != 0) return ECSP_FAIL;
    // Only the none scheme with nothing staged arrives here empty, and then nothing is encrypted.
    if (ctx->dataLength == 0) {
      *outputLength = 0;
      return ECSP_OK;
    }
    if (blocks == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
    if (blocks(ctx, &ctx->keyContext, mode, output, outputLength, ctx->data, ctx->dataLength) != 0) {
      return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
    }
    return ECSP_OK;
  }

  if (ctx->dataLength == 0) {
    // Nothing held is an empty plaintext only without a pad: every padding
    // adds at least one byte, so no encryption under one ends empty, and an
    // empty ciphertext is refused as a bad pad is.
    *outputLength = 0;
    // With a length of 0, ECSP_RemovePadding returns 0 only for the none scheme and -1 for all
    // others.
    if (ECSP_RemovePadding(output, outputLength, ctx->blockSize, padding) < 0) {
      return Fail(ctx, ECSP_INVALID_ENCRYPTED_DATA);
    }
    return ECSP_OK;
  }
  // The room must hold the whole decrypted tail before any pad is stripped.
  if (*outputLength < ctx->dataLength) return Fail(ctx, ECSP_NOT_ENOUGH_BUFFER);
  if (blocks == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (blocks(ctx, &ctx->keyContext, mode, output, outputLength, ctx->data, ctx->dataLength) != 0) {
    return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  }
  // A negative result means a malformed pad; a non-negative one is the last byte's value, not a
  // count, so only the sign is tested.
  if (ECSP_RemovePadding(output, outputLength, ctx->blockSize, padding) < 0) {
    return Fail(ctx, ECSP_INVALID_ENCRYPTED_DATA);
  }
  return ECSP_OK;
}

// The output buffer is shared by the Update and Final stages: Final writes just after what Update
// produced, into the room that is left.
int CipherOneShot(uint8_t* key, int keyLength, int algorithm, int mode, uint8_t* output, int* outputLength,
                  const uint8_t* input, int inputLength, uint8_t* iv, int ivLength, int padding, bool decrypt) {
  // With no context yet, a bare code is returned without a stage constant.
  if (outputLength == nullptr) return ECSP_INVALID_DATA_POINTER;
  const int capacity = *outputLength;
  ContextPtr ctx(ECSP_NewContext());
  if (!ctx) return ECSP_MEMORY_ERROR;
  if (CipherInit(ctx.get(), key, keyLength, algorithm, mode, iv, ivLength) != 0) {
    // The sum carries both the failing stage and the code the context stored.
    return ECSP_STAGE_INIT + ctx->error;
  }
  // produced starts as the full capacity because CipherUpdate reads it as room before overwriting
  // it with the bytes written.
  int produced = capacity;
  if (CipherUpdate(ctx.get(), key, mode, output, &produced, input, inputLength, decrypt) != 0) {
    return ECSP_STAGE_UPDATE + ctx->error;
  }
  // A public-key Update writes nothing, so Final writes from the start of output with the full
  // capacity.
  if (ctx->kind == ECSP_KIND_PUBLIC_KEY) {
    int length = capacity;
    if (CipherFinal(ctx.get(), mode, output, &length, padding, decrypt) != 0) {
      return ECSP_STAGE_FINAL + ctx->error;
    }
    *outputLength = length;
    return ECSP_OK;
  }
  // Final gets only the capacity left after the Update output.
  int rest = capacity - produced;
  if (CipherFinal(ctx.get(), mode, output + produced, &rest, padding, decrypt) != 0) {
    return ECSP_STAGE_FINAL + ctx->error;
  }
  *outputLength = produced + rest;
  // key cannot be null here, because CipherInit refused that; this is the same write-back that
  // CipherUpdate does.
  std::memcpy(key, &ctx->keyContext, size_t(ctx->keyContextSize));
  // The chaining state goes back for the caller to continue the chain, but
  // never more of it than the record holds.
  if (iv != nullptr && ivLength > 0) {
    std::memcpy(iv, ctx->iv, size_t(ivLength < ECSP_IV_SIZE ? ivLength : ECSP_IV_SIZE));
  }
  return ECSP_OK;
}

// The digest steps, shared by the hash and signature operations.
int DigestUpdate(ECSP_CTX* ctx, const uint8_t* data, int length) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (data == nullptr) return Fail(ctx, ECSP_INVALID_DATA_POINTER);
  if (length < 0) return Fail(ctx, ECSP_INVALID_DATA);
  if (ctx->digestUpdate == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (ctx->digestUpdate(ctx, data, length) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  return ECSP_OK;
}

// The fifth argument is passed to macInit unchanged; the one-shot MAC calls pass the data length
// there.
int MacInit(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm, int unused) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (ECSP_SetupMAC(ctx, algorithm) != 0) return ECSP_FAIL;
  if (key == nullptr) return Fail(ctx, ECSP_INVALID_KEY_POINTER);
  // The key must be at least the length that ECSP_SetupMAC set for the algorithm.
  if (keyLength < ctx->keyLength) return Fail(ctx, ECSP_INVALID_KEY);
  if (ctx->macInit == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (ctx->macInit(ctx, key, keyLength, unused) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  return ECSP_OK;
}

// Like DigestUpdate, but it goes through the MAC function pointer.
int MacUpdate(ECSP_CTX* ctx, const uint8_t* data, int length) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (data == nullptr) return Fail(ctx, ECSP_INVALID_DATA_POINTER);
  if (length < 0) return Fail(ctx, ECSP_INVALID_DATA);
  if (ctx->macUpdate == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (ctx->macUpdate(ctx, data, length) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  return ECSP_OK;
}

// The comparison takes the same time wherever the first difference lies.
bool SameBytes(const uint8_t* a, const uint8_t* b, int length) {
  uint8_t difference = 0;
  // Differences are ORed together without an early exit, so every byte is always read.
  for (int i = 0; i < length; ++i) difference |= uint8_t(a[i] ^ b[i]);
  return difference == 0;
}

// Signing loads the private key and verifying loads the public key; each is checked against its
// own minimum length.
int SignatureInit(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm, bool sign) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (ECSP_SetupSignature(ctx, algorithm) != 0) return ECSP_FAIL;
  if (key == nullptr) return Fail(ctx, ECSP_INVALID_KEY_POINTER);
  ECSP_LoadKeyFn load = sign ? ctx->loadPrivateKey : ctx->loadPublicKey;
  if (load == nullptr || ctx->digestInit == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  const int least = sign ? ctx->privateKeyMinLength : ctx->publicKeyMinLength;
  if (keyLength < least) return Fail(ctx, ECSP_INVALID_KEY);
  // The blob length is recorded before the loader runs, as in CipherInit.
  ctx->keyBlobLength = keyLength;
  if (load(ctx, &ctx->keyContext, key) != 0) return Fail(ctx, ECSP_INVALID_KEY);
  // The digest is started only after the key has loaded; failures are reported as a bad key or a
  // failed stage.
  if (ctx->digestInit(ctx) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  ctx->dataLength = 0;
  return ECSP_OK;
}

// Loads the key again, finishes the digest into the staging buffer (a
// signature family's final may write a longer encoding there, such as a
// DigestInfo; it reports the length it wrote) and leaves the decision to
// the caller.
int SignatureDigest(ECSP_CTX* ctx, const uint8_t* key, bool sign) {
  // Final takes the key again because this step reloads it into the key context before signing or
  // verifying.
  if (key == nullptr) return Fail(ctx, ECSP_INVALID_KEY_POINTER);
  ECSP_LoadKeyFn load = sign ? ctx->loadPrivateKey : ctx->loadPublicKey;
  if (load == nullptr || ctx->digestFinal == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (load(ctx, &ctx->keyContext, key) != 0) return Fail(ctx, ECSP_INVALID_KEY);
  // length enters as the room in ctx->data and comes back as the bytes written.
  int length = ECSP_DATA_SIZE;
  if (ctx->digestFinal(ctx, ctx->data, &length) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  // The reported length is bounded so that dataLength never points past the staging buffer.
  if (length < 0 || length > ECSP_DATA_SIZE) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  ctx->dataLength = length;
  return ECSP_OK;
}

// A failing family function has stored its own code; `fallback` covers one
// that did not.
int FamilyFailure(ECSP_CTX* ctx, int fallback) {
  if (ctx->error == 0) ctx->error = fallback;
  return ECSP_FAIL;
}

}  // namespace

// ---- Records ----

ECSP_CTX* ECSP_NewContext() { return new (std::nothrow) ECSP_CTX(); }

// The whole record, including the key context and staged data, is overwritten before it is freed;
// a null pointer is ignored.
void ECSP_FreeContext(ECSP_CTX* ctx) {
  if (ctx == nullptr) return;
  SecureWipe(ctx, sizeof *ctx);
  delete ctx;
}

// The code is stored only when a pointer is given, and the result is ECSP_FAIL in every case, so
// callers can return it directly.
int ECSP_SetError(int* error, int code) {
  if (error != nullptr) *error = code;
  return ECSP_FAIL;
}

// ---- Messages ----

const char* ECSP_GetErrorMessage(unsigned code) {
  // One buffer per thread: a caller on another thread cannot overwrite a
  // text before it has been copied.
  thread_local char message[100];
  // The buffer starts zeroed, so a code with no matching row yields an empty string.
  char work[100] = {};
  const char* stage = "";
  // The thousands digit selects the stage prefix. For 2017, the prefix is "Update stage;" and the
  // row searched is code 17.
  switch ((code % 10000) / 1000) {
    case 1: stage = "Init stage;"; break;
    case 2: stage = "Update stage;"; break;
    case 3: stage = "Final stage;"; break;
    default: break;
  }
  // Only the low three digits select the row; the full code is still printed in parentheses.
  const int row = static_cast<int>(code % 1000);
  for (const Message* m = kMessages; m->name != nullptr; ++m) {
    if (m->code == row) {
      std::snprintf(work, sizeof work, "%s %s(%d)", stage, m->text, static_cast<int>(code));
      break;
    }
  }
  // Only 99 bytes are copied and the last byte is set explicitly, so the thread's buffer is always
  // terminated.
  std::memcpy(message, work, sizeof message - 1);
  message[sizeof message - 1] = '\0';
  return message;
}

// ---- Ciphers ----

int ECSP_EncryptDataInit(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm, int mode,
                         const uint8_t* iv, int ivLength) {
  return CipherInit(ctx, key, keyLength, algorithm, mode, iv, ivLength);
}

// Encrypt and decrypt Updates differ only in the flag, which picks the block function, the key
// loader and the staging rule.
int ECSP_EncryptDataUpdate(ECSP_CTX* ctx, uint8_t* key, int mode, uint8_t* output, int* outputLength,
                           const uint8_t* input, int inputLength) {
  return CipherUpdate(ctx, key, mode, output, outputLength, input, inputLength, false);
}

int ECSP_DecryptDataUpdate(ECSP_CTX* ctx, uint8_t* key, int mode, uint8_t* output, int* outputLength,
                           const uint8_t* input, int inputLength) {
  return CipherUpdate(ctx, key, mode, output, outputLength, input, inputLength, true);
}

// One-shot forms that build and free their own context; the caller's key buffer, and the IV when
// one is given, receive the state after the call.
int ECSP_EncryptData(uint8_t* key, int keyLength, int algorithm, int mode, uint8_t* output, int* outputLength,
                     const uint8_t* input, int inputLength, uint8_t* iv, int ivLength, int padding) {
  return CipherOneShot(key, keyLength, algorithm, mode, output, outputLength, input, inputLength, iv, ivLength,
                       padding, false);
}

int ECSP_DecryptData(uint8_t* key, int keyLength, int algorithm, int mode, uint8_t* output, int* outputLength,
                     const uint8_t* input, int inputLength, uint8_t* iv, int ivLength, int padding) {
  return CipherOneShot(key, keyLength, algorithm, mode, output, outputLength, input, inputLength, iv, ivLength,
                       padding, true);
}

// Expands a raw key into the key context form that the symmetric cipher calls expect as their key
// argument.
int ECSP_GenerateKey(uint8_t* output, int* outputLength, int algorithm, const uint8_t* key, int keyLength) {
  ContextPtr ctx(ECSP_NewContext());
  if (!ctx) return ECSP_MEMORY_ERROR;
  // CBC is fixed here only so that setup fills in the algorithm's sizes; this function never uses
  // the mode. Errors are returned without a stage constant.
  if (ECSP_SetupCipher(ctx.get(), algorithm, ECSP_MODE_CBC) != 0) return ctx->error;
  // Only symmetric ciphers have raw keys to expand.
  if (ctx->kind != ECSP_KIND_SYMMETRIC || ctx->expandKey == nullptr) return ECSP_INVALID_ALGORITHM;
  if (output == nullptr || outputLength == nullptr) return ECSP_INVALID_KEY_POINTER;
  if (*outputLength < ctx->keyContextSize) return ECSP_NOT_ENOUGH_BUFFER;
  // A null raw key is allowed only when the algorithm requires no raw key bytes.
  if (ctx->keyLength > 0 && key == nullptr) return ECSP_INVALID_DATA_POINTER;
  if (keyLength < ctx->keyLength || keyLength < 0) return ECSP_INVALID_DATA;
  if (ctx->expandKey(ctx.get(), output, key, keyLength) != 0) return ECSP_INVALID_KEY;
  *outputLength = ctx->keyContextSize;
  return ECSP_OK;
}

// ---- Public-key operations ----

int ECSP_GenerateKeyPair(uint8_t* publicKey, int* publicLength, uint8_t* privateKey, int* privateLength,
                         int algorithm, const uint8_t* parameters, int parametersLength) {
  // The parameters are checked against keyLength, which setup fills as their minimum length.
  ContextPtr ctx(ECSP_NewContext());
  if (!ctx) return ECSP_MEMORY_ERROR;
  if (ECSP_SetupKeyPair(ctx.get(), algorithm) != 0) return ctx->error;
  if (publicKey == nullptr || privateKey == nullptr) return ECSP_INVALID_KEY_POINTER;
  if (publicLength == nullptr || privateLength == nullptr) return ECSP_INVALID_DATA_POINTER;
  if (ctx->keyLength > 0 && parameters == nullptr) return ECSP_INVALID_DATA_POINTER;
  if (parametersLength < ctx->keyLength || parametersLength < 0) return ECSP_INVALID_DATA;
  if (ctx->generateKeyPair == nullptr) return ECSP_INVALID_ALGORITHM;
  if (ctx->generateKeyPair(ctx.get(), publicKey, publicLength, privateKey, privateLength, parameters,
                           parametersLength) != 0) {
    // The family's stored code is returned when there is one, otherwise the generic stage failure.
    return ctx->error != 0 ? ctx->error : ECSP_STAGED_OPERATION_FAILED;
  }
  return ECSP_OK;
}

int ECSP_GenerateSharedKey(const uint8_t* privateKey, int privateLength, int algorithm, uint8_t* output,
                           int* outputLength, const uint8_t* peerPublicKey, int peerLength) {
  ContextPtr ctx(ECSP_NewContext());
  if (!ctx) return ECSP_MEMORY_ERROR;
  if (ECSP_SetupKeyPair(ctx.get(), algorithm) != 0) return ctx->error;
  if (privateKey == nullptr || output == nullptr || outputLength == nullptr) return ECSP_INVALID_KEY_POINTER;
  // The output must have room for at least privateKeyMinLength bytes.
  if (*outputLength < ctx->privateKeyMinLength) return ECSP_NOT_ENOUGH_BUFFER;
  if (peerPublicKey == nullptr) return ECSP_INVALID_KEY_POINTER;
  if (privateLength < 0 || peerLength < 0) return ECSP_INVALID_DATA;
  if (ctx->loadPrivateKey == nullptr || ctx->deriveSharedKey == nullptr) return ECSP_INVALID_ALGORITHM;
  ctx->keyBlobLength = privateLength;
  // Derivation runs only if the private key loaded, because || stops at the first failure.
  if (ctx->loadPrivateKey(ctx.get(), &ctx->keyContext, privateKey) != 0 ||
      ctx->deriveSharedKey(ctx.get(), &ctx->keyContext, output, outputLength, peerPublicKey, peerLength) != 0) {
    return ctx->error != 0 ? ctx->error : ECSP_STAGED_OPERATION_FAILED;
  }
  return ECSP_OK;
}

// Sign and verify share the digest functions; only the key loader and the last step differ.
int ECSP_SignDataInit(ECSP_CTX* ctx, const uint8_t* privateKey, int privateLength, int algorithm) {
  return SignatureInit(ctx, privateKey, privateLength, algorithm, true);
}

int ECSP_SignDataUpdate(ECSP_CTX* ctx, const uint8_t* data, int length) { return DigestUpdate(ctx, data, length); }

int ECSP_SignDataFinal(ECSP_CTX* ctx, const uint8_t* privateKey, uint8_t* signature, int* signatureLength) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (privateKey == nullptr) return Fail(ctx, ECSP_INVALID_KEY_POINTER);
  if (signature == nullptr || signatureLength == nullptr) return Fail(ctx, ECSP_INVALID_DATA_POINTER);
  // After this, ctx->data holds the digest, or the family's encoding of it, and dataLength holds
  // its length.
  if (SignatureDigest(ctx, privateKey, true) != 0) return ECSP_FAIL;
  if (ctx->signDigest == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  // signatureLength is passed through for the family function to read and set.
  if (ctx->signDigest(ctx, &ctx->keyContext, signature, signatureLength, ctx->data, ctx->dataLength) != 0) {
    return FamilyFailure(ctx, ECSP_STAGED_OPERATION_FAILED);
  }
  return ECSP_OK;
}

// Failures carry a stage constant plus the context's code, as in CipherOneShot.
int ECSP_SignData(const uint8_t* privateKey, int privateLength, int algorithm, uint8_t* signature,
                  int* signatureLength, const uint8_t* data, int dataLength) {
  ContextPtr ctx(ECSP_NewContext());
  if (!ctx) return ECSP_MEMORY_ERROR;
  if (ECSP_SignDataInit(ctx.get(), privateKey, privateLength, algorithm) != 0) return ECSP_STAGE_INIT + ctx->error;
  if (ECSP_SignDataUpdate(ctx.get(), data, dataLength) != 0) return ECSP_STAGE_UPDATE + ctx->error;
  if (ECSP_SignDataFinal(ctx.get(), privateKey, signature, signatureLength) != 0) {
    return ECSP_STAGE_FINAL + ctx->error;
  }
  return ECSP_OK;
}

int ECSP_VerifyDataInit(ECSP_CTX* ctx, const uint8_t* publicKey, int publicLength, int algorithm) {
  return SignatureInit(ctx, publicKey, publicLength, algorithm, false);
}

int ECSP_VerifyDataUpdate(ECSP_CTX* ctx, const uint8_t* data, int length) { return DigestUpdate(ctx, data, length); }

// The signature length is only required to be non-negative here; its format is left to
// verifyDigest.
int ECSP_VerifyDataFinal(ECSP_CTX* ctx, const uint8_t* publicKey, const uint8_t* signature, int signatureLength) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (publicKey == nullptr) return Fail(ctx, ECSP_INVALID_KEY_POINTER);
  if (signature == nullptr) return Fail(ctx, ECSP_INVALID_DATA_POINTER);
  if (signatureLength < 0) return Fail(ctx, ECSP_INVALID_DATA);
  if (SignatureDigest(ctx, publicKey, false) != 0) return ECSP_FAIL;
  if (ctx->verifyDigest == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (ctx->verifyDigest(ctx, &ctx->keyContext, signature, signatureLength, ctx->data, ctx->dataLength) != 0) {
    // A family that rejects without storing a code is reported as a verification failure.
    return FamilyFailure(ctx, ECSP_VERIFY_FAIL);
  }
  return ECSP_OK;
}

// One-shot verify; any mismatch is reported as a Final-stage failure.
int ECSP_VerifyData(const uint8_t* publicKey, int publicLength, int algorithm, const uint8_t* signature,
                    int signatureLength, const uint8_t* data, int dataLength) {
  ContextPtr ctx(ECSP_NewContext());
  if (!ctx) return ECSP_MEMORY_ERROR;
  if (ECSP_VerifyDataInit(ctx.get(), publicKey, publicLength, algorithm) != 0) return ECSP_STAGE_INIT + ctx->error;
  if (ECSP_VerifyDataUpdate(ctx.get(), data, dataLength) != 0) return ECSP_STAGE_UPDATE + ctx->error;
  if (ECSP_VerifyDataFinal(ctx.get(), publicKey, signature, signatureLength) != 0) {
    return ECSP_STAGE_FINAL + ctx->error;
  }
  return ECSP_OK;
}

// ---- Hashes ----

int ECSP_DigestDataInit(ECSP_CTX* ctx, int algorithm) {
  // Setup and digestInit both run on every Init, so a context can be reused for a new digest.
  if (ctx == nullptr) return ECSP_FAIL;
  if (ECSP_SetupDigest(ctx, algorithm) != 0) return ECSP_FAIL;
  if (ctx->digestInit == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (ctx->digestInit(ctx) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  return ECSP_OK;
}

int ECSP_DigestDataUpdate(ECSP_CTX* ctx, const uint8_t* data, int length) { return DigestUpdate(ctx, data, length); }

int ECSP_DigestDataFinal(ECSP_CTX* ctx, uint8_t* output, int* outputLength) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (output == nullptr || outputLength == nullptr) return Fail(ctx, ECSP_INVALID_DATA_POINTER);
  // The room must hold at least outputBlockSize bytes, which is the digest size that setup fills
  // in.
  if (*outputLength < ctx->outputBlockSize) return Fail(ctx, ECSP_NOT_ENOUGH_BUFFER);
  if (ctx->digestFinal == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (ctx->digestFinal(ctx, output, outputLength) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  return ECSP_OK;
}

int ECSP_DigestDataIn(ECSP_CTX* ctx, int algorithm, uint8_t* output, int* outputLength, const uint8_t* input,
                      int inputLength) {
  // A null context is reported as a memory error because ECSP_DigestData passes its freshly
  // allocated context here unchecked.
  if (ctx == nullptr) return ECSP_MEMORY_ERROR;
  if (ECSP_DigestDataInit(ctx, algorithm) != 0) return ECSP_STAGE_INIT + ctx->error;
  if (ECSP_DigestDataUpdate(ctx, input, inputLength) != 0) return ECSP_STAGE_UPDATE + ctx->error;
  if (ECSP_DigestDataFinal(ctx, output, outputLength) != 0) return ECSP_STAGE_FINAL + ctx->error;
  return ECSP_OK;
}

// The context is freed when ctx leaves scope, after the staged calls have finished.
int ECSP_DigestData(int algorithm, uint8_t* output, int* outputLength, const uint8_t* input, int inputLength) {
  ContextPtr ctx(ECSP_NewContext());
  return ECSP_DigestDataIn(ctx.get(), algorithm, output, outputLength, input, inputLength);
}

// ---- MACs ----

int ECSP_GenerateMACInit(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm, int unused) {
  // Generating and verifying a MAC share the Init and Update steps.
  return MacInit(ctx, key, keyLength, algorithm, unused);
}

int ECSP_GenerateMACUpdate(ECSP_CTX* ctx, const uint8_t* data, int length) { return MacUpdate(ctx, data, length); }

// macFinal writes the tag into output and reports its length there.
int ECSP_GenerateMACFinal(ECSP_CTX* ctx, uint8_t* output, int* outputLength) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (output == nullptr || outputLength == nullptr) return Fail(ctx, ECSP_INVALID_DATA_POINTER);
  if (*outputLength < ctx->outputBlockSize) return Fail(ctx, ECSP_NOT_ENOUGH_BUFFER);
  if (ctx->macFinal == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (ctx->macFinal(ctx, output, outputLength) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  return ECSP_OK;
}

// Like ECSP_DigestDataIn, a null context is reported as a memory error.
int ECSP_GenerateMACIn(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm, uint8_t* output,
                       int* outputLength, const uint8_t* data, int dataLength) {
  if (ctx == nullptr) return ECSP_MEMORY_ERROR;
  if (MacInit(ctx, key, keyLength, algorithm, dataLength) != 0) return ECSP_STAGE_INIT + ctx->error;
  if (MacUpdate(ctx, data, dataLength) != 0) return ECSP_STAGE_UPDATE + ctx->error;
  if (ECSP_GenerateMACFinal(ctx, output, outputLength) != 0) return ECSP_STAGE_FINAL + ctx->error;
  return ECSP_OK;
}

int ECSP_GenerateMAC(const uint8_t* key, int keyLength, int algorithm, uint8_t* output, int* outputLength,
                     const uint8_t* data, int dataLength) {
  ContextPtr ctx(ECSP_NewContext());
  return ECSP_GenerateMACIn(ctx.get(), key, keyLength, algorithm, output, outputLength, data, dataLength);
}

// The verify side uses the same MacInit, so the checks on the key length are identical.
int ECSP_VerifyMACInit(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm, int unused) {
  return MacInit(ctx, key, keyLength, algorithm, unused);
}

int ECSP_VerifyMACUpdate(ECSP_CTX* ctx, const uint8_t* data, int length) { return MacUpdate(ctx, data, length); }

int ECSP_VerifyMACFinal(ECSP_CTX* ctx, const uint8_t* mac, int macLength) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (mac == nullptr) return Fail(ctx, ECSP_INVALID_DATA_POINTER);
  // A tag shorter than the algorithm's output is refused before any computation.
  if (macLength < ctx->outputBlockSize) return Fail(ctx, ECSP_INVALID_DATA);
  if (ctx->macFinal == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  int length = ECSP_DATA_SIZE;
  // The expected tag is computed into the staging buffer, whose size is given as the room.
  if (ctx->macFinal(ctx, ctx->data, &length) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  // A length mismatch fails without comparing bytes; when the lengths match, the comparison takes
  // the same time wherever the bytes differ.
  const bool same = macLength == length && SameBytes(mac, ctx->data, length);
  // The computed tag is wiped on both outcomes, before the result is returned.
  SecureWipe(ctx->data, sizeof ctx->data);
  return same ? ECSP_OK : Fail(ctx, ECSP_VERIFY_FAIL);
}

// One-shot verification; as in ECSP_GenerateMACIn, the data length goes to MacInit's fifth
// argument.
int ECSP_VerifyMAC(const uint8_t* key, int keyLength, int algorithm, const uint8_t* mac, int macLength,
                   const uint8_t* data, int dataLength) {
  ContextPtr ctx(ECSP_NewContext());
  if (!ctx) return ECSP_MEMORY_ERROR;
  if (MacInit(ctx.get(), key, keyLength, algorithm, dataLength) != 0) return ECSP_STAGE_INIT + ctx->error;
  if (MacUpdate(ctx.get(), data, dataLength) != 0) return ECSP_STAGE_UPDATE + ctx->error;
  if (ECSP_VerifyMACFinal(ctx.get(), mac, macLength) != 0) return ECSP_STAGE_FINAL + ctx->error;
  return ECSP_OK;
}

// Sets a key for the keyed MAC calls below, which have no Init stage of their own.
int ECSP_SetMACKey(ECSP_CTX* ctx, const uint8_t* key, int keyLength, int algorithm) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (ECSP_SetupMAC(ctx, algorithm) != 0) return ECSP_FAIL;
  if (key == nullptr) return Fail(ctx, ECSP_INVALID_KEY_POINTER);
  if (keyLength < ctx->keyLength) return Fail(ctx, ECSP_INVALID_KEY);
  if (ctx->macSetKey == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (ctx->macSetKey(ctx, key, keyLength) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  return ECSP_OK;
}

// Uses the key set by ECSP_SetMACKey on this context and always reports outputBlockSize bytes.
int ECSP_GenerateKeyedMAC(ECSP_CTX* ctx, uint8_t* output, int* outputLength, const uint8_t* data, int dataLength) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (output == nullptr || outputLength == nullptr || data == nullptr) return Fail(ctx, ECSP_INVALID_DATA_POINTER);
  if (dataLength < 0) return Fail(ctx, ECSP_INVALID_DATA);
  if (ctx->keyedMac == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (*outputLength < ctx->outputBlockSize) return Fail(ctx, ECSP_NOT_ENOUGH_BUFFER);
  if (ctx->keyedMac(ctx, output, data, dataLength) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  *outputLength = ctx->outputBlockSize;
  return ECSP_OK;
}

// length must equal the algorithm's output size exactly; rounds is passed on to the family
// function after the non-negative check.
int ECSP_ChainKeyedMAC(ECSP_CTX* ctx, uint8_t* chain, uint8_t* sum, int length, int rounds) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (chain == nullptr || sum == nullptr) return Fail(ctx, ECSP_INVALID_DATA_POINTER);
  if (ctx->chainMac == nullptr) return Fail(ctx, ECSP_INVALID_ALGORITHM);
  if (length != ctx->outputBlockSize || rounds < 0) return Fail(ctx, ECSP_INVALID_DATA);
  if (ctx->chainMac(ctx, chain, sum, rounds) != 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
  return ECSP_OK;
}

// ---- Random numbers ----

int ECSP_GenerateRandom(int algorithm, uint8_t* output, int length, const uint8_t* seed, int seedLength) {
  // A zero length is allowed with a null output, and the seed is optional; the generator is called
  // without the context.
  ContextPtr ctx(ECSP_NewContext());
  if (!ctx) return ECSP_MEMORY_ERROR;
  if (ECSP_SetupRandom(ctx.get(), algorithm) != 0) return ctx->error;
  if (length < 0 || seedLength < 0) return ECSP_INVALID_DATA;
  if (length > 0 && output == nullptr) return ECSP_INVALID_DATA_POINTER;
  if (seedLength > 0 && seed == nullptr) return ECSP_INVALID_DATA_POINTER;
  if (ctx->generateRandom == nullptr) return ECSP_INVALID_ALGORITHM;
  if (ctx->generateRandom(output, length, seed, seedLength) != 0) return ECSP_STAGED_OPERATION_FAILED;
  return ECSP_OK;
}

// ---- Padding ----

int ECSP_AddPadding(ECSP_CTX* ctx, int padding) {
  if (ctx == nullptr) return ECSP_FAIL;
  if (!IsPadding(padding) || ctx->blockSize <= 0) return Fail(ctx, ECSP_INVALID_DATA);
  const int n = PadLength(padding, ctx->dataLength, ctx->blockSize);
  if (n == 0) return ECSP_OK;
  // A pad that would not fit after the staged bytes is refused, and nothing is written.
  if (n > ECSP_DATA_SIZE - ctx->dataLength) return Fail(ctx, ECSP_INVALID_DATA);
  uint8_t* pad = ctx->data + ctx->dataLength;
  switch (padding) {
    case ECSP_PAD_RANDOM:
      // The random pool call returns 0 on failure, and that fails the step.
      if (randpool_bytes_md5_internal(pad, n) == 0) return Fail(ctx, ECSP_STAGED_OPERATION_FAILED);
      break;
    case ECSP_PAD_ZERO:
      std::memset(pad, 0x00, size_t(n));
      break;
    case ECSP_PAD_ONE_ZEROS:
      // n is at least 1 here, so the memset length n - 1 is never negative.
      pad[0] = 0x80;
      std::memset(pad + 1, 0x00, size_t(n - 1));
      break;
    case ECSP_PAD_55:
      std::memset(pad, 0x55, size_t(n));
      break;
    case ECSP_PAD_FF:
      std::memset(pad, 0xFF, size_t(n));
      break;
    case ECSP_PAD_COUNT:
    case ECSP_PAD_COUNT_ALT:
      // Each pad byte holds the pad length: for block 16, 20 staged bytes get twelve bytes of 12.
      std::memset(pad, n, size_t(n));
      break;
    default:  // n bytes of n - 1
      // Only the two count-minus-one codes reach here, because none returned early; 20 staged
      // bytes get twelve bytes of 11.
      std::memset(pad, n - 1, size_t(n));
      break;
  }
  ctx->dataLength += n;
  return ECSP_OK;
}

// Returns -1 for bad arguments or a malformed pad, -2 when a count byte does not match, and
// otherwise the last byte's value. The random, zero, 0x55, 0xFF and none schemes strip nothing.
int ECSP_RemovePadding(uint8_t* output, int* outputLength, int blockSize, int padding) {
  if (output == nullptr || outputLength == nullptr || *outputLength < 0) return -1;
  const int length = *outputLength;
  if (!IsPadding(padding)) return -1;
  // A pad is at least one byte: an empty output holds none.
  if (length == 0) return padding == ECSP_PAD_NONE ? 0 : -1;
  const int last = output[length - 1];
  int drop = 0;
  if (padding == ECSP_PAD_ONE_ZEROS) {
    int end = length;
    while (end > 0 && output[end - 1] == 0x00) --end;
    // The scan skips trailing zeros and then requires 0x80. For length 8 with 0x80 at index 5 and
    // zeros after it, end stops at 6 and drop is 8 - 6 + 1 = 3.
    if (end == 0 || output[end - 1] != 0x80) return -1;
    drop = length - end + 1;
  } else if (IsCountPadding(padding)) {
    // The count must be between 1 and the block size and no longer than the data; a last byte of 4
    // requires the final four bytes all to be 4.
    if (last < 1 || last > blockSize || last > length) return -1;
    for (int i = length - last; i < length; ++i) {
      if (output[i] != last) return -2;
    }
    drop = last;
  } else if (IsCountMinusOnePadding(padding)) {
    // The count-minus-one form covers last + 1 bytes: a last byte of 3 checks and drops four
    // bytes, and a last byte of 0 drops one.
    if (last > blockSize - 1 || last + 1 > length) return -1;
    for (int i = length - last - 1; i < length; ++i) {
      if (output[i] != last) return -2;
    }
    drop = last + 1;
  }
  if (drop > 0) {
    // The dropped pad bytes are zeroed in the output buffer as well as cut from the length.
    std::memset(output + length - drop, 0, size_t(drop));
    *outputLength = length - drop;
  }
  // The result is the last byte's value, not the number of bytes dropped.
  return last;
}

// ---- Codec ----

int ECSP_EncodeOctetString(DerString* value, uint8_t** output) {
  // A null cursor is passed unless the caller gave both the pointer and a buffer behind it.
  uint8_t** cursor = output != nullptr && *output != nullptr ? output : nullptr;
  return der_write_string(value, cursor, DER_OCTET_STRING, 0);
}

DerString* ECSP_DecodeOctetString(DerString** value, const uint8_t** input, long length) {
  DerString* local = nullptr;
  // When value is null, the decode goes into a local pointer and the result is still returned.
  return der_read_string(value != nullptr ? value : &local, input, length, DER_OCTET_STRING, 0);
}
