/*
 * Holds a PersonalName SET of up to four PrintableString parts, each under its context tag [0] to
 * [3]. The setters check the text before touching a part and set a mask bit for each optional
 * part; the surname has no bit and always counts as present. readFresh maps each component's
 * option number to a part, in any order, and requires a surname. toASN1Object writes the surname
 * and every part whose bit is set, in tag order.
 */
#include "RPersonalName.h"

#include "ASN1Set.h"
#include "ASN1Texts.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

namespace {

constexpr const char kClass[] = "RPersonalName";
constexpr unsigned char kContextClass = 0x80;
constexpr const char kUnknownOption[] = "Unknown optionNumber(%d).";
constexpr const char kNoSurname[] = "surname component does not exist.";

}  // namespace

RPersonalName::RPersonalName() : m_ucBitMask(0) {
  // Every part is written under its context tag, set or not.
  m_surname.setImplicit(0, kContextClass);
  m_given_name.setImplicit(1, kContextClass);
  m_initials.setImplicit(2, kContextClass);
  m_generation_qualifier.setImplicit(3, kContextClass);
}

R_RECORD_BASICS(RPersonalName);

int RPersonalName::setPart(const char* method, const char* label, ASN1PrintableString& part,
                           int tagNo, unsigned char bit, const ByteString& text) {
  // Checking the text in a scratch string keeps the part unchanged when the text is refused.
  ASN1PrintableString checked;
  if (checked.setValue(text) != 0) {
    return SET_ERROR(kClass, method, label, 1, checked.getErrorMessage().getString());
  }
  part.setValue(checked.getValue());
  part.setImplicit(tagNo, kContextClass);
  // For the surname the bit is 0, so the mask stays as it was.
  m_ucBitMask |= bit;
  return 0;
}

int RPersonalName::setSurName(const ByteString& text) {
  return setPart("setSurName", "m_surname", m_surname, 0, 0, text);
}
int RPersonalName::setGiven_name(const ByteString& text) {
  return setPart("setGiven_name", "m_given_name", m_given_name, 1, kGivenName, text);
}
int RPersonalName::setInitials(const ByteString& text) {
  return setPart("setInitials", "m_initials", m_initials, 2, kInitials, text);
}
int RPersonalName::setGeneration_qualifier(const ByteString& text) {
  return setPart("setGeneration_qualifier", "m_generation_qualifier", m_generation_qualifier, 3,
                 kGenerationQualifier, text);
}

ByteString& RPersonalName::text(ASN1PrintableString& part) {
  // Getters never fail: they clear the error and copy whatever value was last set or decoded.
  m_nErrorCode = 0;
  m_bsResult = part.getValue();
  return m_bsResult;
}
ByteString& RPersonalName::getSurName() { return text(m_surname); }
ByteString& RPersonalName::getGiven_name() { return text(m_given_name); }
ByteString& RPersonalName::getInitials() { return text(m_initials); }
ByteString& RPersonalName::getGeneration_qualifier() { return text(m_generation_qualifier); }

int RPersonalName::readFresh(const ByteString& der) {
  ASN1Set set;
  if (set.fromASN1Object(der) != 0) {
    return SET_ERROR(kClass, "fromASN1Object", "asnSet", 1, set.getErrorMessage().getString());
  }
  // The set's tagging goes to the record before any component is checked, so it is kept even when
  // a later check fails.
  veld::record::Access::takeTagging(*this, set);
  if (set.getComponentCount() == 0) {
    return SET_ERROR(kClass, "fromASN1Object", "asnSet", 2, veld::rtext::kAtLeast1);
  }
  struct Part {
    ASN1PrintableString* member;
    const char* label;
    unsigned char bit;
  };
  const Part parts[] = {{&m_surname, "m_surname", 0},
                        {&m_given_name, "m_given_name", kGivenName},
                        {&m_initials, "m_initials", kInitials},
                        {&m_generation_qualifier, "m_generation_qualifier", kGenerationQualifier}};
  // The mask is rebuilt from the components; a failure part-way keeps the bits and parts read up
  // to that point.
  m_ucBitMask = 0;
  bool surname = false;
  for (int i = 0; i < set.getComponentCount(); ++i) {
    const int option = set.getOptionNo(i);
    // Only a component whose type reads as -2 and whose option is 0 to 3 is mapped; anything else
    // fails with 11 and its option number.
    if (set.getComponentType(i) != -2 || option < 0 || option > 3) {
      return SET_ERROR(kClass, "fromASN1Object", "asnSet", 11, veld::textf(kUnknownOption, option).c_str());
    }
    const Part& part = parts[option];
    // Each part has two sites: option 0 uses 3 and 4, option 1 uses 5 and 6, and so on up to
    // option 3 with 9 and 10.
    const int takeSite = 3 + 2 * option;
    const ByteString component = set.getComponent(i);
    if (set.getError() != 0) {
      return SET_ERROR(kClass, "fromASN1Object", "asnSet", takeSite, set.getErrorMessage().getString());
    }
    if (part.member->fromASN1Object(component) != 0) {
      return SET_ERROR(kClass, "fromASN1Object", part.label, takeSite + 1,
                       part.member->getErrorMessage().getString());
    }
    m_ucBitMask |= part.bit;
    // The surname may come anywhere in the SET; a repeated option overwrites the earlier part.
    surname = surname || option == 0;
  }
  if (!surname) {
    return SET_ERROR(kClass, "fromASN1Object", "m_surname", 12, kNoSurname);
  }
  return 0;
}

ByteString& RPersonalName::toASN1Object() {
  m_nErrorCode = 0;
  // Cleared first, so every failure returns an empty result.
  m_bsResult.clear();
  ASN1Set set;
  struct Part {
    ASN1PrintableString* member;
    const char* label;
    bool present;
  };
  // The surname is always written, set or not; the other parts are written only when their bit is
  // set.
  const Part parts[] = {{&m_surname, "m_surname", true},
                        {&m_given_name, "m_given_name", (m_ucBitMask & kGivenName) != 0},
                        {&m_initials, "m_initials", (m_ucBitMask & kInitials) != 0},
                        {&m_generation_qualifier, "m_generation_qualifier",
                         (m_ucBitMask & kGenerationQualifier) != 0}};
  for (int i = 0; i < 4; ++i) {
    if (!parts[i].present) continue;
    const ByteString& der = parts[i].member->toASN1Object();
    // The part's index is its option number in the SET, and a failure reports 1 to 4 by that
    // index.
    if (parts[i].member->getError() != 0 || set.addComponent(der, i) != 0) {
      m_nErrorCode = i + 1;
      SET_ERROR(kClass, "toASN1Object", parts[i].label, i + 1,
                parts[i].member->getError() != 0 ? parts[i].member->getErrorMessage().getString()
                                                 : set.getErrorMessage().getString());
      return m_bsResult;
    }
  }
  // The record's tagging goes onto the set only after all parts are added; a failed set encoding
  // reports 5.
  veld::record::Access::applyTagging(*this, set, false);
  const ByteString& der = set.toASN1Object();
  if (set.getError() != 0) {
    m_nErrorCode = 5;
    SET_ERROR(kClass, "toASN1Object", "asnSet", 5, set.getErrorMessage().getString());
    return m_bsResult;
  }
  m_bsResult = der;
  return m_bsResult;
}
