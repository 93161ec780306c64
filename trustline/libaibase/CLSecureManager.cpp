/*
 * Drives a two-role key exchange and the plain, alert and application records around it. Each Make
 * or Parse call builds one short-lived record or crypto object. Keep or Fail then turns that
 * object's return into either a new output buffer or a stored code with a trace line.
 * ProcessHandshake reads the type byte of an incoming handshake record, checks it against
 * m_nExpectedType, and dispatches through a table to the matching parse and, where one follows,
 * the reply's make. Later steps read member state: the checked server certificate, the key
 * material and the session key and IV. The steps therefore only work in the table's order.
 */
#include "CLSecureManager.h"

#include <ctime>

#include "CLAlert.h"
#include "CLApplicationData.h"
#include "CLHandshake.h"
#include "CLPlain.h"
#include "CLVELDWrapper.h"
#include "ClientTexts.h"
#include "PCertUtil.h"
#include "PPublicKey.h"

using namespace cltext;

namespace {
// These are the values written into and read back from byte kTypeOffset of a handshake record.
// ProcessHandshake indexes its step table with type minus 1, so they must stay consecutive from 1
// to 4.
enum HandshakeType { kClientHello = 1, kServerHello = 2, kClientKeyExchange = 3, kServerKeyExchange = 4 };
constexpr int kTypeOffset = 6;
constexpr int kVersion = 1;
const char kHello[] = "Hello";
}  // namespace

CLSecureManager::CLSecureManager(const ByteString* peerCert, const ByteString* privateKey) {
  if (peerCert && peerCert->getLength() > 0) m_bsPeerCert = *peerCert;
  if (privateKey && privateKey->getLength() > 0) m_bsPrivateKey = *privateKey;
  // IsServer reads m_bsPrivateKey, so this must come after the key is copied. Given a key, the
  // manager expects ClientHello (1); without one it expects ServerHello (2).
  m_nExpectedType = IsServer() ? kClientHello : kServerHello;
}

CLSecureManager::~CLSecureManager() { ClearAll(); }

bool CLSecureManager::IsAlert(const ByteString& record) {
  CLAlert alert;
  return alert.IsAlert(record);
}

bool CLSecureManager::IsPlain(const ByteString& record) {
  CLPlain plain;
  return plain.IsPlain(record);
}

int CLSecureManager::MakePlainData(const ByteString& payload) {
  CLPlain plain;
  const int r = plain.MakePlain(1, payload);
  return Keep(r, plain, cltext::kManagerMakePlain, cltext::kStepPlainMake, plain.GetRecord());
}

int CLSecureManager::ParsePlain(const ByteString& record) {
  CLPlain plain;
  const int r = plain.ParsePlain(record);
  return Keep(r, plain, cltext::kManagerParsePlain, cltext::kStepPlainParse, plain.GetBody());
}

int CLSecureManager::MakeAlert(const ByteString& text) {
  CLAlert alert;
  const int r = alert.MakeAlert(1, text);
  return Keep(r, alert, cltext::kManagerMakeAlert, cltext::kStepAlertMake, alert.GetRecord());
}

int CLSecureManager::ParseAlert(const ByteString& record) {
  CLAlert alert;
  const int r = alert.ParseAlert(record);
  return Keep(r, alert, cltext::kManagerParseAlert, cltext::kStepAlertParse, alert.GetBody());
}

// Any r above 0 is a failure. An r of 0 or below counts as success and replaces the output with
// result, leaving resultCode as it was.
int CLSecureManager::Keep(int r, CLErrorBase& record, const char* location, const char* step,
                          const ByteString& result) {
  if (r > 0) {
    resultCode = r;
    CL_TRACE(location, step, r, record.GetErrorTrace().getString());
    return r;
  }
  m_bsOutput = result;
  return 0;
}

int CLSecureManager::Fail(int r, const char* location, const char* step, const char* detail) {
  resultCode = r;
  CL_TRACE(location, step, r, detail);
  return r;
}

// Callers that take this material from the peer first check for kSecretLength bytes (24 key plus 8
// IV).
void CLSecureManager::SplitKeyAndIV(const ByteString& keyAndIV, ByteString& key, ByteString& iv) {
  CopyBytes(0, kKeyLength, keyAndIV, key);
  CopyBytes(kKeyLength, kIVLength, keyAndIV, iv);
}

