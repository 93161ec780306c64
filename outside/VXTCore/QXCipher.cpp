// Digests, random bytes and the symmetric ciphers by algorithm number: with
// the configured IV, with an IV hashed from the key, and password-protected
// data files.
#include "internal/Core.h"

#include "Files.h"
#include "SealedFile.h"
#include "Symmetric.h"

#include <openssl/evp.h>

#include <climits>
#include <cstring>
#include <string_view>

using namespace vxtcore;

namespace {

int RequireInit() { return Initialised() ? 0 : Fail(QX_ERR_NOT_INITIALISED); }

struct CipherRow {
  int number;
  const char* name;
  size_t key_size;
  size_t iv_size;
};
// Algorithm 10 is SEED-CBC with a 16-byte key and IV, 0 is DES-CBC with an 8-byte key and IV;
// QXDecryptSK takes kCiphers[0] directly, so SEED must stay first.
constexpr CipherRow kCiphers[] = {{10, "SEED-CBC", 16, 16}, {0, "DES-CBC", 8, 8}};

// The row of an algorithm number whose cipher is available.
int FindCipher(int algorithm, const CipherRow*& row) {
  for (const CipherRow& r : kCiphers) {
    if (r.number != algorithm) continue;
    // A known number whose cipher pki::FetchCipher cannot supply fails with the cipher's name,
    // unlike an unknown number, which fails without one.
    if (!pki::FetchCipher(r.name)) return Fail(QX_ERR_ALGORITHM, r.name);
    row = &r;
    return 0;
  }
  return Fail(QX_ERR_ALGORITHM);
}

// The same for a caller's key, which must be of the cipher's length.
int FindCipher(int algorithm, int key_length, const CipherRow*& row) {
  if (int rc = FindCipher(algorithm, row)) return rc;
  // The key must be exactly the cipher's length: a 15- or 17-byte key for algorithm 10 fails with
  // QX_ERR_KEY_LENGTH, and the sign test keeps the cast from turning -1 into a huge size.
  if (key_length < 0 || static_cast<size_t>(key_length) != row->key_size) return Fail(QX_ERR_KEY_LENGTH);
  return 0;
}

// Where the IV of a keyed cipher comes from.
enum class IvSource {
  kConfigured,  // CipherIV of the configuration
  kKeyHash,     // the leading bytes of SHA-256 over the key: the two parties share the key only
};

int IvFor(IvSource source, const unsigned char* key, const CipherRow& row, pki::Bytes& iv) {
  if (source == IvSource::kConfigured) {
    // The configured IV is taken as it stands; Run checks that it is long enough.
    iv = CurrentSettings().cipher_iv;
    return 0;
  }
  // SHA-256 gives 32 bytes, of which Run uses only the first iv_size (16 for SEED, 8 for DES), so
  // both sides derive the same IV from the key alone.
  if (!pki::Digest("SHA256", key, row.key_size, iv)) return Fail(QX_ERR_ALGORITHM, "SHA256");
  return 0;
}

int Run(const CipherRow& row, bool encrypt, const unsigned char* key, const pki::Bytes& iv, const uint8_t* in,
        size_t size, pki::SecretBytes& out) {
  // Only the first iv_size bytes of iv are used, and row.key_size bytes are read from key; an IV
  // shorter than iv_size fails as a configuration error naming CipherIV.
  if (iv.size() < row.iv_size) return Fail(QX_ERR_CONFIG, "CipherIV");
  if (!pki::CbcCipher(row.name, encrypt, key, row.key_size, iv.data(), row.iv_size, in, size, out))
    return Fail(QX_ERR_CIPHER);
  return 0;
}

// Shared body of the four in-memory cipher calls: input is used raw except that decryption in form
// 1 first decodes it through TakeInput, and the result leaves in the requested form when
// encrypting and always raw when decrypting.
int CipherData(bool encrypt, IvSource iv_source, int algorithm, int form, const unsigned char* key, int key_length,
               const unsigned char* data, int length, unsigned char** out, int* out_length) {
  if (int rc = RequireInit()) return rc;
  // data may be null only when length is 0, which enciphers an empty message.
  if (!key || !out || !out_length || length < 0 || (!data && length != 0)) return Fail(QX_ERR_ARGUMENT);
  const CipherRow* row = nullptr;
  if (int rc = FindCipher(algorithm, key_length, row)) return rc;
  pki::Bytes input;
  if (!encrypt && form == 1) {
    if (int rc = TakeInput(1, data, length, input)) return rc;
  } else if (length > 0) {
    input.assign(data, data + length);
  }
  pki::Bytes iv;
  if (int rc = IvFor(iv_source, key, *row, iv)) return rc;
  pki::SecretBytes result;
  if (int rc = Run(*row, encrypt, key, iv, input.data(), input.size(), result)) return rc;
  // So a form 1 round trip is symmetric: encryption returns form 1 output through HandOutForm, and
  // decrypting that with form 1 returns the raw plaintext.
  if (encrypt) return HandOutForm(form, result.data(), result.size(), out, out_length);
  return HandOut(result.data(), result.size(), out, out_length);
}

// Enciphered files are sealed (SealedFile.h) under this magic, so that a
// wrong key fails instead of handing out other bytes.
constexpr std::string_view kSealedFileMagic = "QXSealedFile";

// Whole-file counterpart of CipherData that always uses the configured IV, never the key hash, and
// wraps the ciphertext with SealCbc under kSealedFileMagic.
int CipherFile(bool encrypt, int algorithm, int form, const unsigned char* key, int key_length, const char* in_path,
               const char* out_path) {
  if (int rc = RequireInit()) return rc;
  if (!key || !in_path || !*in_path || !out_path || !*out_path) return Fail(QX_ERR_ARGUMENT);
  const CipherRow* row = nullptr;
  if (int rc = FindCipher(algorithm, key_length, row)) return rc;
  pki::Bytes input;
  if (pki::ReadWholeFile(in_path, input) != pki::FileStatus::kOk) return Fail(QX_ERR_FILE_READ, in_path);
  // Form 1 files hold Base64 text of the sealed bytes, so they are decoded before opening.
  if (!encrypt && form == 1) {
    pki::Bytes decoded;
    if (int rc = TakeInput(1, input.data(), static_cast<int>(std::min<size_t>(input.size(), INT_MAX)), decoded))
      return rc;
    input.swap(decoded);
  }
  // The IV is read straight from the settings rather than through IvFor, so files have no key-hash
  // variant.
  const pki::Bytes iv = CurrentSettings().cipher_iv;
  if (iv.size() < row->iv_size) return Fail(QX_ERR_CONFIG, "CipherIV");
  pki::FileStatus written;
  if (encrypt) {
    pki::Bytes sealed;
    if (!pki::SealCbc(row->name, kSealedFileMagic, key, row->key_size, iv.data(), row->iv_size, input.data(),
                      input.size(), sealed))
      return Fail(QX_ERR_CIPHER);
    // Base64 is applied after sealing, matching the decode done before opening.
    if (form == 1) {
      const std::string text = base64::Encode(sealed.data(), sealed.size());
      sealed.assign(text.begin(), text.end());
    }
    written = pki::WriteWholeFile(out_path, sealed.data(), sealed.size());
  } else {
    pki::SecretBytes plain;
    // A wrong key and a changed file are the same failure to the caller.
    if (!pki::OpenSealedCbc(row->name, kSealedFileMagic, key, row->key_size, iv.data(), row->iv_size, input.data(),
                            input.size(), plain))
      return Fail(QX_ERR_CIPHER);
    written = pki::WriteWholeFile(out_path, plain.data(), plain.size());
  }
  // Covers a failed write in either branch.
  if (written != pki::FileStatus::kOk) return Fail(QX_ERR_FILE_WRITE, out_path);
  return 0;
}

// Data files: "Salted__", an 8-byte random salt, then the content in CBC
// with PKCS#7 padding under key and IV from PBKDF2-HMAC-SHA256 of the
// password and salt (10,000 rounds), which is what `openssl enc -pbkdf2
// -md sha256` reads and writes. Form 1 files are that as one line of Base64.
constexpr char kSaltMagic[] = "Salted__";
constexpr size_t kMagicSize = sizeof kSaltMagic - 1;
constexpr size_t kSaltSize = 8;
constexpr int kDataFileRounds = 10000;

// Fills key_iv with key_size + iv_size bytes from one PBKDF2 run: 32 for SEED (16 key bytes, then
// 16 IV bytes) and 16 for DES.
int DeriveKeyAndIv(const char* password, const uint8_t* salt, const CipherRow& row, pki::SecretBytes& key_iv) {
  key_iv.resize(row.key_size + row.iv_size);
  const size_t length = std::strlen(password);
  // PBKDF2 takes an int length, so a password longer than INT_MAX bytes fails as a cipher error.
  if (length > static_cast<size_t>(INT_MAX) ||
      PKCS5_PBKDF2_HMAC(password, static_cast<int>(length), salt, kSaltSize, kDataFileRounds, EVP_sha256(),
                        static_cast<int>(key_iv.size()), key_iv.data()) != 1)
    return Fail(QX_ERR_CIPHER);
  return 0;
}

// Takes a password instead of a key, so FindCipher is called without a key length.
int CipherDataFile(bool encrypt, int form, const char* password, const char* in_path, const char* out_path,
                   int algorithm) {
  if (int rc = RequireInit()) return rc;
  if (!password || !*password || !in_path || !*in_path || !out_path || !*out_path) return Fail(QX_ERR_ARGUMENT);
  const CipherRow* row = nullptr;
  if (int rc = FindCipher(algorithm, row)) return rc;
  pki::Bytes input;
  if (pki::ReadWholeFile(in_path, input) != pki::FileStatus::kOk) return Fail(QX_ERR_FILE_READ, in_path);

  pki::Bytes output;
  pki::SecretBytes key_iv, result;
  if (encrypt) {
    uint8_t salt[kSaltSize];
    // A fresh salt for each encryption gives a different key and IV each time, even for the same
    // password.
    if (!pki::RandomBytes(salt, sizeof salt)) return Fail(QX_ERR_ALGORITHM);
    if (int rc = DeriveKeyAndIv(password, salt, *row, key_iv)) return rc;
    // The IV is the tail of key_iv, after the key_size key bytes.
    const pki::Bytes iv(key_iv.data() + row->key_size, key_iv.data() + key_iv.size());
    if (int rc = Run(*row, true, key_iv.data(), iv, input.data(), input.size(), result)) return rc;
    // For example, 100 bytes under SEED pad to 112 bytes of ciphertext, so the file is 8 magic
    // bytes, 8 salt bytes and 112 bytes, 128 in all, before any Base64.
    output.assign(kSaltMagic, kSaltMagic + kMagicSize);
    output.insert(output.end(), salt, salt + kSaltSize);
    output.insert(output.end(), result.data(), result.data() + result.size());
    if (form == 1) {
      const std::string text = base64::Encode(output.data(), output.size());
      output.assign(text.begin(), text.end());
    }
  } else {
    if (form == 1) {
      pki::Bytes decoded;
      if (int rc = TakeInput(1, input.data(), static_cast<int>(std::min<size_t>(input.size(), INT_MAX)), decoded))
        return rc;
      input.swap(decoded);
    }
    // At least the 16 bytes of magic and salt must be present and the magic must match; a file of
    // exactly 16 bytes passes this check and gives Run an empty ciphertext.
    if (input.size() < kMagicSize + kSaltSize || std::memcmp(input.data(), kSaltMagic, kMagicSize) != 0)
      return Fail(QX_ERR_CIPHER, "not a data file");
    // The salt is bytes 8 to 15 of the decoded file.
    if (int rc = DeriveKeyAndIv(password, input.data() + kMagicSize, *row, key_iv)) return rc;
    const pki::Bytes iv(key_iv.data() + row->key_size, key_iv.data() + key_iv.size());
    const size_t head = kMagicSize + kSaltSize;
    if (int rc = Run(*row, false, key_iv.data(), iv, input.data() + head, input.size() - head, result)) return rc;
    // Decryption writes and returns here; encryption falls through to the shared write below.
    if (pki::WriteWholeFile(out_path, result.data(), result.size()) != pki::FileStatus::kOk)
      return Fail(QX_ERR_FILE_WRITE, out_path);
    return 0;
  }
  if (pki::WriteWholeFile(out_path, output.data(), output.size()) != pki::FileStatus::kOk)
    return Fail(QX_ERR_FILE_WRITE, out_path);
  return 0;
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int QXHash(int algorithm, int form, const unsigned char* data, int length, unsigned char** out,
                         int* outLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!out || !outLength || length < 0 || (!data && length != 0)) return Fail(QX_ERR_ARGUMENT);
    // DigestName maps the number to a digest name; an unknown number gives null and fails before
    // any hashing.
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
    // Only kind 0 is accepted, and count runs from 1 to 16,777,216 (1 << 24).
    if (kind != 0 || count <= 0 || count > (1 << 24) || !out) return Fail(QX_ERR_ARGUMENT);
    pki::SecretBytes bytes(static_cast<size_t>(count));
    if (!pki::RandomBytes(bytes.data(), bytes.size())) return Fail(QX_ERR_ALGORITHM);
    int n = 0;
    // The length that HandOutForm reports stays in n; the caller receives only the block.
    return HandOutForm(form, bytes.data(), bytes.size(), out, &n);
  });
}

