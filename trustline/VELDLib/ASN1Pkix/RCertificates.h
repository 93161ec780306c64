// Certificates ::= SEQUENCE { userCertificate Certificate,
//                             certificationPath SEQUENCE OF Certificate }
// The path is required here and is a plain list of certificates.
#pragma once

#include "RCertificate.h"
#include "RObject.h"
#include "RPCaPubs.h"

class RCertificates : public RObject {
 public:
  RCertificates();
  explicit RCertificates(const ByteString& der);

  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // Through DER: 1 "data" when the argument does not encode, 2 under the
  // member's label.
  int setUserCertificate(RCertificate& certificate);
  int setCertificationPath(RPCaPubs& path);

  RCertificate& getUserCertificate() { return m_userCertificate; }
  RPCaPubs& getCertificationPath() { return m_certificationPath; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::Layout& layout();

  RCertificate m_userCertificate;
  RPCaPubs m_certificationPath;
};
