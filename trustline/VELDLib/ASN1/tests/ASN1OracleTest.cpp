// The codec checked against encoders and decoders we did not write: pyasn1
// (Debian's python3-pyasn1) and the openssl command line.
#include "AsciiText.h"
#include "ASN1BMPString.h"
#include "ASN1BitString.h"
#include "ASN1Boolean.h"
#include "ASN1Enumerated.h"
#include "ASN1GeneralizedTime.h"
#include "ASN1IA5String.h"
#include "ASN1Integer.h"
#include "ASN1Null.h"
#include "ASN1NumericString.h"
#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "ASN1PrintableString.h"
#include "ASN1Sequence.h"
#include "ASN1Set.h"
#include "ASN1T61String.h"
#include "ASN1UTCTime.h"
#include "ASN1UTF8String.h"
#include "ASN1VisibleString.h"
#include "AsnTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using asn1test::bs;
using asn1test::hex;
using asn1test::python;

// Splits tool output into lines of whitespace-separated words and drops blank lines, so a printed
// record such as I 5 020105 020105 becomes four words. This is why the scripts print - for an
// empty value and replace spaces in renderings.
std::vector<std::vector<std::string>> lines(const std::string& output) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (!w.empty()) out.push_back(w);
  }
  return out;
}

// Python prints lowercase hex while the hex helper's text is uppercase, so every word holding
// octets goes through this before it is compared.
std::string upper(const std::string& s) { return ascii::UpperText(s); }

