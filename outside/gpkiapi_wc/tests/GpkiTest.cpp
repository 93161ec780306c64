// The government PKI library on the generated fixtures, checked with the
// openssl command line.
#include "gpkiapi.h"

#include "Cp949.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <cstring>
#include <string>

using testing_support::Bytes;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::MachinePath;
using testing_support::ScratchDir;
using testing_support::ShellQuote;
using testing_support::ToHex;
using testing_support::WriteFile;

namespace {

// Fixtures come from the folder named in PKI_FIXTURES, or from pki_fixtures under the working
// folder when it is unset.
std::string Fixture(const std::string& relative) {
  const char* dir = std::getenv("PKI_FIXTURES");
  return std::string(dir ? dir : "pki_fixtures") + "/" + relative;
}

// The file's bytes are used as they are, so a trailing newline in the file becomes part of the
// password.
std::string Password() {
  const Bytes b = ReadFile(Fixture("password"));
  return std::string(b.begin(), b.end());
}

// Runs the command with the given input and returns its output; a nonzero exit fails the test, but
// the output is still returned.
std::string Oracle(const std::string& command, const std::string& input = {}) {
  const testing_support::CommandResult r = RunCommand(command, input);
  EXPECT_EQ(r.exit_code, 0) << command;
  return r.output;
}

// Null bytes read as an empty string; otherwise exactly nLen bytes are taken, zero bytes included.
std::string Str(const BINSTR& b) { return b.pData ? std::string(reinterpret_cast<char*>(b.pData), b.nLen) : ""; }

// A context and byte strings that are released however the test ends.
class Session {
 public:
  // A failed Init is only an expectation, so the test goes on with a null context, and later calls
  // then report GPKI_ERR_CONTEXT.
  Session() { EXPECT_EQ(GPKI_API_Init(&ctx_, "."), 0); }
  ~Session() {
    // Every record made through New is released before the context ends.
    for (BINSTR& s : strings_) GPKI_BINSTR_Delete(&s);
    GPKI_API_Finish(&ctx_);
  }
  void* ctx() { return ctx_; }
  // A deque keeps earlier records at their addresses when more are added, so the pointers handed
  // out stay valid for the whole session.
  BINSTR* New() {
    strings_.emplace_back();
    GPKI_BINSTR_Create(&strings_.back());
    return &strings_.back();
  }
  BINSTR* Of(const std::string& bytes) {
    BINSTR* s = New();
    EXPECT_EQ(GPKI_BINSTR_SetData(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), s), 0);
    return s;
  }
  // The buffer holds 1024 bytes, so longer texts come back cut to 1023 bytes and terminated.
  std::string ErrText() {
    char text[1024];
    GPKI_API_GetErrInfo(ctx_, sizeof text, text);
    return text;
  }

 private:
  void* ctx_ = nullptr;
  std::deque<BINSTR> strings_;
};

// Holds bytes above 0x7F, so signing and enveloping are tried on content that is not plain ASCII.
const std::string kData = "government road \xC7\xD1\xB1\xDB \x00\x01 end";

}  // namespace

