/*
 * Keeps one sealed key and its certificate for each of two kinds, 0 and 1, in a single data file
 * under the machine root, guarded by a PIN. The PIN and the file's salt go through PBKDF2-SHA256
 * to give 64 bytes. The first half is compared with the stored check value, and the second half is
 * the AES-256-GCM key that seals each kind's key. Each exported call loads the file, checks the
 * PIN where needed, works on the parts and writes the whole file back. Every result passes through
 * Result, so a per-thread last error follows it. Buffers handed out carry a size prefix and are
 * released with FreeSecureKeyKICA.
 */
#include "securekey_kica.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HostFile.h"
#include "SecureWipe.h"
#include "WinPath.h"
#include "securekey_kica_file.h"

namespace {

using kica::Bytes;
using kica::KeyFile;

// The round count goes into every check value, so changing it makes every existing file reject its
// correct PIN.
constexpr int kPbkdf2Rounds = 10000;

// Thread-local, so each thread's GetErrNumSecureKeyKICA reports that thread's last exported call,
// successes included.
thread_local int t_last_error = 0;

int Result(int code) {
  t_last_error = code;
  return code;
}

std::string DataFile() {
  // An error in the machine root gives an empty path, which Load and Store report as KICA_ERR_IO.
  if (!winpath::RootError().empty()) return {};
  return winpath::Root() + "/securekey_kica/securekey.dat";
}

// The check value (first half) and the sealing key (second half) drawn
// from a PIN.
struct Derived {
  unsigned char bytes[64];
  // The destructor wipes both halves, so early returns also leave no derived key behind.
  ~Derived() { SecureWipe(bytes, sizeof bytes); }
  const unsigned char* check() const { return bytes; }
  const unsigned char* key() const { return bytes + 32; }
};

bool Derive(const char* pin, const Bytes& salt, Derived* out) {
  // The PIN must be NUL-terminated; all 64 derived bytes are filled in one call.
  return PKCS5_PBKDF2_HMAC(pin, static_cast<int>(std::strlen(pin)), salt.data(), static_cast<int>(salt.size()),
                           kPbkdf2Rounds, EVP_sha256(), sizeof out->bytes, out->bytes) == 1;
}

// AES-256-GCM over a key, bound to its kind by the additional data.
bool Seal(const Derived& d, int kind, const unsigned char* plain, int length, KeyFile::Part* part) {
  // A fresh random 12-byte IV is drawn for each seal; GCM adds no padding, so the sealed key is as
  // long as the plain one.
  part->iv.assign(12, 0);
  part->tag.assign(16, 0);
  part->sealedKey.assign(static_cast<size_t>(length), 0);
  if (RAND_bytes(part->iv.data(), 12) != 1) return false;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // The additional data is the single character '0' + kind, e.g. '1' for kind 1, so a part copied
  // into the other kind's slot fails to open.
  const unsigned char aad = static_cast<unsigned char>('0' + kind);
  int n = 0, f = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, d.key(), part->iv.data()) == 1 &&
            EVP_EncryptUpdate(ctx, nullptr, &n, &aad, 1) == 1 &&
            EVP_EncryptUpdate(ctx, part->sealedKey.data(), &n, plain, length) == 1 &&
            EVP_EncryptFinal_ex(ctx, part->sealedKey.data() + n, &f) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, part->tag.data()) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

bool Open(const Derived& d, int kind, const KeyFile::Part& part, Bytes* plain) {
  plain->assign(part.sealedKey.size(), 0);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const unsigned char aad = static_cast<unsigned char>('0' + kind);
  int n = 0, f = 0;
  // The IV and tag lengths are checked before use, and the tag is set before the final step, which
  // fails on any altered byte.
  bool ok = ctx && part.iv.size() == 12 && part.tag.size() == 16 &&
            EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, d.key(), part.iv.data()) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &n, &aad, 1) == 1 &&
            EVP_DecryptUpdate(ctx, plain->data(), &n, part.sealedKey.data(), static_cast<int>(part.sealedKey.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<unsigned char*>(part.tag.data())) == 1 &&
            EVP_DecryptFinal_ex(ctx, plain->data() + n, &f) == 1;
  EVP_CIPHER_CTX_free(ctx);
  // On failure the output is wiped, so no partly decrypted key is returned.
  if (!ok) SecureWipe(plain->data(), plain->size());
  return ok;
}

