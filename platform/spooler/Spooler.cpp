/*
 * Implements OpenPrinterA, ClosePrinter, GetPrinterA, SetPrinterA, DocumentPropertiesA and
 * DeviceCapabilitiesA over the printer table. A handle is a heap OpenPrinter registered in g_open
 * under g_mutex. The handle-taking calls copy the record under the lock, then reload the printer
 * from the table by name, so a printer removed after opening makes those calls fail. Device modes
 * passed in are merged field by field into the stored one, or into the default. GetPrinterA lays
 * the strings and the device mode out after the record in the caller's buffer.
 */
#include "Spooler.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "PrinterTable.h"

namespace {

using spooler::PrinterEntry;
using spooler::Resolution;

// name is the table's spelling. access comes from the caller's defaults at open time.
struct OpenPrinter {
  std::string name;
  DWORD access = 0;
};

std::mutex g_mutex;
// Holds every live handle. Lookups test membership, so a handle never opened or already closed is
// refused instead of dereferenced.
std::set<OpenPrinter*> g_open;

// The printer behind a handle, or null when the handle is not open.
std::unique_ptr<OpenPrinter> CopyOf(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = g_open.find(static_cast<OpenPrinter*>(handle));
  if (it == g_open.end()) return nullptr;
  return std::make_unique<OpenPrinter>(**it);
}

std::vector<uint8_t> CurrentDevMode(const PrinterEntry& entry) {
  return entry.devmode.empty() ? spooler::DefaultDevMode(entry) : entry.devmode;
}

// The device mode must be at least sizeof(DEVMODEA) long. Both the stored mode (checked on load)
// and DefaultDevMode's result are.
DEVMODEA HeadOf(const std::vector<uint8_t>& devmode) {
  DEVMODEA dm;
  std::memcpy(&dm, devmode.data(), sizeof dm);
  return dm;
}

// What the driver makes of a print quality it is asked for.
int16_t SupportedQuality(const std::vector<Resolution>& list, int16_t asked) {
  if (asked <= 0 || list.empty()) return asked;
  int32_t below = 0, smallest = INT32_MAX;
  for (const Resolution& r : list) {
    if (r.x == asked) return asked;
    if (r.x < asked) below = std::max(below, r.x);
    smallest = std::min(smallest, r.x);
  }
  return static_cast<int16_t>(std::min<int32_t>(below > 0 ? below : smallest, INT16_MAX));
}

// Takes a field from in only when its dmFields bit is set and the value is in range. Any other
// field keeps dm's value.
void Merge(DEVMODEA& dm, const DEVMODEA& in, const std::vector<Resolution>& resolutions) {
  if ((in.dmFields & DM_ORIENTATION) &&
      (in.dmOrientation == DMORIENT_PORTRAIT || in.dmOrientation == DMORIENT_LANDSCAPE))
    dm.dmOrientation = in.dmOrientation;
  if ((in.dmFields & DM_PAPERSIZE) && in.dmPaperSize > 0) dm.dmPaperSize = in.dmPaperSize;
  if ((in.dmFields & DM_COPIES) && in.dmCopies > 0) dm.dmCopies = in.dmCopies;
  if (in.dmFields & DM_PRINTQUALITY) dm.dmPrintQuality = SupportedQuality(resolutions, in.dmPrintQuality);
  if ((in.dmFields & DM_COLOR) && (in.dmColor == 1 || in.dmColor == 2)) dm.dmColor = in.dmColor;
  if ((in.dmFields & DM_DUPLEX) && in.dmDuplex >= 1 && in.dmDuplex <= 3) dm.dmDuplex = in.dmDuplex;
  if ((in.dmFields & DM_YRESOLUTION) && in.dmYResolution > 0) dm.dmYResolution = in.dmYResolution;
}

// Lays the strings of PRINTER_INFO_2A out behind the record.
class InfoWriter {
 public:
  // used_ starts past the record, because GetPrinterA copies the record into the buffer's start
  // last. Text and DevMode do not consult size_, since GetPrinterA checks cbBuf against InfoSize
  // first.
  InfoWriter(BYTE* base, size_t size) : base_(base), size_(size), used_(sizeof(PRINTER_INFO_2A)) {}
  char* Text(const std::string& text) {
    char* at = reinterpret_cast<char*>(base_ + used_);
    std::memcpy(at, text.c_str(), text.size() + 1);
    used_ += text.size() + 1;
    return at;
  }
  DEVMODEA* DevMode(const std::vector<uint8_t>& devmode) {
    // The device mode starts on an 8-byte boundary. For example, used_ 45 becomes 48.
    used_ = Aligned(used_);
    auto* at = reinterpret_cast<DEVMODEA*>(base_ + used_);
    std::memcpy(at, devmode.data(), devmode.size());
    used_ += devmode.size();
    return at;
  }
  size_t used() const { return used_; }
  size_t size() const { return size_; }
  static size_t Aligned(size_t n) { return (n + 7) & ~size_t{7}; }

