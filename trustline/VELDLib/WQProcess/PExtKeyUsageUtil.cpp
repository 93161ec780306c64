/*
 * Decodes an extended key usage extension value into its purpose identifiers, then either turns
 * them into readable names from a fixed table or looks for one given identifier. Both overloads
 * decode through RExtKeyUsageSyntax and report failures under the same class and method labels,
 * code 1 for the value and 2 for a purpose.
 */
#include "PExtKeyUsageUtil.h"

#include "RExtKeyUsageSyntax.h"

namespace {

constexpr const char kClass[] = "PExtKeyUsageUtil";
constexpr const char kMethod[] = "parseExtKeyUsage";

struct Purpose {
  const char* oid;
  const char* name;
};
// Identifiers match only as exact text in this blank-separated form, so an identifier spaced any
// other way gets no name and is written out as it stands.
constexpr Purpose kPurposes[] = {
    {"1 3 6 1 5 5 7 3 1", "id-kp-serverAuth"},
    {"1 3 6 1 5 5 7 3 2", "id-kp-clientAuth"},
    {"1 3 6 1 5 5 7 3 3", "id-kp-codeSigning"},
    {"1 3 6 1 5 5 7 3 4", "id-kp-emailProtection"},
    {"1 3 6 1 5 5 7 3 5", "id-kp-ipsecEndSystem"},
    {"1 3 6 1 5 5 7 3 6", "id-kp-ipsecTunnel"},
    {"1 3 6 1 5 5 7 3 7", "id-kp-ipsecUser"},
    {"1 3 6 1 5 5 7 3 8", "id-kp-timeStamping"},
    {"1 3 6 1 5 5 7 3 9", "id-kp-OCSPSigning"},
    {"1 2 410 200004 10 1 2", "id-kisa-HSM"},
};

}  // namespace

PExtKeyUsageUtil::PExtKeyUsageUtil() = default;
PExtKeyUsageUtil::~PExtKeyUsageUtil() = default;

int PExtKeyUsageUtil::parseExtKeyUsage(const ByteString& value, ByteString& names) {
  RExtKeyUsageSyntax purposes;
  if (purposes.fromASN1Object(value) != 0) {
    return SET_ERROR(kClass, kMethod, "extKeyUsage", 1, purposes.getErrorMessage().getString());
  }
  // Cleared only once the value decodes, so a value that fails to decode leaves the caller's text
  // as it was.
  names.clear();
  for (int i = 0; i < purposes.getCount(); ++i) {
    const ByteString oid = purposes.get(i);
    if (purposes.getError() != 0) {
      return SET_ERROR(kClass, kMethod, "extKeyUsage", 2, purposes.getErrorMessage().getString());
    }
    const char* name = nullptr;
    for (const Purpose& p : kPurposes) {
      if (oid == p.oid) {
        name = p.name;
        break;
      }
    }
    if (name != nullptr) {
      names += name;
    } else {
      names += oid;
    }
    // The separator goes only between entries. Three purposes give two CR LF pairs and no trailing
    // one, and zero purposes give an empty string.
    if (i + 1 < purposes.getCount()) names += "\r\n";
  }
  return 0;
}

int PExtKeyUsageUtil::parseExtKeyUsage(const ByteString& value, const char* oid, int& found) {
  RExtKeyUsageSyntax purposes;
  if (purposes.fromASN1Object(value) != 0) {
    return SET_ERROR(kClass, kMethod, "extKeyUsage", 1, purposes.getErrorMessage().getString());
  }
  found = 0;
  // A null identifier is compared as empty text rather than dereferenced.
  const ByteString wanted(oid != nullptr ? oid : "");
  for (int i = 0; i < purposes.getCount(); ++i) {
    const ByteString purpose = purposes.get(i);
    if (purposes.getError() != 0) {
      return SET_ERROR(kClass, kMethod, "extKeyUsage", 2, purposes.getErrorMessage().getString());
    }
    if (purpose == wanted) {
      found = 1;
      break;
    }
  }
  return 0;
}
