// WQSign and WQKey: signatures and key pairs through the public AlgIDs,
// one-shot and staged, RSA checked against the openssl command line, and
// the codes and traces of their failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RSATestSupport.h"
#include "WQAlgID.h"
#include "WQKey.h"
#include "WQSign.h"
#include "WQTestSupport.h"

namespace {

using primitives_tests::ToHex;
using wq_tests::B;
using wq_tests::BS;
using wq_tests::Bytes;
using wq_tests::Str;
using wq_tests::Trace;

// openssl, with the same RSA key, both ways: the blobs read as PKCS#1 keys,
// its PKCS#1 v1.5 signature of `data` is each of `ours` byte for byte and
// holds for us one-shot and staged, and each of `ours` holds for it.
void AgreeWithOpenssl(const std::string& dir, const char* digest, int algId, const ByteString& priv,
                      const ByteString& pub, const ByteString& data, const std::vector<ByteString>& ours) {
  // The lambda writes each blob into the scratch directory, so the shell commands, which first cd
  // there, can name the files without a path.
  const auto write = [&](const char* name, const Bytes& b) {
    testing_support::WriteFile(dir + "/" + name, b.data(), b.size());
  };
  write("priv.der", B(priv));
  write("pub.der", B(pub));
  write("msg.bin", B(data));
  // Every command starts with a cd into the quoted directory, so the relative names priv.der,
  // pub.pem, msg.bin and sig.bin all resolve inside it.
  const std::string openssl = "cd " + testing_support::ShellQuote(dir) + " && openssl ";
  // -check makes openssl test the private key's consistency and -noout prints no key; the two PEM
  // conversions after it produce the key files that dgst reads.
  testing_support::Shell(openssl + "rsa -inform DER -in priv.der -check -noout");
  testing_support::Shell(openssl + "rsa -inform DER -in priv.der -out priv.pem");
  // -RSAPublicKey_in reads our public blob as a bare PKCS#1 RSAPublicKey, and -pubout writes it
  // out again as the PEM key that dgst -verify takes.
  testing_support::Shell(openssl + "rsa -RSAPublicKey_in -inform DER -in pub.der -pubout -out pub.pem");

  // The digest flag is built from the case's name, for example "-sha256 -sign priv.pem msg.bin";
  // the assertion stops the check if openssl gave nothing back.
  const Bytes theirs = rsa_tests::OpensslToFile(dir, "dgst", std::string("-") + digest + " -sign priv.pem msg.bin");
  ASSERT_FALSE(theirs.empty());
  // PKCS#1 v1.5 signing is deterministic, so the same key, digest and data must give identical
  // bytes; comparing hex makes any mismatch readable in the failure.
  for (const ByteString& sig : ours) EXPECT_EQ(ToHex(B(sig)), ToHex(theirs));
  WQSign sign;
  // openssl's signature goes through both of our verification paths: the one-shot VerifyData, and
  // Init/Update/Final with the whole data in a single Update.
  EXPECT_EQ(sign.VerifyData(algId, pub, data, BS(theirs)), 0) << Str(sign.getErrorMessage());
  ASSERT_EQ(sign.VerifyData_Init(algId, pub), 0);
  ASSERT_EQ(sign.VerifyData_Update(data), 0);
  EXPECT_EQ(sign.VerifyData_Final(BS(theirs)), 0) << Str(sign.getErrorMessage());

  // Each of our signatures is written into sig.bin in turn, and the Shell result must be exactly
  // openssl's "Verified OK".
  for (const ByteString& sig : ours) {
    write("sig.bin", B(sig));
    EXPECT_EQ(testing_support::Shell(openssl + "dgst -" + digest + " -verify pub.pem -signature sig.bin msg.bin"),
              "Verified OK");
  }
}

// For every signing AlgID, a fresh key pair signs the data both one-shot and staged, and each
// signature must verify by either path. A one-character change must fail with 13, and the RSA
// cases then go on to openssl.
TEST(WQSign, OneShotAndStagedAgree) {
  struct Case {
    int algId;
    // Null for the ECDSA and KCDSA cases, which are not sent to openssl; otherwise the dgst digest
    // name that matches the AlgID's hash.
    const char* opensslDigest;  // RSA PKCS#1 v1.5, which openssl checks
  };
  const Case cases[] = {
      {ALGID_ECDSA_SHA1_SECT163K1, nullptr}, {ALGID_ECDSA_SHA1_C2PNB163V1, nullptr},
      {ALGID_ECDSA_SHA1_SECP160R1, nullptr}, {ALGID_KCDSA1024_SHA1, nullptr},
      {ALGID_KCDSA1024_HAS160, nullptr},     {ALGID_RSA512_MD5, "md5"},
      {ALGID_RSA1024_MD5, "md5"},            {ALGID_RSA2048_MD5, "md5"},
      {ALGID_RSA512_SHA1, "sha1"},           {ALGID_RSA1024_SHA1, "sha1"},
      {ALGID_RSA2048_SHA1, "sha1"},          {ALGID_RSA1024_SHA256, "sha256"},
      {ALGID_RSA2048_SHA256, "sha256"},
  };
  // One scratch directory serves every RSA case; each AgreeWithOpenssl call overwrites the same
  // file names.
  const std::string dir = testing_support::ScratchDir("wqsign_agree");
  const ByteString data("a document to sign, in two parts");
  for (const Case& c : cases) {
    const int algId = c.algId;
    // SCOPED_TRACE adds the AlgID to every failure reported from this iteration.
    SCOPED_TRACE(algId);
    WQSign sign;
    ByteString priv, pub;
    // The last argument is null here; the failure test passes an empty ByteString in that place
    // and gets code 9.
    ASSERT_EQ(sign.GenerateKeyPair(algId, priv, pub, nullptr), 0) << Str(sign.getErrorMessage());
    ByteString sig;
    ASSERT_EQ(sign.SignData(algId, priv, data, sig), 0);
    EXPECT_EQ(sign.VerifyData(algId, pub, data, sig), 0);

    // Staged, the data in two pieces; the one-shot check accepts it.
    ByteString staged;
    ASSERT_EQ(sign.SignData_Init(algId, priv), 0);
    // The two pieces joined are exactly `data`, so the staged signature covers the same message as
    // the one-shot one.
    ASSERT_EQ(sign.SignData_Update(ByteString("a document to sign, ")), 0);
    ASSERT_EQ(sign.SignData_Update(ByteString("in two parts")), 0);
    ASSERT_EQ(sign.SignData_Final(staged), 0);
    // A second Final with no Init in between returns 1, which shows that a successful Final
    // releases the staged record.
    EXPECT_EQ(sign.SignData_Final(staged), 1) << "the record is gone after a Final";
    EXPECT_EQ(sign.VerifyData(algId, pub, data, staged), 0);
    ASSERT_EQ(sign.VerifyData_Init(algId, pub), 0);
    ASSERT_EQ(sign.VerifyData_Update(data), 0);
    // Staged verification of the one-shot signature, the reverse of the one-shot check of the
    // staged signature just above.
    EXPECT_EQ(sign.VerifyData_Final(sig), 0);

    // Only the last character differs (s to S), so the refusal comes from the signature check and
    // not from the input's length.
    ByteString other("a document to sign, in two partS");
    // Trace strips the .cpp line numbers, so the trace can be compared as literal text; it ties
    // code 13 to ECSP_VerifyData failing at its Final stage.
    EXPECT_EQ(sign.VerifyData(algId, pub, other, sig), 13);
    EXPECT_EQ(Trace(sign), "[WQSign.cpp]WQSign::VerifyData-ECSP_VerifyData(13),Final stage; Verification of "
                           "signature or MAC failed.(3116)");

    // Both the one-shot and the staged signature go to openssl, so each must match openssl's
    // bytes.
    if (c.opensslDigest != nullptr) AgreeWithOpenssl(dir, c.opensslDigest, algId, priv, pub, data, {sig, staged});
  }
}

// Each failure is checked for its return code and its exact trace text, and the outputs passed in
// are checked to keep their old contents.
TEST(WQSign, FailuresAndTheirTraces) {
  WQSign sign;
  ByteString out("kept");
  ByteString key("not a key at all, but long enough to pass the least length of any of the families");
  // 9999 is not a known AlgID, so SignData returns 1 before any ECSP call.
  EXPECT_EQ(sign.SignData(9999, key, key, out), 1);
  EXPECT_EQ(Trace(sign), "[WQSign.cpp]WQSign::SignData-The AlgID(9999) is not supported.(1)");
  struct Case {
    const char* what;
    int algId;
  } noSignature[] = {{"512-bit KCDSA", ALGID_KCDSA512_SHA1}, {"ECDH", ALGID_ECDH_SECP160R1}, {"SHA-1", ALGID_SHA1}};
  // These AlgIDs are known but cannot sign, so they pass the AlgID lookup and ECSP refuses them at
  // Init with 14.
  for (const Case& c : noSignature) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sign.SignData(c.algId, key, key, out), 14);
    EXPECT_EQ(Trace(sign), "[WQSign.cpp]WQSign::SignData-ECSP_SignData(14),Init stage; Invalid algorithm "
                           "identifier.(1105)");
  }
  // A one-byte public key is refused at the Init stage as an invalid key value, and VerifyData
  // returns 13.
  EXPECT_EQ(sign.VerifyData(ALGID_ECDSA_SHA1_SECP160R1, ByteString("03"), key, key), 13);
  EXPECT_EQ(Trace(sign), "[WQSign.cpp]WQSign::VerifyData-ECSP_VerifyData(13),Init stage; Invalid key value.(1107)");

  ByteString priv("kept"), pub("kept");
  // With a null fourth argument, an ALGID_KCDSA pair fails in ECSP_GenerateKeyPair with an ASN.1
  // parsing error; an empty ByteString there fails the same way.
  EXPECT_EQ(sign.GenerateKeyPair(ALGID_KCDSA, priv, pub, nullptr), 9);
  EXPECT_EQ(Trace(sign),
            "[WQSign.cpp]WQSign::GenerateKeyPair-ECSP_GenerateKeyPair(9), ASN.1 parsing error.(113)");
  ByteString empty;
  EXPECT_EQ(sign.GenerateKeyPair(ALGID_KCDSA, priv, pub, &empty), 9);
  // None of the failed calls above wrote to priv, pub or out, so all three still read "kept".
  EXPECT_EQ(Str(priv), "kept");
  EXPECT_EQ(Str(pub), "kept");
  EXPECT_EQ(Str(out), "kept");

  // Without a record, and after an Init that failed, Update and Final ask
  // for the Init first.
  EXPECT_EQ(sign.SignData_Update(key), 1);
  EXPECT_EQ(Trace(sign), "[WQSign.cpp]WQSign::SignData_Update-m_pECSPCtx(1),At first, You must init(SignData_Init).");
  // 512-bit KCDSA fails in SignData_Init with 4. The Update and Final after it return 1, as they
  // do when no Init has run, so a failed Init leaves no record.
  EXPECT_EQ(sign.SignData_Init(ALGID_KCDSA512_SHA1, key), 4);
  EXPECT_EQ(Trace(sign), "[WQSign.cpp]WQSign::SignData_Init-ECSP_SignDataInit(4), Incompletely terminated.(1)");
  EXPECT_EQ(sign.SignData_Update(key), 1);
  EXPECT_EQ(sign.SignData_Final(out), 1);
  // AlgID 7 is refused by VerifyData_Init with 2, and the Update and Final after it again ask for
  // an Init.
  EXPECT_EQ(sign.VerifyData_Init(7, key), 2);
  EXPECT_EQ(Trace(sign), "[WQSign.cpp]WQSign::VerifyData_Init-The AlgID(7) is not supported.(2)");
  EXPECT_EQ(sign.VerifyData_Update(key), 1);
  EXPECT_EQ(Trace(sign),
            "[WQSign.cpp]WQSign::VerifyData_Update-m_pECSPCtx(1),At first, You must init(VerifyData_Init).");
  EXPECT_EQ(sign.VerifyData_Final(key), 1);

  // A Final that fails keeps the record (its digest is spent: a new Init
  // starts over).
  WQSign pair;
  ByteString p2, q2, sig;
  ASSERT_EQ(pair.GenerateKeyPair(ALGID_ECDSA_SHA1_SECP160R1, p2, q2, nullptr), 0);
  ASSERT_EQ(pair.SignData(ALGID_ECDSA_SHA1_SECP160R1, p2, key, sig), 0);
  ASSERT_EQ(pair.VerifyData_Init(ALGID_ECDSA_SHA1_SECP160R1, q2), 0);
  ASSERT_EQ(pair.VerifyData_Update(key), 0);
  // A single byte is refused as a signature, and Final returns 2.
  EXPECT_EQ(pair.VerifyData_Final(ByteString("30")), 2);
  EXPECT_EQ(Trace(pair), "[WQSign.cpp]WQSign::VerifyData_Final-ECSP_VerifyDataFinal(2), Incompletely terminated.(1)");
  // The same Final with the good signature still returns 2, not 1 and not 0: the record is still
  // held, but its digest was spent by the failed Final.
  EXPECT_EQ(pair.VerifyData_Final(sig), 2) << "held, not released";
  // A new Init and Update rebuild the digest, and then the good signature verifies.
  ASSERT_EQ(pair.VerifyData_Init(ALGID_ECDSA_SHA1_SECP160R1, q2), 0);
  ASSERT_EQ(pair.VerifyData_Update(key), 0);
  EXPECT_EQ(pair.VerifyData_Final(sig), 0);
}

