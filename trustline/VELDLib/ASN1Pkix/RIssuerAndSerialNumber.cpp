/*
 * Encodes and decodes an issuer Name and a serial INTEGER by hand over the shared layout, so that
 * an absent issuer becomes a NULL element in both directions. The kIssuer bit records whether a
 * Name is held. The setters set it on success, decoding sets it when a Name is read, and encoding
 * uses it to choose between the Name and the NULL.
 */
#include "RIssuerAndSerialNumber.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RIssuerAndSerialNumber";
// Written in the issuer's place when no issuer is set.
constexpr unsigned char kNullElement[] = {0x05, 0x00};
}  // namespace

const Layout& RIssuerAndSerialNumber::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RIssuerAndSerialNumber, m_issuer, "issuer",
              Universal(ASN1_TAG_SEQUENCE, ASN1_TAG_NULLTAG), Presence::kRequired).onBit(kIssuer),
      R_FIELD(RIssuerAndSerialNumber, m_serialNumber, "serialNumber", Universal(ASN1_TAG_INTEGER),
              Presence::kRequired),
  };
  // No count test is made on the number of components; readFresh steps through the two places
  // itself.
  static const Layout kLayout = R_LAYOUT(RIssuerAndSerialNumber, NoCountTest(), kFields);
  return kLayout;
}

RIssuerAndSerialNumber::RIssuerAndSerialNumber() : m_ucBitMask(0) {}

R_RECORD_BASICS(RIssuerAndSerialNumber);

ByteString& RIssuerAndSerialNumber::toASN1Object() {
  const Layout& l = layout();
  Encoder e(*this, l);
  if ((m_ucBitMask & kIssuer) != 0) {
    e.step(l.first[0], m_ucBitMask);
  } else {
    // The NULL takes the issuer's place; skipSites(1) passes over the issuer field's site so that
    // the serial number's step stays in line with the layout.
    e.addEncoded(ByteString(kNullElement, sizeof kNullElement));
    e.skipSites(1);
  }
  e.step(l.first[1], m_ucBitMask);
  return e.finish();
}

int RIssuerAndSerialNumber::readFresh(const ByteString& der) {
  const Layout& l = layout();
  Decoder d(*this, l, nullptr);
  if (int code = d.open(der)) return code;
  // The issuer's place holds a Name, or a NULL for an absent issuer.
  if (d.matches(Universal(ASN1_TAG_NULLTAG))) {
    d.skipComponent();
    d.skipSites(decodeSites(l.first[0]));
  } else {
    // Any other first component is decoded as the Name, and the bit is set only after that
    // succeeds.
    if (int code = d.step(l.first[0])) return code;
    m_ucBitMask |= kIssuer;
  }
  if (int code = d.step(l.first[1])) return code;
  return d.finish();
}

int RIssuerAndSerialNumber::setIssuer(RRDNSequence& issuer) {
  const int code = setMember(*this, layout(), R_SITE, m_issuer, issuer);
  if (code == 0) m_ucBitMask |= kIssuer;
  return code;
}

int RIssuerAndSerialNumber::setIssuer(const ByteString& nameDer) {
  // A Name that fails to read is reported with m_issuer's own message, and the bit is left as it
  // was.
  if (m_issuer.fromASN1Object(nameDer) != 0) {
    return SET_ERROR(kClass, "setIssuer", "m_issuer", 1, m_issuer.getErrorMessage().getString());
  }
  m_ucBitMask |= kIssuer;
  return 0;
}

int RIssuerAndSerialNumber::setSerialNumber(const ByteString& unsignedOctets) {
  // The INTEGER's own code is returned, with no trace under this class.
  return m_serialNumber.setBigInteger(unsignedOctets, 0);
}

int RIssuerAndSerialNumber::setSerialNumber(int serial) { return m_serialNumber.setInteger(serial); }

ByteString& RIssuerAndSerialNumber::getSerialNumber() {
  m_nErrorCode = 0;
  // The false flag takes the octets without a sign octet; a negative return marks a negative
  // serial number.
  if (m_serialNumber.getBigInteger(m_bsResult, false) < 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getSerialNumber", "m_serialNumber", 1, veld::rtext::kNegativeSerial);
  }
  return m_bsResult;
}

int RIssuerAndSerialNumber::getSerialNumberInt() {
  return getInt(*this, kClass, R_SITE, "m_serialNumber", m_serialNumber);
}

ByteString& RIssuerAndSerialNumber::getSerialNumberValue() {
  m_nErrorCode = 0;
  // The content octets are copied with no sign check, so this getter never sets an error.
  m_bsResult = m_serialNumber.getValue();
  return m_bsResult;
}
