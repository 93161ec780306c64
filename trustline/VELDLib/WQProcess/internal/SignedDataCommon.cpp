/*
 * Holds shared steps of SignedData handling built on the record classes: unwrapping an optional
 * ContentInfo around a SignedData, a SHA-1 helper, and two ways to obtain a certificate's key
 * identifier. The unwrapping reports through the caller's object, with codes counted from its
 * firstCode. The other functions return small local codes and put the record's text into `detail`.
 */
#include "internal/SignedDataCommon.h"

#include "ASN1OctetString.h"
#include "ASN1Sequence.h"
#include "RContentInfo.h"
#include "RExtension.h"
#include "WQAlgID.h"
#include "WQHash.h"

namespace signed_data_common {
namespace {

constexpr const char kIdSignedData[] = "1 2 840 113549 1 7 2";
constexpr const char kSubjectKeyIdentifierExt[] = "2 5 29 14";

}  // namespace

int UnwrapSignedData(PObject& self, const char* className, const char* method, int firstCode,
                     const ByteString& der, ByteString& signedData, bool& wrapped) {
  // Cleared first, so every failure path and the unwrapped case report false.
  wrapped = false;
  ASN1Sequence outer;
  if (outer.fromASN1Object(der) != 0) {
    return self.SET_ERROR(className, method, "asnSeq", firstCode, outer.getErrorMessage().getString());
  }
  // Any SEQUENCE without exactly two components passes through as the SignedData itself and is not
  // decoded further here; a SignedData has at least four components.
  if (outer.getComponentCount() != 2) {
    signedData = der;
    return 0;
  }
  RContentInfo contentInfo;
  if (contentInfo.fromASN1Object(der) != 0) {
    return self.SET_ERROR(className, method, "asnSeq", firstCode + 1, contentInfo.getErrorMessage().getString());
  }
  // getContentType reports a failure through the record's error state, which is read just after.
  const ByteString type = contentInfo.getContentType();
  if (contentInfo.getError() != 0) {
    return self.SET_ERROR(className, method, "contentInfo", firstCode + 2, contentInfo.getErrorMessage().getString());
  }
  if (type != kIdSignedData) {
    return self.SET_ERROR(className, method, "bsContentType", firstCode + 3, "It is not signedData.");
  }
  // `signedData` is left as it was on every failure path; it is written only here or in the
  // pass-through case.
  signedData = contentInfo.getContent();
  wrapped = true;
  return 0;
}

int Sha1(const ByteString& data, ByteString& digest, ByteString& detail) {
  WQHash hash;
  // `detail` is written only on failure; `digest` holds whatever DigestData produced.
  if (hash.DigestData(ALGID_SHA1, data, digest, 1) != 0) {
    detail = hash.getErrorMessage();
    return 1;
  }
  return 0;
}

int SubjectKeyIdentifierOf(RTBSCertificate& tbs, ByteString& keyId, ByteString& detail) {
  RExtensions& extensions = tbs.getExtensions();
  // Extensions are decoded in order up to the first subjectKeyIdentifier. One that fails to decode
  // before it ends the search with 2, even if the identifier comes later.
  for (int e = 0; e < extensions.getCount(); ++e) {
    RExtension extension;
    if (extension.fromASN1Object(extensions.get(e)) != 0) {
      detail = extension.getErrorMessage();
      return 2;
    }
    if (extension.getExtensionID() != kSubjectKeyIdentifierExt) continue;
    ASN1OctetString octets;
    if (octets.fromASN1Object(extension.getExtnValue()) != 0) {
      detail = octets.getErrorMessage();
      return 3;
    }
    // The OCTET STRING inside extnValue is the key identifier itself; `keyId` is written only
    // here.
    keyId = octets.getValue();
    return 0;
  }
  // Returned only after every extension decoded and none matched, including a certificate with no
  // extensions.
  return 1;
}

int KeyBitsSha1(RTBSCertificate& tbs, ByteString& keyId, ByteString& detail) {
  RSubjectPublicKeyInfo& info = tbs.getSubjectPublicKeyInfo();
  // Reading the key bits reports a failure through the error state, which is checked afterwards.
  const ByteString bits = info.getSubjectPublicKey();
  if (info.getError() != 0) {
    detail = info.getErrorMessage();
    return 1;
  }
  // Sha1 has already filled `detail` on failure; its code 1 becomes 2 here, so callers can tell
  // hashing from reading apart.
  return Sha1(bits, keyId, detail) != 0 ? 2 : 0;
}

}  // namespace signed_data_common
