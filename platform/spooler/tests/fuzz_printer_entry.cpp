// A printer's stored device mode and resolution list come back from the
// registry file, where anything may have been left.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "PrinterTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const auto dm = spooler::CheckedDevMode(data, size)) {
    DEVMODEA head;
    std::memcpy(&head, dm->data(), sizeof head);
    if (dm->size() != size_t{head.dmSize} + head.dmDriverExtra) __builtin_trap();
  }
  const auto list = spooler::DecodeResolutions(data, size);
  if (list.size() > size / 8) __builtin_trap();
  for (const spooler::Resolution& r : list)
    if (r.x <= 0 || r.y <= 0) __builtin_trap();
  const auto again = spooler::EncodeResolutions(list);
  if (spooler::DecodeResolutions(again.data(), again.size()).size() != list.size()) __builtin_trap();
  return 0;
}
