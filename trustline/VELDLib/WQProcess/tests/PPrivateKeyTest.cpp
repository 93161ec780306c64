// Signing, WTLS signing, ECDH secrets, the random-number attribute and the
// signature values of PPrivateKey, with openssl and the primitives' Python
// KCDSA checking what it makes and making what it must take.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KeyOpsTestSupport.h"
#include "PPrivateKey.h"
#include "PPublicKey.h"
#include "WQAlgID.h"
#include "WQHash.h"

namespace {

using namespace keyops_tests;

const ByteString kMessage("Signed by one side, checked by the other.");

// Returns the object's error chain as one string; the tests search it for entries shaped like
// Method-field(code), or require that it start with one.
std::string Trace(PObject& o) { return rectest::chain(o.getErrorMessage()); }

// Maps a hash id to openssl's dgst option. ALGID_HAS160, 0 and any other id fall to sha1, so
// openssl still signs and verifies with SHA-1 on those rows.
std::string DigestName(int hash) {
  switch (hash) {
    case ALGID_MD5: return "md5";
    case ALGID_SHA256: return "sha256";
    default: return "sha1";
  }
}

// Appended to the dgst command on PSS rows, so openssl uses a zero-length salt and MGF1 with
// SHA-1. genSignature is expected to produce the same form when its last argument is 1.
const char kPssOptions[] = " -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:0 -sigopt rsa_mgf1_md:sha1";

// RSA signatures both ways: ours verify under openssl, openssl's verify
// under ours, and a changed message fails. Refusals carry their codes.
TEST(PPrivateKeySignature, RsaCrossSignsWithOpensslOrRefuses) {
  // One case per key size, hash and padding. signCode is what genSignature must return for our
  // signature, and verifyCode is what verifySignature must return for openssl's.
  struct Row {
    int bits, hash, pss;
    int signCode, verifyCode;  // 0 for a working pair
  };
  // Across the rows, PSS works only from 1024 bits and only with SHA-1, or with hash 0 when
  // verifying. Hash 0 never signs but verifies as SHA-1, and HAS160 is refused on both sides.
  const Row rows[] = {
      {512, ALGID_MD5, 0, 0, 0},      {512, ALGID_SHA1, 0, 0, 0},      {512, ALGID_SHA256, 0, 11, 7},
      {512, ALGID_SHA1, 1, 11, 6},    {512, 0, 0, 11, 0},              {1024, ALGID_SHA1, 0, 0, 0},
      {1024, ALGID_SHA256, 0, 0, 0},  {1024, ALGID_SHA1, 1, 0, 0},     {1024, ALGID_MD5, 1, 11, 5},
      {1024, ALGID_SHA256, 1, 11, 5}, {1024, 0, 0, 12, 0},             {1024, ALGID_HAS160, 0, 12, 8},
      {2048, ALGID_MD5, 0, 0, 0},     {2048, ALGID_SHA256, 0, 0, 0},   {2048, ALGID_SHA1, 1, 0, 0},
      {2048, 0, 1, 13, 0},            {2048, ALGID_HAS160, 0, 13, 9},
  };
  // Written once; every openssl command in the loop reads this file.
  const std::string msg = Write("message", kMessage);
  for (const Row& row : rows) {
    SCOPED_TRACE("RSA " + std::to_string(row.bits) + " hash " + std::to_string(row.hash) + " pss " +
                 std::to_string(row.pss));
    const Key& key = Rsa(row.bits);
    const std::string options = "dgst -" + DigestName(row.hash) + (row.pss ? kPssOptions : "");
    PPrivateKey priv;
    ByteString signature;
    // The pointer and flag supply KCDSA's public key, as the KCDSA tests show; RSA rows pass none
    // and still sign.
    const int signed_ = priv.genSignature(key.pki, row.hash, kMessage, signature, nullptr, 0, row.pss);
    EXPECT_EQ(signed_, row.signCode) << Trace(priv);
    if (signed_ == 0) {
      // A PKCS#1 or PSS signature is as long as the modulus, e.g. 1024 / 8 = 128 octets.
      EXPECT_EQ(signature.getLength(), row.bits / 8);
      const std::string sig = Write("ours.sig", signature);
      EXPECT_NE(Openssl(options + " -verify " + key.pubPem() + " -signature " + sig + " " + msg).find("Verified OK"),
                std::string::npos);
    } else {
      // On refusal the trace names the hash check with the same code, e.g. nHashAlgo(11) for a
      // 512-bit SHA-256 row.
      EXPECT_NE(Trace(priv).find("PPrivateKey::genSignature-nHashAlgo(" + std::to_string(row.signCode) + "),"),
                std::string::npos);
    }
    // openssl signs; a hash of 0 is SHA-1 when verifying.
    Openssl(options + " -sign " + key.pem() + " -out " + Dir() + "/theirs.sig " + msg);
    const ByteString theirs = Read("theirs.sig");
    PPublicKey pub;
    // openssl signs even on rows ours refused, so verifyCode shows where verification itself
    // refuses, e.g. 7 for SHA-256 under a 512-bit key.
    EXPECT_EQ(pub.verifySignature(key.spki, kMessage, theirs, row.hash, row.pss), row.verifyCode) << Trace(pub);
    if (row.verifyCode == 0) {
      // A different message under a good signature gives 12, the code of the failed check itself,
      // as the trace confirms.
      EXPECT_EQ(pub.verifySignature(key.spki, ByteString("Another message."), theirs, row.hash, row.pss), 12);
      EXPECT_NE(Trace(pub).find("PPublicKey::verifySignature-sign.VerifyData(12),"), std::string::npos);
      // The other padding does not pass for this one.
      if (row.pss == 1 || (row.bits > 512 && (row.hash == 0 || row.hash == ALGID_SHA1))) {
        // Only rows where the flipped padding is itself accepted for this size and hash come here,
        // so a mismatch shows as 12 and not as a refusal. For example, 2048-bit MD5 is left out
        // because PSS with MD5 is refused.
        EXPECT_EQ(pub.verifySignature(key.spki, kMessage, theirs, row.hash, 1 - row.pss), 12);
      }
    }
  }
}

// ECDSA-SHA1 on the three curves both ways; the pointer means nothing for
// EC keys and hash 0 signs with SHA-1.
TEST(PPrivateKeySignature, EcdsaCrossSignsWithOpensslOnTheThreeCurves) {
  const std::string msg = Write("message", kMessage);
  const ByteString junk("not a key");
  // The same three curves serve every EC test in both files.
  for (const char* curve : {"secp160r1", "sect163k1", "c2pnb163v1"}) {
    SCOPED_TRACE(curve);
    const Key& key = Ec(curve);
    for (int hash : {0, int(ALGID_SHA1)}) {
      PPrivateKey priv;
      ByteString signature;
      ASSERT_EQ(priv.genSignature(key.pki, hash, kMessage, signature, &junk, 1, 1), 0) << Trace(priv);
      const std::string sig = Write("ours.sig", signature);
      EXPECT_NE(Openssl("dgst -sha1 -verify " + key.pubPem() + " -signature " + sig + " " + msg).find("Verified OK"),
                std::string::npos);
    }
    Openssl("dgst -sha1 -sign " + key.pem() + " -out " + Dir() + "/theirs.sig " + msg);
    PPublicKey pub;
    // Hash 0 checks openssl's SHA-1 signature; the next call shows that a changed message fails
    // with 12.
    EXPECT_EQ(pub.verifySignature(key.spki, kMessage, Read("theirs.sig"), 0, 0), 0) << Trace(pub);
    EXPECT_EQ(pub.verifySignature(key.spki, ByteString("Another message."), Read("theirs.sig"), 0, 0), 12);
    PPrivateKey priv;
    ByteString signature;
    // SHA-256 with an EC key is refused with 10, and the trace places the refusal in reading the
    // key's algorithm, where the named-curve step reports 40.
    EXPECT_EQ(priv.genSignature(key.pki, ALGID_SHA256, kMessage, signature, nullptr, 0, 0), 10);
    EXPECT_NE(Trace(priv).find("-this(10),PPrivateKey::GetPrivateKeyAlgorithm-bsNamedCurve(40),"), std::string::npos);
  }
}

// A failing digest is recorded as a test failure, and whatever out then holds is returned.
ByteString Digest(int hash, const ByteString& data) {
  WQHash h;
  ByteString out;
  EXPECT_EQ(h.DigestData(hash, data, out, 1), 0);
  return out;
}

// KCDSA with the published example key: the published signature verifies,
// ours verify under the Python KCDSA, the Python one's verify under ours.
TEST(PPrivateKeySignature, KcdsaAgreesWithTheIndependentKcdsa) {
  // The published example key, with its values by name and its encoded pki and spki.
  const KcdsaKey& k = Kcdsa();
  auto v = k.values;
  const ByteString m(v["M"].c_str());
  // The oracle is handed the digest of Z followed by M, so this is the input the library is
  // expected to hash when it signs m.
  const ByteString zm = FromHex(v["Z"]) + m;
  const std::string pqg = v["P"] + " " + v["Q"] + " " + v["G"];
  PPrivateKey priv;
  PPublicKey pub;

  // makeKCDSASignValue reports trouble through getError, not through a return code.
  const ByteString published = priv.makeKCDSASignValue(FromHex(v["R"]), FromHex(v["S"]));
  ASSERT_EQ(priv.getError(), 0);
  EXPECT_EQ(pub.verifySignature(k.spki, m, published, ALGID_HAS160, 0), 0) << Trace(pub);
  // The published signature is over HAS-160, so asking for SHA-1 fails verification with 12.
  EXPECT_EQ(pub.verifySignature(k.spki, m, published, ALGID_SHA1, 0), 12);
  ByteString r, s;
  ASSERT_EQ(priv.parseKCDSASignValue(published, r, s), 0);
  EXPECT_EQ(Hex(r), v["R"]);
  EXPECT_EQ(Hex(s), v["S"]);

  for (int hash : {int(ALGID_SHA1), int(ALGID_HAS160)}) {
    SCOPED_TRACE(hash);
    // The script takes its own selector for the hash.
    const std::string id = hash == ALGID_SHA1 ? "1" : "3";
    const std::string h = Hex(Digest(hash, zm));
    ByteString signature;
    // The spki pointer with flag 0 supplies the public key KCDSA needs; the next test shows what
    // happens without it.
    ASSERT_EQ(priv.genSignature(k.pki, hash, m, signature, &k.spki, 0, 0), 0) << Trace(priv);
    ASSERT_EQ(priv.parseKCDSASignValue(signature, r, s), 0);
    // One run verifies our r and s with Y, then signs the same digest with X, and prints one line
    // per command.
    auto lines = primitives_tests::RunTestScript(
        "kcdsa_oracle.py", "verify " + id + " " + pqg + " " + v["Y"] + " " + h + " " + Hex(r) + " " + Hex(s) +
                               "\nsign " + id + " " + pqg + " " + v["X"] + " " + h + "\n");
    ASSERT_EQ(lines.size(), 2u);
    // "1" means the oracle accepted our signature.
    EXPECT_EQ(lines[0], "1");
    // The second line holds r and s in hex, separated by one space.
    const size_t blank = lines[1].find(' ');
    std::string rHex = lines[1].substr(0, blank);
    std::string sHex = lines[1].substr(blank + 1);
    // r is a bit string whose every octet counts, so it is padded back to 40 hex digits (20
    // octets). s is an integer and needs only an even digit count, e.g. "abc" becomes "0abc".
    rHex = std::string(40 - rHex.size(), '0') + rHex;
    if (sHex.size() % 2) sHex = "0" + sHex;
    const ByteString theirs = priv.makeKCDSASignValue(FromHex(rHex), FromHex(sHex));
    EXPECT_EQ(pub.verifySignature(k.spki, m, theirs, hash, 0), 0) << Trace(pub);
  }
}

// Where KCDSA's public key comes from, and what fails when it cannot.
TEST(PPrivateKeySignature, KcdsaPublicKeyComesFromTheCallersPointer) {
  const KcdsaKey& k = Kcdsa();
  struct Row {
    const char* name;
    const ByteString* pointer;
    unsigned char isCert;
    int code;
    const char* trace;
  };
  // Two octets that do not form DER, so no key info can be read from them.
  const ByteString notDer("\x01\x02", 2);
  // Each trace is matched right after "PPrivateKey::genSignature", e.g.
  // "PPrivateKey::genSignature-cert(6)," for a key info read as a certificate.
  const Row rows[] = {
      {"null pointer", nullptr, 0, 5, "-bsPrivateKeyAlgorithm(5),You must set certificate or PublicKeyInfo."},
      {"a key info read as a certificate", &k.spki, 1, 6, "-cert(6),"},
      {"no key info", &notDer, 0, 8, "-pubKeyInfo(8),"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PPrivateKey priv;
    ByteString signature;
    // SHA-1 is a hash KCDSA accepts, so each failure here comes from the pointer or its flag.
    EXPECT_EQ(priv.genSignature(k.pki, ALGID_SHA1, kMessage, signature, row.pointer, row.isCert, 0), row.code);
    EXPECT_NE(Trace(priv).find(std::string("PPrivateKey::genSignature") + row.trace), std::string::npos) << Trace(priv);
  }
  // Hash 0 is no KCDSA hash; the 512-bit engine gap shows in the crypto class.
  PPrivateKey priv;
  ByteString signature;
  // With a good pointer, hash 0 alone makes genSignature return 10.
  EXPECT_EQ(priv.genSignature(k.pki, 0, kMessage, signature, &k.spki, 0, 0), 10);
  // genWTLSSignature takes no public key, and a KCDSA key there returns 5.
  EXPECT_EQ(priv.genWTLSSignature(k.pki, 0, kMessage, signature), 5);
}

// ECDH against openssl's cofactor derivation, and the pairs refused before
// the crypto call.
TEST(PPrivateKeyAgreement, SharedSecretMatchesOpensslAndRefusesMismatchedPeers) {
  for (const char* curve : {"secp160r1", "sect163k1", "c2pnb163v1"}) {
    SCOPED_TRACE(curve);
    const Key& own = Ec(curve);
    // openssl makes the peer on the same named curve, so only the secret is left to compare.
    const Key& peer = OpensslKey(std::string("peer_") + curve,
                                 std::string("-algorithm EC -pkeyopt ec_paramgen_curve:") + curve +
                                     " -pkeyopt ec_param_enc:named_curve");
    PPrivateKey priv;
    ByteString secret;
    ASSERT_EQ(priv.sharedKeyWithInfo(own.pki, peer.spki, secret), 0) << Trace(priv);
    // Cofactor mode is set on openssl's side, and the two secrets must match octet for octet.
    Openssl("pkeyutl -derive -inkey " + own.pem() + " -peerkey " + peer.pubPem() +
            " -pkeyopt ecdh_cofactor_mode:1 -out " + Dir() + "/derived");
    EXPECT_EQ(Hex(secret), Hex(Read("derived")));
  }
  struct Row {
    const char* name;
    // Rows hold references, so the keys and the string they name must stay alive through the loop;
    // empty is a named object for that reason.
    const ByteString& own;
    const ByteString& peer;
    int code;
    const char* trace;
  };
  const ByteString empty;
  // The codes show where each pair stops: 1 and 2 for empty input, 7 for a peer that is not DER,
  // 10 for a curve the library does not know, and 11 inside GenerateSharedKey for mismatched keys.
  const Row rows[] = {
      {"peer on another curve", Ec("secp160r1").pki, Ec("sect163k1").spki, 11,
       "-pKey->GenerateSharedKey(11),The other public key is on another curve than the private key."},
      {"peer is an RSA key", Ec("secp160r1").pki, Rsa(512).spki, 11,
       "-pKey->GenerateSharedKey(11),Key agreement needs an EC key on both sides."},
      {"own key is an RSA key", Rsa(512).pki, Ec("secp160r1").spki, 11,
       "-pKey->GenerateSharedKey(11),Key agreement needs an EC key on both sides."},
      {"peer on an unknown curve", Ec("secp160r1").pki, Ec("prime256v1").spki, 10,
       "-publicKey(10),PPublicKey::GetPublicKeyAlgorithm-bsNamedCurve(33),"},
      {"empty own key", empty, Ec("secp160r1").spki, 1, "-bsPrivateKeyInfo(1),bsPrivateKeyInfo length error"},
      {"empty peer", Ec("secp160r1").pki, empty, 2, "-bsOtherPublicKeyInfo(2),bsOtherPublicKeyInfo length error"},
      {"peer not DER", Ec("secp160r1").pki, kMessage, 7, "-subjectPublicKeyInfo(7),"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PPrivateKey priv;
    // The secret starts non-empty, so the last check proves that a failure writes nothing to it.
    ByteString secret("untouched");
    EXPECT_EQ(priv.sharedKeyWithInfo(row.own, row.peer, secret), row.code);
    EXPECT_NE(Trace(priv).find(std::string("PPrivateKey::sharedKeyWithInfo") + row.trace), std::string::npos)
        << Trace(priv);
    EXPECT_EQ(secret, ByteString("untouched"));
  }
}

}  // namespace

namespace {

// PrivateKeyInfo pieces in hex.
const std::string kVersion = "020100";
const std::string kRsaAlg = "300d06092a864886f70d0101010500";
const std::string kKeyOctets = "0403010203";
const std::string kRandomOid = "060a2a831a8c9a440a010103";  // 1 2 410 200004 10 1 1 3
// Two other attributes, each an OID and a SET. They check that the random-number attribute is
// found among others, and that the others survive in their order.
const std::string kUsage = rectest::seq("0603551d0f" + rectest::element("31", "03020780"));
const std::string kPolicy = rectest::seq("06032a0304" + rectest::element("31", "0500"));

// Drops leading zero octets, e.g. 000005 gives 05, and all zeros give an empty string. This
// matches how the ECDSA parser returns integers.
ByteString StripZeros(const ByteString& octets) {
  int start = 0;
  while (start < octets.getLength() && octets.getBytes()[start] == 0) ++start;
  return octets.subString(start, octets.getLength() - start);
}

// The OID, then a SET with one BIT STRING. Its first octet 00 counts no unused bits, and the value
// octets follow.
std::string RandomAttr(const std::string& value) {
  return rectest::seq(kRandomOid + rectest::element("31", rectest::element("03", "00" + value)));
}

// With no attributes the [0] field is left out entirely, which is what the getter must leave after
// removing the last attribute.
std::string KeyWith(const std::string& attributes) {
  return rectest::seq(kVersion + kRsaAlg + kKeyOctets + (attributes.empty() ? "" : rectest::element("a0", attributes)));
}

TEST(PPrivateKeyRandomNumber, GetFindsTheLastOneAndRemovesThemAll) {
  struct Row {
    const char* name;
    std::string key;
    // Nonzero keeps the attribute in key; zero removes every random-number attribute.
    unsigned char keep;
    int code;
    std::string randomNumber;
    std::string keyAfter;
    const char* trace;
  };
  // The non-BIT STRING row wraps the value in an OCTET STRING and gives 4. Its empty keyAfter
  // means the key is not compared afterwards.
  const Row rows[] = {
      {"the only attribute, removed with the field", KeyWith(RandomAttr("a1b2")), 0, 0, "a1b2", KeyWith(""), ""},
      {"kept", KeyWith(RandomAttr("a1b2")), 1, 0, "a1b2", KeyWith(RandomAttr("a1b2")), ""},
      {"between others, which keep their order", KeyWith(kUsage + RandomAttr("c3") + kPolicy), 0, 0, "c3",
       KeyWith(kUsage + kPolicy), ""},
      {"two of them: the last counts, both go", KeyWith(RandomAttr("01") + kUsage + RandomAttr("02")), 0, 0, "02",
       KeyWith(kUsage), ""},
      {"none", KeyWith(kUsage), 0, POBJECT_ABSENT, "", KeyWith(kUsage),
       "PIdentifyDataUtil::getRandomNumber-randomNumber(4096),PrivateKeyInfo does not have randomNumber Attrs."},
      {"no attributes at all", KeyWith(""), 0, POBJECT_ABSENT, "", KeyWith(""), "PIdentifyDataUtil::getRandomNumber-randomNumber(4096),"},
      {"value no BIT STRING", KeyWith(rectest::seq(kRandomOid + rectest::element("31", "0401aa"))), 0, 4, "", "",
       "PIdentifyDataUtil::getRandomNumber-asnBitString(4),"},
      {"no PrivateKeyInfo", "0500", 0, POBJECT_BAD_PRIVATE_KEY_INFO, "", "0500", "PPrivateKey::getRandomInfo-priKeyInfo(4108),"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PPrivateKey priv;
    ByteString key = FromHex(row.key);
    // Preset so a stale value cannot pass by chance; only successful rows check it.
    ByteString randomNumber("stale");
    EXPECT_EQ(priv.getRandomNumber(key, randomNumber, row.keep), row.code) << Trace(priv);
    if (row.code == 0) {
      EXPECT_EQ(Hex(randomNumber), row.randomNumber);
    } else {
      // find == 0 means the trace begins with the expected text.
      EXPECT_EQ(Trace(priv).find(row.trace), 0u) << Trace(priv);
    }
    if (!row.keyAfter.empty()) {
      EXPECT_EQ(Hex(key), row.keyAfter);
    }
  }
}

TEST(PPrivateKeyRandomNumber, SetReplacesAndAppendsAfterTheOthers) {
  struct Row {
    const char* name;
    std::string key, randomNumber, keyAfter;
  };
  // The new attribute always goes last, after the others in their order, and an old one is
  // replaced. For example, 01 before kUsage becomes kUsage followed by 02.
  const Row rows[] = {
      {"first one", KeyWith(""), "0a0b", KeyWith(RandomAttr("0a0b"))},
      {"after the others", KeyWith(kUsage + kPolicy), "0c", KeyWith(kUsage + kPolicy + RandomAttr("0c"))},
      {"replacing one", KeyWith(RandomAttr("01") + kUsage), "02", KeyWith(kUsage + RandomAttr("02"))},
      {"empty: a BIT STRING of no bits", KeyWith(kUsage), "", KeyWith(kUsage + RandomAttr(""))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PPrivateKey priv;
    ByteString key = FromHex(row.key);
    // Rewrites key in place.
    ASSERT_EQ(priv.setRandomNumber(key, FromHex(row.randomNumber)), 0) << Trace(priv);
    EXPECT_EQ(Hex(key), row.keyAfter);
    ByteString back;
    // An empty value is written as a BIT STRING of no bits but reads back as POBJECT_ABSENT, so
    // only non-empty values round-trip with 0.
    EXPECT_EQ(priv.getRandomNumber(key, back, 1), row.randomNumber.empty() ? POBJECT_ABSENT : 0);
    EXPECT_EQ(Hex(back), row.randomNumber);
  }
  // What the key-pair generator writes is what the getter reads.
  PGenKeyPair gen;
  // Asks the generator to put a random-number attribute into the PrivateKeyInfo it makes.
  gen.setAttributeFlags(PGenKeyPair::kRandomNum | PGenKeyPair::kDigitalSignature);
  ByteString pki, spki, randomNumber;
  ASSERT_EQ(gen.genKeyPair(KEYPAIR_ECDSA_SECP160R1, ByteString(), pki, spki), 0);
  PPrivateKey priv;
  ASSERT_EQ(priv.getRandomNumber(pki, randomNumber, 0), 0) << Trace(priv);
  EXPECT_EQ(randomNumber.getLength(), 20);
  // The first read used keep 0, so the attribute is already gone.
  EXPECT_EQ(priv.getRandomNumber(pki, randomNumber, 0), POBJECT_ABSENT) << "removed with keep 0";
  ByteString signature;
  EXPECT_EQ(priv.genSignature(pki, ALGID_SHA1, kMessage, signature, nullptr, 0, 0), 0) << "still a working key";
  PPrivateKey other;
  ByteString broken = FromHex("0500");
  // "0500" is no PrivateKeyInfo, so the setter returns 1 and names priKeyInfo in its trace.
  EXPECT_EQ(other.setRandomNumber(broken, FromHex("01")), 1);
  EXPECT_EQ(Trace(other).find("PPrivateKey::setRandomNumber-priKeyInfo(1),"), 0u);
}

TEST(PPrivateKeySignValues, IntegersAreWrittenShortestAndReadBackUnsigned) {
  struct Row {
    const char* r;
    const char* s;
    const char* ecdsa;  // DER of the ECDSA value
    const char* kcdsa;  // DER of the KCDSA value
  };
  // In the ECDSA value, 80 gains a leading 00 because its top bit is set, 0080 is kept, and 000005
  // shrinks to 05. In the KCDSA value, r is a BIT STRING written as given. The third row has no
  // KCDSA value, so that check is skipped.
  const Row rows[] = {
      {"01", "7f", "300602010102017f", "300703020001020"
                                       "17f"},
      {"80", "0080", "30080202008002020080", "3008030200800202"
                                             "0080"},
      {"000005", "ff", "30070201050202 00ff", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.r);
    PPrivateKey priv;
    std::string expected = row.ecdsa;
    // Spaces in the table only aid reading and are removed before comparing.
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    EXPECT_EQ(Hex(priv.makeECDSASignValue(FromHex(row.r), FromHex(row.s))), expected);
    EXPECT_EQ(priv.getError(), 0);
    ByteString r, s;
    ASSERT_EQ(priv.parseECDSASignValue(FromHex(expected), r, s), 0);
    // Parsing returns integers without leading zero octets, so the input is stripped the same way
    // before comparing.
    EXPECT_EQ(Hex(r), Hex(StripZeros(FromHex(row.r))));
    EXPECT_EQ(Hex(s), Hex(StripZeros(FromHex(row.s))));
    if (*row.kcdsa != '\0') {
      EXPECT_EQ(Hex(priv.makeKCDSASignValue(FromHex(row.r), FromHex(row.s))), row.kcdsa);
      ASSERT_EQ(priv.parseKCDSASignValue(FromHex(row.kcdsa), r, s), 0);
      EXPECT_EQ(Hex(r), row.r) << "r is a bit string: all its octets";
    }
  }
  PPrivateKey priv;
  ByteString r, s;
  // A SEQUENCE with one INTEGER has no s, so both parsers return 1 and name their value in the
  // trace.
  EXPECT_EQ(priv.parseECDSASignValue(FromHex("3003020101"), r, s), 1);
  EXPECT_EQ(Trace(priv).find("PPrivateKey::parseECDSASignValue-ecdsaSign(1),"), 0u);
  EXPECT_EQ(priv.parseKCDSASignValue(FromHex("3003020101"), r, s), 1);
  EXPECT_EQ(Trace(priv).find("PPrivateKey::parseKCDSASignValue-kcdsaSign(1),"), 0u);
}

}  // namespace
