// The SignedData parser and verifier against messages that openssl signed
// (`openssl cms -sign` and `openssl smime -sign`, the fixture script) and
// that pyasn1 crafted around openssl's signatures (signed attributes
// missing messageDigest or contentType, counter-signatures one and two deep),
// with openssl's own verdict beside each where it has one.
#include "AsciiText.h"
#include "PSignedDataProcess.h"
#include "RecordTestUtil.h"
#include "WQAlgID.h"
#include "WQHash.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <string>
#include <vector>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::seq;
using rectest::text;

// Fixtures are read from the folder named by the SIGNED_DATA_FIXTURES test setting. The byte count
// is narrowed to int because ByteString takes an int length.
ByteString fixture(const std::string& name) {
  const std::string folder = testing_support::TestSetting("SIGNED_DATA_FIXTURES");
  const testing_support::Bytes b = testing_support::ReadFile(folder + "/" + name);
  return ByteString(b.data(), static_cast<int>(b.size()));
}

std::string line(const std::string& name) {
  std::string t = text(fixture(name));
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  return t;
}

// The serial read back from the SignerInfo is compared in upper case, so the case that hex()
// writes does not matter against the ".serial" fixture.
std::string upper(const std::string& s) { return ascii::UpperText(s); }

// This is what the caller hands the parser before parsing: nothing, the content itself, its
// SHA-256 or SHA-1 digest, or content with one byte changed.
enum class Supplied { kNothing, kContent, kSha256, kSha1, kOtherContent };

// This must run before parseSignedData, because the supplied content or digest is what a detached
// message is checked against.
void supply(PSignedDataProcess& p, Supplied what) {
  switch (what) {
    case Supplied::kNothing:
      break;
    case Supplied::kContent:
      p.setContent(fixture("content.bin"));
      break;
    case Supplied::kSha256:
      p.setContentHash(fixture("content.sha256"));
      break;
    case Supplied::kSha1:
      p.setContentHash(fixture("content.sha1"));
      break;
    // This is a copy of the real content with the octet at index 7 set to 'b'. Every row that uses
    // it expects a failure, either a digest mismatch (19) or a signature failure (4112).
    case Supplied::kOtherContent: {
      ByteString other = fixture("content.bin");
      other.setAt(7, 'b');
      p.setContent(other);
      break;
    }
  }
}

struct VerifyCase {
  const char* name;
  const char* file;
  Supplied supplied;
  std::vector<const char*> added;  // certificates the caller adds
  int code;
  const char* trace;  // part of the trace on failure
  std::vector<const char*> signers;  // each SignerInfo's certificate
  int signerCerts;                   // certificates marked as signers
  const char* verdict;               // openssl's, when it has one
};

