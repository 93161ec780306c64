#include "internal/RecordChoice.h"

#include "ASN1Texts.h"

#include <cstring>
#include <string>
#include <utility>

namespace veld {
namespace record {
namespace {

constexpr const char kElementLabel[] = "asnObj";
constexpr const char kWrapperLabel[] = "asnSeq";
constexpr const char kChoiceLabel[] = "m_ucBitMask";
constexpr const char kDecodeMethod[] = "fromASN1Object";
constexpr const char kEncodeMethod[] = "toASN1Object";
constexpr const char kWrapFailed[] = "Memory allocation is failed.";
constexpr unsigned char kContextClass = 0x80;

int alternatives(const ChoiceLayout& layout) { return static_cast<int>(layout.last - layout.first); }

// The sites before the element is read: the container's tag, when the
// record reads one.
int wrapperSites(const ChoiceLayout& layout) { return layout.readsInsideTag ? 1 : 0; }

// Traces a decoding failure at `site` and gives `site` back.
int failDecode(RObject& self, const ChoiceLayout& layout, int line, const char* label, int site,
               const char* detail) {
  return self.setError(layout.file, line, layout.cls, kDecodeMethod, label, site, detail);
}

// The text of an unknown tag: a "%d" in the layout's text names the
// element's universal tag.
std::string unknownTagText(const ChoiceLayout& layout, const ASN1Object& element) {
  if (std::strstr(layout.unknownText, "%d") == nullptr) return layout.unknownText;
  return veld::textf(layout.unknownText, static_cast<int>(element.getPrimitiveTag()));
}

// Whether the element's tag picks the alternative under the layout's rule.
bool picks(Selection rule, const Alternative& a, const ASN1Object& element) {
  const unsigned char tagging = element.getTaggedType();
  const bool contextTag = tagging != ASN1_UNTAGGED && element.getTagClass() == kContextClass;
  switch (rule) {
    case Selection::kByContextNumber:
      return a.context < 0 ? tagging == ASN1_UNTAGGED : contextTag && element.getOptionTagNo() == a.context;
    case Selection::kByTagMode:
      return a.context < 0 ? tagging == ASN1_UNTAGGED : tagging == ASN1_IMPLICIT;
    default:
      return a.context >= 0 ? contextTag && element.getOptionTagNo() == a.context
                            : tagging != ASN1_IMPLICIT && element.getPrimitiveTag() == a.universal;
  }
}

// The first alternative the element's tag picks, or null.
const Alternative* selectAlternative(const ChoiceLayout& layout, const ASN1Object& element) {
  for (const Alternative* a = layout.first; a != layout.last; ++a) {
    if (picks(layout.selection, *a, element)) return a;
  }
  return nullptr;
}

// The first steps of every choice's decoder: take the alternative out of
// the container's tag when the record reads one (1 "asnSeq"), read the
// element ("asnObj"), take its tagging when the layout says so, and find
// its alternative. Null with the failing site in `code`, or with `code` 0
// when no alternative has the tag.
const Alternative* readChoice(RObject& self, const ChoiceLayout& layout, const ByteString& der,
                              ByteString& alternative, int& code, ASN1Object& element) {
  code = 0;
  alternative = der;
  if (layout.readsInsideTag && self.getTaggedType() != ASN1_UNTAGGED) {
    ByteString why;
    if (takeWrapped(der, alternative, why) != 0) {
      failDecode(self, layout, layout.line, kWrapperLabel, 1, why.getString());
      code = 1;
      return nullptr;
    }
  }
  if (element.fromASN1Object(alternative) != 0) {
    code = layout.elementSite != 0 ? layout.elementSite : 1 + wrapperSites(layout);
    failDecode(self, layout, layout.line, kElementLabel, code, element.getErrorMessage().getString());
    return nullptr;
  }
  if (layout.takesTagging) Access::takeTagging(self, element);
  return selectAlternative(layout, element);
}

int unknownTag(RObject& self, const ChoiceLayout& layout, const ASN1Object& element, int site) {
  return failDecode(self, layout, layout.line, layout.unknownLabel, site, unknownTagText(layout, element).c_str());
}

// The chosen alternative's encoding as the record writes it: alone, or
// under the container's tag (constructed, whatever the mode) at `site`.
ByteString& encodeFailed(RObject& self, const ChoiceLayout& layout, int site, const char* detail) {
  ByteString& result = Access::result(self);
  Access::error(self) = site;
  result.clear();
  self.setError(layout.file, layout.line, layout.cls, kEncodeMethod, kElementLabel, site, detail);
  return result;
}

// The alternative's element under the record's own tag as its mode says.
ByteString& retag(RObject& self, const ChoiceLayout& layout, const ByteString& alternative, int site) {
  ASN1Object element;
  if (element.fromASN1Object(alternative) != 0) {
    return encodeFailed(self, layout, site, element.getErrorMessage().getString());
  }
  Access::applyTagging(self, element, false);
  ByteString& result = Access::result(self);
  result = element.toASN1Object();
  if (element.getError() != 0) return encodeFailed(self, layout, site + 1, element.getErrorMessage().getString());
  return result;
}

ByteString& writeChoice(RObject& self, const ChoiceLayout& layout, const ByteString& alternative, int site) {
  ByteString& result = Access::result(self);
  if (layout.retagsByMode && self.getTaggedType() != ASN1_UNTAGGED) return retag(self, layout, alternative, site);
  if (!layout.readsInsideTag || self.getTaggedType() == ASN1_UNTAGGED) {
    if (&result != &alternative) result = alternative;
    return result;
  }
  result = wrapConstructed(self.getTagClass(), self.getOptionTagNo(), alternative);
  if (result.getLength() <= alternative.getLength()) return encodeFailed(self, layout, site, kWrapFailed);
  return result;
}

ByteString& nothingChosen(RObject& self, const ChoiceLayout& layout, int site) {
  ByteString& result = Access::result(self);
  result.clear();
  Access::error(self) = site;
  self.setError(layout.file, layout.line, layout.cls, kEncodeMethod, kChoiceLabel, site, layout.noneText);
  return result;
}

}  // namespace

const Alternative* ChoiceLayout::find(uint8_t choice) const {
  for (const Alternative* a = first; a != last; ++a) {
    if (a->choice == choice) return a;
  }
  return nullptr;
}

const char* labelOf(const ChoiceLayout& layout, uint8_t alternative) {
  const Alternative* a = layout.find(alternative);
  return a != nullptr ? a->label : "";
}

ByteString& encodeChoice(RObject& self, uint8_t choice, const ChoiceLayout& layout) {
  ByteString& result = Access::result(self);
  Access::error(self) = 0;
  result.clear();
  const Alternative* a = layout.find(choice);
  if (a == nullptr) return nothingChosen(self, layout, alternatives(layout) + 1);
  const int site = static_cast<int>(a - layout.first) + 1;
  MemberRef member = a->member(self);
  const ByteString* der = member.encode(a->tagging, a->context);
  if (der == nullptr) {
    Access::error(self) = site;
    self.setError(layout.file, a->line, layout.cls, kEncodeMethod, a->label, site, member.errorText());
    return result;
  }
  return writeChoice(self, layout, *der, alternatives(layout) + 2);
}

namespace {

// The decoding sites an alternative takes after the element is read.
int sitesOf(const Alternative& a) {
  if (a.member != nullptr) return 1;
  return a.check != nullptr ? a.checkSites : 0;
}

// The one choice runner: read the element, pick the alternative, then
// decode its member, run its check, or take its bytes into `held`.
int runChoice(RObject& self, uint8_t& choice, ByteString* held, const ChoiceLayout& layout, const ByteString& der) {
  // What a record that keeps a failed decode's state shows: nothing chosen.
  choice = 0;
  if (held != nullptr) held->clear();
  int code = 0;
  ASN1Object element;
  ByteString alternative;
  const Alternative* a = readChoice(self, layout, der, alternative, code, element);
  if (code != 0) return code;
  int site = 2 + wrapperSites(layout);
  for (const Alternative* p = layout.first; p != layout.last && p != a; ++p) site += sitesOf(*p);
  if (a == nullptr) return unknownTag(self, layout, element, site);
  choice = a->choice;
  if (a->member != nullptr) {
    MemberRef member = a->member(self);
    // The tag of a context alternative without a tagging of its own was
    // tested in choosing it; an EXPLICIT tag around a universal alternative
    // is the record's own, which its container tests.
    const bool tagTested = a->context >= 0 ? a->tagging == Tagging::kNone
                                           : element.getTaggedType() == ASN1_EXPLICIT;
    if (member.decode(alternative, a->tagging, a->context, tagTested, layout.keepsPartialState) != 0) {
      return failDecode(self, layout, a->line, a->label, site, member.errorText());
    }
    return 0;
  }
  ByteString checked;
  if (a->check != nullptr) {
    if (int failed = a->check(self, layout, *a, site, alternative, checked)) {
      choice = 0;
      return failed;
    }
  }
  if (held != nullptr) *held = checked.getLength() > 0 ? std::move(checked) : std::move(alternative);
  return 0;
}

}  // namespace

int decodeChoice(RObject& self, uint8_t& choice, const ChoiceLayout& layout, const ByteString& der) {
  return runChoice(self, choice, nullptr, layout, der);
}

int decodeHeldChoice(RObject& self, uint8_t& choice, ByteString& held, const ChoiceLayout& layout,
                     const ByteString& der) {
  return runChoice(self, choice, &held, layout, der);
}

ByteString& encodeHeldChoice(RObject& self, uint8_t choice, ByteString& held,
                             const ChoiceLayout& layout) {
  Access::error(self) = 0;
  if (choice == 0) return nothingChosen(self, layout, 1);
  if (!layout.readsInsideTag || self.getTaggedType() == ASN1_UNTAGGED) return held;
  return writeChoice(self, layout, held, 2);
}

int holdAlternative(RObject& self, const ChoiceLayout& layout, Site site, uint8_t alternative,
                    ASN1Object& value, int code, ByteString& held, uint8_t& choice) {
  const Alternative* a = layout.find(alternative);
  if (a == nullptr) return 1;
  MemberRef(value).tag(a->tagging, a->context);
  const int result = holdValue(self, layout.cls, site, a->label, value, code, held);
  if (result == 0) choice = alternative;
  return result;
}

int holdRecord(RObject& self, const ChoiceLayout& layout, Site site, uint8_t alternative,
               RObject& record, int failSite, ByteString& held, uint8_t& choice) {
  const Alternative* a = layout.find(alternative);
  if (a == nullptr) return failSite;
  MemberRef(record).tag(a->tagging, a->context);
  const ByteString& der = record.toASN1Object();
  if (record.getError() != 0) {
    return self.setError(site.file, site.line, layout.cls, site.method, a->label, failSite,
                         record.getErrorMessage().getString());
  }
  held = der;
  choice = alternative;
  return 0;
}

int holdCopyOf(RObject& self, const ChoiceLayout& layout, Site site, uint8_t alternative,
               RObject& argument, RObject& copy, ByteString& held, uint8_t& choice) {
  if (int code = copyThroughDer(self, layout.cls, site, labelOf(layout, alternative), argument, copy)) {
    return code;
  }
  return holdRecord(self, layout, site, alternative, copy, 3, held, choice);
}

int setAlternativeCore(RObject& self, const ChoiceLayout& layout, Site site, RObject& member,
                       RObject& probe, RObject& argument, uint8_t& choice,
                       void (*take)(RObject& member, RObject& probe)) {
  const Alternative* a = layout.first;
  while (a != layout.last && (a->member == nullptr || a->member(self).address() != &member)) ++a;
  if (a == layout.last) return 1;
  if (int code = copyThroughDer(self, layout.cls, site, a->label, argument, probe)) return code;
  take(member, probe);
  MemberRef(member).tag(a->tagging, a->context);
  choice = a->choice;
  return 0;
}

int probeHeldAlternative(RObject& self, const ChoiceLayout& layout, const char* label, int code, RObject& probe,
                         const ByteString& der) {
  // The probe is a fresh record: a failure need not put anything back.
  if (Access::readFresh(probe, der) == 0) return 0;
  return failDecode(self, layout, layout.line, label, code, probe.getErrorMessage().getString());
}

int probeHeldAlternative(RObject& self, const ChoiceLayout& layout, const char* label, int code, ASN1Object& probe,
                         const ByteString& der) {
  if (probe.fromASN1Object(der) == 0) return 0;
  return failDecode(self, layout, layout.line, label, code, probe.getErrorMessage().getString());
}

ByteString& readAlternative(RObject& self, const ChoiceLayout& layout, Site site, uint8_t alternative,
                            ASN1Object& reader, const ByteString& held) {
  return readHeldAs(self, layout.cls, site, labelOf(layout, alternative), reader, held);
}

}  // namespace record
}  // namespace veld
