// TBSCertificate ::= SEQUENCE {
//   version         [0] EXPLICIT Version DEFAULT v1,
//   serialNumber    CertificateSerialNumber,
//   signature       AlgorithmIdentifier,
//   issuer          Name,
//   validity        Validity,
//   subject         Name,
//   subjectPublicKeyInfo SubjectPublicKeyInfo,
//   issuerUniqueID  [1] IMPLICIT UniqueIdentifier OPTIONAL,
//   subjectUniqueID [2] IMPLICIT UniqueIdentifier OPTIONAL,
//   extensions      [3] EXPLICIT Extensions OPTIONAL }
// Any INTEGER is held as the version, an empty extension list is accepted,
// and components after the last recognised one, or out of order, are
// passed over.
#pragma once

#include "ASN1BitString.h"
#include "ASN1Integer.h"
#include "RAlgorithmIdentifier.h"
#include "RExtensions.h"
#include "RObject.h"
#include "RRDNSequence.h"
#include "RSubjectPublicKeyInfo.h"
#include "RValidity.h"

class RTBSCertificate : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char {
    kVersion = 0x01,
    kIssuerUniqueID = 0x02,
    kSubjectUniqueID = 0x04,
    kExtensions = 0x08,
  };

  RTBSCertificate();
  explicit RTBSCertificate(const ByteString& der);

  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // Any value, written out as an explicit version field (also 0).
  int setVersion(int version);
  // The INTEGER's result; no bit is touched.
  int setSerialNumber(int serial);
  int setSerialNumber(const ByteString& unsignedOctets);
  // Copies through DER: 1 "data" when the argument does not encode, 2 under
  // the member's label when its encoding cannot be read back.
  int setSignature(RAlgorithmIdentifier& signature);
  int setIssuer(RRDNSequence& issuer);
  int setValidity(RValidity& validity);
  int setSubject(RRDNSequence& subject);
  int setSubjectPublicKeyInfo(RSubjectPublicKeyInfo& info);
  int setExtensions(RExtensions& extensions);
  // Whole octets; 1 under the member's label when refused.
  int setIssuerUniqueID(const ByteString& id);
  int setSubjectUniqueID(const ByteString& id);
  // ORs bits into the mask (a caller that filled a member through its getter).
  int setBitMask(unsigned char bits);

  // The INTEGERs as ints; a value that an int cannot hold gives 0 and error
  // code 1 (a serial number of more than four octets is read with
  // getSerialNumberByteString).
  int getVersion();
  int getSerialNumber();
  // The serial number's octets; without the sign octet unless asked to keep it.
  ByteString& getSerialNumberByteString(bool keepSignOctet);
  RAlgorithmIdentifier& getSignature() { return m_signature; }
  RRDNSequence& getIssuer() { return m_issuer; }
  RValidity& getValidity() { return m_validity; }
  RRDNSequence& getSubject() { return m_subject; }
  RSubjectPublicKeyInfo& getSubjectPublicKeyInfo() { return m_subjectPublicKeyInfo; }
  RExtensions& getExtensions() { return m_extensions; }
  // The bits after the unused-bit octet; 1 under the member's label when empty.
  ByteString& getIssuerUniqueID();
  ByteString& getSubjectUniqueID();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::Layout& layout();
  // Version 1: the value 0 under its [0] tag, not marked present.
  void defaultVersion();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  ASN1Integer m_serialNumber;
  RAlgorithmIdentifier m_signature;
  RRDNSequence m_issuer;
  RValidity m_validity;
  RRDNSequence m_subject;
  RSubjectPublicKeyInfo m_subjectPublicKeyInfo;
  ASN1BitString m_issuerUniqueID;
  ASN1BitString m_subjectUniqueID;
  RExtensions m_extensions;
};