int CLSecureManager::MakeHandshakeRecord(const char* location, int type, const ByteString& payload) {
  CLHandshake handshake;
  const int r = handshake.MakeHandshake(kVersion, type, payload);
  return Keep(r, handshake, location, kStepHandshakeMake, handshake.GetRecord());
}

// Unlike MakeHandshakeRecord, this leaves the output alone; the body goes only into the caller's
// payload.
int CLSecureManager::ParseHandshakeRecord(const char* location, const ByteString& record, ByteString& payload) {
  CLHandshake handshake;
  const int r = handshake.ParseHandshake(record);
  if (r > 0) return Fail(r, location, kStepHandshakeParse, handshake.GetErrorTrace().getString());
  payload = handshake.GetBody();
  return 0;
}

int CLSecureManager::MakeClientHello() { return MakeHandshakeRecord(kManagerClientHello, kClientHello, kHello); }

int CLSecureManager::ParseClientHello(const ByteString& record) {
  // The greeting's text carries nothing; only its form is checked.
  ByteString payload;
  return ParseHandshakeRecord(kManagerParseClientHello, record, payload);
}

// On the server, m_bsPeerCert is its own certificate from construction, the same one
// ParseClientKeyExchange opens the envelope with.
int CLSecureManager::MakeServerHello() { return MakeHandshakeRecord(kManagerServerHello, kServerHello, m_bsPeerCert); }

int CLSecureManager::ParseServerHello(const ByteString& record) {
  ByteString certificate;
  const int r = ParseHandshakeRecord(kManagerParseServerHello, record, certificate);
  if (r > 0) return r;
  // Key material goes only to a server the configured anchor vouches for;
  // anyone on the path could otherwise hand in a certificate of their own.
  if (CheckServerCertificate(certificate) != 0) return kUntrustedServer;
  // Stored only after the check passes, because MakeClientKeyExchange envelops to whatever this
  // field holds.
  m_bsPeerCert = certificate;
  return 0;
}

int CLSecureManager::CheckServerCertificate(const ByteString& certificate) {
  const auto refuse = [this](const char* detail) {
    return Fail(kUntrustedServer, kManagerParseServerHello, kStepUntrustedServer, detail);
  };
  if (m_bsTrustAnchor.getLength() == 0) return refuse(kDetailNoTrustAnchor);
  PCertUtil anchor;
  PCertUtil server;
  if (anchor.parseCertificate(m_bsTrustAnchor) != 0) return refuse(anchor.getErrorMessage().getString());
  if (server.parseCertificate(certificate) != 0) return refuse(server.getErrorMessage().getString());
  const ByteString anchorSubject = anchor.getSubject();
  const ByteString serverIssuer = server.getIssuer();
  PPublicKey publicKey;
  // Both must hold: the anchor's subject equals the server's issuer name, and isIssuerCert accepts
  // the pair. The key library's message, when there is one, is added after a comma.
  if (anchorSubject != serverIssuer || publicKey.isIssuerCert(m_bsTrustAnchor, certificate, 0) != 0) {
    ByteString detail(kDetailNotIssuedByAnchor);
    if (publicKey.getErrorMessage().getLength() > 0) {
      detail += ", ";
      detail += publicKey.getErrorMessage();
    }
    return refuse(detail.getString());
  }
  // Seconds are compared with both validity bounds. Only strictly earlier or later times refuse,
  // so the very second of either bound is accepted.
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (now < server.getValidityNotBefore_value() || now > server.getValidityNotAfter_value()) {
    return refuse(kDetailOutsideValidity);
  }
  return 0;
}

// The caller's wrapper is passed in so its envelope or encrypt step runs on the same object.
int CLSecureManager::RandomSecret(const char* location, CLVELDWrapper& wrapper, ByteString& secret) {
  const int r = wrapper.Random(kSecretLength, secret);
  return r > 0 ? Fail(r, location, kStepVeldWrapperRandom, wrapper.GetErrorTrace().getString()) : 0;
}

