// GeneralName ::= CHOICE {
//     otherName [0] OtherName,                  -- 1
//     rfc822Name [1] IA5String,                 -- 2
//     dNSName [2] IA5String,                    -- 3
//     x400Address [3] ORAddress,                -- 4, written EXPLICIT
//     directoryName [4] Name,                   -- 5, EXPLICIT
//     ediPartyName [5] EDIPartyName,            -- 6, written EXPLICIT
//     uniformResourceIdentifier [6] IA5String,  -- 7
//     iPAddress [7] OCTET STRING,               -- 8
//     registeredID [8] OBJECT IDENTIFIER }      -- 9
// The record holds the chosen alternative's complete encoding, context tag
// included, and its number (tag number plus one) in m_ucBitMask. Setters
// build that encoding; getters read it again as their own alternative,
// without looking at the choice: a caller reads getBitMask first.
//
// The x400Address and ediPartyName alternatives are written as a
// constructed tag around the whole SEQUENCE, as stored names have always
// had them (not the implicitly tagged form of the PKIX module).
//
// `RGeneralNames`, `RGeneralName` (every alternative, held as its encoding;
// the x400Address and ediPartyName alternatives are written as a tag around
// the whole SEQUENCE, as stored names have them), `RAnotherName`,
// `REDIPartyName`, and `RORAddress` with `RBuiltInStandardAttributes`,
// `RCountryName`, `RAdministrationDomainName`, `RPrivateDomainName`,
// `RPersonalName`, `ROrganizationalUnitNames`, the domain-defined and
// extension attribute records; `RExtKeyUsageSyntax` holds key purposes.
// Lists may be empty and no X.400 size bound is enforced.
#pragma once

#include "ASN1Object.h"
#include "RObject.h"

class RORAddress;
class RRDNSequence;
class REDIPartyName;

class RGeneralName : public RObject {
 public:
  enum : unsigned char {
    kNone = 0,
    kOtherName = 1,
    kRFC822Name = 2,
    kDNSName = 3,
    kX400Address = 4,
    kDirectoryName = 5,
    kEdiPartyName = 6,
    kUniformResourceIdentifier = 7,
    kIPAddress = 8,
    kRegisteredID = 9,
  };

  RGeneralName();
  explicit RGeneralName(const ByteString& der);

  // Untagged: the held encoding. Tagged by its container: the held encoding
  // under a constructed tag (whatever the mode). 1 "m_ucBitMask" when
  // nothing is chosen.
  ByteString& toASN1Object() override;
  // A record tagged by its container reads the alternative inside the tag.
  // 1 "asnSeq", 2 "asnObj", 3 "m_ucBitMask" for a tag of no alternative.
  int fromASN1Object(const ByteString& der) override;

  // Every setter replaces the held encoding and the choice on success and
  // changes neither on failure.
  int setOtherName(const ByteString& typeOid, const ByteString& value);  // 1-3 "anotherName"
  int setOtherName(const char* typeOid, const ByteString& value);
  int setRFC822Name(const ByteString& text);      // 1 refused, 2 encoding: "asnRFC822Name"
  int setDNSName(const ByteString& text);         // "asnDNSName"
  int setUniformResourceIdentifier(const ByteString& text);  // "asnUniformResId"
  int setIPAddress(const ByteString& octets);     // "asnIPAddr"
  int setRegisteredID(const ByteString& oid);     // "asnRegisteredID"
  int setRegisteredID(const char* oid);
  int setX400Address(RORAddress& address);        // 1 "data", 2-3 "orAddress"
  int setDirectoryName(RRDNSequence& name);       // 1 "data", 2-3 "rdnSequence"
  // From DN text (directory strings as UTF8String): 1 "UDNSettings::Str2RDN"
  // when the text is refused, 2 "rdnSequence".
  int setDirectoryName(const ByteString& dnText);
  int setEdiPartyName(REDIPartyName& name);       // 1 "data", 2-3 "ediPartyName"

  // The content of the held alternative; 1 under the setter's label when it
  // does not read as that alternative.
  ByteString& getRFC822Name();
  ByteString& getDNSName();
  ByteString& getUniformResourceIdentifier();
  ByteString& getIPAddress();
  // Identifier text with blanks.
  ByteString& getRegisteredID();
  // The held encoding itself, context tag included.
  ByteString& getOtherName();
  ByteString& getX400Address();
  ByteString& getDirectoryName();
  ByteString& getEdiPartyName();
  // The otherName's value (with its [0] wrapper); its type identifier text
  // into `typeOid`. 1-2 "anotherName".
  ByteString& getOtherName(ByteString& typeOid);
  // The directory name as DN text, the most specific RDN first; empty for
  // an empty name. 1 "rdnSequence" when it does not read, 1 (no new text)
  // when it cannot be written as text.
  ByteString& getDNformDirectoryName();

  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::ChoiceLayout& choices();
  ByteString& held();

  unsigned char m_ucBitMask;
  ByteString m_bsEncoded;
};
