#include "Markweave1200.h"

#include "PatternImage.h"

namespace {

// Markweave's pictures are 300 dpi; these printers get them 2, 3 or 4 times
// finer. 0 is no scale: the call is refused.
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
  return markweave::MakePatternPair(image1, image2, aux, length1, length2, auxLength, dotPattern, dotPattern2,
                                    texture, ScaleFor(resolution));
}
