// Changing and restoring printer settings as a page does, on both paths:
// directly through the spooler (XP) and through the elevated server program
// (Windows 7). The spooler's own table, read afresh through its calls, is
// what the tests check before and after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlErrors.h"
#include "Cp949.h"
#include "ElevationTestSupport.h"
#include "Spooler.h"
#include "StoredQuality.h"
#include "CWebAgentCtrl.h"

namespace {

using elevation_test::Machine;
using elevation_test::Path;
using page::Str;

using spooler_test::Stored;

Stored Read(const std::string& name) { return spooler_test::ReadStored(name); }

struct Printer {
  const char* name;
  const char* driver;
  std::vector<spooler::Resolution> offered;
  Stored start;
};

// Canon iR drivers are in the 1200-dpi list.
const Printer kPrinters[] = {
    {"Office iR", "Canon iR 2020 PCL", {{300, 300}, {600, 600}, {1200, 1200}}, {300, 300}},
    {"Plotter", "Epson Stylus", {{300, 300}, {600, 600}}, {300, 2400}},
    {"Old iR", "Canon iR 1600", {{300, 300}, {600, 600}}, {300, 300}},
};

void Install(const Printer& p) {
  spooler::PrinterSetup setup;
  setup.name = p.name;
  setup.driver = p.driver;
  setup.resolutions = p.offered;
  setup.print_quality = p.start.quality;
  setup.y_resolution = p.start.y;
  ASSERT_TRUE(spooler::InstallPrinter(setup)) << p.name;
}

class PrinterExchange : public ::testing::TestWithParam<Path> {
 protected:
  void PutLists() {
    testing_support::WriteFile(Machine::InFolder("PrinterList1200_XP.dat"),
                               Machine::Sealed("<xml><p co=\"canon$\"><n co=\"ir$\" xp=\"1,8,4,0,1200\"/></p></xml>"));
    for (const Printer& p : kPrinters) Install(p);
  }
};

// Several printers exchanged and restored in mixed order: each gets the
// quality its list entry and driver allow and comes back to its own
// settings, never another's.
TEST_P(PrinterExchange, SeveralPrintersInAnyOrder) {
  Machine machine("exchange", GetParam());
  PutLists();
  page::ControlPage p;
  auto exchange = [&](const Printer& pr) {
    return p.Run("ExchangePrinterInfo", {Str(pr.name), Str(pr.driver)}).Long();
  };
  auto restore = [&](const Printer& pr) {
    return p.Run("RestorePrinterInfo", {Str(pr.name), Str(pr.driver)}).Long();
  };
  const Printer& ir = kPrinters[0];
  const Printer& plotter = kPrinters[1];
  const Printer& old_ir = kPrinters[2];

  ASSERT_EQ(exchange(plotter), 0) << p.ErrText();
  EXPECT_EQ(Read(plotter.name), (Stored{600, 2400}));   // a higher Y resolution stays
  EXPECT_EQ(p.ctl->mode1200(), 0);
  ASSERT_EQ(exchange(ir), 0) << p.ErrText();
  EXPECT_EQ(Read(ir.name), (Stored{1200, 1200}));
  EXPECT_EQ(p.ctl->mode1200(), 1);
  // Listed, but its driver tops out at 600 dpi: the mode stays on.
  ASSERT_EQ(exchange(old_ir), 0) << p.ErrText();
  EXPECT_EQ(Read(old_ir.name), (Stored{600, 600}));
  EXPECT_EQ(p.ctl->mode1200(), 1);

  EXPECT_EQ(restore(ir), 0) << p.ErrText();
  EXPECT_EQ(Read(ir.name), ir.start);
  EXPECT_EQ(Read(plotter.name), (Stored{600, 2400}));
  // A second exchange before the restore keeps what the first one found.
  ASSERT_EQ(exchange(plotter), 0);
  EXPECT_EQ(restore(plotter), 0);
  EXPECT_EQ(Read(plotter.name), plotter.start);
  EXPECT_EQ(restore(old_ir), 0);
  for (const Printer& pr : kPrinters) EXPECT_EQ(Read(pr.name), pr.start) << pr.name;

  // Nothing saved any more: the restore fails and changes nothing.
  EXPECT_EQ(restore(ir), -1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kPrinterRestore);
  EXPECT_EQ(p.ErrText(), testing_support::Cp949("프린터 속성 원복에 실패하였습니다."));
  EXPECT_EQ(Read(ir.name), ir.start);
}

TEST_P(PrinterExchange, UnknownPrinterFails) {
  Machine machine("exchange-unknown", GetParam());
  PutLists();
  page::ControlPage p;
  EXPECT_EQ(p.Run("ExchangePrinterInfo", {Str("Nowhere"), Str("Canon iR 2020")}).Long(), -1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kPrinterChange);
  EXPECT_EQ(p.ErrText(), testing_support::Cp949("프린터 속성 변경에 실패하였습니다."));
  EXPECT_EQ(p.Run("RestorePrinterInfo", {Str("Nowhere"), Str("Canon iR 2020")}).Long(), -1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kPrinterRestore);
  EXPECT_EQ(p.ctl->mode1200(), 0);
}

// Without the 1200-dpi list the lookup's error stays for the page, and the
// printer still gets 600 dpi.
TEST_P(PrinterExchange, UnreadableListStillSets600) {
  Machine machine("exchange-nolist", GetParam());
  for (const Printer& pr : kPrinters) Install(pr);
  page::ControlPage p;
  EXPECT_EQ(p.Run("ExchangePrinterInfo", {Str(kPrinters[0].name), Str(kPrinters[0].driver)}).Long(), 0);
  EXPECT_EQ(p.ErrCode(), ctl_err::kFileMissing);
  EXPECT_EQ(Read(kPrinters[0].name), (Stored{600, 600}));
  EXPECT_EQ(p.ctl->mode1200(), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, PrinterExchange, ::testing::Values(Path::kDirect, Path::kElevated),
                         [](const ::testing::TestParamInfo<Path>& i) {
                           return std::string(i.param == Path::kDirect ? "Direct" : "Elevated");
                         });

// Windows 7 without the server's class: every call fails with 52 until the
// server can be started, and then the calls go through.
TEST(PrinterExchangeElevated, ServerThatCannotStartGives52UntilItCan) {
  Machine machine("exchange-noserver", Path::kElevated, /*register_server=*/false);
  Install(kPrinters[1]);
  page::ControlPage p;
  const std::string elevation_text = testing_support::Cp949("권한 상승에 실패하였습니다.");
  for (const char* method : {"ExchangePrinterInfo", "RestorePrinterInfo"}) {
    SCOPED_TRACE(method);
    EXPECT_EQ(p.Run(method, {Str(kPrinters[1].name), Str(kPrinters[1].driver)}).Long(), -1);
    EXPECT_EQ(p.ErrCode(), ctl_err::kElevation);
    EXPECT_EQ(p.ErrText(), elevation_text);
  }
  EXPECT_EQ(Read(kPrinters[1].name), kPrinters[1].start);
  EXPECT_EQ(TheApp().elevated_server_root(), nullptr);

  Machine::RegisterServer();
  EXPECT_EQ(p.Run("ExchangePrinterInfo", {Str(kPrinters[1].name), Str(kPrinters[1].driver)}).Long(), 0);
  EXPECT_EQ(Read(kPrinters[1].name), (Stored{600, 2400}));
  // A second control object shares the module's one server and its own
  // reference; the server's object keeps what the first exchange found.
  page::ControlPage second;
  EXPECT_EQ(second.Run("RestorePrinterInfo", {Str(kPrinters[1].name), Str(kPrinters[1].driver)}).Long(), 0);
  EXPECT_EQ(Read(kPrinters[1].name), kPrinters[1].start);
}

}  // namespace
