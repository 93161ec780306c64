// The built-in tables keep to what the images need of them.
#include "PatternTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "TestSupport.h"

namespace {

using namespace markweave;
using testing_support::RunCommand;
using testing_support::ShellQuote;

size_t SetCells(const DotPattern& p) {
  return static_cast<size_t>(std::count(std::begin(p.cells), std::end(p.cells), 1));
}

bool OnlyZeroAndOne(const DotPattern& p) {
  return std::all_of(std::begin(p.cells), std::end(p.cells), [](uint8_t v) { return v <= 1; });
}

TEST(PatternTables, DotPatternsHaveTheirDensities) {
  struct Case {
    const char* name;
    size_t count;
    const DotPattern& (*get)(size_t);
    size_t min_set, max_set;
  };
  const Case cases[] = {
      {"dense patterns", kDotPatternACount, DotPatternA, 41, 51},
      {"sparse patterns", kDotPatternBCount, DotPatternB, 27, 42},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.count; ++i) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(i));
      const DotPattern& p = c.get(i);
      EXPECT_TRUE(OnlyZeroAndOne(p));
      EXPECT_GE(SetCells(p), c.min_set);
      EXPECT_LE(SetCells(p), c.max_set);
    }
  }
}

// Sparse pattern 0: the outer rows and columns set, the middle clear, and the
// only other set cells close to the corners.
TEST(PatternTables, SparsePatternZeroIsASquareRing) {
  const DotPattern& ring = DotPatternB(0);
  size_t inner_set = 0;
  for (size_t r = 0; r < kCellSize; ++r) {
    for (size_t c = 0; c < kCellSize; ++c) {
      SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c));
      const bool set = ring.cells[r * kCellSize + c] == 1;
      const bool border = r == 0 || c == 0 || r == kCellSize - 1 || c == kCellSize - 1;
      const size_t to_corner_r = std::min(r, kCellSize - 1 - r);
      const size_t to_corner_c = std::min(c, kCellSize - 1 - c);
      if (border) {
        EXPECT_TRUE(set);
      } else if (set) {
        ++inner_set;
        EXPECT_LE(std::max(to_corner_r, to_corner_c), 2u);
      }
    }
  }
  EXPECT_GE(inner_set, 1u);
}

TEST(PatternTables, TexturesAreLight) {
  for (size_t i = 0; i < kTextureCount; ++i) {
    SCOPED_TRACE("texture " + std::to_string(i));
    const Texture& t = TextureAt(i);
    const bool may_hold_black = i >= 10;
    size_t black = 0;
    for (uint8_t v : t.levels) {
      if (v == 0 && may_hold_black) ++black;
      else EXPECT_GE(v, 158);
    }
    EXPECT_EQ(black > 0, may_hold_black);
    const double mean = std::accumulate(std::begin(t.levels), std::end(t.levels), 0.0) / 1024;
    EXPECT_GE(mean, 200.0);  // a light ground, not a grey block
  }
}

TEST(WordMask, HoldsOneCharacterInEachHalf) {
  const uint8_t* mask = WordMask();
  size_t word_left = 0, word_right = 0, other = 0, near_split = 0, near_edge = 0;
  for (size_t r = 0; r < kImageHeight; ++r) {
    for (size_t c = 0; c < kImageWidth; ++c) {
      const uint8_t m = mask[r * kImageWidth + c];
      if (m != kMaskWord && m != kMaskGround) ++other;
      if (m != kMaskWord) continue;
      (c <= 180 ? word_left : word_right) += 1;
      if (c >= 171 && c <= 190) ++near_split;  // each character stays clear of the other half
      if (c < 9 || r < 9 || c >= kImageWidth - 9 || r >= kImageHeight - 7) ++near_edge;
    }
  }
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(near_split, 0u);
  EXPECT_EQ(near_edge, 0u);
  // A character is a shape, not a speck or a block: between a tenth and a
  // half of its half.
  for (size_t word : {word_left, word_right}) {
    EXPECT_GT(word, kImageWidth * kImageHeight / 2 / 10);
    EXPECT_LT(word, kImageWidth * kImageHeight / 2 / 2);
  }
}

// The word's outline runs along dot-cell borders, so no cell is cut in two
// and no half cell of either pattern betrays the outline.
TEST(WordMask, OutlineFollowsDotCells) {
  const uint8_t* mask = WordMask();
  size_t cut_cells = 0;
  for (size_t r0 = 0; r0 < kImageHeight; r0 += kCellSize) {
    for (size_t c0 = 0; c0 < kImageWidth; c0 += kCellSize) {
      const uint8_t first = mask[r0 * kImageWidth + c0];
      bool uniform = true;
      for (size_t r = r0; r < std::min(r0 + kCellSize, kImageHeight); ++r)
        for (size_t c = c0; c < c0 + kCellSize; ++c) uniform &= mask[r * kImageWidth + c] == first;
      if (!uniform) ++cut_cells;
    }
  }
  EXPECT_EQ(cut_cells, 0u);
}

// A reader we did not write, Tesseract with its Korean model, reads the word
// off the mask: the characters are real Hangul, not just shapes.
TEST(WordMask, TesseractReadsTheWord) {
  const uint8_t* mask = WordMask();
  // Black word on white with a margin, top row first (PGM order).
  constexpr size_t kMargin = 20;
  const size_t w = kImageWidth + 2 * kMargin, h = kImageHeight + 2 * kMargin;
  std::string pgm = "P5 " + std::to_string(w) + " " + std::to_string(h) + " 255\n";
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      uint8_t v = 255;
      if (y >= kMargin && y < kMargin + kImageHeight && x >= kMargin && x < kMargin + kImageWidth)
        v = mask[(kImageHeight - 1 - (y - kMargin)) * kImageWidth + (x - kMargin)];
      pgm.push_back(static_cast<char>(v));
    }
  }
  const std::string path = testing_support::ScratchDir("ocr") + "/word.pgm";
  testing_support::WriteFile(path, pgm);
  // One word on the page (page segmentation mode 8).
  auto ocr = RunCommand("tesseract " + ShellQuote(path) + " - -l kor --psm 8 2>/dev/null");
  ASSERT_EQ(ocr.exit_code, 0);
  std::string text = ocr.output;
  text.erase(std::remove_if(text.begin(), text.end(), [](char ch) { return ch == '\n' || ch == '\f' || ch == ' '; }),
             text.end());
  EXPECT_EQ(text, "사본");
}

}  // namespace
