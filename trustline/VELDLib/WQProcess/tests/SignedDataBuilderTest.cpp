// The SignedData builder in both directions: what it signs, openssl
// (`cms -verify`, `smime -verify`) and our own parser verify; counter-
// signature chains are cut out level by level by pyasn1 and checked with
// `openssl dgst -verify`; the order of the signed attributes is checked
// against pyasn1's DER encoder, which sorts a SET OF.
#include "PSignedData.h"
#include "PSignedDataProcess.h"
#include "RecordTestUtil.h"
#include "WQAlgID.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::hex;
using rectest::text;

// Fixture folder comes from the test setting of that name; every fixture path below is built on
// it.
std::string folder() { return testing_support::TestSetting("SIGNED_DATA_FIXTURES"); }

// Reads the whole fixture file into a ByteString; the size is narrowed to int because that is what
// the ByteString constructor takes.
ByteString fixture(const std::string& name) {
  const testing_support::Bytes b = testing_support::ReadFile(folder() + "/" + name);
  return ByteString(b.data(), static_cast<int>(b.size()));
}

// Each call with the same name overwrites the same scratch file, so a returned path is only good
// until the next call with that name.
std::string scratch(const std::string& name, const ByteString& der) {
  const std::string path = testing_support::ScratchDir("signed-data-builder") + "/" + name;
  testing_support::WriteFile(path, der.getBytes(), static_cast<size_t>(der.getLength()));
  return path;
}

// openssl's verdict on what we wrote; `detached` gives it the content.
// A bare SignedData goes to openssl inside a ContentInfo.
bool opensslVerifies(const ByteString& der, bool detached, bool pkcs7, bool bare = false) {
  // When `bare` is set, the SignedData bytes are wrapped as the content of element a0 under the
  // fixed prefix, so openssl receives a ContentInfo rather than a bare SignedData.
  const std::string path =
      scratch("out.p7", bare ? bs(rectest::seq("06092a864886f70d010702" + rectest::element("a0", hex(der)))) : der);
  const std::string q = testing_support::ShellQuote(folder());
  // `pkcs7` picks `smime -verify` over `cms -verify`; both trust only ca.pem from the fixture
  // folder and throw the recovered content away.
  std::string command = std::string("openssl ") + (pkcs7 ? "smime" : "cms") +
                        " -verify -inform DER -binary -CAfile " + q + "/ca.pem -in " +
                        testing_support::ShellQuote(path) + " -out /dev/null";
  // A detached or digest-only message carries no content, so openssl is handed content.bin to
  // check the signature against.
  if (detached) command += " -content " + q + "/content.bin";
  // stderr is merged into the output so that a failure message shows up in the expectation below.
  const testing_support::CommandResult r = testing_support::RunCommand(command + " 2>&1");
  EXPECT_EQ(0, r.exit_code) << r.output;
  return r.exit_code == 0;
}

// Our parser's verification, with the certificates the caller adds.
int ourVerdict(const ByteString& der, bool detached, const std::vector<std::string>& added = {},
               std::string* trace = nullptr) {
  // setContent and addSignerCert must both come before parseSignedData, because the parse verifies
  // straight away with whatever has been supplied; mode 1 is the verifying form.
  PSignedDataProcess p;
  if (detached) p.setContent(fixture("content.bin"));
  for (const std::string& cert : added) p.addSignerCert(fixture(cert));
  const int code = p.parseSignedData(der, 1);
  if (trace != nullptr) *trace = chain(p.getErrorMessage());
  return code;
}

struct BuildCase {
  const char* name;
  const char* key;
  int hash;
  unsigned char options;
  int idMethod;
  bool digestMode;
  bool signingCertificate;
  bool openssl;  // openssl reads the result (not a [0] EXPLICIT key identifier)
};