// pyasn1's DER encoder and ours agree on INTEGER and OBJECT IDENTIFIER, and
// each decodes what the other wrote.
TEST(ASN1Oracle, PyAsn1IntegersAndIdentifiers) {
  const auto run = python(R"(
import random
from pyasn1.codec.der import encoder
from pyasn1.type import univ
r = random.Random(7)
ints = [0, 1, -1, 127, 128, -128, -129, 255, 256, -65281, 2**31 - 1, -2**31, 2**23, -2**23 - 1]
ints += [r.randint(-2**31, 2**31 - 1) for _ in range(300)]
for v in ints:
    # pyasn1 pads negative powers of two with an FF octet; Python's own
    # integers give the minimal two's complement that X.690 asks for.
    minimal = v.to_bytes((v if v >= 0 else ~v).bit_length() // 8 + 1, 'big', signed=True)
    print('I', v, (bytes([2, len(minimal)]) + minimal).hex(), encoder.encode(univ.Integer(v)).hex())
oids = ['1.2.840.113549.1.1.11', '2.999.3', '2.39', '2.40', '2.47', '2.48', '0.0', '1.39',
        '2.5.29.19', '1.2.410.200004.1.1', '1.2.' + str(2**64 - 1), '2.' + str(2**64 - 81)]
for _ in range(100):
    first = r.randint(0, 2)
    second = r.randint(0, 39) if first < 2 else r.choice([r.randint(0, 200), r.randint(0, 2**63)])
    rest = [r.choice([r.randint(0, 127), r.randint(0, 2**32), r.randint(0, 2**64 - 1)])
            for _ in range(r.randint(0, 16))]
    oids.append('.'.join(str(a) for a in [first, second] + rest))
for o in oids:
    print('O', o, encoder.encode(univ.ObjectIdentifier(o)).hex())
)");
  ASSERT_EQ(run.exit_code, 0) << "python3-pyasn1 is required";
  int seen = 0;
  for (const auto& w : lines(run.output)) {
    ASSERT_GE(w.size(), 3u);
    SCOPED_TRACE(w[1]);
    const std::string der = upper(w[2]);
    ++seen;
    if (w[0] == "I") {
      // Every value printed is drawn within 32 bits, so the cast keeps it.
      const int value = static_cast<int>(std::stoll(w[1]));
      ASN1Integer mine;
      mine.setInteger(value);
      EXPECT_EQ(hex(mine.toASN1Object()), der);
      // Decoding the minimal form must give the value back with no error.
      ASN1Integer minimal(bs(der));
      EXPECT_EQ(minimal.getError(), 0);
      EXPECT_EQ(minimal.getInteger(), value);
      ASN1Integer theirs(bs(upper(w[3])));
      EXPECT_EQ(theirs.getError(), 0);
      // Five content octets read as 0 by design; pyasn1 writes -2^31 so.
      EXPECT_EQ(theirs.getInteger(), theirs.getValueLength() <= 4 ? value : 0);
    } else {
      // OIDs are built from the dotted text and must match pyasn1's octets. Arcs reach 2^64 - 1,
      // and second arcs go past 39 under first arc 2, where the first subidentifier 80 + second no
      // longer fits one octet from 2.48 on.
      ASN1ObjectIdentifier mine;
      ASSERT_EQ(mine.setOID(w[1].c_str()), 0);
      EXPECT_EQ(hex(mine.toASN1Object()), der);
      // The decoded identifier, printed with '.', must match the text pyasn1 started from.
      ASN1ObjectIdentifier theirs(bs(der));
      EXPECT_EQ(theirs.getError(), 0);
      EXPECT_STREQ(theirs.getOID('.').getString(), w[1].c_str());
    }
  }
  // 14 fixed plus 300 random integers, and 12 fixed plus 100 random OIDs.
  EXPECT_EQ(seen, 314 + 112);
}

// BER that pyasn1 writes: indefinite lengths, OCTET STRINGs cut into
// segments, high and implicit tag numbers.
TEST(ASN1Oracle, DecodesPyAsn1Ber) {
  // S records hold BER of a random-length OCTET STRING cut into chunks of 1 to 1000 octets,
  // definite or indefinite, followed by the data itself. Q records hold an indefinite SEQUENCE OF
  // n integers, then n and the integers; Q2 holds a sequence of two nested sequences. E and M
  // records hold an explicit or implicit context tag number with the integer. Tag numbers 0 to 30
  // fit the identifier octet, 31 and 127 take one high-form digit, 128 and 16383 two, and 16384
  // and 2^21 - 1 three.
  const auto run = python(R"(
import random
from pyasn1.codec.ber import encoder
from pyasn1.type import univ, tag
r = random.Random(11)
for _ in range(60):
    data = bytes(r.randrange(256) for _ in range(r.choice([0, 1, 5, 127, 128, 300, 70000])))
    chunk = r.choice([1, 3, 100, 1000])
    der = encoder.encode(univ.OctetString(data), defMode=r.random() < 0.5, maxChunkSize=chunk)
    print('S', der.hex(), data.hex() or '-')
for n in [0, 1, 19, 20, 21, 45]:
    s = univ.SequenceOf(componentType=univ.Integer())
    s.extend([r.randint(-2**31, 2**31 - 1) for _ in range(n)])
    print('Q', encoder.encode(s, defMode=False).hex(), n, *[int(v) for v in s])
inner = univ.SequenceOf(componentType=univ.Integer())
inner.extend([7, 8])
outer = univ.SequenceOf(componentType=univ.SequenceOf(componentType=univ.Integer()))
outer.extend([inner, inner])
print('Q2', encoder.encode(outer, defMode=False).hex(), 2)
for n in [0, 5, 30, 31, 127, 128, 16383, 16384, 2**21 - 1]:
    v = r.randint(-1000, 1000)
    e = univ.Integer(v).subtype(explicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, n))
    print('E', encoder.encode(e).hex(), n, v)
    i = univ.Integer(v).subtype(implicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatSimple, n))
    print('M', encoder.encode(i).hex(), n, v)
)");
  ASSERT_EQ(run.exit_code, 0) << "python3-pyasn1 is required";
  int seen = 0;
  for (const auto& w : lines(run.output)) {
    ++seen;
    const std::string der = upper(w[1]);
    SCOPED_TRACE(w[0] + " " + der.substr(0, 40));
    if (w[0] == "S") {
      // The decoding constructor must join the segments into one value; - stands for empty data.
      ASN1OctetString o(bs(der));
      EXPECT_EQ(o.getError(), 0) << o.getErrorMessage().getString();
      EXPECT_EQ(hex(o.getValue()), w[2] == "-" ? "" : upper(w[2]));
    } else if (w[0] == "Q") {
      ASN1Sequence seq(bs(der));
      ASSERT_EQ(seq.getError(), 0) << seq.getErrorMessage().getString();
      const int n = std::stoi(w[2]);
      ASSERT_EQ(seq.getComponentCount(), n);
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(seq.getComponentType(i), ASN1_TAG_INTEGER);
        // Each component is decoded on its own and compared with the integer pyasn1 was given.
        EXPECT_EQ(ASN1Integer(seq.getComponent(i)).getInteger(), static_cast<int>(std::stoll(w[3 + i])));
      }
    } else if (w[0] == "Q2") {
      ASN1Sequence seq(bs(der));
      ASSERT_EQ(seq.getError(), 0);
      ASSERT_EQ(seq.getComponentCount(), 2);
      // The second component is itself a SEQUENCE OF; its second integer is 8.
      ASN1Sequence inner(seq.getComponent(1));
      ASSERT_EQ(inner.getComponentCount(), 2);
      EXPECT_EQ(ASN1Integer(inner.getComponent(1)).getInteger(), 8);
    } else {
      ASN1Integer i(bs(der));
      ASSERT_EQ(i.getError(), 0) << i.getErrorMessage().getString();
      EXPECT_EQ(i.getTaggedType(), w[0] == "E" ? ASN1_EXPLICIT : ASN1_IMPLICIT);
      EXPECT_EQ(i.getOptionTagNo(), std::stoi(w[2]));
      EXPECT_EQ(i.getInteger(), std::stoi(w[3]));
      // Reapplies the tag number just read with class 0x80, the context class pyasn1 used, so the
      // encoder must spell the same number in the same octets as pyasn1. E records end up explicit
      // and M records implicit.
      i.setImplicit(i.getOptionTagNo(), 0x80);
      if (w[0] == "E") i.setExplicit(i.getOptionTagNo(), 0x80);
      EXPECT_EQ(hex(i.toASN1Object()), der);  // tag numbers written back the same
    }
  }
  // 60 strings, 6 sequences, one nested sequence, and two records for each of 9 tag numbers.
  EXPECT_EQ(seen, 60 + 6 + 1 + 18);
}

