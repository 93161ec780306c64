/*
 * Tests the wrapper around the crypto core library. Each operation is run through the wrapper, and
 * the result is checked against the openssl command line or against published test vectors. Before
 * every test, the fixture loads the library and initialises it from a scratch configuration that
 * names the fixture trust folder. It then points the provider's input at a shared DataBuffer, so
 * operations without a data argument read whatever SetInput stored last. Profiles are written into
 * the program's profile folder and named by bare name. Most tests end by checking that
 * LeftoverProfiles counts zero.
 */
#include "CVXTCoreProvider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Cp949.h"
#include "ProviderTestSupport.h"
#include "SKCommIC.h"
#include "WinPath.h"

using namespace providertest;

namespace {

// Fixture shared by every test below: the provider under test, the buffer it reads input from, and
// the fixture user's certificate entry.
class VXTCoreProviderTest : public ::testing::Test {
 protected:
  // Order matters here: Load must come before Init can hand the configuration to the core. The
  // input pointer must be set before any operation that reads the data to process. A failed ASSERT
  // in SetUp keeps the test body from running.
  void SetUp() override {
    ASSERT_EQ(provider.Load(), 0);
    // The configuration is written fresh each run, so that TrustFolder names this machine's copy
    // of the fixture trust folder.
    const std::string conf = WriteScratch(
        "VXTCore.conf", "[VXTCore]\nTrustFolder=" + MachineFixture("trust") +
                            "\nCipherIV=00000000000000000000000000000000\n");
    // Init is given the Windows-form path that MachinePath makes from the scratch file's host
    // path.
    ASSERT_EQ(provider.Init(testing_support::MachinePath(conf).c_str()), 0);
    // The provider stores the address of the fixture's buffer, so every later SetInput is seen by
    // it without further calls.
    provider.input = &input;
  }

  // A failed Assign is fatal, because the operation would otherwise read whatever input was stored
  // before.
  void SetInput(const std::string& bytes) { ASSERT_TRUE(input.Assign(bytes.data(), bytes.size())); }
  // Copies exactly length() bytes, so binary output with zero bytes inside is kept whole.
  static std::string Text(const DataBuffer& b) { return std::string(b.text(), b.length()); }

  // A named profile in the program's profile folder.
  static void NamedProfile(const std::string& name, const std::string& text) {
    // The folder constant is a Windows path; ToHost maps it to the host side, and mkdir -p lets
    // repeated calls reuse the folder.
    const std::string folder = winpath::ToHost(CVXTCoreProvider::kProfileFolder);
    testing_support::Shell("mkdir -p " + testing_support::ShellQuote(folder));
    testing_support::WriteFile(folder + "/" + name, text);
  }

  CVXTCoreProvider provider;
  DataBuffer input;
  // The entry's certLocation and keyLocation are arrays, and index 0 (the signing pair) is the one
  // these tests use.
  CCertItem user = FixtureUser();
};

}  // namespace

// GetType and GetProvider identify the wrapper. The X-macro list then visits every core function
// pointer the wrapper binds, and reports each missing one by name.
TEST_F(VXTCoreProviderTest, BindsEveryFunctionItWraps) {
  EXPECT_EQ(provider.GetType(), 1);
  EXPECT_EQ(provider.GetProvider(), &provider);
  int bound = 0, total = 0;
#define COUNT(name)                                   \
  ++total;                                            \
  if (provider.core.name) ++bound;                    \
  else ADD_FAILURE() << #name << " is not exported";
  // Expands COUNT once per listed function, so total equals the list's length. Pinning it at 58
  // catches a function added to or dropped from the list.
  VXTCORE_PROVIDER_FUNCTIONS(COUNT)
#undef COUNT
  EXPECT_EQ(bound, total);
  EXPECT_EQ(total, 58);
}

// A missing file and a file the core rejects both give -1. Init may be called again on a provider
// that SetUp already initialised.
TEST_F(VXTCoreProviderTest, InitReportsAConfigurationTheCoreRefuses) {
  EXPECT_EQ(provider.Init("C:\\no\\such\\VXTCore.conf"), -1);
  const std::string bad = WriteScratch("bad.conf", "[VXTCore]\nDigestAlgorithm=77\n");
  EXPECT_EQ(provider.Init(testing_support::MachinePath(bad).c_str()), -1);
}

