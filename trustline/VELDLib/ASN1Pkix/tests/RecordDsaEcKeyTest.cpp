// The DSA, KCDSA and elliptic-curve key, parameter and signature records:
// keys, parameters and signatures made by the openssl command line read and
// written back byte for byte; the KCDSA layouts, which only their field
// lists define, checked against pyasn1 encodings of those lists; the walks
// over untagged and tagged optional members, the choice by universal tag,
// and one table of malformed inputs with their codes and texts.
#include "RCurve.h"
#include "RDSAPrivateKey.h"
#include "RDSAPublicKey.h"
#include "RECDSA_Sig_Value.h"
#include "RECParameters.h"
#include "RECPrivateKey.h"
#include "RFieldID.h"
#include "RKCDSAParameters.h"
#include "RKCDSASignatureValue.h"
#include "RecordTestUtil.h"
#include "RecpkParameters.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::seq;
using rectest::text;

// Reads a file from the dsa_ec_keys fixture directory and copies its bytes into a ByteString; the
// size is narrowed to int because that is the length type the ByteString constructor takes here.
ByteString keyFixture(const std::string& name) {
  const testing_support::Bytes b = testing_support::ReadFile(rectest::fixtures() + "/dsa_ec_keys/" + name);
  return ByteString(b.data(), static_cast<int>(b.size()));
}

// Small INTEGERs, in hex.
const std::string kP = "020117";
const std::string kQ = "02010b";
const std::string kG = "020104";
const std::string kX = "020203e8";
const std::string kY = "02020080";  // 128: a sign octet in front
// Each constant above is a whole DER TLV: 02 is the INTEGER tag, then a one-octet length, then the
// content, so "020117" is INTEGER 0x17. kPqg puts p, q and g in the order every DSA and KCDSA case
// below starts from.
const std::string kPqg = kP + kQ + kG;
// NULL, tag 05 with length 0: a component whose type no member of these records takes, so it shows
// where a walk refuses input.
const std::string kNull = "0500";
// OCTET STRING, tag 04, length 3, content a1 b2 c3; the KCDSA walk takes it as the seed.
const std::string kSeedOctets = "0403a1b2c3";

// The space-separated text that text() gives for the identifier encoded as 06082a8648ce3d030107 in
// the cases below; setNamedCurve accepts the same form.
const char kPrime256[] = "1 2 840 10045 3 1 7";

// --- DSA key records ---

TEST(RecordDsaKey, PrivateKeyOptionalY) {
  // code is the expected getError() after decoding; bits is the expected bit mask, where 0x01
  // marks y as present; an empty encoded means re-encoding must give back the input exactly.
  struct Case {
    const char* name;
    std::string input;
    int code;
    unsigned char bits;
    std::string encoded;  // empty: the input
  };
  const Case cases[] = {
      {"p q g x", seq(kPqg + kX), 0, 0x00, ""},
      {"p q g x y", seq(kPqg + kX + kY), 0, 0x01, ""},
      // A component no member takes is refused, never passed over.
      {"a NULL in y's place", seq(kPqg + kX + kNull), 17, 0x00, ""},
      {"after y", seq(kPqg + kX + kY + kNull), 17, 0x00, ""},
      {"three INTEGERs", seq(kPqg), 2, 0x00, ""},
  };
  // ASSERT on the code ends only the current case. Only accepted inputs go on to check the mask, x
  // and the re-encoding, and x is 03e8 in each of them because each accepted input carries kX.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RDSAPrivateKey key(bs(c.input));
    ASSERT_EQ(key.getError(), c.code) << chain(key.getErrorMessage());
    if (c.code != 0) continue;
    EXPECT_EQ(key.getBitMask(), c.bits);
    EXPECT_EQ(hex(key.getKey_x()), "03e8");
    // toASN1Object rebuilds the DER from the members, so equality with the input shows that
    // nothing was dropped, reordered or re-signed.
    EXPECT_EQ(hex(key.toASN1Object()), c.encoded.empty() ? c.input : c.encoded);
  }
}

// Setters take the bare content octets, not DER INTEGERs. Before y is set the record encodes four
// components; setKey_y turns on bit 0x01 and adds y as the fifth.
TEST(RecordDsaKey, BuiltKeysAndTheirParts) {
  RDSAPrivateKey priv;
  EXPECT_EQ(priv.setParam_p(bs("17")), 0);
  EXPECT_EQ(priv.setParam_q(bs("0b")), 0);
  EXPECT_EQ(priv.setParam_g(bs("04")), 0);
  EXPECT_EQ(priv.setKey_x(bs("03e8")), 0);
  EXPECT_EQ(hex(priv.toASN1Object()), seq(kPqg + kX));  // no y: four components
  // 0x80 has its high bit set, so the encoding adds a 00 sign octet (kY is 02020080), while
  // getKey_y returns the bare 80.
  priv.setKey_y(bs("80"));
  EXPECT_EQ(priv.getBitMask(), 0x01);
  EXPECT_EQ(hex(priv.getKey_y()), "80");
  EXPECT_EQ(hex(priv.toASN1Object()), seq(kPqg + kX + kY));
  // getKey returns x as a complete DER INTEGER (kX), unlike getKey_x, which returns only its
  // magnitude.
  EXPECT_EQ(hex(priv.getKey()), kX);

  // Dss-Parms come out untagged even from a tagged record.
  RDSAPrivateKey tagged(bs(seq(kPqg + kX + kY)));
  // With class 0x80 and number 2, the record's own encoding starts with a2, the context class plus
  // the constructed bit plus tag number 2.
  tagged.setExplicit(2, 0x80);
  // getParam still returns the bare Dss-Parms SEQUENCE of p, q and g; the outer tag does not reach
  // it.
  EXPECT_EQ(hex(tagged.getParam()), seq(kPqg));
  // Only the first octet of the hex is compared, which is the tag.
  EXPECT_EQ(hex(tagged.toASN1Object()).substr(0, 2), "a2");

  // The public key takes Dss-Parms as one SEQUENCE and y as a DER INTEGER. getKey and getParam
  // hand both back in those same forms.
  RDSAPublicKey pub;
  EXPECT_EQ(pub.setParam(bs(seq(kPqg))), 0);
  EXPECT_EQ(pub.setKey(bs(kY)), 0);
  EXPECT_EQ(hex(pub.toASN1Object()), seq(kPqg + kY));
  EXPECT_EQ(hex(pub.getKey()), kY);
  EXPECT_EQ(hex(pub.getParam()), seq(kPqg));

  // A fourth component: the private key ignores it, the public key refuses it.
  const ByteString withH = bs(seq(kPqg + "020105"));
  RDSAPrivateKey ignores;
  // The private key's setParam reads p, q and g, drops the rest and reports success; getParam then
  // encodes only the three.
  EXPECT_EQ(ignores.setParam(withH), 0);
  EXPECT_EQ(hex(ignores.getParam()), seq(kPqg));
  RDSAPublicKey refuses;
  // The public key's setParam needs exactly three components and returns 2 with the nCount text.
  EXPECT_EQ(refuses.setParam(withH), 2);
  EXPECT_EQ(chain(refuses.getErrorMessage()), "RDSAPublicKey::setParam-nCount(2),The number of components is not 3.");
  // A missing g fails as a component of the wrong type; p and q stay as they were.
  RDSAPrivateKey missing;
  // A two-component SEQUENCE fails at g with code 11. p still has length 0, so p and q, though
  // readable, were not assigned.
  EXPECT_EQ(missing.setParam(bs(seq(kP + kQ))), 11);
  EXPECT_EQ(chain(missing.getErrorMessage()), "RDSAPrivateKey::setParam-asnSeq(11),g component is not ASN1_TAG_INTEGER.");
  EXPECT_EQ(missing.getParam_p().getLength(), 0);

  // Two values: y is marked present only when both read, and a failure changes neither.
  RDSAPrivateKey two;
  // The second argument is an OCTET STRING, so reading y fails with 2. The mask stays 0 and x
  // stays empty even though x itself was valid, because neither value is stored until both have
  // been read.
  EXPECT_EQ(two.setKey(bs(kX), bs("0401ff")), 2);
  EXPECT_EQ(chain(two.getErrorMessage()).find("RDSAPrivateKey::setKey-m_y(2),"), 0u);
  EXPECT_EQ(two.getBitMask(), 0x00);
  EXPECT_EQ(two.getKey_x().getLength(), 0);
  // "30" is a lone SEQUENCE tag with no length, so x fails to read and the code is 1.
  EXPECT_EQ(two.setKey(bs("30"), bs(kY)), 1);
  // With both values valid, x and y are stored together and the y bit is set.
  EXPECT_EQ(two.setKey(bs(kX), bs(kY)), 0);
  EXPECT_EQ(two.getBitMask(), RDSAPrivateKey::kY);
  EXPECT_EQ(hex(two.getKey_x()), "03e8");
  EXPECT_EQ(hex(two.getKey_y()), "80");
}

