// A record drawn as one QR Code symbol (byte mode, mask pattern 000, 4-module
// quiet zone) with libzint, in whole printer dots per module, into a Windows
// bitmap: 1-bit black and white, or 8-bit grey (black modules 0, white 255).
// A label strip under the symbol may carry text in the 5 x 7 dot font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct zint_symbol;

namespace symboldraw {

enum class DrawStatus { kOk, kCapacity, kMemory, kEncoder, kSymbolSize, kTooLarge };

// The widest symbol drawn, quiet zone included, and the highest label strip,
// in printer dots. A width beyond this is refused before anything is drawn:
// it would only make the modules bigger, at a cost in memory that grows with
// its square (20,000 dots asked for gigabytes).
constexpr int kMaxSymbolDots = 4096;
constexpr int kMaxLabelDots = 4096;

struct QrRequest {
  const unsigned char* record = nullptr;
  int length = 0;           // above 0
  std::string label;        // empty: no strip
  int width_microns = 0;    // the widest the symbol with its quiet zone may be
  int level = 2;            // 1 (L) to 4 (H)
  int label_dots = 0;       // strip height; at least 10 for the text to show
  int dpi = 0;              // the caller checks its range
  int bits_per_pixel = 8;   // 1 or 8
};

struct QrImage {
  unsigned char* file = nullptr;  // a malloc block: release with free()
  int length = 0;
  int height = 0;
};

// One symbol, encoded first and then drawn into memory the caller chose, so
// that a picture goes straight where it is wanted without a copy.
class QrDrawing {
 public:
  QrDrawing();
  ~QrDrawing();
  QrDrawing(QrDrawing&&) noexcept;
  QrDrawing& operator=(QrDrawing&&) noexcept;

  // Encodes the request; kOk when it can be drawn. kSymbolSize: the width
  // does not give 2 dots per module; kCapacity: the record does not fit the
  // largest symbol; kTooLarge: the width is beyond kMaxSymbolDots or the
  // strip beyond kMaxLabelDots (checked before the record is encoded);
  // kMemory also for a file beyond an int length.
  DrawStatus Encode(const QrRequest& request);
  // After a kOk Encode: the bitmap file's bytes and its height in dots.
  size_t file_size() const { return file_size_; }
  int height() const { return static_cast<int>(height_); }
  // Writes the whole file, file_size() bytes, to `out`.
  void Draw(uint8_t* out) const;

 private:
  struct ZintDeleter {
    void operator()(zint_symbol* s) const;
  };
  std::unique_ptr<zint_symbol, ZintDeleter> symbol_;
  std::string label_;
  int bits_ = 8;
  int dpi_ = 0;
  int64_t dots_per_module_ = 0;
  int64_t side_ = 0;
  int64_t strip_ = 0;
  int64_t height_ = 0;
  size_t stride_ = 0;
  size_t file_size_ = 0;
};

// Encodes and draws the request into a new block; the image is set only on
// kOk (statuses as QrDrawing::Encode).
DrawStatus DrawQrBitmap(const QrRequest& request, QrImage* image);

// The QR Code error correction level for a share in percent (7, 15, 25, 30),
// 0 for any other.
int QrLevelForShare(int percent);

}  // namespace symboldraw
