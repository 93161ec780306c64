// Signing, verifying, enveloping and opening through the core, checked with
// the openssl command line.
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace coretest;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::MachinePath;
using testing_support::ScratchDir;
using testing_support::ShellQuote;
using testing_support::WriteFile;

namespace {

// Content for every signing and enveloping case, with non-ASCII and control bytes so that any
// change to the bytes shows; every openssl cms call passes -binary so the bytes are not altered on
// that side. The tampering case looks for the "issuing road" prefix in the attached message.
const std::string kData = "issuing road: \xC7\xD1\xB1\xDB data \x01\x02\x00\xFF end";

// Fills the record's fixed-size path fields with the machine form of the two paths; the size
// asserts keep strcpy inside the fields. An empty key path leaves an empty key field, which the
// enveloping cases use.
void SetPaths(QXContext& ctx, const std::string& cert, const std::string& key) {
  ASSERT_LT(cert.size(), sizeof ctx.certPath);
  ASSERT_LT(key.size(), sizeof ctx.keyPath);
  std::strcpy(ctx.certPath, MachinePath(cert).c_str());
  std::strcpy(ctx.keyPath, MachinePath(key).c_str());
}

// Decodes Base64 text by handing it to the base64 -d command through Oracle.
std::string FromBase64(const std::string& text) { return Oracle("base64 -d", text); }

// Copies raw bytes into a std::string so they can be compared with kData or written as a file.
std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

// Runs first in its own process (each case is one CTest test): before QXInit
// every operation refuses with 0x3001.
TEST(CoreSigning, EveryOperationBeforeInitFailsWithNotInitialised) {
  // The record gets its defaults first, so each call below fails only for the missing
  // initialisation and not for an empty record.
  QXContext ctx;
  ASSERT_EQ(QXSetDefaultContext(&ctx, QX_CONTEXT_SIGN), 0);
  unsigned char* out = nullptr;
  int n = 0;
  const unsigned char byte = 1;
  CertFullInfo info;
  int count = 0;
  struct Case {
    const char* name;
    int result;
  } cases[] = {
      {"sign", QXSignContext(&ctx, 0, 0, "pw", 1, &byte, 1, &out, &n)},
      {"verify", QXVerifyContext(&ctx, 0, 1, &byte, 1, nullptr, 0, &out, &n)},
      {"develop", QXDevelopContext(&ctx, 0, "pw", &byte, 1, &out, &n)},
      {"cert info", QXGetCertFullInfoFromCert(1, &byte, 1, &info)},
      {"signer infos", QXGetSignerInfosFromSignedData(1, &byte, 1, nullptr, &count)},
      {"hash", QXHash(4, 0, &byte, 1, &out, &n)},
      {"random", QXRandom(0, 0, 8, &out)},
      {"encrypt", QXEncrypt(10, 0, &byte, 16, &byte, 1, &out, &n)},
      {"key password", QXChangePrivateKeyPassword("a", nullptr, &byte, 1, &out, &n)},
      {"certificate file", QXGetCertificateFromDisk("x.der", 0, &out, &n)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, QX_ERR_NOT_INITIALISED);
  }
  // After the last refused call, LastError still reports the not-initialised code.
  EXPECT_EQ(LastError(), QX_ERR_NOT_INITIALISED);
  // None of the refused calls wrote an output buffer.
  EXPECT_EQ(out, nullptr);
}

TEST(CoreSigning, SignedDataVerifiesWithOpensslAndBackThroughTheCore) {
  ASSERT_EQ(InitCore(), 0);
  struct Case {
    const char* name;
    const char* cert;
    const char* key;
    const char* ca;
    // in_data 1 keeps the content inside the message (attached) and 0 leaves it out (detached);
    // form 1 asks for Base64 text instead of DER.
    int in_data;
    int form;
    bool in_memory;
  } cases[] = {
      {"NPKI folder, SEED key, attached", "npki/user/signCert.der", "npki/user/signPri.key", "ca/root.pem", 1, 0, false},
      {"NPKI folder, PBES2 key, detached", "npki/user/kmCert.der", "npki/user/kmPri.key", "ca/root.pem", 0, 0, false},
      {"GPKI files, Base64 output", "gpki/user_sig.cer", "gpki/user_sig.key", "gov/root.pem", 1, 1, false},
      {"certificate and key bytes in the record", "npki/user/signCert.der", "npki/user/signPri.key", "ca/root.pem", 1,
       0, true},
  };
  const std::string dir = ScratchDir("sign");
  WriteFile(dir + "/content", kData);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QXContext ctx;
    ASSERT_EQ(QXSetDefaultContext(&ctx, QX_CONTEXT_SIGN), 0);
    // Declared outside the branch so that the pointers stored in the record stay valid until
    // QXSignContext has returned.
    Bytes cert_bytes, key_bytes;
    if (c.in_memory) {
      cert_bytes = FixtureBytes(c.cert);
      key_bytes = FixtureBytes(c.key);
      // Memory storage makes the core read certBytes and keyBytes with their lengths instead of
      // the path fields.
      ctx.keyStorage = QX_KEY_STORAGE_MEMORY;
      ctx.certBytes = cert_bytes.data();
      ctx.certLength = static_cast<uint32_t>(cert_bytes.size());
      ctx.keyBytes = key_bytes.data();
      ctx.keyLength = static_cast<uint32_t>(key_bytes.size());
    } else {
      SetPaths(ctx, Fixture(c.cert), Fixture(c.key));
    }
    unsigned char* out = nullptr;
    int n = 0;
    ASSERT_EQ(QXSignContext(&ctx, c.form, 0, Password().c_str(), c.in_data,
                            reinterpret_cast<const unsigned char*>(kData.data()), static_cast<int>(kData.size()), &out,
                            &n),
              0)
        << LastError();
    // The core puts a zero byte just past the n output bytes, so Base64 output can also be read as
    // a C string.
    ASSERT_EQ(out[n], 0);
    std::string der = ToString(Take(out, n));
    if (c.form == 1) {
      // Base64 output must be a single unbroken line, with no CR or LF anywhere, before it is
      // decoded back to DER for openssl.
      EXPECT_EQ(der.find_first_of("\r\n"), std::string::npos);
      der = FromBase64(der);
    }
    WriteFile(dir + "/signed.der", der);
    std::string cmd = "openssl cms -verify -binary -inform DER -in " + ShellQuote(dir + "/signed.der") +
                      " -CAfile " + ShellQuote(Fixture(c.ca)) + " -purpose any";
    // A detached message carries no content, so openssl gets the original bytes from the content
    // file.
    if (!c.in_data) cmd += " -content " + ShellQuote(dir + "/content");
    // stderr is dropped so that the output holds only the verified content; openssl trusts the
    // signer through the CA file given for the case.
    EXPECT_EQ(Oracle(cmd + " 2>/dev/null"), kData);

    QXContext vctx;
    ASSERT_EQ(QXSetDefaultContext(&vctx, QX_CONTEXT_VERIFY), 0);
    const auto* sd = reinterpret_cast<const unsigned char*>(der.data());
    // An attached message is verified with a null content pointer and a zero length. A detached
    // one gets kData as its content, and the verified output is still expected to be kData.
    const int rc = c.in_data ? QXVerifyContext(&vctx, 0, 1, sd, static_cast<int>(der.size()), nullptr, 0, &out, &n)
                             : QXVerifyContext(&vctx, 0, 0, sd, static_cast<int>(der.size()),
                                               reinterpret_cast<const unsigned char*>(kData.data()),
                                               static_cast<int>(kData.size()), &out, &n);
    ASSERT_EQ(rc, 0) << LastError();
    EXPECT_EQ(ToString(Take(out, n)), kData);
  }
}

