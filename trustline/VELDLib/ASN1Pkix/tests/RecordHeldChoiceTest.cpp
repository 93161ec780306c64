// The choices that hold their alternative's encoding and pick it by more
// than the universal tag, run by the one choice runner: each row reaches one
// decoding site (or a success) of one record. The sites: reading the
// element 1; a checked alternative's sites in table order; the unknown tag
// after them.
#include "RCertificateChoices.h"
#include "RKeyAgreeRecipientIdentifier.h"
#include "ROriginatorIdentifierOrKey.h"
#include "RRecipientIdentifier.h"
#include "RRecipientInfo.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::hex;

struct Outcome {
  int code;
  int choice;
  std::string held;   // the encoding the record holds after a success
  std::string trace;  // the whole trace (failures)
};

template <class R>
Outcome decodeAs(const std::string& input) {
  R r;
  const int code = r.fromASN1Object(bs(input));
  return {code, r.getBitMask(), code == 0 ? hex(r.toASN1Object()) : "", chain(r.getErrorMessage())};
}

TEST(RecordHeldChoice, EachSiteAndAlternative) {
  struct Case {
    const char* name;
    std::function<Outcome(const std::string&)> decode;
    const char* input;
    int code;
    int choice;
    const char* traceStart;  // for a failure
  };
  const auto certChoices = decodeAs<RCertificateChoices>;
  const auto recipientId = decodeAs<RRecipientIdentifier>;
  const auto agreeId = decodeAs<RKeyAgreeRecipientIdentifier>;
  const auto originator = decodeAs<ROriginatorIdentifierOrKey>;
  const auto recipientInfo = decodeAs<RRecipientInfo>;
  const Case cases[] = {
      // Any untagged element is a certificate; [0] and [1] the others.
      {"certificate choice: not an element", certChoices, "ff", 1, 0, "RCertificateChoices::fromASN1Object-asnObj(1),"},
      {"certificate choice: any untagged type", certChoices, "020101", 0, 0x01, ""},
      {"certificate choice: [0]", certChoices, "a000", 0, 0x02, ""},
      {"certificate choice: [1]", certChoices, "a100", 0, 0x04, ""},
      {"certificate choice: [2]", certChoices, "a200", 2, 0, "RCertificateChoices::fromASN1Object-asnObj(2),Unknown component type."},
      {"certificate choice: APPLICATION 0", certChoices, "6000", 2, 0, "RCertificateChoices::fromASN1Object-asnObj(2),"},
      // The issuer and serial number is checked (2); the key identifier is
      // any IMPLICIT tag; an EXPLICIT one is unknown (3).
      {"recipient id: bad issuer and serial", recipientId, "020101", 2, 0,
       "RRecipientIdentifier::fromASN1Object-issuerAndSerialNumber(2),RIssuerAndSerialNumber::"},
      {"recipient id: issuer and serial", recipientId, "30053000020101", 0, 0x01, ""},
      {"recipient id: [0] key identifier", recipientId, "8001aa", 0, 0x02, ""},
      {"recipient id: APPLICATION 0 key identifier", recipientId, "4001aa", 0, 0x02, ""},
      {"recipient id: EXPLICIT tag", recipientId, "a000", 3, 0, "RRecipientIdentifier::fromASN1Object-asnObj(3),Unknown component is chosen."},
      // Each alternative read (2, 4) and written again (3, 5); unknown 6.
      {"agreement id: bad issuer and serial", agreeId, "3000", 2, 0,
       "RKeyAgreeRecipientIdentifier::fromASN1Object-issuerAndSerialNum(2),RIssuerAndSerialNumber::"},
      {"agreement id: issuer and serial", agreeId, "30053000020101", 0, 0x01, ""},
      {"agreement id: key identifier", agreeId, "a006040401020304", 0, 0x02, ""},
      {"agreement id: empty key identifier", agreeId, "a000", 4, 0,
       "RKeyAgreeRecipientIdentifier::fromASN1Object-recipientKeyId(4),RRecipientKeyIdentifier::"},
      {"agreement id: primitive [0]", agreeId, "8001aa", 4, 0, "RKeyAgreeRecipientIdentifier::fromASN1Object-recipientKeyId(4),"},
      {"agreement id: [1]", agreeId, "a100", 6, 0, "RKeyAgreeRecipientIdentifier::fromASN1Object-asnObj(6),Any component does not chosen."},
      {"agreement id: APPLICATION 0", agreeId, "6000", 6, 0, "RKeyAgreeRecipientIdentifier::fromASN1Object-asnObj(6),"},
      // Every alternative checked (2, 3, 4); unknown 5.
      {"originator: bad issuer and serial", originator, "3000", 2, 0,
       "ROriginatorIdentifierOrKey::fromASN1Object-issuerAndSerialNumber(2),RIssuerAndSerialNumber::"},
      {"originator: bad key identifier", originator, "a0023000", 3, 0,
       "ROriginatorIdentifierOrKey::fromASN1Object-asnSubKeyId(3),ASN1OctetString::"},
      {"originator: key identifier", originator, "a003040100", 0, 0x02, ""},
      {"originator: bad key", originator, "a1023000", 4, 0, "ROriginatorIdentifierOrKey::fromASN1Object-originatorKey(4),ROriginatorPublicKey::"},
      {"originator: [2]", originator, "a200", 5, 0, "ROriginatorIdentifierOrKey::fromASN1Object-asnObj(5),Any component is not chosen."},
      {"originator: primitive [5]", originator, "8501aa", 5, 0, "ROriginatorIdentifierOrKey::fromASN1Object-asnObj(5),"},
      // Key transport 2, agreement [1] 3, KEK [2] 4; unknown 5.
      {"recipient info: bad key transport", recipientInfo, "3000", 2, 0,
       "RRecipientInfo::fromASN1Object-keyTransRecipientInfo(2),RKeyTransRecipientInfo::"},
      {"recipient info: bad agreement", recipientInfo, "a100", 3, 0,
       "RRecipientInfo::fromASN1Object-keyAgreeRecipientInfo(3),RKeyAgreeRecipientInfo::"},
      {"recipient info: bad KEK", recipientInfo, "a200", 4, 0, "RRecipientInfo::fromASN1Object-kEKRecipientInfo(4),RKEKRecipientInfo::"},
      {"recipient info: [0]", recipientInfo, "a000", 5, 0, "RRecipientInfo::fromASN1Object-asnObj(5),Unknown component is chosen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = c.decode(c.input);
    EXPECT_EQ(out.code, c.code) << out.trace;
    EXPECT_EQ(out.choice, c.choice);
    if (c.code == 0) {
      EXPECT_EQ(out.held, c.input);
    } else {
      EXPECT_EQ(out.trace.rfind(c.traceStart, 0), 0u) << out.trace;
    }
  }
}

}  // namespace
