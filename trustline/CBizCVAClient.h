// Builds the bodies of the requests to the validation server as item lists.
#pragma once

#include "CLErrorBase.h"

class CBizCVAClient : public CLErrorBase {
 public:
  CBizCVAClient();
  ~CBizCVAClient() override;

  // Verify: item 0 the data text (empty when null), item 1 the certificate.
  int MakeRequestValidData(const char* data, const ByteString& certificate, ByteString& body);
  // Register: item 0 the certificate.
  int MakeRequestValidData(const ByteString& certificate, ByteString& body);
};
