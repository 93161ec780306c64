// SEQUENCE and SET: building, splitting into components and reading them.
#include "ASN1Integer.h"
#include "ASN1Null.h"
#include "ASN1OctetString.h"
#include "ASN1Sequence.h"
#include "ASN1Set.h"
#include "AllocationProbe.h"
#include "AsnTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using asn1test::bs;
using asn1test::hex;

// For a universal tag, type is the tag number and option its negation (INTEGER gives 2 and -2).
// For a context tag, type is -2 and option is the tag number.
struct Part {
  const char* der;
  int type;    // getComponentType
  int option;  // getOptionNo
};

TEST(ASN1Sequence, SplitsComponents) {
  struct Case {
    const char* name;
    const char* der;
    std::vector<Part> parts;
  };
  // 9F 2A is the high-tag form with number 0x2A = 42. An indefinite component keeps its
  // end-of-contents octets in its returned bytes (308005000000). 0x20 is constructed universal 0.
  const Case cases[] = {
      {"empty", "3000", {}},
      {"integer and explicit [0]", "300602010" "1A00105", {{"020101", 2, -2}, {"A00105", -2, 0}}},
      {"indefinite with nested indefinite", "3080" "0401AA" "30800500" "0000" "0000",
       {{"0401AA", 4, -4}, {"308005000000", 16, -16}}},
      {"implicit, explicit and high tags", "300B" "800100" "A1020500" "9F2A0100",
       {{"800100", -2, 0}, {"A1020500", -2, 1}, {"9F2A0100", -2, 42}}},
      {"explicit indefinite component", "3008" "A2800500" "0000" "0500",
       {{"A28005000000", -2, 2}, {"0500", 5, -5}}},
      // Universal tag 0, primitive or constructed, is no context [0].
      {"universal tag 0 component", "30020000", {{"0000", 0, ASN1Sequence::kUniversalZero}}},
      {"constructed universal tag 0 beside [0]", "3008" "20020500" "A0020500",
       {{"20020500", 0, ASN1Sequence::kUniversalZero}, {"A0020500", -2, 0}}},
      // No tag number of another class passes for a context one.
      {"application and private tags", "3007" "400100" "DF2A0100",
       {{"400100", -2, ASN1Sequence::kForeignClass}, {"DF2A0100", -2, ASN1Sequence::kForeignClass}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1Sequence seq(bs(c.der));
    ASSERT_EQ(seq.getError(), 0) << seq.getErrorMessage().getString();
    ASSERT_EQ(seq.getComponentCount(), static_cast<int>(c.parts.size()));
    for (size_t i = 0; i < c.parts.size(); ++i) {
      SCOPED_TRACE(i);
      const int index = static_cast<int>(i);
      EXPECT_EQ(hex(seq.getComponent(index)), hex(bs(c.parts[i].der)));
      EXPECT_EQ(seq.getError(), 0);
      EXPECT_EQ(seq.getComponentType(index), c.parts[i].type);
      EXPECT_EQ(seq.getOptionNo(index), c.parts[i].option);
    }
    // An index at or past the count, or negative, gives -1 from both lookups rather than an error.
    const int count = seq.getComponentCount();
    EXPECT_EQ(seq.getComponentType(count), -1);
    EXPECT_EQ(seq.getOptionNo(count), -1);
    EXPECT_EQ(seq.getComponentType(-1), -1);
  }
}

TEST(ASN1Sequence, DecoderFailures) {
  struct Case {
    const char* name;
    const char* der;
    int code;
    const char* member;  // what the split names
  };
  // Code 2 is a wrong outer tag, 1 a base decode failure ("3005020101" claims 5 octets and holds
  // 3), and 3 a failure while splitting. The split trace names the check that refused.
  const Case cases[] = {
      {"set read as sequence", "3103020101", 2, nullptr},
      {"base decoding", "3005020101", 1, nullptr},
      {"unknown universal tag inside", "30020E00", 3, "checkASN1Member(1)"},
      {"tag number too long inside", "30069F8180800100", 3, "GetHighTag(3)"},
      {"explicit component without end", "3004A0800500", 3, "findIndefiniteLengEnd(4)"},
      {"component without end", "300430800500", 3, "findIndefiniteLengEnd(5)"},
      {"component length past content", "3003020501", 3, "nValueLen(6)"},
      {"component length octets missing", "300102", 3, "nValueLen(6)"},
      {"component length of five octets", "30070285000000000101", 3, "nValueLen(6)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1Sequence seq;
    EXPECT_EQ(seq.fromASN1Object(bs(c.der)), c.code);
    const std::string trace = seq.getErrorMessage().getString();
    if (c.code == 2) {
      EXPECT_NE(trace.find("TagType(17)is not ASN1_TAG_SEQUENCE"), std::string::npos);
    }
    if (c.member != nullptr) {
      EXPECT_NE(trace.find("ASN1Sequence::fromASN1Object-ExtractComponentInfo(3),["), std::string::npos);
      EXPECT_NE(trace.find(std::string("ASN1Sequence::ExtractComponentInfo-") + c.member), std::string::npos)
          << trace;
    }
  }
  // A SET accepts 0x31 and refuses a SEQUENCE's 0x30 with code 2.
  ASN1Set set;
  EXPECT_EQ(set.fromASN1Object(bs("3103020101")), 0);
  EXPECT_EQ(set.getComponentCount(), 1);
  EXPECT_EQ(set.fromASN1Object(bs("3000")), 2);
  EXPECT_NE(std::string(set.getErrorMessage().getString()).find("ASN1Set::fromASN1Object-m_ucPrimitiveTag(2),TagType(16)is not ASN1_TAG_SET"),
            std::string::npos);
}

TEST(ASN1Sequence, BuildingKeepsOrderAndTags) {
  ASN1Integer one, two;
  one.setInteger(1);
  two.setInteger(2);
  two.setExplicit(0, 0x80);
  ASN1Null null;
  null.setImplicit(5, 0x80);

  ASN1Sequence seq;
  EXPECT_EQ(hex(seq.toASN1Object()), "3000");
  // Object components are encoded with their own tagging: EXPLICIT [0] wraps the INTEGER as
  // A003020102, and IMPLICIT [5] NULL becomes 8500. Bytes added with -1 go in as given.
  EXPECT_EQ(seq.addComponent(one), 0);
  EXPECT_EQ(seq.addComponent(two), 0);
  EXPECT_EQ(seq.addComponent(null), 0);
  EXPECT_EQ(seq.addComponent(bs("0401AA"), -1), 0);
  EXPECT_EQ(seq.getComponentCount(), 4);
  EXPECT_EQ(hex(seq.toASN1Object()), "300D" "020101" "A003020102" "8500" "0401AA");
  // getOptionComponent finds a component by its context tag number in the encoded bytes.
  EXPECT_EQ(hex(seq.getOptionComponent(5)), "8500");
  EXPECT_EQ(hex(seq.getOptionComponent(0)), "A003020102");
  // Components that were added rather than decoded carry no option number, even the INTEGER at
  // index 0.
  EXPECT_EQ(seq.getOptionNo(0), -1);
  EXPECT_EQ(seq.getComponentType(0), 1);  // the negation of -1 on a built sequence

  // A member that fails to encode adds an empty component.
  ASN1Object broken;
  // A bare ASN1Object has no encoding, yet addComponent still returns 0 and counts it.
  EXPECT_EQ(seq.addComponent(broken), 0);
  EXPECT_EQ(seq.getComponentCount(), 5);
  EXPECT_EQ(seq.getComponent(4).getLength(), 0);

  ASN1Set set;
  ASN1Integer b, a;
  b.setInteger(0x42);
  a.setInteger(0x41);
  set.addComponent(b);
  set.addComponent(a);
  // SET keeps insertion order; 42 before 41 shows no DER sorting is done.
  EXPECT_EQ(hex(set.toASN1Object()), "3106" "020142" "020141");  // as added, not sorted

  // Tagging set before clear is gone afterwards: the output is the untagged empty 3000.
  seq.setImplicit(3, 0x80);
  seq.clear();
  EXPECT_EQ(seq.getComponentCount(), 0);
  EXPECT_EQ(hex(seq.toASN1Object()), "3000");
}

TEST(ASN1Sequence, IndexAndOptionErrors) {
  ASN1Sequence seq(bs("3006020101A00105"));
  ASSERT_EQ(seq.getComponentCount(), 2);
  struct Case {
    int index;
    int code;
    const char* tail;
  };
  // Indexes 2 and -1 are outside the two components. The valid index 1 comes last to show that a
  // successful call resets the error to 0.
  const Case cases[] = {{2, 1, "Component No(2) <= index(2) Error"},
                        {-1, 1, "Component No(2) <= index(-1) Error"},
                        {1, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // getComponent returns a reference; on a bad index it refers to empty bytes.
    ByteString& out = seq.getComponent(c.index);
    EXPECT_EQ(seq.getError(), c.code);
    if (c.tail != nullptr) {
      EXPECT_EQ(out.getLength(), 0);
      std::string t = seq.getErrorMessage().getString();
      EXPECT_EQ(t.substr(t.find(',') + 1), c.tail);
      EXPECT_NE(t.find("]ASN1Sequence::getComponent-index(1),"), std::string::npos);
    }
  }
  // Option 3 is absent, so the result is empty with error 1; option 0 then succeeds and clears the
  // error.
  EXPECT_EQ(seq.getOptionComponent(3).getLength(), 0);
  EXPECT_EQ(seq.getError(), 1);
  std::string t = seq.getErrorMessage().getString();
  EXPECT_NE(t.find("]ASN1Sequence::getOptionComponent-option_no(1),Option No(3) is not exist"), std::string::npos);
  EXPECT_EQ(hex(seq.getOptionComponent(0)), "A00105");
  EXPECT_EQ(seq.getError(), 0);
}

TEST(ASN1Sequence, ManyComponentsSurviveGrowth) {
  ASN1Sequence built;
  std::string content;
  for (int i = 0; i < 45; ++i) {
    ASN1Integer n;
    n.setInteger(i);
    ASSERT_EQ(built.addComponent(n), 0);
    content += hex(n.toASN1Object());
  }
  // Components read back by index from both the built table and a decoded copy. The decoded
  // content must equal the plain concatenation of each INTEGER's encoding.
  ASN1Sequence decoded(built.toASN1Object());
  ASSERT_EQ(decoded.getComponentCount(), 45);
  for (int i = 0; i < 45; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ASN1Integer(built.getComponent(i)).getInteger(), i);
    EXPECT_EQ(ASN1Integer(decoded.getComponent(i)).getInteger(), i);
  }
  EXPECT_EQ(hex(decoded.getValue()), content);
}

TEST(ASN1Sequence, TaggedSequenceEncodings) {
  struct Case {
    const char* name;
    bool isSet;
    int tagging;
    int tagNo;
    const char* expected;
  };
  const Case cases[] = {
      {"implicit [2]", false, 1, 2, "A203020101"},
      {"explicit [3]", false, 2, 3, "A3053003020101"},
      {"implicit [1] set", true, 1, 1, "A103020101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1Set set;
    ASN1Sequence plain;
    // ASN1Set binds to an ASN1Sequence reference, so one path drives either class.
    ASN1Sequence& seq = c.isSet ? set : plain;
    seq.addComponent(bs("020101"), -1);
    if (c.tagging == 1) seq.setImplicit(c.tagNo, 0x80);
    if (c.tagging == 2) seq.setExplicit(c.tagNo, 0x80);
    // IMPLICIT [2] replaces 30 with A2 and keeps the constructed bit. EXPLICIT [3] wraps the whole
    // 30 03 020101 in A3 05.
    EXPECT_EQ(hex(seq.toASN1Object()), c.expected);
  }
  // A constructed context tag reads as EXPLICIT; an IMPLICIT SEQUENCE is read
  // by giving a copy the SEQUENCE identifier.
  ASN1Sequence explicitSeq(bs("A3053003020101"));
  EXPECT_EQ(explicitSeq.getError(), 0);
  EXPECT_EQ(explicitSeq.getTaggedType(), ASN1_EXPLICIT);
  EXPECT_EQ(explicitSeq.getComponentCount(), 1);
  ByteString implicitCopy = bs("A203020101");
  // 0x30 puts back the SEQUENCE identifier, so the IMPLICIT-tagged copy decodes as a plain
  // SEQUENCE.
  implicitCopy.setAt(0, 0x30);
  ASN1Sequence implicitSeq(implicitCopy);
  EXPECT_EQ(implicitSeq.getComponentCount(), 1);
}

// A component the content cannot take is not counted: the sequence keeps
// what it held, every component stays readable, and adding works again once
// memory is there.
TEST(ASN1Sequence, ComponentThatDoesNotFitIsNotCounted) {
  ASN1OctetString entry;
  // 98 octets of content plus tag 04 and length 0x62 make each entry 100 bytes. The 3000 entries
  // give a content of 300000 bytes.
  entry.setValue(ByteString(std::string(98, 'e').c_str()));
  const ByteString encoded = entry.toASN1Object();
  const std::string entryHex = hex(encoded);
  ASN1Sequence seq;
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(seq.addComponent(encoded, -1), 0);
  const int before = seq.getValueLength();
  int count = seq.getComponentCount();
  {
    // The content may still grow a little, into room it already has or to
    // its exact size, and then no more.
    allocation_probe::FailFrom fail(static_cast<size_t>(before) + 20000);
    int result = 0;
    for (int i = 0; i < 5000 && result == 0; ++i) {
      result = seq.addComponent(encoded, -1);
      if (result == 0) {
        ++count;
        // Each component added under the probe must read back whole, not just be counted.
        ASSERT_EQ(hex(seq.getComponent(count - 1)), entryHex);
      }
    }
    ASSERT_EQ(result, 1) << "the content never stopped growing";
    EXPECT_NE(std::string(seq.getErrorMessage().getString()).find("Memory Allocation Error"), std::string::npos);
  }
  // After the refusal, count and content agree at count × 100 bytes, and the slot past the last
  // component is empty.
  EXPECT_EQ(seq.getComponentCount(), count);
  EXPECT_EQ(seq.getValueLength(), count * encoded.getLength());
  EXPECT_EQ(hex(seq.getComponent(count - 1)), entryHex);
  EXPECT_EQ(seq.getComponent(count).getLength(), 0);
  // Once the probe is gone, adding works again, here with option 7, and a decoded copy splits to
  // count + 1.
  EXPECT_EQ(seq.addComponent(encoded, 7), 0);
  EXPECT_EQ(hex(seq.getOptionComponent(7)), entryHex);
  ASN1Sequence decoded(seq.toASN1Object());
  EXPECT_EQ(decoded.getComponentCount(), count + 1);
}

// A decode that fails leaves the sequence as it was, its table and its
// content together: a content replaced under the old table would no longer
// fit it.
TEST(ASN1Sequence, FailedDecodeKeepsTableAndContent) {
  struct Case {
    const char* name;
    const char* der;
    int code;
  };
  // 0x10 lacks the constructed bit (0x20), so it is a primitive SEQUENCE. "30" alone has no length
  // octet.
  const Case cases[] = {
      {"a SET read as SEQUENCE", "3103020101", 2},
      {"a component running past the content", "3003020501", 3},
      {"a primitive SEQUENCE", "1003020101", 2},
      {"cut input", "30", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1Sequence seq(bs("300A" "020101" "0401AA" "A0020500"));
    ASSERT_EQ(seq.getComponentCount(), 3);
    // Each refused decode must leave all three components, the option lookup and the encoding
    // exactly as before.
    EXPECT_EQ(seq.fromASN1Object(bs(c.der)), c.code);
    EXPECT_EQ(seq.getComponentCount(), 3);
    EXPECT_EQ(hex(seq.getComponent(1)), "0401AA");
    EXPECT_EQ(hex(seq.getOptionComponent(0)), "A0020500");
    EXPECT_EQ(hex(seq.toASN1Object()), "300A020101" "0401AA" "A0020500");
  }
}

}  // namespace
