// ECPrivateKey ::= SEQUENCE { version INTEGER,
//                             privateKey OCTET STRING,
//                             parameters [0] EXPLICIT EcpkParameters OPTIONAL,
//                             publicKey [1] EXPLICIT BIT STRING OPTIONAL }
// The decoder reads any version; only setVersion insists on 1.
#pragma once

#include "ASN1BitString.h"
#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RObject.h"
#include "RecpkParameters.h"

class RECPrivateKey : public RObject {
 public:
  // Bits of getBitMask: the optional members present.
  enum : unsigned char { kParameters = 0x01, kPublicKey = 0x02 };

  // Version 1, nothing optional present.
  RECPrivateKey();
  R_RECORD_INTERFACE(RECPrivateKey);

  // Only 1: another value is 1 "version", a refusal by the integer 2 "m_version".
  int setVersion(int version);
  int getVersion();
  // The octets become the octet string's content; the string's result.
  int setPrivateKey(const ByteString& octets);
  // Clears the error code first: the content octets; 1 "m_privateKey" when
  // the octet string holds an error.
  ByteString& getPrivateKey();
  // Through DER: 1 "data" when the argument does not encode, 2
  // "m_parameters"; tags [0] EXPLICIT and marks the parameters present.
  int setParameters(RecpkParameters& parameters);
  RecpkParameters& getParameters() { return m_parameters; }
  // The octets become the BIT STRING's content as they are: the caller puts
  // the initial octet (00 for a key of whole octets) in front. Tags [1]
  // EXPLICIT and marks the key present.
  void setPublicKey(const ByteString& contentWithInitialOctet);
  // Clears the error code first: the content after the initial octet; 1
  // "m_publicKey" when the bit string is empty.
  ByteString& getPublicKey();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  // The private key is a secret: the octet string keeps it in a ByteString,
  // which wipes every buffer it replaces or frees, so an old key does not
  // stay behind when it is replaced or the record goes (the result buffer
  // that getPrivateKey fills too).
  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  ASN1OctetString m_privateKey;
  RecpkParameters m_parameters;
  ASN1BitString m_publicKey;
};
