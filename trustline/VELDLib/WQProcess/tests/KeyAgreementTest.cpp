// The key-agreement overloads of PPrivateKey and PPublicKey. The CMS key
// wrap is checked step by step against openssl: its cofactor ECDH gives Z,
// its X9.63 derivation gives the KEK over a SharedInfo this test writes
// itself, and the KEK opens our wrap (openssl's own Triple-DES unwrap, the
// key-wrap class already checked against openssl for RC2). The proof of
// possession is recomputed by a Python RFC 2875 oracle over openssl's Z and
// python3-cryptography's encodings of the names.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "KeyOpsTestSupport.h"
#include "PKEKAlgorithm.h"
#include "PPrivateKey.h"
#include "PPublicKey.h"
#include "WQAlgID.h"

namespace {

using namespace keyops_tests;

const char* const kCurves[] = {"secp160r1", "sect163k1", "c2pnb163v1"};
// The three curves the tests walk; the wrap and proof tests run each case on all of them, and the
// refusal tests use secp160r1 with sect163k1 or c2pnb163v1 as the mismatching curve.
const ByteString kNotDer("not a DER element");

// Joins the object's error chain into one string, the form every refusal row is matched against by
// its leading text.
std::string Trace(PObject& o) { return rectest::chain(o.getErrorMessage()); }

// The recipient keys live under their own "recipient_" names, so OpensslKey makes a key apart from
// the sender's Ec() key of the same curve; each is made once per binary and taken from the cache
// after that.
const Key& Recipient(const std::string& curve) {
  return OpensslKey("recipient_" + curve, "-algorithm EC -pkeyopt ec_paramgen_curve:" + curve +
                                              " -pkeyopt ec_param_enc:named_curve");
}

// openssl's cofactor ECDH of a private key with a peer's public key.
std::string OpensslZ(const Key& own, const Key& peer) {
  // Cofactor mode makes openssl compute the shared secret the wrap and the proof are expected to
  // use; the output file is overwritten on each call and read back at once as hex.
  Openssl("pkeyutl -derive -inkey " + own.pem() + " -peerkey " + peer.pubPem() +
          " -pkeyopt ecdh_cofactor_mode:1 -out " + Dir() + "/z");
  return Hex(Read("z"));
}

// A self-signed certificate of the key, in DER.
ByteString SelfSigned(const Key& key, const std::string& name, const std::string& subject, const std::string& serial) {
  // One certificate file per name; the subject is shell-quoted because it may hold spaces, and the
  // serial goes to openssl as given, so "0x0abcde" and "5" both work.
  Openssl("req -x509 -new -key " + key.pem() + " -subj " + ShellQuote(subject) + " -set_serial " + serial +
          " -days 30 -outform DER -out " + Dir() + "/" + name + ".der");
  return Read(name + ".der");
}

// The UKM is 64 octets (512 bits) as hex, octet i being (i*37+11) mod 256, so it starts 0b, 30,
// 55; without one the result is the empty string.
std::string Ukm(bool present) {
  std::string ukm;
  if (!present) return ukm;
  for (int i = 0; i < 64; ++i) {
    char octet[3];
    std::snprintf(octet, sizeof octet, "%02x", (i * 37 + 11) & 0xff);
    ukm += octet;
  }
  return ukm;
}

// A call that fails: it makes the object that reports, and writes its
// output only on success.
using Call = std::function<int(std::unique_ptr<PObject>&, ByteString&)>;
// One refusal case: a label for the failure message, the call to run, the return code it must
// give, and the text its error chain must begin with.
struct Refusal {
  const char* name;
  Call call;
  int code;
  const char* trace;
};

template <size_t N>
void ExpectRefusals(const Refusal (&rows)[N]) {
  // Each row gets a fresh reporter and an output preset to "untouched"; it passes only if the code
  // matches, the call made a reporter, the trace starts with the row's text and the output was not
  // written.
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<PObject> reporter;
    ByteString out("untouched");
    EXPECT_EQ(row.call(reporter, out), row.code);
    ASSERT_TRUE(reporter);
    // find(...) == 0 is a prefix match, so a row may give only the leading steps of a longer
    // chain.
    EXPECT_EQ(Trace(*reporter).find(row.trace), 0u) << Trace(*reporter);
    EXPECT_EQ(out, ByteString("untouched"));
  }
}

