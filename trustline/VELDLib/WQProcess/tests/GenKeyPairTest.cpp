// Key-pair generation: every KeyPairAlgo code gives a key or its refusal.
// What comes out is read by openssl (asn1parse; pkey -pubout byte-compared
// with our SubjectPublicKeyInfo; rsa -check and pkey -check on the private
// keys) and, for KCDSA, by the tests' Python KCDSA (y = g^(x^-1) mod p over
// the Dss-Parms). Then the wrapping of raw halves, the attribute flags and
// the error tables with their traces.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ByteStringTestSupport.h"
#include "OracleCommands.h"
#include "PGenKeyPair.h"
#include "RecordTestUtil.h"
#include "SeededRandomTest.h"
#include "TestSupport.h"
#include "WQAlgID.h"

namespace {

using bytestring_tests::B;
using bytestring_tests::BS;
using bytestring_tests::FromHex;
using testing_support::Bytes;
using testing_support::ShellQuote;

// Renders bytes as hex text, so a mismatch in the EXPECT_EQ checks below shows readable bytes
// instead of raw vectors.
std::string Hex(const Bytes& b) { return testing_support::ToHex(b); }

// ---- A small DER reader: definite lengths, what our outputs use ----

struct Tlv {
  // A tag of -1 marks an element that could not be read. `content` holds only the value octets.
  // `whole` holds tag, length and value together, so it can be compared with a whole expected
  // encoding.
  int tag = -1;
  Bytes content;
  Bytes whole;
};

// The element at `pos`, or a tag of -1 for a malformed one.
Tlv ReadTlv(const Bytes& der, size_t& pos) {
  // `t` keeps its tag of -1 until every length check has passed, so any early return yields the
  // malformed marker. On such a return `pos` may already have moved past the tag and length
  // octets, so callers stop reading instead of going on from it.
  Tlv t;
  const size_t start = pos;
  // At least a tag octet and a length octet must remain; an empty or one-octet input is malformed.
  if (pos + 2 > der.size()) return t;
  const int tag = der[pos++];
  size_t length = der[pos++];
  // Long-form length of one to three octets, with the big-endian value rebuilt octet by octet. For
  // example, 82 01 00 gives n = 2 and length 256. An indefinite length (n = 0) and lengths of four
  // or more octets are refused.
  if (length & 0x80) {
    const size_t n = length & 0x7F;
    if (n == 0 || n > 3 || pos + n > der.size()) return t;
    length = 0;
    for (size_t i = 0; i < n; ++i) length = (length << 8) | der[pos++];
  }
  // The declared length must fit in what remains; a truncated value is malformed rather than cut
  // short.
  if (pos + length > der.size()) return t;
  t.tag = tag;
  t.content.assign(der.begin() + static_cast<long>(pos), der.begin() + static_cast<long>(pos + length));
  pos += length;
  t.whole.assign(der.begin() + static_cast<long>(start), der.begin() + static_cast<long>(pos));
  return t;
}

// The elements inside one constructed element that spans all of `der`.
std::vector<Tlv> Children(const Bytes& der) {
  // Parses one outer element and then walks its content. If the outer element is malformed, its
  // content is empty, so after the failed expectation the result is an empty vector.
  size_t pos = 0;
  const Tlv outer = ReadTlv(der, pos);
  EXPECT_NE(outer.tag, -1) << "malformed " << Hex(der);
  // Trailing bytes after the outer element count as a failure, so a test cannot pass on a prefix
  // of the output.
  EXPECT_EQ(pos, der.size()) << "bytes after the element";
  std::vector<Tlv> out;
  for (size_t p = 0; p < outer.content.size();) {
    Tlv t = ReadTlv(outer.content, p);
    // The first malformed inner element ends the walk. The children read before it are still
    // returned, and the test is marked failed.
    if (t.tag == -1) {
      ADD_FAILURE() << "malformed inner element of " << Hex(der);
      break;
    }
    out.push_back(t);
  }
  return out;
}

// ---- openssl ----

std::string WriteDer(const std::string& dir, const std::string& name, const Bytes& der) {
  // Writes the DER under the scratch directory and returns the path already shell-quoted, ready to
  // splice into an openssl command line.
  const std::string path = dir + "/" + name;
  testing_support::WriteFile(path, der.data(), der.size());
  return ShellQuote(path);
}

// stderr is merged into the captured output, so a parse failure reports openssl's own message next
// to the non-zero exit code.
void ExpectAsn1Parses(const std::string& file) {
  const auto run = testing_support::RunCommand("openssl asn1parse -inform DER -in " + file + " 2>&1");
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

// ---- The table of codes ----

constexpr const char kRsaAlg[] = "300d06092a864886f70d0101010500";
// These hex strings are expected AlgorithmIdentifier encodings, one per curve. They are compared
// whole with what the generator writes, so a change of even one octet fails CheckShape and the
// wrapping tests.
constexpr const char kSecp160r1Alg[] = "301006072a8648ce3d020106052b81040008";
constexpr const char kC2pnb163v1Alg[] = "301306072a8648ce3d020106082a8648ce3d030001";
constexpr const char kSect163k1Alg[] = "301006072a8648ce3d020106052b81040001";
constexpr const char kKcdsaOidTlv[] = "06082a831a8c9a440115";

// Selects which checks a generated key gets: openssl plus the Python PKCS#1 check for Rsa,
// ECPrivateKey shape plus openssl for Ec, and the Python KCDSA check for Kcdsa.
enum class Kind { Rsa, Kcdsa, Ec };

// One row per algorithm code. `algId` is what GetAlgIDbyAlgorithm must return, with 0 meaning the
// code only wraps and has no generator. `generator` is the value expected in its `kind` output.
// `oid` and `curve` are the expected dotted texts with spaces.
struct Code {
  int code;
  int algId;
  int generator;
  const char* oid;
  const char* curve;  // null: none
  Kind kind;
  const char* alg;  // AlgorithmIdentifier DER (KCDSA: from its key)
};

// The rows list exactly the codes the library accepts. Gaps such as 4, 7 to 9 and 14 to 16 are
// codes it must reject. Codes 20 to 22 share their curves with 17 to 19 but have algId 0. Codes 23
// to 25 expect generator 2 where every other generating code expects 1.
const Code kCodes[] = {
    {1, ALGID_RSA512, 1, "1 2 840 113549 1 1 1", nullptr, Kind::Rsa, kRsaAlg},
    {2, ALGID_RSA1024, 1, "1 2 840 113549 1 1 1", nullptr, Kind::Rsa, kRsaAlg},
    {3, ALGID_RSA2048, 1, "1 2 840 113549 1 1 1", nullptr, Kind::Rsa, kRsaAlg},
    {5, ALGID_RSA1024_3PRIME, 1, "1 2 840 113549 1 1 1", nullptr, Kind::Rsa, kRsaAlg},
    {6, ALGID_RSA2048_4PRIME, 1, "1 2 840 113549 1 1 1", nullptr, Kind::Rsa, kRsaAlg},
    {10, ALGID_KCDSA512_SHA1, 1, "1 2 410 200004 1 21", nullptr, Kind::Kcdsa, nullptr},
    {11, ALGID_KCDSA1024_SHA1, 1, "1 2 410 200004 1 21", nullptr, Kind::Kcdsa, nullptr},
    {12, ALGID_KCDSA2048_SHA1, 1, "1 2 410 200004 1 21", nullptr, Kind::Kcdsa, nullptr},
    {13, ALGID_KCDSA, 1, "1 2 410 200004 1 21", nullptr, Kind::Kcdsa, nullptr},
    {17, ALGID_ECDSA_SHA1_SECP160R1, 1, "1 2 840 10045 2 1", "1 3 132 0 8", Kind::Ec, kSecp160r1Alg},
    {18, ALGID_ECDSA_SHA1_C2PNB163V1, 1, "1 2 840 10045 2 1", "1 2 840 10045 3 0 1", Kind::Ec, kC2pnb163v1Alg},
    {19, ALGID_ECDSA_SHA1_SECT163K1, 1, "1 2 840 10045 2 1", "1 3 132 0 1", Kind::Ec, kSect163k1Alg},
    {20, 0, 0, "1 2 840 10045 2 1", "1 3 132 0 8", Kind::Ec, kSecp160r1Alg},
    {21, 0, 0, "1 2 840 10045 2 1", "1 2 840 10045 3 0 1", Kind::Ec, kC2pnb163v1Alg},
    {22, 0, 0, "1 2 840 10045 2 1", "1 3 132 0 1", Kind::Ec, kSect163k1Alg},
    {23, ALGID_ECDH_SECP160R1, 2, "1 2 840 10045 2 1", "1 3 132 0 8", Kind::Ec, kSecp160r1Alg},
    {24, ALGID_ECDH_C2PNB163V1, 2, "1 2 840 10045 2 1", "1 2 840 10045 3 0 1", Kind::Ec, kC2pnb163v1Alg},
    {25, ALGID_ECDH_SECT163K1, 2, "1 2 840 10045 2 1", "1 3 132 0 1", Kind::Ec, kSect163k1Alg},
};

// Linear search. A null result is how the tests recognise a code that every PGenKeyPair lookup
// must refuse.
const Code* FindCode(int code) {
  for (const Code& c : kCodes) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

// Sweeping -3 to 30 covers negative codes, the gaps inside the table and codes past its last row,
// in addition to every listed code.
TEST(GenKeyPairTable, LookUpsCoverExactlyTheTable) {
  for (int code = -3; code <= 30; ++code) {
    SCOPED_TRACE(code);
    const Code* c = FindCode(code);
    int kind = -1;
    // `kind` starts at -1 and both outputs start as "unchanged" so that a lookup which leaves them
    // untouched is visible.
    ByteString oid("unchanged"), curve("unchanged");
    const int algId = PGenKeyPair::GetAlgIDbyAlgorithm(code, kind);
    const int oidResult = PGenKeyPair::GetOIDbyAlgorithm(code, oid);
    const int curveResult = PGenKeyPair::GetEccOID(code, curve);
    EXPECT_EQ(algId, c ? c->algId : 0);
    // `kind` is checked only where a generator exists; for algId 0 rows it is not part of the
    // expectation.
    if (c != nullptr && c->algId != 0) {
      EXPECT_EQ(kind, c->generator);
    }
    EXPECT_EQ(oidResult, c ? 0 : 1);
    if (c != nullptr) {
      EXPECT_EQ(rectest::text(oid), c->oid);
    }
    // The curve lookup succeeds only for rows with a curve, so RSA and KCDSA codes must return 1
    // here even though their OID lookup returns 0.
    EXPECT_EQ(curveResult, c && c->curve ? 0 : 1);
    if (c != nullptr && c->curve != nullptr) {
      EXPECT_EQ(rectest::text(curve), c->curve);
    }
  }
}

// ---- Generated keys ----

struct Generated {
  // The two DER outputs of one genKeyPair call: the PrivateKeyInfo and the SubjectPublicKeyInfo.
  Bytes pki, spki;
};

// The Dss-Parms of a KCDSA key's AlgorithmIdentifier.
Bytes KcdsaParameters(const Bytes& alg) {
  // An AlgorithmIdentifier with parameters has two children, the OID and the parameters. With any
  // other count there are no parameters to return, so the result is empty.
  const std::vector<Tlv> parts = Children(alg);
  return parts.size() == 2 ? parts[1].whole : Bytes{};
}

// The structure every output shares: version 0, the algorithm, the key
// octets, no attributes; the SubjectPublicKeyInfo with the same algorithm
// and a BIT STRING of whole octets. Returns the private key octets and the
// public key octets.
void CheckShape(const Code& c, const Generated& g, Bytes* privateOctets, Bytes* publicOctets) {
  // The ASSERTs return from this void helper, so callers must not rely on the output octets after
  // a fatal failure here.
  const std::vector<Tlv> pki = Children(g.pki);
  ASSERT_EQ(pki.size(), 3u) << "version, algorithm, key; no attributes without flags";
  EXPECT_EQ(Hex(pki[0].whole), "020100");
  EXPECT_EQ(pki[2].tag, 0x04);
  const std::vector<Tlv> spki = Children(g.spki);
  ASSERT_EQ(spki.size(), 2u);
  EXPECT_EQ(Hex(spki[0].whole), Hex(pki[1].whole)) << "the same AlgorithmIdentifier in both halves";
  // The first content octet of the BIT STRING is its unused-bits count. It must exist and be 0
  // before the key octets after it are taken.
  ASSERT_EQ(spki[1].tag, 0x03);
  ASSERT_FALSE(spki[1].content.empty());
  EXPECT_EQ(spki[1].content[0], 0) << "0 unused bits";
  // Rows with a fixed AlgorithmIdentifier are compared byte for byte. KCDSA rows have none,
  // because their parameters come from the generated key, so only the OID and a three-INTEGER
  // Dss-Parms are required.
  if (c.alg != nullptr) {
    EXPECT_EQ(Hex(pki[1].whole), c.alg);
  } else {
    const std::vector<Tlv> alg = Children(pki[1].whole);
    ASSERT_EQ(alg.size(), 2u);
    EXPECT_EQ(Hex(alg[0].whole), kKcdsaOidTlv);
    EXPECT_EQ(Children(alg[1].whole).size(), 3u) << "Dss-Parms SEQUENCE { p, q, g }";
  }
  *privateOctets = pki[2].content;
  // Skips the unused-bits octet, so `publicOctets` holds exactly the key's encoding as it appears
  // inside the BIT STRING.
  publicOctets->assign(spki[1].content.begin() + 1, spki[1].content.end());
}

// The key octets inside a PrivateKeyInfo.
Bytes RawPrivateKey(const Generated& g) { return Children(g.pki)[2].content; }

// openssl reads the private key, checks it, and derives from it exactly our
// SubjectPublicKeyInfo.
void CheckWithOpenssl(const Code& c, const Generated& g) {
  // A directory per code keeps the files of one code apart from those of the others.
  const std::string dir = testing_support::ScratchDir("genkeypair_" + std::to_string(c.code));
  const std::string pki = WriteDer(dir, "pki.der", g.pki);
  const std::string spki = WriteDer(dir, "spki.der", g.spki);
  ExpectAsn1Parses(pki);
  ExpectAsn1Parses(spki);
  const std::string derived = dir + "/derived.der";
  // openssl derives the public half from our private key alone. Byte equality with our
  // SubjectPublicKeyInfo shows the two halves belong together and are encoded in the same way.
  const auto pub = testing_support::RunCommand("openssl pkey -inform DER -in " + pki + " -pubout -outform DER -out " +
                                               ShellQuote(derived) + " 2>&1");
  ASSERT_EQ(pub.exit_code, 0) << pub.output;
  EXPECT_EQ(Hex(testing_support::ReadFile(derived)), Hex(g.spki));
  // The PKCS#1 arithmetic of every RSA key, by the RSA tests' Python. openssl
  // refuses, as a matter of its own policy, more primes than it would make
  // for the size (three below 4096 bits), so the four-prime key has only
  // this check; openssl answers 0 even for a key it finds wrong, so its
  // verdict is read from the text.
  if (c.kind == Kind::Rsa) {
    // The Python script receives the bare RSAPrivateKey octets, not the PrivateKeyInfo around
    // them.
    const auto run = testing_support::RunCommand(
        testing_support::OraclePython() + " " +
        ShellQuote(testing_support::SourceDir() + "/trustline/VELDLib/primitives/tests/rsa_oracle.py") + " check " +
        WriteDer(dir, "rsa.der", RawPrivateKey(g)));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "ok\n");
    // Code 6 is the four-prime key, so it stops after the Python check, as the comment above
    // explains.
    if (c.code == 6) return;
  }
  // RSA keys use `rsa -check`; EC keys use `pkey -check`. Each prints its own success line, and
  // that line is compared exactly because the exit code alone is not enough.
  const std::string check = c.kind == Kind::Rsa ? "openssl rsa -inform DER -in " + pki + " -check -noout 2>&1"
                                                : "openssl pkey -inform DER -in " + pki + " -check -noout 2>&1";
  const auto checked = testing_support::RunCommand(check);
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_EQ(checked.output, c.kind == Kind::Rsa ? "RSA key ok\n" : "Key is valid\n");
}

// The tests' Python KCDSA: the domain parameters hold, and y = g^(x^-1) mod p.
void CheckKcdsa(const Generated& g, const Bytes& x, const Bytes& y) {
  // All KCDSA codes share one scratch directory, so each call overwrites the files of the previous
  // code.
  const std::string dir = testing_support::ScratchDir("genkeypair_kcdsa");
  ExpectAsn1Parses(WriteDer(dir, "pki.der", g.pki));
  ExpectAsn1Parses(WriteDer(dir, "spki.der", g.spki));
  // p, q and g are read from the private key's AlgorithmIdentifier; CheckShape has already
  // required that the public half carries the same one.
  const std::vector<Tlv> params = Children(KcdsaParameters(Children(g.pki)[1].whole));
  ASSERT_EQ(params.size(), 3u);
  size_t at = 0;
  // ReadTlv advances its position argument, so `at` is reset between the two separate inputs.
  const Tlv xInt = ReadTlv(x, at);
  at = 0;
  const Tlv yInt = ReadTlv(y, at);
  ASSERT_EQ(xInt.tag, 0x02) << "privateKey octets: the DER INTEGER x";
  ASSERT_EQ(yInt.tag, 0x02) << "subjectPublicKey: the DER INTEGER y";
  // The oracle takes p, q and g as space-separated hex. The first script line checks the domain
  // parameters; the second asks for the y that belongs to x.
  const std::string pqg = Hex(params[0].content) + " " + Hex(params[1].content) + " " + Hex(params[2].content);
  const auto lines = primitives_tests::RunTestScript("kcdsa_oracle.py",
                                                     "check " + pqg + "\npub " + pqg + " " + Hex(xInt.content) + "\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ok");
  // The oracle prints y without leading zeros; ours carries a sign octet
  // when the top bit is set.
  Bytes magnitude = yInt.content;
  while (!magnitude.empty() && magnitude[0] == 0) magnitude.erase(magnitude.begin());
  // An odd number of hex digits is padded with a leading 0 so FromHex gets whole octets. For
  // example, "abc" becomes "0abc", which is 0a bc.
  Bytes oracleY = testing_support::FromHex(lines[1].size() % 2 ? "0" + lines[1] : lines[1]);
  while (!oracleY.empty() && oracleY[0] == 0) oracleY.erase(oracleY.begin());
  EXPECT_EQ(Hex(magnitude), Hex(oracleY));
}

TEST(GenKeyPairGenerate, EveryCodeGivesAKeyOrItsRefusal) {
  // 13 runs on the domain parameters of the 1024-bit key made before it.
  Bytes pqg;
  // Code 11 must come before 13, because 13 generates on the domain parameters that 11 produced.
  const int order[] = {1, 2, 3, 5, 6, 10, 11, 12, 13, 17, 18, 19, 20, 21, 22, 23, 24, 25};
  for (int code : order) {
    SCOPED_TRACE(code);
    const Code& c = *FindCode(code);
    PGenKeyPair gen;
    ByteString pki, spki;
    // Only code 13 is given parameters; every other code receives an empty ByteString.
    const int result = gen.genKeyPair(code, code == 13 ? BS(pqg) : ByteString(), pki, spki);
    // The wrapping-only codes 20 to 22 are refused with 2 before any key is made.
    if (c.algId == 0) {
      EXPECT_EQ(result, 2) << "wrapping only";
      continue;
    }
    // Code 10 is in the table but fails in the generator: 9 with an inner result of 1 in the
    // trace.
    if (code == 10) {
      EXPECT_EQ(result, 9) << "no 512-bit KCDSA in the engine";
      EXPECT_NE(rectest::chain(gen.getErrorMessage()).find("PGenKeyPair::genKeyPair-WQSign::GenerateKeyPair(1),"),
                std::string::npos)
          << rectest::text(gen.getErrorMessage());
      continue;
    }
    // Every other code must succeed; a failure stops the run and prints the library's trace.
    ASSERT_EQ(result, 0) << rectest::text(gen.getErrorMessage());
    const Generated g{B(pki), B(spki)};
    Bytes privateOctets, publicOctets;
    CheckShape(c, g, &privateOctets, &publicOctets);
    switch (c.kind) {
      case Kind::Rsa:
        CheckWithOpenssl(c, g);
        break;
      case Kind::Ec: {
        // ECPrivateKey with version 1 and d only: no parameters, no public key.
        const std::vector<Tlv> ec = Children(privateOctets);
        ASSERT_EQ(ec.size(), 2u);
        EXPECT_EQ(Hex(ec[0].whole), "020101");
        EXPECT_EQ(ec[1].tag, 0x04);
        CheckWithOpenssl(c, g);
        break;
      }
      case Kind::Kcdsa:
        CheckKcdsa(g, privateOctets, publicOctets);
        // These are 11's parameters, saved for the code 13 iteration that comes later in `order`.
        if (code == 11) pqg = KcdsaParameters(Children(g.pki)[1].whole);
        if (code == 13) {
          // The key made for 13 must carry exactly the Dss-Parms it was given, not new ones.
          EXPECT_EQ(Hex(KcdsaParameters(Children(g.pki)[1].whole)), Hex(pqg));
        }
        break;
    }
  }
}

// ---- Wrapping raw halves ----

using rectest::element;
using rectest::seq;

// A small KCDSA-shaped key: p 23, q 11, g 4, x 3, y 18. The wrapper checks
// layouts, not arithmetic.
const std::string kDssParms =
    seq("020117"
        "02010b"
        "020104");
// The expected KCDSA AlgorithmIdentifier: the OID followed by the small Dss-Parms.
const std::string kKcdsaAlg = seq(std::string(kKcdsaOidTlv) + kDssParms);
// p, q, g, x and y as five INTEGERs. The wrapper keeps only x (the fourth) in the PrivateKeyInfo.
const std::string kKcdsaPrivateWithY =
    seq("020117"
        "02010b"
        "020104"
        "020103"
        "020112");
// The same without y. The expected private output is identical, so y plays no part in the private
// half.
const std::string kKcdsaPrivateNoY =
    seq("020117"
        "02010b"
        "020104"
        "020103");
// p, q, g and y. Only y becomes the BIT STRING content of the public half.
const std::string kKcdsaPublic =
    seq("020117"
        "02010b"
        "020104"
        "020112");
// The raw EC private half is an OCTET STRING of d. The wrapper places it in an ECPrivateKey of
// version 1.
const std::string kEcPrivate = "0403010203";  // d = 01 02 03
// A raw BIT STRING whose first content octet, 00, is its unused-bits count.
const std::string kEcPublic =
    "030400"
    "04abcd";  // a point's octets, 0 unused bits

// Builds the expected PrivateKeyInfo hex: version 0, the algorithm, the key in an OCTET STRING,
// then any attributes.
std::string PrivateKeyInfoHex(const std::string& alg, const std::string& keyOctets, const std::string& attrs = "") {
  return seq("020100" + alg + element("04", keyOctets) + attrs);
}
// `bitsContent` must already begin with the unused-bits octet, because element("03", ...) adds
// only the tag and length.
std::string PublicKeyInfoHex(const std::string& alg, const std::string& bitsContent) {
  return seq(alg + element("03", bitsContent));
}

TEST(GenKeyPairWrap, RawHalvesBecomeTheExactDer) {
  struct Case {
    const char* name;
    bool privateHalf;
    int code;
    std::string raw;
    std::string want;
  };
  // The ECPrivateKey expected around d: version 1 and d, with no curve and no public key.
  const std::string ecKey = seq("020101" + element("04", "010203"));
  // RSA public octets are copied unchanged behind a 00 octet. An EC BIT STRING is rewritten to 0
  // unused bits with its octets kept, for example 04 abcdf0 becomes 00 abcdf0. KCDSA halves shrink
  // to x and y.
  const std::vector<Case> cases = {
      {"RSA public octets unchanged, even when not DER", false, 1, "68656c6c6f",
       PublicKeyInfoHex(kRsaAlg, "0068656c6c6f")},
      {"RSA public on 2048-bit code", false, 3, "3003020101", PublicKeyInfoHex(kRsaAlg, "003003020101")},
      {"EC private on secp160r1: version 1 and d only", true, 17, kEcPrivate, PrivateKeyInfoHex(kSecp160r1Alg, ecKey)},
      {"EC private, wrapping code 20", true, 20, kEcPrivate, PrivateKeyInfoHex(kSecp160r1Alg, ecKey)},
      {"EC private, wrapping code 21", true, 21, kEcPrivate, PrivateKeyInfoHex(kC2pnb163v1Alg, ecKey)},
      {"EC private, ECDH on sect163k1", true, 25, kEcPrivate, PrivateKeyInfoHex(kSect163k1Alg, ecKey)},
      {"EC public, code 17", false, 17, kEcPublic, PublicKeyInfoHex(kSecp160r1Alg, "0004abcd")},
      {"EC public, code 20 as 17", false, 20, kEcPublic, PublicKeyInfoHex(kSecp160r1Alg, "0004abcd")},
      {"EC public, code 22", false, 22, kEcPublic, PublicKeyInfoHex(kSect163k1Alg, "0004abcd")},
      {"EC public, code 24", false, 24, kEcPublic, PublicKeyInfoHex(kC2pnb163v1Alg, "0004abcd")},
      {"EC public with unused bits: 0 unused bits, same octets", false, 18, "030404abcdf0",
       PublicKeyInfoHex(kC2pnb163v1Alg, "00abcdf0")},
      {"KCDSA private with y: x only", true, 11, kKcdsaPrivateWithY, PrivateKeyInfoHex(kKcdsaAlg, "020103")},
      {"KCDSA private without y: the same", true, 13, kKcdsaPrivateNoY, PrivateKeyInfoHex(kKcdsaAlg, "020103")},
      {"KCDSA public: y as a DER INTEGER", false, 12, kKcdsaPublic, PublicKeyInfoHex(kKcdsaAlg, "00020112")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PGenKeyPair gen;
    ByteString out;
    // `privateHalf` picks the wrapper, so one table covers both directions.
    const int r = c.privateHalf ? gen.makePrivateKeyInfoWithGeneratedKey(c.code, FromHex(c.raw), out)
                                : gen.makePublicKeyInfoWithGeneratedKey(c.code, FromHex(c.raw), out);
    ASSERT_EQ(r, 0) << rectest::text(gen.getErrorMessage());
    EXPECT_EQ(rectest::hex(out), c.want);
    // Beyond matching the expected hex, every output must also be accepted by openssl asn1parse.
    ExpectAsn1Parses(WriteDer(testing_support::ScratchDir("genkeypair_wrap"), "out.der", B(out)));
  }

  // Both halves at once, and the same through the two wrappers.
  PGenKeyPair gen;
  ByteString pki, spki, pkiAlone, spkiAlone;
  // The pair call is given the private half with y, while PrivateKeyInfo below is given the one
  // without. Equal results show y is dropped in both paths.
  ASSERT_EQ(gen.makeKeyPairWithGeneratedKey(13, FromHex(kKcdsaPrivateWithY), FromHex(kKcdsaPublic), pki, spki), 0);
  ASSERT_EQ(gen.PrivateKeyInfo(13, FromHex(kKcdsaPrivateNoY), pkiAlone), 0);
  ASSERT_EQ(gen.PublicKeyInfo(13, FromHex(kKcdsaPublic), spkiAlone), 0);
  EXPECT_EQ(rectest::hex(pki), rectest::hex(pkiAlone));
  EXPECT_EQ(rectest::hex(spki), rectest::hex(spkiAlone));
}

// ---- Attributes ----

const std::string kKeyUsageAttr80 = "300b0603551d0f310403020080";
const std::string kKeyUsageAttr20 = "300b0603551d0f310403020020";
// An odd number of hex digits: the check appends one more "0" to compare the attribute's leading
// octets before its 20 random octets.
const std::string kRandomNumHead = "3025060a2a831a8c9a440a010103311703150";  // then 0 and 20 octets

// Every case wraps the same EC private key under code 20, so only the attributes can differ
// between cases.
TEST(GenKeyPairAttributes, FlagsSelectTheAttributes) {
  struct Case {
    const char* name;
    // setAttributeFlags adds to the flags already set, so {1, 2} behaves like {3}.
    std::vector<int> flags;               // setAttributeFlags calls, ORed together
    std::vector<std::string> attributes;  // "random" for a randomNum attribute
  };
  const std::vector<Case> cases = {
      {"0: no [0] element", {0}, {}},
      {"2: keyEncipherment", {2}, {kKeyUsageAttr20}},
      {"3: digitalSignature wins", {3}, {kKeyUsageAttr80}},
      {"1 then 2 add up to 3", {1, 2}, {kKeyUsageAttr80}},
      {"4: randomNum only", {4}, {"random"}},
      {"7: keyUsage first, then randomNum", {7}, {kKeyUsageAttr80, "random"}},
      {"8: a bit of no meaning adds nothing", {8}, {}},
  };
  const std::string ecKey = seq("020101" + element("04", "010203"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PGenKeyPair gen;
    // The flags are set before PrivateKeyInfo; this test relies on the attributes being chosen
    // from the flags held at the time of the call.
    for (int f : c.flags) gen.setAttributeFlags(f);
    ByteString out;
    ASSERT_EQ(gen.PrivateKeyInfo(20, FromHex(kEcPrivate), out), 0) << rectest::text(gen.getErrorMessage());
    const std::vector<Tlv> parts = Children(B(out));
    // Flags that select no attribute must give exactly the PrivateKeyInfo of no flags, with no
    // empty [0] element.
    if (c.attributes.empty()) {
      EXPECT_EQ(rectest::hex(out), PrivateKeyInfoHex(kSecp160r1Alg, ecKey));
      continue;
    }
    // A fourth child, after version, algorithm and key, is the attribute set.
    ASSERT_EQ(parts.size(), 4u);
    ASSERT_EQ(parts[3].tag, 0xA0) << "[0] IMPLICIT SET OF Attribute";
    const std::vector<Tlv> attributes = Children(parts[3].whole);
    ASSERT_EQ(attributes.size(), c.attributes.size());
    for (size_t i = 0; i < attributes.size(); ++i) {
      const std::string got = Hex(attributes[i].whole);
      if (c.attributes[i] == "random") {
        // 78 hex digits, that is 39 octets: a two-octet header plus 37 octets of content.
        EXPECT_EQ(got.size(), (2 + 37) * 2u);
        EXPECT_EQ(got.substr(0, kRandomNumHead.size() + 1), kRandomNumHead + "0");
      } else {
        EXPECT_EQ(got, c.attributes[i]);
      }
    }
    // openssl takes the key with its attributes.
    const std::string dir = testing_support::ScratchDir("genkeypair_attributes");
    // openssl must also accept a PrivateKeyInfo that carries these attributes.
    const auto run = testing_support::RunCommand("openssl pkey -inform DER -in " +
                                                 WriteDer(dir, "pki.der", B(out)) + " -noout 2>&1");
    EXPECT_EQ(run.exit_code, 0) << run.output;
  }
}

TEST(GenKeyPairAttributes, EveryRandomNumIsFresh) {
  // The same object and the same key are used twice, so the only source of difference between the
  // outputs is the random attribute.
  PGenKeyPair gen;
  gen.setAttributeFlags(PGenKeyPair::kRandomNum);
  ByteString a, b;
  ASSERT_EQ(gen.PrivateKeyInfo(20, FromHex(kEcPrivate), a), 0);
  ASSERT_EQ(gen.PrivateKeyInfo(20, FromHex(kEcPrivate), b), 0);
  ASSERT_EQ(a.getLength(), b.getLength());
  const Bytes x = B(a), y = B(b);
  // The randomNum value occupies the last 20 octets. Everything before them must match, and the 20
  // octets must differ.
  const size_t randomStart = x.size() - 20;
  EXPECT_EQ(Bytes(x.begin(), x.begin() + static_cast<long>(randomStart)),
            Bytes(y.begin(), y.begin() + static_cast<long>(randomStart)));
  EXPECT_NE(Bytes(x.begin() + static_cast<long>(randomStart), x.end()),
            Bytes(y.begin() + static_cast<long>(randomStart), y.end()));
}

// A random generator that fails makes the attributes fail (6), and with
// them the PrivateKeyInfo (31), instead of writing a randomNum of stale or
// empty bytes.
class GenKeyPairRandomFails : public primitives_tests::SeededRandomTest {};

TEST_F(GenKeyPairRandomFails, AttributesFailInsteadOfWritingStaleBytes) {
  // `failing_` comes from SeededRandomTest; this test sets it to make the random generator fail,
  // as the comment above describes.
  failing_ = true;
  PGenKeyPair gen;
  gen.setAttributeFlags(PGenKeyPair::kRandomNum | PGenKeyPair::kKeyEncipherment);
  // Both outputs are preset so the test can show that a failure leaves them untouched.
  ByteString attributes("unchanged"), out("unchanged");
  EXPECT_EQ(gen.makeAttributes(attributes), 6);
  // rfind(prefix, 0) == 0 is a starts-with test on the trace. The inner WQRandom entries after the
  // prefix are not fixed.
  EXPECT_EQ(rectest::chain(gen.getErrorMessage()).rfind("PGenKeyPair::makeAttributes-random(6),WQRandom::", 0), 0u)
      << rectest::text(gen.getErrorMessage());
  EXPECT_EQ(rectest::text(attributes), "unchanged");
  // The failure propagates: PrivateKeyInfo returns 31 with makeAttributes' 6 nested in its trace,
  // and writes no output.
  EXPECT_EQ(gen.PrivateKeyInfo(20, FromHex(kEcPrivate), out), 31);
  EXPECT_EQ(rectest::chain(gen.getErrorMessage())
                .rfind("PGenKeyPair::PrivateKeyInfo-this(31),PGenKeyPair::makeAttributes-random(6),", 0),
            0u)
      << rectest::text(gen.getErrorMessage());
  EXPECT_EQ(rectest::text(out), "unchanged");
  // After the generator recovers, the same object builds attributes again, so the failure leaves
  // no lasting state behind.
  failing_ = false;
  EXPECT_EQ(gen.makeAttributes(attributes), 0);
}

// ---- Errors ----

TEST(GenKeyPairErrors, EachFailureHasItsCodeAndTrace) {
  // `run` receives the object and both outputs; a lambda ignores whichever output its call does
  // not write.
  struct Case {
    const char* name;
    std::function<int(PGenKeyPair&, ByteString&, ByteString&)> run;
    int code;
    std::string chain;            // the trace without file and line starts with it
    bool privateWritten = false;  // the private half was done before the failure
  };
  // Each factory captures the code and hex by value, so each stored lambda stays valid after the
  // factory returns.
  auto gen = [](int code, std::string pqg) {
    return [code, pqg](PGenKeyPair& g, ByteString& a, ByteString& b) { return g.genKeyPair(code, FromHex(pqg), a, b); };
  };
  auto priv = [](int code, std::string raw) {
    return [code, raw](PGenKeyPair& g, ByteString& a, ByteString&) { return g.PrivateKeyInfo(code, FromHex(raw), a); };
  };
  auto pub = [](int code, std::string raw) {
    return [code, raw](PGenKeyPair& g, ByteString&, ByteString& b) { return g.PublicKeyInfo(code, FromHex(raw), b); };
  };
  // Each case fixes the returned code and the leading part of the trace. Nested calls appear after
  // their caller, with each inner result in parentheses.
  const std::vector<Case> cases = {
      {"KCDSA on given parameters without them", gen(13, ""), 1,
       "PGenKeyPair::genKeyPair-this(1),This algorithm need a PQG value."},
      {"code 4", gen(4, ""), 2, "PGenKeyPair::genKeyPair-this(2),nAlgo(4) is unknown algorithm."},
      {"code 20 has no generator", gen(20, ""), 2, "PGenKeyPair::genKeyPair-this(2),nAlgo(20) is unknown algorithm."},
      {"code 21", gen(21, ""), 2, "PGenKeyPair::genKeyPair-this(2),nAlgo(21) is unknown algorithm."},
      {"code 22", gen(22, ""), 2, "PGenKeyPair::genKeyPair-this(2),nAlgo(22) is unknown algorithm."},
      {"code -1", gen(-1, ""), 2, "PGenKeyPair::genKeyPair-this(2),nAlgo(-1) is unknown algorithm."},
      {"code 26", gen(26, ""), 2, "PGenKeyPair::genKeyPair-this(2),nAlgo(26) is unknown algorithm."},
      {"parameters the generator refuses", gen(13, "3000"), 9,
       "PGenKeyPair::genKeyPair-WQSign::GenerateKeyPair(1),WQSign::GenerateKeyPair-ECSP_GenerateKeyPair(9),"},
      {"private: code 7", priv(7, kEcPrivate), 1,
       "PGenKeyPair::PrivateKeyInfo-this->GetOIDbyAlgorithm(1),nAlgo(7) is not unknown algorithm."},
      {"private: RSA key that is no RSAPrivateKey", priv(2, kEcPrivate), 4,
       "PGenKeyPair::PrivateKeyInfo-rsaPrivateKey(4),"},
      {"private: EC key that is no OCTET STRING", priv(19, "020105"), 21, "PGenKeyPair::PrivateKeyInfo-asnOct(21),"},
      {"private: KCDSA key of three components", priv(11, kDssParms), 25,
       "PGenKeyPair::PrivateKeyInfo-dsaPrivateKey(25),"},
      {"public: code 16", pub(16, kEcPublic), 1,
       "PGenKeyPair::PublicKeyInfo-this->GetOIDbyAlgorithm(1),nAlgo(16) is unknown algorithm."},
      {"public: EC key that is no BIT STRING", pub(23, kEcPrivate), 19, "PGenKeyPair::PublicKeyInfo-asnBitStr(19),"},
      {"public: EC BIT STRING without even its unused-bits octet", pub(23, "0300"), 20,
       "PGenKeyPair::PublicKeyInfo-asnBitStr(20),"},
      {"public: KCDSA key of five components", pub(13, kKcdsaPrivateWithY), 25,
       "PGenKeyPair::PublicKeyInfo-kcdsaPublicKey(25),"},
      {"pair: private half",
       [](PGenKeyPair& g, ByteString& a, ByteString& b) {
         // "3000" is not an RSAPrivateKey, so the inner 4 surfaces as the pair's 1, and neither
         // half is written.
         return g.makeKeyPairWithGeneratedKey(1, FromHex("3000"), FromHex("00"), a, b);
       },
       1, "PGenKeyPair::makeKeyPairWithGeneratedKey-this(1),PGenKeyPair::PrivateKeyInfo-rsaPrivateKey(4),"},
      {"pair: public half",
       [](PGenKeyPair& g, ByteString& a, ByteString& b) {
         // The private half wraps correctly. "0400" is an OCTET STRING, not a BIT STRING, so the
         // public half fails with 19 and the pair returns 2 after `a` is already written.
         return g.makeKeyPairWithGeneratedKey(17, FromHex(kEcPrivate), FromHex("0400"), a, b);
       },
       2, "PGenKeyPair::makeKeyPairWithGeneratedKey-this(2),PGenKeyPair::PublicKeyInfo-asnBitStr(19),", true},
      {"one private half",
       [](PGenKeyPair& g, ByteString& a, ByteString&) {
         // Code 9 is not in the table, so the OID lookup fails inside PrivateKeyInfo and the
         // wrapper returns 1.
         return g.makePrivateKeyInfoWithGeneratedKey(9, FromHex(kEcPrivate), a);
       },
       1,
       "PGenKeyPair::makePrivateKeyInfoWithGeneratedKey-this(1),PGenKeyPair::PrivateKeyInfo-this->GetOIDbyAlgorithm(1)"
       ","},
      {"one public half",
       [](PGenKeyPair& g, ByteString&, ByteString& b) {
         // An empty SEQUENCE is not a KCDSA public key: the inner result is 25 and the wrapper
         // returns 1.
         return g.makePublicKeyInfoWithGeneratedKey(12, FromHex("3000"), b);
       },
       1, "PGenKeyPair::makePublicKeyInfoWithGeneratedKey-this(1),PGenKeyPair::PublicKeyInfo-kcdsaPublicKey(25),"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PGenKeyPair g;
    ByteString a("unchanged"), b("unchanged");
    // A fresh object per case, so no trace from an earlier case leaks into this one.
    EXPECT_EQ(c.run(g, a, b), c.code);
    const std::string chain = rectest::chain(g.getErrorMessage());
    EXPECT_EQ(chain.rfind(c.chain, 0), 0u) << chain;
    // Only the pair whose public half fails has its private output written. Every other failure
    // leaves both outputs as "unchanged".
    if (c.privateWritten) {
      EXPECT_EQ(rectest::hex(a), PrivateKeyInfoHex(kSecp160r1Alg, seq("020101" + element("04", "010203"))));
    } else {
      EXPECT_EQ(rectest::text(a), "unchanged") << "an output is written only by its last step";
    }
    EXPECT_EQ(rectest::text(b), "unchanged");
    // Failures are reported by return value and trace; getError must still read 0 afterwards.
    EXPECT_EQ(g.getError(), 0) << "the error code field stays";
  }
}

}  // namespace
