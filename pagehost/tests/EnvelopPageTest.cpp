// A page that envelopes files and opens enveloped data, run by the page host
// as a person would run it: the recipient and own-certificate dialogs are
// answered by the page's onDialog (it picks the row of the certificate and
// types the password), the recipient and opening caches are switched on and
// off, and files and data are enveloped and opened with named certificates
// too. What the page envelopes is opened with `openssl cms -decrypt`; what
// it opens was enveloped by `openssl cms -encrypt`.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EnvelopFixtures.h"
#include "PageRun.h"
#include "SignFixtures.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using envelop_fixtures::Fx;
using envelop_fixtures::OpensslDecrypt;
using sign_fixtures::Slurp;

// The page script the host runs. onDialog answers templates 221 and 224 only and returns 1 for any
// other. Each call takes one step: select the row holding `person`, then type the password if
// control 213 exists and is empty, then return 1; a missing row returns the cancel label.
// `dialogs` counts the answered calls, so every envelop and open logs whether a dialog appeared.
// take writes GetData's value, reading it as a path first when its type is 3.
constexpr char kPage[] = R"JS(
var c = new ActiveXObject("WEBAGENT.WebAgentCtrl.1");
function say(name, value) { pagehost.log(name + ": " + value); }
var npki = "C:\\Program Files\\NVL\\PSE\\MyCert\\cn=hong()0001,ou=personal,o=TestCA,c=KR\\";
var gov = "C:\\gpki\\certificate\\class2\\";

// The certificate dialogs: choose the row of `person`, type the password
// when the dialog asks for one, press OK; cancel when the row is missing.
var person = "", dialogs = 0;
pagehost.onDialog = function (d) {
  if (d.templateId !== 221 && d.templateId !== 224) return 1;
  dialogs++;
  var list, password;
  for (var i = 0; i < d.controls.length; i++) {
    if (d.controls[i].id === 206) list = d.controls[i];
    if (d.controls[i].id === 213) password = d.controls[i];
  }
  var row = -1;
  for (var r = 0; r < list.rows.length; r++) if (list.rows[r].indexOf(person) >= 0) row = r;
  if (row < 0) return "취소";
  if (list.selected !== row) return 'select 206 "' + person + '"';
  if (password && password.text === "") return 'type 213 "test1234!"';
  return 1;
};

function take(name) {
  var type = {}, value = {};
  var rc = c.GetData(type, value);
  if (rc !== 0) { say(name, "GetData " + rc + " " + c.GetErrCode()); return; }
  pagehost.writeFile(name, type.value === 3 ? pagehost.readFile(value.value) : value.value);
}

function envelop(name, who, cached) {
  person = who; dialogs = 0;
  var rc = c.ExecEnvelopSelectCert(1, "C:\\content.bin", "C:\\" + name);
  say("envelop " + name, rc + " " + c.GetErrCode() + (dialogs > 0 ? " dialog shown" : " no dialog"));
  if (rc === 0) pagehost.writeFile(name, pagehost.readFile("C:\\" + name));
}

function open(name, data, type, who) {
  person = who; dialogs = 0;
  c.SetDataBin(pagehost.readFile(data));
  if (type === 3) c.SetResultPath("C:\\" + name);
  var rc = c.ExecDevelopSelectCert(type);
  say("open " + name, rc + " " + c.GetErrCode() + (dialogs > 0 ? " dialog shown" : " no dialog"));
  if (rc === 0) take(name);
}

// Named certificate files, no dialog.
say("named npki", c.ExecEnvelop(npki + "kmCert.der", 1, "C:\\content.bin", "C:\\named-npki.der") + " " + c.GetErrCode());
pagehost.writeFile("named-npki.der", pagehost.readFile("C:\\named-npki.der"));
say("named gov", c.ExecEnvelop(gov + "user_env.cer", 0, "C:\\content.bin", "C:\\named-gov.der") + " " + c.GetErrCode());
pagehost.writeFile("named-gov.der", pagehost.readFile("C:\\named-gov.der"));
var key = "PAGE-KEY", pw = c.ExecEncrypt(key, "test1234!");
c.SetDataBin(pagehost.readFile("C:\\for_npki.der"));
say("opened npki", c.ExecDevelop(1, npki + "kmCert.der", npki + "kmPri.key", pw, key) + " " + c.GetErrCode());
take("opened-npki.b64");
c.SetDataBin(pagehost.readFile("C:\\for_gov.der"));
say("opened gov", c.ExecDevelop(2, gov + "user_env.cer", gov + "user_env.key", "test1234!", "") + " " + c.GetErrCode());
take("opened-gov.bin");

