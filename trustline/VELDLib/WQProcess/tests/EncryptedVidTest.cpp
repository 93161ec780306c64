// The enciphered VIDs of PIdentifyDataUtil: what we make, `openssl pkeyutl
// -decrypt` opens and the test lays out again from python3-cryptography's
// view of the certificate and hashlib's VIDs; what openssl enciphers (and
// crafted layouts around it) our parsers open or refuse by code.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "IdentifyDataTestUtil.h"
#include "PIdentifyDataUtil.h"
#include "RefusalTable.h"
#include "WQAlgID.h"

namespace {

using namespace idtest;
using namespace refusal_table;
using testing_support::ShellQuote;

// Joins the object's error chain into one string for messages and comparisons.
std::string Trace(PObject& o) { return rectest::chain(o.getErrorMessage()); }

// The folder is made once, and every cipher call reuses the same in and out files. Each call
// overwrites the previous call's results.
std::string Scratch(const std::string& name) {
  static const std::string dir = testing_support::ScratchDir("encrypted_vid");
  return dir + "/" + name;
}

// openssl's PKCS#1 v1.5 under the holder's key, both ways, in hex.
std::string OpensslCipher(bool decrypt, const std::string& inHex) {
  const std::string in = Scratch("in"), out = Scratch("out");
  const ByteString bytes = FromHex(inHex);
  testing_support::WriteFile(in, bytes.getBytes(), static_cast<size_t>(bytes.getLength()));
  testing_support::Shell("openssl pkeyutl " + std::string(decrypt ? "-decrypt" : "-encrypt") + " -inkey " +
                         ShellQuote(Path("holder.key")) + " -pkeyopt rsa_padding_mode:pkcs1 -in " + ShellQuote(in) +
                         " -out " + ShellQuote(out));
  return Hex(BS(testing_support::ReadFile(out)));
}

// What python3-cryptography reads in the holder's certificate: the issuer
// Name's DER, the SHA-1 of the modulus and of the SubjectPublicKeyInfo.
std::string CertView(const std::string& what) {
  // argv[2] picks one of the three hex values. The modulus is hashed as its minimal big-endian
  // octets, with no sign octet.
  static const char kProgram[] = R"(
import hashlib, sys
from cryptography import x509
from cryptography.hazmat.primitives import serialization
cert = x509.load_der_x509_certificate(open(sys.argv[1], 'rb').read())
key = cert.public_key()
n = key.public_numbers().n
print({'issuer': cert.issuer.public_bytes().hex(),
       'modulus_sha1': hashlib.sha1(n.to_bytes((n.bit_length() + 7) // 8, 'big')).hexdigest(),
       'spki_sha1': hashlib.sha1(key.public_bytes(serialization.Encoding.DER,
                                                  serialization.PublicFormat.SubjectPublicKeyInfo)).hexdigest()}[sys.argv[2]])
)";
  return testing_support::Python(kProgram, {Path("vid.der"), what});
}

// The content octets of a DER element given in hex.
std::string Content(const std::string& hex) {
  // Reads the octet after a one-octet tag. A short-form length leaves 4 hex characters of header;
  // a long form adds 2 per length octet. For example, "3082..." has 0x82 and a header of 8
  // characters.
  const int first = std::stoi(hex.substr(2, 2), nullptr, 16);
  const size_t header = first < 0x80 ? 4 : 4 + 2 * (first & 0x7f);
  return hex.substr(header);
}

// The holder's certificate with a serial of 256 octets (pyasn1 rewrites it;
// the signature no longer matters to the makers).
ByteString LongSerialCertificate() {
  // 1 << 2040 needs 2041 bits: 255 full octets plus a leading 0x01, so 256 content octets and no
  // sign octet.
  static const char kProgram[] = R"(
import sys
from pyasn1.codec.der import decoder, encoder
from pyasn1_modules import rfc5280
cert, _ = decoder.decode(open(sys.argv[1], 'rb').read(), asn1Spec=rfc5280.Certificate())
cert['tbsCertificate']['serialNumber'] = 1 << 2040
open(sys.argv[2], 'wb').write(encoder.encode(cert))
)";
  const std::string out = Scratch("long_serial.der");
  testing_support::Python(kProgram, {Path("vid.der"), out});
  const auto bytes = testing_support::ReadFile(out);
  return ByteString(bytes.data(), static_cast<int>(bytes.size()));
}

const std::string kRsaAlg = "300d06092a864886f70d0101010500";
// The holder certificate's serial as the makers write it, used both in the DER certificate
// identifier and in the EVID's serial field.
const std::string kSerial = "0abcde";

// Made to the holder's certificate: openssl opens the EncryptContent, the
// rest is laid out again here; both parsers give VID and R back.
TEST(EncryptedVid, MadeAsLaidOutAndOpenedByOpenssl) {
  // Four octets are appended to the fixture R, so R here is 24 octets. makeEncryptedVID takes it,
  // while the 19-octet R further down is refused.
  const std::string idn = Value("idn1"), r = Value("r20") + "a1a2a3a4";
  ASSERT_FALSE(idn.empty()) << "fixtures missing in " << Folder();
  const ByteString cert = Fixture("vid.der");
  PIdentifyDataUtil util;
  ByteString made;
  ASSERT_EQ(util.makeEncryptedVID(cert, FromHex(r), idn.c_str(), ALGID_SHA1, made), 0) << Trace(util);
  const std::string hex = Hex(made);
  // The last 256 hex characters are the 128 octets of ciphertext inside the [4] OCTET STRING.
  const std::string cipher = hex.substr(hex.size() - 256);
  const std::string vid = OracleVid("sha1", idn, r, "vid");
  // The deciphered content is a SEQUENCE of the VID and a BIT STRING of R with zero unused bits.
  EXPECT_EQ(OpensslCipher(true, cipher), rectest::seq(vid + rectest::element("03", "00" + r)));
  const std::string certId = rectest::seq(CertView("issuer") + rectest::element("02", kSerial));
  // The layout is the hash AlgorithmIdentifier written for ALGID_SHA1 in [1], kRsaAlg in [2], the
  // issuer Name and serial in [3], and the ciphertext as an OCTET STRING in [4].
  EXPECT_EQ(hex, rectest::seq(rectest::element("a1", "300706052b0e03021a") + rectest::element("a2", kRsaAlg) +
                              rectest::element("a3", certId) +
                              rectest::element("a4", rectest::element("04", cipher))));

  ByteString enciphered, readVid, readR;
  // The three-argument parse checks the certificate fields and returns only the ciphertext. The
  // five-argument one also deciphers it with the PKCS#8 key.
  ASSERT_EQ(util.parseEncryptedVID(made, cert, enciphered), 0) << Trace(util);
  EXPECT_EQ(Hex(enciphered), cipher);
  ASSERT_EQ(util.parseEncryptedVID(made, cert, Fixture("holder.pk8.der"), readVid, readR), 0) << Trace(util);
  EXPECT_EQ(Hex(readVid), vid);
  EXPECT_EQ(Hex(readR), r);
  // verifyVID recomputes the VID from the identity number and R and compares it with the one read.
  EXPECT_EQ(util.verifyVID(idn.c_str(), readR, readVid), 0) << Trace(util);
}

TEST(EncryptedVid, CraftedAndRefusedByCode) {
  const std::string idn = Value("idn1"), r = Value("r20");
  ASSERT_FALSE(idn.empty()) << "fixtures missing in " << Folder();
  const ByteString cert = Fixture("vid.der"), key = Fixture("holder.pk8.der");
  ByteString made;
  {
    PIdentifyDataUtil util;
    ASSERT_EQ(util.makeEncryptedVID(cert, FromHex(r), idn.c_str(), ALGID_SHA1, made), 0) << Trace(util);
  }
  // The outer SEQUENCE's content, reused as the body of crafted variants.
  const std::string body = Content(Hex(made));
  // A leading [0] version of 0 is accepted, and 1 is refused with code 2.
  const ByteString version0 = FromHex(rectest::seq(rectest::element("a0", "020100") + body));
  const ByteString version1 = FromHex(rectest::seq(rectest::element("a0", "020101") + body));
  // openssl enciphers a plaintext that is no EncryptContent.
  const std::string junk = OpensslCipher(false, "0c03616263");
  // This cuts the last 128 octets of ciphertext and the 6 octets of header around them: a4 81 83
  // and 04 81 80. openssl's ciphertext then goes in their place.
  const ByteString notContent = FromHex(rectest::seq(
      body.substr(0, body.size() - 256 - 12) + rectest::element("a4", rectest::element("04", junk))));
  {
    PIdentifyDataUtil util;
    ByteString vid, random;
    EXPECT_EQ(util.parseEncryptedVID(version0, cert, key, vid, random), 0) << Trace(util);
    EXPECT_EQ(Hex(random), r);
  }
  auto check = [](const ByteString& ev, const ByteString& c) {
    return On<PIdentifyDataUtil>([=](PIdentifyDataUtil& u, ByteString& out) { return u.parseEncryptedVID(ev, c, out); });
  };
  auto open = [](const ByteString& ev, const ByteString& c, const ByteString& k) {
    return On<PIdentifyDataUtil>([=](PIdentifyDataUtil& u, ByteString& out) {
      ByteString vid;
      return u.parseEncryptedVID(ev, c, k, vid, out);
    });
  };
  auto make = [](const ByteString& c, const std::string& random, int hash) {
    return On<PIdentifyDataUtil>([=](PIdentifyDataUtil& u, ByteString& out) {
      return u.makeEncryptedVID(c, FromHex(random), "8001011234567", hash, out);
    });
  };
  // The rows label sibling as another serial of the same issuer and stranger as another issuer.
  const ByteString sibling = Fixture("sibling.der"), stranger = Fixture("stranger.der");
  // "Another serial, before deciphering" passes a key that is no DER, and still gets the serial
  // code 9. This shows the serial is compared before the key is used.
  const Refusal rows[] = {
      {"version 1", check(version1, cert), 2,
       "PIdentifyDataUtil::parseEncryptedVID-encryptedVID(2),EncryptedVId version is not 0."},
      {"version 1, opened", open(version1, cert, key), 1,
       "PIdentifyDataUtil::parseEncryptedVID-this(1),PIdentifyDataUtil::parseEncryptedVID-encryptedVID(2),"},
      {"another serial of the issuer", check(made, sibling), 9,
       "PIdentifyDataUtil::parseEncryptedVID-bsSerialNum(9),SerialNumber is different."},
      {"another serial, before deciphering", open(made, sibling, "no key"), 1,
       "PIdentifyDataUtil::parseEncryptedVID-this(1),PIdentifyDataUtil::parseEncryptedVID-bsSerialNum(9),"},
      {"another issuer", check(made, stranger), 6,
       "PIdentifyDataUtil::parseEncryptedVID-UDNSettings::RDN2Str(6),Issuer Name and Subject Name is different."},
      {"no EncryptedVID", check("no DER", cert), 1, "PIdentifyDataUtil::parseEncryptedVID-encryptedVID(1),"},
      {"no certificate", check(made, "no DER"), 4, "PIdentifyDataUtil::parseEncryptedVID-cert(4),"},
      {"another private key", open(made, cert, Fixture("stranger.pk8.der")), 2,
       "PIdentifyDataUtil::parseEncryptedVID-privateKey(2),PPrivateKey::decrypt-"},
      {"a plaintext that is no EncryptContent", open(notContent, cert, key), 3,
       "PIdentifyDataUtil::parseEncryptedVID-this(3),PIdentifyDataUtil::parseEncryptContent-encryptContent(1),"},
      {"make: EC recipient", make(Fixture("ec.der"), r, ALGID_SHA1), 16,
       "PIdentifyDataUtil::makeEncryptedVID-publicKey(16),PPublicKey::encrypt-"},
      {"make: R of 19 octets", make(cert, r.substr(2), ALGID_SHA1), 10,
       "PIdentifyDataUtil::makeEncryptedVID-this(10),PIdentifyDataUtil::makeVID-vid(3),"},
      {"make: unknown hash", make(cert, r, 9999), 1, "PIdentifyDataUtil::makeEncryptedVID-algUtil(1),"},
      {"make: no certificate", make("no DER", r, ALGID_SHA1), 4, "PIdentifyDataUtil::makeEncryptedVID-cert(4),"},
  };
  ExpectRefusals(rows, {idn, r});
}

// The EVID to the holder's certificate: header, modulus hash, serial,
// length and a ciphertext openssl opens to the WVID and R.
TEST(EncryptedWvid, MadeAsLaidOutAndOpenedByOpenssl) {
  const std::string idn = Value("idn1"), r = Value("r20");
  ASSERT_FALSE(idn.empty()) << "fixtures missing in " << Folder();
  const ByteString cert = Fixture("vid.der");
  PIdentifyDataUtil util;
  ByteString evid;
  ASSERT_EQ(util.makeWEncryptedVID(cert, FromHex(r), idn.c_str(), 0, evid), 0) << Trace(util);
  const std::string hex = Hex(evid);
  // The fixed header is version 0, hash 0, cipher 0 and identifier type fe. It is followed by the
  // 20-octet SHA-1 of the modulus, serial length 03, the serial and the cipher length 0080, which
  // is 128 octets.
  const std::string head = "000000fe" + CertView("modulus_sha1") + "03" + kSerial + "0080";
  // Nothing follows the 128 octets of ciphertext.
  ASSERT_EQ(hex.size(), head.size() + 256);
  EXPECT_EQ(hex.substr(0, head.size()), head);
  const std::string wvid = OracleWvid(idn, r);
  // The plaintext is the WVID followed directly by R, with no DER framing.
  EXPECT_EQ(OpensslCipher(true, hex.substr(head.size())), wvid + r);

  ByteString readWvid, readR;
  // Deciphering needs the private key, while the certificate supplies the key hash and serial to
  // compare.
  ASSERT_EQ(util.parseWEncryptedVID(evid, cert, Fixture("holder.pk8.der"), readWvid, readR), 0) << Trace(util);
  EXPECT_EQ(Hex(readWvid), wvid);
  EXPECT_EQ(Hex(readR), r);
  EXPECT_EQ(util.verifyWVID(idn.c_str(), readR, readWvid), 0) << Trace(util);

  auto make = [](const ByteString& c, const std::string& random, int hash) {
    return On<PIdentifyDataUtil>([=](PIdentifyDataUtil& u, ByteString& out) {
      return u.makeWEncryptedVID(c, FromHex(random), "8001011234567", hash, out);
    });
  };
  // "serial of 256 octets" fails because the serial length field is one octet, holding at most
  // 255.
  const Refusal rows[] = {
      {"EC recipient", make(Fixture("ec.der"), r, 0), 4,
       "PIdentifyDataUtil::makeWEncryptedVID-bsEncAlg(4),Only RSA algorithm supported."},
      {"hash code 1", make(cert, r, 1), 1,
       "PIdentifyDataUtil::makeWEncryptedVID-nHashAlg(1),nHashAlg(1) is unknown hash algorithm."},
      {"R of 19 octets", make(cert, r.substr(2), 0), 11,
       "PIdentifyDataUtil::makeWEncryptedVID-this(11),PIdentifyDataUtil::makeWVID-bsRandomNum(2),"},
      {"no certificate", make("no DER", r, 0), 2, "PIdentifyDataUtil::makeWEncryptedVID-cert(2),"},
      {"serial of 256 octets", make(LongSerialCertificate(), r, 0), 9,
       "PIdentifyDataUtil::makeWEncryptedVID-pTBSCert(9),The serial number is longer than 255 octets."},
  };
  ExpectRefusals(rows, {idn, r});
}

// EVIDs laid out here around ciphertexts openssl made: every step's code,
// and the forms accepted besides ours.
TEST(EncryptedWvid, CraftedLayoutsOpenOrFailByStep) {
  const std::string idn = Value("idn1"), r = Value("r20");
  ASSERT_FALSE(idn.empty()) << "fixtures missing in " << Folder();
  const ByteString cert = Fixture("vid.der"), key = Fixture("holder.pk8.der");
  const std::string wvid = OracleWvid(idn, r);
  // One ciphertext of WVID and R serves every row that keeps the good tail.
  const std::string cipher = OpensslCipher(false, wvid + r);
  const std::string keyHash = CertView("modulus_sha1");
  const std::string tail = "03" + kSerial + "0080" + cipher;
  const std::string good = "000000fe" + keyHash + tail;
  // Writes the ciphertext length as two big-endian octets. For example, 256 hex characters become
  // "0080".
  auto sized = [](const std::string& c) {
    char length[5];
    std::snprintf(length, sizeof length, "%04x", static_cast<unsigned>(c.size() / 2));
    return std::string(length) + c;
  };
  // Identifier type 0 carries no key hash, so the serial follows the four header octets directly.
  auto withPlain = [&](const std::string& plainHex) {
    return "00000000" + std::string("03") + kSerial + sized(OpensslCipher(false, plainHex));
  };

  struct Opened {
    const char* what;
    std::string evid;
    std::string wvid, r;
  };
  // Type 0 skips the key hash, and type fe accepts the SHA-1 of either the modulus or the
  // SubjectPublicKeyInfo. The WVID's leading two-octet length decides where it ends and R begins,
  // so a length of 5 takes seven octets.
  const Opened opened[] = {
      {"ours as laid out here", good, wvid, r},
      {"identifier type 0", "00000000" + tail, wvid, r},
      {"the SubjectPublicKeyInfo's hash", "000000fe" + CertView("spki_sha1") + tail, wvid, r},
      {"a digest length of 5 splits there", withPlain("0005a1a2a3a4a5" + r), "0005a1a2a3a4a5", r},
  };
  for (const Opened& o : opened) {
    SCOPED_TRACE(o.what);
    PIdentifyDataUtil util;
    ByteString readWvid, readR;
    ASSERT_EQ(util.parseWEncryptedVID(FromHex(o.evid), cert, key, readWvid, readR), 0) << Trace(util);
    EXPECT_EQ(Hex(readWvid), o.wvid);
    EXPECT_EQ(Hex(readR), o.r);
  }

  auto parse = [](const std::string& evid, const ByteString& c, const ByteString& k) {
    return On<PIdentifyDataUtil>([=](PIdentifyDataUtil& u, ByteString& out) {
      ByteString readWvid;
      return u.parseWEncryptedVID(FromHex(evid), c, k, readWvid, out);
    });
  };
  // The codes rise with each step of the parse, from 1 to 26. The certificate is read (8) before
  // the text type is refused (9). Decryption with the wrong key (24) comes before the
  // trailing-octet check (25). A cipher length of 0081 claims 129 octets where 128 remain, giving
  // 23.
  const Refusal rows[] = {
      {"empty", parse("", cert, key), 1, "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(1),The EVID data is empty."},
      {"version 1", parse("01", cert, key), 2, "PIdentifyDataUtil::parseWEncryptedVID-ucVersion(2),Only support version 0 EVID."},
      {"no hash octet", parse("00", cert, key), 3, "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(3),The EVID format error."},
      {"hash 1", parse("0001", cert, key), 4, "PIdentifyDataUtil::parseWEncryptedVID-ucVersion(4),Only support SHA1 hash algorithm."},
      {"no cipher octet", parse("0000", cert, key), 5, "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(5),"},
      {"cipher 1", parse("000001", cert, key), 6,
       "PIdentifyDataUtil::parseWEncryptedVID-ucVersion(6),Only support RSA encryption algorithm."},
      {"no identifier type", parse("000000", cert, key), 7, "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(7),"},
      {"text type, no certificate", parse("00000001" + tail, "no DER", key), 8,
       "PIdentifyDataUtil::parseWEncryptedVID-cert(8),"},
      {"text type", parse("00000001" + tail, cert, key), 9,
       "PIdentifyDataUtil::parseWEncryptedVID-IdentifierType(9),The text(IdentifierType) preparing."},
      {"binary type", parse("00000002" + tail, cert, key), 10,
       "PIdentifyDataUtil::parseWEncryptedVID-IdentifierType(10),The binary(IdentifierType) preparing."},
      {"key hash of 19 octets", parse("000000fe" + keyHash.substr(2), cert, key), 11,
       "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(11),The EVID format error."},
      {"another key hash", parse("000000fe" + std::string(40, '0') + tail, cert, key), 16,
       "PIdentifyDataUtil::parseWEncryptedVID-bsKeyHash(16),Key hash value is different."},
      {"x509_name type", parse("000000ff" + tail, cert, key), 17,
       "PIdentifyDataUtil::parseWEncryptedVID-IdentifierType(17),The x509_name(IdentifierType) preparing."},
      {"type 7", parse("00000007" + tail, cert, key), 18,
       "PIdentifyDataUtil::parseWEncryptedVID-IdentifierType(18),Unknown identifier type."},
      {"no serial length", parse("00000000", cert, key), 19, "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(19),"},
      {"serial cut short", parse("0000000003" + kSerial.substr(0, 4), cert, key), 20,
       "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(20),"},
      {"another serial", parse("00000000030abcdf0080" + cipher, cert, key), 21,
       "PIdentifyDataUtil::parseWEncryptedVID-bsSerialNum(21),The serial number is different."},
      {"no cipher length", parse("0000000003" + kSerial + "00", cert, key), 22,
       "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(22),"},
      {"cipher cut short", parse("0000000003" + kSerial + "0081" + cipher, cert, key), 23,
       "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(23),"},
      {"an octet after the cipher, another key", parse(good + "00", cert, Fixture("stranger.pk8.der")), 24,
       "PIdentifyDataUtil::parseWEncryptedVID-priKey(24),PPrivateKey::decrypt-"},
      {"an octet after the cipher", parse(good + "00", cert, key), 25,
       "PIdentifyDataUtil::parseWEncryptedVID-bsEncryptedVID(25),encryptedVID data error."},
      {"a plaintext of one octet", parse(withPlain("00"), cert, key), 26,
       "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(26),The EncryptionContent format error."},
      {"a digest cut short", parse(withPlain(wvid.substr(0, 42)), cert, key), 26,
       "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(26),"},
  };
  ExpectRefusals(rows, {idn, r});

  // R short or long: the WVID is out already (and R too when it is long).
  struct Late {
    const char* what;
    std::string plain;
    int code;
    const char* trace;
    std::string r;
  };
  // With a short R the WVID is already written but R is not. With an octet after R, both are
  // written before the refusal.
  const Late late[] = {
      {"R of 19 octets", wvid + r.substr(2), 27,
       "PIdentifyDataUtil::parseWEncryptedVID-nRemainLen(27),The EncryptionContent format error.",
       Hex(ByteString("untouched"))},
      {"an octet after R", wvid + r + "00", 28,
       "PIdentifyDataUtil::parseWEncryptedVID-bsEncryptedVID(28),EncryptionContent data error.", r},
  };
  for (const Late& l : late) {
    SCOPED_TRACE(l.what);
    PIdentifyDataUtil util;
    ByteString readWvid("untouched"), readR("untouched");
    EXPECT_EQ(util.parseWEncryptedVID(FromHex(withPlain(l.plain)), cert, key, readWvid, readR), l.code);
    EXPECT_EQ(Trace(util), l.trace);
    // Both late refusals come after the WVID has been copied out.
    EXPECT_EQ(Hex(readWvid), wvid);
    EXPECT_EQ(Hex(readR), l.r);
  }
}

}  // namespace