// A provider that was never loaded answers -1 from every entry point, GetErrorCode included, and
// an empty string from GetErrorText.
TEST_F(VXTCoreProviderTest, WithoutTheLibraryEveryOperationFails) {
  CVXTCoreProvider unloaded;
  DataBuffer out, sig;
  unloaded.input = &input;
  EXPECT_EQ(unloaded.Init(nullptr), -1);
  EXPECT_EQ(unloaded.SignWithEntry(&user, 1, 0, &out), -1);
  EXPECT_EQ(unloaded.Verify("x", 1, &sig, &out), -1);
  EXPECT_EQ(unloaded.Hash(6, &out), -1);
  EXPECT_EQ(unloaded.GetErrorCode(), -1);
  EXPECT_EQ(unloaded.GetErrorText(0x3001), "");
  EXPECT_EQ(unloaded.Reserved31("x", 0, &out, 0), -1);
  EXPECT_EQ(provider.Reserved32(&user, 0, &out, 0), -1);
  // The failed calls leave the output buffer with no data.
  EXPECT_EQ(out.data(), nullptr);
  CCertItem entry;
  // SetFromCert fails as well when the provider it is handed has no core.
  EXPECT_EQ(entry.SetFromCert(&unloaded, 0, "MIIB"), -1);
}

// SignWithEntry signs the input with the entry's key, unlocked by the password set beforehand. It
// outputs Base64 text of DER with the content attached, since openssl's verify prints that content
// back.
TEST_F(VXTCoreProviderTest, SignsWithAnEntryAsOpensslVerifies) {
  SetInput("document to sign");
  provider.SetPassword(Password().c_str());
  DataBuffer out;
  ASSERT_EQ(provider.SignWithEntry(&user, 1, 0, &out), 0) << provider.GetErrorText(provider.GetErrorCode());
  EXPECT_EQ(LeftoverProfiles(), 0);
  const std::string der = FromBase64(Text(out));
  const std::string p7 = WriteScratch("signed.der", der);
  EXPECT_EQ(Openssl("cms -verify -inform DER -in " + p7 + " -CAfile " + Fixture("ca/root.pem") + " -purpose any"),
            "document to sign");
  // A wrong password fails and the output is left alone.
  provider.SetPassword("wrong");
  // Prefilled so the test can see that a failed signing does not touch the output.
  DataBuffer untouched("keep", 4);
  EXPECT_EQ(provider.SignWithEntry(&user, 1, 0, &untouched), -1);
  EXPECT_EQ(Text(untouched), "keep");
  // After the failed call, GetErrorCode holds the wrong-password code rather than a generic
  // failure.
  EXPECT_EQ(provider.GetErrorCode(), QX_ERR_WRONG_PASSWORD);
  EXPECT_EQ(LeftoverProfiles(), 0);
}

// Sign takes a profile name, not a path. The provider resolves it inside the profile folder, so
// any name that could leave that folder is refused, and no output is written.
TEST_F(VXTCoreProviderTest, NamedProfilesAreBareNamesOfTheProfileFolder) {
  // The profile points the core at the fixture user's certificate and key files, which is all a
  // signing profile needs here.
  NamedProfile("user.spf", "[Context]\nSignCertFilePath=" + user.certLocation[0] + "\nSignPrivKeyPath=" +
                               user.keyLocation[0] + "\n");
  SetInput("named");
  provider.SetPassword(Password().c_str());
  DataBuffer out;
  ASSERT_EQ(provider.Sign("user", 0, 0, &out), 0);
  // Detached: the content is given to the verifier.
  const std::string p7 = WriteScratch("detached.der", FromBase64(Text(out)));
  const std::string content = WriteScratch("content", "named");
  Openssl("cms -verify -inform DER -in " + p7 + " -content " + content + " -CAfile " + Fixture("ca/root.pem") +
          " -purpose any -out /dev/null");
  struct Case {
    const char* name;
  };
  // Each name tries a different way out of the folder: parent reference, backslash, forward slash,
  // drive colon, and an absolute folder path.
  for (const char* name : {"..", "..\\user", "a/b", "c:user", "\\Program Files\\NVL\\Profile\\user"}) {
    SCOPED_TRACE(name);
    DataBuffer refused;
    EXPECT_EQ(provider.Sign(name, 0, 0, &refused), -1);
    EXPECT_EQ(refused.data(), nullptr);
  }
  // A 300-character name has no separator at all and is still refused, for its length alone.
  const std::string long_name(300, 'p');
  EXPECT_EQ(provider.Sign(long_name.c_str(), 0, 0, &out), -1);
  // An empty name reaches the core as an empty path, which it refuses.
  EXPECT_EQ(provider.Sign("", 0, 0, &out), -1);
  EXPECT_EQ(provider.GetErrorCode(), QX_ERR_ARGUMENT);
}

