// RecipientInfo ::= CHOICE {
//   ktri  KeyTransRecipientInfo,
//   kari  [1] KeyAgreeRecipientInfo,
//   kekri [2] KEKRecipientInfo }
// The chosen alternative is held as its encoding. kari and kekri are
// written [1] / [2] EXPLICIT around their SEQUENCE and read only so, as the
// envelopes this library has stored carry them; password and other
// recipients are not known.
#pragma once

#include "RKEKRecipientInfo.h"
#include "RKeyAgreeRecipientInfo.h"
#include "RKeyTransRecipientInfo.h"
#include "RObject.h"

class RRecipientInfo : public RObject {
 public:
  // Values of getBitMask: the number of the chosen alternative.
  enum : unsigned char { kKeyTrans = 1, kKeyAgree = 2, kKEK = 3 };

  RRecipientInfo();
  R_RECORD_INTERFACE(RRecipientInfo);

  // Holds its encoding; 1 when it does not encode.
  int setKeyTransRecipientInfo(RKeyTransRecipientInfo& info);
  // Through DER into a fresh record under [1] / [2] EXPLICIT: 1 "data", 2
  // and 3 under the alternative's label.
  int setKeyAgreeRecipientInfo(RKeyAgreeRecipientInfo& info);
  int setKEKRecipientInfo(RKEKRecipientInfo& info);

  // The held encoding, whichever alternative is chosen.
  ByteString& getKeyTransRecipientInfo() { return m_bsEncoded; }
  ByteString& getKeyAgreeRecipientInfo() { return m_bsEncoded; }
  ByteString& getKEKRecipientInfo() { return m_bsEncoded; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::ChoiceLayout& choices();

  unsigned char m_ucBitMask;
  ByteString m_bsEncoded;
};
