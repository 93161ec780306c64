// The time-stamp facade of the validation client: an RFC 3161 time-stamp
// token parsed (its signature checked with the certificate it carries) and
// its fields kept as ready texts. Which TSA to trust and whether the imprint
// is the caller's digest stay the caller's questions.
//
// `CLTimeStampToken` keeps a token's fields as the time-stamp reader hands
// them out; its genTime text keeps the fraction's digits as written (".05",
// or ".0" without a fraction).
#pragma once

#include "CLErrorBase.h"

class CLTimeStampToken : public CLErrorBase {
 public:
  enum Code { kParseFailed = 48 };

  CLTimeStampToken();
  ~CLTimeStampToken() override;

  // 0, or 48 when the token does not parse or verify. genTime becomes
  // "YYYY/MM/DD hh:mm:ss.f" in local time, f the fraction's digits as the
  // token writes them ("05" stays "05"), "0" without a fraction.
  int ParseTimeStampToken(const ByteString& token);

  ByteString& GetPolicy() { return m_bsPolicy; }
  ByteString& GetHashAlg() { return m_bsHashAlg; }
  ByteString& GetHashedMsg() { return m_bsHashedMsg; }
  ByteString& GetSerialNum() { return m_bsSerialNum; }
  ByteString& GetGenTime() { return m_bsGenTime; }
  ByteString& GetNonce() { return m_bsNonce; }
  ByteString& GetTSACert() { return m_bsTSACert; }

 private:
  ByteString m_bsPolicy;
  ByteString m_bsHashAlg;
  ByteString m_bsHashedMsg;
  ByteString m_bsSerialNum;
  ByteString m_bsGenTime;
  ByteString m_bsNonce;
  ByteString m_bsTSACert;
};
