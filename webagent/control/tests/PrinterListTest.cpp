// Printer lists and anti-copy marks as a page meets them. The lists are
// written as UTF-8, turned into code page 949 by iconv and sealed without our
// code (sha1sum and openssl) under a site key set on the test's machine; the
// images come from the real Markweave and the 1200-dpi maker, and the
// Markweave pairs are checked pixel by pixel by the drawing-rule script.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ControlErrors.h"
#include "ControlTestSupport.h"
#include "Cp949.h"
#include "Markweave1200.h"
#include "PageDriver.h"
#include "PatternTableDump.h"
#include "PrinterList.h"
#include "Registry.h"
#include "TestSupport.h"
#include "CWebAgentCtrl.h"
#include "WinPath.h"

namespace {

using page::Null;
using page::Ref;
using page::Str;
using testing_support::ShellQuote;

constexpr char kSiteKeyHex[] = "2b7e151628aed2a6abf7158809cf4f3c";
constexpr char kSettingsKey[] = "Software\\NVL\\WebAgent";
constexpr char kVersionKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kControlFolder[] = "C:\\Program Files\\NVL\\WebAgent\\";

// A machine of its own per test: the site's list key set, the Windows
// version chosen ("4.10" is Windows 98, "5.1" XP, "6.1" 7).
class ListMachine {
 public:
  explicit ListMachine(const std::string& name, const std::string& version = "6.1",
                       const std::string& module_folder = "")
      : machine_(Describe(name, module_folder)) {
    namespace reg = winpath::registry;
    using winpath::Hive;
    EXPECT_TRUE(reg::CreateKey(Hive::kLocalMachine, kSettingsKey));
    EXPECT_TRUE(reg::SetValue(Hive::kLocalMachine, kSettingsKey, "ListKey",
                              {winpath::kRegBinary, testing_support::FromHex(kSiteKeyHex)}));
    EXPECT_TRUE(reg::CreateKey(Hive::kLocalMachine, kVersionKey));
    EXPECT_TRUE(reg::SetString(Hive::kLocalMachine, kVersionKey, "CurrentVersion", version));
  }

  // Writes raw bytes as a file of the machine.
  static void Put(const std::string& windows_path, const std::string& bytes) {
    const std::string host = winpath::ToHost(windows_path);
    ASSERT_FALSE(host.empty()) << windows_path;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    testing_support::WriteFile(host, bytes);
  }
  // Seals a list written in UTF-8 and puts it on the machine.
  static void PutList(const std::string& windows_path, const std::string& xml_utf8) {
    Put(windows_path, Sealed(xml_utf8));
  }
  // The oracles take a while; each list is sealed once.
  static std::string Sealed(const std::string& xml_utf8) {
    static std::map<std::string, std::string> done;
    auto it = done.find(xml_utf8);
    if (it == done.end())
      it = done.emplace(xml_utf8, oracles::IndependentEnvelope(testing_support::Cp949(xml_utf8), kSiteKeyHex)).first;
    return it->second;
  }

 private:
  static winpath::Machine Describe(const std::string& name, const std::string& module_folder) {
    winpath::Machine m;
    m.root = testing_support::ScratchDir(name);
    if (!module_folder.empty()) m.module_folder = m.root + "/" + module_folder;
    return m;
  }
  winpath::ScopedMachine machine_;
};

struct Page : page::ControlPage {
  int32_t Supported(const std::string& prefix, const std::string& driver) {
    return Run("IsSupportPrinter", {Str(prefix), Str(driver)}).Long();
  }
};

// The list of the lookup rules: vendor groups decided by the first match,
// model entries with values and nested sub-models, empty co texts ending a
// loop, keywords with capitals that never match, empty keywords between
// separators, and Korean keywords and names.
constexpr char kRulesList[] = R"(<?xml version="1.0" encoding="euc-kr"?>
<!-- qualified printers -->
<xml>
  <p co="hp$hewlett$">
    <n co="laserjet 4$lj4$" xp="1,8,4,0" w98="0,1,2,0"/>
    <n co="color$" xp="">
      <n co="cp1515$" xp="2,3,5,0"/>
      <n co="cp2025$"/>
    </n>
    <n co="deskjet$" xp="3,9,1,0"/>
    <n co="" xp="4,4,4,0"/>
    <n co="officejet$" xp="0,0,0,0"/>
  </p>
  <p co="$$samsung$$">
    <n co="ml-1610" xp="0,2,3,0"/>
    <n co="Clx$clx$" xp="1,1,1,0"/>
  </p>
  <p co="laser$">
    <n co="laserjet$" xp="4,49,11,0"/>
  </p>
  <p co="xerox$"><n co="phaser$" xp="1,2,3,0"/></p>
  <p co="q$"><n co="printer$" xp="2,2,2,0"/></p>
  <p co="갂a$"><n co="printer$" xp="3,3,3,0"/></p>
  <p co=""/>
  <p co="brother$"><n co="hl$" xp="1,1,1,0"/></p>
</xml>
)";

