// The barcode engine on zlib and libzint. Everything it hands out is a
// malloc block, so VQFreeBuffer is free().
#include "VQGridcodeMintcert.h"

#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "QrBitmap.h"

namespace {

// Write accepts a resolution only within this range; anything outside it is reported as
// VQ_ERR_WIDTH_HEIGHT before any drawing.
constexpr int kMinDpi = 72;
constexpr int kMaxDpi = 4800;

// Lets a unique_ptr release a malloc block with free, so Compress frees its buffer on every early
// return and gives it up through release() only on success.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// The strip text: the label in the font's characters, then "index/count".
std::string LabelText(const char* label, int page_index, int page_count) {
  // A null label counts as an empty one.
  std::string text = label ? label : "";
  // The page part is appended only when both numbers are positive, with two spaces after a
  // non-empty label: "A1", 1, 2 gives "A1  1/2", and null, 12, 15 gives "12/15".
  if (page_index > 0 && page_count > 0) {
    if (!text.empty()) text += "  ";
    text += std::to_string(page_index) + "/" + std::to_string(page_count);
  }
  return text;
}

int Write(const unsigned char* record, int length, const char* label, int page_index, int page_count,
          int width_microns, int redundancy, int label_dots, int dpi, int* image_height, unsigned char** image,
          int* image_length) {
  // Pointer and length checks come before the range checks; image_height is the only output that
  // may be null.
  if (!record || length <= 0 || !image || !image_length) return VQ_ERR_ARGUMENT;
  if (dpi < kMinDpi || dpi > kMaxDpi || width_microns <= 0 || label_dots < 0 || label_dots > symboldraw::kMaxLabelDots)
    return VQ_ERR_WIDTH_HEIGHT;
  symboldraw::QrRequest request;
  // A share the level mapping does not know yields 0, which is refused as VQ_ERR_REDUNDANCY before
  // the request is built further.
  request.level = symboldraw::QrLevelForShare(redundancy);
  if (request.level == 0) return VQ_ERR_REDUNDANCY;
  request.record = record;
  request.length = length;
  request.label = LabelText(label, page_index, page_count);
  request.width_microns = width_microns;
  request.label_dots = label_dots;
  request.dpi = dpi;
  request.bits_per_pixel = 1;  // black and white: an eighth of the bytes to draw, copy and print
  symboldraw::QrImage drawn;
  // Every failure status returns before any output is written, so the caller's pointers keep their
  // values on a refusal.
  switch (symboldraw::DrawQrBitmap(request, &drawn)) {
    case symboldraw::DrawStatus::kOk: break;
    case symboldraw::DrawStatus::kCapacity: return VQ_ERR_CAPACITY;
    case symboldraw::DrawStatus::kMemory: return VQ_ERR_MEMORY;
    case symboldraw::DrawStatus::kSymbolSize: return VQ_ERR_SYMBOL_SIZE;
    case symboldraw::DrawStatus::kEncoder: return VQ_ERR_ENCODER;
    case symboldraw::DrawStatus::kTooLarge: return VQ_ERR_WIDTH_HEIGHT;
  }
  // On success the drawn file passes to the caller, who releases it with VQFreeBuffer.
  if (image_height) *image_height = drawn.height;
  *image_length = drawn.length;
  *image = drawn.file;
  return VQ_OK;
}

int Compress(const unsigned char* data, int length, unsigned char** out, int* out_length) {
  // A null data pointer is accepted only with a zero length, which still yields a complete zlib
  // stream.
  if ((!data && length != 0) || length < 0 || !out || !out_length) return VQ_ERR_ARGUMENT;
  // compressBound is zlib's worst case for this input length, so one compress2 call has room; size
  // goes in as the capacity and comes back as the number of bytes written.
  uLongf size = compressBound(static_cast<uLong>(length));
  std::unique_ptr<unsigned char, FreeDeleter> buffer(static_cast<unsigned char*>(std::malloc(size)));
  if (!buffer) return VQ_ERR_MEMORY;
  // Gives zlib a real source pointer when data is null and the length is 0.
  static const unsigned char kNothing = 0;
  const int rc = compress2(buffer.get(), &size, data ? data : &kNothing, static_cast<uLong>(length), Z_BEST_COMPRESSION);
  if (rc == Z_MEM_ERROR) return VQ_ERR_MEMORY;
  if (rc != Z_OK) return VQ_ERR_COMPRESS;
  // A result too long for an int length is reported as VQ_ERR_MEMORY, as the header's error list
  // says.
  if (size > static_cast<uLongf>(INT_MAX)) return VQ_ERR_MEMORY;
  *out_length = static_cast<int>(size);
  *out = buffer.release();
  return VQ_OK;
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int VQCompressGridcodeCodeArrayArray(const unsigned char* data, int length, unsigned char** out,
                                                   int* outLength) {
  // Turns a bad_alloc thrown inside into VQ_ERR_MEMORY so the exception does not cross the C
  // boundary.
  try {
    return Compress(data, length, out, outLength);
  } catch (const std::bad_alloc&) {
    return VQ_ERR_MEMORY;
  }
}

BUNDLE_EXPORT int VQspot2mm(int spots, int dpi, int decimals) {
  // Capping decimals at 4 keeps scale at no more than 10000.
  if (spots <= 0 || dpi <= 0 || decimals < 0 || decimals > 4) return 0;
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // millimetres = spots * 25.4 / dpi
  const int64_t value = (static_cast<int64_t>(spots) * 254 * scale + 5 * static_cast<int64_t>(dpi)) / (10 * dpi);
  // A result too large for an int gives 0, the same as an out-of-range argument.
  return value > INT_MAX ? 0 : static_cast<int>(value);
}

BUNDLE_EXPORT int VQWriteGridcodeCodeArrayArrayVolumeCertiBarcode(const unsigned char* record, int length,
                                                                  const char* label, int pageIndex, int pageCount,
                                                                  int widthMicrons, int redundancy, int labelDots,
                                                                  int dpi, int* imageHeight, unsigned char** image,
                                                                  int* imageLength) {
  // bad_alloc can come from building the label string in LabelText; it is reported as
  // VQ_ERR_MEMORY instead.
  try {
    return Write(record, length, label, pageIndex, pageCount, widthMicrons, redundancy, labelDots, dpi, imageHeight,
                 image, imageLength);
  } catch (const std::bad_alloc&) {
    return VQ_ERR_MEMORY;
  }
}

// free ignores null, so VQFreeBuffer(nullptr) does nothing.
BUNDLE_EXPORT void VQFreeBuffer(void* buffer) { std::free(buffer); }

}  // extern "C"
