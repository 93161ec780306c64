// Signing and verifying through the dispatch interface, as a page calls
// them. What the control signs is checked with `openssl cms -verify`; what
// it verifies was signed by `openssl cms -sign`; Base64 results are decoded
// with coreutils' base64. The certificates are the test PKI's (a test CA and
// a CA with "o=Government of Korea"), on a machine made by
// make_sign_fixtures.sh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlErrors.h"
#include "Dialog.h"
#include "FlowTestSupport.h"
#include "PageDriver.h"
#include "ScriptedDialogs.h"
#include "SignFixtures.h"
#include "VXTCore.h"
#include "CWebAgentCtrl.h"
#include "CWebAgentApp.h"
#include "WinPath.h"
#include "gpkiapi.h"
#include "internal/Picker.h"

namespace {

namespace fs = std::filesystem;
using page::Null;
using page::Num;
using page::Ref;
using page::Str;
using testing_support::RunCommand;
using testing_support::ShellQuote;

using flow_test::ExpectError;
using flow_test::SetInput;
using flow_test::TakeResult;
using flow_test::Taken;
using flow_test::Vec;
using sign_fixtures::Fx;
using sign_fixtures::OpensslVerify;
using sign_fixtures::Pki;
using sign_fixtures::Slurp;

// The content file in the sign fixtures that the signed fixtures were made over.
const std::string kContent = "content.bin";
// The password of the fixture private keys.
const std::string kPassword = "test1234!";
// The files of the fixture machine, as a page names them.
const char kNpkiFolder[] = "C:\\Program Files\\NVL\\PSE\\MyCert\\cn=hong()0001,ou=personal,o=TestCA,c=KR";
// Certificate and key paths as a page names them on the fixture machine's drive C:. The first two
// go through the crypto core and the gpki ones through the government library.
const std::string kNpkiCert = std::string(kNpkiFolder) + "\\signCert.der";
const std::string kNpkiKey = std::string(kNpkiFolder) + "\\signPri.key";
const std::string kGovCert = "C:\\gpki\\certificate\\class2\\user_sig.cer";
const std::string kGovKey = "C:\\gpki\\certificate\\class2\\user_sig.key";

// A machine of the test's own, with the fixture machine's drive C:.
struct Machine : flow_test::Machine {
  // module_folder is passed on to flow_test::Machine. The ExecSign failure table sets it to an
  // empty scratch folder for its crypto-service case.
  explicit Machine(const std::string& name, const std::string& module_folder = "")
      : flow_test::Machine(name, Fx("machine/c"), module_folder) {}
};

// The serial number (openssl's "serial=..." line) of the signer of signed data.
std::string OpensslSignerSerial(const std::string& der, const std::string& dir) {
  // -noverify skips the chain check, so the signer certificate is written out even when it would
  // not verify. The serial line is then read from that file.
  const std::string signer = dir + "/signer.pem";
  RunCommand("openssl cms -verify -noverify -inform DER -binary -in " + ShellQuote(der) + " -signer " +
             ShellQuote(signer) + " -out /dev/null 2>/dev/null");
  return RunCommand("openssl x509 -noout -serial -in " + ShellQuote(signer)).output;
}

// --- verifying ---------------------------------------------------------------

TEST(ExecVerify, HandsBackTheContentOfOpensslSignaturesInEveryOutputType) {
  Machine machine("verify_types");
  const std::string content = Slurp(Fx(kContent));
  struct Case {
    const char* what;
    const char* file;
    // Detached signatures carry no content, so the page supplies the content separately and
    // in_data is passed as 0.
    int32_t in_data;  // 0: detached, content through SetOrgDataBin
  };
  const Case cases[] = {
      {"attached, crypto core", "attached.der", 1},
      {"detached, crypto core", "detached.der", 0},
      {"attached, government library", "gov_attached.der", 1},
  };
  for (const Case& c : cases) {
    // Each signature is verified once for each of the three output types the page can take back.
    for (int32_t type : {kOutBase64, kOutBytes, kOutFile}) {
      SCOPED_TRACE(std::string(c.what) + ", output type " + std::to_string(type));
      page::ControlPage p;
      ASSERT_EQ(SetInput(p, Slurp(Fx(c.file))), 0);
      if (c.in_data == 0) {
        ASSERT_EQ(p.Run("SetOrgDataBin", {page::Bytes(Vec(content))}).Long(), 0);
      }
      if (type == kOutFile) {
        // File output needs a result path set beforehand. The path then comes back as the raw
        // result.
        ASSERT_EQ(p.Run("SetResultPath", {Str("C:\\verified.bin")}).Long(), 0);
      }
      ASSERT_EQ(p.Run("ExecVerify", {Num(type), Num(c.in_data)}).Long(), 0) << p.ErrCode() << " " << p.ErrText();
      const Taken t = TakeResult(p);
      ASSERT_EQ(t.rc, 0);
      EXPECT_EQ(t.type, type);
      EXPECT_EQ(t.bytes, content);
      if (type == kOutFile) {
        EXPECT_EQ(t.raw, "C:\\verified.bin");
      }
    }
  }
  // An output type the page cannot take back: verified, nothing kept.
  page::ControlPage p;
  ASSERT_EQ(SetInput(p, Slurp(Fx("attached.der"))), 0);
  // Verification still succeeds. Only the hand-out refuses, with rc -1 and kNoOutput.
  EXPECT_EQ(p.Run("ExecVerify", {Num(4), Num(1)}).Long(), 0);
  EXPECT_EQ(TakeResult(p).rc, -1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kNoOutput);
}

TEST(ExecVerify, ContextOptionsDecideWhatTheCoreChecks) {
  Machine machine("verify_options");
  const std::string revoked = Slurp(Fx("revoked_attached.der"));
  // The defaults check revocation against the CA's CRL in the trust folder.
  page::ControlPage p;
  ASSERT_EQ(SetInput(p, revoked), 0);
  EXPECT_EQ(p.Run("ExecVerify", {Num(kOutBytes), Num(1)}).Long(), -1);
  EXPECT_EQ(p.ErrCode(), QX_ERR_CERT_REVOKED);
  // Without the CRL check the same signature verifies.
  ASSERT_EQ(p.Run("SetContextOption", {Str("sign_rx.ini"), page::Num(1), page::Num(0), page::Num(1), page::Num(1)}).Long(), 0);
  ASSERT_EQ(SetInput(p, revoked), 0);
  EXPECT_EQ(p.Run("ExecVerify", {Num(kOutBytes), Num(1)}).Long(), 0) << p.ErrText();
  EXPECT_EQ(TakeResult(p).bytes, Slurp(Fx(kContent)));
  // With path validation on and the trust folder gone, no chain is found.
  fs::remove_all(machine.Host("C:\\Program Files\\NVL\\CaCert"));
  // Options with an empty profile name and path validation on. The good attached signature now
  // fails with QX_ERR_CERT_UNTRUSTED because no chain can be built.
  ASSERT_EQ(p.Run("SetContextOption", {Str(""), page::Num(1), page::Num(0), page::Num(0), page::Num(0)}).Long(), 0);
  ASSERT_EQ(SetInput(p, Slurp(Fx("attached.der"))), 0);
  EXPECT_EQ(p.Run("ExecVerify", {Num(kOutBytes), Num(1)}).Long(), -1);
  EXPECT_EQ(p.ErrCode(), QX_ERR_CERT_UNTRUSTED);
}

// Each row of the verifying flow's failure table, reached through the
// dispatch layer.
TEST(ExecVerify, FailureTable) {
  Machine machine("verify_failures");
  const std::string content = Slurp(Fx(kContent));
  struct Case {
    const char* what;
    std::function<void(page::ControlPage&, Machine&)> set_up;
    int32_t type, in_data;
    int32_t code;
    // An empty text accepts any non-empty error text. This is used for core and library errors,
    // whose wording is not fixed here.
    std::string text;  // empty: any non-empty text
  };
  const Case cases[] = {
      {"no input data", [](page::ControlPage&, Machine&) {}, kOutBytes, 1, ctl_err::kNoInput,
       ctl_err::Text(ctl_err::kNoInput)},
      {"output type 3 without result path",
       [](page::ControlPage& p, Machine&) { SetInput(p, Slurp(Fx("attached.der"))); }, kOutFile, 1,
       ctl_err::kNoResultPath, ctl_err::Text(ctl_err::kNoResultPath)},
      {"detached without content",
       [](page::ControlPage& p, Machine&) { SetInput(p, Slurp(Fx("detached.der"))); }, kOutBytes, 0,
       ctl_err::kNoOrgData, ctl_err::Text(ctl_err::kNoOrgData)},
      {"result file cannot be created",
       [](page::ControlPage& p, Machine&) {
         SetInput(p, Slurp(Fx("attached.der")));
         p.Run("SetResultPath", {Str("C:\\Program Files")});
       },
       kOutFile, 1, ctl_err::kCreateFile, ctl_err::Text(ctl_err::kCreateFile)},
      {"crypto core: content that was not signed",
       [](page::ControlPage& p, Machine&) {
         SetInput(p, Slurp(Fx("detached.der")));
         p.Run("SetOrgDataBin", {page::Bytes(Vec("other content"))});
       },
       kOutBytes, 0, QX_ERR_SIGNATURE, ""},
      {"crypto core: not signed data",
       [](page::ControlPage& p, Machine&) { SetInput(p, "not signed data"); }, kOutBytes, 1, QX_ERR_SIGNED_DATA, ""},
      {"government library: no trusted root",
       [](page::ControlPage& p, Machine& m) {
         fs::remove_all(m.Host("C:\\Program Files\\NVL\\PSE\\CaCert\\GPKIRootCA"));
         SetInput(p, Slurp(Fx("gov_attached.der")));
       },
       kOutBytes, 1, GPKI_ERR_CERT_UNTRUSTED, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh machine, so a case that deletes trust folders leaves the next case's
    // files intact.
    Machine fresh(std::string("verify_failure"));
    page::ControlPage p;
    c.set_up(p, fresh);
    EXPECT_EQ(p.Run("ExecVerify", {Num(c.type), Num(c.in_data)}).Long(), -1);
    ExpectError(p, c.code, c.text);
    // A failure stores no result, so TakeResult reports -1.
    EXPECT_EQ(TakeResult(p).rc, -1) << "a failure stores no result";
  }
  // A failure keeps the result of an earlier success.
  page::ControlPage p;
  ASSERT_EQ(SetInput(p, Slurp(Fx("attached.der"))), 0);
  ASSERT_EQ(p.Run("ExecVerify", {Num(kOutBytes), Num(1)}).Long(), 0);
  // Passing 0 asks for detached content that was never supplied. The call fails with kNoOrgData,
  // and the earlier result is still there to take.
  EXPECT_EQ(p.Run("ExecVerify", {Num(kOutBytes), Num(0)}).Long(), -1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kNoOrgData);
  EXPECT_EQ(TakeResult(p).bytes, content);
}

// --- signing with named files ----------------------------------------------------

TEST(ExecSignHidden, SignaturesVerifyWithOpensslForBothBranches) {
  Machine machine("sign_hidden");
  const std::string content = Slurp(Fx(kContent));
  const std::string dir = testing_support::ScratchDir("sign_hidden_out");
  struct Case {
    const char* what;
    std::string cert, key, ca;
    int32_t type, in_data;
    bool enciphered_password;
  };
  std::vector<Case> cases;
  // Both branches are signed in all three output types. The crypto core signs the personal
  // certificate and the government library signs the gov certificate, each checked against its own
  // root.
  for (int32_t type : {kOutBase64, kOutBytes, kOutFile}) {
    cases.push_back({"crypto core", kNpkiCert, kNpkiKey, Pki("ca/root.pem"), type, 1, false});
    cases.push_back({"government library", kGovCert, kGovKey, Pki("gov/root.pem"), type, 1, false});
  }
  cases.push_back({"crypto core, detached", kNpkiCert, kNpkiKey, Pki("ca/root.pem"), kOutBytes, 0, false});
  cases.push_back({"crypto core, enciphered password", kNpkiCert, kNpkiKey, Pki("ca/root.pem"), kOutBase64, 1, true});
  cases.push_back({"government library, enciphered password", kGovCert, kGovKey, Pki("gov/root.pem"), kOutBytes, 1,
                   true});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", output type " + std::to_string(c.type));
    page::ControlPage p;
    ASSERT_EQ(SetInput(p, content), 0);
    if (c.type == kOutFile) {
      ASSERT_EQ(p.Run("SetResultPath", {Str("C:\\signed.der")}).Long(), 0);
    }
    std::string password = kPassword, prog_id;
    if (c.enciphered_password) {
      // ExecEncrypt enciphers the password under this key text. ExecSignHidden must decipher it
      // with the same text, passed as its last argument.
      prog_id = "PAGE-KEY";
      password = p.Run("ExecEncrypt", {Str(prog_id), Str(kPassword)}).Text();
      ASSERT_FALSE(password.empty());
    }
    ASSERT_EQ(p.Run("ExecSignHidden", {Num(c.type), Num(c.in_data), Str(c.cert), Str(c.key), Str(password),
                                       Str(prog_id)})
                  .Long(),
              0)
        << p.ErrCode() << " " << p.ErrText();
    const Taken t = TakeResult(p);
    ASSERT_EQ(t.rc, 0);
    EXPECT_EQ(t.type, c.type);
    testing_support::WriteFile(dir + "/signed.der", t.bytes);
    // A detached signature is checked against the content file. An attached one must carry the
    // content itself.
    EXPECT_EQ(OpensslVerify(dir + "/signed.der", c.ca, c.in_data == 0 ? Fx(kContent) : ""), content);
    if (c.type == kOutFile) {
      EXPECT_EQ(t.raw, "C:\\signed.der");
    }
  }
  // An output type GetData does not know: the signature is kept, and the
  // hand-out refuses it and clears.
  page::ControlPage p;
  ASSERT_EQ(SetInput(p, content), 0);
  // An unknown output type still signs. The first hand-out refuses with kBadArgument and drops the
  // kept signature, so the second finds nothing and reports kNoOutput.
  ASSERT_EQ(p.Run("ExecSignHidden", {Num(5), Num(1), Str(kNpkiCert), Str(kNpkiKey), Str(kPassword), Str("")}).Long(), 0);
  EXPECT_EQ(TakeResult(p).rc, -1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kBadArgument);
  EXPECT_EQ(TakeResult(p).rc, -1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kNoOutput);
}

