/*
 * Handles a string CHOICE of five alternatives. The chosen alternative is kept as its complete DER
 * element in m_bsEncoded, with the choice in m_ucBitMask. Each setter builds a value of the
 * alternative's type and hands it, with the setter's code, to holdAlternative, which stores the
 * encoding and the choice. The getters parse m_bsEncoded again on every call: some through
 * readAlternative, some by hand with their own tag checks.
 */
#include "RX520name.h"

#include "ASN1BMPString.h"
#include "ASN1PrintableString.h"
#include "ASN1T61String.h"
#include "ASN1Texts.h"
#include "ASN1UTF8String.h"
#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {

constexpr const char kClass[] = "RX520name";
// 28 is ASN.1's universal tag number for UniversalString. No typed class is used for it, only a
// plain ASN1Object carrying this tag.
constexpr unsigned char kUniversalStringTag = 28;

}  // namespace

// labelOf draws the error labels from these entries, so a renamed label changes the messages of
// the hand-written getters too.
const ChoiceLayout& RX520name::choices() {
  static constexpr Alternative kAlternatives[] = {
      R_HELD_NAMED_ALTERNATIVE("asnTeletexStr", ASN1_TAG_T61STRING, RX520name::kTeletexString),
      R_HELD_NAMED_ALTERNATIVE("asnPrintableString", ASN1_TAG_PRINTABLESTRING, RX520name::kPrintableString),
      R_HELD_NAMED_ALTERNATIVE("asnUniversalString", kUniversalStringTag, RX520name::kUniversalString),
      R_HELD_NAMED_ALTERNATIVE("asnUTF8String", ASN1_TAG_UTF8STRING, RX520name::kUTF8String),
      R_HELD_NAMED_ALTERNATIVE("bmpString", ASN1_TAG_BMPSTRING, RX520name::kBMPString),
  };
  static const ChoiceLayout kLayout = R_CHOICE_LAYOUT(
      RX520name, kAlternatives, veld::rtext::kNotChosen, veld::rtext::kUnknownChosen, "asnObj", false);
  return kLayout;
}

RX520name::RX520name() : m_ucBitMask(kNone) {}

R_HELD_CHOICE_RECORD(RX520name);

int RX520name::setTeletexString(const ByteString& text) {
  ASN1T61String value;
  const int code = value.setValue(text);
  // The setValue code is passed on so holdAlternative can refuse text the type rejects.
  return holdAlternative(*this, choices(), R_SITE, kTeletexString, value, code, m_bsEncoded, m_ucBitMask);
}

int RX520name::setPrintableString(const ByteString& text) {
  ASN1PrintableString value;
  const int code = value.setValue(text);
  return holdAlternative(*this, choices(), R_SITE, kPrintableString, value, code, m_bsEncoded, m_ucBitMask);
}

// The octets are taken as they are: any length, no check.
int RX520name::setUniversalString(const ByteString& ucs4) {
  ASN1Object value;
  value.setPrimitiveTag(kUniversalStringTag);
  value.setValue(ucs4);
  return holdAlternative(*this, choices(), R_SITE, kUniversalString, value, 0, m_bsEncoded, m_ucBitMask);
}

int RX520name::setUTF8String(const ByteString& ucs2LittleEndian) {
  ASN1UTF8String value;
  // setUnicode converts the argument, and its code decides whether the choice is taken.
  const int code = value.setUnicode(ucs2LittleEndian);
  return holdAlternative(*this, choices(), R_SITE, kUTF8String, value, code, m_bsEncoded, m_ucBitMask);
}

// Any octets: the string is not checked.
int RX520name::setBMPString(const ByteString& ucs2BigEndian) {
  ASN1BMPString value;
  value.setValue(ucs2BigEndian);
  return holdAlternative(*this, choices(), R_SITE, kBMPString, value, 0, m_bsEncoded, m_ucBitMask);
}

ByteString& RX520name::getTeletexString() {
  // Any held string reads as teletex text: its content octets as they are.
  m_nErrorCode = 0;
  m_bsResult.clear();
  ASN1Object any;
  if (any.fromASN1Object(m_bsEncoded) == 0) m_bsResult = any.getValue();
  return m_bsResult;
}

ByteString& RX520name::getPrintableString() {
  ASN1PrintableString reader;
  return readAlternative(*this, choices(), R_SITE, kPrintableString, reader, m_bsEncoded);
}

ByteString& RX520name::getUniversalString() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  ASN1Object reader;
  if (reader.fromASN1Object(m_bsEncoded) != 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getUniversalString", labelOf(choices(), kUniversalString), 1,
              reader.getErrorMessage().getString());
    return m_bsResult;
  }
  // Only an untagged element with tag 28 is accepted. The message gives the tag actually found.
  if (reader.getTaggedType() == ASN1_IMPLICIT || reader.getPrimitiveTag() != kUniversalStringTag) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getUniversalString", labelOf(choices(), kUniversalString), 1,
              veld::textf(veld::rtext::kNotUniversalString,
                          static_cast<int>(reader.getPrimitiveTag())).c_str());
    return m_bsResult;
  }
  m_bsResult = reader.getValue();
  return m_bsResult;
}

ByteString& RX520name::getUTF8String() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  ASN1UTF8String reader;
  // The choice bit is not consulted; the parse of m_bsEncoded as UTF8String alone decides.
  if (reader.fromASN1Object(m_bsEncoded) != 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getUTF8String", labelOf(choices(), kUTF8String), 1, reader.getErrorMessage().getString());
    return m_bsResult;
  }
  // getUnicode gives the text converted by ASN1UTF8String, not the raw content octets.
  m_bsResult = reader.getUnicode();
  return m_bsResult;
}

ByteString& RX520name::getBMPString() {
  ASN1BMPString reader;
  // readAlternative decodes through the BMPString reader and reports failures under the
  // alternative's label.
  return readAlternative(*this, choices(), R_SITE, kBMPString, reader, m_bsEncoded);
}
