// Private-key files and configuration files from outside. The first byte
// chooses which.
// Below 10,000 inputs a second (about 8,200 on a quiet machine): a
// configuration input is written to a file and the crypto core initialised
// from it, a key input deciphered under its password and enciphered under
// another.
#include "VXTCore.h"
#include "FuzzSupport.h"
#include "WinPath.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = QXInit(nullptr) == 0;
  if (!ready || size < 2 || size > INT_MAX) return 0;
  const uint8_t* body = data + 1;
  const int n = static_cast<int>(size - 1);
  if (data[0] & 1) {
    unsigned char* out = nullptr;
    int len = 0;
    QXChangePrivateKeyPassword("test1234!", nullptr, body, n, &out, &len);
    if (QXChangePrivateKeyPassword("test1234!", "other", body, n, &out, &len) == 0) QXFree(out);
    return 0;
  }
  // The core reads its configuration from a path of the machine: the file
  // is written in a folder that is drive T: here.
  static const std::string folder = [] {
    const std::string f = testing_support::FuzzScratchFolder("fuzz_vxtcore_config");
    winpath::MapDrive({'T', winpath::DriveType::kFixed, f, ""});
    return f;
  }();
  if (FILE* f = std::fopen((folder + "/core.cnf").c_str(), "wb")) {
    std::fwrite(body, 1, static_cast<size_t>(n), f);
    std::fclose(f);
    QXInit("T:\\core.cnf");
  }
  return 0;
}
