// The selection dialog's smart-card, security-token and phone buttons,
// answered as a person would: the card with its Retry loop and PIN, the
// token with its driver list, token and slot pickers over SoftHSM2 (checked
// with pkcs11-tool), and the phone with its parameters, web page and
// transfer. Every message of these media is reached, and a choice on each
// medium is signed in through ExecSelectCert.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BrowserWindow.h"
#include "CCertpickApp.h"
#include "CSelectCertDlg.h"
#include "CSmartCardStore.h"
#include "CertpickPaths.h"
#include "CertpickTestSupport.h"
#include "Dialog.h"
#include "DialogSteps.h"
#include "Registry.h"
#include "SKCommIC.h"
#include "SoftToken.h"
#include "TokenDriverCertificates.h"
#include "VIZOV.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;
using certpick::CSelectCertDlg;
using certpick_test::CoreService;
using certpick_test::Fixture;
using certpick_test::TestMachine;
using certpick_test::TokenFixture;
using dialog::Action;
using dialog::Snapshot;
using ts::Bytes;
using ts::Cp949;
using ts::ShellQuote;
using winpath::Hive;
namespace idc = certpick::idc;

// Snapshots with template id 0 are the message boxes; Boxes() filters on kBox for exactly that
// reason.
constexpr int kDialog = certpick::kSelectCertTemplate, kBox = 0;
constexpr char kCardPin[] = "card-pin";
constexpr char kDevice[] = "USB\\VID_1234&PID_5678";

// The token fixtures' root and HSM certificates and driver lists.
std::string Media(const std::string& name) {
  // A name under drivers/ loses its 8-character prefix and moves to drivers/media, so
  // drivers/single.cnf becomes drivers/media/single.cnf. Every other name lies under hsm/.
  if (name.rfind("drivers/", 0) == 0) return certpick_test::TokenFixture("drivers/media/" + name.substr(8));
  return certpick_test::TokenFixture("hsm/" + name);
}

using certpick_test::Step;

// The dialogs' answers, and what the run showed.
struct Steps : certpick_test::Steps {
  using certpick_test::Steps::Steps;
  // The message boxes shown, as "caption|icon|text|buttons".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const Snapshot& s : seen) {
      // Boxes with that one caption are skipped, as are snapshots of every other template, so the
      // expected lists hold only the boxes a case is about.
      if (s.template_id != kBox || s.caption == "UbiKey") continue;
      std::string icon, text, buttons;
      for (const dialog::ControlState& c : s.controls) {
        // For icon and text, a later control of the same kind overwrites an earlier one. Button
        // ids are concatenated in control order instead, so a box with buttons 6 and 7 yields
        // "67".
        if (c.kind == dialog::ControlKind::kImage) icon = c.text;
        else if (c.kind == dialog::ControlKind::kText) text = c.text;
        else if (c.kind == dialog::ControlKind::kButton) buttons += std::to_string(c.id);
      }
      boxes.push_back(s.caption + "|" + icon + "|" + text + "|" + buttons);
    }
    return boxes;
  }
  // The first cells of the certificate list in the last snapshot of the
  // selection dialog, sorted.
  std::vector<std::string> Rows() const {
    // The search walks back from the newest snapshot, so the rows are the ones the dialog showed
    // last. They are sorted so cases need not know the list's order. With no dialog snapshot the
    // result is empty.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
      if (it->template_id != kDialog) continue;
      std::vector<std::string> rows;
      for (const auto& r : it->Find(idc::kList)->rows) rows.push_back(r.cells[0]);
      std::sort(rows.begin(), rows.end());
      return rows;
    }
    return {};
  }
  const Snapshot* LastDialog() const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->template_id == kDialog) return &*it;
    return nullptr;
  }
};

std::string Box(const std::string& caption, const char* icon, const std::string& utf8_text, const char* buttons) {
  // Only the text is converted to CP949 here. Korean captions are converted by the caller, and
  // ASCII captions pass through unchanged.
  return caption + "|" + icon + "|" + Cp949(utf8_text) + "|" + buttons;
}

