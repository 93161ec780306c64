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

}  // namespace markweave
