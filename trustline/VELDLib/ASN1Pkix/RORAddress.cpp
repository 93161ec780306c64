/*
 * Describes the ORAddress sequence as a field table that the toolkit's sequence runner uses to
 * encode and decode. Each setter goes through setMember, which copies the argument into its member
 * through DER. The setters pass m_ucBitMask so that the shared helper can record which optional
 * members are set.
 */
#include "RORAddress.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
// Callers' logs have always shown the three setters under this name.
constexpr const char kSetterName[] = "setCountTry_name";
}  // namespace

const Layout& RORAddress::layout() {
  // Fields are matched in this order. The two optional lists differ only by their universal tags
  // (SEQUENCE, SET), so each tag here decides which member an element lands in.
  static constexpr Field kFields[] = {
      R_FIELD(RORAddress, m_built_in_standard_attributes, "built_in_standard_attributes",
              Universal(ASN1_TAG_SEQUENCE), Presence::kRequired)
          .typeTestText("built_in_standard_attributes component's tab is not ASN1_TAG_SEQUENCE."),
      R_FIELD(RORAddress, m_built_in_domain_defined_attributes, "built_in_domain_defined_attributes",
              Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
      R_FIELD(RORAddress, m_extension_attributes, "extension_attributes", Universal(ASN1_TAG_SET),
              Presence::kOptional),
  };
  // AtLeast(1, ...) makes a SEQUENCE with no components fail the count test, reporting under
  // "asnSeq" with the kAtLeast1 text.
  static const Layout kLayout =
      R_LAYOUT(RORAddress, AtLeast(1, "asnSeq", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

RORAddress::RORAddress() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RORAddress);

int RORAddress::setBuilt_in_standard_attributes(RBuiltInStandardAttributes& attributes) {
  // All three setters report under kSetterName rather than their own names, so a trace from any of
  // them shows the same method.
  return setMember(*this, layout(), Site{__FILE__, __LINE__, kSetterName},
                   m_built_in_standard_attributes, attributes, &m_ucBitMask);
}

int RORAddress::setBuilt_in_domain_defined_attributes(RBuiltInDomainDefinedAttributes& attributes) {
  return setMember(*this, layout(), Site{__FILE__, __LINE__, kSetterName},
                   m_built_in_domain_defined_attributes, attributes, &m_ucBitMask);
}

int RORAddress::setExtension_attributes(RExtensionAttributes& attributes) {
  return setMember(*this, layout(), Site{__FILE__, __LINE__, kSetterName}, m_extension_attributes,
                   attributes, &m_ucBitMask);
}