// Builds one message from a case: options, identifier method and attributes are set first, then
// the content or its digest, and only then the signer, whose addSignerCert files the SignerInfo.
ByteString build(const BuildCase& c) {
  PSignedData b;
  b.setMakeOption(c.options);
  EXPECT_EQ(0, b.setSignerIdentifierMethod(c.idMethod));
  b.setSigningTime(nullptr);
  if (c.signingCertificate) b.useSigningCertificate();
  if (c.digestMode) {
    // Any hash other than ALGID_SHA256, including 0, takes the SHA-1 digest fixture, so the digest
    // length always matches c.hash for the cases used here.
    b.setTobeSignedData_Hash(fixture(c.hash == ALGID_SHA256 ? "content.sha256" : "content.sha1"), c.hash);
  } else {
    b.setTobeSignedData(fixture("content.bin"), nullptr);
  }
  EXPECT_EQ(0, b.addSignerCert(fixture(std::string(c.key) + ".der"), fixture(std::string(c.key) + ".p8"), c.hash))
      << chain(b.getErrorMessage());
  ByteString out;
  EXPECT_EQ(0, b.makeSignedData(out)) << chain(b.getErrorMessage());
  return out;
}

TEST(SignedDataBuilder, OpensslAndOurParserVerifyWhatWeSign) {
  // Hash 0 is passed like ALGID_SHA1 in several rows. Key "rsa1k" selects the rsa1k.der and
  // rsa1k.p8 fixtures.
  const BuildCase cases[] = {
      {"v1.5 SHA-1 attached, wrapped", "rsa", 0, PSignedData::kContentInfo, 1, false, false, true},
      {"v1.5 SHA-256 detached", "rsa", ALGID_SHA256, PSignedData::kContentInfo | PSignedData::kDetached, 1, false,
       false, true},
      {"v1.5 bare, signingCertificate", "rsa", ALGID_SHA256, 0, 1, false, true, true},
      {"RSA-PSS 2048", "rsa", ALGID_SHA1, PSignedData::kContentInfo | PSignedData::kRsaPss, 1, false, false, true},
      {"RSA-PSS 1024 detached", "rsa1k", ALGID_SHA1,
       PSignedData::kContentInfo | PSignedData::kRsaPss | PSignedData::kDetached, 1, false, false, true},
      {"ECDSA secp160r1", "ec", ALGID_SHA1, PSignedData::kContentInfo, 1, false, true, true},
      {"over a SHA-256 digest", "rsa", ALGID_SHA256, PSignedData::kContentInfo, 1, true, false, true},
      {"over a SHA-1 digest, ECDSA", "ec", ALGID_SHA1, PSignedData::kContentInfo, 1, true, false, true},
      {"PKCS#7 option", "rsa", ALGID_SHA1, PSignedData::kContentInfo | PSignedData::kPkcs7, 1, false, false, true},
      {"by key identifier", "rsa", ALGID_SHA256, PSignedData::kContentInfo, 2, false, false, false},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteString der = build(c);
    // Digest mode counts as detached: only the hash was signed, so neither verifier can find
    // content in the message and both must be given content.bin.
    const bool detached = c.digestMode || (c.options & PSignedData::kDetached);
    if (c.openssl) {
      // The last argument is true only when kContentInfo is absent, as in the "bare" row, so only
      // that output is wrapped before openssl reads it.
      opensslVerifies(der, detached, (c.options & PSignedData::kPkcs7) != 0,
                      (c.options & PSignedData::kContentInfo) == 0);
    }
    std::string trace;
    EXPECT_EQ(0, ourVerdict(der, detached, {}, &trace)) << trace;
    // The same message with other content does not verify.
    if (detached) {
      PSignedDataProcess p;
      ByteString other = fixture("content.bin");
      // Changing just the first byte of content.bin is enough for the detached signature to stop
      // matching; the parser is expected to return 19 then.
      other.setAt(0, 'x');
      p.setContent(other);
      EXPECT_EQ(19, p.parseSignedData(der, 1));
    }
  }
}

