// The built-in tables in the layout check_pattern_images.py reads, for the
// tests that check pictures drawn from them.
#pragma once

#include <iterator>
#include <string>

#include "PatternTables.h"
#include "TestSupport.h"

namespace markweave_testing {

// Writes the tables to <dir>/tables.bin and returns that path.
inline std::string DumpTables(const std::string& dir) {
  using namespace markweave;
  testing_support::Bytes all;
  for (size_t i = 0; i < kDotPatternACount; ++i) {
    const DotPattern& p = DotPatternA(i);
    all.insert(all.end(), std::begin(p.cells), std::end(p.cells));
  }
  for (size_t i = 0; i < kDotPatternBCount; ++i) {
    const DotPattern& p = DotPatternB(i);
    all.insert(all.end(), std::begin(p.cells), std::end(p.cells));
  }
  for (size_t i = 0; i < kTextureCount; ++i) {
    const Texture& t = TextureAt(i);
    all.insert(all.end(), std::begin(t.levels), std::end(t.levels));
  }
  all.insert(all.end(), WordMask(), WordMask() + kImageWidth * kImageHeight);
  const std::string path = dir + "/tables.bin";
  testing_support::WriteFile(path, all.data(), all.size());
  return path;
}

// The command line that checks image pairs against the drawing rules.
inline std::string CheckCommand() {
  return testing_support::OraclePython() + " " +
         testing_support::ShellQuote(testing_support::SourceDir() + "/markweave/pattern/tests/check_pattern_images.py");
}

}  // namespace markweave_testing
