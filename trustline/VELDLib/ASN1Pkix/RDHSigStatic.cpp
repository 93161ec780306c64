/*
 * Holds a static DH signature proof as a fixed pair: the issuer and serial number record and an
 * octet string hash, both required and counted exactly by the layout. The issuer record is copied
 * in through setMember, the hash through setPrimitive on the octet string's own setValue result,
 * and getHashValue hands the octets back through getOctets.
 */
#include "RDHSigStatic.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RDHSigStatic";
}  // namespace

const Layout& RDHSigStatic::layout() {
  using R = RDHSigStatic;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_issuerAndSerial, "issuerAndSerial", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_hashValue, "hashValue", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(RDHSigStatic, Exactly(2, "asnSeq", veld::rtext::kNot2), kFields);
  return kLayout;
}

RDHSigStatic::RDHSigStatic() = default;

R_SEQUENCE_RECORD(RDHSigStatic);

int RDHSigStatic::setIssuerAndSerial(RIssuerAndSerialNumber& issuerAndSerial) {
  return setMember(*this, layout(), R_SITE, m_issuerAndSerial, issuerAndSerial);
}

int RDHSigStatic::setHashValue(const ByteString& hash) {
  return setPrimitive(*this, layout(), R_SITE, m_hashValue, m_hashValue.setValue(hash));
}

ByteString& RDHSigStatic::getHashValue() { return getOctets(*this, kClass, R_SITE, "m_hashValue", m_hashValue); }
