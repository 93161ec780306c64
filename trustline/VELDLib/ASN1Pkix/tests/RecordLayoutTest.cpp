// The record toolkit on its own: the runner's site numbering and texts over
// a record that uses every kind of member, the list and choice records, the
// setter and getter steps, and the record base.
#include "RAttributeTypeAndValue.h"
#include "RDirectoryString.h"
#include "RExtensions.h"
#include "RGeneralNames.h"
#include "RObject.h"
#include "RRDNSequence.h"
#include "RRelativeDistinguishedName.h"
#include "RValidity.h"
#include "RX520name.h"
#include "RecordTestUtil.h"
#include "internal/RecordChoice.h"
#include "internal/RecordLayout.h"
#include "internal/RecordList.h"

#include "ASN1BitString.h"
#include "ASN1Boolean.h"
#include "ASN1IA5String.h"
#include "ASN1Integer.h"
#include "ASN1OctetString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace veld::record;
using rectest::bs;
using rectest::element;
using rectest::seq;
using rectest::chain;
using rectest::hex;

// SEQUENCE {
//   version  [0] EXPLICIT INTEGER OPTIONAL (absent: 5),  decoding sites 3, 4
//   number   INTEGER,                                    5, 6, 7
//   flag     BOOLEAN, there when the count leaves room for it (its type
//            is then demanded), written only when TRUE, 8, 9, 10
//   name     Name, no type test,                         11, 12
//   any      ANY, held,                                  13
//   list     [1] IMPLICIT SEQUENCE OF Extension OPTIONAL, 14, 15
//   wrapped  [2] EXPLICIT ANY OPTIONAL, held,            16, 17
//   tail     ANY OPTIONAL, held,                         18 }
// and 19 for a component that no member takes.
// Encoding sites: version 1, number 2, flag 3, name 4, list 5, wrapped 6,
// the SEQUENCE 7.
class RSample : public RObject {
 public:
  RSample() { m_version.setInteger(5); }
  ByteString& toASN1Object() override { return encode(*this, m_ucBitMask, layout()); }
  int fromASN1Object(const ByteString& der) override { return decodeWhole(*this, der); }
  int readFresh(const ByteString& der) override { return decode(*this, &m_ucBitMask, layout(), der); }
  int setName(RRDNSequence& name) { return setMember(*this, layout(), R_SITE, m_name, name); }
  int setList(RExtensions& list) {
    return setMember(*this, layout(), R_SITE, m_list, list, &m_ucBitMask);
  }
  int setNumber(const ByteString& octets) {
    return setPrimitive(*this, layout(), R_SITE, m_number, m_number.setBigInteger(octets, 0));
  }
  int getNumber() { return getInt(*this, "RSample", R_SITE, "m_number", m_number); }
  int getVersion() { return getInt(*this, "RSample", R_SITE, "m_version", m_version); }

  unsigned char m_ucBitMask = 0;
  ASN1Integer m_version;
  ASN1Integer m_number;
  ASN1Boolean m_flag;
  RRDNSequence m_name;
  ByteString m_any;
  RExtensions m_list;
  ByteString m_wrapped;
  ByteString m_tail;

