// Enveloping and opening through the dispatch interface, as a page calls
// them, with named certificate files and with the certificate dialogs
// answered as a person would. What the control envelopes is opened with `openssl cms -decrypt`;
// what it opens was enveloped by `openssl cms -encrypt`, for one recipient
// and for two; Base64 results are decoded with coreutils' base64. The
// certificates are the test PKI's key-management pairs (a test CA and a CA
// with "o=Government of Korea"), on a machine made by
// make_envelop_fixtures.sh.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "ControlErrors.h"
#include "EnvelopFixtures.h"
#include "Dialog.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "FlowTestSupport.h"
#include "PageDriver.h"
#include "SignFixtures.h"
#include "VXTCore.h"
#include "CWebAgentCtrl.h"
#include "WinPath.h"
#include "gpkiapi.h"

namespace {

namespace fs = std::filesystem;
using envelop_fixtures::Fx;
using flow_test::ExpectError;
using flow_test::SetInput;
using flow_test::TakeResult;
using flow_test::Taken;
using page::Null;
using page::Num;
using page::Str;
using sign_fixtures::Slurp;
using testing_support::RunCommand;
using testing_support::ShellQuote;

// The one password that opens both recipients' key files in these fixtures; the failure tables use
// "wrong" or an empty string to get the password errors.
const std::string kPassword = "test1234!";
// Windows-style paths are as the control sees them; Machine::Host maps each onto the test
// machine's files. The key-management pair under this folder is the one the cases labelled "crypto
// core" use.
const char kNpkiFolder[] = "C:\\Program Files\\NVL\\PSE\\MyCert\\cn=hong()0001,ou=personal,o=TestCA,c=KR";
const std::string kNpkiCert = std::string(kNpkiFolder) + "\\kmCert.der";
const std::string kNpkiKey = std::string(kNpkiFolder) + "\\kmPri.key";
// The pair the cases labelled "government library" use; which branch handles a call follows from
// the certificate given.
const std::string kGovCert = "C:\\gpki\\certificate\\class2\\user_env.cer";
const std::string kGovKey = "C:\\gpki\\certificate\\class2\\user_env.key";
// Content to envelope, copied in from content.bin by Machine, so openssl's output can be compared
// with that fixture byte for byte.
const std::string kSource = "C:\\docs\\source.bin";
// Roots checked only when nCertVerify is 1; the verify test removes this folder or drops an
// unreadable file into it.
const char kGovRoots[] = "C:\\Program Files\\NVL\\PSE\\CaCert\\GPKIRootCA";

// A machine of the enveloping fixtures, with the content as a source file.
struct Machine : flow_test::Machine {
  // Starts from the fixture's C: tree, so the MyCert, CaCert and gpki folders the paths above name
  // are already present.
  explicit Machine(const std::string& name) : flow_test::Machine(name, Fx("machine/c")) {
    // C:\docs holds the source and C:\out receives outputs; the failure cases rely on C:\nowhere
    // not being created, so writes there fail.
    fs::create_directories(Host("C:\\docs"));
    fs::create_directories(Host("C:\\out"));
    // copy_file without options fails if the target exists, so this needs a machine whose C:\docs
    // has no source.bin yet.
    fs::copy_file(Fx("content.bin"), Host(kSource));
  }
};

// The recipient's pair of the test PKI, unencrypted, as openssl takes it.
struct Recipient {
  // Chooses the unencrypted copies openssl reads; the two entries are compared by this pointer in
  // the first enveloping test.
  const char* name;  // plain/<name>.pem, plain/<name>.key.pem
  // Paths the control is given, used both for enveloping (cert) and opening (cert and key).
  std::string cert, key;
};
// Each recipient can open only data made for it, and the two are used as each other's wrong
// recipient.
const Recipient kNpki{"npki_km", kNpkiCert, kNpkiKey};
const Recipient kGov{"gpki_env", kGovCert, kGovKey};

// What openssl opens of enveloped data (DER file) with the recipient's key.
std::string OpensslDecrypt(const std::string& der, const Recipient& r) {
  // Returns whatever openssl printed, so a wrong key or bad data shows up as output that differs
  // from the content, not as a thrown failure.
  return envelop_fixtures::OpensslDecrypt(der, r.name);
}

// The content cipher openssl reads in enveloped data.
std::string OpensslContentCipher(const std::string& der) {
  // Prints the CMS structure and keeps the line after contentEncryptionAlgorithm that names the
  // algorithm; callers search it for a cipher name and print it whole on a mismatch.
  const auto out = RunCommand("openssl cms -cmsout -print -inform DER -in " + ShellQuote(der) +
                              " | grep -A1 contentEncryptionAlgorithm | grep algorithm");
  return out.output;
}

// Argument order is the page's: certificate path, nCertVerify, source path, output path. The
// result is 0 on success and -1 on failure, with the code and text read from the page afterwards.
int32_t Envelop(page::ControlPage& p, const std::string& cert, int32_t verify, const std::string& source,
                const std::string& output) {
  return p.Run("ExecEnvelop", {Str(cert), Num(verify), Str(source), Str(output)}).Long();
}

// --- enveloping ---------------------------------------------------------------

TEST(ExecEnvelop, OpensslOpensWhatBothBranchesEnvelop) {
  Machine machine("envelop_branches");
  const std::string content = Slurp(Fx("content.bin"));
  struct Case {
    const char* what;
    Recipient recipient;
    const char* cipher;  // what openssl reads as the content cipher
  };
  // Both branches are expected to choose the same content cipher.
  const Case cases[] = {
      {"crypto core", kNpki, "seed-cbc"},
      {"government library", kGov, "seed-cbc"},
  };
  for (const Case& c : cases) {
    // nCertVerify 1 is tried with the trust folders intact, so the check must pass for both
    // recipients.
    for (int32_t verify : {1, 0}) {
      SCOPED_TRACE(std::string(c.what) + ", nCertVerify " + std::to_string(verify));
      // A fresh page per case, so the error set just below is the only earlier one.
      page::ControlPage p;
      // An earlier failure stays: a success sets no error.
      EXPECT_EQ(Envelop(p, "", 0, "", ""), -1);
      const std::string out = "C:\\out\\enveloped.der";
      ASSERT_EQ(Envelop(p, c.recipient.cert, verify, kSource, out), 0) << p.ErrCode() << " " << p.ErrText();
      EXPECT_EQ(p.ErrCode(), ctl_err::kBadArgument);
      EXPECT_EQ(OpensslDecrypt(machine.Host(out), c.recipient), content);
      // find rather than equality, since the grep output carries the field name and spacing around
      // the cipher.
      EXPECT_NE(OpensslContentCipher(machine.Host(out)).find(c.cipher), std::string::npos)
          << OpensslContentCipher(machine.Host(out));
      // The other recipient cannot open it.
      EXPECT_NE(OpensslDecrypt(machine.Host(out), c.recipient.name == kNpki.name ? kGov : kNpki), content);
    }
  }
}

// Enveloping writes only the output file: the result an opening left stays
// for GetData.
TEST(ExecEnvelop, LeavesTheResultOfAnEarlierCallAlone) {
  // One machine serves the whole test, since only outputs with distinct names are written.
  Machine machine("envelop_result");
  page::ControlPage p;
  // The opening result is made first, as plain bytes, so a later enveloping that overwrote the
  // stored result would show in the final comparison.
  ASSERT_EQ(SetInput(p, Slurp(Fx("for_npki.der"))), 0);
  ASSERT_EQ(p.Run("ExecDevelop", {Num(kOutBytes), Str(kNpkiCert), Str(kNpkiKey), Str(kPassword), Str("")}).Long(), 0);
  // One enveloping per branch, to cover both between the opening and the read.
  ASSERT_EQ(Envelop(p, kGovCert, 0, kSource, "C:\\out\\gov.der"), 0);
  ASSERT_EQ(Envelop(p, kNpkiCert, 0, kSource, "C:\\out\\npki.der"), 0);
  // TakeResult reads the stored result through GetData; it must still be the content opened before
  // the two envelopings.
  EXPECT_EQ(TakeResult(p).bytes, Slurp(Fx("content.bin")));
}

// nCertVerify 1 checks the recipient (the core against its trust folder, the
// government library against the government roots); any other value checks
// nothing.
TEST(ExecEnvelop, OnlyNCertVerifyOneChecksTheRecipient) {
  struct Case {
    const char* what;
    std::string cert;
    // Run on each case's fresh machine before the call, to take away or break what the check
    // needs.
    std::function<void(Machine&)> spoil;
    // Expected only when nCertVerify is 1; with any other value the spoiled machine must not
    // matter.
    int32_t code_when_checked;
  };
  const Case cases[] = {
      {"crypto core, no trust folder", kNpkiCert,
       [](Machine& m) { fs::remove_all(m.Host("C:\\Program Files\\NVL\\CaCert")); }, QX_ERR_CERT_UNTRUSTED},
      {"government library, no roots", kGovCert, [](Machine& m) { fs::remove_all(m.Host(kGovRoots)); },
       GPKI_ERR_CERT_UNTRUSTED},
      // A root file that does not read stops the call before enveloping.
      {"government library, an unreadable root", kGovCert,
       [](Machine& m) { testing_support::WriteFile(m.Host(std::string(kGovRoots) + "\\broken.der"), "not DER"); },
       GPKI_ERR_CERT_DECODE},
  };
  for (const Case& c : cases) {
    // 2 and -1 show that the check is tied to the value 1, not to any non-zero value.
    for (int32_t verify : {1, 0, 2, -1}) {
      SCOPED_TRACE(std::string(c.what) + ", nCertVerify " + std::to_string(verify));
      // A new machine per pass, because spoil removes or writes files that the next pass must not
      // inherit.
      Machine machine("envelop_verify");
      c.spoil(machine);
      page::ControlPage p;
      const std::string out = "C:\\out\\checked.der";
      if (verify == 1) {
        // A failed check must stop the call before the output file is created, not leave a partial
        // one.
        EXPECT_EQ(Envelop(p, c.cert, verify, kSource, out), -1);
        ExpectError(p, c.code_when_checked, "");
        EXPECT_FALSE(fs::exists(machine.Host(out))) << "nothing enveloped";
      } else {
        EXPECT_EQ(Envelop(p, c.cert, verify, kSource, out), 0) << p.ErrCode() << " " << p.ErrText();
        EXPECT_TRUE(fs::exists(machine.Host(out)));
      }
    }
  }
}

// A certificate path the core's record holds whole (259 characters) works;
// one of 260 or more is refused before any library sees it.
TEST(ExecEnvelop, CertificatePathsOf260CharactersAreRefused) {
  // One machine for every length and recipient; the output is removed before each call so the
  // existence check reflects that call alone.
  Machine machine("envelop_long_path");
  const std::string content = Slurp(Fx("content.bin"));
  for (const Recipient& r : {kNpki, kGov}) {
    for (size_t length : {259u, 260u, 300u}) {
      SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(length) + " characters");
      // C:\<folder>\<names...>\cert.der of exactly `length` characters.
      std::string folder = std::string("C:\\long_") + r.name;
      const std::string file = "\\cert.der";
      // Full segments of 100 'd's are added while more than 101 characters are left; the final
      // segment takes up exactly the rest.
      while (folder.size() + file.size() < length) {
        const size_t room = length - folder.size() - file.size();
        folder += room > 101 ? "\\" + std::string(100, 'd') : "\\" + std::string(room - 1, 'e');
      }
      const std::string cert = folder + file;
      // Guards the construction above, so the boundary tested is the length claimed.
      ASSERT_EQ(cert.size(), length);
      fs::create_directories(machine.Host(folder));
      // The recipient's real certificate under the long name, so a success proves the whole path
      // reached the library.
      fs::copy_file(machine.Host(r.cert), machine.Host(cert), fs::copy_options::overwrite_existing);
      page::ControlPage p;
      const std::string out = "C:\\out\\long.der";
      // Left by an earlier pass on the same machine; without removing it the 260 case could not
      // show that nothing was written.
      fs::remove(machine.Host(out));
      if (length < 260) {
        ASSERT_EQ(Envelop(p, cert, 0, kSource, out), 0) << p.ErrCode() << " " << p.ErrText();
        EXPECT_EQ(OpensslDecrypt(machine.Host(out), r), content);
      } else {
        // Refused by the control itself: the code is kBadArgument with the control's own text, not
        // a library error.
        EXPECT_EQ(Envelop(p, cert, 0, kSource, out), -1);
        ExpectError(p, ctl_err::kBadArgument, ctl_err::Text(ctl_err::kBadArgument));
        EXPECT_FALSE(fs::exists(machine.Host(out)));
      }
    }
  }
}

