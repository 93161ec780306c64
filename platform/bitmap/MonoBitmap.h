// The 1-bit Windows bitmap file: a 14-byte file header, a 40-byte
// information header, a 2-entry palette (entry 0 black, entry 1 white) and
// the pixel rows, bottom row first, eight pixels a byte with the leftmost in
// the top bit, each row padded to 4 bytes. A black-and-white picture takes an
// eighth of its 8-bit grey form (GreyBitmap.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace bitmap {

constexpr size_t kMonoPixelOffset = 14 + 40 + 4 * 2;

// Bytes of one stored pixel row of `width` pixels.
constexpr size_t MonoRowStride(size_t width) { return (width + 31) / 32 * 4; }
// Bytes of the whole file.
constexpr size_t MonoFileSize(size_t width, size_t height) { return kMonoPixelOffset + MonoRowStride(width) * height; }

// Writes the headers and the palette into the first kMonoPixelOffset bytes of
// `out`; the pixel rows follow at kMonoPixelOffset. The file size must fit in
// 32 bits, which callers check.
void WriteMonoHeaders(uint8_t* out, uint32_t width, uint32_t height, uint32_t pixels_per_metre);

}  // namespace bitmap