// Signs kData at a fixed time and has openssl verify the result against the government root. It
// then reads back, through the library, both that message and one openssl signs with SHA-384.
TEST(Gpki, SignedDataReadByOpensslAndBack) {
  Session s;
  BINSTR* cert = s.New();
  BINSTR* key = s.New();
  BINSTR* sd = s.New();
  ASSERT_EQ(GPKI_STORAGE_ReadCert(s.ctx(), 1, MachinePath(Fixture("gpki/user_sig.cer")).c_str(), GPKI_CERT_SIGN, cert), 0);
  ASSERT_EQ(GPKI_STORAGE_ReadPriKey(s.ctx(), 1, MachinePath(Fixture("gpki/user_sig.key")).c_str(), Password().c_str(), 1, key), 0)
      << cp949::ToUtf8(s.ErrText());
  // The time 1700000000 is the one the first case below expects as its signing-time text.
  ASSERT_EQ(GPKI_CMS_MakeSignedData(s.ctx(), cert, key, s.Of(kData), 1700000000, sd), 0);
  const std::string dir = ScratchDir("gpki-sign");
  WriteFile(dir + "/sd.der", Str(*sd));
  WriteFile(dir + "/content", kData);
  // -purpose any lets openssl accept the signer certificate whatever its extended key usage;
  // stderr is dropped so that only the content is compared.
  EXPECT_EQ(Oracle("openssl cms -verify -binary -inform DER -in " + ShellQuote(dir + "/sd.der") + " -CAfile " +
                   ShellQuote(Fixture("gov/root.pem")) + " -purpose any 2>/dev/null"),
            kData);
  // A SHA-384 message shows that the reported digest number comes from the message, not from the
  // library's own SHA-256.
  const std::string foreign =
      Oracle("openssl cms -sign -binary -nodetach -outform DER -md sha384 -in " + ShellQuote(dir + "/content") +
             " -signer " + ShellQuote(Fixture("plain/gpki_sig.pem")) + " -inkey " +
             ShellQuote(Fixture("plain/gpki_sig.key.pem")));
  struct Case {
    const char* name;
    std::string message;
    int hash;
    std::string time;  // empty: only its presence is checked
  } cases[] = {
      {"our own", Str(*sd), GPKI_HASH_SHA256, "20231114221320Z"},
      {"made by openssl", foreign, GPKI_HASH_SHA384, ""},
  };
  const Bytes expected_cert = ReadFile(Fixture("gpki/user_sig.cer"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BINSTR* content = s.New();
    BINSTR* signer = s.New();
    GPKI_SIGNED_INFO info;
    // The record's layout is part of the C interface: a 4-byte digest number followed by 16 bytes
    // of time text.
    static_assert(sizeof info == 20, "20-byte record");
    ASSERT_EQ(GPKI_CMS_ProcessSignedData(s.ctx(), s.Of(c.message), content, signer, &info), 0);
    EXPECT_EQ(Str(*content), kData);
    EXPECT_EQ(Bytes(signer->pData, signer->pData + signer->nLen), expected_cert);
    EXPECT_EQ(info.nHashAlg, c.hash);
    if (!c.time.empty()) {
      EXPECT_STREQ(info.szSigningTime, c.time.c_str());
    } else {
      // The time openssl stamped is not known in advance, so only the 15-character YYYYMMDDhhmmssZ
      // form is checked.
      EXPECT_EQ(std::strlen(info.szSigningTime), 15u);
    }
  }
  std::string tampered = Str(*sd);
  // Changes one byte of the embedded content while the message still parses, so the failure comes
  // from the signature check, not from the format.
  tampered[tampered.find("government road")] = 'G';
  EXPECT_EQ(GPKI_CMS_ProcessSignedData(s.ctx(), s.Of(tampered), s.New(), s.New(), nullptr), GPKI_ERR_SIGNATURE);
  // The stored text is the bare message, with no bracketed detail.
  EXPECT_EQ(s.ErrText(), KS("전자서명 검증에 실패하였습니다."));
}

// Both key-file forms open with the right password and fail with a wrong one; a certificate is not
// a key, and a missing file is a read failure.
TEST(Gpki, KeyFilesNeedTheirPasswordAndTheirCertificate) {
  Session s;
  struct Case {
    const char* name;
    const char* key;
    std::string password;
    int expected;
  } cases[] = {
      {"SEED form", "gpki/user_sig.key", Password(), 0},
      {"PBES2 form", "gpki/user_env.key", Password(), 0},
      {"SEED form, wrong password", "gpki/user_sig.key", "wrong", GPKI_ERR_WRONG_PASSWORD},
      {"PBES2 form, wrong password", "gpki/user_env.key", "wrong", GPKI_ERR_WRONG_PASSWORD},
      {"a certificate", "gpki/user_sig.cer", Password(), GPKI_ERR_KEY_DECODE},
      {"missing", "gpki/none.key", Password(), GPKI_ERR_FILE_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GPKI_STORAGE_ReadPriKey(s.ctx(), 1, MachinePath(Fixture(c.key)).c_str(), c.password.c_str(), 1, s.New()), c.expected);
  }
  BINSTR* cert = s.New();
  BINSTR* key = s.New();
  ASSERT_EQ(GPKI_STORAGE_ReadCert(s.ctx(), 1, MachinePath(Fixture("gpki/user_sig.cer")).c_str(), 1, cert), 0);
  ASSERT_EQ(GPKI_STORAGE_ReadPriKey(s.ctx(), 1, MachinePath(Fixture("gpki/user_env.key")).c_str(), Password().c_str(), 2, key), 0);
  // Pairs the key-management key with the signing certificate; signing refuses that pair with
  // GPKI_ERR_KEY_MISMATCH.
  EXPECT_EQ(GPKI_CMS_MakeSignedData(s.ctx(), cert, key, s.Of("x"), 0, s.New()), GPKI_ERR_KEY_MISMATCH);
}

TEST(Gpki, CertificateChecksWithTrustedRoots) {
  const std::string dir = ScratchDir("gpki-verify");
  // Names the trust fixture folder as the CRL folder; only cases whose checks include
  // GPKI_CHECK_CRL need it.
  WriteFile(dir + "/gpkiapi.conf", "[GPKI]\nCrlFolder=" + MachinePath(Fixture("trust")) + "\n");
  struct Case {
    const char* name;
    const char* cert;
    int kind;
    const char* root;  // null: no trusted root
    int checks;        // -1: the defaults
    int expected;
  } cases[] = {
      {"signing certificate, default checks", "gpki/user_sig.cer", 1, "gpkiroot/gpkiroot.der", -1, 0},
      {"key-management certificate", "gpki/user_env.cer", 2, "gpkiroot/gpkiroot.der", 6, 0},
      {"no trusted root", "gpki/user_sig.cer", 1, nullptr, 6, GPKI_ERR_CERT_UNTRUSTED},
      {"another CA's root", "gpki/user_sig.cer", 1, "ca/root.der", 6, GPKI_ERR_CERT_UNTRUSTED},
      {"signing certificate as key management", "gpki/user_sig.cer", 2, "gpkiroot/gpkiroot.der", 6, GPKI_ERR_KEY_USAGE},
      {"expired", "expired/signCert.der", 1, "ca/root.der", 6, GPKI_ERR_CERT_EXPIRED},
      {"expired, validity not checked", "expired/signCert.der", 1, "ca/root.der", 2, 0},
      {"revoked, with CRL", "revoked/signCert.der", 1, "ca/root.der", 7, GPKI_ERR_CERT_REVOKED},
      {"revoked, without CRL check", "revoked/signCert.der", 1, "ca/root.der", 6, 0},
  };
  // Check value 6 is PATH | VALIDITY, 2 is PATH alone, and 7 adds CRL. Each case gets a fresh
  // session, so trusted roots do not carry over between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    if (c.root) {
      BINSTR* root = s.New();
      ASSERT_EQ(GPKI_STORAGE_ReadCert(s.ctx(), 1, MachinePath(Fixture(c.root)).c_str(), GPKI_CERT_ROOT, root), 0);
      ASSERT_EQ(GPKI_CERT_AddTrustedCert(s.ctx(), root), 0);
    }
    if (c.checks >= 0) {
      // A when of 0 means now, and keyUsage 1 keeps the key-usage check, so a signing certificate
      // checked as kind 2 fails with GPKI_ERR_KEY_USAGE.
      ASSERT_EQ(GPKI_CERT_SetVerifyEnv(s.ctx(), 0, c.checks, 1, 0, 0), 0);
    }
    BINSTR* cert = s.New();
    ASSERT_EQ(GPKI_STORAGE_ReadCert(s.ctx(), 1, MachinePath(Fixture(c.cert)).c_str(), c.kind, cert), 0);
    EXPECT_EQ(GPKI_CERT_Verify(s.ctx(), cert, c.kind, nullptr, MachinePath(dir + "/gpkiapi.conf").c_str(), 0, nullptr, nullptr),
              c.expected);
  }
}

