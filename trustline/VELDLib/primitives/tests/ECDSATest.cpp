// ECDSA and ECDH on the three curves, checked against the openssl command
// line both ways (keys made by tests/make_ecdsa_keys.sh) and against the
// published secp160r1 example; the blobs, and the inputs that must be
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ECDSA.h"
#include "ECTestSupport.h"
#include "SHA1.h"
#include "SeededRandomTest.h"
#include "internal/SignatureNonce.h"

namespace {

using ec_tests::Curves;
using ec_tests::MakeCurve;
using ec_tests::NamedCurve;
using primitives_tests::Bytes;
using primitives_tests::FromHex;
using primitives_tests::ShellQuote;
using primitives_tests::ToHex;

// One openssl-made key as read from keys.txt: the private scalar as octets, the uncompressed
// point, and the paths of its private and public PEM files, which are built from the
// "<curve>-<a|b>" id.
struct FixtureKey {
  Bytes d;
  Bytes point;  // 04 || x || y
  std::string pem, pubPem;
};

// Both keys.txt and every PEM path are resolved against this directory, taken from the
// ECDSA_KEY_FIXTURES test setting.
std::string FixtureDir() {
  return testing_support::TestSetting("ECDSA_KEY_FIXTURES");
}

// "<curve>-<a|b>" -> the key openssl made.
std::map<std::string, FixtureKey> FixtureKeys() {
  // Each record is four whitespace-separated tokens: curve, key name, d in hex, point in hex; a
  // repeated id overwrites the earlier entry.
  std::map<std::string, FixtureKey> keys;
  std::ifstream in(FixtureDir() + "/keys.txt");
  std::string curve, name, d, point;
  // Reading stops at the end of the file or at the first record that lacks a token; a missing file
  // gives an empty map.
  while (in >> curve >> name >> d >> point) {
    const std::string id = curve + "-" + name;
    keys[id] = {FromHex(d), FromHex(point), FixtureDir() + "/" + id + ".pem", FixtureDir() + "/" + id + ".pub.pem"};
  }
  // Six entries are three curves times keys a and b. The failure is only recorded, so callers
  // still get the map; their operator[] lookups then yield empty keys.
  EXPECT_EQ(keys.size(), 6u) << "the key fixtures are missing";
  return keys;
}

// The 20-octet SHA-1 digest of m; the size is narrowed to 32 bits for sha1_digest.
Bytes Sha1(const Bytes& m) {
  Bytes h(20);
  sha1_digest(h.data(), m.data(), uint32_t(m.size()));
  return h;
}

// A conversion failure is recorded as a non-fatal expectation, and v is returned either way.
BigInt FromBytes(const Bytes& b) {
  BigInt v;
  EXPECT_EQ(BigInt_FromBytes(&v, b.data(), b.size()), 1);
  return v;
}

// Compares values through BigInt_Equal, which reports equality as 1.
bool Same(const BigInt& a, const BigInt& b) { return BigInt_Equal(&a, &b) == 1; }

// Starts from a zero-initialised key; a refused blob fails the expectation but the key is still
// returned.
ECKey PublicKey(const Bytes& blob) {
  ECKey key{};
  EXPECT_EQ(ECDSA_DecodePublicKey(&key, blob.data(), long(blob.size())), 1);
  return key;
}

// The public-key blob around an octet string.
Bytes PointBlob(const Bytes& point) {
  // A BIT STRING: tag 03, a one-octet length counting the unused-bits octet, and blob[2] left at
  // zero by the vector's initialisation. A 41-octet secp160r1 point gives length 0x2a and a
  // 44-octet blob.
  Bytes blob(point.size() + 3);
  blob[0] = 0x03;
  blob[1] = uint8_t(point.size() + 1);
  std::copy(point.begin(), point.end(), blob.begin() + 3);
  return blob;
}

// r and s are taken by value because the encoder's list needs non-const pointers.
Bytes EncodeSignature(BigInt r, BigInt s) {
  BigInt* list[2] = {&r, &s};
  // The first call, with no output buffer, only sizes the encoding. The second call writes it and
  // must report that same count.
  Bytes out(size_t(ECDSA_EncodeSignature(list, 2, nullptr)));
  EXPECT_EQ(ECDSA_EncodeSignature(list, 2, out.data()), int(out.size()));
  return out;
}

// Returns -1 when the DER does not decode, and otherwise Verify's own result. A caller therefore
// sees a refused encoding and a refused signature alike as -1.
int VerifyBlob(const ECCurve& curve, const ECKey& key, const Bytes& digest, const Bytes& sig) {
  BigInt r, s;
  BigInt* list[2] = {&r, &s};
  if (ECDSA_DecodeSignature(list, 2, sig.data(), long(sig.size())) != 1) return -1;
  return ECDSA_Verify(&curve, &key, digest.data(), int(digest.size()), &r, &s);
}

class ECDSATest : public primitives_tests::SeededRandomTest {};

TEST_F(ECDSATest, PublishedSecp160r1ExampleWithItsNonce) {
  auto records = testing_support::ReadVectorFile(testing_support::VectorPath("ecdsa-secp160r1-gec2.txt"));
  ASSERT_EQ(records.size(), 1u);
  // The file aligns its "=" signs: names carry trailing blanks.
  std::map<std::string, std::string> v;
  // find_last_not_of(' ') + 1 cuts the padding: "d_hex   " becomes "d_hex".
  for (auto& [name, value] : records[0]) v[name.substr(0, name.find_last_not_of(' ') + 1)] = value;
  ECCurve curve;
  ECCurve_InitSecp160r1(&curve);
  // d and the point coordinates are hex in the file, while k, r and s are decimal.
  BigInt d = FromBytes(FromHex(v["d_hex"]));
  // The decimal values of the file, through Python's integers.
  auto hex = [](const std::string& dec) {
    // Python's '%x' of the decimal, with a '0' prepended when the digit count is odd so FromHex
    // gets whole octets: 255 gives "ff", 256 gives "0100".
    return FromHex(testing_support::Python("import sys; h='%x' % int(sys.argv[1]); print(('0' * (len(h) % 2)) + h)",
                                           {dec}));
  };
  BigInt k = FromBytes(hex(v["k"]));
  // The message's characters are hashed as they stand.
  Bytes digest = Sha1(Bytes(v["M"].begin(), v["M"].end()));
  BigInt r, s;
  // The nonce k is passed in rather than drawn, so r and s are fixed and can be compared with the
  // file's values.
  ASSERT_EQ(signature_nonce::ECDSASignWith(&curve, &d, &k, &r, &s, digest.data(), 20), 1);
  EXPECT_TRUE(Same(r, FromBytes(hex(v["r"]))));
  EXPECT_TRUE(Same(s, FromBytes(hex(v["s"]))));

  ECKey key{};
  BigInt_Copy(&key.d, &d);
  // The key is assembled by hand: d, then Q = d G, then the encoded point from Q, each derived
  // from the one before.
  curve.fixedBaseMul(&curve, &key.Q, &key.d, &curve.G);
  EXPECT_TRUE(Same(key.Q.x, FromBytes(FromHex(v["Qx"]))));
  EXPECT_TRUE(Same(key.Q.y, FromBytes(FromHex(v["Qy"]))));
  curve.encodePoint(&curve, &key.encoded, &key.Q);
  EXPECT_EQ(ECDSA_Verify(&curve, &key, digest.data(), 20, &r, &s), 1);
}

// Ours signs, openssl verifies; openssl signs, ours verifies: on each curve.
TEST_F(ECDSATest, SignaturesAgreeWithOpensslBothWays) {
  auto keys = FixtureKeys();
  const std::string dir = testing_support::ScratchDir("ecdsa_openssl");
  // The message goes to a file so that openssl hashes exactly the octets that Sha1 hashes here.
  const Bytes message = primitives_tests::AsBytes("a document to be signed on an elliptic curve");
  testing_support::WriteFile(dir + "/msg", message.data(), message.size());
  const Bytes digest = Sha1(message);
  for (const NamedCurve& c : Curves()) {
    SCOPED_TRACE(c.openssl);
    ECCurve curve = MakeCurve(c);
    // Key "a" of each curve is used for signing in both directions.
    const FixtureKey& fk = keys[std::string(c.openssl) + "-a"];
    BigInt d = FromBytes(fk.d);
    BigInt r, s;
    // Our signature, with a drawn nonce, is handed to openssl for checking.
    ECDSA_Sign(&curve, &d, &r, &s, digest.data(), 20);
    Bytes sig = EncodeSignature(r, s);
    // r and s are below n, which for these orders fits in 21 octets with its top bit clear. Each
    // INTEGER is therefore at most 2 + 21 octets, and with the sequence header the whole is at
    // most 48.
    EXPECT_LE(sig.size(), 48u);
    testing_support::WriteFile(dir + "/sig", sig.data(), sig.size());
    auto check = testing_support::RunCommand("openssl dgst -sha1 -verify " + ShellQuote(fk.pubPem) +
                                             " -signature " + ShellQuote(dir + "/sig") + " " +
                                             ShellQuote(dir + "/msg"));
    // openssl exits with 0 only when the signature verifies; its output is shown on failure.
    EXPECT_EQ(check.exit_code, 0) << check.output;

    auto made = testing_support::RunCommand("openssl dgst -sha1 -sign " + ShellQuote(fk.pem) + " -out " +
                                            ShellQuote(dir + "/theirs") + " " + ShellQuote(dir + "/msg"));
    ASSERT_EQ(made.exit_code, 0);
    Bytes theirs = testing_support::ReadFile(dir + "/theirs");
    // Our side reads openssl's public point through the same blob decoder that serves incoming
    // keys.
    ECKey key = PublicKey(PointBlob(fk.point));
    EXPECT_EQ(VerifyBlob(curve, key, digest, theirs), 1);
    Bytes other = digest;
    // Flipping one bit of the last digest octet must turn openssl's valid signature into a
    // refusal, reported here as -1.
    other[19] ^= 1;
    EXPECT_EQ(VerifyBlob(curve, key, other, theirs), -1);
  }
}

TEST_F(ECDSATest, GeneratedKeysSignAndRefuseAlteredSignatures) {
  const Bytes digest = Sha1(primitives_tests::AsBytes("message"));
  for (const NamedCurve& c : Curves()) {
    SCOPED_TRACE(c.openssl);
    ECCurve curve = MakeCurve(c);
    ECKey key{};
    // GenerateKey fills d, Q and the encoded form; decoding the encoded form must give Q back.
    ECDSA_GenerateKey(&curve, &key);
    ASSERT_TRUE(curve.decodePoint(&curve, &key.Q, &key.encoded));
    BigInt r, s;
    ECDSA_Sign(&curve, &key.d, &r, &s, digest.data(), 20);
    EXPECT_EQ(ECDSA_Verify(&curve, &key, digest.data(), 20, &r, &s), 1);
    BigInt zero = ec_tests::Word(0);
    struct Case {
      const char* what;
      const BigInt* r;
      const BigInt* s;
    } cases[] = {{"r = 0", &zero, &s}, {"s = 0", &r, &zero}, {"r = n", &curve.order, &s}, {"s = n", &r, &curve.order}};
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      EXPECT_EQ(ECDSA_Verify(&curve, &key, digest.data(), 20, k.r, k.s), -1);
    }
    Bytes other = digest;
    // The top bit of the first digest octet is flipped, at the other end of the digest from the
    // openssl test.
    other[0] ^= 0x80;
    EXPECT_EQ(ECDSA_Verify(&curve, &key, other.data(), 20, &r, &s), -1);

    // The public blob: 46 bytes (03 2C 00 04) on the binary curves, 44 on
    // secp160r1; its compressed form verifies the same signature.
    Bytes blob(size_t(ECDSA_PublicKeyBlobSize(&key)));
    ASSERT_EQ(ECDSA_EncodePublicKey(&key, blob.data()), int(blob.size()));
    // Tag, length, unused-bits octet and 04 marker, then x and y of L octets each. L = 21 gives
    // 46, and L = 20 gives 44.
    EXPECT_EQ(blob.size(), 2 * c.L + 4);
    // The length octet counts the unused-bits octet, the marker and 2L: 0x2c = 44 and 0x2a = 42.
    EXPECT_EQ(ToHex(Bytes(blob.begin(), blob.begin() + 4)), c.binary ? "032c0004" : "032a0004");
    int bit = 0;
    if (c.binary) {
      EC2m_CompressBit(&curve, &bit, &key.Q.x, &key.Q.y);
    } else {
      ECp_CompressBit(&curve, &bit, &key.Q.x, &key.Q.y);
    }
    Bytes compressed(1 + c.L);
    // The prefix is 02 or 03 by the compress bit, followed by x copied from the uncompressed blob.
    compressed[0] = uint8_t(2 + bit);
    std::copy(blob.begin() + 4, blob.begin() + 4 + long(c.L), compressed.begin() + 1);
    // Decoding this key must recover y from x and the bit; the signature then verifies only if it
    // gets the same Q.
    ECKey fromCompressed = PublicKey(PointBlob(compressed));
    EXPECT_EQ(ECDSA_Verify(&curve, &fromCompressed, digest.data(), 20, &r, &s), 1);

    // The private blob round trip, and its capacity.
    Bytes priv(size_t(ECDSA_PrivateKeyBlobSize(&key)));
    const int written = ECDSA_EncodePrivateKey(&key, priv.data());
    // The blob size may exceed what is written by one octet, exactly when d's bit length is a
    // multiple of 8. A 160-bit d leaves one octet spare; a 159-bit d leaves none.
    EXPECT_EQ(ECDSA_PrivateKeyBlobSize(&key) - written, BigInt_BitLength(&key.d) % 8 == 0 ? 1 : 0);
    ECKey back{};
    // Only the written octets are decoded, not the whole capacity.
    ASSERT_EQ(ECDSA_DecodePrivateKey(&back, priv.data(), written), 1);
    EXPECT_TRUE(BigInt_Equal(&back.d, &key.d));
  }
}