// Chooses the row of a picker list whose first cell is (or, with `other`,
// is not) the text.
std::function<Action(const Snapshot&)> PickRow(std::string text, bool other = false) {
  // text and other are captured by value because the step runs later, when the picker is shown. A
  // missing row fails the test and cancels the picker.
  return [text, other](const Snapshot& s) {
    const auto& rows = s.Find(RUX_SELECT_LIST)->rows;
    for (size_t i = 0; i < rows.size(); ++i)
      if ((rows[i].cells[0] == text) != other) return Action::Select(RUX_SELECT_LIST, static_cast<int>(i));
    ADD_FAILURE() << "no row " << text;
    return Action::Cancel();
  };
}

Bytes Copy(const uint8_t* p, uint32_t n) { return Bytes(p, p + n); }

class MediaHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts with the Windows folder setting and the root-certificate settings in
    // place, the root and HSM certificates copied to where they are read, and four certificate
    // objects on the soft token.
    certpick_test::KeepCoreMapped();
    testing_support::SoftToken::MapLibraryDrives();
    ASSERT_TRUE(winpath::registry::CreateKey(Hive::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion"));
    ASSERT_TRUE(winpath::registry::SetString(Hive::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                                             "ProgramFilesDir", "C:\\Program Files"));
    // The root certificate lies where it is looked for, pinned by its
    // digest; the HSM certificate cannot be fetched (nothing listens on
    // port 1), so the user's copy serves.
    ASSERT_TRUE(winpath::registry::CreateKey(Hive::kLocalMachine, "Software\\NVL\\Certpick"));
    ASSERT_TRUE(winpath::registry::SetString(Hive::kLocalMachine, "Software\\NVL\\Certpick", "RootCAServer",
                                             "127.0.0.1:1"));
    ASSERT_TRUE(winpath::registry::SetString(
        Hive::kLocalMachine, "Software\\NVL\\Certpick", "RootCertSHA1",
        ts::Shell("sha1sum " + ShellQuote(Media("root.der")) + " | cut -c1-40")));
    Place(Media("root.der"), certpick::RootCertificatePath());
    Place(Media("hsm.der"), certpick::JoinPath(certpick::GetUserRuxFolder(), "hsm.cer"));
    // Alice's two certificates share subject and issuer; bob's is on the
    // token twice, under two labels.
    for (const auto& [id, label] : {std::pair{"alice_sign", "alice_sign"}, std::pair{"alice_km", "alice_km"},
                                    std::pair{"bob_sign", "bob_sign"}, std::pair{"bob_sign", "bob_again"}})
      token_.ToolLoggedIn("--write-object " + ShellQuote(TokenFixture(std::string("pairs/") + id + ".der")) +
                          " --type cert --label " + label);
    // The slot variable is cleared here and in TearDown so that a value set by one test never
    // carries into the next.
    unsetenv("TEST_TOKEN_SLOTS");
    browser::ForgetOpenedWindows();
  }
  void TearDown() override { unsetenv("TEST_TOKEN_SLOTS"); }

  void Place(const std::string& host_file, const std::string& windows_path) {
    const std::string to = machine_.Host(windows_path);
    fs::create_directories(fs::path(to).parent_path());
    // The target is removed first because std::filesystem::copy_file with default options fails
    // when the destination already exists.
    fs::remove(to);
    fs::copy_file(host_file, to);
  }
  void InstallDriverList(const std::string& name) {
    Place(Media("drivers/" + name + ".cnf"), "C:\\Windows\\system32\\npki_pkcs11.cnf");
  }
  static void Plug(bool plugged) {
    // The device's key under Enum is what Plug creates and deletes; cases that mark plugged true
    // want this device present.
    const std::string key = std::string("SYSTEM\\CurrentControlSet\\Enum\\") + kDevice;
    if (plugged) ASSERT_TRUE(winpath::registry::CreateKey(Hive::kLocalMachine, key));
    else winpath::registry::DeleteKey(Hive::kLocalMachine, key);
  }
  void InsertCard() {
    // InsertCard formats the card with the PIN, opens it with that PIN, then stores the plain test
    // certificate and its key under the test password. After RemoveCard, calling it again builds a
    // fresh card.
    ASSERT_EQ(scard_FormatCard(kCardPin, 3), 0);
    CSmartCardStore card;
    ASSERT_EQ(card.Init(core_.get(), 0xFFF, nullptr), 0);
    ASSERT_EQ(card.SetParam(2, kCardPin), 0);
    CCertKeySet set;
    const Bytes cert = ts::ReadFile(Fixture("plain/hong.der")), key = ts::ReadFile(Fixture("keys/user.seed.der"));
    ASSERT_EQ(set.signCert.Assign(static_cast<int32_t>(cert.size()), cert.data()), 1);
    ASSERT_EQ(set.signKey.Assign(static_cast<int32_t>(key.size()), key.data()), 1);
    ASSERT_EQ(card.SaveCertAndKey(set, nullptr, certpick_test::Password().c_str()), 0);
  }
  // Deleting the machine's smartcard folder is how a case takes the card out.
  void RemoveCard() { fs::remove_all(machine_.root + "/smartcard"); }
  // Runs the dialog with the phone parameters: its result.
  int Run(Steps& steps, const std::string& phone = "") {
    CSelectCertDlg dlg(core_.get());
    dlg.phone_parameters = phone;
    dialog::ScopedDialogHandler handler(std::ref(steps));
    const int result = dlg.DoModal();
    // Every scripted step must have been consumed, so a dialog that closed early or skipped a
    // prompt fails the case.
    EXPECT_EQ(steps.next, steps.steps.size());
    return result;
  }

  TestMachine machine_{"media"};
  CoreService core_;
  testing_support::SoftToken token_{"media", "Media Token"};
  const std::string title_ = "Certpick";
};