// Envelopes a file for the key-management certificate and has openssl open it. It then opens both
// the library's message and an openssl SEED message, and checks that a message for another
// recipient and an unknown cipher number are refused.
TEST(Gpki, EnvelopedFilesBothWaysWithOpenssl) {
  Session s;
  const std::string dir = ScratchDir("gpki-env");
  WriteFile(dir + "/content", kData);
  BINSTR* cert = s.New();
  BINSTR* key = s.New();
  ASSERT_EQ(GPKI_STORAGE_ReadCert(s.ctx(), 1, MachinePath(Fixture("gpki/user_env.cer")).c_str(), 2, cert), 0);
  ASSERT_EQ(GPKI_STORAGE_ReadPriKey(s.ctx(), 1, MachinePath(Fixture("gpki/user_env.key")).c_str(), Password().c_str(), 2, key), 0);
  ASSERT_EQ(GPKI_CMS_MakeEnvelopedData_File(s.ctx(), cert, MachinePath(dir + "/content").c_str(), GPKI_SYM_SEED_CBC,
                                            MachinePath(dir + "/env.der").c_str()),
            0);
  // SEED sits in OpenSSL 3's legacy provider, so both the legacy and default providers are loaded.
  EXPECT_EQ(Oracle("openssl cms -decrypt -binary -inform DER -in " + ShellQuote(dir + "/env.der") + " -recip " +
                   ShellQuote(Fixture("plain/gpki_env.pem")) + " -inkey " +
                   ShellQuote(Fixture("plain/gpki_env.key.pem")) + " -provider legacy -provider default"),
            kData);
  const Bytes ours = ReadFile(dir + "/env.der");
  const std::string foreign = Oracle("openssl cms -encrypt -binary -outform DER -provider legacy -provider default -seed -in " +
                                     ShellQuote(dir + "/content") + " " + ShellQuote(Fixture("plain/gpki_env.pem")));
  for (const std::string& message : {std::string(ours.begin(), ours.end()), foreign}) {
    BINSTR* content = s.New();
    ASSERT_EQ(GPKI_CMS_ProcessEnvelopedData(s.ctx(), cert, key, s.Of(message), content), 0);
    EXPECT_EQ(Str(*content), kData);
  }
  const std::string other = Oracle("openssl cms -encrypt -binary -outform DER -aes256 -in " + ShellQuote(dir + "/content") +
                                   " " + ShellQuote(Fixture("plain/npki_km.pem")));
  // This AES message is made for a different certificate, so no recipient matches and the call
  // gives GPKI_ERR_NOT_RECIPIENT.
  EXPECT_EQ(GPKI_CMS_ProcessEnvelopedData(s.ctx(), cert, key, s.Of(other), s.New()), GPKI_ERR_NOT_RECIPIENT);
  // 0x31 is not a listed cipher number; only 0x30 is.
  EXPECT_EQ(GPKI_CMS_MakeEnvelopedData_File(s.ctx(), cert, MachinePath(dir + "/content").c_str(), 0x31, MachinePath(dir + "/x").c_str()),
            GPKI_ERR_ALGORITHM);
}

