// The time-stamp records: the answers and tokens of a small TSA run by the
// openssl command line (granted with accuracy, ordering, nonce, TSA name and
// a time with a fraction; granted plain; rejected with badAlg) are decoded,
// compared with what pyasn1 reads (record_oracle.py --pfx-tsp) and with
// `openssl ts -reply -text`, written again byte for byte and rebuilt through
// the setters; malformed input gives each record's codes and texts; and the
// failInfo bit mapping, the free texts' conversions, the status refusal and
// the other edges.
#include "RTSTInfo.h"
#include "RTimeStampResp.h"

#include "OracleItems.h"
#include "RecordMalformedCase.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using rectest::blankOid;
using rectest::bs;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::MalformedCase;
using rectest::maker;
using rectest::roundTrip;
using rectest::seq;
using rectest::text;

// INTEGER 1: the version in kTstHead and, in the malformed cases, the component put where a
// different type belongs.
const std::string kInt = "020101";
const std::string kPolicy = "06032a0304";
// A SEQUENCE of an algorithm SEQUENCE and an OCTET STRING of 0x14 = 20 octets (40 hex digits of
// '1'). Its content is 11 + 2 + 20 = 33 = 0x21 octets, so its header "3021" is four hex digits,
// which "imprint three" strips with substr(4).
const std::string kImprint = seq("300906052b0e03021a0500" "0414" + std::string(40, '1'));
// Serial 255 with a leading 00 octet so the INTEGER stays positive; the setter test gives "ff" to
// setSerialNumber, expects these same bytes, and getSerialNumber hands back "ff".
const std::string kSerial = "020200ff";
const std::string kGenTime = "180f32303236303130323033303430355a";  // 20260102030405Z
// The same moment as kGenTime but as a UTCTime, which the genTime slot refuses with code 17.
const std::string kUtcTime = "170d3236303130323033303430355a";
// The five required TSTInfo components in their order: version, policy, messageImprint,
// serialNumber, genTime.
const std::string kTstHead = kInt + kPolicy + kImprint + kSerial + kGenTime;
// seconds 1 and an EXPLICIT [0] millis of 5, the form RAccuracy's setter writes (see the setter
// test).
const std::string kAccuracy = seq("020101" "a003020105");
const std::string kTsa = element("a0", "8207" "7473612e6f7267");  // [0] { dNSName "tsa.org" }
// [1] around a SEQUENCE of one extension whose value is an OCTET STRING holding an empty SEQUENCE;
// the decode counts one extension.
const std::string kExtensions = element("a1", seq("0603550420" "0402" "3000"));

// Static so the oracle runs once per test process; when it fails, oracleItems has already recorded
// a failure and returns an empty list, so the count checks below fail too.
const std::vector<rectest::OracleItem>& tspFixtures() {
  static const std::vector<rectest::OracleItem> items =
      rectest::oracleItems("--pfx-tsp", "pfx_tsp");
  return items;
}