// Signatures made by openssl are checked by VerifyWithOptions, with flags as arguments, and by
// Verify, with a profile. Form 1 means the signature argument is Base64 text.
TEST_F(VXTCoreProviderTest, VerifiesWhatOpensslSigned) {
  const std::string content = WriteScratch("content", "signed by openssl");
  const std::string signed_der = Openssl("cms -sign -binary -nodetach -outform DER -in " + content + " -signer " +
                                         Fixture("plain/npki_sign.pem") + " -inkey " +
                                         Fixture("plain/npki_sign.key.pem"));
  const std::string expired_der = Openssl("cms -sign -binary -nodetach -outform DER -in " + content + " -signer " +
                                          Fixture("plain/expired.pem") + " -inkey " +
                                          Fixture("plain/expired.key.pem"));
  DataBuffer sig(signed_der.data(), signed_der.size());
  DataBuffer old(expired_der.data(), expired_der.size());
  // The signature is given as bytes; the core takes form 1 as Base64 text.
  const std::string sig_text = ToBase64(signed_der);
  DataBuffer sig_b64(sig_text.data(), sig_text.size());
  const std::string old_text = ToBase64(expired_der);
  DataBuffer old_b64(old_text.data(), old_text.size());
  // Profile that turns path validation on; Verify below uses it by its bare name.
  NamedProfile("verify.spf", "[Context]\nPathValidationOp=VALIDATION_ON\n");
  struct Case {
    const char* name;
    int flags;
    const DataBuffer* signature;
    int rc;
  };
  // Flag bit 1 turns on the time check. The expired signer passes with flags 0 and fails with
  // flags 1, while the current signer passes with all of 7.
  const Case cases[] = {
      {"every check", 7, &sig_b64, 0},
      {"expired signer, no checks", 0, &old_b64, 0},
      {"expired signer, time check", 1, &old_b64, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataBuffer out;
    // On success the output carries the signed content, because openssl attached it with
    // -nodetach.
    EXPECT_EQ(provider.VerifyWithOptions(c.flags, 1, c.signature, &out), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(Text(out), "signed by openssl");
    }
  }
  DataBuffer out;
  ASSERT_EQ(provider.Verify("verify", 1, &sig_b64, &out), 0);
  EXPECT_EQ(Text(out), "signed by openssl");
  EXPECT_EQ(LeftoverProfiles(), 0);
  (void)sig;
  (void)old;
}

// EnvelopWithEntry envelops the input for the entry's key management certificate, and openssl
// opens it with the matching key. The reverse direction is then checked with an envelope that
// openssl made.
TEST_F(VXTCoreProviderTest, EnvelopsForOpensslAndOpensWhatOpensslEnveloped) {
  SetInput("secret for the recipient");
  DataBuffer out;
  ASSERT_EQ(provider.EnvelopWithEntry(&user, &out), 0);
  const std::string p7 = WriteScratch("env.der", FromBase64(Text(out)));
  EXPECT_EQ(Openssl("cms -decrypt -provider legacy -provider default -inform DER -in " + p7 + " -recip " +
                    Fixture("plain/npki_km.pem") + " -inkey " + Fixture("plain/npki_km.key.pem")),
            "secret for the recipient");
  // The recipient's DN as the core lists it.
  const std::string der = FromBase64(Text(out));
  DataBuffer env(der.data(), der.size());
  // The single-DN call writes into this 256-byte array, which strlen below reads as a terminated
  // string.
  char dn[256];
  ASSERT_EQ(provider.GetDNFromEnvelopedData(1, &env, dn), 0);
  DataBuffer dns;
  // The plural form's text must start with the same DN and end with a '|' character.
  ASSERT_EQ(provider.GetDNsFromEnvelopedData(1, &env, &dns), 0);
  EXPECT_EQ(Text(dns).substr(0, std::strlen(dn)), dn);
  EXPECT_EQ(Text(dns).back(), '|');

  const std::string plain = WriteScratch("plain", "from openssl");
  const std::string enveloped = Openssl("cms -encrypt -binary -aes256 -outform DER -in " + plain + " " +
                                        Fixture("plain/npki_km.pem"));
  const std::string b64 = ToBase64(enveloped);
  // DevelopWithEntry reads the envelope from the input buffer as Base64 text, not as raw DER.
  SetInput(b64);
  DataBuffer opened;
  // Without SetPassword only the given text is the password.
  ASSERT_EQ(provider.DevelopWithEntry(&user, Password().c_str(), &opened), 0);
  EXPECT_EQ(Text(opened), "from openssl");
  // With one, the given text comes first and the core reads it.
  provider.SetPassword("second text");
  ASSERT_EQ(provider.DevelopWithEntry(&user, Password().c_str(), &opened), 0);
  EXPECT_EQ(Text(opened), "from openssl");
  // Texts that do not fit the block together are refused, never cut.
  const std::string long_given(250, 'g');
  // Given text of 250 characters is refused, and opened still holds the previous call's result.
  EXPECT_EQ(provider.DevelopWithEntry(&user, long_given.c_str(), &opened), -1);
  EXPECT_EQ(Text(opened), "from openssl");
  EXPECT_EQ(LeftoverProfiles(), 0);
}

// The file variants write DER files that openssl reads directly. SignAndEnvelop and
// SignAndEnvelopFile sign first and then envelop, under a named profile.
TEST_F(VXTCoreProviderTest, SignsAndEnvelopsFilesAndMemory) {
  provider.SetPassword(Password().c_str());
  const std::string in = WriteScratch("in.txt", "file content");
  const std::string in_path = testing_support::MachinePath(in);
  const std::string dir = testing_support::ScratchDir("out");
  const std::string sign_out = dir + "/signed.p7";
  const std::string env_out = dir + "/enveloped.p7";
  const std::string both_out = dir + "/both.p7";
  // Unlike the memory forms, the output file is raw DER, not Base64.
  ASSERT_EQ(provider.SignFileWithEntry(&user, 1, 0, in_path.c_str(), testing_support::MachinePath(sign_out).c_str()),
            0);
  EXPECT_EQ(Openssl("cms -verify -inform DER -in " + sign_out + " -CAfile " + Fixture("ca/root.pem") +
                    " -purpose any"),
            "file content");
  ASSERT_EQ(provider.EnvelopFileWithEntry(&user, in_path.c_str(), testing_support::MachinePath(env_out).c_str()), 0);
  EXPECT_EQ(Openssl("cms -decrypt -provider legacy -provider default -inform DER -in " + env_out + " -recip " +
                    Fixture("plain/npki_km.pem") + " -inkey " + Fixture("plain/npki_km.key.pem")),
            "file content");
  // Signed, then enveloped for the signer (the profile names no recipient).
  ASSERT_EQ(provider.SignAndEnvelopFile("own", &user, 1, in_path.c_str(),
                                        testing_support::MachinePath(both_out).c_str()),
            0);
  const std::string inner = Openssl("cms -decrypt -provider legacy -provider default -inform DER -in " + both_out +
                                    " -recip " + Fixture("plain/npki_sign.pem") + " -inkey " +
                                    Fixture("plain/npki_sign.key.pem"));
  // Verifying what came out of decryption shows the layers are ordered sign, then envelop.
  EXPECT_EQ(Openssl("cms -verify -inform DER -CAfile " + Fixture("ca/root.pem") + " -purpose any", inner),
            "file content");
  SetInput("memory content");
  DataBuffer out;
  ASSERT_EQ(provider.SignAndEnvelop("own", &user, 1, &out), 0);
  const std::string inner2 = Openssl("cms -decrypt -provider legacy -provider default -inform DER -recip " +
                                         Fixture("plain/npki_sign.pem") + " -inkey " +
                                         Fixture("plain/npki_sign.key.pem"),
                                     FromBase64(Text(out)));
  EXPECT_EQ(Openssl("cms -verify -inform DER -CAfile " + Fixture("ca/root.pem") + " -purpose any", inner2),
            "memory content");
  // Profile names here are checked the same way as in Sign.
  EXPECT_EQ(provider.SignAndEnvelop("..\\own", &user, 1, &out), -1);
  DataBuffer session;
  // EnvelopSessionWithEntry envelops the current input, which is still the memory content set
  // above.
  ASSERT_EQ(provider.EnvelopSessionWithEntry(&user, &session, 0), 0);
  EXPECT_EQ(Openssl("cms -decrypt -provider legacy -provider default -inform DER -recip " +
                        Fixture("plain/npki_km.pem") + " -inkey " + Fixture("plain/npki_km.key.pem"),
                    FromBase64(Text(session))),
            "memory content");
  EXPECT_EQ(LeftoverProfiles(), 0);
}

// The Base64 codec is checked on the RFC vectors, from empty input through each padding length.
// The length arguments are in-out: buffer size going in, bytes written coming out.
TEST_F(VXTCoreProviderTest, Base64HashAndCipherMatchPublishedVectors) {
  // RFC 4648, section 10.
  struct B64 {
    const char* data;
    const char* text;
  };
  for (const B64& c : {B64{"", ""}, B64{"f", "Zg=="}, B64{"fo", "Zm8="}, B64{"foo", "Zm9v"}, B64{"foob", "Zm9vYg=="},
                       B64{"fooba", "Zm9vYmE="}, B64{"foobar", "Zm9vYmFy"}}) {
    SCOPED_TRACE(c.data);
    // Sixteen bytes hold the longest case: six input bytes give eight Base64 characters.
    char text[16] = {};
    int n = sizeof text;
    ASSERT_EQ(provider.Base64Encode(reinterpret_cast<const unsigned char*>(c.data),
                                    static_cast<int>(std::strlen(c.data)), text, &n),
              0);
    EXPECT_EQ(std::string(text, n), c.text);
    unsigned char back[16] = {};
    int m = sizeof back;
    ASSERT_EQ(provider.Base64Decode(c.text, static_cast<int>(std::strlen(c.text)), back, &m), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), m), c.data);
  }
  // The FIPS 180-2 examples for "abc", as Base64 text.
  SetInput("abc");
  struct Digest {
    int algorithm;
    const char* file;
  };
  // Algorithm codes 4 and 6 select the digests that the SHA-1 and SHA-256 vector files check. Hash
  // reads the input buffer and answers in Base64.
  for (const Digest& d : {Digest{4, "sha1-fips180-2.txt"}, Digest{6, "sha256-fips180-2.txt"}}) {
    SCOPED_TRACE(d.algorithm);
    const auto records = testing_support::ReadVectorFile(testing_support::SharedVectorPath(d.file), 4);
    DataBuffer out;
    ASSERT_EQ(provider.Hash(d.algorithm, &out), 0);
    const std::string raw = FromBase64(Text(out));
    EXPECT_EQ(testing_support::ToHex(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()),
              testing_support::VectorNamed(records, "\"abc\"").at("MD"));
  }
  // RFC 4269, appendix B, fourth example: with a zero IV the first CBC block
  // is the block cipher's output.
  const auto seed = testing_support::ReadVectorFile(testing_support::SharedVectorPath("seed-rfc4269.txt"), 4);
  const auto& b4 = testing_support::VectorNamed(seed, "B.4");
  const auto key = testing_support::FromHex(b4.at("KEY"));
  const auto plain = testing_support::FromHex(b4.at("PLAINTEXT"));
  SetInput(std::string(plain.begin(), plain.end()));
  const std::string key_text(key.begin(), key.end());
  DataBuffer enciphered;
  // Code 10 is the cipher checked against the SEED vector. The key text holds the vector's raw key
  // bytes, and the output is Base64.
  ASSERT_EQ(provider.Encrypt(10, key_text.c_str(), &enciphered), 0);
  const std::string raw = FromBase64(Text(enciphered));
  // The output is 32 bytes; only the first 16 are compared, which is the block the vector gives.
  ASSERT_EQ(raw.size(), 32u);
  EXPECT_EQ(testing_support::ToHex(reinterpret_cast<const uint8_t*>(raw.data()), 16), b4.at("CIPHERTEXT"));
  // Decrypt takes the Base64 text itself as its input, not the decoded bytes.
  SetInput(Text(enciphered));
  DataBuffer deciphered;
  ASSERT_EQ(provider.Decrypt(10, key_text.c_str(), &deciphered), 0);
  // Deciphering takes the text and hands out the plain bytes.
  EXPECT_EQ(Text(deciphered), std::string(plain.begin(), plain.end()));
  DataBuffer random;
  // Random returns Base64. Sixteen bytes make six three-byte groups (the last one partial), and 6
  // × 4 gives the 24 characters checked.
  ASSERT_EQ(provider.Random(16, &random), 0);
  EXPECT_EQ(random.length(), 24u);
  EXPECT_EQ(FromBase64(Text(random)).size(), 16u);
}

