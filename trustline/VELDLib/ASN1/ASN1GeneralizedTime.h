// GeneralizedTime: a four-digit-year time text in UTC ("Z"), with an optional
// fraction of a second, and the instant as seconds since 1970 (64 bits; the
// years 1 to 9999).
#pragma once

#include "ASN1Object.h"

#include <cstdint>

class ASN1GeneralizedTime : public ASN1Object {
 public:
  ASN1GeneralizedTime();
  // Decodes with the check (flag 1).
  explicit ASN1GeneralizedTime(const ByteString& der);

  // The single-argument decoder is the plain one (no tag or text test); the
  // records use this one: the typed decoder, then the text check (3).
  using ASN1Object::fromASN1Object;
  virtual int fromASN1Object(const ByteString& der, int flag);

  using ASN1Object::setValue;
  // Takes the text only when it passes the check with flag 1 (else 1).
  int setValue(const void* data, int length) override;

  // The value becomes the instant written YYYYMMDDhhmmssZ (the fraction is
  // kept beside it, not written); 1 outside the years 1 .. 9999.
  int setGMTTime(int64_t seconds, int fraction);
  int64_t getGMTTime() const { return m_GMTTime; }
  int getFraction() const { return m_nFraction; }

  // Checks a text and keeps its instant and fraction. An instant outside the
  // years 1 .. 9999 fails with 9 under flag 1 and gives -1 otherwise.
  int checkGMTTime(const char* text, int length, int flag);

 private:
  int64_t m_GMTTime;
  int m_nFraction;
};
