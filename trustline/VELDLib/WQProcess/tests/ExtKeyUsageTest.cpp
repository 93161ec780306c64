// Key purposes as names and the test for one purpose, over values made by
// the openssl command line and small hand-made ones.
#include "PExtKeyUsageUtil.h"
#include "RExtKeyUsageSyntax.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::hex;
using rectest::nameFixture;
using rectest::text;

const char kServerAuth[] = "06082b06010505070301";
const char kClientAuth[] = "06082b06010505070302";
const char kTimeStamping[] = "06082b06010505070308";
const char kAnyPurpose[] = "0604551d2500";

std::string list(const std::string& content) { return rectest::seq(content); }

TEST(ExtKeyUsage, NamesOfAnOpensslValue) {
  const ByteString value = nameFixture("ext/key_usage/2.5.29.37.der");
  PExtKeyUsageUtil util;
  // The leftover text shows that a successful parse replaces what the output held rather than
  // appending to it.
  ByteString names("stale");
  ASSERT_EQ(util.parseExtKeyUsage(value, names), 0);
  // Names are joined by CRLF with no trailing separator. A purpose with no known name comes out as
  // its numbers separated by spaces.
  EXPECT_EQ(text(names),
            "id-kp-serverAuth\r\nid-kp-clientAuth\r\nid-kp-codeSigning\r\nid-kp-emailProtection\r\n"
            "id-kp-ipsecEndSystem\r\nid-kp-ipsecTunnel\r\nid-kp-ipsecUser\r\nid-kp-timeStamping\r\n"
            "id-kp-OCSPSigning\r\nid-kisa-HSM\r\n2 5 29 37 0");
}

TEST(ExtKeyUsage, NamesAndTests) {
  // The cases drive both overloads. Code 0 is success, code 1 leaves the names output untouched,
  // and code 2 is a broken entry inside an otherwise valid list.
  struct Case {
    const char* what;
    std::string value;
    int code;
    const char* names;  // when code is 0
    int found;          // for the time-stamping purpose, -1 when untouched
  };
  const Case cases[] = {
      {"two names", list(std::string(kServerAuth) + kClientAuth), 0,
       "id-kp-serverAuth\r\nid-kp-clientAuth", 0},
      {"a purpose without a name", list(kAnyPurpose), 0, "2 5 29 37 0", 0},
      {"a repeated purpose", list(std::string(kServerAuth) + kServerAuth), 0,
       "id-kp-serverAuth\r\nid-kp-serverAuth", 0},
      {"time stamping after others", list(std::string(kServerAuth) + kTimeStamping), 0,
       "id-kp-serverAuth\r\nid-kp-timeStamping", 1},
      {"empty list", list(""), 0, "", 0},
      {"no value", "", 1, "", -1},
      {"not a list", kServerAuth, 1, "", -1},
      {"a purpose that is no identifier", list("020101"), 2, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PExtKeyUsageUtil util;
    // The preset text lets code-1 cases prove the output was never written.
    ByteString names("untouched");
    EXPECT_EQ(util.parseExtKeyUsage(bs(c.value), names), c.code);
    if (c.code == 0) {
      EXPECT_EQ(text(names), c.names);
    }
    if (c.code == 1) {
      EXPECT_EQ(text(names), "untouched");
    }
    // Starting at -1 shows whether the matching overload wrote found at all. Code-1 cases expect
    // it to stay -1.
    int found = -1;
    EXPECT_EQ(util.parseExtKeyUsage(bs(c.value), "1 3 6 1 5 5 7 3 8", found), c.code);
    // Found is left unchecked on code 2, since the cases give no value for it then.
    if (c.code != 2) {
      EXPECT_EQ(found, c.found);
    }
  }
}

// The walk stops at the match: a broken entry after it is never read.
TEST(ExtKeyUsage, TestStopsAtTheMatch) {
  PExtKeyUsageUtil util;
  int found = -1;
  // This returns 0 and found 1 even though the second entry would fail with code 2 if it were
  // read.
  EXPECT_EQ(util.parseExtKeyUsage(bs(list(std::string(kTimeStamping) + "020101")), "1 3 6 1 5 5 7 3 8", found), 0);
  EXPECT_EQ(found, 1);
  // Dotted text is not the library's form of an identifier.
  EXPECT_EQ(util.parseExtKeyUsage(bs(list(kTimeStamping)), "1.3.6.1.5.5.7.3.8", found), 0);
  EXPECT_EQ(found, 0);
}

TEST(ExtKeyUsage, FailureTracesNameTheRecord) {
  PExtKeyUsageUtil util;
  ByteString names;
  ASSERT_EQ(util.parseExtKeyUsage(bs(list("020101")), names), 2);
  // rfind with start 0 is a prefix test. The trace begins with the outer method and then the
  // record, each naming its field and code.
  EXPECT_EQ(chain(util.getErrorMessage()).rfind(
                "PExtKeyUsageUtil::parseExtKeyUsage-extKeyUsage(2),RExtKeyUsageSyntax::get-asnKeyPurposeId(2),", 0),
            0u)
      << chain(util.getErrorMessage());
}

TEST(ExtKeyUsage, RecordBuildsWhatOpensslWrites) {
  RExtKeyUsageSyntax purposes;
  // The second identifier uses spaces, so add accepts both forms. The encoding still equals the
  // openssl fixture.
  for (const char* oid : {"1.3.6.1.5.5.7.3.1", "1 3 6 1 5 5 7 3 2", "1.3.6.1.5.5.7.3.3", "1.3.6.1.5.5.7.3.4",
                          "1.3.6.1.5.5.7.3.5", "1.3.6.1.5.5.7.3.6", "1.3.6.1.5.5.7.3.7", "1.3.6.1.5.5.7.3.8",
                          "1.3.6.1.5.5.7.3.9", "1.2.410.200004.10.1.2", "2.5.29.37.0"}) {
    ASSERT_EQ(purposes.add(oid), 0) << oid;
  }
  EXPECT_EQ(hex(purposes.toASN1Object()), hex(nameFixture("ext/key_usage/2.5.29.37.der")));
  EXPECT_EQ(purposes.getCount(), 11);
  // Get returns the space-separated form no matter how the value was added.
  EXPECT_EQ(text(purposes.get(7)), "1 3 6 1 5 5 7 3 8");
  EXPECT_EQ(purposes.getError(), 0);
  // An index past the end gives empty text and sets getError to 1. A rejected add leaves the count
  // at 11.
  EXPECT_EQ(text(purposes.get(11)), "");
  EXPECT_EQ(purposes.getError(), 1);
  EXPECT_EQ(purposes.add("not an identifier"), 1);
  EXPECT_EQ(purposes.getCount(), 11);

  RExtKeyUsageSyntax empty;
  // An empty record still encodes to a list with no entries, and that list parses back with a
  // count of 0.
  EXPECT_EQ(hex(empty.toASN1Object()), "3000");
  EXPECT_EQ(empty.fromASN1Object(bs("3000")), 0);
  EXPECT_EQ(empty.getCount(), 0);
}

}  // namespace
