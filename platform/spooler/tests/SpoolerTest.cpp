/*
 * Exercises the spooler calls end to end. Each test installs printers with
 * spooler::InstallPrinter, opens them with OpenPrinterA and reads level-2 records with
 * GetPrinterA. The checks cover both the Win32 record and the registry values behind it.
 * Device-mode fields are read as raw bytes at fixed offsets, so the byte layout is checked and not
 * only the struct's field names.
 */
#include "Spooler.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Registry.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

using testing_support::Bytes;
namespace reg = winpath::registry;

// The key under HKEY_LOCAL_MACHINE that holds one subkey per printer; tests append "\\<name>" to
// reach a printer's values.
constexpr char kPrinters[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

// Offsets of the DEVMODEA fields as the Windows SDK lays them out (wingdi.h);
// the device mode crosses process boundaries as these bytes.
int16_t Field16(const uint8_t* dm, size_t offset) {
  // memcpy rather than a pointer cast, because offsets such as 58 are read out of a byte buffer
  // with no alignment assumed.
  int16_t v;
  std::memcpy(&v, dm + offset, 2);
  return v;
}
// dmSize sits at 36, right after the 32-byte device name and two WORDs; dmFormName at 70 follows
// dmCollate at 68.
constexpr size_t kDmSize = 36, kDmDriverExtra = 38, kDmFields = 40, kDmOrientation = 44, kDmPrintQuality = 58,
                 kDmYResolution = 64, kDmFormName = 70;

// Only the name is set; driver, port, the 300 and 600 dpi resolutions and print quality 600 keep
// PrinterSetup's defaults.
spooler::PrinterSetup Named(const char* name) {
  spooler::PrinterSetup setup;
  setup.name = name;
  return setup;
}

class Spooler : public ::testing::Test {
 protected:
  // The ScopedMachine held in machine_ points the machine at a scratch directory for the length of
  // the test.
  void SetUp() override {
    winpath::Machine m;
    m.root = testing_support::ScratchDir("spooler");
    machine_ = std::make_unique<winpath::ScopedMachine>(m);
  }

  // Access 0 passes no defaults, so the handle gets PRINTER_ACCESS_USE; any other value is passed
  // in a PRINTER_DEFAULTSA.
  static HANDLE Open(const char* name, DWORD access = 0) {
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterA(name, &h, access ? &defaults : nullptr)) << name;
    return h;
  }

  // Two calls: the first, with no buffer, must fail and report the size; the second fills a buffer
  // of exactly that size. The record's strings and device mode lie in the same buffer, so it must
  // outlive any pointer read through Info.
  static Bytes Level2(HANDLE h) {
    DWORD need = 0;
    EXPECT_FALSE(GetPrinterA(h, 2, nullptr, 0, &need));
    Bytes buf(need);
    EXPECT_TRUE(GetPrinterA(h, 2, buf.data(), need, &need));
    return buf;
  }

  // The record sits at the start of the buffer, and its pointers point into that same buffer.
  static PRINTER_INFO_2A* Info(Bytes& buf) { return reinterpret_cast<PRINTER_INFO_2A*>(buf.data()); }

  std::unique_ptr<winpath::ScopedMachine> machine_;
};

TEST_F(Spooler, ReadsAnInstalledPrinterWithItsDeviceModeInTheWindowsLayout) {
  spooler::PrinterSetup setup;
  setup.name = "Office Laser";
  setup.driver = "HP LaserJet 4";
  setup.port = "USB001";
  setup.datatype = "NT EMF 1.008";
  setup.attributes = PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_ENABLE_DEVQ;
  setup.orientation = DMORIENT_LANDSCAPE;
  setup.print_quality = 1200;
  setup.y_resolution = 2400;
  // Five driver bytes make dmDriverExtra 5 and the stored device mode 156 + 5 = 161 bytes.
  setup.driver_extra = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
  ASSERT_TRUE(spooler::InstallPrinter(setup));

  HANDLE h = Open("office LASER");   // names ignore case
  Bytes buf = Level2(h);
  const PRINTER_INFO_2A* info = Info(buf);
  EXPECT_STREQ(info->pPrinterName, "Office Laser");
  EXPECT_STREQ(info->pDriverName, "HP LaserJet 4");
  EXPECT_STREQ(info->pPortName, "USB001");
  EXPECT_STREQ(info->pDatatype, "NT EMF 1.008");
  EXPECT_EQ(info->Attributes, PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_ENABLE_DEVQ);
  ASSERT_NE(info->pDevMode, nullptr);
  // Every pointer lies inside the caller's buffer.
  for (const void* p : {static_cast<const void*>(info->pPrinterName), static_cast<const void*>(info->pDevMode)}) {
    EXPECT_GE(static_cast<const uint8_t*>(p), buf.data());
    EXPECT_LT(static_cast<const uint8_t*>(p), buf.data() + buf.size());
  }
  const auto* dm = reinterpret_cast<const uint8_t*>(info->pDevMode);
  EXPECT_EQ(Field16(dm, kDmSize), 156);
  EXPECT_EQ(Field16(dm, kDmDriverExtra), 5);
  EXPECT_EQ(Field16(dm, kDmOrientation), 2);
  EXPECT_EQ(Field16(dm, kDmPrintQuality), 1200);
  EXPECT_EQ(Field16(dm, kDmYResolution), 2400);
  // dmDeviceName at offset 0 holds the printer name; the form name "A4" is not in the setup but is
  // filled in by the spooler.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dm)), "Office Laser");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dm + kDmFormName)), "A4");
  EXPECT_EQ(Bytes(dm + 156, dm + 161), setup.driver_extra);

  // The table is the registry entry Windows keeps for a printer.
  const std::string key = std::string(kPrinters) + "\\Office Laser";
  EXPECT_EQ(reg::GetString(winpath::Hive::kLocalMachine, key, "Printer Driver"), "HP LaserJet 4");
  const auto stored = reg::GetValue(winpath::Hive::kLocalMachine, key, "Default DevMode");
  ASSERT_TRUE(stored);
  // The registry blob matches the returned device mode byte for byte, driver bytes included.
  EXPECT_EQ(stored->data, Bytes(dm, dm + 161));
  EXPECT_TRUE(ClosePrinter(h));
  EXPECT_FALSE(ClosePrinter(h));   // closed handles are refused, not freed twice
}

