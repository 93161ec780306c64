// A folder of its own for a fuzz target's files. Test code only.
#pragma once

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

}  // namespace testing_support
