// DistributionPointName ::= CHOICE {
//     fullName [0] IMPLICIT GeneralNames,                       -- 1
//     nameRelativeToCRLIssuer [1] IMPLICIT RelativeDistinguishedName }  -- 2
// Under its container's tag the choice is written with the tag around the
// chosen alternative (a tagged CHOICE is explicit), whatever the mode.
#pragma once

#include "RGeneralNames.h"
#include "RRelativeDistinguishedName.h"

class RDistributionPointName : public RObject {
 public:
  enum : unsigned char { kNone = 0, kFullName = 1, kNameRelativeToCRLIssuer = 2 };

  RDistributionPointName();
  explicit RDistributionPointName(const ByteString& der);

  // 1 "m_fullName", 2 "m_nameRelativeToCRLIssuer", 3 nothing chosen, 4 the
  // container's tag.
  ByteString& toASN1Object() override;
  // A record tagged by its container reads the alternative inside the tag.
  // 1 "asnSeq" the tag, 3 "asnObj" or "m_fullName", 4 the RDN, 5 a tag of
  // no alternative. A failed decode leaves the record as it was.
  int fromASN1Object(const ByteString& der) override;

  // Copied through DER (1 "data", 2 the member); the choice changes only
  // on success.
  int setFullName(RGeneralNames& names);
  int setNameRelativeToCRLIssuer(RRelativeDistinguishedName& rdn);

  // They do not look at the choice.
  RGeneralNames& getFullName() { return m_fullName; }
  RRelativeDistinguishedName& getNameRelativeToCRLIssuer() { return m_nameRelativeToCRLIssuer; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::ChoiceLayout& choices();

  unsigned char m_ucBitMask;
  RGeneralNames m_fullName;
  RRelativeDistinguishedName m_nameRelativeToCRLIssuer;
};
