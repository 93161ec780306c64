// The certificate viewer driven through the headless dialog layer: its pages,
// its single button, the status line from the crypto core and from the
// government library, against certificates the fixture script makes and what
// the openssl command line reads from them.
#include "CViewCertSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AsciiText.h"
#include "CVXTCoreProvider.h"
#include "Dialog.h"
#include "ProviderTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "WinPath.h"

using dialog::Action;
using dialog::Snapshot;
using testing_support::Cp949;
using testing_support::ScriptedDialogs;
using testing_support::ShellQuote;

namespace fs = std::filesystem;

namespace {

constexpr char kRootFolder[] = "C:\\Program Files\\NVL\\PSE\\CaCert\\GPKIRootCA";

std::string Fixture(const std::string& relative) {
  return testing_support::FixturePath("VIEWER_FIXTURES", "viewer_fixtures", relative);
}

// The certificate as the media hand it to the viewer: Base64 of the DER, by
// Python.
std::string CertText(const std::string& name) {
  const testing_support::Bytes der = testing_support::ReadFile(Fixture(name + ".der"));
  return providertest::ToBase64(std::string(der.begin(), der.end()));
}

std::string Fold(const std::string& text) {
  std::string out;
  bool gap = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

// The nineteen fields of a certificate as `openssl x509 -text` prints them,
// in the viewer's row order (UTF-8): every "Name:" heading of the text with
// the lines indented under it, folded to one line.
std::vector<std::string> OpensslRows(const std::string& name) {
  const std::string pem = ShellQuote(Fixture(name + ".pem"));
  const std::string text = providertest::Openssl("x509 -noout -text -nameopt RFC2253,-esc_msb -in " + pem);
  std::map<std::string, std::string> section;   // heading -> first line and the lines under it
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t indent = lines[i].find_first_not_of(' ');
    const size_t colon = lines[i].find(':');
    if (indent == std::string::npos || colon == std::string::npos) continue;
    const std::string heading = lines[i].substr(indent, colon - indent);
    if (section.count(heading)) continue;   // the first of a name (the signature algorithm)
    std::string body = lines[i].substr(colon + 1);
    for (size_t j = i + 1; j < lines.size() && lines[j].find_first_not_of(' ') > indent; ++j)
      body += "\n" + lines[j];
    section[heading] = body;
  }
  // A heading the certificate lacks gives an empty text, as in the record.
  auto field = [&](const std::string& heading) {
    std::string v = Fold(section[heading]);
    if (v.rfind("critical ", 0) == 0) v = v.substr(9);
    return v;
  };
  auto date = [&](const char* which) {
    std::string v = providertest::Openssl(std::string("x509 -noout ") + which + " -dateopt iso_8601 -in " + pem);
    v = v.substr(v.find('=') + 1);
    return v.substr(0, v.find('Z'));
  };

  // "117854198248699816 (0x1a2b...)" or colon-separated bytes on the next line.
  std::string serial = field("Serial Number");
  std::smatch m;
  if (std::regex_search(serial, m, std::regex(R"(\(0x([0-9a-f]+)\))"))) serial = m[1].str();
  serial.erase(std::remove(serial.begin(), serial.end(), ':'), serial.end());
  if (serial.size() % 2) serial = "0" + serial;
  serial = ascii::UpperText(serial);

  std::smatch bits;
  EXPECT_TRUE(std::regex_search(text, bits, std::regex(R"(Public-Key: \((\d+) bit\))")));
  EXPECT_NE(text.find("Public Key Algorithm: rsaEncryption\n"), std::string::npos);

  std::string policies;
  const std::string listed = field("X509v3 Certificate Policies");
  const std::regex policy(R"(Policy: ([0-9.]+))");
  for (std::sregex_iterator it(listed.begin(), listed.end(), policy), end; it != end; ++it)
    policies += (policies.empty() ? "" : ",") + (*it)[1].str();

  std::string version = field("Version");
  version = "V" + version.substr(0, version.find(' '));
  return {version,
          serial,
          field("Signature Algorithm"),
          testing_support::LowerAttributeNames(field("Issuer")),
          date("-startdate"),
          date("-enddate"),
          testing_support::LowerAttributeNames(field("Subject")),
          "RSA(" + bits[1].str() + " Bits)",
          field("X509v3 Authority Key Identifier"),
          field("X509v3 Subject Key Identifier"),
          field("X509v3 Key Usage"),
          field("X509v3 Extended Key Usage"),
          policies,
          field("X509v3 Policy Mappings"),
          field("X509v3 Basic Constraints"),
          field("X509v3 Policy Constraints"),
          field("X509v3 CRL Distribution Points"),
          field("X509v3 Subject Alternative Name"),
          field("Authority Information Access")};
}

// The subject public key as openssl writes it (DER of the RSA key), in
// upper-case hex.
std::string OpensslPublicKeyHex(const std::string& name) {
  return testing_support::Shell("openssl x509 -noout -pubkey -in " + ShellQuote(Fixture(name + ".pem")) +
                                " | openssl rsa -pubin -RSAPublicKey_out -outform DER 2>/dev/null"
                                " | od -An -v -tx1 | tr -d ' \\n' | tr a-f A-F");
}

const dialog::ControlState& Control(const Snapshot& s, int id) {
  static const dialog::ControlState none;
  const dialog::ControlState* c = s.Find(id);
  EXPECT_NE(c, nullptr) << "control " << id;
  return c ? *c : none;
}

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_support::ScratchDir("machine");
    winpath::Machine m;
    m.root = root_;
    machine_ = std::make_unique<winpath::ScopedMachine>(m);
    // The government roots as the control's installation lays them down.
    const std::string roots = winpath::ToHost(kRootFolder);
    ASSERT_FALSE(roots.empty());
    fs::create_directories(roots);
    for (const auto& f : fs::directory_iterator(Fixture("gpkiroot")))
      fs::copy_file(f.path(), roots + "/" + f.path().filename().string());
    // The control has readied the core before any of its dialogs opens.
    ASSERT_EQ(core_.Load(), 0);
    ASSERT_EQ(core_.Init(nullptr), 0);
    trust_ = testing_support::MachinePath(Fixture("trust"));
  }
  void TearDown() override {
    core_.Unload();
    machine_.reset();
  }

  std::string root_;
  std::string trust_;
  std::unique_ptr<winpath::ScopedMachine> machine_;
  CVXTCoreProvider core_;
};

}  // namespace