TEST(Gpki, FileCipherFromAHashedKeyText) {
  Session s;
  const std::string dir = ScratchDir("gpki-crypt");
  std::string content;
  // 3000 bytes is not a multiple of 16, so the padding of a partial last block is exercised; i *
  // 13 wraps modulo 256 in the char.
  for (int i = 0; i < 3000; ++i) content += static_cast<char>(i * 13);
  WriteFile(dir + "/org", content);
  // As the web control does: key and IV are the two halves of the digest.
  BINSTR* digest = s.New();
  ASSERT_EQ(GPKI_CRYPT_Hash(s.ctx(), GPKI_HASH_SHA256, s.Of("page key text"), digest), 0);
  // openssl dgst -r prints the hex digest first, so its first 64 characters are the 32-byte
  // SHA-256 digest.
  const std::string expected = Oracle("openssl dgst -sha256 -r", "page key text");
  ASSERT_EQ(digest->nLen, 32u);
  EXPECT_EQ(ToHex(digest->pData, 32), expected.substr(0, 64));
  // Before any SetKeyAndIV the context's sym_alg is 0, so the file cipher refuses with
  // GPKI_ERR_NO_KEY.
  EXPECT_EQ(GPKI_CRYPT_Encrypt_File(s.ctx(), MachinePath(dir + "/org").c_str(), MachinePath(dir + "/enc").c_str()), GPKI_ERR_NO_KEY);
  BINSTR* key = s.New();
  BINSTR* iv = s.New();
  ASSERT_EQ(GPKI_BINSTR_SetData(digest->pData, 16, key), 0);
  ASSERT_EQ(GPKI_BINSTR_SetData(digest->pData + 16, 16, iv), 0);
  // The 5-byte IV is refused, because SEED-CBC needs a 16-byte key and a 16-byte IV.
  EXPECT_EQ(GPKI_CRYPT_SetKeyAndIV(s.ctx(), GPKI_SYM_SEED_CBC, iv, s.Of("short")), GPKI_ERR_KEY_LENGTH);
  ASSERT_EQ(GPKI_CRYPT_SetKeyAndIV(s.ctx(), GPKI_SYM_SEED_CBC, key, iv), 0);
  ASSERT_EQ(GPKI_CRYPT_Encrypt_File(s.ctx(), MachinePath(dir + "/org").c_str(), MachinePath(dir + "/enc").c_str()), 0);
  // The sealed file: magic, the ciphertext openssl reads, a 32-byte tag.
  const Bytes enc = ReadFile(dir + "/enc");
  const std::string sealed(enc.begin(), enc.end());
  // The file must exceed the 12 bytes of magic plus the 32-byte tag for any ciphertext to sit
  // between them.
  ASSERT_GT(sealed.size(), 12u + 32u);
  EXPECT_EQ(sealed.substr(0, 12), "GPKISealFile");
  // With the magic and tag stripped, the middle is plain SEED-CBC that openssl deciphers under the
  // same key and IV.
  WriteFile(dir + "/enc-body", sealed.substr(12, sealed.size() - 12 - 32));
  const std::string openssl_seed =
      "openssl enc -seed-cbc -K " + ToHex(key->pData, 16) + " -iv " + ToHex(iv->pData, 16) + " -provider legacy -provider default";
  EXPECT_EQ(Oracle(openssl_seed + " -d -in " + ShellQuote(dir + "/enc-body")), content);
  ASSERT_EQ(GPKI_CRYPT_Decrypt_File(s.ctx(), MachinePath(dir + "/enc").c_str(), MachinePath(dir + "/dec").c_str()), 0);
  const Bytes back = ReadFile(dir + "/dec");
  EXPECT_EQ(std::string(back.begin(), back.end()), content);
  // A bare ciphertext, the form written before, still opens.
  WriteFile(dir + "/bare", Oracle(openssl_seed + " -e", content));
  ASSERT_EQ(GPKI_CRYPT_Decrypt_File(s.ctx(), MachinePath(dir + "/bare").c_str(), MachinePath(dir + "/dec3").c_str()), 0);
  const Bytes bare_back = ReadFile(dir + "/dec3");
  EXPECT_EQ(std::string(bare_back.begin(), bare_back.end()), content);

  // A changed byte anywhere, a wrong key or another IV fails and writes
  // nothing; the bare ciphertext let one wrong key in about 256 through.
  const auto refused = [&](const std::string& in) {
    const std::string out = dir + "/refused";
    std::filesystem::remove(out);
    const int rc = GPKI_CRYPT_Decrypt_File(s.ctx(), MachinePath(in).c_str(), MachinePath(out).c_str());
    return rc == GPKI_ERR_CIPHER && !std::filesystem::exists(out);
  };
  // Flips bit 0x40 at the first magic byte, the first ciphertext byte, the middle, the last
  // ciphertext byte (the tag is the final 32 bytes) and the last tag byte.
  for (size_t at : {size_t{0}, size_t{12}, sealed.size() / 2, sealed.size() - 33, sealed.size() - 1}) {
    SCOPED_TRACE(at);
    std::string changed = sealed;
    changed[at] = static_cast<char>(changed[at] ^ 0x40);
    WriteFile(dir + "/changed", changed);
    EXPECT_TRUE(refused(dir + "/changed"));
  }
  int accepted = 0;
  // Each of the 300 keys differs from the real one in its first byte or, from i = 256 on, in its
  // second byte too; none may pass the tag check.
  for (int i = 1; i <= 300; ++i) {
    std::string wrong(reinterpret_cast<const char*>(key->pData), 16);
    wrong[0] = static_cast<char>(wrong[0] ^ (i & 0xFF));
    wrong[1] = static_cast<char>(wrong[1] ^ (i >> 8));
    ASSERT_EQ(GPKI_CRYPT_SetKeyAndIV(s.ctx(), GPKI_SYM_SEED_CBC, s.Of(wrong), iv), 0);
    if (!refused(dir + "/enc")) ++accepted;
  }
  EXPECT_EQ(accepted, 0);
  // The right key with another IV also fails, because the tag covers the IV.
  ASSERT_EQ(GPKI_CRYPT_SetKeyAndIV(s.ctx(), GPKI_SYM_SEED_CBC, key, s.Of(std::string(16, '\x5a'))), 0);
  EXPECT_TRUE(refused(dir + "/enc"));
  ASSERT_EQ(GPKI_CRYPT_SetKeyAndIV(s.ctx(), GPKI_SYM_SEED_CBC, key, iv), 0);
  // The 3000-byte original is neither sealed nor a whole number of 16-byte blocks, so it fails
  // even when read as a bare ciphertext.
  EXPECT_EQ(GPKI_CRYPT_Decrypt_File(s.ctx(), MachinePath(dir + "/org").c_str(), MachinePath(dir + "/dec2").c_str()), GPKI_ERR_CIPHER);
  // Digest number 3 is not in the GPKI_HASH_ list.
  EXPECT_EQ(GPKI_CRYPT_Hash(s.ctx(), 3, s.Of("x"), s.New()), GPKI_ERR_ALGORITHM);
}

