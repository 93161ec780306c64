// CHOICE records, written once. A CHOICE record names its chosen
// alternative in m_ucBitMask (as a number or as a single bit, by class) and
// holds the value either in one member per alternative or as the complete
// encoding of the chosen alternative. The alternative table below gives the
// tag that selects each alternative, how a context-tagged alternative is
// tagged (IMPLICIT, an IMPLICIT SEQUENCE or SET read through the first-octet
// rewrite, or EXPLICIT), its label and the value m_ucBitMask takes.
//
// One runner decodes every CHOICE: it reads the element, picks the
// alternative by the layout's selection rule, and then decodes the
// alternative's member, or runs the alternative's check (a held choice whose
// record reads the alternative before taking it), or takes the bytes.
//
// Sites, as every CHOICE record reports them:
//   decoding   1 reading the element ("asnObj"); then the alternatives in
//              table order, a member alternative one site (its member's
//              decoder, under its label), a checked one the sites its check
//              takes, any other none; then the unknown tag;
//   encoding   members: one per alternative in table order, then "nothing
//              chosen" (label "m_ucBitMask"); held: 1 "nothing chosen".
// A choice read inside its container's tag (insideItsTag: a tagged CHOICE
// is explicit, whatever the mode) reads that wrapper first, at decoding
// site 1 ("asnSeq"), and every later decoding site moves up by one; it
// writes the wrapper after the alternative, at the encoding site after
// "nothing chosen" ("asnObj").
//
// A failed decode leaves the record as it was (the runner's rule, see
// decodeWhole), unless the layout says keepingPartialState.
#pragma once

#include "ByteString.h"
#include "RObject.h"
#include "internal/RecordLayout.h"

#include <cstdint>
#include <iterator>
#include <string>

namespace veld {
namespace record {

struct ChoiceLayout;
struct Alternative;

// A held alternative's check: reads `der` as the alternative and gives 0, or
// the code of its failing site (`site` is its first) with the record's trace
// written. It may set `held` itself (a record's re-encoding); otherwise the
// choice holds `der`.
using Check = int (*)(RObject& self, const ChoiceLayout& layout, const Alternative& alternative, int site,
                      const ByteString& der, ByteString& held);

struct Alternative {
  uint8_t universal;  // the universal tag that selects it, or 0
  int16_t context;    // the context tag number that selects it, or -1
  uint8_t choice;     // m_ucBitMask when it is chosen
  const char* label;  // its member's name, or its label in the setters' traces
  int line;
  MemberRef (*member)(RObject&);  // null when the choice holds encodings
  Tagging tagging = Tagging::kNone;  // how a context alternative is written
  Check check = nullptr;             // a held alternative's check, if any
  uint8_t checkSites = 0;            // the decoding sites its check takes

