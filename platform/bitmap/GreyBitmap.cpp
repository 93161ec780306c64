#include "GreyBitmap.h"
#include "MonoBitmap.h"

namespace bitmap {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The headers of either depth; the palette runs in even greys from black to
// white.
void WriteHeaders(uint8_t* out, uint32_t width, uint32_t height, uint32_t pixels_per_metre, uint16_t bits,
                  size_t stride, size_t pixel_offset) {
  const uint32_t pixel_bytes = static_cast<uint32_t>(stride * height);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out + 2, static_cast<uint32_t>(pixel_offset) + pixel_bytes);
  Put32(out + 6, 0);
  Put32(out + 10, static_cast<uint32_t>(pixel_offset));
  uint8_t* info = out + kFileHeaderSize;
  Put32(info + 0, kInfoHeaderSize);
  Put32(info + 4, width);
  Put32(info + 8, height);  // positive: the bottom row comes first
  Put16(info + 12, 1);      // planes
  Put16(info + 14, bits);   // bits per pixel
  Put32(info + 16, 0);      // no compression
  Put32(info + 20, pixel_bytes);
  Put32(info + 24, pixels_per_metre);
  Put32(info + 28, pixels_per_metre);
  Put32(info + 32, 0);  // colours used: all the depth has
  Put32(info + 36, 0);  // important colours: all
  uint8_t* palette = info + kInfoHeaderSize;
  const size_t colours = size_t{1} << bits;
  for (size_t i = 0; i < colours; ++i) {
    uint8_t* entry = palette + 4 * i;
    entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i * 255 / (colours - 1));
    entry[3] = 0;
  }
}

}  // namespace

void WriteGreyHeaders(uint8_t* out, uint32_t width, uint32_t height, uint32_t pixels_per_metre) {
  WriteHeaders(out, width, height, pixels_per_metre, 8, GreyRowStride(width), kGreyPixelOffset);
}

void WriteMonoHeaders(uint8_t* out, uint32_t width, uint32_t height, uint32_t pixels_per_metre) {
  WriteHeaders(out, width, height, pixels_per_metre, 1, MonoRowStride(width), kMonoPixelOffset);
}

}  // namespace bitmap