TEST(ECDSABlobs, SignatureDecoderRefusesWhatIsNoSignature) {
  struct Case {
    const char* what;
    const char* der;
    int result;
  } cases[] = {
      {"plain", "3006020101020102", 1},
      {"leading zero octet kept as the same r", "300702020081020102", 1},
      {"negative r", "3006020181020102", -1},
      {"one INTEGER short", "3003020101", -1},
      {"an INTEGER too many", "3009020101020102020103", -1},
      {"bytes after the sequence", "300602010102010200", -1},
      {"r longer than any curve order", "301b0217010000000000000000000000000000000000000000000000020101", -1},
      {"sequence longer than the input", "3008020101020102", -1},
      {"not a sequence", "3106020101020102", -1},
      // One bit of an identifier changed: the class or the constructed
      // form of an element; the tag number stays.
      {"r constructed (02 -> 22)", "3006220101020102", -1},
      {"r application class (02 -> 42)", "3006420101020102", -1},
      {"r context class (02 -> 82)", "3006820101020102", -1},
      {"s constructed (02 -> 22)", "3006020101220102", -1},
      {"s context class (02 -> 82)", "3006020101820102", -1},
      {"sequence primitive (30 -> 10)", "1006020101020102", -1},
      {"sequence application class (30 -> 70)", "7006020101020102", -1},
      {"sequence private class (30 -> f0)", "f006020101020102", -1},
      {"indefinite sequence", "3080020101020102" "0000", -1},
      // The same numbers in another BER form: lengths longer than they need
      // be, an INTEGER octet that is not needed.
      {"sequence length in long form", "308106020101020102", -1},
      {"r length in long form", "300702810101020102", -1},
      {"s length in long form", "300702010102810102", -1},
      {"sequence length in two octets", "30820006020101020102", -1},
      {"r with an unneeded 00", "300702020001020102", -1},
      {"s with an unneeded 00", "300702010102020002", -1},
      {"r with two 00 before a high octet", "30080203000081020102", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes der = FromHex(c.der);
    BigInt r, s;
    BigInt* list[2] = {&r, &s};
    EXPECT_EQ(ECDSA_DecodeSignature(list, 2, der.data(), long(der.size())), c.result);
    if (c.result == 1) {
      // Every accepted case carries s = 2, whose bit length is 2.
      EXPECT_EQ(BigInt_BitLength(&s), 2);
    }
  }
  Bytes withZero = FromHex("300702020081020102");
  BigInt r, s;
  BigInt* list[2] = {&r, &s};
  // The 00 before 0x81 is a required sign octet, not padding, so it is accepted and r reads as
  // 0x81.
  ASSERT_EQ(ECDSA_DecodeSignature(list, 2, withZero.data(), long(withZero.size())), 1);
  // Re-encoding restores the sign octet, giving the same octets as the input.
  EXPECT_EQ(ToHex(EncodeSignature(r, s)), "300702020081020102");
}

TEST(ECDSABlobs, PublicKeyDecoderRefusesMalformedPoints) {
  struct Case {
    const char* what;
    const char* der;
    int result;
  } cases[] = {
      {"compressed", "030400020102", 1},
      {"unused bits", "030401020102", -1},
      {"no marker", "030400000102", -1},
      {"empty", "030100", -1},
      {"longer than any point", "032d0004" "0000000000000000000000000000000000000000000000000000000000000000000000000000000000", -1},
      {"short of its length", "0305000201", -1},
      {"trailing byte", "03040002010200", -1},
      {"octet string", "040400020102", -1},
      {"constructed (03 -> 23)", "230400020102", -1},
      {"context class (03 -> 83)", "830400020102", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes der = FromHex(c.der);
    ECKey key{};
    // The decoder is given no curve, so it checks only the form of the blob. Membership of the
    // point is checked later by Verify and SharedSecret.
    EXPECT_EQ(ECDSA_DecodePublicKey(&key, der.data(), long(der.size())), c.result);
  }
}

// Ours against openssl's cofactor derivation, both parties, each curve.
TEST_F(ECDSATest, SharedSecretsAgreeWithOpensslCofactorDerivation) {
  auto keys = FixtureKeys();
  const std::string dir = testing_support::ScratchDir("ecdh_openssl");
  for (const NamedCurve& c : Curves()) {
    SCOPED_TRACE(c.openssl);
    ECCurve curve = MakeCurve(c);
    const FixtureKey& a = keys[std::string(c.openssl) + "-a"];
    const FixtureKey& b = keys[std::string(c.openssl) + "-b"];
    // Multiplies mine's d by the peer's point and writes the abscissa in L octets, the fixed width
    // that openssl's output has.
    auto derive = [&](const FixtureKey& mine, const FixtureKey& peer) {
      BigInt d = FromBytes(mine.d);
      ECKey peerKey = PublicKey(PointBlob(peer.point));
      ECPoint R;
      EXPECT_EQ(ECDH_SharedSecret(&curve, &d, &peerKey, &R), 1);
      Bytes out(c.L);
      EXPECT_EQ(BigInt_ToBytesFixed(out.data(), &R.x, c.L), 0u);
      return out;
    };
    Bytes ab = derive(a, b);
    // Both parties must reach the same secret.
    EXPECT_EQ(ab, derive(b, a));
    // ecdh_cofactor_mode:1 has openssl multiply by the cofactor too. On secp160r1 the cofactor is
    // 1, so the mode changes nothing there.
    auto run = testing_support::RunCommand("openssl pkeyutl -derive -inkey " + ShellQuote(a.pem) + " -peerkey " +
                                           ShellQuote(b.pubPem) + " -pkeyopt ecdh_cofactor_mode:1 -out " +
                                           ShellQuote(dir + "/secret"));
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(ToHex(testing_support::ReadFile(dir + "/secret")), ToHex(ab));
  }
}

TEST_F(ECDSATest, AgreementAndVerificationRefuseBadPeerPoints) {
  const Bytes digest = Sha1(primitives_tests::AsBytes("message"));
  for (const NamedCurve& c : Curves()) {
    SCOPED_TRACE(c.openssl);
    ECCurve curve = MakeCurve(c);
    ECKey mine{};
    ECDH_GenerateKey(&curve, &mine);
    Bytes blob(size_t(ECDH_PublicKeyBlobSize(&mine)));
    ECDH_EncodePublicKey(&mine, blob.data());
    Bytes offCurve = blob;
    // Flipping the low bit of y's last octet, with x unchanged, is expected to leave the point off
    // the curve.
    offCurve.back() ^= 1;
    Bytes shortPoint(blob.begin(), blob.end() - 1);
    // The length octet is lowered along with the data, so the BIT STRING stays well formed while
    // the point is one octet short.
    shortPoint[1] -= 1;
    std::vector<std::pair<const char*, Bytes>> bad = {{"off the curve", offCurve}, {"one byte short", shortPoint}};
    if (c.binary) {
      // (0, sqrt b): on the curve, of order two.
      Bytes order2(1 + 2 * c.L, 0);
      // Uncompressed with an all-zero x, and y = sqrt b in the last L octets.
      order2[0] = 0x04;
      BigInt_ToBytesFixed(order2.data() + 1 + c.L, &curve.sqrtB, c.L);
      bad.push_back({"abscissa zero", PointBlob(order2)});
    }
    BigInt r, s;
    ECDSA_Sign(&curve, &mine.d, &r, &s, digest.data(), 20);
    for (auto& [what, b] : bad) {
      SCOPED_TRACE(what);
      ECKey peer{};
      // A blob that is already refused at decoding needs no further check. One that decodes must
      // be refused by both agreement and verification.
      if (ECDH_DecodePublicKey(&peer, b.data(), long(b.size())) != 1) continue;  // refused at the blob
      ECPoint R;
      EXPECT_EQ(ECDH_SharedSecret(&curve, &mine.d, &peer, &R), -1);
      EXPECT_EQ(ECDSA_Verify(&curve, &peer, digest.data(), 20, &r, &s), -1);
    }
    ECKey peer = mine;
    BigInt zero = ec_tests::Word(0);
    ECPoint R;
    // Agreeing with d = 0 would give the point at infinity, so it is refused.
    EXPECT_EQ(ECDH_SharedSecret(&curve, &zero, &peer, &R), -1) << "d = 0 gives the point at infinity";
  }
}

// On the binary curves (cofactor 2) the key Q + T, T = (0, sqrt b) of
// order two, is on the curve but outside the subgroup of prime order. A
// signature by Q whose u2 = r / s mod n is even would verify under it
// (u2 T is infinity); verification refuses the key instead. Agreement
// multiplies by the cofactor, which clears T: its secret stays Q's.
TEST_F(ECDSATest, VerificationRefusesKeysOutsideThePrimeOrderSubgroup) {
  for (const NamedCurve& c : Curves()) {
    if (!c.binary) continue;
    SCOPED_TRACE(c.openssl);
    ECCurve curve = MakeCurve(c);
    ECKey key{};
    ECDSA_GenerateKey(&curve, &key);
    ECPoint T, moved;
    BigInt_SetWord(&T.x, 0);
    BigInt_Copy(&T.y, &curve.sqrtB);
    // moved = Q + T lies on the curve, but its order keeps the factor 2.
    curve.add(&curve, &moved, &key.Q, &T);
    ECKey outside{};
    curve.encodePoint(&curve, &outside.encoded, &moved);
    ASSERT_FALSE(Same(outside.encoded, key.encoded));
    int evenFound = 0;
    // Up to 64 digests are tried, stopping once two signatures with an even u2 have been seen.
    for (int i = 0; i < 64 && evenFound < 2; ++i) {
      const Bytes digest = Sha1(Bytes{uint8_t(i), 1, 2});
      BigInt r, s, w, u2;
      ECDSA_Sign(&curve, &key.d, &r, &s, digest.data(), 20);
      ASSERT_EQ(BigInt_ModInverse(&w, &s, &curve.order), 1);
      // u2 = r s^-1 mod n is computed here apart from Verify, so its parity can be counted.
      ASSERT_EQ(BigInt_ModMul(&u2, &r, &w, &curve.order), 1);
      ASSERT_EQ(ECDSA_Verify(&curve, &key, digest.data(), 20, &r, &s), 1);
      EXPECT_EQ(ECDSA_Verify(&curve, &outside, digest.data(), 20, &r, &s), -1) << "signature " << i;
      if (!BigInt_TestBit(&u2, 0)) ++evenFound;
    }
    EXPECT_EQ(evenFound, 2) << "signatures with an even u2 were among those tried";
    ECKey peer{};
    ECDH_GenerateKey(&curve, &peer);
    ECPoint a, b;
    ASSERT_EQ(ECDH_SharedSecret(&curve, &peer.d, &key, &a), 1);
    ASSERT_EQ(ECDH_SharedSecret(&curve, &peer.d, &outside, &b), 1);
    // With cofactor 2, 2(Q + T) = 2Q + 2T = 2Q, so both secrets share their abscissa.
    EXPECT_TRUE(Same(a.x, b.x));
  }
}

TEST(ECDSABlobs, WordSequenceRoundTrip) {
  // The minimal DER of each value, a sign octet where the top bit is set.
  struct Case {
    uint32_t value;
    const char* der;
  };
  const Case cases[] = {
      {0u, "3003020100"},
      {0x7fu, "300302017f"},
      {0x80u, "30040202" "0080"},
      {0xffffffffu, "30070205" "00ffffffff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.der);
    // The size call and the encoder must agree on the length of the minimal DER.
    Bytes out(size_t(ECDSA_WordSequenceSize(c.value)));
    ASSERT_EQ(ECDSA_EncodeWordSequence(c.value, 0, out.data()), int(out.size()));
    EXPECT_EQ(ToHex(out), c.der);
    // back starts at 1, so a decode that left it untouched would fail the case for 0.
    uint32_t back = 1;
    ASSERT_EQ(ECDSA_DecodeWordSequence(&back, out.data(), long(out.size())), 1);
    EXPECT_EQ(back, c.value);
  }
  // The INTEGER 01 00000001 is 2^32 + 1; keeping the low 32 bits gives 1.
  Bytes blob = FromHex("300702050100000001");
  uint32_t low = 0;
  ASSERT_EQ(ECDSA_DecodeWordSequence(&low, blob.data(), long(blob.size())), 1);
  EXPECT_EQ(low, 1u) << "the low 32 bits are kept";
}

}  // namespace
