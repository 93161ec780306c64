// The barcode engine on zlib and libzint. Everything it hands out is a
// malloc block, so VQFreeBuffer is free().
#include "VQGridcodeMintcert.h"

#include <zint.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "GreyBitmap.h"
#include "internal/LabelFont.h"

namespace {

constexpr int kMaskPattern = 0;
constexpr int kQuietZoneModules = 4;  // what zint adds on each side with BARCODE_QUIET_ZONES
constexpr int kMinDotsPerModule = 2;  // a single printer dot per module does not scan
constexpr int kMinDpi = 72;
constexpr int kMaxDpi = 4800;
constexpr int kMaxLabelDots = 4096;
constexpr uint8_t kBlack = 0;
constexpr uint8_t kWhite = 255;

struct ZintDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using ZintPtr = std::unique_ptr<zint_symbol, ZintDeleter>;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// The QR Code error correction level for a share in percent, 0 for none.
int QrLevel(int redundancy) {
  switch (redundancy) {
    case 7: return 1;
    case 15: return 2;
    case 25: return 3;
    case 30: return 4;
    default: return 0;
  }
}

// The strip text: the label in the font's characters, then "index/count".
std::string LabelText(const char* label, int page_index, int page_count) {
  std::string text = label ? label : "";
  if (page_index > 0 && page_count > 0) {
    if (!text.empty()) text += "  ";
    text += std::to_string(page_index) + "/" + std::to_string(page_count);
  }
  return text;
}

// One module row of the symbol as a whole stored pixel row (fill bytes
// white), from zint's one-pixel-per-module RGB raster.
void ModuleRow(const zint_symbol& s, int y, int dots_per_module, uint8_t* row, size_t stride) {
  const unsigned char* raster = s.bitmap + static_cast<size_t>(y) * s.bitmap_width * 3;
  uint8_t* p = row;
  for (int x = 0; x < s.bitmap_width; ++x) {
    const uint8_t v = raster[3 * x] < 128 ? kBlack : kWhite;
    for (int k = 0; k < dots_per_module; ++k) *p++ = v;
  }
  std::memset(p, kWhite, stride - static_cast<size_t>(p - row));
}

// Draws `text` between the columns `left` and `right` of the strip at the
// bottom of the picture, centred in its height; what does not fit is left out.
void DrawLabel(const std::string& text, int strip_dots, int left, int right, uint8_t* pixels, size_t stride,
               int image_height) {
  const int scale = strip_dots / 10;
  if (scale < 1) return;
  const int top = (strip_dots - vqengine::kGlyphHeight * scale) / 2;
  int x0 = left;
  for (unsigned char c : text) {
    if (x0 + vqengine::kGlyphWidth * scale > right) break;  // the rest does not fit
    const char* const* rows = vqengine::Glyph(c);
    for (int gy = 0; gy < vqengine::kGlyphHeight; ++gy) {
      for (int gx = 0; gx < vqengine::kGlyphWidth; ++gx) {
        if (rows[gy][gx] != '#') continue;
        for (int dy = 0; dy < scale; ++dy) {
          const int picture_row = image_height - strip_dots + top + gy * scale + dy;
          uint8_t* row = pixels + static_cast<size_t>(image_height - 1 - picture_row) * stride;
          std::memset(row + x0 + gx * scale, kBlack, static_cast<size_t>(scale));
        }
      }
    }
    x0 += (vqengine::kGlyphWidth + 2) * scale;
  }
}

int Write(const unsigned char* record, int length, const char* label, int page_index, int page_count,
          int width_microns, int redundancy, int label_dots, int dpi, int* image_height, unsigned char** image,
          int* image_length) {
  if (!record || length <= 0 || !image || !image_length) return VQ_ERR_ARGUMENT;
  if (dpi < kMinDpi || dpi > kMaxDpi || width_microns <= 0 || label_dots < 0 || label_dots > kMaxLabelDots)
    return VQ_ERR_WIDTH_HEIGHT;
  const int level = QrLevel(redundancy);
  if (level == 0) return VQ_ERR_REDUNDANCY;

  ZintPtr symbol(ZBarcode_Create());
  if (!symbol) return VQ_ERR_MEMORY;
  symbol->symbology = BARCODE_QRCODE;
  symbol->input_mode = DATA_MODE;
  symbol->option_1 = level;
  // Mask pattern 000 for every symbol: records are compressed data, for
  // which the eight masks score nearly alike, and evaluating them all takes
  // libzint five times as long as the encoding itself.
  symbol->option_3 = (kMaskPattern + 1) << 8;
  symbol->scale = 0.5f;  // one raster pixel per module; the dots are ours to size
  symbol->output_options = BARCODE_QUIET_ZONES;
  const int rc = ZBarcode_Encode_and_Buffer(symbol.get(), record, length, 0);
  if (rc >= ZINT_ERROR) {
    if (rc == ZINT_ERROR_TOO_LONG) return VQ_ERR_CAPACITY;
    if (rc == ZINT_ERROR_MEMORY) return VQ_ERR_MEMORY;
    return VQ_ERR_ENCODER;
  }
  const int modules = symbol->bitmap_width;
  if (!symbol->bitmap || modules != symbol->bitmap_height || modules != symbol->width + 2 * kQuietZoneModules)
    return VQ_ERR_ENCODER;

  const int64_t width_dots = (static_cast<int64_t>(width_microns) * dpi + 12700) / 25400;
  const int64_t dots_per_module = width_dots / modules;
  if (dots_per_module < kMinDotsPerModule) return VQ_ERR_SYMBOL_SIZE;
  const std::string text = LabelText(label, page_index, page_count);
  const int strip = text.empty() ? 0 : label_dots;
  const int64_t side = modules * dots_per_module;
  const int64_t height = side + strip;
  const size_t stride = bitmap::GreyRowStride(static_cast<size_t>(side));
  const size_t file_size = bitmap::GreyFileSize(static_cast<size_t>(side), static_cast<size_t>(height));
  if (file_size > static_cast<size_t>(INT_MAX)) return VQ_ERR_MEMORY;
  std::unique_ptr<uint8_t, FreeDeleter> file(static_cast<uint8_t*>(std::malloc(file_size)));
  if (!file) return VQ_ERR_MEMORY;

  bitmap::WriteGreyHeaders(file.get(), static_cast<uint32_t>(side), static_cast<uint32_t>(height),
                           bitmap::PixelsPerMetre(static_cast<uint32_t>(dpi)));
  uint8_t* pixels = file.get() + bitmap::kGreyPixelOffset;
  // The strip is the bottom of the picture, and so the first file rows.
  std::memset(pixels, kWhite, static_cast<size_t>(strip) * stride);
  const int dpm = static_cast<int>(dots_per_module);
  for (int y = 0; y < modules; ++y) {
    // The symbol fills the top of the picture; file rows start at the bottom.
    uint8_t* first = pixels + static_cast<size_t>(height - 1 - static_cast<int64_t>(y) * dpm) * stride;
    ModuleRow(*symbol, y, dpm, first, stride);
    for (int k = 1; k < dpm; ++k) std::memcpy(first - static_cast<size_t>(k) * stride, first, stride);
  }
  if (strip > 0)
    DrawLabel(text, strip, kQuietZoneModules * dpm, static_cast<int>(side) - kQuietZoneModules * dpm, pixels, stride,
              static_cast<int>(height));

  if (image_height) *image_height = static_cast<int>(height);
  *image_length = static_cast<int>(file_size);
  *image = file.release();
  return VQ_OK;
}

int Compress(const unsigned char* data, int length, unsigned char** out, int* out_length) {
  if ((!data && length != 0) || length < 0 || !out || !out_length) return VQ_ERR_ARGUMENT;
  uLongf size = compressBound(static_cast<uLong>(length));
  std::unique_ptr<unsigned char, FreeDeleter> buffer(static_cast<unsigned char*>(std::malloc(size)));
  if (!buffer) return VQ_ERR_MEMORY;
  static const unsigned char kNothing = 0;
  const int rc = compress2(buffer.get(), &size, data ? data : &kNothing, static_cast<uLong>(length), Z_BEST_COMPRESSION);
  if (rc == Z_MEM_ERROR) return VQ_ERR_MEMORY;
  if (rc != Z_OK) return VQ_ERR_COMPRESS;
  if (size > static_cast<uLongf>(INT_MAX)) return VQ_ERR_MEMORY;
  *out_length = static_cast<int>(size);
  *out = buffer.release();
  return VQ_OK;
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int VQCompressGridcodeCodeArrayArray(const unsigned char* data, int length, unsigned char** out,
                                                   int* outLength) {
  try {
    return Compress(data, length, out, outLength);
  } catch (const std::bad_alloc&) {
    return VQ_ERR_MEMORY;
  }
}

BUNDLE_EXPORT int VQspot2mm(int spots, int dpi, int decimals) {
  if (spots <= 0 || dpi <= 0 || decimals < 0 || decimals > 4) return 0;
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // millimetres = spots * 25.4 / dpi
  const int64_t value = (static_cast<int64_t>(spots) * 254 * scale + 5 * static_cast<int64_t>(dpi)) / (10 * dpi);
  return value > INT_MAX ? 0 : static_cast<int>(value);
}

BUNDLE_EXPORT int VQWriteGridcodeCodeArrayArrayVolumeCertiBarcode(const unsigned char* record, int length,
                                                                  const char* label, int pageIndex, int pageCount,
                                                                  int widthMicrons, int redundancy, int labelDots,
                                                                  int dpi, int* imageHeight, unsigned char** image,
                                                                  int* imageLength) {
  try {
    return Write(record, length, label, pageIndex, pageCount, widthMicrons, redundancy, labelDots, dpi, imageHeight,
                 image, imageLength);
  } catch (const std::bad_alloc&) {
    return VQ_ERR_MEMORY;
  }
}

BUNDLE_EXPORT void VQFreeBuffer(void* buffer) { std::free(buffer); }

}  // extern "C"
