// Parses arbitrary bytes as every record kind and through the record layer;
// a record that parses must consist of exactly its fixed part and payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CLAlert.h"
#include "CLApplicationData.h"
#include "CLHandshake.h"
#include "CLPlain.h"
#include "CLSecureManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const ByteString wire(data, static_cast<int>(size));
  CLPlain plain;
  if (plain.ParsePlain(wire) == 0) {
    if (static_cast<size_t>(plain.GetBody().getLength()) + 10 != size) abort();
  }
  CLAlert alert;
  alert.ParseAlert(wire);
  CLApplicationData appData;
  appData.ParseApplicationData(wire);
  CLHandshake handshake;
  if (handshake.ParseHandshake(wire) == 0) {
    if (static_cast<size_t>(handshake.GetBody().getLength()) + 11 != size) abort();
  }
  CLSecureManager manager;
  if (manager.IsAlert(wire))
    manager.ParseAlert(wire);
  else
    manager.ParsePlain(wire);
  return 0;
}
