// DisplayText ::= CHOICE { ia5String IA5String, visibleString VisibleString,
//                          bmpString BMPString, utf8String UTF8String }
// The record holds the chosen string's complete encoding and a bit per
// alternative; its containers write that encoding as it is, so it is never
// tagged. No length bound is enforced.
#pragma once

#include "ASN1Object.h"
#include "RObject.h"

class RDisplayText : public RObject {
 public:
  enum : unsigned char { kNone = 0, kIA5String = 0x01, kVisibleString = 0x02, kBMPString = 0x04, kUTF8String = 0x08 };

  RDisplayText();
  explicit RDisplayText(const ByteString& der);

  // The held encoding; 1 "m_ucBitMask" when nothing is chosen.
  ByteString& toASN1Object() override;
  // 1 "asnObj", 2 "Tag" for a string type of no alternative. A failed
  // decode leaves the record as it was.
  int fromASN1Object(const ByteString& der) override;

  // The content octets; IA5 and visible texts are checked (1 refused, 2
  // encoding), BMP and UTF-8 octets taken as they are. The choice changes
  // only on success.
  int setIA5String(const ByteString& text);
  int setVisibleString(const ByteString& text);
  int setBMPString(const ByteString& ucs2BigEndian);
  int setUTF8String(const ByteString& utf8);

  // The held string read as that type: its content octets; 1 under the
  // setter's label when it does not read. They do not look at the choice.
  ByteString& getIA5String();
  ByteString& getVisibleString();
  ByteString& getBMPString();
  ByteString& getUTF8String();
  // The held encoding (error 0).
  ByteString& getValue();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::ChoiceLayout& choices();
  int choose(const char* method, const char* label, ASN1Object& value, int code, unsigned char choice);

  unsigned char m_ucBitMask;
  ByteString m_bsEncoded;
};
