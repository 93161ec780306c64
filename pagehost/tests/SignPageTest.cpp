// A page that signs and verifies, run by the page host as a person would run
// it: the certificate picker's dialog is answered by the page's onDialog
// (it picks the row and types the password; for the smart card it presses
// the card's button and types the card's PIN first), the signing cache is
// switched on and off, files are signed without a dialog, signatures made by openssl
// and by the page are verified in every output type, and every field of the
// signed data is read. What the page writes is checked with
// `openssl cms -verify`, `openssl x509` and coreutils' base64.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "AsciiText.h"
#include "CCertKeySet.h"
#include "CSmartCardStore.h"
#include "CVXTCryptSvc.h"
#include "PageRun.h"
#include "SKCommIC.h"
#include "WinPath.h"
#include "SignFixtures.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunCommand;
using testing_support::ShellQuote;

using sign_fixtures::Fx;
using sign_fixtures::OpensslVerify;
using sign_fixtures::Pki;
using sign_fixtures::Slurp;

constexpr char kPage[] = R"JS(
var c = new ActiveXObject("WEBAGENT.WebAgentCtrl.1");
function say(name, value) { pagehost.log(name + ": " + value); }
var content = pagehost.readFile("C:\\content.bin");

// The picker: choose the row of `person`, type the password, press OK.
var person = "", dialogs = 0, card = false;
pagehost.onDialog = function (d) {
  dialogs++;
  if (d.templateId === 3001) {
    // The card's PIN prompt.
    for (var p = 0; p < d.controls.length; p++)
      if (d.controls[p].id === 3013 && d.controls[p].text === "") return 'type 3013 "card-pin"';
    return 1;
  }
  if (d.templateId !== 1001) return "확인";
  var list, password, cardButton;
  for (var i = 0; i < d.controls.length; i++) {
    if (d.controls[i].id === 203) list = d.controls[i];
    if (d.controls[i].id === 208) password = d.controls[i];
    if (d.controls[i].id === 205) cardButton = d.controls[i];
  }
  if (card && !cardButton.checked) return "press 205";
  var row = -1;
  for (var r = 0; r < list.rows.length; r++) if (list.rows[r].indexOf(person) >= 0) row = r;
  if (row < 0) return "취소";
  if (list.selected !== row) return 'select 203 "' + person + '"';
  if (password.text === "") return 'type 208 "test1234!"';
  return 1;
};

// Takes the result back: Base64 text and paths as they are, bytes as bytes.
function take(name) {
  var type = {}, value = {};
  var rc = c.GetData(type, value);
  if (rc !== 0) { say(name, "GetData " + rc + " " + c.GetErrCode()); return null; }
  pagehost.writeFile(name, type.value === 3 ? pagehost.readFile(value.value) : value.value);
  return type.value === 2 ? value.value : type.value === 3 ? pagehost.readFile(value.value) : null;
}

function sign(name, type, who) {
  person = who; dialogs = 0;
  c.SetDataBin(content);
  if (type === 3) c.SetResultPath("C:\\" + name);
  var rc = c.ExecSign(type, 1, "", "", "");
  say("sign " + name, rc + " " + c.GetErrCode() + (dialogs > 0 ? " picker shown" : " no picker"));
  return take(name);
}

var signed = sign("picked.b64", 1, "홍길동()0001");
c.SetSelectCertOption(1);
sign("cached1.der", 2, "홍길동()0001");
signed = sign("cached2.der", 3, "nobody");
c.SetSelectCertOption(0);
var govSigned = sign("gov.der", 2, "gov user");
// The certificate on the smart card: its button, the card's PIN, then the
// row and the certificate's password.
card = true;
sign("card.der", 2, "홍길동()0001");
card = false;
say("cancel", c.SetDataBin(content) + " " + (person = "nobody", c.ExecSign(2, 1, "", "", "")) + " " + c.GetErrCode() +
    " " + c.GetErrString());

// Signing with named files, no dialog; the password enciphered by the page.
var key = "PAGE-KEY", pw = c.ExecEncrypt(key, "test1234!");
var folder = "C:\\Program Files\\NVL\\PSE\\MyCert\\cn=hong()0001,ou=personal,o=TestCA,c=KR\\";
c.SetDataBin(content);
say("hidden", c.ExecSignHidden(2, 1, folder + "signCert.der", folder + "signPri.key", pw, key) + " " + c.GetErrCode());
take("hidden.der");
c.SetDataBin(content);
say("hidden gov", c.ExecSignHidden(1, 1, "C:\\gpki\\certificate\\class2\\user_sig.cer", "C:\\gpki\\certificate\\class2\\user_sig.key", "test1234!", "") + " " +
    c.GetErrCode());
take("hidden-gov.b64");

// Verifying: the page's own signatures and openssl's, attached and
// detached, in every output type.
var inputs = [["own", signed, 1], ["gov", govSigned, 1], ["attached", pagehost.readFile("C:\\attached.der"), 1],
              ["detached", pagehost.readFile("C:\\detached.der"), 0]];
for (var i = 0; i < inputs.length; i++) {
  for (var type = 1; type <= 3; type++) {
    var name = "verified-" + inputs[i][0] + "-" + type;
    c.SetDataBin(inputs[i][1]);
    if (inputs[i][2] === 0) c.SetOrgDataBin(content);
    if (type === 3) c.SetResultPath("C:\\" + name);
    say("verify " + name, c.ExecVerify(type, inputs[i][2]) + " " + c.GetErrCode());
    take(name);
  }
}
c.SetDataBin(pagehost.readFile("C:\\detached.der"));
say("verify detached without content", c.ExecVerify(2, 0) + " " + c.GetErrCode() + " " + c.GetErrString());

