/*
 * Binds the key-transport recipient record's four required members to a field table, which the
 * sequence record macro uses to encode and decode DER. The recipient identifier has no type test
 * in the table, because it may be either of its alternatives and its own decoder chooses between
 * them. Setters copy member records through setMember and set primitive values through
 * setPrimitive, so a refusal is traced on this record.
 */
#include "RKeyTransRecipientInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RKeyTransRecipientInfo";
}  // namespace

const Layout& RKeyTransRecipientInfo::layout() {
  using R = RKeyTransRecipientInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      // Either alternative of the identifier: its own decoder tells them apart.
      R_FIELD(R, m_rid, "rid", kNoTypeTest, Presence::kRequired),
      // A wrong type here is reported by its code alone.
      R_FIELD(R, m_keyEncryptionAlgorithm, "keyEncryptionAlgorithm", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired)
          .typeTestText(""),
      R_FIELD(R, m_encryptedKey, "encryptedKey", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
  };
  // Exactly four components; any other count fails under "nCount".
  static const Layout kLayout = R_LAYOUT(RKeyTransRecipientInfo, Exactly(4, "nCount", veld::rtext::kNot4), kFields);
  return kLayout;
}

RKeyTransRecipientInfo::RKeyTransRecipientInfo() = default;

R_SEQUENCE_RECORD(RKeyTransRecipientInfo);

int RKeyTransRecipientInfo::setVersion(int version) {
  return setVersionUpTo4(*this, kClass, R_SITE, "m_version", m_version, version);
}

// The identifier is copied through DER, so a record that does not encode is refused and the member
// keeps its previous value.
int RKeyTransRecipientInfo::setRid(RRecipientIdentifier& rid) { return setMember(*this, layout(), R_SITE, m_rid, rid); }

int RKeyTransRecipientInfo::setKeyEncryptionAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_keyEncryptionAlgorithm, algorithm);
}

int RKeyTransRecipientInfo::setEncryptedKey(const ByteString& key) {
  // Unlike the KEK recipient's setter, a refused value is traced on this record through
  // setPrimitive.
  return setPrimitive(*this, layout(), R_SITE, m_encryptedKey, m_encryptedKey.setValue(key));
}

int RKeyTransRecipientInfo::getVersion() { return intValue(*this, m_version); }

// Clears and fills the result buffer through the shared octet getter, which reports a member error
// as code 1.
ByteString& RKeyTransRecipientInfo::getEncryptedKey() {
  return getOctets(*this, kClass, R_SITE, "m_encryptedKey", m_encryptedKey);
}
