// CHOICE records, written once. A CHOICE record names its chosen
// alternative in m_ucBitMask (as a number or as a single bit, by class) and
// holds the value either in one member per alternative or as the complete
// encoding of the chosen alternative. The alternative table below gives the
// tag that selects each alternative, how a context-tagged alternative is
// tagged (IMPLICIT, an IMPLICIT SEQUENCE or SET read through the first-octet
// rewrite, or EXPLICIT), its label and the value m_ucBitMask takes.
//
// Sites, as every CHOICE record reports them:
//   members    decoding 1 reading the element ("asnObj"), one per
//              alternative in table order (its member's decoder, under its
//              label), then the unknown tag; encoding one per alternative in
//              table order, then "nothing chosen" (label "m_ucBitMask");
//   held       decoding 1 reading the element, 2 the unknown tag; encoding
//              1 "nothing chosen".
// A choice read inside its container's tag (insideItsTag: a tagged CHOICE
// is explicit, whatever the mode) reads that wrapper first, at decoding
// site 1 ("asnSeq"), and every later decoding site moves up by one; it
// writes the wrapper after the alternative, at the encoding site after
// "nothing chosen" ("asnObj").
//
// A failed decode leaves the record as it was (the runner's rule, see
// keepOnFailure), unless the layout says keepingPartialState.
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
  const char* label;  // its member's name, or its label in the setters' traces
  int line;
  MemberRef (*member)(RObject&);  // null when the choice holds encodings
  Tagging tagging = Tagging::kNone;  // how a context alternative is written
};
#define R_ALTERNATIVE(R, m, universal, choice) \
  ::veld::record::Alternative {                \
    universal, -1, choice, #m, __LINE__,       \
        &::veld::record::memberOf<R, decltype(R::m), &R::m> \
  }
#define R_HELD_ALTERNATIVE(universal, context, choice) \
  ::veld::record::Alternative { universal, context, choice, "", __LINE__, nullptr }
// An alternative of a choice that holds encodings, selected by its
// universal tag; `label` names it in its setter's and getter's traces.
#define R_HELD_NAMED_ALTERNATIVE(label, universal, choice) \
  ::veld::record::Alternative { universal, -1, choice, label, __LINE__, nullptr }
// A context-tagged alternative held in a member of record class R.
#define R_TAGGED_ALTERNATIVE(R, m, tagging, tagNo, choice)                          \
  ::veld::record::Alternative {                                                     \
    0, tagNo, choice, #m, __LINE__, &::veld::record::memberOf<R, decltype(R::m), &R::m>, \
        tagging                                                                     \
  }
// A context-tagged alternative of a choice that holds encodings; `label`
// names it in its setter's and getter's traces.
#define R_HELD_TAGGED_ALTERNATIVE(label, tagging, tagNo, choice) \
  ::veld::record::Alternative { 0, tagNo, choice, label, __LINE__, nullptr, tagging }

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
  bool readsInsideTag = false;     // see insideItsTag
  bool retagsByMode = false;       // see writtenUnderItsTagByMode
  int elementSite = 0;             // reading the element, when not the usual site
  bool keepsPartialState = false;  // see keepingPartialState

  // A tagged record reads and writes its container's tag around the chosen
  // alternative.
  constexpr ChoiceLayout insideItsTag() const {
    ChoiceLayout l = *this;
    l.readsInsideTag = true;
    return l;
  }
  // A tagged record writes the chosen alternative's element again under its
  // own tag, as the mode says (IMPLICIT in place of the element's tag,
  // EXPLICIT around it): at the two encoding sites after "nothing chosen"
  // reading the element, then writing it ("asnObj" both).
  constexpr ChoiceLayout writtenUnderItsTagByMode() const {
    ChoiceLayout l = *this;
    l.retagsByMode = true;
    return l;
  }
  // A record whose callers know the reading of the element under another
  // site number.
  constexpr ChoiceLayout elementReadAt(int site) const {
    ChoiceLayout l = *this;
    l.elementSite = site;
    return l;
  }
  // A record whose callers read the state a failed decode leaves (the
  // choice made and what its member read): it decodes in place.
  constexpr ChoiceLayout keepingPartialState() const {
    ChoiceLayout l = *this;
    l.keepsPartialState = true;
    return l;
  }
  const Alternative* find(uint8_t choice) const;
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
int decodeChoiceHere(RObject& self, uint8_t& choice, const ChoiceLayout& layout, const ByteString& der);
template <class R>
int decodeChoice(R& self, uint8_t& choice, const ChoiceLayout& layout, const ByteString& der) {
  return decodeUnder(self, layout.keepsPartialState,
                     [&] { return decodeChoiceHere(self, choice, layout, der); });
}