// Reads the key; a missing file is an empty key with no PIN yet.
int Load(KeyFile* file, bool* exists) {
  const std::string path = DataFile();
  if (path.empty()) return KICA_ERR_IO;
  std::string text;
  const hostfile::ReadStatus st = hostfile::ReadRegularFile(path, text, kica::kMaxFileSize);
  if (st == hostfile::ReadStatus::kNotFound) {
    *exists = false;
    return KICA_OK;
  }
  // An oversized file counts as damaged data; every other read failure counts as I/O.
  if (st != hostfile::ReadStatus::kOk) return st == hostfile::ReadStatus::kTooLarge ? KICA_ERR_DATA : KICA_ERR_IO;
  *exists = true;
  return kica::ParseKeyFile(text, file) ? KICA_OK : KICA_ERR_DATA;
}

int Store(const KeyFile& file) {
  const std::string path = DataFile();
  if (path.empty()) return KICA_ERR_IO;
  std::error_code ec;
  // A failure to create the folder is ignored here; ReplaceFile then fails and gives KICA_ERR_IO.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const std::string text = kica::FormatKeyFile(file);
  return hostfile::ReplaceFile(path, text) == hostfile::WriteStatus::kOk ? KICA_OK : KICA_ERR_IO;
}

// Checks the PIN against a loaded key; gives the derived keys.
int CheckPin(const KeyFile& file, const char* pin, Derived* d) {
  if (!Derive(pin, file.salt, d)) return KICA_ERR_CRYPTO;
  // A check value that is not 32 bytes is a wrong PIN; CRYPTO_memcmp compares in constant time.
  if (file.check.size() != 32 || CRYPTO_memcmp(d->check(), file.check.data(), 32) != 0) return KICA_ERR_PIN;
  return KICA_OK;
}

unsigned char* Hand(const Bytes& bytes) {
  // One extra byte is allocated and set to NUL after the data.
  auto* p = static_cast<unsigned char*>(std::malloc(bytes.size() + 1));
  if (!p) return nullptr;
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  p[bytes.size()] = 0;
  return p;
}

// Buffers handed out carry their length in front, so the release can wipe
// them whole.
unsigned char* HandOut(const Bytes& bytes) {
  // E.g. a 100-byte key with an 8-byte size_t becomes 108 framed bytes, plus the NUL, and the
  // caller gets a pointer 8 bytes in.
  Bytes framed(sizeof(size_t) + bytes.size());
  const size_t n = bytes.size();
  std::memcpy(framed.data(), &n, sizeof n);
  if (n) std::memcpy(framed.data() + sizeof n, bytes.data(), n);
  unsigned char* p = Hand(framed);
  SecureWipe(framed.data(), framed.size());
  return p ? p + sizeof(size_t) : nullptr;
}

bool ValidKind(int kind) { return kind == 0 || kind == 1; }

}  // namespace

