// The client's PFX facade: a PKCS#12 file that holds exactly one private key
// with its certificate, read and written under a password.
//
// Codes: ParsePFX 50 the file does not read (damaged, wrong password), 51
// not exactly one pair, 52 the pair; MakePFX 53 the pair, 54 the file. A
// password ends at its first zero byte. Failures add one trace line and
// leave the results of an earlier success in place.
//
// Each method runs one processing or crypto object, keeps its result in a
// member (reference getters), returns 0 or a fixed code of its class and on
// failure adds one trace line with the failed object's trace as detail; the
// texts sit in `ClientTexts.h`. `CLPFX` reads a PFX of exactly one
// key pair and writes one (PFX files under a SHA-256 MAC, openssl's current
// default, are refused by the PKCS#12 layer: 50). Passwords end at their
// first zero byte; results pass through wiping byte strings and reach the
// members only on success.
#pragma once

#include "ByteString.h"
#include "CLErrorBase.h"

class CLPFX : public CLErrorBase {
 public:
  CLPFX();
  ~CLPFX() override;

  int ParsePFX(const ByteString& pfx, const ByteString& password);
  int MakePFX(const ByteString& certificate, const ByteString& privateKeyInfo, const ByteString& password);

  ByteString& GetPFX() { return m_bsPFX; }
  ByteString& GetCert() { return m_bsCert; }
  ByteString& GetPrivateKeyInfo() { return m_bsPrivateKeyInfo; }

 private:
  ByteString m_bsPFX;
  ByteString m_bsCert;
  ByteString m_bsPrivateKeyInfo;
};
