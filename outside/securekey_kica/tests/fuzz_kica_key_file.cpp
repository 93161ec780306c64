// The secure key's data file as the library reads it: any bytes must parse
// or be refused without a crash, and what parses must write back to a file
// that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "securekey_kica_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kica::KeyFile file;
  if (!kica::ParseKeyFile(text, &file)) return 0;
  const std::string again = kica::FormatKeyFile(file);
  kica::KeyFile reread;
  if (!kica::ParseKeyFile(again, &reread) || kica::FormatKeyFile(reread) != again) __builtin_trap();
  return 0;
}