 private:
  BYTE* base_;
  size_t size_;
  size_t used_;
};

constexpr char kPrintProcessor[] = "winprint";

// Must follow the writer's layout: the record, then the four strings and the processor name each
// with its NUL, then an 8-byte alignment, then the device mode.
size_t InfoSize(const PrinterEntry& entry, const std::vector<uint8_t>& devmode) {
  size_t n = sizeof(PRINTER_INFO_2A);
  for (const std::string* s : {&entry.name, &entry.port, &entry.driver, &entry.datatype}) n += s->size() + 1;
  n += sizeof kPrintProcessor;
  return InfoWriter::Aligned(n) + devmode.size();
}

}  // namespace

extern "C" {

// The out handle is cleared before any other check, so every failure leaves null there. A
// DesiredAccess of zero becomes PRINTER_ACCESS_USE.
BOOL OpenPrinterA(const char* pPrinterName, HANDLE* phPrinter, const PRINTER_DEFAULTSA* pDefault) {
  if (!phPrinter) return 0;
  *phPrinter = nullptr;
  if (!pPrinterName) return 0;
  const auto entry = spooler::LoadPrinter(pPrinterName);
  if (!entry) return 0;
  auto open = std::make_unique<OpenPrinter>();
  open->name = entry->name;
  open->access = pDefault && pDefault->DesiredAccess ? pDefault->DesiredAccess : PRINTER_ACCESS_USE;
  std::lock_guard<std::mutex> lock(g_mutex);
  // The pointer is registered before release(), so a handle is never given out without being in
  // g_open.
  g_open.insert(open.get());
  *phPrinter = open.release();
  return 1;
}

// Only registered pointers are deleted, so a second close of the same handle returns 0.
BOOL ClosePrinter(HANDLE hPrinter) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = g_open.find(static_cast<OpenPrinter*>(hPrinter));
  if (it == g_open.end()) return 0;
  delete *it;
  g_open.erase(it);
  return 1;
}

BOOL GetPrinterA(HANDLE hPrinter, DWORD Level, BYTE* pPrinter, DWORD cbBuf, DWORD* pcbNeeded) {
  const auto open = CopyOf(hPrinter);
  if (!open || Level != 2 || !pcbNeeded) return 0;
  const auto entry = spooler::LoadPrinter(open->name);
  if (!entry) return 0;
  const std::vector<uint8_t>& devmode = entry->devmode;
  // pcbNeeded is set even when the buffer is too small, so a caller can ask once for the size and
  // then call again.
  const size_t need = InfoSize(*entry, devmode);
  *pcbNeeded = static_cast<DWORD>(need);
  if (!pPrinter || cbBuf < need) return 0;
  std::memset(pPrinter, 0, need);
  InfoWriter out(pPrinter, cbBuf);
  PRINTER_INFO_2A info{};
  info.pPrinterName = out.Text(entry->name);
  info.pPortName = out.Text(entry->port);
  info.pDriverName = out.Text(entry->driver);
  info.pDatatype = out.Text(entry->datatype);
  info.pPrintProcessor = out.Text(kPrintProcessor);
  // Only a stored device mode is given out. With none stored, pDevMode is null rather than the
  // default.
  info.pDevMode = devmode.empty() ? nullptr : out.DevMode(devmode);
  info.Attributes = entry->attributes;
  info.Priority = 1;
  info.DefaultPriority = 1;
  std::memcpy(pPrinter, &info, sizeof info);
  return 1;
}