  static const Layout& layout() {
    using R = RSample;
    static constexpr Field kFields[] = {
        R_FIELD(R, m_version, "version", Explicit(0), Presence::kOptional).onBit(0x01)
            .defaultWhenAbsent([](RObject& r) { static_cast<R&>(r).m_version.setInteger(5); }),
        R_FIELD(R, m_number, "number", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
        R_FIELD(R, m_flag, "flag", Universal(ASN1_TAG_BOOLEAN), Presence::kByCount)
            .typeTestLabel("m_flag")
            .writtenOnlyIf([](RObject& r) { return static_cast<R&>(r).m_flag.getBoolean(); }),
        R_FIELD(R, m_name, "name", kNoTypeTest, Presence::kRequired),
        R_FIELD(R, m_any, "any", kNoTypeTest, Presence::kRaw),
        R_FIELD(R, m_list, "list", ImplicitSequence(1), Presence::kOptional).onBit(0x02),
        R_FIELD(R, m_wrapped, "wrapped", Explicit(2), Presence::kOptional).onBit(0x04),
        R_FIELD(R, m_tail, "tail", kNoTypeTest, Presence::kRawOptional).onBit(0x08),
    };
    static const Layout kLayout = R_LAYOUT(RSample, AtLeast(3, "nCount", "At least 3."), kFields);
    return kLayout;
  }
};

// Pieces of sample encodings.
const std::string kVersion = "a003020101";      // [0] { INTEGER 1 }
const std::string kNumber = "020107";           // INTEGER 7
const std::string kFlag = "0101ff";             // BOOLEAN TRUE
const std::string kName = "3000";               // an empty Name
const std::string kAny = "0500";                // NULL
const std::string kList = "a100";               // [1] IMPLICIT empty SEQUENCE OF
const std::string kWrapped = "a2030c0161";      // [2] { UTF8String "a" }
const std::string kTail = "1603616263";         // IA5String "abc"


TEST(RecordRunner, DecodesEveryKindOfMemberAndEncodesItBack) {
  const std::string full = seq(kVersion + kNumber + kFlag + kName + kAny + kList + kWrapped + kTail);
  RSample r;
  ASSERT_EQ(r.fromASN1Object(bs(full)), 0) << chain(r.getErrorMessage());
  EXPECT_EQ(r.m_ucBitMask, 0x0F);
  EXPECT_EQ(r.getVersion(), 1);
  EXPECT_EQ(r.getNumber(), 7);
  EXPECT_TRUE(r.m_flag.getBoolean());
  EXPECT_EQ(hex(r.m_any), kAny);
  EXPECT_EQ(hex(r.m_wrapped), "0c0161");  // the wrapper's one element
  EXPECT_EQ(hex(r.m_tail), kTail);
  EXPECT_EQ(hex(r.toASN1Object()), full);
  EXPECT_EQ(r.getError(), 0);
}

TEST(RecordRunner, OptionalMembersFollowTheirTypeAndTheCount) {
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    bool flag;
    int version;
    std::string encoded;  // empty: the input
    int code = 0;         // not 0: the decode refuses the input so
    std::string refusal = "";
  };
  const Case cases[] = {
      // Only what is required: the flag is absent because no component
      // remains beyond the required ones, and the version takes its default.
      {"required only", seq(kNumber + kName + kAny), 0x00, false, 5, ""},
      {"flag by count", seq(kNumber + kFlag + kName + kAny), 0x00, true, 5, ""},
      // A leading [0] with no room to spare is not the version: it is then
      // tested as the number and refused (see the failure table).
      {"version", seq(kVersion + kNumber + kName + kAny), 0x01, false, 1, ""},
      // Optional members are tested once, in order, against the next
      // component; a component that no member takes, out of order or after
      // the last, is refused at the site after the last member's, with the
      // type test of the last member that passed it over.
      {"list after wrapped", seq(kNumber + kFlag + kName + kAny + kWrapped + kList + kTail), 0, false, 0, "", 19,
       "RSample::fromASN1Object-asnSeq(19),Component No(6) is read by no member."},
      {"tail takes anything", seq(kNumber + kFlag + kName + kAny + kNumber), 0x08, true, 5, ""},
      {"after the tail", seq(kNumber + kFlag + kName + kAny + kTail + kTail), 0, false, 0, "", 19,
       "RSample::fromASN1Object-asnSeq(19),Component No(5) is read by no member."},
      // An explicit FALSE is read and left out when written.
      {"false flag", seq(kNumber + "010100" + kName + kAny), 0x00, false, 5, seq(kNumber + kName + kAny)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSample r;
    r.m_flag.setBoolean(false);
    ASSERT_EQ(r.fromASN1Object(bs(c.input)), c.code) << chain(r.getErrorMessage());
    if (c.code != 0) {
      EXPECT_EQ(chain(r.getErrorMessage()), c.refusal);
      continue;
    }
    EXPECT_EQ(r.m_ucBitMask, c.bits);
    EXPECT_EQ(r.m_flag.getBoolean(), c.flag);
    EXPECT_EQ(r.getVersion(), c.version);
    EXPECT_EQ(hex(r.toASN1Object()), c.encoded.empty() ? c.input : c.encoded);
  }
}

TEST(RecordRunner, DecodingFailuresTakeTheirSiteLabelAndText) {
  struct Case {
    const char* name;
    std::string input;
    int code;
    std::string chainStart;
  };
  const Case cases[] = {
      {"not a sequence", "020101", 1, "RSample::fromASN1Object-asnSeq(1),ASN1Sequence::"},
      {"too few", seq(kNumber + kName), 2, "RSample::fromASN1Object-nCount(2),At least 3."},
      {"version decode", seq("a0030c0161" + kNumber + kName + kAny), 4,
       "RSample::fromASN1Object-m_version(4),ASN1Integer::"},
      {"number type", seq(kName + kNumber + kName + kAny), 7,
       "RSample::fromASN1Object-asnSeq(7),number component is not ASN1_TAG_INTEGER."},
      {"version without room", seq(kVersion + kName + kAny), 7,
       "RSample::fromASN1Object-asnSeq(7),number component is not ASN1_TAG_INTEGER."},
      {"flag type", seq(kNumber + kNumber + kName + kAny), 10,
       "RSample::fromASN1Object-m_flag(10),flag component is not ASN1_TAG_BOOLEAN."},
      {"name decode", seq(kNumber + kNumber + kAny), 12,
       "RSample::fromASN1Object-m_name(12),RRDNSequence::fromASN1Object-m_SEQ(1),"},
      {"list decode", seq(kNumber + kFlag + kName + kAny + "a1020d00"), 15,
       "RSample::fromASN1Object-m_list(15),RExtensions::fromASN1Object-m_SEQ(1),"},
      {"wrapped empty", seq(kNumber + kFlag + kName + kAny + "a200"), 17,
       "RSample::fromASN1Object-m_wrapped(17),The tagged wrapper holds no component."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSample r;
    EXPECT_EQ(r.fromASN1Object(bs(c.input)), c.code);
    EXPECT_EQ(chain(r.getErrorMessage()).compare(0, c.chainStart.size(), c.chainStart), 0)
        << chain(r.getErrorMessage());
    // A decoder returns its code and leaves the stored one alone.
    EXPECT_EQ(r.getError(), 0);
  }
}

TEST(RecordRunner, EncodingFailureNamesTheMemberAndLeavesAnEmptyResult) {
  RSample r;
  ASSERT_EQ(r.fromASN1Object(bs(seq(kNumber + kFlag + kName + kAny + kWrapped))), 0);
  // A member that cannot encode: an object without a universal tag or an
  // explicit tag number.
  r.m_number.setPrimitiveTag(ASN1_TAG_NONE);
  const ByteString& out = r.toASN1Object();
  EXPECT_EQ(out.getLength(), 0);
  EXPECT_EQ(r.getError(), 2);
  EXPECT_EQ(chain(r.getErrorMessage()).rfind("RSample::toASN1Object-m_number(2),ASN1Object::", 0), 0u)
      << chain(r.getErrorMessage());
}

TEST(RecordRunner, RecordTagIsTakenFromInputAndWrittenBack) {
  const std::string content = kNumber + kName + kAny;
  const std::string plain = seq(content);
  struct Case {
    const char* name;
    std::string input;
    unsigned char mode;
    int tagNo;
  };
  const Case cases[] = {
      {"untagged", plain, 0, 0},
      {"explicit", element("a5", plain), 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSample r;
    ASSERT_EQ(r.fromASN1Object(bs(c.input)), 0) << chain(r.getErrorMessage());
    EXPECT_EQ(r.getTaggedType(), c.mode);
    if (c.mode != 0) {
      EXPECT_EQ(r.getOptionTagNo(), c.tagNo);
    }
    EXPECT_EQ(r.getTagClass(), c.mode != 0 ? 0x80 : 0);
  }
  // A primitive tag holds no SEQUENCE: refused, as other readers refuse
  // it, whatever its class.
  for (const char* primitive : {"85", "45", "c5"}) {
    SCOPED_TRACE(primitive);
    RSample refused;
    EXPECT_EQ(refused.fromASN1Object(bs(primitive + plain.substr(2))), 1);
  }
  // Written with the container's tag: IMPLICIT keeps the constructed bit.
  RSample r;
  ASSERT_EQ(r.fromASN1Object(bs(plain)), 0);
  r.setImplicit(2, 0x80);
  EXPECT_EQ(hex(r.toASN1Object()), "a2" + plain.substr(2));
  r.setExplicit(3, 0x80);
  EXPECT_EQ(hex(r.toASN1Object()), element("a3", plain));
  r.clearTag();
  EXPECT_EQ(hex(r.toASN1Object()), plain);
}

TEST(RecordRunner, SetterCopiesThroughDerAndTagsTheMember) {
  RSample r;
  RRDNSequence name(bs("300c310a300806035504031301" "61"));
  ASSERT_EQ(name.getError(), 0);
  ASSERT_EQ(r.setName(name), 0);
  EXPECT_EQ(hex(r.m_name.toASN1Object()), "300c310a3008060355040313016" "1");

  RExtensions list;
  ASSERT_EQ(r.setList(list), 0);
  EXPECT_EQ(r.m_ucBitMask, 0x02);
  EXPECT_EQ(r.m_list.getTaggedType(), ASN1_IMPLICIT);
  EXPECT_EQ(hex(r.m_list.toASN1Object()), "a100");

  // An argument that does not encode: 1 "data" with its own trace behind.
  RRDNSequence broken;
  broken.setImplicit(-1, 0x80);
  EXPECT_EQ(r.setName(broken), 1);
  EXPECT_EQ(chain(r.getErrorMessage()).rfind("RSample::setName-data(1),RRDNSequence::toASN1Object-m_SEQ(1),", 0), 0u)
      << chain(r.getErrorMessage());
  EXPECT_EQ(hex(r.m_name.toASN1Object()), "300c310a30080603550403130161");  // unchanged

  // A primitive setter's failure is site 1 under the member's label.
  EXPECT_EQ(r.setNumber(bs("05")), 0);
  EXPECT_EQ(r.getNumber(), 5);
}

TEST(RecordRunner, IntegerGetterRefusesValuesAnIntCannotHold) {
  struct Case {
    const char* octets;
    int value;
    int error;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"00", 0, 0},
      {"7fffffff", 2147483647, 0},
      {"80000000", -2147483647 - 1, 0},
      {"00ff", 255, 0},
      {"ff7f", -129, 0},
      {"0000000001", 1, 0},  // sign octets in front carry no value
      {"ffffffff80", -128, 0},
      {"0080000000", 0, 1},  // 2^31
      {"ff7fffffff", 0, 1},  // -2^31 - 1
      {"0102030405060708090a0b0c0d0e0f1011121314", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.octets);
    RSample r;
    r.m_number.setValue(bs(c.octets));
    EXPECT_EQ(r.getNumber(), c.value);
    EXPECT_EQ(r.getError(), c.error);
    if (c.error != 0) {
      EXPECT_EQ(chain(r.getErrorMessage()), "RSample::getNumber-m_number(1),The value does not fit in an int.");
    }
  }
}

TEST(RecordRunner, WrappedAndImplicitReadersTakeTheInnerElement) {
  ByteString inner, why;
  EXPECT_EQ(takeWrapped(bs("a1050403010203"), inner, why), 0);
  EXPECT_EQ(hex(inner), "0403010203");
  EXPECT_EQ(takeWrapped(bs("a180040101" "0000"), inner, why), 0);  // indefinite length
  EXPECT_EQ(hex(inner), "040101");
  EXPECT_NE(takeWrapped(bs("a1"), inner, why), 0);
  EXPECT_EQ(takeWrapped(bs("a100"), inner, why), 4);

  ASN1Sequence s;
  EXPECT_EQ(decodeImplicit(MemberRef(s), bs("a3030201" "05"), 0x30), 0);
  EXPECT_EQ(s.getComponentCount(), 1);
  EXPECT_EQ(s.getTaggedType(), ASN1_UNTAGGED);
}

// A list record over a SET, and one over a SEQUENCE.
TEST(RecordList, AddGetAndTheirFailures) {
  RRelativeDistinguishedName rdn;
  RAttributeTypeAndValue b, a;
  ASSERT_EQ(b.setType("2.5.4.3"), 0);
  b.setValue(bs("130162"));
  ASSERT_EQ(a.setType("2.5.4.3"), 0);
  a.setValue(bs("130161"));
  ASSERT_EQ(rdn.add(b), 0);
  ASSERT_EQ(rdn.add(a), 0);
  // Kept in the order added: a SET OF is not sorted here.
  EXPECT_EQ(hex(rdn.toASN1Object()), "3114" "300806035504031301" "62" "300806035504031301" "61");
  EXPECT_EQ(rdn.getCount(), 2);
  EXPECT_EQ(hex(rdn.get(1)), "30080603550403130161");
  EXPECT_EQ(rdn.getError(), 0);

  const ByteString& none = rdn.get(2);
  EXPECT_EQ(none.getLength(), 0);
  EXPECT_EQ(rdn.getError(), 1);
  EXPECT_EQ(chain(rdn.getErrorMessage()),
            "RRelativeDistinguishedName::get-m_SET(1),ASN1Sequence::getComponent-index(1),"
            "Component No(2) <= index(2) Error");
  rdn.get(0);
  EXPECT_EQ(rdn.getError(), 0);

  RAttributeTypeAndValue broken;  // a tag number no encoding has
  broken.setImplicit(-1, 0x80);
  EXPECT_EQ(rdn.add(broken), 1);
  EXPECT_EQ(chain(rdn.getErrorMessage()).rfind("RRelativeDistinguishedName::add-data(1),RAttributeTypeAndValue::toASN1Object-asnSeq(2),", 0), 0u)
      << chain(rdn.getErrorMessage());
  EXPECT_EQ(rdn.getCount(), 2);

  RRDNSequence name;
  EXPECT_EQ(name.fromASN1Object(bs("310100")), 1);
  EXPECT_EQ(chain(name.getErrorMessage()).rfind("RRDNSequence::fromASN1Object-m_SEQ(1),", 0), 0u);
}

TEST(RecordList, TagFollowsTheRecord) {
  RExtensions list(bs("a3023000"));  // [3] { SEQUENCE OF { } }: the extensions of a TBS
  ASSERT_EQ(list.getError(), 0);
  EXPECT_EQ(list.getTaggedType(), ASN1_EXPLICIT);
  EXPECT_EQ(list.getOptionTagNo(), 3);
  EXPECT_EQ(hex(list.toASN1Object()), "a3023000");
  // Untagged again, it writes no tag (not the one the decode left on its
  // container).
  list.clearTag();
  EXPECT_EQ(hex(list.toASN1Object()), "3000");
  list.setImplicit(1, 0x80);
  EXPECT_EQ(hex(list.toASN1Object()), "a100");
}

// CHOICE { number INTEGER, bits BIT STRING, octets [0] IMPLICIT OCTET STRING }
// by bit: decoding sites 1 the element, 2 number, 3 bits, 4 octets, 5 an
// unknown tag; encoding 1 number, 2 bits, 3 octets, 4 nothing chosen.
// The codec of a sample choice R with one member per alternative.
template <class R>
class MemberChoice : public RObject {
 public:
  ByteString& toASN1Object() override { return encodeChoice(*this, m_ucBitMask, R::choices()); }
  int fromASN1Object(const ByteString& der) override {
    return decodeWhole(static_cast<R&>(*this), der, R::choices().keepsPartialState);
  }
  int readFresh(const ByteString& der) override { return decodeChoice(*this, m_ucBitMask, R::choices(), der); }
  unsigned char m_ucBitMask = 0;
};

class RSampleChoice : public MemberChoice<RSampleChoice> {
 public:
  ASN1Integer m_number;
  ASN1BitString m_bits;
  ASN1OctetString m_octets;

  static const ChoiceLayout& choices() {
    static constexpr Alternative kAlternatives[] = {
        R_ALTERNATIVE(RSampleChoice, m_number, ASN1_TAG_INTEGER, 0x01),
        R_ALTERNATIVE(RSampleChoice, m_bits, ASN1_TAG_BITSTRING, 0x02),
        Alternative{0, 0, 0x04, "m_octets", __LINE__,
                    &memberOf<RSampleChoice, ASN1OctetString, &RSampleChoice::m_octets>},
    };
    // Decodes in place, as RDirectoryString does: a failed member keeps its choice.
    static const ChoiceLayout kLayout = R_CHOICE_LAYOUT(
        RSampleChoice, kAlternatives, "Nothing.", "Unknown.", "ucTag", false).keepingPartialState();
    return kLayout;
  }
};

TEST(RecordChoice, MemberChoiceSelectsDecodesAndReportsBySite) {
  struct Case {
    const char* name;
    const char* input;
    int code;
    unsigned char choice;
    const char* chainStart;
  };
  const Case cases[] = {
      {"number", "020105", 0, 0x01, ""},
      {"bits", "03020780", 0, 0x02, ""},
      {"octets by context tag", "8002abcd", 0, 0x04, ""},
      {"number inside an explicit tag", "a103020105", 0, 0x01, ""},
      {"cut", "0203", 1, 0x00, "RSampleChoice::fromASN1Object-asnObj(1),ASN1Object::"},
      // The choice stays made when its member refuses the value.
      {"bits refused", "03020800", 3, 0x02, "RSampleChoice::fromASN1Object-m_bits(3),ASN1BitString::"},
      {"unknown", "0500", 5, 0x00, "RSampleChoice::fromASN1Object-ucTag(5),Unknown."},
      {"other context tag", "8101ff", 5, 0x00, "RSampleChoice::fromASN1Object-ucTag(5),Unknown."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSampleChoice r;
    EXPECT_EQ(r.fromASN1Object(bs(c.input)), c.code);
    EXPECT_EQ(r.m_ucBitMask, c.choice);
    const std::string trace = chain(r.getErrorMessage());
    EXPECT_EQ(trace.compare(0, std::string(c.chainStart).size(), c.chainStart), 0) << trace;
  }
  RSampleChoice r;
  EXPECT_EQ(r.toASN1Object().getLength(), 0);
  EXPECT_EQ(r.getError(), 4);
  EXPECT_EQ(chain(r.getErrorMessage()), "RSampleChoice::toASN1Object-m_ucBitMask(4),Nothing.");
  ASSERT_EQ(r.fromASN1Object(bs("03020780")), 0);
  EXPECT_EQ(hex(r.toASN1Object()), "03020780");
  r.m_bits.setPrimitiveTag(ASN1_TAG_NONE);
  EXPECT_EQ(r.toASN1Object().getLength(), 0);
  EXPECT_EQ(r.getError(), 2);
  EXPECT_EQ(chain(r.getErrorMessage()).rfind("RSampleChoice::toASN1Object-m_bits(2),", 0), 0u);
}

// CHOICE { validity [0] EXPLICIT Validity, names [1] IMPLICIT GeneralNames,
// number INTEGER }, read and written inside its container's tag: decoding
// sites 1 the wrapper, 2 the element, 3 validity, 4 names, 5 number, 6 an
// unknown tag; encoding 1 validity, 2 names, 3 number, 4 nothing chosen,
// 5 the wrapper.
class RTaggedChoice : public MemberChoice<RTaggedChoice> {
 public:
  RValidity m_validity;
  RGeneralNames m_names;
  ASN1Integer m_number;

  static const ChoiceLayout& choices() {
    static constexpr Alternative kAlternatives[] = {
        R_TAGGED_ALTERNATIVE(RTaggedChoice, m_validity, Tagging::kExplicit, 0, 1),
        R_TAGGED_ALTERNATIVE(RTaggedChoice, m_names, Tagging::kImplicitSequence, 1, 2),
        R_ALTERNATIVE(RTaggedChoice, m_number, ASN1_TAG_INTEGER, 3),
    };
    static const ChoiceLayout kLayout =
        R_CHOICE_LAYOUT(RTaggedChoice, kAlternatives, "Nothing.", "Unknown.", "ucTag", false).insideItsTag();
    return kLayout;
  }
};

TEST(RecordChoice, TaggedAlternativesHoldRecordsAndTheChoiceItsContainersTag) {
  struct Case {
    const char* name;
    int containerTag;  // the record's own EXPLICIT tag number, or -1
    std::string input;
    int code;
    unsigned char choice;
    const char* chainStart;
  };
  const std::string validity = rectest::sample::kValidity;
  const Case cases[] = {
      {"EXPLICIT record", -1, element("a0", validity), 0, 1, ""},
      {"IMPLICIT SEQUENCE OF", -1, "a103820161", 0, 2, ""},
      {"universal", -1, "020105", 0, 3, ""},
      {"inside the container's tag", 5, element("a5", "a103820161"), 0, 2, ""},
      {"record refuses", -1, element("a0", seq(rectest::sample::kTime1 + "0500")), 3, 0,
       "RTaggedChoice::fromASN1Object-m_validity(3),RValidity::fromASN1Object-m_notAfter("},
      {"IMPLICIT list cut", -1, "a1038201", 2, 0, "RTaggedChoice::fromASN1Object-asnObj(2),"},
      {"context tag of no alternative", -1, "a2023000", 6, 0, "RTaggedChoice::fromASN1Object-ucTag(6),Unknown."},
      {"APPLICATION tag of an alternative's number", -1, "6103820161", 6, 0,
       "RTaggedChoice::fromASN1Object-ucTag(6),Unknown."},
      {"empty container tag", 5, "a500", 1, 0, "RTaggedChoice::fromASN1Object-asnSeq(1),"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RTaggedChoice r;
    if (c.containerTag >= 0) r.setExplicit(c.containerTag, 0x80);
    EXPECT_EQ(r.fromASN1Object(bs(c.input)), c.code);
    EXPECT_EQ(r.m_ucBitMask, c.choice);
    const std::string trace = chain(r.getErrorMessage());
    EXPECT_EQ(trace.compare(0, std::string(c.chainStart).size(), c.chainStart), 0) << trace;
    if (c.code == 0) {
      EXPECT_EQ(hex(r.toASN1Object()), c.input);
      EXPECT_EQ(r.getError(), 0) << chain(r.getErrorMessage());
    }
  }

  // Writing: the alternative's tag from the table, whatever the member held.
  RTaggedChoice r;
  EXPECT_EQ(r.toASN1Object().getLength(), 0);
  EXPECT_EQ(chain(r.getErrorMessage()), "RTaggedChoice::toASN1Object-m_ucBitMask(4),Nothing.");
  RGeneralNames names;
  ASSERT_EQ(names.fromASN1Object(bs("3003820161")), 0);
  ASSERT_EQ(setAlternative(r, RTaggedChoice::choices(), R_SITE, r.m_names, names, r.m_ucBitMask), 0);
  EXPECT_EQ(r.m_ucBitMask, 2);
  EXPECT_EQ(hex(r.toASN1Object()), "a103820161");
  r.setImplicit(7, 0x80);
  EXPECT_EQ(hex(r.toASN1Object()), element("a7", "a103820161"));
}

TEST(RecordChoice, SitesOfTheHeldChoice) {
  RX520name n;
  EXPECT_EQ(n.toASN1Object().getLength(), 0);
  EXPECT_EQ(n.getError(), 1);
  EXPECT_EQ(chain(n.getErrorMessage()), "RX520name::toASN1Object-m_ucBitMask(1),Any component is not chosen.");
  EXPECT_EQ(n.fromASN1Object(bs("160161")), 2);
  EXPECT_EQ(chain(n.getErrorMessage()), "RX520name::fromASN1Object-asnObj(2),Unknown component is chosen.");
  EXPECT_EQ(n.getBitMask(), 0);
  ASSERT_EQ(n.fromASN1Object(bs("1e020041")), 0);
  EXPECT_EQ(n.getBitMask(), RX520name::kBMPString);
  EXPECT_EQ(hex(n.toASN1Object()), "1e020041");
}

TEST(RecordBase, TracesChainAndTaggingStaysAsGiven) {
  RSample r;
  EXPECT_EQ(r.getError(), 0);
  EXPECT_EQ(r.getErrorMessage().getLength(), 0);
  EXPECT_EQ(r.getTaggedType(), ASN1_UNTAGGED);
  EXPECT_EQ(r.getOptionTagNo(), 0);

  r.setError("/a/b\\c/RSample.cpp", 12, "RSample", "m", "label", 3, "inner");
  EXPECT_EQ(rectest::text(r.getErrorMessage()), "[RSample.cpp:12]RSample::m-label(3),inner");
  // The detail may be the record's own trace.
  r.setError("RSample.cpp", 20, "RSample", "outer", "x", 1, r.getErrorMessage().getString());
  EXPECT_EQ(rectest::text(r.getErrorMessage()),
            "[RSample.cpp:20]RSample::outer-x(1),[RSample.cpp:12]RSample::m-label(3),inner");
  r.setError("RSample.cpp", 21, "RSample", "m", "x", 2, nullptr);
  EXPECT_EQ(rectest::text(r.getErrorMessage()), "[RSample.cpp:21]RSample::m-x(2)");

  r.setExplicit(4, 0x80);
  EXPECT_EQ(r.getTagClass(), 0x80);  // the constructed bit is added when written
  r.clearTag();
  EXPECT_EQ(r.getTaggedType(), ASN1_UNTAGGED);
  EXPECT_EQ(r.getOptionTagNo(), 4);
}

}  // namespace

namespace {

// Records are plain values: one assigned from another holds its own copy,
// so a caller can decode into a scratch record and keep it only on success.
TEST(RecordBase, RecordsAssignAsValues) {
  const std::string name = "300c310a30080603550403130161";
  RRDNSequence a(bs(name));
  ASSERT_EQ(a.getError(), 0);
  RRDNSequence b;
  b = a;
  ASSERT_EQ(a.fromASN1Object(bs("3000")), 0);
  EXPECT_EQ(hex(b.toASN1Object()), name);
  EXPECT_EQ(b.getCount(), 1);
  EXPECT_EQ(hex(a.toASN1Object()), "3000");
  // Its failures still report under its own class.
  EXPECT_EQ(b.get(5).getLength(), 0);
  EXPECT_EQ(chain(b.getErrorMessage()).rfind("RRDNSequence::get-m_SEQ(1),", 0), 0u);

  RSample s;
  ASSERT_EQ(s.fromASN1Object(bs(seq(kNumber + kFlag + kName + kAny + kTail))), 0);
  RSample t;
  t = s;
  EXPECT_EQ(hex(t.toASN1Object()), seq(kNumber + kFlag + kName + kAny + kTail));
}

}  // namespace
