#include "GovernmentCert.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "Cp949.h"
#include "FileUtil.h"
#include "VXTCore.h"

namespace {

constexpr std::string_view kGovernmentAttribute = "o=government of korea";
constexpr int kIssuerItem = 4;

bool IsSeparator(char c) { return c == ',' || c == ';' || c == '/' || c == '+'; }

}  // namespace

bool HasDnAttribute(std::string_view dn, std::string_view attribute) {
  if (attribute.empty()) return false;
  // Lower-cased character by character: the trail bytes of Korean names are
  // left alone.
  const std::string lower = cp949::MakeLower(dn);
  size_t at = 0;
  while ((at = lower.find(attribute, at)) != std::string::npos) {
    // Where the attribute would start: back over blanks to a separator or
    // the text's start.
    size_t before = at;
    while (before > 0 && lower[before - 1] == ' ') --before;
    const bool starts = before == 0 || IsSeparator(lower[before - 1]);
    size_t after = at + attribute.size();
    while (after < lower.size() && lower[after] == ' ') ++after;
    const bool ends = after == lower.size() || IsSeparator(lower[after]);
    if (starts && ends) return true;
    ++at;
  }
  return false;
}

bool IsGovernmentIssuer(std::string_view issuer) { return HasDnAttribute(issuer, kGovernmentAttribute); }

bool IsGovernmentCertBytes(const std::vector<uint8_t>& cert) {
  if (cert.empty() || cert.size() > INT_MAX) return false;
  char* issuer = nullptr;
  const int rc = QXGetCertPartialInfoFromCert(1, cert.data(), static_cast<int>(cert.size()), kIssuerItem, &issuer);
  const bool government = rc == 0 && issuer && IsGovernmentIssuer(issuer);
  QXFree(issuer);
  return government;
}

bool IsGovernmentCert(const char* path) {
  // An empty path would make the whole-file reader ask for a file.
  if (!path || !*path) return false;
  unsigned char* data = nullptr;
  int length = 0;
  if (ReadWholeFile(path, &data, &length, kFileModeRead | kFileTypeBinary) != 0) return false;
  const std::vector<uint8_t> cert(data, data + length);
  free(data);
  return IsGovernmentCertBytes(cert);
}
