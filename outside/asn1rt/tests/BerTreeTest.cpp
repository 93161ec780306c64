// The BER tree: what it reads, what it refuses, and that writing back
// rebuilds only the elements marked changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Asn1rt.h"
#include "TestSupport.h"

namespace {

using asn1rt::ByteView;
using asn1rt::DecodeStatus;
using asn1rt::Element;
using testing_support::Bytes;
using testing_support::FromHex;
using testing_support::RunCommand;
using testing_support::ToHex;

ByteView ViewOf(const Bytes& b) { return {b.data(), b.size()}; }

// Primitive elements are marked as well. Encode still copies them byte for byte, since only
// changed constructed elements are rebuilt.
void MarkAllChanged(Element& e) {
  e.changed = true;
  for (Element& child : e.children) MarkAllChanged(child);
}

// Examples of X.690's forms: each must read back unchanged, and when every
// element is marked changed, come out with minimal definite lengths while
// indefinite lengths stay indefinite.
TEST(Asn1rtBer, ReadsEveryFormAndRebuildsChangedElementsCanonically) {
  struct Case {
    const char* name;
    const char* input;
    const char* rebuilt;
  };
  // For example, "30 82 00 03 ..." shrinks to "30 03" because length 3 needs one octet. In "BF 81
  // 00 81 03 ..." the three identifier octets are kept while 81 03 becomes 03.
  const Case cases[] = {
      {"empty sequence", "30 00", "30 00"},
      {"primitive", "02 01 05", "02 01 05"},
      {"non-minimal long length", "30 82 00 03 02 01 05", "30 03 02 01 05"},
      {"long length with leading zero octets", "30 84 00 00 00 03 02 01 05", "30 03 02 01 05"},
      {"indefinite sequence", "30 80 02 01 05 00 00", "30 80 02 01 05 00 00"},
      {"nested indefinite", "30 80 31 80 02 01 01 00 00 05 00 00 00", "30 80 31 80 02 01 01 00 00 05 00 00 00"},
      {"constructed octet string in chunks", "24 80 04 01 AA 04 02 BB CC 00 00", "24 80 04 01 AA 04 02 BB CC 00 00"},
      {"definite constructed string", "24 81 06 04 01 AA 04 01 BB", "24 06 04 01 AA 04 01 BB"},
      {"high tag number", "BF 81 00 81 03 02 01 07", "BF 81 00 03 02 01 07"},
      {"primitive context tag", "80 02 12 34", "80 02 12 34"},
      {"indefinite context tag", "A0 80 30 00 00 00", "A0 80 30 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes input = FromHex(c.input);
    Element tree;
    ASSERT_EQ(asn1rt::Decode(ViewOf(input), tree), DecodeStatus::kOk);
    // An untouched tree writes back the input exactly, non-minimal lengths included.
    EXPECT_EQ(ToHex(asn1rt::Encode(tree)), ToHex(input));
    EXPECT_EQ(asn1rt::EncodedSize(tree), input.size());
    MarkAllChanged(tree);
    const Bytes rebuilt = asn1rt::Encode(tree);
    EXPECT_EQ(ToHex(rebuilt), ToHex(FromHex(c.rebuilt)));
    // Encode reserves with EncodedSize, so the two must agree after rebuilding too.
    EXPECT_EQ(asn1rt::EncodedSize(tree), rebuilt.size());
  }
}

TEST(Asn1rtBer, KeepsTagsLengthsAndContentsOfEachElement) {
  // BF 81 00 is a constructed context tag in high form: (0x01 << 7) | 0x00 = 128. With 80
  // (indefinite) the header is 4 octets. The child starts at offset 4 and takes 11 octets: 2
  // header, 7 contents, 2 end-of-contents.
  const Bytes input = FromHex("BF 81 00 80 24 80 04 01 AA 04 02 BB CC 00 00 00 00");
  Element tree;
  ASSERT_EQ(asn1rt::Decode(ViewOf(input), tree), DecodeStatus::kOk);
  EXPECT_EQ(tree.tagClass, asn1rt::kContextSpecific);
  EXPECT_EQ(tree.tagNumber, 128u);
  EXPECT_TRUE(tree.indefinite);
  EXPECT_EQ(tree.identifierSize, 3);
  EXPECT_EQ(tree.headerSize, 4);
  ASSERT_EQ(tree.children.size(), 1u);
  const Element& string = tree.children[0];
  EXPECT_TRUE(string.Is(asn1rt::kUniversal, asn1rt::kTagOctetString));
  EXPECT_TRUE(string.constructed);
  EXPECT_EQ(string.whole.data, input.data() + 4);
  EXPECT_EQ(string.whole.size, 11u);
  // Contents() leaves out the child's own end-of-contents octets.
  EXPECT_EQ(ToHex(Bytes(string.Contents().data, string.Contents().data + string.Contents().size)),
            "0401aa0402bbcc");
  ASSERT_EQ(string.children.size(), 2u);
  EXPECT_EQ(string.children[1].Contents().size, 2u);
}

TEST(Asn1rtBer, RefusesMalformedInputWithItsReason) {
  struct Case {
    const char* name;
    const char* input;
    DecodeStatus status;
  };
  // "long length past the end" asks for FF FF FF FF bytes with one left. "tag number beyond 32
  // bits" reaches 0x10 << 21 = 2^25 after four octets, which exceeds UINT32_MAX >> 7 before the
  // fifth shift. "length beyond size_t" gives nine length octets; the first eight already make
  // 2^56, which exceeds SIZE_MAX >> 8 on a 64-bit size_t.
  const Case cases[] = {
      {"nothing", "", DecodeStatus::kTruncated},
      {"identifier only", "30", DecodeStatus::kTruncated},
      {"contents past the end", "30 03 02 01", DecodeStatus::kTruncated},
      {"child past its parent", "30 02 02 02 01 01", DecodeStatus::kTruncated},
      {"long length past the end", "04 84 FF FF FF FF 00", DecodeStatus::kTruncated},
      {"length octets missing", "04 82 01", DecodeStatus::kTruncated},
      {"no end-of-contents", "30 80 02 01 05", DecodeStatus::kTruncated},
      {"high tag number cut off", "1F 81", DecodeStatus::kTruncated},
      {"indefinite primitive", "04 80 00 00", DecodeStatus::kBadForm},
      {"constructed INTEGER", "22 03 02 01 00", DecodeStatus::kBadForm},
      {"primitive SEQUENCE", "10 00", DecodeStatus::kBadForm},
      {"end-of-contents inside a definite length", "30 02 00 00", DecodeStatus::kBadIdentifier},
      {"end-of-contents with a length", "30 80 00 01 00 00 00", DecodeStatus::kBadIdentifier},
      {"high tag number padded", "1F 80 01 00", DecodeStatus::kBadIdentifier},
      {"high form for a low tag number", "1F 1E 00", DecodeStatus::kBadIdentifier},
      {"tag number beyond 32 bits", "1F 90 80 80 80 00 00", DecodeStatus::kBadIdentifier},
      {"reserved length octet", "04 FF 00", DecodeStatus::kBadLength},
      {"length beyond size_t", "04 89 01 00 00 00 00 00 00 00 00", DecodeStatus::kBadLength},
      {"trailing byte", "02 01 05 00", DecodeStatus::kTrailingData},
      {"two elements", "05 00 05 00", DecodeStatus::kTrailingData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes input = FromHex(c.input);
    Element tree;
    EXPECT_EQ(asn1rt::Decode(ViewOf(input), tree), c.status);
  }
}

TEST(Asn1rtBer, BoundsNesting) {
  // Builds `levels` indefinite SEQUENCEs, each open one inside the last, then closes them all.
  auto nested = [](unsigned levels) {
    Bytes b;
    for (unsigned i = 0; i < levels; ++i) b.insert(b.end(), {0x30, 0x80});
    for (unsigned i = 0; i < levels; ++i) b.insert(b.end(), {0x00, 0x00});
    return b;
  };
  Element tree;
  const Bytes deepest = nested(asn1rt::kMaxDepth);
  // kMaxDepth levels put the innermost element at depth 63, below the limit. One more level
  // reaches depth 64 and is refused.
  EXPECT_EQ(asn1rt::Decode(ViewOf(deepest), tree), DecodeStatus::kOk);
  const Bytes tooDeep = nested(asn1rt::kMaxDepth + 1);
  EXPECT_EQ(asn1rt::Decode(ViewOf(tooDeep), tree), DecodeStatus::kTooDeep);
  // A hostile depth ends at the limit, not in a stack overflow.
  const Bytes bomb = nested(200000);
  EXPECT_EQ(asn1rt::Decode(ViewOf(bomb), tree), DecodeStatus::kTooDeep);
}

// An untouched sibling keeps even its non-minimal length; the changed
// indefinite element keeps its form; only the parent gets a new length.
TEST(Asn1rtBer, RebuildsOnlyThePathToAChange) {
  // The outer 11 (17) is the first child of 7 octets plus the second child of 10.
  const Bytes input = FromHex("30 11  30 82 00 03 02 01 05  30 80 02 01 07 02 01 08 00 00");
  Element tree;
  ASSERT_EQ(asn1rt::Decode(ViewOf(input), tree), DecodeStatus::kOk);
  Element& second = tree.children[1];
  second.children.pop_back();
  second.changed = true;
  tree.changed = true;
  // Dropping 02 01 08 leaves 7 + 7 = 14 = 0x0E for the outer length. The second child stays
  // indefinite.
  EXPECT_EQ(ToHex(asn1rt::Encode(tree)), ToHex(FromHex("30 0E  30 82 00 03 02 01 05  30 80 02 01 07 00 00")));

  // Growing past 127 octets takes the parent to a long-form length.
  const Bytes big = FromHex("04 81 80" + std::string(256, '7'));
  Element bigElement;
  ASSERT_EQ(asn1rt::Decode(ViewOf(big), bigElement), DecodeStatus::kOk);
  second.children.push_back(bigElement);
  const Bytes grown = asn1rt::Encode(tree);
  // The second child grows to 2 + 3 + 131 + 2 = 138 octets, so the children total 7 + 138 = 145 =
  // 0x91. That is over 127, so the outer header becomes 30 81 91.
  EXPECT_EQ(ToHex(Bytes(grown.begin(), grown.begin() + 3)), "308191");
  EXPECT_EQ(grown.size(), 3 + 7 + 5 + 3 + 128 + 2);
}

// "context tags and long length" pads to 128 contents octets: 04 7E plus 126 filler. That makes 81
// 80 the minimal length.
TEST(Asn1rtBer, TellsDerFromOtherBer) {
  struct Case {
    const char* name;
    const char* input;
    size_t filler;  // octets 0x41 appended to the input
    bool der;
  };
  const Case cases[] = {
      {"sequence", "30 06 02 01 05 01 01 FF", 0, true},
      {"context tags and long length", "A0 81 80 04 7E", 126, true},
      {"indefinite length", "30 80 02 01 05 00 00", 0, false},
      {"non-minimal length", "30 81 03 02 01 05", 0, false},
      {"non-minimal length deep inside", "A0 06 30 04 04 82 00 00", 0, false},
      {"constructed OCTET STRING", "24 03 04 01 AA", 0, false},
      {"constructed UTF8String", "2C 03 0C 01 41", 0, false},
      {"BOOLEAN true not FF", "01 01 01", 0, false},
      {"INTEGER with a redundant 00", "02 02 00 7F", 0, false},
      {"INTEGER with a redundant FF", "02 02 FF 80", 0, false},
      {"INTEGER needing its 00", "02 02 00 80", 0, true},
      {"empty INTEGER", "02 00", 0, false},
      {"NULL with contents", "05 01 00", 0, false},
      {"not BER at all", "30 05 02 01", 0, false},
      {"trailing byte", "05 00 00", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes input = FromHex(c.input);
    input.insert(input.end(), c.filler, 0x41);
    EXPECT_EQ(asn1rt::IsDer(ViewOf(input)), c.der);
  }
}

TEST(Asn1rtBer, AppendsMinimalHeaders) {
  struct Case {
    size_t length;
    const char* header;
  };
  // 0x1000000 needs four length octets, hence 84 01 00 00 00.
  const Case cases[] = {{0, "3000"},          {127, "307f"},        {128, "308180"},
                        {255, "3081ff"},      {256, "30820100"},    {65535, "3082ffff"},
                        {65536, "3083010000"}, {0x1000000, "308401000000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Bytes out;
    asn1rt::AppendHeader(out, 0x30, c.length);
    EXPECT_EQ(ToHex(out), c.header);
  }
}

// pyasn1's DER encoder sorts the members of a SET OF; ours must agree.
TEST(Asn1rtBer, SetOrderAgreesWithPyasn1) {
  // The members include prefixes of one another (0400 and 04020000, 040100), a long-form length
  // and a high-form tag, so both the length tie-break and byte order are exercised.
  const std::vector<std::string> members = {
      "0401ff", "0400", "040100", "04020000", "0c0141", "3000", "020100", "048180" + std::string(256, 'a'),
      "04020001", "a0023000", "1f1f00", "04017f"};
  std::ostringstream script;
  script << "from pyasn1.type import univ\n"
            "from pyasn1.codec.der import encoder\n"
            "s = univ.SetOf(componentType=univ.Any())\n";
  // univ.Any keeps each encoding as given, so pyasn1 sorts the raw member encodings.
  for (const std::string& m : members) script << "s.append(univ.Any(bytes.fromhex('" << m << "')))\n";
  script << "print(encoder.encode(s).hex())\n";
  // The script goes to the interpreter on standard input ("-"). Its first output line is the hex
  // of the sorted SET.
  const auto result = RunCommand(testing_support::OraclePython() + " -", script.str());
  ASSERT_EQ(result.exit_code, 0) << result.output;
  const Bytes set = FromHex(result.output.substr(0, result.output.find('\n')));
  Element oracle;
  ASSERT_EQ(asn1rt::Decode(ViewOf(set), oracle), DecodeStatus::kOk);

  std::vector<Bytes> ours;
  for (const std::string& m : members) ours.push_back(FromHex(m));
  std::sort(ours.begin(), ours.end(), [](const Bytes& a, const Bytes& b) {
    return asn1rt::DerSetOrderBefore(ViewOf(a), ViewOf(b));
  });
  // The oracle's members, in pyasn1's order, are compared one by one with our sort.
  ASSERT_EQ(oracle.children.size(), ours.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    const ByteView w = oracle.children[i].whole;
    EXPECT_EQ(ToHex(Bytes(w.data, w.data + w.size)), ToHex(ours[i])) << "member " << i;
  }
}

}  // namespace