BUNDLE_EXPORT int QXEncrypt(int algorithm, int form, const unsigned char* key, int keyLength,
                            const unsigned char* data, int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    return CipherData(true, IvSource::kConfigured, algorithm, form, key, keyLength, data, length, out, outLength);
  });
}

BUNDLE_EXPORT int QXDecrypt(int algorithm, int form, const unsigned char* key, int keyLength,
                            const unsigned char* data, int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    return CipherData(false, IvSource::kConfigured, algorithm, form, key, keyLength, data, length, out, outLength);
  });
}

BUNDLE_EXPORT int QXEncryptFile(int algorithm, int form, const unsigned char* key, int keyLength, const char* inPath,
                                const char* outPath) {
  return Guard([&] { return CipherFile(true, algorithm, form, key, keyLength, inPath, outPath); });
}

BUNDLE_EXPORT int QXDecryptFile(int algorithm, int form, const unsigned char* key, int keyLength, const char* inPath,
                                const char* outPath) {
  return Guard([&] { return CipherFile(false, algorithm, form, key, keyLength, inPath, outPath); });
}

BUNDLE_EXPORT int QXEncryptHashedIV(int algorithm, int form, const unsigned char* key, int keyLength,
                                    const unsigned char* data, int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    return CipherData(true, IvSource::kKeyHash, algorithm, form, key, keyLength, data, length, out, outLength);
  });
}

