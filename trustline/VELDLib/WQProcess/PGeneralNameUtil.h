// General names as a caption and a value text for display, and the texts of
// the structures a general name may carry: an otherName (above all the
// identity data with a real name and a virtual identifier), an X.400
// address and an EDI party name. Texts are in code page 949.
//
// `PGeneralNameUtil` writes a general name as a caption and a value text in
// code page 949: directory names through `RDN2Str` (types outside its table
// by their identifier), iPAddress names as dotted decimal (4 octets), RFC
// 5952 text (16) or hexadecimal text (any other length), never raw octets;
// X.400 addresses and EDI party names are read with their context tag as
// stored names have it (around the SEQUENCE), IMPLICIT or bare, and every
// Unicode string of an EDI name (a BMPString too) is converted. An
// otherName with identity data shows the real name and the VID's hash and
// identifier (`PIdentifyDataUtil::parseIdentifyData` reads them, the first
// userInfo element only); identity data that does not read shows as
// hexadecimal text, code 0.
#pragma once

#include "PObject.h"

class RBuiltInStandardAttributes;
class RBuiltInDomainDefinedAttributes;
class RExtensionAttributes;
class RObject;

class PGeneralNameUtil : public PObject {
 public:
  // Binary values as lower-case hexadecimal without separators.
  PGeneralNameUtil();
  // Binary values as upper-case hexadecimal with a blank before every
  // `blankInterval`-th digit and CR LF before every `lineInterval`-th (a
  // blank interval of 0 keeps the lower-case form).
  PGeneralNameUtil(int blankInterval, int lineInterval);
  ~PGeneralNameUtil() override;

  // `choice` is the alternative's tag number plus one. An otherName's value
  // is its encoding unchanged (input for parseOtherName); an iPAddress is
  // written as dotted decimal (4 octets), as RFC 5952 text (16 octets) or as
  // hexadecimal text (any other length). 1 the name does not decode, 2 and 3
  // the X.400 address or EDI party name cannot be shown, 4 no alternative,
  // 5 the alternative does not read.
  int parseGeneralName(const ByteString& der, unsigned char& choice, ByteString& caption,
                       ByteString& value);
  // `text` is written only on success.
  int parseOtherName(const ByteString& otherName, ByteString& text);
  // The address with its context tag or as a bare SEQUENCE.
  int parseX400Address(const ByteString& address, ByteString& text);
  int parseEDIPartyName(const ByteString& name, ByteString& text);
  int parseBuiltInStandardAttributes(RBuiltInStandardAttributes& attributes, ByteString& text);
  int parseBuiltInDomainDefinedAttributes(RBuiltInDomainDefinedAttributes& attributes,
                                          ByteString& text);
  int parseExtensionAttributes(RExtensionAttributes& attributes, ByteString& text);

 private:
  ByteString hexText(const ByteString& bytes) const;
  // The steps of parseBuiltInStandardAttributes, under its codes: the
  // names that identify the user (12 to 18), and one member read by its
  // getter, its caption and text appended to `out`.
  int appendUserNames(RBuiltInStandardAttributes& attributes, ByteString& out);
  int appendAttribute(ByteString& out, const char* caption, const ByteString& value, int code, RObject& owner,
                      const char* label);

  int m_nBlankInterval;
  int m_nLineInterval;
};