TEST(RecordTimeStamp, OpensslAnswersDecodeAsPyasn1AndOpensslReadThem) {
  int answers = 0;
  for (const rectest::OracleItem& item : tspFixtures()) {
    // Only the answers here; the tokens ("tst") are checked in the next test.
    if (item.kind != "tsr") continue;
    ++answers;
    SCOPED_TRACE(item.name);
    RTimeStampResp resp;
    roundTrip(resp, item.der, "TimeStampResp");
    RPKIStatusInfo& status = resp.getStatusInfo();
    EXPECT_EQ(status.getPKIStatus(), std::stoi(item.fact("status")));
    // An answer reported without a token must have no bit at all, so the whole mask is compared,
    // not one bit.
    EXPECT_EQ(resp.getBitMask(), item.fact("token") == "1" ? RTimeStampResp::kTimeStampToken : 0);
    const std::vector<std::string> texts = item.all("text");
    // ASSERT rather than EXPECT, so the loop below never asks for an index past the count.
    ASSERT_EQ(status.getPKIFreeText().getCount(), static_cast<int>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
      // Flag 0 gives each text in the form it is held; the oracle prints the texts in hex.
      EXPECT_EQ(hex(status.getPKIFreeText().get(static_cast<int>(i), 0)), texts[i]);
    }
    const std::string fail = item.fact("failinfo");
    // The oracle prints "-" for an absent failInfo; kFailInfo must be set exactly when it prints a
    // number.
    EXPECT_EQ((status.getBitMask() & RPKIStatusInfo::kFailInfo) != 0, fail != "-");
    if (fail != "-") {
      // The oracle prints the failInfo as a signed decimal int, so badAlg's top bit arrives as a
      // negative number that stoi reads.
      EXPECT_EQ(status.getPKIFailureInfo(), std::stoi(fail));
    }
    const std::string file = rectest::fixtures() + "/pfx_tsp/" + item.name;
    // openssl as a second reader of the same file; 2>&1 so its errors show in the failure message.
    const auto openssl = testing_support::RunCommand("openssl ts -reply -text -in " + testing_support::ShellQuote(file) + " 2>&1");
    // Status 0 must print as granted; any other status must print as rejected.
    EXPECT_NE(openssl.output.find(status.getPKIStatus() == 0 ? "Status: Granted." : "Status: Rejected."),
              std::string::npos)
        << openssl.output;
    if (item.name == "tsr_rejected.der") {
      // badAlg is BIT STRING bit 0, which the record places in the int's top bit.
      EXPECT_EQ(status.getPKIFailureInfo(), static_cast<int>(0x80000000u)) << "badAlg";
      EXPECT_NE(openssl.output.find("unrecognized or unsupported algorithm"), std::string::npos);
    }
  }
  // Three answers: granted with extras, granted plain, and rejected.
  EXPECT_EQ(answers, 3);
}

// Takes the fraction and its point out of the GeneralizedTime in `content`
// (hex) that has one, and tells how many octets they took. openssl writes as
// many digits as the fraction needs (".5", ".25", ".125"): the time is the
// GeneralizedTime with a point after its seconds.
void dropFraction(std::string& content, size_t& fractionOctets) {
  // Stays npos until a GeneralizedTime with a fraction is found; the outer loop stops at the first
  // length that matches.
  size_t at = std::string::npos;
  // Lengths 0x11 to 0x13: the 15 octets of YYYYMMDDHHMMSSZ plus the point and one to three digits.
  for (int length = 0x11; length <= 0x13 && at == std::string::npos; ++length) {
    char tag[5];
    std::snprintf(tag, sizeof tag, "18%02x", length);
    // Every occurrence of the tag and length is tried, since the same two octets can also appear
    // inside other content.
    for (size_t from = content.find(tag); from != std::string::npos; from = content.find(tag, from + 2)) {
      // An odd offset would straddle two octets. The octet after the tag, length and 14 digits (4
      // + 28 hex digits) must be the point (2e), and the last octet Z (5a); for length 0x11 that
      // last octet starts 36 hex digits after the tag.
      if (from % 2 == 0 && content.compare(from + 4 + 28, 2, "2e") == 0 &&
          content.compare(from + 4 + 2 * static_cast<size_t>(length) - 2, 2, "5a") == 0) {
        at = from;
        // The point and its digits: ".5" gives 0x11 - 15 = 2 octets, ".125" gives 4.
        fractionOctets = static_cast<size_t>(length) - 15;
        break;
      }
    }
  }
  // A fatal failure in a void helper only returns from it; the caller wraps the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  ASSERT_NE(at, std::string::npos) << "no GeneralizedTime with a fraction in " << content;
  // Length 0x0f: the fifteen octets of the whole-second time.
  content.replace(at, 4, "180f");
  // Removes the point and digits that follow the seconds, two hex digits per octet.
  content.erase(at + 4 + 28, 2 * fractionOctets);
}

