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
#include "MonoBitmap.h"

namespace symboldraw {
namespace {

constexpr int kMaskPattern = 0;
constexpr int kQuietZoneModules = 4;  // what zint adds on each side with BARCODE_QUIET_ZONES
constexpr int kMinDotsPerModule = 2;  // a single printer dot per module does not scan
constexpr uint8_t kBlack = 0;
constexpr uint8_t kWhite = 255;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// A stored row all white: 255 a pixel, or every bit set (padding included).
void WhiteRow(uint8_t* row, size_t stride, int bits) { std::memset(row, bits == 1 ? 0xFF : kWhite, stride); }

// Pixels x to x + n - 1 of a row made black.
void BlackRun(uint8_t* row, int bits, int64_t x, int64_t n) {
  if (bits == 8) {
    std::memset(row + x, kBlack, static_cast<size_t>(n));
    return;
  }
  int64_t i = x;
  const int64_t end = x + n;
  for (; i < end && (i & 7) != 0; ++i) row[i >> 3] &= static_cast<uint8_t>(~(0x80u >> (i & 7)));
  for (; i + 8 <= end; i += 8) row[i >> 3] = 0;
  for (; i < end; ++i) row[i >> 3] &= static_cast<uint8_t>(~(0x80u >> (i & 7)));
}

// One module row of the symbol as a whole stored pixel row, from zint's
// one-pixel-per-module RGB raster.
void ModuleRow(const zint_symbol& s, int y, int64_t dots_per_module, int bits, uint8_t* row, size_t stride) {
  const unsigned char* raster = s.bitmap + static_cast<size_t>(y) * s.bitmap_width * 3;
  WhiteRow(row, stride, bits);
  for (int x = 0; x < s.bitmap_width; ++x)
    if (raster[3 * x] < 128) BlackRun(row, bits, x * dots_per_module, dots_per_module);
}

// Draws `text` between the columns `left` and `right` of the strip at the
// bottom of the picture, centred in its height; what does not fit is left out.
void DrawLabel(const std::string& text, int64_t strip_dots, int64_t left, int64_t right, int bits, uint8_t* pixels,
               size_t stride, int64_t image_height) {
  const int64_t scale = strip_dots / 10;
  if (scale < 1) return;
  const int64_t top = (strip_dots - kGlyphHeight * scale) / 2;
  int64_t x0 = left;
  for (unsigned char c : text) {
    if (x0 + kGlyphWidth * scale > right) break;  // the rest does not fit
    const char* const* rows = Glyph(c);
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
      for (int gx = 0; gx < kGlyphWidth; ++gx) {
        if (rows[gy][gx] != '#') continue;
        for (int64_t dy = 0; dy < scale; ++dy) {
          const int64_t picture_row = image_height - strip_dots + top + gy * scale + dy;
          uint8_t* row = pixels + static_cast<size_t>(image_height - 1 - picture_row) * stride;
          BlackRun(row, bits, x0 + gx * scale, scale);
        }
      }
    }
    x0 += (kGlyphWidth + 2) * scale;
  }
}

}  // namespace

void QrDrawing::ZintDeleter::operator()(zint_symbol* s) const { ZBarcode_Delete(s); }

QrDrawing::QrDrawing() = default;
QrDrawing::~QrDrawing() = default;
QrDrawing::QrDrawing(QrDrawing&&) noexcept = default;
QrDrawing& QrDrawing::operator=(QrDrawing&&) noexcept = default;

int QrLevelForShare(int percent) {
  switch (percent) {
    case 7: return 1;
    case 15: return 2;
    case 25: return 3;
    case 30: return 4;
    default: return 0;
  }
}