// Dss-Parms written by openssl must decode in both DSA records and re-encode to the same bytes.
TEST(RecordDsaKey, DssParmsFromOpenssl) {
  const ByteString parms = keyFixture("dsaparam.der");
  RDSAPrivateKey priv;
  ASSERT_EQ(priv.setParam(parms), 0) << chain(priv.getErrorMessage());
  EXPECT_EQ(hex(priv.getParam()), hex(parms));
  // The getter strips any sign octet, so a 1024-bit p gives 128 even though its DER content is 129
  // octets.
  EXPECT_EQ(priv.getParam_p().getLength(), 128);  // the key size the key layer derives
  const int qLength = priv.getParam_q().getLength();
  // The check accepts either q size, 160 or 224 bits.
  EXPECT_TRUE(qLength == 20 || qLength == 28) << qLength;
  RDSAPublicKey pub;
  ASSERT_EQ(pub.setParam(parms), 0) << chain(pub.getErrorMessage());
  EXPECT_EQ(hex(pub.getParam()), hex(parms));
  EXPECT_EQ(hex(pub.getParam_g()), hex(priv.getParam_g()));
}

// --- KCDSA records ---

TEST(RecordKcdsa, OptionalMembersByPositionAndType) {
  // j = 7 and count = 9, both INTEGERs, so only their position and their neighbours tell them
  // apart.
  const std::string j = "020107";
  const std::string count = "020109";
  // The bit values follow from the cases: j is 0x01, seed 0x02 and count 0x04. For example, seed
  // with count gives 0x06. A member that is not set reads as 0 from its int getter.
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    int j;
    int count;
    std::string encoded;  // empty: the input
    int code = 0;         // not 0: the decode refuses the input so
    std::string refusal = "";
  };
  // After g, the walk gives an INTEGER to j while j's slot is still open, gives an OCTET STRING to
  // seed, and gives a later INTEGER to count. A lone INTEGER after g therefore lands in j: getJInt
  // is 9 and getCountInt is 0. For the NULL, the walk tries each remaining member in turn and
  // reports against the last one, count, with code 18.
  const Case cases[] = {
      {"j, seed, count", seq(kPqg + j + kSeedOctets + count), 0x07, 7, 9, ""},
      {"seed, count", seq(kPqg + kSeedOctets + count), 0x06, 0, 9, ""},
      {"one INTEGER is j", seq(kPqg + count), 0x01, 9, 0, ""},
      {"j, count", seq(kPqg + j + count), 0x05, 7, 9, ""},
      // A component that fits none of the remaining members is refused.
      {"a NULL after g", seq(kPqg + kNull + kSeedOctets), 0x00, 0, 0, "", 18,
       "RKCDSAParameters::fromASN1Object-asnSeq(18),count component is not ASN1_TAG_INTEGER."},
      {"p, q, g only", seq(kPqg), 0x00, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RKCDSAParameters params(bs(c.input));
    ASSERT_EQ(params.getError(), c.code) << chain(params.getErrorMessage());
    if (c.code != 0) {
      EXPECT_EQ(chain(params.getErrorMessage()), c.refusal);
      continue;
    }
    // Every accepted case carries kP, so getPInt reads p as the int 0x17.
    EXPECT_EQ(params.getBitMask(), c.bits);
    EXPECT_EQ(params.getJInt(), c.j);
    EXPECT_EQ(params.getCountInt(), c.count);
    EXPECT_EQ(params.getPInt(), 0x17);
    EXPECT_EQ(hex(params.toASN1Object()), c.encoded.empty() ? c.input : c.encoded);
  }
}

// setCount alone sets only kCount, but the encoding has no marker for which optional INTEGER
// follows g, so it comes out as p, q, g, 9. Decoding that gives it to j: the round trip turns
// kCount into kJ, and count reads as 0.
TEST(RecordKcdsa, CountAloneComesBackAsJ) {
  RKCDSAParameters params;
  params.setP(0x17);
  params.setQ(0x0b);
  params.setG(4);
  params.setCount(9);
  EXPECT_EQ(params.getBitMask(), RKCDSAParameters::kCount);
  const ByteString der = params.toASN1Object();
  EXPECT_EQ(hex(der), seq(kPqg + "020109"));
  RKCDSAParameters back(der);
  ASSERT_EQ(back.getError(), 0);
  EXPECT_EQ(back.getBitMask(), RKCDSAParameters::kJ);
  EXPECT_EQ(back.getJInt(), 9);
  EXPECT_EQ(back.getCountInt(), 0);
}

