/*
 * Reads a profile file and copies into an operation record the certificate and key paths and the
 * check switches that a given kind of operation needs. ReadProfile reads the file, ParseProfile
 * takes the [Context] keys, and ContextFromProfile fills the record.
 */
#include "internal/Profile.h"

#include <cstring>

#include "Files.h"
#include "IniText.h"
#include "internal/Core.h"

namespace vxtcore {
namespace {

// A profile is a few hundred bytes; anything near this is not one.
constexpr size_t kMaxProfile = size_t{64} << 10;

std::string Value(const pki::IniText& ini, const char* key) {
  const std::string* v = ini.Find("Context", key);
  // A missing key reads as an empty text, which CopyPath then reports as missing.
  return v ? *v : std::string();
}

int CopyPath(const std::string& path, char (&field)[QX_PATH_MAX]) {
  if (path.empty()) return Fail(QX_ERR_CONFIG, "a path the operation needs is missing from the profile");
  // One byte must stay free for the terminator, so a path of QX_PATH_MAX - 1 bytes is the longest
  // that fits.
  if (path.size() >= QX_PATH_MAX) return Fail(QX_ERR_PATH_TOO_LONG);
  std::memset(field, 0, QX_PATH_MAX);
  std::memcpy(field, path.data(), path.size());
  return 0;
}

}  // namespace

int ParseProfile(std::string_view text, Profile& out) {
  pki::IniText ini;
  if (text.size() > kMaxProfile || !ini.Parse(text)) return Fail(QX_ERR_CONFIG, "not a profile");
  Profile p;
  p.sign_cert = Value(ini, "SignCertFilePath");
  p.sign_key = Value(ini, "SignPrivKeyPath");
  p.km_cert = Value(ini, "KMCertFilePath");
  p.km_key = Value(ini, "KMPrivKeyPath");
  p.recipient_cert = Value(ini, "RecipientCertFilePath");
  // Each switch is on only for its exact, case-sensitive value; any other text, or none, leaves it
  // off.
  p.path_validation = Value(ini, "PathValidationOp") == "VALIDATION_ON";
  p.crl_check = Value(ini, "CrlCheckOption") == "CRL_CHECK";
  p.time_check = Value(ini, "CertValidTimeChkFlag") == "TIME_CHECK";
  out = std::move(p);
  return 0;
}

int ReadProfile(const char* path, const char* extension, Profile& out) {
  if (!path || !*path) return Fail(QX_ERR_ARGUMENT, "no profile");
  pki::Bytes text;
  std::string name = path;
  if (pki::ReadWholeFile(name, text, kMaxProfile + 1) != pki::FileStatus::kOk) {
    // When the path as given cannot be read, the extension is appended and tried once; the error
    // still names the path as given.
    name += extension;
    if (pki::ReadWholeFile(name, text, kMaxProfile + 1) != pki::FileStatus::kOk)
      return Fail(QX_ERR_FILE_READ, path);
  }
  return ParseProfile(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), out);
}

int ContextFromProfile(const Profile& p, int kind, QXContext& ctx) {
  // The checks are written for every kind and before any path, so they are set even when a path
  // below fails.
  ctx.pathValidation = p.path_validation ? QX_PATH_VALIDATION_ON : QX_PATH_VALIDATION_OFF;
  ctx.crlCheck = p.crl_check ? QX_CRL_CHECK_ON : QX_CRL_CHECK_OFF;
  ctx.validityCheck = p.time_check ? QX_TIME_CHECK_ON : QX_TIME_CHECK_OFF;
  switch (kind) {
    case QX_CONTEXT_SIGN:
      if (int rc = CopyPath(p.sign_cert, ctx.certPath)) return rc;
      // A failing key path leaves the certificate path already written.
      return CopyPath(p.sign_key, ctx.keyPath);
    case QX_CONTEXT_DEVELOP:
      if (int rc = CopyPath(p.km_cert, ctx.certPath)) return rc;
      return CopyPath(p.km_key, ctx.keyPath);
    case QX_CONTEXT_ENVELOP:
      return CopyPath(p.recipient_cert, ctx.certPath);
    default:
      return 0;
  }
}

}  // namespace vxtcore