// The lookup rules, one case a line.
TEST(PrinterList, LookupRules) {
  ListMachine machine("rules");
  const std::string path = "C:\\lists\\rules.dat";
  ListMachine::PutList(path, kRulesList);
  struct Case {
    const char* driver_utf8;
    const char* os_key;
    ListAnswer answer;
    const char* value;
  };
  const Case cases[] = {
      {"HP LaserJet 4 PCL", "xp", ListAnswer::kFound, "1,8,4,0"},   // the name is lowered first
      {"HP LaserJet 4 PCL", "w98", ListAnswer::kFound, "0,1,2,0"},
      {"Hewlett-Packard LJ4", "xp", ListAnswer::kFound, "1,8,4,0"},  // any keyword of a co, anywhere
      {"HP Color LaserJet CP1515n", "xp", ListAnswer::kFound, "2,3,5,0"},   // a sub-model answers
      {"HP Color CP2025", "xp", ListAnswer::kFound, ""},    // a matching sub-model without a value still counts
      {"HP Color DeskJet", "xp", ListAnswer::kNotFound, ""},   // no sub-model matches: the lookup ends there
      {"HP DeskJet 990", "xp", ListAnswer::kFound, "3,9,1,0"},
      {"HP OfficeJet", "xp", ListAnswer::kNotFound, ""},   // an entry with an empty co ends the models
      {"HP Generic Laser 5", "xp", ListAnswer::kNotFound, ""},   // the first matching vendor decides
      {"Samsung ML-1610", "xp", ListAnswer::kFound, "0,2,3,0"},   // empty keywords do not count
      {"Samsung CLX-3185", "xp", ListAnswer::kFound, "1,1,1,0"},   // "Clx" never matches; "clx" does
      {"Samsung ML-1610", "w98", ListAnswer::kNotFound, ""},   // no value for this OS and no sub-model
      {"Xerox Phaser 3100", "xp", ListAnswer::kFound, "1,2,3,0"},
      {"걉 Printer", "xp", ListAnswer::kNotFound, ""},   // "q" is only the second byte of 걉
      {"갂A Printer", "xp", ListAnswer::kFound, "3,3,3,0"},   // lowering leaves 갂 (81 41) whole
      {"Brother HL-2040", "xp", ListAnswer::kNotFound, ""},   // behind a vendor group with an empty co
      {"Canon LBP", "xp", ListAnswer::kNotFound, ""},
      {"", "xp", ListAnswer::kNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver_utf8) + " / " + c.os_key);
    const ListLookup got = FindPrinterEntry(path, c.os_key, cp949::MakeLower(testing_support::Cp949(c.driver_utf8)));
    EXPECT_EQ(static_cast<int>(got.answer), static_cast<int>(c.answer));
    EXPECT_EQ(got.value, c.value);
    EXPECT_EQ(got.error, 0);
  }
}

