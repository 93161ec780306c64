// EnvelopedData ::= SEQUENCE {
//   version              CMSVersion,
//   originatorInfo       [0] IMPLICIT OriginatorInfo OPTIONAL,
//   recipientInfos       RecipientInfos,
//   encryptedContentInfo EncryptedContentInfo,
//   unprotectedAttrs     [1] IMPLICIT UnprotectedAttributes OPTIONAL }
// The originator info and the attributes are tagged again at every
// encoding, so a decoded envelope writes A0 and A1 where they belong and
// reads its own output.
#pragma once

#include "ASN1Integer.h"
#include "RAttributes.h"
#include "REncryptedContentInfo.h"
#include "RObject.h"
#include "ROriginatorInfo.h"
#include "RRecipientInfos.h"

class REnvelopedData : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kOriginatorInfo = 0x01, kUnprotectedAttrs = 0x02 };

  REnvelopedData();
  R_RECORD_INTERFACE(REnvelopedData);

  // 0 to 4; otherwise 1 "version", 2 "m_version" when the integer refuses it.
  int setVersion(int version);
  // Through DER: 1 "data", 2 under the member's label; the optional ones
  // are tagged [0] / [1] IMPLICIT and marked present.
  int setOriginatorInfo(ROriginatorInfo& info);
  int setRecipientInfos(RRecipientInfos& infos);
  int setEncryptedContentInfo(REncryptedContentInfo& info);
  int setUnprotectedAttrs(RAttributes& attributes);

  int getVersion();
  ROriginatorInfo& getOriginatorInfo() { return m_originatorInfo; }
  RRecipientInfos& getRecipientInfos() { return m_recipientInfos; }
  REncryptedContentInfo& getEncryptedContentInfo() { return m_encryptedContentInfo; }
  RAttributes& getUnprotectedAttrs() { return m_unprotectedAttrs; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  ROriginatorInfo m_originatorInfo;
  RRecipientInfos m_recipientInfos;
  REncryptedContentInfo m_encryptedContentInfo;
  RAttributes m_unprotectedAttrs;
};