// The getters clear the error before they read: a successful read after a
// failed one must not look failed to a caller that tests getError().
TEST(RecordKcdsa, GettersClearAStaleError) {
  // 0xf5 is the two's-complement octet for -11. The decode accepts it and leaves the error at 0;
  // only the getter refuses the negative value.
  RKCDSAParameters params(bs(seq(kP + "0201f5" + kG)));  // q = -11
  ASSERT_EQ(params.getError(), 0);
  // The failing getter sets the error to 1, with the text shown on the next lines.
  params.getParam_q();
  EXPECT_EQ(params.getError(), 1);
  EXPECT_EQ(chain(params.getErrorMessage()), "RKCDSAParameters::getOddPrime-m_q(1),OddPrime(Q) is negative.");
  // getOddPrime returns p's magnitude and resets the error to 0, so the stale failure from q no
  // longer shows.
  EXPECT_EQ(hex(params.getOddPrime()), "17");
  EXPECT_EQ(params.getError(), 0);

  // The BIT STRING 0300 has length 0 and so no initial unused-bits octet. The decode accepts it,
  // but getR has nothing to drop and returns empty with error 1.
  RKCDSASignatureValue sig(bs(seq("0300" "0201ff")));  // r without its initial octet, s = -1
  ASSERT_EQ(sig.getError(), 0) << chain(sig.getErrorMessage());
  EXPECT_EQ(sig.getR().getLength(), 0);
  EXPECT_EQ(sig.getError(), 1);
  // s is -1, so getS fails too. getSInt then returns -1 without refusing it and clears the error.
  sig.getS();
  EXPECT_EQ(sig.getError(), 1);
  EXPECT_EQ(chain(sig.getErrorMessage()), "RKCDSASignatureValue::getS-m_s(1),Integer(S) is negative.");
  EXPECT_EQ(sig.getSInt(), -1);
  EXPECT_EQ(sig.getError(), 0);

  // r is -1 and s is 5: getParam_r fails, and the later successful getParam_s clears the error.
  RECDSA_Sig_Value ec(bs(seq("0201ff" "020105")));
  ec.getParam_r();
  EXPECT_EQ(ec.getError(), 1);
  EXPECT_EQ(hex(ec.getParam_s()), "05");
  EXPECT_EQ(ec.getError(), 0);

  // A default RecpkParameters has no choice made, so getNamedCurve fails with 1. After
  // setNamedCurve the same getter succeeds and resets the error.
  RecpkParameters named;
  named.getNamedCurve();
  EXPECT_EQ(named.getError(), 1);
  ASSERT_EQ(named.setNamedCurve(kPrime256), 0);
  EXPECT_EQ(text(named.getNamedCurve()), kPrime256);
  EXPECT_EQ(named.getError(), 0);
}

TEST(RecordKcdsa, SignatureValueROfWholeOctets) {
  // 20 octets with a leading 00, which a bit string keeps as given, unlike an INTEGER, which would
  // drop it.
  const std::string r20 = "00112233445566778899aabbccddeeff01020304";
  RKCDSASignatureValue sig;
  // setR takes whole octets and puts the 00 unused-bits octet in front itself, giving 21 content
  // octets. The decoded getR drops that octet and returns the 20 given.
  ASSERT_EQ(sig.setR(bs(r20)), 0);
  ASSERT_EQ(sig.setS(bs("80")), 0);
  const ByteString der = sig.toASN1Object();
  ASSERT_EQ(sig.getError(), 0);
  EXPECT_EQ(hex(der), seq(element("03", "00" + r20) + "02020080"));  // 21 content octets, 00 first
  RKCDSASignatureValue back(der);
  ASSERT_EQ(back.getError(), 0);
  EXPECT_EQ(hex(back.getR()), r20);
  EXPECT_EQ(hex(back.getS()), "80");
}

// Encodings that pyasn1 makes from the KCDSA and DSA field lists, with the
// values it put in them as unsigned hex.
const char kLayoutOracle[] = R"(
import os
from pyasn1.type import univ, namedtype
from pyasn1.codec.der import encoder

def seq_of(fields):
    class S(univ.Sequence):
        componentType = namedtype.NamedTypes(*[
            (namedtype.OptionalNamedType if opt else namedtype.NamedType)(n, t) for n, t, opt in fields])
    return S()

