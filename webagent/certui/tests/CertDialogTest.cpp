// The recipient and own-certificate dialogs and the disk choice, driven
// through the dialog layer as a person would: over a machine of their own
// with a hard disk, a fixed drive D and a removable drive E holding the
// certificates the fixture script made with openssl.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AsciiText.h"
#include "CDevelopCertDlg.h"
#include "CEnvelopCertDlg.h"
#include "CSelectDiskDlg.h"
#include "Cp949.h"
#include "Dialog.h"
#include "TestSupport.h"
#include "VXTCore.h"
#include "WinPath.h"
#include "gpkiapi.h"

using dialog::Action;
using dialog::Snapshot;
using testing_support::Cp949;

namespace {

// Set by a test to make the GPKI_API_Init below fail. TearDown and the tests that set it clear it
// again.
bool g_failGpkiInit = false;

}  // namespace

// The government library as the dialogs see it, with a start that can be
// made to fail: the library itself starts whenever OpenSSL does.
extern "C" int GPKI_API_Init(void** context, const char* workDir) {
  using Init = int (*)(void**, const char*);
  // Looked up once: the next GPKI_API_Init after this one in load order, which receives the call
  // whenever failure is not asked for.
  static const Init real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "GPKI_API_Init"));
  if (g_failGpkiInit) {
    // A failing start clears the caller's context, so no earlier handle is left in it, and returns
    // GPKI_ERR_ALGORITHM.
    if (context) *context = nullptr;
    return GPKI_ERR_ALGORITHM;
  }
  return real(context, workDir);
}

namespace {

std::string Fixture(const std::string& relative) {
  return testing_support::FixturePath("DIALOG_FIXTURES", "dialog_fixtures", relative);
}
std::string Password() {
  // The fixture's bytes taken as they are, with nothing trimmed.
  const testing_support::Bytes b = testing_support::ReadFile(Fixture("password"));
  return std::string(b.begin(), b.end());
}

// openssl's view of a certificate file (DER).
std::string SerialOf(const std::string& fixture) {
  std::string s = testing_support::Shell("openssl x509 -inform DER -noout -serial -in " +
                                         testing_support::ShellQuote(Fixture(fixture)));
  // Keeps the text after the first '=', the one ending openssl's "serial" label.
  return s.substr(s.find('=') + 1);
}
std::string IssuerOf(const std::string& fixture) {
  std::string s = testing_support::Shell("openssl x509 -inform DER -noout -issuer -nameopt RFC2253 -in " +
                                         testing_support::ShellQuote(Fixture(fixture)));
  // Only the first '=' belongs to the "issuer" label. The RFC 2253 DN after it keeps every '=' of
  // its own.
  return s.substr(s.find('=') + 1);
}
// The local date of the end of validity, as Python reads openssl's text.
std::string LocalEndDate(const std::string& fixture) {
  const std::string end = testing_support::Shell("openssl x509 -inform DER -noout -enddate -in " +
                                                 testing_support::ShellQuote(Fixture(fixture)));
  // Reads openssl's GMT end time, turns it into seconds with timegm and prints the local date. For
  // example, Dec 31 23:59:59 2049 GMT gives 2050-01-01 in a zone nine hours east of UTC.
  return testing_support::Python(
      "import calendar,sys,time\n"
      "t=time.strptime(sys.argv[1].split('=',1)[1],'%b %d %H:%M:%S %Y GMT')\n"
      "print(time.strftime('%Y-%m-%d', time.localtime(calendar.timegm(t))))",
      {end});
}

// A message box as the host sees it.
struct Box {
  // text joins every text control, and icon is the text of the image control.
  std::string caption, text, icon;
};
Box BoxOf(const Snapshot& s) {
  Box box;
  box.caption = s.caption;
  for (const dialog::ControlState& c : s.controls) {
    // Text controls join in control order. If there are several image controls, the last one gives
    // the icon.
    if (c.kind == dialog::ControlKind::kText) box.text += c.text;
    if (c.kind == dialog::ControlKind::kImage) box.icon = c.text;
  }
  return box;
}

// Answers each waiting dialog with the next step and keeps what it saw;
// a step may change the machine before it answers. Past the last step it
// cancels.
struct Steps {
  std::vector<std::function<Action(const Snapshot&)>> steps;
  std::vector<Snapshot> seen;
  size_t next = 0;
  Action operator()(const Snapshot& s) {
    // The snapshot is recorded before any step runs, so seen also holds the dialog that the final
    // default Cancel answers.
    seen.push_back(s);
    return next < steps.size() ? steps[next++](s) : Action::Cancel();
  }
  void Add(Action a) {
    // The action is captured by value, and the step ignores the snapshot it is shown.
    steps.push_back([a](const Snapshot&) { return a; });
  }
  // The message boxes seen, in order.
  std::vector<Box> Boxes() const {
    std::vector<Box> boxes;
    for (const Snapshot& s : seen)
      if (s.template_id == 0) boxes.push_back(BoxOf(s));
    return boxes;
  }
};

struct Row {
  int image;
  std::vector<std::string> cells;
};
std::vector<Row> RowsOf(const Snapshot& s) {
  std::vector<Row> rows;
  const dialog::ControlState* list = s.Find(CKmCertListDlg::kList);
  // A snapshot without the certificate list, such as a message box or the disk choice, gives no
  // rows.
  if (!list) return rows;
  for (const dialog::RowState& r : list->rows) rows.push_back({r.image, r.cells});
  return rows;
}

const std::string kHardDiskNpki = "C:\\Program Files\\NPKI";
const std::string kClass1 = "c:\\GPKI\\Certificate\\class1";
const std::string kClass2 = "c:\\GPKI\\Certificate\\class2";

class CertDialogTest : public ::testing::Test {
 protected:
  // Every test starts with fixed D, removable E and no module folder. Tests that need another
  // machine call Build again.
  void SetUp() override { Build({'D', 'E'}, ""); }
  void TearDown() override {
    g_failGpkiInit = false;
    machine_.reset();
  }

