// The signed-data facade: SignedData messages of `openssl cms -sign`
// verified and read, signing times as local time beside `date` in pinned
// zones, bare signatures beside `openssl dgst -sign` and `-verify`, and one
// table with every code of the verifying side and its trace line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "CLSignedData.h"
#include "FacadeTestSupport.h"
#include "PSignedData.h"
#include "PSignedDataProcess.h"

namespace {

using facadetest::CheckTrace;
using facadetest::Expected;
using facadetest::Fixture;
using facadetest::Line;
using facadetest::Load;
using facadetest::Save;
using testing_support::ShellQuote;
using wiretest::Cp949;
using wiretest::FromHex;
using wiretest::Hex;
using wiretest::Str;

ByteString HexBytes(const std::string& hex) { return FromHex(hex); }

// The content's digest by openssl dgst.
ByteString Digest(const char* md, const std::string& file) {
  // `openssl dgst -r` prints the hex digest, then the file name. FirstWord keeps only the hex and
  // HexBytes turns it into raw bytes: 20 for sha1 and 32 for sha256. These are the bytes the
  // detached-digest calls expect.
  return HexBytes(facadetest::FirstWord("openssl dgst -r -" + std::string(md) + " " + ShellQuote(Fixture(file))));
}

// A bare SignedData inside a ContentInfo, as openssl reads messages.
ByteString InContentInfo(const ByteString& signedData) {
  // Builds DER length octets. Below 0x80 the length is a single byte, so 127 stays 7f. Otherwise
  // the bytes of n are collected most significant first and prefixed with 0x80 plus their count,
  // so 300 (0x12c) becomes 82 01 2c.
  const auto length = [](size_t n) {
    std::string out;
    if (n < 0x80) return std::string(1, static_cast<char>(n));
    while (n > 0) {
      out.insert(out.begin(), static_cast<char>(n & 0xff));
      n >>= 8;
    }
    return std::string(1, static_cast<char>(0x80 | out.size())) + out;
  };
  // The SignedData is copied with its explicit length, since DER bytes can include zeros.
  const std::string inner(signedData.getString(), static_cast<size_t>(signedData.getLength()));
  // A fixed 11-byte encoded content type comes first. Then 0xa0 opens the explicit [0] field that
  // holds the SignedData, with that field's own length.
  const std::string body = std::string("\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02", 11) + "\xa0" +
                           length(inner.size()) + inner;
  // The outer SEQUENCE length covers the content type and the [0] field together, so it can only
  // be computed once body is complete.
  const std::string all = "\x30" + length(body.size()) + body;
  return ByteString(all.data(), static_cast<int>(all.size()));
}

// openssl's verdict on a message (its signatures, not its certificates'
// trust), with `content` for a detached one; the content on success.
std::string OpensslVerify(const ByteString& message, const std::string& content = "") {
  // -noverify skips chain building, so only the signatures are judged. -binary keeps the content
  // bytes unchanged for the comparison. -content gives openssl the fixture file for a message that
  // carries no content. stderr is dropped, so a failure shows only through the exit code.
  const auto run = testing_support::RunCommand(
      "openssl cms -verify -noverify -binary -inform DER -in " + ShellQuote(Save("verify.cms", message)) +
      (content.empty() ? "" : " -content " + ShellQuote(Fixture(content))) + " 2>/dev/null");
  // EXPECT rather than ASSERT: the caller still receives the output and compares it, so one failed
  // verify reports both the exit code and the content mismatch.
  EXPECT_EQ(run.exit_code, 0) << "openssl cms -verify";
  return run.output;
}

std::string OpensslPrint(const ByteString& message) {
  // Text dump of the parsed structure; callers search it for field names such as algorithm,
  // eContent and signingTime.
  return testing_support::Shell("openssl cms -cmsout -print -inform DER -in " + ShellQuote(Save("print.cms", message)));
}

// Sets TZ for the life of the object and puts the old value back.
class ScopedZone {
 public:
  // The old value is copied into old_ before setenv, because the pointer getenv returned may not
  // survive a change to the environment. tzset makes localtime read the new zone at once rather
  // than a cached one.
  explicit ScopedZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // A TZ that was unset is unset again rather than set to an empty string, so later tests see the
  // same default zone as before this object existed.
  ~ScopedZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Tells an unset TZ apart from one set to any value, including an empty one.
  bool had_ = false;
  std::string old_;
};

// A message with its content byte changed: the signature no longer holds.
ByteString Tampered(const ByteString& der) {
  // Works on a byte copy of the message and searches for the plain content text. That text appears
  // in the bytes only when the content is attached.
  std::string bytes(der.getString(), static_cast<size_t>(der.getLength()));
  const size_t at = bytes.find("The content");
  EXPECT_NE(at, std::string::npos);
  // Only the case of one letter changes, so the length and DER structure stay valid. The message
  // still parses, and only the digest over the content stops matching.
  bytes[at] = 't';
  return ByteString(bytes.data(), static_cast<int>(bytes.size()));
}

// Reading and verifying: every method's main path and each code, with what
// the object keeps.
TEST(SignedDataFacade, VerifyingCodesAndTraceLines) {
  const ByteString content = Load("content.bin");
  // A short byte string that is not a SignedData, used wherever a call needs input that cannot be
  // read as one.
  const ByteString junk = FromHex("300302010a");
  // The facade's own CP949 message for the four-signer case, compared byte for byte inside the
  // expected trace line.
  const std::string noSigner = Cp949("전자서명에 사용된 인증서가 존재하지 않습니다.");
  // A message without signers does not verify at all: the parse refuses it
  // before the count of signer certificates is asked.
  const std::string parse = "signedDataProcess.parseSignedData";
  // Each row names one call on a fresh object and what must follow it. Expected covers the code
  // and trace; cert and content name what the object must keep afterwards.
  struct Case {
    const char* name;
    std::function<int(CLSignedData&)> call;
    Expected expected;
    const char* cert;          // the fixture m_bsCert must hold; "" for none
    const ByteString* content; // what m_bsContent must hold; null for nothing
  };
  // A successful verify keeps the content but no certificate. A successful parse or digest verify
  // keeps the signer's certificate but no content. Every failure leaves both empty.
  const Case cases[] = {
      {"verify, SHA-1", [&](CLSignedData& s) { return s.VerifySignedData(Load("signed_sha1.cms")); },
       {0, 0, "", ""}, "", &content},
      {"verify, SHA-256", [&](CLSignedData& s) { return s.VerifySignedData(Load("signed_sha256.cms")); },
       {0, 0, "", ""}, "", &content},
      {"verify, three signers", [&](CLSignedData& s) { return s.VerifySignedData(Load("three_signers.cms")); },
       {0, 0, "", ""}, "", &content},
      {"verify, changed content",
       [&](CLSignedData& s) { return s.VerifySignedData(Tampered(Load("signed_sha1.cms"))); },
       {74, Expected::kFailed, Line("CLSignedData::VerifySignedData", parse, 74, ""), "PSignedDataProcess::"}, "", nullptr},
      {"parse, the signer's certificate", [&](CLSignedData& s) { return s.ParseSignedData(Load("signed_sha1.cms")); },
       {0, 0, "", ""}, "user_cert.der", nullptr},
      {"parse, signer user beside other",
       [&](CLSignedData& s) { return s.ParseSignedData(Load("user_with_other.cms")); }, {0, 0, "", ""},
       "user_cert.der", nullptr},
      {"parse, signer other beside user",
       [&](CLSignedData& s) { return s.ParseSignedData(Load("other_with_user.cms")); }, {0, 0, "", ""},
       "other_cert.der", nullptr},
      {"parse, certificates only", [&](CLSignedData& s) { return s.ParseSignedData(Load("certs_only.cms")); },
       {74, Expected::kFailed, Line("CLSignedData::ParseSignedData", parse, 74, ""), "signerInfo is empty"}, "", nullptr},
      {"parse, no SignedData", [&](CLSignedData& s) { return s.ParseSignedData(junk); },
       {74, Expected::kFailed, Line("CLSignedData::ParseSignedData", parse, 74, ""), "PSignedDataProcess::"}, "", nullptr},
      {"detached, SHA-1 digest",
       [&](CLSignedData& s) { return s.VerifySignedData_Hash(Load("detached_sha1.cms"), Digest("sha1", "content.bin")); },
       {0, 0, "", ""}, "user_cert.der", nullptr},
      {"detached, SHA-256 digest",
       [&](CLSignedData& s) {
         // openssl computes the digest over the same content the detached message was signed on,
         // using the algorithm the message declares.
         return s.VerifySignedData_Hash(Load("detached_sha256.cms"), Digest("sha256", "content.bin"));
       },
       {0, 0, "", ""}, "user_cert.der", nullptr},
      {"detached, the digest of other content",
       [&](CLSignedData& s) { return s.VerifySignedData_Hash(Load("detached_sha1.cms"), Digest("sha1", "user.pem")); },
       {74, Expected::kFailed, Line("CLSignedData::VerifySignedData_Hash", parse, 74, ""), "PSignedDataProcess::"}, "", nullptr},
      {"detached, certificates only",
       [&](CLSignedData& s) { return s.VerifySignedData_Hash(Load("certs_only.cms"), Digest("sha1", "content.bin")); },
       {74, Expected::kFailed, Line("CLSignedData::VerifySignedData_Hash", parse, 74, ""), "signerInfo is empty"}, "", nullptr},
      {"multi, one signer", [&](CLSignedData& s) { return s.ParseSignedDataMultiCert(Load("signed_sha1.cms")); },
       {0, 0, "", ""}, "", nullptr},
      {"multi, three signers", [&](CLSignedData& s) { return s.ParseSignedDataMultiCert(Load("three_signers.cms")); },
       {0, 0, "", ""}, "", nullptr},
      {"multi, four signers", [&](CLSignedData& s) { return s.ParseSignedDataMultiCert(Load("four_signers.cms")); },
       {75, 0, Line("CLSignedData::ParseSignedDataMultiCert", noSigner, 75, ""), ""}, "", nullptr},
      {"multi, certificates only",
       [&](CLSignedData& s) { return s.ParseSignedDataMultiCert(Load("certs_only.cms")); },
       {74, Expected::kFailed, Line("CLSignedData::ParseSignedDataMultiCert", parse, 74, ""), "signerInfo is empty"}, "", nullptr},
      {"multi, changed content",
       [&](CLSignedData& s) { return s.ParseSignedDataMultiCert(Tampered(Load("three_signers.cms"))); },
       {74, Expected::kFailed, Line("CLSignedData::ParseSignedDataMultiCert", parse, 74, ""), "PSignedDataProcess::"}, "", nullptr},
      {"signing time, none signed",
       [&](CLSignedData& s) { return s.GetSigningTime(Load("noattr.cms")); },
       {74, 0,
        Line("CLSignedData::GetSigningTime", "signedDataProcess.getSigningTime", 74,
             "signingTime of the first signer does not exist."),
        ""},
       "", nullptr},
      {"signing time, no signer",
       [&](CLSignedData& s) { return s.GetSigningTime(Load("certs_only.cms")); },
       {74, Expected::kFailed, Line("CLSignedData::GetSigningTime", parse, 74, ""), "signerInfo is empty"}, "", nullptr},
      {"signing time, changed content",
       [&](CLSignedData& s) { return s.GetSigningTime(Tampered(Load("signed_sha1.cms"))); },
       {74, Expected::kFailed, Line("CLSignedData::GetSigningTime", parse, 74, ""), "PSignedDataProcess::"}, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each row, so no row sees state left behind by an earlier call.
    CLSignedData mine;
    const int code = c.call(mine);
    CheckTrace(mine, code, c.expected);
    // An empty name in the table means GetCert must return nothing; otherwise it must equal the
    // fixture's bytes exactly.
    EXPECT_EQ(Hex(mine.GetCert()), c.cert[0] == '\0' ? "" : Hex(Load(c.cert)));
    EXPECT_EQ(Hex(mine.GetContent()), c.content == nullptr ? "" : Hex(*c.content));
    // No row here is a successful GetSigningTime, so every row, the failing signing-time calls
    // included, must leave the text empty.
    EXPECT_EQ(mine.GetSigningTimeText().getLength(), 0);
  }

  // One of the two messages above puts the signer's certificate second:
  // openssl orders the set by encoding, the same way in both.
  PSignedDataProcess first, second;
  // Both messages are parsed through the process class directly, to see the certificates in the
  // order they are stored.
  ASSERT_EQ(first.parseSignedData(Load("user_with_other.cms"), 0), 0);
  ASSERT_EQ(second.parseSignedData(Load("other_with_user.cms"), 0), 0);
  ByteString a, b;
  ASSERT_EQ(first.getCert(0, a), 0);
  ASSERT_EQ(second.getCert(0, b), 0);
  // The first stored certificate is the same in both messages, yet the facade returned user_cert
  // and other_cert for them above. It therefore picks the certificate belonging to the signer, not
  // simply the first one.
  EXPECT_EQ(Hex(a), Hex(b));
}

// The signing time as local time of its own instant, beside `date` in the
// same zone; winter and summer instants fall in different offsets.
TEST(SignedDataFacade, SigningTimeIsLocalTime) {
  // grep keeps two lines after each signingTime match and sed keeps the text after "UTCTIME:". The
  // result is the time as openssl prints it, which `date -d` can parse.
  const std::string printed = testing_support::Shell(
      "openssl cms -cmsout -print -inform DER -in " + ShellQuote(Fixture("signed_sha1.cms")) +
      " | grep -A2 'signingTime' | sed -n 's/.*UTCTIME://p'");
  // An empty result would leave `date` nothing to convert, so the test stops before any zone is
  // compared.
  ASSERT_FALSE(printed.empty());
  // UTC has no offset, Seoul no summer time, New York a one-hour summer shift and Lord Howe a
  // half-hour one. A wrong offset or a missed summer rule therefore shows in at least one zone.
  for (const char* zone : {"UTC", "Asia/Seoul", "America/New_York", "Australia/Lord_Howe"}) {
    SCOPED_TRACE(zone);
    // `date` renders the same instant in the same zone with the pattern the facade is expected to
    // use, 19 characters in the form YYYY/MM/DD HH:MM:SS.
    const std::string expected = testing_support::Shell("TZ=" + std::string(zone) + " date -d " + ShellQuote(printed) +
                                                        " '+%Y/%m/%d %H:%M:%S'");
    // The zone is pinned only for the facade's own conversion, after `date` has run, and is
    // restored at the end of each iteration.
    const ScopedZone pinned(zone);
    CLSignedData mine;
    ASSERT_EQ(mine.GetSigningTime(Load("signed_sha1.cms")), 0) << Str(mine.GetErrorTrace());
    EXPECT_EQ(Str(mine.GetSigningTimeText()), expected);
  }
}

// RSA PKCS#1 v1.5 signatures are deterministic: ours equal openssl's, and
// each side verifies the other's.
TEST(SignedDataFacade, BareSignaturesMatchOpenssl) {
  const ByteString cert = Load("user_cert.der"), key = Load("user_key.der"), data = Load("content.bin");
  // The public key in PEM, because `openssl dgst -verify` takes a key, not a certificate.
  const std::string pubkey = testing_support::ScratchDir("signed_pubkey") + "/user.pub.pem";
  testing_support::Shell("openssl x509 -inform DER -in " + ShellQuote(Fixture("user_cert.der")) +
                         " -pubkey -noout > " + ShellQuote(pubkey));
  struct Case {
    const char* name;
    int algorithm;
    const char* md;
  };
  // Pairs each facade algorithm number with the openssl digest name that must yield the identical
  // signature.
  const Case cases[] = {{"MD5", 1002, "md5"}, {"SHA-1", 1011, "sha1"}, {"SHA-256", 1012, "sha256"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLSignedData mine;
    ByteString signature;
    ASSERT_EQ(mine.MakeSignature(c.algorithm, cert, key, data, signature), 0) << Str(mine.GetErrorTrace());
    // openssl signs the same bytes with the PEM form of the same key. The hex texts can be
    // compared directly because PKCS#1 v1.5 padding has no random part.
    const std::string theirs = facadetest::Openssl(std::string("dgst -") + c.md + " -sign " +
                                                   ShellQuote(Fixture("user.key")), data);
    EXPECT_EQ(Hex(signature), theirs);
    const std::string ours = Save("sig.bin", signature);
    EXPECT_EQ(testing_support::Shell("openssl dgst -" + std::string(c.md) + " -verify " + ShellQuote(pubkey) +
                                     " -signature " + ShellQuote(ours) + " " + ShellQuote(Fixture("content.bin"))),
              "Verified OK");
    CLSignedData check;
    // The other direction: openssl's hex signature is turned back into bytes and checked by the
    // facade.
    EXPECT_EQ(check.VerifySignature(cert, data, HexBytes(theirs), c.algorithm, 0), 0) << Str(check.GetErrorTrace());
  }
}

// Failing bare-signature calls, each with its code, its trace line and the underlying class named
// in the detail, and none may write to the output.
TEST(SignedDataFacade, BareSignatureCodesAndTraceLines) {
  const ByteString cert = Load("user_cert.der"), key = Load("user_key.der"), data = Load("content.bin");
  ByteString good;
  {
    CLSignedData maker;
    // One valid SHA-1 signature is made here and shared by the verify rows. The maker goes out of
    // scope so no row reuses its state.
    ASSERT_EQ(maker.MakeSignature(1011, cert, key, data, good), 0);
  }
  ByteString bad = good;
  // Flipping the low bit of byte 10 keeps the length while breaking the signature.
  bad.setAt(10, static_cast<unsigned char>(good.getBytes()[10] ^ 1));
  struct Case {
    const char* name;
    std::function<int(CLSignedData&, ByteString&)> call;
    Expected expected;
  };
  // The certificate passed as key, the key passed as data, and another signer's certificate: each
  // failure lands on the facade step named in its trace line.
  const Case cases[] = {
      {"sign with no key", [&](CLSignedData& s, ByteString& out) { return s.MakeSignature(1011, cert, cert, data, out); },
       {74, Expected::kFailed, Line("CLSignedData::MakeSignature", "privateKey.genSignature", 74, ""), "PPrivateKey::"}},
      {"a changed signature",
       [&](CLSignedData& s, ByteString&) { return s.VerifySignature(cert, data, bad, 1011, 0); },
       {76, Expected::kFailed, Line("CLSignedData::VerifySignature", "publicKey.verifySignatureWithCert", 76, ""), "PPublicKey::"}},
      {"other data", [&](CLSignedData& s, ByteString&) { return s.VerifySignature(cert, key, good, 1011, 0); },
       {76, Expected::kFailed, Line("CLSignedData::VerifySignature", "publicKey.verifySignatureWithCert", 76, ""), "PPublicKey::"}},
      {"another signer's certificate",
       [&](CLSignedData& s, ByteString&) { return s.VerifySignature(Load("other_cert.der"), data, good, 1011, 0); },
       {76, Expected::kFailed, Line("CLSignedData::VerifySignature", "publicKey.verifySignatureWithCert", 76, ""), "PPublicKey::"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLSignedData mine;
    // The output starts with a known value, so a failing call that still wrote to it is caught.
    ByteString out("untouched");
    const int code = c.call(mine, out);
    CheckTrace(mine, code, c.expected);
    EXPECT_EQ(Str(out), "untouched");
  }
}

// What the signing side writes, openssl verifies and describes; what
// openssl wrote, a further signer joins.
TEST(SignedDataFacade, SignsForOpenssl) {
  const ByteString cert = Load("user_cert.der"), key = Load("user_key.der"), content = Load("content.bin");
  // The content as text, for comparing with what openssl writes out.
  const std::string text(content.getString(), static_cast<size_t>(content.getLength()));

  CLSignedData made;
  // kFormatContentInfo yields a message wrapped in ContentInfo, which openssl reads without help.
  ASSERT_EQ(made.MakeSignedData(CLSignedData::kFormatContentInfo, cert, key, content), 0)
      << Str(made.GetErrorTrace());
  EXPECT_EQ(OpensslVerify(made.GetSignedData()), text);
  const std::string printed = OpensslPrint(made.GetSignedData());
  // The printed structure must show the wrapper's content type, attached data, a SHA-1 digest, a
  // signer named by issuer and serial, and both signed attributes.
  for (const char* part : {"contentType: pkcs7-signedData", "eContentType: pkcs7-data", "algorithm: sha1",
                           "d.issuerAndSerialNumber:", "object: signingTime", "object: messageDigest"}) {
    EXPECT_NE(printed.find(part), std::string::npos) << part << "\n" << printed;
  }
  CLSignedData read;
  // The facade reads its own message back; each call fills a different part of the same object.
  ASSERT_EQ(read.VerifySignedData(made.GetSignedData()), 0);
  EXPECT_EQ(Str(read.GetContent()), text);
  ASSERT_EQ(read.ParseSignedData(made.GetSignedData()), 0);
  EXPECT_EQ(Hex(read.GetCert()), Hex(cert));
  ASSERT_EQ(read.GetSigningTime(made.GetSignedData()), 0);
  // 19 is the length of YYYY/MM/DD HH:MM:SS, the pattern the local-time tests compare against.
  EXPECT_EQ(read.GetSigningTimeText().getLength(), 19);

  // A digest signed detached, declared with the algorithm that made it.
  struct Case {
    const char* name;
    int algorithm;
    const char* md;
  };
  // Algorithm 0 must act as SHA-1: the message then declares sha1, which is checked below.
  for (const Case& c : {Case{"SHA-1 by 0", 0, "sha1"}, Case{"SHA-1", 1011, "sha1"}, Case{"SHA-256", 1012, "sha256"}}) {
    SCOPED_TRACE(c.name);
    const ByteString digest = Digest(c.md, "content.bin");
    CLSignedData detached;
    // Format 2 is accepted for digest signing, though MakeSignedData refuses format 2 in the codes
    // table further down.
    ASSERT_EQ(detached.MakeSignedData_Hash(2, cert, key, digest, c.algorithm), 0) << Str(detached.GetErrorTrace());
    // Bare: the SEQUENCE starts with the version, not with a content type.
    const std::string second = testing_support::Shell(
        "openssl asn1parse -inform DER -in " + ShellQuote(Save("bare.der", detached.GetSignedData())) + " | sed -n 2p");
    EXPECT_NE(second.find("prim: INTEGER"), std::string::npos) << second;
    // openssl cms reads messages only with the ContentInfo wrapper, so the bare output is wrapped
    // before openssl sees it.
    const ByteString wrapped = InContentInfo(detached.GetSignedData());
    // Although only a digest was signed, the message verifies against the content file that digest
    // came from.
    EXPECT_EQ(OpensslVerify(wrapped, "content.bin"), text);
    const std::string described = OpensslPrint(wrapped);
    EXPECT_NE(described.find(std::string("algorithm: ") + c.md), std::string::npos) << described;
    EXPECT_NE(described.find("eContent: <ABSENT>"), std::string::npos) << described;
    CLSignedData check;
    // The facade itself reads the bare form with no wrapper added.
    ASSERT_EQ(check.VerifySignedData_Hash(detached.GetSignedData(), digest), 0) << Str(check.GetErrorTrace());
    EXPECT_EQ(Hex(check.GetCert()), Hex(cert));
  }

  // A second signer joins openssl's message; both verify.
  CLSignedData added;
  // A second signer is added to the message openssl made, with the other fixture's certificate and
  // key.
  ASSERT_EQ(added.AddSignedData(CLSignedData::kFormatContentInfo, Load("other_cert.der"), Load("other_key.der"),
                                Load("signed_sha1.cms")),
            0)
      << Str(added.GetErrorTrace());
  EXPECT_EQ(OpensslVerify(added.GetSignedData()), text);
  PSignedDataProcess both;
  ASSERT_EQ(both.parseSignedData(added.GetSignedData(), 1), 0) << Str(both.getErrorMessage());
  // Two SignerInfos: openssl's original one and the one just added.
  EXPECT_EQ(both.getSignerInfoCnt(), 2);
  CLSignedData multi;
  // Two signers are within what the multi-certificate parse accepts; three passed and four gave 75
  // in the table above.
  EXPECT_EQ(multi.ParseSignedDataMultiCert(added.GetSignedData()), 0);
}

// Signing times of chosen instants, written by the builder: past 2038, past
// 2049 (GeneralizedTime), in summer and in winter, each read as the local
// time of its own instant.
TEST(SignedDataFacade, SigningTimesOfChosenInstants) {
  const ByteString cert = Load("user_cert.der"), key = Load("user_key.der");
  // The first two instants fit in a signed 32-bit time. 2240000000 exceeds 2147483647. 2600000000
  // lies past the 2049 bound named above, where GeneralizedTime is used.
  for (const int64_t when : {int64_t(1784000000), int64_t(1798000000), int64_t(2240000000), int64_t(2600000000)}) {
    PSignedData builder;
    builder.setMakeOption(PSignedData::kContentInfo);
    // The builder receives a pointer; `when` lives for the whole iteration, past makeSignedData.
    builder.setSigningTime(&when);
    ASSERT_EQ(builder.setTobeSignedData(ByteString("timed"), nullptr), 0);
    ASSERT_EQ(builder.addSignerCert(cert, key, 0), 0) << Str(builder.getErrorMessage());
    ByteString message;
    ASSERT_EQ(builder.makeSignedData(message), 0);
    for (const char* zone : {"Asia/Seoul", "America/New_York", "Europe/London"}) {
      SCOPED_TRACE(std::to_string(when) + " in " + zone);
      // `date -d @seconds` converts the epoch seconds directly, so the expected text does not
      // depend on how the message encodes the time.
      const std::string expected = testing_support::Shell("TZ=" + std::string(zone) + " date -d @" +
                                                          std::to_string(when) + " '+%Y/%m/%d %H:%M:%S'");
      // Pinned only around the facade's own conversion, after `date` has produced the expected
      // text.
      const ScopedZone pinned(zone);
      CLSignedData mine;
      ASSERT_EQ(mine.GetSigningTime(message), 0) << Str(mine.GetErrorTrace());
      EXPECT_EQ(Str(mine.GetSigningTimeText()), expected);
    }
  }
}

TEST(SignedDataFacade, SigningCodesAndTraceLines) {
  const ByteString cert = Load("user_cert.der"), key = Load("user_key.der"), content = Load("content.bin");
  const ByteString junk = FromHex("300302010a");
  const ByteString sha1 = Digest("sha1", "content.bin");
  // The facade's CP949 message for a format it does not support.
  const std::string badFormat = Cp949("지원하지 않는 서명 포멧입니다.");
  const std::string make = "CLSignedData::MakeSignedData", hash = "CLSignedData::MakeSignedData_Hash",
                    add = "CLSignedData::AddSignedData";
  struct Case {
    const char* name;
    std::function<int(CLSignedData&)> call;
    Expected expected;
  };
  // MakeSignedData refuses format 2 and AddSignedData refuses format 0, with 70 and the facade's
  // own message and no underlying detail. Format 4 passes that check, so the later rows reach the
  // signer or message step.
  const Case cases[] = {
      {"make, format 2", [&](CLSignedData& s) { return s.MakeSignedData(2, cert, key, content); },
       {70, 0, Line(make, badFormat, 70, ""), ""}},
      {"add, format 0", [&](CLSignedData& s) { return s.AddSignedData(0, cert, key, Load("signed_sha1.cms")); },
       {70, 0, Line(add, badFormat, 70, ""), ""}},
      {"make, no private key", [&](CLSignedData& s) { return s.MakeSignedData(4, cert, junk, content); },
       {72, Expected::kFailed, Line(make, "signedData.addSignerCert", 72, ""), "PSignedData::"}},
      {"make, no certificate", [&](CLSignedData& s) { return s.MakeSignedData(4, junk, key, content); },
       {72, Expected::kFailed, Line(make, "signedData.addSignerCert", 72, ""), "PSignedData::"}},
      {"digest, HAS-160 with an RSA key", [&](CLSignedData& s) { return s.MakeSignedData_Hash(2, cert, key, sha1, 1020); },
       {72, Expected::kFailed, Line(hash, "signedData.addSignerCert", 72, ""), "PSignedData::"}},
      {"digest, no hash algorithm", [&](CLSignedData& s) { return s.MakeSignedData_Hash(2, cert, key, sha1, 4000); },
       {72, Expected::kFailed, Line(hash, "signedData.addSignerCert", 72, ""), "PSignedData::"}},
      {"add to a detached SignedData",
       [&](CLSignedData& s) { return s.AddSignedData(4, cert, key, Load("detached_sha1.cms")); },
       {71, Expected::kFailed, Line(add, "signedData.setSignedData", 71, ""), "PSignedData::"}},
      {"add to no SignedData", [&](CLSignedData& s) { return s.AddSignedData(4, cert, key, junk); },
       {71, Expected::kFailed, Line(add, "signedData.setSignedData", 71, ""), "PSignedData::"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLSignedData mine;
    CheckTrace(mine, c.call(mine), c.expected);
    // No failing call leaves a message behind.
    EXPECT_EQ(mine.GetSignedData().getLength(), 0);
  }
}

}  // namespace