TEST_F(Spooler, RefusesNamesThatAreNotLocalPrinters) {
  ASSERT_TRUE(spooler::InstallPrinter(Named("Known")));
  // An unknown name, the empty name, and names holding a backslash are all refused, both by
  // OpenPrinterA and by DeviceCapabilitiesA.
  for (const char* name : {"Unknown", "", "\\\\server\\Known", "Known\\x"}) {
    SCOPED_TRACE(name);
    // Seeded with a non-null value to show that a failed open clears it.
    HANDLE h = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(OpenPrinterA(name, &h, nullptr));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(DeviceCapabilitiesA(name, nullptr, DC_ENUMRESOLUTIONS, nullptr, nullptr), -1);
  }
  DWORD need = 0;
  // An address that OpenPrinterA never returned is refused as a handle.
  EXPECT_FALSE(GetPrinterA(reinterpret_cast<HANDLE>(&need), 2, nullptr, 0, &need));
}

TEST_F(Spooler, SetPrinterNeedsAdministerAccessAndKeepsTheQueueSettings) {
  ASSERT_TRUE(spooler::InstallPrinter(Named("P1")));
  // Opened without defaults, so the handle only has use access and the level-2 SetPrinterA below
  // must fail.
  HANDLE user = Open("P1");
  Bytes buf = Level2(user);
  Info(buf)->Attributes = PRINTER_ATTRIBUTE_DIRECT;
  EXPECT_FALSE(SetPrinterA(user, 2, buf.data(), 0));
  ClosePrinter(user);

  HANDLE admin = Open("P1", PRINTER_ALL_ACCESS);
  buf = Level2(admin);
  PRINTER_INFO_2A* info = Info(buf);
  info->Attributes = PRINTER_ATTRIBUTE_DIRECT;
  char raw[] = "RAW";
  // The data type may point outside the GetPrinterA buffer; the string's contents are what
  // SetPrinterA keeps.
  info->pDatatype = raw;
  // pDevMode points inside buf, so editing it here changes the device mode that SetPrinterA
  // stores.
  info->pDevMode->dmOrientation = DMORIENT_LANDSCAPE;
  // With administer access, level 1 is still refused; only level 2 is kept.
  EXPECT_FALSE(SetPrinterA(admin, 1, buf.data(), 0));
  ASSERT_TRUE(SetPrinterA(admin, 2, buf.data(), 0));
  ClosePrinter(admin);

  HANDLE again = Open("P1");
  Bytes after = Level2(again);
  EXPECT_EQ(Info(after)->Attributes, PRINTER_ATTRIBUTE_DIRECT);
  EXPECT_STREQ(Info(after)->pDatatype, "RAW");
  EXPECT_EQ(Info(after)->pDevMode->dmOrientation, DMORIENT_LANDSCAPE);
  ClosePrinter(again);
}