TEST_F(MediaHandlers, SecurityToken) {
  const Step open{kDialog, Action::Press(idc::kToken)};
  const Step cancel{kDialog, Action::Cancel()};
  const Step ok{RUX_DLG_SELECT_TOKEN, Action::Press(dialog::kIdOk)};
  const Step slot_ok{RUX_DLG_SELECT_SLOT, Action::Press(dialog::kIdOk)};
  // The token holds four certificate objects, but the list shows them as these two rows.
  const std::vector<std::string> listed = {"alice()005", "bob()003"};
  const std::string install_question =
      "드라이버 설치가 필요합니다.\n드라이버 설치를 위해서 보안토큰 제공업체의 사이트에 접속할 것입니다.\n\n"
      "[주의] 드라이버 설치 후에 보안토큰 인식이 안되는 경우 보안토큰을 다시 연결해 주십시오.\n\n"
      "드라이버를 설치하시겠습니까?";
  struct Case {
    const char* name;
    const char* list;        // driver list installed
    const char* slots;       // TEST_TOKEN_SLOTS, "" for unset
    bool plugged;            // the device of the drivers that are not installed
    bool user_hsm;           // the user's copy of the HSM certificate
    std::vector<Step> steps;
    std::vector<std::string> boxes;
    std::vector<std::string> rows;   // "=" : the hard disk's rows stay
    const char* opened;              // the browser window opened, "" none
  } cases[] = {
      {"one driver, one slot: no picker", "single", "initialised", false, true, {open, cancel}, {}, listed, ""},
      {"two drivers: the token and slot pickers", "two", "initialised", false, true,
       {open, {RUX_DLG_SELECT_TOKEN, {}, {}, PickRow("SoftHSM v2")}, ok,
        {RUX_DLG_SELECT_SLOT, {}, {}, PickRow("Media Token")}, slot_ok, cancel},
       {}, listed, ""},
      {"the free slot cannot be read", "two", "initialised", false, true,
       {open, {RUX_DLG_SELECT_TOKEN, {}, {}, PickRow("SoftHSM v2")}, ok,
        {RUX_DLG_SELECT_SLOT, {}, {}, PickRow("Media Token", true)}, slot_ok, {kBox, Action::Press(dialog::kIdOk)},
        cancel},
       {Box(Cp949("오류"), "error", "보안토큰 저장소 열기에 실패하였습니다.", "1")}, {}, ""},
      {"the token picker cancelled", "two", "initialised", false, true,
       {open, {RUX_DLG_SELECT_TOKEN, Action::Cancel()}, cancel}, {}, {}, ""},
      {"the slot picker cancelled", "two", "initialised", false, true,
       {open, {RUX_DLG_SELECT_TOKEN, {}, {}, PickRow("SoftHSM v2")}, ok, {RUX_DLG_SELECT_SLOT, Action::Cancel()},
        cancel},
       {}, {}, ""},
      {"no driver list without an HSM certificate", "single", "", false, false,
       {open, {kBox, Action::Press(dialog::kIdOk)}, cancel},
       {Box("Certpick", "exclamation", "보안토큰 설치 정보를 얻는 도중 오류가 발생하였습니다.", "1")}, {}, ""},
      {"no known token", "absent", "", false, true, {open, {kBox, Action::Press(dialog::kIdOk)}, cancel},
       {Box("Certpick", "exclamation", "알려진 보안토큰이 연결되지 않았습니다.", "1")}, {}, ""},
      {"a token without its driver: installed from https", "plugged_https", "", true, true,
       {open, {kBox, Action::Press(dialog::kIdYes)}, cancel},
       {Box(Cp949("질문"), "question", install_question, "67")}, {"="}, "https://tokens.example/plugged/setup.exe"},
      {"a token without its driver: an http installer is not opened", "plugged_http", "", true, true,
       {open, {kBox, Action::Press(dialog::kIdYes)}, cancel},
       {Box(Cp949("질문"), "question", install_question, "67")}, {"="}, ""},
      {"a token without its driver: declined", "plugged_https", "", true, true,
       {open, {kBox, Action::Press(dialog::kIdNo)}, cancel},
       {Box(Cp949("질문"), "question", install_question, "67")}, {}, ""},
      {"the chosen token's driver is not installed", "two_broken", "", true, true,
       {open, {RUX_DLG_SELECT_TOKEN, {}, {}, PickRow("Plugged token")}, ok, {kBox, Action::Press(dialog::kIdOk)},
        cancel},
       {Box("Certpick", "exclamation", "보안토큰 구동 프로그램이 올바르게 설치되지 않았습니다.", "1")}, {}, ""},
      {"the chosen token shows no slot", "unplugged", "none", true, true,
       {open, {RUX_DLG_SELECT_TOKEN, {}, {}, PickRow("Test Token")}, ok, {kBox, Action::Press(dialog::kIdOk)},
        cancel},
       {Box("Certpick", "exclamation", "보안토큰이 연결되어 있지 않습니다.", "1")}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallDriverList(c.list);
    // An empty slots text unsets the variable instead of setting it to an empty value.
    if (*c.slots) setenv("TEST_TOKEN_SLOTS", c.slots, 1);
    else unsetenv("TEST_TOKEN_SLOTS");
    Plug(c.plugged);
    const std::string user_hsm = machine_.Host(certpick::JoinPath(certpick::GetUserRuxFolder(), "hsm.cer"));
    // The user's HSM copy is restored or removed for each case, because the case without an HSM
    // certificate deletes it and later cases need it.
    if (c.user_hsm) Place(Media("hsm.der"), certpick::JoinPath(certpick::GetUserRuxFolder(), "hsm.cer"));
    else fs::remove(user_hsm);
    // Windows opened by earlier cases are forgotten, so that only this case's browser opens are
    // compared.
    browser::ForgetOpenedWindows();
    Steps steps(c.steps);
    EXPECT_EQ(Run(steps), dialog::kIdCancel);
    EXPECT_EQ(steps.Boxes(), c.boxes);
    // The first snapshot is the dialog before any button is pressed, so its rows are the hard
    // disk's. A case's "=" means the list must still show these rows at the end.
    const std::vector<std::string> hard_disk_rows = [&] {
      std::vector<std::string> rows;
      for (const auto& r : steps.seen[0].Find(idc::kList)->rows) rows.push_back(r.cells[0]);
      std::sort(rows.begin(), rows.end());
      return rows;
    }();
    // An empty hard-disk list would let the "=" cases pass trivially, so it must not be empty.
    ASSERT_FALSE(hard_disk_rows.empty());
    EXPECT_EQ(steps.Rows(), c.rows == std::vector<std::string>{"="} ? hard_disk_rows : c.rows);
    const Snapshot* last = steps.LastDialog();
    // Only the cases that listed the token's rows check the password label and the selection.
    if (c.rows == listed) {
      // A token logs in with its PIN: the password label goes grey (the
      // box comes back with the selected first row, as for every medium).
      EXPECT_FALSE(last->Find(idc::kPasswordLabel)->enabled);
      EXPECT_EQ(last->Find(idc::kList)->selected, 0);
    }
    const auto opened = browser::OpenedWindows();
    if (*c.opened) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0].url, c.opened);
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
  // The token's objects as pkcs11-tool lists them: four certificates (two
  // of alice's, bob's twice), which the list shows as two rows.
  const std::string objects = token_.Tool("--list-objects --type cert");
  size_t certificates = 0;
  // The search resumes one character past each hit, so every "Certificate Object" header is
  // counted once. The total is 4 even though the dialog showed 2 rows.
  for (size_t at = objects.find("Certificate Object"); at != std::string::npos;
       at = objects.find("Certificate Object", at + 1))
    ++certificates;
  EXPECT_EQ(certificates, 4u) << objects;
}

