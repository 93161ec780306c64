// RSA in both directions against openssl pkeyutl, the issuer check on
// openssl-made chains, WTLS signatures, key extraction from certificates
// and EC point coordinates.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KeyOpsTestSupport.h"
#include "PPrivateKey.h"
#include "PPublicKey.h"
#include "WQAlgID.h"
#include "WQHash.h"

namespace {

using namespace keyops_tests;

// Short enough for OAEP under a 512-bit key.
const ByteString kData("a content key 16");

// Error chain of the object as one string, checked for Method-field(code) entries.
std::string Trace(PObject& o) { return rectest::chain(o.getErrorMessage()); }

// Encryption to the public key and decryption with the private key, each
// side once ours and once openssl's; OAEP only from 1024 bits.
TEST(PPublicKeyEncryption, RsaCrossEncryptsWithOpenssl) {
  struct Row {
    int bits, oaep;
    int publicCode, privateCode;
  };
  // OAEP under a 512-bit key is refused with 5 on both sides; every other pairing works.
  const Row rows[] = {{512, 0, 0, 0},  {512, 1, 5, 5},  {1024, 0, 0, 0},
                      {1024, 1, 0, 0}, {2048, 0, 0, 0}, {2048, 1, 0, 0}};
  const std::string plain = Write("plain", kData);
  for (const Row& row : rows) {
    SCOPED_TRACE("RSA " + std::to_string(row.bits) + " oaep " + std::to_string(row.oaep));
    const Key& key = Rsa(row.bits);
    // openssl's padding matching the oaep flag: PKCS#1 v1.5, or OAEP with SHA-1.
    const std::string padding =
        row.oaep ? " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1" : " -pkeyopt rsa_padding_mode:pkcs1";
    PPublicKey pub;
    ByteString cipher;
    ASSERT_EQ(pub.encrypt(key.spki, kData, cipher, row.oaep), row.publicCode) << Trace(pub);
    if (row.publicCode == 0) {
      const std::string in = Write("ours.enc", cipher);
      // openssl opens our cipher with the private key and must get kData back.
      Openssl("pkeyutl -decrypt -inkey " + key.pem() + padding + " -in " + in + " -out " + Dir() + "/opened");
      EXPECT_EQ(Read("opened"), kData);
    } else {
      EXPECT_EQ(Trace(pub), "PPublicKey::encrypt-this(5),The RSA OAEP supported only 1024, 2048bit");
    }
    // openssl encrypts even on the refused row, so the private side's refusal is tested on a real
    // cipher.
    Openssl("pkeyutl -encrypt -pubin -inkey " + key.pubPem() + padding + " -in " + plain + " -out " + Dir() +
            "/theirs.enc");
    PPrivateKey priv;
    ByteString opened;
    EXPECT_EQ(priv.decrypt(key.pki, Read("theirs.enc"), opened, row.oaep), row.privateCode) << Trace(priv);
    if (row.privateCode == 0) {
      EXPECT_EQ(opened, kData);
    }
    // The wrong padding does not open it.
    if (row.bits > 512) {
      EXPECT_EQ(priv.decrypt(key.pki, Read("theirs.enc"), opened, 1 - row.oaep), POBJECT_RSA_DECRYPT);
      EXPECT_EQ(Trace(priv).find("PPrivateKey::decrypt-encrypt(4107),"), 0u) << Trace(priv);
    }
  }
}

// The private-key operation and the public one: ours recovers under
// openssl's -verifyrecover, openssl's raw PKCS#1 signature opens under ours.
TEST(PPublicKeyEncryption, PrivateOperationRoundTripsThroughOpenssl) {
  for (int bits : {512, 1024, 2048}) {
    SCOPED_TRACE(bits);
    const Key& key = Rsa(bits);
    PPrivateKey priv;
    ByteString block;
    // openssl's -verifyrecover must give back kData, so the block carries PKCS#1 signature padding
    // around the raw data.
    ASSERT_EQ(priv.encrypt(key.pki, kData, block), 0) << Trace(priv);
    Openssl("pkeyutl -verifyrecover -pubin -inkey " + key.pubPem() + " -in " + Write("block", block) + " -out " + Dir() +
            "/recovered");
    EXPECT_EQ(Read("recovered"), kData);
    // With no digest option, pkeyutl -sign pads kData itself, which public decrypt must recover.
    Openssl("pkeyutl -sign -inkey " + key.pem() + " -in " + Write("plain", kData) + " -out " + Dir() + "/theirs.blk");
    PPublicKey pub;
    ByteString out;
    EXPECT_EQ(pub.decrypt(key.spki, Read("theirs.blk"), out), 0) << Trace(pub);
    EXPECT_EQ(out, kData);
  }
  struct Row {
    const char* name;
    int code;
    const char* trace;
    // Each lambda builds its own object, runs one call, and copies the trace out through t before
    // the object goes away.
    std::function<int(ByteString&, std::string&)> run;
  };
  // A KCDSA key stops with 4 while its algorithm is read, but an EC key reaches decryption and
  // fails there with POBJECT_RSA_DECRYPT.
  const Row rows[] = {
      {"private encrypt with an EC key", 2,
       "PPrivateKey::encrypt-pAlgorithmId(2),The privateKey encryption only supported for RSA key.",
       [](ByteString& out, std::string& t) { PPrivateKey k; int c = k.encrypt(Ec("secp160r1").pki, kData, out); t = Trace(k); return c; }},
      {"private encrypt with no key", POBJECT_BAD_PRIVATE_KEY_INFO, "PPrivateKey::encrypt-privateKeyInfo(4108),",
       [](ByteString& out, std::string& t) { PPrivateKey k; int c = k.encrypt(kData, kData, out); t = Trace(k); return c; }},
      {"private decrypt of nothing", 1, "PPrivateKey::decrypt-bsData(1),Data length error",
       [](ByteString& out, std::string& t) { PPrivateKey k; int c = k.decrypt(Rsa(512).pki, ByteString(), out, 0); t = Trace(k); return c; }},
      {"private decrypt with a KCDSA key", 4, "PPrivateKey::decrypt-this(4),PPrivateKey::GetPrivateKeyAlgorithm-nHashAlg(9),",
       [](ByteString& out, std::string& t) { PPrivateKey k; int c = k.decrypt(Kcdsa().pki, kData, out, 0); t = Trace(k); return c; }},
      {"private decrypt with an EC key", POBJECT_RSA_DECRYPT, "PPrivateKey::decrypt-encrypt(4107),",
       [](ByteString& out, std::string& t) { PPrivateKey k; int c = k.decrypt(Ec("secp160r1").pki, kData, out, 0); t = Trace(k); return c; }},
      {"public encrypt of nothing", 1, "PPublicKey::encrypt-bsData(1),data length error",
       [](ByteString& out, std::string& t) { PPublicKey k; int c = k.encrypt(Rsa(512).spki, ByteString(), out, 0); t = Trace(k); return c; }},
      {"public encrypt with a KCDSA key", 5, "PPublicKey::encrypt-encrypt.EncryptData(5),",
       [](ByteString& out, std::string& t) { PPublicKey k; int c = k.encrypt(Kcdsa().spki, kData, out, 0); t = Trace(k); return c; }},
      {"public decrypt of nothing", 1, "PPublicKey::decrypt-bsData(1),Data length error.",
       [](ByteString& out, std::string& t) { PPublicKey k; int c = k.decrypt(Rsa(512).spki, ByteString(), out); t = Trace(k); return c; }},
      {"public decrypt with no key info", 2, "PPublicKey::decrypt-subjectPublicKeyInfo(2),",
       [](ByteString& out, std::string& t) { PPublicKey k; int c = k.decrypt(kData, kData, out); t = Trace(k); return c; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ByteString out("untouched");
    std::string trace;
    EXPECT_EQ(row.run(out, trace), row.code);
    // The trace must begin with the expected text.
    EXPECT_EQ(trace.find(row.trace), 0u) << trace;
  }
}

// A CA and a leaf certificate made by openssl, in DER.
struct Chain {
  // caSpki is the CA key's own info, for the issuer check without a certificate.
  ByteString ca, leaf, caSpki;
};

// Files are named after name inside Dir(), so each call needs its own name or it overwrites an
// earlier chain.
Chain MakeChain(const Key& caKey, const Key& leafKey, const std::string& digest, const std::string& name) {
  const std::string d = Dir() + "/" + name;
  Openssl("req -x509 -new -" + digest + " -key " + caKey.pem() + " -subj /CN=ca-" + name + " -days 30 -outform DER -out " +
          d + "-ca.der");
  // Converted to PEM for the x509 -CA option below, which reads it without an -inform.
  Openssl("x509 -inform DER -in " + d + "-ca.der -out " + d + "-ca.pem");
  Openssl("req -new -key " + leafKey.pem() + " -subj /CN=leaf-" + name + " -out " + d + "-leaf.csr");
  Openssl("x509 -req -" + digest + " -in " + d + "-leaf.csr -CA " + d + "-ca.pem -CAkey " + caKey.pem() +
          " -set_serial 7 -days 30 -outform DER -out " + d + "-leaf.der");
  // Read takes names inside Dir(), the files written above.
  return Chain{Read(name + "-ca.der"), Read(name + "-leaf.der"), caKey.spki};
}

TEST(PPublicKeyCertificates, IsIssuerCertChecksOpensslChains) {
  struct Row {
    const char* name;
    // Keys are fetched through functions returning references, only when a row runs.
    std::function<const Key&()> ca, leaf;
    const char* digest;
  };
  const Row rows[] = {
      {"rsa-sha256", []() -> const Key& { return Rsa(1024); }, []() -> const Key& { return Ec("secp160r1"); }, "sha256"},
      {"rsa-md5", []() -> const Key& { return Rsa(2048); }, []() -> const Key& { return Rsa(512); }, "md5"},
      {"ec-sha1", []() -> const Key& { return Ec("sect163k1"); }, []() -> const Key& { return Rsa(1024); }, "sha1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Chain chain = MakeChain(row.ca(), row.leaf(), row.digest, row.name);
    PPublicKey pub;
    // The last argument 1 says the first is a key info; 0 says it is a certificate.
    EXPECT_EQ(pub.isIssuerCert(chain.caSpki, chain.leaf, 1), 0) << Trace(pub);
    EXPECT_EQ(pub.isIssuerCert(chain.ca, chain.leaf, 0), 0) << Trace(pub);
    EXPECT_EQ(pub.isIssuerCert(chain.ca, chain.ca, 0), 0) << "self-signed";
    // The leaf's own key did not sign the leaf, so isIssuerCert returns 7 with the verifySignature
    // entry next in the trace.
    EXPECT_EQ(pub.isIssuerCert(row.leaf().spki, chain.leaf, 1), 7);
    EXPECT_EQ(Trace(pub).find("PPublicKey::isIssuerCert-this(7),PPublicKey::verifySignature-"), 0u) << Trace(pub);
    // A leaf used as issuer of itself gives 8.
    EXPECT_EQ(pub.isIssuerCert(chain.leaf, chain.leaf, 0), 8);
    // The key the certificate carries, as openssl gives it.
    ByteString spki;
    ASSERT_EQ(pub.getPublicKeyInfoFromCert(chain.leaf, spki), 0);
    EXPECT_EQ(Hex(spki), Hex(row.leaf().spki));
  }
  // A 1024-bit RSA CA makes the leaf's signature 128 octets, which the offsets below rely on.
  const Chain chain = MakeChain(Rsa(1024), Rsa(512), "sha1", "shapes");
  // The leaf with a fourth component, and with a signature that is no BIT STRING.
  const std::string leaf = Hex(chain.leaf);
  // Strips the outer SEQUENCE header: 4 octets (8 hex digits) with length form 82, otherwise 3
  // octets (6 digits).
  const std::string content = leaf.substr(leaf.substr(2, 2) == "82" ? 8 : 6);
  // Re-wraps the three components with a NULL appended as a fourth.
  const ByteString four = FromHex(rectest::seq(content + "0500"));
  // The signature BIT STRING ends the content: a 4-octet header and 128 octets, so it starts 2 *
  // 132 = 264 hex digits from the end.
  const size_t bits = content.size() - 2 * (4 + 128);  // the CA's 1024-bit signature
  ASSERT_EQ(content.substr(bits, 8), "03818100");
  // Swaps tag 03 for 04 and keeps length and contents, so the signature becomes an OCTET STRING.
  const ByteString octets = FromHex(rectest::seq(content.substr(0, bits) + "04" + content.substr(bits + 2)));
  struct Case {
    const char* name;
    ByteString cert;
    int code;
    const char* trace;
  };
  const Case cases[] = {
      {"four components", four, 2, "PPublicKey::isIssuerCert-cert(2),The TBVCert is wrong certifcate."},
      {"signature in an OCTET STRING", octets, 5, "PPublicKey::isIssuerCert-cert(5),The TBVCert is wrong certifcate."},
      {"no SEQUENCE", kData, 1, "PPublicKey::isIssuerCert-cert(1),"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PPublicKey pub;
    EXPECT_EQ(pub.isIssuerCert(chain.caSpki, c.cert, 1), c.code);
    EXPECT_EQ(Trace(pub).find(c.trace), 0u) << Trace(pub);
  }
}

TEST(PPublicKeyCertificates, KeyExtractionAndTheWithCertMethods) {
  const Chain chain = MakeChain(Rsa(1024), Ec("c2pnb163v1"), "sha1", "extract");
  // The key as openssl reads it out of the certificate.
  const std::string pem = Dir() + "/extract-leaf.pem";
  // openssl pulls the leaf's key out as PEM, then re-encodes it as DER, the form
  // getPublicKeyInfoFromCert must equal.
  Openssl("x509 -inform DER -in " + Dir() + "/extract-leaf.der -pubkey -noout -out " + pem);
  Openssl("pkey -pubin -in " + pem + " -outform DER -out " + Dir() + "/extract-spki.der");
  PPublicKey pub;
  ByteString spki;
  ASSERT_EQ(pub.getPublicKeyInfoFromCert(chain.leaf, spki), 0);
  EXPECT_EQ(Hex(spki), Hex(Read("extract-spki.der")));

  struct Row {
    const char* name;
    ByteString input;
    int code;
    const char* trace;
  };
  ByteString wtls = FromHex("0102030405");
  // The first octet picks the kind: 01 goes to the WTLS parser, 30 to X.509, and 02 or an empty
  // input is unknown.
  const Row rows[] = {
      {"WTLS certificate", wtls, 3, "PPublicKey::getPublicKeyInfoFromCert-certUtil(3),WCertUtil::parseWTLSCertificate"},
      {"first octet 0x02", FromHex("020101"), 6, "PPublicKey::getPublicKeyInfoFromCert-unCertKind(6),Unknown certificate type."},
      {"empty", ByteString(), 6, "-unCertKind(6),"},
      {"broken X.509", FromHex("3003020101"), 1, "PPublicKey::getPublicKeyInfoFromCert-cert(1),"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ByteString out("untouched");
    EXPECT_EQ(pub.getPublicKeyInfoFromCert(row.input, out), row.code);
    EXPECT_NE(Trace(pub).find(row.trace), std::string::npos) << Trace(pub);
    // A failure leaves the output as it was.
    EXPECT_EQ(out, ByteString("untouched"));
  }
  // WithCert methods: the CA certificate's RSA key in both directions.
  const Key& ca = Rsa(1024);
  // The CA certificate carries Rsa(1024)'s key, so that key's private half pairs with each
  // WithCert call.
  ByteString cipher, opened, block, recovered;
  ASSERT_EQ(pub.encryptWithCert(chain.ca, kData, cipher, 1), 0) << Trace(pub);
  PPrivateKey priv;
  ASSERT_EQ(priv.decrypt(ca.pki, cipher, opened, 1), 0);
  EXPECT_EQ(opened, kData);
  ASSERT_EQ(priv.encrypt(ca.pki, kData, block), 0);
  ASSERT_EQ(pub.decryptWithCert(chain.ca, block, recovered), 0) << Trace(pub);
  EXPECT_EQ(recovered, kData);
  ByteString signature;
  ASSERT_EQ(priv.genSignature(ca.pki, ALGID_SHA1, kData, signature, nullptr, 0, 0), 0);
  EXPECT_EQ(pub.verifySignatureWithCert(chain.ca, kData, signature, 0, 0), 0);
  // PSS on a PKCS#1 signature fails: the WithCert method returns 2, and the trace holds the inner
  // 12.
  EXPECT_EQ(pub.verifySignatureWithCert(chain.ca, kData, signature, 0, 1), 2);
  EXPECT_EQ(Trace(pub).find("PPublicKey::verifySignatureWithCert-this(2),PPublicKey::verifySignature-sign.VerifyData(12),"),
            0u);
  // The WTLS bytes, an empty block and empty data each give 1.
  EXPECT_EQ(pub.encryptWithCert(wtls, kData, cipher, 0), 1);
  EXPECT_EQ(pub.decryptWithCert(chain.ca, ByteString(), recovered), 1);
  EXPECT_EQ(pub.verifyWTLSSignatureWithCert(chain.ca, ByteString(), signature, 0), 1);
  EXPECT_EQ(Trace(pub), "PPublicKey::verifyWTLSSignatureWithCert-bsData(1),Data length error.");
  // ECDH with the leaf's certificate.
  const Key& peer = Ec("c2pnb163v1");
  ByteString byCert, byInfo;
  // The leaf was made for Ec("c2pnb163v1"), so its certificate and peer.spki carry the same public
  // key. Both secrets use the key named peer_c2pnb163v1 and must match.
  ASSERT_EQ(priv.sharedKeyWithCert(OpensslKey("peer_c2pnb163v1", "-algorithm EC -pkeyopt ec_paramgen_curve:c2pnb163v1 "
                                                                 "-pkeyopt ec_param_enc:named_curve").pki,
                                   chain.leaf, byCert),
            0)
      << Trace(priv);
  ASSERT_EQ(priv.sharedKeyWithInfo(OpensslKey("peer_c2pnb163v1", "").pki, peer.spki, byInfo), 0);
  EXPECT_EQ(byCert, byInfo);
}

ByteString Sha1(const ByteString& data) {
  WQHash h;
  ByteString out;
  EXPECT_EQ(h.DigestData(ALGID_SHA1, data, out, 1), 0);
  return out;
}

// WTLS: RSA over the bare digest (openssl recovers exactly the digest),
// ECDSA as r and s of the curve's width, read back in both forms.
TEST(PPublicKeyWtls, SignaturesInTheWtlsForm) {
  for (int bits : {512, 1024}) {
    SCOPED_TRACE(bits);
    const Key& key = Rsa(bits);
    PPrivateKey priv;
    ByteString signature;
    ASSERT_EQ(priv.genWTLSSignature(key.pki, 0, kData, signature), 0) << Trace(priv);
    Openssl("pkeyutl -verifyrecover -pubin -inkey " + key.pubPem() + " -in " + Write("wtls", signature) + " -out " +
            Dir() + "/wtls-digest");
    // openssl recovers exactly the SHA-1 digest, with no DigestInfo around it.
    EXPECT_EQ(Hex(Read("wtls-digest")), Hex(Sha1(kData)));
    PPublicKey pub;
    EXPECT_EQ(pub.verifyWTLSSignature(key.spki, kData, signature, 0), 0) << Trace(pub);
    // With MD5 asked for, the recovered digest differs, giving 8.
    EXPECT_EQ(pub.verifyWTLSSignature(key.spki, kData, signature, ALGID_MD5), 8);
    EXPECT_EQ(Trace(pub), "PPublicKey::verifyWTLSSignature-encrypt(8),The hash value is different.");
    // A PKCS#1 signature (DigestInfo around the digest) is not the WTLS form.
    ASSERT_EQ(priv.genSignature(key.pki, ALGID_SHA1, kData, signature, nullptr, 0, 0), 0);
    EXPECT_EQ(pub.verifyWTLSSignature(key.spki, kData, signature, 0), 8);
  }
  struct Curve {
    const char* name;
    int width;
  };
  // width is the octet length of each half, e.g. 2 * 21 = 42 octets for the 163-bit curves.
  for (const Curve& c : {Curve{"sect163k1", 21}, Curve{"c2pnb163v1", 21}, Curve{"secp160r1", 20}}) {
    SCOPED_TRACE(c.name);
    const Key& key = Ec(c.name);
    PPrivateKey priv;
    PPublicKey pub;
    // Four rounds give several signatures, so one whose r or s has leading zero octets can turn
    // up.
    for (int round = 0; round < 4; ++round) {
      ByteString signature;
      ASSERT_EQ(priv.genWTLSSignature(key.pki, 0, kData, signature), 0) << Trace(priv);
      ASSERT_EQ(signature.getLength(), 2 * c.width);
      EXPECT_EQ(pub.verifyWTLSSignature(key.spki, kData, signature, 0), 0) << Trace(pub);
      // Rewrites the two fixed-width halves as the DER value; verifyWTLSSignature must take both
      // forms.
      const ByteString der = priv.makeECDSASignValue(signature.subString(0, c.width), signature.subString(c.width, c.width));
      ASSERT_EQ(priv.getError(), 0);
      EXPECT_EQ(pub.verifyWTLSSignature(key.spki, kData, der, 0), 0) << "the DER form of the same signature";
      Openssl("dgst -sha1 -verify " + key.pubPem() + " -signature " + Write("wtls.der", der) + " " + Write("data", kData));
      ByteString r, s;
      ASSERT_EQ(priv.parseECDSASignValue(der, r, s), 0);
      // Parsing drops leading zero octets, so each missing octet is put back as "00" before
      // comparing with the fixed-width half.
      EXPECT_EQ(std::string(2 * (c.width - r.getLength()), '0') + Hex(r), Hex(signature.subString(0, c.width)));
      // One octet short or long has no halves to read.
      for (int length : {2 * c.width - 1, 2 * c.width + 1}) {
        // Appending one octet, then cutting, gives both a length one short and one long.
        ByteString odd = signature + ByteString("\x01", 1);
        EXPECT_EQ(pub.verifyWTLSSignature(key.spki, kData, odd.subString(0, length), 0), 13);
        EXPECT_EQ(Trace(pub), "PPublicKey::verifyWTLSSignature-bsSignature(13),The signature length is wrong.");
      }
      ByteString changed = signature;
      unsigned char last = 0;
      changed.getAt(changed.getLength() - 1, last);
      // Flips the low bit of the last octet; the length is still right, so the failure is 14 and
      // not 13.
      changed.setAt(changed.getLength() - 1, static_cast<unsigned char>(last ^ 1));
      EXPECT_EQ(pub.verifyWTLSSignature(key.spki, kData, changed, 0), 14);
    }
  }
  PPublicKey pub;
  EXPECT_EQ(pub.verifyWTLSSignature(Rsa(512).spki, kData, ByteString(), 0), 1);
  EXPECT_EQ(Trace(pub), "PPublicKey::verifyWTLSSignature-bsSignature(1),Signature length error.");
  PPrivateKey priv;
  ByteString signature;
  EXPECT_EQ(priv.genWTLSSignature(Rsa(512).pki, 0, ByteString(), signature), 1);
  EXPECT_EQ(Trace(priv), "PPrivateKey::genWTLSSignature-bsData(1),The bsData is empty.");
}

TEST(PPublicKeyPoints, XCoordinateByPointForm) {
  struct Row {
    const char* point;
    int code;
    const char* x;
  };
  const std::string x20 = "0102030405060708090a0b0c0d0e0f1011121314";
  const std::string y20 = "a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4";
  // With 04, x is the first half of what follows, e.g. 01020304 gives 0102. With 02 or 03, all of
  // it is x. 05 and empty input are refused with 1.
  const Row rows[] = {
      {"", 1, ""},
      {"0401020304", 0, "0102"},
      {"02aabb", 0, "aabb"},
      {"03cc", 0, "cc"},
      {"05aabb", 1, ""},
  };
  PPublicKey pub;
  ByteString x;
  ASSERT_EQ(pub.GetECCPubXCoordinate(FromHex("04" + x20 + y20), x), 0);
  EXPECT_EQ(Hex(x), x20);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.point);
    ByteString out("untouched");
    EXPECT_EQ(pub.GetECCPubXCoordinate(FromHex(row.point), out), row.code);
    if (row.code == 0) {
      EXPECT_EQ(Hex(out), row.x);
    }
  }
  EXPECT_EQ(pub.GetECCPubXCoordinate(FromHex("05aabb"), x), 1);
  EXPECT_EQ(Trace(pub), "PPublicKey::GetECCPubXCoordinate-bsPublicKeyAlgorithm(1),ucFlag(5) is unknwon ECPublicKeyType.");
}

}  // namespace