// A choice that holds the chosen alternative's encoding: decoding keeps the
// alternative as it came; encoding gives the held bytes themselves.
int decodeHeldChoiceHere(RObject& self, uint8_t& choice, ByteString& held, const ChoiceLayout& layout,
                         const ByteString& der);
template <class R>
int decodeHeldChoice(R& self, uint8_t& choice, ByteString& held, const ChoiceLayout& layout,
                     const ByteString& der) {
  return decodeUnder(self, layout.keepsPartialState,
                     [&] { return decodeHeldChoiceHere(self, choice, held, layout, der); });
}
ByteString& encodeHeldChoice(RObject& self, uint8_t choice, ByteString& held,
                             const ChoiceLayout& layout);

// The codec and basics of a CHOICE record run wholly by its choices() and
// m_ucBitMask (see R_SEQUENCE_RECORD): with one member per alternative, or
// holding the chosen encoding in m_bsEncoded.
#define R_CHOICE_RECORD(R)                                                                     \
  ByteString& R::toASN1Object() { return ::veld::record::encodeChoice(*this, m_ucBitMask, choices()); } \
  int R::fromASN1Object(const ByteString& der) {                                               \
    return ::veld::record::decodeChoice(*this, m_ucBitMask, choices(), der);                   \
  }                                                                                            \
  R_RECORD_BASICS(R)

#define R_HELD_CHOICE_RECORD(R)                                                                 \
  ByteString& R::toASN1Object() {                                                              \
    return ::veld::record::encodeHeldChoice(*this, m_ucBitMask, m_bsEncoded, choices());      \
  }                                                                                            \
  int R::fromASN1Object(const ByteString& der) {                                               \
    return ::veld::record::decodeHeldChoice(*this, m_ucBitMask, m_bsEncoded, choices(), der);  \
  }                                                                                            \
  R_RECORD_BASICS(R)

// Setters and getters of a choice that holds encodings, by the alternative's
// table entry (its tag and label). Each replaces `held` and sets `choice` on
// success and changes neither on failure.
//   holdAlternative: a primitive value; `code` is what its own setter
//     returned: 1 when it refused the value, 2 when it does not encode.
//   holdRecord: a record the caller built (`site` when it does not encode).
//   holdCopyOf: a caller's record copied through DER into `copy`, a fresh
//     record of its class: 1 "data" when the argument does not encode, 2
//     when the copy does not read it, 3 when the tagged copy does not encode.
int holdAlternative(RObject& self, const ChoiceLayout& layout, Site site, uint8_t alternative,
                    ASN1Object& value, int code, ByteString& held, uint8_t& choice);
int holdRecord(RObject& self, const ChoiceLayout& layout, Site site, uint8_t alternative,
               RObject& record, int failSite, ByteString& held, uint8_t& choice);
int holdCopyOf(RObject& self, const ChoiceLayout& layout, Site site, uint8_t alternative,
               RObject& argument, RObject& copy, ByteString& held, uint8_t& choice);
// A choice with one member per alternative takes a record for the member's
// alternative, copied through DER (see setMember): 1 "data", 2 under the
// alternative's label; success tags the member and makes the choice.
int setAlternativeCore(RObject& self, const ChoiceLayout& layout, Site site, RObject& member,
                       RObject& probe, RObject& argument, uint8_t& choice,
                       void (*take)(RObject& member, RObject& probe));
template <class M>
int setAlternative(RObject& self, const ChoiceLayout& layout, Site site, M& member, RObject& argument,
                   uint8_t& choice) {
  M probe;
  return setAlternativeCore(self, layout, site, member, probe, argument, choice,
                            [](RObject& m, RObject& p) { static_cast<M&>(m) = static_cast<M&>(p); });
}

// The steps of a choice that holds encodings and decodes by hand (its
// alternatives chosen by more than the tag, or checked by their records):
// each writes the trace of `fromASN1Object` and returns the site's code.
//   readHeldElement: the element itself (1 "asnObj" when it does not read).
//   failHeldChoice: a failure under `label` with `text`.
//   probeHeldAlternative: `der` read by `probe`, a fresh record of the
//     alternative (the code under `label` with its trace when it fails).
int readHeldElement(RObject& self, const ChoiceLayout& layout, ASN1Object& element, const ByteString& der);
int failHeldChoice(RObject& self, const ChoiceLayout& layout, const char* label, int code, const char* text);
int probeHeldAlternative(RObject& self, const ChoiceLayout& layout, const char* label, int code, RObject& probe,
                         const ByteString& der);

// The held encoding read by `reader` as the alternative (without looking at
// the choice): see readHeldAs.
ByteString& readAlternative(RObject& self, const ChoiceLayout& layout, Site site, uint8_t alternative,
                            ASN1Object& reader, const ByteString& held);
// The alternative's label, for the traces a record writes itself.
const char* labelOf(const ChoiceLayout& layout, uint8_t alternative);

}  // namespace record
}  // namespace veld
