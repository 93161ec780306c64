// Display names of certificate policies and issuers, from "policy.conf"
// (section "CERTPOLICY", keyed by the policy OID) and "issuer.conf" (section
// "ISSUERNAME", keyed by the issuer's CN or O value) in the install folder.
// The files are read afresh on every call and never written.
#pragma once

#include <string>
#include <string_view>

namespace certpick {

// The kind of certificate for a policy OID; "일반 인증서" when unknown.
std::string GetPolicyDisplayName(std::string_view policyOid);
// The issuer's name for `key`; `fallback` when unknown.
std::string GetIssuerDisplayName(std::string_view key, std::string_view fallback);

}  // namespace certpick
