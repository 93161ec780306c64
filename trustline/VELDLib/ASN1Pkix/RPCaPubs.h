// A SEQUENCE OF Certificate (the CA certificates of a response, the
// certification path of Certificates), held as the certificates' encodings.
// An empty list is accepted and written.
#pragma once

#include "RCertificate.h"
#include "internal/RecordList.h"

class RPCaPubs : public veld::record::RSequenceOf<RCertificate> {
 public:
  RPCaPubs();
  explicit RPCaPubs(const ByteString& der);

  // Untags both the record and the sequence that carries its encoding.
  void clearTag();
};