// Every row of a details page against openssl; row 7 shows the short key text
// in the list and the whole key in the box; a click beside the rows leaves
// the box alone.
TEST_F(Viewer, DetailsRowsMatchOpenssl) {
  CViewEnvCertSheet sheet(Cp949("인증서 보기"));
  sheet.kmCertText = CertText("full");
  ASSERT_EQ(sheet.AddPages(), 0);
  ScriptedDialogs script({Action::Page(1), Action::Select(CertDetailsPage::kFieldList, 7),
                          Action::Select(CertDetailsPage::kFieldList, 3), Action::Press(dialog::kIdOk)});
  dialog::ScopedDialogHandler handler(std::ref(script));
  EXPECT_EQ(sheet.DoModal(), dialog::kIdOk);
  ASSERT_EQ(script.seen.size(), 4u);

  const Snapshot& details = script.seen[1];
  EXPECT_EQ(details.template_id, CViewEnvCertSheet::kTemplate);
  EXPECT_EQ(details.caption, Cp949("인증서 보기"));
  const dialog::ControlState& list = Control(details, CertDetailsPage::kFieldList);
  ASSERT_EQ(list.columns.size(), 2u);
  EXPECT_EQ(list.columns[0].heading, Cp949("필드"));
  EXPECT_EQ(list.columns[0].width, 120);
  EXPECT_EQ(list.columns[1].heading, Cp949("내용"));
  EXPECT_EQ(list.columns[1].width, 200);
  const char* captions[] = {"버전", "일련번호", "서명 알고리즘", "발급자", "유효기간(시작)", "유효기간(끝)", "주체",
                            "공개키", "기관 키 식별자", "주체 키 식별자", "키 용도", "확장 키 용도", "인증서 정책",
                            "정책 매핑", "기본 제한", "정책 제한", "CRL 배포 지점", "주체 대체 이름",
                            "발급자 정보 접근"};
  const std::vector<std::string> expected = OpensslRows("full");
  ASSERT_EQ(list.rows.size(), 19u);
  for (size_t row = 0; row < 19; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    ASSERT_EQ(list.rows[row].cells.size(), 2u);
    EXPECT_EQ(list.rows[row].cells[0], Cp949(captions[row]));
    EXPECT_FALSE(expected[row].empty());
    EXPECT_EQ(list.rows[row].cells[1], Cp949(expected[row]));
    EXPECT_EQ(list.rows[row].image, row < 8 ? 0 : 1);
  }
  // Nothing is selected; the box shows the version.
  EXPECT_EQ(list.selected, -1);
  EXPECT_EQ(Control(details, CertDetailsPage::kFieldText).text, "V3");
  EXPECT_TRUE(Control(details, CertDetailsPage::kFieldText).read_only);

  const std::string key = OpensslPublicKeyHex("full");
  ASSERT_GT(key.size(), 500u);
  EXPECT_EQ(Control(script.seen[2], CertDetailsPage::kFieldText).text, key);
  EXPECT_EQ(Control(script.seen[2], CertDetailsPage::kFieldList).rows[7].cells[1], "RSA(2048 Bits)");
  EXPECT_EQ(Control(script.seen[3], CertDetailsPage::kFieldText).text, Cp949(expected[3]));

  for (int beside : {-1, 19, 1000}) {
    EXPECT_EQ(sheet.detailsPage.OnClickFieldList(beside), 0);
    EXPECT_EQ(sheet.detailsPage.Text(CertDetailsPage::kFieldText), Cp949(expected[3]));
  }
}

