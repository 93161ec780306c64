// Feeds arbitrary bytes to the content-info, signed-data and signer-info
// records: the bytes are read as a ContentInfo (and its content as a
// SignedData), as a SignedData and as a SignerInfo; every member is read,
// the elements the lists hold are decoded with their own records, the
// signed attributes down to an ESS signing certificate, and what was
// decoded is encoded. What a record that decoded writes must decode again
// and come out the same a second time (FuzzStable.h).
// Below 10,000 inputs a second (about 2,300 on a quiet machine): each input is
// decoded by the signed-data records down to every signer, each written and
// read a second time.
#include "RCertificateChoices.h"
#include "RContentInfo.h"
#include "RESSCertID.h"
#include "RSignedData.h"
#include "RSigningCertificate.h"

#include "FuzzStable.h"

#include <cstddef>
#include <cstdint>

namespace {

using fuzzrec::stable;

void readIssuerSerial(RIssuerSerial& serial, bool decoded) {
  serial.getIssuer().getCount();
  serial.getSerialNumber();
  serial.getSerialNumberInt();
  serial.getIssuerUID();
  stable(serial, decoded);
}

void readSigningCertificate(const ByteString& der) {
  RSigningCertificate signing(der);
  const bool decoded = signing.getError() == 0;
  for (int i = 0; i <= signing.getESSCertIDCount(); ++i) {
    RESSCertID id(signing.getESSCertID(i));
    const bool idDecoded = id.getError() == 0;
    id.getCertHash();
    readIssuerSerial(id.getIssuerSerial(), idDecoded);
    stable(id, idDecoded);
  }
  for (int i = 0; i <= signing.getPolicyInformationCount(); ++i) signing.getPolicyInformation(i);
  signing.getCerts();
  signing.getPolicies();
  stable(signing, decoded);
}

void readAttributes(RAttributes& list, bool decoded) {
  for (int i = 0; i <= list.getCount(); ++i) {
    RAttribute attr(list.get(i));
    const bool attrDecoded = attr.getError() == 0;
    attr.getAttrType();
    for (int j = 0; j < attr.getAttrValueCount(); ++j) readSigningCertificate(attr.getAttrValue(j));
    stable(attr, attrDecoded);
  }
  stable(list, decoded);
}

void readSignerInfo(const ByteString& der) {
  RSignerInfo signer(der);
  const bool decoded = signer.getError() == 0;
  signer.getVersion();
  RSignerIdentifier& sid = signer.getSid();
  sid.getSubjectKeyIdentifier();
  sid.getIssuerAndSerialNumber().getSerialNumber();
  stable(sid, decoded && sid.getBitMask() != 0);
  signer.getDigestAlgorithm().getAlgorithm();
  signer.getSignatureAlgorithm().getAlgorithm();
  signer.getSignature();
  readAttributes(signer.getSignedAttrs(), decoded);
  readAttributes(signer.getUnsignedAttrs(), decoded);
  stable(signer, decoded);
}

void readCertificateChoices(const ByteString& der) {
  RCertificateChoices choice(der);
  const bool decoded = choice.getError() == 0;
  choice.getCertificate();
  if (choice.getBitMask() == RCertificateChoices::kExtendedCertificate) {
    RExtendedCertificate extended(choice.getExtendedCertificate());
    const bool extendedDecoded = extended.getError() == 0;
    extended.getSignature();
    extended.getExtendedCertificateInfo().getVersion();
    stable(extended, extendedDecoded);
  } else if (choice.getBitMask() == RCertificateChoices::kCertificates) {
    RCertificates certificates(choice.getCertificates());
    stable(certificates, certificates.getError() == 0);
  }
  stable(choice, decoded);
}

void readSignedData(const ByteString& der) {
  RSignedData data(der);
  const bool decoded = data.getError() == 0;
  data.getVersion();
  data.isContentInfo();
  RDigestAlgorithmIdentifiers& digests = data.getDigestAlgorithms();
  for (int i = 0; i <= digests.getCount(); ++i) digests.getDigestAlgorithmIdentifier(i);
  REncapsulatedContentInfo& encap = data.getEncapContentInfo();
  encap.getContentType();
  encap.getContent();
  data.getContentInfo().getContent();
  RCertificateSet& certs = data.getCertificates();
  for (int i = 0; i <= certs.getCount(); ++i) readCertificateChoices(certs.getCertificateChoices(i));
  RCertificateRevocationLists& crls = data.getCrls();
  for (int i = 0; i <= crls.getCount(); ++i) crls.getCertificateRevocationList(i);
  RSignerInfos& signers = data.getSignerInfos();
  for (int i = 0; i <= signers.getCount(); ++i) readSignerInfo(signers.getSignerInfo(i));
  data.getEncodedSignedData();
  stable(data, decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const ByteString der(data, static_cast<int>(size));
  RContentInfo info(der);
  const bool decoded = info.getError() == 0;
  info.getContentType();
  if (decoded && info.getBitMask() != 0) readSignedData(info.getContent());
  stable(info, decoded);
  readSignedData(der);
  readSignerInfo(der);
  readCertificateChoices(der);
  return 0;
}
