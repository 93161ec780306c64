// Time ::= CHOICE { utcTime UTCTime, generalTime GeneralizedTime }
// Only the instant is held (64-bit seconds since 1970-01-01 UTC) and the
// choice between the two forms; every text and encoding is made from the
// instant, so a decoded time is written back in the normal form (seconds,
// "Z", no fraction). A Time is never tagged.
#pragma once

#include "RObject.h"

#include <cstdint>

class RTime : public RObject {
 public:
  // Values of getBitMask.
  enum : unsigned char { kNone = 0, kUTCTime = 1, kGeneralizedTime = 2 };

  RTime();
  explicit RTime(const ByteString& der);

  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // From a time text, validated as its type demands (1 "asnUtcTime" or
  // "asnGeneralTime" when refused, nothing changed), or from an instant.
  int setUTCTime(const ByteString& text);
  int setUTCTime(int64_t seconds);
  int setGeneralizedTime(const ByteString& text);
  int setGeneralizedTime(int64_t seconds);

  // The held instant as UTCTime or GeneralizedTime text, whatever form was
  // chosen; 1 when the form cannot show the instant (UTCTime holds the
  // years 1950 to 2049).
  ByteString& getUTCTime();
  ByteString& getGeneralizedTime();
  int64_t getTime() const { return m_time; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  // The text setters and getters of the two forms, through the form's type
  // (ASN1UTCTime or ASN1GeneralizedTime).
  template <class T>
  int setText(const char* method, const char* label, unsigned char choice, const ByteString& text);
  // The held instant written by a form's type: its text, or its whole
  // element; a failure is `code` under the label.
  template <class T>
  ByteString& written(const char* method, const char* label, int code, bool element);

  unsigned char m_ucBitMask;
  int64_t m_time;
};
