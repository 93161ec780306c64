// Random bytes from the engine's generators.
#pragma once

#include "WQCryptoBase.h"

class WQRandom : public WQCryptoBase {
 public:
  // Clears the output, then fills it with `length` bytes from the generator
  // of the AlgID (0 or less: empty output). 1 unknown AlgID, 3 no memory,
  // 4 the generator failed (the output is then empty).
  int GenerateRandom(int algId, int length, ByteString& output);
};