TEST(SignedDataBuilder, AddsASignerToOpensslsMessage) {
  PSignedData b;
  b.setMakeOption(PSignedData::kContentInfo);
  b.setSigningTime(nullptr);
  // Our signer is appended to a message signed by openssl, so the result must hold two SignerInfos
  // and two certificates.
  ASSERT_EQ(0, b.setSignedData(fixture("rsa_sha1_attached.p7"), nullptr)) << chain(b.getErrorMessage());
  ASSERT_EQ(0, b.addSignerCert(fixture("ec.der"), fixture("ec.p8"), ALGID_SHA1)) << chain(b.getErrorMessage());
  ByteString out;
  ASSERT_EQ(0, b.makeSignedData(out)) << chain(b.getErrorMessage());
  opensslVerifies(out, false, false);
  PSignedDataProcess p;
  ASSERT_EQ(0, p.parseSignedData(out, 1)) << chain(p.getErrorMessage());
  EXPECT_EQ(2, p.getSignerInfoCnt());
  EXPECT_EQ(2, p.getSignerCertCnt());

  // A detached message needs the content from the caller.
  PSignedData d;
  // Without the content argument, a detached message is refused with 11. The same bytes are
  // accepted once content.bin is passed.
  EXPECT_EQ(11, d.setSignedData(fixture("rsa_sha256_detached.p7"), nullptr));
  const ByteString content = fixture("content.bin");
  EXPECT_EQ(0, d.setSignedData(fixture("rsa_sha256_detached.p7"), &content));
}