// Which lists are read, where they are, and what an unreadable one gives.
TEST(PrinterList, IsSupportPrinter) {
  const std::string main_xp = "<xml><p co=\"hp$\"><n co=\"laserjet$\" xp=\"1,8,4,0\"/></p></xml>";
  const std::string main_98 = "<xml><p co=\"hp$\"><n co=\"deskjet$\" w98=\"1,8,4,0\"/></p></xml>";
  const std::string list_1200 = "<xml><p co=\"canon$\"><n co=\"ir$\" xp=\"1,8,4,0,1200\"/></p></xml>";
  const std::string folder = kControlFolder;
  const std::string long_prefix = "C:\\" + std::string(258, 'x') + "\\";   // 261 characters
  struct Case {
    const char* name;
    const char* version;
    std::function<void()> lists;
    std::string prefix;
    const char* driver;
    int32_t result;
    int32_t error;
  };
  const Case cases[] = {
      {"XP: in the main list", "5.1", [&] { ListMachine::PutList(folder + kPrinterListXp, main_xp); }, "",
       "HP LaserJet 1020", 0, 0},
      {"XP: only in the 1200-dpi list", "6.1",
       [&] {
         ListMachine::PutList(folder + kPrinterListXp, main_xp);
         ListMachine::PutList(folder + kPrinterList1200, list_1200);
       },
       "", "Canon iR 2020", 0, 0},
      {"XP: in neither", "6.1",
       [&] {
         ListMachine::PutList(folder + kPrinterListXp, main_xp);
         ListMachine::PutList(folder + kPrinterList1200, list_1200);
       },
       "", "Epson", 1, 0},
      {"XP: not in the main list and no 1200-dpi list", "6.1",
       [&] { ListMachine::PutList(folder + kPrinterListXp, main_xp); }, "", "Epson", -2, ctl_err::kFileMissing},
      {"98: the 98 list with its own key", "4.10", [&] { ListMachine::PutList(folder + kPrinterList98, main_98); },
       "", "HP DeskJet 840", 0, 0},
      {"98: the 1200-dpi list is not consulted", "4.10",
       [&] { ListMachine::PutList(folder + kPrinterList98, main_98); }, "", "Canon iR 2020", 1, 0},
      {"98: no 98 list", "4.10", [&] { ListMachine::PutList(folder + kPrinterListXp, main_xp); }, "",
       "HP LaserJet", -2, ctl_err::kFileMissing},
      {"a folder prefix of the page", "6.1", [&] { ListMachine::PutList(std::string("D:\\site\\") + kPrinterListXp, main_xp); },
       "D:\\site\\", "HP LaserJet", 0, 0},
      {"the prefix is a prefix, not a folder", "6.1",
       [&] { ListMachine::PutList(std::string("D:\\site-") + kPrinterListXp, main_xp); }, "D:\\site-",
       "HP LaserJet", 0, 0},
      {"a prefix of 261 characters is ignored", "6.1",
       [&] { ListMachine::PutList(folder + kPrinterListXp, main_xp); }, long_prefix, "HP LaserJet", 0, 0},
      {"a prefix off the machine reads nothing", "6.1",
       [&] { ListMachine::PutList(folder + kPrinterListXp, main_xp); }, "\\\\server\\lists\\", "HP LaserJet", -2,
       ctl_err::kFileMissing},
      {"a list that is not sealed", "6.1",
       [&] { ListMachine::Put(folder + kPrinterListXp, main_xp); }, "", "HP LaserJet", -2,
       ctl_err::kPrinterListOpen},
      {"a list sealed under another key", "6.1",
       [&] {
         ListMachine::Put(folder + kPrinterListXp,
                          oracles::IndependentEnvelope(main_xp, "000102030405060708090a0b0c0d0e0f"));
       },
       "", "HP LaserJet", -2, ctl_err::kPrinterListOpen},
      {"a list altered after sealing", "6.1",
       [&] {
         std::string sealed = ListMachine::Sealed(main_xp);
         sealed[20] ^= 1;
         ListMachine::Put(folder + kPrinterListXp, sealed);
       },
       "", "HP LaserJet", -2, ctl_err::kPrinterListOpen},
      {"a sealed list with nothing in it", "6.1", [&] { ListMachine::PutList(folder + kPrinterListXp, ""); }, "",
       "HP LaserJet", -2, ctl_err::kPrinterListOpen},
      {"a sealed text that is no XML", "6.1", [&] { ListMachine::PutList(folder + kPrinterListXp, "hp=1,8,4,0"); },
       "", "HP LaserJet", -2, ctl_err::kPrinterListFormat},
      {"tags that do not nest", "6.1",
       [&] { ListMachine::PutList(folder + kPrinterListXp, "<xml><p co=\"hp$\"></xml>"); }, "", "HP LaserJet", -2,
       ctl_err::kPrinterListFormat},
      {"no xml root", "6.1",
       [&] { ListMachine::PutList(folder + kPrinterListXp, "<list><p co=\"hp$\"/></list>"); }, "", "HP LaserJet",
       -2, ctl_err::kPrinterListFormat},
      {"the text ends at its first NUL", "6.1",
       [&] {
         ListMachine::Put(folder + kPrinterListXp,
                          oracles::IndependentEnvelope(main_xp + std::string(1, '\0') + "<junk", kSiteKeyHex));
       },
       "", "HP LaserJet", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListMachine machine("support", c.version);
    winpath::MapDrive({'D', winpath::DriveType::kFixed, "", ""});
    c.lists();
    Page p;
    EXPECT_EQ(p.Supported(c.prefix, c.driver), c.result);
    EXPECT_EQ(p.ErrCode(), c.error);
    if (c.error) {
      EXPECT_EQ(p.ErrText(), ctl_err::Text(c.error));
    }
  }
}

TEST(PrinterList, AnswersLeaveTheErrorStateAlone) {
  ListMachine machine("state");
  ListMachine::PutList(std::string(kControlFolder) + kPrinterListXp,
                       "<xml><p co=\"hp$\"><n co=\"laserjet$\" xp=\"1,8,4,0\"/></p></xml>");
  ListMachine::PutList(std::string(kControlFolder) + kPrinterList1200, "<xml/>");
  Page p;
  EXPECT_EQ(p.Supported("C:\\nowhere\\", "HP LaserJet"), -2);
  EXPECT_EQ(p.Supported("", "HP LaserJet"), 0);
  EXPECT_EQ(p.Supported("", "Epson"), 1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kFileMissing);
}

// The control's folder is its library's folder when that lies on the
// machine, else its install folder under Program Files.
TEST(PrinterList, TheControlsFolder) {
  {
    ListMachine machine("folder-default");
    EXPECT_EQ(ControlFolder(), "C:\\Program Files\\NVL\\WebAgent");
  }
  ListMachine machine("folder-own", "6.1", "c/Apps/WebAgent");
  std::filesystem::create_directories(winpath::ToHost("C:\\Apps\\WebAgent"));
  EXPECT_EQ(ControlFolder(), "C:\\Apps\\WebAgent");
  ListMachine::PutList(std::string("C:\\Apps\\WebAgent\\") + kPrinterList1200,
                       "<xml><p co=\"canon$\"><n co=\"ir$\" xp=\"1,8,4,0,1200\"/></p></xml>");
  Page p;
  EXPECT_EQ(p.ctl->Find1200Printer("Canon iR 2020"), 1);
  EXPECT_EQ(p.ctl->Find1200Printer("Canon LBP"), 0);
  EXPECT_EQ(p.ErrCode(), 0);
}

TEST(PrinterList, Find1200Printer) {
  ListMachine machine("find1200");
  Page p;
  // No list: the read error, kept for the caller.
  EXPECT_EQ(p.ctl->Find1200Printer("Canon iR 2020"), -2);
  EXPECT_EQ(p.ErrCode(), ctl_err::kFileMissing);
  ListMachine::PutList(std::string(kControlFolder) + kPrinterList1200,
                       "<xml><p co=\"canon$\"><n co=\"ir$\" xp=\"1,8,4,0,1200\"/></p></xml>");
  EXPECT_EQ(p.ctl->Find1200Printer("CANON IR 2020"), 1);
  EXPECT_EQ(p.ctl->Find1200Printer("Canon LBP"), 0);
  // Older systems have no 1200-dpi list to read.
  ListMachine old_machine("find1200-98", "4.10");
  ListMachine::PutList(std::string(kControlFolder) + kPrinterList1200,
                       "<xml><p co=\"canon$\"><n co=\"ir$\" xp=\"1,8,4,0,1200\"/></p></xml>");
  Page q;
  EXPECT_EQ(q.ctl->Find1200Printer("Canon iR 2020"), -2);
  EXPECT_EQ(q.ErrCode(), ctl_err::kFileMissing);
}

// ---------------------------------------------------------------------------
// Mark images.

constexpr char kMarkList[] = R"(<xml>
  <p co="hp$">
    <n co="laserjet 4$" xp="1,8,4,0"/>
    <n co="laserjet 5$" xp="2"/>
    <n co="laserjet 6$" xp="5,0,0,0"/>
    <n co="laserjet 7$" xp="1,50,0,0"/>
    <n co="laserjet 8$" xp="1,2,12,0"/>
    <n co="laserjet 9$" xp="3,,17,16777226,9"/>
    <n co="laserjet 2$" xp="-1,2,3"/>
  </p>
</xml>)";

