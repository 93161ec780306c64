/*
 * Pairs an object identifier with an optional attribute kept as raw bytes. The sequence runner
 * decodes it, and setKeyAttr marks the attribute present in m_ucBitMask.
 */
#include "ROtherKeyAttribute.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "ROtherKeyAttribute";
}  // namespace

const Layout& ROtherKeyAttribute::layout() {
  using R = ROtherKeyAttribute;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_keyAttrId, "keyAttrId", Universal(ASN1_TAG_OID), Presence::kRequired),
      R_FIELD(R, m_keyAttr, "keyAttr", kNoTypeTest, Presence::kRawOptional),
  };
  // Only the identifier is mandatory, so a sequence with a single component decodes without
  // keyAttr.
  static const Layout kLayout = R_LAYOUT(ROtherKeyAttribute, AtLeast(1, "nCount", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

ROtherKeyAttribute::ROtherKeyAttribute() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(ROtherKeyAttribute);

int ROtherKeyAttribute::setKeyAttrId(const ByteString& oid) {
  return setPrimitive(*this, layout(), R_SITE, m_keyAttrId, m_keyAttrId.setOID(oid));
}

// Converts the C string and takes the ByteString path, so both overloads fail in the same way.
int ROtherKeyAttribute::setKeyAttrId(const char* oid) { return setKeyAttrId(ByteString(oid)); }

void ROtherKeyAttribute::setKeyAttr(const ByteString& der) {
  m_keyAttr = der;
  m_ucBitMask |= kKeyAttr;
}

// getOidText hands the identifier back as text.
ByteString& ROtherKeyAttribute::getKeyAttrId() { return getOidText(*this, kClass, R_SITE, "m_keyAttrId", m_keyAttrId); }
