// The table of one cipher's mode functions, for the tests and the fuzzer
// that run every cipher through one loop.
#pragma once

#include <cstddef>
#include <cstdint>

namespace primitives_tests {

// One cipher's mode functions; the modes a cipher lacks are null.
template <class Key>
struct ModeFunctions {
  int (*ecbEncrypt)(const Key*, uint8_t*, const uint8_t*, size_t);
  int (*ecbDecrypt)(const Key*, uint8_t*, const uint8_t*, size_t);
  int (*cbcEncrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*);
  int (*cbcDecrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*);
  int (*cfbEncrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*, size_t);
  int (*cfbDecrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*, size_t);
  int (*ofbEncrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*, size_t);
  int (*ofbDecrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*, size_t);
};

}  // namespace primitives_tests
