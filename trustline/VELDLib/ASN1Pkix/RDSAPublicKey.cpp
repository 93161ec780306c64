/*
 * Holds a DSA-family public key as exactly four required INTEGERs, p, q, g and y, so encoding
 * passes a zero bit mask. Decoding drives the shared Decoder by hand so that it can shift the
 * member error sites up by three. The setters, getters and the Dss-Parms and INTEGER conversions
 * mirror RDSAPrivateKey through the KeyIntegers helpers.
 */
#include "RDSAPublicKey.h"

#include "internal/KeyIntegers.h"
#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RDSAPublicKey";
constexpr const char kNot4[] = "The number of components is not 4.";
// The member sites begin at 6, three past where the runner would start them.
constexpr int kUnusedSites = 3;
}  // namespace

const Layout& RDSAPublicKey::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RDSAPublicKey, m_p, "p", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RDSAPublicKey, m_q, "q", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RDSAPublicKey, m_g, "g", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RDSAPublicKey, m_y, "y", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(RDSAPublicKey, Exactly(4, "nCount", kNot4), kFields);
  return kLayout;
}

RDSAPublicKey::RDSAPublicKey() = default;

R_RECORD_BASICS(RDSAPublicKey);

ByteString& RDSAPublicKey::toASN1Object() { return encode(*this, 0, layout()); }

// The Decoder opens the SEQUENCE (site 1) and checks for four components (site 2) before any
// member is read. The skip then moves p's take/decode/type sites to 6, 7 and 8, and so on up to
// y's 15, 16 and 17.
int RDSAPublicKey::readFresh(const ByteString& der) {
  const Layout& l = layout();
  Decoder d(*this, l, nullptr);
  if (int code = d.open(der)) return code;
  if (int code = d.checkCount()) return code;
  d.skipSites(kUnusedSites);
  for (const Field* f = l.first; f != l.last; ++f) {
    if (int code = d.step(*f)) return code;
  }
  // There is no finish() call; the exact count of four already rules out trailing components.
  return 0;
}

int RDSAPublicKey::setParam_p(const ByteString& octets) { return m_p.setBigInteger(octets, 0); }
int RDSAPublicKey::setParam_q(const ByteString& octets) { return m_q.setBigInteger(octets, 0); }
int RDSAPublicKey::setParam_g(const ByteString& octets) { return m_g.setBigInteger(octets, 0); }
int RDSAPublicKey::setKey_y(const ByteString& octets) { return m_y.setBigInteger(octets, 0); }

ByteString& RDSAPublicKey::getParam_p() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_p", m_p, "p is negative.");
}
ByteString& RDSAPublicKey::getParam_q() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_q", m_q, "q is negative.");
}
ByteString& RDSAPublicKey::getParam_g() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_g", m_g, "g is negative.");
}
ByteString& RDSAPublicKey::getKey_y() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_y", m_y, "y is negative.");
}

ByteString& RDSAPublicKey::getParam() { return writeDssParms(*this, kClass, R_SITE, m_p, m_q, m_g); }

int RDSAPublicKey::setParam(const ByteString& der) {
  // true asks readDssParms for exactly three components and returns code 2 for any other count,
  // where the private key passes false.
  return readDssParms(*this, kClass, R_SITE, der, true, m_p, m_q, m_g);
}

ByteString& RDSAPublicKey::getKey() { return writeInteger(*this, kClass, R_SITE, "m_y", m_y); }

int RDSAPublicKey::setKey(const ByteString& yDer) {
  return readInteger(*this, kClass, R_SITE, "m_y", 1, yDer, m_y);
}