// pyasn1's DER decoder reads our encodings of every universal type and
// encodes them back to the same bytes.
TEST(ASN1Oracle, PyAsn1ReadsOurDer) {
  // One element of each universal type the codec offers, gathered in one SEQUENCE for pyasn1 to
  // decode.
  ASN1Sequence seq;
  ASN1Integer i;
  i.setInteger(-129);
  ASN1Boolean b;
  b.setBoolean(true);
  ASN1Null n;
  ASN1ObjectIdentifier o;
  // setOID takes arcs separated here by spaces, while the rendering checked below uses dots.
  o.setOID("1 2 840 113549 1 1 11");
  ASN1OctetString os;
  // 300 octets make the OCTET STRING use a two-octet long length.
  os.setValue(std::string(300, 'x').c_str());
  ASN1BitString bits;
  bits.setBitString(bs("F0"), 1);
  ASN1PrintableString p;
  p.setValue("Seoul 1-2 (Korea)");
  ASN1IA5String ia5;
  ia5.setValue("user@example.com");
  ASN1NumericString num;
  num.setValue("0123 456");
  ASN1VisibleString vis;
  vis.setValue("visible");
  ASN1T61String t61;
  t61.setValue("t61");
  ASN1BMPString bmp;
  bmp.setValue(bs("AC000041"));
  ASN1UTCTime utc;
  utc.setGMTTime(1215086400);
  ASN1GeneralizedTime gen;
  gen.setGMTTime(2208988800, 0);
  ASN1Enumerated en;
  en.setInteger(3);
  ASN1Set set;
  ASN1Integer one, two;
  one.setInteger(1);
  two.setInteger(2);
  set.addComponent(one);
  set.addComponent(two);
  // The expected table below lists the same types in this order.
  ASN1Object* members[] = {&i, &b, &n, &o, &os, &bits, &p, &ia5, &num, &vis, &t61, &bmp, &utc, &gen, &en, &set};
  for (ASN1Object* m : members) ASSERT_EQ(seq.addComponent(*m), 0);
  const std::string der = hex(seq.toASN1Object());
  // The script decodes the whole sequence, asserts that nothing is left over, and prints its own
  // DER re-encoding. It then prints one line per component with its tag number and rendering;
  // spaces become _ and newlines become | so each rendering stays one word.
  const auto run = python(
      "from pyasn1.codec.der import decoder, encoder\n"
      "v, rest = decoder.decode(bytes.fromhex('" + der + "'))\n"
      "assert not rest\n"
      "print(encoder.encode(v).hex())\n"
      "for k in range(len(v)):\n  c = v.getComponentByPosition(k)\n  print(c.tagSet[0].tagId, c.prettyPrint().replace(' ', '_').replace('\\n', '|'))\n");
  ASSERT_EQ(run.exit_code, 0) << "python3-pyasn1 is required\n" << run.output;
  const auto out = lines(run.output);
  // One re-encoding line plus one line for each of the 16 components.
  ASSERT_EQ(out.size(), 17u);
  // pyasn1's DER re-encoding must equal ours octet for octet.
  EXPECT_EQ(upper(out[0][0]), der);
  // Universal tag and pyasn1's rendering of the value.
  const char* expected[][2] = {
      {"2", "-129"}, {"1", "True"}, {"5", ""}, {"6", "1.2.840.113549.1.1.11"}, {"4", nullptr},
      {"3", "15"},  // four bits 1111
      {"19", "Seoul_1-2_(Korea)"}, {"22", "user@example.com"}, {"18", "0123_456"}, {"26", "visible"},
      {"20", "t61"}, {"30", nullptr}, {"23", "080703120000Z"}, {"24", "20400101000000Z"}, {"10", "3"},
      {"17", nullptr},
  };
  for (size_t k = 0; k < 16; ++k) {
    SCOPED_TRACE(expected[k][0]);
    EXPECT_EQ(out[k + 1][0], expected[k][0]);
    if (expected[k][1] != nullptr && expected[k][1][0] != '\0') {
      ASSERT_EQ(out[k + 1].size(), 2u);
      EXPECT_EQ(out[k + 1][1], expected[k][1]);
    }
  }
}

