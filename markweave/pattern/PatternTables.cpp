#include "PatternTables.h"

#include <array>
#include <cassert>

namespace markweave {
namespace {

#include "PatternTables.inc"

// The hidden word, 사본 ("copy"), one character per half. Each character of
// the drawing is one 9 x 9 dot cell, so every cell of the picture lies wholly
// inside or outside the word: no cut cell betrays the outline. Rows from the
// top of the picture; the top and bottom rows fall partly on the frame.
// Upright strokes are two cells wide and level ones one, as in a brush hand,
// which keeps the three stacked parts of the second character apart.
constexpr size_t kArtRows = 18;
constexpr size_t kArtColumns = 40;
const char* const kWordArt[kArtRows] = {
    "........................................",
    ".......##......##......##........##.....",
    ".......##......##......##........##.....",
    ".......##......##......############.....",
    "......####.....##......##........##.....",
    "......####.....##......############.....",
    ".....##..##....##.......................",
    ".....##..##....####.........##..........",
    "....##....##...####.........##..........",
    "....##....##...##......##############...",
    "...##......##..##.......................",
    "...##......##..##......##...............",
    "..##........##.##......##...............",
    "..##........##.##......##...............",
    ".##..........#.##......##...............",
    ".##............##......############.....",
    "...............##.......................",
    "........................................",
};

static_assert(kArtRows * kCellSize >= kImageHeight && kArtColumns * kCellSize == kImageWidth,
              "the drawing covers the picture cell by cell");

template <size_t N>
std::array<DotPattern, N> FromArt(const char* const (&art)[N][kCellSize]) {
  std::array<DotPattern, N> patterns{};
  for (size_t i = 0; i < N; ++i)
    for (size_t row = 0; row < kCellSize; ++row)
      for (size_t col = 0; col < kCellSize; ++col)
        patterns[i].cells[row * kCellSize + col] = art[i][row][col] == '.' ? 1 : 0;
  return patterns;
}

const std::array<DotPattern, kDotPatternACount>& PatternsA() {
  static const auto patterns = FromArt(kDotPatternAArt);
  return patterns;
}

const std::array<DotPattern, kDotPatternBCount>& PatternsB() {
  static const auto patterns = FromArt(kDotPatternBArt);
  return patterns;
}

}  // namespace

const DotPattern& DotPatternA(size_t index) {
  assert(index < kDotPatternACount);
  return PatternsA()[index];
}

const DotPattern& DotPatternB(size_t index) {
  assert(index < kDotPatternBCount);
  return PatternsB()[index];
}

const Texture& TextureAt(size_t index) {
  assert(index < kTextureCount);
  static const auto textures = [] {
    std::array<Texture, kTextureCount> all{};
    for (size_t i = 0; i < kTextureCount; ++i)
      for (size_t y = 0; y < kTextureSize; ++y)
        for (size_t x = 0; x < kTextureSize; ++x)
          all[i].levels[y * kTextureSize + x] = kTextures[i][y][x];
    return all;
  }();
  return textures[index];
}

const uint8_t* WordMask() {
  static const auto mask = [] {
    std::array<uint8_t, kImageWidth * kImageHeight> m{};
    for (size_t r = 0; r < kImageHeight; ++r)
      for (size_t c = 0; c < kImageWidth; ++c)
        m[r * kImageWidth + c] =
            kWordArt[kArtRows - 1 - r / kCellSize][c / kCellSize] == '#' ? kMaskWord : kMaskGround;
    return m;
  }();
  return mask.data();
}

}  // namespace markweave