TEST(RecordTimeStamp, OpensslTokensDecodeAndRebuildInWholeSeconds) {
  int tokens = 0;
  for (const rectest::OracleItem& item : tspFixtures()) {
    if (item.kind != "tst") continue;
    ++tokens;
    SCOPED_TRACE(item.name);
    RTSTInfo info;
    roundTrip(info, item.der, "TSTInfo");
    EXPECT_EQ(info.getVersion(), std::stoi(item.fact("version")));
    // The library holds the policy as blank-separated text, while the oracle prints it dotted.
    EXPECT_EQ(text(info.getPolicy()), blankOid(item.fact("policy")));
    EXPECT_EQ(text(info.getMessageImprint().getHashAlgorithm()), blankOid(item.fact("hashalg")));
    EXPECT_EQ(hex(info.getMessageImprint().getHashedMessage()), item.fact("hashed"));
    ByteString serial;
    // For a positive serial the getter fills its argument and returns 0; the negative case is in
    // the setter test.
    ASSERT_EQ(info.getSerialNumber(serial), 0);
    EXPECT_EQ(hex(serial), item.fact("serial"));
    EXPECT_EQ(info.getGenTime(), std::stoll(item.fact("gentime")));
    EXPECT_EQ(info.getGenTimeFraction(), std::stoi(item.fact("fraction")));
    // The mask expected from the oracle's facts, built member by member and compared with
    // getBitMask at the end.
    unsigned char bits = 0;
    const std::string accuracy = item.fact("accuracy");
    if (accuracy != "-") {
      bits |= RTSTInfo::kAccuracy;
      EXPECT_EQ(accuracy, std::to_string(info.getAccuracy().getSeconds()) + " " +
                              std::to_string(info.getAccuracy().getMillis()) + " " +
                              std::to_string(info.getAccuracy().getMicros()));
    }
    EXPECT_EQ(info.getOrdering(), item.fact("ordering") == "1");
    // openssl writes ordering only when it is TRUE.
    if (info.getOrdering()) bits |= RTSTInfo::kOrdering;
    if (item.fact("nonce") != "-") {
      bits |= RTSTInfo::kNonce;
      EXPECT_EQ(hex(info.getNonce()), item.fact("nonce"));
    }
    if (item.fact("tsa") != "-") {
      bits |= RTSTInfo::kTsa;
      // The oracle prints the whole [0] element, so the GeneralName's own DER is wrapped in a0
      // again to compare.
      EXPECT_EQ(element("a0", hex(info.getTsa().toASN1Object())), item.fact("tsa"));
    }
    EXPECT_EQ(info.getBitMask(), bits);

    // Rebuilt through the setters: the same bytes but genTime in whole seconds.
    RTSTInfo built;
    // 1 is the only version setVersion accepts.
    ASSERT_EQ(built.setVersion(1), 0);
    ASSERT_EQ(built.setPolicy(info.getPolicy()), 0);
    ASSERT_EQ(built.setMessageImprint(info.getMessageImprint()), 0);
    ASSERT_EQ(built.setSerialNumber(serial), 0);
    ASSERT_EQ(built.setGenTime(info.getGenTime(), info.getGenTimeFraction()), 0);
    // The fraction is kept but not written out: the re-decode below reads 0.
    EXPECT_EQ(built.getGenTimeFraction(), info.getGenTimeFraction()) << "the fraction is kept beside the time";
    if (bits & RTSTInfo::kAccuracy) {
      ASSERT_EQ(built.setAccuracy(info.getAccuracy()), 0);
    }
    if (bits & RTSTInfo::kOrdering) {
      ASSERT_EQ(built.setOrdering(true), 0);
    }
    if (bits & RTSTInfo::kNonce) {
      ASSERT_EQ(built.setNonce(info.getNonce()), 0);
    }
    if (bits & RTSTInfo::kTsa) {
      ASSERT_EQ(built.setTsa(info.getTsa()), 0);
    }
    const std::string rebuilt = hex(built.toASN1Object());
    RTSTInfo again(bs(rebuilt));
    // chain drops the "[file:line]" parts so the message on failure stays comparable.
    ASSERT_EQ(again.getError(), 0) << chain(again.getErrorMessage());
    EXPECT_EQ(again.getGenTime(), info.getGenTime());
    EXPECT_EQ(again.getGenTimeFraction(), 0);
    // Strips the outer SEQUENCE header: a first length digit of 8 marks the long form, taken here
    // as 30 81 nn (six hex digits), otherwise 30 nn (four).
    std::string whole = item.der.substr(item.der[2] == '8' ? 6 : 4);  // the content
    size_t fractionOctets = 0;  // the point and the digits openssl wrote
    if (info.getGenTimeFraction() != 0) {
      ASSERT_NO_FATAL_FAILURE(dropFraction(whole, fractionOctets));
    }
    // The rebuilt token is shorter exactly by the point and the fraction digits.
    EXPECT_EQ(rebuilt.size(), item.der.size() - 2 * fractionOctets);
    // seq recomputes the outer length for the shortened content.
    whole = seq(whole);
    EXPECT_EQ(rebuilt, whole);
  }
  // Two tokens, one inside each granted answer.
  EXPECT_EQ(tokens, 2);
}

