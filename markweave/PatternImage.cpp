#include "PatternImage.h"

namespace markweave {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kPaletteEntries = 256;
constexpr size_t kPixelBytes = kImageWidth * kImageHeight;  // rows of 360 need no fill bytes
constexpr uint32_t kPixelsPerMetre = 11808;                 // 300 dots per inch

static_assert(kFileHeaderSize + kInfoHeaderSize + 4 * kPaletteEntries == kPixelOffset);
static_assert(kPixelOffset + kPixelBytes == kImageFileSize);
static_assert(kImageWidth % 4 == 0, "bitmap rows are padded to 4 bytes");

// The frame: four black pixels along the bottom and left edges, three along
// the top and right.
constexpr size_t kFrameLow = 3;
constexpr size_t kFrameRight = kImageWidth - 3;
constexpr size_t kFrameTop = kImageHeight - 3;
// The left half runs up to and including this column.
constexpr size_t kLastLeftColumn = 180;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void WriteHeaders(uint8_t* out) {
  out[0] = 'B';
  out[1] = 'M';
  Put32(out + 2, kImageFileSize);
  Put32(out + 6, 0);
  Put32(out + 10, kPixelOffset);
  uint8_t* info = out + kFileHeaderSize;
  Put32(info + 0, kInfoHeaderSize);
  Put32(info + 4, kImageWidth);
  Put32(info + 8, kImageHeight);  // positive: the bottom row comes first
  Put16(info + 12, 1);            // planes
  Put16(info + 14, 8);            // bits per pixel
  Put32(info + 16, 0);            // no compression
  Put32(info + 20, kPixelBytes);
  Put32(info + 24, kPixelsPerMetre);
  Put32(info + 28, kPixelsPerMetre);
  Put32(info + 32, 0);  // colours used: all 256
  Put32(info + 36, 0);  // important colours: all
  uint8_t* palette = info + kInfoHeaderSize;
  for (size_t i = 0; i < kPaletteEntries; ++i) {
    uint8_t* entry = palette + 4 * i;
    entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);  // blue, green, red
    entry[3] = 0;
  }
}

}  // namespace

void RenderPatternImage(const DotPattern& a, const DotPattern& b, const Texture& texture,
                        ImageForm form, uint8_t* out) {
  WriteHeaders(out);
  const uint8_t* mask = WordMask();
  uint8_t* pixels = out + kPixelOffset;
  for (size_t r = 0; r < kImageHeight; ++r) {
    for (size_t c = 0; c < kImageWidth; ++c) {
      uint8_t& pixel = pixels[r * kImageWidth + c];
      if (c <= kFrameLow || r <= kFrameLow || c >= kFrameRight || r >= kFrameTop) {
        pixel = 0;
        continue;
      }
      const bool ground = mask[r * kImageWidth + c] == kMaskGround;
      const bool left = c <= kLastLeftColumn;
      const bool dots = left == (form == ImageForm::kDotsLeft);
      if (dots) {
        // Pattern rows run from the top of the cell, picture rows from the bottom.
        const DotPattern& cell = ground ? a : b;
        const size_t at = (kCellSize - 1 - r % kCellSize) * kCellSize + c % kCellSize;
        pixel = cell.cells[at] ? 255 : 0;
      } else {
        const size_t at = (kTextureSize - 1 - r % kTextureSize) * kTextureSize + c % kTextureSize;
        pixel = ground ? texture.levels[at] : 255;
      }
    }
  }
}

}  // namespace markweave