TEST(CoreSigning, VerifiesWhatOpensslSignedAndRefusesTampering) {
  ASSERT_EQ(InitCore(), 0);
  const std::string dir = ScratchDir("osign");
  WriteFile(dir + "/content", kData);
  // openssl signs with unencrypted PEM copies of the signing pair. Without -nodetach it writes a
  // detached message; with it, an attached one.
  const std::string sign = "openssl cms -sign -binary -outform DER -in " + ShellQuote(dir + "/content") +
                           " -signer " + ShellQuote(Fixture("plain/npki_sign.pem")) + " -inkey " +
                           ShellQuote(Fixture("plain/npki_sign.key.pem"));
  const std::string attached = Oracle(sign + " -nodetach");
  const std::string detached = Oracle(sign);
  // An attached message stores its content as plain bytes, so the prefix can be found in the DER.
  // Changing 'i' to 'I' alters the signed content but leaves the structure intact, so only the
  // signature check can catch it.
  std::string tampered = attached;
  const size_t at = tampered.find("issuing road");
  ASSERT_NE(at, std::string::npos);
  tampered[at] = 'I';
  struct Case {
    const char* name;
    std::string message;
    int in_data;
    std::string content;
    int expected;
  } cases[] = {
      {"attached", attached, 1, "", 0},
      {"detached with its content", detached, 0, kData, 0},
      {"detached with other content", detached, 0, kData + "x", QX_ERR_SIGNATURE},
      {"detached without content", detached, 0, "", QX_ERR_NO_CONTENT},
      {"content changed inside", tampered, 1, "", QX_ERR_SIGNATURE},
      {"not signed data", kData, 1, "", QX_ERR_SIGNED_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QXContext ctx;
    ASSERT_EQ(QXSetDefaultContext(&ctx, QX_CONTEXT_VERIFY), 0);
    unsigned char* out = nullptr;
    int n = 0;
    // An empty content string becomes a null pointer, which is what makes the
    // detached-without-content case give QX_ERR_NO_CONTENT.
    const auto* content = c.content.empty() ? nullptr : reinterpret_cast<const unsigned char*>(c.content.data());
    const int rc = QXVerifyContext(&ctx, 0, c.in_data, reinterpret_cast<const unsigned char*>(c.message.data()),
                                   static_cast<int>(c.message.size()), content, static_cast<int>(c.content.size()),
                                   &out, &n);
    EXPECT_EQ(rc, c.expected);
    if (rc == 0) { EXPECT_EQ(ToString(Take(out, n)), kData); }
    // A failing verify also leaves its code in LastError.
    if (rc != 0) { EXPECT_EQ(LastError(), c.expected); }
  }
}

TEST(CoreSigning, SignerChecksFollowTheRecordOptions) {
  ASSERT_EQ(InitCore(), 0);
  struct Case {
    const char* name;
    const char* folder;
    int path, time, crl, old_crl;
    int expected;
  } cases[] = {
      {"valid, every check on", "npki/user", QX_PATH_VALIDATION_ON, QX_TIME_CHECK_ON, QX_CRL_CHECK_ON, QX_OLD_CRL_REFUSE, 0},
      {"expired, time check on", "expired", QX_PATH_VALIDATION_OFF, QX_TIME_CHECK_ON, QX_CRL_CHECK_OFF, QX_OLD_CRL_DEFAULT,
       QX_ERR_CERT_EXPIRED},
      {"expired, checks off", "expired", QX_PATH_VALIDATION_OFF, QX_TIME_CHECK_OFF, QX_CRL_CHECK_OFF, QX_OLD_CRL_DEFAULT, 0},
      {"revoked, CRL check on", "revoked", QX_PATH_VALIDATION_ON, QX_TIME_CHECK_ON, QX_CRL_CHECK_ON, QX_OLD_CRL_DEFAULT,
       QX_ERR_CERT_REVOKED},
      {"revoked, CRL check off", "revoked", QX_PATH_VALIDATION_ON, QX_TIME_CHECK_ON, QX_CRL_CHECK_OFF, QX_OLD_CRL_DEFAULT, 0},
  };
  const std::string data = "checked";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QXContext sctx;
    ASSERT_EQ(QXSetDefaultContext(&sctx, QX_CONTEXT_SIGN), 0);
    // The signing record turns its own time check off so that the expired and revoked certificates
    // can still sign. Only the verifying record's options decide each case.
    sctx.validityCheck = QX_TIME_CHECK_OFF;
    SetPaths(sctx, Fixture(std::string(c.folder) + "/signCert.der"), Fixture(std::string(c.folder) + "/signPri.key"));
    unsigned char* out = nullptr;
    int n = 0;
    ASSERT_EQ(QXSignContext(&sctx, 0, 0, Password().c_str(), 1, reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()), &out, &n),
              0);
    const Bytes signed_data = Take(out, n);
    QXContext vctx;
    ASSERT_EQ(QXSetDefaultContext(&vctx, QX_CONTEXT_VERIFY), 0);
    // Each case switches path validation, the time check, the CRL check and the old-CRL rule on
    // the verifying record. For example, the expired signer passes once the time check is off, and
    // the revoked one passes once the CRL check is off.
    vctx.pathValidation = c.path;
    vctx.validityCheck = c.time;
    vctx.crlCheck = c.crl;
    vctx.oldCrl = c.old_crl;
    const int rc = QXVerifyContext(&vctx, 0, 1, signed_data.data(), static_cast<int>(signed_data.size()), nullptr, 0,
                                   &out, &n);
    EXPECT_EQ(rc, c.expected);
    if (rc == 0) { EXPECT_EQ(ToString(Take(out, n)), data); }
  }
}

