// The card reader over a folder of the machine: one folder per map, one
// file per card file, and the PIN record beside them.
#include "SKCommIC.h"

#include "HexDigits.h"
#include "HostFile.h"
#include "SecureWipe.h"
#include "WinPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// At most this many names per request; Begin refuses a seventeenth.
constexpr int kMaxNames = 16;
constexpr int kPbkdf2Rounds = 10000;
constexpr size_t kSaltSize = 16, kHashSize = 32;

// Kept per thread, so scard_GetLastErrorCode reports only the calling thread's last result.
thread_local int t_last_error = 0;

int Result(int code) {
  t_last_error = code;
  return code;
}

// Empty when the path layer reports an error; callers treat empty as no card, or scard_FormatCard
// treats it as an I/O failure.
std::string CardFolder() {
  if (!winpath::RootError().empty()) return {};
  return winpath::Root() + "/smartcard";
}

// 1 to 32 letters, digits or '_'; with no '/' or '.', a name cannot leave the card folder or end
// in the .put suffix of an aside file.
bool ValidName(const char* name) {
  if (!name) return false;
  const size_t n = std::strlen(name);
  if (n == 0 || n > 32) return false;
  for (size_t i = 0; i < n; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

struct PinRecord {
  uint8_t salt[kSaltSize];
  uint8_t hash[kHashSize];
  int left = 0;
  int max = 0;
};

// PBKDF2-HMAC-SHA256 over the PIN's bytes with 10000 rounds and 32 bytes out; false when OpenSSL
// reports a failure.
bool Hash(const char* pin, const uint8_t* salt, uint8_t* out) {
  return PKCS5_PBKDF2_HMAC(pin, static_cast<int>(std::strlen(pin)), salt, kSaltSize, kPbkdf2Rounds, EVP_sha256(),
                           kHashSize, out) == 1;
}

// Exactly two digits a byte: a sign, a blank or "0x" is no digit.
bool FromHex(const std::string& text, uint8_t* out, size_t size) {
  return text.size() == size * 2 && hexdigits::Decode(text.data(), size, out);
}

// The whole record file is replaced through hostfile::ReplaceFile, with salt and hash in
// lower-case hex.
bool SavePin(const std::string& card, const PinRecord& r) {
  const std::string text =
      "v1 " + hexdigits::LowerText(r.salt, kSaltSize) + " " + hexdigits::LowerText(r.hash, kHashSize) + " " +
      std::to_string(r.left) + " " + std::to_string(r.max) + "\n";
  return hostfile::ReplaceFile(card + "/pin", text) == hostfile::WriteStatus::kOk;
}

// Reads at most 512 bytes; the %32s and %64s widths fit the buffers, and FromHex then needs
// exactly 32 and 64 digits. The max count must be 1 to 15 and left 0 to max, the range
// scard_FormatCard accepts.
bool LoadPin(const std::string& card, PinRecord& r) {
  std::vector<uint8_t> bytes;
  if (hostfile::ReadRegularFile(card + "/pin", bytes, 512) != hostfile::ReadStatus::kOk) return false;
  char salt[2 * kSaltSize + 1] = {}, hash[2 * kHashSize + 1] = {};
  const std::string text(bytes.begin(), bytes.end());
  if (std::sscanf(text.c_str(), "v1 %32s %64s %d %d", salt, hash, &r.left, &r.max) != 4) return false;
  return FromHex(salt, r.salt, kSaltSize) && FromHex(hash, r.hash, kHashSize) && r.max >= 1 && r.max <= 15 &&
         r.left >= 0 && r.left <= r.max;
}

// 0 when the PIN opens the card; counts a wrong one down.
int CheckPin(const std::string& card, const char* pin) {
  PinRecord r;
  if (!LoadPin(card, r)) return SCARD_ERR_NO_CARD;
  // A locked card is reported before the PIN is looked at, so even a null PIN gets
  // SCARD_ERR_PIN_LOCKED.
  if (r.left == 0) return SCARD_ERR_PIN_LOCKED;
  if (!pin) return SCARD_ERR_REQUEST;
  uint8_t hash[kHashSize];
  if (!Hash(pin, r.salt, hash)) return SCARD_ERR_IO;
  const bool right = CRYPTO_memcmp(hash, r.hash, kHashSize) == 0;
  SecureWipe(hash, sizeof hash);
  // With max 3 and left 1, a wrong PIN saves left 0 and returns SCARD_ERR_PIN_LOCKED; a right PIN
  // when left is already at max writes nothing.
  const int left = right ? r.max : r.left - 1;
  if (left != r.left) {
    r.left = left;
    // If the new count cannot be saved, the call fails with SCARD_ERR_IO, even for the right PIN.
    if (!SavePin(card, r)) return SCARD_ERR_IO;
  }
  if (right) return 0;
  return r.left == 0 ? SCARD_ERR_PIN_LOCKED : SCARD_ERR_PIN;
}

// The card's folder when a card is in and the request is sound. A write
// names every file once: a second copy would take the first one's place.
int Begin(const ScardFileRequest* request, unsigned char** buffers, int32_t* lengths, bool writing,
          std::string& card, int& names) {
  // The request is checked before the card is touched, so a malformed request uses up no retry.
  if (!request || !buffers || !lengths || !ValidName(request->folder) || !request->names) return SCARD_ERR_REQUEST;
  names = 0;
  while (request->names[names]) {
    // names reaches kMaxNames only when a seventeenth non-null name follows, and that name is
    // refused.
    if (names == kMaxNames || !ValidName(request->names[names]) || !buffers[names]) return SCARD_ERR_REQUEST;
    for (int earlier = 0; writing && earlier < names; ++earlier)
      if (std::strcmp(request->names[earlier], request->names[names]) == 0) return SCARD_ERR_REQUEST;
    ++names;
  }
  card = CardFolder();
  // Only the PIN file's presence is checked here; CheckPin then reports an unreadable record as no
  // card.
  if (card.empty() || access((card + "/pin").c_str(), F_OK) != 0) return SCARD_ERR_NO_CARD;
  return CheckPin(card, request->pin);
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int scard_CheckCardExist(void) {
  const std::string card = CardFolder();
  PinRecord r;
  // A card counts as present only when its PIN record loads and passes LoadPin's checks.
  return Result(!card.empty() && LoadPin(card, r) ? 0 : SCARD_ERR_NO_CARD);
}

BUNDLE_EXPORT int scard_GetFile_Multi_Ex(const ScardFileRequest* request, unsigned char** buffers, int32_t* lengths) {
  std::string card;
  int names = 0;
  if (int rc = Begin(request, buffers, lengths, false, card, names)) return Result(rc);
  const std::string map = card + "/" + request->folder;
  int rc = 0;
  for (int i = 0; i < names; ++i) {
    std::vector<uint8_t> bytes;
    const hostfile::ReadStatus st = hostfile::ReadRegularFile(map + "/" + request->names[i], bytes, SCARD_FILE_MAX);
    // Any status other than ok or not found marks this file -1 and sets rc, but the loop goes on,
    // so rc ends as the code of the last file that failed.
    if (st != hostfile::ReadStatus::kOk && st != hostfile::ReadStatus::kNotFound) {
      lengths[i] = -1;
      rc = st == hostfile::ReadStatus::kTooLarge ? SCARD_ERR_FILE_SIZE : SCARD_ERR_IO;
      continue;
    }
    // A file never written reads as empty.
    if (!bytes.empty()) std::memcpy(buffers[i], bytes.data(), bytes.size());
    lengths[i] = static_cast<int32_t>(bytes.size());
    SecureWipe(bytes.data(), bytes.size());
  }
  return Result(rc);
}

BUNDLE_EXPORT int scard_PutFile_Multi_Ex(const ScardFileRequest* request, unsigned char** buffers, int32_t* lengths) {
  // Lengths are checked before Begin, so an oversized file gets SCARD_ERR_FILE_SIZE even with a
  // wrong PIN, and no retry is counted down.
  if (request && request->names && lengths) {
    for (int i = 0; i < kMaxNames && request->names[i]; ++i)
      if (lengths[i] < 0 || lengths[i] > SCARD_FILE_MAX) return Result(SCARD_ERR_FILE_SIZE);
  }
  std::string card;
  int names = 0;
  if (int rc = Begin(request, buffers, lengths, true, card, names)) return Result(rc);
  const std::string map = card + "/" + request->folder;
  // The map folder is made on the first write; an existing folder is accepted.
  if (mkdir(map.c_str(), 0700) != 0 && errno != EEXIST) return Result(SCARD_ERR_IO);
  // Every file is written aside first; only then do they all take their
  // places, so that a failed write leaves the card as it was.
  std::vector<std::string> written;
  bool ok = true;
  for (int i = 0; ok && i < names; ++i) {
    const std::string aside = map + "/" + request->names[i] + ".put";
    ok = hostfile::ReplaceFile(aside, std::string_view(reinterpret_cast<const char*>(buffers[i]),
                                                      static_cast<size_t>(lengths[i]))) == hostfile::WriteStatus::kOk;
    if (ok) written.push_back(aside);
  }
  // Runs only when every aside file was written, so written has one entry per name.
  for (int i = 0; ok && i < names; ++i)
    ok = rename(written[static_cast<size_t>(i)].c_str(), (map + "/" + request->names[i]).c_str()) == 0;
  // Removes aside files left by a failed write; after successful renames they are already gone,
  // and the failing unlink is ignored.
  for (const std::string& w : written) unlink(w.c_str());
  return Result(ok ? 0 : SCARD_ERR_IO);
}

BUNDLE_EXPORT int scard_Verify_Pin(const char* pin) {
  const std::string card = CardFolder();
  if (card.empty()) return Result(SCARD_ERR_NO_CARD);
  return Result(CheckPin(card, pin));
}

// Holds nothing to release; it only sets the last error to 0.
BUNDLE_EXPORT int scard_CleanUp(void) { return Result(0); }

BUNDLE_EXPORT int scard_GetLastErrorCode(void) { return t_last_error; }

BUNDLE_EXPORT int scard_FormatCard(const char* pin, int retries) {
  const std::string card = CardFolder();
  if (card.empty()) return Result(SCARD_ERR_IO);
  if (!pin || retries < 1 || retries > 15) return Result(SCARD_ERR_REQUEST);
  std::error_code ec;
  // Removes the whole card folder, every map included; a failure here is ignored, and the mkdir
  // below then fails.
  std::filesystem::remove_all(card, ec);
  if (mkdir(card.c_str(), 0700) != 0) return Result(SCARD_ERR_IO);
  PinRecord r;
  r.left = r.max = retries;
  // A fresh random salt for each format, so the same PIN gives a different hash on every card.
  if (RAND_bytes(r.salt, kSaltSize) != 1 || !Hash(pin, r.salt, r.hash)) return Result(SCARD_ERR_IO);
  return Result(SavePin(card, r) ? 0 : SCARD_ERR_IO);
}

}  // extern "C"
