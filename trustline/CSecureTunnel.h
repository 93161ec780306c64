// Carries one request to the validation server and brings back its answer:
// the request goes out as a plain record in one frame, one frame comes back,
// an alert record from the server becomes failure 180 with the server's
// text, and a plain record gives up its payload.
#pragma once

#include <memory>

#include "CLErrorBase.h"
#include "CLSecureManager.h"
#include "CSocketClient.h"

class CSecureTunnel : public CLErrorBase {
 public:
  static constexpr int kAlertFromServer = 180;

  explicit CSecureTunnel(int ioTimeoutSeconds = CSocketClient::kDefaultIoTimeoutSeconds);
  ~CSecureTunnel() override;

  CSecureTunnel(const CSecureTunnel&) = delete;
  CSecureTunnel& operator=(const CSecureTunnel&) = delete;

  int Connect(const ByteString& host1, int port1, const ByteString& host2, int port2);
  int Request(const ByteString& payload);
  int ProcessPlainData(const ByteString& payload);
  // Releases the record layer and the connection; the response stays.
  int Close();
  ByteString& GetResponse() { return m_bsResponse; }

  // The secured exchange over the one connection: the handshake once, then
  // one encrypted record each way per request (m_bsResponse the decrypted
  // answer). 0, 180 for an alert from the server, or the failed step's code.
  int ProcessHandshake();
  int ProcessApplicationData(const ByteString& payload);
  // The CA certificate (DER) that must have issued the server's
  // certificate. When none is set, the handshake reads the file that the
  // setting TRUSTLINE_CVA_TRUST_ANCHOR names; without either it refuses
  // the server.
  void SetTrustAnchor(const ByteString& caCertificate) { m_bsTrustAnchor = caCertificate; }

 private:
  // Sends the output of the record layer and reads the answer; 180 with
  // the server's text for an alert.
  int Exchange(const char* location, const char* sendStep);

  ByteString m_bsResponse;
  ByteString m_bsTrustAnchor;
  std::unique_ptr<CLSecureManager> m_pSecureManager;
  std::unique_ptr<CSocketClient> m_pSocketClient;
};
