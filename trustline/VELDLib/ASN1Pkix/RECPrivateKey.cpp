/*
 * Handles ECPrivateKey through a four-field layout needing at least version and privateKey.
 * parameters and publicKey are optional, tagged [0] and [1] EXPLICIT, and tracked by bits in
 * m_ucBitMask. The constructor presets version 1 and setVersion refuses any other value, while
 * decoding takes whatever version arrives. The private key goes straight into the octet string,
 * and getPrivateKey copies it into m_bsResult.
 */
#include "RECPrivateKey.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RECPrivateKey";
// The message for a decoded sequence of fewer than two elements.
constexpr const char kAtLeast2[] = "At least 2 component is required.";
constexpr const char kVersionMustBe1[] = "ecPrivkey version must be 1.";
constexpr int kVersion = 1;
}  // namespace

const Layout& RECPrivateKey::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RECPrivateKey, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired)
          .typeTestText("version is not ASN1_TAG_INTEGER."),
      R_FIELD(RECPrivateKey, m_privateKey, "privateKey", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired)
          .typeTestText("privateKey is not ASN1_TAG_OCTETSTRING."),
      R_FIELD(RECPrivateKey, m_parameters, "parameters", Explicit(0), Presence::kOptional),
      R_FIELD(RECPrivateKey, m_publicKey, "publicKey", Explicit(1), Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RECPrivateKey, AtLeast(2, "nCount", kAtLeast2), kFields);
  return kLayout;
}

// Setting the integer here lets a record encoded without a setVersion call still carry version 1.
RECPrivateKey::RECPrivateKey() : m_ucBitMask(0) { m_version.setInteger(kVersion); }

R_SEQUENCE_RECORD_WITH_BITS(RECPrivateKey);

int RECPrivateKey::setVersion(int version) {
  // Checked before m_version is touched, so a refused value leaves the old version in place.
  if (version != kVersion) {
    return SET_ERROR(kClass, "setVersion", "version", 1, kVersionMustBe1);
  }
  if (m_version.setInteger(version) != 0) {
    return SET_ERROR(kClass, "setVersion", "m_version", 2, m_version.getErrorMessage().getString());
  }
  return 0;
}

int RECPrivateKey::getVersion() { return getInt(*this, kClass, R_SITE, "m_version", m_version); }

// Returns the octet string's own result and sets no record error.
int RECPrivateKey::setPrivateKey(const ByteString& octets) { return m_privateKey.setValue(octets); }

ByteString& RECPrivateKey::getPrivateKey() {
  // Cleared first so a read after a failed one reports success.
  m_nErrorCode = 0;
  // The copy is taken before the error check, so m_bsResult holds getValue's result even when
  // error 1 is reported.
  m_bsResult = m_privateKey.getValue();
  if (m_privateKey.getError() != 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getPrivateKey", "m_privateKey", 1, m_privateKey.getErrorMessage().getString());
  }
  return m_bsResult;
}

int RECPrivateKey::setParameters(RecpkParameters& parameters) {
  return setMember(*this, layout(), R_SITE, m_parameters, parameters, &m_ucBitMask);
}

void RECPrivateKey::setPublicKey(const ByteString& contentWithInitialOctet) {
  // The content goes in whole with its initial octet; an uncompressed point 04 X Y is passed as 00
  // 04 X Y.
  setPrimitive(*this, layout(), R_SITE, m_publicKey, m_publicKey.setValue(contentWithInitialOctet),
               &m_ucBitMask);
}

// getBits returns the content after the initial octet and reports 1 under "m_publicKey" when the
// bit string is empty.
ByteString& RECPrivateKey::getPublicKey() { return getBits(*this, kClass, R_SITE, "m_publicKey", m_publicKey); }
