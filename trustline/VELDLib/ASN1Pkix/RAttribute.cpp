#include "RAttribute.h"

#include "internal/RecordLayout.h"
#include "internal/RecordList.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RAttribute";
const ListInfo kValues = R_LIST_INFO(RAttribute);
}  // namespace

const Layout& RAttribute::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RAttribute, m_attrType, "attrType", Universal(ASN1_TAG_OID), Presence::kRequired)
          .typeTestText(veld::rtext::kFirstNotOid),
      // The SET refuses anything but a SET itself, so it needs no type test.
      R_FIELD(RAttribute, m_attrValues, "attrValues", kNoTypeTest, Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(RAttribute, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

RAttribute::RAttribute() = default;

ByteString& RAttribute::toASN1Object() { return encode(*this, 0, layout()); }

// The values are a plain SET OF: one under a tag is refused by the SET.
int RAttribute::readFresh(const ByteString& der) { return decode(*this, layout(), der); }

R_RECORD_BASICS(RAttribute);

int RAttribute::setAttrType(const ByteString& oid) {
  return setPrimitive(*this, layout(), R_SITE, m_attrType, m_attrType.setOID(oid));
}

int RAttribute::setAttrType(const char* oid) { return setAttrType(ByteString(oid)); }

int RAttribute::addAttrValue(const ByteString& der) { return m_attrValues.addComponent(der, -1); }

ByteString& RAttribute::getAttrType() { return getOidText(*this, kClass, R_SITE, "m_attrType", m_attrType); }

ByteString& RAttribute::getAttrValue(int index) {
  return listGet(*this, kValues, "getAttrValue", "m_attrValues", m_attrValues, index);
}
