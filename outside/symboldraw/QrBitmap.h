// A record drawn as one QR Code symbol (byte mode, mask pattern 000, 4-module
// quiet zone) with libzint, in whole printer dots per module, into an 8-bit
// grey Windows bitmap (black modules 0, white 255). A label strip under the
// symbol may carry text in the 5 x 7 dot font.
#pragma once

#include <string>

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
};

struct QrImage {
  unsigned char* file = nullptr;  // a malloc block: release with free()
  int length = 0;
  int height = 0;
};

// Draws the request; the image is set only on kOk. kSymbolSize: the width
// does not give 2 dots per module; kCapacity: the record does not fit the
// largest symbol; kTooLarge: the width is beyond kMaxSymbolDots or the strip
// beyond kMaxLabelDots (checked before the record is encoded).
DrawStatus DrawQrBitmap(const QrRequest& request, QrImage* image);

// The QR Code error correction level for a share in percent (7, 15, 25, 30),
// 0 for any other.
int QrLevelForShare(int percent);

}  // namespace symboldraw