  // A machine with drive C and the given further drives (D fixed, any other
  // removable), the fixtures in place, and the crypto core ready as the
  // control leaves it before it opens a dialog.
  void Build(const std::vector<char>& drives, const std::string& moduleFolder) {
    // Build can run again inside a test, and the machine from the previous call is released first.
    machine_.reset();
    root_ = testing_support::ScratchDir("machine");
    winpath::Machine m;
    m.root = root_;
    m.current_dir = "C:\\";
    // C is always fixed. Among the extra letters only D is fixed, and every other letter is
    // removable.
    m.drives = {winpath::Drive{'C', winpath::DriveType::kFixed, "", ""}};
    for (char d : drives)
      m.drives.push_back(
          winpath::Drive{d, d == 'D' ? winpath::DriveType::kFixed : winpath::DriveType::kRemovable, "", ""});
    // An empty moduleFolder leaves module_folder unset. A name creates that folder, empty, under
    // the root.
    if (!moduleFolder.empty()) {
      m.module_folder = root_ + "/" + moduleFolder;
      std::filesystem::create_directories(m.module_folder);
    }
    machine_ = std::make_unique<winpath::ScopedMachine>(m);
    std::filesystem::create_directories(root_ + "/c");
    // Each drive's host folder is its lower-case letter under the root, so drive E is <root>/e.
    for (char d : drives) std::filesystem::create_directories(root_ + "/" + std::string(1, char(d - 'A' + 'a')));
    // The core is initialised once the machine with its drives is in place.
    ASSERT_EQ(QXInit(nullptr), 0);

    PutUser("xuser", kHardDiskNpki + "\\SIGNKOREA\\User\\xuser");
    PutUser("huser", kHardDiskNpki + "\\YESSIGN\\User\\huser");
    PutGpki("g1", kClass1);
    PutGpki("g2", kClass2);
    // Skipped: a file the core cannot read, and one the pattern does not name.
    testing_support::WriteFile(Host(kClass1 + "\\bad_env.cer"), "not a certificate");
    // A copy of g1's certificate under a name without the _env suffix.
    Copy("gpki/g1_env.cer", kClass1 + "\\g1.cer");
    // The removable user and government folder are put in place only when drive E exists.
    if (std::find(drives.begin(), drives.end(), 'E') != drives.end()) {
      PutUser("ruser", "E:\\NPKI\\YESSIGN\\User\\ruser");
      PutGpki("r1", "E:\\GPKI\\Certificate\\class1");
    }
  }

  // Empty when the Windows path maps to no host path, which Copy asserts against.
  static std::string Host(const std::string& windows) { return winpath::ToHost(windows); }
  static void Copy(const std::string& fixture, const std::string& windows) {
    const std::string host = Host(windows);
    ASSERT_FALSE(host.empty()) << windows;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    // Copies overwrite, so a later Copy can replace a file Build already placed.
    std::filesystem::copy_file(Fixture(fixture), host, std::filesystem::copy_options::overwrite_existing);
  }
  static void PutUser(const std::string& user, const std::string& folder) {
    // Each user gets both pairs, signing and key-management, each as a DER certificate and a key
    // file.
    for (const char* f : {"signCert.der", "signPri.key", "kmCert.der", "kmPri.key"})
      Copy("users/" + user + "/" + f, folder + "\\" + f);
  }
  static void PutGpki(const std::string& name, const std::string& folder) {
    Copy("gpki/" + name + "_env.cer", folder + "\\" + name + "_env.cer");
    Copy("gpki/" + name + "_env.key", folder + "\\" + name + "_env.key");
  }

