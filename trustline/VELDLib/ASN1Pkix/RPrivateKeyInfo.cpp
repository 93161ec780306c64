/*
 * Maps PrivateKeyInfo onto the table-driven record code: layout() lists the four members with
 * their tags and presence, and encode, decode and the set helpers all walk that one table, so its
 * order is the wire order. m_ucBitMask is shared by them: decode and the set helpers are handed
 * it, and encode is given it to know which optional member to write. The destructor hands the key
 * octets to wipeKeyMaterial.
 */
#include "RPrivateKeyInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RPrivateKeyInfo";
}  // namespace

const Layout& RPrivateKeyInfo::layout() {
  using R = RPrivateKeyInfo;
  // Wire order: version, algorithm and key are required; the [0] tag replaces the attributes' own
  // SEQUENCE tag.
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_privateKeyAlgorithm, "privateKeyAlgorithm", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(R, m_privateKey, "privateKey", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
      R_FIELD(R, m_attributes, "attributes", ImplicitSequence(0), Presence::kOptional),
  };
  // At least the three required components, or the decode fails under "nCount"; a fourth is the
  // optional attributes.
  static const Layout kLayout =
      R_LAYOUT(RPrivateKeyInfo, AtLeast(3, "nCount", veld::rtext::kAtLeast3), kFields);
  return kLayout;
}

RPrivateKeyInfo::RPrivateKeyInfo() : m_ucBitMask(0) {}

R_RECORD_BASICS(RPrivateKeyInfo);

RPrivateKeyInfo::~RPrivateKeyInfo() { wipeKeyMaterial(*this, {&m_privateKey}); }

ByteString& RPrivateKeyInfo::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

int RPrivateKeyInfo::readFresh(const ByteString& der) {
  return decode(*this, &m_ucBitMask, layout(), der);
}

int RPrivateKeyInfo::setVersion(int version) {
  return setVersionUpTo4(*this, kClass, R_SITE, "m_version", m_version, version);
}

int RPrivateKeyInfo::setPrivateKeyAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_privateKeyAlgorithm, algorithm, &m_ucBitMask);
}

// The old key octets are wiped by their buffer as it is replaced.
int RPrivateKeyInfo::setPrivateKey(const ByteString& key) {
  // setValue runs before the helper is called, and its result is passed in, so a refused key is
  // reported under the member's label.
  return setPrimitive(*this, layout(), R_SITE, m_privateKey, m_privateKey.setValue(key), &m_ucBitMask);
}

int RPrivateKeyInfo::setAttributes(RPKCS12Attributes& attributes) {
  return setMember(*this, layout(), R_SITE, m_attributes, attributes, &m_ucBitMask);
}

int RPrivateKeyInfo::getVersion() { return intValue(*this, m_version); }

ByteString& RPrivateKeyInfo::getPrivateKey() {
  return getOctets(*this, kClass, R_SITE, "m_privateKey", m_privateKey);
}

RPKCS12Attributes& RPrivateKeyInfo::getAttributes() {
  // Clears the error code because the attributes are handed out unchecked, even when kAttributes
  // is off.
  m_nErrorCode = 0;
  return m_attributes;
}
