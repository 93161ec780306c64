// TSTInfo ::= SEQUENCE {
//   version        INTEGER { v1(1) },
//   policy         TSAPolicyId,
//   messageImprint MessageImprint,
//   serialNumber   INTEGER,
//   genTime        GeneralizedTime,
//   accuracy       Accuracy OPTIONAL,
//   ordering       BOOLEAN DEFAULT FALSE,
//   nonce          INTEGER OPTIONAL,
//   tsa            [0] GeneralName OPTIONAL,
//   extensions     [1] IMPLICIT Extensions OPTIONAL }
// The contents of a time-stamp token. genTime is held as a 64-bit time
// value beside its text, and written in whole seconds; its fraction is kept
// beside it. The tsa, a tagged CHOICE, is [0] EXPLICIT.
#pragma once

#include "ASN1Boolean.h"
#include "ASN1GeneralizedTime.h"
#include "ASN1Integer.h"
#include "ASN1ObjectIdentifier.h"
#include "RAccuracy.h"
#include "RExtensions.h"
#include "RGeneralName.h"
#include "RMessageImprint.h"
#include "RObject.h"

#include <cstdint>

class RTSTInfo : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kAccuracy = 0x01, kOrdering = 0x02, kNonce = 0x04, kTsa = 0x08, kExtensions = 0x10 };

  RTSTInfo();
  R_RECORD_INTERFACE(RTSTInfo);

  // Only 1: anything else is 1 "version"; 2 "m_version" when the integer refuses it.
  int setVersion(int version);
  // The identifier's text; 1 "m_policy" when it is none.
  int setPolicy(const ByteString& oid);
  // Copied through DER: 1 "data", 2 the member's label.
  int setMessageImprint(RMessageImprint& imprint);
  // Unsigned big-endian magnitudes; 1 under the member's label when refused.
  int setSerialNumber(const ByteString& serial);
  int setNonce(const ByteString& nonce);
  // Seconds since 1970 (UTC), written in whole seconds; the fraction is kept
  // beside it. 1 "m_genTime" outside the years 1 to 9999.
  int setGenTime(int64_t seconds, int fraction);
  int setAccuracy(RAccuracy& accuracy);
  // TRUE or FALSE, marked present either way.
  int setOrdering(bool ordering);
  int setTsa(RGeneralName& tsa);
  int setExtensions(RExtensions& extensions);

  int getVersion();
  // The policy as blank-separated text; 1 "m_policy" when it is none.
  ByteString& getPolicy();
  RMessageImprint& getMessageImprint() { return m_messageImprint; }
  // The magnitude without a sign octet into `serial`, 0; a negative serial
  // number is 1 "m_serialNumber" and leaves `serial` as it was.
  int getSerialNumber(ByteString& serial);
  int64_t getGenTime() const { return m_genTime.getGMTTime(); }
  int getGenTimeFraction() const { return m_genTime.getFraction(); }
  // The genTime text as it was read, so a reader sees the fraction's digits
  // as written (".05" and ".5" differ there, not in the fraction's value).
  ByteString& getGenTimeText() { return m_genTime.getValue(); }
  RAccuracy& getAccuracy() { return m_accuracy; }
  // True only when the value's octet is 0xFF.
  bool getOrdering();
  // The nonce's magnitude without a sign octet; a negative nonce is not reported.
  ByteString& getNonce();
  RGeneralName& getTsa() { return m_tsa; }
  RExtensions& getExtensions() { return m_extensions; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  ASN1ObjectIdentifier m_policy;
  RMessageImprint m_messageImprint;
  ASN1Integer m_serialNumber;
  ASN1GeneralizedTime m_genTime;
  RAccuracy m_accuracy;
  ASN1Boolean m_ordering;
  ASN1Integer m_nonce;
  RGeneralName m_tsa;
  RExtensions m_extensions;
};
