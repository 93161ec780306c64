/*
 * Gathers the two certificates the security token provider is loaded with. The root certificate is
 * accepted only when its SHA-1, computed by the crypto core, equals a pinned hex digest. The HSM
 * certificate is fetched from the root CA's web server. Setting reads HKEY_LOCAL_MACHINE and
 * treats an empty value as unset, so the defaults apply. RootCaAddress builds every download
 * address, and LoadTokenDrivers tries the fetched HSM certificate before the saved copy, with the
 * same root both times.
 */
#include "TokenDriverCertificates.h"

#include <cstring>
#include <optional>

#include "AsciiText.h"
#include "CByteBlob.h"
#include "CSecurityTokenProvider.h"
#include "CVXTCryptSvc.h"
#include "CertpickPaths.h"
#include "FileBlob.h"
#include "HexDigits.h"
#include "HttpGet.h"
#include "Registry.h"
#include "WinPath.h"

namespace certpick {
namespace {

constexpr char kSettingsKey[] = "Software\\NVL\\Certpick";
constexpr char kDefaultServer[] = "www.rootca.or.kr";
constexpr char kRootPath[] = "/certs/root-rsa-3280.der";
constexpr char kHsmPath[] = "/certs/hsm.der";
constexpr int kSha1 = 4;
constexpr size_t kSha1Size = 20;

std::optional<std::string> Setting(const char* name) {
  auto v = winpath::registry::GetString(winpath::Hive::kLocalMachine, kSettingsKey, name);
  if (v && v->empty()) return std::nullopt;
  return v;
}

// A host name or address with an optional port, nothing that would start a
// path, a query or credentials.
bool IsServerName(const std::string& s) {
  // 253 is the longest host name DNS allows. The allowed characters leave out '/', '?', '#' and
  // '@', so the setting cannot add a path, a query or credentials to the address.
  if (s.empty() || s.size() > 253) return false;
  for (const char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == ':' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

std::string PinnedDigest() {
  // A registry pin is lowered to match the lower-case hex built from the digest. Without one, the
  // pin is the first 40 characters of kRootCertFileName: two hex digits for each of the 20 SHA-1
  // bytes.
  if (const auto pin = Setting("RootCertSHA1")) return ascii::LowerText(*pin);
  return std::string(kRootCertFileName, 2 * kSha1Size);
}

// The first existing copy of the HSM certificate: the user's, else the
// installed one; empty when neither exists.
std::string LocalHsmCopy() {
  // The user's folder comes first, so a copy saved by LoadTokenDrivers is used before the
  // installed one; an empty folder name is skipped.
  for (const std::string& folder : {GetUserRuxFolder(), GetInstallFolder()}) {
    if (folder.empty()) continue;
    const std::string path = JoinPath(folder, kHsmCertFileName);
    if (winpath::GetAttributes(path).exists) return path;
  }
  return {};
}

// The root certificate: the pinned local file, else the pinned download.
bool ObtainRoot(const CVXTCryptSvc* service, CByteBlob* root) {
  CByteBlob local;
  // A missing, unreadable, empty or unpinned local file falls through to the download, which must
  // pass the same pin.
  if (ReadFileBlob(RootCertificatePath().c_str(), &local) == 0 && !local.empty() && MatchesRootPin(service, local)) {
    *root = std::move(local);
    return true;
  }
  const std::string address = RootCaAddress(kRootPath);
  CByteBlob fetched;
  if (address.empty() || HttpGet(address.c_str(), &fetched) != 0 || fetched.empty() ||
      !MatchesRootPin(service, fetched))
    return false;
  *root = std::move(fetched);
  return true;
}

}  // namespace

std::string RootCertificatePath() { return JoinPath(JoinPath(GetNpkiFolder(), "KISA"), kRootCertFileName); }

std::string RootCaAddress(const char* path) {
  const std::string scheme = ascii::LowerText(Setting("RootCAScheme").value_or("http"));
  const std::string server = Setting("RootCAServer").value_or(kDefaultServer);
  // A null path also gives an empty address, so callers only need to test for empty.
  if ((scheme != "http" && scheme != "https") || !IsServerName(server) || !path) return {};
  return scheme + "://" + server + path;
}

bool MatchesRootPin(const CVXTCryptSvc* service, const CByteBlob& cert) {
  const auto hash = CORE_ENTRY(service, QXHash);
  const auto release = CORE_ENTRY(service, QXFree);
  // Without the core's hash and free entries nothing can be pinned, so the certificate is refused.
  if (!hash || !release || cert.empty()) return false;
  unsigned char* digest = nullptr;
  int length = 0;
  if (hash(kSha1, 0, cert.data, cert.length, &digest, &length) != 0 || !digest) return false;
  std::string hex;
  // A digest of any length other than 20 bytes leaves hex empty, and the match fails. The digest
  // is still released through the core's own free.
  if (length == static_cast<int>(kSha1Size)) hex = hexdigits::LowerText(digest, kSha1Size);
  release(digest);
  return !hex.empty() && hex == PinnedDigest();
}

int LoadTokenDrivers(CVXTCryptSvc* service, CSecurityTokenProvider* provider) {
  if (!provider) return -1;
  CByteBlob root;
  if (!ObtainRoot(service, &root)) return -1;
  CByteBlob hsm;
  const std::string address = RootCaAddress(kHsmPath);
  // A failed download is not checked here: hsm stays empty or partly filled, and Load is still
  // tried with it.
  if (!address.empty()) HttpGet(address.c_str(), &hsm);
  if (provider->Load(hsm, root) == 0) {
    // Only a certificate that was fetched and loaded the list is kept; a
    // failed write leaves the copy there as it was.
    if (!hsm.empty()) {
      const std::string folder = GetUserRuxFolder();
      if (!folder.empty()) {
        MakeFolders(folder);
        WriteFileBlob(JoinPath(folder, kHsmCertFileName).c_str(), &hsm);
      }
    }
    return 0;
  }
  // When Load rejects the fetched or empty certificate, the saved copy is read and Load is tried
  // once more with the same root.
  const std::string copy = LocalHsmCopy();
  CByteBlob local;
  if (copy.empty() || ReadFileBlob(copy.c_str(), &local) != 0) return -1;
  return provider->Load(local, root) == 0 ? 0 : -1;
}

}  // namespace certpick