  // The recipients of the enveloped data openssl made, as the control reads
  // them for the own-certificate dialog.
  static std::string RecipientsOf(const std::string& fixture) {
    const testing_support::Bytes data = testing_support::ReadFile(Fixture(fixture));
    int length = 0;
    // The first call, with a null buffer, only reports the length. The second fills a string of
    // exactly that size.
    EXPECT_EQ(QXGetDNsFromEnvelopedData(1, data.data(), static_cast<int>(data.size()), nullptr, &length), 0);
    std::string text(static_cast<size_t>(length), '\0');
    EXPECT_EQ(QXGetDNsFromEnvelopedData(1, data.data(), static_cast<int>(data.size()), text.data(), &length), 0);
    return text;
  }

  template <class Dialog>
  int Run(Dialog& dlg, Steps& steps) {
    // The handler answers every dialog and message box opened during DoModal, and only for this
    // call.
    dialog::ScopedDialogHandler handler([&](const Snapshot& s) { return steps(s); });
    return dlg.DoModal();
  }

  std::string root_;
  std::unique_ptr<winpath::ScopedMachine> machine_;
};

// xuser's key-management certificate, row 0 of the hard-disk list.
const std::string kXuserKm = kHardDiskNpki + "\\SIGNKOREA\\User\\xuser\\kmCert.der";
const std::string kHuserKm = kHardDiskNpki + "\\YESSIGN\\User\\huser\\kmCert.der";

TEST_F(CertDialogTest, HardDiskListsMediumEntriesThenTheGovernmentFoldersInOrder) {
  CEnvelopCertDlg dlg;
  Steps steps;
  steps.Add(Action::Press(dialog::kIdOk));
  ASSERT_EQ(Run(dlg, steps), dialog::kIdOk);

  const Snapshot& s = steps.seen.at(0);
  // Template numbers seen in these tests: 221 the recipient dialog, 202 the disk choice, 222 the
  // viewing sheet and 224 the own-certificate dialog.
  EXPECT_EQ(s.template_id, 221);
  EXPECT_EQ(s.caption, Cp949("인증서 선택"));
  EXPECT_TRUE(s.Find(CKmCertListDlg::kHardDisk)->checked);
  EXPECT_FALSE(s.Find(CKmCertListDlg::kSmartCard)->enabled);
  EXPECT_FALSE(s.Find(CKmCertListDlg::kUsbToken)->enabled);
  // The recipient dialog has no password field at all.
  EXPECT_EQ(s.Find(CKmCertListDlg::kPassword), nullptr);
  const dialog::ControlState* list = s.Find(CKmCertListDlg::kList);
  ASSERT_EQ(list->columns.size(), 8u);
  // Only the first three columns show. The five zero-width ones hold certificate path, key path,
  // issuer, serial and the validity flag, as the cells checked below show.
  const int widths[] = {160, 90, 100, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(list->columns[i].width, widths[i]) << i;
  EXPECT_EQ(list->columns[0].heading, Cp949("인증서"));
  EXPECT_EQ(list->columns[7].heading, Cp949("유효"));

  struct Expected {
    std::string name, caption, fixture, certPath, keyPath;
    bool valid;
  } expected[] = {
      {"xuser()0002", "코스콤", "users/xuser/kmCert.der", kXuserKm,
       kHardDiskNpki + "\\SIGNKOREA\\User\\xuser\\kmPri.key", false},
      {"홍길동()0001", "금융결제원", "users/huser/kmCert.der", kHuserKm,
       kHardDiskNpki + "\\YESSIGN\\User\\huser\\kmPri.key", true},
      {"g1 official", "행정안전부", "gpki/g1_env.cer", kClass1 + "\\g1_env.cer", kClass1 + "\\g1_env.key", true},
      {"g2 official", "행정안전부", "gpki/g2_env.cer", kClass2 + "\\g2_env.cer", kClass2 + "\\g2_env.key", true},
  };
  const std::vector<Row> rows = RowsOf(s);
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    ASSERT_EQ(rows[i].cells.size(), 8u);
    EXPECT_EQ(rows[i].cells[0], Cp949(e.name));
    EXPECT_EQ(rows[i].cells[1], Cp949(e.caption));
    EXPECT_EQ(rows[i].cells[2], LocalEndDate(e.fixture));
    EXPECT_EQ(rows[i].cells[3], e.certPath);
    EXPECT_EQ(rows[i].cells[4], e.keyPath);
    // Both sides are compared in lower case, so differences in case between the row and openssl's
    // issuer do not count.
    EXPECT_EQ(ascii::LowerText(rows[i].cells[5]), ascii::LowerText(IssuerOf(e.fixture)));
    EXPECT_EQ(rows[i].cells[6], SerialOf(e.fixture));
    // Column 7 is "0" for a valid certificate and "1" for one outside its validity, and the row's
    // image index follows it.
    EXPECT_EQ(rows[i].cells[7], e.valid ? "0" : "1");
    EXPECT_EQ(rows[i].image, e.valid ? 0 : 1);
  }
  // The first row is selected on its own; OK confirms it.
  EXPECT_EQ(list->selected, 0);
  // After OK, the dialog's outputs are the selected row's paths, serial and issuer cell.
  EXPECT_EQ(dlg.certPath, kXuserKm);
  EXPECT_EQ(dlg.keyPath, expected[0].keyPath);
  EXPECT_EQ(dlg.serialNumber, SerialOf("users/xuser/kmCert.der"));
  EXPECT_EQ(dlg.issuerDN, rows[0].cells[5]);
}

TEST_F(CertDialogTest, RemovableDiskListsTheChosenDriveAndItsGovernmentFolder) {
  CEnvelopCertDlg dlg;
  Steps steps;
  steps.Add(Action::Press(CKmCertListDlg::kRemovableDisk));
  steps.Add(Action::Select(CSelectDiskDlg::kDriveList, 1));
  steps.Add(Action::Press(dialog::kIdOk));
  steps.Add(Action::Select(CKmCertListDlg::kList, 1));
  steps.Add(Action::Press(dialog::kIdOk));
  ASSERT_EQ(Run(dlg, steps), dialog::kIdOk);

  // Each action answers a fresh snapshot: 0 is the main dialog, 1 and 2 the disk choice, 3 and 4
  // the main dialog holding E's rows.
  ASSERT_EQ(steps.seen.size(), 5u);
  const Snapshot& disks = steps.seen[1];
  EXPECT_EQ(disks.template_id, 202);
  EXPECT_EQ(disks.caption, Cp949("디스크 선택"));
  const dialog::ControlState* combo = disks.Find(CSelectDiskDlg::kDriveList);
  ASSERT_EQ(combo->rows.size(), 2u);
  // The fixed drive D is offered in the choice too, ahead of E.
  EXPECT_EQ(combo->rows[0].cells.at(0), Cp949("하드디스크 (D:)"));
  EXPECT_EQ(combo->rows[1].cells.at(0), Cp949("이동식디스크 (E:)"));
  // The first drive starts selected.
  EXPECT_EQ(combo->selected, 0);

  const std::vector<Row> rows = RowsOf(steps.seen[3]);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cells[0], "ruser()0003");
  EXPECT_EQ(rows[0].cells[3], "E:\\NPKI\\YESSIGN\\User\\ruser\\kmCert.der");
  EXPECT_EQ(rows[1].cells[0], "r1 official");
  // The drive's letter and colon right before GPKI.
  EXPECT_EQ(rows[1].cells[3], "E:GPKI\\Certificate\\class1\\r1_env.cer");
  EXPECT_EQ(rows[1].cells[4], "E:GPKI\\Certificate\\class1\\r1_env.key");
  // The removable choice leaves storage code 2. The next test shows the same code when the choice
  // lists nothing.
  EXPECT_EQ(dlg.storageCode(), 2);
  EXPECT_EQ(dlg.certPath, "E:GPKI\\Certificate\\class1\\r1_env.cer");
}

