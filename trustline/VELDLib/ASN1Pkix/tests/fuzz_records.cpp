// Feeds arbitrary bytes to the certificate and CRL records (and through them
// to every record they hold), reads every member, decodes the elements the
// lists hold with their own records, and encodes what was decoded. What the
// records encode must decode again and come out the same a second time:
// a decode-encode pass is stable once its leniencies have been applied.
// (A record that took an IMPLICIT tag from its input writes it constructed,
// which only its container reads back, turning the first octet into 0x30;
// those are left out of the check.)
// Below 10,000 inputs a second (about 2,000 on a quiet machine): every element
// is decoded, encoded and decoded again through records that allocate for each
// member, and AddressSanitizer pays for every allocation.
#include "RAttributeTypeAndValue.h"
#include "RCertificate.h"
#include "RCertificateList.h"
#include "RDirectoryString.h"
#include "RExtension.h"
#include "RIssuerAndSerialNumber.h"
#include "RRevokedCertificate.h"
#include "RRelativeDistinguishedName.h"
#include "RX520name.h"

#include "FuzzStable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A second pass over what a record that decoded wrote gives the same bytes.
using fuzzrec::stable;

void readName(RRDNSequence& name) {
  for (int i = 0; i < name.getCount(); ++i) {
    RRelativeDistinguishedName rdn(name.get(i));
    for (int j = 0; j < rdn.getCount(); ++j) {
      RAttributeTypeAndValue atv(rdn.get(j));
      const bool atvDecoded = atv.getError() == 0;
      atv.getType();
      RX520name value(atv.getValue());
      value.getTeletexString();
      value.getPrintableString();
      value.getUTF8String();
      value.getBMPString();
      value.getUniversalString();
      RDirectoryString directory(atv.getValue());
      const bool directoryDecoded = directory.getError() == 0;
      directory.getUtf8String();
      stable(directory, directoryDecoded);
      stable(atv, atvDecoded);
    }
  }
}

void readExtensions(RExtensions& list) {
  for (int i = 0; i < list.getCount(); ++i) {
    RExtension e(list.get(i));
    const bool decoded = e.getError() == 0;
    e.getExtensionID();
    e.getCritical();
    e.getExtnValue();
    stable(e, decoded);
  }
}

void readCertificate(const ByteString& der) {
  RCertificate cert(der);
  if (cert.getError() != 0) return;
  RTBSCertificate& tbs = cert.getTBSCertificate();
  tbs.getVersion();
  tbs.getSerialNumber();
  tbs.getSerialNumberByteString(false);
  tbs.getSignature().getAlgorithm();
  tbs.getSignature().getParameters();
  readName(tbs.getIssuer());
  readName(tbs.getSubject());
  tbs.getValidity().getNotBeforeUTCTime();
  tbs.getValidity().getNotAfterGeneralizedTime();
  tbs.getSubjectPublicKeyInfo().getSubjectPublicKey();
  tbs.getIssuerUniqueID();
  tbs.getSubjectUniqueID();
  readExtensions(tbs.getExtensions());
  cert.getSignature();
  cert.getEncodedTBSCertificate();
  stable(cert, true);

  RIssuerAndSerialNumber ias;
  const bool set = ias.setIssuer(tbs.getIssuer()) == 0 &&
                   ias.setSerialNumber(tbs.getSerialNumberByteString(false)) == 0;
  stable(ias, set);
}

void readCrl(const ByteString& der) {
  RCertificateList crl(der);
  if (crl.getError() != 0) return;
  RTBSCertList& tbs = crl.getTBSCertList();
  tbs.getVersion();
  readName(tbs.getIssuer());
  tbs.getThisUpdate().getGeneralizedTime();
  tbs.getNextUpdate().getUTCTime();
  readExtensions(tbs.getCrlExtensions());
  for (int i = 0; i < tbs.getRevokedCertificateCount(); ++i) {
    RRevokedCertificate entry(tbs.getRevokedCertificate(i));
    const bool decoded = entry.getError() == 0;
    entry.getUserCertificate();
    entry.getUserCertificateByteString();
    readExtensions(entry.getCrlEntryExtensions());
    stable(entry, decoded);
  }
  crl.getSignature();
  crl.getEncodedTBSCertList();
  stable(crl, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const ByteString der(data, static_cast<int>(size));
  readCertificate(der);
  readCrl(der);
  return 0;
}
