// X520name ::= CHOICE { teletexString, printableString, universalString,
//                       utf8String, bmpString }
// The value form of name attributes. The record holds the complete
// encoding of the chosen string and names the choice by number; decoding
// keeps the input as it came and tests the string only when a getter reads
// it. The getters do not look at the choice: a caller reads getBitMask first.
#pragma once

#include "ASN1Object.h"
#include "RObject.h"

class RX520name : public RObject {
 public:
  // Values of getBitMask.
  enum : unsigned char {
    kNone = 0,
    kTeletexString = 1,
    kPrintableString = 2,
    kUniversalString = 3,
    kUTF8String = 4,
    kBMPString = 5,
  };

  RX520name();
  explicit RX520name(const ByteString& der);

  // The held encoding itself (not the result buffer); 1 when nothing is chosen.
  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // Each makes its string's encoding the held one and chooses it; a refused
  // value leaves choice and encoding as they were.
  int setTeletexString(const ByteString& text);
  int setPrintableString(const ByteString& text);     // 1 "asnPrintableString"
  int setUniversalString(const ByteString& ucs4);      // the octets as given
  int setUTF8String(const ByteString& ucs2LittleEndian);  // 1 "asnUTF8String"
  int setBMPString(const ByteString& ucs2BigEndian);   // the octets as given

  // The held string's content octets, whatever string it is; never fails.
  ByteString& getTeletexString();
  ByteString& getPrintableString();  // 1 "asnPrintableString" when it is none
  ByteString& getUniversalString();  // 1 "asnUniversalString" when it is none
  ByteString& getUTF8String();       // as UCS-2 little-endian; 1 "asnUTF8String"
  ByteString& getBMPString();        // big-endian UCS-2; 1 "bmpString"
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::ChoiceLayout& choices();

  unsigned char m_ucBitMask;
  ByteString m_bsEncoded;
};