TEST_F(CertDialogTest, NoDriveOrACancelledChoiceListsNothingAndClearsTheOutputs) {
  struct Case {
    const char* name;
    std::vector<char> drives;
    bool cancel;   // press Cancel in the disk choice
    std::string box;
  } cases[] = {
      {"no removable drive", {}, false, "이동식 디스크가 존재하지 않습니다."},
      {"choice cancelled", {'D', 'E'}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the machine. The first case has drive C only.
    Build(c.drives, "");
    // Drive A and the current drive's root hold certificates that an empty
    // drive would have reached.
    if (!c.drives.empty()) {
      winpath::MapDrive({'A', winpath::DriveType::kRemovable, "", ""});
      PutUser("ruser", "A:\\NPKI\\YESSIGN\\User\\ruser");
    }
    PutUser("ruser", "C:\\NPKI\\YESSIGN\\User\\ruser");

    CEnvelopCertDlg dlg;
    Steps steps;
    steps.Add(Action::Press(CKmCertListDlg::kRemovableDisk));
    steps.Add(Action::Press(c.cancel ? dialog::kIdCancel : dialog::kIdOk));
    steps.Add(Action::Press(dialog::kIdOk));   // OK with nothing selected
    steps.Add(Action::Press(dialog::kIdOk));   // its message
    // The Cancel result comes from Steps running out once the missing-certificate message has been
    // confirmed.
    ASSERT_EQ(Run(dlg, steps), dialog::kIdCancel);

    ASSERT_GE(steps.seen.size(), 5u);
    // seen[1] is the disk choice when it was shown, and otherwise the no-drive box. Unlike
    // AppMessageBox's boxes, that box has no caption.
    if (c.cancel) {
      EXPECT_EQ(steps.seen[1].template_id, 202);
    } else {
      const Box box = BoxOf(steps.seen[1]);
      EXPECT_EQ(box.text, Cp949(c.box));
      EXPECT_EQ(box.caption, "");
    }
    // In both cases the list stays empty and does not fall back to drive A or to the current
    // drive's root.
    EXPECT_TRUE(RowsOf(steps.seen[2]).empty());
    EXPECT_EQ(dlg.storageCode(), 2);
    EXPECT_EQ(dlg.certPath, "");
    EXPECT_EQ(dlg.keyPath, "");
    EXPECT_EQ(dlg.issuerDN, "");
    EXPECT_EQ(dlg.serialNumber, "");
    // OK with no row gives the missing-certificate message through AppMessageBox, under the
    // WebAgent title.
    const Box missing = BoxOf(steps.seen[3]);
    EXPECT_EQ(missing.text, Cp949("인증서가 존재하지 않습니다."));
    EXPECT_EQ(missing.caption, "WebAgent");
    // The dialog is still open after its message.
    EXPECT_EQ(steps.seen[4].template_id, 221);
  }
}

TEST_F(CertDialogTest, OwnCertificateDialogListsTheRecipientAndChecksThePassword) {
  struct Case {
    const char* envelope;
    std::string certPath, keyPath, certFixture;
  } cases[] = {
      {"cms/huser.der", kHuserKm, kHardDiskNpki + "\\YESSIGN\\User\\huser\\kmPri.key", "users/huser/kmCert.der"},
      {"cms/g1.der", kClass1 + "\\g1_env.cer", kClass1 + "\\g1_env.key", "gpki/g1_env.cer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.envelope);
    CDevelopCertDlg dlg;
    // The dialog gets the recipient text read from the enveloped data, in the issuer$serial| form
    // that the last check confirms.
    dlg.recipientText = RecipientsOf(c.envelope);
    Steps steps;
    steps.Add(Action::Type(CKmCertListDlg::kPassword, "wrong"));
    steps.Add(Action::Press(dialog::kIdOk));
    steps.Add(Action::Press(dialog::kIdOk));   // the wrong password's message
    steps.Add(Action::Type(CKmCertListDlg::kPassword, Password()));
    steps.Add(Action::Press(dialog::kIdOk));
    ASSERT_EQ(Run(dlg, steps), dialog::kIdOk);

    // seen holds 0 the dialog before "wrong" is typed, 1 before OK, 2 the wrong-password box, 3
    // the dialog again, and 4 before the final OK.
    ASSERT_EQ(steps.seen.size(), 5u);
    const Snapshot& first = steps.seen[0];
    EXPECT_EQ(first.template_id, 224);
    // Focus starts in the password field.
    EXPECT_EQ(first.focus, CKmCertListDlg::kPassword);
    const std::vector<Row> rows = RowsOf(first);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[6], SerialOf(c.certFixture));
    const Box wrong = BoxOf(steps.seen[2]);
    EXPECT_EQ(wrong.text, Cp949("인증서 비밀번호가 맞지 않습니다."));
    EXPECT_EQ(wrong.caption, "WebAgent");
    // The dialog stays open and keeps what was typed.
    EXPECT_EQ(steps.seen[3].template_id, 224);
    // The snapshot shows the field masked, one '*' for each of the five characters of "wrong".
    EXPECT_EQ(steps.seen[3].Find(CKmCertListDlg::kPassword)->text, "*****");

    EXPECT_EQ(dlg.password().view(), Password());
    EXPECT_EQ(dlg.certPath, c.certPath);
    EXPECT_EQ(dlg.keyPath, c.keyPath);
    EXPECT_EQ(dlg.serialNumber, SerialOf(c.certFixture));
    // recipientText is exactly the matched certificate's issuer, '$', serial and '|'.
    EXPECT_EQ(dlg.issuerDN + "$" + dlg.serialNumber + "|", dlg.recipientText);
  }
}

TEST_F(CertDialogTest, OwnCertificateDialogWithoutAMatchOrWithoutTheLibrary) {
  struct Case {
    const char* name;
    std::string recipient;
    bool failGpki;
    std::string box;
  } cases[] = {
      {"no certificate matches", "cn=nobody,c=kr$01|", false, "인증서가 존재하지 않습니다."},
      {"the library does not start", "", true, "GPKI API 초기화에 실패하였습니다."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_failGpkiInit = c.failGpki;
    CDevelopCertDlg dlg;
    // An empty recipient in a case stands for the real huser recipient, so that case tests only
    // the library's failed start.
    dlg.recipientText = c.recipient.empty() ? RecipientsOf("cms/huser.der") : c.recipient;
    Steps steps;
    steps.Add(Action::Press(dialog::kIdOk));   // no password: nothing happens
    steps.Add(Action::Type(CKmCertListDlg::kPassword, Password()));
    steps.Add(Action::Press(dialog::kIdOk));
    steps.Add(Action::Press(dialog::kIdOk));   // the message
    EXPECT_EQ(Run(dlg, steps), dialog::kIdCancel);
    // Cleared right after the run, so later cases and Build use the real library.
    g_failGpkiInit = false;

    ASSERT_GE(steps.seen.size(), 5u);
    // Listing does not need the library to start: with the failing start, the real recipient still
    // lists its row, and the unknown DN lists none.
    EXPECT_EQ(RowsOf(steps.seen[0]).size(), c.recipient.empty() ? 1u : 0u);
    EXPECT_EQ(steps.seen[1].template_id, 224);   // no message for the empty password
    const Box box = BoxOf(steps.seen[3]);
    EXPECT_EQ(box.text, Cp949(c.box));
    EXPECT_EQ(box.caption, "WebAgent");
    EXPECT_EQ(steps.seen[4].template_id, 224);
  }
}

TEST_F(CertDialogTest, ACertificateOutsideItsValidityDisablesWhatTheFlagSays) {
  // xuser's key-management certificate ended 2021-01-01; huser's is valid.
  struct Case {
    const char* name;
    bool develop;
    // Only the value 1 makes an expired row disable OK in the recipient dialog. Both 0 and 2 leave
    // OK enabled.
    int checkValidity;
    int row;
    bool okEnabled;
  } cases[] = {
      {"recipient, checked, expired", false, 1, 0, false},
      {"recipient, checked, valid", false, 1, 1, true},
      {"recipient, unchecked, expired", false, 0, 0, true},
      {"recipient, other flag, expired", false, 2, 0, true},
      {"own, expired", true, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Steps steps;
    // Selecting the row is the only step. The next snapshot shows its effect, and then Steps
    // cancels.
    steps.Add(Action::Select(CKmCertListDlg::kList, c.row));
    int result = 0;
    if (c.develop) {
      CDevelopCertDlg dlg;
      dlg.recipientText = RecipientsOf("cms/xuser.der");
      result = Run(dlg, steps);
    } else {
      CEnvelopCertDlg dlg;
      dlg.checkValidity = c.checkValidity;
      result = Run(dlg, steps);
    }
    EXPECT_EQ(result, dialog::kIdCancel);
    ASSERT_EQ(steps.seen.size(), 2u);
    const Snapshot& s = steps.seen[1];
    EXPECT_EQ(s.Find(CKmCertListDlg::kList)->selected, c.row);
    // Row 0, xuser's expired certificate, carries image 1 in every case.
    EXPECT_EQ(RowsOf(s).at(c.row).image, c.row == 0 ? 1 : 0);
    EXPECT_EQ(s.Find(dialog::kIdOk)->enabled, c.okEnabled);
    // The own-certificate dialog disables OK and the password field for an expired row, even with
    // checkValidity at 0.
    if (c.develop) {
      EXPECT_FALSE(s.Find(CKmCertListDlg::kPassword)->enabled);
    }
  }
}

TEST_F(CertDialogTest, ViewWithoutARowOrWithACertificateTheCoreCannotRead) {
  struct Case {
    const char* name;
    bool removable;   // an empty removable list: no row
    std::string box, caption, icon;
  } cases[] = {
      {"no row", true, "인증서가 선택되지 않았습니다.\n내용을 볼 인증서를 선택하십시요.", "알림", "information"},
      {"unreadable", false, "선택한 인증서에 문제가 있습니다.", "오류", "error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEnvelopCertDlg dlg;
    Steps steps;
    if (c.removable) {
      steps.Add(Action::Press(CKmCertListDlg::kRemovableDisk));
      // Cancelling the disk choice leaves an empty list, so View has no row to show.
      steps.Add(Action::Press(dialog::kIdCancel));
    } else {
      // The government file of row 2 is spoilt after it was listed.
      steps.steps.push_back([](const Snapshot&) {
        testing_support::WriteFile(Host(kClass1 + "\\g1_env.cer"), "spoilt");
        return Action::Select(CKmCertListDlg::kList, 2);
      });
    }
    steps.Add(Action::Press(CKmCertListDlg::kView));
    steps.Add(Action::Press(dialog::kIdOk));
    EXPECT_EQ(Run(dlg, steps), dialog::kIdCancel);
    const std::vector<Box> boxes = steps.Boxes();
    // Exactly one box in each case, and the recipient dialog (221) is still what remains open.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cp949(c.box));
    EXPECT_EQ(boxes[0].caption, Cp949(c.caption));
    // The icon is "information" for a missing selection and "error" for a certificate the core
    // cannot read.
    EXPECT_EQ(boxes[0].icon, c.icon);
    EXPECT_EQ(steps.seen.back().template_id, 221);
  }
}

TEST_F(CertDialogTest, ViewShowsTheSheetWhoseStatusVouchesOnlyForACheckedCertificate) {
  // Rows: 0 xuser (expired), 1 huser, 2 g1 (government).
  struct Case {
    const char* name;
    int row;
    const char* trustedCa;   // the CA put among the trusted roots, or null
    std::string trustFolder;
    bool sound;
  } cases[] = {
      {"root not trusted", 1, nullptr, "", false},
      {"root trusted", 1, "yessign", "C:\\Program Files\\NVL\\CaCert", true},
      {"root trusted, expired", 0, "signkorea", "C:\\Program Files\\NVL\\CaCert", false},
      {"government, root not trusted", 2, nullptr, "", false},
      {"government, root trusted", 2, "gov", "C:\\Program Files\\NVL\\PSE\\CaCert\\GPKIRootCA", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({'D', 'E'}, "");
    // The CA's certificate goes in as <ca>.der in the trust folder of its case. The government
    // root has a folder of its own.
    if (c.trustedCa) Copy(std::string("ca/") + c.trustedCa + "/cert.der", c.trustFolder + "\\" + c.trustedCa + ".der");
    CEnvelopCertDlg dlg;
    Steps steps;
    steps.Add(Action::Select(CKmCertListDlg::kList, c.row));
    steps.Add(Action::Press(CKmCertListDlg::kView));
    steps.Add(Action::Press(dialog::kIdOk));   // closes the sheet
    EXPECT_EQ(Run(dlg, steps), dialog::kIdCancel);

    // seen holds 0 the dialog, 1 the dialog after the selection, 2 the sheet, and 3 the dialog
    // after the sheet has closed.
    ASSERT_EQ(steps.seen.size(), 4u);
    const Snapshot& sheet = steps.seen[2];
    EXPECT_EQ(sheet.template_id, 222);
    EXPECT_EQ(sheet.caption, Cp949("인증서 보기"));
    // Control 216 of the sheet carries the status line.
    ASSERT_NE(sheet.Find(216), nullptr);
    const std::string status = sheet.Find(216)->text;
    // A sound status needs both a trusted root and a certificate inside its validity. An expired
    // certificate under a trusted root still shows an error code.
    if (c.sound) {
      EXPECT_EQ(status, Cp949("인증서 상태가 올바릅니다."));
    } else {
      EXPECT_NE(status.find(Cp949("오류코드 [")), std::string::npos) << status;
    }
    // Status problems show only inside the sheet, never as a message box.
    EXPECT_TRUE(steps.Boxes().empty());
    EXPECT_EQ(steps.seen[3].template_id, 221);
  }
}

TEST_F(CertDialogTest, WithoutTheCoreNothingIsListedOrViewed) {
  // The module folder is created empty, and every action below then meets the load-failure text
  // kProviderLoadFailed.
  Build({'D', 'E'}, "no-libraries");
  CEnvelopCertDlg dlg;
  Steps steps;
  steps.Add(Action::Press(dialog::kIdOk));   // at initialisation
  steps.Add(Action::Press(CKmCertListDlg::kView));
  steps.Add(Action::Press(dialog::kIdOk));
  steps.Add(Action::Press(CKmCertListDlg::kRemovableDisk));
  steps.Add(Action::Press(dialog::kIdOk));
  EXPECT_EQ(Run(dlg, steps), dialog::kIdCancel);

  const std::vector<Box> boxes = steps.Boxes();
  // Three boxes: one at initialisation, one on View and one on the removable-disk button, each
  // confirmed with OK.
  ASSERT_EQ(boxes.size(), 3u);
  for (const Box& b : boxes) {
    EXPECT_EQ(b.text, Cp949("암호화 모듈 로드에 실패하였습니다."));
    EXPECT_EQ(b.caption, "WebAgent");
  }
  const Snapshot& after = steps.seen.at(1);
  // Without the core, the list gets no columns and the hard-disk option is left unchecked.
  EXPECT_TRUE(after.Find(CKmCertListDlg::kList)->columns.empty());
  EXPECT_FALSE(after.Find(CKmCertListDlg::kHardDisk)->checked);
  EXPECT_EQ(steps.seen.back().template_id, 221);
  EXPECT_TRUE(RowsOf(steps.seen.back()).empty());
  // The disk choice is never shown without the core.
  for (const Snapshot& s : steps.seen) EXPECT_NE(s.template_id, 202);
}

TEST(CSelectDiskDlg, HandsBackTheChosenDrive) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::vector<Action> actions;
    int result;
    std::string drive;
  } cases[] = {
      {"second of two", {Cp949("하드디스크 (D:)"), Cp949("이동식디스크 (E:)")},
       {Action::Select(CSelectDiskDlg::kDriveList, 1), Action::Press(dialog::kIdOk)}, dialog::kIdOk, "E:"},
      {"the first is preselected", {Cp949("이동식디스크 (F:)")}, {Action::Press(dialog::kIdOk)}, dialog::kIdOk, "F:"},
      {"cancelled", {Cp949("이동식디스크 (F:)")}, {Action::Press(dialog::kIdCancel)}, dialog::kIdCancel, ""},
      {"no drive", {}, {Action::Press(dialog::kIdOk)}, dialog::kIdCancel, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSelectDiskDlg dlg;
    // The entries become the combo's texts. chosenDrive is the letter and colon inside the chosen
    // entry's parentheses, or empty when nothing was chosen.
    dlg.driveEntries = c.entries;
    Steps steps;
    for (const Action& a : c.actions) steps.Add(a);
    dialog::ScopedDialogHandler handler([&](const Snapshot& s) { return steps(s); });
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(dlg.chosenDrive, c.drive);
    // Only an empty entry list raises a box, and that dialog then ends in Cancel even though OK
    // was pressed.
    EXPECT_EQ(steps.Boxes().size(), c.entries.empty() ? 1u : 0u);
  }
}

TEST(CertDialogTexts, IssuerCaptionsMatchWholeAttributes) {
  struct Case {
    std::string dn, caption;
  } cases[] = {
      {"cn=yessignCA Class 2,ou=AccreditedCA,o=yessign,c=kr", "금융결제원"},
      {"o=yessign,c=kr", "금융결제원"},   // at the very start
      {"ou=AccreditedCA, O=SignKorea, c=KR", "코스콤"},
      {"ou=AccreditedCA,o=KICA,c=KR", "한국정보인증"},
      {"ou=AccreditedCA,o=signGATE,c=KR", "한국정보인증"},
      {"ou=AccreditedCA,o=CrossCert,c=KR", "한국전자인증"},
      {"ou=AccreditedCA,o=NCASign,c=KR", "한국정보사회진흥원"},
      {"ou=AccreditedCA,o=TradeSign,c=KR", "한국무역정보통신"},
      {"cn=Test,o=NVL,c=KR", "nvl"},
      {"cn=CA131000001,ou=GPKI,o=Government of Korea,c=KR", "행정안전부"},
      // The earlier entry of the table wins.
      {"o=Government of Korea,ou=x,o=yessign", "금융결제원"},
      // Inside another attribute's value, or only the start of a name: the DN.
      {"cn=not o=yessign,c=KR", "cn=not o=yessign,c=kr"},
      {"cn=x,o=yessignCA,c=KR", "cn=x,o=yessignca,c=kr"},
      {"cn=x,ou=KICA,c=KR", "cn=x,ou=kica,c=kr"},
      // Lower-cased as the class library does: a Korean name stays whole even
      // where its second byte is a capital letter.
      {"cn=\x81\x41\xB0\xA1,o=Other CA,C=KR", "cn=\x81\x41\xB0\xA1,o=other ca,c=kr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dn);
    // A caption whose first UTF-8 byte is 0xE0 or above is Korean and is compared after conversion
    // to code page 949. DN fallbacks and plain-letter names compare as they are.
    const bool korean = static_cast<unsigned char>(c.caption[0]) >= 0xE0;
    EXPECT_EQ(IssuerCaption(c.dn), korean ? Cp949(c.caption) : c.caption);
  }
}

TEST(CertDialogTexts, KeyPathsExpiryAndDriveParts) {
  struct Case {
    std::string in, key, expiry, drive;
  } cases[] = {
      {"c:\\GPKI\\Certificate\\class1\\a_env.cer", "c:\\GPKI\\Certificate\\class1\\a_env.key", "", ""},
      {"c:\\GPKI\\x.cer\\a_env.cer", "c:\\GPKI\\x.cer\\a_env.key", "", ""},   // only the final one
      {"E:GPKI\\A_ENV.CER", "E:GPKI\\A_ENV.key", "", ""},
      {"2049-12-31 23:59:59", "", "2049-12-31", ""},
      {"2049-12-31", "", "", ""},   // no blank: nothing
      {"이동식디스크 (E:)", "", "이동식디스크", "E:"},
      {"(E:) (F:)", "", "(E:)", "E:"},
      {"no parentheses", "", "no", ""},
      {"open (only", "", "open", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // Every input goes through all three helpers, and an empty expectation means that helper finds
    // nothing. KeyPathOfCert swaps only the final ".cer", in any case, for ".key" (A_ENV.CER
    // becomes A_ENV.key). ExpiryText keeps the text before the first blank. DriveOfEntry takes the
    // first closed "(X:)".
    EXPECT_EQ(KeyPathOfCert(c.in), c.key);
    EXPECT_EQ(ExpiryText(c.in), c.expiry);
    EXPECT_EQ(DriveOfEntry(c.in), c.drive);
  }
}

}  // namespace
