// Sealed lists arrive as files anyone could have replaced.
// Below 10,000 inputs a second (about 7,600 on a quiet machine): each input is
// deciphered with SEED and its check value taken with three SHA-1 passes.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CipherRoutines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT_MAX) return 0;
  unsigned char* out = nullptr;
  int out_length = -1;
  const int r = OpenWithListKey(data, static_cast<int>(size), &out, &out_length);
  if (r == 0) {
    if (!out || out_length < 0 || static_cast<size_t>(out_length) + 20 > size) __builtin_trap();
    // What opened must seal again and open to the same content.
    unsigned char* sealed = nullptr;
    int sealed_length = 0;
    if (SealWithListKey(out, out_length, &sealed, &sealed_length) != 0) __builtin_trap();
    unsigned char* again = nullptr;
    int again_length = 0;
    if (OpenWithListKey(sealed, sealed_length, &again, &again_length) != 0 || again_length != out_length ||
        std::memcmp(again, out, static_cast<size_t>(out_length)) != 0)
      __builtin_trap();
    FreeCipherBuffer(again);
    FreeCipherBuffer(sealed);
  } else if (out != nullptr) {
    __builtin_trap();   // no buffer is left behind on a failure
  }
  FreeCipherBuffer(out);
  // The routines below it see the same bytes as Base64 text.
  unsigned char* plain = nullptr;
  const unsigned char key[16] = {};
  if (SeedCbcDecrypt(kFormBase64, key, 16, data, static_cast<int>(size), &plain, &out_length) == 0)
    FreeCipherBuffer(plain);
  return 0;
}
