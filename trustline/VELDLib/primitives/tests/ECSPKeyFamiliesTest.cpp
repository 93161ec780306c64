// KCDSA, ECDSA and ECDH through the ECSP interface: signatures that openssl
// checks, the published KCDSA example verified as a whole message, shared
// secrets, and the codes of the failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "BigIntModular.h"
#include "BigIntTestSupport.h"
#include "ECSP.h"
#include "KCDSA.h"
#include "KCDSATestSupport.h"
#include "OracleCommands.h"
#include "SHA1.h"
#include "SeededRandomTest.h"

namespace {

using primitives_tests::AsBytes;
using primitives_tests::Bytes;
using primitives_tests::FromHex;
using primitives_tests::ShellQuote;
using primitives_tests::ToHex;


// Asks the encoder for the length with a null buffer, sizes the vector to it, and then encodes for
// real. The second call must report the same count, so a mismatch between the length query and the
// write shows up here.
Bytes Encode(int (*encode)(const KCDSAKey*, uint8_t*), const KCDSAKey& key) {
  Bytes out(size_t(encode(&key, nullptr)));
  EXPECT_EQ(encode(&key, out.data()), int(out.size()));
  return out;
}

// Uses the seeded-random fixture, so the key generation below runs inside that fixture's setup and
// teardown.
class ECSPKeyFamilies : public primitives_tests::SeededRandomTest {};

// The whole message goes in: the engine forms z from y and hashes z || M.
TEST_F(ECSPKeyFamilies, KcdsaVerifiesThePublishedExampleAsAMessage) {
  auto v = kcdsa_tests::PublishedExample();
  KCDSAKey key = kcdsa_tests::PublishedKey();
  Bytes r = FromHex(v["R"]);
  Bytes s = FromHex(v["S"]);
  // r is given as a fixed 160 bits. s takes its bit length from its byte count, so 20 bytes of s
  // give 160 bits.
  KCDSASignature value{r.data(), 160, s.data(), int(8 * s.size())};
  Bytes sig(size_t(KCDSA_EncodeSignature(&value, nullptr)));
  ASSERT_EQ(KCDSA_EncodeSignature(&value, sig.data()), int(sig.size()));
  Bytes pub = Encode(KCDSA_EncodePublicKey, key);
  Bytes m = AsBytes(v["M"]);
  // Under 141801 the published signature verifies over the plain message M, and 0 means success.
  // The engine prepends z itself, as the comment above the test says.
  EXPECT_EQ(ECSP_VerifyData(pub.data(), int(pub.size()), 141801, sig.data(), int(sig.size()), m.data(),
                            int(m.size())),
            0);
  // Flipping one bit of the first message byte must fail in the Final step. 3116 reads "Final
  // stage; Verification of signature or MAC failed."
  Bytes other = m;
  other[0] ^= 1;
  EXPECT_EQ(ECSP_VerifyData(pub.data(), int(pub.size()), 141801, sig.data(), int(sig.size()), other.data(),
                            int(other.size())),
            3116);
  EXPECT_EQ(ECSP_VerifyData(pub.data(), int(pub.size()), 141401, sig.data(), int(sig.size()), m.data(),
                            int(m.size())),
            3116)
      << "SHA-1 in place of HAS-160";

  // Signing through the engine: the SHA-1 form is checked by the
  // independent KCDSA over H = SHA-1(z || M).
  Bytes priv = Encode(KCDSA_EncodePrivateKey, key);
  // On the way in, n holds the room in out; on the way out, it holds the bytes written. out is
  // trimmed to that count below.
  Bytes out(48);  // the longest value for a 160-bit q
  int n = int(out.size());
  ASSERT_EQ(ECSP_SignData(priv.data(), int(priv.size()), 141401, out.data(), &n, m.data(), int(m.size())), 0);
  out.resize(size_t(n));
  EXPECT_EQ(ECSP_VerifyData(pub.data(), int(pub.size()), 141401, out.data(), n, m.data(), int(m.size())), 0);
  BigInt rr, ss;
  // Splits the DER signature into r and s so they can go to the oracle script as hex. 1 means the
  // decode succeeded.
  ASSERT_EQ(KCDSA_DecodeSignature(&rr, &ss, out.data(), n), 1);
  // Builds z || M and hashes it with SHA-1 into 20 bytes, so the script checks the engine's
  // signature over a hash the test formed on its own.
  Bytes zm = FromHex(v["Z"]);
  zm.insert(zm.end(), m.begin(), m.end());
  Bytes h(20);
  sha1_digest(h.data(), zm.data(), uint32_t(zm.size()));
  // The script reads one "verify" line of p, q, g, y, the hash, r and s. substr(2) drops the first
  // two characters of the BigInt text form, and the script's first answer line is "1" when the
  // signature holds.
  auto answer = primitives_tests::RunTestScript(
      "kcdsa_oracle.py", "verify 1 " + v["P"] + " " + v["Q"] + " " + v["G"] + " " + v["Y"] + " " + ToHex(h) + " " +
                             bigint_tests::ToText(rr).substr(2) + " " + bigint_tests::ToText(ss).substr(2) + "\n");
  ASSERT_FALSE(answer.empty());
  EXPECT_EQ(answer[0], "1");

  // A bare INTEGER y loads (its bound comes from its own header, not from
  // the bytes after it), but without p, q and g nothing verifies under it.
  Bytes bareY = {0x02, 0x81, 0x81, 0x00};
  // The header 02 81 81 declares an INTEGER whose content is 0x81 = 129 bytes. Its first content
  // byte is the 00 written here, and y follows.
  Bytes y = FromHex(v["Y"]);
  bareY.insert(bareY.end(), y.begin(), y.end());
  // The bare INTEGER is refused at Init with 1107, "Invalid key value", on its length alone.
  EXPECT_EQ(ECSP_VerifyData(bareY.data(), int(bareY.size()), 141401, out.data(), n, m.data(), int(m.size())), 1107)
      << "shorter than the least public-key length";
  Bytes padded = bareY;
  // Zero-padding the blob to 412 bytes passes the length check. The key then loads from its own
  // header, and verification fails in Final with 3116.
  padded.resize(412, 0);
  EXPECT_EQ(ECSP_VerifyData(padded.data(), int(padded.size()), 141401, out.data(), n, m.data(), int(m.size())), 3116);
  // Byte 3 is the first content byte of the INTEGER, so 0x80 sets its sign bit.
  padded[3] = 0x80;  // the INTEGER turns negative: the key does not load
  EXPECT_EQ(ECSP_VerifyData(padded.data(), int(padded.size()), 141401, out.data(), n, m.data(), int(m.size())), 1107);
}

TEST_F(ECSPKeyFamilies, KcdsaCodes) {
  auto v = kcdsa_tests::PublishedExample();
  KCDSAKey key = kcdsa_tests::PublishedKey();
  Bytes priv = Encode(KCDSA_EncodePrivateKey, key);
  Bytes params = Encode(KCDSA_EncodeParameters, key);
  Bytes out(4096), out2(4096);
  int n = 4096, m = 4096;
  // SHA-256 KCDSA (141501) is refused at Init with 1105. The three bytes of priv serve only as
  // message data.
  EXPECT_EQ(ECSP_SignData(priv.data(), int(priv.size()), 141501, out.data(), &n, priv.data(), 3), 1105)
      << "SHA-256 KCDSA signs nothing";
  // 40 bytes is less than the 48 a 160-bit q can need, so signing fails in Final with 3103,
  // "Output buffer is not enough."
  n = 40;
  EXPECT_EQ(ECSP_SignData(priv.data(), int(priv.size()), 141401, out.data(), &n, priv.data(), 3), 3103);
  n = 4096;
  // Key-pair generation reports bare table codes with no stage. With no domain parameters it fails
  // with 113, an ASN.1 parsing error.
  EXPECT_EQ(ECSP_GenerateKeyPair(out.data(), &n, out2.data(), &m, 140000, nullptr, 0), 113);
  ASSERT_EQ(ECSP_GenerateKeyPair(out.data(), &n, out2.data(), &m, 140000, params.data(), int(params.size())), 0);
  KCDSAKey made{};
  // The generated private blob must decode and carry the published p, which shows that the
  // parameters passed in were used.
  ASSERT_EQ(KCDSA_DecodePrivateKey(&made, out2.data(), m), 1);
  EXPECT_EQ(BigInt_Equal(&made.p, &key.p), 1);
  BigInt xInv, y;
  // Checks the pair against the KCDSA relation y = g^(x⁻¹ mod q) mod p, recomputed from the
  // decoded x, g, q and p.
  BigInt_ModInverse(&xInv, &made.x, &made.q);
  BigInt_ModExp(&y, &made.g, &xInv, &made.p);
  EXPECT_EQ(BigInt_Equal(&y, &made.y), 1);
  // g = 1 is refused as domain parameters.
  KCDSAKey weak = key;
  BigInt_SetWord(&weak.g, 1);
  Bytes weakParams = Encode(KCDSA_EncodeParameters, weak);
  n = m = 4096;
  // Parameters with g = 1 are refused with 110, "Staged operation failed."
  EXPECT_EQ(ECSP_GenerateKeyPair(out.data(), &n, out2.data(), &m, 140000, weakParams.data(), int(weakParams.size())),
            110);
  // 100 bytes of room for the public blob is too little, so the call fails with 103.
  n = 100;
  m = 4096;
  EXPECT_EQ(ECSP_GenerateKeyPair(out.data(), &n, out2.data(), &m, 140000, params.data(), int(params.size())), 103);
}

// One fixture line gives the curve name, the private scalar d and the public point, both in hex,
// and the path of that curve's "a" key in PEM form.
struct FixtureKey {
  std::string curve, d, point, pubPem;
};

// Reads whitespace-separated records of curve, name, d and point, and keeps only the keys named
// "a". The loop ends at end of file or at the first record that does not parse, and exactly three
// keys are expected.
std::vector<FixtureKey> FixtureKeys() {
  const std::string dir = testing_support::TestSetting("ECDSA_KEY_FIXTURES");
  std::vector<FixtureKey> keys;
  std::ifstream in(dir + "/keys.txt");
  std::string curve, name, d, point;
  while (in >> curve >> name >> d >> point) {
    if (name == "a") keys.push_back({curve, d, point, std::string(dir) + "/" + curve + "-a.pub.pem"});
  }
  EXPECT_EQ(keys.size(), 3u) << "the key fixtures are missing";
  return keys;
}

// Any curve other than the two named here falls through to 171404.
int EcdsaId(const std::string& curve) { return curve == "sect163k1" ? 171401 : curve == "secp160r1" ? 171402 : 171404; }

// The engine hashes with SHA-1 and signs: openssl checks the result.
TEST_F(ECSPKeyFamilies, EcdsaSignaturesVerifyWithOpenssl) {
  const std::string dir = testing_support::ScratchDir("ecsp_ecdsa");
  Bytes message = AsBytes("signed through the engine's interface");
  testing_support::WriteFile(dir + "/msg", message.data(), message.size());
  for (const FixtureKey& k : FixtureKeys()) {
    SCOPED_TRACE(k.curve);
    Bytes d = FromHex(k.d);
    while (d.size() > 1 && d[0] == 0) d.erase(d.begin());
    // Builds the private blob as an OCTET STRING (tag 04) of d. d has its leading zero bytes
    // stripped first, keeping at least one byte.
    Bytes priv = {0x04, uint8_t(d.size())};
    priv.insert(priv.end(), d.begin(), d.end());
    Bytes sig(48);
    int n = int(sig.size());
    ASSERT_EQ(ECSP_SignData(priv.data(), int(priv.size()), EcdsaId(k.curve), sig.data(), &n, message.data(),
                            int(message.size())),
              0);
    testing_support::WriteFile(dir + "/sig", sig.data(), size_t(n));
    // The sig and msg files let openssl check the signature against the fixture's PEM key with
    // SHA-1. Exit code 0 means the signature verified.
    auto check = testing_support::RunCommand("openssl dgst -sha1 -verify " + ShellQuote(k.pubPem) + " -signature " +
                                             ShellQuote(dir + "/sig") + " " + ShellQuote(dir + "/msg"));
    EXPECT_EQ(check.exit_code, 0) << check.output;
    Bytes point = FromHex(k.point);
    // Builds the public blob as a BIT STRING (tag 03) whose first content byte, 00, counts the
    // unused bits. That is why the length is the point's size plus one.
    Bytes pub = {0x03, uint8_t(point.size() + 1), 0x00};
    pub.insert(pub.end(), point.begin(), point.end());
    sig.resize(size_t(n));
    EXPECT_EQ(ECSP_VerifyData(pub.data(), int(pub.size()), EcdsaId(k.curve), sig.data(), n, message.data(),
                              int(message.size())),
              0);
    // A SEQUENCE whose INTEGER is cut short is refused in Final with 3115, "Invalid signature
    // format."
    Bytes garbage = {0x30, 0x03, 0x02, 0x01};
    EXPECT_EQ(ECSP_VerifyData(pub.data(), int(pub.size()), EcdsaId(k.curve), garbage.data(), 4, message.data(),
                              int(message.size())),
              3115);
    // The bit is flipped back after the check, so the next curve signs and verifies the original
    // message.
    message[0] ^= 1;
    EXPECT_EQ(ECSP_VerifyData(pub.data(), int(pub.size()), EcdsaId(k.curve), sig.data(), n, message.data(),
                              int(message.size())),
              3116);
    message[0] ^= 1;
  }
}

TEST_F(ECSPKeyFamilies, EcdhPairsAgreeAndCodes) {
  // Each case gives the identifier, the expected shared-secret length and the expected length of
  // the public-key blob.
  struct Case {
    int id;
    size_t secret, publicBlob;
  } cases[] = {{42001, 21, 46}, {42002, 20, 44}, {42004, 21, 46}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Bytes pubA(4096), privA(4096), pubB(4096), privB(4096);
    int pa = 4096, sa = 4096, pb = 4096, sb = 4096;
    ASSERT_EQ(ECSP_GenerateKeyPair(pubA.data(), &pa, privA.data(), &sa, c.id, nullptr, 0), 0);
    ASSERT_EQ(ECSP_GenerateKeyPair(pubB.data(), &pb, privB.data(), &sb, c.id, nullptr, 0), 0);
    // Only A's public blob length is checked against the table. B's blob goes through the
    // shared-key call unchecked.
    EXPECT_EQ(size_t(pa), c.publicBlob);
    Bytes ab(64), ba(64);
    int nab = 64, nba = 64;
    ASSERT_EQ(ECSP_GenerateSharedKey(privA.data(), sa, c.id, ab.data(), &nab, pubB.data(), pb), 0);
    ASSERT_EQ(ECSP_GenerateSharedKey(privB.data(), sb, c.id, ba.data(), &nba, pubA.data(), pa), 0);
    EXPECT_EQ(size_t(nab), c.secret);
    // Both sides must reach the same secret, each from its own private key and the other side's
    // public key.
    EXPECT_EQ(ToHex(ab.data(), size_t(nab)), ToHex(ba.data(), size_t(nba)));
    // One byte short of the secret length fails with the bare code 103.
    int small = int(c.secret) - 1;
    EXPECT_EQ(ECSP_GenerateSharedKey(privA.data(), sa, c.id, ab.data(), &small, pubB.data(), pb), 103);
    // A copy of B's public blob with its last bit flipped no longer names a point on the curve, so
    // the call fails with 110.
    Bytes bad(pubB.begin(), pubB.begin() + pb);
    bad.back() ^= 1;
    nab = 64;
    EXPECT_EQ(ECSP_GenerateSharedKey(privA.data(), sa, c.id, ab.data(), &nab, bad.data(), pb), 110)
        << "a point off the curve";
    nab = 64;
    // Cutting one byte off B's blob breaks its DER, which gives 113.
    EXPECT_EQ(ECSP_GenerateSharedKey(privA.data(), sa, c.id, ab.data(), &nab, pubB.data(), pb - 1), 113);
    pa = 10;
    sa = 4096;
    EXPECT_EQ(ECSP_GenerateKeyPair(pubA.data(), &pa, privA.data(), &sa, c.id, nullptr, 0), 103);
  }
  Bytes out(64);
  int n = 64;
  Bytes blob = {0x04, 0x01, 0x05};
  // An ECDSA identifier (171401) has no key agreement, so the call fails with 105 before either
  // blob is read as a key.
  EXPECT_EQ(ECSP_GenerateSharedKey(blob.data(), 3, 171401, out.data(), &n, blob.data(), 3), 105)
      << "ECDSA agrees on nothing";
}

}  // namespace
