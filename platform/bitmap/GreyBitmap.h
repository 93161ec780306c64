// The 8-bit grey Windows bitmap file: a 14-byte file header, a 40-byte
// information header, a 256-entry grey palette (entry i is blue i, green i,
// red i) and the pixel rows, bottom row first, each padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bitmap {

constexpr size_t kGreyPixelOffset = 14 + 40 + 4 * 256;

// Bytes of one stored pixel row of `width` pixels.
constexpr size_t GreyRowStride(size_t width) { return (width + 3) / 4 * 4; }
// Bytes of the whole file.
constexpr size_t GreyFileSize(size_t width, size_t height) {
  return kGreyPixelOffset + GreyRowStride(width) * height;
}
// Pixels per metre for a resolution in dots per inch, rounded.
constexpr uint32_t PixelsPerMetre(uint32_t dpi) { return static_cast<uint32_t>((dpi * 10000ull + 127) / 254); }

// Writes the headers and the palette into the first kGreyPixelOffset bytes of
// `out`; the pixel rows follow at kGreyPixelOffset. The file size must fit in
// 32 bits, which callers check.
void WriteGreyHeaders(uint8_t* out, uint32_t width, uint32_t height, uint32_t pixels_per_metre);

}  // namespace bitmap