// SetFromCert parses a Base64 certificate into the entry. Its serial, end of validity and subject
// CN are compared with what openssl reads from the same DER.
TEST_F(VXTCoreProviderTest, FillsAnEntryAsOpensslReadsTheCertificate) {
  const std::string der = ReadText(Fixture("npki/user/signCert.der"));
  const std::string b64 = ToBase64(der);
  CCertItem entry = FixtureUser();
  ASSERT_EQ(entry.SetFromCert(&provider, 0, b64.c_str()), 0);
  EXPECT_EQ(entry.filled, 1);
  EXPECT_STREQ(entry.validity, "valid");
  const std::string serial = Openssl("x509 -inform DER -noout -serial", der);
  // The entry's serial must match openssl's upper-case hex exactly.
  EXPECT_EQ("serial=" + std::string(entry.serialNumber) + "\n", serial);
  // The end of validity in local time (the suite runs in UTC).
  const std::string end = Openssl("x509 -inform DER -noout -enddate -dateopt iso_8601", der);
  EXPECT_EQ("notAfter=" + std::string(entry.validTo) + "Z\n", end);
  const std::string cn = Openssl("x509 -inform DER -noout -subject -nameopt RFC2253,-esc_msb", der);
  std::string name;
  ASSERT_EQ(GetNameFromDN(entry.subjectDN, name), 0);
  // The name taken from subjectDN is CP949, so it is converted to UTF-8 before it is compared with
  // openssl's output.
  EXPECT_EQ(cn.substr(0, cn.find(',')), "subject=CN=" + cp949::ToUtf8(name));
  // Kinds other than 0 and 1 read the certificate but fill nothing.
  CCertItem other;
  EXPECT_EQ(other.SetFromCert(&provider, 5, b64.c_str()), 0);
  EXPECT_EQ(other.filled, 0);
  // Text that is not a certificate, an empty string, or a null provider each give -1.
  EXPECT_EQ(other.SetFromCert(&provider, 0, "not a certificate"), -1);
  EXPECT_EQ(other.SetFromCert(&provider, 0, ""), -1);
  EXPECT_EQ(other.SetFromCert(nullptr, 0, b64.c_str()), -1);
  CertFullInfo info;
  DataBuffer cert(der.data(), der.size());
  // GetCertInfo with form 1 takes raw DER and must agree with SetFromCert on the subject DN.
  ASSERT_EQ(provider.GetCertInfo(1, &cert, &info), 0);
  EXPECT_STREQ(info.subjectDN, entry.subjectDN);
  EXPECT_EQ(provider.VerifyCert(1, &cert, 7, nullptr), 0);
}

