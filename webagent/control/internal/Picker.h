// The certificate picker as the signing flow reaches it: libCertpick.so's
// exports, which the control links. A test may stand another picker in for
// the real one while it runs (a token choice needs a medium the test machine
// has no reader for).
#pragma once

#include <cstdint>

namespace picker {

struct Exports {
  int (*ExecSelectCert)(const char* config_path, const char* dn_filter, const char* ca_filter,
                        const char* policy_filter, const char* banner_path, const char* phone_parameters);
  const char* (*GetSelectCertInfo)(unsigned item);
  int (*GetCertBinData)(uint8_t** cert, uint32_t* cert_length, uint8_t** key, uint32_t* key_length);
  void (*MemoryFree)(void* block);
};

// The picker the flows call now.
const Exports& Current();

// Puts `exports` in the real picker's place until the object goes.
class ScopedExports {
 public:
  explicit ScopedExports(const Exports& exports);
  ~ScopedExports();
  ScopedExports(const ScopedExports&) = delete;
  ScopedExports& operator=(const ScopedExports&) = delete;

 private:
  const Exports* previous_;
};

}  // namespace picker
