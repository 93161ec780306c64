#include "MachineId.h"

#include <unistd.h>

#include <cstdio>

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
    char digits[12];
    // The byte widens as a signed value, so high bytes print as a negative int.
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(static_cast<int>(static_cast<signed char>(c))));
    out += digits;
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
