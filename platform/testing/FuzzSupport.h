// Helpers of the fuzz targets: a folder of their own for files, and a reader
// that turns the input's bytes into choices. Test code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace testing_support {

// A new, empty folder under $TMPDIR (else /tmp): scripts/fuzz.sh points
// TMPDIR at a memory file system, so that flushing files to the disk does
// not set a target's pace. Aborts when none can be made.
inline std::string FuzzScratchFolder(const char* name) {
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/" + name + ".XXXXXX";
  if (!mkdtemp(folder.data())) std::abort();
  return folder;
}

// Takes the input front to back; past its end every byte reads as 0 and
// every piece as empty.
struct FuzzBytes {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  std::string Take(size_t want) {
    const size_t k = want < n ? want : n;
    std::string s(reinterpret_cast<const char*>(p), k);
    p += k;
    n -= k;
    return s;
  }
};

}  // namespace testing_support