constexpr char kMarkList1200[] = R"(<xml>
  <p co="canon$">
    <n co="ir 900$" xp="1,8,4,0,900"/>
    <n co="ir 700$" xp="1,8,4,0,700"/>
    <n co="ir 1200$" xp="2,3,5,0,1200"/>
    <n co="ir few$" xp="3,7"/>
    <n co="ir bad$" xp="9,0,0,0,1200"/>
  </p>
</xml>)";

struct Marks {
  ScopedVariant v[3];
  int32_t result = -12345;
  std::vector<uint8_t> Bytes(int i) const { return BytesOfVariant(v[i].v); }
};

// A call with every out-argument, or with the ones `present` names.
void MakeMarks(Page& p, const std::string& driver, Marks* m, const bool present[3] = nullptr) {
  std::vector<VARIANT> args = {Str(""), Str(driver)};
  for (int i = 0; i < 3; ++i) args.push_back(!present || present[i] ? Ref(&m->v[i].v) : Null());
  m->result = p.Run("CreateCopyProtectionMark", std::move(args)).Long();
}

TEST(MarkImages, MarkweavePicturesForAListedPrinter) {
  ListMachine machine("marks");
  ListMachine::PutList(std::string(kControlFolder) + kPrinterListXp, kMarkList);
  const std::string dir = testing_support::ScratchDir("mark-pairs");
  std::string check = markweave_testing::CheckCommand() + " " + ShellQuote(markweave_testing::DumpTables(dir));
  struct Case {
    const char* driver;
    const char* numbers;   // what Markweave must have drawn with
  };
  const Case cases[] = {
      {"HP LaserJet 4", "1,8,4"},
      {"HP LaserJet 5", "2,0,0"},   // missing values are 0
      {"HP LaserJet 9", "3,17,10"},   // empty fields do not count; the texture's low 24 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    Page p;
    Marks m;
    // What the page's VARIANTs held before is released, not leaked.
    m.v[0].v = MakeBstrVariant("old");
    MakeMarks(p, c.driver, &m);
    ASSERT_EQ(m.result, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.v[i].v.vt, VT_ARRAY | VT_UI1) << i;
    ASSERT_EQ(m.Bytes(0).size(), 58678u);
    ASSERT_EQ(m.Bytes(1).size(), 58678u);
    EXPECT_EQ(m.Bytes(2).size(), 0u);
    const std::string stem = dir + "/" + std::string(c.driver).substr(3);
    testing_support::WriteFile(stem + "_1.bmp", m.Bytes(0).data(), 58678);
    testing_support::WriteFile(stem + "_2.bmp", m.Bytes(1).data(), 58678);
    check += " " + ShellQuote(std::string(c.numbers) + "," + stem + "_1.bmp," + stem + "_2.bmp");
  }
  const auto r = testing_support::RunCommand(check);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output, "");

  // A null third argument: both images and no auxiliary array.
  Page p;
  Marks m;
  const bool present[3] = {true, true, false};
  MakeMarks(p, "HP LaserJet 4", &m, present);
  EXPECT_EQ(m.result, 0);
  EXPECT_EQ(m.Bytes(0).size(), 58678u);
  EXPECT_EQ(m.Bytes(1).size(), 58678u);
  EXPECT_EQ(m.v[2].v.vt, VT_EMPTY);
}

