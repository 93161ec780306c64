// A failed decode leaves the record as it was before the call, for every
// kind of record the toolkit runs: a SEQUENCE, a list, a CHOICE of members,
// a CHOICE that holds encodings and a decoder written by hand. Each case decodes a good input, then a
// bad one that gets far enough to have changed members, the choice or the
// list before it fails; the record must encode as after the good one.
#include "RDistributionPointName.h"
#include "RGeneralNames.h"
#include "RTBSCertificate.h"
#include "RTime.h"
#include "RValidity.h"
#include "RX520name.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::hex;
using rectest::seq;

TEST(RecordRollback, FailedDecodeLeavesEveryKindOfRecordAsItWas) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<RObject>()> make;
    std::string good;
    std::string bad;
    const char* traceStart;
  };
  const Case cases[] = {
      // notBefore is read (a new instant) before notAfter fails.
      {"SEQUENCE", [] { return std::make_unique<RValidity>(); }, rectest::sample::kValidity,
       seq(rectest::sample::kTime2 + "0500"), "RValidity::fromASN1Object-m_notAfter("},
      // The first element splits off before the second runs past the end.
      {"list", [] { return std::make_unique<RGeneralNames>(); }, seq("820162"), "3005820161820a",
       "RGeneralNames::fromASN1Object-m_SEQ(1)"},
      // The full name is chosen before its member refuses the bytes.
      {"CHOICE of members", [] { return std::make_unique<RDistributionPointName>(); },
       "a10a30080603550403130161", "a0028005", "RDistributionPointName::fromASN1Object-m_fullName(3)"},
      // A tag of no alternative once cleared the choice.
      {"CHOICE of held encodings", [] { return std::make_unique<RX520name>(); }, "130161", "160161",
       "RX520name::fromASN1Object-asnObj(2)"},
      // A decoder written by hand, refusing the text after reading the element.
      {"hand-written decoder", [] { return std::make_unique<RTime>(); }, rectest::sample::kTime1, "1703313233",
       "RTime::fromASN1Object-asnUtcTime(2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RObject> r = c.make();
    ASSERT_EQ(r->fromASN1Object(bs(c.good)), 0) << chain(r->getErrorMessage());
    const std::string before = hex(r->toASN1Object());
    ASSERT_EQ(r->getError(), 0);
    EXPECT_EQ(before, c.good);

    EXPECT_NE(r->fromASN1Object(bs(c.bad)), 0);
    // The trace tells why; the error code stays as the last encoding left it.
    EXPECT_EQ(chain(r->getErrorMessage()).rfind(c.traceStart, 0), 0u) << chain(r->getErrorMessage());
    EXPECT_EQ(r->getError(), 0);
    EXPECT_EQ(hex(r->toASN1Object()), before);
    EXPECT_EQ(r->getError(), 0) << chain(r->getErrorMessage());
  }
}

// The rule also holds for a record that was tagged by its container: the
// tagging a failed decode read is not taken over.
TEST(RecordRollback, FailedDecodeKeepsTheTagging) {
  RValidity v;
  ASSERT_EQ(v.fromASN1Object(bs(rectest::sample::kValidity)), 0);
  // Inside an EXPLICIT [1]: the tag is read before notAfter fails.
  EXPECT_NE(v.fromASN1Object(bs(rectest::element("a1", seq(rectest::sample::kTime2 + "0500")))), 0);
  EXPECT_EQ(v.getTaggedType(), ASN1_UNTAGGED);
  EXPECT_EQ(hex(v.toASN1Object()), rectest::sample::kValidity);
}

// A decode starts from a fresh record whatever the record held: an
// OPTIONAL member the new input lacks is empty afterwards, not the one an
// earlier input gave.
TEST(RecordRollback, ASecondDecodeKeepsNothingOfTheFirst) {
  using namespace rectest::sample;
  const std::string basicConstraints = "300c0603551d13040530030101ff";
  const std::string body = kSerial + kAlg + kName + kValidity + kName + kSpki;
  const std::string withExtensions = seq("a003020102" + body + rectest::element("a3", seq(basicConstraints)));
  const std::string without = seq("a003020102" + body);
  RTBSCertificate tbs;
  ASSERT_EQ(tbs.fromASN1Object(bs(withExtensions)), 0) << chain(tbs.getErrorMessage());
  ASSERT_EQ(tbs.getExtensions().getCount(), 1);
  ASSERT_EQ(tbs.fromASN1Object(bs(without)), 0) << chain(tbs.getErrorMessage());
  EXPECT_EQ(tbs.getBitMask() & RTBSCertificate::kExtensions, 0);
  EXPECT_EQ(tbs.getExtensions().getCount(), 0);
  EXPECT_EQ(hex(tbs.toASN1Object()), without);
}

}  // namespace
