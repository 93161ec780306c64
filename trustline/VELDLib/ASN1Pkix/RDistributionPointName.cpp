#include "RDistributionPointName.h"

#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
// The two texts of the choice, each exactly as callers' logs read it.
constexpr const char kNothingChosen[] = "Any component does not chosen.";
constexpr const char kUnknownAlternative[] = "Any component dose not chosen.";
}  // namespace

// The alternatives as members. Reading the element reports site 3, the
// full name's own site, which callers' traces name. No caller reads the
// record after a failed decode, so it keeps the runner's rule (left as it
// was) rather than a half-made choice.
const ChoiceLayout& RDistributionPointName::choices() {
  static constexpr Alternative kAlternatives[] = {
      R_TAGGED_ALTERNATIVE(RDistributionPointName, m_fullName, Tagging::kImplicitSequence, 0, kFullName),
      R_TAGGED_ALTERNATIVE(RDistributionPointName, m_nameRelativeToCRLIssuer, Tagging::kImplicitSet, 1,
                           kNameRelativeToCRLIssuer),
  };
  static const ChoiceLayout kLayout =
      R_CHOICE_LAYOUT(RDistributionPointName, kAlternatives, kNothingChosen, kUnknownAlternative,
                      "m_ucBitMask", false)
          .insideItsTag()
          .elementReadAt(3);
  return kLayout;
}

RDistributionPointName::RDistributionPointName() : m_ucBitMask(kNone) {}

R_CHOICE_RECORD(RDistributionPointName);

int RDistributionPointName::setFullName(RGeneralNames& names) {
  return setAlternative(*this, choices(), R_SITE, m_fullName, names, m_ucBitMask);
}

int RDistributionPointName::setNameRelativeToCRLIssuer(RRelativeDistinguishedName& rdn) {
  return setAlternative(*this, choices(), R_SITE, m_nameRelativeToCRLIssuer, rdn, m_ucBitMask);
}
