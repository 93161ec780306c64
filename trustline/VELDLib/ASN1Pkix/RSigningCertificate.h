// SigningCertificate ::= SEQUENCE { certs    SEQUENCE OF ESSCertID,
//                                   policies SEQUENCE OF PolicyInformation OPTIONAL }
// Both lists hold their elements as encodings, read with RESSCertID and
// RPolicyInformation.
#pragma once

#include "ASN1Sequence.h"
#include "RESSCertID.h"
#include "RObject.h"
#include "RPolicyInformation.h"

class RSigningCertificate : public RObject {
 public:
  // Bit of getBitMask: the policies are present.
  enum : unsigned char { kPolicies = 0x01 };

  RSigningCertificate();
  R_RECORD_INTERFACE(RSigningCertificate);

  // Appends the element's encoding: 1 "data" when it does not encode, 2
  // under the list's label when the list cannot grow. addPolicy marks the
  // policies present.
  int addCerts(RESSCertID& certId);
  int addPolicy(RPolicyInformation& policy);

  int getESSCertIDCount() const { return m_essCertID.getComponentCount(); }
  int getPolicyInformationCount() const { return m_policyInfo.getComponentCount(); }
  // The encoding of element `index`; outside the list, empty octets with
  // error 1 under the list's label on the record as well as on the list.
  ByteString& getESSCertID(int index);
  ByteString& getPolicyInformation(int index);
  // The DER of the whole list; 1 under its label when it does not encode.
  ByteString& getCerts();
  ByteString& getPolicies();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Sequence m_essCertID;
  ASN1Sequence m_policyInfo;
};