TEST(MarkImages, FailuresTouchNoVariant) {
  struct Case {
    const char* name;
    bool list_present;
    const char* driver;
    int32_t result;
    int32_t error;
  };
  const Case cases[] = {
      {"not listed", true, "Epson", -1, ctl_err::kPrinterNotListed},
      {"dense pattern 5", true, "HP LaserJet 6", -1, ctl_err::kMarkFailed},
      {"sparse pattern 50", true, "HP LaserJet 7", -1, ctl_err::kMarkFailed},
      {"texture 12", true, "HP LaserJet 8", -1, ctl_err::kMarkFailed},
      {"a negative pattern", true, "HP LaserJet 2", -1, ctl_err::kMarkFailed},
      {"no list", false, "HP LaserJet 4", -1, ctl_err::kFileMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListMachine machine("mark-failures");
    if (c.list_present) ListMachine::PutList(std::string(kControlFolder) + kPrinterListXp, kMarkList);
    Page p;
    Marks m;
    m.v[1].v = MakeLongVariant(77);
    MakeMarks(p, c.driver, &m);
    EXPECT_EQ(m.result, c.result);
    EXPECT_EQ(p.ErrCode(), c.error);
    EXPECT_EQ(p.ErrText(), ctl_err::Text(c.error));
    EXPECT_EQ(m.v[0].v.vt, VT_EMPTY);
    EXPECT_EQ(m.v[1].v.vt, VT_I4);
    EXPECT_EQ(m.v[1].v.lVal, 77);
  }
}

// The 1200-dpi pictures, once the control object is in the 1200-dpi mode.
TEST(MarkImages, The1200DpiListFirstInThe1200DpiMode) {
  ListMachine machine("marks1200");
  ListMachine::PutList(std::string(kControlFolder) + kPrinterListXp, kMarkList);
  ListMachine::PutList(std::string(kControlFolder) + kPrinterList1200, kMarkList1200);

  // What the maker draws for given numbers, called directly.
  auto drawn = [](int a, int b, int t, int resolution) {
    std::vector<char> i1(922678), i2(922678), aux(2048);
    int l1 = 0, l2 = 0, la = 0;
    EXPECT_EQ(CopyProtectorMake2(i1.data(), i2.data(), aux.data(), &l1, &l2, &la, a, b, t, 0, resolution), 0);
    return std::vector<uint8_t>(i1.begin(), i1.begin() + l1);
  };

  {
    // Before the mode is on, the 1200-dpi list is not read.
    Page p;
    Marks m;
    MakeMarks(p, "Canon iR 900", &m);
    EXPECT_EQ(m.result, -1);
    EXPECT_EQ(p.ErrCode(), ctl_err::kPrinterNotListed);
  }
  struct Case {
    const char* driver;
    int a, b, t, resolution;   // what the maker must have been asked for
    size_t size;
  };
  const Case cases[] = {
      {"Canon iR 900", 1, 8, 4, 900, 519478},
      {"Canon iR 700", 1, 8, 4, 0, 922678},   // an unknown resolution is passed as 0
      {"Canon iR 1200", 2, 3, 5, 1200, 922678},
      {"Canon iR few", 3, 7, 0, 0, 922678},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    Page p;
    p.ctl->EnterMode1200();
    Marks m;
    MakeMarks(p, c.driver, &m);
    ASSERT_EQ(m.result, 0);
    EXPECT_EQ(m.Bytes(0).size(), c.size);
    EXPECT_EQ(m.Bytes(1).size(), c.size);
    EXPECT_EQ(m.Bytes(2).size(), 0u);
    EXPECT_TRUE(m.Bytes(0) == drawn(c.a, c.b, c.t, c.resolution));
  }
  {
    // Not in the 1200-dpi list: the ordinary list and Markweave.
    Page p;
    p.ctl->EnterMode1200();
    Marks m;
    MakeMarks(p, "HP LaserJet 4", &m);
    ASSERT_EQ(m.result, 0);
    EXPECT_EQ(m.Bytes(0).size(), 58678u);
  }
  {
    Page p;
    p.ctl->EnterMode1200();
    Marks m;
    MakeMarks(p, "Canon iR bad", &m);
    EXPECT_EQ(m.result, -1);
    EXPECT_EQ(p.ErrCode(), ctl_err::kMarkFailed);
    EXPECT_EQ(m.v[0].v.vt, VT_EMPTY);
  }
  // An unreadable 1200-dpi list answers -2 with its error.
  ListMachine::Put(std::string(kControlFolder) + kPrinterList1200, "not sealed");
  Page p;
  p.ctl->EnterMode1200();
  Marks m;
  MakeMarks(p, "HP LaserJet 4", &m);
  EXPECT_EQ(m.result, -2);
  EXPECT_EQ(p.ErrCode(), ctl_err::kPrinterListOpen);
  std::filesystem::remove(winpath::ToHost(std::string(kControlFolder) + kPrinterList1200));
  MakeMarks(p, "HP LaserJet 4", &m);
  EXPECT_EQ(m.result, -2);
  EXPECT_EQ(p.ErrCode(), ctl_err::kFileMissing);
}

}  // namespace
