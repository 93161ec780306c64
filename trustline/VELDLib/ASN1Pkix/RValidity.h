// Validity ::= SEQUENCE { notBefore Time, notAfter Time }
#pragma once

#include "RObject.h"
#include "RTime.h"

#include <cstdint>

class RValidity : public RObject {
 public:
  RValidity();
  R_RECORD_INTERFACE(RValidity);

  // Each sets the time and its form; a refused text is 1 under
  // "m_notBefore" or "m_notAfter". The instant forms never fail.
  int setNotBeforeUTCTime(const ByteString& text);
  int setNotBeforeUTCTime(int64_t seconds);
  int setNotBeforeGeneralizedTime(const ByteString& text);
  int setNotBeforeGeneralizedTime(int64_t seconds);
  int setNotAfterUTCTime(const ByteString& text);
  int setNotAfterUTCTime(int64_t seconds);
  int setNotAfterGeneralizedTime(const ByteString& text);
  int setNotAfterGeneralizedTime(int64_t seconds);

  // The time as UTCTime or GeneralizedTime text, whatever form it holds;
  // 1 under the member's label when that form cannot show it.
  ByteString& getNotBeforeUTCTime();
  ByteString& getNotAfterUTCTime();
  ByteString& getNotBeforeGeneralizedTime();
  ByteString& getNotAfterGeneralizedTime();
  int64_t getNotBefore() const { return m_notBefore.getTime(); }
  int64_t getNotAfter() const { return m_notAfter.getTime(); }

 private:
  static const veld::record::Layout& layout();
  // A time setter's or getter's failure, under the member's label.
  int failed(const char* method, const char* label, RTime& member);
  ByteString& text(const char* method, const char* label, RTime& member, bool utc);

  RTime m_notBefore;
  RTime m_notAfter;
};
