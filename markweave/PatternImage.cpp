#include "PatternImage.h"

#include "GreyBitmap.h"

namespace markweave {
namespace {

constexpr size_t kPixelBytes = kImageWidth * kImageHeight;  // rows of 360 need no fill bytes
constexpr uint32_t kPixelsPerMetre = 11808;                 // 300 dots per inch

static_assert(bitmap::kGreyPixelOffset == kPixelOffset);
static_assert(bitmap::GreyFileSize(kImageWidth, kImageHeight) == kImageFileSize);
static_assert(kPixelOffset + kPixelBytes == kImageFileSize);
static_assert(kImageWidth % 4 == 0, "bitmap rows are padded to 4 bytes");

// The frame: four black pixels along the bottom and left edges, three along
// the top and right.
constexpr size_t kFrameLow = 3;
constexpr size_t kFrameRight = kImageWidth - 3;
constexpr size_t kFrameTop = kImageHeight - 3;
// The left half runs up to and including this column.
constexpr size_t kLastLeftColumn = 180;

}  // namespace

void RenderPatternImage(const DotPattern& a, const DotPattern& b, const Texture& texture,
                        ImageForm form, uint8_t* out) {
  bitmap::WriteGreyHeaders(out, kImageWidth, kImageHeight, kPixelsPerMetre);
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
