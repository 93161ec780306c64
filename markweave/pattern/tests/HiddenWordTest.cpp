// The mark does its job: seen from reading distance the dot half is one even
// grey, and once a copier loses the fine dots the hidden word, and only the
// word, comes out. ImageMagick's Gaussian blur stands in for the eye and for
// the copier's scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PatternImage.h"
#include "PatternTables.h"
#include "TestSupport.h"

namespace {

using namespace markweave;
using testing_support::Bytes;
using testing_support::RunCommand;
using testing_support::ShellQuote;

// A copier's scan: fine detail smeared over about 1.5 pixels at 300 dpi, then
// everything lighter than 40 % grey dropped to white.
constexpr char kCopier[] = "-blur 0x1.5 -threshold 40%";
// The eye from reading distance: detail below the size of one dot cell gone.
constexpr char kGlance[] = "-blur 0x4.5";

std::string WorkDir(const std::string& name) {
  const char* base = std::getenv("BUNDLE_TEST_WORK");
  std::filesystem::path dir = std::filesystem::path(base ? base : ".") / name;
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string WriteImage(const std::string& path, size_t a, size_t b, ImageForm form) {
  Bytes file(kImageFileSize);
  RenderPatternImage(DotPatternA(a), DotPatternB(b), TextureAt(0), form, file.data());
  testing_support::WriteFile(path, file.data(), file.size());
  return path;
}

// Runs the images through ImageMagick with `ops` and returns each result as
// grey bytes, top row first.
std::vector<std::string> Through(const std::vector<std::string>& paths, const std::string& ops) {
  std::string cmd = "/usr/bin/convert";
  for (const std::string& p : paths) cmd += " " + ShellQuote(p);
  cmd += " " + ops + " -depth 8 -append gray:-";
  auto r = RunCommand(cmd);
  EXPECT_EQ(r.exit_code, 0) << cmd;
  std::vector<std::string> images;
  const size_t size = kImageWidth * kImageHeight;
  if (r.output.size() != size * paths.size()) {
    ADD_FAILURE() << "ImageMagick gave " << r.output.size() << " bytes";
    return images;
  }
  for (size_t i = 0; i < paths.size(); ++i) images.push_back(r.output.substr(i * size, size));
  return images;
}

uint8_t At(const std::string& topDown, size_t r, size_t c) {
  return static_cast<uint8_t>(topDown[(kImageHeight - 1 - r) * kImageWidth + c]);
}

// The dot cells that hold one character, away from the frame and the other
// half: cell columns 1..18 on the left, 21..38 on the right; rows 1..16.
struct CellRange {
  size_t first_col, last_col;
};
CellRange DotHalfCells(ImageForm form) {
  return form == ImageForm::kDotsLeft ? CellRange{1, 18} : CellRange{21, 38};
}
constexpr size_t kFirstCellRow = 1, kLastCellRow = 16;

bool WordCell(size_t cell_row, size_t cell_col) {
  return WordMask()[cell_row * kCellSize * kImageWidth + cell_col * kCellSize] == kMaskWord;
}

size_t SetCells(const DotPattern& p) {
  return static_cast<size_t>(std::count(std::begin(p.cells), std::end(p.cells), 1));
}

// After the copier, a cell comes out dark exactly where the word is, for
// every pair of patterns a printer list may pick and for both characters.
TEST(HiddenWord, CopyShowsTheWordAndNothingElse) {
  const std::string dir = WorkDir("copies");
  for (size_t a = 0; a < kDotPatternACount; ++a) {
    std::vector<std::string> paths;
    for (size_t b = 0; b < kDotPatternBCount; ++b)
      for (ImageForm form : {ImageForm::kDotsLeft, ImageForm::kDotsRight})
        paths.push_back(WriteImage(dir + "/b" + std::to_string(b) + "_" +
                                       std::to_string(static_cast<int>(form)) + ".bmp",
                                   a, b, form));
    const std::vector<std::string> copies = Through(paths, kCopier);
    ASSERT_EQ(copies.size(), paths.size());
    // One pair and its copy stay behind as pictures for a person to look at.
    const std::string pair = ShellQuote(paths[16]) + " " + ShellQuote(paths[17]) + " -append ";
    RunCommand("/usr/bin/convert " + pair + ShellQuote(dir + "/print_a" + std::to_string(a) + "_b8.png"));
    RunCommand("/usr/bin/convert " + pair + kCopier + " " + ShellQuote(dir + "/copy_a" + std::to_string(a) + "_b8.png"));
    for (size_t i = 0; i < copies.size(); ++i) {
      const size_t b = i / 2;
      const ImageForm form = i % 2 ? ImageForm::kDotsRight : ImageForm::kDotsLeft;
      SCOPED_TRACE("pattern " + std::to_string(a) + ", pattern 2 " + std::to_string(b) + ", form " +
                   std::to_string(i % 2));
      const CellRange cols = DotHalfCells(form);
      size_t wrong = 0, word_cells = 0;
      double least_word = 1, most_ground = 0;
      for (size_t cr = kFirstCellRow; cr <= kLastCellRow; ++cr) {
        for (size_t cc = cols.first_col; cc <= cols.last_col; ++cc) {
          size_t black = 0;
          for (size_t r = cr * kCellSize; r < (cr + 1) * kCellSize; ++r)
            for (size_t c = cc * kCellSize; c < (cc + 1) * kCellSize; ++c) black += At(copies[i], r, c) == 0;
          const double share = static_cast<double>(black) / (kCellSize * kCellSize);
          const bool word = WordCell(cr, cc);
          word_cells += word;
          if (word) least_word = std::min(least_word, share);
          else most_ground = std::max(most_ground, share);
          if ((share >= 0.1) != word) ++wrong;
        }
      }
      EXPECT_GT(word_cells, 20u);
      EXPECT_EQ(wrong, 0u) << "least dark word cell " << least_word << ", darkest ground cell "
                           << most_ground;
    }
  }
}

// How far apart the greys of the word and of its ground are as the eye sees
// them from reading distance, in grey levels. Only the inner dot half counts,
// two cells in from the frame and the other half, where the blur takes in
// nothing but dots.
double GlanceContrast(const std::string& topDown) {
  double sum[2] = {0, 0};
  size_t n[2] = {0, 0};
  for (size_t r = 2 * kCellSize; r < 15 * kCellSize; ++r)
    for (size_t c = 2 * kCellSize; c < 18 * kCellSize; ++c) {
      const int word = WordMask()[r * kImageWidth + c] == kMaskWord;
      sum[word] += At(topDown, r, c);
      ++n[word];
    }
  return std::abs(sum[1] / static_cast<double>(n[1]) - sum[0] / static_cast<double>(n[0]));
}

// Pairs whose patterns cover the same share of a cell in black hide the word
// from a glance; a mismatched pair shows it, so the measure can tell.
TEST(HiddenWord, MatchedPairsAreOneEvenGreyAtAGlance) {
  const std::string dir = WorkDir("glance");
  struct Pair {
    size_t a, b;
  };
  std::vector<Pair> matched;
  for (size_t a = 0; a < kDotPatternACount; ++a)
    for (size_t b = 0; b < kDotPatternBCount; ++b) {
      const size_t sa = SetCells(DotPatternA(a)), sb = SetCells(DotPatternB(b));
      if ((sa > sb ? sa - sb : sb - sa) <= 2) matched.push_back({a, b});
    }
  // Every shape of sparse pattern has a density that some dense pattern matches.
  ASSERT_GE(matched.size(), 7u);

  std::vector<std::string> paths;
  for (const Pair& p : matched)
    paths.push_back(WriteImage(dir + "/a" + std::to_string(p.a) + "_b" + std::to_string(p.b) + ".bmp",
                               p.a, p.b, ImageForm::kDotsLeft));
  paths.push_back(WriteImage(dir + "/mismatched.bmp", 4, 7, ImageForm::kDotsLeft));
  const std::vector<std::string> seen = Through(paths, kGlance);
  ASSERT_EQ(seen.size(), paths.size());
  for (size_t i = 0; i < matched.size(); ++i) {
    SCOPED_TRACE("pattern " + std::to_string(matched[i].a) + ", pattern 2 " + std::to_string(matched[i].b));
    EXPECT_LE(GlanceContrast(seen[i]), 8.0);  // 3 % of the grey scale
  }
  EXPECT_GT(GlanceContrast(seen.back()), 40.0);
}

}  // namespace