TEST_F(Spooler, TheDriverSettlesOnAResolutionItOffers) {
  struct Case {
    const char* name;
    std::vector<spooler::Resolution> offered;
    int16_t asked;
    int16_t got;
  };
  // Worked cases: from {300, 1200}, asking 600 gives 300, the largest x below it; from {300, 600},
  // asking 1200 gives 600 and asking 100 gives 300, the smallest. A non-positive quality such as
  // -1 passes through unchanged.
  const Case cases[] = {
      {"offered", {{600, 600}, {1200, 1200}}, 1200, 1200},
      {"above the best", {{300, 300}, {600, 600}}, 1200, 600},
      {"between two", {{300, 300}, {1200, 1200}}, 600, 300},
      {"below the least", {{300, 300}, {600, 600}}, 100, 300},
      {"draft keeps its code", {{300, 300}}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spooler::PrinterSetup setup = Named("R");
    setup.resolutions = c.offered;
    // 2400 is deliberately unlike any asked value, so any change to dmYResolution would show.
    setup.y_resolution = 2400;
    ASSERT_TRUE(spooler::InstallPrinter(setup));
    HANDLE h = Open("R");
    // fMode 0 returns the size; with no driver bytes in the setup that is just sizeof(DEVMODEA),
    // 156.
    const LONG size = DocumentPropertiesA(nullptr, h, "R", nullptr, nullptr, 0);
    ASSERT_EQ(size, 156);
    Bytes block(size);
    auto* dm = reinterpret_cast<DEVMODEA*>(block.data());
    ASSERT_EQ(DocumentPropertiesA(nullptr, h, "R", dm, nullptr, DM_OUT_BUFFER), IDOK);
    dm->dmPrintQuality = c.asked;
    // Only the print quality is flagged, so only it is merged.
    dm->dmFields = DM_PRINTQUALITY;
    dm->dmYResolution = 1200;   // not in dmFields: stays as the printer has it
    // The same block serves as input and output.
    ASSERT_EQ(DocumentPropertiesA(nullptr, h, "R", dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(Field16(block.data(), kDmPrintQuality), c.got);
    EXPECT_EQ(Field16(block.data(), kDmYResolution), 2400);
    // Merging is for the call only; the stored default is unchanged.
    Bytes info = Level2(h);
    // 600 is the print_quality default the setup stored.
    EXPECT_EQ(Info(info)->pDevMode->dmPrintQuality, 600);

    // Two int32 values per resolution. The lowercase name "r" and an explicit port show that this
    // lookup also ignores case.
    std::vector<int32_t> pairs(2 * c.offered.size());
    EXPECT_EQ(DeviceCapabilitiesA("r", "LPT1:", DC_ENUMRESOLUTIONS, reinterpret_cast<char*>(pairs.data()), nullptr),
              static_cast<int>(c.offered.size()));
    EXPECT_EQ(pairs[0], c.offered[0].x);
    EXPECT_EQ(pairs[1], c.offered[0].y);
    ClosePrinter(h);
  }
}

TEST_F(Spooler, AStoredDeviceModeThatIsNotWholeCountsAsAbsent) {
  spooler::PrinterSetup setup = Named("Broken");
  // A single 1200 dpi resolution makes the driver's default quality 1200, unlike the stored 600,
  // so the check can tell which one answered.
  setup.resolutions = {{1200, 1200}};
  ASSERT_TRUE(spooler::InstallPrinter(setup));
  const std::string key = std::string(kPrinters) + "\\Broken";
  const auto good = reg::GetValue(winpath::Hive::kLocalMachine, key, "Default DevMode");
  ASSERT_TRUE(good);
  struct Case {
    const char* name;
    Bytes blob;
  };
  // 100 lands in the low byte of dmSize, so the stored size reads 100 instead of 156.
  Bytes short_size = good->data;
  short_size[kDmSize] = 100;
  Bytes extra_claimed = good->data;
  // The blob stays 156 bytes long while claiming 40 driver bytes after it.
  extra_claimed[kDmDriverExtra] = 40;   // claims driver bytes that are not there
  const Case cases[] = {
      {"truncated", Bytes(good->data.begin(), good->data.begin() + 80)},
      {"wrong dmSize", short_size},
      {"missing driver bytes", extra_claimed},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written straight to the registry, bypassing InstallPrinter.
    ASSERT_TRUE(reg::SetValue(winpath::Hive::kLocalMachine, key, "Default DevMode", {winpath::kRegBinary, c.blob}));
    HANDLE h = Open("Broken");
    Bytes info = Level2(h);
    EXPECT_EQ(Info(info)->pDevMode, nullptr);
    // The driver's defaults stand in, with its first resolution.
    ASSERT_EQ(DocumentPropertiesA(nullptr, h, "Broken", nullptr, nullptr, 0), 156);
    Bytes dm(156);
    ASSERT_EQ(DocumentPropertiesA(nullptr, h, "Broken", reinterpret_cast<DEVMODEA*>(dm.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(Field16(dm.data(), kDmPrintQuality), 1200);
    // 1 is portrait, the driver's default orientation.
    EXPECT_EQ(Field16(dm.data(), kDmOrientation), 1);
    uint32_t fields;
    // dmFields is 4 bytes at offset 40.
    std::memcpy(&fields, dm.data() + kDmFields, 4);
    EXPECT_TRUE(fields & DM_PRINTQUALITY);
    ClosePrinter(h);
  }
}

}  // namespace