DrawStatus QrDrawing::Encode(const QrRequest& request) {
  file_size_ = 0;
  const int64_t width_dots = (static_cast<int64_t>(request.width_microns) * request.dpi + 12700) / 25400;
  if (width_dots > kMaxSymbolDots || request.label_dots > kMaxLabelDots) return DrawStatus::kTooLarge;
  symbol_.reset(ZBarcode_Create());
  if (!symbol_) return DrawStatus::kMemory;
  zint_symbol& s = *symbol_;
  s.symbology = BARCODE_QRCODE;
  s.input_mode = DATA_MODE;
  s.option_1 = request.level;
  // Mask pattern 000 for every symbol: records are compressed data, for
  // which the eight masks score nearly alike, and evaluating them all takes
  // libzint five times as long as the encoding itself.
  s.option_3 = (kMaskPattern + 1) << 8;
  s.scale = 0.5f;  // one raster pixel per module; the dots are ours to size
  s.output_options = BARCODE_QUIET_ZONES;
  const int rc = ZBarcode_Encode_and_Buffer(&s, request.record, request.length, 0);
  if (rc >= ZINT_ERROR) {
    if (rc == ZINT_ERROR_TOO_LONG) return DrawStatus::kCapacity;
    if (rc == ZINT_ERROR_MEMORY) return DrawStatus::kMemory;
    return DrawStatus::kEncoder;
  }
  const int modules = s.bitmap_width;
  if (!s.bitmap || modules != s.bitmap_height || modules != s.width + 2 * kQuietZoneModules)
    return DrawStatus::kEncoder;

  dots_per_module_ = width_dots / modules;
  if (dots_per_module_ < kMinDotsPerModule) return DrawStatus::kSymbolSize;
  bits_ = request.bits_per_pixel == 1 ? 1 : 8;
  dpi_ = request.dpi;
  label_ = request.label;
  strip_ = label_.empty() ? 0 : request.label_dots;
  side_ = modules * dots_per_module_;
  height_ = side_ + strip_;
  const auto side = static_cast<size_t>(side_);
  const auto height = static_cast<size_t>(height_);
  stride_ = bits_ == 1 ? bitmap::MonoRowStride(side) : bitmap::GreyRowStride(side);
  const size_t size = bits_ == 1 ? bitmap::MonoFileSize(side, height) : bitmap::GreyFileSize(side, height);
  if (size > static_cast<size_t>(INT_MAX)) return DrawStatus::kMemory;
  file_size_ = size;
  return DrawStatus::kOk;
}

void QrDrawing::Draw(uint8_t* out) const {
  const auto ppm = bitmap::PixelsPerMetre(static_cast<uint32_t>(dpi_));
  if (bits_ == 1)
    bitmap::WriteMonoHeaders(out, static_cast<uint32_t>(side_), static_cast<uint32_t>(height_), ppm);
  else
    bitmap::WriteGreyHeaders(out, static_cast<uint32_t>(side_), static_cast<uint32_t>(height_), ppm);
  uint8_t* pixels = out + (bits_ == 1 ? bitmap::kMonoPixelOffset : bitmap::kGreyPixelOffset);
  // The strip is the bottom of the picture, and so the first file rows.
  for (int64_t r = 0; r < strip_; ++r) WhiteRow(pixels + static_cast<size_t>(r) * stride_, stride_, bits_);
  const zint_symbol& s = *symbol_;
  for (int y = 0; y < s.bitmap_width; ++y) {
    // The symbol fills the top of the picture; file rows start at the bottom.
    uint8_t* first = pixels + static_cast<size_t>(height_ - 1 - y * dots_per_module_) * stride_;
    ModuleRow(s, y, dots_per_module_, bits_, first, stride_);
    for (int64_t k = 1; k < dots_per_module_; ++k) std::memcpy(first - static_cast<size_t>(k) * stride_, first, stride_);
  }
  if (strip_ > 0)
    DrawLabel(label_, strip_, kQuietZoneModules * dots_per_module_, side_ - kQuietZoneModules * dots_per_module_, bits_,
              pixels, stride_, height_);
}

DrawStatus DrawQrBitmap(const QrRequest& request, QrImage* image) {
  QrDrawing drawing;
  const DrawStatus status = drawing.Encode(request);
  if (status != DrawStatus::kOk) return status;
  std::unique_ptr<uint8_t, FreeDeleter> file(static_cast<uint8_t*>(std::malloc(drawing.file_size())));
  if (!file) return DrawStatus::kMemory;
  drawing.Draw(file.get());
  image->height = drawing.height();
  image->length = static_cast<int>(drawing.file_size());
  image->file = reinterpret_cast<unsigned char*>(file.release());
  return DrawStatus::kOk;
}

}  // namespace symboldraw