// Signed attributes in DER order, whatever was added in which order; the
// oracle re-encodes them with pyasn1's DER encoder, which sorts a SET OF.
TEST(SignedDataBuilder, SignedAttributesComeInDerOrder) {
  // pyasn1 decodes the attribute SET and re-encodes it as DER; the bytes come back equal only if
  // our builder already wrote them in sorted order.
  const char* script =
      "import sys\n"
      "from pyasn1.codec.der import decoder, encoder\n"
      "from pyasn1_modules import rfc5652\n"
      "der = bytes.fromhex(sys.argv[1])\n"
      "attrs = decoder.decode(der, asn1Spec=rfc5652.SignedAttributes())[0]\n"
      "print('sorted' if encoder.encode(attrs) == der else 'unsorted')\n";
  struct Case {
    const char* name;
    int hash;
    std::vector<std::string> callerOids;  // kind 1 attributes, values an OID
  } cases[] = {
      {"standard SHA-1", ALGID_SHA1, {}},
      {"standard SHA-256", ALGID_SHA256, {}},
      {"caller attributes in reverse", ALGID_SHA256, {"1 2 3 4 5 6 7 8 9 10", "1 2 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PSignedData b;
    b.setSigningTime(nullptr);
    b.useSigningCertificate();
    b.setTobeSignedData(fixture("content.bin"), nullptr);
    for (const std::string& oid : c.callerOids) {
      // Kind 1 takes the value as OID text. The longer OID is added before the shorter one, so any
      // sorting has to be done by the builder.
      ASSERT_EQ(0, b.addSignedAttribute(ByteString(oid.c_str()), ByteString("1 2 3 4"), 1))
          << chain(b.getErrorMessage());
    }
    ASSERT_EQ(0, b.addSignerCert(fixture("rsa.der"), fixture("rsa.p8"), c.hash)) << chain(b.getErrorMessage());
    ByteString out, attrs;
    ASSERT_EQ(0, b.makeSignedData(out));
    PSignedDataProcess p;
    ASSERT_EQ(0, p.parseSignedData(out, 1)) << chain(p.getErrorMessage());
    // getSignerInfo_SignedAttributes returns the attribute SET exactly as encoded, which is what
    // the oracle compares its re-encoding against.
    ASSERT_EQ(0, p.getSignerInfo_SignedAttributes(0, attrs));
    const std::string verdict = testing_support::Python(script, {hex(attrs)});
    EXPECT_EQ("sorted", verdict);
  }
}

TEST(SignedDataBuilder, SigningTimeFormByYear) {
  struct Case {
    const char* name;
    int64_t when;
    // The boundaries are one second apart: 2524607999 must still be UTCTime (17), and 2524608000
    // must be GeneralizedTime (18). The same holds around -631152000 at the lower end.
    const char* tag;  // UTCTime 17, GeneralizedTime 18
  } cases[] = {
      {"2023", 1700000000, "17"},
      {"last second of 2049", 2524607999, "17"},
      {"2050", 2524608000, "18"},
      {"1949", -631152001, "18"},
      {"1950", -631152000, "17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PSignedData b;
    b.setSigningTime(&c.when);
    b.setTobeSignedData(fixture("content.bin"), nullptr);
    ASSERT_EQ(0, b.addSignerCert(fixture("rsa.der"), fixture("rsa.p8"), 0)) << chain(b.getErrorMessage());
    ByteString out;
    ASSERT_EQ(0, b.makeSignedData(out));
    PSignedDataProcess p;
    ASSERT_EQ(0, p.parseSignedData(out, 1)) << chain(p.getErrorMessage());
    int64_t got = 0;
    // The time read back must equal the input exactly, so neither encoding may lose or shift
    // seconds.
    ASSERT_EQ(0, p.getSigningTime(0, got));
    EXPECT_EQ(c.when, got);
    ByteString type, value;
    // Scans the first three signed attributes for signing-time. The first hex byte of its value is
    // the tag that picks UTCTime or GeneralizedTime.
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(0, p.getSignedAttribute(0, i, type, value));
      if (text(type) == "1 2 840 113549 1 9 5") {
        EXPECT_EQ(c.tag, hex(value).substr(0, 2));
      }
    }
  }
  // openssl reads both forms.
  const int64_t later = 2524608000;
  // The GeneralizedTime boundary value is checked a second time through openssl, so the 2050 form
  // is verified by openssl as well as by our own parser.
  PSignedData b;
  b.setMakeOption(PSignedData::kContentInfo);
  b.setSigningTime(&later);
  b.setTobeSignedData(fixture("content.bin"), nullptr);
  ASSERT_EQ(0, b.addSignerCert(fixture("rsa.der"), fixture("rsa.p8"), 0));
  ByteString out;
  ASSERT_EQ(0, b.makeSignedData(out));
  opensslVerifies(out, false, false);
}

TEST(SignedDataBuilder, RefusedRequests) {
  struct Case {
    const char* name;
    int code;
    const char* trace;
    std::function<int(PSignedData&)> run;
  };
  const std::vector<Case> cases = {
      {"digest without signed attributes", 3, "getTBSData-m_ucAttrFlags(6)",
       [](PSignedData& b) {
         // A digest given without signed attributes cannot be signed, so addSignerCert fails with
         // 3 and the trace names getTBSData.
         b.setTobeSignedData_Hash(fixture("content.sha1"), 0);
         return b.addSignerCert(fixture("rsa.der"), fixture("rsa.p8"), 0);
       }},
      {"RSA-PSS with SHA-256", 3, "addSignerInfo-algUtil(20)",
       [](PSignedData& b) {
         b.setMakeOption(PSignedData::kRsaPss);
         b.setTobeSignedData(fixture("content.bin"), nullptr);
         return b.addSignerCert(fixture("rsa.der"), fixture("rsa.p8"), ALGID_SHA256);
       }},
      {"nine signed attributes", 3, "makeSignedAttrs-attributes(13)",
       [](PSignedData& b) {
         b.setSigningTime(nullptr);
         b.useSigningCertificate();
         b.setTobeSignedData(fixture("content.bin"), nullptr);
         // Five caller attributes on top of the ones setSigningTime and useSigningCertificate add
         // make the nine named in the row. Their own return codes are ignored; the refusal comes
         // from addSignerCert.
         for (int i = 0; i < 5; ++i) b.addSignedAttribute(ByteString("1 2 3"), bs("040100"), 0);
         return b.addSignerCert(fixture("rsa.der"), fixture("rsa.p8"), 0);
       }},
      {"attribute kind 3", 7, "addSignedAttribute-ntype(7),ntype(3) is not supported.",
       [](PSignedData& b) { return b.addSignedAttribute(ByteString("1 2 3"), bs("0400"), 3); }},
      {"attribute without value", 1, "addSignedAttribute-SignedAttribute(1),empty input!",
       [](PSignedData& b) { return b.addSignedAttribute(ByteString("1 2 3"), ByteString(), 0); }},
      {"signer identifier method 0", 1, "setSignerIdentifierMethod-mode(1),mode(0) is unknown",
       [](PSignedData& b) { return b.setSignerIdentifierMethod(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PSignedData b;
    // Each row runs on a fresh builder, and the trace only has to contain the row's text, not
    // start with it.
    EXPECT_EQ(c.code, c.run(b));
    EXPECT_NE(std::string::npos, chain(b.getErrorMessage()).find(c.trace)) << chain(b.getErrorMessage());
    // Nothing was filed: the message still has no SignerInfo.
    ByteString out;
    ASSERT_EQ(0, b.makeSignedData(out));
    PSignedDataProcess p;
    p.addSignerCert(fixture("rsa.der"));
    EXPECT_EQ(27, p.parseSignedData(out, 1));
  }
}

// Chains one to three deep under openssl's message, each level checked by
// pyasn1 and openssl dgst and by our parser.
TEST(SignedDataBuilder, CounterSignatureChains) {
  struct Level {
    const char* cert;
    int method;
    int attrOption;
    int signerCerts;  // distinct certificates marked as a signer's
  };
  // The third counter-signer holds the signer's own certificate.
  const std::vector<Level> levels = {{"rsa1k", 1, 2, 2}, {"ec", 1, 1, 3}, {"rsa", 2, 0, 3}};
  // The bare SignedData of our own builder as the starting point.
  PSignedData first;
  // A bare SignedData with a single RSA signer is the root that every counter-signature level
  // below is added onto.
  first.setSigningTime(nullptr);
  first.setTobeSignedData(fixture("content.bin"), nullptr);
  ASSERT_EQ(0, first.addSignerCert(fixture("rsa.der"), fixture("rsa.p8"), 0));
  ByteString current;
  ASSERT_EQ(0, first.makeSignedData(current));
  std::vector<std::string> pems;
  // Each level counter-signs the message produced by the level before, so `current` grows one
  // level deeper with every pass.
  for (size_t depth = 0; depth < levels.size(); ++depth) {
    const Level& l = levels[depth];
    SCOPED_TRACE(l.cert);
    PSignedData b;
    const ByteString& next = b.addCounterSignature(fixture(std::string(l.cert) + ".der"),
                                                   fixture(std::string(l.cert) + ".p8"), current, 0, l.method,
                                                   l.attrOption);
    // addCounterSignature returns bytes rather than a code, so success is read from getError
    // before the result is used.
    ASSERT_EQ(0, b.getError()) << chain(b.getErrorMessage());
    // `current` is assigned while `b` still exists, so the bytes are taken before `b` leaves scope
    // at the end of the pass.
    current = next;
    // The PEMs pile up, so the oracle gets the certificate of every level so far, in the order of
    // depth.
    pems.push_back(folder() + "/" + l.cert + ".pem");
    const std::string path = scratch("counter.der", current);
    std::string command = testing_support::OraclePython() + " " +
                          testing_support::ShellQuote(testing_support::SourceDir() + "/trustline/VELDLib/WQProcess/tests/check_counter_signatures.py") +
                          " " + testing_support::ShellQuote(path);
    for (const std::string& pem : pems) command += " " + testing_support::ShellQuote(pem);
    std::string expected = "ok";
    // The oracle prints one "ok" per level: at depth 2 the expected text is "ok\nok\nok".
    for (size_t i = 1; i <= depth; ++i) expected += "\nok";
    EXPECT_EQ(expected, testing_support::Shell(command));
    PSignedDataProcess p;
    std::string trace;
    EXPECT_EQ(0, ourVerdict(current, false, {}, &trace)) << trace;
    ASSERT_EQ(0, p.parseSignedData(current, 1)) << chain(p.getErrorMessage());
    // Each level is checked against its own expected count of distinct signer certificates, taken
    // from the `signerCerts` column of its row.
    EXPECT_EQ(l.signerCerts, p.getSignerCertCnt());
  }
  // A wrong key for the last level's certificate: its signature fails.
  PSignedData b;
  // The ec certificate is paired with the rsa1k key. Building still succeeds, so the mismatch only
  // shows when our parser verifies and returns 4112.
  const ByteString& bad = b.addCounterSignature(fixture("ec.der"), fixture("rsa1k.p8"), current, 0, 1, 1);
  ASSERT_EQ(0, b.getError()) << chain(b.getErrorMessage());
  std::string trace;
  EXPECT_EQ(4112, ourVerdict(bad, false, {}, &trace)) << trace;
  // No key identifier in the certificate.
  PSignedData n;
  // Method 2 asks for a key identifier, which noski.der lacks, so the builder records error 20
  // instead of producing a signature.
  n.addCounterSignature(fixture("noski.der"), fixture("noski.p8"), current, 0, 2, 1);
  EXPECT_EQ(20, n.getError());
}

}  // namespace