TEST(ExecSignHidden, FailureTable) {
  const std::string content = Slurp(Fx(kContent));
  struct Case {
    const char* what;
    bool with_input;
    // A null entry becomes a Null variant, so an absent argument is distinguished from an empty
    // string.
    std::vector<const char*> args;  // cert, key, password, prog id (nullptr: absent)
    int32_t type;
    const char* result_path;
    const char* ini_name;
    int32_t code;
    std::string text;  // empty: any non-empty text
  };
  const std::string cert = kNpkiCert, key = kNpkiKey;
  const Case cases[] = {
      {"no input data", false, {cert.c_str(), key.c_str(), "test1234!", ""}, kOutBytes, nullptr, nullptr,
       ctl_err::kNoInput, ctl_err::Text(ctl_err::kNoInput)},
      {"no certificate path", true, {"", key.c_str(), "test1234!", ""}, kOutBytes, nullptr, nullptr,
       ctl_err::kBadArgument, ctl_err::Text(ctl_err::kBadArgument)},
      {"absent key path", true, {cert.c_str(), nullptr, "test1234!", ""}, kOutBytes, nullptr, nullptr,
       ctl_err::kBadArgument, ctl_err::Text(ctl_err::kBadArgument)},
      {"empty password", true, {cert.c_str(), key.c_str(), "", ""}, kOutBytes, nullptr, nullptr,
       ctl_err::kBadArgument, ctl_err::Text(ctl_err::kBadArgument)},
      {"certificate file missing", true, {"C:\\nowhere\\signCert.der", key.c_str(), "test1234!", ""}, kOutBytes,
       nullptr, nullptr, ctl_err::kNoCertFile, ctl_err::Text(ctl_err::kNoCertFile)},
      {"key file missing", true, {cert.c_str(), "C:\\nowhere\\signPri.key", "test1234!", ""}, kOutBytes, nullptr,
       nullptr, ctl_err::kNoKeyFile, ctl_err::Text(ctl_err::kNoKeyFile)},
      {"output type 3 without result path", true, {cert.c_str(), key.c_str(), "test1234!", ""}, kOutFile, nullptr,
       nullptr, ctl_err::kNoResultPath, ctl_err::Text(ctl_err::kNoResultPath)},
      {"password not enciphered under the key text", true, {cert.c_str(), key.c_str(), "test1234!", "PAGE-KEY"},
       kOutBytes, nullptr, nullptr, ctl_err::kDecrypt, ctl_err::Text(ctl_err::kDecrypt)},
      {"result file cannot be created", true, {cert.c_str(), key.c_str(), "test1234!", ""}, kOutFile,
       "C:\\Program Files", nullptr, ctl_err::kCreateFile, ctl_err::Text(ctl_err::kCreateFile)},
      {"crypto core: wrong password", true, {cert.c_str(), key.c_str(), "wrong", ""}, kOutBytes, nullptr, nullptr,
       QX_ERR_WRONG_PASSWORD, ""},
      {"crypto core: signing profile missing", true, {cert.c_str(), key.c_str(), "test1234!", ""}, kOutBytes, nullptr,
       "no_such.ini", QX_ERR_CONFIG, ""},
      {"government library: wrong password", true, {kGovCert.c_str(), kGovKey.c_str(), "wrong", ""}, kOutBytes,
       nullptr, nullptr, GPKI_ERR_WRONG_PASSWORD, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh machine for each case, because a case may change options or files.
    Machine machine("sign_hidden_failure");
    page::ControlPage p;
    if (c.with_input) {
      ASSERT_EQ(SetInput(p, content), 0);
    }
    if (c.result_path) {
      ASSERT_EQ(p.Run("SetResultPath", {Str(c.result_path)}).Long(), 0);
    }
    // Points signing at a profile file that does not exist, which makes the crypto core fail with
    // QX_ERR_CONFIG.
    if (c.ini_name) p.Run("SetContextOption", {Str(c.ini_name), Num(1), Num(1), Num(1), Num(1)});
    // Every case signs attached content, so only the certificate, key, password and key-text
    // arguments vary.
    std::vector<VARIANT> args = {Num(c.type), Num(1)};
    for (const char* a : c.args) args.push_back(a ? Str(a) : Null());
    EXPECT_EQ(p.Run("ExecSignHidden", std::move(args)).Long(), -1);
    ExpectError(p, c.code, c.text);
    EXPECT_EQ(TakeResult(p).rc, -1);
  }
}

// The machine the page host registers the control on holds a working
// signing profile: registration makes "sign_rx.ini" with the core's built-in
// values when it is missing, and leaves one that is there alone.
TEST(ExecSignHidden, RegistrationLaysDownTheDefaultProfile) {
  Machine machine("sign_profile");
  const std::string profile = machine.Host("C:\\Program Files\\NVL\\sign_rx.ini");
  // Without the profile, signing fails with QX_ERR_CONFIG until registration writes one.
  fs::remove(profile);
  auto sign = [] {
    page::ControlPage p;
    SetInput(p, Slurp(Fx(kContent)));
    const int32_t rc =
        p.Run("ExecSignHidden", {Num(kOutBytes), Num(1), Str(kNpkiCert), Str(kNpkiKey), Str(kPassword), Str("")}).Long();
    return rc == 0 ? 0 : p.ErrCode();
  };
  EXPECT_EQ(sign(), QX_ERR_CONFIG);
  ASSERT_EQ(RegisterWebAgentServer(testing_support::BinDir() + "/libWebAgent.so"), S_OK);
  EXPECT_EQ(sign(), 0);
  // The owner's alone, as every file the flows write.
  EXPECT_EQ(fs::status(profile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Replaces the profile with different contents. Registering again must leave those contents
  // untouched.
  testing_support::WriteFile(profile, "[VXTCore]\nDigestAlgorithm=4\n");
  ASSERT_EQ(RegisterWebAgentServer(testing_support::BinDir() + "/libWebAgent.so"), S_OK);
  EXPECT_EQ(Slurp(profile), "[VXTCore]\nDigestAlgorithm=4\n");
}

// --- signing with the picker -------------------------------------------------------

using dialog::Action;
// Resource ids of the picker dialog, its certificate list and its password field, as the scripted
// dialogs address them.
constexpr int kPickerDialog = 1001, kPickerList = 203, kPickerPassword = 208;

// A person choosing a row of the picker's list and typing the password.
std::vector<Action> Choose(const std::string& row_text) {
  // Selects a list row by its text, types the fixture password and presses OK, in that order.
  return {Action::SelectText(kPickerList, row_text), Action::Type(kPickerPassword, kPassword),
          Action::Press(dialog::kIdOk)};
}

TEST(ExecSign, SignsWithTheCertificateChosenInThePickerAndCachesIt) {
  Machine machine("sign_picker");
  const std::string content = Slurp(Fx(kContent));
  const std::string dir = testing_support::ScratchDir("sign_picker_out");
  // The expected serial line of the personal certificate, compared with the serial of whoever
  // signed.
  const std::string npki_serial = RunCommand("openssl x509 -inform DER -noout -serial -in " +
                                             ShellQuote(Pki("plain/npki_sign.der"))).output;
  page::ControlPage p;
  // Signs once with the scripted answers and checks that the picker was shown `dialogs` times. It
  // verifies the result against `ca` and returns the signer's serial, so each round can check
  // which certificate signed.
  auto sign = [&](const std::vector<Action>& answers, int32_t type, const std::string& ca, size_t dialogs) {
    testing_support::ScriptedDialogs script(answers);
    dialog::ScopedDialogHandler handler(std::ref(script));
    EXPECT_EQ(SetInput(p, content), 0);
    if (type == kOutFile) p.Run("SetResultPath", {Str("C:\\signed.der")});
    EXPECT_EQ(p.Run("ExecSign", {Num(type), Num(1), Str(""), Str(""), Str("")}).Long(), 0)
        << p.ErrCode() << " " << p.ErrText();
    // A count of 0 means the picker never appeared, as happens when the cached choice is used.
    EXPECT_EQ(script.seen.size(), dialogs) << "snapshots of the picker";
    // The picker keeps no choice behind: no password, no paths.
    for (unsigned item = 1; item <= 5; ++item)
      EXPECT_STREQ(picker::Current().GetSelectCertInfo(item), "") << "picker item " << item;
    for (const auto& s : script.seen) EXPECT_EQ(s.template_id, kPickerDialog) << dialog::Describe(s);
    const Taken t = TakeResult(p);
    EXPECT_EQ(t.type, type);
    testing_support::WriteFile(dir + "/signed.der", t.bytes);
    EXPECT_EQ(OpensslVerify(dir + "/signed.der", ca), content);
    return OpensslSignerSerial(dir + "/signed.der", dir);
  };
  // The row text of the personal certificate in CP949, the encoding the picker's list shows.
  const std::string hong = testing_support::Cp949("홍길동()0001");
  // Cache off: the picker each time.
  EXPECT_EQ(sign(Choose(hong), kOutBase64, Pki("ca/root.pem"), 3), npki_serial);
  // Cache on: chosen once, then signed without the picker, same signer.
  p.Run("SetSelectCertOption", {Num(kCacheSign)});
  EXPECT_EQ(sign(Choose(hong), kOutBytes, Pki("ca/root.pem"), 3), npki_serial);
  // No answers are scripted and no dialog is expected. The cached choice alone must sign, and the
  // serial shows that the same certificate did.
  EXPECT_EQ(sign({}, kOutFile, Pki("ca/root.pem"), 0), npki_serial);
  // Switched off, the cache is gone and the picker shows again; a
  // government certificate signs through the government library.
  p.Run("SetSelectCertOption", {Num(0)});
  const std::string gov_serial = RunCommand("openssl x509 -inform DER -noout -serial -in " +
                                            ShellQuote(Pki("plain/gpki_sig.der"))).output;
  // After the cache is switched off, the picker must appear again. Choosing the government row
  // makes the government library sign.
  EXPECT_EQ(sign(Choose("gov user"), kOutBytes, Pki("gov/root.pem"), 3), gov_serial);
}

// A stand-in picker for a certificate without files: the choice it reports
// and the blocks it handed out.
struct TokenPicker {
  static TokenPicker* current;
  int select_result = 0;
  int bin_result = 0;
  int selections = 0;
  // Item 0 overwrites the password with NULs and empties it. Item 3 returns the password and every
  // other item returns an empty string.
  int drops = 0;  // calls of GetSelectCertInfo(0), which wipes the password
  std::vector<void*> handed_out, freed;
  std::string cert, key;
  std::string password = "test1234!";
  picker::Exports exports{
      [](const char*, const char*, const char*, const char*, const char*, const char*) {
        ++current->selections;
        return current->select_result;
      },
      [](unsigned item) -> const char* {
        if (item == 0) {
          ++current->drops;
          current->password.assign(current->password.size(), '\0');
          current->password.clear();
        }
        return item == 3 ? current->password.c_str() : "";
      },
      [](uint8_t** cert, uint32_t* cert_length, uint8_t** key, uint32_t* key_length) {
        // A nonzero bin_result makes the call fail without allocating anything or touching the
        // outputs.
        if (current->bin_result != 0) return current->bin_result;
        *cert = static_cast<uint8_t*>(std::malloc(current->cert.size()));
        *key = static_cast<uint8_t*>(std::malloc(current->key.size()));
        std::memcpy(*cert, current->cert.data(), current->cert.size());
        std::memcpy(*key, current->key.data(), current->key.size());
        *cert_length = static_cast<uint32_t>(current->cert.size());
        *key_length = static_cast<uint32_t>(current->key.size());
        current->handed_out = {*cert, *key};
        return 0;
      },
      [](void* block) {
        current->freed.push_back(block);
        std::free(block);
      }};
  TokenPicker() { current = this; }
  ~TokenPicker() { current = nullptr; }
};
TokenPicker* TokenPicker::current = nullptr;

TEST(ExecSign, SignsWithTokenBytesAndNeverCachesThem) {
  Machine machine("sign_token");
  const std::string content = Slurp(Fx(kContent));
  const std::string dir = testing_support::ScratchDir("sign_token_out");
  TokenPicker token;
  token.cert = Slurp(Pki("npki/user/signCert.der"));
  token.key = Slurp(Pki("npki/user/signPri.key"));
  picker::ScopedExports use(token.exports);
  page::ControlPage p;
  p.Run("SetSelectCertOption", {Num(kCacheSign)});
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // The previous round's drop cleared the password, so it is restored before each signing.
    token.password = kPassword;
    ASSERT_EQ(SetInput(p, content), 0);
    ASSERT_EQ(p.Run("ExecSign", {Num(kOutBytes), Num(1), Str(""), Str(""), Str("")}).Long(), 0)
        << p.ErrCode() << " " << p.ErrText();
    // The picker is asked each time: token certificates are never cached.
    EXPECT_EQ(token.selections, round);
    EXPECT_EQ(token.freed, token.handed_out) << "both blocks go back to the picker";
    // Once copied, the choice is dropped: the picker holds no password.
    EXPECT_EQ(token.drops, round);
    EXPECT_EQ(token.password, "");
    const Taken t = TakeResult(p);
    testing_support::WriteFile(dir + "/signed.der", t.bytes);
    EXPECT_EQ(OpensslVerify(dir + "/signed.der", Pki("ca/root.pem")), content);
    // Only the freed list is cleared, because handed_out is overwritten by the next bin call.
    token.freed.clear();
  }
}

// The rows of the signing flow's failure table that only ExecSign reaches.
TEST(ExecSign, FailureTable) {
  const std::string content = Slurp(Fx(kContent));
  const std::string empty_folder = testing_support::ScratchDir("sign_no_core");
  struct Case {
    const char* what;
    bool with_input;
    int32_t type;
    std::string module_folder;  // where the picker looks for the core
    std::vector<Action> answers;
    // The picker is built by a factory inside the loop, so the static current pointer refers to
    // the instance that lives through the case.
    std::function<std::unique_ptr<TokenPicker>()> token;  // nullptr: the real picker
    int32_t code;
    std::string text;  // empty: any non-empty text
  };
  const Case cases[] = {
      {"no input data", false, kOutBytes, "", {}, nullptr, ctl_err::kNoInput, ctl_err::Text(ctl_err::kNoInput)},
      {"output type 3 without result path", true, kOutFile, "", {}, nullptr, ctl_err::kNoResultPath,
       ctl_err::Text(ctl_err::kNoResultPath)},
      // First of the picker's rows: the picker keeps the core loaded once
      // it found one, and each test runs in a process of its own.
      {"picker without crypto service", true, kOutBytes, empty_folder, {}, nullptr, ctl_err::kNoCoreService,
       ctl_err::Text(ctl_err::kNoCoreService)},
      {"picker cancelled", true, kOutBytes, "", {Action::Press(dialog::kIdCancel)}, nullptr, ctl_err::kCertCancelled,
       ctl_err::Text(ctl_err::kCertCancelled)},
      {"no bytes for a token certificate", true, kOutBytes, "", {},
       [] {
         auto t = std::make_unique<TokenPicker>();
         t->bin_result = -1;
         return t;
       },
       ctl_err::kNoCertData, ctl_err::Text(ctl_err::kNoCertData)},
      {"crypto core: a key the password does not open", true, kOutBytes, "", {},
       [] {
         auto t = std::make_unique<TokenPicker>();
         t->cert = Slurp(Pki("npki/user/signCert.der"));
         t->key = Slurp(Pki("npki/user/signPri.key"));
         t->password = "wrong";
         return t;
       },
       QX_ERR_WRONG_PASSWORD, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine machine("sign_failure", c.module_folder);
    // Only cases with a token install its exports. The others use the real picker and the scripted
    // dialogs.
    std::unique_ptr<TokenPicker> token = c.token ? c.token() : nullptr;
    std::unique_ptr<picker::ScopedExports> use = token ? std::make_unique<picker::ScopedExports>(token->exports) : nullptr;
    testing_support::ScriptedDialogs script(c.answers);
    dialog::ScopedDialogHandler handler(std::ref(script));
    page::ControlPage p;
    if (c.with_input) {
      ASSERT_EQ(SetInput(p, content), 0);
    }
    EXPECT_EQ(p.Run("ExecSign", {Num(c.type), Num(1), Str(""), Str(""), Str("")}).Long(), -1);
    ExpectError(p, c.code, c.text);
    EXPECT_EQ(TakeResult(p).rc, -1);
    // A failure after the choice drops it too.
    if (token) {
      EXPECT_EQ(token->drops, 1);
      EXPECT_EQ(token->password, "");
    }
    // Whatever the failure, the real picker reports an empty password afterwards.
    EXPECT_STREQ(picker::Current().GetSelectCertInfo(3), "");
  }
}

}  // namespace
