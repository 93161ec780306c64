/*
 * Holds a policy identifier and an optional list of qualifier encodings, coded through a two-entry
 * layout. Qualifiers are appended and read back through the generic list helpers with kQualifiers.
 */
#include "RPolicyInformation.h"

#include "internal/RecordLayout.h"
#include "internal/RecordList.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RPolicyInformation";
// As callers' logs have always had them.
constexpr const char kAtLeastOne[] = "At least 1 component is requried.";
constexpr const char kNotAnIdentifier[] = "policyIdentifier component is not ASN1_TAG_SEQUENCE.";
const ListInfo kQualifiers = R_LIST_INFO(RPolicyInformation);
}  // namespace

const Layout& RPolicyInformation::layout() {
  // The identifier must be an OID, and a mismatch reports kNotAnIdentifier in place of the generic
  // type text.
  static constexpr Field kFields[] = {
      R_FIELD(RPolicyInformation, m_policyIdentifier, "policyIdentifier", Universal(ASN1_TAG_OID),
              Presence::kRequired)
          .typeTestText(kNotAnIdentifier),
      R_FIELD(RPolicyInformation, m_policyQualifiers, "policyQualifiers", Universal(ASN1_TAG_SEQUENCE),
              Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RPolicyInformation, AtLeast(1, "asnSeq", kAtLeastOne), kFields);
  return kLayout;
}

RPolicyInformation::RPolicyInformation() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RPolicyInformation);

int RPolicyInformation::setPolicyIdentifier(const ByteString& oid) {
  // The OID setter's result decides the code; the identifier is required and needs no bit.
  return setPrimitive(*this, layout(), R_SITE, m_policyIdentifier, m_policyIdentifier.setOID(oid));
}

ByteString& RPolicyInformation::getPolicyIdentifier() {
  return getOidText(*this, kClass, R_SITE, "m_policyIdentifier", m_policyIdentifier);
}

int RPolicyInformation::addPolicyQualifierInfo(RPolicyQualifierInfo& qualifier) {
  const int code = listAdd(*this, kQualifiers, "addPolicyQualifierInfo", m_policyQualifiers, qualifier);
  // Only a successful append sets kPolicyQualifiers, so a refused first qualifier leaves the bit
  // clear.
  if (code == 0) m_ucBitMask |= kPolicyQualifiers;
  return code;
}

ByteString& RPolicyInformation::getPolicyQualifierInfo(int index) {
  // Returns the element's stored encoding, not a decoded qualifier.
  return listGet(*this, kQualifiers, "getPolicyQualifierInfo", "m_policyQualifiers", m_policyQualifiers, index);
}
