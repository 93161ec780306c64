#include "CopyProtector.h"

#include <cstring>

#include "PatternImage.h"
#include "PatternTables.h"

namespace {

// The aux buffer carries nothing from this library; its head is cleared so
// that a caller reading it finds no stale bytes.
constexpr size_t kAuxClearedBytes = 1515;
constexpr int kTextureNumberMask = 0xFFFFFF;

bool InRange(int value, size_t count) {
  return value >= 0 && static_cast<size_t>(value) < count;
}

}  // namespace

int CopyProtectorMake(char* image1, char* image2, char* aux, int* length1, int* length2,
                      int* auxLength, int dotPattern, int dotPattern2, int texture,
                      int /*reserved*/) {
  using namespace markweave;
  const int textureNumber = texture & kTextureNumberMask;
  if (!InRange(dotPattern, kDotPatternACount) || !InRange(dotPattern2, kDotPatternBCount) ||
      !InRange(textureNumber, kTextureCount))
    return -1;
  if (!image1 || !image2 || !aux || !length1 || !length2 || !auxLength) return -1;

  const DotPattern& a = DotPatternA(static_cast<size_t>(dotPattern));
  const DotPattern& b = DotPatternB(static_cast<size_t>(dotPattern2));
  const Texture& t = TextureAt(static_cast<size_t>(textureNumber));
  // Rendering writes every one of the 58,678 bytes, so no clearing is needed first.
  RenderPatternImage(a, b, t, ImageForm::kDotsLeft, reinterpret_cast<uint8_t*>(image1));
  RenderPatternImage(a, b, t, ImageForm::kDotsRight, reinterpret_cast<uint8_t*>(image2));
  *length1 = static_cast<int>(kImageFileSize);
  *length2 = static_cast<int>(kImageFileSize);
  std::memset(aux, 0, kAuxClearedBytes);
  *auxLength = 0;
  return 0;
}