TEST(SignedDataProcess, VerifiesWhatOpensslSigns) {
  // The rows show where a change to the content surfaces. With signed attributes it shows as a
  // messageDigest mismatch (19). Without them it shows as the signature itself failing (4112),
  // because the signature is then computed over the content directly.
  const std::vector<VerifyCase> cases = {
      {"v1.5 SHA-1 attached", "rsa_sha1_attached", Supplied::kNothing, {}, 0, "", {"rsa"}, 1, "ok"},
      {"v1.5 SHA-256 detached", "rsa_sha256_detached", Supplied::kContent, {}, 0, "", {"rsa"}, 1, "ok"},
      {"detached over its digest", "rsa_sha256_detached", Supplied::kSha256, {}, 0, "", {"rsa"}, 1, ""},
      {"detached without content", "rsa_sha256_detached", Supplied::kNothing, {}, 19,
       "processSignerInfos-Signed Attribute(19)", {"rsa"}, 1, ""},
      {"detached, content changed", "rsa_sha256_detached", Supplied::kOtherContent, {}, 19,
       "Content Hash value is not same.", {"rsa"}, 1, ""},
      {"no signed attributes", "rsa_noattr", Supplied::kNothing, {}, 0, "", {"rsa"}, 1, "ok"},
      {"no signed attributes, detached", "rsa_noattr_detached", Supplied::kContent, {}, 0, "", {"rsa"}, 1, "ok"},
      {"no signed attributes, content changed", "rsa_noattr_detached", Supplied::kOtherContent, {}, 4112,
       "processSignerInfos-pulicKey(4112)", {"rsa"}, 1, ""},
      {"no signed attributes over a digest", "rsa_noattr_detached", Supplied::kSha256, {}, 4112,
       "pulicKey(4112)", {"rsa"}, 1, ""},
      {"attached content beats a supplied digest", "rsa_sha1_attached", Supplied::kSha1, {}, 19,
       "Signed Attribute(19)", {"rsa"}, 1, ""},
      {"attached, its own content supplied", "rsa_sha1_attached", Supplied::kContent, {}, 0, "", {"rsa"}, 1, "ok"},
      {"attached, other content supplied", "attached_other_content", Supplied::kOtherContent, {}, 19,
       "processSignerInfos-m_bsContent(19),Content Hash value is not same.", {"rsa"}, 0, "bad"},
      {"no signed attributes, other content supplied", "noattr_other_content", Supplied::kOtherContent, {}, 19,
       "processSignerInfos-m_bsContent(19)", {"rsa"}, 0, "bad"},
      {"PKCS#7, other content supplied", "pkcs7_other_content", Supplied::kOtherContent, {}, 19,
       "processSignerInfos-m_bsContent(19)", {"rsa"}, 0, "bad"},
      {"by subject key identifier", "rsa_keyid", Supplied::kNothing, {}, 0, "", {"rsa"}, 1, "ok"},
      {"RSA-PSS salt 20", "rsa_pss", Supplied::kNothing, {}, 0, "", {"rsa"}, 1, "ok"},
      {"RSA-PSS 1024, detached", "rsa1k_pss_detached", Supplied::kContent, {}, 0, "", {"rsa1k"}, 1, "ok"},
      {"ECDSA secp160r1", "ec_sha1", Supplied::kNothing, {}, 0, "", {"ec"}, 1, "ok"},
      // openssl writes the SignerInfos in DER order: the shorter ECDSA one first.
      {"two signers", "two_signers", Supplied::kNothing, {}, 0, "", {"ec", "rsa"}, 2, "ok"},
      {"PKCS#7 from smime", "pkcs7", Supplied::kNothing, {}, 0, "", {"rsa"}, 1, "ok"},
      {"CA certificates beside", "rsa_cacerts", Supplied::kNothing, {}, 0, "", {"rsa"}, 1, "ok"},
      {"no certificates, signer added", "rsa_nocerts", Supplied::kNothing, {"ca.der", "rsa.der"}, 0, "", {"rsa"},
       1, ""},
      {"no certificates, none added", "rsa_nocerts", Supplied::kNothing, {}, 4113,
       "parseSignedData-pPubKeyInfo(4113),Can't verify signature. Because there is not signer certificate.", {},
       0, "bad"},
      {"only another certificate added", "rsa_nocerts", Supplied::kNothing, {"ca.der"}, 4113,
       "haveValidSignerIdentifier-pPubKeyInfo(4113)", {}, 0, ""},
      {"signed attributes without messageDigest", "no_message_digest", Supplied::kNothing, {}, 19,
       "Signed Attribute(19),Content Hash value is not same.", {"rsa"}, 1, "bad"},
      {"signed attributes without contentType", "no_content_type", Supplied::kNothing, {}, 17,
       "asnOid(17),SignedAttrs.ContentType are different from ContentInfo.ContentType.", {"rsa"}, 1, "bad"},
      {"counter-signature", "counter_good", Supplied::kNothing, {"ec.der"}, 0, "", {"rsa"}, 2, ""},
      {"counter-signer unknown", "counter_good", Supplied::kNothing, {}, 4113,
       "processCounterSignature-this(4113)", {"rsa"}, 1, ""},
      {"counter-signature, digest wrong", "counter_bad_digest", Supplied::kNothing, {"ec.der"}, 13,
       "processCounterSignature-Signed Attribute(13),Content Hash value is not same.", {"rsa"}, 2, ""},
      {"counter-signatures two deep", "counter_nested_good", Supplied::kNothing, {"ec.der", "rsa1k.der"}, 0, "",
       {"rsa"}, 3, ""},
      {"bad counter-signature under one without attributes", "counter_nested_bad", Supplied::kNothing,
       {"ec.der", "rsa1k.der"}, 13, "Signed Attribute(13)", {"rsa"}, 3, ""},
  };
  // This is the expected content, used wherever the message embeds it or the caller supplied the
  // unchanged copy.
  const std::string content = text(fixture("content.bin"));
  for (const VerifyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty verdict means openssl gave no verdict for this row, so no ".verdict" file is read.
    if (*c.verdict != '\0') {
      EXPECT_EQ(c.verdict, line(std::string(c.file) + ".verdict"));
    }
    PSignedDataProcess p;
    // A fresh object must report no SignerInfos before any parse.
    EXPECT_EQ(0, p.getSignerInfoCnt());
    supply(p, c.supplied);
    // Added certificates must be in place before parsing so that signer lookup can find them.
    // ASSERT stops the row if adding fails.
    for (const char* cert : c.added) ASSERT_EQ(0, p.addSignerCert(fixture(cert)));
    const ByteString der = fixture(std::string(c.file) + ".p7");
    // The flag 1 asks for signature verification. The AChangedByteFailsTheSignature test shows the
    // same bytes giving 0 with flag 0 but 4112 with flag 1.
    const int code = p.parseSignedData(der, 1);
    EXPECT_EQ(c.code, code) << chain(p.getErrorMessage());
    // Only a substring of the chained error trace is checked, because each row names only the part
    // that identifies its failure.
    if (code != 0) {
      EXPECT_NE(std::string::npos, chain(p.getErrorMessage()).find(c.trace)) << chain(p.getErrorMessage());
    }
    // The signer-certificate count is checked even on failure. For example, "detached without
    // content" fails with 19 yet still reports one signer certificate.
    EXPECT_EQ(c.signerCerts, p.getSignerCertCnt());
    // Rows ending with this code have no SignerInfo or certificate expectations to check, so the
    // per-signer reads below are skipped.
    if (c.code == POBJECT_NO_SIGNER_CERT) continue;
    ASSERT_EQ(static_cast<int>(c.signers.size()), p.getSignerInfoCnt());
    for (size_t i = 0; i < c.signers.size(); ++i) {
      // getSignerCert returns a reference and reports through getError, so the error code is
      // checked right after the call.
      const ByteString& cert = p.getSignerCert(static_cast<int>(i));
      EXPECT_EQ(0, p.getError());
      EXPECT_EQ(hex(fixture(std::string(c.signers[i]) + ".der")), hex(cert));
      ByteString issuer, serial;
      int kind = -1;
      // Kind 0 is the issuer-and-serial form. ReadOuts shows kind 1 for a key-identifier signer,
      // for which the issuer-and-serial read answers 3.
      ASSERT_EQ(0, p.getSignerInfo_SID(static_cast<int>(i), kind));
      if (kind == 0) {
        ASSERT_EQ(0, p.getSignerInfo_SID_IssAndSerialNum(static_cast<int>(i), issuer, serial));
        EXPECT_EQ(line(std::string(c.signers[i]) + ".serial"), upper(hex(serial)));
      }
    }
    ByteString type, got;
    EXPECT_EQ(0, p.getContentType(type));
    // The content type is returned as space-separated OID arcs, here id-data.
    EXPECT_EQ("1 2 840 113549 1 7 1", text(type));
    if (c.supplied == Supplied::kNothing && c.code == 0) {
      EXPECT_EQ(content, text(p.getContent(got)));
    }
    if (c.supplied == Supplied::kContent) {
      EXPECT_EQ(content, text(p.getContent(got)));
    }
  }
}

