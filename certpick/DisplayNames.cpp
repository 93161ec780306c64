/*
 * Looks up display names in profile files of the install folder through profile::GetString, with
 * values capped at the callers' 260-byte buffers.
 */
#include "DisplayNames.h"

#include "CertpickPaths.h"
#include "Cp949.h"
#include "platform/profile/PrivateProfile.h"

namespace certpick {
namespace {

// The callers' buffers hold 260 characters.
constexpr size_t kValueCapacity = 260;

std::string Lookup(const char* file, const char* section, std::string_view key, std::string_view fallback) {
  const std::string folder = GetInstallFolder();
  // Without an install folder or with an empty key, GetString is given an empty file name instead
  // of a profile path.
  if (folder.empty() || key.empty()) return profile::GetString("", section, key, fallback, kValueCapacity);
  return profile::GetString(JoinPath(folder, file), section, key, fallback, kValueCapacity);
}

}  // namespace

std::string GetPolicyDisplayName(std::string_view policyOid) {
  // An OID with no entry falls back to the general-certificate name.
  return Lookup("policy.conf", "CERTPOLICY", policyOid, KS("일반 인증서"));
}

std::string GetIssuerDisplayName(std::string_view key, std::string_view fallback) {
  return Lookup("issuer.conf", "ISSUERNAME", key, fallback);
}

}  // namespace certpick
