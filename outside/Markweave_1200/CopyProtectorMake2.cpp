#include "Markweave1200.h"

#include <cstring>

#include "PatternImage.h"
#include "PatternTables.h"

namespace {

constexpr size_t kAuxClearedBytes = 1515;
constexpr int kTextureNumberMask = 0xFFFFFF;

bool InRange(int value, size_t count) { return value >= 0 && static_cast<size_t>(value) < count; }

// Markweave's pictures are 300 dpi; these printers get them 2, 3 or 4 times finer.
size_t ScaleFor(int resolution) {
  switch (resolution) {
    case 600: return 2;
    case 900: return 3;
    case 0:
    case 1200: return 4;
    default: return 0;
  }
}

}  // namespace

int CopyProtectorMake2(char* image1, char* image2, char* aux, int* length1, int* length2, int* auxLength,
                       int dotPattern, int dotPattern2, int texture, int /*reserved*/, int resolution) {
  using namespace markweave;
  const int textureNumber = texture & kTextureNumberMask;
  const size_t scale = ScaleFor(resolution);
  if (scale == 0 || !InRange(dotPattern, kDotPatternACount) || !InRange(dotPattern2, kDotPatternBCount) ||
      !InRange(textureNumber, kTextureCount))
    return -1;
  if (!image1 || !image2 || !aux || !length1 || !length2 || !auxLength) return -1;

  const DotPattern& a = DotPatternA(static_cast<size_t>(dotPattern));
  const DotPattern& b = DotPatternB(static_cast<size_t>(dotPattern2));
  const Texture& t = TextureAt(static_cast<size_t>(textureNumber));
  RenderScaledPatternImage(a, b, t, ImageForm::kDotsLeft, scale, reinterpret_cast<uint8_t*>(image1));
  RenderScaledPatternImage(a, b, t, ImageForm::kDotsRight, scale, reinterpret_cast<uint8_t*>(image2));
  const int size = static_cast<int>(ScaledImageFileSize(scale));
  *length1 = size;
  *length2 = size;
  std::memset(aux, 0, kAuxClearedBytes);
  *auxLength = 0;
  return 0;
}
