// CHOICE records, written once. A CHOICE record names its chosen
// alternative in m_ucBitMask (as a number or as a single bit, by class) and
// holds the value either in one member per alternative or as the complete
// encoding of the chosen alternative. The alternative table below gives the
// tag that selects each alternative and the value m_ucBitMask takes.
//
// Sites, as every CHOICE record reports them:
//   members    decoding 1 reading the element ("asnObj"), one per
//              alternative in table order (its member's decoder), then the
//              unknown tag; encoding one per alternative in table order,
//              then "nothing chosen" (label "m_ucBitMask");
//   held       decoding 1 reading the element, 2 the unknown tag; encoding
//              1 "nothing chosen".
#pragma once

#include "ByteString.h"
#include "RObject.h"
#include "internal/RecordLayout.h"

#include <cstdint>
#include <iterator>

namespace veld {
namespace record {

struct Alternative {
  uint8_t universal;  // the universal tag that selects it, or 0
  int16_t context;    // the context tag number that selects it, or -1
  uint8_t choice;     // m_ucBitMask when it is chosen
  const char* label;  // its member's name
  int line;
  MemberRef (*member)(RObject&);  // null when the choice holds encodings
};
#define R_ALTERNATIVE(R, m, universal, choice) \
  ::veld::record::Alternative {                \
    universal, -1, choice, #m, __LINE__,       \
        &::veld::record::memberOf<R, decltype(R::m), &R::m> \
  }
#define R_HELD_ALTERNATIVE(universal, context, choice) \
  ::veld::record::Alternative { universal, context, choice, "", __LINE__, nullptr }

struct ChoiceLayout {
  const char* cls;
  const char* file;
  int line;
  const Alternative* first;
  const Alternative* last;
  const char* noneText;      // nothing chosen
  const char* unknownText;   // a tag no alternative has; a "%d" in it names the tag read
  const char* unknownLabel;  // the label of that failure
  bool takesTagging;         // decoding takes the tagging found on the input
};
#define R_CHOICE_LAYOUT(R, alternatives, noneText, unknownText, unknownLabel, takesTagging) \
  ::veld::record::ChoiceLayout {                                                             \
    #R, __FILE__, __LINE__, std::begin(alternatives), std::end(alternatives), noneText,      \
        unknownText, unknownLabel, takesTagging                                              \
  }

// The alternative that the element's tag selects (the universal tag inside
// an EXPLICIT tag counts), or null.
const Alternative* selectAlternative(const ChoiceLayout& layout, const ASN1Object& element);

// A choice with one member per alternative.
ByteString& encodeChoice(RObject& self, uint8_t choice, const ChoiceLayout& layout);
int decodeChoice(RObject& self, uint8_t& choice, const ChoiceLayout& layout, const ByteString& der);

// A choice that holds the chosen alternative's encoding: decoding keeps the
// input as it came; encoding gives the held bytes themselves.
int decodeHeldChoice(RObject& self, uint8_t& choice, ByteString& held, const ChoiceLayout& layout,
                     const ByteString& der);
ByteString& encodeHeldChoice(RObject& self, uint8_t choice, ByteString& held,
                             const ChoiceLayout& layout);

}  // namespace record
}  // namespace veld