TEST(CoreSigning, RefusesWrongPasswordsForeignKeysAndPathsThatDoNotFit) {
  ASSERT_EQ(InitCore(), 0);
  struct Case {
    const char* name;
    std::string cert;
    std::string key;
    std::string password;
    int expected;
  } cases[] = {
      {"wrong password, SEED form", Fixture("npki/user/signCert.der"), Fixture("npki/user/signPri.key"), "wrong", QX_ERR_WRONG_PASSWORD},
      {"wrong password, PBES2 form", Fixture("npki/user/kmCert.der"), Fixture("npki/user/kmPri.key"), "wrong", QX_ERR_WRONG_PASSWORD},
      {"key of another certificate", Fixture("npki/user/signCert.der"), Fixture("npki/user/kmPri.key"), Password(), QX_ERR_KEY_MISMATCH},
      {"certificate as key", Fixture("npki/user/signCert.der"), Fixture("npki/user/signCert.der"), Password(), QX_ERR_KEY_DECODE},
      {"missing key file", Fixture("npki/user/signCert.der"), Fixture("npki/user/none.key"), Password(), QX_ERR_FILE_READ},
  };
  const std::string data = "x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QXContext ctx;
    ASSERT_EQ(QXSetDefaultContext(&ctx, QX_CONTEXT_SIGN), 0);
    SetPaths(ctx, c.cert, c.key);
    unsigned char* out = nullptr;
    int n = 0;
    // Each refusal comes from the signing call itself, whether the key cannot be read, cannot be
    // decoded, does not open with the password or does not match the certificate.
    EXPECT_EQ(QXSignContext(&ctx, 0, 0, c.password.c_str(), 1, reinterpret_cast<const unsigned char*>(data.data()), 1,
                            &out, &n),
              c.expected);
    // A refused signing leaves the output pointer untouched.
    EXPECT_EQ(out, nullptr);
  }
  // A path field without a terminator is refused, never read past.
  QXContext ctx;
  ASSERT_EQ(QXSetDefaultContext(&ctx, QX_CONTEXT_SIGN), 0);
  // Every byte of certPath is 'a' and none is zero. The key path is valid, so the only fault is
  // the unterminated certificate path, which must be reported as QX_ERR_PATH_TOO_LONG.
  std::memset(ctx.certPath, 'a', sizeof ctx.certPath);
  std::strcpy(ctx.keyPath, MachinePath(Fixture("npki/user/signPri.key")).c_str());
  unsigned char* out = nullptr;
  int n = 0;
  EXPECT_EQ(QXSignContext(&ctx, 0, 0, Password().c_str(), 1, reinterpret_cast<const unsigned char*>(data.data()), 1,
                          &out, &n),
            QX_ERR_PATH_TOO_LONG);
}