// PFX export is checked in both file and memory form against openssl pkcs12, and import against a
// PFX that openssl made.
TEST_F(VXTCoreProviderTest, ExportsAndImportsPfxAsOpensslReadsThem) {
  const std::string dir = testing_support::ScratchDir("pfx");
  const std::string pfx = dir + "/user.pfx";
  ASSERT_EQ(provider.ExportPfxFromFile(user.certLocation[0].c_str(), user.keyLocation[0].c_str(), Password().c_str(),
                                       testing_support::MachinePath(pfx).c_str()),
            0);
  const std::string from_pfx = Openssl("pkcs12 -in " + pfx + " -passin pass:" + Password() + " -nokeys -clcerts");
  // The certificate taken back out of the PFX must be byte-identical to the fixture DER.
  EXPECT_EQ(Openssl("x509 -outform DER", from_pfx), ReadText(Fixture("npki/user/signCert.der")));
  DataBuffer in_memory;
  ASSERT_EQ(provider.ExportPfx(user.certLocation[0].c_str(), user.keyLocation[0].c_str(), Password().c_str(),
                               &in_memory, 0),
            0);
  const std::string memory_pfx = WriteScratch("memory.pfx", Text(in_memory));
  EXPECT_EQ(Openssl("pkcs12 -in " + memory_pfx + " -passin pass:" + Password() + " -nokeys -clcerts"), from_pfx);

  // A PFX made by openssl, into certificate and key files.
  const std::string made = dir + "/made.pfx";
  Openssl("pkcs12 -export -in " + Fixture("plain/npki_km.pem") + " -inkey " + Fixture("plain/npki_km.key.pem") +
          " -passout pass:pfxpass -out " + made);
  const std::string cert_out = dir + "/cert.der", key_out = dir + "/key.der";
  ASSERT_EQ(provider.ImportPfxToFile(testing_support::MachinePath(made).c_str(), "pfxpass",
                                     testing_support::MachinePath(cert_out).c_str(),
                                     testing_support::MachinePath(key_out).c_str()),
            0);
  EXPECT_EQ(ReadText(cert_out), ReadText(Fixture("plain/npki_km.der")));
  // The key file is compared through the public key derived from it; reading it needs the PFX
  // password, so the key is written encrypted under that password.
  EXPECT_EQ(Openssl("pkey -inform DER -in " + key_out + " -passin pass:pfxpass -pubout"),
            Openssl("pkey -in " + Fixture("plain/npki_km.key.pem") + " -pubout"));
  // A wrong PFX password only has to give a nonzero result.
  EXPECT_NE(provider.ImportPfxToFile(testing_support::MachinePath(made).c_str(), "wrong",
                                     testing_support::MachinePath(cert_out).c_str(),
                                     testing_support::MachinePath(key_out).c_str()),
            0);
}