// openssl asn1parse reads our tagged forms and long lengths as we meant them.
TEST(ASN1Oracle, OpensslParsesOurTaggedEncodings) {
  // Explicit [0], implicit [1], explicit [200], implicit [31] over 300 octets and an implicit [3]
  // SEQUENCE, all of context class, go inside one SEQUENCE for openssl asn1parse -i, which indents
  // nested elements.
  ASN1Sequence seq;
  ASN1Integer e0;
  e0.setInteger(5);
  e0.setExplicit(0, 0x80);
  ASN1OctetString i1;
  i1.setValue("abc");
  i1.setImplicit(1, 0x80);
  ASN1Integer e200;
  e200.setInteger(7);
  e200.setExplicit(200, 0x80);
  ASN1OctetString i31;
  i31.setValue(std::string(300, 'z').c_str());
  i31.setImplicit(31, 0x80);
  ASN1Sequence inner;
  inner.addComponent(bs("0500"), -1);
  inner.setImplicit(3, 0x80);
  for (ASN1Object* m : std::initializer_list<ASN1Object*>{&e0, &i1, &e200, &i31, &inner}) seq.addComponent(*m);
  const ByteString& der = seq.toASN1Object();
  // The DER is handed over as a string with its explicit length, since it holds zero octets.
  const auto run = testing_support::RunCommand(
      "openssl asn1parse -inform DER -i", std::string(der.getString(), static_cast<size_t>(der.getLength())));
  ASSERT_EQ(run.exit_code, 0) << "openssl is required\n" << run.output;
  const char* fragments[] = {
      "cons: SEQUENCE",       "cons:  cont [ 0 ]",   "prim:   INTEGER           :05",
      "prim:  cont [ 1 ]",    "cons:  cont [ 200 ]", "prim:   INTEGER           :07",
      "l= 300 prim:  cont [ 31 ]", "cons:  cont [ 3 ]", "prim:   NULL",
  };
  // Each fragment is searched from where the previous one was found, so the fragments must appear
  // in this order; the spaces after cons: and prim: are the indentation that shows depth.
  size_t at = 0;
  for (const char* f : fragments) {
    SCOPED_TRACE(f);
    size_t found = run.output.find(f, at);
    ASSERT_NE(found, std::string::npos) << run.output;
    at = found;
  }
  // No part of the output may report an error.
  EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
}

