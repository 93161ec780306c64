/*
 * Tests PrinterSettings against printers installed through the spooler into a scratch machine
 * folder. Each test installs printers with given resolutions and stored quality and Y resolution,
 * runs Exchange, reads the stored pair back, then checks that Restore puts back the pair first
 * found. The cases cover the choice between 600 and 1200 dpi, the mode1200 flag, several printers
 * restored in any order, and restores that must change nothing.
 */
#include "PrinterSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Spooler.h"
#include "StoredQuality.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

using webagent::PrinterSettings;

using spooler_test::Stored;

class PrinterSettingsTest : public ::testing::Test {
 protected:
  // Every test gets a fresh scratch root, held by machine_ for the test's lifetime, so printers
  // from one test never reach another.
  void SetUp() override {
    winpath::Machine m;
    m.root = testing_support::ScratchDir("printing");
    machine_ = std::make_unique<winpath::ScopedMachine>(m);
  }

  // Installing again under an existing name replaces the stored settings; the case loop and the
  // forgotten-restore check rely on this.
  static void Install(const char* name, std::vector<spooler::Resolution> resolutions, int16_t quality, int16_t y,
                      bool with_devmode = true) {
    spooler::PrinterSetup setup;
    setup.name = name;
    setup.resolutions = std::move(resolutions);
    setup.print_quality = quality;
    setup.y_resolution = y;
    setup.with_devmode = with_devmode;
    ASSERT_TRUE(spooler::InstallPrinter(setup)) << name;
  }

  // Yields the stored pair as Stored{print quality, Y resolution}.
  static Stored Read(const char* name) { return spooler_test::ReadStored(name); }

  std::unique_ptr<winpath::ScopedMachine> machine_;
};

TEST_F(PrinterSettingsTest, ExchangeChoosesTheQualityForTheList) {
  std::vector<spooler::Resolution> many;
  // i from 0 to 19 gives 150, 300, …, 3000, which includes 1200 (i = 7) and 2400 (i = 15), so only
  // the list's length can explain the kSet600 expected below.
  for (int i = 0; i < 20; ++i) many.push_back({150 + 150 * i, 150 + 150 * i});
  struct Case {
    const char* name;
    std::vector<spooler::Resolution> offered;
    int16_t quality, y;
    bool listed, mode_before;
    PrinterSettings::Outcome want;
    Stored after;
    bool mode_after;
  };
  // In "first of several high ones" the driver offers 600, 2400, 1200 in that order and 2400 is
  // chosen; in the "high Y" cases a stored Y of 2400 exceeds the chosen quality and survives.
  const Case cases[] = {
      {"listed, driver offers 1200", {{600, 600}, {1200, 1200}}, 600, 600, true, false, PrinterSettings::kSet1200,
       {1200, 1200}, true},
      {"listed, driver tops out at 600", {{300, 300}, {600, 600}}, 300, 300, true, false, PrinterSettings::kSet600,
       {600, 600}, false},
      {"listed, mode already on, no 1200", {{300, 300}, {600, 600}}, 300, 300, true, true, PrinterSettings::kSet600,
       {600, 600}, true},
      {"not listed, driver offers 1200", {{600, 600}, {1200, 1200}}, 1200, 1200, false, false,
       PrinterSettings::kSet600, {600, 1200}, false},
      {"listed, first of several high ones", {{600, 600}, {2400, 2400}, {1200, 1200}}, 600, 600, true, false,
       PrinterSettings::kSet1200, {2400, 2400}, true},
      {"high Y kept at 600", {{600, 600}, {1200, 1200}}, 1200, 2400, false, false, PrinterSettings::kSet600,
       {600, 2400}, false},
      {"high Y kept at 1200", {{600, 600}, {1200, 1200}}, 600, 2400, true, false, PrinterSettings::kSet1200,
       {1200, 2400}, true},
      {"resolution list too long to trust", many, 300, 300, true, false, PrinterSettings::kSet600, {600, 600},
       false},
  };
  // A new PrinterSettings per case, so no saved entry carries over between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install("Mark Printer", c.offered, c.quality, c.y);
    PrinterSettings settings;
    bool mode = c.mode_before;
    EXPECT_EQ(settings.Exchange("Mark Printer", c.listed, mode), c.want);
    EXPECT_EQ(Read("Mark Printer"), c.after);
    EXPECT_EQ(mode, c.mode_after);
    EXPECT_TRUE(settings.Restore("Mark Printer"));
    // Restore must bring back exactly the quality and Y the case installed.
    EXPECT_EQ(Read("Mark Printer"), (Stored{c.quality, c.y}));
  }
}

