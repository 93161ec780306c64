/*
 * Holds a DSA-family private key as five INTEGER members, with p, q, g and x required and y
 * optional, and m_ucBitMask carries y's presence to the shared encoder. Three paths fill the
 * members: raw magnitudes through the single-member setters, Dss-Parms DER through setParam, and
 * DER INTEGERs through setKey. The getters reverse each path through the KeyIntegers helpers. The
 * layout accepts four or five components, so a key without y decodes.
 */
#include "RDSAPrivateKey.h"

#include "internal/KeyIntegers.h"
#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RDSAPrivateKey";
constexpr const char kAtLeast4[] = "At least 4 components are required.";
}  // namespace

const Layout& RDSAPrivateKey::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RDSAPrivateKey, m_p, "p", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RDSAPrivateKey, m_q, "q", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RDSAPrivateKey, m_g, "g", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RDSAPrivateKey, m_x, "x", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RDSAPrivateKey, m_y, "y", Universal(ASN1_TAG_INTEGER), Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RDSAPrivateKey, AtLeast(4, "nCount", kAtLeast4), kFields);
  return kLayout;
}

RDSAPrivateKey::RDSAPrivateKey() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RDSAPrivateKey);

int RDSAPrivateKey::setParam_p(const ByteString& octets) { return m_p.setBigInteger(octets, 0); }
int RDSAPrivateKey::setParam_q(const ByteString& octets) { return m_q.setBigInteger(octets, 0); }
int RDSAPrivateKey::setParam_g(const ByteString& octets) { return m_g.setBigInteger(octets, 0); }
int RDSAPrivateKey::setKey_x(const ByteString& octets) { return m_x.setBigInteger(octets, 0); }

void RDSAPrivateKey::setKey_y(const ByteString& octets) {
  // y is flagged only when the integer accepts the octets. On a refusal the mask is left as it
  // was.
  if (m_y.setBigInteger(octets, 0) == 0) m_ucBitMask |= kY;
}

ByteString& RDSAPrivateKey::getParam_p() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_p", m_p, "p is negative.");
}
ByteString& RDSAPrivateKey::getParam_q() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_q", m_q, "q is negative.");
}
ByteString& RDSAPrivateKey::getParam_g() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_g", m_g, "g is negative.");
}
ByteString& RDSAPrivateKey::getKey_x() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_x", m_x, "x is negative.");
}
ByteString& RDSAPrivateKey::getKey_y() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_y", m_y, "y is negative.");
}

ByteString& RDSAPrivateKey::getParam() { return writeDssParms(*this, kClass, R_SITE, m_p, m_q, m_g); }

int RDSAPrivateKey::setParam(const ByteString& der) {
  // false here, while RDSAPublicKey passes true. Per the header, this form ignores components
  // after g instead of demanding exactly three.
  return readDssParms(*this, kClass, R_SITE, der, false, m_p, m_q, m_g);
}

ByteString& RDSAPrivateKey::getKey() { return writeInteger(*this, kClass, R_SITE, "m_x", m_x); }

int RDSAPrivateKey::setKey(const ByteString& xDer) {
  return readInteger(*this, kClass, R_SITE, "m_x", 1, xDer, m_x);
}

int RDSAPrivateKey::setKey(const ByteString& xDer, const ByteString& yDer) {
  // Both integers decode into locals first, so a failure in either returns before x, y or the mask
  // changes. y fails with code 2, which tells it apart from x's 1.
  ASN1Integer x;
  ASN1Integer y;
  if (int code = readInteger(*this, kClass, R_SITE, "m_x", 1, xDer, x)) return code;
  if (int code = readInteger(*this, kClass, R_SITE, "m_y", 2, yDer, y)) return code;
  m_x = x;
  m_y = y;
  m_ucBitMask |= kY;
  return 0;
}