BUNDLE_EXPORT int QXDecryptHashedIV(int algorithm, int form, const unsigned char* key, int keyLength,
                                    const unsigned char* data, int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    return CipherData(false, IvSource::kKeyHash, algorithm, form, key, keyLength, data, length, out, outLength);
  });
}

BUNDLE_EXPORT int QXEncryptDataFile(const char* password, int form, const char* inPath, const char* outPath,
                                    int algorithm, int reserved) {
  return Guard([&] {
    // reserved must be 0; note that here password comes before form, while QXDecryptDataFile takes
    // form first.
    if (reserved != 0) return Fail(QX_ERR_ARGUMENT);
    return CipherDataFile(true, form, password, inPath, outPath, algorithm);
  });
}

BUNDLE_EXPORT int QXDecryptDataFile(int form, const char* password, const char* inPath, const char* outPath,
                                    int algorithm) {
  return Guard([&] { return CipherDataFile(false, form, password, inPath, outPath, algorithm); });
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
    // Before QXInit, DefaultSettings supplies the shared key and IV; after it, the current
    // settings do.
    const Settings s = Initialised() ? CurrentSettings() : DefaultSettings();
    // Index 0 is SEED-CBC, the only algorithm (10) allowed above.
    const CipherRow& row = kCiphers[0];
    pki::SecretBytes plain;
    // Run reads 16 bytes (row.key_size) of shared_key, and a shared_key_iv shorter than 16 bytes
    // fails as a CipherIV configuration error.
    if (int rc = Run(row, false, s.shared_key.data(), s.shared_key_iv, input.data(), input.size(), plain)) return rc;
    return HandOut(plain.data(), plain.size(), out, outLength);
  });
}

BUNDLE_EXPORT int QXMaskSessionKey(const unsigned char* in, int length, unsigned char* out) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!in || !out || length != 16) return Fail(QX_ERR_ARGUMENT);
    const Settings s = CurrentSettings();
    // XOR with the 16-byte mask from the settings: applying the call to its own output restores
    // the input, and because each byte is read before it is written, in and out may be the same
    // buffer.
    for (size_t i = 0; i < 16; ++i) out[i] = in[i] ^ s.session_key_mask[i];
    return 0;
  });
}

}  // extern "C"