// With no stored device mode the exchange still reaches 1200 dpi and turns the mode on.
TEST_F(PrinterSettingsTest, PrinterWithoutStoredDeviceModeTakesTheDriversDefaults) {
  Install("Bare", {{600, 600}, {1200, 1200}}, 600, 600, /*with_devmode=*/false);
  PrinterSettings settings;
  bool mode = false;
  ASSERT_EQ(settings.Exchange("Bare", true, mode), PrinterSettings::kSet1200);
  EXPECT_EQ(Read("Bare"), (Stored{1200, 1200}));
  EXPECT_TRUE(mode);
}

// Gamma is listed but offers no 1200, so with the mode already on from Alpha it is set to 600.
TEST_F(PrinterSettingsTest, SeveralPrintersRestoreTheirOwnSettingsInAnyOrder) {
  Install("Alpha", {{300, 300}, {600, 600}, {1200, 1200}}, 300, 300);
  Install("Beta", {{600, 600}, {1200, 1200}}, 1200, 2400);
  Install("Gamma", {{300, 300}, {600, 600}}, 300, 600);
  PrinterSettings settings;
  bool mode = false;
  ASSERT_EQ(settings.Exchange("Alpha", true, mode), PrinterSettings::kSet1200);
  ASSERT_EQ(settings.Exchange("Beta", false, mode), PrinterSettings::kSet600);
  ASSERT_EQ(settings.Exchange("Gamma", true, mode), PrinterSettings::kSet600);
  // A second exchange before the restore keeps the settings first found.
  ASSERT_EQ(settings.Exchange("alpha", true, mode), PrinterSettings::kSet1200);
  // Alpha still holds 1200 after the second exchange under another spelling of its name.
  EXPECT_EQ(Read("Alpha"), (Stored{1200, 1200}));
  EXPECT_EQ(Read("Beta"), (Stored{600, 2400}));
  EXPECT_EQ(Read("Gamma"), (Stored{600, 600}));

  // Restoring Beta leaves Alpha's changed settings in place.
  EXPECT_TRUE(settings.Restore("Beta"));
  EXPECT_EQ(Read("Beta"), (Stored{1200, 2400}));
  EXPECT_EQ(Read("Alpha"), (Stored{1200, 1200}));
  // The name is matched regardless of case, as "alpha" above also shows.
  EXPECT_TRUE(settings.Restore("GAMMA"));
  EXPECT_TRUE(settings.Restore("Alpha"));
  EXPECT_EQ(Read("Alpha"), (Stored{300, 300}));
  EXPECT_EQ(Read("Beta"), (Stored{1200, 2400}));
  EXPECT_EQ(Read("Gamma"), (Stored{300, 600}));
}

TEST_F(PrinterSettingsTest, NothingSavedOrUnknownPrinterChangesNothing) {
  Install("Alpha", {{600, 600}, {1200, 1200}}, 1200, 1200);
  PrinterSettings settings;
  EXPECT_FALSE(settings.Restore("Alpha"));
  EXPECT_EQ(Read("Alpha"), (Stored{1200, 1200}));

  bool mode = false;
  // An unknown printer leaves the flag untouched and saves nothing.
  EXPECT_EQ(settings.Exchange("No Such Printer", true, mode), PrinterSettings::kFailed);
  EXPECT_FALSE(mode);
  EXPECT_FALSE(settings.HasSaved("No Such Printer"));
  EXPECT_FALSE(settings.Restore("No Such Printer"));

  ASSERT_EQ(settings.Exchange("Alpha", false, mode), PrinterSettings::kSet600);
  ASSERT_TRUE(settings.Restore("Alpha"));
  // Restored settings are forgotten: a second restore has nothing to put back.
  ASSERT_TRUE(spooler::InstallPrinter([] {
    spooler::PrinterSetup s;
    s.name = "Alpha";
    s.resolutions = {{600, 600}, {1200, 1200}};
    s.print_quality = 600;
    s.y_resolution = 600;
    return s;
  }()));
  EXPECT_FALSE(settings.Restore("Alpha"));
  EXPECT_EQ(Read("Alpha"), (Stored{600, 600}));

  // A printer removed between exchange and restore keeps its saved settings.
  ASSERT_EQ(settings.Exchange("Alpha", false, mode), PrinterSettings::kSet600);
  // With the printer gone the spooler refuses the restore, yet the saved entry stays for a later
  // try.
  ASSERT_TRUE(spooler::RemovePrinter("Alpha"));
  EXPECT_FALSE(settings.Restore("Alpha"));
  EXPECT_TRUE(settings.HasSaved("Alpha"));
}

}  // namespace