// The General page of a certificate the core verifies, and the sheet's one
// button: OK in Cancel's place, Cancel gone.
TEST_F(Viewer, GeneralPageAndSingleButton) {
  CViewEnvCertSheet sheet(Cp949("인증서 보기"));
  sheet.kmCertText = CertText("km");
  sheet.caFolderText = trust_;
  sheet.verifyFlags = 3;
  const dialog::Rect cancel = sheet.ControlRect(dialog::kIdCancel);
  ASSERT_EQ(sheet.AddPages(), 0);
  ScriptedDialogs script({Action::Press(dialog::kIdCancel), Action::Press(dialog::kIdOk)});
  dialog::ScopedDialogHandler handler(std::ref(script));
  EXPECT_EQ(sheet.DoModal(), dialog::kIdOk);
  ASSERT_EQ(script.seen.size(), 2u);

  const Snapshot& general = script.seen[0];
  EXPECT_EQ(general.pages, (std::vector<std::string>{Cp949("일반"), Cp949("키관리용")}));
  EXPECT_EQ(general.page, 0);
  EXPECT_EQ(Control(general, CertGeneralPage::kStatus).text, Cp949("인증서 상태가 올바릅니다."));
  EXPECT_EQ(Control(general, CertGeneralPage::kIcon).text, "icon 201");
  EXPECT_EQ(Control(general, CertGeneralPage::kIssuedTo).text, Cp949("홍길동(뷰어)0001"));
  EXPECT_EQ(Control(general, CertGeneralPage::kIssuer).text, "Viewer Test Root");
  const std::vector<std::string> rows = OpensslRows("km");
  EXPECT_EQ(Control(general, CertGeneralPage::kValidFrom).text, rows[4]);
  EXPECT_EQ(Control(general, CertGeneralPage::kValidTo).text, rows[5]);

  const dialog::ControlState& ok = Control(general, dialog::kIdOk);
  EXPECT_TRUE(ok.visible);
  EXPECT_EQ(ok.text, Cp949("확인"));
  EXPECT_EQ(ok.rect.left, cancel.left);
  EXPECT_EQ(ok.rect.top, cancel.top);
  EXPECT_EQ(ok.rect.right, cancel.right);
  EXPECT_EQ(ok.rect.bottom, cancel.bottom);
  EXPECT_FALSE(Control(general, dialog::kIdCancel).visible);
  EXPECT_EQ(script.seen[1].refused, "control 2 is hidden");
}

