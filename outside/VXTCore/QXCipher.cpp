// Digests, random bytes and the symmetric ciphers by algorithm number.
#include "internal/Core.h"

#include "Files.h"
#include "Symmetric.h"

#include <climits>
#include <cstring>

using namespace vxtcore;

namespace {

int RequireInit() { return Initialised() ? 0 : Fail(QX_ERR_NOT_INITIALISED); }

struct CipherRow {
  int number;
  const char* name;
  size_t key_size;
  size_t iv_size;
};
constexpr CipherRow kCiphers[] = {{10, "SEED-CBC", 16, 16}, {0, "DES-CBC", 8, 8}};

int FindCipher(int algorithm, int key_length, const CipherRow*& row) {
  for (const CipherRow& r : kCiphers) {
    if (r.number != algorithm) continue;
    if (key_length < 0 || static_cast<size_t>(key_length) != r.key_size) return Fail(QX_ERR_KEY_LENGTH);
    if (!pki::FetchCipher(r.name)) return Fail(QX_ERR_ALGORITHM, r.name);
    row = &r;
    return 0;
  }
  return Fail(QX_ERR_ALGORITHM);
}

int Run(const CipherRow& row, bool encrypt, const unsigned char* key, const pki::Bytes& iv, const uint8_t* in,
        size_t size, pki::SecretBytes& out) {
  if (iv.size() < row.iv_size) return Fail(QX_ERR_CONFIG, "CipherIV");
  if (!pki::CbcCipher(row.name, encrypt, key, row.key_size, iv.data(), row.iv_size, in, size, out))
    return Fail(QX_ERR_CIPHER);
  return 0;
}

int CipherData(bool encrypt, int algorithm, int form, const unsigned char* key, int key_length,
               const unsigned char* data, int length, unsigned char** out, int* out_length) {
  if (int rc = RequireInit()) return rc;
  if (!key || !out || !out_length || length < 0 || (!data && length != 0)) return Fail(QX_ERR_ARGUMENT);
  const CipherRow* row = nullptr;
  if (int rc = FindCipher(algorithm, key_length, row)) return rc;
  pki::Bytes input;
  if (!encrypt && form == 1) {
    if (int rc = TakeInput(1, data, length, input)) return rc;
  } else if (length > 0) {
    input.assign(data, data + length);
  }
  pki::SecretBytes result;
  if (int rc = Run(*row, encrypt, key, CurrentSettings().cipher_iv, input.data(), input.size(), result)) return rc;
  if (encrypt) return HandOutForm(form, result.data(), result.size(), out, out_length);
  return HandOut(result.data(), result.size(), out, out_length);
}

int CipherFile(bool encrypt, int algorithm, int form, const unsigned char* key, int key_length, const char* in_path,
               const char* out_path) {
  if (int rc = RequireInit()) return rc;
  if (!key || !in_path || !*in_path || !out_path || !*out_path) return Fail(QX_ERR_ARGUMENT);
  const CipherRow* row = nullptr;
  if (int rc = FindCipher(algorithm, key_length, row)) return rc;
  pki::Bytes input;
  if (pki::ReadWholeFile(in_path, input) != pki::FileStatus::kOk) return Fail(QX_ERR_FILE_READ, in_path);
  if (!encrypt && form == 1) {
    pki::Bytes decoded;
    if (int rc = TakeInput(1, input.data(), static_cast<int>(std::min<size_t>(input.size(), INT_MAX)), decoded))
      return rc;
    input.swap(decoded);
  }
  pki::SecretBytes result;
  if (int rc = Run(*row, encrypt, key, CurrentSettings().cipher_iv, input.data(), input.size(), result)) return rc;
  pki::FileStatus written;
  if (encrypt && form == 1) {
    const std::string text = Base64Encode(result.data(), result.size());
    written = pki::WriteWholeFile(out_path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  } else {
    written = pki::WriteWholeFile(out_path, result.data(), result.size());
  }
  if (written != pki::FileStatus::kOk) return Fail(QX_ERR_FILE_WRITE, out_path);
  return 0;
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int QXHash(int algorithm, int form, const unsigned char* data, int length, unsigned char** out,
                         int* outLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!out || !outLength || length < 0 || (!data && length != 0)) return Fail(QX_ERR_ARGUMENT);
    const char* name = DigestName(algorithm);
    if (!name) return Fail(QX_ERR_ALGORITHM);
    pki::Bytes digest;
    if (!pki::Digest(name, data, static_cast<size_t>(length), digest)) return Fail(QX_ERR_ALGORITHM, name);
    return HandOutForm(form, digest.data(), digest.size(), out, outLength);
  });
}

BUNDLE_EXPORT int QXRandom(int kind, int form, int count, unsigned char** out) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (kind != 0 || count <= 0 || count > (1 << 24) || !out) return Fail(QX_ERR_ARGUMENT);
    pki::SecretBytes bytes(static_cast<size_t>(count));
    if (!pki::RandomBytes(bytes.data(), bytes.size())) return Fail(QX_ERR_ALGORITHM);
    int n = 0;
    return HandOutForm(form, bytes.data(), bytes.size(), out, &n);
  });
}

BUNDLE_EXPORT int QXEncrypt(int algorithm, int form, const unsigned char* key, int keyLength,
                            const unsigned char* data, int length, unsigned char** out, int* outLength) {
  return Guard([&] { return CipherData(true, algorithm, form, key, keyLength, data, length, out, outLength); });
}

BUNDLE_EXPORT int QXDecrypt(int algorithm, int form, const unsigned char* key, int keyLength,
                            const unsigned char* data, int length, unsigned char** out, int* outLength) {
  return Guard([&] { return CipherData(false, algorithm, form, key, keyLength, data, length, out, outLength); });
}

BUNDLE_EXPORT int QXEncryptFile(int algorithm, int form, const unsigned char* key, int keyLength, const char* inPath,
                                const char* outPath) {
  return Guard([&] { return CipherFile(true, algorithm, form, key, keyLength, inPath, outPath); });
}

BUNDLE_EXPORT int QXDecryptFile(int algorithm, int form, const unsigned char* key, int keyLength, const char* inPath,
                                const char* outPath) {
  return Guard([&] { return CipherFile(false, algorithm, form, key, keyLength, inPath, outPath); });
}

BUNDLE_EXPORT int QXDecryptSK(int algorithm, int form, const unsigned char* data, int length, unsigned char** out,
                              int* outLength) {
  return Guard([&] {
    // Profile readers open enciphered passwords before anyone initialises the
    // core: until QXInit, the built-in shared key serves.
    if (algorithm != 10) return Fail(QX_ERR_ALGORITHM);
    if (!out || !outLength) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes input;
    if (int rc = TakeInput(form, data, length, input)) return rc;
    const Settings s = Initialised() ? CurrentSettings() : DefaultSettings();
    const CipherRow& row = kCiphers[0];
    pki::SecretBytes plain;
    if (int rc = Run(row, false, s.shared_key.data(), s.shared_key_iv, input.data(), input.size(), plain)) return rc;
    return HandOut(plain.data(), plain.size(), out, outLength);
  });
}

BUNDLE_EXPORT int QXMaskSessionKey(const unsigned char* in, int length, unsigned char* out) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!in || !out || length != 16) return Fail(QX_ERR_ARGUMENT);
    const Settings s = CurrentSettings();
    for (size_t i = 0; i < 16; ++i) out[i] = in[i] ^ s.session_key_mask[i];
    return 0;
  });
}

}  // extern "C"
