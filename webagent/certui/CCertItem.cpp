/*
 * Owned, wiped records for bytes and texts, certificate entries that are filled and checked, the
 * crypto core's profile text, and values read out of DN texts. DataBuffer always keeps one zero
 * byte past its length and wipes that byte too, while CertKeyText wipes each part's copy with its
 * terminator. WriteContextFile builds its text with ProfileText and hands it, with the name and
 * extension, to certui::WriteProfileFile. GetNameFromDN and GetOrgFromDN share ValueOf, which
 * searches a lowered copy whose positions match the DN and then cuts the value from the DN itself.
 */
#include "CCertItem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <utility>

#include "Cp949.h"
#include "SecureWipe.h"
#include "WinPath.h"
#include "internal/PrivateProfile.h"

// ---- DataBuffer ----

DataBuffer& DataBuffer::operator=(const DataBuffer& other) {
  if (this != &other) Assign(other.data(), other.length());
  return *this;
}

DataBuffer::DataBuffer(DataBuffer&& other) noexcept : bytes_(std::move(other.bytes_)), length_(other.length_) {
  other.length_ = 0;
}

DataBuffer& DataBuffer::operator=(DataBuffer&& other) noexcept {
  if (this != &other) {
    // Clear first so the old bytes are wiped; assigning bytes_ straight away would free them
    // unwiped.
    Clear();
    bytes_ = std::move(other.bytes_);
    length_ = other.length_;
    other.length_ = 0;
  }
  return *this;
}

bool DataBuffer::Allocate(size_t size) {
  Clear();
  // length_ is 32-bit; one byte more than size is allocated, so Allocate(3) gives four zero bytes
  // and length 3.
  if (size >= UINT32_MAX) return false;
  bytes_.reset(new (std::nothrow) unsigned char[size + 1]());
  if (!bytes_) return false;
  length_ = static_cast<uint32_t>(size);
  return true;
}

bool DataBuffer::Assign(const void* bytes, size_t size) {
  if (size >= UINT32_MAX || (!bytes && size != 0)) {
    Clear();
    return false;
  }
  // The source may be our own bytes: copy before letting them go.
  std::unique_ptr<unsigned char[]> fresh(new (std::nothrow) unsigned char[size + 1]());
  if (!fresh) {
    Clear();
    return false;
  }
  // A null source with size 0 copies nothing and leaves a one-byte buffer holding only the
  // terminator.
  if (size) std::memcpy(fresh.get(), bytes, size);
  Clear();
  bytes_ = std::move(fresh);
  length_ = static_cast<uint32_t>(size);
  return true;
}

void DataBuffer::Clear() {
  // length_ + 1 matches the size + 1 allocation, so the terminator is wiped as well.
  if (bytes_) SecureWipe(bytes_.get(), length_ + size_t{1});
  bytes_.reset();
  length_ = 0;
}

// ---- CertKeyText ----

bool CertKeyText::Set(Part part, const char* text) {
  // sizes_ counts the terminator, so the whole copy is wiped before the part is emptied.
  if (parts_[part]) SecureWipe(parts_[part].get(), sizes_[part]);
  parts_[part].reset();
  sizes_[part] = 0;
  if (!text) return true;
  const size_t n = std::strlen(text) + 1;
  parts_[part].reset(new (std::nothrow) char[n]);
  // When allocation fails the part stays empty, because the old text is already gone.
  if (!parts_[part]) return false;
  std::memcpy(parts_[part].get(), text, n);
  sizes_[part] = n;
  return true;
}

void CertKeyText::Clear() {
  for (int p = 0; p < 4; ++p) Set(static_cast<Part>(p), nullptr);
}

// ---- fields ----

void CopyFieldBytes(char* field, size_t size, const char* text) {
  const std::string_view src = text ? text : "";
  // Room for size - 1 bytes keeps a terminator; a 5-byte text in a 64-byte field copies 5 bytes
  // and zeroes 59, and a null text zeroes the whole field.
  const size_t n = cp949::CutOnCharBoundary(src, size - 1);
  std::memcpy(field, src.data(), n);
  std::memset(field + n, 0, size - n);
}

// ---- CCertItem ----

void CCertItem::Reset() {
  for (auto& s : certLocation) s.clear();
  for (auto& s : keyLocation) s.clear();
  // The literal sizes match the header's arrays; caPathLocation, certText and policies are left as
  // they are.
  for (char* f : {subjectDN, issuerDN}) std::memset(f, 0, 256);
  for (char* f : {serialNumber, validFrom, validTo}) std::memset(f, 0, 64);
  std::memset(validity, 0, sizeof validity);
  std::memset(subjectAltName, 0, sizeof subjectAltName);
  std::memset(storageType, 0, sizeof storageType);
  filled = 0;
}

