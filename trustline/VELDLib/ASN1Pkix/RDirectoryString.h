// DirectoryString ::= CHOICE { teletexString, printableString,
//                              universalString, utf8String, bmpString }
// One member per alternative; the choice is a single bit. The record
// honours its own tagging when it encodes (EXPLICIT puts a context tag
// around the string, IMPLICIT replaces the string's tag, which this record
// cannot read back), and decoding takes the tagging it finds.
#pragma once

#include "ASN1BMPString.h"
#include "ASN1PrintableString.h"
#include "ASN1T61String.h"
#include "ASN1UTF8String.h"
#include "RObject.h"

class RDirectoryString : public RObject {
 public:
  // Values of getBitMask.
  enum : unsigned char {
    kNone = 0,
    kTeletexString = 0x01,
    kPrintableString = 0x02,
    kUniversalString = 0x04,
    kUTF8String = 0x08,
    kBMPString = 0x10,
  };

  RDirectoryString();
  explicit RDirectoryString(const ByteString& der);

  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // Each sets its member and chooses it; a refused value leaves the member
  // and the choice as they were.
  int setTeletexString(const ByteString& text);
  int setPrintableString(const ByteString& text);      // 1 "m_printableString"
  int setUniversalString(const ByteString& ucs4);       // the octets as given
  int setUtf8String(const ByteString& ucs2LittleEndian);  // 1 "m_utf8String"
  int setBmpString(const ByteString& ucs2BigEndian);    // the octets as given

  // The members' content octets (getUtf8String: as UCS-2 little-endian);
  // 1 under the member's label when the member holds an error. They do not
  // look at the choice.
  ByteString& getTeletexString();
  ByteString& getPrintableString();
  ByteString& getUniversalString();
  ByteString& getUtf8String();
  ByteString& getBmpString();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::ChoiceLayout& choices();
  ByteString& content(const char* method, const char* label, ASN1Object& member);
  int refused(const char* method, const char* label, ASN1Object& value);

  unsigned char m_ucBitMask;
  ASN1T61String m_teletexString;
  ASN1PrintableString m_printableString;
  ASN1Object m_universalString;
  ASN1UTF8String m_utf8String;
  ASN1BMPString m_bmpString;
};