TEST(CoreSigning, SignsWithAProfileFile) {
  ASSERT_EQ(InitCore(), 0);
  const std::string dir = ScratchDir("profile");
  // The profile has a BASIC section naming the algorithm and a Context section holding the machine
  // paths of the key and the certificate.
  WriteFile(dir + "/_qxweb.spf", "[BASIC]\nsignAlg=RSA\n\n[Context]\nSignPrivKeyPath=" +
                                     MachinePath(Fixture("npki/user/signPri.key")) + "\nSignCertFilePath=" +
                                     MachinePath(Fixture("npki/user/signCert.der")) + "\n");
  unsigned char* out = nullptr;
  int n = 0;
  // QXSign is given the profile path without the .spf suffix that the file was written with.
  ASSERT_EQ(QXSign(MachinePath(dir + "/_qxweb").c_str(), 0, 0, Password().c_str(), 1,
                   reinterpret_cast<const unsigned char*>(kData.data()), static_cast<int>(kData.size()), &out, &n),
            0)
      << LastError();
  WriteFile(dir + "/signed.der", ToString(Take(out, n)));
  EXPECT_EQ(Oracle("openssl cms -verify -binary -inform DER -in " + ShellQuote(dir + "/signed.der") + " -CAfile " +
                   ShellQuote(Fixture("ca/root.pem")) + " -purpose any 2>/dev/null"),
            kData);
}

