// libCertpick.so as a caller sees it: loaded with dlopen, ExecSelectCert
// opens the selection dialog, a scripted handler answers it as a person
// would, and the exports hand back the choice. The certificates come from
// the picker's fixture folders and the selection fixtures (two that run out
// in 30 and 31 days, on a removable drive).
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Dialog.h"
#include "DialogSteps.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

namespace fs = std::filesystem;
using dialog::Action;
using dialog::Snapshot;
using testing_support::Cp949;
using testing_support::ShellQuote;

constexpr int kDialog = 1001, kList = 203, kPassword = 208, kRemovable = 204, kHardDisk = 202;

std::string FixtureDir(const char* variable) {
  const char* dir = std::getenv(variable);
  if (!dir) throw std::runtime_error(std::string(variable) + " is not set");
  return dir;
}
std::string Picker(const std::string& relative) { return FixtureDir("CERTPICK_FIXTURES") + "/" + relative; }
std::string Selection(const std::string& relative) { return FixtureDir("SELECT_FIXTURES") + "/" + relative; }
std::string Password() {
  const auto b = testing_support::ReadFile(Picker("password"));
  return std::string(b.begin(), b.end());
}

// The crypto core's configuration, as the web control hands it over (an
// empty one: the core's defaults).
constexpr const char* kConfig = "C:\\VXTCore.conf";

// The exports, from the library as a caller loads it.
struct Certpick {
  void* lib = nullptr;
  int (*ExecSelectCert)(const char*, const char*, const char*, const char*, const char*, const char*) = nullptr;
  const char* (*GetSelectCertInfo)(unsigned) = nullptr;
  int (*GetCertBinData)(uint8_t**, uint32_t*, uint8_t**, uint32_t*) = nullptr;
  void (*MemoryFree)(void*) = nullptr;
  void (*CertVerifyOption)(int32_t) = nullptr;

  Certpick() {
    // The crypto core keeps OpenSSL state that it never frees; the picker
    // unloads the core when the process ends, which would leave that state
    // unreachable for the leak checker. Keep the core mapped instead.
    static void* core = dlopen((testing_support::BinDir() + "/libVXTCore.so").c_str(), RTLD_NOW | RTLD_NODELETE);
    static_cast<void>(core);
    lib = dlopen((testing_support::BinDir() + "/libCertpick.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) throw std::runtime_error(dlerror());
    Bind(ExecSelectCert, "ExecSelectCert");
    Bind(GetSelectCertInfo, "GetSelectCertInfo");
    Bind(GetCertBinData, "GetCertBinData");
    Bind(MemoryFree, "MemoryFree");
    Bind(CertVerifyOption, "CertVerifyOption");
  }
  // The library stays loaded, as it does in the browser: unloading it
  // would unload the crypto core too.
  template <class F>
  void Bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f) throw std::runtime_error(std::string("no export ") + name);
  }
  int Exec(const char* dn = "", const char* ca = "", const char* policy = "") {
    return ExecSelectCert(kConfig, dn, ca, policy, nullptr, "");
  }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    for (unsigned i = 1; i <= 5; ++i) items.push_back(GetSelectCertInfo(i));
    return items;
  }
};

// A machine of its own: drive C: holds the picker's fixture folders, E: is
// a removable drive with the selection fixtures.
struct Machine {
  winpath::Machine m;
  std::unique_ptr<winpath::ScopedMachine> scoped;
  explicit Machine(const std::string& name, bool with_core = true) {
    m.root = testing_support::ScratchDir(name);
    fs::create_directories(m.root + "/c");
    fs::copy(Picker("machine/c"), m.root + "/c", fs::copy_options::recursive);
    testing_support::WriteFile(m.root + "/c/VXTCore.conf", "");
    m.drives = {winpath::Drive{}, winpath::Drive{'E', winpath::DriveType::kRemovable, Selection("drive"), ""}};
    if (!with_core) {
      // Neither the picker's folder nor the install folder holds a core.
      m.module_folder = m.root + "/empty";
      fs::create_directories(m.module_folder);
    }
    scoped = std::make_unique<winpath::ScopedMachine>(m);
  }
};

using certpick_test::Steps;

// The text of the first line of a message box.
std::string BoxText(const Snapshot& s) {
  const auto r = dialog::RequestFor(s);
  return r.lines.empty() ? "" : r.lines[0];
}

