// Key-pair generation: every KeyPairAlgo code gives a key or its refusal.
// What comes out is read by openssl (asn1parse; pkey -pubout byte-compared
// with our SubjectPublicKeyInfo; rsa -check and pkey -check on the private
// keys) and, for KCDSA, by the tests' Python KCDSA (y = g^(x^-1) mod p over
// the Dss-Parms). Then the wrapping of raw halves, the attribute flags and
// the error tables with their traces.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "OracleCommands.h"
#include "PGenKeyPair.h"
#include "RecordTestUtil.h"
#include "SeededRandomTest.h"
#include "TestSupport.h"
#include "WQAlgID.h"

namespace {

using testing_support::Bytes;
using testing_support::FromHex;
using testing_support::ShellQuote;

ByteString Bs(const Bytes& b) { return ByteString(b.data(), static_cast<int>(b.size())); }
[[maybe_unused]] ByteString BsHex(const std::string& hex) { return Bs(FromHex(hex)); }
Bytes ToBytes(const ByteString& s) { return Bytes(s.getBytes(), s.getBytes() + s.getLength()); }
std::string Hex(const Bytes& b) { return testing_support::ToHex(b); }

// ---- A small DER reader: definite lengths, what our outputs use ----

struct Tlv {
  int tag = -1;
  Bytes content;
  Bytes whole;
};

// The element at `pos`, or a tag of -1 for a malformed one.
Tlv ReadTlv(const Bytes& der, size_t& pos) {
  Tlv t;
  const size_t start = pos;
  if (pos + 2 > der.size()) return t;
  const int tag = der[pos++];
  size_t length = der[pos++];
  if (length & 0x80) {
    const size_t n = length & 0x7F;
    if (n == 0 || n > 3 || pos + n > der.size()) return t;
    length = 0;
    for (size_t i = 0; i < n; ++i) length = (length << 8) | der[pos++];
  }
  if (pos + length > der.size()) return t;
  t.tag = tag;
  t.content.assign(der.begin() + static_cast<long>(pos), der.begin() + static_cast<long>(pos + length));
  pos += length;
  t.whole.assign(der.begin() + static_cast<long>(start), der.begin() + static_cast<long>(pos));
  return t;
}

// The elements inside one constructed element that spans all of `der`.
std::vector<Tlv> Children(const Bytes& der) {
  size_t pos = 0;
  const Tlv outer = ReadTlv(der, pos);
  EXPECT_NE(outer.tag, -1) << "malformed " << Hex(der);
  EXPECT_EQ(pos, der.size()) << "bytes after the element";
  std::vector<Tlv> out;
  for (size_t p = 0; p < outer.content.size();) {
    Tlv t = ReadTlv(outer.content, p);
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
  const std::string path = dir + "/" + name;
  testing_support::WriteFile(path, der.data(), der.size());
  return ShellQuote(path);
}

void ExpectAsn1Parses(const std::string& file) {
  const auto run = testing_support::RunCommand("openssl asn1parse -inform DER -in " + file + " 2>&1");
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

// ---- The table of codes ----

constexpr const char kRsaAlg[] = "300d06092a864886f70d0101010500";
constexpr const char kSecp160r1Alg[] = "301006072a8648ce3d020106052b81040008";
constexpr const char kC2pnb163v1Alg[] = "301306072a8648ce3d020106082a8648ce3d030001";
constexpr const char kSect163k1Alg[] = "301006072a8648ce3d020106052b81040001";
constexpr const char kKcdsaOidTlv[] = "06082a831a8c9a440115";

enum class Kind { Rsa, Kcdsa, Ec };

struct Code {
  int code;
  int algId;
  int generator;
  const char* oid;
  const char* curve;  // null: none
  Kind kind;
  const char* alg;    // AlgorithmIdentifier DER (KCDSA: from its key)
};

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

const Code* FindCode(int code) {
  for (const Code& c : kCodes) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

TEST(GenKeyPairTable, LookUpsCoverExactlyTheTable) {
  for (int code = -3; code <= 30; ++code) {
    SCOPED_TRACE(code);
    const Code* c = FindCode(code);
    int kind = -1;
    ByteString oid("unchanged"), curve("unchanged");
    const int algId = PGenKeyPair::GetAlgIDbyAlgorithm(code, kind);
    const int oidResult = PGenKeyPair::GetOIDbyAlgorithm(code, oid);
    const int curveResult = PGenKeyPair::GetEccOID(code, curve);
    EXPECT_EQ(algId, c ? c->algId : 0);
    if (c != nullptr && c->algId != 0) {
      EXPECT_EQ(kind, c->generator);
    }
    EXPECT_EQ(oidResult, c ? 0 : 1);
    if (c != nullptr) {
      EXPECT_EQ(rectest::text(oid), c->oid);
    }
    EXPECT_EQ(curveResult, c && c->curve ? 0 : 1);
    if (c != nullptr && c->curve != nullptr) {
      EXPECT_EQ(rectest::text(curve), c->curve);
    }
  }
}

// ---- Generated keys ----

struct Generated {
  Bytes pki, spki;
};

// The Dss-Parms of a KCDSA key's AlgorithmIdentifier.
Bytes KcdsaParameters(const Bytes& alg) {
  const std::vector<Tlv> parts = Children(alg);
  return parts.size() == 2 ? parts[1].whole : Bytes{};
}

// The structure every output shares: version 0, the algorithm, the key
// octets, no attributes; the SubjectPublicKeyInfo with the same algorithm
// and a BIT STRING of whole octets. Returns the private key octets and the
// public key octets.
void CheckShape(const Code& c, const Generated& g, Bytes* privateOctets, Bytes* publicOctets) {
  const std::vector<Tlv> pki = Children(g.pki);
  ASSERT_EQ(pki.size(), 3u) << "version, algorithm, key; no attributes without flags";
  EXPECT_EQ(Hex(pki[0].whole), "020100");
  EXPECT_EQ(pki[2].tag, 0x04);
  const std::vector<Tlv> spki = Children(g.spki);
  ASSERT_EQ(spki.size(), 2u);
  EXPECT_EQ(Hex(spki[0].whole), Hex(pki[1].whole)) << "the same AlgorithmIdentifier in both halves";
  ASSERT_EQ(spki[1].tag, 0x03);
  ASSERT_FALSE(spki[1].content.empty());
  EXPECT_EQ(spki[1].content[0], 0) << "0 unused bits";
  if (c.alg != nullptr) {
    EXPECT_EQ(Hex(pki[1].whole), c.alg);
  } else {
    const std::vector<Tlv> alg = Children(pki[1].whole);
    ASSERT_EQ(alg.size(), 2u);
    EXPECT_EQ(Hex(alg[0].whole), kKcdsaOidTlv);
    EXPECT_EQ(Children(alg[1].whole).size(), 3u) << "Dss-Parms SEQUENCE { p, q, g }";
  }
  *privateOctets = pki[2].content;
  publicOctets->assign(spki[1].content.begin() + 1, spki[1].content.end());
}

// The key octets inside a PrivateKeyInfo.
Bytes RawPrivateKey(const Generated& g) { return Children(g.pki)[2].content; }

// openssl reads the private key, checks it, and derives from it exactly our
// SubjectPublicKeyInfo.
void CheckWithOpenssl(const Code& c, const Generated& g) {
  const std::string dir = testing_support::ScratchDir("genkeypair_" + std::to_string(c.code));
  const std::string pki = WriteDer(dir, "pki.der", g.pki);
  const std::string spki = WriteDer(dir, "spki.der", g.spki);
  ExpectAsn1Parses(pki);
  ExpectAsn1Parses(spki);
  const std::string derived = dir + "/derived.der";
  const auto pub = testing_support::RunCommand("openssl pkey -inform DER -in " + pki +
                                               " -pubout -outform DER -out " + ShellQuote(derived) + " 2>&1");
  ASSERT_EQ(pub.exit_code, 0) << pub.output;
  EXPECT_EQ(Hex(testing_support::ReadFile(derived)), Hex(g.spki));
  // The PKCS#1 arithmetic of every RSA key, by the RSA tests' Python. openssl
  // refuses, as a matter of its own policy, more primes than it would make
  // for the size (three below 4096 bits), so the four-prime key has only
  // this check; openssl answers 0 even for a key it finds wrong, so its
  // verdict is read from the text.
  if (c.kind == Kind::Rsa) {
    const auto run = testing_support::RunCommand(
        testing_support::OraclePython() + " " +
        ShellQuote(testing_support::SourceDir() + "/trustline/VELDLib/primitives/tests/rsa_oracle.py") + " check " +
        WriteDer(dir, "rsa.der", RawPrivateKey(g)));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "ok\n");
    if (c.code == 6) return;
  }
  const std::string check = c.kind == Kind::Rsa ? "openssl rsa -inform DER -in " + pki + " -check -noout 2>&1"
                                                : "openssl pkey -inform DER -in " + pki + " -check -noout 2>&1";
  const auto checked = testing_support::RunCommand(check);
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_EQ(checked.output, c.kind == Kind::Rsa ? "RSA key ok\n" : "Key is valid\n");
}

// The tests' Python KCDSA: the domain parameters hold, and y = g^(x^-1) mod p.
void CheckKcdsa(const Generated& g, const Bytes& x, const Bytes& y) {
  const std::vector<Tlv> params = Children(KcdsaParameters(Children(g.pki)[1].whole));
  ASSERT_EQ(params.size(), 3u);
  size_t at = 0;
  const Tlv xInt = ReadTlv(x, at);
  at = 0;
  const Tlv yInt = ReadTlv(y, at);
  ASSERT_EQ(xInt.tag, 0x02) << "privateKey octets: the DER INTEGER x";
  ASSERT_EQ(yInt.tag, 0x02) << "subjectPublicKey: the DER INTEGER y";
  const std::string pqg = Hex(params[0].content) + " " + Hex(params[1].content) + " " + Hex(params[2].content);
  const auto lines = primitives_tests::RunTestScript(
      "kcdsa_oracle.py", "check " + pqg + "\npub " + pqg + " " + Hex(xInt.content) + "\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ok");
  // The oracle prints y without leading zeros; ours carries a sign octet
  // when the top bit is set.
  Bytes magnitude = yInt.content;
  while (!magnitude.empty() && magnitude[0] == 0) magnitude.erase(magnitude.begin());
  Bytes oracleY = FromHex(lines[1].size() % 2 ? "0" + lines[1] : lines[1]);
  while (!oracleY.empty() && oracleY[0] == 0) oracleY.erase(oracleY.begin());
  EXPECT_EQ(Hex(magnitude), Hex(oracleY));
}

TEST(GenKeyPairGenerate, EveryCodeGivesAKeyOrItsRefusal) {
  // 13 runs on the domain parameters of the 1024-bit key made before it.
  Bytes pqg;
  const int order[] = {1, 2, 3, 5, 6, 10, 11, 12, 13, 17, 18, 19, 20, 21, 22, 23, 24, 25};
  for (int code : order) {
    SCOPED_TRACE(code);
    const Code& c = *FindCode(code);
    PGenKeyPair gen;
    ByteString pki, spki;
    const int result = gen.genKeyPair(code, code == 13 ? Bs(pqg) : ByteString(), pki, spki);
    if (c.algId == 0) {
      EXPECT_EQ(result, 2) << "wrapping only";
      continue;
    }
    if (code == 10) {
      EXPECT_EQ(result, 9) << "no 512-bit KCDSA in the engine";
      EXPECT_NE(rectest::chain(gen.getErrorMessage()).find("PGenKeyPair::genKeyPair-WQSign::GenerateKeyPair(1),"),
                std::string::npos)
          << rectest::text(gen.getErrorMessage());
      continue;
    }
    ASSERT_EQ(result, 0) << rectest::text(gen.getErrorMessage());
    const Generated g{ToBytes(pki), ToBytes(spki)};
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
        if (code == 11) pqg = KcdsaParameters(Children(g.pki)[1].whole);
        if (code == 13) {
          EXPECT_EQ(Hex(KcdsaParameters(Children(g.pki)[1].whole)), Hex(pqg));
        }
        break;
    }
  }
}

}  // namespace
