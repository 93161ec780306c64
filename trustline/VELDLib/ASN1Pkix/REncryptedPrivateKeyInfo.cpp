/*
 * Describes EncryptedPrivateKeyInfo as a two-entry field table, an algorithm SEQUENCE then an
 * OCTET STRING, which the shared sequence record code encodes and decodes. There is no bit mask,
 * because neither member is optional. The algorithm is copied in with setMember, and the encrypted
 * octets are set on the octet string through setPrimitive, whose result is returned.
 */
#include "REncryptedPrivateKeyInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "REncryptedPrivateKeyInfo";
}  // namespace

const Layout& REncryptedPrivateKeyInfo::layout() {
  using R = REncryptedPrivateKeyInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_encryptionAlgorithm, "encryptionAlgorithm", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(R, m_encryptedData, "encryptedData", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
  };
  // Both members are required, so a SEQUENCE with any count other than two fails with kNot2.
  static const Layout kLayout =
      R_LAYOUT(REncryptedPrivateKeyInfo, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

REncryptedPrivateKeyInfo::REncryptedPrivateKeyInfo() = default;

R_SEQUENCE_RECORD(REncryptedPrivateKeyInfo);

int REncryptedPrivateKeyInfo::setEncryptionAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_encryptionAlgorithm, algorithm);
}

int REncryptedPrivateKeyInfo::setEncryptedData(const ByteString& data) {
  return setPrimitive(*this, layout(), R_SITE, m_encryptedData, m_encryptedData.setValue(data));
}

ByteString& REncryptedPrivateKeyInfo::getEncryptedData() {
  return getOctets(*this, kClass, R_SITE, "m_encryptedData", m_encryptedData);
}