TEST(RecordTimeStamp, FailInfoBitsMapToTheIntFromItsTop) {
  // Each expected BIT STRING is in DER form: trailing zero octets dropped and the unused bits
  // counted in the first content octet. E.g. "03020520" holds one octet 0x20 with 5 unused bits,
  // so bit 2 is set, which maps to 0x20000000; "03050600000040" needs four octets with 6 unused
  // for 0x00000040.
  const struct {
    const char* name;
    uint32_t value;
    std::string written;
  } cases[] = {
      {"badAlg", 0x80000000u, "03020780"},
      {"badRequest", 0x20000000u, "03020520"},
      {"badDataFormat", 0x04000000u, "03020204"},
      {"systemFailure", 0x00000040u, "03050600000040"},
      {"none", 0, "030100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RPKIStatusInfo info;
    // Status 2, matching the "020102" that each expected encoding starts with.
    ASSERT_EQ(info.setPKIStatus(2), 0);
    ASSERT_EQ(info.setPKIFailureInfo(static_cast<int>(c.value)), 0);
    // The bit is set even in the "none" case: a failInfo of 0 is written as the empty BIT STRING
    // 030100.
    EXPECT_EQ(info.getBitMask(), RPKIStatusInfo::kFailInfo);
    EXPECT_EQ(hex(info.toASN1Object()), seq("020102" + c.written));
    RPKIStatusInfo back(bs(seq("020102" + c.written)));
    ASSERT_EQ(back.getError(), 0);
    EXPECT_EQ(static_cast<uint32_t>(back.getPKIFailureInfo()), c.value);
  }
  // Never past the value: more than four octets give the first four.
  RPKIStatusInfo longer(bs(seq("020102" "0307" "00" "010203040506")));
  ASSERT_EQ(longer.getError(), 0);
  EXPECT_EQ(static_cast<uint32_t>(longer.getPKIFailureInfo()), 0x01020304u);
}

TEST(RecordTimeStamp, StatusIsRequiredAndTheRestTakenByType) {
  // A list of one UTF8String; with a failInfo it gives bits 0x01 and 0x02 together, and a failInfo
  // alone gives 0x02.
  const std::string texts = seq("0c0161");
  const struct {
    const char* name;
    std::string input;
    int status;
    unsigned char bits;
    int code;  // not 0: the decode refuses the input so
    std::string refusal;
  } shapes[] = {
      {"status only", seq("020102"), 2, 0x00, 0, ""},
      {"texts and failInfo", seq("020102" + texts + "03020780"), 2, 0x03, 0, ""},
      {"failInfo only", seq("020102" "03020780"), 2, 0x02, 0, ""},
      // A component no member takes is refused, never passed over.
      {"an OCTET STRING after", seq("020100" "0400"), 0, 0x00, 10,
       "RPKIStatusInfo::fromASN1Object-asnSeq(10),failInfo component is not ASN1_TAG_BITSTRING."},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.name);
    RPKIStatusInfo info(bs(s.input));
    ASSERT_EQ(info.getError(), s.code) << chain(info.getErrorMessage());
    if (s.code != 0) {
      EXPECT_EQ(chain(info.getErrorMessage()), s.refusal);
      continue;
    }
    EXPECT_EQ(info.getPKIStatus(), s.status);
    EXPECT_EQ(info.getBitMask(), s.bits);
  }
  // A status an int cannot hold reads as 0 with error 1, never as granted
  // without a word.
  RPKIStatusInfo huge(bs(seq("02050100000000")));
  ASSERT_EQ(huge.getError(), 0);
  EXPECT_EQ(huge.getPKIStatus(), 0);
  EXPECT_EQ(huge.getError(), 1);
  // A one-octet ff is -1 and comes back as that negative status.
  EXPECT_EQ(RPKIStatusInfo(bs(seq("0201ff"))).getPKIStatus(), -1);
  // A status that a malformed answer leaves out never reads as granted.
  RPKIStatusInfo held;
  ASSERT_EQ(held.setPKIStatus(2), 0);
  // The BIT STRING sits where the status INTEGER is required.
  EXPECT_EQ(held.fromASN1Object(bs(seq("03020780"))), 9);
  EXPECT_EQ(chain(held.getErrorMessage()),
            "RPKIStatusInfo::fromASN1Object-asnSeq(9),status component is not ASN1_TAG_INTEGER.");
  EXPECT_EQ(held.getPKIStatus(), 2) << "a failed decode leaves the record as it was";
  RTimeStampResp resp(bs(seq(seq("03020780"))));
  // The status record's refusal surfaces from the answer as code 4.
  EXPECT_EQ(resp.getError(), 4);
  // The token only as a SEQUENCE: anything else in its place is refused.
  RTimeStampResp octets(bs(seq(seq("020100") + "0400")));
  EXPECT_EQ(octets.getError(), 8);
  EXPECT_EQ(chain(octets.getErrorMessage()),
            "RTimeStampResp::fromASN1Object-asnSeq(8),timeStampToken component is not ASN1_TAG_SEQUENCE.");
}

