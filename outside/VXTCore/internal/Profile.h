// The profiles through which a caller names the certificate, key and checks
// of an operation: INI texts whose [Context] section holds
//   SignCertFilePath= SignPrivKeyPath=        signing (".spf")
//   KMCertFilePath= KMPrivKeyPath=            opening enveloped data (".epf")
//   RecipientCertFilePath=                    enveloping (".epf")
//   PathValidationOp=VALIDATION_ON|...        path validation
//   CrlCheckOption=CRL_CHECK|...              revocation check
//   CertValidTimeChkFlag=TIME_CHECK|...       validity period
// Other keys and sections ([BASIC]) are read past.
#pragma once

#include <string>
#include <string_view>

#include "VXTCore.h"

namespace vxtcore {

struct Profile {
  std::string sign_cert, sign_key;
  std::string km_cert, km_key;
  std::string recipient_cert;
  bool path_validation = false;
  bool crl_check = false;
  bool time_check = false;
};

// 0, or QX_ERR_CONFIG for a text that is not a profile (recorded).
int ParseProfile(std::string_view text, Profile& out);
// The profile at `path` as given, or with `extension` appended when there
// is no such file. 0 or the error code (recorded).
int ReadProfile(const char* path, const char* extension, Profile& out);

// What an operation of `kind` (QX_CONTEXT_*) needs of a profile, written into
// a record made with QXSetDefaultContext: the certificate and key paths and
// the checks. QX_ERR_CONFIG when a path it needs is missing,
// QX_ERR_PATH_TOO_LONG when one does not fit.
int ContextFromProfile(const Profile& profile, int kind, QXContext& ctx);

}  // namespace vxtcore