// Client step after a trusted ServerHello. m_bsKeyMaterial is replaced only once the envelope
// exists, so a failed envelope leaves the earlier material.
int CLSecureManager::MakeClientKeyExchange() {
  CLVELDWrapper wrapper;
  ByteString keyMaterial;
  int r = RandomSecret(kManagerClientKeyExchange, wrapper, keyMaterial);
  if (r > 0) return r;
  ByteString envelope;
  r = wrapper.EnvelopData(m_bsPeerCert, keyMaterial, envelope);
  if (r > 0) return Fail(r, kManagerClientKeyExchange, kStepVeldWrapperEnvelop, wrapper.GetErrorTrace().getString());
  m_bsKeyMaterial = keyMaterial;
  return MakeHandshakeRecord(kManagerClientKeyExchange, kClientKeyExchange, envelope);
}

int CLSecureManager::ParseClientKeyExchange(const ByteString& record) {
  ByteString envelope;
  int r = ParseHandshakeRecord(kManagerParseClientKeyExchange, record, envelope);
  if (r > 0) return r;
  CLVELDWrapper wrapper;
  ByteString keyMaterial;
  r = wrapper.OpenEnvelopedData(envelope, m_bsPeerCert, m_bsPrivateKey, keyMaterial);
  if (r > 0) {
    return Fail(r, kManagerParseClientKeyExchange, kStepVeldWrapperOpen, wrapper.GetErrorTrace().getString());
  }
  // Short key material would leave the secret under a short key or IV.
  if (keyMaterial.getLength() < kSecretLength) {
    return Fail(kShortSecret, kManagerParseClientKeyExchange, kStepShortKeyMaterial, nullptr);
  }
  m_bsKeyMaterial = keyMaterial;
  return 0;
}

// Server step after ParseClientKeyExchange. The fresh secret is encrypted under the key and IV cut
// from m_bsKeyMaterial, and only then is it cut into this side's session key and IV.
int CLSecureManager::MakeServerKeyExchange() {
  CLVELDWrapper wrapper;
  ByteString secret;
  int r = RandomSecret(kManagerServerKeyExchange, wrapper, secret);
  if (r > 0) return r;
  ByteString key, iv, ciphertext;
  SplitKeyAndIV(m_bsKeyMaterial, key, iv);
  r = wrapper.Encrypt(key, iv, secret, ciphertext);
  if (r > 0) return Fail(r, kManagerServerKeyExchange, kStepVeldWrapperEncrypt, wrapper.GetErrorTrace().getString());
  SplitKeyAndIV(secret, m_bsSessionKey, m_bsIV);
  return MakeHandshakeRecord(kManagerServerKeyExchange, kServerKeyExchange, ciphertext);
}

// Client counterpart: the key material it enveloped, cut the same way, decrypts the secret. Both
// sides then hold the same session key and IV.
int CLSecureManager::ParseServerKeyExchange(const ByteString& record) {
  ByteString ciphertext;
  int r = ParseHandshakeRecord(kManagerParseServerKeyExchange, record, ciphertext);
  if (r > 0) return r;
  CLVELDWrapper wrapper;
  ByteString key, iv, secret;
  SplitKeyAndIV(m_bsKeyMaterial, key, iv);
  r = wrapper.Decrypt(key, iv, ciphertext, secret);
  if (r > 0) {
    return Fail(r, kManagerParseServerKeyExchange, kStepVeldWrapperDecrypt, wrapper.GetErrorTrace().getString());
  }
  // A shorter secret would leave a short key or an empty IV behind.
  if (secret.getLength() < kSecretLength) return Fail(kShortSecret, kManagerParseServerKeyExchange, kStepShortSecret, nullptr);
  SplitKeyAndIV(secret, m_bsSessionKey, m_bsIV);
  return 0;
}

// The output changes only if both encryption and record building succeed.
int CLSecureManager::MakeApplicationData(const ByteString& data) {
  CLVELDWrapper wrapper;
  ByteString ciphertext;
  int r = wrapper.Encrypt(m_bsSessionKey, m_bsIV, data, ciphertext);
  if (r > 0) return Fail(r, kManagerMakeApplicationData, kStepVeldWrapperEncrypt, wrapper.GetErrorTrace().getString());
  CLApplicationData record;
  r = record.MakeApplicationData(kVersion, ciphertext);
  return Keep(r, record, kManagerMakeApplicationData, kStepApplicationDataMake, record.GetRecord());
}