// One wrap case: the AlgID given to encrypt and decrypt, the hex of the key-wrap identifier that
// goes into SharedInfo, the KEK length in octets the derivation must give, the CEK in hex, and
// whether a UKM is sent.
struct Wrap {
  int algId;
  const char* oidHex;  // the wrap identifier's content octets
  int kekOctets;
  const char* cek;
  bool ukm;
};
// Triple-DES twice, with and without a UKM, and RC2 at four sizes; the KEK length follows the row,
// while the CEK length need not equal it, e.g. RC2_64 has an 8-octet KEK but a 16-octet CEK.
const Wrap kWraps[] = {
    {ALGID_DES_EDE3, "2a864886f70d0109100306", 24, "0123456789abcdeffedcba9876543210c1c2c4c7c8cbcdce", true},
    {ALGID_DES_EDE3, "2a864886f70d0109100306", 24, "10131516191a1c1f20232526292a2c2f31323437383b3d3e", false},
    {ALGID_RC2_40, "2a864886f70d0109100307", 5, "a1b2c3d4e5", false},
    {ALGID_RC2_64, "2a864886f70d0109100307", 8, "00112233445566778899aabbccddeeff", true},
    {ALGID_RC2_128, "2a864886f70d0109100307", 16, "f0e1d2c3b4a5968778695a4b3c2d1e0f", false},
    {ALGID_RC2_256, "2a864886f70d0109100307", 32, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", true},
};

// The ECC-CMS-SharedInfo as RFC 3278 lays it out, written here by hand.
std::string SharedInfo(const Wrap& w) {
  // The KEK length in bits goes in as four big-endian octets: 24 octets gives 192, written
  // "000000c0", and 5 octets gives 40, written "00000028".
  char bits[9];
  std::snprintf(bits, sizeof bits, "%08x", static_cast<unsigned>(w.kekOctets * 8));
  // The keyInfo is a SEQUENCE of the wrap identifier and an explicit NULL ("0500").
  const std::string keyInfo = rectest::seq(rectest::element("06", w.oidHex) + "0500");
  // The UKM goes in as [0] around an OCTET STRING only when the case has one; without it the field
  // is left out, not sent empty.
  const std::string entity = w.ukm ? rectest::element("a0", rectest::element("04", Ukm(true))) : "";
  // The bit count goes in as [2] around an OCTET STRING, the last field of the outer SEQUENCE.
  return rectest::seq(keyInfo + entity + rectest::element("a2", rectest::element("04", bits)));
}

// Every wrap code on every curve, with and without a UKM: openssl's KEK
// opens our wrap, and the recipient's decrypt gives the CEK back.
TEST(KeyAgreementWrap, OpensslKekOpensEveryWrapOnEveryCurve) {
  // Z depends only on the two keys, so it is computed once per curve and reused for all six wraps.
  for (const char* curve : kCurves) {
    const Key& sender = Ec(curve);
    const Key& recipient = Recipient(curve);
    const std::string z = OpensslZ(sender, recipient);
    for (const Wrap& w : kWraps) {
      SCOPED_TRACE(std::string(curve) + " " + std::to_string(w.algId) + (w.ukm ? " with UKM" : ""));
      PPublicKey pub;
      ByteString wrapped;
      // The sender's private key and the recipient's public key make the wrap; cases without a UKM
      // pass an empty one.
      ASSERT_EQ(pub.encrypt(recipient.spki, sender.pki, w.algId, FromHex(Ukm(w.ukm)), FromHex(w.cek), wrapped), 0)
          << Trace(pub);

      // The oracle KEK: X9.63 with SHA-1 over openssl's Z and the hand-written SharedInfo, so a
      // different SharedInfo layout or derivation on our side shows up as a KEK that does not open
      // the wrap.
      Openssl("kdf -keylen " + std::to_string(w.kekOctets) + " -kdfopt digest:SHA1 -kdfopt hexsecret:" + z +
              " -kdfopt hexinfo:" + SharedInfo(w) + " -binary -out " + Dir() + "/kek X963KDF");
      const ByteString kek = Read("kek");
      // Checks the row's length before the KEK is used, so a wrong kekOctets fails here rather
      // than as an unwrap error.
      ASSERT_EQ(kek.getLength(), w.kekOctets);
      PKEKAlgorithm oracleKek;
      oracleKek.setKEK(kek);
      ByteString opened;
      // For Triple-DES the wrap is also opened by openssl itself under the oracle KEK, and both
      // openings must give the CEK.
      if (w.algId == ALGID_DES_EDE3) {
        EXPECT_EQ(oracleKek.unwrapTripleDESKey(wrapped, opened), 0) << Trace(oracleKek);
        const std::string in = Write("wrapped", wrapped);
        Openssl("enc -d -des3-wrap -K " + Hex(kek) + " -in " + in + " -out " + Dir() + "/cek");
        EXPECT_EQ(Hex(Read("cek")), w.cek);
      } else {
        EXPECT_EQ(oracleKek.unwrapRC2Key(wrapped, w.algId, opened), 0) << Trace(oracleKek);
      }
      EXPECT_EQ(Hex(opened), w.cek);

      PPrivateKey priv;
      ByteString cek;
      // The other side: the recipient's private key and the sender's public key must derive the
      // same KEK and give back the original CEK.
      ASSERT_EQ(priv.decrypt(recipient.pki, sender.spki, w.algId, FromHex(Ukm(w.ukm)), wrapped, cek), 0)
          << Trace(priv);
      EXPECT_EQ(Hex(cek), w.cek);
    }
  }
}

// The recipient taken from its certificate wraps as from its key.
TEST(KeyAgreementWrap, CertificateRecipientWrapsLikeItsKey) {
  const Key& sender = Ec("sect163k1");
  const Key& recipient = Recipient("sect163k1");
  // The certificate carries the recipient's public key, so encryptWithCert must reach the same
  // peer key as encrypt with recipient.spki.
  const ByteString cert = SelfSigned(recipient, "kari-recipient", "/CN=kari recipient", "5");
  PPublicKey pub;
  ByteString wrapped;
  // kWraps[4] is the RC2_128 case, which has no UKM; the decrypt below passes the same empty UKM.
  ASSERT_EQ(pub.encryptWithCert(cert, sender.pki, ALGID_RC2_128, ByteString(), FromHex(kWraps[4].cek), wrapped), 0)
      << Trace(pub);
  PPrivateKey priv;
  ByteString cek;
  ASSERT_EQ(priv.decrypt(recipient.pki, sender.spki, ALGID_RC2_128, ByteString(), wrapped, cek), 0) << Trace(priv);
  EXPECT_EQ(Hex(cek), kWraps[4].cek);
}

// The refusals of both sides, each at its step, with nothing written.
TEST(KeyAgreementWrap, RefusalsCarryTheirCodes) {
  const Key& sender = Ec("secp160r1");
  const Key& recipient = Recipient("secp160r1");
  const ByteString cek = FromHex(kWraps[0].cek);
  const ByteString ukm = FromHex(Ukm(true));
  // Two good wraps under the 64-octet UKM, Triple-DES and RC2_64, made up front for the decrypt
  // rows.
  ByteString tripleDes, rc2;
  {
    PPublicKey pub;
    ASSERT_EQ(pub.encrypt(recipient.spki, sender.pki, ALGID_DES_EDE3, ukm, cek, tripleDes), 0) << Trace(pub);
    ASSERT_EQ(pub.encrypt(recipient.spki, sender.pki, ALGID_RC2_64, ukm, cek, rc2), 0) << Trace(pub);
  }
  // dhpublicnumber (1 2 840 10046 2 1) differs from id-ecPublicKey in one
  // octet of the identifier.
  std::string dhHex = Hex(recipient.spki);
  // Replacing these 14 hex digits keeps every length in the SPKI unchanged, so the peer still
  // parses and the refusal comes from the key agreement.
  const size_t oid = dhHex.find("2a8648ce3d0201");
  ASSERT_NE(oid, std::string::npos);
  dhHex.replace(oid, 14, "2a8648ce3e0201");
  const ByteString dhPeer = FromHex(dhHex);
  // One octet short of and one octet over the 512 bits the UKM must have.
  const ByteString ukm63 = ukm.subString(0, 63);
  const ByteString ukm65 = ukm + ByteString("\x01", 1);
  // A recipient certificate for the certificate rows; only the ALGID_RC2_192 row gets past its
  // parse.
  const ByteString cert = SelfSigned(recipient, "kari-refusals", "/CN=kari refusals", "6");

  // Each builder returns a Call that copies its arguments by value, so the rows own their inputs,
  // and it sets the reporter before calling, so the row can read the trace of a failed call.
  auto encrypt = [](const ByteString& peer, const ByteString& own, int alg, const ByteString& u, const ByteString& in) {
    return Call([=](std::unique_ptr<PObject>& reporter, ByteString& out) {
      auto* pub = new PPublicKey;
      reporter.reset(pub);
      return pub->encrypt(peer, own, alg, u, in, out);
    });
  };
  auto decrypt = [](const ByteString& own, const ByteString& peer, int alg, const ByteString& u, const ByteString& in) {
    return Call([=](std::unique_ptr<PObject>& reporter, ByteString& out) {
      auto* priv = new PPrivateKey;
      reporter.reset(priv);
      return priv->decrypt(own, peer, alg, u, in, out);
    });
  };
  auto withCert = [](const ByteString& c, const ByteString& own, int alg) {
    return Call([=](std::unique_ptr<PObject>& reporter, ByteString& out) {
      auto* pub = new PPublicKey;
      reporter.reset(pub);
      // The certificate rows always wrap kWraps[0]'s CEK without a UKM; only the certificate and
      // the AlgID vary.
      return pub->encryptWithCert(c, own, alg, ByteString(), FromHex(kWraps[0].cek), out);
    });
  };
  // Each trace starts with the refusing method, its step and that step's code, then the inner
  // object's chain. An RSA peer stops at the algorithm check with 3, while a Diffie-Hellman or
  // other-curve peer gets through to the shared-key step and comes back as 4. Another recipient's
  // key and a missing UKM fail only at the unwrap, 17 for Triple-DES and 18 for RC2. A cipher code
  // (ALGID_DES) and 192-bit RC2 are refused as wrap codes with 5 on both sides.
  const Refusal rows[] = {
      {"peer not DER", encrypt(kNotDer, sender.pki, ALGID_DES_EDE3, ukm, cek), 1,
       "PPublicKey::encrypt-pubKeyInfo(1),"},
      {"RSA peer", encrypt(Rsa(512).spki, sender.pki, ALGID_DES_EDE3, ukm, cek), 3,
       "PPublicKey::encrypt-bsPubKeyAlgorithm(3),Only support for ECDH and DH Algorithm."},
      {"Diffie-Hellman peer", encrypt(dhPeer, sender.pki, ALGID_DES_EDE3, ukm, cek), 4,
       "PPublicKey::encrypt-privateKey(4),PPrivateKey::sharedKeyWithInfo-publicKey(10),"},
      {"peer on another curve", encrypt(Recipient("sect163k1").spki, sender.pki, ALGID_DES_EDE3, ukm, cek), 4,
       "PPublicKey::encrypt-privateKey(4),PPrivateKey::sharedKeyWithInfo-pKey->GenerateSharedKey(11),"},
      {"RC2 with 192 bits", encrypt(recipient.spki, sender.pki, ALGID_RC2_192, ukm, cek), 5,
       "PPublicKey::encrypt-nSymmetricAlg(5),nSymmetricAlg(3053) is not supported."},
      {"unwrap RC2 with 192 bits", decrypt(recipient.pki, sender.spki, ALGID_RC2_192, ukm, rc2), 5,
       "PPrivateKey::decrypt-nSymmetricAlg(5),nSymmetricAlgorithm(3053) is not supported."},
      {"a cipher code", encrypt(recipient.spki, sender.pki, ALGID_DES, ukm, cek), 5,
       "PPublicKey::encrypt-nSymmetricAlg(5),nSymmetricAlg(3000) is not supported."},
      {"UKM of 63 octets", encrypt(recipient.spki, sender.pki, ALGID_RC2_64, ukm63, cek), 14,
       "PPublicKey::encrypt-bsUKM(14),partAInfo MUST contain 512 bits."},
      {"UKM of 65 octets", decrypt(recipient.pki, sender.spki, ALGID_RC2_64, ukm65, rc2), 14,
       "PPrivateKey::decrypt-bsUKM(14),partAInfo MUST contain 512 bits."},
      {"Triple-DES CEK of 16 octets", encrypt(recipient.spki, sender.pki, ALGID_DES_EDE3, ukm, cek.subString(0, 16)),
       17, "PPublicKey::encrypt-kekAlgorithm(17),PKEKAlgorithm::wrapTripleDESKey-"},
      {"unwrap under another recipient's key", decrypt(Ec("secp160r1").pki, sender.spki, ALGID_DES_EDE3, ukm, tripleDes),
       17, "PPrivateKey::decrypt-kekAlgorithm(17),PKEKAlgorithm::unwrapTripleDESKey-"},
      {"unwrap without the UKM", decrypt(recipient.pki, sender.spki, ALGID_RC2_64, ByteString(), rc2), 18,
       "PPrivateKey::decrypt-kekAlgorithm(18),PKEKAlgorithm::unwrapRC2Key-"},
      {"unwrap as another wrap code", decrypt(recipient.pki, sender.spki, ALGID_RC2_128, ukm, rc2), 18,
       "PPrivateKey::decrypt-kekAlgorithm(18),PKEKAlgorithm::unwrapRC2Key-"},
      {"own key on another curve", decrypt(Recipient("c2pnb163v1").pki, sender.spki, ALGID_RC2_64, ukm, rc2), 4,
       "PPrivateKey::decrypt-this(4),PPrivateKey::sharedKeyWithInfo-pKey->GenerateSharedKey(11),"},
      {"certificate not DER", withCert(kNotDer, sender.pki, ALGID_DES_EDE3), 1,
       "PPublicKey::encryptWithCert-cert(1),"},
      {"certificate recipient refused", withCert(cert, sender.pki, ALGID_RC2_192), 3,
       "PPublicKey::encryptWithCert-this(3),PPublicKey::encrypt-nSymmetricAlg(5),"},
  };
  ExpectRefusals(rows);
}

// The requester's name as the text genSignature and verifySignature parse; the oracle encodes the
// same three attributes in the order C, O, CN.
const char kRequester[] = "cn=Requester,o=Org,c=KR";
// Given to openssl as the subject of the recipient certificates, and so also their issuer, since
// they are self-signed.
const char kRecipientSubject[] = "/C=KR/O=Recipient Org/CN=Recipient";
const ByteString kProofData("the certification request's body");

// RFC 2875's DhSigStatic, computed apart: the requester's Name as
// python3-cryptography encodes C=KR, O=Org, CN=Requester (what kRequester
// names), the recipient's subject, issuer and serial as it reads them.
std::string OracleProof(const ByteString& cert, const std::string& z, const ByteString& data) {
  // k is SHA-1 over the requester Name, Z and the recipient subject, the MAC is HMAC-SHA1 under k
  // over the data, and the output is SEQUENCE { SEQUENCE { issuer, INTEGER serial }, OCTET STRING
  // mac }. The serial takes bit_length//8+1 octets, so 0x0abcde (20 bits) gives 0a bc de, and 0x80
  // gives 00 80 with its leading zero.
  static const char kProgram[] = R"(
import hashlib, hmac, sys
from cryptography import x509
from cryptography.x509.oid import NameOID
cert = x509.load_der_x509_certificate(bytes.fromhex(sys.argv[1]))
z, data = bytes.fromhex(sys.argv[2]), bytes.fromhex(sys.argv[3])
def tlv(tag, body):
    n = len(body)
    size = bytes([n]) if n < 128 else bytes([0x80 | ((n.bit_length() + 7) // 8)]) + n.to_bytes((n.bit_length() + 7) // 8, 'big')
    return bytes([tag]) + size + body
leading = x509.Name([x509.NameAttribute(NameOID.COUNTRY_NAME, 'KR'),
                     x509.NameAttribute(NameOID.ORGANIZATION_NAME, 'Org'),
                     x509.NameAttribute(NameOID.COMMON_NAME, 'Requester')]).public_bytes()
k = hashlib.sha1(leading + z + cert.subject.public_bytes()).digest()
mac = hmac.new(k, data, hashlib.sha1).digest()
serial = cert.serial_number.to_bytes(cert.serial_number.bit_length() // 8 + 1, 'big')
print(tlv(0x30, tlv(0x30, cert.issuer.public_bytes() + tlv(2, serial)) + tlv(4, mac)).hex())
)";
  // The certificate, Z and the data go in as hex arguments, and the program prints the proof as
  // hex for a direct string comparison.
  return testing_support::Python(kProgram, {Hex(cert), z, Hex(data)});
}

// Made and checked on every curve; the proof is the oracle's byte for byte.
TEST(ProofOfPossession, MatchesTheRfc2875OracleOnEveryCurve) {
  for (const char* curve : kCurves) {
    SCOPED_TRACE(curve);
    const Key& requester = Ec(curve);
    const Key& recipient = Recipient(curve);
    // Each curve's certificate gets its own file, and its serial is the one the oracle reads back
    // from the certificate.
    const ByteString cert = SelfSigned(recipient, std::string("pop-") + curve, kRecipientSubject, "0x0abcde");
    PPrivateKey priv;
    ByteString proof;
    ASSERT_EQ(priv.genSignature(requester.pki, cert, ByteString(kRequester), kProofData, proof), 0) << Trace(priv);
    // Z comes from openssl over the requester and recipient keys, so the match also pins the
    // shared secret our side derived.
    EXPECT_EQ(Hex(proof), OracleProof(cert, OpensslZ(requester, recipient), kProofData));
    PPublicKey pub;
    // The checking side holds the recipient's private key and certificate and the requester's
    // public key, and must accept the proof just made.
    EXPECT_EQ(pub.verifySignature(requester.spki, ByteString(kRequester), recipient.pki, cert, kProofData, proof), 0)
        << Trace(pub);
  }
}

TEST(ProofOfPossession, MismatchesAndRefusalsCarryTheirCodes) {
  const Key& requester = Ec("secp160r1");
  const Key& recipient = Recipient("secp160r1");
  // A second secp160r1 key under its own name, so it differs from the requester's Ec() key.
  const Key& stranger = OpensslKey("stranger_secp160r1",
                                   "-algorithm EC -pkeyopt ec_paramgen_curve:secp160r1 -pkeyopt ec_param_enc:named_curve");
  const ByteString cert = SelfSigned(recipient, "pop-checked", kRecipientSubject, "0x0abcde");
  // Same subject and issuer as cert with the serial one higher, so its proof differs in the serial
  // it names.
  const ByteString sibling = SelfSigned(recipient, "pop-sibling", kRecipientSubject, "0x0abcdf");
  // A certificate whose key is on sect163k1, so the maker's key agreement with it must fail.
  const ByteString otherCurve = SelfSigned(Recipient("sect163k1"), "pop-other-curve", kRecipientSubject, "9");
  const ByteString name(kRequester);
  ByteString proof, siblingProof;
  {
    PPrivateKey priv;
    // Both proofs are made before the rows, so a check row can present a proof meant for the
    // sibling.
    ASSERT_EQ(priv.genSignature(requester.pki, cert, name, kProofData, proof), 0) << Trace(priv);
    ASSERT_EQ(priv.genSignature(requester.pki, sibling, name, kProofData, siblingProof), 0) << Trace(priv);
  }
  auto make = [](const ByteString& own, const ByteString& recipientCert, const ByteString& subject) {
    return Call([=](std::unique_ptr<PObject>& reporter, ByteString& out) {
      auto* priv = new PPrivateKey;
      reporter.reset(priv);
      return priv->genSignature(own, recipientCert, subject, kProofData, out);
    });
  };
  auto check = [](const ByteString& requesterKey, const ByteString& subject, const ByteString& own,
                  const ByteString& recipientCert, const ByteString& data, const ByteString& dhSigStatic) {
    // verifySignature writes no output, so ExpectRefusals' output check always sees "untouched"
    // here.
    return Call([=](std::unique_ptr<PObject>& reporter, ByteString&) {
      auto* pub = new PPublicKey;
      reporter.reset(pub);
      return pub->verifySignature(requesterKey, subject, own, recipientCert, data, dhSigStatic);
    });
  };
  // A proof naming the sibling's serial is refused with 7, and the trace quotes the issuer and
  // serial read from the proof (0abcdf). Changed data, requester name or requester key are refused
  // as a wrong signature with 17. A recipient key on another curve fails in the shared-key step
  // with 8. Parse failures have their own codes: name text 11 on the check but 7 on the make,
  // certificate 1 on both, and proof 2.
  const Refusal rows[] = {
      {"proof for another serial of the issuer", check(requester.spki, name, recipient.pki, cert, kProofData, siblingProof),
       7,
       "PPublicKey::verifySignature-Certificate(7),You input certificate such that IssuerDN = "
       "cn=Recipient,o=Recipient Org,c=KR, SerialNo = 0abcdf"},
      {"other data", check(requester.spki, name, recipient.pki, cert, ByteString("other data"), proof), 17,
       "PPublicKey::verifySignature-Signature(17),Wrong signature."},
      {"other requester name", check(requester.spki, ByteString("cn=Requester,o=Org2,c=KR"), recipient.pki, cert,
                                     kProofData, proof),
       17, "PPublicKey::verifySignature-Signature(17),Wrong signature."},
      {"other requester key", check(stranger.spki, name, recipient.pki, cert, kProofData, proof), 17,
       "PPublicKey::verifySignature-Signature(17),Wrong signature."},
      {"recipient key on another curve",
       check(requester.spki, name, Recipient("sect163k1").pki, cert, kProofData, proof), 8,
       "PPublicKey::verifySignature-this(8),PPrivateKey::sharedKeyWithInfo-pKey->GenerateSharedKey(11),"},
      {"check: name text refused", check(requester.spki, ByteString("zz=nobody"), recipient.pki, cert, kProofData, proof),
       11, "PPublicKey::verifySignature-UDNSettings::Str2RDN()(11),Make RDNSequence is failed."},
      {"check: certificate not DER", check(requester.spki, name, recipient.pki, kNotDer, kProofData, proof), 1,
       "PPublicKey::verifySignature-cert(1),"},
      {"check: proof not DER", check(requester.spki, name, recipient.pki, cert, kProofData, kNotDer), 2,
       "PPublicKey::verifySignature-dhSigStatic(2),"},
      {"make: name text refused", make(requester.pki, cert, ByteString("zz=nobody")), 7,
       "PPrivateKey::genSignature-UDNSettings::Str2RDN()(7),Make RDNSequence is failed."},
      {"make: recipient on another curve", make(requester.pki, otherCurve, name), 4,
       "PPrivateKey::genSignature-this(4),PPrivateKey::sharedKeyWithInfo-pKey->GenerateSharedKey(11),"},
      {"make: certificate not DER", make(requester.pki, kNotDer, name), 1, "PPrivateKey::genSignature-cert(1),"},
  };
  ExpectRefusals(rows);
}

}  // namespace
