// The EnvelopedData builder and parser against openssl: messages made by
// `openssl cms -encrypt` (the fixture script) open here, and what we build
// opens with `openssl cms -decrypt` (kari after envelope_tags.py has put
// the tags into RFC 5652's form; kekri keys through `openssl enc
// -des3-wrap`); `openssl cms -cmsout -print` reads the structure. Small
// hand-made messages reach the checks no tool writes.
#include "AsciiText.h"
#include "PEnvelopedData.h"
#include "PEnvelopedDataProcess.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ASN1Sequence.h"
#include "ByteStringTestSupport.h"
#include "PGenKeyPair.h"
#include "PPublicKey.h"
#include "RCertificate.h"
#include "RRecipientInfos.h"
#include "TestSupport.h"
#include "WQAlgID.h"

namespace {

using bytestring_tests::BS;
using bytestring_tests::FromHex;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::seq;
using testing_support::ShellQuote;

// Every fixture name is resolved under the directory given by the ENVELOPED_DATA_FIXTURES test
// setting.
std::string dir() { return testing_support::TestSetting("ENVELOPED_DATA_FIXTURES"); }

ByteString fixture(const std::string& name) { return BS(testing_support::ReadFile(dir() + "/" + name)); }
// The expected plaintext, read once and cached; every opening test compares against it.
const ByteString& content() {
  static const ByteString c = fixture("content.bin");
  return c;
}

// Created once per process; the same file names are reused across tests, so each write replaces
// the file the previous call left.
std::string scratch() {
  static const std::string d = testing_support::ScratchDir("enveloped-data");
  return d;
}

// Returns the path already shell-quoted, ready to splice into a command line, not a raw path.
std::string write(const std::string& name, const ByteString& data) {
  const std::string path = scratch() + "/" + name;
  testing_support::WriteFile(path, data.getBytes(), static_cast<size_t>(data.getLength()));
  return ShellQuote(path);
}

std::string fixturePath(const std::string& name) { return ShellQuote(dir() + "/" + name); }

// The legacy provider carries older ciphers such as single DES, RC2 and SEED; default stays loaded
// for everything else.
const char kLegacy[] = " -provider legacy -provider default";

// Declared ahead because opensslOpens calls it before its definition.
std::string tagsTool(const std::string& args);

// What `openssl cms -decrypt` finds in a ContentInfo for the fixture
// recipient `who`; empty (and a failure recorded) when it refuses it.
// openssl reads kari and kekri only in RFC 5652's tag form: `rfcForm`
// rewrites them first.
ByteString opensslOpens(const ByteString& message, const std::string& who, bool rfcForm = false) {
  std::string in = write("to_openssl.der", message);
  if (rfcForm) {
    // The script writes the rewritten message to a second file, which then replaces the input
    // path.
    tagsTool("rfc-form " + in + " " + ShellQuote(scratch() + "/to_openssl_rfc.der"));
    in = ShellQuote(scratch() + "/to_openssl_rfc.der");
  }
  const std::string out = scratch() + "/from_openssl.bin";
  // Stderr is merged into the output so a refusal shows openssl's own message in the failure.
  const auto run = testing_support::RunCommand("openssl cms -decrypt -binary -inform DER -in " + in + " -recip " +
                                               fixturePath(who + ".pem") + " -inkey " +
                                               fixturePath(who + ".key.pem") + kLegacy + " -out " +
                                               ShellQuote(out) + " 2>&1");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // On failure the result is empty, so the caller's comparison with content() fails too.
  if (run.exit_code != 0) return ByteString();
  return BS(testing_support::ReadFile(out));
}

// The printed structure is searched by the tests for text fragments; failing to print is recorded
// but the output is still returned.
std::string opensslPrint(const ByteString& message) {
  const auto run = testing_support::RunCommand("openssl cms -cmsout -print -inform DER -in " +
                                               write("print.der", message) + " 2>&1");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return run.output;
}

// Runs envelope_tags.py from the source tree with the configured Python and returns what it
// prints, which callers use as data.
std::string tagsTool(const std::string& args) {
  return testing_support::Shell(testing_support::OraclePython() + " " +
                                ShellQuote(testing_support::SourceDir() +
                                           "/trustline/VELDLib/WQProcess/tests/envelope_tags.py") +
                                " " + args);
}

// One content cipher as openssl names it, the library's algorithm id, and the key and IV lengths
// in bytes the library must report for it.
struct Cipher {
  const char* openssl;  // openssl cms's cipher option
  int algId;
  int keyLength;
  int ivLength;
};
// Six ciphers: Triple-DES keys are 24 bytes (three 8-byte DES keys), RC2 lengths follow the
// effective key size (40 bits gives 5 bytes), and SEED's 16-byte IV matches its 16-byte block.
constexpr Cipher kCiphers[] = {
    {"des3", ALGID_DES_EDE3, 24, 8}, {"des", ALGID_DES, 8, 8},          {"rc2-40", ALGID_RC2_40, 5, 8},
    {"rc2-64", ALGID_RC2_64, 8, 8},  {"rc2-128", ALGID_RC2_128, 16, 8}, {"seed", ALGID_SEED, 16, 16},
};

// Opens a message as the fixture recipient `who`; the content, or empty
// with the failure recorded.
ByteString weOpen(const ByteString& message, const std::string& who) {
  // EXPECT rather than ASSERT, because an ASSERT cannot return a value; getContent is called only
  // after a successful parse.
  PEnvelopedDataProcess opener;
  EXPECT_EQ(opener.setRecipientIdentifier(fixture(who + ".der"), fixture(who + ".key.der")), 0)
      << chain(opener.getErrorMessage());
  const int parsed = opener.parseEnvelopedData(message);
  EXPECT_EQ(parsed, 0) << chain(opener.getErrorMessage());
  ByteString out;
  if (parsed == 0) {
    EXPECT_EQ(opener.getContent(out), 0) << chain(opener.getErrorMessage());
  }
  return out;
}

// The version-0 EnvelopedData without encryptedContent parts: its version
// and recipientInfos as built, and the EncryptedContentInfo given.
std::string withContentInfo(const ByteString& enveloped, const std::string& encryptedContentInfo) {
  // Keeps components 0 and 1 of the built EnvelopedData and appends the given EncryptedContentInfo
  // hex, so a case changes only that part and everything after it is dropped.
  ASN1Sequence parts;
  EXPECT_EQ(parts.fromASN1Object(enveloped), 0);
  return seq(hex(parts.getComponent(0)) + hex(parts.getComponent(1)) + encryptedContentInfo);
}

const std::string kDataOid = "06092a864886f70d010701";
const std::string kDesCbcOid = "06052b0e030207";

// One RSA key-transport recipient (by issuer and serial number) with
// Triple-DES content: the message the hand-made cases start from.
ByteString builtFor(const std::string& who, int identifier, unsigned char options) {
  PEnvelopedData builder;
  EXPECT_EQ(builder.choiceRecipientIdentifier(identifier), 0);
  builder.setSymmetricAlgorithm(ALGID_DES_EDE3, ENCMODE_CBC);
  builder.setTobeEnvelopedData(content());
  builder.setMakeOption(options);
  EXPECT_EQ(builder.addRecipientByCert(fixture(who + ".der")), 0) << chain(builder.getErrorMessage());
  ByteString out;
  EXPECT_EQ(builder.makeEnvelopedData(out), 0) << chain(builder.getErrorMessage());
  return out;
}

// 6 ciphers by 2 identifiers by 2 paddings gives 24 fixtures, each named from its parts, e.g.
// ktri_des3_ias_pkcs1.der.
TEST(EnvelopedData, OpensWhatOpensslEnvelops) {
  for (const Cipher& c : kCiphers) {
    for (const char* rid : {"ias", "skid"}) {
      for (const char* padding : {"pkcs1", "oaep"}) {
        const std::string name = std::string("ktri_") + c.openssl + "_" + rid + "_" + padding + ".der";
        SCOPED_TRACE(name);
        PEnvelopedDataProcess opener;
        ASSERT_EQ(opener.setRecipientIdentifier(fixture("rsa.der"), fixture("rsa.key.der")), 0);
        ASSERT_EQ(opener.parseEnvelopedData(fixture(name)), 0) << chain(opener.getErrorMessage());
        ByteString out, key, iv, type;
        ASSERT_EQ(opener.getContent(out), 0) << chain(opener.getErrorMessage());
        EXPECT_EQ(out, content());
        int algId = 0, mode = 0;
        // Reports the content key and IV recovered from the recipient, so their lengths prove the
        // right cipher parameters were read.
        opener.getSymmetricAlgorithm(&algId, &mode, key, iv);
        EXPECT_EQ(algId, c.algId);
        EXPECT_EQ(mode, ENCMODE_CBC);
        EXPECT_EQ(key.getLength(), c.keyLength);
        EXPECT_EQ(iv.getLength(), c.ivLength);
        ASSERT_EQ(opener.getContentType(type), 0);
        EXPECT_EQ(rectest::text(type), "1 2 840 113549 1 7 1");
      }
    }
  }
}

// The same 24 combinations in the other direction; CONTENT_INFO is OR'ed into every option byte
// because openssl reads a ContentInfo, and each message is opened both by openssl and by this
// library.
TEST(EnvelopedData, OpensslOpensWhatWeEnvelop) {
  for (const Cipher& c : kCiphers) {
    for (int identifier : {ISSUERANDSERIALNUMBER, SUBJECT_KEY_IDENTIFIER}) {
      for (int oaep : {0, static_cast<int>(ENVELOP_OPTION_OAEP)}) {
        SCOPED_TRACE(std::string(c.openssl) + " identifier " + std::to_string(identifier) + " oaep " +
                     std::to_string(oaep));
        PEnvelopedData builder;
        ASSERT_EQ(builder.choiceRecipientIdentifier(identifier), 0);
        builder.setSymmetricAlgorithm(c.algId, ENCMODE_CBC);
        builder.setTobeEnvelopedData(content());
        builder.setMakeOption(static_cast<unsigned char>(oaep | ENVELOP_OPTION_CONTENT_INFO));
        ASSERT_EQ(builder.addRecipientByCert(fixture("rsa.der")), 0) << chain(builder.getErrorMessage());
        ByteString message, key, iv;
        ASSERT_EQ(builder.makeEnvelopedData(message), 0) << chain(builder.getErrorMessage());
        // After makeEnvelopedData the generated content key and IV can be read back, here to check
        // their lengths.
        builder.getSymmetricKey(key, iv);
        EXPECT_EQ(key.getLength(), c.keyLength);
        EXPECT_EQ(iv.getLength(), c.ivLength);
        EXPECT_EQ(opensslOpens(message, "rsa"), content());
        EXPECT_EQ(weOpen(message, "rsa"), content());
      }
    }
  }
}

// What a fresh object writes, and what each choice changes, as openssl
// prints it.
TEST(EnvelopedData, StructureAsOpensslReadsIt) {
  // Each case lists fragments that must occur in openssl's printout; identifier 0 skips
  // choiceRecipientIdentifier so the builder's default applies.
  struct Case {
    const char* name;
    int identifier;  // 0: left alone
    unsigned char options;
    std::vector<std::string> expected;
  };
  // The defaults case shows what a fresh builder picks: a subjectKeyIdentifier recipient (hence
  // version 2) and des-cbc content, which is why every case expects an 8-byte key and IV.
  const Case cases[] = {
      {"defaults",
       0,
       0,
       {"d.envelopedData: \n    version: 2\n", "d.ktri: \n        version: 2\n        d.subjectKeyIdentifier:",
        "algorithm: rsaEncryption (1.2.840.113549.1.1.1)\n          parameter: NULL",
        "algorithm: des-cbc (1.3.14.3.2.7)\n        parameter: OCTET STRING:\n          0000 - "}},
      {"issuer and serial number",
       ISSUERANDSERIALNUMBER,
       0,
       {"d.envelopedData: \n    version: 0\n", "d.ktri: \n        version: 0\n        d.issuerAndSerialNumber:",
        "serialNumber: 552468661204"}},
      {"oaep",
       ISSUERANDSERIALNUMBER,
       ENVELOP_OPTION_OAEP,
       {"algorithm: rsaesOaep (1.2.840.113549.1.1.7)\n          parameter: SEQUENCE:\n    0:d=0  hl=2 l=   0 cons: "
        "SEQUENCE"}},
      {"without content", ISSUERANDSERIALNUMBER, ENVELOP_OPTION_DETACHED, {"encryptedContent: <ABSENT>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PEnvelopedData builder;
    if (c.identifier != 0) {
      ASSERT_EQ(builder.choiceRecipientIdentifier(c.identifier), 0);
    }
    builder.setTobeEnvelopedData(content());
    builder.setMakeOption(c.options);
    ASSERT_EQ(builder.addRecipientByCert(fixture("rsa.der")), 0) << chain(builder.getErrorMessage());
    ByteString bare, wrapped, again;
    // A second make from the same builder must give identical bytes, so making does not draw a new
    // key or IV or add the recipient again.
    ASSERT_EQ(builder.makeEnvelopedData(bare), 0) << chain(builder.getErrorMessage());
    ASSERT_EQ(builder.makeEnvelopedData(again), 0);
    EXPECT_EQ(hex(again), hex(bare));
    // setMakeOption replaces the whole option byte, yet the wrapped form must be exactly bare
    // inside a ContentInfo, so the earlier options' effect on the message body is already fixed.
    builder.setMakeOption(ENVELOP_OPTION_CONTENT_INFO);
    ASSERT_EQ(builder.makeEnvelopedData(wrapped), 0);
    // The expected form: the enveloped-data content type followed by bare under an explicit [0]
    // tag.
    EXPECT_EQ(hex(wrapped), seq("06092a864886f70d010703" + element("a0", hex(bare))));
    const std::string printed = opensslPrint(wrapped);
    for (const std::string& e : c.expected) EXPECT_NE(printed.find(e), std::string::npos) << e << "\n" << printed;
    ByteString key, iv;
    builder.getSymmetricKey(key, iv);
    EXPECT_EQ(key.getLength(), 8);
    EXPECT_EQ(iv.getLength(), 8);
    // A detached message carries no encryptedContent, so there is nothing to open.
    if ((c.options & ENVELOP_OPTION_DETACHED) == 0) {
      EXPECT_EQ(weOpen(bare, "rsa"), content());
      EXPECT_EQ(weOpen(wrapped, "rsa"), content());
    }
  }
}

// Two key-transport recipients and a key-encryption key share one content
// key: each opens the message, openssl too, and openssl's key wrap opens
// the kekri's key.
TEST(EnvelopedData, RecipientsShareTheKey) {
  // 64 hex digits give a 32-byte KEK; its first 24 bytes are the Triple-DES wrap key, while the
  // RC2 case below uses all 32.
  const ByteString kek = FromHex("0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff"), kekId("kek-1");
  const ByteString kek24 = kek.subString(0, 24);
  PEnvelopedData builder;
  builder.setSymmetricAlgorithm(ALGID_DES_EDE3, 0);
  builder.setTobeEnvelopedData(content());
  builder.setMakeOption(ENVELOP_OPTION_CONTENT_INFO);
  // Each choice applies to the addRecipientByCert calls after it, so the order here gives three
  // recipients: rsa by issuer and serial, other by key identifier, then a kekri.
  ASSERT_EQ(builder.choiceRecipientIdentifier(ISSUERANDSERIALNUMBER), 0);
  ASSERT_EQ(builder.addRecipientByCert(fixture("rsa.der")), 0) << chain(builder.getErrorMessage());
  ASSERT_EQ(builder.choiceRecipientIdentifier(SUBJECT_KEY_IDENTIFIER), 0);
  ASSERT_EQ(builder.addRecipientByCert(fixture("other.der")), 0) << chain(builder.getErrorMessage());
  ASSERT_EQ(builder.choiceRecipientType(KEK_RECIPIENT_INFO), 0);
  ASSERT_EQ(builder.addRecipientByCert(kekId, &kek24), 0) << chain(builder.getErrorMessage());
  ByteString message, key, iv;
  ASSERT_EQ(builder.makeEnvelopedData(message), 0) << chain(builder.getErrorMessage());
  builder.getSymmetricKey(key, iv);

  // rfcForm is needed because the message holds a kekri, which openssl reads only in RFC 5652's
  // tag form.
  EXPECT_EQ(opensslOpens(message, "rsa", true), content());
  EXPECT_EQ(opensslOpens(message, "other", true), content());
  EXPECT_EQ(weOpen(message, "rsa"), content());
  EXPECT_EQ(weOpen(message, "other"), content());

  // The script prints the kekri's wrapped key in hex: 80 digits, the 40 bytes a Triple-DES wrap of
  // a 24-byte key yields.
  const std::string wrappedKey = tagsTool("kekri-keys " + write("kekri.der", message));
  ASSERT_EQ(wrappedKey.size(), 80u);
  const std::string wrapFile = write("wrapped.bin", FromHex(wrappedKey));
  // xxd -p prints the unwrapped key in hex; its first 48 digits are the 24 key bytes compared
  // below.
  const auto opened =
      testing_support::RunCommand("openssl enc -d -des3-wrap -K " + hex(kek24) + " -in " + wrapFile + " | xxd -p");
  ASSERT_EQ(opened.exit_code, 0) << opened.output;
  // The wrap gives the key odd parity, which DES does not read.
  const auto parityFree = [](const ByteString& k) {
    std::string out;
    for (int i = 0; i < k.getLength(); ++i) out += static_cast<char>(k.getBytes()[i] & 0xFE);
    return out;
  };
  EXPECT_EQ(parityFree(FromHex(opened.output.substr(0, 48))), parityFree(key));

  // A kekri opener needs only the KEK and its identifier, no certificate or private key.
  PEnvelopedDataProcess opener;
  opener.setKeyEncryptionKey(kekId, kek24);
  ASSERT_EQ(opener.parseEnvelopedData(message), 0) << chain(opener.getErrorMessage());
  ByteString out;
  ASSERT_EQ(opener.getContent(out), 0);
  EXPECT_EQ(out, content());

  // The RC2 wrap carries the content key of the RC2 ciphers.
  PEnvelopedData rc2;
  rc2.setSymmetricAlgorithm(ALGID_RC2_128, ENCMODE_CBC);
  rc2.setTobeEnvelopedData(content());
  ASSERT_EQ(rc2.choiceRecipientType(KEK_RECIPIENT_INFO), 0);
  ASSERT_EQ(rc2.addRecipientByCert(kekId, &kek), 0) << chain(rc2.getErrorMessage());
  ASSERT_EQ(rc2.makeEnvelopedData(message), 0);
  PEnvelopedDataProcess rc2Opener;
  rc2Opener.setKeyEncryptionKey(kekId, kek);
  ASSERT_EQ(rc2Opener.parseEnvelopedData(message), 0) << chain(rc2Opener.getErrorMessage());
  ASSERT_EQ(rc2Opener.getContent(out), 0);
  EXPECT_EQ(out, content());
}

// Every content cipher and mode the builder names round-trips here,
// OFB included, which the algorithm table does not read back.
TEST(EnvelopedData, EveryNamedCipherRoundTrips) {
  const struct {
    int algId, mode;
  } cases[] = {{ALGID_DES, ENCMODE_ECB}, {ALGID_DES, ENCMODE_OFB}, {ALGID_SEED, ENCMODE_ECB},
               {ALGID_ARIA, ENCMODE_CBC}, {ALGID_SEED, ENCMODE_CBC}};
  // Only the library opens these, so the builder and parser must agree on each cipher and mode.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.algId) + "/" + std::to_string(c.mode));
    PEnvelopedData builder;
    builder.setSymmetricAlgorithm(c.algId, c.mode);
    builder.setTobeEnvelopedData(content());
    ASSERT_EQ(builder.addRecipientByCert(fixture("rsa.der")), 0) << chain(builder.getErrorMessage());
    ByteString message;
    ASSERT_EQ(builder.makeEnvelopedData(message), 0) << chain(builder.getErrorMessage());
    EXPECT_EQ(weOpen(message, "rsa"), content());
  }
  // RC2 with a 256-bit key works with a key supplied.
  PEnvelopedData builder;
  builder.setSymmetricAlgorithm(ALGID_RC2_256, ENCMODE_CBC);
  // 64 'a' hex digits give a 32-byte key and the IV is 8 bytes; without a supplied key
  // addRecipientByCert fails for RC2-256, as BuilderFailures shows.
  builder.setSymmetricKey(FromHex(std::string(64, 'a')), FromHex("0102030405060708"));
  builder.setTobeEnvelopedData(content());
  ASSERT_EQ(builder.addRecipientByCert(fixture("rsa.der")), 0);
  ByteString message;
  ASSERT_EQ(builder.makeEnvelopedData(message), 0) << chain(builder.getErrorMessage());
  EXPECT_EQ(weOpen(message, "rsa"), content());
}

TEST(EnvelopedData, BuilderFailures) {
  // 48 hex digits: a 24-byte KEK for the kekri cases.
  const ByteString kek = FromHex(std::string(48, '1'));
  // addCode is what addRecipientByCert must return and makeCode what makeEnvelopedData must
  // return; trace is a substring of the error chain.
  struct Case {
    const char* name;
    int algId, mode, type;
    const char* cert;  // fixture, or "" for bytes that are no certificate
    bool withKek;
    int addCode, makeCode;
    const char* trace;
  };
  const Case cases[] = {
      {"DSA key", ALGID_DES_EDE3, ENCMODE_CBC, KEY_TRANS_RECIPIENT_INFO, "dsa.der", false, 5, 0,
       "PEnvelopedData::addRecipientByCert-cert(5),Can't encrypt key by dsa or kcdsa algorithm."},
      {"no certificate", ALGID_DES_EDE3, ENCMODE_CBC, KEY_TRANS_RECIPIENT_INFO, "", false, 4, 0,
       "PEnvelopedData::addRecipientByCert-cert(4)"},
      {"Triple DES in ECB", ALGID_DES_EDE3, ENCMODE_ECB, KEY_TRANS_RECIPIENT_INFO, "rsa.der", false, 0, 5,
       "PEnvelopedData::makeEnvelopedData-findSymetricAlgOid(5)"},
      {"RC2 in OFB", ALGID_RC2_40, ENCMODE_OFB, KEY_TRANS_RECIPIENT_INFO, "rsa.der", false, 0, 5,
       "PEnvelopedData::makeEnvelopedData-findSymetricAlgOid(5)"},
      {"RC4", ALGID_RC4, ENCMODE_CBC, KEY_TRANS_RECIPIENT_INFO, "rsa.der", false, 0, 5,
       "PEnvelopedData::makeEnvelopedData-findSymetricAlgOid(5)"},
      // The cipher engine has no SEED in OFB: named, but not encrypted.
      {"SEED in OFB", ALGID_SEED, ENCMODE_OFB, KEY_TRANS_RECIPIENT_INFO, "rsa.der", false, 0, 14,
       "PEnvelopedData::makeEnvelopedData-encrypt(14),Encryption Error"},
      {"two-key Triple DES", ALGID_DES_EDE2, ENCMODE_CBC, KEY_TRANS_RECIPIENT_INFO, "rsa.der", false, 0, 5,
       "PEnvelopedData::makeEnvelopedData-findSymetricAlgOid(5)"},
      {"RC2 256 without a key", ALGID_RC2_256, ENCMODE_CBC, KEY_TRANS_RECIPIENT_INFO, "rsa.der", false, 1, 0,
       "PEnvelopedData::addRecipientByCert-this(1),PEnvelopedData::makeSymetricKey-nEncAlg(1),Unknown symmetric "
       "algoritm."},
      {"kekri without a key", ALGID_DES_EDE3, ENCMODE_CBC, KEK_RECIPIENT_INFO, "rsa.der", false, 2, 0,
       "PEnvelopedData::addRecipientByCert-pKeyEncryptionKey(2),KeyEncrytionKey does not set."},
      {"kekri with DES", ALGID_DES, ENCMODE_CBC, KEK_RECIPIENT_INFO, "rsa.der", true, 3, 0,
       "PEnvelopedData::recipientInfoIsKEKRI-nKeyAlgo(9),Not supported key encrtyption algorithm."},
      {"kari without an originator", ALGID_DES_EDE3, ENCMODE_CBC, KEY_AGREE_RECIPIENT_INFO, "ec_sect163k1.der",
       false, 12, 0, "PEnvelopedData::recipientInfoIsKARI-m_bsOriginatorCertOrPubKeyInfo(1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PEnvelopedData builder;
    builder.setSymmetricAlgorithm(c.algId, c.mode);
    builder.setTobeEnvelopedData(content());
    ASSERT_EQ(builder.choiceRecipientType(c.type), 0);
    // An empty cert name selects the three bytes of "300100", which are no certificate.
    const ByteString cert = *c.cert != 0 ? fixture(c.cert) : FromHex("300100");
    // A KEK is passed only for non-ktri cases marked withKek; every other case passes null.
    const int added = c.type == KEY_TRANS_RECIPIENT_INFO || !c.withKek ? builder.addRecipientByCert(cert, nullptr)
                                                                       : builder.addRecipientByCert(cert, &kek);
    ASSERT_EQ(added, c.addCode) << chain(builder.getErrorMessage());
    // Preset so a failed make can be shown to leave the output untouched.
    ByteString out("kept");
    const int made = builder.makeEnvelopedData(out);
    // A failed add leaves no recipient, so make fails with 3 whatever the case, and its trace
    // replaces the add's.
    if (c.addCode != 0) {
      // Nothing was added: there is no recipient to write for.
      EXPECT_NE(chain(builder.getErrorMessage()).find("makeEnvelopedData-m_pRecipientInfos(3)"), std::string::npos);
      EXPECT_EQ(made, 3);
    } else {
      EXPECT_EQ(made, c.makeCode) << chain(builder.getErrorMessage());
      EXPECT_NE(chain(builder.getErrorMessage()).find(c.trace), std::string::npos) << chain(builder.getErrorMessage());
    }
    if (made != 0) {
      EXPECT_EQ(rectest::text(out), "kept");
    }
    // Because make replaced the first builder's error, a fresh builder repeats the add to check
    // the add's own trace; it also runs without setTobeEnvelopedData.
    if (c.addCode != 0) {
      PEnvelopedData again;
      again.setSymmetricAlgorithm(c.algId, c.mode);
      ASSERT_EQ(again.choiceRecipientType(c.type), 0);
      const int code = c.withKek ? again.addRecipientByCert(cert, &kek) : again.addRecipientByCert(cert, nullptr);
      EXPECT_EQ(code, c.addCode);
      EXPECT_NE(chain(again.getErrorMessage()).find(c.trace), std::string::npos) << chain(again.getErrorMessage());
    }
  }
  // Each choice setter refuses the values just outside its range with its
  // own trace, and takes both ends of the range.
  struct Choice {
    // A pointer to the setter under test, called through .* below.
    int (PEnvelopedData::*set)(int);
    int low, high;
    const char* trace;
  };
  const Choice choiceCases[] = {
      {&PEnvelopedData::choiceRecipientIdentifier, ISSUERANDSERIALNUMBER, SUBJECT_KEY_IDENTIFIER,
       "PEnvelopedData::choiceRecipientIdentifier-m_nRecIdentifier(1),input error(input ISSUERANDSERIALNUMBER or "
       "SUBJECT_KEY_IDENTIFIER)"},
      {&PEnvelopedData::choiceRecipientType, KEY_TRANS_RECIPIENT_INFO, KEK_RECIPIENT_INFO,
       "PEnvelopedData::choiceRecipientType-m_nRecipientType(1),input error(input KEY_TRANS_RECIPIENT_INFO or "
       "KEY_AGREE_RECIPIENT_INFO or KEK_RECIPIENT_INFO)"},
      {&PEnvelopedData::choiceOriginatorIdentifierorKey, ISSUER_ANDSERIAL_NUMBER, ORIGINATOR_PUBLIC_KEY,
       "PEnvelopedData::choiceOriginatorIdentifierorKey-m_nOriginatorIdentifierorKey(1),input error(input "
       "ISSUER_ANDSERIAL_NUMBER or SUBJECT_KEY_IDENTIFIER or ORIGINATOR_PUBLIC_KEY)"},
  };
  for (const Choice& c : choiceCases) {
    PEnvelopedData choices;
    // Both ends of the range are accepted; the values one below and one above return 1, and the
    // error chain must equal the trace exactly, so each refusal replaces the earlier message
    // rather than appending.
    EXPECT_EQ((choices.*c.set)(c.low), 0);
    EXPECT_EQ((choices.*c.set)(c.high), 0);
    for (const int outside : {c.low - 1, c.high + 1}) {
      EXPECT_EQ((choices.*c.set)(outside), 1) << outside;
      EXPECT_EQ(chain(choices.getErrorMessage()), c.trace) << outside;
    }
  }
}

// The parser's codes on hand-made messages around a recipient built for
// "rsa" (so only the part under test differs from a good message).
TEST(EnvelopedData, ParserFailures) {
  // Issuer and serial number, no ContentInfo: the starting point that withContentInfo takes apart.
  const ByteString bare = builtFor("rsa", ISSUERANDSERIALNUMBER, 0);
  const std::string iv8 = element("04", "0102030405060708");
  // Builds an EncryptedContentInfo: data content type, the algorithm under test, and 16 bytes of
  // encryptedContent under [0].
  const auto eci = [&](const std::string& algorithm) {
    return seq(kDataOid + algorithm + element("80", "00112233445566778899aabbccddeeff"));
  };
  struct Case {
    const char* name;
    std::string message;  // hex
    int code;
    const char* trace;
  };
  // Each message keeps a good recipient for rsa where it has one, so the code can come only from
  // the part the case changes.
  const Case cases[] = {
      {"ContentInfo of another type", seq(kDataOid + element("a0", hex(bare))), 4,
       "parseEnvelopedData-this(4),PEnvelopedDataProcess::getPureEnvData-bsContentType(4),It is not envelopedData."},
      {"no recipients", seq("020100" + element("31", "") + eci(seq(kDesCbcOid + iv8))), 5,
       "parseEnvelopedData-pRecipientInfos(5),Your information does not exist in RecipientInfos"},
      {"not a SEQUENCE", "0400", 1, "getPureEnvData-asnSeq(1)"},
      {"DES-CBC without an IV", withContentInfo(bare, eci(seq(kDesCbcOid))), 13,
       "parseEnvelopedData-m_bsIv(13),IV does not exist."},
      {"DES-ECB without an IV", withContentInfo(bare, eci(seq("06052b0e030206"))), 13, "m_bsIv(13)"},
      {"RC2 without a version", withContentInfo(bare, eci(seq("06082a864886f70d0302" + seq(iv8)))), 16,
       "parseEnvelopedData-algUtil(16)"},
      {"an unknown cipher", withContentInfo(bare, eci(seq("06032a0304" + iv8))), 16, "algUtil(16)"},
      {"the older SEED identifier, without an IV", withContentInfo(bare, eci(seq("06082a831a868d210103"))), 16,
       "parseEnvelopedData-algUtil(16)"},
      {"an IV that is no OCTET STRING", withContentInfo(bare, eci(seq(kDesCbcOid + "020101"))), 14,
       "asnParam(14)"},
      {"nobody we know", hex(fixture("ktri_other.der")), POBJECT_NO_RECIPIENT,
       "findMyRecipientInfo-pRecipientInfos(4106),Your information does not exist in RecipientInfos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PEnvelopedDataProcess opener;
    ASSERT_EQ(opener.setRecipientIdentifier(fixture("rsa.der"), fixture("rsa.key.der")), 0);
    EXPECT_EQ(opener.parseEnvelopedData(FromHex(c.message)), c.code) << chain(opener.getErrorMessage());
    EXPECT_NE(chain(opener.getErrorMessage()).find(c.trace), std::string::npos) << chain(opener.getErrorMessage());
    // After any failed parse getContent returns 1 and leaves the output as it was.
    ByteString out("kept");
    EXPECT_EQ(opener.getContent(out), 1);
    EXPECT_EQ(rectest::text(out), "kept");
  }
  // SEED-OFB, which the builder names, reads back as SEED in OFB.
  PEnvelopedDataProcess opener;
  ASSERT_EQ(opener.setRecipientIdentifier(fixture("rsa.der"), fixture("rsa.key.der")), 0);
  // The parse succeeds without decrypting; the algorithm, mode and the 16-byte IV are read back
  // from the identifier.
  ASSERT_EQ(opener.parseEnvelopedData(FromHex(withContentInfo(
                bare, eci(seq("06082a831a8c9a440105" + element("04", "000102030405060708090a0b0c0d0e0f")))))),
            0)
      << chain(opener.getErrorMessage());
  int algId = 0, mode = 0;
  ByteString key, iv;
  opener.getSymmetricAlgorithm(&algId, &mode, key, iv);
  EXPECT_EQ(algId, ALGID_SEED);
  EXPECT_EQ(mode, ENCMODE_OFB);
  EXPECT_EQ(hex(iv), "000102030405060708090a0b0c0d0e0f");

  // An encryptedContent that is there but empty is refused as an absent
  // one, before the cipher (which would refuse it as a bad pad) runs.
  PEnvelopedDataProcess emptied;
  ASSERT_EQ(emptied.setRecipientIdentifier(fixture("rsa.der"), fixture("rsa.key.der")), 0);
  ASSERT_EQ(emptied.parseEnvelopedData(FromHex(withContentInfo(
                bare, seq(kDataOid + seq(kDesCbcOid + iv8) + element("80", ""))))),
            0)
      << chain(emptied.getErrorMessage());
  ByteString out("kept");
  EXPECT_EQ(emptied.getContent(out), 1);
  EXPECT_NE(chain(emptied.getErrorMessage()).find("getContent-encrypt(1),The encrypted content does not exist."),
            std::string::npos)
      << chain(emptied.getErrorMessage());
  EXPECT_EQ(rectest::text(out), "kept");
}

// A foreign or malformed recipient before the caller's is passed over; the
// caller's own failure ends the parse; each parse starts clean.
TEST(EnvelopedData, TheWalkToTheCallersRecipient) {
  // The key-identifier message is split so its single RecipientInfo and its EncryptedContentInfo
  // can be reused in messages assembled by envelope.
  const ByteString ours = builtFor("rsa", SUBJECT_KEY_IDENTIFIER, 0);
  ASN1Sequence parts;
  ASSERT_EQ(parts.fromASN1Object(ours), 0);
  RRecipientInfos recipients;
  ASSERT_EQ(recipients.fromASN1Object(parts.getComponent(1)), 0);
  const std::string ourRecipient = hex(recipients.getRecipientInfo(0));
  const std::string eci = hex(parts.getComponent(2));
  // Places the given RecipientInfo bytes in a SET between a version and our EncryptedContentInfo.
  const auto envelope = [&](const std::string& infos) { return FromHex(seq("020102" + element("31", infos) + eci)); };

  PEnvelopedDataProcess opener;
  ASSERT_EQ(opener.setRecipientIdentifier(fixture("rsa.der"), fixture("rsa.key.der")), 0);
  ASN1Sequence theirs;
  RRecipientInfos theirRecipients;
  ASSERT_EQ(theirs.fromASN1Object(builtFor("other", SUBJECT_KEY_IDENTIFIER, 0)), 0);
  ASSERT_EQ(theirRecipients.fromASN1Object(theirs.getComponent(1)), 0);
  const std::string foreign = hex(theirRecipients.getRecipientInfo(0));
  // A malformed ktri, an unknown kind, a malformed kekri and kari, someone else's ktri.
  for (const std::string& before : {std::string("3003020100"), std::string("a500"), std::string("a2023000"),
                                    std::string("a1023000"), foreign}) {
    SCOPED_TRACE(before);
    ASSERT_EQ(opener.parseEnvelopedData(envelope(before + ourRecipient)), 0) << chain(opener.getErrorMessage());
    ByteString out;
    ASSERT_EQ(opener.getContent(out), 0);
    EXPECT_EQ(out, content());
  }
  // openssl's message for someone else, then the caller.
  ByteString out;
  // The fixture lists a recipient for someone else before the caller's, as written by openssl.
  ASSERT_EQ(opener.parseEnvelopedData(fixture("ktri_two.der")), 0) << chain(opener.getErrorMessage());
  ASSERT_EQ(opener.getContent(out), 0);
  EXPECT_EQ(out, content());

  // Nothing of that message stays for the next, which has no content.
  ASSERT_EQ(opener.parseEnvelopedData(builtFor("rsa", SUBJECT_KEY_IDENTIFIER, ENVELOP_OPTION_DETACHED)), 0);
  EXPECT_EQ(opener.getContent(out), 1);
  // A failed parse also clears the encrypted key the earlier successful parse had found.
  EXPECT_EQ(opener.parseEnvelopedData(fixture("ktri_other.der")), POBJECT_NO_RECIPIENT);
  ByteString key;
  opener.getEncryptedKey(key);
  EXPECT_EQ(key.getLength(), 0);

  // The caller's own recipient with OAEP parameters other than the defaults.
  PEnvelopedDataProcess lister;
  // The lister gives our key identifier as encoded, [0] tag included, so it drops straight into
  // the hand-made ktri.
  int count = 0;
  ASSERT_EQ(lister.getRecipientCnt(ours, &count), 0);
  ByteString keyId;
  ASSERT_EQ(lister.getRecipientInfo_ktri_SubjectKeyID(0, keyId), 0);
  const std::string sha256 = seq("0609608648016503040201");
  // A ktri for the caller's key identifier with an RSA-OAEP identifier carrying a [0] hash
  // parameter and a 256-byte encrypted key of 0x11 bytes.
  const std::string oaepSha256 =
      seq("020102" + hex(keyId) + seq("06092a864886f70d010107" + seq(element("a0", sha256))) +
          element("04", std::string(512, '1')));
  // Because this recipient is the caller's, the unsupported hash fails the whole parse with 3
  // instead of being passed over.
  EXPECT_EQ(opener.parseEnvelopedData(envelope(oaepSha256)), 3);
  EXPECT_NE(chain(opener.getErrorMessage())
                .find("findMyRecipientInfo-this(3),PEnvelopedDataProcess::findInKeyTransRecipientInfo-"
                      "keyTransRecipientInfo(11),Only sha1 with RSA-OAEP is supported."),
            std::string::npos)
      << chain(opener.getErrorMessage());
  // A key of the wrong size for the caller's own recipient fails the parse.
  PEnvelopedDataProcess wrongKey;
  // The rsa certificate is paired with other's private key, so the caller's recipient matches but
  // the key cannot decrypt it.
  ASSERT_EQ(wrongKey.setRecipientIdentifier(fixture("rsa.der"), fixture("other.key.der")), 0);
  EXPECT_EQ(wrongKey.parseEnvelopedData(ours), 3) << chain(wrongKey.getErrorMessage());
  EXPECT_NE(chain(wrongKey.getErrorMessage()).find("findInKeyTransRecipientInfo-privateKey(4107)"), std::string::npos)
      << chain(wrongKey.getErrorMessage());
}

// Without a private key the matching recipient leaves its encrypted key to
// the caller, who decrypts it elsewhere (here: openssl) and hands it back.
TEST(EnvelopedData, ContentKeyDecryptedByTheCaller) {
  PEnvelopedDataProcess opener;
  // An empty private key still lets the parse find the matching recipient; the content key stays
  // encrypted.
  ASSERT_EQ(opener.setRecipientIdentifier(fixture("rsa.der"), ByteString()), 0);
  ASSERT_EQ(opener.parseEnvelopedData(fixture("ktri_des3_ias_pkcs1.der")), 0) << chain(opener.getErrorMessage());
  ByteString encryptedKey, out;
  opener.getEncryptedKey(encryptedKey);
  // 256 bytes, the size of the fixture's RSA modulus.
  ASSERT_EQ(encryptedKey.getLength(), 256);
  const auto run = testing_support::RunCommand("openssl pkeyutl -decrypt -inkey " + fixturePath("rsa.key.pem") +
                                               " -in " + write("cek.bin", encryptedKey) + " | xxd -p");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // The decrypted key is handed back and getContent runs without parsing again.
  opener.setContentEncryptionKey(FromHex(run.output));
  ASSERT_EQ(opener.getContent(out), 0) << chain(opener.getErrorMessage());
  EXPECT_EQ(out, content());

  // By issuer text and serial octets, as a caller without the certificate names itself.
  PEnvelopedDataProcess byName;
  // The three-argument form names the recipient by issuer text and serial octets, matching what
  // the issuer-and-serial fixtures carry.
  ASSERT_EQ(byName.setRecipientIdentifier(ByteString("cn=envelope ca,o=Example,c=KR"), FromHex("80a1b2c3d4"),
                                          fixture("rsa.key.der")),
            0);
  ASSERT_EQ(byName.parseEnvelopedData(fixture("ktri_seed_ias_oaep.der")), 0) << chain(byName.getErrorMessage());
  ASSERT_EQ(byName.getContent(out), 0);
  EXPECT_EQ(out, content());
}

TEST(EnvelopedData, ListsTheRecipients) {
  const ByteString kek = FromHex(std::string(48, '2'));
  PEnvelopedData builder;
  builder.setSymmetricAlgorithm(ALGID_DES_EDE3, ENCMODE_CBC);
  builder.setTobeEnvelopedData(content());
  ASSERT_EQ(builder.choiceRecipientIdentifier(ISSUERANDSERIALNUMBER), 0);
  ASSERT_EQ(builder.addRecipientByCert(fixture("rsa.der")), 0);
  ASSERT_EQ(builder.choiceRecipientIdentifier(SUBJECT_KEY_IDENTIFIER), 0);
  ASSERT_EQ(builder.addRecipientByCert(fixture("nokeyid.der")), 0);
  ASSERT_EQ(builder.choiceRecipientType(KEK_RECIPIENT_INFO), 0);
  ASSERT_EQ(builder.addRecipientByCert(ByteString("id"), &kek), 0);
  ByteString message;
  ASSERT_EQ(builder.makeEnvelopedData(message), 0);

  PEnvelopedDataProcess lister;
  // Preset to 7 so a call that does not write them is noticed.
  int type = 7, count = 7;
  ByteString a("kept"), b("kept");
  // Before getRecipientCnt there is nothing to list, and the exact chain is required.
  EXPECT_EQ(lister.getRecipientInfoType(0, &type), 1);
  EXPECT_EQ(chain(lister.getErrorMessage()),
            "PEnvelopedDataProcess::getRecipientInfoType-this(1),PEnvelopedDataProcess::getRecipientInfo-"
            "m_pRecInfos(1),First use getRecipientCnt.");
  ASSERT_EQ(lister.getRecipientCnt(message, &count), 0) << chain(lister.getErrorMessage());
  EXPECT_EQ(count, 3);
  // Type 1 goes with the issuer-and-serial ktri and 2 with the key-identifier one, as the getters
  // below insist; the kekri at index 2 is refused as unsupported.
  ASSERT_EQ(lister.getRecipientInfoType(0, &type), 0);
  EXPECT_EQ(type, 1);
  ASSERT_EQ(lister.getRecipientInfoType(1, &type), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(lister.getRecipientInfoType(2, &type), 1);
  EXPECT_NE(chain(lister.getErrorMessage()).find("recInfo(10),Unsupported recipient info type is used."),
            std::string::npos);
  ASSERT_EQ(lister.getRecipientInfo_ktri_IssAndSerialNum(0, a, b), 0);
  EXPECT_EQ(rectest::text(a), "cn=envelope ca,o=Example,c=KR");
  EXPECT_EQ(hex(b), "80a1b2c3d4");
  // The key identifier as openssl's "hash" computes it, under its [0] tag.
  const std::string ski = testing_support::Shell("openssl x509 -inform DER -in " + fixturePath("rsa.der") +
                                                 " -noout -ext subjectKeyIdentifier | tail -1 | tr -d ' :\\n'");
  PEnvelopedDataProcess other;
  ASSERT_EQ(other.getRecipientCnt(builtFor("rsa", SUBJECT_KEY_IDENTIFIER, ENVELOP_OPTION_CONTENT_INFO), &count), 0);
  ASSERT_EQ(other.getRecipientInfo_ktri_SubjectKeyID(0, a), 0);
  // 8014 is the [0] tag and a length of 20, ahead of the 20-byte identifier.
  EXPECT_EQ(hex(a), "8014" + ascii::LowerText(ski));
  EXPECT_EQ(lister.getRecipientInfo_ktri_IssAndSerialNum(1, a, b), 1);
  EXPECT_NE(chain(lister.getErrorMessage()).find("recInfo(9),Use getRecipientInfo_ktri_SubjectKeyID"),
            std::string::npos);
  EXPECT_EQ(lister.getRecipientInfo_ktri_SubjectKeyID(0, a), 1);
  EXPECT_NE(chain(lister.getErrorMessage()).find("pType(5),Use getRecipientInfo_ktri_IssAndSerialNum"),
            std::string::npos);
  a = "kept";
  // For the kekri at index 2 this getter returns 0 and leaves the output as it was.
  EXPECT_EQ(lister.getRecipientInfo_ktri_SubjectKeyID(2, a), 0);
  EXPECT_EQ(rectest::text(a), "kept");
  // Index -1 and index 3, one past the last of three, are both out of range.
  EXPECT_EQ(lister.getRecipientInfoType(-1, &type), 1);
  EXPECT_NE(chain(lister.getErrorMessage()).find("nIndex(2),The Index exceed the recipient count."), std::string::npos);
  EXPECT_EQ(lister.getRecipientInfoType(3, &type), 1);

  // openssl's kari stands in RFC 5652's form (after the ktri: openssl
  // sorts the SET) and lists as another kind.
  ASSERT_EQ(lister.getRecipientCnt(fixture("kari_then_ktri.der"), &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(lister.getRecipientInfoType(0, &type), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(lister.getRecipientInfoType(1, &type), 1);
  EXPECT_NE(chain(lister.getErrorMessage()).find("recInfo(10)"), std::string::npos);
}

struct Curve {
  const char* name;
  // The algorithm number passed to genKeyPair for an ECDH key on that curve.
  int keyPair;  // PGenKeyPair's ECDH number on that curve
};
constexpr Curve kCurves[] = {
    {"secp160r1", KEYPAIR_ECDH_SECP160R1},
    {"sect163k1", KEYPAIR_ECDH_SECT163K1},
    {"c2pnb163v1", KEYPAIR_ECDH_C2PNB163V1},
};

TEST(EnvelopedData, SinglePassEcdhBothWays) {
  for (const Curve& c : kCurves) {
    const std::string who = std::string("ec_") + c.name;
    SCOPED_TRACE(who);
    // openssl's kari (RFC 5652's tags, the originator key without its curve).
    EXPECT_EQ(weOpen(fixture(std::string("kari_") + c.name + ".der"), who), content());
    for (int identifier : {ISSUERANDSERIALNUMBER, SUBJECT_KEY_IDENTIFIER}) {
      SCOPED_TRACE(identifier);
      PGenKeyPair generator;
      ByteString ephemeralKey, ephemeralInfo;
      // An empty ByteString is the second argument; the outputs are the ephemeral private key and
      // its public key info.
      ASSERT_EQ(generator.genKeyPair(c.keyPair, ByteString(), ephemeralKey, ephemeralInfo), 0);
      PEnvelopedData builder;
      builder.setSymmetricAlgorithm(ALGID_DES_EDE3, ENCMODE_CBC);
      builder.setTobeEnvelopedData(content());
      builder.setMakeOption(ENVELOP_OPTION_CONTENT_INFO);
      // A kari with the originator given as a public key; the recipient identifier choice names
      // the recipient, and the ephemeral pair is the originator.
      ASSERT_EQ(builder.choiceRecipientType(KEY_AGREE_RECIPIENT_INFO), 0);
      ASSERT_EQ(builder.choiceOriginatorIdentifierorKey(ORIGINATOR_PUBLIC_KEY), 0);
      ASSERT_EQ(builder.choiceRecipientIdentifier(identifier), 0);
      builder.setOriginatorCertAndKey(ephemeralInfo, ephemeralKey);
      ASSERT_EQ(builder.addRecipientByCert(fixture(who + ".der")), 0) << chain(builder.getErrorMessage());
      ByteString message;
      ASSERT_EQ(builder.makeEnvelopedData(message), 0) << chain(builder.getErrorMessage());
      EXPECT_EQ(weOpen(message, who), content());
      // rfcForm is needed for openssl to read the kari.
      EXPECT_EQ(opensslOpens(message, who, true), content());
    }
  }
  // openssl's kari beside a ktri opens for either recipient.
  EXPECT_EQ(weOpen(fixture("kari_then_ktri.der"), "ec_sect163k1"), content());
  EXPECT_EQ(weOpen(fixture("kari_then_ktri.der"), "rsa"), content());

  // The RC2 key wrap carries RC2 content keys (openssl has no RC2 wrap).
  PGenKeyPair generator;
  ByteString ephemeralKey, ephemeralInfo, message;
  ASSERT_EQ(generator.genKeyPair(KEYPAIR_ECDH_SECT163K1, ByteString(), ephemeralKey, ephemeralInfo), 0);
  PEnvelopedData builder;
  builder.setSymmetricAlgorithm(ALGID_RC2_64, ENCMODE_CBC);
  builder.setTobeEnvelopedData(content());
  ASSERT_EQ(builder.choiceRecipientType(KEY_AGREE_RECIPIENT_INFO), 0);
  ASSERT_EQ(builder.choiceOriginatorIdentifierorKey(ORIGINATOR_PUBLIC_KEY), 0);
  builder.setOriginatorCertAndKey(ephemeralInfo, ephemeralKey);
  ASSERT_EQ(builder.addRecipientByCert(fixture("ec_sect163k1.der")), 0) << chain(builder.getErrorMessage());
  ASSERT_EQ(builder.makeEnvelopedData(message), 0);
  EXPECT_EQ(weOpen(message, "ec_sect163k1"), content());
}

TEST(EnvelopedData, KeyAgreementFailures) {
  PGenKeyPair generator;
  ByteString ephemeralKey, ephemeralInfo;
  ASSERT_EQ(generator.genKeyPair(KEYPAIR_ECDH_SECT163K1, ByteString(), ephemeralKey, ephemeralInfo), 0);
  struct Case {
    const char* name;
    int algId;
    int originatorChoice;
    bool originatorByCert;
    const char* trace;
  };
  // DES content is refused for key agreement, and an EC originator named by certificate would need
  // 1-Pass ECMQV, which is refused.
  const Case cases[] = {
      {"DES content", ALGID_DES, ORIGINATOR_PUBLIC_KEY, false,
       "recipientInfoIsKARI-keyEncAlgId(33),m_nSymmetricAlgorithmId(3000) is not supported."},
      {"an EC originator by certificate", ALGID_DES_EDE3, ISSUER_ANDSERIAL_NUMBER, true,
       "recipientInfoIsKARI-keyEncAlgId(13),1-Pass ECMQV Algorithm is not supported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PEnvelopedData builder;
    builder.setSymmetricAlgorithm(c.algId, ENCMODE_CBC);
    ASSERT_EQ(builder.choiceRecipientType(KEY_AGREE_RECIPIENT_INFO), 0);
    ASSERT_EQ(builder.choiceOriginatorIdentifierorKey(c.originatorChoice), 0);
    if (c.originatorByCert) {
      builder.setOriginatorCertAndKey(fixture("ec_sect163k1.der"), fixture("ec_sect163k1.key.der"));
    } else {
      builder.setOriginatorCertAndKey(ephemeralInfo, ephemeralKey);
    }
    // The failure surfaces as 1 from addRecipientByCert, with the recipientInfoIsKARI step nested
    // under this(12).
    EXPECT_EQ(builder.addRecipientByCert(fixture("ec_sect163k1.der")), 1);
    const std::string expected = std::string("addRecipientByCert-this(12),PEnvelopedData::") + c.trace;
    EXPECT_NE(chain(builder.getErrorMessage()).find(expected),
              std::string::npos)
        << chain(builder.getErrorMessage());
  }

  // A kari in RFC 5652's form whose originator is named by issuer and
  // serial number, without originator certificates: passed over when it
  // is someone else's, the caller's failure when it is the caller's.
  RCertificate ca;
  ASSERT_EQ(ca.fromASN1Object(fixture("rsa.der")), 0);
  const std::string issuer = hex(ca.getTBSCertificate().getIssuer().toASN1Object());
  // A version-3 kari whose originator is named by the rsa issuer and serial 1, with one recipient
  // named by the issuer and the given serial and an encrypted key of 40 zero bytes; the message
  // carries no originator certificates.
  const auto kari = [&](const std::string& serial) {
    return element("a1", "020103" + element("a0", seq(issuer + "020101")) +
                             seq("06092b81051086483f0002" + seq("060b2a864886f70d01091003060500")) +
                             seq(seq(seq(issuer + serial) + element("04", std::string(80, '0')))));
  };
  const ByteString ours = builtFor("rsa", SUBJECT_KEY_IDENTIFIER, 0);
  ASN1Sequence parts;
  ASSERT_EQ(parts.fromASN1Object(ours), 0);
  RRecipientInfos recipients;
  ASSERT_EQ(recipients.fromASN1Object(parts.getComponent(1)), 0);
  const std::string eci = hex(parts.getComponent(2));
  PEnvelopedDataProcess opener;
  ASSERT_EQ(opener.setRecipientIdentifier(fixture("rsa.der"), fixture("rsa.key.der")), 0);
  // Serial 1 is not the caller's, so this kari is passed over and the caller's ktri after it
  // opens.
  ASSERT_EQ(opener.parseEnvelopedData(
                FromHex(seq("020102" + element("31", kari("021001") + hex(recipients.getRecipientInfo(0))) + eci))),
            0)
      << chain(opener.getErrorMessage());
  // 02060080a1b2c3d4 holds the rsa certificate's serial 80a1b2c3d4 with the 00 sign byte DER
  // needs, so this kari is the caller's and the missing originator certificate fails the parse
  // with 4.
  EXPECT_EQ(opener.parseEnvelopedData(FromHex(seq("020102" + element("31", kari("02060080a1b2c3d4")) + eci))), 4);
  EXPECT_NE(chain(opener.getErrorMessage())
                .find("findMyRecipientInfo-this(4),PEnvelopedDataProcess::findInKeyAgreeRecipientInfo-this(4),"
                      "PEnvelopedDataProcess::findOriginaterPubKey-m_pCertSet(1),You need Originaotr certificate."),
            std::string::npos)
      << chain(opener.getErrorMessage());
}

// A static-static ECDH kari whose originator is named by issuer and
// serial number or by key identifier (in the records' tag form and in RFC
// 5652's) and found among the originator certificates. No tool writes one:
// the originator here is the recipient's own secp160r1 certificate and key.
TEST(EnvelopedData, OriginatorFoundAmongTheCertificates) {
  // The content key is supplied so the hand-made kari can wrap the same 24 bytes the builder
  // encrypted the content with.
  const ByteString cek = FromHex("0123456789abcdef0123456789abcdef0123456789abcdef");
  const ByteString kek = FromHex(std::string(48, '3'));
  // The content, the IV and the originator certificates as the builder
  // writes them; its kekri gives way to the hand-made kari below.
  PEnvelopedData builder;
  builder.setSymmetricAlgorithm(ALGID_DES_EDE3, ENCMODE_CBC);
  builder.setSymmetricKey(cek, FromHex("0001020304050607"));
  builder.setTobeEnvelopedData(content());
  // The originator certificate set the recipient's kari will be matched against.
  ASSERT_EQ(builder.setOriginatorCertset(FromHex(element("31", hex(fixture("ec_secp160r1.der"))))), 0)
      << chain(builder.getErrorMessage());
  ASSERT_EQ(builder.choiceRecipientType(KEK_RECIPIENT_INFO), 0);
  ASSERT_EQ(builder.addRecipientByCert(ByteString("id"), &kek), 0);
  ByteString built;
  ASSERT_EQ(builder.makeEnvelopedData(built), 0) << chain(builder.getErrorMessage());
  ASN1Sequence parts;
  ASSERT_EQ(parts.fromASN1Object(built), 0);
  // Four components: version, originator information, recipientInfos and encryptedContentInfo; the
  // third is replaced below.
  ASSERT_EQ(parts.getComponentCount(), 4);

  RCertificate cert;
  ASSERT_EQ(cert.fromASN1Object(fixture("ec_secp160r1.der")), 0);
  // Names the secp160r1 certificate by its issuer and serial octets 2001, used for both the
  // originator and the recipient.
  const std::string issuerAndSerial = seq(hex(cert.getTBSCertificate().getIssuer().toASN1Object()) + "02022001");
  const std::string ski = ascii::LowerText(testing_support::Shell(
      "openssl x509 -inform DER -in " + fixturePath("ec_secp160r1.der") +
      " -noout -ext subjectKeyIdentifier | tail -1 | tr -d ' :\\n'"));
  PPublicKey agreement;
  ByteString wrapped;
  // Agreement between the recipient's public key and the originator's private key, the same
  // certificate's, wraps the content key for Triple-DES.
  ASSERT_EQ(agreement.encrypt(fixture("ec_secp160r1.pub.der"), fixture("ec_secp160r1.key.der"), ALGID_DES_EDE3,
                              ByteString(), cek, wrapped),
            0)
      << chain(agreement.getErrorMessage());
  const struct {
    const char* name;
    std::string originator;
  } cases[] = {
      {"issuer and serial number", issuerAndSerial},
      {"key identifier, records' form", element("a0", element("04", ski))},
      {"key identifier, RFC 5652's form", element("80", ski)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A version-3 kari that differs per case only in how the originator is named; the recipient is
    // always named by issuer and serial.
    const std::string kari =
        element("a1", "020103" + element("a0", c.originator) +
                          seq("06092b81051086483f0002" + seq("060b2a864886f70d01091003060500")) +
                          seq(seq(issuerAndSerial + element("04", hex(wrapped)))));
    // The built version and originator information, the hand-made kari in a new SET, and the built
    // encryptedContentInfo.
    const ByteString message = FromHex(seq(hex(parts.getComponent(0)) + hex(parts.getComponent(1)) +
                                           element("31", kari) + hex(parts.getComponent(3))));
    EXPECT_EQ(weOpen(message, "ec_secp160r1"), content());
  }
}

// Originator certificates and CRLs and unprotected attributes make a
// version 2 EnvelopedData that openssl reads back member by member, and
// that still opens.
TEST(EnvelopedData, OriginatorInformationAndAttributes) {
  // A CRL assembled from the shared sample pieces: a to-be-signed part of algorithm, name and
  // time, then algorithm and signature bits.
  const std::string crl = seq(seq(rectest::sample::kAlg + rectest::sample::kName + rectest::sample::kTime1) +
                              rectest::sample::kAlg + rectest::sample::kBits);
  PEnvelopedData builder;
  ASSERT_EQ(builder.choiceRecipientIdentifier(ISSUERANDSERIALNUMBER), 0);
  builder.setTobeEnvelopedData(content());
  builder.setMakeOption(ENVELOP_OPTION_CONTENT_INFO);
  ASSERT_EQ(builder.addRecipientByCert(fixture("rsa.der")), 0);
  ASSERT_EQ(builder.setOriginatorCertset(FromHex(element("31", hex(fixture("other.der"))))), 0)
      << chain(builder.getErrorMessage());
  ASSERT_EQ(builder.setOriginatorCrls(FromHex(element("31", crl))), 0) << chain(builder.getErrorMessage());
  // An attribute by OID text and value DER; the printout expects the value as UTF8STRING:hi.
  ASSERT_EQ(builder.addUnProtectedAttr(ByteString("1 2 3 4"), FromHex("0c026869")), 0)
      << chain(builder.getErrorMessage());
  // An attribute given whole as DER, type and SET of values together.
  ASSERT_EQ(builder.addUnProtectedAttr(FromHex(seq("06032a0305" + element("31", "020107")))), 0)
      << chain(builder.getErrorMessage());
  // A bare OCTET STRING is refused by both setters with 1, and the make below still succeeds.
  EXPECT_EQ(builder.addUnProtectedAttr(FromHex("0400")), 1);
  EXPECT_EQ(builder.setOriginatorCrls(FromHex("0400")), 1);
  ByteString message;
  ASSERT_EQ(builder.makeEnvelopedData(message), 0) << chain(builder.getErrorMessage());
  const std::string printed = opensslPrint(message);
  for (const char* e : {"d.envelopedData: \n    version: 2\n", "CN=other", "d.ktri: \n        version: 0\n",
                        "crls:", "unprotectedAttrs:\n", "object: undefined (1.2.3.4)", "UTF8STRING:hi",
                        "object: undefined (1.2.3.5)",
                        "INTEGER:7"}) {
    EXPECT_NE(printed.find(e), std::string::npos) << e << "\n" << printed;
  }
  // Attributes are written in the order they were added.
  EXPECT_LT(printed.find("object: undefined (1.2.3.4)"), printed.find("object: undefined (1.2.3.5)"));
  EXPECT_EQ(weOpen(message, "rsa"), content());
  EXPECT_EQ(opensslOpens(message, "rsa"), content());
}

}  // namespace