TEST(CoreEnveloping, OpensslOpensWhatTheCoreEnvelopsAndTheCoreOpensWhatOpensslEnvelops) {
  const std::string dir = ScratchDir("envelop");
  WriteFile(dir + "/content", kData);
  struct Case {
    const char* name;
    const char* setting;
    const char* openssl_cipher;
  } cases[] = {
      {"SEED (default)", "", "-seed"},
      {"AES-256", "EnvelopCipher=AES-256-CBC\n", "-aes256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The core is initialised again for each case with the case's settings text; an empty setting
    // leaves the default SEED cipher.
    ASSERT_EQ(InitCore(c.setting), 0);
    QXContext ctx;
    ASSERT_EQ(QXSetDefaultContext(&ctx, QX_CONTEXT_ENVELOP), 0);
    // Enveloping needs only the recipient certificate, so the key path is left empty.
    SetPaths(ctx, Fixture("npki/user/kmCert.der"), "");
    ASSERT_EQ(QXEnvelopContextFile(&ctx, 0, MachinePath(dir + "/content").c_str(), MachinePath(dir + "/env.der").c_str()), 0) << LastError();
    // SEED is offered only by OpenSSL's legacy provider, so both the legacy and the default
    // provider are loaded for decryption and encryption.
    EXPECT_EQ(Oracle("openssl cms -decrypt -binary -inform DER -in " + ShellQuote(dir + "/env.der") + " -recip " +
                     ShellQuote(Fixture("plain/npki_km.pem")) + " -inkey " +
                     ShellQuote(Fixture("plain/npki_km.key.pem")) + " -provider legacy -provider default"),
              kData);

    const std::string foreign =
        Oracle("openssl cms -encrypt -binary -outform DER -provider legacy -provider default " +
               std::string(c.openssl_cipher) + " -in " + ShellQuote(dir + "/content") + " " +
               ShellQuote(Fixture("plain/npki_km.pem")));
    // The message the core wrote and the one openssl wrote are both opened through the core with
    // the same key-management key.
    for (const std::string& message : {ToString(ReadFile(dir + "/env.der")), foreign}) {
      QXContext dctx;
      ASSERT_EQ(QXSetDefaultContext(&dctx, QX_CONTEXT_DEVELOP), 0);
      SetPaths(dctx, Fixture("npki/user/kmCert.der"), Fixture("npki/user/kmPri.key"));
      unsigned char* out = nullptr;
      int n = 0;
      ASSERT_EQ(QXDevelopContext(&dctx, 0, Password().c_str(), reinterpret_cast<const unsigned char*>(message.data()),
                                 static_cast<int>(message.size()), &out, &n),
                0)
          << LastError();
      EXPECT_EQ(ToString(Take(out, n)), kData);
    }
  }
}

TEST(CoreEnveloping, RecipientTextAndForeignRecipients) {
  ASSERT_EQ(InitCore(), 0);
  const std::string dir = ScratchDir("recipients");
  WriteFile(dir + "/content", kData);
  // Encrypts one message for two recipients, NPKI key-management first and GPKI second, so the
  // recipient list has two entries.
  const std::string two = Oracle("openssl cms -encrypt -binary -outform DER -aes256 -in " +
                                 ShellQuote(dir + "/content") + " " + ShellQuote(Fixture("plain/npki_km.pem")) + " " +
                                 ShellQuote(Fixture("plain/gpki_env.pem")));
  // The expected text from openssl's view of the two certificates.
  std::string expected;
  for (const char* cert : {"plain/npki_km.pem", "plain/gpki_env.pem"}) {
    std::string issuer = Oracle("openssl x509 -noout -issuer -nameopt RFC2253,-esc_msb -in " + ShellQuote(Fixture(cert)));
    std::string serial = Oracle("openssl x509 -noout -serial -in " + ShellQuote(Fixture(cert)));
    // Strips the "issuer=" or "serial=" prefix and the trailing newline from openssl's output. For
    // example, "serial=0A\n" becomes "0A".
    issuer = issuer.substr(issuer.find('=') + 1);
    issuer.pop_back();
    serial = serial.substr(serial.find('=') + 1);
    serial.pop_back();
    // openssl writes attribute names in capitals; the core in lower case.
    expected += testing_support::LowerAttributeNames(issuer) + "$" + serial + "|";
  }
  int len = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(two.data());
  // A null buffer asks only for the length of the text, which comes back in len.
  ASSERT_EQ(QXGetDNsFromEnvelopedData(1, data, static_cast<int>(two.size()), nullptr, &len), 0);
  std::string text(static_cast<size_t>(len), '\0');
  // A buffer one byte short is refused rather than cut.
  int small = len - 1;
  EXPECT_EQ(QXGetDNsFromEnvelopedData(1, data, static_cast<int>(two.size()), &text[0], &small), QX_ERR_BUFFER_TOO_SMALL);
  ASSERT_EQ(QXGetDNsFromEnvelopedData(1, data, static_cast<int>(two.size()), &text[0], &len), 0);
  EXPECT_EQ(text, expected);

  // A message for someone else is not opened with the NPKI key.
  const std::string other = Oracle("openssl cms -encrypt -binary -outform DER -aes256 -in " +
                                   ShellQuote(dir + "/content") + " " + ShellQuote(Fixture("plain/gpki_env.pem")));
  QXContext ctx;
  ASSERT_EQ(QXSetDefaultContext(&ctx, QX_CONTEXT_DEVELOP), 0);
  SetPaths(ctx, Fixture("npki/user/kmCert.der"), Fixture("npki/user/kmPri.key"));
  unsigned char* out = nullptr;
  int n = 0;
  // The message names only the GPKI recipient, so the NPKI key finds no entry of its own.
  EXPECT_EQ(QXDevelopContext(&ctx, 0, Password().c_str(), reinterpret_cast<const unsigned char*>(other.data()),
                             static_cast<int>(other.size()), &out, &n),
            QX_ERR_NOT_RECIPIENT);
}

TEST(CoreKeys, ChangedPasswordsOpenWithOpensslInTheSameForm) {
  ASSERT_EQ(InitCore(), 0);
  const std::string dir = ScratchDir("keys");
  const std::string seed_opener = testing_support::SourceDir() + "/outside/pkicommon/tests/open_seed_key.sh";
  struct Case {
    const char* name;
    const char* key;
    const char* cert;
    bool seed_form;
  } cases[] = {
      {"SEED form", "npki/user/signPri.key", "plain/npki_sign.pem", true},
      {"PBES2 form", "npki/user/kmPri.key", "plain/npki_km.pem", false},
  };
  // The new password holds non-ASCII bytes, so it must pass unchanged through the core and then
  // through openssl or the helper script.
  const std::string fresh = "n\xEA\xB0\x80w-pass";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes key = FixtureBytes(c.key);
    unsigned char* out = nullptr;
    int n = 0;
    // With a null new password the call only tests the old one: it succeeds with the right
    // password and refuses a wrong one.
    EXPECT_EQ(QXChangePrivateKeyPassword(Password().c_str(), nullptr, key.data(), static_cast<int>(key.size()), &out, &n), 0);
    EXPECT_EQ(QXChangePrivateKeyPassword("nope", nullptr, key.data(), static_cast<int>(key.size()), &out, &n),
              QX_ERR_WRONG_PASSWORD);
    ASSERT_EQ(QXChangePrivateKeyPassword(Password().c_str(), fresh.c_str(), key.data(), static_cast<int>(key.size()),
                                         &out, &n),
              0);
    const Bytes changed = Take(out, n);
    WriteFile(dir + "/changed.key", changed.data(), changed.size());
    const std::string expected_pub =
        Oracle("openssl x509 -noout -pubkey -in " + ShellQuote(Fixture(c.cert)));
    // A SEED-form key is opened by the helper script, and a PBES2 key by openssl pkey. Either way
    // the public key that comes out must equal the one in the certificate, which shows the key
    // kept its form and its contents.
    const std::string opened =
        c.seed_form
            ? Oracle("bash " + ShellQuote(seed_opener) + " " + ShellQuote(dir + "/changed.key") + " " + ShellQuote(fresh))
            : Oracle("openssl pkey -inform DER -in " + ShellQuote(dir + "/changed.key") + " -passin " +
                     ShellQuote("pass:" + fresh) + " -pubout");
    EXPECT_EQ(opened, expected_pub);
    // Once changed, the key no longer opens with the old password.
    EXPECT_EQ(QXChangePrivateKeyPassword(Password().c_str(), nullptr, changed.data(), static_cast<int>(changed.size()),
                                         &out, &n),
              QX_ERR_WRONG_PASSWORD);
  }
}