TEST(RecordTimeStamp, MalformedInputGivesCodesAndTexts) {
  // TSTInfo's codes step by 3 per required slot (version 5, policy 8, imprint 11, serial 14,
  // genTime 17), so each case shows which slot refused. "imprint three" is kImprint's content plus
  // an OCTET STRING, three components where two are required.
  const MalformedCase cases[] = {
      {"resp empty", maker<RTimeStampResp>(), "3000", 2,
       "RTimeStampResp::fromASN1Object-count(2),At least 1 components are required.", true},
      {"resp status", maker<RTimeStampResp>(), seq(kInt), 5,
       "RTimeStampResp::fromASN1Object-asnSeq(5),status component is not ASN1_TAG_SEQUENCE.", true},
      {"resp token unreadable", maker<RTimeStampResp>(), seq(seq(kInt) + seq(kInt)), 7,
       "RTimeStampResp::fromASN1Object-m_timeStampToken(7),RContentInfo::", false},
      {"status empty", maker<RPKIStatusInfo>(), "3000", 2,
       "RPKIStatusInfo::fromASN1Object-asnSeq(2),At least 1 component is required.", true},
      {"status a BIT STRING", maker<RPKIStatusInfo>(), seq("03020780"), 9,
       "RPKIStatusInfo::fromASN1Object-asnSeq(9),status component is not ASN1_TAG_INTEGER.", true},
      {"free text no list", maker<RPKIFreeText>(), kInt, 1, "RPKIFreeText::fromASN1Object-m_SEQ(1),", false},
      {"tst four", maker<RTSTInfo>(), seq(kInt + kPolicy + kImprint + kSerial), 2,
       "RTSTInfo::fromASN1Object-count(2),At least 5 components are required.", true},
      {"tst version", maker<RTSTInfo>(), seq(kPolicy + kPolicy + kImprint + kSerial + kGenTime), 5,
       "RTSTInfo::fromASN1Object-asnSeq(5),version component is not ASN1_TAG_INTEGER.", true},
      {"tst policy", maker<RTSTInfo>(), seq(kInt + kInt + kImprint + kSerial + kGenTime), 8,
       "RTSTInfo::fromASN1Object-asnSeq(8),policy component is not ASN1_TAG_OID.", true},
      {"tst imprint", maker<RTSTInfo>(), seq(kInt + kPolicy + kInt + kSerial + kGenTime), 11,
       "RTSTInfo::fromASN1Object-asnSeq(11),messageImprint component is not ASN1_TAG_SEQUENCE.", true},
      {"tst serial", maker<RTSTInfo>(), seq(kInt + kPolicy + kImprint + kPolicy + kGenTime), 14,
       "RTSTInfo::fromASN1Object-asnSeq(14),serialNumber component is not ASN1_TAG_INTEGER.", true},
      {"tst UTCTime", maker<RTSTInfo>(), seq(kInt + kPolicy + kImprint + kSerial + kUtcTime), 17,
       "RTSTInfo::fromASN1Object-asnSeq(17),genTime component is not ASN1_TAG_GENERALIZEDTIME.", true},
      {"tst time text", maker<RTSTInfo>(), seq(kInt + kPolicy + kImprint + kSerial + "180f32303236313330323033303430355a"),
       16, "RTSTInfo::fromASN1Object-m_genTime(16),", false},
      {"tst accuracy unreadable", maker<RTSTInfo>(), seq(kTstHead + seq("a0020400")), 19,
       "RTSTInfo::fromASN1Object-m_accuracy(19),", false},
      {"tst tsa empty", maker<RTSTInfo>(), seq(kTstHead + "a000"), 25,
       "RTSTInfo::fromASN1Object-asn1Seq(25),", false},
      {"tst tsa not a name", maker<RTSTInfo>(), seq(kTstHead + element("a0", kInt)), 26,
       "RTSTInfo::fromASN1Object-m_tsa(26),", false},
      {"imprint three", maker<RMessageImprint>(), seq(kImprint.substr(4) + "0400"), 2,
       "RMessageImprint::fromASN1Object-count(2),The number of components is not 2.", true},
      {"imprint bits", maker<RMessageImprint>(), seq("300906052b0e03021a0500" "03020000"), 8,
       "RMessageImprint::fromASN1Object-asnSeq(8),hashedMessage component is not ASN1_TAG_OCTETSTRING.", true},
      {"imprint algorithm", maker<RMessageImprint>(), seq("0400" "0400"), 5,
       "RMessageImprint::fromASN1Object-asnSeq(5),hashAlgorithm component is not ASN1_TAG_SEQUENCE.", true},
      {"accuracy millis unreadable", maker<RAccuracy>(), seq("a0020400"), 6, "RAccuracy::fromASN1Object-m_millis(6),",
       false},
  };
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

TEST(RecordTimeStamp, OptionalMembersTakenInOrderByTheirForm) {
  // 0x1F has all five optional members present; "no ordering" shows accuracy and nonce give 0x05,
  // and the nonce alone 0x04. Members are matched by their form in order, so an INTEGER right
  // after genTime is the nonce.
  const struct {
    const char* name;
    std::string input;
    unsigned char bits;
    std::string written;
    int code;  // not 0: the decode refuses the input so
    std::string refusal;
  } shapes[] = {
      {"everything", seq(kTstHead + kAccuracy + "0101ff" + "020107" + kTsa + kExtensions), 0x1F,
       seq(kTstHead + kAccuracy + "0101ff" + "020107" + kTsa + kExtensions), 0, ""},
      {"no ordering", seq(kTstHead + kAccuracy + "020107"), 0x05, seq(kTstHead + kAccuracy + "020107"), 0, ""},
      {"an INTEGER where the accuracy goes is the nonce", seq(kTstHead + "020107"), 0x04, seq(kTstHead + "020107"), 0,
       ""},
      // A component no member takes is refused, never passed over.
      {"a sixth tagged 2", seq(kTstHead + element("a2", kInt)), 0x00, "", 29,
       "RTSTInfo::fromASN1Object-asnSeq(29),extensions component is not [1]."},
      {"after 2038", seq(kInt + kPolicy + kImprint + kSerial + "180f32313030303130313030303030305a"), 0x00,
       seq(kInt + kPolicy + kImprint + kSerial + "180f32313030303130313030303030305a"), 0, ""},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.name);
    RTSTInfo info(bs(s.input));
    ASSERT_EQ(info.getError(), s.code) << chain(info.getErrorMessage());
    if (s.code != 0) {
      EXPECT_EQ(chain(info.getErrorMessage()), s.refusal);
      continue;
    }
    EXPECT_EQ(info.getBitMask(), s.bits);
    EXPECT_EQ(hex(info.toASN1Object()), s.written);
    // For these inputs the ordering getter follows the presence bit, since each present ordering
    // is TRUE.
    EXPECT_EQ(info.getOrdering(), (s.bits & RTSTInfo::kOrdering) != 0);
  }
  // shapes[4] is the "after 2038" case; reordering the array changes what this reads.
  RTSTInfo late(bs(shapes[4].input));
  // 4102444800 exceeds 2^31 - 1 = 2147483647, so a 32-bit time would overflow.
  EXPECT_EQ(late.getGenTime(), INT64_C(4102444800)) << "2100-01-01 needs 64 bits";
  RTSTInfo all(bs(shapes[0].input));
  EXPECT_EQ(hex(all.getNonce()), "07");
  // The one extension in kExtensions.
  EXPECT_EQ(all.getExtensions().getCount(), 1);
  EXPECT_EQ(all.getAccuracy().getMillis(), 5);
}

