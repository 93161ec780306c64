// EncryptedData ::= SEQUENCE { version              CMSVersion,
//                              encryptedContentInfo EncryptedContentInfo,
//                              unprotectedAttrs     [1] IMPLICIT UnprotectedAttributes OPTIONAL }
// The attributes are tagged again at every encoding, so a decoded record
// writes A1 where they belong and reads its own output.
#pragma once

#include "ASN1Integer.h"
#include "RAttributes.h"
#include "REncryptedContentInfo.h"
#include "RObject.h"

class REncryptedData : public RObject {
 public:
  // Bit of getBitMask: the unprotected attributes are present.
  enum : unsigned char { kUnprotectedAttrs = 0x01 };

  REncryptedData();
  R_RECORD_INTERFACE(REncryptedData);

  // 0 to 4; otherwise 1 "version", 2 "m_version" when the integer refuses it.
  int setVersion(int version);
  // Through DER: 1 "data", 2 under the member's label.
  int setEncryptedContentInfo(REncryptedContentInfo& info);
  // Through DER, tagged [1] IMPLICIT and marked present.
  int setUnprotectedAttrs(RAttributes& attributes);

  int getVersion();
  REncryptedContentInfo& getEncryptedContentInfo() { return m_encryptedContentInfo; }
  RAttributes& getUnprotectedAttrs() { return m_unprotectedAttrs; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  REncryptedContentInfo m_encryptedContentInfo;
  RAttributes m_unprotectedAttrs;
};
