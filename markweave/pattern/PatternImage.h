// One anti-photocopy image: an 8-bit grey Windows bitmap of 360 x 160 pixels
// in which one half carries the dot patterns and the other the texture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PatternTables.h"

namespace markweave {

constexpr size_t kImageFileSize = 58678;
constexpr size_t kPixelOffset = 1078;  // 14 + 40 header bytes and a 1024-byte palette

// Which half carries the dots; the other carries the texture.
enum class ImageForm { kDotsLeft = 0, kDotsRight = 1 };

// Writes the whole bitmap file, kImageFileSize bytes, to `out`.
void RenderPatternImage(const DotPattern& a, const DotPattern& b, const Texture& texture,
                        ImageForm form, uint8_t* out);

// The same picture for a printer of `scale` times 300 dpi (scale 1 to 4): a
// bitmap of 360 x 160 pixels times the scale that covers the same area. The
// frame, the hidden word, the two halves and the texture grow with the
// scale; the dot patterns stay one pixel a cell, so that their dots are the
// finest the printer makes. Scale 1 is RenderPatternImage's picture.
constexpr size_t kMaxImageScale = 4;
size_t ScaledImageFileSize(size_t scale);
// Writes ScaledImageFileSize(scale) bytes to `out`.
void RenderScaledPatternImage(const DotPattern& a, const DotPattern& b, const Texture& texture,
                              ImageForm form, size_t scale, uint8_t* out);

// The pair the mark makers hand out, for a printer of `scale` times 300 dpi:
// the dots-left picture into image1 and the dots-right one into image2
// (ScaledImageFileSize(scale) bytes each, both lengths set to that), the
// first 1,515 bytes of aux cleared and auxLength 0. Only the texture
// number's low 24 bits count. Returns 0, or -1 with nothing written when a
// number has no table entry, the scale is out of range or a pointer is null.
int MakePatternPair(char* image1, char* image2, char* aux, int* length1, int* length2, int* auxLength,
                    int dotPattern, int dotPattern2, int texture, size_t scale);

}  // namespace markweave
