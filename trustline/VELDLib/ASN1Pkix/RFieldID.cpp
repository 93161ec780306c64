/*
 * Encodes and decodes a two-member SEQUENCE from a static table. The field type is an
 * ASN1ObjectIdentifier, set from text and read back as text. The parameters are kept as one opaque
 * encoded element.
 */
#include "RFieldID.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RFieldID";
constexpr const char kNot2[] = "The number of component is not 2.";
}  // namespace

const Layout& RFieldID::layout() {
  // kNoTypeTest together with kRaw lets the second component carry any tag; its full encoding is
  // stored.
  static constexpr Field kFields[] = {
      R_FIELD(RFieldID, m_fieldType, "fieldType", Universal(ASN1_TAG_OID), Presence::kRequired),
      R_FIELD(RFieldID, m_bsParameters, "parameters", kNoTypeTest, Presence::kRaw),
  };
  // A count other than two fails under "nCount" with the kNot2 text.
  static const Layout kLayout = R_LAYOUT(RFieldID, Exactly(2, "nCount", kNot2), kFields);
  return kLayout;
}

RFieldID::RFieldID() = default;

R_SEQUENCE_RECORD(RFieldID);

int RFieldID::setFieldType(const ByteString& oid) {
  return setPrimitive(*this, layout(), R_SITE, m_fieldType, m_fieldType.setOID(oid));
}

int RFieldID::setFieldType(const char* oid) { return setFieldType(ByteString(oid)); }

int RFieldID::setParameters(const ByteString& der) {
  // No check is made, so empty or arbitrary bytes are kept and returned exactly as given.
  m_bsParameters = der;
  return 0;
}

ByteString& RFieldID::getFieldType() { return getOidText(*this, kClass, R_SITE, "m_fieldType", m_fieldType); }

ByteString& RFieldID::getParameters() {
  // Only the error code is reset. The reference is to m_bsParameters itself.
  m_nErrorCode = 0;
  return m_bsParameters;
}
