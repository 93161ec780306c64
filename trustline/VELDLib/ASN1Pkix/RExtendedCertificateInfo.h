// ExtendedCertificateInfo ::= SEQUENCE { version     CMSVersion,
//                                        certificate Certificate,
//                                        attributes  UnauthAttributes }
// The version setter takes 0 to 4, the decoder any value.
#pragma once

#include "ASN1Integer.h"
#include "RAttributes.h"
#include "RCertificate.h"
#include "RObject.h"

class RExtendedCertificateInfo : public RObject {
 public:
  RExtendedCertificateInfo();
  R_RECORD_INTERFACE(RExtendedCertificateInfo);

  // 0 to 4; otherwise 1 "version", 2 "m_version" when the integer refuses it.
  int setVersion(int version);
  // Through DER: 1 "data", 2 under the member's label.
  int setCertificate(RCertificate& certificate);
  int setattributes(RAttributes& attributes);

  int getVersion();
  RCertificate& getCertificate() { return m_certificate; }
  RAttributes& getAttributes() { return m_attributes; }

 private:
  static const veld::record::Layout& layout();

  ASN1Integer m_version;
  RCertificate m_certificate;
  RAttributes m_attributes;
};
