// Carries one request to the validation server and brings back its answer:
// the request goes out as a plain record in one frame, one frame comes back,
// an alert record from the server becomes failure 180 with the server's
// text, and a plain record gives up its payload.
//
// The secured exchange (`CLSecureManager`'s handshake and application data,
// `CSecureTunnel::ProcessHandshake` and `ProcessApplicationData`) keeps the
// server's record forms: 32 bytes of key material enveloped to the server's
// certificate, a 32-byte session secret under it, then every record under
// three-key triple DES in CBC mode from the same IV and without a MAC. It
// gives confidentiality only: no integrity, and equal requests give equal
// records. A manager built with a private key is the server, any other the
// client. The client envelops key material only to a server certificate
// that the configured trust anchor issued (issuer name and signature) and
// whose validity holds now, else 146. The anchor is a setting:
// `CSecureTunnel::SetTrustAnchor` (DER), or else the DER certificate file
// that `TRUSTLINE_CVA_TRUST_ANCHOR` names; without either every server is
// refused. Each side takes only the other role's messages in order (client:
// ServerHello then ServerKeyExchange; server: ClientHello then
// ClientKeyExchange), else 148; a handshake record under 7 bytes is 111, a
// session secret under 32 bytes 147. `ClearAll` empties (and wipes) the
// keys, the key material, the certificates and the anchor, and the manager
// then takes no handshake record. The scripted peer's `secure:` action
// serves the server role; the tests (`trustline_secure_channel_tests`,
// certificates by `tests/make_secure_channel_fixtures.sh`;
// `trustline_veld_wrapper_tests`) read the wire back with `openssl cms
// -decrypt` and `openssl enc -d -des-ede3-cbc`. `fuzz_secure_channel` feeds
// records to both roles (set `SECURE_CHANNEL_FIXTURES` to a folder of that
// script for the server's key and the client's anchor).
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