// The body is decrypted only after the record parses, and the output is replaced only when both
// succeed.
int CLSecureManager::ParseApplicationData(const ByteString& record) {
  CLApplicationData parsed;
  int r = parsed.ParseApplicationData(record);
  if (r > 0) {
    return Fail(r, kManagerParseApplicationData, kStepApplicationDataParse, parsed.GetErrorTrace().getString());
  }
  CLVELDWrapper wrapper;
  ByteString plaintext;
  r = wrapper.Decrypt(m_bsSessionKey, m_bsIV, parsed.GetBody(), plaintext);
  if (r > 0) {
    return Fail(r, kManagerParseApplicationData, kStepVeldWrapperDecrypt, wrapper.GetErrorTrace().getString());
  }
  m_bsOutput = plaintext;
  return 0;
}

int CLSecureManager::ProcessHandshake(const ByteString& record, int* sendFlag) {
  // A record of kTypeOffset bytes or fewer has no type byte; for example, a 6-byte record gives
  // 111 without being read.
  if (record.getLength() <= kTypeOffset) {
    CL_TRACE(kManagerProcessHandshake, kStepShortHandshake, kShortRecord, nullptr);
    return kShortRecord;
  }
  const int type = record.getBytes()[kTypeOffset];
  if (type < kClientHello || type > kServerKeyExchange) {
    CL_TRACE(kManagerProcessHandshake, kStepUnknownHandshakeType, kWrongHandshake, nullptr);
    return kWrongHandshake;
  }
  // Each side takes the other role's two messages in their order only: a
  // replayed or skipped step would run on fields not yet (or no longer) set.
  if (type != m_nExpectedType) {
    CL_TRACE(kManagerProcessHandshake, kStepHandshakeOutOfOrder, kWrongHandshake, nullptr);
    return kWrongHandshake;
  }
  struct Step {
    int (CLSecureManager::*parse)(const ByteString&);
    const char* parseName;
    int (CLSecureManager::*make)();
    const char* makeName;
    int next;
    int send;
  };
  static const Step kSteps[] = {
      {&CLSecureManager::ParseClientHello, kStepParseClientHello, &CLSecureManager::MakeServerHello,
       kStepMakeServerHello, kClientKeyExchange, 1},
      {&CLSecureManager::ParseServerHello, kStepParseServerHello, &CLSecureManager::MakeClientKeyExchange,
       kStepMakeClientKeyExchange, kServerKeyExchange, 1},
      {&CLSecureManager::ParseClientKeyExchange, kStepParseClientKeyExchange, &CLSecureManager::MakeServerKeyExchange,
       kStepMakeServerKeyExchange, 0, 0},
      {&CLSecureManager::ParseServerKeyExchange, kStepParseServerKeyExchange, nullptr, nullptr, 0, 0},
  };
  // For example, a client expecting 2 that receives type 2 uses kSteps[1]: ParseServerHello, then
  // MakeClientKeyExchange, then it expects 4 and sets the flag to 1. Type 3 on the server makes
  // the ServerKeyExchange but sets both next and send to 0.
  const Step& step = kSteps[type - 1];
  int r = (this->*step.parse)(record);
  // A failed parse or make returns before m_nExpectedType moves, so the same type is still the one
  // taken. The code returned is the inner step's, with one more trace line naming the step.
  if (r > 0) return Fail(r, kManagerProcessHandshake, step.parseName, nullptr);
  if (step.make) {
    r = (this->*step.make)();
    if (r > 0) return Fail(r, kManagerProcessHandshake, step.makeName, nullptr);
  }
  // Once the last step on either side sets this to 0, no type matches it, so every later handshake
  // record fails with 148.
  m_nExpectedType = step.next;
  if (sendFlag) *sendFlag = step.send;
  return 0;
}

void CLSecureManager::ClearAll() {
  // Byte strings wipe every buffer they release.
  m_bsKeyMaterial.clear();
  m_bsOutput.clear();
  m_bsSessionKey.clear();
  m_bsIV.clear();
  m_bsPeerCert.clear();
  m_bsPrivateKey.clear();
  m_bsTrustAnchor.clear();
  // A cleared manager has no keys to go on with.
  m_nExpectedType = 0;
}