extern "C" {

int SetErrorKICA(int code) { return Result(code); }

int GetEncKeyAndCertFromSecureKeyKICA(const char* pin, unsigned char** key, int* keyLength, unsigned char** cert,
                                      int* certLength, int kind) {
  // The outputs are cleared first, so a missing file or an absent part answers KICA_OK with null
  // buffers and zero lengths.
  if (!pin || !key || !keyLength || !cert || !certLength || !ValidKind(kind)) return Result(KICA_ERR_ARGUMENT);
  *key = *cert = nullptr;
  *keyLength = *certLength = 0;
  KeyFile file;
  bool exists = false;
  int rc = Load(&file, &exists);
  if (rc != KICA_OK) return Result(rc);
  if (!exists) return Result(KICA_OK);
  Derived d;
  if ((rc = CheckPin(file, pin, &d)) != KICA_OK) return Result(rc);
  const KeyFile::Part& part = file.parts[kind];
  if (!part.present) return Result(KICA_OK);
  Bytes plain;
  // A failed open, such as a tag mismatch, is reported as damaged data.
  if (!Open(d, kind, part, &plain)) return Result(KICA_ERR_DATA);
  *key = HandOut(plain);
  *cert = HandOut(part.cert);
  SecureWipe(plain.data(), plain.size());
  // When either hand-out fails, both are released so the caller gets all or nothing.
  if (!*key || !*cert) {
    FreeSecureKeyKICA(*key);
    FreeSecureKeyKICA(*cert);
    *key = *cert = nullptr;
    return Result(KICA_ERR_IO);
  }
  *keyLength = static_cast<int>(part.sealedKey.size());
  *certLength = static_cast<int>(part.cert.size());
  return Result(KICA_OK);
}

int PutEncKeyAndCertFromSecureKeyKICA(const char* pin, const unsigned char* key, int keyLength,
                                      const unsigned char* cert, int certLength, int kind) {
  // An empty PIN is refused here, so a fresh file never takes one; both sizes are capped at
  // KICA_PART_MAX.
  if (!pin || !*pin || !key || !cert || keyLength <= 0 || certLength <= 0 || keyLength > KICA_PART_MAX ||
      certLength > KICA_PART_MAX || !ValidKind(kind))
    return Result(KICA_ERR_ARGUMENT);
  KeyFile file;
  bool exists = false;
  int rc = Load(&file, &exists);
  if (rc != KICA_OK) return Result(rc);
  if (!exists) {
    // A fresh key takes the PIN of its first put.
    file.salt.assign(16, 0);
    if (RAND_bytes(file.salt.data(), 16) != 1) return Result(KICA_ERR_CRYPTO);
  }
  Derived d;
  if (!exists) {
    if (!Derive(pin, file.salt, &d)) return Result(KICA_ERR_CRYPTO);
    file.check.assign(d.check(), d.check() + 32);
  } else if ((rc = CheckPin(file, pin, &d)) != KICA_OK) {
    return Result(rc);
  }
  // Only this kind's part is replaced; the other part, the salt and the check value stay as they
  // were.
  KeyFile::Part& part = file.parts[kind];
  if (!Seal(d, kind, key, keyLength, &part)) return Result(KICA_ERR_CRYPTO);
  part.cert.assign(cert, cert + certLength);
  part.present = true;
  return Result(Store(file));
}

// No PIN is needed because certificates are stored unsealed.
int GetCertFromSecureKeyKICA(unsigned char** cert, int* certLength, int kind) {
  if (!cert || !certLength || !ValidKind(kind)) return Result(KICA_ERR_ARGUMENT);
  *cert = nullptr;
  *certLength = 0;
  KeyFile file;
  bool exists = false;
  const int rc = Load(&file, &exists);
  // A missing file or absent part gives rc, which is KICA_OK, with a null buffer.
  if (rc != KICA_OK || !exists || !file.parts[kind].present) return Result(rc);
  if (!(*cert = HandOut(file.parts[kind].cert))) return Result(KICA_ERR_IO);
  *certLength = static_cast<int>(file.parts[kind].cert.size());
  return Result(KICA_OK);
}

// buffer must come from HandOut: the size read 8 bytes before it tells how many bytes to wipe
// before freeing.
void FreeSecureKeyKICA(void* buffer) {
  if (!buffer) return;
  unsigned char* start = static_cast<unsigned char*>(buffer) - sizeof(size_t);
  size_t n = 0;
  std::memcpy(&n, start, sizeof n);
  SecureWipe(start, sizeof n + n);
  std::free(start);
}

int RemoveAllDataKICA(const char* pin) {
  if (!pin) return Result(KICA_ERR_ARGUMENT);
  KeyFile file;
  bool exists = false;
  int rc = Load(&file, &exists);
  if (rc != KICA_OK || !exists) return Result(rc);
  Derived d;
  if ((rc = CheckPin(file, pin, &d)) != KICA_OK) return Result(rc);
  // Both parts are emptied but the salt and check value are kept, so the PIN stays in force.
  file.parts[0] = file.parts[1] = KeyFile::Part();
  return Result(Store(file));
}

int GetErrNumSecureKeyKICA(void) { return t_last_error; }

const char* GetErrMsgSecureKeyKICA(int code) {
  switch (code) {
    case KICA_OK: return "no error";
    case KICA_ERR_ARGUMENT: return "invalid argument";
    case KICA_ERR_PIN: return "the PIN is wrong";
    case KICA_ERR_DATA: return "the secure key's data is damaged";
    case KICA_ERR_IO: return "the secure key cannot be read or written";
    case KICA_ERR_CRYPTO: return "the secure key's cipher failed";
    default: return "unknown error";
  }
}

// Reports the calling thread's last result; the argument is ignored.
const char* GetLastErrMsgSecureKeyKICA(int) { return GetErrMsgSecureKeyKICA(t_last_error); }

}  // extern "C"