// On each ECDH curve, two pairs are generated, and each private key combined with the other side's
// public key must give the same secret of the expected length.
TEST(WQKey, EcdhPairsAgreeOnEachCurve) {
  struct Case {
    int algId;
    // The expected length, in bytes, of the shared secret on that curve.
    int secret;
  } cases[] = {{ALGID_ECDH_SECT163K1, 21}, {ALGID_ECDH_C2PNB163V1, 21}, {ALGID_ECDH_SECP160R1, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.algId);
    WQKey key;
    ByteString privA, pubA, privB, pubB, ab, ba;
    ASSERT_EQ(key.GenerateKeyPair(c.algId, privA, pubA), 0);
    ASSERT_EQ(key.GenerateKeyPair(c.algId, privB, pubB), 0);
    ASSERT_EQ(key.GenerateSharedKey(c.algId, privA, pubB, ab), 0);
    ASSERT_EQ(key.GenerateSharedKey(c.algId, privB, pubA, ba), 0);
    EXPECT_EQ(ab.getLength(), c.secret);
    EXPECT_EQ(B(ab), B(ba));
    EXPECT_NE(B(ab), B(ByteString(std::string(size_t(c.secret), '\0').c_str(), c.secret)));
  }
}

// WQKey's failures, with their codes and traces, and the check that failed calls leave their
// outputs unchanged.
TEST(WQKey, FailuresAndTheirTraces) {
  WQKey key;
  ByteString priv("kept"), pub;
  EXPECT_EQ(key.GenerateKeyPair(9999, priv, pub), 1);
  EXPECT_EQ(Trace(key), "[WQKey.cpp]WQKey::GenerateKeyPair-The AlgID(9999) is not supported.(1)");
  // A public argument sets the room for the public blob.
  pub = ByteString("ab");
  // Two bytes of room are too few for the public blob, so ECSP reports that the output buffer is
  // not enough, code 3.
  EXPECT_EQ(key.GenerateKeyPair(ALGID_ECDH_SECP160R1, priv, pub), 3);
  EXPECT_EQ(Trace(key),
            "[WQKey.cpp]WQKey::GenerateKeyPair-ECSP_GenerateKeyPair(3), Output buffer is not enough.(103)");
  // 4097 bytes is more room than the buffer has, so this also fails with 3, and priv still reads
  // "kept".
  primitives_tests::Bytes big(4097, 1);
  pub = BS(big);
  EXPECT_EQ(key.GenerateKeyPair(ALGID_ECDH_SECP160R1, priv, pub), 3) << "more room than the buffer has";
  EXPECT_EQ(Str(priv), "kept");
  // 44 bytes is exactly the room the public blob needs on this curve, so generation succeeds and
  // pub comes back 44 bytes long.
  big.resize(44);
  pub = BS(big);
  ASSERT_EQ(key.GenerateKeyPair(ALGID_ECDH_SECP160R1, priv, pub), 0) << "exactly the room it needs";
  EXPECT_EQ(pub.getLength(), 44);

  ByteString secret("kept");
  // Both an ECDSA AlgID and a hash AlgID are refused by GenerateSharedKey as invalid algorithm
  // identifiers, code 3.
  for (int algId : {ALGID_ECDSA_SHA1_SECP160R1, ALGID_SHA1}) {
    SCOPED_TRACE(algId);
    EXPECT_EQ(key.GenerateSharedKey(algId, priv, pub, secret), 3);
    EXPECT_EQ(Trace(key),
              "[WQKey.cpp]WQKey::GenerateSharedKey-ECSP_GenerateSharedKey(3), Invalid algorithm identifier.(105)");
  }
  // A two-byte public key fails ASN.1 parsing and also returns 3, so only the trace tells the two
  // causes apart; secret stays "kept".
  EXPECT_EQ(key.GenerateSharedKey(ALGID_ECDH_SECP160R1, priv, ByteString("0302"), secret), 3);
  EXPECT_EQ(Trace(key), "[WQKey.cpp]WQKey::GenerateSharedKey-ECSP_GenerateSharedKey(3), ASN.1 parsing error.(113)");
  EXPECT_EQ(Str(secret), "kept");
}

}  // namespace
