/*
 * Implements SEED-CBC with a fixed IV and count padding, the byte and Base64 forms at the routine
 * boundary, and a sealed envelope built on them. SeedCbcEncrypt pads a copy of the data, enciphers
 * it in place and hands it out through ToOutputForm. SeedCbcDecrypt takes its input through
 * FromInputForm, deciphers it and checks the padding before handing the buffer out. The envelope
 * routines put a triple SHA-1 check value before the content, encrypt both in byte form, and on
 * opening recompute the check and compare. Key schedules and envelope keys sit in holders that
 * wipe themselves on destruction, so every return path clears them.
 */
#include "CipherRoutines.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Base64.h"
#include "FreshPages.h"
#include "Registry.h"
#include "SecureWipe.h"
#include "Seed.h"
#include "Sha1.h"

const unsigned char kControlIv[16] = {'7', '3', '9', '5', '1', '8', '4', '6',
                                      '2', '0', '7', '3', '1', '9', '5', '8'};

namespace {

// The check value is one SHA-1 digest, 20 bytes, at the front of every envelope.
constexpr int kCheckSize = kSha1DigestSize;

// Where a site that seals its own printer lists keeps its key.
constexpr char kSettingsKey[] = "Software\\NVL\\WebAgent";
constexpr char kListKeyValue[] = "ListKey";

// Holds an expanded SEED key schedule for one scope and wipes it on the way out, so the schedule
// does not outlive the call even on an early return.
struct RoundKeys {
  uint32_t words[kSeedRoundKeyWords];
  explicit RoundKeys(const unsigned char* key) { SeedKeySchedule(words, key); }
  ~RoundKeys() { SecureWipe(words, sizeof words); }
};

struct ListKey {
  unsigned char bytes[16];
  ~ListKey() { SecureWipe(bytes, sizeof bytes); }
};

// Three SHA-1 passes: over the content, then twice over the digest before.
void CheckValue(unsigned char check[kCheckSize], const unsigned char* content, int length) {
  // Chained so that the stored value is SHA-1 of SHA-1 of SHA-1 of the content; opening recomputes
  // it the same way before comparing.
  Sha1Digest(check, content, length);
  unsigned char again[kCheckSize];
  Sha1Digest(again, check, kCheckSize);
  Sha1Digest(check, again, kCheckSize);
}

// Null data is accepted only with length 0, so an empty input needs no buffer; a negative length
// is refused.
bool DataArgumentsOk(const unsigned char* data, int length) { return length >= 0 && (data || length == 0); }

}  // namespace

void FreeCipherBuffer(void* buffer) { std::free(buffer); }

SeedCbcStream::SeedCbcStream(const unsigned char key[16]) {
  SeedKeySchedule(round_keys_, key);
  std::memcpy(chain_, kControlIv, sizeof chain_);
}

SeedCbcStream::~SeedCbcStream() {
  SecureWipe(round_keys_, sizeof round_keys_);
  SecureWipe(chain_, sizeof chain_);
}

void SeedCbcStream::Encrypt(unsigned char* blocks, size_t length) {
  // A trailing partial block is left out of the count and stays plain, so callers hand over whole
  // blocks until Finish.
  length -= length % kSeedBlockSize;
  if (length == 0) return;
  SeedCbcEncryptBlocks(blocks, blocks, round_keys_, length, chain_);
  // The last ciphertext block becomes the chain for the next slice, so slices enciphered one after
  // another give the same bytes as one call over their join.
  std::memcpy(chain_, blocks + length - kSeedBlockSize, kSeedBlockSize);
}

size_t SeedCbcStream::Finish(unsigned char* tail, size_t tail_length) {
  // Count padding: a 5-byte tail takes 11 bytes of 0x0B; an empty tail takes a whole block of
  // 0x10. Either way the result is 16.
  const size_t pad = kSeedBlockSize - tail_length % kSeedBlockSize;
  std::memset(tail + tail_length, static_cast<int>(pad), pad);
  Encrypt(tail, tail_length + pad);
  return tail_length + pad;
}

int ToOutputForm(int form, const unsigned char* bytes, int length, unsigned char** out,
                 int* out_length) {
  if (!out) return 0;
  if (!DataArgumentsOk(bytes, length)) return -1;
  if (form == kFormBytes) {
    if (length == INT_MAX) return -1;
    auto* copy = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
    if (!copy) return -1;
    if (length) std::memcpy(copy, bytes, static_cast<size_t>(length));
    *out = copy;
    if (out_length) *out_length = length;
    return 0;
  }
  if (form == kFormBase64) {
    const int text_size = Base64EncodedLength(length);
    if (text_size == 0) return -1;
    auto* text = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(text_size) + 1, 1));
    if (!text) return -1;
    freshpages::AdviseHuge(text, static_cast<size_t>(text_size) + 1);
    int written = 0;
    if (Base64Encode(bytes, length, reinterpret_cast<char*>(text), &written) != 0) {
      std::free(text);
      return -1;
    }
    *out = text;
    if (out_length) *out_length = written;
    return 0;
  }
  return -1;
}