TEST(RecordTimeStamp, SettersAndTheirKeptAsymmetries) {
  RTSTInfo info;
  // Any version but 1 is refused with code 1 and a message.
  EXPECT_EQ(info.setVersion(2), 1);
  EXPECT_EQ(chain(info.getErrorMessage()), "RTSTInfo::setVersion-version(1),version is not 1.");
  ASSERT_EQ(info.setVersion(1), 0);
  ASSERT_EQ(info.setPolicy(ByteString("1.2.3.4")), 0);
  RMessageImprint imprint(bs(kImprint));
  ASSERT_EQ(info.setMessageImprint(imprint), 0);
  ASSERT_EQ(info.setSerialNumber(bs("ff")), 0);
  // The fraction 250 is kept but not written: the expected bytes use kGenTime, which has none.
  ASSERT_EQ(info.setGenTime(INT64_C(1767323045), 250), 0);  // 2026-01-02 03:04:05.250
  ASSERT_EQ(info.setOrdering(false), 0);
  // setOrdering(false) still sets the bit and writes BOOLEAN FALSE (010100), while a decode sets
  // it only when an ordering is present.
  EXPECT_EQ(info.getBitMask(), RTSTInfo::kOrdering);
  EXPECT_EQ(hex(info.toASN1Object()), seq(kTstHead + "010100"));
  EXPECT_EQ(info.getGenTimeFraction(), 250);
  ByteString serial;
  ASSERT_EQ(info.getSerialNumber(serial), 0);
  EXPECT_EQ(hex(serial), "ff");
  // A negative serial number is reported and leaves the argument; a
  // negative nonce is not.
  RTSTInfo negative(bs(seq(kInt + kPolicy + kImprint + "0201ff" + kGenTime + "0201ff")));
  ASSERT_EQ(negative.getError(), 0);
  // 0201ff is -1: the getter returns 1, sets the error, and serial keeps the "ff" it already held.
  EXPECT_EQ(negative.getSerialNumber(serial), 1);
  EXPECT_EQ(hex(serial), "ff");
  EXPECT_EQ(negative.getError(), 1);
  EXPECT_EQ(hex(negative.getNonce()), "ff");
  // Reading the nonce clears the error the serial left.
  EXPECT_EQ(negative.getError(), 0);

  // millis and micros written EXPLICIT, read in both forms and kept so.
  RAccuracy accuracy;
  ASSERT_EQ(accuracy.setMillis(5), 0);
  // The setter writes millis inside an EXPLICIT [0].
  EXPECT_EQ(hex(accuracy.toASN1Object()), seq("a003020105"));
  RAccuracy implicit(bs(seq("800105" "810107")));
  ASSERT_EQ(implicit.getError(), 0);
  EXPECT_EQ(implicit.getBitMask(), RAccuracy::kMillis | RAccuracy::kMicros);
  EXPECT_EQ(implicit.getMillis(), 5);
  EXPECT_EQ(implicit.getMicros(), 7);
  // The IMPLICIT form ([0] 80, [1] 81) is written back as it was read, not turned EXPLICIT.
  EXPECT_EQ(hex(implicit.toASN1Object()), seq("800105" "810107"));
  RAccuracy none(bs("3000"));
  ASSERT_EQ(none.getError(), 0);
  // An empty SEQUENCE decodes with no member set and is written back as 3000.
  EXPECT_EQ(hex(none.toASN1Object()), "3000");
}