TEST_F(VXTCoreProviderTest, FetchesCertificatesByStorageCode) {
  DataBuffer out("old", 3);
  // Storage code 2 succeeds and leaves the output empty, clearing the "old" text.
  EXPECT_EQ(provider.GetCertificate(2, 0, nullptr, nullptr, &out), 0);
  EXPECT_EQ(out.length(), 0u);
  // Storage code 3 reads the DER file named by the fourth argument.
  ASSERT_EQ(provider.GetCertificate(3, 0, nullptr, user.certLocation[0].c_str(), &out), 0);
  EXPECT_EQ(Text(out), ReadText(Fixture("npki/user/signCert.der")));
  // The services the core does not offer fail with its own code.
  EXPECT_NE(provider.IssueCert(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(provider.GetErrorCode(), QX_ERR_NOT_SUPPORTED);
  EXPECT_FALSE(provider.GetErrorText(QX_ERR_NOT_SUPPORTED).empty());
}

// The identity check, R and its key forms reach the core with their
// arguments in place: the VID certificate (pyasn1/openssl made) matches the
// fixture's number and R and nothing else.
TEST_F(VXTCoreProviderTest, ChecksTheIdentityAndReadsTheRandomNumber) {
  const std::string cert = testing_support::MachinePath(TokenFixture("vid/sha256.der"));
  const std::string key = testing_support::MachinePath(TokenFixture("rkey/pbes2.der"));
  const std::string idn = ReadText(TokenFixture("vid/idn"));
  const std::string password = ReadText(TokenFixture("password"));
  // Only the identity number stored in the fixture matches; any other number gives QX_ERR_VID
  // instead of -1.
  EXPECT_EQ(provider.CheckVIDwithCert(cert.c_str(), idn.c_str(), key.c_str(), password.c_str()), 0);
  EXPECT_EQ(provider.CheckVIDwithCert(cert.c_str(), "8001017654321", key.c_str(), password.c_str()), QX_ERR_VID);

  const Bytes expected = testing_support::FromHex(ReadText(TokenFixture("rkey/r.hex")));
  DataBuffer out;
  // Form 0 returns R as raw bytes, which compare directly with the decoded hex.
  ASSERT_EQ(provider.GetRNumber(key.c_str(), password.c_str(), 0, &out), 0);
  EXPECT_EQ(Text(out), std::string(expected.begin(), expected.end()));
  // A key without R: success, and the output is left as it was.
  DataBuffer kept("old", 3);
  ASSERT_EQ(provider.GetRNumber(testing_support::MachinePath(TokenFixture("pairs/alice_sign.key")).c_str(),
                                password.c_str(), 0, &kept),
            0);
  EXPECT_EQ(Text(kept), "old");

  const Bytes key_bytes = testing_support::ReadFile(TokenFixture("rkey/seed.der"));
  // GetRNumberFromPriKey reads its arguments from an array of slots. Slot 1 is the password, slots
  // 4 and 5 are the key bytes and their count, and slot 142 is the output form. Every other slot
  // stays zero.
  intptr_t block[144] = {};
  block[1] = reinterpret_cast<intptr_t>(password.c_str());
  block[4] = reinterpret_cast<intptr_t>(key_bytes.data());
  block[5] = static_cast<intptr_t>(key_bytes.size());
  block[142] = 1;  // Base64 text
  DataBuffer from_block;
  ASSERT_EQ(provider.GetRNumberFromPriKey(block, &from_block), 0);
  // Form 1 returns R as Base64 text, hence the decoding before the comparison.
  EXPECT_EQ(FromBase64(Text(from_block)), std::string(expected.begin(), expected.end()));
}

TEST_F(VXTCoreProviderTest, DataFilesAndKeyRecoveryThroughTheCore) {
  const std::string plain = WriteScratch("data.txt", "data for the file cipher");
  const std::string sealed = WriteScratch("data.enc", "");
  const std::string opened = WriteScratch("data.out", "");
  // With code 10, openssl opens the file as SEED-CBC with a key from PBKDF2 over SHA-256 at 10000
  // iterations, so the file format must match those parameters.
  ASSERT_EQ(provider.EncryptDataFile("pass phrase", testing_support::MachinePath(plain).c_str(),
                                     testing_support::MachinePath(sealed).c_str(), 10, 0),
            0);
  EXPECT_EQ(Openssl("enc -d -seed-cbc -pbkdf2 -md sha256 -iter 10000 -provider legacy -provider default "
                    "-pass pass:'pass phrase' -in " + sealed),
            "data for the file cipher");
  ASSERT_EQ(provider.DecryptDataFile("pass phrase", testing_support::MachinePath(sealed).c_str(),
                                     testing_support::MachinePath(opened).c_str(), 10),
            0);
  EXPECT_EQ(ReadText(opened), "data for the file cipher");
  // A different phrase only has to give a nonzero result.
  EXPECT_NE(provider.DecryptDataFile("other phrase", testing_support::MachinePath(sealed).c_str(),
                                     testing_support::MachinePath(opened).c_str(), 10),
            0);

  const std::string key_pem = Fixture("plain/npki_km.key.pem");
  // The recovery answer is an unencrypted PKCS#8 key, enveloped for a password recipient with the
  // code as its password.
  const std::string p8 = Openssl("pkcs8 -topk8 -nocrypt -outform DER -in " + key_pem);
  const std::string answer =
      ToBase64(Openssl("cms -encrypt -binary -aes256 -outform DER -pwri_password code-42", p8));
  DataBuffer recovered;
  // CGIKeyRecovery opens the answer with the code and returns the key encrypted under the new
  // password, which openssl accepts.
  ASSERT_EQ(provider.CGIKeyRecovery(answer.c_str(), "code-42", "fresh password", nullptr, &recovered), 0);
  const std::string recovered_path = WriteScratch("recovered.der", Text(recovered));
  EXPECT_EQ(Openssl("pkey -inform DER -passin pass:'fresh password' -pubout -in " + recovered_path),
            Openssl("pkey -pubout -in " + key_pem));
  // The wrong code gives -1.
  EXPECT_EQ(provider.CGIKeyRecovery(answer.c_str(), "code-43", "fresh password", nullptr, &recovered), -1);
}

// Storage code 1: the signing certificate of the card in the reader.
TEST_F(VXTCoreProviderTest, FetchesTheSmartCardCertificate) {
  // A scoped machine root gives this test its own empty card store.
  winpath::Machine machine;
  machine.root = testing_support::ScratchDir("card_machine");
  winpath::ScopedMachine scoped(machine);
  DataBuffer out("old", 3);
  // With no formatted card, the call fails with the smart-card code and leaves the output as it
  // was.
  EXPECT_EQ(provider.GetCertificate(1, 1, nullptr, "1234", &out), -1);
  EXPECT_EQ(provider.GetErrorCode(), QX_ERR_SMART_CARD);
  EXPECT_EQ(Text(out), "old");

  // Formats the card under the same PIN that the fetch uses.
  ASSERT_EQ(scard_FormatCard("1234", 3), 0);
  const std::string cert = ReadText(Fixture("npki/user/signCert.der"));
  std::string buffer = cert;
  // The buffer is padded to SCARD_FILE_MAX, while the length passed is the certificate's own size.
  buffer.resize(SCARD_FILE_MAX);
  // The list of file names ends with a null entry.
  const char* const names[] = {"signcert", nullptr};
  const ScardFileRequest request{"1234", "map00", names};
  unsigned char* buffers[] = {reinterpret_cast<unsigned char*>(&buffer[0])};
  int32_t lengths[] = {static_cast<int32_t>(cert.size())};
  ASSERT_EQ(scard_PutFile_Multi_Ex(&request, buffers, lengths), 0);
  // Storage code 1 now returns the stored certificate unchanged.
  ASSERT_EQ(provider.GetCertificate(1, 1, nullptr, "1234", &out), 0);
  EXPECT_EQ(Text(out), cert);
}