int FromInputForm(int form, const unsigned char* data, int length, unsigned char** out,
                  int* out_length) {
  if (!out || !DataArgumentsOk(data, length)) return -1;
  if (form == kFormBytes) {
    *out = const_cast<unsigned char*>(data);
    if (out_length) *out_length = length;
    return 0;
  }
  if (form == kFormBase64) {
    if (length == 0) return -1;
    // Decoded Base64 is shorter than its text, so `length` bytes hold the output.
    auto* bytes = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(length), 1));
    if (!bytes) return -1;
    freshpages::AdviseHuge(bytes, static_cast<size_t>(length));
    int count = 0;
    if (Base64Decode(reinterpret_cast<const char*>(data), length, bytes, &count) != 0) {
      std::free(bytes);
      return -1;
    }
    *out = bytes;
    if (out_length) *out_length = count;
    return 0;
  }
  return -1;
}

void FreeInputForm(int form, unsigned char* buffer) {
  if (form == kFormBase64) std::free(buffer);
}

int SeedCbcEncrypt(int form, const unsigned char* key, int key_length, const unsigned char* data,
                   int data_length, unsigned char** out, int* out_length) {
  if (key_length != 16 || !key) return 1;
  if (out) *out = nullptr;
  // Refusing lengths above INT_MAX - 16 keeps the padded length within an int for ToOutputForm.
  if (!DataArgumentsOk(data, data_length) || data_length > INT_MAX - 16) return 3;
  // Padding always adds 1 to 16 bytes: 20 bytes take 12 of 0x0C to make 32; 32 bytes take a whole
  // block of 0x10 to make 48.
  const size_t pad = 16 - static_cast<size_t>(data_length) % 16;
  const size_t padded = static_cast<size_t>(data_length) + pad;
  auto* work = static_cast<unsigned char*>(std::calloc(padded, 1));
  if (!work) return 3;
  freshpages::AdviseHuge(work, padded);
  if (data_length) std::memcpy(work, data, static_cast<size_t>(data_length));
  std::memset(work + data_length, static_cast<int>(pad), pad);
  {
    // The schedule lives only inside this block and is wiped before the output form is made.
    const RoundKeys rk(key);
    SeedCbcEncryptBlocks(work, work, rk.words, padded, kControlIv);
  }
  const int result = ToOutputForm(form, work, static_cast<int>(padded), out, out_length);
  std::free(work);
  if (result != 0) {
    if (out) *out = nullptr;
    return 3;
  }
  return 0;
}

int SeedCbcDecrypt(int form, const unsigned char* key, int key_length, const unsigned char* data,
                   int data_length, unsigned char** out, int* out_length) {
  if (key_length != 16 || !key) {
    if (out) *out = nullptr;
    return 2;
  }
  unsigned char* cipher = nullptr;
  int cipher_length = 0;
  if (!out || FromInputForm(form, data, data_length, &cipher, &cipher_length) != 0) return 4;
  *out = nullptr;
  // Outside input: whole blocks only, at least one.
  if (cipher_length <= 0 || cipher_length % 16 != 0) {
    FreeInputForm(form, cipher);
    return 2;
  }
  const size_t n = static_cast<size_t>(cipher_length);
  // Bytes decoded from Base64 are already a buffer of ours: they are
  // deciphered where they lie rather than into a second buffer as large.
  auto* plain = form == kFormBase64 ? cipher : static_cast<unsigned char*>(std::calloc(n, 1));
  if (!plain) {
    FreeInputForm(form, cipher);
    return 4;
  }
  {
    const RoundKeys rk(key);
    SeedCbcDecryptBlocks(cipher, plain, rk.words, n, kControlIv);
  }
  if (plain != cipher) FreeInputForm(form, cipher);
  // The last byte is the pad count, and every padding byte must equal it: an ending of 03 03 03
  // passes with 3 removed, while 01 03 03 fails.
  const unsigned pad = plain[n - 1];
  bool padding_ok = pad <= 16;
  for (size_t i = 1; padding_ok && i < pad; ++i) padding_ok = plain[n - 1 - i] == pad;
  // A failed check wipes the deciphered bytes before freeing them, so no deciphered text is left
  // in released memory.
  if (!padding_ok) {
    SecureWipe(plain, n);
    std::free(plain);
    return 2;
  }
  *out = plain;
  // The buffer keeps its padding and only the reported length drops it; 32 bytes with a pad of 12
  // report 20.
  if (out_length) *out_length = cipher_length - static_cast<int>(pad);
  return 0;
}