TEST(ExecEnvelop, FailureTable) {
  struct Case {
    const char* what;
    // A captureless lambda turned into a function pointer, so each case builds its VARIANTs only
    // when the case is run.
    std::vector<VARIANT> (*args)();
    int32_t code;
    // ExpectError then checks only that some text is set, since library messages are not fixed
    // here.
    std::string text;  // empty: any non-empty text of the library
  };
  // The control's own text for kBadArgument, shared by the argument cases.
  const std::string bad = ctl_err::Text(ctl_err::kBadArgument);
  const Case cases[] = {
      {"empty certificate path", [] { return std::vector<VARIANT>{Str(""), Num(0), Str(kSource), Str("C:\\out\\x")}; },
       ctl_err::kBadArgument, bad},
      {"absent certificate path", [] { return std::vector<VARIANT>{Null(), Num(0), Str(kSource), Str("C:\\out\\x")}; },
       ctl_err::kBadArgument, bad},
      {"empty source path", [] { return std::vector<VARIANT>{Str(kNpkiCert), Num(0), Str(""), Str("C:\\out\\x")}; },
       ctl_err::kBadArgument, bad},
      {"absent source path", [] { return std::vector<VARIANT>{Str(kNpkiCert), Num(0), Null(), Str("C:\\out\\x")}; },
       ctl_err::kBadArgument, bad},
      {"certificate file missing",
       [] { return std::vector<VARIANT>{Str("C:\\nowhere\\kmCert.der"), Num(0), Str(kSource), Str("C:\\out\\x")}; },
       ctl_err::kNoCertFile, ctl_err::Text(ctl_err::kNoCertFile)},
      {"source file missing",
       [] { return std::vector<VARIANT>{Str(kNpkiCert), Num(0), Str("C:\\docs\\none.bin"), Str("C:\\out\\x")}; },
       ctl_err::kNoFile, ctl_err::Text(ctl_err::kNoFile)},
      // The control leaves the output path to the library.
      {"crypto core: empty output path",
       [] { return std::vector<VARIANT>{Str(kNpkiCert), Num(0), Str(kSource), Str("")}; }, QX_ERR_ARGUMENT, ""},
      {"crypto core: a certificate path naming a folder",
       [] { return std::vector<VARIANT>{Str("C:\\docs"), Num(0), Str(kSource), Str("C:\\out\\x")}; },
       QX_ERR_FILE_READ, ""},
      {"crypto core: not a certificate",
       [] { return std::vector<VARIANT>{Str(kSource), Num(0), Str(kSource), Str("C:\\out\\x")}; },
       QX_ERR_CERT_DECODE, ""},
      {"government library: output folder missing",
       [] { return std::vector<VARIANT>{Str(kGovCert), Num(0), Str(kSource), Str("C:\\nowhere\\x")}; },
       GPKI_ERR_FILE_WRITE, ""},
  };
  // Each case gets a new machine and page, so an output or error left by one case cannot satisfy
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine machine("envelop_failure");
    page::ControlPage p;
    // Every case must fail with -1, whether the control refuses the call or a library does.
    EXPECT_EQ(p.Run("ExecEnvelop", c.args()).Long(), -1);
    ExpectError(p, c.code, c.text);
    // No case may leave an output at C:\out\x; for the cases that write to C:\nowhere, this holds
    // trivially.
    EXPECT_FALSE(fs::exists(machine.Host("C:\\out\\x")));
  }
}