def big(bits):
    return int.from_bytes(os.urandom(bits // 8), "big") | (1 << (bits - 1)) | 1

def u(v):
    return v.to_bytes(max(1, (v.bit_length() + 7) // 8), "big").hex()

I, O, B = univ.Integer, univ.OctetString, univ.BitString
p, q, g, j, x, y, count = big(1024), big(160), big(1023), big(864), big(160), big(1024), 4711
seed = os.urandom(20)

s = seq_of([("p", I(), 0), ("q", I(), 0), ("g", I(), 0), ("j", I(), 1), ("seed", O(), 1), ("count", I(), 1)])
for n, v in (("p", p), ("q", q), ("g", g), ("j", j), ("seed", seed), ("count", count)):
    s[n] = v
print("kcdsa", encoder.encode(s).hex(), u(p), u(q), u(g), u(j), seed.hex(), u(count))

r = os.urandom(20)
s = seq_of([("r", B(), 0), ("s", I(), 0)])
s["r"] = B.fromOctetString(r)
s["s"] = x
print("sig", encoder.encode(s).hex(), r.hex(), u(x))

s = seq_of([("p", I(), 0), ("q", I(), 0), ("g", I(), 0), ("x", I(), 0), ("y", I(), 1)])
for n, v in (("p", p), ("q", q), ("g", g), ("x", x), ("y", y)):
    s[n] = v
print("private", encoder.encode(s).hex(), u(p), u(q), u(g), u(x), u(y))

s = seq_of([("p", I(), 0), ("q", I(), 0), ("g", I(), 0), ("y", I(), 0)])
for n, v in (("p", p), ("q", q), ("g", g), ("y", y)):
    s[n] = v
print("public", encoder.encode(s).hex(), u(p), u(q), u(g), u(y))
)";

// The script prints four lines, one each for kcdsa, sig, private and public: a name, then the DER
// hex, then each value as minimal unsigned hex. big() sets the top and low bits, so each value has
// its full length and its DER content needs a 00 sign octet. That checks that getters strip the
// sign octet and setters add it back.
TEST(RecordKcdsa, LayoutsAsPyasn1EncodesThem) {
  // Runs the script through rectest::python; a non-zero exit stops the test and shows what the
  // script printed.
  const auto run = rectest::python(kLayoutOracle);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // Maps the first word of each line to its remaining words: index 0 is the DER, and the later
  // indexes are the values in the order they were printed.
  std::map<std::string, std::vector<std::string>> lines;
  std::istringstream in(run.output);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    for (std::string w; words >> w;) lines[name].push_back(w);
  }
  // Exactly four names must be present before any index below is used.
  ASSERT_EQ(lines.size(), 4u) << run.output;

  const auto& k = lines["kcdsa"];
  // Decoding pyasn1's DER must yield all three optional members, so the mask is 0x07, and each
  // value must equal its unsigned hex.
  RKCDSAParameters params(bs(k[0]));
  ASSERT_EQ(params.getError(), 0) << chain(params.getErrorMessage());
  EXPECT_EQ(params.getBitMask(), 0x07);
  EXPECT_EQ(hex(params.getOddPrime()), k[1]);
  EXPECT_EQ(hex(params.getParam_q()), k[2]);
  EXPECT_EQ(hex(params.getParam_g()), k[3]);
  EXPECT_EQ(hex(params.getParam_j()), k[4]);
  EXPECT_EQ(hex(params.getSeed()), k[5]);
  EXPECT_EQ(hex(params.getParam_count()), k[6]);
  EXPECT_EQ(hex(params.toASN1Object()), k[0]);
  // Built only from bare magnitudes, the record must produce pyasn1's DER exactly, sign octets
  // included.
  RKCDSAParameters built;
  built.setP(bs(k[1]));
  built.setQ(bs(k[2]));
  built.setG(bs(k[3]));
  built.setJ(bs(k[4]));
  built.setSeed(bs(k[5]));
  built.setCount(bs(k[6]));
  EXPECT_EQ(hex(built.toASN1Object()), k[0]);

  // r is printed as 20 raw octets, the content of the BIT STRING without its unused-bits octet,
  // which is the form getR returns and setR takes.
  const auto& s = lines["sig"];
  RKCDSASignatureValue sig(bs(s[0]));
  ASSERT_EQ(sig.getError(), 0) << chain(sig.getErrorMessage());
  EXPECT_EQ(hex(sig.getR()), s[1]);
  EXPECT_EQ(hex(sig.getS()), s[2]);
  RKCDSASignatureValue builtSig;
  builtSig.setR(bs(s[1]));
  builtSig.setS(bs(s[2]));
  EXPECT_EQ(hex(builtSig.toASN1Object()), s[0]);

  // pyasn1 wrote y, so bit 0x01 must be set after decoding.
  const auto& v = lines["private"];
  RDSAPrivateKey priv(bs(v[0]));
  ASSERT_EQ(priv.getError(), 0) << chain(priv.getErrorMessage());
  EXPECT_EQ(priv.getBitMask(), 0x01);
  EXPECT_EQ(hex(priv.getParam_p()), v[1]);
  EXPECT_EQ(hex(priv.getKey_x()), v[4]);
  EXPECT_EQ(hex(priv.getKey_y()), v[5]);
  RDSAPrivateKey builtPriv;
  builtPriv.setParam_p(bs(v[1]));
  builtPriv.setParam_q(bs(v[2]));
  builtPriv.setParam_g(bs(v[3]));
  builtPriv.setKey_x(bs(v[4]));
  builtPriv.setKey_y(bs(v[5]));
  EXPECT_EQ(hex(builtPriv.toASN1Object()), v[0]);

  // The public layout has exactly four INTEGERs, with y at index 4.
  const auto& w = lines["public"];
  RDSAPublicKey pub(bs(w[0]));
  ASSERT_EQ(pub.getError(), 0) << chain(pub.getErrorMessage());
  EXPECT_EQ(hex(pub.getParam_q()), w[2]);
  EXPECT_EQ(hex(pub.getKey_y()), w[4]);
  EXPECT_EQ(hex(pub.toASN1Object()), w[0]);
  // The key layer moves a key between the records through Dss-Parms and the DER INTEGER.
  RDSAPublicKey moved;
  ASSERT_EQ(moved.setParam(priv.getParam()), 0);
  ASSERT_EQ(moved.setKey(bs(hex(pub.getKey()))), 0);
  EXPECT_EQ(hex(moved.toASN1Object()), w[0]);
}

// --- Elliptic-curve records ---

TEST(RecordEcKey, PrivateKeysFromOpenssl) {
  // curve is the identifier's space-separated text, and keyLength is the expected octet length of
  // privateKey: 32 for prime256v1 and 21 for each of the other two curves.
  struct Case {
    const char* file;
    const char* curve;
    int keyLength;
  };
  const Case cases[] = {
      {"ec_prime256v1.der", kPrime256, 32},
      {"ec_secp160r1.der", "1 3 132 0 8", 21},
      {"ec_sect163k1.der", "1 3 132 0 1", 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ByteString der = keyFixture(c.file);
    RECPrivateKey key(der);
    ASSERT_EQ(key.getError(), 0) << chain(key.getErrorMessage());
    // These fixtures carry both the [0] parameters and the [1] public key, so both bits are set,
    // and the version is 1.
    EXPECT_EQ(key.getBitMask(), RECPrivateKey::kParameters | RECPrivateKey::kPublicKey);
    EXPECT_EQ(key.getVersion(), 1);
    EXPECT_EQ(key.getParameters().getBitMask(), RecpkParameters::kNamedCurve);
    EXPECT_EQ(text(key.getParameters().getNamedCurve()), c.curve);
    EXPECT_EQ(hex(key.toASN1Object()), hex(der));

    // The same key built from its parts, as key-pair generation builds it.
    const ByteString privateKey = key.getPrivateKey();
    EXPECT_EQ(privateKey.getLength(), c.keyLength);
    const ByteString publicKey = key.getPublicKey();
    // getPublicKey has already dropped the bit string's unused-bits octet, so the first octet is
    // the point's own.
    EXPECT_EQ(hex(publicKey).substr(0, 2), "04");  // uncompressed point
    RecpkParameters named;
    ASSERT_EQ(named.setNamedCurve(c.curve), 0);
    RECPrivateKey built;
    ASSERT_EQ(built.setPrivateKey(privateKey), 0);
    ASSERT_EQ(built.setParameters(named), 0);
    // setPublicKey takes the BIT STRING content with its unused-bits octet, so 00 is put back in
    // front of what getPublicKey returned.
    built.setPublicKey(bs("00" + hex(publicKey)));
    EXPECT_EQ(hex(built.toASN1Object()), hex(der));
  }
}

TEST(RecordEcKey, PrivateKeyOptionalMembersByContextTag) {
  const std::string version = "020101";
  // The key proper: an OCTET STRING holding ab cd.
  const std::string priv = "0402abcd";
  // [0] holding the prime256v1 identifier.
  const std::string params = element("a0", "06082a8648ce3d030107");
  // [1] holding a BIT STRING whose content is the unused-bits octet 00 followed by 04 05.
  const std::string pub = element("a1", "0303000405");
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    int version;
    std::string encoded;  // empty: the input
    int code = 0;         // not 0: the decode refuses the input so
    std::string refusal = "";
  };
  // From the cases, parameters are bit 0x01 and the public key is bit 0x02. After privateKey the
  // walk tries [0] and then [1], matching the whole tag octet, so both [2] and a constructed
  // universal tag 0 (octet 20) are refused. The error is reported against the last member tried,
  // publicKey, with code 13. Version 0 decodes even though setVersion refuses it.
  const Case cases[] = {
      {"version and key", seq(version + priv), 0x00, 1, ""},
      {"public key only", seq(version + priv + pub), 0x02, 1, ""},
      {"both", seq(version + priv + params + pub), 0x03, 1, ""},
      // A component no member takes is refused, never passed over.
      {"an unknown [2]", seq(version + priv + element("a2", kNull)), 0x00, 0, "", 13,
       "RECPrivateKey::fromASN1Object-asnSeq(13),publicKey component is not [1]."},
      {"the parameters under universal tag 0", seq(version + priv + element("20", "06082a8648ce3d030107")), 0x00, 0,
       "", 13, "RECPrivateKey::fromASN1Object-asnSeq(13),publicKey component is not [1]."},
      {"any version is read", seq("020100" + priv + params), 0x01, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECPrivateKey key(bs(c.input));
    ASSERT_EQ(key.getError(), c.code) << chain(key.getErrorMessage());
    if (c.code != 0) {
      EXPECT_EQ(chain(key.getErrorMessage()), c.refusal);
      continue;
    }
    EXPECT_EQ(key.getBitMask(), c.bits);
    EXPECT_EQ(key.getVersion(), c.version);
    EXPECT_EQ(hex(key.getPrivateKey()), "abcd");
    EXPECT_EQ(hex(key.toASN1Object()), c.encoded.empty() ? c.input : c.encoded);
  }
}

TEST(RecordEcKey, PrivateKeySetters) {
  RECPrivateKey key;
  // A default record already carries version 1, as the encoding shows without any call to
  // setVersion.
  ASSERT_EQ(key.setPrivateKey(bs("0102")), 0);
  EXPECT_EQ(hex(key.toASN1Object()), seq("020101" "04020102"));
  // setVersion refuses any value other than 1 with code 1, here both 0 and 2.
  for (int version : {0, 2}) {
    EXPECT_EQ(key.setVersion(version), 1);
    EXPECT_EQ(chain(key.getErrorMessage()), "RECPrivateKey::setVersion-version(1),ecPrivkey version must be 1.");
  }
  EXPECT_EQ(key.setVersion(1), 0);
  EXPECT_EQ(key.getVersion(), 1);

  RecpkParameters named;
  ASSERT_EQ(named.setNamedCurve(kPrime256), 0);
  ASSERT_EQ(key.setParameters(named), 0);
  // The first octet, 00, is the unused-bits count. getPublicKey returns the octets after it, and
  // the DER wraps all four in a BIT STRING under [1].
  key.setPublicKey(bs("00040506"));
  EXPECT_EQ(hex(key.getPublicKey()), "040506");
  const ByteString der = key.toASN1Object();
  EXPECT_EQ(hex(der), seq("020101" "04020102" + element("a0", "06082a8648ce3d030107") + element("a1", "030400040506")));
  RECPrivateKey back(der);
  ASSERT_EQ(back.getError(), 0);
  // Both optional members read back, so the mask is 0x03.
  EXPECT_EQ(back.getBitMask(), 0x03);
  EXPECT_EQ(text(back.getParameters().getNamedCurve()), kPrime256);

  // An empty bit string has no initial octet to drop.
  RECPrivateKey empty;
  // A default record has an empty public key, with no unused-bits octet to drop. The getter
  // returns empty and sets 1, and its text ends with the bit string decoder's own message.
  EXPECT_EQ(empty.getPublicKey().getLength(), 0);
  EXPECT_EQ(empty.getError(), 1);
  EXPECT_EQ(chain(empty.getErrorMessage()).find("RECPrivateKey::getPublicKey-m_publicKey(1),"), 0u);
  EXPECT_NE(chain(empty.getErrorMessage()).find("ASN1BitString Format Error(Length = 0)"), std::string::npos);
}

// Explicit curve parameters put the base point in an OCTET STRING; these
// records read it as an INTEGER, so keys from standard tools use named curves.
TEST(RecordEcKey, ExplicitParametersFromOpensslAreRefused) {
  // The failure nests three records deep: RECPrivateKey fails with 10 at m_parameters,
  // RecpkParameters with 4 at m_ecParameters, and RECParameters with 14 at base. chain joins the
  // levels outermost first, so the whole trace is checked from its start.
  RECPrivateKey key(keyFixture("ec_explicit.der"));
  EXPECT_EQ(key.getError(), 10);
  const std::string trace = chain(key.getErrorMessage());
  EXPECT_EQ(trace.find("RECPrivateKey::fromASN1Object-m_parameters(10),RecpkParameters::fromASN1Object-m_ecParameters(4),"
                       "RECParameters::fromASN1Object-asnSeq(14),base component is not ASN1_TAG_INTEGER."),
            0u)
      << trace;
}

TEST(RecordEcKey, ParametersChosenByUniversalTag) {
  // A fieldID of an identifier and INTEGER 0x17, and a curve whose a and b are one-octet OCTET
  // STRINGs. ecParameters adds version 1, base 5 and order 7: the five components RECParameters
  // needs.
  const std::string fieldID = seq("06072a8648ce3d0101" "020117");
  const std::string curve = seq("040101" "040102");
  const std::string ecParameters = seq("020101" + fieldID + curve + "020105" + "020107");
  struct Case {
    const char* name;
    std::string input;
    int code;
    unsigned char choice;
  };
  const Case cases[] = {
      {"named curve", "06082a8648ce3d030107", 0, 2},
      {"implicitlyCA", "0500", 0, 3},
      {"explicit parameters", ecParameters, 0, 1},
      {"named curve inside [0]", element("a0", "06082a8648ce3d030107"), 0, 2},
      {"an OCTET STRING", "040100", 5, 0},
      {"a constructed NULL", "2500", 3, 0},
      {"a SEQUENCE of something else", seq("020101"), 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecpkParameters params(bs(c.input));
    ASSERT_EQ(params.getError(), c.code) << chain(params.getErrorMessage());
    // A fresh record that fails to decode keeps choice 0, so the mask is checked for every case,
    // not only the accepted ones.
    EXPECT_EQ(params.getBitMask(), c.choice);
    if (c.code == 0) {
      EXPECT_EQ(hex(params.toASN1Object()), c.input);
    }
  }
  RecpkParameters params;
  // Encoding with no choice made fails with 3.
  params.toASN1Object();
  EXPECT_EQ(params.getError(), 3);
  EXPECT_EQ(chain(params.getErrorMessage()), "RecpkParameters::toASN1Object-m_ucBitMask(3),Any component does not chosen.");
  // A failed decode or setter keeps the earlier choice.
  params.setImplicitlyCA();
  EXPECT_EQ(params.fromASN1Object(bs("040100")), 5);
  EXPECT_EQ(chain(params.getErrorMessage()), "RecpkParameters::fromASN1Object-asnObj(5),Any component does not chosen.");
  EXPECT_EQ(params.setNamedCurve("no identifier"), 1);
  EXPECT_EQ(params.getBitMask(), RecpkParameters::kImplicitlyCA);
  EXPECT_EQ(hex(params.toASN1Object()), "0500");

  // Named-curve parameters written by openssl must read as prime256v1 and re-encode to the same
  // bytes.
  const ByteString named = keyFixture("ecparam_named.der");
  RecpkParameters fromOpenssl(named);
  ASSERT_EQ(fromOpenssl.getError(), 0);
  EXPECT_EQ(text(fromOpenssl.getNamedCurve()), kPrime256);
  EXPECT_EQ(hex(fromOpenssl.toASN1Object()), hex(named));
}

TEST(RecordEcKey, CurveParametersAndTheirParts) {
  // The field's parameters are a SEQUENCE of an INTEGER and a NULL. RFieldID keeps them as raw
  // DER, so getParameters returns exactly these bytes.
  const std::string fieldParams = seq("020101" "0500");  // held as it came
  const std::string fieldID = seq("06072a8648ce3d0102" + fieldParams);
  const std::string curve = seq("040101" "040102");
  const std::string head = "020101" + fieldID + curve + "020105" + "020107";

  // Five components leave the mask at 0. A sixth INTEGER becomes the cofactor, bit kCofactor, read
  // as 4 by getCofactorInt. A NULL in sixth place leaves the cofactor unset.
  RECParameters five(bs(seq(head)));
  ASSERT_EQ(five.getError(), 0) << chain(five.getErrorMessage());
  EXPECT_EQ(five.getBitMask(), 0x00);
  EXPECT_EQ(hex(five.getFieldID().getParameters()), fieldParams);
  EXPECT_EQ(text(five.getFieldID().getFieldType()), "1 2 840 10045 1 2");
  EXPECT_EQ(hex(five.toASN1Object()), seq(head));
  RECParameters six(bs(seq(head + "020104")));
  EXPECT_EQ(six.getBitMask(), RECParameters::kCofactor);
  EXPECT_EQ(six.getCofactorInt(), 4);
  RECParameters sixthNull(bs(seq(head + kNull)));
  EXPECT_EQ(sixthNull.getBitMask(), 0x00);

  struct CurveCase {
    const char* name;
    std::string input;
    unsigned char bits;
    std::string encoded;
    int code = 0;  // not 0: the decode refuses the input so
    std::string refusal = "";
  };
  // The optional third component of Curve must be a BIT STRING: 030200ff is the unused-bits octet
  // 00 followed by ff. An OCTET STRING in its place is refused with code 11.
  const CurveCase curves[] = {
      {"a, b", curve, 0x00, curve},
      {"a, b, seed", seq("040101" "040102" "030200ff"), 0x01, seq("040101" "040102" "030200ff")},
      {"an OCTET STRING third", seq("040101" "040102" "0401ff"), 0x00, "", 11,
       "RCurve::fromASN1Object-asnSeq(11),seed component is not ASN1_TAG_BITSTRING."},
  };
  for (const CurveCase& c : curves) {
    SCOPED_TRACE(c.name);
    RCurve rc(bs(c.input));
    ASSERT_EQ(rc.getError(), c.code) << chain(rc.getErrorMessage());
    if (c.code != 0) {
      EXPECT_EQ(chain(rc.getErrorMessage()), c.refusal);
      continue;
    }
    EXPECT_EQ(rc.getBitMask(), c.bits);
    EXPECT_EQ(hex(rc.toASN1Object()), c.encoded);
  }
  // setSeed takes the bare octet ff and adds the unused-bits octet itself; getSeed drops it again.
  RCurve built;
  built.setFieldElement_a(bs("01"));
  built.setFieldElement_b(bs("02"));
  built.setSeed(bs("ff"));
  EXPECT_EQ(hex(built.toASN1Object()), seq("040101" "040102" "030200ff"));
  EXPECT_EQ(hex(built.getSeed()), "ff");

  RECParameters assembled;
  RFieldID field;
  ASSERT_EQ(field.setFieldType("1.2.840.10045.1.2"), 0);
  field.setParameters(bs(fieldParams));
  ASSERT_EQ(assembled.setVersion(1), 0);
  ASSERT_EQ(assembled.setFieldID(field), 0);
  RCurve rc(bs(curve));
  ASSERT_EQ(assembled.setCurve(rc), 0);
  // base is given as an int and order as bytes. Both must encode exactly as the decoded head did,
  // and setCofactor then appends INTEGER 4.
  assembled.setBase(5);
  assembled.setOrder(bs("07"));
  EXPECT_EQ(hex(assembled.toASN1Object()), seq(head));
  assembled.setCofactor(4);
  EXPECT_EQ(hex(assembled.toASN1Object()), seq(head + "020104"));
}

TEST(RecordEcKey, SignatureValues) {
  // r arrives as 0080, with the sign octet needed for 0x80: getParam_r returns 80 and getRInt
  // gives 128. s is 0xfe, which is -2, so its getter fails with 1.
  RECDSA_Sig_Value sig(bs(seq("0202" "0080" "0201fe")));
  ASSERT_EQ(sig.getError(), 0);
  EXPECT_EQ(hex(sig.getParam_r()), "80");
  EXPECT_EQ(sig.getRInt(), 128);
  sig.getParam_s();
  EXPECT_EQ(sig.getError(), 1);
  EXPECT_EQ(chain(sig.getErrorMessage()), "RECDSA_Sig_Value::getParam_s-m_s(1),s is negative.");

  const ByteString der = keyFixture("ecdsa_sig.der");
  RECDSA_Sig_Value fromOpenssl(der);
  ASSERT_EQ(fromOpenssl.getError(), 0) << chain(fromOpenssl.getErrorMessage());
  EXPECT_EQ(hex(fromOpenssl.toASN1Object()), hex(der));
  // r and s as the signing layer takes them out and puts them back.
  const ByteString r = fromOpenssl.getParam_r();
  const ByteString s = fromOpenssl.getParam_s();
  EXPECT_LE(r.getLength(), 32);
  EXPECT_LE(s.getLength(), 32);
  RECDSA_Sig_Value rebuilt;
  ASSERT_EQ(rebuilt.setParam_r(r), 0);
  ASSERT_EQ(rebuilt.setParam_s(s), 0);
  EXPECT_EQ(hex(rebuilt.toASN1Object()), hex(der));
}

// --- Malformed inputs ---

struct Outcome {
  // The error code and the flattened trace of one decode.
  int code;
  std::string trace;
};
// Decodes der as R by construction and keeps only the code and the chain text; the record itself
// is discarded when the function returns.
template <class R>
Outcome decodeAs(const ByteString& der) {
  R record(der);
  return Outcome{record.getError(), chain(record.getErrorMessage())};
}

TEST(RecordDsaEcKey, MalformedInputs) {
  using Decode = std::function<Outcome(const ByteString&)>;
  // Maps each record name used in the table below to a decoder, so one table can drive all ten
  // record types.
  const std::map<std::string, Decode> records = {
      {"RDSAPrivateKey", decodeAs<RDSAPrivateKey>},     {"RDSAPublicKey", decodeAs<RDSAPublicKey>},
      {"RKCDSAParameters", decodeAs<RKCDSAParameters>}, {"RKCDSASignatureValue", decodeAs<RKCDSASignatureValue>},
      {"RECPrivateKey", decodeAs<RECPrivateKey>},       {"RecpkParameters", decodeAs<RecpkParameters>},
      {"RECParameters", decodeAs<RECParameters>},       {"RCurve", decodeAs<RCurve>},
      {"RFieldID", decodeAs<RFieldID>},                 {"RECDSA_Sig_Value", decodeAs<RECDSA_Sig_Value>},
  };
  const std::string fieldID = seq("06072a8648ce3d0101" "020117");
  const std::string curve = seq("040101" "040102");
  struct Case {
    const char* record;
    std::string input;
    int code;
    const char* trace;  // its start, after "<record>::fromASN1Object-"
  };
  // Each case checks only the start of the trace, so entries that end right after "(n)," leave the
  // nested decoder's text unchecked. The octet 22 marks a constructed INTEGER: the sequence walk
  // lets it through, but the member's own decode fails, so the trace names m_q, m_y or m_j rather
  // than asnSeq. RecpkParameters fails with 1 on a lone 06 with no length and with 5 on a BOOLEAN.
  // RFieldID gives 2 both for one component and for three. The last case declares length 5 but
  // only three octets follow, and fails with 1.
  const Case cases[] = {
      {"RDSAPrivateKey", "", 1, "asnSeq(1),"},
      {"RDSAPrivateKey", seq(kPqg), 2, "nCount(2),At least 4 components are required."},
      {"RDSAPrivateKey", seq(kNull + kQ + kG + kX), 5, "asnSeq(5),p component is not ASN1_TAG_INTEGER."},
      {"RDSAPrivateKey", seq(kP + kQ + kG + kNull), 14, "asnSeq(14),x component is not ASN1_TAG_INTEGER."},
      {"RDSAPrivateKey", seq(kP + "2203020101" + kG + kX), 7, "m_q(7),"},
      {"RDSAPublicKey", seq(kPqg), 2, "nCount(2),The number of components is not 4."},
      {"RDSAPublicKey", seq(kNull + kQ + kG + kY), 8, "asnSeq(8),p component is not ASN1_TAG_INTEGER."},
      {"RDSAPublicKey", seq(kPqg + kNull), 17, "asnSeq(17),y component is not ASN1_TAG_INTEGER."},
      {"RDSAPublicKey", seq(kP + kQ + kG + "2203020101"), 16, "m_y(16),"},
      {"RKCDSAParameters", seq(kP + kQ), 2, "nCount(2),At least 3 components are required."},
      {"RKCDSAParameters", seq(kP + kQ + kNull), 11, "asnSeq(11),g component is not ASN1_TAG_INTEGER."},
      {"RKCDSAParameters", seq(kPqg + "2203020101"), 13, "m_j(13),"},
      {"RKCDSASignatureValue", seq("0401aa" "020101"), 5, "asnSeq(5),R is not ASN1_TAG_BITSTRING."},
      {"RKCDSASignatureValue", seq("030100" "0401aa"), 8, "asnSeq(8),S is not ASN1_TAG_INTEGER."},
      {"RKCDSASignatureValue", seq("030100"), 2, "nCount(2),The number of components is not 2."},
      {"RECPrivateKey", seq("020101"), 2, "nCount(2),At least 2 component is required."},
      {"RECPrivateKey", seq("0401aa" "0401aa"), 5, "asnSeq(5),version is not ASN1_TAG_INTEGER."},
      {"RECPrivateKey", seq("020101" "020101"), 8, "asnSeq(8),privateKey is not ASN1_TAG_OCTETSTRING."},
      {"RECPrivateKey", seq("020101" "0401aa" + element("a0", "0401aa")), 10, "m_parameters(10),"},
      {"RECPrivateKey", seq("020101" "0401aa" + element("a1", "0401aa")), 12, "m_publicKey(12),"},
      {"RecpkParameters", "06", 1, "asnObj(1),"},
      {"RecpkParameters", "0101ff", 5, "asnObj(5),Any component does not chosen."},
      {"RecpkParameters", "2603060101", 2, "m_namedCurve(2),"},
      {"RECParameters", seq("020101" + fieldID + curve + "020105"), 2, "nCount(2),At least 5 components are required."},
      {"RECParameters", seq("020101" "0500" + curve + "020105" "020107"), 8,
       "asnSeq(8),fieldID component is not ASN1_TAG_SEQUENCE."},
      {"RECParameters", seq("020101" + fieldID + "0500" "020105" "020107"), 11,
       "asnSeq(11),curve component is not ASN1_TAG_SEQUENCE."},
      {"RECParameters", seq("020101" + fieldID + curve + "0401aa" "020107"), 14,
       "asnSeq(14),base component is not ASN1_TAG_INTEGER."},
      {"RECParameters", seq("0500" + fieldID + curve + "020105" "020107"), 5,
       "asnSeq(5),version component is not ASN1_TAG_INTEGER."},
      {"RECParameters", seq("020101" + seq("0500") + curve + "020105" "020107"), 7, "m_fieldID(7),"},
      {"RCurve", seq("040101"), 2, "nCount(2),At least 2 comonents are required."},
      {"RCurve", seq("020101" "040101"), 5, "asnSeq(5),a component is not ASN1_TAG_OCTETSTRING."},
      {"RCurve", seq("040101" "020101"), 8, "asnSeq(8),b component is not ASN1_TAG_OCTETSTRING."},
      {"RFieldID", seq("06072a8648ce3d0101"), 2, "nCount(2),The number of component is not 2."},
      {"RFieldID", seq("06072a8648ce3d0101" "0500" "0500"), 2, "nCount(2),The number of component is not 2."},
      {"RFieldID", seq("020101" "0500"), 5, "asnSeq(5),fieldType component is not ASN1_TAG_OID."},
      {"RECDSA_Sig_Value", seq("0500" "020101"), 5, "asnSeq(5),r component is not ASN1_TAG_INTEGER."},
      {"RECDSA_Sig_Value", seq("020101" "0500"), 8, "asnSeq(8),s component is not ASN1_TAG_INTEGER."},
      {"RECDSA_Sig_Value", seq("020101"), 2, "nCount(2),The number of components is not 2."},
      {"RECDSA_Sig_Value", "3005020101", 1, "asnSeq(1),"},  // cut short
  };
  // records.at throws for any name missing from the map, so a mistyped record name in a case
  // cannot pass silently.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " " + c.input);
    const Outcome o = records.at(c.record)(bs(c.input));
    EXPECT_EQ(o.code, c.code) << o.trace;
    const std::string expected = std::string(c.record) + "::fromASN1Object-" + c.trace;
    // Only a prefix of the trace is compared, so text that nested decoders append after c.trace
    // may vary.
    EXPECT_EQ(o.trace.substr(0, expected.size()), expected);
  }
}

// The decoders written by hand keep the runner's rule: a failed decode
// leaves the record as it was.
TEST(RecordDsaEcKey, FailedDecodeLeavesTheRecordAsItWas) {
  const std::string good = seq(kPqg + kY);
  RDSAPublicKey pub(bs(good));
  ASSERT_EQ(pub.getError(), 0);
  // The first three INTEGERs read before the NULL fails as y with 17. The unchanged re-encoding
  // shows that none of them replaced the stored p, q and g.
  EXPECT_EQ(pub.fromASN1Object(bs(seq("020105" "020106" "020107" + kNull))), 17);
  EXPECT_EQ(hex(pub.toASN1Object()), good);

  RecpkParameters params(bs("06082a8648ce3d030107"));
  ASSERT_EQ(params.getError(), 0);
  // A SEQUENCE that is not ECParameters fails with 4; both the named-curve choice and its
  // identifier survive.
  EXPECT_EQ(params.fromASN1Object(bs(seq("020101" "0500"))), 4);
  EXPECT_EQ(params.getBitMask(), RecpkParameters::kNamedCurve);
  EXPECT_EQ(text(params.getNamedCurve()), kPrime256);

  const std::string key = seq("020101" "0402abcd" + element("a1", "0303000405"));
  RECPrivateKey ec(bs(key));
  ASSERT_EQ(ec.getError(), 0);
  // version and privateKey decode before [1] fails with 12, because it holds an OCTET STRING. The
  // mask and the whole encoding match the earlier key, so even the new private key ff was not
  // kept.
  EXPECT_EQ(ec.fromASN1Object(bs(seq("020101" "0401ff" + element("a1", "0401ff")))), 12);
  EXPECT_EQ(ec.getBitMask(), RECPrivateKey::kPublicKey);
  EXPECT_EQ(hex(ec.toASN1Object()), key);
}

// The getters' texts on a negative value, one per member.
TEST(RecordDsaEcKey, NegativeIntegerTexts) {
  // Every INTEGER here is negative: ff is -1, fe is -2, and so on. Each decode accepts them, so
  // only the getters below report a failure.
  RDSAPrivateKey priv(bs(seq("0201ff" "0201fe" "0201fd" "0201fc" "0201fb")));
  RDSAPublicKey pub(bs(seq("0201ff" "0201fe" "0201fd" "0201fc")));
  RKCDSAParameters kc(bs(seq("0201ff" "0201fe" "0201fd" "0201fc" "0201fb")));
  // Version 1, a fieldID and a curve, then base -1, order -2 and cofactor -3. Six components, so
  // the cofactor is present.
  RECParameters ec(bs(seq("020101" + seq("06072a8648ce3d0101" "020117") + seq("040101" "040102") +
                          "0201ff" "0201fe" "0201fd")));
  ASSERT_EQ(ec.getError(), 0) << chain(ec.getErrorMessage());
  struct Case {
    // Reading the error through RObject lets records of different types share one table.
    RObject* record;
    std::function<ByteString&()> get;
    const char* trace;
  };
  const Case cases[] = {
      {&priv, [&]() -> ByteString& { return priv.getParam_p(); }, "RDSAPrivateKey::getParam_p-m_p(1),p is negative."},
      {&priv, [&]() -> ByteString& { return priv.getParam_q(); }, "RDSAPrivateKey::getParam_q-m_q(1),q is negative."},
      {&priv, [&]() -> ByteString& { return priv.getParam_g(); }, "RDSAPrivateKey::getParam_g-m_g(1),g is negative."},
      {&priv, [&]() -> ByteString& { return priv.getKey_x(); }, "RDSAPrivateKey::getKey_x-m_x(1),x is negative."},
      {&priv, [&]() -> ByteString& { return priv.getKey_y(); }, "RDSAPrivateKey::getKey_y-m_y(1),y is negative."},
      {&pub, [&]() -> ByteString& { return pub.getParam_p(); }, "RDSAPublicKey::getParam_p-m_p(1),p is negative."},
      {&pub, [&]() -> ByteString& { return pub.getKey_y(); }, "RDSAPublicKey::getKey_y-m_y(1),y is negative."},
      {&kc, [&]() -> ByteString& { return kc.getOddPrime(); }, "RKCDSAParameters::getOddPrime-m_p(1),OddPrime(P) is negative."},
      {&kc, [&]() -> ByteString& { return kc.getParam_g(); }, "RKCDSAParameters::getOddPrime-m_g(1),Generator(G) is negative."},
      {&kc, [&]() -> ByteString& { return kc.getParam_j(); }, "RKCDSAParameters::getOddPrime-m_j(1),OddPrime(J) is negative."},
      {&kc, [&]() -> ByteString& { return kc.getParam_count(); }, "RKCDSAParameters::getOddPrime-m_count(1),Count is negative."},
      {&ec, [&]() -> ByteString& { return ec.getBase(); }, "RECParameters::getBase-m_base(1),Base is negative."},
      {&ec, [&]() -> ByteString& { return ec.getOrder(); }, "RECParameters::getOrder-m_order(1),Order is negative."},
      {&ec, [&]() -> ByteString& { return ec.getCofactor(); }, "RECParameters::getCofactor-m_cofactor(1),Cofactor is negative."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // The returned bytes are not used; only the error state the getter leaves matters. Exact
    // equality of the trace shows that each failure replaces the earlier message rather than
    // adding to it.
    c.get();
    EXPECT_EQ(c.record->getError(), 1);
    EXPECT_EQ(chain(c.record->getErrorMessage()), c.trace);
  }
}

}  // namespace
