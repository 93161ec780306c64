/*
 * Describes EDIPartyName as a two-entry field table that the shared sequence record code runs for
 * encoding and decoding. The constructor tags both strings as context-class EXPLICIT [0] and [1].
 * Both setters pass the layout, a call site and the bit mask to setMember.
 */
#include "REDIPartyName.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
// These are the class bits of a context-specific tag (top two bits 10). The constructor pairs them
// with tag numbers 0 and 1.
constexpr unsigned char kContextClass = 0x80;
}  // namespace

const Layout& REDIPartyName::layout() {
  // Entries are in SEQUENCE order: the optional [0] assigner first, then the required [1] party
  // name, whose type-test text names option 1.
  static constexpr Field kFields[] = {
      R_FIELD(REDIPartyName, m_nameAssigner, "nameAssigner", Explicit(0), Presence::kOptional),
      R_FIELD(REDIPartyName, m_partyName, "partyName", Explicit(1), Presence::kRequired)
          .typeTestText("partyName component's option number is not 1."),
  };
  static const Layout kLayout =
      R_LAYOUT(REDIPartyName, AtLeast(1, "nCount", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

// Tags are put on the empty members at construction, before any setter or decode touches them.
REDIPartyName::REDIPartyName() : m_ucBitMask(0) {
  m_nameAssigner.setExplicit(0, kContextClass);
  m_partyName.setExplicit(1, kContextClass);
}

R_SEQUENCE_RECORD_WITH_BITS(REDIPartyName);

int REDIPartyName::setNameAssigner(RDirectoryString& name) {
  return setMember(*this, layout(), R_SITE, m_nameAssigner, name, &m_ucBitMask);
}

// Callers' logs have always shown this setter under the name "setIssuer".
int REDIPartyName::setPartyName(RDirectoryString& name) {
  // The Site is built by hand instead of with R_SITE so its method text can differ from this
  // function's name.
  return setMember(*this, layout(), Site{__FILE__, __LINE__, "setIssuer"}, m_partyName, name,
                   &m_ucBitMask);
}