// Fixtures that openssl generates from a description: every type decodes to
// what the description says.
TEST(ASN1Oracle, DecodesOpensslGeneratedFixtures) {
  // openssl builds the DER from the config below; the test then reads its 20 components in config
  // order, with k moving one per component.
  const std::string dir = testing_support::ScratchDir("genconf");
  testing_support::WriteFile(dir + "/fixture.cnf", R"([default]
asn1 = SEQUENCE:seq
[seq]
i = INTEGER:-129
big = INTEGER:0x0102030405060708090A
b = BOOLEAN:TRUE
n = NULL
o = OID:1.2.840.113549.1.1.11
os = FORMAT:HEX,OCTETSTRING:0102FF
bits = FORMAT:HEX,BITSTRING:0A0B
p = PRINTABLESTRING:Seoul 1-2 (Korea)
ia5 = IA5STRING:user@example.com
u = UTCTIME:0807031200+0900
g = GENERALIZEDTIME:20400101000000.5Z
e = EXPLICIT:0,INTEGER:5
m = IMPLICIT:1,OCTETSTRING:abc
hi = EXPLICIT:200,INTEGER:7
num = NUMERICSTRING:123 45
vis = VISIBLESTRING:seen
t61 = T61STRING:t61
bmp = BMPSTRING:AB
en = ENUMERATED:3
st = SET:inner
[inner]
a = INTEGER:2
b = INTEGER:1
)");
  const auto run = testing_support::RunCommand("openssl asn1parse -genconf " + dir + "/fixture.cnf -noout -out " +
                                               dir + "/fixture.der");
  ASSERT_EQ(run.exit_code, 0) << "openssl is required\n" << run.output;
  const testing_support::Bytes raw = testing_support::ReadFile(dir + "/fixture.der");
  ASN1Sequence seq(ByteString(raw.data(), static_cast<int>(raw.size())));
  ASSERT_EQ(seq.getError(), 0) << seq.getErrorMessage().getString();
  ASSERT_EQ(seq.getComponentCount(), 20);
  int k = 0;
  EXPECT_EQ(ASN1Integer(seq.getComponent(k++)).getInteger(), -129);
  ByteString big;
  // The ten-octet integer does not fit an int, so it is read as its content octets.
  EXPECT_EQ(ASN1Integer(seq.getComponent(k++)).getBigInteger(big, false), 0);
  EXPECT_EQ(hex(big), "0102030405060708090A");
  EXPECT_TRUE(ASN1Boolean(seq.getComponent(k++)).getBoolean());
  EXPECT_EQ(ASN1Null(seq.getComponent(k++)).getError(), 0);
  EXPECT_STREQ(ASN1ObjectIdentifier(seq.getComponent(k++)).getOID(' ').getString(), "1 2 840 113549 1 1 11");
  EXPECT_EQ(hex(ASN1OctetString(seq.getComponent(k++)).getValue()), "0102FF");
  int unused = -1;
  EXPECT_EQ(hex(ASN1BitString(seq.getComponent(k++)).getBitString(unused)), "0A0B");
  // Whole octets given in hex leave no unused bits.
  EXPECT_EQ(unused, 0);
  EXPECT_STREQ(ASN1PrintableString(seq.getComponent(k++)).getValue().getString(), "Seoul 1-2 (Korea)");
  EXPECT_STREQ(ASN1IA5String(seq.getComponent(k++)).getValue().getString(), "user@example.com");
  ASN1UTCTime utc(seq.getComponent(k++));
  EXPECT_EQ(utc.getError(), 0);
  // The text carries +0900, so its instant is nine hours earlier than the same digits read as UTC.
  EXPECT_EQ(utc.getGMTTime(), 1215086400 - 9 * 3600);
  ASN1GeneralizedTime gen(seq.getComponent(k++));
  EXPECT_EQ(gen.getError(), 0);
  EXPECT_EQ(gen.getGMTTime(), 2208988800);
  // The .5 seconds fraction is kept apart from the whole-second instant, as 5.
  EXPECT_EQ(gen.getFraction(), 5);
  ASN1Integer e(seq.getComponent(k++));
  EXPECT_EQ(e.getTaggedType(), ASN1_EXPLICIT);
  EXPECT_EQ(e.getOptionTagNo(), 0);
  EXPECT_EQ(e.getInteger(), 5);
  // getOptionNo reads the tag number the sequence recorded for component k, here 1 for IMPLICIT:1,
  // before the component is decoded.
  EXPECT_EQ(seq.getOptionNo(k), 1);
  ASN1OctetString m(seq.getComponent(k++));
  EXPECT_EQ(m.getTaggedType(), ASN1_IMPLICIT);
  EXPECT_STREQ(m.getValue().getString(), "abc");
  EXPECT_EQ(seq.getOptionNo(k), 200);
  ASN1Integer hi(seq.getComponent(k++));
  EXPECT_EQ(hi.getOptionTagNo(), 200);
  EXPECT_EQ(hi.getInteger(), 7);
  EXPECT_STREQ(ASN1NumericString(seq.getComponent(k++)).getValue().getString(), "123 45");
  EXPECT_STREQ(ASN1VisibleString(seq.getComponent(k++)).getValue().getString(), "seen");
  EXPECT_STREQ(ASN1T61String(seq.getComponent(k++)).getValue().getString(), "t61");
  // BMPSTRING:AB is written as two-octet code units, 00 41 00 42.
  EXPECT_EQ(hex(ASN1BMPString(seq.getComponent(k++)).getValue()), "00410042");
  EXPECT_EQ(ASN1Enumerated(seq.getComponent(k++)).getInteger(), 3);
  ASN1Set set(seq.getComponent(k++));
  EXPECT_EQ(set.getError(), 0);
  EXPECT_EQ(set.getComponentCount(), 2);
  // Encoding what was decoded gives openssl's bytes back.
  ASN1Sequence again;
  // Re-adding every component with its recorded tag number must give openssl's file back exactly.
  for (int c = 0; c < seq.getComponentCount(); ++c) again.addComponent(seq.getComponent(c), seq.getOptionNo(c));
  EXPECT_EQ(hex(again.toASN1Object()), hex(ByteString(raw.data(), static_cast<int>(raw.size()))));
}

