// EncryptContent ::= SEQUENCE { vid       VID,
//                               randomNum BIT STRING }
// The plaintext of an enciphered virtual identifier.
#pragma once

#include "ASN1BitString.h"
#include "RObject.h"
#include "RVID.h"

class REncryptContent : public RObject {
 public:
  REncryptContent();
  R_RECORD_INTERFACE(REncryptContent);

  // Copies through DER: 1 "data", 2 "m_vid".
  int setVid(RVID& vid);
  // The octets as a BIT STRING without unused bits; 1 "m_randomNum" when refused.
  int setRandomNum(const ByteString& random);

  RVID& getVid() { return m_vid; }
  // The octets after the unused-bits octet; 1 "m_randomNum" when the BIT
  // STRING is empty or holds an error.
  ByteString& getRandomNum();

 private:
  static const veld::record::Layout& layout();

  RVID m_vid;
  ASN1BitString m_randomNum;
};