std::string OpensslField(const std::string& der, const std::string& option) {
  const std::string line = testing_support::Shell("openssl x509 -inform DER -noout " + option + " -in " + ShellQuote(der));
  return line.substr(line.find('=') + 1);
}

const char* kHong = "\xC8\xAB\xB1\xE6\xB5\xBF()0001";   // 홍길동()0001

// What ExecSelectCert answers and keeps for each way through the dialog.
TEST(SelectCertExports, ChoosesChecksAndCancels) {
  Machine machine("select_paths");
  Certpick cp;
  const std::string pw = Password();
  const std::string wrong_pw = Cp949("인증서 비밀번호가 올바르지 않습니다.\n\n다시 입력하여 주십시오.");
  const std::string empty_pw = Cp949("인증서 비밀번호가 입력되지 않았습니다.\n\n인증서 비밀번호를 입력하십시오.");
  const std::string hong_path =
      "C:\\Users\\user\\AppData\\LocalLow\\NPKI\\yessign\\USER\\cn=hong()0001,ou=personal4IB,o=yessign,c=kr\\";
  const std::string days31_path = "E:\\NPKI\\yessign\\USER\\cn=days31()0031,ou=personal4IB,o=yessign,c=kr\\";
  struct Case {
    const char* name;
    std::vector<certpick_test::Step> steps;
    int result;
    std::string cert_path;          // item 1; empty with a cancel
    std::vector<std::string> boxes;  // message box texts, in order
  };
  const Case cases[] = {
      {"a hard-disk certificate with its password",
       {{kDialog, Action::SelectText(kList, kHong)}, {kDialog, Action::Type(kPassword, pw)},
        {kDialog, Action::Press(dialog::kIdOk)}},
       0, hong_path + "signCert.der", {}},
      {"a wrong password, then the right one",
       {{kDialog, Action::SelectText(kList, kHong)}, {kDialog, Action::Type(kPassword, "wrong")},
        {kDialog, Action::Press(dialog::kIdOk)}, {0, Action::Press(dialog::kIdOk)},
        {kDialog, Action::Type(kPassword, pw)}, {kDialog, Action::Key(dialog::vk::kReturn)}},
       0, hong_path + "signCert.der", {wrong_pw}},
      {"no password: asked for, then cancelled",
       {{kDialog, Action::Press(dialog::kIdOk)}, {0, Action::Press(dialog::kIdOk)},
        {kDialog, Action::Press(dialog::kIdCancel)}},
       -2, "", {empty_pw}},
      {"a removable-drive certificate through the drive menu",
       {{kDialog, Action::Press(kRemovable)}, {kDialog, Action::Menu(32771)},
        {kDialog, Action::SelectText(kList, "days31()0031")}, {kDialog, Action::Type(kPassword, pw)},
        {kDialog, Action::Press(dialog::kIdOk)}},
       0, days31_path + "signCert.der", {}},
      {"cancelled with Esc", {{kDialog, Action::Key(dialog::vk::kEscape)}}, -2, "", {}},
      {"nobody answers: cancelled", {}, -2, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Steps steps(c.steps);
    dialog::ScopedDialogHandler handler(std::ref(steps));
    ASSERT_EQ(cp.Exec(), c.result);
    EXPECT_EQ(steps.next, c.steps.size());
    std::vector<std::string> boxes;
    for (const Snapshot& s : steps.seen)
      if (s.template_id == 0) boxes.push_back(BoxText(s));
    EXPECT_EQ(boxes, c.boxes);
    const std::vector<std::string> items = cp.Items();
    EXPECT_EQ(items[0], c.cert_path);
    if (c.result != 0) {
      EXPECT_EQ(items, std::vector<std::string>(5));
      continue;
    }
    // The key beside the certificate, the password typed, and the issuer
    // and serial number as the core reads them (openssl is the oracle).
    EXPECT_EQ(items[1], c.cert_path.substr(0, c.cert_path.rfind('\\') + 1) + "signPri.key");
    EXPECT_EQ(items[2], pw);
    const std::string der = winpath::ToHost(c.cert_path);
    EXPECT_EQ(items[4], OpensslField(der, "-serial"));
    EXPECT_EQ(items[3], testing_support::Python(
                            "import sys; print(','.join(k.lower() + '=' + v for k, v in "
                            "(p.split('=', 1) for p in sys.argv[1].split(','))))",
                            {OpensslField(der, "-issuer -nameopt RFC2253")}));
    // A certificate with files: no bytes to hand out.
    uint8_t *cert = nullptr, *key = nullptr;
    uint32_t cert_len = 7, key_len = 7;
    EXPECT_EQ(cp.GetCertBinData(&cert, &cert_len, &key, &key_len), -1);
    EXPECT_EQ(cert, nullptr);
    EXPECT_EQ(cert_len, 7u);
  }
}

// After a wrong password the box is emptied and has the focus; the host
// never sees what was typed.
TEST(SelectCertExports, WrongPasswordEmptiesTheBox) {
  Machine machine("select_wrong");
  Certpick cp;
  Steps steps({{kDialog, Action::SelectText(kList, kHong)},
               {kDialog, Action::Type(kPassword, "s3cret-guess")},
               {kDialog, Action::Press(dialog::kIdOk)},
               {0, Action::Press(dialog::kIdOk)},
               {kDialog, Action::Cancel()}});
  dialog::ScopedDialogHandler handler(std::ref(steps));
  EXPECT_EQ(cp.Exec(), -2);
  ASSERT_EQ(steps.seen.size(), 5u);
  EXPECT_EQ(steps.seen[2].Find(kPassword)->text, std::string(12, '*'));
  EXPECT_EQ(steps.seen[3].owner_template, kDialog);
  EXPECT_EQ(steps.seen[4].Find(kPassword)->text, "");
  EXPECT_EQ(steps.seen[4].focus, kPassword);
  for (const Snapshot& s : steps.seen) EXPECT_EQ(dialog::Describe(s).find("s3cret"), std::string::npos);
}

// The items and the byte handover, number by number.
TEST(SelectCertExports, SelectionInfoItems) {
  Machine machine("select_items");
  Certpick cp;
  Steps steps({{kDialog, Action::SelectText(kList, kHong)},
               {kDialog, Action::Type(kPassword, Password())},
               {kDialog, Action::Press(dialog::kIdOk)}});
  dialog::ScopedDialogHandler handler(std::ref(steps));
  ASSERT_EQ(cp.Exec(), 0);
  const std::vector<std::string> before = cp.Items();
  EXPECT_STREQ(cp.GetSelectCertInfo(6), "");
  EXPECT_STREQ(cp.GetSelectCertInfo(0xFFFFFFFFu), "");
  EXPECT_EQ(cp.Items(), before);   // other numbers change nothing
  EXPECT_STREQ(cp.GetSelectCertInfo(0), "");
  EXPECT_EQ(cp.Items(), std::vector<std::string>(5));
  // Null outputs are refused, not written through.
  EXPECT_EQ(cp.GetCertBinData(nullptr, nullptr, nullptr, nullptr), -1);
  cp.MemoryFree(nullptr);
}

// Without a core no dialog shows and the items stay empty; the next call
// tries to load the core again. (Each test runs in a process of its own, so
// no core was loaded before.)
TEST(SelectCertExports, WithoutACoreAnswersMinusOne) {
  Certpick cp;
  int asked = 0;
  dialog::ScopedDialogHandler handler([&](const Snapshot& s) {
    ++asked;
    return Action::None();
  });
  {
    Machine machine("select_no_core", /*with_core=*/false);
    EXPECT_EQ(cp.Exec(), -1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(cp.Items(), std::vector<std::string>(5));
  }
  Machine machine("select_core_again");
  EXPECT_EQ(cp.Exec(), -2);   // shown, and cancelled since nobody answers
  EXPECT_EQ(asked, 1);
}

// The dates of a fixture certificate's end, as the list shows them (the
// tests run in UTC, the list in the Korean date form), from openssl's text
// through Python's datetime.
std::string EndDate(const std::string& der) {
  return testing_support::Python(
      "import sys, datetime; print(datetime.datetime.strptime(sys.argv[1], '%b %d %H:%M:%S %Y GMT')"
      ".strftime('%Y-%m-%d'))",
      {OpensslField(der, "-enddate")});
}

int DaysLeft(const std::string& der) {
  return std::stoi(testing_support::Python(
      "import sys, datetime; end = datetime.datetime.strptime(sys.argv[1], '%b %d %H:%M:%S %Y GMT');"
      "print(int((end - datetime.datetime.utcnow()).total_seconds() // 86400))",
      {OpensslField(der, "-enddate")}));
}

// The list of the removable drive: the certificate with 30 days left is
// marked and raises the balloon when selected, the one with 31 is not; the
// newest expiry comes first and is selected.
TEST(SelectCertExports, ExpiringCertificatesAndTheBalloon) {
  Machine machine("select_expiry");
  Certpick cp;
  const std::string d30 = Selection("plain/days30.der"), d31 = Selection("plain/days31.der");
  ASSERT_EQ(DaysLeft(d30), 30);
  ASSERT_EQ(DaysLeft(d31), 31);
  Steps steps({{kDialog, Action::Press(kRemovable)},
               {kDialog, Action::MenuText(Cp949("이동식 디스크 (E:)"))},
               {kDialog, Action::Select(kList, 1)},
               {kDialog, Action::Key(dialog::vk::kShift)},
               {kDialog, Action::Key(dialog::vk::kEscape)},
               {kDialog, Action::Select(kList, 0)},
               {kDialog, Action::Cancel()}});
  dialog::ScopedDialogHandler handler(std::ref(steps));
  EXPECT_EQ(cp.Exec(), -2);
  ASSERT_EQ(steps.seen.size(), 7u);
  const Snapshot& menu = steps.seen[1];
  ASSERT_TRUE(menu.menu_open);
  ASSERT_EQ(menu.menu.size(), 1u);   // C: is the Windows drive
  EXPECT_TRUE(menu.menu[0].checked);
  const Snapshot& listed = steps.seen[2];
  const dialog::ControlState* list = listed.Find(kList);
  ASSERT_EQ(list->rows.size(), 2u);
  EXPECT_EQ(list->rows[0].cells[0], "days31()0031");
  EXPECT_EQ(list->rows[0].cells[3], EndDate(d31));
  EXPECT_EQ(list->rows[0].image, 0);
  EXPECT_EQ(list->rows[1].cells[0], "days30()0030");
  EXPECT_EQ(list->rows[1].cells[3], EndDate(d30));
  EXPECT_EQ(list->rows[1].image, 2);
  EXPECT_EQ(list->selected, 0);
  EXPECT_EQ(list->sort_column, 3);
  EXPECT_FALSE(list->sort_ascending);
  EXPECT_TRUE(listed.events.empty());   // days31 was selected: no balloon
  // Selecting days30: the balloon at the centre of its expiry cell.
  const Snapshot& balloon = steps.seen[3];
  ASSERT_EQ(balloon.events.size(), 1u);
  const dialog::Event& e = balloon.events[0];
  EXPECT_EQ(e.kind, dialog::Event::Kind::kBalloonShown);
  EXPECT_EQ(e.title, Cp949("선택하신 인증서는 " + EndDate(d30) + "에 만료 예정입니다."));
  // The list at (7,126) dialog units is at (10,204) pixels; the expiry
  // column follows 130 + 100 + 80 pixels and is 77 wide; row 1 lies below
  // the 20-pixel heading and a 17-pixel row.
  EXPECT_EQ(e.x, 10 + 310 + 77 / 2);
  EXPECT_EQ(e.y, 204 + 20 + 17 + 17 / 2);
  EXPECT_TRUE(steps.seen[4].events.empty());   // Shift leaves it open
  ASSERT_EQ(steps.seen[5].events.size(), 1u);  // Esc closes it, not the dialog
  EXPECT_EQ(steps.seen[5].events[0].kind, dialog::Event::Kind::kBalloonClosed);
}

// The hard disk's list comes sorted by expiry, newest first, as Python
// orders the dates; a heading click sorts by that column, ascending first.
TEST(SelectCertExports, ListSortsByExpiryThenByHeading) {
  Machine machine("select_sort");
  Certpick cp;
  Steps steps({{kDialog, Action::Header(kList, 3)}, {kDialog, Action::Header(kList, 0)}, {kDialog, Action::Cancel()}});
  dialog::ScopedDialogHandler handler(std::ref(steps));
  EXPECT_EQ(cp.Exec(), -2);
  ASSERT_EQ(steps.seen.size(), 3u);
  auto column = [](const Snapshot& s, int c) {
    std::vector<std::string> v;
    for (const auto& r : s.Find(kList)->rows) v.push_back(r.cells[static_cast<size_t>(c)]);
    return v;
  };
  const std::vector<std::string> first = column(steps.seen[0], 3);
  ASSERT_GT(first.size(), 3u);
  std::string joined;
  for (const auto& d : first) joined += d + "\n";
  const std::string python_order = testing_support::Python(
      "import sys, datetime; d = sys.stdin.read().split() if False else sys.argv[1].split();"
      "print('\\n'.join(sorted(d, key=lambda t: datetime.date.fromisoformat(t), reverse=True)))",
      {joined});
  std::string ours;
  for (const auto& d : first) ours += (ours.empty() ? "" : "\n") + d;
  EXPECT_EQ(ours, python_order);
  EXPECT_EQ(steps.seen[0].Find(kList)->selected, 0);
  // Column 3 clicked while sorted by it: ascending now.
  std::vector<std::string> reversed(first.rbegin(), first.rend());
  EXPECT_EQ(column(steps.seen[1], 3), reversed);
  EXPECT_EQ(steps.seen[2].Find(kList)->sort_column, 0);
  EXPECT_TRUE(steps.seen[2].Find(kList)->sort_ascending);
}

// With a verify option, selecting an invalid certificate disables the
// password box; without one it stays enabled.
TEST(SelectCertExports, VerifyOptionDisablesThePasswordOfInvalidRows) {
  for (const int option : {0, 2}) {
    SCOPED_TRACE(option);
    Machine machine("select_verify");
    Certpick cp;
    cp.CertVerifyOption(option);
    Steps steps({{kDialog, Action::SelectText(kList, "Acme Corp()0002")}, {kDialog, Action::Cancel()}});
    dialog::ScopedDialogHandler handler(std::ref(steps));
    EXPECT_EQ(cp.Exec(), -2);
    ASSERT_EQ(steps.seen.size(), 2u);
    const dialog::ControlState* list = steps.seen[1].Find(kList);
    ASSERT_GE(list->selected, 0);
    EXPECT_EQ(list->rows[static_cast<size_t>(list->selected)].image, 1);   // expired
    EXPECT_EQ(steps.seen[1].Find(kPassword)->enabled, option == 0);
    cp.CertVerifyOption(0);
  }
}

// The CA and policy filters reach the stores cleaned: only the families and
// policies they name are listed.
TEST(SelectCertExports, FiltersChooseWhatIsListed) {
  struct Case {
    const char* ca;
    const char* policy;
    std::vector<std::string> names;   // sorted
  };
  const Case cases[] = {
      {"KICA", "", {"Lee KICA"}},
      {"CROSSCERT$KICA", "YESSIGN|1.2.410.200004.5.2.1.2", {"Lee KICA"}},
      {"", "KICA$1.2.410.200004.5.4.1.1$$", {"Park Cross"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ca) + " / " + c.policy);
    Machine machine("select_filters");
    Certpick cp;
    Steps steps({{kDialog, Action::Cancel()}});
    dialog::ScopedDialogHandler handler(std::ref(steps));
    EXPECT_EQ(cp.ExecSelectCert(kConfig, "", c.ca, c.policy, nullptr, ""), -2);
    std::vector<std::string> names;
    for (const auto& r : steps.seen[0].Find(kList)->rows) names.push_back(r.cells[0]);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names);
  }
}

// OK without a selected row (nothing passes the DN filter) asks for one.
TEST(SelectCertExports, OkWithoutARowAsksForOne) {
  Machine machine("select_none");
  Certpick cp;
  Steps steps({{kDialog, Action::Press(dialog::kIdOk)}, {0, Action::Press(dialog::kIdOk)}, {kDialog, Action::Cancel()}});
  dialog::ScopedDialogHandler handler(std::ref(steps));
  EXPECT_EQ(cp.Exec("cn=nobody at all"), -2);
  ASSERT_EQ(steps.seen.size(), 3u);
  EXPECT_TRUE(steps.seen[0].Find(kList)->rows.empty());
  EXPECT_EQ(steps.seen[1].caption, Cp949("경고"));
  EXPECT_EQ(BoxText(steps.seen[1]), Cp949("인증서가 선택되지 않았습니다.\n\n인증서를 선택하십시오."));
  static_cast<void>(kHardDisk);
}

}  // namespace
