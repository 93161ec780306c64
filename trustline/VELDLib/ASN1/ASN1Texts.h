// Every error text of the ASN.1 layer, byte for byte as callers and logs know
// them (odd blanks and spellings included). Texts with conversions are
// printf patterns. Public: the records and the processing layer report the
// codec's failures in the same words.
#pragma once

namespace veld {
namespace text {

// Codec.
constexpr const char kFormatError[] = "ASN1 Format Error";
constexpr const char kLengthError[] = "ASN1 Format(Length) Error";
constexpr const char kNotMember[] = "Tag(%d) is not  ASN1 Member";
constexpr const char kTagTooLong[] = "Too Long(>4)";
constexpr const char kTagNotShortest[] = "Tag number not in its shortest form";
constexpr const char kIndefiniteEnd[] = "Error at finding Indefinitive Length End(0x00 0x00)";
constexpr const char kTooDeep[] = "Nesting too deep(>64)";

// Typed decoders: the wrong universal tag, filled with the tag read.
constexpr const char kNotBoolean[] = "TagType(%d) is not ASN1_TAG_BOOLEAN";
constexpr const char kNotInteger[] = "TagType(%d)is not ASN1_TAG_INTEGER";
constexpr const char kNotBitString[] = "TagType(%d) is not ASN1_TAG_BITSTRING";
constexpr const char kNotOctetString[] = "TagType(%d)is not ASN1_TAG_OCTETSTRING";
constexpr const char kNotNull[] = "TagType(%d)is not ASN1_TAG_NULLTAG";
constexpr const char kNotOid[] = "TagType(%d) is not ASN1_TAG_OID";
constexpr const char kNotEnumerated[] = "TagType(%d) is not ASN1_TAG_ENUMERATED.";
constexpr const char kNotUTF8String[] = "Tag(%0x2d) is not ASN1_TAG_UTF8STRING";
constexpr const char kNotSequence[] = "TagType(%d)is not ASN1_TAG_SEQUENCE";
constexpr const char kNotSet[] = "TagType(%d)is not ASN1_TAG_SET";
constexpr const char kNotNumericString[] = "TagType(%d)is not ASN1_TAG_NUMERICSTRING";
constexpr const char kNotPrintableString[] = "TagType(%d)is not ASN1_TAG_PRINTABLESTRING";
constexpr const char kNotT61String[] = "TagType(%d) is not ASN1_TAG_T61STRING";
constexpr const char kNotIA5String[] = "TagType(%d)is not ASN1_TAG_IA5STRING";
constexpr const char kNotUTCTime[] = "TagType(%d) is not ASN1_TAG_UTCTIME";
constexpr const char kNotGeneralizedTime[] = "TagType(%d) is not ASN1_TAG_GENERALIZEDTIME";
constexpr const char kNotVisibleString[] = "Tag(%0x2d) is not ASN1_TAG_VISIBLESTRING";
constexpr const char kNotBMPString[] = "TagType(%d) is not ASN1_TAG_BMPSTRING";

// Scalar types.
constexpr const char kBitStringNull[] = "The input data value is null.";
constexpr const char kBitStringEmpty[] = "ASN1BitString Format Error(Length = 0)";
constexpr const char kUnusedBits[] = "Unused bits(%d) is more than 7";
constexpr const char kOidText[] = "Value(%s) is not ASN1 OID Format";
constexpr const char kOidValue[] = "ASN1 OID Format Error";

// Sequence and set.
constexpr const char kNoMemory[] = "Memory Allocation Error";
constexpr const char kComponentIndex[] = "Component No(%d) <= index(%d) Error";
constexpr const char kNoOption[] = "Option No(%d) is not exist";

// Character strings: the setter's refusal, filled with the refused byte.
constexpr const char kNotIA5Char[] = "Value(%x)is not ASN1IA5String";
constexpr const char kNotPrintableChar[] = "Value(%x)is not ASN1PrintableString";
constexpr const char kNotNumericChar[] = "Value(%x)is not ASN1NumericString";
constexpr const char kNotVisibleChar[] = "Char (%0x2d)does not in ASN1_TAG_VISIBLESTRING";

// Time types; " : ..." texts follow the text under test.
constexpr const char kInvalidGMTFormat[] = "Invalid GMT Format";
constexpr const char kSecondsError[] = " : seconds error";
constexpr const char kSecError[] = " : sec error";
constexpr const char kMinutesError[] = " : minutes error";
constexpr const char kHourError[] = " : hour error";
constexpr const char kMonthError[] = " : month error";
constexpr const char kDayError[] = " : day error";
constexpr const char kUTCFormatError[] = " : UTC Time Format Error";
constexpr const char kInvalidFormat[] = " : invalid format";
constexpr const char kNotRepresentable[] =
    " references a date before midnight, January 1, 1970, or if the calendar time cannot be "
    "represented.";
constexpr const char kOutsideUTCYears[] = "%lld represents a date outside the years 1950 to 2049";
constexpr const char kOutsideGeneralizedYears[] =
    "%lld represents a date outside the years 1 to 9999";

}  // namespace text
}  // namespace veld

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

namespace veld {

// Fills one of the patterns above. Out of memory, the text is empty: an
// error text must not turn a failure into an exception.
__attribute__((format(printf, 1, 2))) inline std::string textf(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list again;
  va_copy(again, args);
  int need = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  std::string out;
  try {
    if (need > 0) {
      out.resize(static_cast<size_t>(need));
      std::vsnprintf(&out[0], out.size() + 1, pattern, again);
    }
  } catch (const std::bad_alloc&) {
    out = std::string();
  }
  va_end(again);
  return out;
}

}  // namespace veld
