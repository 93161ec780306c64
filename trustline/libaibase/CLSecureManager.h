// The record layer the tunnel talks to: each operation wraps one record
// object and leaves its result in the output buffer. It also keeps the key
// material of the secured exchange, which is wiped when the manager goes.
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

#include "CLErrorBase.h"

class CLVELDWrapper;

class CLSecureManager : public CLErrorBase {
 public:
  // The certificate and the private key are copied when given and not empty.
  explicit CLSecureManager(const ByteString* peerCert = nullptr, const ByteString* privateKey = nullptr);
  ~CLSecureManager() override;

  bool IsAlert(const ByteString& record);
  bool IsPlain(const ByteString& record);

  // On success the output holds the record (make) or its payload (parse);
  // on failure the record's code with a trace line, output unchanged.
  int MakePlainData(const ByteString& payload);
  int ParsePlain(const ByteString& record);
  int MakeAlert(const ByteString& text);
  int ParseAlert(const ByteString& record);

  // The secured exchange. The role follows from construction: a manager
  // given a private key is the server, any other the client. Each step
  // returns 0 or the code of the failed step with a trace line, and leaves
  // its result in the output or in the key fields.
  enum Code {
    kShortRecord = 111,       // a handshake record without its type byte
    kUntrustedServer = 146,   // the ServerHello's certificate is not the anchor's
    kShortSecret = 147,       // key material or session secret under 32 bytes
    kWrongHandshake = 148,    // unknown, out of order or the other role's type
  };
  enum : int { kSecretLength = 32, kKeyLength = 24, kIVLength = 8 };

  // The CA certificate (DER) that must have issued the server's certificate
  // before the client envelops key material to it. Without one the client
  // refuses every ServerHello.
  void SetTrustAnchor(const ByteString& caCertificate) { m_bsTrustAnchor = caCertificate; }

  int MakeClientHello();
  int ParseClientHello(const ByteString& record);
  int MakeServerHello();
  int ParseServerHello(const ByteString& record);
  int MakeClientKeyExchange();
  int ParseClientKeyExchange(const ByteString& record);
  int MakeServerKeyExchange();
  int ParseServerKeyExchange(const ByteString& record);
  int MakeApplicationData(const ByteString& data);
  int ParseApplicationData(const ByteString& record);
  // Answers one handshake record of the peer. *sendFlag = 1 when the output
  // holds a record to send and another handshake record is expected back.
  // The client takes only the ServerHello and then the ServerKeyExchange,
  // the server only the ClientHello and then the ClientKeyExchange.
  int ProcessHandshake(const ByteString& record, int* sendFlag);

  ByteString& GetOutput() { return m_bsOutput; }
  ByteString& GetKeyMaterial() { return m_bsKeyMaterial; }
  ByteString& GetSessionKey() { return m_bsSessionKey; }
  ByteString& GetIV() { return m_bsIV; }

  // Empties all six buffers, zeroing the secret ones first.
  void ClearAll();

 private:
  // The output becomes `result` on success; a failure keeps the output and
  // puts its line in front of the record's trace.
  int Keep(int r, CLErrorBase& record, const char* location, const char* step, const ByteString& result);
  // A failed step: resultCode and one line with `detail` under it.
  int Fail(int r, const char* location, const char* step, const char* detail);
  // Bytes 0 to 23 of 32 bytes of key material or secret are a triple-DES
  // key, bytes 24 to 31 its IV.
  static void SplitKeyAndIV(const ByteString& keyAndIV, ByteString& key, ByteString& iv);
  // 32 random bytes through the facade, with the facade's trace on failure.
  int RandomSecret(const char* location, CLVELDWrapper& wrapper, ByteString& secret);
  // Cuts the payload of a handshake record into `payload`.
  int ParseHandshakeRecord(const char* location, const ByteString& record, ByteString& payload);
  int MakeHandshakeRecord(const char* location, int type, const ByteString& payload);
  // 0 when the anchor issued `certificate` and now lies within its validity.
  int CheckServerCertificate(const ByteString& certificate);
  bool IsServer() const { return m_bsPrivateKey.getLength() > 0; }

  // The handshake type this side takes next; 0 once the handshake is done.
  int m_nExpectedType;
  ByteString m_bsTrustAnchor;

  ByteString m_bsKeyMaterial;
  ByteString m_bsOutput;
  ByteString m_bsSessionKey;
  ByteString m_bsIV;
  ByteString m_bsPeerCert;
  ByteString m_bsPrivateKey;
};
