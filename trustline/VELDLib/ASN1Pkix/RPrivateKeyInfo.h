// PrivateKeyInfo ::= SEQUENCE {
//   version             INTEGER,
//   privateKeyAlgorithm AlgorithmIdentifier,
//   privateKey          OCTET STRING,
//   attributes          [0] IMPLICIT Attributes OPTIONAL }
// The version setter takes 0 to 4, the decoder any value. The attributes
// are a list in the order added (not a sorted SET OF), written under 0xA0.
// The key octets are private: they are overwritten when replaced and when
// the record goes.
#pragma once

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"
#include "RPKCS12Attributes.h"

class RPrivateKeyInfo : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kAttributes = 0x01 };

  RPrivateKeyInfo();
  R_RECORD_INTERFACE(RPrivateKeyInfo);
  // The destructor wipes the key material; copies and moves are member by member.
  ~RPrivateKeyInfo() override;
  RPrivateKeyInfo(const RPrivateKeyInfo&) = default;
  RPrivateKeyInfo(RPrivateKeyInfo&&) = default;
  RPrivateKeyInfo& operator=(const RPrivateKeyInfo&) = default;
  RPrivateKeyInfo& operator=(RPrivateKeyInfo&&) = default;

  // 0 to 4; any other value is 1 "version", and 2 "m_version" when the
  // integer refuses it.
  int setVersion(int version);
  // Copies through DER: 1 "data", 2 under the member's label.
  int setPrivateKeyAlgorithm(RAlgorithmIdentifier& algorithm);
  // The key octets; 1 "m_privateKey" when refused.
  int setPrivateKey(const ByteString& key);
  // Copies through DER and marks the attributes present.
  int setAttributes(RPKCS12Attributes& attributes);

  int getVersion();
  RAlgorithmIdentifier& getPrivateKeyAlgorithm() { return m_privateKeyAlgorithm; }
  // The key octets; 1 "m_privateKey" when the octet string holds an error.
  ByteString& getPrivateKey();
  RPKCS12Attributes& getAttributes();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  RAlgorithmIdentifier m_privateKeyAlgorithm;
  ASN1OctetString m_privateKey;
  RPKCS12Attributes m_attributes;
};