// Two verifications of the same openssl message that differ in one byte the
// signature covers: the signingTime of the signed attributes, and the
// signature itself.
TEST(SignedDataProcess, AChangedByteFailsTheSignature) {
  // Both changes are made in the hex form of a message that verifies under flag 1.
  const ByteString good = fixture("rsa_sha1_attached.p7");
  std::string h = hex(good);
  // The last UTCTime of the message is the signingTime (the certificates
  // come before the SignerInfo).
  const size_t time = h.rfind("170d");
  // Without a UTCTime the offsets below would be meaningless.
  ASSERT_NE(std::string::npos, time);
  struct Case {
    const char* name;
    size_t at;  // hex position whose byte changes
  } cases[] = {{"signingTime digit", time + 4 + 2}, {"last signature octet", h.size() - 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string changed = h;
    // This always changes the character: '1' becomes '2', and anything else becomes '1'.
    changed[c.at] = changed[c.at] == '1' ? '2' : '1';
    PSignedDataProcess p;
    // Without verification the changed message still parses, which shows the structure is intact.
    // With verification the same bytes fail at the signature check.
    EXPECT_EQ(0, p.parseSignedData(bs(changed), 0));
    EXPECT_EQ(4112, p.parseSignedData(bs(changed), 1));
    EXPECT_NE(std::string::npos, chain(p.getErrorMessage()).find("pulicKey(4112)"));
  }
}

// Signatures openssl makes and verifies with keys or digests our key classes
// have no verifier for: refused, but not as forgeries (4112), and the trace
// names what is not supported.
TEST(SignedDataProcess, UnsupportedSignersAreNotReportedAsForged) {
  struct Case {
    const char* name;
    const char* file;
    const char* signer;
    const char* headline;  // the refusal's own text
    const char* names;     // what is not supported, further down the trace
  } cases[] = {
      {"RSA-3072", "rsa3072_sha256", "rsa3k", "Can't verify signature. The signer's key is not supported.",
       "nLen(3072) is not proper RSA public key length."},
      {"RSA-4096", "rsa4096_sha256", "rsa4k", "Can't verify signature. The signer's key is not supported.",
       "nLen(4096) is not proper RSA public key length."},
      {"RSA-3072, PSS", "rsa3072_pss", "rsa3k", "Can't verify signature. The signer's key is not supported.",
       "nLen(3072) is not proper RSA public key length."},
      {"RSA-4096, PSS", "rsa4096_pss", "rsa4k", "Can't verify signature. The signer's key is not supported.",
       "nLen(4096) is not proper RSA public key length."},
      {"P-256 with SHA-1", "p256_sha1", "p256", "Can't verify signature. The signer's key is not supported.",
       "(1 2 840 10045 3 1 7) is not supported."},
      {"P-256 with SHA-256", "p256_sha256", "p256", "Can't verify signature. The signer's key is not supported.",
       "(1 2 840 10045 3 1 7) is not supported."},
      {"secp160r1 with SHA-256", "ec_sha256", "ec",
       "Can't verify signature. The digest algorithm(2 16 840 1 101 3 4 2 1) is not supported with the signer's "
       "key(1 2 840 10045 2 1).",
       "GetPublicKeyAlgorithm-bsNamedCurve(34)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ("ok", line(std::string(c.file) + ".verdict"));
    PSignedDataProcess p;
    // The structural parse with flag 0 succeeds, so the refusal comes only from the verification
    // step.
    EXPECT_EQ(0, p.parseSignedData(fixture(std::string(c.file) + ".p7"), 0));
    EXPECT_EQ(POBJECT_SIGNATURE_NOT_SUPPORTED, p.parseSignedData(fixture(std::string(c.file) + ".p7"), 1));
    const std::string trace = chain(p.getErrorMessage());
    // The refusal appears at the public-key step with code 4114, followed by the headline text of
    // the row.
    EXPECT_NE(std::string::npos, trace.find(std::string("processSignerInfos-pulicKey(4114),") + c.headline)) << trace;
    EXPECT_NE(std::string::npos, trace.find(c.names)) << trace;
    // The signer is still identified and its certificate returned, even though its signature could
    // not be checked.
    ASSERT_EQ(1, p.getSignerInfoCnt());
    EXPECT_EQ(hex(fixture(std::string(c.signer) + ".der")), hex(p.getSignerCert(0)));
  }
}

TEST(SignedDataProcess, MalformedInputsGiveTheirCodeAndMember) {
  // These are the DER encodings of the id-signedData and id-data OIDs, used to build ContentInfos
  // by hand.
  const std::string signedDataOid = "06092a864886f70d010702";
  const std::string dataOid = "06092a864886f70d010701";
  const std::string good = hex(fixture("rsa_sha1_attached.p7"));
  // Each row gives hex input, the expected code, and the first piece of trace that names the
  // member that failed.
  struct Case {
    const char* name;
    std::string input;
    int code;
    const char* trace;
  } cases[] = {
      {"not a SEQUENCE", "0403010203", 1, "parseSignedData-asnSeq(1)"},
      {"truncated", good.substr(0, good.size() - 40), 1, "parseSignedData-asnSeq(1)"},
      {"ContentInfo of id-data", seq(dataOid + element("a0", "040100")), 4,
       "parseSignedData-bsContentType(4),It is not signedData."},
      {"two components, not a ContentInfo", seq("020101020101"), 2, "parseSignedData-asnSeq(2)"},
      {"signedData holding no SignedData", seq(signedDataOid + element("a0", seq("020101"))), 1,
       "parseSignedData-signedData(1)"},
      {"SignedData without SignerInfo", seq("020101" + element("31", "") + seq(dataOid) + element("31", "")),
       4113, "parseSignedData-pPubKeyInfo(4113)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PSignedDataProcess p;
    EXPECT_EQ(c.code, p.parseSignedData(bs(c.input), 1));
    EXPECT_NE(std::string::npos, chain(p.getErrorMessage()).find(c.trace)) << chain(p.getErrorMessage());
  }
  // With a certificate added the empty signer list is what fails.
  PSignedDataProcess p;
  p.addSignerCert(fixture("rsa.der"));
  EXPECT_EQ(27, p.parseSignedData(bs(seq("020101" + element("31", "") + seq(dataOid) + element("31", ""))), 1));
  EXPECT_NE(std::string::npos, chain(p.getErrorMessage()).find("processSignerInfos-signerInfo(27)"));
}

// A second parse answers for its own input only.
TEST(SignedDataProcess, EachParseStartsClean) {
  // One object is reused for three parses, to show that results from an earlier parse are not
  // carried over.
  PSignedDataProcess p;
  ASSERT_EQ(0, p.parseSignedData(fixture("two_signers.p7"), 1));
  ASSERT_EQ(2, p.getSignerInfoCnt());
  // The first message's content must not stand in for the detached one's.
  EXPECT_EQ(19, p.parseSignedData(fixture("rsa_sha256_detached.p7"), 1));
  EXPECT_EQ(1, p.getSignerInfoCnt());
  EXPECT_EQ(1, p.getSignerCertCnt());
  // A failed parse leaves no SignerInfos, certificates or signer certificate behind.
  // getSignerCert(0) then returns an empty value, and getError reports 1.
  EXPECT_EQ(1, p.parseSignedData(bs("0403010203"), 1));
  EXPECT_EQ(0, p.getSignerInfoCnt());
  ByteString out;
  EXPECT_EQ(1, p.getCerts(out));
  EXPECT_EQ(0, p.getSignerCertCnt());
  EXPECT_EQ(0u, static_cast<unsigned>(p.getSignerCert(0).getLength()));
  EXPECT_EQ(1, p.getError());
}

TEST(SignedDataProcess, ReadOuts) {
  PSignedDataProcess p;
  // rsa_cacerts carries the signer's certificate plus two CA certificates.
  ASSERT_EQ(0, p.parseSignedData(fixture("rsa_cacerts.p7"), 1)) << chain(p.getErrorMessage());
  // The CA certificates and not the signer's.
  ByteString caPubs;
  ASSERT_EQ(0, p.getCaPubs(caPubs));
  const std::string pubs = hex(caPubs);
  EXPECT_NE(std::string::npos, pubs.find(hex(fixture("ca.der"))));
  EXPECT_NE(std::string::npos, pubs.find(hex(fixture("ca2.der"))));
  EXPECT_EQ(std::string::npos, pubs.find(hex(fixture("rsa.der"))));
  // getCaPubs holds exactly the two CA certificates plus four extra octets, so nothing else,
  // including the signer's certificate, is in it.
  EXPECT_EQ(hex(fixture("ca.der")).size() + hex(fixture("ca2.der")).size() + 8, pubs.size());
  ByteString certSet, cert;
  ASSERT_EQ(0, p.getCerts(certSet));
  // getCerts returns the whole certificate set, starting with the SET tag 0x31.
  EXPECT_EQ("31", hex(certSet).substr(0, 2));
  // Each of the three certificates once, in whatever order openssl wrote.
  std::string all;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(0, p.getCert(i, cert));
    all += hex(cert) + "|";
  }
  for (const char* name : {"rsa.der", "ca.der", "ca2.der"}) {
    EXPECT_NE(std::string::npos, all.find(hex(fixture(name)) + "|")) << name;
  }
  // Index 3 is past the three certificates, and the call answers 3.
  EXPECT_EQ(3, p.getCerts(3, cert));
  ByteString oid;
  ASSERT_EQ(1, p.getDigestAlgorithmCnt());
  ASSERT_EQ(0, p.getDigestAlgorithm(0, oid));
  EXPECT_EQ("2 16 840 1 101 3 4 2 1", text(oid));
  ASSERT_EQ(0, p.getSignerInfo_DigestAlg(0, oid));
  EXPECT_EQ("2 16 840 1 101 3 4 2 1", text(oid));
  EXPECT_EQ(0, p.getCRLCnt());
  ByteString crl;
  // With no CRLs in the message, index 0 fails with 1 and the message says the CRLs do not exist.
  EXPECT_EQ(1, p.getCRL(0, crl));
  EXPECT_NE(std::string::npos, chain(p.getErrorMessage()).find("The CRLs does not exist."));
  // openssl writes signingTime at signing: within a day of now.
  int64_t when = 0;
  // This only passes for fixtures signed within a day of the test run, because signingTime is
  // compared with the current clock in seconds.
  ASSERT_EQ(0, p.getSigningTime(0, when));
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  EXPECT_LT(now - 86400, when);
  EXPECT_GT(now + 86400, when);
  int signedCount = 0, unsignedCount = -1;
  ASSERT_EQ(0, p.getSignedAttributeCnt(0, signedCount));
  ASSERT_EQ(0, p.getUnsignedAttributeCnt(0, unsignedCount));
  // At least four signed attributes are expected, and none unsigned.
  EXPECT_LE(4, signedCount);
  EXPECT_EQ(0, unsignedCount);
  ByteString type, value;
  ASSERT_EQ(0, p.getSignedAttribute(0, 0, type, value));
  // The first signed attribute is contentType. An index equal to the count is past the end and
  // answers 4.
  EXPECT_EQ("1 2 840 113549 1 9 3", text(type));
  EXPECT_EQ(4, p.getSignedAttribute(0, signedCount, type, value));
  ByteString issuer, serial, found;
  ASSERT_EQ(0, p.getSignerInfo_SID_IssAndSerialNum(0, issuer, serial));
  // Finding the SignerInfo by its issuer and serial must give the same encoding as SignerInfo 0,
  // and the certificate found that way must be the signer's own.
  ASSERT_EQ(0, p.getIssuerAndSerialNumSignerInfo(issuer, serial, found));
  ByteString first;
  ASSERT_EQ(0, p.getSignerInfo(0, first));
  EXPECT_EQ(hex(first), hex(found));
  ASSERT_EQ(0, p.getCertsByIssueandSerialNumber(issuer, serial, cert));
  EXPECT_EQ(hex(fixture("rsa.der")), hex(cert));

  // By key identifier: openssl's identifier is the SHA-1 of the key bits,
  // which the key-bits search finds as well.
  PSignedDataProcess k;
  ASSERT_EQ(0, k.parseSignedData(fixture("rsa_keyid.p7"), 1)) << chain(k.getErrorMessage());
  int kind = -1;
  ASSERT_EQ(0, k.getSignerInfo_SID(0, kind));
  // Kind 1 is the subject-key-identifier form, with an identifier of 20 octets, the length of a
  // SHA-1 digest.
  EXPECT_EQ(1, kind);
  ByteString keyId;
  ASSERT_EQ(0, k.getSignerInfo_SID_SubjectKeyID(0, keyId));
  EXPECT_EQ(20, keyId.getLength());
  ASSERT_EQ(0, k.getCertsBySubjectkey(keyId, cert));
  EXPECT_EQ(hex(fixture("rsa.der")), hex(cert));
  ASSERT_EQ(0, k.getSubKeyIdentSignerInfo(keyId, found));
  // Asking a key-identifier signer for its issuer and serial answers 3.
  EXPECT_EQ(3, k.getSignerInfo_SID_IssAndSerialNum(0, issuer, serial));

  PSignedDataProcess s;
  ASSERT_EQ(0, s.parseSignedData(fixture("rsa_pss.p7"), 1));
  ASSERT_EQ(0, s.getSignerInfo_SignAlg(0, oid));
  // The signature algorithm read back is id-RSASSA-PSS, not the digest algorithm.
  EXPECT_EQ("1 2 840 113549 1 1 10", text(oid));
}

}  // namespace
