// What the spooler holds as a printer's default print quality and Y
// resolution, read afresh through its own calls: what the tests of the code
// that changes printer settings check before and after. Test code only.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Spooler.h"

namespace spooler_test {

struct Stored {
  int16_t quality;
  int16_t y;
  bool operator==(const Stored& o) const { return quality == o.quality && y == o.y; }
};
inline std::ostream& operator<<(std::ostream& os, const Stored& s) { return os << s.quality << "x" << s.y; }

// {-1, -1} when the printer cannot be opened or holds no device mode.
inline Stored ReadStored(const std::string& name) {
  HANDLE h = nullptr;
  if (!OpenPrinterA(name.c_str(), &h, nullptr) || !h) return {-1, -1};
  DWORD need = 0;
  GetPrinterA(h, 2, nullptr, 0, &need);
  std::vector<uint8_t> buf(need);
  Stored s{-1, -1};
  if (need >= sizeof(PRINTER_INFO_2A) && GetPrinterA(h, 2, buf.data(), need, &need)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buf.data());
    if (info->pDevMode) s = {info->pDevMode->dmPrintQuality, info->pDevMode->dmYResolution};
  }
  ClosePrinter(h);
  return s;
}

}  // namespace spooler_test