  constexpr Alternative checkedBy(Check fn, uint8_t sites = 1) const {
    Alternative a = *this;
    a.check = fn;
    a.checkSites = sites;
    return a;
  }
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

// How the element's tag picks the alternative.
enum class Selection : uint8_t {
  // By the universal tag (also inside an EXPLICIT tag) or the context tag
  // number; a universal alternative is not picked under an IMPLICIT tag.
  kByTag,
  // An untagged element of any type picks the alternative without a context
  // tag; a context tag [n] picks the alternative [n].
  kByContextNumber,
  // An untagged element picks the alternative without a context tag; an
  // IMPLICIT tag of any class and number the one with a context tag.
  kByTagMode,
};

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
  Selection selection = Selection::kByTag;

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
  constexpr ChoiceLayout selectedBy(Selection rule) const {
    ChoiceLayout l = *this;
    l.selection = rule;
    return l;
  }
  const Alternative* find(uint8_t choice) const;
};
#define R_CHOICE_LAYOUT(R, alternatives, noneText, unknownText, unknownLabel, takesTagging) \
  ::veld::record::ChoiceLayout {                                                             \
    #R, __FILE__, __LINE__, std::begin(alternatives), std::end(alternatives), noneText,      \
        unknownText, unknownLabel, takesTagging                                              \
  }

// The readers of a fresh CHOICE record: with one member per alternative, or
// holding the chosen alternative's encoding in `held`. Both run the one
// choice runner.
int decodeChoice(RObject& self, uint8_t& choice, const ChoiceLayout& layout, const ByteString& der);
int decodeHeldChoice(RObject& self, uint8_t& choice, ByteString& held, const ChoiceLayout& layout,
                     const ByteString& der);
ByteString& encodeChoice(RObject& self, uint8_t choice, const ChoiceLayout& layout);
// A held choice's encoding is the held bytes themselves.
ByteString& encodeHeldChoice(RObject& self, uint8_t choice, ByteString& held,
                             const ChoiceLayout& layout);

// The codec and basics of a CHOICE record run wholly by its choices() and
// m_ucBitMask (see R_SEQUENCE_RECORD): with one member per alternative, or
// holding the chosen encoding in m_bsEncoded.
#define R_CHOICE_RECORD(R)                                                                     \
  ByteString& R::toASN1Object() { return ::veld::record::encodeChoice(*this, m_ucBitMask, choices()); } \
  int R::readFresh(const ByteString& der) {                                                    \
    return ::veld::record::decodeChoice(*this, m_ucBitMask, choices(), der);                   \
  }                                                                                            \
  R_RECORD_BASICS_READING(R, choices().keepsPartialState)

#define R_HELD_CHOICE_RECORD(R)                                                                 \
  ByteString& R::toASN1Object() {                                                              \
    return ::veld::record::encodeHeldChoice(*this, m_ucBitMask, m_bsEncoded, choices());      \
  }                                                                                            \
  int R::readFresh(const ByteString& der) {                                                    \
    return ::veld::record::decodeHeldChoice(*this, m_ucBitMask, m_bsEncoded, choices(), der);  \
  }                                                                                            \
  R_RECORD_BASICS_READING(R, choices().keepsPartialState)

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

// Checks of held alternatives (see Check). readsAs<T>: `der` read by a
// fresh T (a record or a universal value), its trace under the
// alternative's label when it does not read; readsAndKeeps (below) also
// keeps the record it read. probeHeldAlternative reads `der` into `probe`,
// a fresh record or value, and gives 0 or `code` with the probe's trace
// under `label`.
int probeHeldAlternative(RObject& self, const ChoiceLayout& layout, const char* label, int code, RObject& probe,
                         const ByteString& der);
int probeHeldAlternative(RObject& self, const ChoiceLayout& layout, const char* label, int code, ASN1Object& probe,
                         const ByteString& der);
template <class T>
int readsAs(RObject& self, const ChoiceLayout& layout, const Alternative& alternative, int site, const ByteString& der,
            ByteString& /*held*/) {
  T probe;
  return probeHeldAlternative(self, layout, alternative.label, site, probe, der);
}

// The record of a held alternative, read from the held encoding at most
// once: the choice's decode keeps the record its check made (`fresh`, then
// `keep`), a setter or another alternative drops it, and `read` reads the
// held encoding only when nothing is kept.
template <class R>
class ReadOnce {
 public:
  R& fresh() {
    m_record = R();
    m_kept = false;
    return m_record;
  }
  void keep() { m_kept = true; }
  void drop() { m_kept = false; }
  R& read(const ByteString& held) {
    if (!m_kept) {
      fresh();
      decodeNew(m_record, held);
      m_kept = true;
    }
    return m_record;
  }

 private:
  R m_record;
  bool m_kept = false;
};

// A check that reads the alternative into the record's ReadOnce member
// `kept`, which keeps it for the record's getter.
template <class R, class T, ReadOnce<T> R::*kept>
int readsAndKeeps(RObject& self, const ChoiceLayout& layout, const Alternative& alternative, int site,
                  const ByteString& der, ByteString& /*held*/) {
  ReadOnce<T>& once = static_cast<R&>(self).*kept;
  const int code = probeHeldAlternative(self, layout, alternative.label, site, once.fresh(), der);
  if (code == 0) once.keep();
  return code;
}

// The held encoding read by `reader` as the alternative (without looking at
// the choice): see readHeldAs.
ByteString& readAlternative(RObject& self, const ChoiceLayout& layout, Site site, uint8_t alternative,
                            ASN1Object& reader, const ByteString& held);
// The alternative's label, for the traces a record writes itself.
const char* labelOf(const ChoiceLayout& layout, uint8_t alternative);

}  // namespace record
}  // namespace veld