// AddPages of both sheets: which pages, which titles, what it answers.
TEST_F(Viewer, AddPages) {
  const std::string sign = CertText("full"), km = CertText("km");
  struct Case {
    const char* name;
    bool env;
    std::string signText, kmText;
    int result;
    std::vector<const char*> titles;
    int kmPageAdded;
  } const cases[] = {
      {"envelope sheet", true, "", km, 0, {"일반", "키관리용"}, 0},
      {"envelope sheet without text", true, "", "", -1, {"일반"}, 0},
      {"signing and key management", false, sign, km, 0, {"일반", "서명용", "키관리용"}, 1},
      {"signing only", false, sign, "", 0, {"일반", "서명용"}, 0},
      {"key management only", false, "", km, -1, {"일반", "키관리용"}, 1},
      {"nothing", false, "", "", -1, {"일반"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> titles;
    for (const char* t : c.titles) titles.push_back(Cp949(t));
    if (c.env) {
      CViewEnvCertSheet sheet("view");
      sheet.kmCertText = c.kmText;
      EXPECT_EQ(sheet.verifyFlags, 0);
      EXPECT_EQ(sheet.AddPages(), c.result);
      EXPECT_EQ(sheet.TakeSnapshot().pages, titles);
    } else {
      CViewCertSheet sheet("view");
      sheet.signCertText = c.signText;
      sheet.kmCertText = c.kmText;
      EXPECT_EQ(sheet.verifyFlags, 0);
      EXPECT_EQ(sheet.AddPages(), c.result);
      EXPECT_EQ(sheet.TakeSnapshot().pages, titles);
      EXPECT_EQ(sheet.kmPageAdded, c.kmPageAdded);
    }
  }
}

// Each details page of the signing sheet shows its own certificate.
TEST_F(Viewer, SigningSheetShowsBothCertificates) {
  CViewCertSheet sheet(Cp949("인증서 보기"), nullptr, 1);
  sheet.signCertText = CertText("full");
  sheet.kmCertText = CertText("km");
  ASSERT_EQ(sheet.AddPages(), 0);
  ScriptedDialogs script({Action::Page(2), Action::Page(0), Action::Press(dialog::kIdOk)});
  dialog::ScopedDialogHandler handler(std::ref(script));
  EXPECT_EQ(sheet.DoModal(), dialog::kIdOk);
  ASSERT_EQ(script.seen.size(), 3u);
  // The first page the caller named is shown first.
  EXPECT_EQ(script.seen[0].page, 1);
  EXPECT_EQ(Control(script.seen[0], CertDetailsPage::kFieldList).rows[1].cells[1], OpensslRows("full")[1]);
  EXPECT_EQ(Control(script.seen[1], CertDetailsPage::kFieldList).rows[1].cells[1], OpensslRows("km")[1]);
  EXPECT_EQ(Control(script.seen[2], CertGeneralPage::kIssuedTo).text, Cp949("홍길동(뷰어)0001"));
}

// The status line: success, the core's failures with its code in four
// upper-case hexadecimal digits, the government library passing and failing.
TEST_F(Viewer, StatusLine) {
  struct Case {
    const char* name;
    bool env;          // CViewEnvCertSheet, else CViewCertSheet
    int gpkiMode;
    std::string sign;  // text, or the .cer file in government mode
    std::string km;
    int flags;
    int icon;
    const char* code;  // the digits after "오류코드 [", or null for success
  } const cases[] = {
      {"core: valid, path and time checked", true, 0, "", "km", 3, 201, nullptr},
      {"core: expired, time checked", true, 0, "", "expired", 1, 202, "7001"},
      {"core: expired, nothing checked", true, 0, "", "expired", 0, 201, nullptr},
      {"core: unknown CA, path checked", true, 0, "", "stranger", 2, 202, "7007"},
      {"core: not a certificate", true, 0, "", "", 3, 202, "5001"},
      {"core: signing passes, key management expired", false, 0, "full", "expired", 1, 202, "7001"},
      {"core: first failure of the two is shown", false, 0, "stranger", "expired", 3, 202, "7007"},
      {"government: valid key management", true, 1, "", "gov_km", 0, 201, nullptr},
      {"government: both valid", false, 1, "gov_sign", "gov_km", 0, 201, nullptr},
      {"government: root only in a non-.der file", true, 1, "", "other_km", 0, 202, "057B"},
      {"government: signing certificate as key management", false, 1, "gov_sign", "gov_sign", 0, 202, "057E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CertViewerSheet> sheet;
    if (c.env) {
      sheet = std::make_unique<CViewEnvCertSheet>("view");
    } else {
      auto s = std::make_unique<CViewCertSheet>("view");
      s->signCertText = CertText(c.sign);
      s->gpkiSignCertPath = testing_support::MachinePath(Fixture(c.sign + ".cer"));
      sheet = std::move(s);
    }
    sheet->gpkiMode = c.gpkiMode;
    sheet->kmCertText = c.km.empty() ? "bm90IGEgY2VydGlmaWNhdGU=" : CertText(c.km);
    sheet->gpkiKmCertPath = testing_support::MachinePath(Fixture(c.km + ".cer"));
    sheet->caFolderText = trust_;
    sheet->verifyFlags = c.flags;
    ASSERT_EQ(sheet->AddPages(), 0);
    ScriptedDialogs script({Action::Press(dialog::kIdOk)});
    dialog::ScopedDialogHandler handler(std::ref(script));
    sheet->DoModal();
    ASSERT_EQ(script.seen.size(), 1u);
    const std::string status = Control(script.seen[0], CertGeneralPage::kStatus).text;
    EXPECT_EQ(Control(script.seen[0], CertGeneralPage::kIcon).text, "icon " + std::to_string(c.icon));
    if (!c.code) {
      EXPECT_EQ(status, Cp949("인증서 상태가 올바릅니다."));
      continue;
    }
    const std::string tail = Cp949(std::string(". 오류코드 [") + c.code + "]");
    ASSERT_GT(status.size(), tail.size());
    EXPECT_EQ(status.substr(status.size() - tail.size()), tail) << status;
    const std::string said = status.substr(0, status.size() - tail.size());
    if (c.gpkiMode == 0) {
      // The text is the core's own for that code.
      EXPECT_EQ(said, core_.GetErrorText(std::stoi(c.code, nullptr, 16)));
    } else {
      EXPECT_FALSE(said.empty());
    }
  }
}

// The government roots are read each time a General page opens: a root taken
// out of the folder is no longer trusted by the next sheet.
TEST_F(Viewer, GovernmentRootsAreReadAnew) {
  auto icon = [] {
    CViewEnvCertSheet sheet("view");
    sheet.gpkiMode = 1;
    sheet.kmCertText = CertText("gov_km");
    sheet.gpkiKmCertPath = testing_support::MachinePath(Fixture("gov_km.cer"));
    EXPECT_EQ(sheet.AddPages(), 0);
    ScriptedDialogs script({Action::Press(dialog::kIdOk)});
    dialog::ScopedDialogHandler handler(std::ref(script));
    sheet.DoModal();
    return script.seen.empty() ? std::string() : Control(script.seen[0], CertGeneralPage::kIcon).text;
  };
  EXPECT_EQ(icon(), "icon 201");
  ASSERT_TRUE(winpath::RemoveFile(std::string(kRootFolder) + "\\gpkiroot.der"));
  EXPECT_EQ(icon(), "icon 202");
}

// Without the crypto core in the control's folder both the records and the
// General page report it; the page keeps its initial status and empty boxes.
TEST_F(Viewer, CoreMissing) {
  winpath::Machine m = winpath::CurrentMachine();
  m.module_folder = root_ + "/no-core";
  fs::create_directories(m.module_folder);
  winpath::ScopedMachine without(m);

  CViewEnvCertSheet sheet(Cp949("인증서 보기"));
  sheet.kmCertText = CertText("km");
  sheet.verifyFlags = 3;
  ASSERT_EQ(sheet.AddPages(), 0);
  ScriptedDialogs script({Action::Press(dialog::kIdOk), Action::Press(dialog::kIdOk), Action::Page(1),
                          Action::Press(dialog::kIdOk)});
  dialog::ScopedDialogHandler handler(std::ref(script));
  EXPECT_EQ(sheet.DoModal(), dialog::kIdOk);
  ASSERT_EQ(script.seen.size(), 4u);
  for (int box : {0, 1}) {
    SCOPED_TRACE(box);
    EXPECT_EQ(script.seen[box].template_id, 0);
    const dialog::DialogRequest shown = dialog::RequestFor(script.seen[box]);
    ASSERT_FALSE(shown.lines.empty());
    EXPECT_EQ(shown.lines[0], Cp949("암호화 모듈 로딩에 실패하였습니다."));
  }
  const Snapshot& general = script.seen[2];
  EXPECT_EQ(Control(general, CertGeneralPage::kStatus).text, Cp949("인증서 상태가 올바릅니다."));
  EXPECT_EQ(Control(general, CertGeneralPage::kIcon).text, "");
  for (int box : {CertGeneralPage::kIssuedTo, CertGeneralPage::kIssuer, CertGeneralPage::kValidFrom,
                  CertGeneralPage::kValidTo})
    EXPECT_EQ(Control(general, box).text, "");
  const dialog::ControlState& list = Control(script.seen[3], CertDetailsPage::kFieldList);
  ASSERT_EQ(list.rows.size(), 19u);
  for (const auto& row : list.rows) EXPECT_EQ(row.cells[1], "");
}