TEST(Gpki, ContextsAndErrorTexts) {
  void* ctx = nullptr;
  // With a null context the call fails with GPKI_ERR_CONTEXT, even though its record is null too.
  EXPECT_EQ(GPKI_STORAGE_ReadCert(ctx, 1, "x", 1, nullptr), GPKI_ERR_CONTEXT);
  char text[1024];
  // Without a context the text comes from the thread's store, which the failure above filled.
  ASSERT_EQ(GPKI_API_GetErrInfo(nullptr, sizeof text, text), 0);
  EXPECT_EQ(std::string(text), KS("초기화되지 않은 컨텍스트입니다."));
  int bogus = 5;
  void* not_ours = &bogus;
  // A pointer to an int lacks the magic value, so Finish refuses it.
  EXPECT_EQ(GPKI_API_Finish(&not_ours), GPKI_ERR_CONTEXT);
  ASSERT_EQ(GPKI_API_Init(&ctx, "."), 0);
  BINSTR b;
  GPKI_BINSTR_Create(&b);
  // The password file parses as neither DER nor PEM, so it is not a certificate.
  EXPECT_EQ(GPKI_STORAGE_ReadCert(ctx, 1, MachinePath(Fixture("password")).c_str(), 1, &b), GPKI_ERR_CERT_DECODE);
  char small[5];
  ASSERT_EQ(GPKI_API_GetErrInfo(ctx, sizeof small, small), 0);
  // A 5-byte buffer holds 4 bytes of text plus the terminator; the text is cut by bytes.
  EXPECT_EQ(std::string(small), KS("인증서 형식이 올바르지 않습니다.").substr(0, 4));
  // A failed read leaves the record empty.
  EXPECT_EQ(b.pData, nullptr);
  ASSERT_EQ(GPKI_API_Finish(&ctx), 0);
  // Finish sets the caller's pointer to null.
  EXPECT_EQ(ctx, nullptr);
}