TEST(RecordTimeStamp, FreeTextsConvertThroughTheFullTables) {
  const struct {
    const char* name;
    std::string utf8;
    std::string ucs2;  // what get with flag 1 gives back
  } cases[] = {
      {"Hangul", "\xed\x95\x9c\xea\xb8\x80", "5cd500ae"},
      {"Hanja and a symbol", "\xe6\xbc\xa2\xe2\x84\xa2", "226f2221"},
      {"outside UCS-2", "\xf0\x9f\x98\x80", "3f00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RPKIFreeText texts;
    // Flag 0: the bytes are taken as UTF-8.
    ASSERT_EQ(texts.add(ByteString(c.utf8.data(), static_cast<int>(c.utf8.size())), 0), 0);
    // Flag 1 gives the UCS-2 form; a character outside UCS-2 comes back as "3f00".
    EXPECT_EQ(hex(texts.get(0, 1)), c.ucs2);
    EXPECT_EQ(texts.getError(), 0);
    EXPECT_EQ(text(texts.get(0, 0)), c.utf8);
    // The UCS-2 add is skipped for the case outside UCS-2, since "3f00" would not give its UTF-8
    // back.
    if (c.ucs2 != "3f00") {
      RPKIFreeText fromUcs2;
      ASSERT_EQ(fromUcs2.add(bs(c.ucs2), 1), 0);
      // Added as UCS-2, the text is written as a UTF8String (0c) of the UTF-8 bytes.
      EXPECT_EQ(hex(fromUcs2.toASN1Object()), seq(element("0c", hex(ByteString(c.utf8.data(), static_cast<int>(c.utf8.size()))))));
    }
  }
  RPKIFreeText texts;
  // A single octet is not a whole UCS-2 character: add refuses it with 1 and the list stays empty.
  EXPECT_EQ(texts.add(bs("41"), 1), 1);
  EXPECT_EQ(texts.getCount(), 0);
  // Reading index 0 of an empty list gives empty bytes and error 1.
  EXPECT_EQ(hex(texts.get(0, 1)), "");
  EXPECT_EQ(texts.getError(), 1);
  // A PrintableString (13) as a free text: get gives empty bytes and error 2.
  RPKIFreeText wrongType(bs(seq("13014b")));
  EXPECT_EQ(hex(wrongType.get(0, 0)), "");
  EXPECT_EQ(wrongType.getError(), 2);
}

}  // namespace
