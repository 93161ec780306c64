#include "internal/RecordChoice.h"

#include "internal/ASN1Texts.h"

#include <cstring>
#include <string>

namespace veld {
namespace record {
namespace {

constexpr const char kElementLabel[] = "asnObj";
constexpr const char kChoiceLabel[] = "m_ucBitMask";

int sitesBefore(const ChoiceLayout& layout, const Alternative* a) {
  return static_cast<int>(a - layout.first);
}

// The text of an unknown tag: a "%d" in the layout's text names the
// element's universal tag.
std::string unknownTagText(const ChoiceLayout& layout, const ASN1Object& element) {
  if (std::strstr(layout.unknownText, "%d") == nullptr) return layout.unknownText;
  return veld::textf(layout.unknownText, static_cast<int>(element.getPrimitiveTag()));
}

// The first steps of every choice's decoder: read the element (1 "asnObj"),
// take its tagging when the layout says so, and find its alternative. Null
// with `code` 1, or with `code` 0 when no alternative has the tag.
const Alternative* readChoice(RObject& self, const ChoiceLayout& layout, const ByteString& der,
                              int& code, ASN1Object& element) {
  code = 0;
  if (element.fromASN1Object(der) != 0) {
    self.setError(layout.file, layout.line, layout.cls, "fromASN1Object", kElementLabel, 1,
                  element.getErrorMessage().getString());
    code = 1;
    return nullptr;
  }
  if (layout.takesTagging) Access::takeTagging(self, element);
  return selectAlternative(layout, element);
}

}  // namespace

const Alternative* selectAlternative(const ChoiceLayout& layout, const ASN1Object& element) {
  const unsigned char tagging = element.getTaggedType();
  for (const Alternative* a = layout.first; a != layout.last; ++a) {
    if (a->context >= 0) {
      if (tagging != ASN1_UNTAGGED && element.getOptionTagNo() == a->context) return a;
    } else if (tagging != ASN1_IMPLICIT && element.getPrimitiveTag() == a->universal) {
      return a;
    }
  }
  return nullptr;
}

ByteString& encodeChoice(RObject& self, uint8_t choice, const ChoiceLayout& layout) {
  ByteString& result = Access::result(self);
  Access::error(self) = 0;
  result.clear();
  for (const Alternative* a = layout.first; a != layout.last; ++a) {
    if (a->choice != choice) continue;
    const int site = sitesBefore(layout, a) + 1;
    MemberRef member = a->member(self);
    const ByteString* der = member.encode(Tagging::kNone, 0);
    if (der == nullptr) {
      Access::error(self) = site;
      self.setError(layout.file, a->line, layout.cls, "toASN1Object", a->label, site,
                    member.errorText());
      return result;
    }
    result = *der;
    return result;
  }
  const int site = static_cast<int>(layout.last - layout.first) + 1;
  Access::error(self) = site;
  self.setError(layout.file, layout.line, layout.cls, "toASN1Object", kChoiceLabel, site,
                layout.noneText);
  return result;
}

int decodeChoice(RObject& self, uint8_t& choice, const ChoiceLayout& layout, const ByteString& der) {
  choice = 0;
  int code = 0;
  ASN1Object element;
  const Alternative* a = readChoice(self, layout, der, code, element);
  if (code != 0) return code;
  if (a == nullptr) {
    const int site = static_cast<int>(layout.last - layout.first) + 2;
    self.setError(layout.file, layout.line, layout.cls, "fromASN1Object", layout.unknownLabel, site,
                  unknownTagText(layout, element).c_str());
    return site;
  }
  choice = a->choice;
  MemberRef member = a->member(self);
  if (member.decode(der, Tagging::kNone) != 0) {
    const int site = sitesBefore(layout, a) + 2;
    self.setError(layout.file, a->line, layout.cls, "fromASN1Object", a->label, site,
                  member.errorText());
    return site;
  }
  return 0;
}

int decodeHeldChoice(RObject& self, uint8_t& choice, ByteString& held, const ChoiceLayout& layout,
                     const ByteString& der) {
  choice = 0;
  int code = 0;
  ASN1Object element;
  const Alternative* a = readChoice(self, layout, der, code, element);
  if (code != 0) return code;
  if (a == nullptr) {
    self.setError(layout.file, layout.line, layout.cls, "fromASN1Object", layout.unknownLabel, 2,
                  unknownTagText(layout, element).c_str());
    return 2;
  }
  choice = a->choice;
  held = der;
  return 0;
}

ByteString& encodeHeldChoice(RObject& self, uint8_t choice, ByteString& held,
                             const ChoiceLayout& layout) {
  Access::error(self) = 0;
  if (choice != 0) return held;
  ByteString& result = Access::result(self);
  result.clear();
  Access::error(self) = 1;
  self.setError(layout.file, layout.line, layout.cls, "toASN1Object", kChoiceLabel, 1,
                layout.noneText);
  return result;
}

}  // namespace record
}  // namespace veld
