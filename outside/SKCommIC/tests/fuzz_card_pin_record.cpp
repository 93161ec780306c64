// The card's PIN record as the reader finds it in the card folder: any
// bytes there must read as "no card" or as a sound record, and a PIN tried
// against it must never crash or unlock a card it does not open.
// Below 10,000 inputs a second (about 770 on a quiet machine): each input is
// written into the card folder and read back as the reader finds it, a file an
// input.
#include "SKCommIC.h"

#include "FuzzSupport.h"
#include "WinPath.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Setup() {
  winpath::Machine m;
  m.root = testing_support::FuzzScratchFolder("fuzz_card");
  winpath::Configure(m);
  const std::string card = m.root + "/smartcard";
  mkdir(card.c_str(), 0700);
  return card + "/pin";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string pin_file = Setup();
  FILE* f = std::fopen(pin_file.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  if (scard_CheckCardExist() == 0) {
    // "fuzz" is a PIN no fuzzed hash is made from: it never opens the card.
    const int rc = scard_Verify_Pin("fuzz");
    if (rc != SCARD_ERR_PIN && rc != SCARD_ERR_PIN_LOCKED && rc != SCARD_ERR_IO) __builtin_trap();
  }
  return 0;
}
