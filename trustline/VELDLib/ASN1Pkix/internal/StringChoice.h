// The CHOICE { numeric-code NumericString, printable-code PrintableString }
// of X.400 addresses, written once for its three records (country name,
// administration domain name, private domain name). m_ucBitMask holds the
// choice: 1 numeric, 2 printable.
//
// The country and administration domain names carry an APPLICATION tag of
// their own, which their setters put on the string and which decoding keeps
// on it as read; they ignore a tag set on the record. The private domain
// name has no tag of its own: it takes the tag of its input into the record
// and writes its record tag around (EXPLICIT) or in place of (IMPLICIT) the
// string's.
//
// Sites: decoding 1 reading the element ("asnObj"), then the numeric and
// the printable member's decoding and the unknown string ("tag"), numbered
// from `firstMemberSite`; encoding 1 numeric, 2 printable, 3 nothing
// chosen, then for a record-tagged one 4 reading and 5 writing the element.
#pragma once

#include "ASN1NumericString.h"
#include "ASN1PrintableString.h"
#include "RObject.h"

namespace veld {
namespace record {

struct StringChoiceInfo {
  const char* cls;
  const char* file;
  int line;
  const char* numericLabel;    // the members' names in traces
  const char* printableLabel;
  int applicationTag;          // the APPLICATION tag the setters put on, or -1
  bool recordTagged;           // takes and writes the record's own tag
  int firstMemberSite;         // the numeric member's decoding site
};

class StringChoice : public RObject {
 public:
  enum : unsigned char { kNone = 0, kNumeric = 1, kPrintable = 2 };

  ByteString& toASN1Object() override;
  unsigned char getBitMask() const { return m_ucBitMask; }

 protected:
  explicit StringChoice(const StringChoiceInfo& info) : m_info(&info) {}

  // Choose a member, the text checked by its type (1 under its label).
  int setNumericText(const char* method, const ByteString& text);
  int setPrintableText(const char* method, const ByteString& text);
  // The member's text; empty when it holds none. Error code 0.
  ByteString& numericText();
  ByteString& printableText();

  unsigned char m_ucBitMask = kNone;
  ASN1NumericString m_numeric;
  ASN1PrintableString m_printable;

 private:
  int readFresh(const ByteString& der) override;
  int choose(const char* method, const char* label, ASN1Object& member, ASN1Object& checked,
             const ByteString& text, unsigned char choice);

  const StringChoiceInfo* m_info;  // static; a pointer so the records copy
};

}  // namespace record
}  // namespace veld

#define R_STRING_CHOICE_INFO(R, numericLabel, printableLabel, applicationTag, recordTagged, firstSite) \
  (::veld::record::StringChoiceInfo{#R, __FILE__, __LINE__, numericLabel, printableLabel,           \
                                    applicationTag, recordTagged, firstSite})
