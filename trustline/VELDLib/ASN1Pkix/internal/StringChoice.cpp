/*
 * Each setter checks the text on a scratch string of the chosen type, copies only its value into
 * the member and records the choice in m_ucBitMask. Decoding picks the member by the element's
 * universal tag, and encoding writes only the member the mask names. For a record-tagged choice,
 * encoding re-wraps that member with the record's tagging.
 */
#include "internal/StringChoice.h"

#include "ASN1Texts.h"
#include "internal/RecordLayout.h"

namespace veld {
namespace record {
namespace {

constexpr const char kUnknownString[] = "Unknown string(%d) chosen.";
constexpr const char kNoChoice[] = "Choose numeric or printable.";
constexpr unsigned char kApplicationClass = 0x40;

}  // namespace

int StringChoice::choose(const char* method, const char* label, ASN1Object& member,
                         ASN1Object& checked, const ByteString& text, unsigned char choice) {
  // Checking on a scratch object means a refused text leaves the member and the choice untouched.
  if (checked.setValue(text) != 0) {
    return setError(m_info->file, m_info->line, m_info->cls, method, label, 1,
                    checked.getErrorMessage().getString());
  }
  member.setValue(checked.getValue());
  // An applicationTag of -1 means none, so any tag left by an earlier decode is removed.
  if (m_info->applicationTag >= 0) {
    member.setExplicit(m_info->applicationTag, kApplicationClass);
  } else {
    member.clearTag();
  }
  // The other member keeps its value, but toASN1Object writes only the member the mask names.
  m_ucBitMask = choice;
  return 0;
}

int StringChoice::setNumericText(const char* method, const ByteString& text) {
  ASN1NumericString checked;
  return choose(method, m_info->numericLabel, m_numeric, checked, text, kNumeric);
}

int StringChoice::setPrintableText(const char* method, const ByteString& text) {
  ASN1PrintableString checked;
  return choose(method, m_info->printableLabel, m_printable, checked, text, kPrintable);
}

ByteString& StringChoice::numericText() {
  m_nErrorCode = 0;
  m_bsResult = m_numeric.getValue();
  return m_bsResult;
}

ByteString& StringChoice::printableText() {
  m_nErrorCode = 0;
  m_bsResult = m_printable.getValue();
  return m_bsResult;
}

int StringChoice::readFresh(const ByteString& der) {
  const StringChoiceInfo& info = *m_info;
  ASN1Object element;
  if (element.fromASN1Object(der) != 0) {
    return setError(info.file, info.line, info.cls, "fromASN1Object", "asnObj", 1,
                    element.getErrorMessage().getString());
  }
  // An IMPLICIT element has no universal tag and reads as ASN1_TAG_NONE, so it falls into the
  // unknown-string branch. For example, with firstMemberSite 2, a NumericString fails at site 2, a
  // PrintableString at 3, and an IA5String at 4 under "tag".
  const unsigned char tag =
      element.getTaggedType() == ASN1_IMPLICIT ? static_cast<unsigned char>(ASN1_TAG_NONE)
                                               : element.getPrimitiveTag();
  const int numericSite = info.firstMemberSite;
  ASN1Object* member = nullptr;
  const char* label = nullptr;
  int site = 0;
  unsigned char choice = kNone;
  if (tag == ASN1_TAG_NUMERICSTRING) {
    member = &m_numeric, label = info.numericLabel, site = numericSite, choice = kNumeric;
  } else if (tag == ASN1_TAG_PRINTABLESTRING) {
    member = &m_printable, label = info.printableLabel, site = numericSite + 1, choice = kPrintable;
  } else {
    return setError(info.file, info.line, info.cls, "fromASN1Object", "tag", numericSite + 2,
                    veld::textf(kUnknownString, static_cast<int>(element.getPrimitiveTag())).c_str());
  }
  // The member reads the whole input, with any wrapping tag still on it.
  if (member->fromASN1Object(der) != 0) {
    return setError(info.file, info.line, info.cls, "fromASN1Object", label, site,
                    member->getErrorMessage().getString());
  }
  if (info.recordTagged) {
    // The tag belongs to the record; the member holds the bare string.
    Access::takeTagging(*this, element);
    member->clearTag();
  }
  // The choice is set only after the member has decoded.
  m_ucBitMask = choice;
  return 0;
}

ByteString& StringChoice::toASN1Object() {
  const StringChoiceInfo& info = *m_info;
  m_nErrorCode = 0;
  m_bsResult.clear();
  // kNone, or any mask other than 1 or 2, selects no member and fails with site 3.
  ASN1Object* member = m_ucBitMask == kNumeric ? static_cast<ASN1Object*>(&m_numeric)
                       : m_ucBitMask == kPrintable ? static_cast<ASN1Object*>(&m_printable)
                                                   : nullptr;
  if (member == nullptr) {
    m_nErrorCode = 3;
    setError(info.file, info.line, info.cls, "toASN1Object", "m_ucBitMask", 3, kNoChoice);
    return m_bsResult;
  }
  const int site = m_ucBitMask == kNumeric ? 1 : 2;
  const ByteString& der = member->toASN1Object();
  if (member->getError() != 0) {
    m_nErrorCode = site;
    setError(info.file, info.line, info.cls, "toASN1Object",
             m_ucBitMask == kNumeric ? info.numericLabel : info.printableLabel, site,
             member->getErrorMessage().getString());
    return m_bsResult;
  }
  // A choice that is not record-tagged, or whose record tag is unset, returns the member's own
  // encoding, keeping any APPLICATION tag on it.
  if (!info.recordTagged || m_ucTaggedType == ASN1_UNTAGGED) {
    m_bsResult = der;
    return m_bsResult;
  }
  // The member's encoding is read back as a generic element so that the record's tagging can be
  // applied to it.
  ASN1Object element;
  if (element.fromASN1Object(der) != 0) {
    m_nErrorCode = 4;
    setError(info.file, info.line, info.cls, "toASN1Object", "asnObj", 4,
             element.getErrorMessage().getString());
    return m_bsResult;
  }
  Access::applyTagging(*this, element, false);
  m_bsResult = element.toASN1Object();
  if (element.getError() != 0) {
    m_nErrorCode = 5;
    // The buffer is cleared so that a failed write returns empty.
    m_bsResult.clear();
    setError(info.file, info.line, info.cls, "toASN1Object", "asnObj", 5,
             element.getErrorMessage().getString());
  }
  return m_bsResult;
}

}  // namespace record
}  // namespace veld
