// KCDSA: the published worked example with its x and k, an independent
// Python KCDSA (tests/kcdsa_oracle.py: hashlib SHA-1, rhash HAS-160) signing
// and verifying against ours both ways with parameters made here, the
// checks of key generation, and the blobs with what they must refuse.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BigIntModular.h"
#include "BigIntTestSupport.h"
#include "HAS160.h"
#include "KCDSA.h"
#include "KCDSATestSupport.h"
#include "OracleCommands.h"
#include "SHA1.h"
#include "SeededRandomTest.h"
#include "internal/SignatureNonce.h"

namespace {

using bigint_tests::FromText;
using bigint_tests::ToText;
using primitives_tests::Bytes;
using primitives_tests::FromHex;
using primitives_tests::ToHex;

using kcdsa_tests::Hex;
using kcdsa_tests::PublishedExample;
using kcdsa_tests::PublishedKey;
// ToText gives the "0x.." form; dropping the first two characters leaves bare hex, the form used
// by the vector files and by the oracle's answers.
std::string Text(const BigInt& a) { return ToText(a).substr(2); }
// BigInt_Equal reports equality as 1, so any other return counts as different.
bool Same(const BigInt& a, const BigInt& b) { return BigInt_Equal(&a, &b) == 1; }

// Always yields 20 bytes. Any selector other than KCDSA_HASH_SHA1 falls to HAS-160, so tests of a
// bad selector hand it to the library directly rather than through here.
Bytes Digest(int hash, const Bytes& data) {
  Bytes h(20);
  if (hash == KCDSA_HASH_SHA1) {
    sha1_digest(h.data(), data.data(), uint32_t(data.size()));
  } else {
    has160_digest(h.data(), data.data(), uint32_t(data.size()));
  }
  return h;
}

// Parameters and a key pair made by ours, once per size for the suite.
struct SizedKey {
  int a, b;
  KCDSAKey key;
};

// Built on the first call and kept in a static, so every test shares one slow parameter generation
// per size. A failed generation is recorded against whichever test asked first. Each pair is (bits
// of p, bits of q), which the oracle test checks.
const std::vector<SizedKey>& Keys() {
  static const std::vector<SizedKey> keys = [] {
    std::vector<SizedKey> out;
    for (auto [a, b] : {std::pair{1024, 160}, std::pair{2048, 256}}) {
      SizedKey k{a, b, {}};
      EXPECT_EQ(KCDSA_GenerateKeyAndParameters(&k.key, a, b), 1);
      out.push_back(k);
    }
    return out;
  }();
  return keys;
}

// The script reads one request per line and answers one line per request, in order; the reading
// loop below relies on that order.
std::vector<std::string> Oracle(const std::string& requests) {
  return primitives_tests::RunTestScript("kcdsa_oracle.py", requests);
}

TEST(KCDSA, PublishedExampleWithItsKeyAndNonce) {
  auto v = PublishedExample();
  KCDSAKey key = PublishedKey();
  // y = g^(x^-1 mod q) mod p.
  BigInt xInv, y;
  // The inverse exists only when x is nonzero mod q; ASSERT stops here rather than exponentiating
  // with an unset value.
  ASSERT_EQ(BigInt_ModInverse(&xInv, &key.x, &key.q), 1);
  ASSERT_EQ(BigInt_ModExp(&y, &key.g, &xInv, &key.p), 1);
  EXPECT_EQ(Text(y), v["Y"]);

  // H = HAS-160(z || M), z the last 64 bytes of y.
  Bytes zm = FromHex(v["Z"]);
  const std::string m = v["M"];
  // M is appended as its raw text bytes, after z.
  zm.insert(zm.end(), m.begin(), m.end());
  Bytes h = Digest(KCDSA_HASH_HAS160, zm);
  EXPECT_EQ(ToHex(h), v["H"]);

  BigInt k = Hex(v["K"]), r, s;
  // Signing with the example's own k makes r and s deterministic, so they can be compared with the
  // published values.
  ASSERT_EQ(signature_nonce::KCDSASignWith(&key, KCDSA_HASH_HAS160, &k, &r, &s, h.data(), 20, false), 1);
  EXPECT_EQ(Text(r), Text(Hex(v["R"])));
  EXPECT_EQ(Text(s), Text(Hex(v["S"])));
  EXPECT_EQ(KCDSA_Verify(&key, KCDSA_HASH_HAS160, h.data(), 20, &r, &s), 1);
  // The same r, s and digest checked under the SHA-1 selector must be refused; -1 is the refusal
  // code these tests expect throughout.
  EXPECT_EQ(KCDSA_Verify(&key, KCDSA_HASH_SHA1, h.data(), 20, &r, &s), -1) << "the other hash";
  Bytes changed = h;
  // Flipping one bit of the digest must also break verification.
  changed[7] ^= 4;
  EXPECT_EQ(KCDSA_Verify(&key, KCDSA_HASH_HAS160, changed.data(), 20, &r, &s), -1);
}

// Our parameters pass the independent checks; our signatures verify there,
// and theirs here, for both sizes and both hashes.
class KCDSAOracle : public primitives_tests::SeededRandomTest {};

TEST_F(KCDSAOracle, ParametersAndSignaturesAgreeWithAnIndependentKcdsa) {
  std::ostringstream requests;
  struct Signed {
    int hash;
    Bytes digest;
    BigInt r, s;
  };
  std::vector<std::vector<Signed>> ours(Keys().size());
  for (size_t i = 0; i < Keys().size(); ++i) {
    const SizedKey& k = Keys()[i];
    const KCDSAKey& key = k.key;
    EXPECT_EQ(BigInt_BitLength(&key.p), k.a);
    EXPECT_EQ(BigInt_BitLength(&key.q), k.b);
    // Requests per key go out as check, pub, then verify and sign for each hash; the answers are
    // read back below in exactly this order.
    requests << "check " << Text(key.p) << " " << Text(key.q) << " " << Text(key.g) << "\n";
    requests << "pub " << Text(key.p) << " " << Text(key.q) << " " << Text(key.g) << " " << Text(key.x) << "\n";
    for (int hash : {KCDSA_HASH_SHA1, KCDSA_HASH_HAS160}) {
      // Seeding the message with a + hash gives each key and hash pair its own data.
      Signed sig{hash, Digest(hash, primitives_tests::PseudoRandomBytes(50, uint32_t(k.a + hash))), {}, {}};
      ASSERT_EQ(KCDSA_Sign(&key, hash, &sig.r, &sig.s, sig.digest.data(), 20), 1);
      requests << "verify " << hash << " " << Text(key.p) << " " << Text(key.q) << " " << Text(key.g) << " "
               << Text(key.y) << " " << ToHex(sig.digest) << " " << Text(sig.r) << " " << Text(sig.s) << "\n";
      requests << "sign " << hash << " " << Text(key.p) << " " << Text(key.q) << " " << Text(key.g) << " "
               << Text(key.x) << " " << ToHex(sig.digest) << "\n";
      ours[i].push_back(sig);
    }
  }
  auto answers = Oracle(requests.str());
  size_t line = 0;
  // When the oracle answers fewer lines, "(no answer)" makes the remaining comparisons fail
  // instead of reading past the end.
  auto next = [&]() { return line < answers.size() ? answers[line++] : std::string("(no answer)"); };
  for (size_t i = 0; i < Keys().size(); ++i) {
    const KCDSAKey& key = Keys()[i].key;
    SCOPED_TRACE(Keys()[i].a);
    EXPECT_EQ(next(), "ok");
    EXPECT_EQ(next(), Text(key.y));
    for (const Signed& sig : ours[i]) {
      SCOPED_TRACE(sig.hash);
      EXPECT_EQ(next(), "1") << "ours verified there";
      // A sign answer is "r s" in bare hex, separated by a space.
      std::istringstream theirs(next());
      std::string r, s;
      theirs >> r >> s;
      BigInt tr = Hex(r), ts = Hex(s);
      EXPECT_EQ(KCDSA_Verify(&key, sig.hash, sig.digest.data(), 20, &tr, &ts), 1) << "theirs verified here";
      const int other = sig.hash == KCDSA_HASH_SHA1 ? KCDSA_HASH_HAS160 : KCDSA_HASH_SHA1;
      // Our own signature must not verify under the other hash selector.
      EXPECT_EQ(KCDSA_Verify(&key, other, sig.digest.data(), 20, &sig.r, &sig.s), -1);
    }
  }
}

TEST_F(KCDSAOracle, VerificationRefusesOutOfRangeValues) {
  const KCDSAKey key = PublishedKey();
  Bytes h = Digest(KCDSA_HASH_SHA1, primitives_tests::AsBytes("m"));
  BigInt r, s;
  ASSERT_EQ(KCDSA_Sign(&key, KCDSA_HASH_SHA1, &r, &s, h.data(), 20), 1);
  BigInt zero, sPlusQ;
  BigInt_SetWord(&zero, 0);
  // s + q is congruent to s mod q but lies out of range, so it must be refused even though it
  // reduces to a valid value.
  BigInt_Add(&sPlusQ, &s, &key.q);
  struct Case {
    const char* what;
    int hash;
    const BigInt* s;
    int digestLength;
  } cases[] = {
      {"s = 0", KCDSA_HASH_SHA1, &zero, 20},
      {"s = q", KCDSA_HASH_SHA1, &key.q, 20},
      {"s + q", KCDSA_HASH_SHA1, &sPlusQ, 20},
      {"hash selector 2", 2, &s, 20},
      {"digest of 32 bytes", KCDSA_HASH_SHA1, &s, 32},
  };
  // Padding to 32 bytes keeps the 32-byte case reading inside the buffer; the first 20 bytes stay
  // equal to h.
  Bytes longDigest = h;
  longDigest.resize(32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KCDSA_Verify(&key, c.hash, longDigest.data(), c.digestLength, &r, c.s), -1);
  }
  BigInt r2, s2;
  EXPECT_EQ(KCDSA_Sign(&key, 2, &r2, &s2, h.data(), 20), -1) << "only SHA-1 and HAS-160";
  // The full-length pair agree with each other and with the plain forms.
  ASSERT_EQ(KCDSA_SignFullLength(&key, KCDSA_HASH_SHA1, &r2, &s2, h.data(), 20), 1);
  EXPECT_EQ(KCDSA_VerifyMinimal(&key, KCDSA_HASH_SHA1, h.data(), 20, &r2, &s2), 1);
  EXPECT_EQ(KCDSA_Verify(&key, KCDSA_HASH_SHA1, h.data(), 20, &r2, &s2), 1);
}