// Instants of time texts, computed by Python's own calendar.
TEST(ASN1Oracle, TimeInstantsAgreeWithPython) {
  // G records pair a GeneralizedTime text, year padded to four digits over years 1 to 9999, with
  // its instant from calendar.timegm. U records pair UTCTime texts of years 1950 to 2049 with a
  // signed hhmm offset, whose instant is the local time minus the offset, so 120000+0900 is 03:00
  // UTC.
  const auto run = python(R"(
import calendar, datetime, random
r = random.Random(3)
for _ in range(300):
    y = r.randint(1, 9999); mo = r.randint(1, 12); d = r.randint(1, calendar.monthrange(y, mo)[1])
    t = datetime.datetime(y, mo, d, r.randint(0, 23), r.randint(0, 59), r.randint(0, 59))
    print('G', t.strftime('%Y%m%d%H%M%S').rjust(14, '0') + 'Z', calendar.timegm(t.timetuple()))
for _ in range(300):
    y = r.randint(1950, 2049); mo = r.randint(1, 12); d = r.randint(1, calendar.monthrange(y, mo)[1])
    t = datetime.datetime(y, mo, d, r.randint(0, 23), r.randint(0, 59), r.randint(0, 59))
    sign = r.choice('+-'); oh = r.randint(0, 23); om = r.randint(0, 59)
    off = datetime.timedelta(hours=oh, minutes=om) * (1 if sign == '+' else -1)
    text = t.strftime('%y%m%d%H%M%S') + sign + '%02d%02d' % (oh, om)
    print('U', text, calendar.timegm((t - off).timetuple()))
)");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  int seen = 0;
  for (const auto& w : lines(run.output)) {
    SCOPED_TRACE(w[1]);
    ++seen;
    const long long expected = std::stoll(w[2]);
    if (w[0] == "G") {
      ASN1GeneralizedTime g;
      ASSERT_EQ(g.setValue(w[1].c_str()), 0) << g.getErrorMessage().getString();
      EXPECT_EQ(g.getGMTTime(), expected);
      ASN1GeneralizedTime back;
      // Writing the instant back with fraction 0 must give the exact text that was read.
      ASSERT_EQ(back.setGMTTime(expected, 0), 0);
      EXPECT_EQ(back.getValue().getString(), w[1]);
    } else {
      ASN1UTCTime u;
      ASSERT_EQ(u.setValue(w[1].c_str()), 0) << u.getErrorMessage().getString();
      EXPECT_EQ(u.getGMTTime(), expected);
    }
  }
  // 300 records of each kind.
  EXPECT_EQ(seen, 600);
}

