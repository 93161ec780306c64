/*
 * Holds a directory string as a choice of five string forms, each kept in its own member, with
 * m_ucBitMask naming the one chosen. The choice layout maps each tag to its member and bit for the
 * shared choice encoder and decoder. Most setters first try the text on a fresh string object of
 * their type and only on success copy it into the member and switch the mask, so a refused text
 * changes nothing. The getters clear the error code, copy the member's value into m_bsResult and
 * flag a member error with code 1.
 */
#include "RDirectoryString.h"

#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {

constexpr const char kClass[] = "RDirectoryString";
// This one constant serves both the alternative table and setUniversalString, which stamps it on
// the member.
constexpr unsigned char kUniversalStringTag = 28;

}  // namespace

const ChoiceLayout& RDirectoryString::choices() {
  static constexpr Alternative kAlternatives[] = {
      R_ALTERNATIVE(RDirectoryString, m_teletexString, ASN1_TAG_T61STRING,
                    RDirectoryString::kTeletexString),
      R_ALTERNATIVE(RDirectoryString, m_printableString, ASN1_TAG_PRINTABLESTRING,
                    RDirectoryString::kPrintableString),
      R_ALTERNATIVE(RDirectoryString, m_universalString, kUniversalStringTag,
                    RDirectoryString::kUniversalString),
      R_ALTERNATIVE(RDirectoryString, m_utf8String, ASN1_TAG_UTF8STRING,
                    RDirectoryString::kUTF8String),
      R_ALTERNATIVE(RDirectoryString, m_bmpString, ASN1_TAG_BMPSTRING, RDirectoryString::kBMPString),
  };
  // A failed decode keeps the choice its tag made and what the member read:
  // a caller that built the record from DER learns from getBitMask which
  // string form was refused, as it always could.
  static const ChoiceLayout kLayout =
      R_CHOICE_LAYOUT(RDirectoryString, kAlternatives, veld::rtext::kDoesNotChosen,
                      veld::rtext::kUnknownChosen, "ucTag", true)
          .writtenUnderItsTagByMode()
          .keepingPartialState();
  return kLayout;
}

RDirectoryString::RDirectoryString() : m_ucBitMask(kNone) {}

R_CHOICE_RECORD(RDirectoryString);

// Code 1 carries the rejecting object's own message, so the caller sees why the text was refused.
int RDirectoryString::refused(const char* method, const char* label, ASN1Object& value) {
  return SET_ERROR(kClass, method, label, 1, value.getErrorMessage().getString());
}

// The teletex setter reports under the printable setter's name, as callers'
// logs have always shown it.
int RDirectoryString::setTeletexString(const ByteString& text) {
  ASN1T61String value;
  if (value.setValue(text) != 0) return refused("setPrintableString", "m_teletexString", value);
  m_teletexString.setValue(value.getValue());
  m_ucBitMask = kTeletexString;
  return 0;
}

int RDirectoryString::setPrintableString(const ByteString& text) {
  ASN1PrintableString value;
  if (value.setValue(text) != 0) return refused("setPrintableString", "m_printableString", value);
  m_printableString.setValue(value.getValue());
  m_ucBitMask = kPrintableString;
  return 0;
}

int RDirectoryString::setUniversalString(const ByteString& ucs4) {
  // The octets are stored as given under this tag, with no trial object, so this setter returns 0
  // for any input.
  m_universalString.setPrimitiveTag(kUniversalStringTag);
  m_universalString.setValue(ucs4);
  m_ucBitMask = kUniversalString;
  return 0;
}

int RDirectoryString::setUtf8String(const ByteString& ucs2LittleEndian) {
  ASN1UTF8String value;
  // setUnicode takes the UCS-2 little-endian argument and produces the value the member then
  // stores; any text it rejects returns 1.
  if (value.setUnicode(ucs2LittleEndian) != 0) return refused("setUtf8String", "m_utf8String", value);
  m_utf8String.setValue(value.getValue());
  m_ucBitMask = kUTF8String;
  return 0;
}

int RDirectoryString::setBmpString(const ByteString& ucs2BigEndian) {
  ASN1BMPString value;
  if (value.setValue(ucs2BigEndian) != 0) return refused("setBmpString", "m_bmpString", value);
  m_bmpString.setValue(value.getValue());
  m_ucBitMask = kBMPString;
  return 0;
}

// m_bsResult is refilled even on error, so the caller gets whatever the member holds along with
// code 1.
ByteString& RDirectoryString::content(const char* method, const char* label, ASN1Object& member) {
  m_nErrorCode = 0;
  m_bsResult = member.getValue();
  if (member.getError() != 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, method, label, 1, member.getErrorMessage().getString());
  }
  return m_bsResult;
}

ByteString& RDirectoryString::getTeletexString() {
  return content("getTeletexString", "m_teletexString", m_teletexString);
}

ByteString& RDirectoryString::getPrintableString() {
  return content("getPrintableString", "m_printableString", m_printableString);
}

ByteString& RDirectoryString::getUniversalString() {
  return content("getUniversalString", "m_universalString", m_universalString);
}

// The UTF-8 and BMP getters report under the printable getter's name, as
// callers' logs have always shown it.
ByteString& RDirectoryString::getUtf8String() {
  m_nErrorCode = 0;
  // This getter reads through getUnicode rather than getValue, so it repeats content()'s error
  // handling instead of calling it.
  m_bsResult = m_utf8String.getUnicode();
  if (m_utf8String.getError() != 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getPrintableString", "m_utf8String", 1,
              m_utf8String.getErrorMessage().getString());
  }
  return m_bsResult;
}

ByteString& RDirectoryString::getBmpString() {
  return content("getPrintableString", "m_bmpString", m_bmpString);
}
