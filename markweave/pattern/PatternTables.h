// The built-in tables of the anti-photocopy images: the dense dot patterns
// drawn around the hidden word, the sparse ones it is drawn with, the light
// textures of the other half, and the word mask itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace markweave {

constexpr size_t kCellSize = 9;
constexpr size_t kDotPatternACount = 5;
constexpr size_t kDotPatternBCount = 50;
constexpr size_t kTextureSize = 32;
constexpr size_t kTextureCount = 12;
constexpr size_t kImageWidth = 360;
constexpr size_t kImageHeight = 160;

// The mask value that marks the hidden word, and the one everywhere else.
constexpr uint8_t kMaskWord = 0;
constexpr uint8_t kMaskGround = 255;

// 9 x 9 cells row by row from the top of the cell: 1 is a set cell (a white
// pixel), 0 a clear one (a black pixel).
struct DotPattern {
  uint8_t cells[kCellSize * kCellSize];
};

// 32 x 32 grey levels row by row from the top of the tile.
struct Texture {
  uint8_t levels[kTextureSize * kTextureSize];
};

// Callers keep to the counts above; the tables have no other entries.
const DotPattern& DotPatternA(size_t index);
const DotPattern& DotPatternB(size_t index);
const Texture& TextureAt(size_t index);

// 160 rows of 360 bytes, 0 on the hidden word and 255 elsewhere. Row 0 is the
// bottom row of the picture, as in the bitmap's pixel order.
const uint8_t* WordMask();

}  // namespace markweave
