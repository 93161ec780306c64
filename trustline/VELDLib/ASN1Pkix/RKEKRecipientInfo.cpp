/*
 * Describes the KEK recipient record as four required fields that the shared sequence record code
 * walks in order to encode and decode DER. Member records come in through setMember. The version
 * goes through the bounded version helper. Getters return through the record's result buffer and
 * error code.
 */
#include "RKEKRecipientInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RKEKRecipientInfo";
}  // namespace

const Layout& RKEKRecipientInfo::layout() {
  using R = RKEKRecipientInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_kekid, "kekid", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_keyEncryptionAlgorithm, "keyEncryptionAlgorithm", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(R, m_encryptedKey, "encryptedKey", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
  };
  // Exactly four components must be present, so no member can be left out of the input; any other
  // count fails under "nCount".
  static const Layout kLayout = R_LAYOUT(RKEKRecipientInfo, Exactly(4, "nCount", veld::rtext::kNot4), kFields);
  return kLayout;
}

RKEKRecipientInfo::RKEKRecipientInfo() = default;

R_SEQUENCE_RECORD(RKEKRecipientInfo);

int RKEKRecipientInfo::setVersion(int version) {
  // Shares the version helper with the key-agreement and key-transport records, so the same range
  // and error codes apply to all three.
  return setVersionUpTo4(*this, kClass, R_SITE, "m_version", m_version, version);
}

int RKEKRecipientInfo::setKekid(RKEKIdentifier& kekid) { return setMember(*this, layout(), R_SITE, m_kekid, kekid); }

int RKEKRecipientInfo::setKeyEncryptionAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_keyEncryptionAlgorithm, algorithm);
}

// Unlike the key-transport record's setter, this skips setPrimitive, so a refused value leaves no
// error message on this record.
int RKEKRecipientInfo::setEncryptedKey(const ByteString& key) { return m_encryptedKey.setValue(key); }

int RKEKRecipientInfo::getVersion() { return intValue(*this, m_version); }

ByteString& RKEKRecipientInfo::getencryptedKey() {
  return getOctets(*this, kClass, R_SITE, "m_encryptedKey", m_encryptedKey);
}
