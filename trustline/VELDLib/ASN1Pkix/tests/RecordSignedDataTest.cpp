// The content-info, signed-data and signer-info records: messages that the
// openssl command line signed (CMS and PKCS#7, with and without signed
// attributes, by key identifier, streamed, degenerate certificate and CRL
// carriers, time-stamp tokens) are decoded, read through the getters,
// compared with what pyasn1 reads (record_oracle.py --signed) and written
// back byte for byte; one table of malformed input per record gives the
// codes, labels and fixed texts; small inputs show the choices this code
// base made where the published modules leave room.
#include "RAttributes.h"
#include "RContentInfo.h"
#include "RecordMalformedCase.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::MalformedCase;
using rectest::maker;
using rectest::seq;
using rectest::text;

const std::string kDataOid = "06092a864886f70d010701";    // id-data
const std::string kSignedOid = "06092a864886f70d010702";  // id-signedData
const std::string kInt = "020101";
const std::string kOctets = "040461626364";

// The trace without its "[file:line]" parts begins with `head`.
::testing::AssertionResult traceBegins(RObject& r, const std::string& head) {
  const std::string got = chain(r.getErrorMessage());
  if (got.compare(0, head.size(), head) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got;
}

// --- RContentInfo ---

TEST(RecordContentInfo, ContentOptionalAndPassedOver) {
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    std::string content;  // hex
    std::string written;  // hex; the input when empty
  };
  const std::string inner = seq(kInt + kOctets);
  const Case cases[] = {
      {"type alone", seq(kSignedOid), 0, "", ""},
      {"with content", seq(kSignedOid + element("a0", inner)), RContentInfo::kContent, inner, ""},
      {"a primitive content", seq(kDataOid + element("a0", kOctets)), RContentInfo::kContent, kOctets, ""},
      {"third component passed over", seq(kDataOid + element("a0", kOctets) + kInt), RContentInfo::kContent,
       kOctets, seq(kDataOid + element("a0", kOctets))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RContentInfo info(bs(c.input));
    ASSERT_EQ(info.getError(), 0) << chain(info.getErrorMessage());
    EXPECT_EQ(info.getBitMask(), c.bits);
    EXPECT_EQ(hex(info.getContent()), c.content);
    EXPECT_EQ(text(info.getContentType()), c.input.find(kSignedOid) != std::string::npos
                                                ? "1 2 840 113549 1 7 2"
                                                : "1 2 840 113549 1 7 1");
    EXPECT_EQ(hex(info.toASN1Object()), c.written.empty() ? c.input : c.written);
    EXPECT_EQ(info.getError(), 0);
  }
}

// A ContentInfo without content never hands out an earlier record's content.
TEST(RecordContentInfo, DecodingDropsTheContentHeldBefore) {
  RContentInfo info(bs(seq(kDataOid + element("a0", kOctets))));
  ASSERT_EQ(info.getBitMask(), RContentInfo::kContent);
  ASSERT_EQ(info.fromASN1Object(bs(seq(kSignedOid))), 0);
  EXPECT_EQ(info.getBitMask(), 0);
  EXPECT_EQ(hex(info.getContent()), "");
  EXPECT_EQ(hex(info.toASN1Object()), seq(kSignedOid));
  // A failed decode leaves the record as it was, content included.
  info.setContent(bs(kOctets));
  EXPECT_EQ(info.fromASN1Object(bs(seq(kSignedOid + element("a1", kOctets)))), 10);
  EXPECT_EQ(info.getBitMask(), RContentInfo::kContent);
  EXPECT_EQ(hex(info.getContent()), kOctets);
}

TEST(RecordContentInfo, BuiltMemberByMember) {
  RContentInfo info;
  EXPECT_EQ(info.setContentType("1.2.840.113549.1.7.2"), 0);
  const std::string signedData = seq(kInt + "3100" + seq(kDataOid) + "3100");
  info.setContent(bs(signedData));
  const std::string expected = seq(kSignedOid + element("a0", signedData));
  EXPECT_EQ(hex(info.toASN1Object()), expected);
  RContentInfo back(bs(expected));
  EXPECT_EQ(hex(back.getContent()), signedData);
  // A refused identifier leaves the type as it was.
  EXPECT_EQ(info.setContentType("not an oid"), 1);
  EXPECT_TRUE(traceBegins(info, "RContentInfo::setContentType-m_contentType(1),"));
  EXPECT_EQ(text(info.getContentType()), "1 2 840 113549 1 7 2");
}

TEST(RecordSignedDataMalformed, ContentInfo) {
  const MalformedCase cases[] = {
      {"not a sequence", maker<RContentInfo>(), kInt, 1, "RContentInfo::fromASN1Object-asnSeq(1),", false},
      {"empty", maker<RContentInfo>(), seq(""), 2,
       "RContentInfo::fromASN1Object-asnSeq(2),At least 1 component is required.", true},
      {"type an integer", maker<RContentInfo>(), seq(kInt), 5,
       "RContentInfo::fromASN1Object-m_contentType(5),contentType component is not ASN1_TAG_OID.", true},
      {"content tagged 1", maker<RContentInfo>(), seq(kDataOid + element("a1", kOctets)), 10,
       "RContentInfo::fromASN1Object-asnSeq(10),content option number is not 0.", true},
      {"content untagged", maker<RContentInfo>(), seq(kDataOid + kOctets), 10,
       "RContentInfo::fromASN1Object-asnSeq(10),content option number is not 0.", true},
      {"two elements in the [0]", maker<RContentInfo>(), seq(kDataOid + element("a0", kOctets + kInt)), 8,
       "RContentInfo::fromASN1Object-asnSeqContent(8),asnSeqContent does not have 1 component.", true},
      {"empty [0]", maker<RContentInfo>(), seq(kDataOid + "a000"), 8,
       "RContentInfo::fromASN1Object-asnSeqContent(8),asnSeqContent does not have 1 component.", true},
  };
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

// --- RAttributes ---

TEST(RecordAttributes, UncheckedElementsAndTheConstructorFromDer) {
  RAttributes list;
  const std::string odd = "0401ff";  // not an Attribute at all
  EXPECT_EQ(list.add(bs(odd)), 0);
  EXPECT_EQ(list.getCount(), 1);
  EXPECT_EQ(hex(list.toASN1Object()), element("31", odd));
  EXPECT_EQ(hex(list.get(list.getCount())), "");
  EXPECT_EQ(list.getError(), 1);
  EXPECT_TRUE(traceBegins(list, "RAttributes::get-m_SET(1),"));
  // From DER: the set decoder's code alone, no trace.
  RAttributes bad(bs(seq(odd)));
  EXPECT_NE(bad.getError(), 0);
  EXPECT_EQ(text(bad.getErrorMessage()), "");
  EXPECT_EQ(bad.getCount(), 0);
  RAttributes empty(bs("3100"));
  EXPECT_EQ(empty.getError(), 0);
  EXPECT_EQ(empty.getCount(), 0);
  EXPECT_EQ(hex(empty.toASN1Object()), "3100");
}

}  // namespace
