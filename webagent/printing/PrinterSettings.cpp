#include "PrinterSettings.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Spooler.h"

namespace webagent {
namespace {

constexpr int16_t k600 = 600;
constexpr int32_t k1200 = 1200;
// The resolution lists drivers report are short; a longer answer is not
// trusted to be one.
constexpr int kMaxResolutions = 19;

struct PrinterCloser {
  void operator()(void* h) const { ClosePrinter(h); }
};
using PrinterHandle = std::unique_ptr<void, PrinterCloser>;

// A printer's level-2 information with its default device mode, each in a
// block of its own so that the device mode can be attached when the spooler
// holds none.
struct PrinterState {
  PrinterHandle handle;
  std::vector<uint8_t> info_block;
  std::vector<uint8_t> devmode_block;
  PRINTER_INFO_2A* info = nullptr;
  DEVMODEA* devmode = nullptr;
};

bool Load(const std::string& name, PrinterState& s) {
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterA(name.c_str(), &h, &defaults) || !h) return false;
  s.handle.reset(h);
  DWORD need = 0;
  GetPrinterA(h, 2, nullptr, 0, &need);
  if (need < sizeof(PRINTER_INFO_2A)) return false;
  s.info_block.assign(need, 0);
  if (!GetPrinterA(h, 2, s.info_block.data(), need, &need)) return false;
  s.info = reinterpret_cast<PRINTER_INFO_2A*>(s.info_block.data());
  if (!s.info->pDevMode) {
    const LONG size = DocumentPropertiesA(nullptr, h, name.c_str(), nullptr, nullptr, 0);
    if (size < static_cast<LONG>(sizeof(DEVMODEA))) return false;
    s.devmode_block.assign(static_cast<size_t>(size), 0);
    auto* dm = reinterpret_cast<DEVMODEA*>(s.devmode_block.data());
    if (DocumentPropertiesA(nullptr, h, name.c_str(), dm, nullptr, DM_OUT_BUFFER) != IDOK) return false;
    s.info->pDevMode = dm;
  }
  s.devmode = s.info->pDevMode;
  return true;
}

bool Merge(const std::string& name, PrinterState& s) {
  s.devmode->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
  return DocumentPropertiesA(nullptr, s.handle.get(), name.c_str(), s.devmode, s.devmode,
                             DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK;
}

// The first resolution of 1200 dpi or more the driver offers, or 0.
int32_t HighResolution(const std::string& name, const PRINTER_INFO_2A& info) {
  const char* port = info.pPortName ? info.pPortName : "";
  const int count = DeviceCapabilitiesA(name.c_str(), port, DC_ENUMRESOLUTIONS, nullptr, nullptr);
  if (count < 1 || count > kMaxResolutions) return 0;
  std::vector<LONG> pairs(static_cast<size_t>(count) * 2);
  if (DeviceCapabilitiesA(name.c_str(), port, DC_ENUMRESOLUTIONS, reinterpret_cast<char*>(pairs.data()), nullptr) !=
      count)
    return 0;
  for (int i = 0; i < count; ++i)
    if (pairs[2 * i] >= k1200) return pairs[2 * i];
  return 0;
}

void Set600(DEVMODEA& dm, int16_t saved_y) {
  dm.dmPrintQuality = k600;
  if (saved_y <= k600) dm.dmYResolution = k600;
}

}  // namespace

std::string PrinterSettings::Key(const std::string& printer_name) {
  // The spooler compares printer names without regard to ASCII case.
  std::string key = printer_name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

bool PrinterSettings::HasSaved(const std::string& printer_name) const {
  return saved_.count(Key(printer_name)) != 0;
}

PrinterSettings::Outcome PrinterSettings::Exchange(const std::string& printer_name, bool listed_1200,
                                                   bool& mode1200) {
  PrinterState s;
  if (!Load(printer_name, s)) return kFailed;
  DEVMODEA& dm = *s.devmode;
  const Saved found{dm.dmPrintQuality, dm.dmYResolution};

  bool chose_1200 = false;
  const int32_t high = listed_1200 ? HighResolution(printer_name, *s.info) : 0;
  if (high > 0 && high <= INT16_MAX) {
    dm.dmPrintQuality = static_cast<int16_t>(high);
    if (found.y_resolution <= k1200) dm.dmYResolution = static_cast<int16_t>(high);
    chose_1200 = true;
  } else {
    Set600(dm, found.y_resolution);
  }
  const bool mode_after = mode1200 || chose_1200;
  if (!Merge(printer_name, s)) return kFailed;
  if (mode_after && dm.dmPrintQuality < k1200) {
    Set600(dm, found.y_resolution);
    if (!Merge(printer_name, s)) return kFailed;
  }
  if (!SetPrinterA(s.handle.get(), 2, s.info_block.data(), 0)) return kFailed;

  // A second exchange before the restore must not take the settings it
  // made itself for the ones to put back.
  saved_.emplace(Key(printer_name), found);
  mode1200 = mode_after;
  return chose_1200 ? kSet1200 : kSet600;
}

bool PrinterSettings::Restore(const std::string& printer_name) {
  const auto it = saved_.find(Key(printer_name));
  if (it == saved_.end()) return false;
  PrinterState s;
  if (!Load(printer_name, s)) return false;
  s.devmode->dmPrintQuality = it->second.print_quality;
  s.devmode->dmYResolution = it->second.y_resolution;
  if (!Merge(printer_name, s) || !SetPrinterA(s.handle.get(), 2, s.info_block.data(), 0)) return false;
  saved_.erase(it);
  return true;
}

}  // namespace webagent
