/*
 * Implements the DisplayText choice by holding only the chosen string's encoding in m_bsEncoded
 * plus one bit in m_ucBitMask. Each setter builds a temporary string of its type, sets the text on
 * it, and passes both the object and that result to choose. choose stores the value through
 * holdValue and sets the bit only when that succeeds. Each getter reads m_bsEncoded back through a
 * fresh reader of the asked type, whatever the bit says. choices() supplies the tag-to-bit table
 * used when decoding.
 */
#include "RDisplayText.h"

#include "ASN1BMPString.h"
#include "ASN1IA5String.h"
#include "ASN1UTF8String.h"
#include "ASN1VisibleString.h"
#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RDisplayText";
// The message the layout reports when a decoded string carries a tag of no alternative.
constexpr const char kUnknownTag[] = "Unknown tag is chosen.";
}  // namespace

const ChoiceLayout& RDisplayText::choices() {
  // Each alternative pairs a universal string tag with the bit that decoding sets for it.
  static constexpr Alternative kAlternatives[] = {
      R_HELD_ALTERNATIVE(ASN1_TAG_IA5STRING, -1, RDisplayText::kIA5String),
      R_HELD_ALTERNATIVE(ASN1_TAG_VISIBLESTRING, -1, RDisplayText::kVisibleString),
      R_HELD_ALTERNATIVE(ASN1_TAG_BMPSTRING, -1, RDisplayText::kBMPString),
      R_HELD_ALTERNATIVE(ASN1_TAG_UTF8STRING, -1, RDisplayText::kUTF8String),
  };
  // A function-local static, so the layout is built on the first call and shared by every later
  // decode.
  static const ChoiceLayout kLayout =
      R_CHOICE_LAYOUT(RDisplayText, kAlternatives, veld::rtext::kNotChosen, kUnknownTag, "Tag", false);
  return kLayout;
}

RDisplayText::RDisplayText() : m_ucBitMask(kNone) {}

R_HELD_CHOICE_RECORD(RDisplayText);

int RDisplayText::choose(const char* method, const char* label, ASN1Object& value, int code,
                         unsigned char choice) {
  // The setter's setValue has already run as an argument, so code carries its result into
  // holdValue with the value itself.
  const int result = holdValue(*this, kClass, Site{__FILE__, __LINE__, method}, label, value, code, m_bsEncoded);
  // The bit changes only on success, so a refused text leaves the previous choice standing.
  if (result == 0) m_ucBitMask = choice;
  return result;
}

int RDisplayText::setIA5String(const ByteString& text) {
  ASN1IA5String value;
  return choose("setIA5String", "asnIA5String", value, value.setValue(text), kIA5String);
}

int RDisplayText::setVisibleString(const ByteString& text) {
  ASN1VisibleString value;
  return choose("setVisibleString", "asnVisibleString", value, value.setValue(text), kVisibleString);
}

int RDisplayText::setBMPString(const ByteString& ucs2BigEndian) {
  ASN1BMPString value;
  return choose("setBMPString", "asnBMPString", value, value.setValue(ucs2BigEndian), kBMPString);
}

int RDisplayText::setUTF8String(const ByteString& utf8) {
  ASN1UTF8String value;
  return choose("setUTF8String", "asnUTF8String", value, value.setValue(utf8), kUTF8String);
}

ByteString& RDisplayText::getIA5String() {
  ASN1IA5String reader;
  // The reader is local, so each call decodes m_bsEncoded afresh; a held BMP string read through
  // this getter fails under "asnIA5String" rather than by the bit.
  return readHeldAs(*this, kClass, R_SITE, "asnIA5String", reader, m_bsEncoded);
}

ByteString& RDisplayText::getVisibleString() {
  ASN1VisibleString reader;
  return readHeldAs(*this, kClass, R_SITE, "asnVisibleString", reader, m_bsEncoded);
}

ByteString& RDisplayText::getBMPString() {
  ASN1BMPString reader;
  return readHeldAs(*this, kClass, R_SITE, "asnBMPString", reader, m_bsEncoded);
}

ByteString& RDisplayText::getUTF8String() {
  ASN1UTF8String reader;
  return readHeldAs(*this, kClass, R_SITE, "asnUTF8String", reader, m_bsEncoded);
}

ByteString& RDisplayText::getValue() {
  // Clears the error code and returns the encoding with no look at m_ucBitMask.
  m_nErrorCode = 0;
  return m_bsEncoded;
}