TEST_F(KCDSAOracle, KeyGenerationChecksTheParameters) {
  const KCDSAKey good = PublishedKey();
  // Only p, q and g are copied, so x and y start zero and KCDSA_GenerateKey must fill them.
  auto with = [&](auto change) {
    KCDSAKey k{};
    BigInt_Copy(&k.p, &good.p);
    BigInt_Copy(&k.q, &good.q);
    BigInt_Copy(&k.g, &good.g);
    change(k);
    return k;
  };
  BigInt one;
  BigInt_SetWord(&one, 1);
  struct Case {
    const char* what;
    KCDSAKey key;
    int result;
  } cases[] = {
      {"good", with([](KCDSAKey&) {}), 1},
      {"composite q", with([](KCDSAKey& k) { BigInt_AddWord(&k.q, &k.q, 2); }), -1},
      {"composite p", with([](KCDSAKey& k) { BigInt_AddWord(&k.p, &k.p, 2); }), -1},
      {"g = p", with([](KCDSAKey& k) { BigInt_Copy(&k.g, &k.p); }), -2},
      {"g = 1", with([&](KCDSAKey& k) { BigInt_Copy(&k.g, &one); }), -2},
      {"g not of order q", with([](KCDSAKey& k) { BigInt_SetWord(&k.g, 3); }), -2},
  };
  // The codes seen here are -1 for p or q failing the primality check, -2 for a g of the wrong
  // order and -3 for the cofactor check.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KCDSA_GenerateKey(&c.key), c.result);
    // On success, y is recomputed as g^(x^-1 mod q) mod p and must match the generated one.
    if (c.result == 1) {
      BigInt xInv, y;
      BigInt_ModInverse(&xInv, &c.key.x, &c.key.q);
      BigInt_ModExp(&y, &c.key.g, &xInv, &c.key.p);
      EXPECT_TRUE(Same(y, c.key.y));
    }
  }
  // (p - 1) / 2q even: p = 4 q' + 1 with a prime q' whose quotient is 2.
  // 1019 is prime with 1018 = 2 x 509 and q = 509: J = 1 is no prime.
  KCDSAKey small{};
  // J = (p - 1) / 2q = 1018 / 1018 = 1.
  BigInt_SetWord(&small.p, 1019);
  BigInt_SetWord(&small.q, 509);
  BigInt_SetWord(&small.g, 4);  // a square: of order 509
  // p, q and g pass their own checks here, so -3 comes from the cofactor rule alone.
  EXPECT_EQ(KCDSA_GenerateKey(&small), -3);
  // 2029 - 1 = 2028 = 2 x 2 x 3 x 13 x 13: q = 13 gives J = 78, even.
  KCDSAKey even{};
  // J = 2028 / (2 x 13) = 78, which is even.
  BigInt_SetWord(&even.p, 2029);
  BigInt_SetWord(&even.q, 13);
  BigInt g;
  BigInt_SetWord(&g, 2);
  BigInt e;
  // 156 = 2028 / 13.
  BigInt_SetWord(&e, 156);
  BigInt_ModExp(&even.g, &g, &e, &even.p);  // 2^(2028/13) has order 13 (or 1)
  // A bit length above 1 rules out g = 0 or 1, so the refusal below can only come from J.
  ASSERT_GT(BigInt_BitLength(&even.g), 1);
  EXPECT_EQ(KCDSA_GenerateKey(&even), -3);
}

