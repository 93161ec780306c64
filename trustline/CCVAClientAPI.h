// The client object behind a CVA_ handle: where the validation server is,
// which service asks, and the messages of the last failed request. Every
// request opens its own connection, exchanges one frame each way and closes.
#pragma once

#include "CLErrorBase.h"
#include "CSocketClient.h"

class CBizCVAClient;

class CCVAClientAPI : public CLErrorBase {
 public:
  static constexpr unsigned char kVerifyRequest = 106;
  static constexpr unsigned char kRegisterRequest = 107;
  // The answer holds no usable result code.
  static constexpr int kUnusableAnswer = 301;

  CCVAClientAPI();
  ~CCVAClientAPI() override;

  int SetInfo(const char* host, int port, const char* serviceId);  // null texts stored empty
  // How long one connect, send or receive may wait, in seconds.
  void SetIoTimeout(int seconds) { m_nIoTimeoutSeconds = seconds; }

  int API_Verify(const char* data, const unsigned char* certificate, int length);
  int API_RegisterCert(const unsigned char* certificate, int length);
  int ProcessMessage(unsigned char type, const ByteString& body, ByteString& answerBody);

  ByteString& GetGeneralMessage() { return m_bsGeneralMsg; }
  ByteString& GetDetailMessage() { return errorTrace; }

 private:
  int Request(const char* location, unsigned char type, const ByteString& body, CBizCVAClient& builder);

  ByteString m_bsHost;
  int m_nPort;
  ByteString m_bsServiceID;
  ByteString m_bsGeneralMsg;
  int m_nIoTimeoutSeconds;
};