bool BuildListKey(unsigned char key[16]) {
  // A present setting decides alone: a wrong type or size gives false instead of falling back to
  // the built-in key.
  if (const auto setting =
          winpath::registry::GetValue(winpath::Hive::kLocalMachine, kSettingsKey, kListKeyValue)) {
    if (setting->type != winpath::kRegBinary || setting->data.size() != 16) return false;
    std::memcpy(key, setting->data.data(), 16);
    return true;
  }
  // The built-in key: two tables mixed, reordered and masked, so that the
  // value never stands whole in the binary.
  static constexpr unsigned char kFirst[16] = {0x4e, 0x17, 0xc2, 0x9a, 0x63, 0xd8, 0x2f, 0xb1,
                                               0x05, 0x7c, 0xe4, 0x38, 0x91, 0xaf, 0x56, 0x6d};
  static constexpr unsigned char kSecond[16] = {0xa3, 0x5e, 0x0b, 0xf4, 0x72, 0x19, 0xcd, 0x86,
                                                0x3a, 0xe7, 0x60, 0x2d, 0xb8, 0x41, 0x9f, 0xd2};
  static constexpr unsigned char kOrder[16] = {7, 12, 3, 14, 0, 9, 5, 11, 1, 15, 6, 2, 13, 4, 10, 8};
  static constexpr unsigned char kMask = 0x5b;
  // Each key byte takes the first table's byte at the position kOrder names, combined with the
  // second table's byte at i and the mask.
  for (int i = 0; i < 16; ++i) key[i] = static_cast<unsigned char>((kFirst[kOrder[i]] ^ kSecond[i]) ^ kMask);
  return true;
}

int SealWithListKey(const unsigned char* content, int length, unsigned char** out, int* out_length) {
  if (!out) return 1;
  *out = nullptr;
  ListKey key;
  // ListKey wipes the key on both paths, including a failed lookup.
  if (!BuildListKey(key.bytes)) return 1;
  return SealWithKey(key.bytes, content, length, out, out_length);
}

int OpenWithListKey(const unsigned char* envelope, int length, unsigned char** out, int* out_length) {
  if (!out) return 2;
  *out = nullptr;
  ListKey key;
  if (!BuildListKey(key.bytes)) return 2;
  return OpenWithKey(key.bytes, envelope, length, out, out_length);
}

int SealWithKey(const unsigned char key[16], const unsigned char* content, int length, unsigned char** out,
                int* out_length) {
  // Lengths near INT_MAX are refused, so the content plus the 20-byte check still fits an int.
  if (!out || !key || !DataArgumentsOk(content, length) || length > INT_MAX - kCheckSize) return 1;
  *out = nullptr;
  const size_t total = static_cast<size_t>(length) + kCheckSize;
  auto* work = static_cast<unsigned char*>(std::calloc(total, 1));
  if (!work) return 1;
  // Before encryption the envelope is laid out as the check value followed by the content. For
  // example, 10 bytes of content make 30, which padding brings to a 32-byte envelope.
  CheckValue(work, content, length);
  if (length) std::memcpy(work + kCheckSize, content, static_cast<size_t>(length));
  const int result = SeedCbcEncrypt(kFormBytes, key, 16, work, static_cast<int>(total), out, out_length);
  SecureWipe(work, total);
  std::free(work);
  // Every encryption failure, whatever its code, is reported as 1.
  return result == 0 ? 0 : 1;
}

int OpenWithKey(const unsigned char key[16], const unsigned char* envelope, int length, unsigned char** out,
                int* out_length) {
  if (!out) return 2;
  *out = nullptr;
  if (!key) return 2;
  unsigned char* plain = nullptr;
  int plain_length = 0;
  // Any decryption failure, code 2 or 4, is reported as 2.
  if (SeedCbcDecrypt(kFormBytes, key, 16, envelope, length, &plain, &plain_length) != 0) return 2;
  // Byte-form decryption deciphers into a new buffer as long as the ciphertext, so the envelope
  // length is the size to wipe.
  const size_t whole = static_cast<size_t>(length);   // the decrypted buffer's size
  auto release = [&] {
    SecureWipe(plain, whole);
    std::free(plain);
  };
  if (plain_length < kCheckSize) {
    release();
    return 2;
  }
  // For example, a 32-byte envelope with 2 bytes of padding gives 30 plain bytes, of which 10 are
  // content.
  const int content_length = plain_length - kCheckSize;
  unsigned char check[kCheckSize];
  CheckValue(check, plain + kCheckSize, content_length);
  if (std::memcmp(check, plain, kCheckSize) != 0) {
    release();
    return 5;
  }
  // calloc(0) may give null; one spare byte keeps the success path uniform.
  auto* content = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(content_length) + 1, 1));
  if (!content) {
    release();
    return 2;
  }
  // The content is copied out so that the whole deciphered buffer, with its check value and
  // padding, can be wiped and freed before returning.
  if (content_length) std::memcpy(content, plain + kCheckSize, static_cast<size_t>(content_length));
  release();
  *out = content;
  if (out_length) *out_length = content_length;
  return 0;
}