// Constructed and primitive forms as pyasn1 writes and judges them: the
// string, time and BIT STRING types join the segments pyasn1's encoder cuts
// (and the own-tag segments its decoder reads) into the value it was given;
// the types that are always primitive, and SEQUENCE and SET, which are
// always constructed, are refused in the other form, as pyasn1 refuses them.
TEST(ASN1Oracle, FormsAsPyAsn1) {
  // Records are tag, DER, and either the joined content octets or pyasn1's verdict on a wrong
  // form. Each of 9 string and time types gives 4 encodings (chunk sizes 1 and 4, definite or not)
  // plus one built from its own-tag segments; BMPString gives 1, 3 bit patterns give 4 each, and 7
  // wrong-form inputs give verdicts. A BIT STRING value is its unused-bit count followed by its
  // padded bits, so '1' becomes 07 80. The BMPString record swaps the constructed OCTET STRING
  // identifier for 0x3E, which is tag 0x1E with the constructed bit.
  const auto run = python(R"(
from pyasn1.codec.ber import encoder, decoder
from pyasn1.error import PyAsn1Error
from pyasn1.type import univ, char, useful
def out(tag, der, expected):
    print(tag, der.hex(), expected)
strings = [(0x04, univ.OctetString, 'segmented 0123'), (0x0c, char.UTF8String, 'utf8 text'),
           (0x12, char.NumericString, '0123 4567'), (0x13, char.PrintableString, 'Seoul 1-2'),
           (0x14, char.TeletexString, 'teletex'), (0x16, char.IA5String, 'ia5@text'),
           (0x1a, char.VisibleString, 'visible'), (0x17, useful.UTCTime, '0807031200Z'),
           (0x18, useful.GeneralizedTime, '20080703120000Z')]
for tag, cls, text in strings:
    octets = cls(text).asOctets()
    for chunk in [1, 4]:
        for definite in [True, False]:
            out('%02x' % tag, encoder.encode(cls(text), maxChunkSize=chunk, defMode=definite), octets.hex())
    # Segments of the type's own tag, as pyasn1's decoder reads them.
    inner = b''.join(encoder.encode(cls(octets[i:i + 3].decode('latin1'))) for i in range(0, len(octets), 3))
    der = bytes([tag | 0x20, len(inner)]) + inner
    out('%02x' % tag, der, decoder.decode(der, asn1Spec=cls())[0].asOctets().hex())
# BMPString, cut by hand the way the encoder cuts an OCTET STRING.
bmp = 'BMP text'.encode('utf-16-be')
out('1e', b'\x3e' + encoder.encode(univ.OctetString(bmp), maxChunkSize=4)[1:], bmp.hex())
for bits in ['1', '1011' * 5 + '1', '1' * 16]:
    for chunk in [1, 2]:
        for definite in [True, False]:
            der = encoder.encode(univ.BitString(bits), maxChunkSize=chunk, defMode=definite)
            read = decoder.decode(der, asn1Spec=univ.BitString())[0].asBinary()
            unused = (8 - len(read) % 8) % 8
            padded = read + '0' * unused
            data = int(padded, 2).to_bytes(len(padded) // 8, 'big')
            out('03', der, (bytes([unused]) + data).hex())
wrong = [('02', univ.Integer(), '2203020105'), ('0a', univ.Enumerated(), '2a030a0105'),
         ('01', univ.Boolean(), '21030101ff'), ('05', univ.Null(), '25020500'),
         ('06', univ.ObjectIdentifier(), '260506032a0304'),
         ('10', univ.SequenceOf(componentType=univ.Integer()), '1003020105'),
         ('11', univ.SetOf(componentType=univ.Integer()), '1103020105')]
for tag, schema, der in wrong:
    try:
        decoder.decode(bytes.fromhex(der), asn1Spec=schema)
        verdict = 'accepted'
    except PyAsn1Error:
        verdict = 'refused'
    out(tag, bytes.fromhex(der), verdict)
)");
  ASSERT_EQ(run.exit_code, 0) << "python3-pyasn1 is required\n" << run.output;
  struct Result {
    int code;
    std::string value;
    std::string encoded;
  };
  // Maps the record's tag to the class that decodes it; with runs the decode and records the code,
  // the value and, only on success, the re-encoding.
  const auto decodeAs = [](const std::string& tag, const ByteString& der) -> Result {
    const auto with = [&](auto&& object, auto&& decode) {
      const int code = decode(object);
      const std::string value = hex(object.getValue());
      return Result{code, value, code == 0 ? hex(object.toASN1Object()) : ""};
    };
    const auto plain = [&](auto&& object) {
      return with(object, [&](ASN1Object& o) { return o.fromASN1Object(der); });
    };
    if (tag == "04") return plain(ASN1OctetString());
    if (tag == "0C") return plain(ASN1UTF8String());
    if (tag == "12") return plain(ASN1NumericString());
    if (tag == "13") return plain(ASN1PrintableString());
    if (tag == "14") return plain(ASN1T61String());
    if (tag == "16") return plain(ASN1IA5String());
    if (tag == "1A") return plain(ASN1VisibleString());
    if (tag == "1E") return plain(ASN1BMPString());
    if (tag == "17") return plain(ASN1UTCTime());
    if (tag == "18") {
      // GeneralizedTime takes a second decode argument, passed as 1 here, so its lambda names the
      // derived type to reach that overload.
      return with(ASN1GeneralizedTime(), [&](ASN1GeneralizedTime& o) { return o.fromASN1Object(der, 1); });
    }
    if (tag == "03") return plain(ASN1BitString());
    if (tag == "02") return plain(ASN1Integer());
    if (tag == "0A") return plain(ASN1Enumerated());
    if (tag == "01") return plain(ASN1Boolean());
    if (tag == "05") return plain(ASN1Null());
    if (tag == "06") return plain(ASN1ObjectIdentifier());
    if (tag == "10") return plain(ASN1Sequence());
    if (tag == "11") return plain(ASN1Set());
    // An unknown tag fails the test and yields code -1, which no expectation accepts.
    ADD_FAILURE() << "no class for tag " << tag;
    return {-1, "", ""};
  };
  int joined = 0, refused = 0;
  for (const auto& w : lines(run.output)) {
    const std::string tag = upper(w[0]);
    const std::string der = upper(w[1]);
    SCOPED_TRACE(tag + " " + der);
    const Result r = decodeAs(tag, bs(der));
    if (w[2] == "refused") {
      ++refused;
      // Each form pyasn1 refuses (constructed INTEGER, ENUMERATED, BOOLEAN, NULL and OID, and
      // primitive SEQUENCE and SET) must be refused here with code 2.
      EXPECT_EQ(r.code, 2);
    } else {
      // pyasn1 must have refused every wrong form; otherwise an accepted verdict would be read as
      // a hex value.
      ASSERT_NE(w[2], "accepted");
      ++joined;
      const std::string value = upper(w[2]);
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(r.value, value);
      // Encoded again, the joined value is one primitive element.
      char header[5];
      // Tag then a one-octet short-form length: every joined value here is under 128 octets, so
      // two hex digits hold the length, and the buffer of 5 holds four digits and the terminator.
      std::snprintf(header, sizeof header, "%s%02X", tag.c_str(), static_cast<unsigned>(value.size() / 2));
      EXPECT_EQ(r.encoded, header + value);
    }
  }
  // 45 records for the string and time types, 1 BMPString, 12 BIT STRINGs and 7 wrong forms.
  EXPECT_EQ(joined, 9 * 5 + 1 + 3 * 4);
  EXPECT_EQ(refused, 7);
}

}  // namespace
