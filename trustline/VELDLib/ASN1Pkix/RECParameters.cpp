/*
 * Handles ECParameters through a six-field layout in which the first five members are required and
 * the cofactor is optional, marked by kCofactor. Integer setters pass the integer's own result to
 * setPrimitive, and fieldID and curve are copied through setMember. Getters read the integers back
 * either as ints through getInt or as unsigned magnitudes through getUnsignedOctets.
 */
#include "RECParameters.h"

#include "internal/KeyIntegers.h"
#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RECParameters";
// The message for a decoded sequence of fewer than five elements.
constexpr const char kAtLeast5[] = "At least 5 components are required.";
}  // namespace

const Layout& RECParameters::layout() {
  // base is declared INTEGER, so an element with an OCTET STRING tag in that place fails the
  // decode.
  static constexpr Field kFields[] = {
      R_FIELD(RECParameters, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RECParameters, m_fieldID, "fieldID", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(RECParameters, m_curve, "curve", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(RECParameters, m_base, "base", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RECParameters, m_order, "order", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RECParameters, m_cofactor, "cofactor", Universal(ASN1_TAG_INTEGER), Presence::kOptional),
  };
  // AtLeast(5): a sequence of five or six elements passes, and one of four fails under "nCount".
  static const Layout kLayout = R_LAYOUT(RECParameters, AtLeast(5, "nCount", kAtLeast5), kFields);
  return kLayout;
}

// The bit mask starts with no cofactor present, and m_version is left unset.
RECParameters::RECParameters() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RECParameters);

int RECParameters::setVersion(int version) {
  // setInteger's result decides whether setPrimitive reports a refusal under "m_version".
  return setPrimitive(*this, layout(), R_SITE, m_version, m_version.setInteger(version));
}

int RECParameters::setFieldID(RFieldID& fieldID) {
  return setMember(*this, layout(), R_SITE, m_fieldID, fieldID, &m_ucBitMask);
}

int RECParameters::setCurve(RCurve& curve) {
  return setMember(*this, layout(), R_SITE, m_curve, curve, &m_ucBitMask);
}

int RECParameters::setBase(const ByteString& octets) {
  return setPrimitive(*this, layout(), R_SITE, m_base, m_base.setBigInteger(octets, 0));
}
int RECParameters::setBase(int value) {
  return setPrimitive(*this, layout(), R_SITE, m_base, m_base.setInteger(value));
}
int RECParameters::setOrder(const ByteString& octets) {
  return setPrimitive(*this, layout(), R_SITE, m_order, m_order.setBigInteger(octets, 0));
}
int RECParameters::setOrder(int value) {
  return setPrimitive(*this, layout(), R_SITE, m_order, m_order.setInteger(value));
}
void RECParameters::setCofactor(const ByteString& octets) {
  // &m_ucBitMask is passed so setPrimitive can mark the cofactor present; the setter itself
  // returns nothing.
  setPrimitive(*this, layout(), R_SITE, m_cofactor, m_cofactor.setBigInteger(octets, 0), &m_ucBitMask);
}
void RECParameters::setCofactor(int value) {
  setPrimitive(*this, layout(), R_SITE, m_cofactor, m_cofactor.setInteger(value), &m_ucBitMask);
}

// As for every int getter: 0 when empty, 0 with error 1 when the value exceeds an int.
int RECParameters::getVersion() { return getInt(*this, kClass, R_SITE, "m_version", m_version); }
int RECParameters::getBaseInt() { return getInt(*this, kClass, R_SITE, "m_base", m_base); }
int RECParameters::getOrderInt() { return getInt(*this, kClass, R_SITE, "m_order", m_order); }
// Reads m_cofactor without checking kCofactor.
int RECParameters::getCofactorInt() { return getInt(*this, kClass, R_SITE, "m_cofactor", m_cofactor); }

// Example: content 00 C1 returns C1; a negative content fails with "Base is negative."
ByteString& RECParameters::getBase() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_base", m_base, "Base is negative.");
}
ByteString& RECParameters::getOrder() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_order", m_order, "Order is negative.");
}
ByteString& RECParameters::getCofactor() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_cofactor", m_cofactor, "Cofactor is negative.");
}
