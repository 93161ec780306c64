/*
 * Encodes and decodes an Extension SEQUENCE from a static table with an OID, an optional BOOLEAN
 * and an OCTET STRING. The layout handles the optional critical flag: it fills in FALSE when the
 * flag is absent and writes it only when it is TRUE. The extension value is passed through
 * untouched as the octet string's content.
 */
#include "RExtension.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RExtension";
}  // namespace

const Layout& RExtension::layout() {
  // An absent flag is FALSE; a present one is written back only when TRUE
  // (an explicit FALSE is not DER and is dropped).
  static constexpr Field kFields[] = {
      R_FIELD(RExtension, m_extnID, "extnID", Universal(ASN1_TAG_OID), Presence::kRequired)
          .typeTestLabel("m_extnID"),
      R_FIELD(RExtension, m_critical, "critical", Universal(ASN1_TAG_BOOLEAN), Presence::kByCount)
          .defaultWhenAbsent([](RObject& r) { static_cast<RExtension&>(r).m_critical.setBoolean(false); })
          .writtenOnlyIf([](RObject& r) { return static_cast<RExtension&>(r).getCritical(); }),
      R_FIELD(RExtension, m_extnValue, "extnValue", Universal(ASN1_TAG_OCTETSTRING),
              Presence::kRequired),
  };
  // Two or three components are accepted. Presence::kByCount lets a two-component sequence skip
  // the flag, and defaultWhenAbsent then sets it FALSE.
  static const Layout kLayout = R_LAYOUT(
      RExtension, Between(2, 3, "asnSeq.getComponentCount()", veld::rtext::kNot2Or3), kFields);
  return kLayout;
}

// Starts FALSE so that a fresh record writes no critical component, because writtenOnlyIf tests
// getCritical.
RExtension::RExtension() { m_critical.setBoolean(false); }

R_SEQUENCE_RECORD(RExtension);

int RExtension::setExtensionID(const ByteString& oid) {
  return setPrimitive(*this, layout(), R_SITE, m_extnID, m_extnID.setOID(oid));
}

int RExtension::setExtensionID(const char* oid) { return setExtensionID(ByteString(oid)); }

void RExtension::setCritical(bool critical) { m_critical.setBoolean(critical); }

// Stored as content without any check that it is DER. The result is setValue's own code.
int RExtension::setExtnValue(const ByteString& der) { return m_extnValue.setValue(der); }

ByteString& RExtension::getExtensionID() {
  return getOidText(*this, kClass, R_SITE, "m_extnID", m_extnID);
}

bool RExtension::getCritical() { return m_critical.getBoolean(); }

ByteString& RExtension::getExtnValue() {
  // Only the error code is reset. The bytes come straight from m_extnValue, so a later
  // setExtnValue changes them.
  m_nErrorCode = 0;
  return m_extnValue.getValue();
}