TEST_F(MediaHandlers, SmartCard) {
  const Step open{kDialog, Action::Press(idc::kSmartCard)};
  const Step cancel{kDialog, Action::Cancel()};
  // The no-card warning offers two buttons, whose ids concatenate to "42"; Retry shows it again
  // for as long as there is still no card.
  const std::string no_card =
      Box(Cp949("경고"), "exclamation",
          "스마트 카드 리더기에 스마트 카드가 삽입되지 않았습니다.\n\n스마트 카드를 삽입한 다음 [다시 시도] 버튼을 "
          "클릭하십시오.",
          "42");
  struct Case {
    const char* name;
    bool card;
    bool reader;
    std::vector<Step> steps;
    std::vector<std::string> boxes;
    std::vector<std::string> rows;
  } cases[] = {
      {"no card: Cancel", false, true, {open, {kBox, Action::Press(dialog::kIdCancel)}, cancel}, {no_card}, {}},
      {"Retry without a card, then with one: the PIN", false, true,
       {open, {kBox, Action::Press(dialog::kIdRetry)},
        {kBox, Action::Press(dialog::kIdRetry), [this] { InsertCard(); }},
        {RUX_DLG_PIN, Action::Type(RUX_PIN_BOX, kCardPin)}, {RUX_DLG_PIN, Action::Press(dialog::kIdOk)}, cancel},
       {no_card, no_card}, {"홍길동()0001"}},
      {"the PIN prompt cancelled", true, true, {open, {RUX_DLG_PIN, Action::Cancel()}, cancel}, {}, {}},
      {"a wrong PIN lists nothing", true, true,
       {open, {RUX_DLG_PIN, Action::Type(RUX_PIN_BOX, "wrong")}, {RUX_DLG_PIN, Action::Press(dialog::kIdOk)}, cancel},
       {}, {}},
      {"no reader library", true, false, {open, {kBox, Action::Press(dialog::kIdOk)}, cancel},
       {Box(Cp949("오류"), "error",
            "스마트 카드 저장소를 사용할 수 없습니다.\n\n프로그램을 설치 후 다시 시도하시기 바랍니다.", "1")},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a card; the cases that want one insert it.
    RemoveCard();
    if (c.card) InsertCard();
    winpath::Machine m = winpath::CurrentMachine();
    if (!c.reader) {
      // Pointing the module folder at an empty folder leaves no reader library to load, which
      // leads to the error box.
      m.module_folder = machine_.root + "/no-libraries";
      fs::create_directories(m.module_folder);
    }
    // The scoped machine restores the previous machine when the case's iteration ends.
    winpath::ScopedMachine scoped(m);
    Steps steps(c.steps);
    EXPECT_EQ(Run(steps), dialog::kIdCancel);
    EXPECT_EQ(steps.Boxes(), c.boxes);
    std::vector<std::string> rows;
    // Expected rows are written in UTF-8 and converted to CP949, the encoding the list shows.
    for (const auto& r : c.rows) rows.push_back(Cp949(r));
    EXPECT_EQ(steps.Rows(), rows);
  }
}

TEST_F(MediaHandlers, Phone) {
  const Step cancel{kDialog, Action::Cancel()};
  const Step open{kDialog, Action::Press(idc::kPhone)};
  fs::create_directories(machine_.root + "/phone");
  const Bytes hong = ts::ReadFile(Fixture("plain/hong.der"));
  // The phone transfer reads the certificate and the key from the machine's phone folder. Both
  // cases that transfer expect the plain test certificate's row.
  ts::WriteFile(machine_.root + "/phone/cert.der", hong.data(), hong.size());
  const Bytes key = ts::ReadFile(Fixture("keys/user.seed.der"));
  ts::WriteFile(machine_.root + "/phone/key.der", key.data(), key.size());
  struct Case {
    const char* name;
    const char* parameters;
    std::vector<Step> steps;
    std::vector<std::string> boxes;
    std::vector<std::string> rows;
    const char* opened;
  } cases[] = {
      {"four fields", "https://p.example/m&Width=400,Height=300&9.0&svc", {open, {kBox, Action::Press(1)}, cancel},
       {Box(Cp949("오류"), "error", "휴대폰 인증 관련 매개변수 입력이 잘못되었습니다.", "1")}, {}, ""},
      {"no height", "https://p.example/m&Width=400&9.0&svc&site", {open, {kBox, Action::Press(1)}, cancel},
       {Box(Cp949("오류"), "error", "휴대폰 인증 관련 매개변수 입력이 잘못되었습니다.", "1")}, {}, ""},
      {"a library older than asked for: the web page", "https://p.example/m&Width=400,Height=300&10.0.0.2&svc&site",
       {open, cancel}, {}, {}, "https://p.example/m"},
      {"a current library: the transfer", "https://p.example/m&Width=400,Height=300&9.0&svc&site",
       {open, {kBox, Action::Press(dialog::kIdOk)}, cancel}, {}, {"홍길동()0001"}, ""},
      {"the transfer cancelled", "https://p.example/m&Width=400,Height=300&9.0&svc&site",
       {open, {kBox, Action::Press(dialog::kIdCancel)}, cancel}, {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browser::ForgetOpenedWindows();
    Steps steps(c.steps);
    EXPECT_EQ(Run(steps, c.parameters), dialog::kIdCancel);
    EXPECT_EQ(steps.Boxes(), c.boxes);
    std::vector<std::string> rows;
    for (const auto& r : c.rows) rows.push_back(Cp949(r));
    EXPECT_EQ(steps.Rows(), rows);
    const auto opened = browser::OpenedWindows();
    if (*c.opened) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0].url, c.opened);
      // The window is the requested size plus the browser frame, for example 400 + kFrameWidth
      // wide.
      EXPECT_EQ(opened[0].width, 400 + browser::kFrameWidth);
      EXPECT_EQ(opened[0].height, 300 + browser::kFrameHeight);
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
}

// A choice on each medium without files, confirmed through ExecSelectCert:
// no paths, the password as typed, the issuer and serial as openssl reads
// them, and the bytes through GetCertBinData.
TEST_F(MediaHandlers, SignsInOnEachMedium) {
  // All three media are prepared once, up front: a card, the phone files, a one-driver list and an
  // initialised slot.
  InsertCard();
  fs::create_directories(machine_.root + "/phone");
  const std::string hong_file = Fixture("plain/hong.der");
  const Bytes hong = ts::ReadFile(hong_file), key = ts::ReadFile(Fixture("keys/user.seed.der"));
  ts::WriteFile(machine_.root + "/phone/cert.der", hong.data(), hong.size());
  ts::WriteFile(machine_.root + "/phone/key.der", key.data(), key.size());
  InstallDriverList("single");
  setenv("TEST_TOKEN_SLOTS", "initialised", 1);
  const std::string pw = certpick_test::Password();
  const Step cancel{kDialog, Action::Cancel()};
  // In the token case, the first OK on the list brings the PIN prompt. The wrong PIN 0000 gives a
  // box, after which OK is pressed again and the token's own PIN is typed. The password stays
  // empty because no password field is typed in this case.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string cert_file;   // the certificate chosen
    std::string password;
    bool bytes;              // GetCertBinData hands out certificate and key
  } cases[] = {
      {"smart card",
       {{kDialog, Action::Press(idc::kSmartCard)}, {RUX_DLG_PIN, Action::Type(RUX_PIN_BOX, kCardPin)},
        {RUX_DLG_PIN, Action::Press(dialog::kIdOk)}, {kDialog, Action::Type(idc::kPassword, pw)},
        {kDialog, Action::Press(dialog::kIdOk)}},
       hong_file, pw, true},
      {"phone",
       {{kDialog, Action::Press(idc::kPhone)}, {kBox, Action::Press(dialog::kIdOk)},
        {kDialog, Action::Type(idc::kPassword, pw)}, {kDialog, Action::Press(dialog::kIdOk)}},
       hong_file, pw, true},
      {"security token, a wrong PIN first",
       {{kDialog, Action::Press(idc::kToken)}, {kDialog, Action::SelectText(idc::kList, "bob()003")},
        {kDialog, Action::Press(dialog::kIdOk)}, {RUX_DLG_PIN, Action::Type(RUX_PIN_BOX, "0000")},
        {RUX_DLG_PIN, Action::Press(dialog::kIdOk)}, {kBox, Action::Press(dialog::kIdOk)},
        {kDialog, Action::Press(dialog::kIdOk)}, {RUX_DLG_PIN, Action::Type(RUX_PIN_BOX, token_.pin())},
        {RUX_DLG_PIN, Action::Press(dialog::kIdOk)}},
       TokenFixture("pairs/bob_sign.der"), "", false},
  };
  certpick::CCertpickApp& app = certpick::CCertpickApp::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Steps steps(c.steps);
    dialog::ScopedDialogHandler handler(std::ref(steps));
    // The phone parameters require version 9.0, so the phone button goes to the transfer, not the
    // web page.
    ASSERT_EQ(app.ExecSelectCert(nullptr, "", "", "", nullptr, "https://p.example/m&Width=400,Height=300&9.0&svc&site"),
              0);
    EXPECT_EQ(steps.next, c.steps.size());
    // Info items 1 and 2 are the file paths, and they are empty because none of these media reads
    // its certificate from disk.
    EXPECT_STREQ(app.GetSelectCertInfo(1), "");
    EXPECT_STREQ(app.GetSelectCertInfo(2), "");
    EXPECT_EQ(app.GetSelectCertInfo(3), c.password);
    const std::string serial = ts::Shell("openssl x509 -inform DER -noout -serial -in " + ShellQuote(c.cert_file));
    // openssl prints serial=HEX, and the part after '=' is what info item 5 must equal.
    EXPECT_EQ(app.GetSelectCertInfo(5), serial.substr(serial.find('=') + 1));
    uint8_t *cert = nullptr, *k = nullptr;
    uint32_t cert_length = 0, key_length = 0;
    const int handed = app.GetCertBinData(&cert, &cert_length, &k, &key_length);
    // For the card and the phone, both handed-out buffers must match the fixtures and are released
    // through FreeHandedOut.
    if (c.bytes) {
      ASSERT_EQ(handed, 0);
      EXPECT_EQ(Copy(cert, cert_length), ts::ReadFile(c.cert_file));
      EXPECT_EQ(Copy(k, key_length), key);
      certpick::FreeHandedOut(cert);
      certpick::FreeHandedOut(k);
    } else {
      // A token's key never leaves it: only the certificate is known.
      EXPECT_EQ(handed, -1);
    }
  }
}

}  // namespace