// Every field of the page's signature.
c.SetSignedDataBin(signed);
var fields = {};
for (var f = 1; f <= 26; f++) {
  var out = {};
  fields[f] = c.ExecGetInfoFromSignedData(f, out) === 0 ? out.value : "<" + c.GetErrCode() + ">";
}
pagehost.writeFile("fields.json", JSON.stringify(fields));
say("done", 1);
)JS";

using page_run::PageRun;

// The page's machine: the certificate folders, the trust folders and the
// signing profile of the sign fixtures, with the content and openssl's
// signatures on drive C:.
// The smart card in the reader of the page's machine: issued blank with its
// PIN, then the test CA user's certificate and key saved on it through the
// picker's own card store.
void InsertCard(const std::string& machine_root) {
  winpath::Machine m;
  m.root = machine_root;
  winpath::ScopedMachine scoped(m);
  ASSERT_EQ(scard_FormatCard("card-pin", 3), 0);
  CVXTCryptSvc* core = certpick::CreateCryptSvc();
  ASSERT_NE(core, nullptr);
  const auto init = CORE_ENTRY(core, QXInit);
  ASSERT_TRUE(init && init(nullptr) == 0);
  {
    CSmartCardStore card;
    ASSERT_EQ(card.Init(core, 0xFFF, nullptr), 0);
    ASSERT_EQ(card.SetParam(2, "card-pin"), 0);
    CCertKeySet set;
    const auto cert = testing_support::ReadFile(Pki("npki/user/signCert.der"));
    const auto key = testing_support::ReadFile(Pki("npki/user/signPri.key"));
    ASSERT_EQ(set.signCert.Assign(static_cast<int32_t>(cert.size()), cert.data()), 1);
    ASSERT_EQ(set.signKey.Assign(static_cast<int32_t>(key.size()), key.data()), 1);
    ASSERT_EQ(card.SaveCertAndKey(set, nullptr, Slurp(Pki("password")).c_str()), 0);
  }
  certpick::ReleaseCryptServices();
}

PageRun RunThePage() {
  PageRun run = page_run::Prepare("sign-page");
  InsertCard(run.machine);
  fs::copy(Fx("machine/c"), run.machine + "/c", fs::copy_options::recursive);
  for (const char* f : {"content.bin", "attached.der", "detached.der"}) fs::copy_file(Fx(f), run.machine + "/c/" + f);
  page_run::Run(run, kPage);
  return run;
}

std::string FromBase64(const std::string& path) { return sign_fixtures::Base64Decode(Slurp(path)); }

TEST(SignPage, SignsVerifiesAndReadsFieldsWithThePickerAnsweredByThePage) {
  const PageRun run = RunThePage();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  // The picker shows for each choice and not at all while the cache holds
  // the choice; a cancelled choice is error 21.
  for (const char* line :
       {"sign picked.b64: 0 0 picker shown", "sign cached1.der: 0 0 picker shown", "sign cached2.der: 0 0 no picker",
        "sign gov.der: 0 0 picker shown", "sign card.der: 0 0 picker shown", "cancel: 0 -1 21 인증서 선택을 취소하였습니다.", "hidden: 0 0", "hidden gov: 0 0",
        "verify detached without content: -1 20 원문데이터가 없습니다.", "done: 1"}) {
    EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
  }
  const std::string content = Slurp(Fx("content.bin"));
  const std::string tmp = run.dir + "/decoded.der";
  struct Signed {
    const char* file;
    bool base64;
    const char* ca;
  };
  for (const Signed& s : {Signed{"picked.b64", true, "ca/root.pem"}, Signed{"cached1.der", false, "ca/root.pem"},
                          Signed{"cached2.der", false, "ca/root.pem"}, Signed{"gov.der", false, "gov/root.pem"}, Signed{"card.der", false, "ca/root.pem"},
                          Signed{"hidden.der", false, "ca/root.pem"}, Signed{"hidden-gov.b64", true, "gov/root.pem"}}) {
    SCOPED_TRACE(s.file);
    const std::string path = run.out + "/" + s.file;
    if (s.base64) testing_support::WriteFile(tmp, FromBase64(path));
    EXPECT_EQ(OpensslVerify(s.base64 ? tmp : path, Pki(s.ca)), content);
  }
  for (const char* input : {"own", "gov", "attached", "detached"}) {
    for (int type = 1; type <= 3; ++type) {
      const std::string name = std::string("verified-") + input + "-" + std::to_string(type);
      SCOPED_TRACE(name);
      EXPECT_NE(run.log.find("verify " + name + ": 0 0"), std::string::npos) << run.log;
      const std::string path = run.out + "/" + name;
      EXPECT_EQ(type == 1 ? FromBase64(path) : Slurp(path), content);
    }
  }
  // The fields of the page's last signature: its signer is the hard-disk
  // certificate, as openssl reads it.
  const std::string fields = Slurp(run.out + "/fields.json");
  const std::string cert = Pki("plain/npki_sign.der");
  const std::string serial = RunCommand("openssl x509 -inform DER -noout -serial -in " + ShellQuote(cert)).output;
  const std::string serial_hex = serial.substr(serial.find('=') + 1, serial.size() - serial.find('=') - 2);
  const std::string lower = ascii::LowerText(serial_hex);
  EXPECT_NE(fields.find("\"2\":\"" + serial_hex + "\""), std::string::npos) << fields;
  EXPECT_NE(fields.find("\"24\":\"" + lower + "\""), std::string::npos) << fields;
  EXPECT_NE(fields.find("\"25\":\"20"), std::string::npos) << fields;
  EXPECT_EQ(fields.find("\"<"), std::string::npos) << "every field answers: " << fields;
}

}  // namespace