// The dialogs, with the caches off and on.
envelop("picked-npki.der", "홍길동()0001");
c.SetSelectCertOption(2);
envelop("picked-gov.der", "gov user");
envelop("cached-gov.der", "nobody");
c.SetSelectCertOption(0);
envelop("cancelled.der", "nobody");

open("picked.bin", "C:\\for_npki.der", 2, "홍길동()0001");
c.SetSelectCertOption(4);
open("picked-gov.bin", "C:\\for_gov.der", 3, "gov user");
open("cached-gov.bin", "C:\\for_gov.der", 2, "nobody");
open("other.bin", "C:\\for_npki.der", 2, "홍길동()0001");
open("both.bin", "C:\\for_both.der", 2, "홍길동()0001");
say("done", 1);
)JS";

// The options set between runs decide which runs see a dialog. After SetSelectCertOption(2),
// cached-gov reuses the gov pick even though its person is "nobody". After option 0, cancelled
// finds no "nobody" row and cancels. Option 4 does the same for opening.
TEST(EnvelopPage, EnvelopsAndOpensWithAndWithoutTheDialogsAndCaches) {
  page_run::PageRun run = page_run::Prepare("envelop-page");
  // The fixture tree gives drive C: the certificate folders the page names. The data files then go
  // to the root of C:. copy_file throws if the tree already holds a file of the same name.
  fs::copy(Fx("machine/c"), run.machine + "/c", fs::copy_options::recursive);
  for (const char* f : {"content.bin", "for_npki.der", "for_gov.der", "for_both.der"})
    fs::copy_file(Fx(f), run.machine + "/c/" + f);
  page_run::Run(run, kPage);
  // The log rides on the failure message, so a crash in the page shows why.
  ASSERT_EQ(run.exit_code, 0) << run.log;
  // Each line is "name: rc errcode", with a dialog note for the picked runs. For both.bin the
  // dialog shows and the open still fails with -1 21, like the cancelled envelop.
  const std::string ok_lines[] = {
      "named npki: 0 0", "named gov: 0 0", "opened npki: 0 0", "opened gov: 0 0",
      "envelop picked-npki.der: 0 0 dialog shown", "envelop picked-gov.der: 0 0 dialog shown",
      "envelop cached-gov.der: 0 0 no dialog", "envelop cancelled.der: -1 21 dialog shown",
      "open picked.bin: 0 0 dialog shown", "open picked-gov.bin: 0 0 dialog shown",
      "open cached-gov.bin: 0 0 no dialog", "open other.bin: 0 0 dialog shown",
      "open both.bin: -1 21 dialog shown", "done: 1"};
  // find rather than equality: the order of lines and any extra output do not matter.
  for (const std::string& line : ok_lines) EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;

  const std::string content = Slurp(Fx("content.bin"));
  // Pairs each enveloped output with the recipient whose key OpensslDecrypt uses.
  struct Enveloped {
    const char* file;
    const char* recipient;
  };
  // cached-gov.der decrypts with the gov key. This proves the cached envelop used the gov
  // certificate picked before, not the "nobody" of its own run.
  for (const Enveloped& e : {Enveloped{"named-npki.der", "npki_km"}, Enveloped{"named-gov.der", "gpki_env"},
                             Enveloped{"picked-npki.der", "npki_km"}, Enveloped{"picked-gov.der", "gpki_env"},
                             Enveloped{"cached-gov.der", "gpki_env"}}) {
    SCOPED_TRACE(e.file);
    EXPECT_EQ(OpensslDecrypt(run.out + "/" + e.file, e.recipient), content);
  }
  // ExecDevelop with type 1 hands back text that the test Base64-decodes. The opened files below
  // hold raw bytes: type 2 directly, type 3 read back from the result path by take.
  EXPECT_EQ(sign_fixtures::Base64Decode(Slurp(run.out + "/opened-npki.b64")), content);
  // cancelled.der and both.bin are absent: they failed, so take never wrote them.
  for (const char* f : {"opened-gov.bin", "picked.bin", "picked-gov.bin", "cached-gov.bin", "other.bin"}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(Slurp(run.out + "/" + f), content);
  }
}

}  // namespace
