// Printer lists are files anyone could have replaced: the lookup must
// survive any envelope, and any list text inside a good envelope.
//
// Input: one byte for the driver name's length, the name, one byte whose
// low bit says whether the rest is sealed first (a list text) or taken as
// the file (an envelope) and whose second bit picks the OS key, then the rest.
// Below 10,000 inputs a second (about 4,600 on a quiet machine): each input is
// sealed with SEED and a triple SHA-1 check value when it asks to be, then
// opened and searched.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CipherRoutines.h"
#include "Cp949.h"
#include "PrinterList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > INT_MAX / 2) return 0;
  const size_t name_length = data[0];
  if (1 + name_length + 1 > size) return 0;
  const std::string driver = cp949::MakeLower(std::string(reinterpret_cast<const char*>(data + 1), name_length));
  const uint8_t mode = data[1 + name_length];
  const uint8_t* rest = data + 2 + name_length;
  const int rest_length = static_cast<int>(size - 2 - name_length);
  const char* key = (mode & 2) ? "w98" : "xp";

  ListLookup got;
  if (mode & 1) {
    unsigned char* sealed = nullptr;
    int sealed_length = 0;
    if (SealWithListKey(rest, rest_length, &sealed, &sealed_length) != 0) __builtin_trap();
    got = FindPrinterEntryIn(sealed, sealed_length, key, driver);
    FreeCipherBuffer(sealed);
    // A good envelope opens; only an empty text is refused as unopened.
    if (got.answer == ListAnswer::kError && got.error == 32 && rest_length > 0) __builtin_trap();
  } else {
    got = FindPrinterEntryIn(rest, rest_length, key, driver);
  }
  if (got.answer == ListAnswer::kError) {
    if (got.error != 32 && got.error != 33) __builtin_trap();
  } else if (got.error != 0 || (got.answer == ListAnswer::kNotFound && !got.value.empty())) {
    __builtin_trap();
  }
  return 0;
}
