/*
 * Reads a signed token driver list. ParseDriverList finds the "[Signature]" line, parses the text
 * before it and the section from it as INI, decodes the Base64 signature, and builds one entry for
 * each driver section named by Driver= in [PKCS#11.Driver]. Parsing alone proves nothing about the
 * list. VerifyDriverList checks the HSM certificate against the root and the signature over
 * exactly the signed bytes.
 */
#include "internal/DriverList.h"

#include "AsciiText.h"
#include "Certificate.h"
#include "Cp949.h"
#include "IniText.h"

#include <set>

namespace vxtcore {
namespace {

constexpr size_t kMaxDrivers = 64;
constexpr size_t kMaxExtras = 16;
constexpr size_t kTextField = 259;   // the 260-byte fields less their terminator

// Lines are split at LF, so a CR LF line keeps its CR; it goes with the
// blanks at the end.
constexpr std::string_view kBlanksAtEnd = " \t\r";

std::string_view Trim(std::string_view s) {
  // Blanks are trimmed at both ends, a trailing CR too, so "[Signature]" followed by CR is still a
  // header line.
  return ascii::TrimBack(ascii::TrimFront(s, ascii::kBlanks), kBlanksAtEnd);
}

bool IsSignatureHeader(std::string_view line) {
  line = Trim(line);
  return ascii::EqualNoCase(line, "[Signature]");
}

std::string Cut(const std::string& text, size_t max) { return text.substr(0, cp949::CutOnCharBoundary(text, max)); }

int Malformed(const char* why) { return Fail(QX_ERR_DRIVER_LIST, why); }

}  // namespace

int ParseDriverList(std::string_view file, DriverList& out) {
  // The signed part runs to the first "[Signature]" line; after it only the
  // signature section may follow, so that nothing unsigned is ever read.
  size_t at = 0;
  size_t split = std::string_view::npos;
  while (at < file.size()) {
    // A last line without an LF runs to the end of the file; at then passes the size and the loop
    // ends.
    size_t end = file.find('\n', at);
    if (end == std::string_view::npos) end = file.size();
    const std::string_view line = file.substr(at, end - at);
    if (split == std::string_view::npos) {
      // split is the start of the header line, so the tail handed to the INI parser begins with
      // [Signature].
      if (IsSignatureHeader(line)) split = at;
    } else if (!Trim(line).empty() && Trim(line).front() == '[') {
      return Malformed("a section after the signature");
    }
    at = end + 1;
  }
  if (split == std::string_view::npos) return Malformed("no signature");
  pki::IniText body, tail;
  if (!body.Parse(file.substr(0, split)) || !tail.Parse(file.substr(split))) return Malformed("not an INI text");
  const std::string* value = tail.Find("Signature", "Value");
  pki::Bytes signature;
  // A Value that is missing, empty or not decodable is refused as no signature.
  if (!value || !base64::Decode(*value, kBase64Rules, signature) || signature.empty()) return Malformed("no signature value");

  const std::string* names = body.Find("PKCS#11.Driver", "Driver");
  if (!names) return Malformed("no driver value");
  std::vector<DriverEntry> drivers;
  std::set<std::string> seen;
  // Example: Driver=A; B;;A names A and B; empty names and repeats are skipped before the limit is
  // counted.
  std::string_view rest = *names;
  while (!rest.empty()) {
    const size_t semi = rest.find(';');
    const std::string section(Trim(rest.substr(0, semi)));
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    if (section.empty() || !seen.insert(section).second) continue;
    if (drivers.size() == kMaxDrivers) return Malformed("too many drivers");
    const std::string* library = body.Find(section, "Library");
    // The library is checked but never cut: one over 259 bytes refuses the whole list.
    if (!library || library->empty() || library->size() > kTextField) return Malformed("a driver without its library");
    DriverEntry d;
    const auto text = [&](const char* key, size_t max, const std::string& fallback) {
      const std::string* v = body.Find(section, key);
      return Cut(v ? *v : fallback, max);
    };
    // Name falls back to the section name and is cut to the record field less its terminator;
    // Version falls back to empty.
    d.name = text("Name", sizeof(P11DriverRecord::name) - 1, section);
    d.version = text("Version", sizeof(P11DriverRecord::version) - 1, "");
    d.description = text("Description", kTextField, "");
    d.installer = text("Installer", kTextField, "");
    d.library = *library;
    // Extra1, Extra2 and so on are read up to the first missing number; a present Extra17, or any
    // extra over 259 bytes, refuses the list.
    for (size_t i = 1;; ++i) {
      const std::string* extra = body.Find(section, "Extra" + std::to_string(i));
      if (!extra) break;
      if (i > kMaxExtras || extra->size() > kTextField) return Malformed("extra texts over the limits");
      d.extras.push_back(*extra);
    }
    drivers.push_back(std::move(d));
  }
  // out is written only on success, and signed_part points into file.
  out.signed_part = file.substr(0, split);
  out.signature = std::move(signature);
  out.drivers = std::move(drivers);
  return 0;
}

int VerifyDriverList(const DriverList& list, X509* hsm, X509* root) {
  pki::ChainCheck check;
  check.path = true;
  check.time = true;
  // root is the only anchor, with the path and validity checks on; the certificate must also allow
  // signing.
  check.anchors = {root};
  if (!hsm || !root || pki::CheckCertificate(hsm, check) != pki::CertStatus::kOk || !pki::AllowsSigning(hsm))
    return Fail(QX_ERR_DRIVER_LIST_TRUST, "HSM certificate");
  EVP_PKEY* key = X509_get0_pubkey(hsm);
  pki::MdCtxPtr ctx(EVP_MD_CTX_new());
  const bool ok = key && ctx &&
                  EVP_DigestVerifyInit_ex(ctx.get(), nullptr, "SHA256", pki::LibCtx(), nullptr, key, nullptr) == 1 &&
                  EVP_DigestVerify(ctx.get(), list.signature.data(), list.signature.size(),
                                   reinterpret_cast<const unsigned char*>(list.signed_part.data()),
                                   list.signed_part.size()) == 1;
  // Clears what failed OpenSSL calls may have queued before the result is recorded.
  pki::ClearErrors();
  return ok ? 0 : Fail(QX_ERR_DRIVER_LIST_TRUST, "signature");
}

}  // namespace vxtcore
