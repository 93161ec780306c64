/*
 * Fills and queries one certificate context: LoadFromFile and SetCertificate pass certificate
 * bytes to the core's QXGetCertFullInfoFromCert, which writes certInfo, while the paths map
 * records the certificate and key files found by the NPKI and GPKI file names. mediaCode then
 * decides where GetPrivateKey and HasPrivateKey look: the key file for file contexts, the stored
 * blob for direct bytes, the token for token contexts. Copies are deep: CopyFrom rereads the key,
 * decodes the bytes again and takes new PKCS#11 references, which Clear gives back. Core entry
 * points are looked up on each call through CORE_ENTRY, and a missing one makes the call fail.
 */
#include "CCertContext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "AsciiText.h"
#include "CVXTCryptSvc.h"
#include "CaMask.h"
#include "CertpickPaths.h"
#include "DnReaders.h"
#include "FileBlob.h"
#include "HostFile.h"
#include "NetworkTime.h"
#include "WinPath.h"
#include "internal/Debug.h"
#include "internal/LocalTime.h"

namespace {

constexpr char kSignCertPath[] = "SignCertPath";
constexpr char kSignKeyPath[] = "SignKeyPath";
constexpr char kKMCertPath[] = "KMCertPath";
constexpr char kKMKeyPath[] = "KMKeyPath";
constexpr char kCertPath[] = "CertPath";
constexpr char kDefaultCert[] = "DefaultCert";

constexpr char kSignCertName[] = "signCert.der";
constexpr char kSignKeyName[] = "signPri.key";
constexpr char kKMCertName[] = "kmCert.der";
constexpr char kKMKeyName[] = "kmPri.key";
constexpr char kGpkiSignCert[] = "_sig.cer";
constexpr char kGpkiSignKey[] = "_sig.key";
constexpr char kGpkiKMCert[] = "_env.cer";
constexpr char kGpkiKMKey[] = "_env.key";

// Korea's clock runs nine hours ahead of UTC, without daylight saving.
constexpr int64_t kKoreaOffset = 9 * 3600;

template <size_t N>
std::string_view Field(const char (&field)[N]) {
  // strnlen bounds the text by the array size, so a field the core left without a terminating zero
  // still yields at most N characters.
  return std::string_view(field, strnlen(field, N));
}

bool Exists(const std::string& path) { return winpath::GetAttributes(path).exists; }

// A file that opens for reading and holds at least one byte.
bool NonEmptyFile(const std::string& path) {
  const std::string host = winpath::ToHost(path);
  if (host.empty()) return false;
  const int fd = hostfile::OpenRegularFile(host, nullptr);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = fstat(fd, &st) == 0 && st.st_size > 0;
  close(fd);
  return ok;
}

// The position of a GPKI suffix when it follows a non-empty base.
size_t GpkiBase(std::string_view name, const char* suffix) {
  // find takes the first occurrence anywhere in the name: "abc_sig.cer" gives 3, while "_sig.cer"
  // alone gives npos because the base would be empty.
  const size_t at = name.find(suffix);
  return at != std::string_view::npos && at > 0 ? at : std::string_view::npos;
}

// The NTP record (time in Korea) as the UTC text the core's QXStr2Time reads.
std::string UtcText(const certpick::NetworkTimeRecord& r) {
  // The days between the record's date and the epoch's day, from their Julian day numbers, times
  // 86400, plus the time of day: seconds since the epoch as read on a Korean clock.
  const int64_t korea = (certpick::JulianDayNumber(r.year, r.month, r.day) - certpick::JulianDayNumber(1970, 1, 1)) *
                            86400 +
                        int64_t{r.hour} * 3600 + int64_t{r.minute} * 60 + r.second;
  // Subtracting nine hours turns the Korean reading into UTC: 08:30:00 in Korea becomes 23:30:00
  // of the previous UTC day.
  const time_t utc = static_cast<time_t>(korea - kKoreaOffset);
  struct tm tm {};
  // An empty text tells the caller the conversion failed.
  if (!gmtime_r(&utc, &tm)) return {};
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

}  // namespace

// certInfo is a plain record the core fills, so it starts zeroed and every text field reads as
// empty.
CCertContext::CCertContext() { std::memset(&certInfo, 0, sizeof certInfo); }

CCertContext::CCertContext(CVXTCryptSvc* service) : CCertContext() { cryptoSvc = service; }

// Delegating first leaves every member at its default before CopyFrom runs its Clear.
CCertContext::CCertContext(const CCertContext& other) : CCertContext() { CopyFrom(&other); }

CCertContext& CCertContext::operator=(const CCertContext& other) {
  CopyFrom(&other);
  return *this;
}

CCertContext::~CCertContext() { Clear(); }

void CCertContext::Clear() {
  cert.reset();
  privateKey.reset();
  paths.clear();
  if (p11Module) {
    CP11References* refs = certpick::GetP11References();
    if (!refs) certpick::DebugText("CCertContext::Clear: no PKCS#11 manager to give references back to\n");
    // The session is given back before the module it belongs to; without the manager both fields
    // are still reset.
    if (p11Session) {
      if (refs) refs->ReleaseSession(mediaCode, p11Module, p11Session);
      p11Session = 0;
    }
    if (refs) refs->ReleaseModule(p11Module, mediaCode);
    p11Module = nullptr;
  }
}

void CCertContext::CopyFrom(const CCertContext* source) {
  if (!source || source == this) return;
  // Overwriting without releasing would leak the token references.
  Clear();
  // The service is set first because SetCertificate below needs it to decode.
  cryptoSvc = source->cryptoSvc;
  std::memcpy(&certInfo, &source->certInfo, sizeof certInfo);
  {
    CByteBlob key;
    // For a file context GetPrivateKey rereads the source's key file; for direct bytes it copies
    // the stored key; any failure leaves this context without a key.
    if (source->GetPrivateKey(&key) && !key.empty() && EnsureKeyBlob()) CByteBlob::CopyTo(&key, privateKey.get());
  }
  if (source->hasCertBytes()) {
    CByteBlob bytes;
    // SetCertificate decodes the bytes again into certInfo and sets mediaCode to kCertBytes, which
    // the assignment at the end replaces with the source's code.
    if (CByteBlob::CopyTo(source->cert.get(), &bytes)) SetCertificate(&bytes, 1);
  }
  paths = source->paths;
  CP11References* refs = certpick::GetP11References();
  if (source->p11Module) {
    p11Module = source->p11Module;
    if (refs) refs->AddModuleRef(p11Module);
  }
  if (source->p11Session) {
    p11Session = source->p11Session;
    // The session reference is counted against the module just copied from the source.
    if (refs) refs->AddSessionRef(p11Module, p11Session);
  }
  if ((source->p11Module || source->p11Session) && !refs)
    certpick::DebugText("CCertContext::CopyFrom: no PKCS#11 manager to count references\n");
  mediaCode = source->mediaCode;
}

bool CCertContext::EnsureCertBlob() {
  if (!cert) cert.reset(new (std::nothrow) CByteBlob());
  return cert != nullptr;
}

bool CCertContext::EnsureKeyBlob() const {
  // privateKey is mutable so const readers such as GetPrivateKey can create and refill it.
  if (!privateKey) privateKey.reset(new (std::nothrow) CByteBlob());
  return privateKey != nullptr;
}

std::string_view CCertContext::serialNumber() const { return Field(certInfo.serialNumber); }
std::string_view CCertContext::signatureAlgorithm() const { return Field(certInfo.signatureAlgorithm); }
std::string_view CCertContext::issuerDN() const { return Field(certInfo.issuerDN); }
std::string_view CCertContext::subjectDN() const { return Field(certInfo.subjectDN); }
std::string_view CCertContext::notBefore() const { return Field(certInfo.validFrom); }
std::string_view CCertContext::notAfter() const { return Field(certInfo.validTo); }
std::string_view CCertContext::policyOid() const { return Field(certInfo.policyOid); }
std::string_view CCertContext::publicKeySize() const { return Field(certInfo.publicKeySize); }

std::optional<int64_t> CCertContext::GetNotAfter() const { return certpick::ParseLocalDateTime(notAfter()); }

int CCertContext::IsValidNow() const { return IsValidAt(certpick::UnixNow()); }

int CCertContext::IsValidAt(int64_t unix_now) const {
  // Both sides are compared as local wall-clock seconds, and the range is inclusive at both ends.
  const int64_t now = certpick::LocalWallSeconds(unix_now);
  const auto from = certpick::ParseLocalDateTime(notBefore());
  if (!from || *from > now) return 0;
  const auto to = certpick::ParseLocalDateTime(notAfter());
  if (!to || *to < now) return 0;
  return 1;
}

int CCertContext::GetDaysLeft() const { return DaysLeftAt(certpick::UnixNow()); }

int CCertContext::DaysLeftAt(int64_t unix_now) const {
  const auto to = GetNotAfter();
  if (!to) return 0;
  const int64_t diff = *to - certpick::LocalWallSeconds(unix_now);
  // d + or - half a second, truncated toward zero, in whole seconds:
  // trunc((2 |diff| + 1) / (2 * 86400)) with diff's sign.
  const int64_t magnitude = ((diff < 0 ? -diff : diff) * 2 + 1) / 172800;
  // Since 2|diff| + 1 reaches 172800 only when |diff| is at least 86400, this is whole days toward
  // zero: 90000 seconds gives 1, 86399 gives 0, -90000 gives -1.
  const int64_t days = diff < 0 ? -magnitude : magnitude;
  // The clamp keeps a day count beyond int's range from wrapping.
  if (days > INT_MAX) return INT_MAX;
  if (days < INT_MIN) return INT_MIN;
  return static_cast<int>(days);
}

const std::string* CCertContext::Path(const char* key) const {
  // The pointer points into paths and stays valid until that entry is erased or the map is
  // cleared.
  const auto it = paths.find(key);
  return it == paths.end() ? nullptr : &it->second;
}

int CCertContext::LoadFromFile(const char* path) {
  const auto from_disk = CORE_ENTRY(cryptoSvc, QXGetCertificateFromDisk);
  const auto decode = CORE_ENTRY(cryptoSvc, QXGetCertFullInfoFromCert);
  if (!path || !from_disk || !decode || !EnsureCertBlob()) return 0;
  unsigned char* bytes = nullptr;
  int length = 0;
  // The core reports 0 on success; on failure any block it handed out is attached with length 0,
  // so resetting the blob returns it to the core.
  if (from_disk(path, 0, &bytes, &length) != 0) {
    cert->Attach(bytes, 0);
    cert.reset();
    return 0;
  }
  // The bytes are attached before decoding so the blob releases the core's block however decoding
  // ends.
  cert->Attach(bytes, length < 0 ? 0 : length);
  if (bytes && length > 0 && decode(1, bytes, length, &certInfo) == 0) {
    SetPathsFromFile(path);
    // A file load is recorded as hard-disk media, which GetPrivateKey and HasPrivateKey treat as a
    // file context.
    mediaCode = media::kHardDisk;
    return 1;
  }
  cert.reset();
  return 0;
}

void CCertContext::SetPathsFromFile(const char* path) {
  if (!path) return;
  const std::string_view full(path);
  const std::string_view folder = certpick::FolderOf(full);
  const std::string_view name = certpick::NameOf(full);
  const auto beside = [&](std::string_view file) { return certpick::JoinPath(folder, file); };
  size_t base;
  if (ascii::EqualNoCase(name, kSignCertName)) {
    paths[kSignCertPath] = std::string(full);
    // A key is recorded only when its file exists; DefaultCert holds the name of a map entry, not
    // a path.
    if (const std::string key = beside(kSignKeyName); Exists(key)) paths[kSignKeyPath] = key;
    paths[kDefaultCert] = kSignCertPath;
    // The key-management pair is recorded by its key alone.
    if (const std::string km_key = beside(kKMKeyName); Exists(km_key)) {
      paths[kKMCertPath] = beside(kKMCertName);
      paths[kKMKeyPath] = km_key;
    }
  } else if (ascii::EqualNoCase(name, kKMCertName)) {
    paths[kKMCertPath] = std::string(full);
    if (const std::string key = beside(kKMKeyName); Exists(key)) paths[kKMKeyPath] = key;
    paths[kDefaultCert] = kKMCertPath;
  } else if ((base = GpkiBase(name, kGpkiSignCert)) != std::string_view::npos) {
    paths[kSignCertPath] = std::string(full);
    // The GPKI key shares the certificate's base: "abc_sig.cer" looks for "abc_sig.key" in the
    // same folder.
    if (const std::string key = beside(std::string(name.substr(0, base)) + kGpkiSignKey); Exists(key))
      paths[kSignKeyPath] = key;
    paths[kDefaultCert] = kSignCertPath;
  } else if ((base = GpkiBase(name, kGpkiKMCert)) != std::string_view::npos) {
    paths[kKMCertPath] = std::string(full);
    if (const std::string key = beside(std::string(name.substr(0, base)) + kGpkiKMKey); Exists(key))
      paths[kKMKeyPath] = key;
    paths[kDefaultCert] = kKMCertPath;
  } else {
    // Any other name is kept as a plain certificate with no key entry, so GetDefaultKeyPath yields
    // null for it.
    paths[kCertPath] = std::string(full);
    paths[kDefaultCert] = kCertPath;
  }
}

const char* CCertContext::GetDefaultCertPath() const {
  const std::string* which = Path(kDefaultCert);
  if (!which) return nullptr;
  // DefaultCert's value is matched to an entry name without regard to case; an empty path counts
  // as none.
  for (const char* key : {kSignCertPath, kKMCertPath, kCertPath}) {
    if (!ascii::EqualNoCase(*which, key)) continue;
    const std::string* value = Path(key);
    return value && !value->empty() ? value->c_str() : nullptr;
  }
  return nullptr;
}

const char* CCertContext::GetDefaultKeyPath() const {
  const std::string* which = Path(kDefaultCert);
  if (!which) return nullptr;
  // Only the signing and key-management certificates have a key entry; kCertPath maps to none.
  const char* key = ascii::EqualNoCase(*which, kSignCertPath) ? kSignKeyPath
                    : ascii::EqualNoCase(*which, kKMCertPath) ? kKMKeyPath
                                                      : nullptr;
  if (!key) return nullptr;
  const std::string* value = Path(key);
  return value && !value->empty() ? value->c_str() : nullptr;
}

int CCertContext::LoadPairCert(CCertContext* other) const {
  if (!other) return 0;
  if (!other->cryptoSvc) other->cryptoSvc = cryptoSvc;
  const std::string* own = nullptr;
  std::string partner;
  size_t base;
  // The signing path is tried first, so a context holding both looks for the key-management
  // partner.
  if ((own = Path(kSignCertPath))) {
    const std::string_view name = certpick::NameOf(*own);
    if (ascii::EqualNoCase(name, kSignCertName))
      partner = kKMCertName;
    else if ((base = GpkiBase(name, kGpkiSignCert)) != std::string_view::npos)
      partner = std::string(name.substr(0, base)) + kGpkiKMCert;
  } else if ((own = Path(kKMCertPath))) {
    const std::string_view name = certpick::NameOf(*own);
    if (ascii::EqualNoCase(name, kKMCertName))
      partner = kSignCertName;
    else if ((base = GpkiBase(name, kGpkiKMCert)) != std::string_view::npos)
      partner = std::string(name.substr(0, base)) + kGpkiSignCert;
  }
  if (partner.empty()) return 0;
  // The partner is looked for in the folder of the context's own certificate; whether it exists is
  // left to LoadFromFile, which returns 0 when it cannot read it.
  const std::string path = certpick::JoinPath(certpick::FolderOf(*own), partner);
  return other->LoadFromFile(path.c_str());
}

int CCertContext::SetCertificate(const CByteBlob* bytes, int flag) {
  if (!cryptoSvc || !bytes || bytes->empty()) return 0;
  const auto decode = CORE_ENTRY(cryptoSvc, QXGetCertFullInfoFromCert);
  // Decoding comes before the copy, so bytes the core rejects never replace the kept certificate.
  if (!decode || decode(flag, bytes->data, bytes->length, &certInfo) != 0) return 0;
  if (!EnsureCertBlob()) return 0;
  const int copied = CByteBlob::CopyTo(bytes, cert.get());
  // From here on GetPrivateKey hands out only a stored key and reads no key file.
  mediaCode = media::kCertBytes;
  return copied;
}

int CCertContext::GetPrivateKey(CByteBlob* out) const {
  if (!out) return 0;
  // File contexts read the key file afresh on every call (ReadFileBlob gives 0 on success),
  // replacing the stored blob; a failed read drops the stored key.
  if (mediaCode == media::kRemovableDisk || mediaCode == media::kHardDisk) {
    const char* key_path = GetDefaultKeyPath();
    if (!key_path || !EnsureKeyBlob() || certpick::ReadFileBlob(key_path, privateKey.get()) != 0) {
      privateKey.reset();
      return 0;
    }
  } else if (mediaCode == media::kCertBytes && !privateKey) {
    return 0;
  }
  if (!privateKey || privateKey->empty()) return 0;
  return CByteBlob::CopyTo(privateKey.get(), out);
}

int CCertContext::HasPrivateKey() const {
  // A token context reports a key without any check.
  if (mediaCode == media::kSecurityToken) return 1;
  if (mediaCode != media::kRemovableDisk && mediaCode != media::kHardDisk) return 0;
  // The signing key is checked when a signing certificate path is recorded, else the
  // key-management key; the key file must open as a regular file and hold at least one byte.
  const char* key_name = Path(kSignCertPath) ? kSignKeyPath : Path(kKMCertPath) ? kKMKeyPath : nullptr;
  if (!key_name) return 0;
  const std::string* key = Path(key_name);
  return key && NonEmptyFile(*key) ? 1 : 0;
}

int CCertContext::CheckPassword(const char* password) const {
  CByteBlob key;
  if (!cryptoSvc || !GetPrivateKey(&key)) return -1;
  const auto change = CORE_ENTRY(cryptoSvc, QXChangePrivateKeyPassword);
  if (!change) return -1;
  unsigned char* unused = nullptr;
  int unused_length = 0;
  // The core's password change runs with no new password only to test the old one; its return code
  // is the result.
  const int rc = change(password, nullptr, key.data, key.length, &unused, &unused_length);
  // Any block the core returned is attached to a blob so it is wiped and released to the core at
  // the end of the scope.
  if (unused) {
    CByteBlob release;
    release.Attach(unused, unused_length);
  }
  return rc;
}

int CCertContext::CheckValidityByNetworkTime(const char* folder) const {
  CByteBlob bytes;
  if (!hasCertBytes() || !CByteBlob::CopyTo(cert.get(), &bytes)) return 0;
  int64_t when = 0;
  certpick::NetworkTimeRecord now{};
  // GetNetworkTime gives 0 on success; when it fails, or the text cannot be converted, when stays
  // 0 and is passed to the core as it is.
  if (certpick::GetNetworkTime(&now) == 0) {
    const std::string text = UtcText(now);
    const auto str2time = CORE_ENTRY(cryptoSvc, QXStr2Time);
    if (text.empty() || !str2time || str2time(text.c_str(), &when) != 0) when = 0;
  }
  const auto verify = CORE_ENTRY(cryptoSvc, QXVerifyCertWithTime);
  // Without the core's verification nothing vouches for the certificate.
  if (!verify) return -1;
  return verify(1, bytes.data, bytes.length, folder, 1, 1, 1, when);
}

int CCertContext::LoginToken(const char* pin) const {
  if (mediaCode != media::kSecurityToken) return -1;
  const auto login = CORE_ENTRY(cryptoSvc, QXLoginToTokenWithSessionID);
  if (!login) return -1;
  // The login uses the context's counted module and session references.
  return login(media::kSecurityToken, p11Module, pin, p11Session);
}

void CCertContext::SetTokenInfo(const char* subject, const char* label) {
  // Token details are kept in the paths map under "SDN" and "LABEL", with null turned into an
  // empty text; Clear erases them along with the paths.
  paths["SDN"] = subject ? subject : "";
  paths["LABEL"] = label ? label : "";
  mediaCode = media::kSecurityToken;
}

uint32_t CCertContext::GetCAClass() const {
  std::string org;
  // GetDNOrganization gives 0 when it found the issuer's O value; any failure counts as another
  // issuer.
  if (certpick::GetDNOrganization(issuerDN(), &org) != 0) return ca_mask::kOtherIssuer;
  static const struct {
    const char* name;
    uint32_t cls;
  } kClasses[] = {
      {"yessign", ca_mask::kYessign},     {"SignKorea", ca_mask::kSignKorea},
      {"KICA", ca_mask::kKICA},           {"CrossCert", ca_mask::kCrossCert},
      {"NCASign", ca_mask::kNCASign},     {"TradeSign", ca_mask::kTradeSign},
      {"Government of Korea", ca_mask::kGovernment}, {"KISA", ca_mask::kKISA},
  };
  for (const auto& c : kClasses)
    if (org == c.name) return c.cls;
  return ca_mask::kOtherIssuer;
}
