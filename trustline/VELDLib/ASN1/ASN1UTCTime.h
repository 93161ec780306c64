// UTCTime: a two-digit-year time text, with the instant it denotes kept as
// seconds since 1970 (64 bits; the years 1950 to 2049).
#pragma once

#include "ASN1Object.h"

#include <cstdint>

class ASN1UTCTime : public ASN1Object {
 public:
  ASN1UTCTime();
  explicit ASN1UTCTime(const ByteString& der);

  // The typed decoder, then the text check (3).
  int fromASN1Object(const ByteString& der) override;

  using ASN1Object::setValue;
  // Takes the text only when it passes the check (else 1, value unchanged).
  int setValue(const void* data, int length) override;

  // The value becomes the instant written YYMMDDhhmmssZ; 1 outside 1950 .. 2049.
  int setGMTTime(int64_t seconds);
  int64_t getGMTTime() const { return m_GMTTime; }

  // Checks a text and keeps its instant; 0 or the failing field's code.
  int checkUTCTime(const char* text, int length);

 private:
  int64_t m_GMTTime;
};
