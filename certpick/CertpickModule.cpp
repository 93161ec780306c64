// The life of libCertpick.so in a process: when it is unloaded, the crypto
// services and the crypto core go, once.
#include "CVXTCryptSvc.h"

namespace {

struct Unload {
  ~Unload() { certpick::ReleaseCryptServices(); }
} g_unload;

}  // namespace
