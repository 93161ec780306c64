/*
 * Keeps each printer as a subkey of kPrintersKey in the local-machine hive. Its driver, port,
 * datatype and attributes are plain values, and its resolutions and device mode are binary values.
 * LoadPrinter finds the subkey by a case-insensitive name match and reads the values back through
 * checks: non-positive resolutions are dropped, and a device mode whose sizes disagree is dropped.
 * StorePrinter writes every value back. InstallPrinter builds a fresh entry, optionally with a
 * default device mode carrying the setup's overrides and driver bytes, removes any printer of that
 * name and stores the new one. Names holding a backslash or NUL are refused, so KeyOf always gives
 * a direct subkey of kPrintersKey.
 */
#include "PrinterTable.h"

#include <algorithm>
#include <cstring>

#include "AsciiText.h"
#include "Registry.h"

namespace spooler {

const char kPrintersKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

namespace {

using winpath::Hive;
namespace reg = winpath::registry;

// Every printer key lives under this hive. The names below are value names inside each printer's
// key.
constexpr Hive kHive = Hive::kLocalMachine;
constexpr char kDriverValue[] = "Printer Driver";
constexpr char kPortValue[] = "Port";
constexpr char kDatatypeValue[] = "Datatype";
constexpr char kAttributesValue[] = "Attributes";
constexpr char kDevModeValue[] = "Default DevMode";
constexpr char kResolutionsValue[] = "Resolutions";

constexpr WORD kSpecVersion = 0x0401;
constexpr int16_t kPaperA4 = 9;
constexpr int16_t kMonochrome = 1;
constexpr int16_t kSimplex = 1;

// Refuses empty names, since the empty name would make KeyOf produce kPrintersKey + "\" itself.
bool IsLocalName(std::string_view name) {
  return !name.empty() && name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string KeyOf(std::string_view name) { return std::string(kPrintersKey) + "\\" + std::string(name); }

// Reads four bytes lowest first. For example, bytes 2C 01 00 00 give 300.
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Appends v lowest byte first, the inverse of Get32.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Zero-fills the field and copies at most size - 1 bytes, so the field always ends in a NUL. A
// text of exactly size bytes loses its last byte.
void CopyName(char* field, size_t size, std::string_view text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// Copies the head into an aligned local, since data need not be aligned for DEVMODEA. The sum is
// taken in size_t, so a large dmDriverExtra cannot wrap. For example, with dmDriverExtra 16 the
// buffer must be exactly sizeof(DEVMODEA) + 16 bytes.
std::optional<std::vector<uint8_t>> CheckedDevMode(const uint8_t* data, size_t size) {
  if (!data || size < sizeof(DEVMODEA)) return std::nullopt;
  DEVMODEA head;
  std::memcpy(&head, data, sizeof head);
  if (head.dmSize != sizeof(DEVMODEA) || size != size_t{head.dmSize} + head.dmDriverExtra) return std::nullopt;
  return std::vector<uint8_t>(data, data + size);
}

std::vector<Resolution> DecodeResolutions(const uint8_t* data, size_t size) {
  std::vector<Resolution> list;
  if (!data) return list;
  // Writing the test as size - at never underflows, because at stays at or below size. For
  // example, 20 bytes give two pairs and the last four bytes are ignored.
  for (size_t at = 0; size - at >= 8; at += 8) {
    const auto x = static_cast<int32_t>(Get32(data + at));
    const auto y = static_cast<int32_t>(Get32(data + at + 4));
    // A 32-bit value above INT32_MAX turns negative in the cast and is dropped together with
    // zeros. So a pair such as (0, 600) disappears on load.
    if (x > 0 && y > 0) list.push_back({x, y});
  }
  return list;
}

// Writes eight bytes per entry with no filtering. An entry with a non-positive value is stored and
// then dropped by DecodeResolutions on the next load.
std::vector<uint8_t> EncodeResolutions(const std::vector<Resolution>& list) {
  std::vector<uint8_t> out;
  for (const Resolution& r : list) {
    Put32(out, static_cast<uint32_t>(r.x));
    Put32(out, static_cast<uint32_t>(r.y));
  }
  return out;
}

// Builds a head-only device mode: dmDriverExtra stays zero, so the result is exactly
// sizeof(DEVMODEA) and passes CheckedDevMode. With no resolutions, the quality and Y resolution
// are zero. Larger values are clamped, so 40000 becomes 32767.
std::vector<uint8_t> DefaultDevMode(const PrinterEntry& entry) {
  DEVMODEA dm;
  std::memset(&dm, 0, sizeof dm);
  CopyName(dm.dmDeviceName, sizeof dm.dmDeviceName, entry.name);
  dm.dmSpecVersion = kSpecVersion;
  dm.dmSize = sizeof(DEVMODEA);
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = kPaperA4;
  dm.dmCopies = 1;
  const Resolution first = entry.resolutions.empty() ? Resolution{} : entry.resolutions.front();
  dm.dmPrintQuality = static_cast<int16_t>(std::min<int32_t>(first.x, INT16_MAX));
  dm.dmYResolution = static_cast<int16_t>(std::min<int32_t>(first.y, INT16_MAX));
  dm.dmColor = kMonochrome;
  dm.dmDuplex = kSimplex;
  CopyName(dm.dmFormName, sizeof dm.dmFormName, "A4");
  const auto* p = reinterpret_cast<const uint8_t*>(&dm);
  return std::vector<uint8_t>(p, p + sizeof dm);
}

// When several subkeys match without case, the first one listed wins, and its stored spelling
// becomes entry.name. A missing value reads as empty or zero, and a binary value of another type
// is ignored. A device mode that fails CheckedDevMode leaves devmode empty, so callers fall back
// to the default.
std::optional<PrinterEntry> LoadPrinter(std::string_view name) {
  if (!IsLocalName(name)) return std::nullopt;
  PrinterEntry entry;
  bool found = false;
  for (const std::string& stored : reg::SubKeys(kHive, kPrintersKey))
    if (ascii::EqualNoCase(stored, name)) {
      entry.name = stored;
      found = true;
      break;
    }
  if (!found) return std::nullopt;
  const std::string key = KeyOf(entry.name);
  entry.driver = reg::GetString(kHive, key, kDriverValue).value_or("");
  entry.port = reg::GetString(kHive, key, kPortValue).value_or("");
  entry.datatype = reg::GetString(kHive, key, kDatatypeValue).value_or("");
  entry.attributes = reg::GetDword(kHive, key, kAttributesValue).value_or(0);
  if (const auto v = reg::GetValue(kHive, key, kResolutionsValue); v && v->type == winpath::kRegBinary)
    entry.resolutions = DecodeResolutions(v->data.data(), v->data.size());
  if (const auto v = reg::GetValue(kHive, key, kDevModeValue); v && v->type == winpath::kRegBinary)
    entry.devmode = CheckedDevMode(v->data.data(), v->data.size()).value_or(std::vector<uint8_t>{});
  return entry;
}

// The chain of && stops at the first failed write, and values written before it stay in the
// registry. An empty devmode removes a stored one. The delete is tried only when the value exists,
// so a missing value is not a failure.
bool StorePrinter(const PrinterEntry& entry) {
  if (!IsLocalName(entry.name)) return false;
  const std::string key = KeyOf(entry.name);
  bool ok = reg::CreateKey(kHive, key);
  ok = ok && reg::SetString(kHive, key, kDriverValue, entry.driver);
  ok = ok && reg::SetString(kHive, key, kPortValue, entry.port);
  ok = ok && reg::SetString(kHive, key, kDatatypeValue, entry.datatype);
  ok = ok && reg::SetDword(kHive, key, kAttributesValue, entry.attributes);
  ok = ok && reg::SetValue(kHive, key, kResolutionsValue, {winpath::kRegBinary, EncodeResolutions(entry.resolutions)});
  if (entry.devmode.empty()) {
    if (reg::GetValue(kHive, key, kDevModeValue)) ok = ok && reg::DeleteValue(kHive, key, kDevModeValue);
  } else {
    ok = ok && reg::SetValue(kHive, key, kDevModeValue, {winpath::kRegBinary, entry.devmode});
  }
  return ok;
}

bool InstallPrinter(const PrinterSetup& setup) {
  PrinterEntry entry;
  entry.name = setup.name;
  entry.driver = setup.driver;
  entry.port = setup.port;
  entry.datatype = setup.datatype;
  entry.attributes = setup.attributes;
  entry.resolutions = setup.resolutions;
  if (setup.with_devmode) {
    // dmDriverExtra is a WORD, so more driver bytes than it can count are refused before anything
    // is built.
    if (setup.driver_extra.size() > UINT16_MAX) return false;
    entry.devmode = DefaultDevMode(entry);
    // The overrides are applied on a copy of the head and copied back. The driver bytes are
    // appended last, so the buffer matches dmSize + dmDriverExtra.
    DEVMODEA dm;
    std::memcpy(&dm, entry.devmode.data(), sizeof dm);
    dm.dmOrientation = setup.orientation;
    dm.dmPrintQuality = setup.print_quality;
    dm.dmYResolution = setup.y_resolution;
    dm.dmDriverExtra = static_cast<WORD>(setup.driver_extra.size());
    std::memcpy(entry.devmode.data(), &dm, sizeof dm);
    entry.devmode.insert(entry.devmode.end(), setup.driver_extra.begin(), setup.driver_extra.end());
  }
  // An existing printer whose name matches without case is removed under its stored spelling
  // first, so no old values outlive the install. If that removal fails, nothing is stored.
  if (const auto old = LoadPrinter(setup.name); old && !RemovePrinter(old->name)) return false;
  return StorePrinter(entry);
}

// Looks the printer up first, so the key deleted is the stored spelling. The result is false when
// no such printer exists.
bool RemovePrinter(std::string_view name) {
  const auto entry = LoadPrinter(name);
  return entry && reg::DeleteKey(kHive, KeyOf(entry->name));
}

}  // namespace spooler
