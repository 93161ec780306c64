// The DES generator's key setting as a person could write it: whatever the
// text, the generator either answers with its bytes (only for 32 hex digits)
// or fails with its output cleared, and never writes past the request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HexDigits.h"
#include "RandomGenerators.h"
#include "internal/RandomState.h"

namespace {

bool AllHex(const std::string& s) {
  for (char c : s)
    if (hexdigits::Value(c) < 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  // The environment holds text up to its first NUL.
  std::string setting(reinterpret_cast<const char*>(data), size);
  setting.resize(std::strlen(setting.c_str()));
  setenv("TRUSTLINE_X917_KEYS", setting.c_str(), 1);
  rng_internal::ResetForTesting();  // the setting is read on the generator's first use
  uint8_t out[25];
  std::memset(out, 0xEE, sizeof out);
  const int r = x917_bytes(out, 24);
  if (out[24] != 0xEE) __builtin_trap();
  if (r == 1) {
    if (setting.size() != 32 || !AllHex(setting)) __builtin_trap();
  } else {
    if (r != 0) __builtin_trap();
    for (int i = 0; i < 24; ++i)
      if (out[i] != 0) __builtin_trap();
  }
  return 0;
}
