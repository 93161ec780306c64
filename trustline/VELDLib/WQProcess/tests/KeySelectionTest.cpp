// Key algorithm selection: which AlgID a key's family, size, curve and the
// hash give on both sides, which code and text a refusal has, and the key
// blobs handed to the crypto classes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KeyOpsTestSupport.h"
#include "PPrivateKey.h"
#include "PPublicKey.h"
#include "RAlgorithmIdentifier.h"
#include "RPrivateKeyInfo.h"
#include "RSubjectPublicKeyInfo.h"
#include "WQAlgID.h"

namespace {

using namespace keyops_tests;

// The selection's inputs read from a PrivateKeyInfo and its
// SubjectPublicKeyInfo, with the key algorithm's identifier replaceable.
struct Inputs {
  // The private side: the key algorithm identifier as dotted text, the privateKey octets and the
  // raw parameters element.
  ByteString privateOid, privateKey, privateParameters;
  // The same three from the SubjectPublicKeyInfo, with the subjectPublicKey as the key.
  ByteString publicOid, publicKey, publicParameters;
};

// A parse failure is recorded but the Inputs are still returned, so the row goes on with whatever
// fields were read.
Inputs Read(const ByteString& pki, const ByteString& spki) {
  Inputs in;
  RPrivateKeyInfo p;
  EXPECT_EQ(p.fromASN1Object(pki), 0);
  in.privateOid = p.getPrivateKeyAlgorithm().getAlgorithm();
  in.privateParameters = p.getPrivateKeyAlgorithm().getParameters();
  in.privateKey = p.getPrivateKey();
  RSubjectPublicKeyInfo s;
  EXPECT_EQ(s.fromASN1Object(spki), 0);
  in.publicOid = s.getAlgorithm().getAlgorithm();
  in.publicParameters = s.getAlgorithm().getParameters();
  in.publicKey = s.getSubjectPublicKey();
  return in;
}

Inputs Kcdsa1024() {
  const KcdsaKey& k = Kcdsa();
  return Read(k.pki, k.spki);
}

// KCDSA inputs on hand-made domain parameters (p of the given octets);
// selection does not look at their values.
Inputs KcdsaOfSize(int pOctets, const std::string& extra = "") {
  // Starts from the example's key and identifiers and changes only the parameters, on both sides.
  Inputs in = Kcdsa1024();
  // p is 0x7f followed by pOctets-1 octets of 0xaa, so its top bit is clear and it needs no
  // leading zero; 96 gives exactly 96 octets, which the rows treat as 768 bits.
  const std::string p = rectest::element("02", "7f" + std::string(2 * (pOctets - 1), 'a'));
  // q is 3 and g is 2; extra is appended after g for rows that need more fields.
  in.privateParameters = in.publicParameters = FromHex(rectest::seq(p + "020103" + "020102" + extra));
  return in;
}

// Puts the same dotted identifier on both sides, so only the key algorithm changes.
Inputs WithOid(Inputs in, const char* oid) {
  in.privateOid = in.publicOid = oid;
  return in;
}

// One key, the hash passed to both sides, and each side's expected result and trace text; an empty
// text is found in any trace, so it only checks the prefix.
struct Row {
  const char* name;
  std::function<Inputs()> key;
  int hash;
  int privateResult;  // an AlgID (>= 1000) or a failure code
  int publicResult;
  const char* privateText;  // in the trace of a failure
  const char* publicText;
};

std::string Trace(PObject& o) { return rectest::chain(o.getErrorMessage()); }

TEST(KeySelection, FamilySizeCurveAndHashGiveTheAlgIdOrTheRefusal) {
  // The keys are built through the row's function, so an openssl key is made only when its row
  // runs and comes from the cache after that.
  auto rsa = [](int bits) { return [bits] { const Key& k = Rsa(bits); return Read(k.pki, k.spki); }; };
  auto ec = [](const char* curve) {
    return [curve] { const Key& k = Ec(curve); return Read(k.pki, k.spki); };
  };
  // The sides can differ: RSA 1000 bits is refused by both with different codes, and a hash of 0
  // is refused for KCDSA privately but taken as SHA-1 publicly, while EC takes it on both. With
  // ecdsa-with-SHA1 as the key algorithm, bad parameters are refused before the identifier is (35
  // and 30 instead of 43 and 38). DSA and Diffie-Hellman reuse the KCDSA inputs with only the
  // identifier changed.
  const Row rows[] = {
      {"RSA 512, hash ignored", rsa(512), 0, ALGID_RSA512, ALGID_RSA512, "", ""},
      {"RSA 1024 with HAS-160", rsa(1024), ALGID_HAS160, ALGID_RSA1024, ALGID_RSA1024, "", ""},
      {"RSA 2048 with SHA-256", rsa(2048), ALGID_SHA256, ALGID_RSA2048, ALGID_RSA2048, "", ""},
      {"RSA 1000 bits", rsa(1000), ALGID_SHA1, 5, 2,
       "PPrivateKey::GetPrivateKeyAlgorithm-nPrivateKey(5),The RSA 1000 bit is not supported.",
       "PPublicKey::GetPrivateKeyAlgorithm-nPrivateKey(2),nLen(1000) is not proper RSA public key length."},
      {"KCDSA 1024 SHA-1", Kcdsa1024, ALGID_SHA1, ALGID_KCDSA1024_SHA1, ALGID_KCDSA1024_SHA1, "", ""},
      {"KCDSA 1024 HAS-160", Kcdsa1024, ALGID_HAS160, ALGID_KCDSA1024_HAS160, ALGID_KCDSA1024_HAS160, "", ""},
      {"KCDSA hash 0: refused privately, SHA-1 publicly", Kcdsa1024, 0, 9, ALGID_KCDSA1024_SHA1,
       "-nHashAlg(9),Only support sha1WithKCDSA, has160WithKCDSA.", ""},
      {"KCDSA with SHA-256", Kcdsa1024, ALGID_SHA256, 9, 9, "", "-nHashAlgorithm(9),The 1012 with KCDSA is not supported."},
      {"KCDSA 512 SHA-1 (the engine has none)", [] { return KcdsaOfSize(64); }, ALGID_SHA1, ALGID_KCDSA512_SHA1,
       ALGID_KCDSA512_SHA1, "", ""},
      {"KCDSA 2048 HAS-160", [] { return KcdsaOfSize(256); }, ALGID_HAS160, ALGID_KCDSA2048_HAS160,
       ALGID_KCDSA2048_HAS160, "", ""},
      {"KCDSA 768 SHA-1", [] { return KcdsaOfSize(96); }, ALGID_SHA1, 12, 6,
       "-nPrivateKey(12),The SHA1 with KCDSA 768bit is not supported.",
       "-nPrivateKey(6),The SHA1 with KCDSA 768bit is not supported."},
      {"KCDSA 768 HAS-160", [] { return KcdsaOfSize(96); }, ALGID_HAS160, 12, 7,
       "The HAS160 with KCDSA 768bit is not supported.", "The HAS160 with KCDSA 768bit is not supported."},
      {"KCDSA parameters do not decode", [] { Inputs in = Kcdsa1024(); in.privateParameters = in.publicParameters = "\x05";
         // A single 0x05 octet, not a whole element, so the domain parameters cannot decode.
         return in; }, ALGID_SHA1, 8, 5, "-kcdsaParams(8),", "-kcdsaParams(5),"},
      {"secp160r1 with hash 0", ec("secp160r1"), 0, ALGID_ECDSA_SHA1_SECP160R1, ALGID_ECDSA_SHA1_SECP160R1, "", ""},
      {"sect163k1 with SHA-1", ec("sect163k1"), ALGID_SHA1, ALGID_ECDSA_SHA1_SECT163K1, ALGID_ECDSA_SHA1_SECT163K1, "", ""},
      {"c2pnb163v1 with SHA-1", ec("c2pnb163v1"), ALGID_SHA1, ALGID_ECDSA_SHA1_C2PNB163V1, ALGID_ECDSA_SHA1_C2PNB163V1,
       "", ""},
      {"EC with SHA-256 names the curve", ec("secp160r1"), ALGID_SHA256, 40, 34,
       "-bsNamedCurve(40),The ECC curve \"1 3 132 0 8\" is not supported.",
       "-bsNamedCurve(34),The named curve(1 3 132 0 8) is not supported."},
      {"EC with HAS-160", ec("secp160r1"), ALGID_HAS160, 41, 35,
       "-nHashAlg(41),The ECDSA algorithm only support SHA1 and SHA256 algorithm.",
       "-nHashAlgorithm(35),The ECDSA algorithm only support SHA1 and SHA256 algorithm."},
      {"P-256 is not in the table", ec("prime256v1"), ALGID_SHA1, 39, 33,
       "The ECC curve \"1 2 840 10045 3 1 7\" is not supported.", "The named curve(1 2 840 10045 3 1 7) is not supported."},
      {"implicitlyCA parameters", [] { const Key& k = Ec("secp160r1"); Inputs in = Read(k.pki, k.spki);
         // NULL ("0500") as the EC parameters, which both sides refuse at the parameter step.
         in.privateParameters = in.publicParameters = FromHex("0500"); return in; }, ALGID_SHA1, 36, 31,
       "-ecpkParams(36),", "-ecpkParams(31),"},
      {"ecdsa-with-SHA1 as key algorithm", [] { const Key& k = Ec("secp160r1"); return WithOid(Read(k.pki, k.spki),
         "1 2 840 10045 4 1"); }, ALGID_SHA1, 43, 38, "The 1 2 840 10045 4 1 algorithm is not supported.",
       "The 1 2 840 10045 4 1 algorithm is not supported."},
      {"ecdsa-with-SHA1 with bad parameters fails on them first", [] { const Key& k = Ec("secp160r1");
         // A lone 0x02 octet as the parameters.
         Inputs in = WithOid(Read(k.pki, k.spki), "1 2 840 10045 4 1"); in.privateParameters = in.publicParameters = "\x02";
         return in; }, ALGID_SHA1, 35, 30, "-ecpkParams(35),", "-ecpkParams(30),"},
      {"DSA", [] { return WithOid(Kcdsa1024(), "1 2 840 10040 4 1"); }, ALGID_SHA1, 50, 42,
       "-bsPrivateKeyAlgorithm(50),bsPrivateKeyAlgorithm(1 2 840 10040 4 1) is unknwon algorithm.",
       "-bsPublicKeyAlgorithm(42),bsPublicKeyAlgorithm(1 2 840 10040 4 1) is unknwon algorithm."},
      {"Diffie-Hellman", [] { return WithOid(Kcdsa1024(), "1 2 840 10046 2 1"); }, ALGID_SHA1, 50, 42, "unknwon", "unknwon"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Inputs in = row.key();
    PPrivateKey priv;
    // -1 marks an AlgID that was not written.
    int algId = -1;
    ByteString blob;
    const int privateCode = priv.GetPrivateKeyAlgorithm(algId, in.privateOid, in.privateKey, in.privateParameters, blob,
                                                        row.hash, &in.publicKey);
    // 1000 separates AlgIDs from failure codes; every failure code in these rows is below it.
    if (row.privateResult >= 1000) {
      EXPECT_EQ(privateCode, 0) << Trace(priv);
      EXPECT_EQ(algId, row.privateResult);
    } else {
      EXPECT_EQ(privateCode, row.privateResult);
      EXPECT_NE(Trace(priv).find(row.privateText), std::string::npos) << Trace(priv);
      // The private trace must start with the selection method itself, but the public prefix is
      // only the class, since the public RSA refusal names GetPrivateKeyAlgorithm.
      EXPECT_EQ(Trace(priv).find("PPrivateKey::GetPrivateKeyAlgorithm-"), 0u) << Trace(priv);
    }
    PPublicKey pub;
    // Reset so that a private AlgID cannot pass as the public one.
    algId = -1;
    const int publicCode = pub.GetPublicKeyAlgorithm(algId, in.publicOid, in.publicKey, in.publicParameters, blob, row.hash);
    if (row.publicResult >= 1000) {
      EXPECT_EQ(publicCode, 0) << Trace(pub);
      EXPECT_EQ(algId, row.publicResult);
    } else {
      EXPECT_EQ(publicCode, row.publicResult);
      EXPECT_NE(Trace(pub).find(row.publicText), std::string::npos) << Trace(pub);
      EXPECT_EQ(Trace(pub).find("PPublicKey::"), 0u) << Trace(pub);
    }
  }
}

// The blobs: RSA keys re-encoded as they are, d in an OCTET STRING, the
// point in a BIT STRING, KCDSA as { p, q, g, x, y } and { p, q, g, y }.
TEST(KeySelection, BlobsAreTheFormsTheCryptoClassesRead) {
  // Each case builds the expected blob for each side from the parsed inputs.
  struct Case {
    const char* name;
    std::function<Inputs()> key;
    std::function<std::string(const Inputs&)> privateBlob, publicBlob;
  };
  const KcdsaKey& k = Kcdsa();
  auto v = k.values;
  const std::string pqg = IntegerHex(v["P"]) + IntegerHex(v["Q"]) + IntegerHex(v["G"]);
  const Case cases[] = {
      {"RSA 1024", [] { const Key& key = Rsa(1024); return Read(key.pki, key.spki); },
       [](const Inputs& in) { return Hex(in.privateKey); }, [](const Inputs& in) { return Hex(in.publicKey); }},
      {"sect163k1", [] { const Key& key = Ec("sect163k1"); return Read(key.pki, key.spki); },
       [](const Inputs& in) {
         // d is the OCTET STRING inside the ECPrivateKey, after its version.
         const std::string der = Hex(in.privateKey);
         // find takes the first "020101", the version; the OCTET STRING tag follows 6 hex digits
         // on, its length octet at +8 and d at +10, so only a one-octet length is read.
         const size_t at = der.find("020101");
         const int length = std::stoi(der.substr(at + 8, 2), nullptr, 16);
         // Rebuilds the OCTET STRING from that length and content; the private blob must equal it.
         return "04" + der.substr(at + 8, 2) + der.substr(at + 10, 2 * length);
       },
       [](const Inputs& in) { return rectest::element("03", "00" + Hex(in.publicKey)); }},
      {"KCDSA example", Kcdsa1024,
       [&](const Inputs&) { return rectest::seq(pqg + IntegerHex(v["X"]) + IntegerHex(v["Y"])); },
       [&](const Inputs&) { return rectest::seq(pqg + IntegerHex(v["Y"])); }},
      {"KCDSA parameters with j, seed and count", [&] {
         Inputs in = Kcdsa1024();
         // Three fields after g (INTEGER 5, a 3-octet OCTET STRING, INTEGER 7); the blobs must
         // still equal the plain example's, so only p, q and g are carried over.
         in.privateParameters = in.publicParameters = FromHex(rectest::seq(pqg + "020105" + "0403010203" + "020107"));
         return in; },
       [&](const Inputs&) { return rectest::seq(pqg + IntegerHex(v["X"]) + IntegerHex(v["Y"])); },
       [&](const Inputs&) { return rectest::seq(pqg + IntegerHex(v["Y"])); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Inputs in = c.key();
    PPrivateKey priv;
    PPublicKey pub;
    int algId = -1;
    ByteString blob;
    ASSERT_EQ(priv.GetPrivateKeyAlgorithm(algId, in.privateOid, in.privateKey, in.privateParameters, blob, ALGID_SHA1,
                                          &in.publicKey),
              0)
        << Trace(priv);
    EXPECT_EQ(Hex(blob), c.privateBlob(in));
    ASSERT_EQ(pub.GetPublicKeyAlgorithm(algId, in.publicOid, in.publicKey, in.publicParameters, blob, ALGID_SHA1), 0)
        << Trace(pub);
    EXPECT_EQ(Hex(blob), c.publicBlob(in));
  }
}

TEST(KeySelection, KcdsaPrivateKeyNeedsItsPublicKeyAfterTheSizeChecks) {
  const Inputs in = Kcdsa1024();
  const Inputs small = KcdsaOfSize(96);
  PPrivateKey priv;
  int algId = -1;
  ByteString blob;
  // The 768-bit parameters give 12 even without a public key, so the size checks run before the
  // public key is looked at.
  EXPECT_EQ(priv.GetPrivateKeyAlgorithm(algId, small.privateOid, small.privateKey, small.privateParameters, blob,
                                        ALGID_SHA1, nullptr),
            12);
  // The 1024-bit example passes the size checks and only then fails with 13 for the null public
  // key.
  EXPECT_EQ(priv.GetPrivateKeyAlgorithm(algId, in.privateOid, in.privateKey, in.privateParameters, blob, ALGID_SHA1,
                                        nullptr),
            13);
  EXPECT_EQ(Trace(priv), "PPrivateKey::GetPrivateKeyAlgorithm-dsaPrivateKey(13),The pPubKey data is NULL.");
  // An OCTET STRING of one octet, not an INTEGER, as the public key; it must give 14.
  const ByteString notInteger("\x04\x01\x01", 3);
  EXPECT_EQ(priv.GetPrivateKeyAlgorithm(algId, in.privateOid, in.privateKey, in.privateParameters, blob, ALGID_SHA1,
                                        &notInteger),
            14);
}

}  // namespace