// --- opening ------------------------------------------------------------------

int32_t Develop(page::ControlPage& p, int32_t type, const Recipient& r, const std::string& password = kPassword,
                const std::string& prog_id = "") {
  // An empty prog id passes the password as it is; a key text there makes the control treat the
  // password as enciphered with ExecEncrypt under that text.
  return p.Run("ExecDevelop", {Num(type), Str(r.cert), Str(r.key), Str(password), Str(prog_id)}).Long();
}

TEST(ExecDevelop, OpensOpensslEnvelopedDataInEveryOutputType) {
  Machine machine("develop_types");
  const std::string content = Slurp(Fx("content.bin"));
  struct Case {
    const char* what;
    const char* data;
    Recipient recipient;
  };
  const Case cases[] = {
      {"crypto core", "for_npki.der", kNpki},
      {"crypto core, two recipients", "for_both.der", kNpki},
      {"government library", "for_gov.der", kGov},
      {"government library, two recipients", "for_both.der", kGov},
  };
  for (const Case& c : cases) {
    // Byte results are kept in the page; file results are written to the path SetResultPath gave
    // before the call.
    for (int32_t type : {kOutBytes, kOutFile}) {
      SCOPED_TRACE(std::string(c.what) + ", output type " + std::to_string(type));
      page::ControlPage p;
      ASSERT_EQ(SetInput(p, Slurp(Fx(c.data))), 0);
      if (type == kOutFile) {
        // An existing file is replaced whole.
        testing_support::WriteFile(machine.Host("C:\\out\\opened.bin"), std::string(4096, 'x'));
        ASSERT_EQ(p.Run("SetResultPath", {Str("C:\\out\\opened.bin")}).Long(), 0);
      }
      ASSERT_EQ(Develop(p, type, c.recipient), 0) << p.ErrCode() << " " << p.ErrText();
      // rc, type, bytes and raw of GetData; for a file result, raw is the path and bytes is the
      // file's content.
      const Taken t = TakeResult(p);
      ASSERT_EQ(t.rc, 0);
      EXPECT_EQ(t.type, type);
      EXPECT_EQ(t.bytes, content);
      if (type == kOutFile) {
        EXPECT_EQ(t.raw, "C:\\out\\opened.bin");
      }
    }
  }
}

