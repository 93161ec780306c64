// UTCTime and GeneralizedTime: their text checks, codes and instants.
// Instants are seconds since 1970-01-01 00:00:00 UTC.
#include "ASN1GeneralizedTime.h"
#include "ASN1UTCTime.h"
#include "AsnTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using asn1test::bs;
using asn1test::hex;

// The instant of 2008-07-03 12:00:00 UTC, the base from which the cases below add seconds or zone
// offsets.
constexpr int64_t k20080703T120000 = 1215086400;

// Takes the text after the last comma of the trace, which is the innermost message when traces are
// chained.
std::string tail(ASN1Object& o) {
  std::string t = o.getErrorMessage().getString();
  return t.substr(t.rfind(',') + 1);
}

// Takes the text between the last "::" and the next comma. For example,
// "...]ASN1UTCTime::checkUTCTime-nDay(5),..." gives "checkUTCTime-nDay(5)".
std::string memberOf(ASN1Object& o) {
  std::string t = o.getErrorMessage().getString();
  size_t colon = t.rfind("::");
  return t.substr(colon + 2, t.find(',', colon) - colon - 2);
}

// checkUTCTime returns 0 and sets the instant read by getGMTTime, or returns the failure code. YY
// from 50 to 99 means 19YY and from 00 to 49 means 20YY. An offset is subtracted: 0801010100+0900
// is 01:00 on 2008-01-01 minus 9 hours, which is 2007-12-31 16:00 UTC.
TEST(ASN1UTCTime, Check) {
  struct Case {
    const char* text;
    int code;
    int64_t instant;
    const char* member;  // method-member(code) of the failure
  };
  // Day errors use 5 for February (2000 is a leap year, 2009 is not) and 6 for other months or day
  // 00. Format errors use the codes 7 to 13, each reported under the member "length".
  const Case cases[] = {
      {"0807031200Z", 0, k20080703T120000, nullptr},
      {"080703120030Z", 0, k20080703T120000 + 30, nullptr},
      {"0807031200+0900", 0, k20080703T120000 - 9 * 3600, nullptr},
      {"0807031200-0500", 0, k20080703T120000 + 5 * 3600, nullptr},
      {"080703120030+0900", 0, k20080703T120000 - 9 * 3600 + 30, nullptr},
      {"0801010100+0900", 0, 1199116800, nullptr},  // 2007-12-31 16:00:00
      {"4912312359Z", 0, 2524607940, nullptr},      // 2049, past 2038
      {"5001010000Z", 0, -631152000, nullptr},      // 1950, before 1970
      {"6902282359Z", 0, -26438460, nullptr},
      {"0002290000Z", 0, 951782400, nullptr},       // 2000 is a leap year
      {"0802300000Z", 5, 0, "checkUTCTime-nDay(5)"},
      {"0902290000Z", 5, 0, "checkUTCTime-nDay(5)"},
      {"0804310000Z", 6, 0, "checkUTCTime-nDay(6)"},
      {"0804000000Z", 6, 0, "checkUTCTime-nDay(6)"},
      {"0807031260Z", 2, 0, "checkUTCTime-nMin(2)"},
      {"0807032400Z", 3, 0, "checkUTCTime-nHour(3)"},
      {"0813031200Z", 4, 0, "checkUTCTime-nMonth(4)"},
      {"0800031200Z", 4, 0, "checkUTCTime-nMonth(4)"},
      {"080703120000", 13, 0, "checkUTCTime-length(13)"},
      {"0807031200X", 7, 0, "checkUTCTime-length(7)"},
      {"080703120000X", 8, 0, "checkUTCTime-length(8)"},
      {"080703120060Z", 9, 0, "checkUTCTime-length(9)"},
      {"080703120060+0900", 9, 0, "checkUTCTime-length(9)"},
      {"0807031200+2400", 12, 0, "checkUTCTime-length(12)"},
      {"0807031200+0960", 11, 0, "checkUTCTime-length(11)"},
      {"0807031200*0900", 10, 0, "checkUTCTime-length(10)"},
      {"0807031200Z0000", 10, 0, "checkUTCTime-length(10)"},
      {"08070312000Z12", 13, 0, "checkUTCTime-length(13)"},
      {"0807031200", 1, 0, "checkUTCTime-length(1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASN1UTCTime t;
    EXPECT_EQ(t.checkUTCTime(c.text, static_cast<int>(std::strlen(c.text))), c.code);
    if (c.code == 0) {
      EXPECT_EQ(t.getGMTTime(), c.instant);
    } else {
      EXPECT_EQ(memberOf(t), c.member);
    }
  }
}

// Unlike checkUTCTime, setValue returns 1 for any bad text and writes a readable message. A text
// too short to parse gets "Invalid GMT Format" instead.
TEST(ASN1UTCTime, TextsAndSetters) {
  ASN1UTCTime t;
  EXPECT_EQ(t.setValue("0807031260Z"), 1);
  EXPECT_EQ(tail(t), "0807031260Z : minutes error");
  // A rejected text is not stored as the value.
  EXPECT_EQ(t.getValue().getLength(), 0);
  EXPECT_EQ(t.setValue("0807031200+0960"), 1);
  EXPECT_EQ(tail(t), "0807031200+0960 : UTC Time Format Error");
  EXPECT_EQ(t.setValue("080703120060Z"), 1);
  EXPECT_EQ(tail(t), "080703120060Z : sec error");
  EXPECT_EQ(t.setValue("0807"), 1);
  EXPECT_EQ(tail(t), "Invalid GMT Format");

  EXPECT_EQ(t.setValue(ByteString("0807031200Z")), 0);
  EXPECT_STREQ(t.getValue().getString(), "0807031200Z");
  EXPECT_EQ(t.getGMTTime(), k20080703T120000);
  // The encoding is tag 0x17 and length 0x0B (11 bytes), followed by the text.
  EXPECT_EQ(hex(t.toASN1Object()), hex(ByteString("\x17\x0B" "0807031200Z")));

  struct Case {
    int64_t instant;
    int code;
    const char* text;
  };
  // setGMTTime always writes the seconds-and-Z form. Its range is 1950-01-01 00:00:00 (-631152000)
  // to 2049-12-31 23:59:59 (2524607999). One second past either end is rejected with code 1.
  const Case cases[] = {{0, 0, "700101000000Z"},
                        {k20080703T120000 + 59, 0, "080703120059Z"},
                        {-631152000, 0, "500101000000Z"},
                        {2524607999, 0, "491231235959Z"},
                        {2524608000, 1, nullptr},
                        {-631152001, 1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instant);
    ASN1UTCTime u;
    // The seed shows that a rejected instant keeps the previous value.
    u.setValue("0807031200Z");
    EXPECT_EQ(u.setGMTTime(c.instant), c.code);
    if (c.code == 0) {
      EXPECT_STREQ(u.getValue().getString(), c.text);
      EXPECT_EQ(u.getGMTTime(), c.instant);
      // Decoding the encoding again must give the same instant, so setGMTTime and the decoder
      // agree.
      ASN1UTCTime back(u.toASN1Object());
      EXPECT_EQ(back.getError(), 0);
      EXPECT_EQ(back.getGMTTime(), c.instant);
    } else {
      EXPECT_STREQ(u.getValue().getString(), "0807031200Z");
      EXPECT_EQ(tail(u), std::to_string(c.instant) + " represents a date outside the years 1950 to 2049");
    }
  }
}

TEST(ASN1UTCTime, Decoder) {
  ASN1UTCTime ok(ByteString("\x17\x0D" "080703120030Z"));
  EXPECT_EQ(ok.getError(), 0);
  EXPECT_EQ(ok.getGMTTime(), k20080703T120000 + 30);

  ASN1UTCTime bad;
  bad.setValue("0807031200Z");
  // A well-tagged element with a bad date fails with 3 and keeps the old value. The trace wraps
  // checkUTCTime's own trace after "checkUTCTime(3),".
  EXPECT_EQ(bad.fromASN1Object(ByteString("\x17\x0B" "0802300000Z")), 3);
  EXPECT_STREQ(bad.getValue().getString(), "0807031200Z");
  std::string trace = bad.getErrorMessage().getString();
  EXPECT_NE(trace.find("ASN1UTCTime::fromASN1Object-checkUTCTime(3),["), std::string::npos) << trace;
  EXPECT_EQ(tail(bad), "0802300000Z : day error");

  // A GeneralizedTime tag (0x18) is refused with 2.
  EXPECT_EQ(bad.fromASN1Object(ByteString("\x18\x0F" "20080703120000Z")), 2);
  EXPECT_EQ(tail(bad), "TagType(24) is not ASN1_TAG_UTCTIME");
}

// checkGMTTime also fills getFraction with at most the first nine fraction digits; 22 digits give
// 123456789. With flag 1, year 0000 (code 9) and zone offsets (code 8) are rejected. With flag 0,
// year 0000 is accepted and getGMTTime returns -1.
TEST(ASN1GeneralizedTime, Check) {
  struct Case {
    const char* text;
    int flag;
    int code;
    int64_t instant;
    int fraction;
    const char* member;
  };
  // 1900 is not a leap year, so day 29 of February fails with 6, while day 31 of June fails with
  // 7. A lone '.' before Z counts as fraction 0, but a '.' with no Z fails with 8.
  const Case cases[] = {
      {"20080703120000Z", 1, 0, k20080703T120000, 0, nullptr},
      {"20080703120000.123Z", 1, 0, k20080703T120000, 123, nullptr},
      {"20080703120000.1234567890123456789012Z", 1, 0, k20080703T120000, 123456789, nullptr},
      {"20400101000000Z", 1, 0, 2208988800, 0, nullptr},  // past 2038
      {"99991231235959Z", 1, 0, 253402300799, 0, nullptr},
      {"00010101000000Z", 1, 0, -62135596800, 0, nullptr},
      {"19000228000000Z", 1, 0, -2203977600, 0, nullptr},
      {"00000101000000Z", 1, 9, 0, 0, "CheckGMTTime-data(9)"},
      {"00000101000000Z", 0, 0, -1, 0, nullptr},
      {"20080703120000+0900", 1, 8, 0, 0, "CheckGMTTime-data(8)"},
      {"2008070312000Z", 1, 1, 0, 0, "checkGMTTime-length(1)"},
      {"20080703120060Z", 1, 2, 0, 0, "CheckGMTTime-nSec(2)"},
      {"20080703126000Z", 1, 3, 0, 0, "CheckGMTTime-nMin(3)"},
      {"20080703240000Z", 1, 4, 0, 0, "CheckGMTTime-nHour(4)"},
      {"20081303120000Z", 1, 5, 0, 0, "CheckGMTTime-nMonth(5)"},
      {"19000229120000Z", 1, 6, 0, 0, "CheckGMTTime-nDay(6)"},
      {"20080631120000Z", 1, 7, 0, 0, "CheckGMTTime-nDay(7)"},
      {"20080703120000.Z", 1, 0, k20080703T120000, 0, nullptr},
      {"20080703120000.", 1, 8, 0, 0, "CheckGMTTime-data(8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " flag " + std::to_string(c.flag));
    ASN1GeneralizedTime t;
    EXPECT_EQ(t.checkGMTTime(c.text, static_cast<int>(std::strlen(c.text)), c.flag), c.code);
    if (c.code == 0) {
      EXPECT_EQ(t.getGMTTime(), c.instant);
      EXPECT_EQ(t.getFraction(), c.fraction);
    } else {
      EXPECT_EQ(memberOf(t), c.member);
    }
  }
}

TEST(ASN1GeneralizedTime, SettersAndDecoders) {
  ASN1GeneralizedTime t;
  EXPECT_EQ(t.setValue("20080703120000+0900"), 1);
  std::string trace = t.getErrorMessage().getString();
  EXPECT_NE(trace.find("ASN1GeneralizedTime::setValue-checkGMTTime(1),["), std::string::npos) << trace;
  EXPECT_EQ(tail(t), "20080703120000+0900 : invalid format");
  EXPECT_EQ(t.getValue().getLength(), 0);
  // The year-0000 text is rejected by setValue even though checkGMTTime accepts it with flag 0.
  // The message starts right after the comma before the text, which is why it is found by ",0000".
  EXPECT_EQ(t.setValue("00000101000000Z"), 1);
  trace = t.getErrorMessage().getString();
  EXPECT_EQ(trace.substr(trace.find(",0000") + 1),
            "00000101000000Z references a date before midnight, January 1, 1970, or if the calendar time "
            "cannot be represented.");

  // The fraction is kept apart from the text: neither the value nor the encoding carries it.
  EXPECT_EQ(t.setGMTTime(0, 5), 0);
  EXPECT_STREQ(t.getValue().getString(), "19700101000000Z");
  EXPECT_EQ(t.getFraction(), 5);
  EXPECT_EQ(hex(t.toASN1Object()), hex(ByteString("\x18\x0F" "19700101000000Z")));
  // 253402300799 is 9999-12-31 23:59:59, so this instant is one second past it. It is rejected and
  // the value is kept.
  EXPECT_EQ(t.setGMTTime(253402300800, 0), 1);  // year 10000
  EXPECT_EQ(tail(t), "253402300800 represents a date outside the years 1 to 9999");
  EXPECT_STREQ(t.getValue().getString(), "19700101000000Z");

  // The records' decoder checks tag and text; the plain one checks neither.
  ASN1GeneralizedTime records(ByteString("\x18\x0F" "20400101000000Z"));
  EXPECT_EQ(records.getError(), 0);
  EXPECT_EQ(records.getGMTTime(), 2208988800);
  ASN1GeneralizedTime checked;
  // With flag 1, a bad second fails with 3 and a UTCTime tag fails with 2.
  EXPECT_EQ(checked.fromASN1Object(ByteString("\x18\x0F" "20080703120060Z"), 1), 3);
  EXPECT_EQ(checked.fromASN1Object(ByteString("\x17\x0B" "0807031200Z"), 1), 2);
  EXPECT_EQ(tail(checked), "TagType(23) is not ASN1_TAG_GENERALIZEDTIME");
  ASN1GeneralizedTime plain;
  // The default flag accepts a UTCTime tag and any text. It stores the text as given and leaves
  // getGMTTime at 0.
  EXPECT_EQ(plain.fromASN1Object(ByteString("\x17\x03" "abc")), 0);
  EXPECT_STREQ(plain.getValue().getString(), "abc");
  EXPECT_EQ(plain.getGMTTime(), 0);
}

}  // namespace