TEST(KCDSABlobs, KeyBlobsRoundTripAndRefuseMalformedOnes) {
  KCDSAKey key{};
  // 0xe3 and 0x80 have their top bit set, so DER pads them with 00: 020200e3 and 02020080.
  key.p = Hex("e3");
  key.q = Hex("71");
  key.g = Hex("04");
  key.x = Hex("05");
  key.y = Hex("80");
  Bytes priv(size_t(KCDSA_PrivateKeyBlobSize(&key)));
  // Private is a SEQUENCE of p, q, g, x, y with 4 + 3 + 3 + 3 + 4 = 17 = 0x11 content bytes;
  // public drops x (14 = 0x0e); parameters keep p, q, g (10 = 0x0a).
  ASSERT_EQ(KCDSA_EncodePrivateKey(&key, priv.data()), int(priv.size()));
  EXPECT_EQ(ToHex(priv), "3011020200e302017102010402010502020080");
  Bytes pub(size_t(KCDSA_PublicKeyBlobSize(&key)));
  ASSERT_EQ(KCDSA_EncodePublicKey(&key, pub.data()), int(pub.size()));
  EXPECT_EQ(ToHex(pub), "300e020200e302017102010402020080");
  Bytes params(size_t(KCDSA_ParametersBlobSize(&key)));
  ASSERT_EQ(KCDSA_EncodeParameters(&key, params.data()), int(params.size()));
  EXPECT_EQ(ToHex(params), "300a020200e3020171020104");

  struct Case {
    const char* what;
    int (*decode)(KCDSAKey*, const uint8_t*, long);
    std::string der;
    int result;
  } cases[] = {
      {"private", KCDSA_DecodePrivateKey, ToHex(priv), 1},
      {"private, y missing", KCDSA_DecodePrivateKey, "300d020200e3020171020104020105", -1},
      {"private, negative x", KCDSA_DecodePrivateKey, "3011020200e302017102010402018502020080", -1},
      {"private, an element too many", KCDSA_DecodePrivateKey, "3014020200e302017102010402010502020080020101", -1},
      {"public sequence", KCDSA_DecodePublicKey, ToHex(pub), 1},
      {"public bare y", KCDSA_DecodePublicKey, "02020080", 1},
      {"public bare y with a byte after it", KCDSA_DecodePublicKey, "0202008000", -1},
      {"public bare y cut short", KCDSA_DecodePublicKey, "020200", -1},
      {"public bare negative y", KCDSA_DecodePublicKey, "020180", -1},
      {"parameters", KCDSA_DecodeParameters, ToHex(params), 1},
      {"parameters, g a BIT STRING", KCDSA_DecodeParameters, "300b020200e302017103020004", -1},
      {"parameters, sequence longer than the blob", KCDSA_DecodeParameters, "300b020200e3020171020104", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes der = FromHex(c.der);
    KCDSAKey back{};
    EXPECT_EQ(c.decode(&back, der.data(), long(der.size())), c.result);
    // Only the key decoders fill y; a parameters blob has none to compare.
    if (c.result == 1 && c.decode != KCDSA_DecodeParameters) {
      EXPECT_TRUE(Same(back.y, key.y));
    }
  }
  KCDSAKey none{};
  EXPECT_EQ(KCDSA_DecodePublicKey(&none, priv.data(), 0), -1) << "a zero length reads nothing";
  // An INTEGER beyond a BigInt's capacity.
  Bytes huge = {0x30, 0x82, 0x02, 0x5e, 0x02, 0x82, 0x02, 0x5a, 0x01};
  huge.resize(4 + 4 + 0x25a, 0xff);
  EXPECT_EQ(KCDSA_DecodeParameters(&none, huge.data(), long(huge.size())), -1);
}

TEST(KCDSABlobs, SignatureValueKeepsTwentyOctetsOfR) {
  // An r ending in zero octets keeps them: 21 content octets with the
  // unused-bits octet.
  Bytes r = FromHex("0102030405060708090a0b0c0d0e0f1011120000");
  Bytes s = FromHex("80");
  KCDSASignature sig{r.data(), 160, s.data(), 8};
  // A null buffer returns only the needed length; the second call writes into a buffer of exactly
  // that size.
  Bytes der(size_t(KCDSA_EncodeSignature(&sig, nullptr)));
  ASSERT_EQ(KCDSA_EncodeSignature(&sig, der.data()), int(der.size()));
  // r is a BIT STRING of 0x15 octets (the unused-bits 00 plus 20 octets) and s is INTEGER 0080; 2
  // + 21 + 4 = 27 = 0x1b.
  EXPECT_EQ(ToHex(der), "301b031500" + ToHex(r) + "02020080");
  BigInt rr, ss;
  ASSERT_EQ(KCDSA_DecodeSignature(&rr, &ss, der.data(), long(der.size())), 1);
  // Read back as a number, r loses only its leading hex zero; the trailing zero octets survive.
  EXPECT_EQ(Text(rr), "102030405060708090a0b0c0d0e0f1011120000");
  EXPECT_EQ(Text(ss), "80");
  // The rows below carry a 20-octet r (R20 in the text), so that each is
  // refused for the one fault it shows.
  const std::string r20 = ToHex(r);
  struct Case {
    const char* what;
    const char* der;
  } bad[] = {
      {"negative s", "301a031500R20020180"},
      {"unused bits in r", "301a031501R20020101"},
      {"r an INTEGER", "301a021500R20020101"},
      {"s missing", "30170315" "00R20"},
      {"bytes after the value", "301a031500R2002010100"},
      // One bit of an identifier changed: the class or the constructed
      // form of an element; the tag number stays.
      {"r constructed (03 -> 23)", "301a231500R20020101"},
      {"r context class (03 -> 83)", "301a831500R20020101"},
      {"s constructed (02 -> 22)", "301a031500R20220101"},
      {"s application class (02 -> 42)", "301a031500R20420101"},
      {"s context class (02 -> 82)", "301a031500R20820101"},
      {"sequence primitive (30 -> 10)", "101a031500R20020101"},
      {"sequence application class (30 -> 70)", "701a031500R20020101"},
      // r is a whole digest: one octet more or less in front reads as the
      // same number.
      {"r one octet", "300703020001020101"},
      {"r of 19 octets", "3019031400" "02030405060708090a0b0c0d0e0f1011120000" "020101"},
      {"r of 21 octets with a 00 in front", "301b03160000R20020101"},
      // The same numbers in another BER form.
      {"sequence length in long form", "30811a031500R20020101"},
      {"r length in long form", "301b03811500R20020101"},
      {"s length in long form", "301b031500R2002810101"},
      {"s with an unneeded 00", "301b031500R2002020001"},
  };
  // The same value in its one form reads.
  Bytes good = FromHex("301a031500" + r20 + "020101");
  // Content is 23 octets for r plus 3 for INTEGER 01, giving 26 = 0x1a.
  EXPECT_EQ(KCDSA_DecodeSignature(&rr, &ss, good.data(), long(good.size())), 1);
  for (const Case& c : bad) {
    SCOPED_TRACE(c.what);
    std::string der = c.der;
    // Rows without the R20 marker, such as the short-r rows, are decoded exactly as written.
    const size_t at = der.find("R20");
    if (at != std::string::npos) der.replace(at, 3, r20);
    Bytes b = FromHex(der);
    // Every row differs from the accepted form in one respect, and each must be refused with -1.
    EXPECT_EQ(KCDSA_DecodeSignature(&rr, &ss, b.data(), long(b.size())), -1);
  }
}

}  // namespace