int CCertItem::IsValidAt(std::time_t when) const {
  std::tm local{};
  // If the time cannot be converted, the entry counts as not valid.
  if (!localtime_r(&when, &local)) return 0;
  char now[32];
  // strcmp orders the texts as times only when they share this zero-padded layout; an empty
  // validTo makes every time compare above it, so an unfilled entry gives 0.
  if (std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", &local) == 0) return 0;
  // The texts compare as the core writes them, digit by digit.
  return std::strcmp(now, validFrom) >= 0 && std::strcmp(now, validTo) <= 0 ? 1 : 0;
}

int CCertItem::GetStorageCode() const {
  static const struct {
    const char* name;
    int code;
  } kCodes[] = {{"SMART_CARD", 1}, {"DISKETTE", 2}, {"HARD_DISK", 3}, {"USB_TOKEN", 4},
                {"REGISTRY", 5},   {"MSCAPI", 6},   {"SECURE_KEY", 7}};
  // The match is exact and case-sensitive; an empty or unknown storageType gives 0.
  for (const auto& c : kCodes)
    if (std::strcmp(storageType, c.name) == 0) return c.code;
  return 0;
}

int CCertItem::GetCAFlag() const {
  static const struct {
    const char* org;
    int flag;
  } kCas[] = {{"yessignCA", 32},    {"SignKorea CA", 64}, {"signGATE CA", 128}, {"NCASign CA", 256},
              {"CrossCertCA", 512}, {"TradeSignCA", 1024}, {"KISA", 8}};
  std::string org;
  // A DN with no "o=" gives 1, the same as an unknown CA.
  if (GetOrgFromDN(issuerDN, org) != 0) return 1;
  for (const auto& c : kCas)
    if (org == c.org) return c.flag;
  return 1;
}

std::string ProfileText(const CCertItem* item, int kind, int flags) {
  const bool signing = kind == kProfileSign || kind == kProfileSignAndEnvelop;
  std::string t;
  // Only the signing kinds with an entry get the [BASIC] section.
  if (signing && item) {
    t += "[BASIC]\n";
    t += std::string("signerDN=") + item->subjectDN + "\n";
    t += "signAlg=RSA\nhashAlg=SHA1\nuseType=ROVad30\n\n";
  }
  t += "[Context]\n";
  // Kind -1, the option profile, takes the signature line as the signing kinds do.
  t += (signing || kind < 0) ? "SignatureAlg=SIGNALGID_SHA1WithRSA\n" : "EncryptionAlg=ENCALGID_SEED\n";
  t += std::string("StorageType=") + (item ? item->storageType : "HARD_DISK") + "\n";
  t += "ICCardPort=1\nCertSearch=LOCAL_FIRST\nCertPathInc=IN_CERT_ONLY\n";
  t += std::string("PathValidationOp=") + ((flags & kProfileValidation) ? "VALIDATION_ON" : "VALIDATION_OFF") + "\n";
  t += std::string("CrlCheckOption=") + ((flags & kProfileCrlCheck) ? "CRL_CHECK" : "NO_CRL_CHECK") + "\n";
  t += std::string("CertValidTimeChkFlag=") + ((flags & kProfileTimeCheck) ? "TIME_CHECK" : "NO_TIME_CHECK") + "\n";
  // Without an entry the text ends after the context lines, with no key or path lines.
  if (!item) return t;
  // Develop uses index 1, the key-management locations; any kind other than 0 to 3 adds no lines
  // here.
  if (signing) {
    t += "SignPrivKeyPath=" + item->keyLocation[0] + "\n";
    t += "SignCertFilePath=" + item->certLocation[0] + "\n";
  } else if (kind == kProfileDevelop) {
    t += "KMPrivKeyPath=" + item->keyLocation[1] + "\n";
    t += "KMCertFilePath=" + item->certLocation[1] + "\n";
  } else if (kind == kProfileEnvelop) {
    t += std::string("RecipientDN=") + item->subjectDN + "\n";
    t += "RecipientCertFilePath=" + item->certLocation[1] + "\n";
  }
  return t;
}

namespace {

// A folder we made for ourselves and nobody else can write into or swap.
bool PrivateFolder(const std::string& host) {
  // lstat sees a symbolic link as itself, so S_ISDIR rejects a link even when it points to a
  // folder.
  struct stat st{};
  if (lstat(host.c_str(), &st) != 0) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
    // EEXIST is accepted in case another process made the folder after the first lstat; the second
    // lstat then checks it.
    if (mkdir(host.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (lstat(host.c_str(), &st) != 0) return false;
  }
  // An existing folder with mode 0775 or another owner fails here, and ProfileFolder then returns
  // an empty text.
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

}  // namespace

std::string ProfileFolder() {
  const std::string folder = winpath::FolderPath(winpath::Folder::kLocalAppData) + "\\NVL\\Profile";
  const std::string host = winpath::ToHost(folder);
  // The Windows form is returned, not the host path that was checked.
  if (host.empty() || !PrivateFolder(host)) return {};
  return folder;
}

int CCertItem::WriteContextFile(int kind, int flags, const char* profileName) const {
  if (kind < kProfileSign || kind > kProfileSignAndEnvelop) return -1;
  std::string name = profileName ? profileName : "";
  // The cut counts bytes and never splits a two-byte character.
  name.resize(cp949::CutOnCharBoundary(name, 259));
  if (name.empty()) name = "_qxweb";
  const bool signing = kind == kProfileSign || kind == kProfileSignAndEnvelop;
  return certui::WriteProfileFile(name, signing ? ".spf" : ".epf", ProfileText(this, kind, flags));
}

// ---- DN texts ----

namespace {

// The DN with the ASCII letters of single-byte characters lowered, so that
// positions match the DN's own.
std::string LowerKeepingPositions(std::string_view dn) {
  std::string out(dn);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<uint8_t>(out[i]);
    // The trail byte of a two-byte character is skipped so it is never lowered as if it were a
    // letter.
    if (cp949::IsLeadByte(b) && i + 1 < out.size()) {
      ++i;
      continue;
    }
    if (b >= 'A' && b <= 'Z') out[i] = static_cast<char>(b + 32);
  }
  return out;
}

// The first place of `key` that starts on a character boundary.
size_t FindKey(std::string_view lowered, std::string_view key) {
  for (size_t i = 0; i < lowered.size();) {
    if (lowered.compare(i, key.size(), key) == 0) return i;
    // Stepping two bytes over a two-byte character means a match never starts on a trail byte.
    i += cp949::IsLeadByte(static_cast<uint8_t>(lowered[i])) && i + 1 < lowered.size() ? 2 : 1;
  }
  return std::string_view::npos;
}

int ValueOf(const char* dn, std::initializer_list<std::string_view> keys, std::string& out) {
  if (!dn) return -1;
  const std::string_view text(dn);
  const std::string lowered = LowerKeepingPositions(text);
  // Keys are tried in list order, so "o=Org,cn=Name" gives "Name" even though "o=" comes first in
  // the DN.
  for (std::string_view key : keys) {
    const size_t at = FindKey(lowered, key);
    if (at == std::string_view::npos) continue;
    std::string_view rest = text.substr(at + key.size());
    // With no closing quote, the value runs to the end of the DN.
    if (!rest.empty() && rest.front() == '"') {
      rest.remove_prefix(1);
      out.assign(rest.substr(0, rest.find('"')));
    } else {
      // Unquoted, "cn=Hong,o=X" gives "Hong", and with no comma the value runs to the end.
      const size_t comma = FindKey(rest, ",");
      out.assign(rest.substr(0, comma));
    }
    return 0;
  }
  // On -1, out is left untouched.
  return -1;
}

}  // namespace

int GetNameFromDN(const char* dn, std::string& out) { return ValueOf(dn, {"cn=", "ou=", "o="}, out); }
int GetOrgFromDN(const char* dn, std::string& out) { return ValueOf(dn, {"o="}, out); }

void FreeCertKeyBlob(CertKeyBlob* blob) {
  if (!blob) return;
  const std::pair<const unsigned char*, uint32_t> parts[] = {
      {blob->signCert, blob->signCertLength}, {blob->signKey, blob->signKeyLength},
      {blob->kmCert, blob->kmCertLength},     {blob->kmKey, blob->kmKeyLength},
      {blob->caPathData, blob->caPathLength}, {blob->extraData, blob->extraLength}};
  // Null parts are skipped, and the blob is then reset to its defaults, so a second call frees
  // nothing.
  for (const auto& [bytes, length] : parts) {
    if (!bytes) continue;
    SecureWipe(const_cast<unsigned char*>(bytes), length);
    std::free(const_cast<unsigned char*>(bytes));
  }
  *blob = CertKeyBlob{};
}
