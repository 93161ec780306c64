// The spooler's table of printers in the machine's registry, and the checks
// on what is read back from it (the registry file is outside input: anyone
// who can edit it can leave anything there).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Spooler.h"

namespace spooler {

struct PrinterEntry {
  std::string name;        // as the table spells it
  std::string driver;
  std::string port;
  std::string datatype;
  DWORD attributes = 0;
  std::vector<uint8_t> devmode;   // a checked DEVMODEA with its driver bytes; empty: none
  std::vector<Resolution> resolutions;
};

// The registry key of the printers.
extern const char kPrintersKey[];

// A stored device mode when it is whole: dmSize is sizeof(DEVMODEA) and
// exactly dmDriverExtra bytes follow. Nothing otherwise.
std::optional<std::vector<uint8_t>> CheckedDevMode(const uint8_t* data, size_t size);
// Pairs of little-endian 32-bit values; a trailing partial pair and
// non-positive values are dropped.
std::vector<Resolution> DecodeResolutions(const uint8_t* data, size_t size);
std::vector<uint8_t> EncodeResolutions(const std::vector<Resolution>& list);

// The driver's device mode for a printer that has none stored.
std::vector<uint8_t> DefaultDevMode(const PrinterEntry& entry);

// The printer's entry; nothing when the name is not a local printer.
std::optional<PrinterEntry> LoadPrinter(std::string_view name);
// Writes the entry whole (creating its key).
bool StorePrinter(const PrinterEntry& entry);

}  // namespace spooler
