#include "PatternImage.h"

#include <cstring>

#include "GreyBitmap.h"

namespace markweave {
namespace {

constexpr uint32_t kPixelsPerMetre = 11808;  // 300 dots per inch

// The aux buffer carries nothing from the makers; its head is cleared so
// that a caller reading it finds no stale bytes.
constexpr size_t kAuxClearedBytes = 1515;
constexpr int kTextureNumberMask = 0xFFFFFF;

bool InRange(int value, size_t count) { return value >= 0 && static_cast<size_t>(value) < count; }

static_assert(bitmap::kGreyPixelOffset == kPixelOffset);
static_assert(bitmap::GreyFileSize(kImageWidth, kImageHeight) == kImageFileSize);
static_assert(kImageWidth % 4 == 0, "bitmap rows of every scale need no fill bytes");

// The frame: four black pixels along the bottom and left edges, three along
// the top and right (at scale 1).
constexpr size_t kFrameLow = 3;
constexpr size_t kFrameRight = kImageWidth - 3;
constexpr size_t kFrameTop = kImageHeight - 3;
// The left half runs up to and including this column.
constexpr size_t kLastLeftColumn = 180;

}  // namespace

size_t ScaledImageFileSize(size_t scale) {
  return bitmap::GreyFileSize(kImageWidth * scale, kImageHeight * scale);
}

void RenderPatternImage(const DotPattern& a, const DotPattern& b, const Texture& texture,
                        ImageForm form, uint8_t* out) {
  RenderScaledPatternImage(a, b, texture, form, 1, out);
}

void RenderScaledPatternImage(const DotPattern& a, const DotPattern& b, const Texture& texture,
                              ImageForm form, size_t scale, uint8_t* out) {
  if (scale < 1 || scale > kMaxImageScale) return;
  const size_t width = kImageWidth * scale;
  const size_t height = kImageHeight * scale;
  bitmap::WriteGreyHeaders(out, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                           kPixelsPerMetre * static_cast<uint32_t>(scale));
  const uint8_t* mask = WordMask();
  uint8_t* pixels = out + kPixelOffset;
  for (size_t r = 0; r < height; ++r) {
    // Where the pixel lies in the 300-dpi picture.
    const size_t pr = r / scale;
    for (size_t c = 0; c < width; ++c) {
      const size_t pc = c / scale;
      uint8_t& pixel = pixels[r * width + c];
      if (pc <= kFrameLow || pr <= kFrameLow || pc >= kFrameRight || pr >= kFrameTop) {
        pixel = 0;
        continue;
      }
      const bool ground = mask[pr * kImageWidth + pc] == kMaskGround;
      const bool left = pc <= kLastLeftColumn;
      const bool dots = left == (form == ImageForm::kDotsLeft);
      if (dots) {
        // Pattern rows run from the top of the cell, picture rows from the bottom.
        const DotPattern& cell = ground ? a : b;
        const size_t at = (kCellSize - 1 - r % kCellSize) * kCellSize + c % kCellSize;
        pixel = cell.cells[at] ? 255 : 0;
      } else {
        const size_t at = (kTextureSize - 1 - pr % kTextureSize) * kTextureSize + pc % kTextureSize;
        pixel = ground ? texture.levels[at] : 255;
      }
    }
  }
}

int MakePatternPair(char* image1, char* image2, char* aux, int* length1, int* length2, int* auxLength,
                    int dotPattern, int dotPattern2, int texture, size_t scale) {
  const int textureNumber = texture & kTextureNumberMask;
  if (scale < 1 || scale > kMaxImageScale || !InRange(dotPattern, kDotPatternACount) ||
      !InRange(dotPattern2, kDotPatternBCount) || !InRange(textureNumber, kTextureCount))
    return -1;
  if (!image1 || !image2 || !aux || !length1 || !length2 || !auxLength) return -1;

  const DotPattern& a = DotPatternA(static_cast<size_t>(dotPattern));
  const DotPattern& b = DotPatternB(static_cast<size_t>(dotPattern2));
  const Texture& t = TextureAt(static_cast<size_t>(textureNumber));
  // Rendering writes every byte of the picture, so no clearing is needed first.
  RenderScaledPatternImage(a, b, t, ImageForm::kDotsLeft, scale, reinterpret_cast<uint8_t*>(image1));
  RenderScaledPatternImage(a, b, t, ImageForm::kDotsRight, scale, reinterpret_cast<uint8_t*>(image2));
  const int size = static_cast<int>(ScaledImageFileSize(scale));
  *length1 = size;
  *length2 = size;
  std::memset(aux, 0, kAuxClearedBytes);
  *auxLength = 0;
  return 0;
}

}  // namespace markweave
