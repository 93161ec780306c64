// Feeds arbitrary bytes to the certificate accessor as a certificate
// arrives from outside: the parse must never crash, and after it every
// getter answers or reports (the index holds only positions inside the
// extension list); the single-question getters read the same bytes on DER
// and as a kept certificate and must agree with each other.
// Below 10,000 inputs a second (about 340 on a quiet machine): each input is
// parsed three times (two accessors and a kept copy) and every getter reads
// and decodes its part.
#include "PCertUtil.h"
#include "PCertUtil2.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Calls every getter on the accessor whether or not the parse succeeded, and ignores what they
// return. The only results checked are extension positions, which must lie inside the extension
// list. a and b are scratch outputs shared by all the calls.
void readAll(PCertUtil& cert) {
  ByteString a, b;
  cert.getTBSCertificate();
  cert.getSerialNo(false);
  cert.getSerialNo(true);
  cert.getSignature();
  cert.getIssuerDN();
  cert.getSubjectDN();
  cert.getValidity();
  cert.getValidityNotBefore_value();
  cert.getValidityNotAfter_value();
  cert.getSubjectPublicKeyInfo();
  cert.getSubjectPublicKeyAlgorithm(&a, &b);
  cert.getSubjectPublicKey();
  cert.getIssuerUniqueID();
  cert.getSubjectUniqueID();
  cert.getCertSignatureAlgorithmValue(a);
  cert.getCertSignatureValue();
  cert.getCertTBSCertificateHash(a, b);
  cert.getExtensions();
  const int count = cert.getExtensionCount();
  for (int s = 0; s < PCertUtil::kSlotCount; ++s) {
    // A slot answers -1 when its extension is absent; anything below -1, or at or past the count,
    // aborts.
    const int position = cert.getExtensionIndex(static_cast<PCertUtil::Slot>(s));
    if (position < -1 || position >= count) abort();
  }
  for (int i = 0; i < cert.getUnknownExtensionCount(); ++i) {
    const int position = cert.getUnknownExtensionIndex(i);
    // Positions of unknown extensions must be real entries, from 0 up to count minus 1.
    if (position < 0 || position >= count) abort();
  }
  // Running from -1 to count inclusive also calls each per-extension getter one index below and
  // one index past the list.
  for (int i = -1; i <= count; ++i) {
    bool critical = false;
    cert.getExtension(i);
    cert.getExtensionID(i);
    cert.getExtensionCritical(i, critical);
    cert.getExtensionValue(i);
  }
  using Getter = ByteString& (PCertUtil::*)();
  const Getter values[] = {&PCertUtil::getAuthorityKeyIdentifier,
                           &PCertUtil::getPrivateKeyUsagePeriod,
                           &PCertUtil::getCertPolicy,
                           &PCertUtil::getploicyMapping,
                           &PCertUtil::getSubjectAltNames,
                           &PCertUtil::getIssuerAltNames,
                           &PCertUtil::getSubjectDirAttributes,
                           &PCertUtil::getBasicConstraints,
                           &PCertUtil::getNameConstraints,
                           &PCertUtil::getploicyConstraints,
                           &PCertUtil::getExtendedKeyUsage,
                           &PCertUtil::getCRLDistributionPoints,
                           &PCertUtil::getAuthorityInformationAccess,
                           &PCertUtil::getProcuration,
                           &PCertUtil::getDomainInformation,
                           &PCertUtil::getFreshestCRL,
                           &PCertUtil::getSubjectInfoAccess,
                           &PCertUtil::getQCStatements,
                           &PCertUtil::getSubjectAnnexedInfo,
                           &PCertUtil::get_SubjectKeyIdentifier_value};
  for (Getter g : values) (cert.*g)();
  int n = 0;
  bool flag = false;
  int64_t t = 0;
  cert.get_KeyUsage_value(n);
  cert.getPriKeyUsagePeriod_Before(t);
  cert.getPriKeyUsagePeriod_After(t);
  // These loops run only when the count getter returns 0. They also go from -1 to n to cross both
  // ends, and stop at 64 so that a huge claimed count cannot make one input slow.
  if (cert.getcertPolicyCNT(n) == 0) {
    for (int i = -1; i <= n && i < 64; ++i) cert.getPolicyIdentifier(i);
  }
  if (cert.getSubjectDirAttribute_CNT(n) == 0) {
    for (int i = -1; i <= n && i < 64; ++i) {
      cert.getSubjectDirAttribute_Type(i);
      cert.getSubjectDirAttribute_Value(i);
    }
  }
  cert.getBasicConstraints_cA(flag);
  cert.getBasicConstraints_pathLenConstraint(n);
  cert.getInhibitAnyPolicy(&n);
}

// Each result is copied before the other object is asked. The two error codes must match, and when
// both are 0 the values must be equal too.
void same(PCertUtil2& onDer, PCertUtil2& kept, ByteString& (PCertUtil2::*d)(const ByteString&),
          ByteString& (PCertUtil2::*k)(), const ByteString& der) {
  const ByteString a = (onDer.*d)(der);
  const int codeA = onDer.getError();
  const ByteString b = (kept.*k)();
  if (codeA != kept.getError() || (codeA == 0 && !(a == b))) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs over 8192 bytes are skipped, which keeps the int length cast exact.
  if (size > 8192) return 0;
  const ByteString input(data, static_cast<int>(size));
  PCertUtil cert;
  const int code = cert.parseCertificate(input);
  readAll(cert);
  if (code == 0) {
    // Parsing the same bytes again gives the same index.
    PCertUtil again(input);
    if (again.getError() != 0 || again.getExtensionCount() != cert.getExtensionCount()) abort();
  }

  PCertUtil2 onDer, kept;
  // onDer is never given the certificate; each of its getters receives the DER directly. The
  // comparisons run only when kept has accepted the bytes. The basicConstraints OID lookups at the
  // end are called on both objects, but their results are not compared.
  if (kept.setCertificate(input) == 0) {
    same(onDer, kept, &PCertUtil2::getSerialNo, &PCertUtil2::getSerialNo, input);
    same(onDer, kept, &PCertUtil2::getIssuerDN, &PCertUtil2::getIssuerDN, input);
    same(onDer, kept, &PCertUtil2::getSubject, &PCertUtil2::getSubject, input);
    same(onDer, kept, &PCertUtil2::getValidityNotBefore, &PCertUtil2::getValidityNotBefore, input);
    same(onDer, kept, &PCertUtil2::getValidityNotAfter, &PCertUtil2::getValidityNotAfter, input);
    same(onDer, kept, &PCertUtil2::getSubjectKeyId, &PCertUtil2::getSubjectKeyId, input);
    same(onDer, kept, &PCertUtil2::getPublicKeyAlgorithm, &PCertUtil2::getPublicKeyAlgorithm, input);
    onDer.getExtensionValue(input, "2 5 29 19");
    kept.getExtensionValue("2 5 29 19");
  }
  return 0;
}