// Output type 1: Base64 text from the crypto core; the government library's
// content as it is (a text content reads back as that text).
TEST(ExecDevelop, OutputTypeOneIsBase64OnlyThroughTheCore) {
  // Two blocks with their own pages, one per branch, since the two branches treat type 1
  // differently.
  Machine machine("develop_type1");
  const std::string content = Slurp(Fx("content.bin"));
  {
    page::ControlPage p;
    ASSERT_EQ(SetInput(p, Slurp(Fx("for_npki.der"))), 0);
    ASSERT_EQ(Develop(p, kOutBase64, kNpki), 0) << p.ErrCode() << " " << p.ErrText();
    const Taken t = TakeResult(p);
    EXPECT_EQ(t.type, kOutBase64);
    // The core's raw result is Base64 text; only after decoding does it equal the content.
    EXPECT_EQ(sign_fixtures::Base64Decode(t.raw), content);
  }
  {
    page::ControlPage p;
    // A text content, so the government library's unchanged result can be compared as text with
    // text.txt.
    ASSERT_EQ(SetInput(p, Slurp(Fx("text_for_gov.der"))), 0);
    ASSERT_EQ(Develop(p, kOutBase64, kGov), 0) << p.ErrCode() << " " << p.ErrText();
    const Taken t = TakeResult(p);
    EXPECT_EQ(t.type, kOutBase64);
    // Compared raw, without decoding: this branch returns the content itself under type 1.
    EXPECT_EQ(t.raw, Slurp(Fx("text.txt")));
  }
}

// Types the page cannot take back: the core's opening stores nothing, the
// government library's stores the bytes, and GetData refuses the type.
TEST(ExecDevelop, UnknownOutputTypesStillSucceed) {
  Machine machine("develop_type4");
  // Values on either side of the known types 1 to 3.
  for (int32_t type : {0, 4}) {
    SCOPED_TRACE(type);
    page::ControlPage core;
    ASSERT_EQ(SetInput(core, Slurp(Fx("for_npki.der"))), 0);
    EXPECT_EQ(Develop(core, type, kNpki), 0) << core.ErrCode() << " " << core.ErrText();
    // The call succeeded, yet GetData finds no stored result and fails with kNoOutput.
    EXPECT_EQ(TakeResult(core).rc, -1);
    EXPECT_EQ(core.ErrCode(), ctl_err::kNoOutput);

    page::ControlPage gov;
    ASSERT_EQ(SetInput(gov, Slurp(Fx("for_gov.der"))), 0);
    EXPECT_EQ(Develop(gov, type, kGov), 0) << gov.ErrCode() << " " << gov.ErrText();
    // Here a result was stored, and GetData fails instead with kBadArgument over the type it
    // holds.
    EXPECT_EQ(TakeResult(gov).rc, -1);
    EXPECT_EQ(gov.ErrCode(), ctl_err::kBadArgument);
  }
}

// A password the page enciphered with ExecEncrypt under a key text opens the
// key in both branches.
TEST(ExecDevelop, TakesAnEncipheredPassword) {
  Machine machine("develop_prog_id");
  // One data file and its recipient per pass, to cover both branches.
  for (const auto& [data, recipient] : {std::pair{"for_npki.der", kNpki}, std::pair{"for_gov.der", kGov}}) {
    SCOPED_TRACE(recipient.name);
    page::ControlPage p;
    // Encipherment under the key text PAGE-KEY; the same text must be given as the prog id when
    // opening.
    const std::string enciphered = p.Run("ExecEncrypt", {Str("PAGE-KEY"), Str(kPassword)}).Text();
    ASSERT_FALSE(enciphered.empty());
    ASSERT_EQ(SetInput(p, Slurp(Fx(data))), 0);
    // The enciphered text takes the password's place, and the call must still open the key.
    ASSERT_EQ(Develop(p, kOutBytes, recipient, enciphered, "PAGE-KEY"), 0) << p.ErrCode() << " " << p.ErrText();
    EXPECT_EQ(TakeResult(p).bytes, Slurp(Fx("content.bin")));
  }
}

