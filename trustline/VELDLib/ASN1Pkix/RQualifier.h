// Qualifier ::= CHOICE { cPSuri IA5String, userNotice UserNotice }
// m_ucBitMask holds the choice: 1 the CPS pointer, 2 the user notice. The
// record is never tagged.
#pragma once

#include "ASN1IA5String.h"
#include "RUserNotice.h"

class RQualifier : public RObject {
 public:
  enum : unsigned char { kNone = 0, kCPSuri = 1, kUserNotice = 2 };

  RQualifier();
  explicit RQualifier(const ByteString& der);

  // 1 the CPS pointer, 2 the notice, 3 nothing chosen.
  ByteString& toASN1Object() override;
  // 1 "asnObj", 2 the CPS pointer, 3 the notice, 4 "ucTag" for another
  // type. A failed decode leaves the record as it was.
  int fromASN1Object(const ByteString& der) override;

  // The choice changes only on success: 1 "m_cPSuri" for a text outside
  // IA5; the notice is copied through DER (1 "data", 2 "m_userNotice").
  int setCPSuri(const ByteString& uri);
  int setUserNotice(RUserNotice& notice);

  ByteString& getCPSuri();
  RUserNotice& getUserNotice() { return m_userNotice; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::ChoiceLayout& choices();
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1IA5String m_cPSuri;
  RUserNotice m_userNotice;
};
