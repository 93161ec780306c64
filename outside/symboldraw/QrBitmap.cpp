// libzint draws one pixel per module; the dots per module, the bitmap and
// the label strip are ours.
#include "QrBitmap.h"

#include <zint.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "GreyBitmap.h"
#include "LabelFont.h"

namespace symboldraw {
namespace {

constexpr int kMaskPattern = 0;
constexpr int kQuietZoneModules = 4;  // what zint adds on each side with BARCODE_QUIET_ZONES
constexpr int kMinDotsPerModule = 2;  // a single printer dot per module does not scan
constexpr uint8_t kBlack = 0;
constexpr uint8_t kWhite = 255;

struct ZintDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using ZintPtr = std::unique_ptr<zint_symbol, ZintDeleter>;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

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
  const int top = (strip_dots - kGlyphHeight * scale) / 2;
  int x0 = left;
  for (unsigned char c : text) {
    if (x0 + kGlyphWidth * scale > right) break;  // the rest does not fit
    const char* const* rows = Glyph(c);
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
      for (int gx = 0; gx < kGlyphWidth; ++gx) {
        if (rows[gy][gx] != '#') continue;
        for (int dy = 0; dy < scale; ++dy) {
          const int picture_row = image_height - strip_dots + top + gy * scale + dy;
          uint8_t* row = pixels + static_cast<size_t>(image_height - 1 - picture_row) * stride;
          std::memset(row + x0 + gx * scale, kBlack, static_cast<size_t>(scale));
        }
      }
    }
    x0 += (kGlyphWidth + 2) * scale;
  }
}

}  // namespace

int QrLevelForShare(int percent) {
  switch (percent) {
    case 7: return 1;
    case 15: return 2;
    case 25: return 3;
    case 30: return 4;
    default: return 0;
  }
}

DrawStatus DrawQrBitmap(const QrRequest& request, QrImage* image) {
  const int64_t width_dots = (static_cast<int64_t>(request.width_microns) * request.dpi + 12700) / 25400;
  if (width_dots > kMaxSymbolDots || request.label_dots > kMaxLabelDots) return DrawStatus::kTooLarge;
  ZintPtr symbol(ZBarcode_Create());
  if (!symbol) return DrawStatus::kMemory;
  symbol->symbology = BARCODE_QRCODE;
  symbol->input_mode = DATA_MODE;
  symbol->option_1 = request.level;
  // Mask pattern 000 for every symbol: records are compressed data, for
  // which the eight masks score nearly alike, and evaluating them all takes
  // libzint five times as long as the encoding itself.
  symbol->option_3 = (kMaskPattern + 1) << 8;
  symbol->scale = 0.5f;  // one raster pixel per module; the dots are ours to size
  symbol->output_options = BARCODE_QUIET_ZONES;
  const int rc = ZBarcode_Encode_and_Buffer(symbol.get(), request.record, request.length, 0);
  if (rc >= ZINT_ERROR) {
    if (rc == ZINT_ERROR_TOO_LONG) return DrawStatus::kCapacity;
    if (rc == ZINT_ERROR_MEMORY) return DrawStatus::kMemory;
    return DrawStatus::kEncoder;
  }
  const int modules = symbol->bitmap_width;
  if (!symbol->bitmap || modules != symbol->bitmap_height || modules != symbol->width + 2 * kQuietZoneModules)
    return DrawStatus::kEncoder;

  const int64_t dots_per_module = width_dots / modules;
  if (dots_per_module < kMinDotsPerModule) return DrawStatus::kSymbolSize;
  const std::string& text = request.label;
  const int strip = text.empty() ? 0 : request.label_dots;
  const int64_t side = modules * dots_per_module;
  const int64_t height = side + strip;
  const size_t stride = bitmap::GreyRowStride(static_cast<size_t>(side));
  const size_t file_size = bitmap::GreyFileSize(static_cast<size_t>(side), static_cast<size_t>(height));
  if (file_size > static_cast<size_t>(INT_MAX)) return DrawStatus::kMemory;
  std::unique_ptr<uint8_t, FreeDeleter> file(static_cast<uint8_t*>(std::malloc(file_size)));
  if (!file) return DrawStatus::kMemory;

  bitmap::WriteGreyHeaders(file.get(), static_cast<uint32_t>(side), static_cast<uint32_t>(height),
                           bitmap::PixelsPerMetre(static_cast<uint32_t>(request.dpi)));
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

  image->height = static_cast<int>(height);
  image->length = static_cast<int>(file_size);
  image->file = reinterpret_cast<unsigned char*>(file.release());
  return DrawStatus::kOk;
}

}  // namespace symboldraw
