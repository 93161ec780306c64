// The enveloped-data facade: what Envelop makes, `openssl cms -decrypt`
// opens and `openssl cms -cmsout -print` describes (key transport by issuer
// and serial number, triple DES); what `openssl cms -encrypt -des3` makes,
// OpenEnvelop opens; and one table with every reachable code and its trace
// line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CLEnvelopedData.h"
#include "FacadeTestSupport.h"

namespace {

using facadetest::CheckTrace;
using facadetest::Expected;
using facadetest::Fixture;
using facadetest::Line;
using facadetest::Load;
using facadetest::Save;
using testing_support::ShellQuote;
using wiretest::BS;
using wiretest::FromHex;
using wiretest::Hex;
using wiretest::Str;

// The content encrypted by openssl to the recipients' certificates.
ByteString OpensslEnvelope(const std::string& data, const std::string& recipients) {
  // -binary stops openssl from translating line ends, so decryption gives back exactly the input
  // bytes. A failed run is recorded as a test failure, but whatever openssl printed is still
  // returned.
  const auto run = testing_support::RunCommand("openssl cms -encrypt -binary -des3 -outform DER " + recipients, data);
  EXPECT_EQ(run.exit_code, 0) << recipients;
  return BS(run.output);
}

// Builds one " -recip <path>" argument for the named fixture's PEM certificate. The leading space
// lets several of them be joined, as the two-recipient case does.
std::string Recip(const char* name) { return " -recip " + ShellQuote(Fixture(std::string(name) + ".pem")); }

TEST(EnvelopedDataFacade, RoundTripsWithOpenssl) {
  const ByteString userCert = Load("user_cert.der"), userKey = Load("user_key.der");
  // 16 bytes fill two triple-DES blocks and then get a whole block of padding. The empty string
  // gives one block of padding only. 1000 bytes span many blocks.
  for (const std::string& data : {std::string("sixteen bytes!!!"), std::string(""), std::string(1000, 'q')}) {
    // Failures are labelled by length, since the three contents differ in size.
    SCOPED_TRACE(data.size());
    CLEnvelopedData mine;
    ASSERT_EQ(mine.Envelop(CLEnvelopedData::kOptionContentInfo, userCert, BS(data)), 0)
        << Str(mine.GetErrorTrace());
    // Save writes the output to a scratch file. The path is shell-quoted because it is spliced
    // into a command.
    const std::string path = ShellQuote(Save("ours.cms", mine.GetOutput()));
    // openssl needs both the recipient's certificate and the matching private key to decrypt.
    const auto opened = testing_support::RunCommand("openssl cms -decrypt -binary -inform DER -in " + path +
                                                    Recip("user") + " -inkey " + ShellQuote(Fixture("user.key")));
    EXPECT_EQ(opened.exit_code, 0);
    EXPECT_EQ(opened.output, data);
    const std::string printed = testing_support::Shell("openssl cms -cmsout -print -inform DER -in " + path);
    for (const char* part : {"contentType: pkcs7-envelopedData", "d.ktri:", "d.issuerAndSerialNumber:",
                             "algorithm: rsaEncryption", "algorithm: des-ede3-cbc"}) {
      EXPECT_NE(printed.find(part), std::string::npos) << part << "\n" << printed;
    }
    CLEnvelopedData back;
    // The facade also reads its own output, so Envelop and OpenEnvelop are checked against each
    // other as well as against openssl.
    ASSERT_EQ(back.OpenEnvelop(mine.GetOutput(), userCert, userKey), 0) << Str(back.GetErrorTrace());
    EXPECT_EQ(Str(back.GetOutput()), data);

    CLEnvelopedData theirs;
    ASSERT_EQ(theirs.OpenEnvelop(OpensslEnvelope(data, Recip("user")), userCert, userKey), 0)
        << Str(theirs.GetErrorTrace());
    EXPECT_EQ(Str(theirs.GetOutput()), data);
  }

  // Among several recipients the caller's own is found, wherever it stands.
  CLEnvelopedData second;
  // The caller's certificate belongs to the second of the two recipients, so the first recipient's
  // entry has to be passed over.
  ASSERT_EQ(second.OpenEnvelop(OpensslEnvelope("to both", Recip("user") + Recip("other")), Load("other_cert.der"),
                               Load("other_key.der")),
            0)
      << Str(second.GetErrorTrace());
  EXPECT_EQ(Str(second.GetOutput()), "to both");

  // Any option but 2 gives the bare EnvelopedData: a SEQUENCE that starts
  // with its version, not with a content type.
  CLEnvelopedData bare;
  ASSERT_EQ(bare.Envelop(0, userCert, BS("bare")), 0);
  // sed -n 2p keeps the second line of asn1parse's output, which is the first element inside the
  // outer SEQUENCE. A ContentInfo would show its content-type OBJECT there.
  const std::string parsed = testing_support::Shell("openssl asn1parse -inform DER -in " +
                                                    ShellQuote(Save("bare.der", bare.GetOutput())) + " | sed -n 2p");
  EXPECT_NE(parsed.find("prim: INTEGER"), std::string::npos) << parsed;
  CLEnvelopedData bareBack;
  // OpenEnvelop reads the bare form as well as the ContentInfo form.
  ASSERT_EQ(bareBack.OpenEnvelop(bare.GetOutput(), userCert, userKey), 0) << Str(bareBack.GetErrorTrace());
  EXPECT_EQ(Str(bareBack.GetOutput()), "bare");
}

TEST(EnvelopedDataFacade, CodesAndTraceLines) {
  const ByteString userCert = Load("user_cert.der"), userKey = Load("user_key.der");
  const ByteString otherCert = Load("other_cert.der"), otherKey = Load("other_key.der");
  // Bytes that are neither a certificate nor an EnvelopedData, so each call that needs one fails.
  const ByteString junk = FromHex("300302010a");
  const ByteString toUser = OpensslEnvelope("sixteen bytes!!!", Recip("user"));
  // The padding of the last block goes wrong when the block before it is
  // changed: 16 bytes end in a whole block of padding.
  ByteString badPadding = toUser;
  // The encrypted content ends the message, so its last 8 bytes are the final block, and length-9
  // is the last byte of the block before it. Here 16 bytes plus 8 bytes of padding make 3 blocks.
  // In CBC, flipping bits of that byte flips the same bits of the final plaintext byte, which is
  // the padding length 08 and becomes f8.
  const int at = toUser.getLength() - 9;
  badPadding.setAt(at, static_cast<unsigned char>(toUser.getBytes()[at] ^ 0xf0));
  struct Case {
    const char* name;
    std::function<int(CLEnvelopedData&)> call;
    Expected expected;
  };
  const std::string open = "CLEnvelopedData::OpenEnvelop";
  // Envelop fails with 30. OpenEnvelop fails with 32, 33 or 34 depending on the step that broke. A
  // foreign message, a wrong key and junk all surface at the parse step as 33.
  const Case cases[] = {
      {"envelop to no certificate",
       [&](CLEnvelopedData& e) { return e.Envelop(CLEnvelopedData::kOptionContentInfo, junk, BS("x")); },
       {30, Expected::kFailed, Line("CLEnvelopedData::Envelop", "envData.addRecipientByCert", 30, ""),
        "PEnvelopedData::"}},
      {"open with no certificate", [&](CLEnvelopedData& e) { return e.OpenEnvelop(toUser, junk, userKey); },
       {32, Expected::kFailed, Line(open, "envDataProcess.setRecipientIdentifier", 32, ""),
        "PEnvelopedDataProcess::"}},
      {"open a message for someone else",
       [&](CLEnvelopedData& e) { return e.OpenEnvelop(toUser, otherCert, otherKey); },
       {33, Expected::kFailed, Line(open, "envDataProcess.parseEnvelopedData", 33, ""), "PEnvelopedDataProcess::"}},
      {"open with the wrong key", [&](CLEnvelopedData& e) { return e.OpenEnvelop(toUser, userCert, otherKey); },
       {33, Expected::kFailed, Line(open, "envDataProcess.parseEnvelopedData", 33, ""), "PEnvelopedDataProcess::"}},
      {"open no EnvelopedData", [&](CLEnvelopedData& e) { return e.OpenEnvelop(junk, userCert, userKey); },
       {33, Expected::kFailed, Line(open, "envDataProcess.parseEnvelopedData", 33, ""), "PEnvelopedDataProcess::"}},
      {"open a content whose padding fails",
       [&](CLEnvelopedData& e) { return e.OpenEnvelop(badPadding, userCert, userKey); },
       {34, Expected::kFailed, Line(open, "envDataProcess.getContent", 34, ""), "PEnvelopedDataProcess::"}},
  };
  // Each case runs on a fresh object, and a failed call must leave GetOutput empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLEnvelopedData mine;
    CheckTrace(mine, c.call(mine), c.expected);
    EXPECT_EQ(mine.GetOutput().getLength(), 0);
  }
}

}  // namespace