TEST(CoreSigning, RecordOptionsShapeTheMessage) {
  ASSERT_EQ(InitCore(), 0);
  const std::string dir = ScratchDir("shape");
  struct Case {
    const char* name;
    int cert_option;
    int attr_option;
    const char* expected_certs;  // certificates openssl finds in the message
    bool has_time;
  } cases[] = {
      {"signer certificate (default)", QX_SIGNER_CERT_INCLUDE, QX_SIGNED_ATTRS_TIME, "1\n", true},
      {"no certificate", QX_SIGNER_CERT_NONE, QX_SIGNED_ATTRS_TIME, "0\n", true},
      {"signer and its CA", QX_SIGNER_CERT_CHAIN, QX_SIGNED_ATTRS_TIME, "2\n", true},
      {"no signing time", QX_SIGNER_CERT_INCLUDE, QX_SIGNED_ATTRS_NO_TIME, "1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QXContext ctx;
    ASSERT_EQ(QXSetDefaultContext(&ctx, QX_CONTEXT_SIGN), 0);
    SetPaths(ctx, Fixture("npki/user/signCert.der"), Fixture("npki/user/signPri.key"));
    ctx.signerCertOption = c.cert_option;
    ctx.signedAttrOption = c.attr_option;
    unsigned char* out = nullptr;
    int n = 0;
    ASSERT_EQ(QXSignContext(&ctx, 0, 0, Password().c_str(), 1, reinterpret_cast<const unsigned char*>(kData.data()),
                            static_cast<int>(kData.size()), &out, &n),
              0);
    const Bytes sd = Take(out, n);
    WriteFile(dir + "/sd.der", sd.data(), sd.size());
    // grep exits with status 1 when it counts nothing, so "|| true" keeps the "0" output for the
    // no-certificate case.
    EXPECT_EQ(Oracle("openssl pkcs7 -inform DER -in " + ShellQuote(dir + "/sd.der") +
                     " -print_certs | grep -c 'BEGIN CERTIFICATE' || true"),
              c.expected_certs);
    // -certfile supplies the signer certificate, so verification still works when the message
    // carries none.
    EXPECT_EQ(Oracle("openssl cms -verify -binary -inform DER -in " + ShellQuote(dir + "/sd.der") + " -CAfile " +
                     ShellQuote(Fixture("ca/root.pem")) + " -certfile " + ShellQuote(Fixture("plain/npki_sign.pem")) +
                     " -purpose any 2>/dev/null"),
              kData);
    SignerInfoRecord rec;
    // Room for one record; signingTime is zero when no signing-time attribute was signed.
    int count = 1;
    ASSERT_EQ(QXGetSignerInfosFromSignedData(1, sd.data(), static_cast<int>(sd.size()), &rec, &count), 0);
    EXPECT_EQ(rec.signingTime != 0, c.has_time);
  }
}

TEST(CoreEnveloping, RecipientChecksAndKeysInMemory) {
  ASSERT_EQ(InitCore(), 0);
  const std::string dir = ScratchDir("envcheck");
  WriteFile(dir + "/content", kData);
  struct Case {
    const char* name;
    const char* cert;
    int path;
    int expected;
  } cases[] = {
      {"trusted recipient, checked", "npki/user/kmCert.der", QX_PATH_VALIDATION_ON, 0},
      {"government recipient, checked against the test CA", "gpki/user_env.cer", QX_PATH_VALIDATION_ON,
       QX_ERR_CERT_UNTRUSTED},
      {"government recipient, unchecked", "gpki/user_env.cer", QX_PATH_VALIDATION_OFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QXContext ctx;
    ASSERT_EQ(QXSetDefaultContext(&ctx, QX_CONTEXT_ENVELOP), 0);
    SetPaths(ctx, Fixture(c.cert), "");
    ctx.pathValidation = c.path;
    // The government recipient is not under the test CA, so it is refused only while path
    // validation is on.
    EXPECT_EQ(QXEnvelopContextFile(&ctx, 0, MachinePath(dir + "/content").c_str(), MachinePath(dir + "/env.der").c_str()), c.expected);
  }
  // Opening with the certificate and key as bytes in the record.
  QXContext ectx;
  ASSERT_EQ(QXSetDefaultContext(&ectx, QX_CONTEXT_ENVELOP), 0);
  SetPaths(ectx, Fixture("npki/user/kmCert.der"), "");
  // Form 1 writes the enveloped message as Base64 text, which the opening call below reads with
  // the same form.
  ASSERT_EQ(QXEnvelopContextFile(&ectx, 1, MachinePath(dir + "/content").c_str(), MachinePath(dir + "/env.b64").c_str()), 0);
  const Bytes text = ReadFile(dir + "/env.b64");
  const Bytes cert = FixtureBytes("npki/user/kmCert.der");
  const Bytes key = FixtureBytes("npki/user/kmPri.key");
  QXContext dctx;
  ASSERT_EQ(QXSetDefaultContext(&dctx, QX_CONTEXT_DEVELOP), 0);
  dctx.keyStorage = QX_KEY_STORAGE_MEMORY;
  dctx.certBytes = cert.data();
  dctx.certLength = static_cast<uint32_t>(cert.size());
  dctx.keyBytes = key.data();
  dctx.keyLength = static_cast<uint32_t>(key.size());
  unsigned char* out = nullptr;
  int n = 0;
  ASSERT_EQ(QXDevelopContext(&dctx, 1, Password().c_str(), text.data(), static_cast<int>(text.size()), &out, &n), 0);
  EXPECT_EQ(ToString(Take(out, n)), kData);
  // Freeing the record clears keyBytes. The bytes themselves belong to the test's vectors.
  EXPECT_EQ(QXFreeContext(&dctx), 0);
  EXPECT_EQ(dctx.keyBytes, nullptr);
}
