/*
 * Encodes and decodes an issuer GeneralNames, a serial INTEGER and an optional issuerUID BIT
 * STRING through one static layout. The layout needs at least the first two components. Only the
 * issuerUID has a presence bit, and the serial setters return the INTEGER's own result without a
 * trace.
 */
#include "RIssuerSerial.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RIssuerSerial";
}  // namespace

const Layout& RIssuerSerial::layout() {
  using R = RIssuerSerial;
  // The type-test texts of this record leave out the word "component".
  static constexpr Field kFields[] = {
      R_FIELD(R, m_issuer, "issuer", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired)
          .typeTestText("issuer is not ASN1_TAG_SEQUENCE."),
      R_FIELD(R, m_serialNumber, "serialNumber", Universal(ASN1_TAG_INTEGER), Presence::kRequired)
          .typeTestText("serialNumber is not ASN1_TAG_INTEGER."),
      R_FIELD(R, m_issuerUID, "issuerUID", Universal(ASN1_TAG_BITSTRING), Presence::kOptional),
  };
  // At least two components are needed: the issuer and the serial number must be present, and the
  // issuerUID may follow.
  static const Layout kLayout =
      R_LAYOUT(RIssuerSerial, AtLeast(2, "nCount", veld::rtext::kAtLeast2Singular), kFields);
  return kLayout;
}

RIssuerSerial::RIssuerSerial() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RIssuerSerial);

int RIssuerSerial::setIssuer(RGeneralNames& issuer) { return setMember(*this, layout(), R_SITE, m_issuer, issuer); }

int RIssuerSerial::setSerialNumber(int serial) { return m_serialNumber.setInteger(serial); }

int RIssuerSerial::setSerialNumber(const ByteString& unsignedOctets) {
  return m_serialNumber.setBigInteger(unsignedOctets, 0);
}

int RIssuerSerial::setIssuerUID(const ByteString& bits) {
  // The bit mask is handed to the helper along with the result, so the issuerUID's bit can be set
  // there on success.
  return setPrimitive(*this, layout(), R_SITE, m_issuerUID, m_issuerUID.setBitString(bits, 0), &m_ucBitMask);
}

// Unlike the other getters, this goes through intValue with no class, site or member name for a
// trace.
int RIssuerSerial::getSerialNumberInt() { return intValue(*this, m_serialNumber); }

ByteString& RIssuerSerial::getSerialNumber() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_serialNumber", m_serialNumber, veld::rtext::kSerialIsNegative);
}

ByteString& RIssuerSerial::getIssuerUID() { return getBits(*this, kClass, R_SITE, "m_issuerUID", m_issuerUID); }
