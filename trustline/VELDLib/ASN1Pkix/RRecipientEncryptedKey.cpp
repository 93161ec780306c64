/*
 * Holds a recipient's key-agreement identifier and its wrapped key as a two-member sequence, and a
 * decode must see exactly two components.
 */
#include "RRecipientEncryptedKey.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RRecipientEncryptedKey";
}  // namespace

const Layout& RRecipientEncryptedKey::layout() {
  using R = RRecipientEncryptedKey;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_rid, "rid", kNoTypeTest, Presence::kRequired),
      R_FIELD(R, m_encryptedKey, "encryptedKey", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(RRecipientEncryptedKey, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

RRecipientEncryptedKey::RRecipientEncryptedKey() = default;

R_SEQUENCE_RECORD(RRecipientEncryptedKey);

int RRecipientEncryptedKey::setRid(RKeyAgreeRecipientIdentifier& rid) {
  return setMember(*this, layout(), R_SITE, m_rid, rid);
}

// Unlike setRid, this skips the layout and sets no trace, so a failing octet string does not
// change this record's own error state.
int RRecipientEncryptedKey::setEncryptedKey(const ByteString& key) { return m_encryptedKey.setValue(key); }

ByteString& RRecipientEncryptedKey::getEncryptedKey() {
  return getOctets(*this, kClass, R_SITE, "m_encryptedKey", m_encryptedKey);
}