TEST(ExecDevelop, FailureTable) {
  struct Case {
    const char* what;
    // With no data, SetInput is never called, so the kNoInput case stays reachable.
    const char* data;  // nullptr: no input
    int32_t type;
    // Each entry becomes a string VARIANT; a nullptr entry becomes Null, the "absent" form the
    // page can pass.
    std::vector<const char*> args;  // cert, key, password, prog id (nullptr: absent)
    // When set, given to SetResultPath before the call; the cases use a folder or a path in a
    // folder that does not exist.
    const char* result_path;
    // When set, given through SetContextOption to point the core at a profile it cannot find.
    const char* ini_name;
    int32_t code;
    std::string text;  // empty: any non-empty text of the library
  };
  // Named copies so their c_str pointers stay valid while the table that holds them is in use.
  const std::string nc = kNpkiCert, nk = kNpkiKey, gc = kGovCert, gk = kGovKey;
  const char* pw = kPassword.c_str();
  const std::string bad = ctl_err::Text(ctl_err::kBadArgument);
  // "C:\" is 3 characters, and 3 plus 257 makes 260, the first length refused.
  const std::string long_path = "C:\\" + std::string(257, 'p');
  const Case cases[] = {
      {"no input data", nullptr, kOutBytes, {nc.c_str(), nk.c_str(), pw, ""}, nullptr, nullptr, ctl_err::kNoInput,
       ctl_err::Text(ctl_err::kNoInput)},
      {"empty certificate path", "for_npki.der", kOutBytes, {"", nk.c_str(), pw, ""}, nullptr, nullptr,
       ctl_err::kBadArgument, bad},
      {"absent key path", "for_npki.der", kOutBytes, {nc.c_str(), nullptr, pw, ""}, nullptr, nullptr,
       ctl_err::kBadArgument, bad},
      {"empty password", "for_npki.der", kOutBytes, {nc.c_str(), nk.c_str(), "", ""}, nullptr, nullptr,
       ctl_err::kBadArgument, bad},
      {"certificate path of 260 characters", "for_npki.der", kOutBytes, {long_path.c_str(), nk.c_str(), pw, ""},
       nullptr, nullptr, ctl_err::kBadArgument, bad},
      {"key path of 260 characters", "for_npki.der", kOutBytes, {nc.c_str(), long_path.c_str(), pw, ""}, nullptr,
       nullptr, ctl_err::kBadArgument, bad},
      {"certificate file missing", "for_npki.der", kOutBytes, {"C:\\nowhere\\kmCert.der", nk.c_str(), pw, ""}, nullptr,
       nullptr, ctl_err::kNoCertFile, ctl_err::Text(ctl_err::kNoCertFile)},
      {"key file missing", "for_npki.der", kOutBytes, {nc.c_str(), "C:\\nowhere\\kmPri.key", pw, ""}, nullptr, nullptr,
       ctl_err::kNoKeyFile, ctl_err::Text(ctl_err::kNoKeyFile)},
      {"output type 3 without result path", "for_npki.der", kOutFile, {nc.c_str(), nk.c_str(), pw, ""}, nullptr,
       nullptr, ctl_err::kNoResultPath, ctl_err::Text(ctl_err::kNoResultPath)},
      // Refused before any certificate or key is read: the key file here
      // is no key at all.
      {"password not enciphered under the key text", "for_npki.der", kOutBytes,
       {nc.c_str(), kSource.c_str(), pw, "PAGE-KEY"}, nullptr, nullptr, ctl_err::kDecrypt,
       ctl_err::Text(ctl_err::kDecrypt)},
      {"result file cannot be created", "for_npki.der", kOutFile, {nc.c_str(), nk.c_str(), pw, ""},
       "C:\\Program Files", nullptr, ctl_err::kCreateFile, ctl_err::Text(ctl_err::kCreateFile)},
      {"government library: result file cannot be created", "for_gov.der", kOutFile,
       {gc.c_str(), gk.c_str(), pw, ""}, "C:\\nowhere\\opened.bin", nullptr, ctl_err::kCreateFile,
       ctl_err::Text(ctl_err::kCreateFile)},
      {"crypto core: wrong password", "for_npki.der", kOutBytes, {nc.c_str(), nk.c_str(), "wrong", ""}, nullptr,
       nullptr, QX_ERR_WRONG_PASSWORD, ""},
      {"crypto core: not a recipient", "for_gov.der", kOutBytes, {nc.c_str(), nk.c_str(), pw, ""}, nullptr, nullptr,
       QX_ERR_NOT_RECIPIENT, ""},
      {"crypto core: not enveloped data", "content.bin", kOutBytes, {nc.c_str(), nk.c_str(), pw, ""}, nullptr,
       nullptr, QX_ERR_ENVELOPED_DATA, ""},
      {"crypto core: profile missing", "for_npki.der", kOutBytes, {nc.c_str(), nk.c_str(), pw, ""}, nullptr,
       "no_such.ini", QX_ERR_CONFIG, ""},
      {"government library: wrong password", "for_gov.der", kOutBytes, {gc.c_str(), gk.c_str(), "wrong", ""},
       nullptr, nullptr, GPKI_ERR_WRONG_PASSWORD, ""},
      {"government library: not a recipient", "for_npki.der", kOutBytes, {gc.c_str(), gk.c_str(), pw, ""}, nullptr,
       nullptr, GPKI_ERR_NOT_RECIPIENT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine machine("develop_failure");
    page::ControlPage p;
    // No SetInput at all, rather than an empty one, is what the kNoInput case tests.
    if (c.data) {
      ASSERT_EQ(SetInput(p, Slurp(Fx(c.data))), 0);
    }
    if (c.result_path) {
      ASSERT_EQ(p.Run("SetResultPath", {Str(c.result_path)}).Long(), 0);
    }
    // The option call's own result is not checked; only the failure of the opening that follows
    // is.
    if (c.ini_name) p.Run("SetContextOption", {Str(c.ini_name), Num(1), Num(1), Num(1), Num(1)});
    // The type comes first, then the four strings in the order the Case field lists them.
    std::vector<VARIANT> args = {Num(c.type)};
    for (const char* a : c.args) args.push_back(a ? Str(a) : Null());
    EXPECT_EQ(p.Run("ExecDevelop", std::move(args)).Long(), -1);
    ExpectError(p, c.code, c.text);
    // Whatever failed, GetData must find nothing stored from this call.
    EXPECT_EQ(TakeResult(p).rc, -1) << "a failure stores no result";
    if (c.result_path) {
      // is_regular_file rather than exists, since "C:\Program Files" is an existing folder while a
      // result file must not be there.
      EXPECT_FALSE(fs::is_regular_file(machine.Host(c.result_path))) << "no part of a result file";
    }
  }
}

// --- with the dialogs -----------------------------------------------------------

using dialog::Action;
using testing_support::ScriptedDialogs;
// Template ids identifying dialog snapshots; the enveloping and opening dialogs are told apart by
// these.
constexpr int kEnvelopDialog = 221, kDevelopDialog = 224;
// Control ids within those dialogs: the certificate list the actions select from and the password
// edit they type into.
constexpr int kCertList = 206, kPasswordEdit = 213;

// The rows' first cells (the certificates' names) of a dialog the user saw.
std::vector<std::string> Names(const dialog::Snapshot& s) {
  std::vector<std::string> names;
  // A dialog without the list gives an empty vector, and a row without cells gives an empty name
  // rather than a failure.
  if (const dialog::ControlState* list = s.Find(kCertList))
    for (const dialog::RowState& r : list->rows) names.push_back(r.cells.empty() ? "" : r.cells[0]);
  return names;
}

// How often each dialog template showed (message boxes are template 0).
size_t Shown(const ScriptedDialogs& script, int template_id) {
  // Counts runs of snapshots, not snapshots: a dialog seen in several states while it is open
  // counts once. For example, templates 221, 221, 0, 221 give 2 for template 221.
  size_t n = 0;
  int last = -1;
  for (const dialog::Snapshot& s : script.seen) {
    if (s.template_id == template_id && last != template_id) ++n;
    last = s.template_id;
  }
  return n;
}

// Converted to the code page the list shows, so selecting by this text matches the row.
const std::string kHong = testing_support::Cp949("홍길동()0001");
const std::string kGovUser = "gov user";

// For the enveloping dialog, which needs only the recipient chosen and confirmed.
std::vector<Action> Pick(const std::string& name) {
  return {Action::SelectText(kCertList, name), Action::Press(dialog::kIdOk)};
}
// Opening needs the key's password as well, typed before OK is pressed.
std::vector<Action> PickWithPassword(const std::string& name, const std::string& password = kPassword) {
  return {Action::SelectText(kCertList, name), Action::Type(kPasswordEdit, password), Action::Press(dialog::kIdOk)};
}

int32_t EnvelopSelect(page::ControlPage& p, const std::vector<Action>& answers, ScriptedDialogs* seen,
                      const std::string& output, int32_t verify = 0) {
  // The script answers each dialog in turn with these actions and keeps a snapshot of every dialog
  // it sees.
  ScriptedDialogs script(answers);
  // The handler lives until the function returns, so only dialogs raised by this call are
  // answered.
  dialog::ScopedDialogHandler handler(std::ref(script));
  const int32_t rc = p.Run("ExecEnvelopSelectCert", {Num(verify), Str(kSource), Str(output)}).Long();
  // Copied after the call, replacing whatever an earlier call left in *seen.
  if (seen) *seen = script;
  return rc;
}

TEST(ExecEnvelopSelectCert, EnvelopsForTheChosenRecipientAndCachesTheChoice) {
  Machine machine("envelop_select");
  const std::string content = Slurp(Fx("content.bin"));
  page::ControlPage p;
  // Starts empty and is overwritten by each call, so every check below is about the last call
  // only.
  ScriptedDialogs seen({});
  // Cache off: the dialog each time, for whichever recipient is chosen.
  ASSERT_EQ(EnvelopSelect(p, Pick(kHong), &seen, "C:\\out\\1.der"), 0) << p.ErrCode() << " " << p.ErrText();
  // With the cache off, the dialog showed once, for this call.
  EXPECT_EQ(Shown(seen, kEnvelopDialog), 1u);
  EXPECT_EQ(OpensslDecrypt(machine.Host("C:\\out\\1.der"), kNpki), content);
  // The second recipient and nCertVerify 1, still through the dialog, since nothing is cached yet.
  ASSERT_EQ(EnvelopSelect(p, Pick(kGovUser), &seen, "C:\\out\\2.der", 1), 0) << p.ErrCode() << " " << p.ErrText();
  EXPECT_EQ(Shown(seen, kEnvelopDialog), 1u);
  EXPECT_EQ(OpensslDecrypt(machine.Host("C:\\out\\2.der"), kGov), content);

  // Cache on: a cancelled dialog keeps nothing; the next choice is kept and
  // reused without the dialog until the page switches the cache off.
  p.Run("SetSelectCertOption", {Num(kCacheRecipient)});
  // Cancel yields -1 with kCertCancelled and must cache nothing, which the next call shows by
  // asking again.
  EXPECT_EQ(EnvelopSelect(p, {Action::Cancel()}, &seen, "C:\\out\\3.der"), -1);
  ExpectError(p, ctl_err::kCertCancelled, ctl_err::Text(ctl_err::kCertCancelled));
  // This choice is the one kept while kCacheRecipient stays set.
  ASSERT_EQ(EnvelopSelect(p, Pick(kGovUser), &seen, "C:\\out\\4.der"), 0);
  EXPECT_EQ(Shown(seen, kEnvelopDialog), 1u);
  // No answers are scripted: if a dialog appeared, the call could not complete as a success.
  ASSERT_EQ(EnvelopSelect(p, {}, &seen, "C:\\out\\5.der"), 0);
  EXPECT_TRUE(seen.seen.empty()) << "no dialog while the cache holds the recipient";
  EXPECT_EQ(OpensslDecrypt(machine.Host("C:\\out\\5.der"), kGov), content);
  // The option is replaced by one without kCacheRecipient, which drops the kept recipient.
  p.Run("SetSelectCertOption", {Num(kCacheSign | kCacheOpen)});
  // The dialog is back, and the new choice is used.
  ASSERT_EQ(EnvelopSelect(p, Pick(kHong), &seen, "C:\\out\\6.der"), 0);
  EXPECT_EQ(Shown(seen, kEnvelopDialog), 1u);
  EXPECT_EQ(OpensslDecrypt(machine.Host("C:\\out\\6.der"), kNpki), content);
}

// nCertVerify reaches the dialog: with 1, a certificate outside its
// validity period cannot be confirmed; with 0 it envelops.
TEST(ExecEnvelopSelectCert, NCertVerifyOneRefusesAnExpiredRecipientInTheDialog) {
  Machine machine("envelop_select_expired");
  // A separate subject folder, so the expired certificate is listed by name next to the fixture's
  // own.
  const std::string folder = "C:\\Program Files\\NVL\\PSE\\MyCert\\cn=old user,ou=personal,o=TestCA,c=KR";
  fs::create_directories(machine.Host(folder));
  // The media list a folder's key-management pair beside its signing pair.
  for (const char* kind : {"sign", "km"}) {
    // The same expired pair is copied under both the sign and km file names.
    fs::copy_file(sign_fixtures::Pki("expired/signCert.der"), machine.Host(folder + "\\" + kind + "Cert.der"));
    fs::copy_file(sign_fixtures::Pki("expired/signPri.key"), machine.Host(folder + "\\" + kind + "Pri.key"));
  }
  for (int32_t verify : {1, 0}) {
    SCOPED_TRACE(verify);
    page::ControlPage p;
    ScriptedDialogs seen({});
    const int32_t rc = EnvelopSelect(p, Pick("old user"), &seen, "C:\\out\\old.der", verify);
    // The first snapshot is the dialog as opened; the second shows it after the row was selected.
    ASSERT_GE(seen.seen.size(), 2u);
    const dialog::ControlState* ok = seen.seen[1].Find(dialog::kIdOk);
    ASSERT_NE(ok, nullptr);
    // With nCertVerify 1, OK stays disabled for the expired row; with 0 it is enabled.
    EXPECT_EQ(ok->enabled, verify != 1);
    if (verify == 1) {
      EXPECT_EQ(rc, -1);
      // Unable to confirm, the call ends like a cancelled dialog.
      ExpectError(p, ctl_err::kCertCancelled, ctl_err::Text(ctl_err::kCertCancelled));
    } else {
      EXPECT_EQ(rc, 0) << p.ErrCode() << " " << p.ErrText();
    }
  }
}

TEST(ExecEnvelopSelectCert, FailureTable) {
  struct Case {
    const char* what;
    // A function pointer, as in the enveloping table, so the VARIANT is made when the case is run.
    VARIANT (*source)();
    std::vector<Action> answers;
    int32_t code;
    std::string text;
  };
  const Case cases[] = {
      {"empty source path", [] { return Str(""); }, Pick(kHong), ctl_err::kBadArgument,
       ctl_err::Text(ctl_err::kBadArgument)},
      {"absent source path", [] { return Null(); }, Pick(kHong), ctl_err::kBadArgument,
       ctl_err::Text(ctl_err::kBadArgument)},
      {"source file missing", [] { return Str("C:\\docs\\none.bin"); }, Pick(kHong), ctl_err::kNoFile,
       ctl_err::Text(ctl_err::kNoFile)},
      {"dialog cancelled", [] { return Str(kSource); }, {Action::Cancel()}, ctl_err::kCertCancelled,
       ctl_err::Text(ctl_err::kCertCancelled)},
      {"crypto core: output folder missing", [] { return Str(kSource); }, Pick(kHong), QX_ERR_FILE_WRITE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine machine("envelop_select_failure");
    ScriptedDialogs script(c.answers);
    // Installed before the page is made, for the whole case.
    dialog::ScopedDialogHandler handler(std::ref(script));
    page::ControlPage p;
    // Every case writes to C:\nowhere\x, so the earlier cases must fail before any writing is
    // tried.
    EXPECT_EQ(p.Run("ExecEnvelopSelectCert", {Num(0), c.source(), Str("C:\\nowhere\\x")}).Long(), -1);
    ExpectError(p, c.code, c.text);
  }
}

// Sets the data (and, for type 3, the result path after it), then opens.
int32_t DevelopSelect(page::ControlPage& p, const std::string& data, int32_t type, const std::vector<Action>& answers,
                      ScriptedDialogs* seen, const std::string& result_path = "") {
  // The handler is installed before SetInput, so any dialog raised by the calls below goes to the
  // script.
  ScriptedDialogs script(answers);
  dialog::ScopedDialogHandler handler(std::ref(script));
  EXPECT_EQ(SetInput(p, data), 0);
  // Its result is not checked; a failing path shows in the opening that follows.
  if (!result_path.empty()) p.Run("SetResultPath", {Str(result_path)});
  const int32_t rc = p.Run("ExecDevelopSelectCert", {Num(type)}).Long();
  if (seen) *seen = script;
  return rc;
}

TEST(ExecDevelopSelectCert, OpensWithTheChosenCertificateAndCachesTheChoice) {
  Machine machine("develop_select");
  const std::string content = Slurp(Fx("content.bin"));
  const std::string for_npki = Slurp(Fx("for_npki.der")), for_gov = Slurp(Fx("for_gov.der"));
  page::ControlPage p;
  ScriptedDialogs seen({});
  // The dialog lists only the certificate the data was made for.
  ASSERT_EQ(DevelopSelect(p, for_npki, kOutBytes, PickWithPassword(kHong), &seen), 0) << p.ErrCode() << " "
                                                                                       << p.ErrText();
  ASSERT_FALSE(seen.seen.empty());
  // The first dialog of the call is the opening dialog.
  EXPECT_EQ(seen.seen[0].template_id, kDevelopDialog);
  // Data enveloped only for the npki pair lists that certificate alone.
  EXPECT_EQ(Names(seen.seen[0]), std::vector<std::string>{kHong});
  EXPECT_EQ(TakeResult(p).bytes, content);
  // The page has no result path yet, so type 3 fails with kNoResultPath despite the scripted
  // answers.
  ASSERT_EQ(DevelopSelect(p, for_gov, kOutFile, PickWithPassword(kGovUser), &seen), -1);
  ExpectError(p, ctl_err::kNoResultPath, ctl_err::Text(ctl_err::kNoResultPath));
  ASSERT_EQ(DevelopSelect(p, for_gov, kOutFile, PickWithPassword(kGovUser), &seen, "C:\\out\\opened.bin"), 0)
      << p.ErrCode() << " " << p.ErrText();
  // at() rather than [], so an empty list of snapshots fails the test instead of reading past the
  // end.
  EXPECT_EQ(Names(seen.seen.at(0)), std::vector<std::string>{kGovUser});
  EXPECT_EQ(TakeResult(p).bytes, content);

  // Cache on: chosen once, then opened without the dialog.
  p.Run("SetSelectCertOption", {Num(kCacheOpen)});
  // With kCacheOpen set, this choice and password are kept; type 1 still compares equal to the
  // content through TakeResult's bytes.
  ASSERT_EQ(DevelopSelect(p, for_npki, kOutBase64, PickWithPassword(kHong), &seen), 0);
  EXPECT_EQ(Shown(seen, kDevelopDialog), 1u);
  EXPECT_EQ(TakeResult(p).bytes, content);
  // No answers scripted: the cached choice opens the same data without a dialog.
  ASSERT_EQ(DevelopSelect(p, for_npki, kOutBytes, {}, &seen), 0);
  EXPECT_TRUE(seen.seen.empty());
  EXPECT_EQ(TakeResult(p).bytes, content);
  // Data for another recipient: the dialog again, and its choice replaces
  // the cached one.
  ASSERT_EQ(DevelopSelect(p, for_gov, kOutBytes, PickWithPassword(kGovUser), &seen), 0);
  // Data for the other recipient brings the dialog back even though the cache is on.
  EXPECT_EQ(Shown(seen, kDevelopDialog), 1u);
  EXPECT_EQ(TakeResult(p).bytes, content);
  // The gov choice is the cached one now.
  ASSERT_EQ(DevelopSelect(p, for_gov, kOutBytes, {}, &seen), 0);
  EXPECT_TRUE(seen.seen.empty());
  EXPECT_EQ(TakeResult(p).bytes, content);
  // Back to the npki data, the gov choice does not match, so the dialog shows again.
  ASSERT_EQ(DevelopSelect(p, for_npki, kOutBytes, PickWithPassword(kHong), &seen), 0);
  EXPECT_EQ(Shown(seen, kDevelopDialog), 1u);
  // Data for two recipients matches no certificate's own entry: nothing
  // listed, the cache not used.
  EXPECT_EQ(DevelopSelect(p, Slurp(Fx("for_both.der")), kOutBytes, {Action::Cancel()}, &seen), -1);
  ASSERT_FALSE(seen.seen.empty());
  // The list for data made for two recipients is empty.
  EXPECT_TRUE(Names(seen.seen[0]).empty());
  ExpectError(p, ctl_err::kCertCancelled, ctl_err::Text(ctl_err::kCertCancelled));
  // Switched off, the cache is gone.
  p.Run("SetSelectCertOption", {Num(kCacheSign | kCacheRecipient)});
  // Without kCacheOpen, the npki choice made just before is not reused and the dialog shows.
  EXPECT_EQ(DevelopSelect(p, for_npki, kOutBytes, {Action::Cancel()}, &seen), -1);
  EXPECT_EQ(Shown(seen, kDevelopDialog), 1u);
}

// A selection whose opening then fails stays cached, and the next call opens
// with it without asking.
TEST(ExecDevelopSelectCert, CachesTheSelectionBeforeOpening) {
  Machine machine("develop_select_cache_first");
  page::ControlPage p;
  // Caching is on before the first call, so the selection made in it can be kept.
  p.Run("SetSelectCertOption", {Num(kCacheOpen)});
  ScriptedDialogs seen({});
  // The result path is an existing folder, so the selection succeeds and only writing the result
  // file fails.
  EXPECT_EQ(DevelopSelect(p, Slurp(Fx("for_npki.der")), kOutFile, PickWithPassword(kHong), &seen, "C:\\Program Files"),
            -1);
  ExpectError(p, ctl_err::kCreateFile, ctl_err::Text(ctl_err::kCreateFile));
  // No dialog answers are given: the call succeeds only because the failed call above kept the
  // certificate and its password.
  ASSERT_EQ(DevelopSelect(p, Slurp(Fx("for_npki.der")), kOutBytes, {}, &seen), 0) << p.ErrCode();
  EXPECT_TRUE(seen.seen.empty());
  EXPECT_EQ(TakeResult(p).bytes, Slurp(Fx("content.bin")));
}

TEST(ExecDevelopSelectCert, FailureTable) {
  struct Case {
    const char* what;
    const char* data;  // nullptr: no input
    int32_t type;
    std::vector<Action> answers;
    int32_t code;
    std::string text;
  };
  // Each case fails at a different step: no data, no result path, the dialog, or the library.
  const Case cases[] = {
      {"no input data", nullptr, kOutBytes, PickWithPassword(kHong), ctl_err::kNoInput,
       ctl_err::Text(ctl_err::kNoInput)},
      {"output type 3 without result path", "for_npki.der", kOutFile, PickWithPassword(kHong),
       ctl_err::kNoResultPath, ctl_err::Text(ctl_err::kNoResultPath)},
      {"dialog cancelled", "for_npki.der", kOutBytes, {Action::Cancel()}, ctl_err::kCertCancelled,
       ctl_err::Text(ctl_err::kCertCancelled)},
      {"crypto core: not enveloped data", "content.bin", kOutBytes, PickWithPassword(kHong), QX_ERR_ENVELOPED_DATA,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine machine("develop_select_failure");
    ScriptedDialogs script(c.answers);
    dialog::ScopedDialogHandler handler(std::ref(script));
    page::ControlPage p;
    if (c.data) {
      ASSERT_EQ(SetInput(p, Slurp(Fx(c.data))), 0);
    }
    // Only the output type is passed, since the certificate and password come from the dialog.
    EXPECT_EQ(p.Run("ExecDevelopSelectCert", {Num(c.type)}).Long(), -1);
    ExpectError(p, c.code, c.text);
    // No failure may leave a stored result for GetData.
    EXPECT_EQ(TakeResult(p).rc, -1);
  }
}

}  // namespace