BOOL SetPrinterA(HANDLE hPrinter, DWORD Level, BYTE* pPrinter, DWORD Command) {
  const auto open = CopyOf(hPrinter);
  // Only level 2 with Command 0 is handled, and the handle needs PRINTER_ACCESS_ADMINISTER.
  if (!open || Level != 2 || Command != 0 || !pPrinter) return 0;
  if (!(open->access & PRINTER_ACCESS_ADMINISTER)) return 0;
  auto entry = spooler::LoadPrinter(open->name);
  if (!entry) return 0;
  PRINTER_INFO_2A info;
  std::memcpy(&info, pPrinter, sizeof info);
  if (info.pDevMode) {
    const DEVMODEA& dm = *info.pDevMode;
    if (dm.dmSize != sizeof(DEVMODEA)) return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(info.pDevMode);
    entry->devmode.assign(bytes, bytes + dm.dmSize + dm.dmDriverExtra);
  }
  // An empty or null port or driver keeps the stored one. A null datatype keeps it, but an empty
  // one clears it. Attributes are always replaced.
  if (info.pPortName && *info.pPortName) entry->port = info.pPortName;
  if (info.pDriverName && *info.pDriverName) entry->driver = info.pDriverName;
  if (info.pDatatype) entry->datatype = info.pDatatype;
  entry->attributes = info.Attributes;
  return spooler::StorePrinter(*entry) ? 1 : 0;
}

LONG DocumentPropertiesA(HWND, HANDLE hPrinter, const char*, DEVMODEA* pDevModeOutput,
                         const DEVMODEA* pDevModeInput, DWORD fMode) {
  const auto open = CopyOf(hPrinter);
  if (!open) return -1;
  const auto entry = spooler::LoadPrinter(open->name);
  if (!entry) return -1;
  std::vector<uint8_t> devmode = CurrentDevMode(*entry);
  // An fMode of 0 asks only for the size of the full device mode, driver bytes included.
  if (fMode == 0) return static_cast<LONG>(devmode.size());
  if (fMode & DM_IN_BUFFER) {
    if (!pDevModeInput || pDevModeInput->dmSize != sizeof(DEVMODEA)) return -1;
    DEVMODEA dm = HeadOf(devmode);
    Merge(dm, *pDevModeInput, entry->resolutions);
    std::memcpy(devmode.data(), &dm, sizeof dm);
    // The driver's private bytes come back from the caller when they have
    // the driver's own size.
    if (pDevModeInput->dmDriverExtra == dm.dmDriverExtra && dm.dmDriverExtra > 0) {
      const auto* extra = reinterpret_cast<const uint8_t*>(pDevModeInput) + sizeof(DEVMODEA);
      std::copy(extra, extra + dm.dmDriverExtra, devmode.begin() + sizeof(DEVMODEA));
    }
  }
  if (fMode & DM_OUT_BUFFER) {
    if (!pDevModeOutput) return -1;
    std::memcpy(pDevModeOutput, devmode.data(), devmode.size());
  }
  return IDOK;
}

int DeviceCapabilitiesA(const char* pDevice, const char*, WORD fwCapability, char* pOutput, const DEVMODEA*) {
  // Only DC_ENUMRESOLUTIONS is answered. With a null pOutput only the count comes back, and each
  // entry fills eight bytes of output.
  if (!pDevice || fwCapability != DC_ENUMRESOLUTIONS) return -1;
  const auto entry = spooler::LoadPrinter(pDevice);
  if (!entry) return -1;
  if (pOutput) {
    const std::vector<uint8_t> pairs = spooler::EncodeResolutions(entry->resolutions);
    std::memcpy(pOutput, pairs.data(), pairs.size());
  }
  return static_cast<int>(entry->resolutions.size());
}

}  // extern "C"
