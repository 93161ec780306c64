#include "MachineId.h"

#include <unistd.h>

#include "HexDigits.h"

namespace leafviewsv {
namespace {

constexpr size_t kComputerNameBuffer = 1024;
constexpr size_t kLongestName = 254;

std::string Cut(std::string text) {
  if (text.size() > kLongestName) text.resize(kLongestName);
  return text;
}

}  // namespace

std::string ComputerName() {
  char name[kComputerNameBuffer] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string ComputerNameHex(std::string_view name) {
  std::string out;
  for (char c : name) {
    // The byte widens as a signed value, so a high byte prints as a negative
    // int: "FFFFFF" before its own two digits.
    if (static_cast<uint8_t>(c) >= 0x80) out += "FFFFFF";
    hexdigits::Append(out, static_cast<uint8_t>(c), hexdigits::Upper);
  }
  return out;
}

std::string MutexName(std::string_view machine_id) {
  return Cut("Global\\" + std::string(machine_id) + "-LeafviewSV Should Only Run One Time!");
}

std::string PipeName(std::string_view machine_id) {
  return Cut("\\\\.\\pipe\\_" + std::string(machine_id) + "_leaf_broker_");
}

}  // namespace leafviewsv
