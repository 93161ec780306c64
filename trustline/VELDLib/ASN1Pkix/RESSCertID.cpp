/*
 * Maps ESSCertID onto a field table of a required OCTET STRING hash and an optional issuer-serial
 * SEQUENCE, which the shared sequence record code uses in both directions. The hash is stored
 * directly on the octet string. The issuer serial goes through setMember with the presence mask.
 */
#include "RESSCertID.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RESSCertID";
}  // namespace

const Layout& RESSCertID::layout() {
  using R = RESSCertID;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_certHash, "certHash", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
      R_FIELD(R, m_issuerSerial, "issuerSerial", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
  };
  // A SEQUENCE with no components is refused, while one component (the hash alone) is enough.
  static const Layout kLayout = R_LAYOUT(RESSCertID, AtLeast(1, "nCount", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

RESSCertID::RESSCertID() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RESSCertID);

int RESSCertID::setCertHash(const ByteString& hash) { return m_certHash.setValue(hash); }

int RESSCertID::setIssuerSerial(RIssuerSerial& issuerSerial) {
  return setMember(*this, layout(), R_SITE, m_issuerSerial, issuerSerial, &m_ucBitMask);
}

ByteString& RESSCertID::getCertHash() { return getOctets(*this, kClass, R_SITE, "m_certHash", m_certHash); }
