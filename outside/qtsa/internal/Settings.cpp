/*
 * Loads the qtsa settings file, finds the configured root certificates, keeps them in a folder
 * store of DER files named by SHA-1 thumbprint, and writes trace lines. Settings::Load reads the
 * file once and keeps its text, so RootCertificate can look up [RootCertificates] entries later.
 * The store folder comes from [Store] Folder, or falls back to a folder under AppData. InStore,
 * AddToStore and RemoveFromStore all locate a certificate by the same StoreFile name.
 */
#include "Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Certificate.h"
#include "Files.h"
#include "HexDigits.h"
#include "HostFile.h"
#include "IniText.h"
#include "WinPath.h"

namespace qtsa {
namespace {

constexpr char kConfigName[] = "qtsa.conf";
constexpr char kDefaultStore[] = "\\Microsoft\\SystemCertificates\\Root\\Certificates";
constexpr size_t kLargestConfig = 1 << 20;
constexpr size_t kLargestCertificate = 1 << 20;

// The settings file as a host path: $QTSA_CONFIG names it on the machine;
// the default lies beside the library, which is no place on the machine.
std::string ConfigHostPath() {
  if (const char* env = std::getenv("QTSA_CONFIG"); env && *env) return pki::HostPath(env);
  return winpath::ModuleFolder(reinterpret_cast<const void*>(&Settings::Load)) + "/" + kConfigName;
}

std::string ReadConfig() {
  // Regular files only: a FIFO or device under the name reads as no
  // settings, at once.
  std::string text;
  if (hostfile::ReadRegularFile(ConfigHostPath(), text, kLargestConfig) != hostfile::ReadStatus::kOk) return {};
  return text;
}

std::string StoreFile(const std::string& folder, X509* cert) { return folder + "\\" + Thumbprint(cert) + ".cer"; }

}  // namespace

Settings Settings::Load() {
  Settings s;
  s.config_ = ReadConfig();
  pki::IniText ini;
  const std::string* folder = ini.Parse(s.config_) ? ini.Find("Store", "Folder") : nullptr;
  // An empty Folder value counts as absent, so the default store is used.
  s.store_folder_ = folder && !folder->empty() ? *folder : winpath::FolderPath(winpath::Folder::kAppData) + kDefaultStore;
  return s;
}

pki::X509Ptr Settings::RootCertificate(int n) const {
  pki::IniText ini;
  if (!ini.Parse(config_)) return nullptr;
  const std::string* path = ini.Find("RootCertificates", std::to_string(n));
  pki::Bytes der;
  if (!path || pki::ReadWholeFile(*path, der, kLargestCertificate) != pki::FileStatus::kOk) return nullptr;
  return pki::ParseCertificate(der.data(), der.size());
}

std::string UpperHex(const unsigned char* data, size_t size) { return hexdigits::UpperText(data, size); }

std::string Thumbprint(X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!X509_digest(cert, EVP_sha1(), md, &n)) return {};
  return UpperHex(md, n);
}

bool InStore(const std::string& folder, X509* cert) {
  pki::Bytes stored;
  if (folder.empty() || pki::ReadWholeFile(StoreFile(folder, cert), stored, kLargestCertificate) != pki::FileStatus::kOk)
    return false;
  // A file under the right name whose bytes differ from this certificate counts as not in the
  // store.
  return stored == pki::CertificateDer(cert);
}

bool AddToStore(const std::string& folder, X509* cert) {
  const std::string host = pki::HostPath(folder);
  if (host.empty()) return false;
  std::error_code ec;
  // A failure here is not checked; it shows up as the write below failing.
  std::filesystem::create_directories(host, ec);
  const pki::Bytes der = pki::CertificateDer(cert);
  // Written aside and renamed, so that a reader never meets half a file.
  const std::string path = StoreFile(folder, cert);
  const std::string part = path + ".part";
  if (pki::WriteWholeFile(part, der.data(), der.size()) != pki::FileStatus::kOk) return false;
  // std::rename works on host paths, so both names are converted. On failure the .part file is
  // removed, so no partial copy stays behind.
  if (std::rename(pki::HostPath(part).c_str(), pki::HostPath(path).c_str()) != 0) {
    winpath::RemoveFile(part);
    return false;
  }
  return true;
}

bool RemoveFromStore(const std::string& folder, X509* cert) { return winpath::RemoveFile(StoreFile(folder, cert)); }

std::vector<pki::X509Ptr> StoreCertificates(const std::string& folder) {
  return folder.empty() ? std::vector<pki::X509Ptr>{} : pki::CertificatesInFolder(folder);
}

// Does nothing unless $QTSA_TRACE names a file. Otherwise it appends the fields joined by '|' as
// one line, opening the file on each call and creating it with mode 0600.
void Trace(std::initializer_list<std::string_view> fields) {
  const char* path = std::getenv("QTSA_TRACE");
  if (!path || !*path) return;
  std::string line;
  for (std::string_view f : fields) {
    if (!line.empty()) line += '|';
    line += f;
  }
  line += '\n';
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)!write(fd, line.data(), line.size());
  close(fd);
}

}  // namespace qtsa
