// The Voxgrid engine: reads its inputs, encodes each page with the shared QR
// bitmap drawing, and draws the images straight into one malloc block (the
// records first, then the files), so that releasing needs no count and no
// image is copied.
#include "GoVQMaker.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "QrBitmap.h"
#include "internal/VoxgridInput.h"

namespace {

// Maps the drawing's status to the engine's code. A symbol wider than the dots allowed (kTooLarge)
// counts as bad settings. kEncoder, and any value not listed, falls through to
// VOXGRID_ERR_ENCODER.
int StatusCode(symboldraw::DrawStatus status) {
  switch (status) {
    case symboldraw::DrawStatus::kOk: return VOXGRID_OK;
    case symboldraw::DrawStatus::kCapacity: return VOXGRID_ERR_CAPACITY;
    case symboldraw::DrawStatus::kMemory: return VOXGRID_ERR_MEMORY;
    case symboldraw::DrawStatus::kSymbolSize: return VOXGRID_ERR_SYMBOL_SIZE;
    case symboldraw::DrawStatus::kTooLarge: return VOXGRID_ERR_SETTINGS;
    case symboldraw::DrawStatus::kEncoder: break;
  }
  return VOXGRID_ERR_ENCODER;
}

// Every page is encoded first to learn its file size, and only then is one block allocated and
// drawn into. The outputs are nulled before any other check, so every later early return leaves
// the list null and the count 0.
int Create(const unsigned char* doc, int doc_length, const unsigned char* xml, int xml_length,
           const unsigned char* req, int req_length, _VQ_IMAGE_INFO** list, int* count) {
  if (!list || !count) return VOXGRID_ERR_ARGUMENT;
  *list = nullptr;
  *count = 0;
  // Lengths are refused while still signed, before the casts to size_t. A null pointer is allowed
  // only with a zero length.
  if (doc_length < 0 || xml_length < 0 || req_length < 0) return VOXGRID_ERR_ARGUMENT;
  if ((!doc && doc_length) || (!xml && xml_length) || (!req && req_length)) return VOXGRID_ERR_ARGUMENT;

  govq::Input input;
  int rc = govq::ReadInput(doc, static_cast<size_t>(doc_length), xml, static_cast<size_t>(xml_length), req,
                           static_cast<size_t>(req_length), &input);
  if (rc != VOXGRID_OK) return rc;
  // An empty document is a success with no block at all.
  if (input.pages.empty()) return VOXGRID_OK;

  // The drawings are kept until the block exists, so that Draw can write straight into it.
  std::vector<symboldraw::QrDrawing> drawn(input.pages.size());
  // The total starts at the record array's size, which sits at the front of the block.
  size_t total = sizeof(_VQ_IMAGE_INFO) * input.pages.size();
  const std::string total_pages = std::to_string(input.pages.size());
  for (size_t i = 0; i < input.pages.size(); ++i) {
    symboldraw::QrRequest request;
    // Points into the caller's document at the page's offset.
    request.record = doc + input.pages[i].first;
    request.length = static_cast<int>(input.pages[i].second);
    request.label = input.label;
    if (!request.label.empty()) request.label += "  ";
    // For example, label "CERT-0042" on page 2 of 3 gives "CERT-0042  2/3"; an empty label gives
    // just "2/3".
    request.label += std::to_string(i + 1) + "/" + total_pages;
    request.width_microns = input.settings.width_microns;
    request.level = symboldraw::QrLevelForShare(input.settings.ecc_percent);
    request.label_dots = input.settings.label_dots;
    request.dpi = input.settings.dpi;
    // The first page that fails ends the call, and the drawings made so far go with the vector.
    rc = StatusCode(drawn[i].Encode(request));
    if (rc != VOXGRID_OK) return rc;
    total += drawn[i].file_size();
    // Checked after each page, so the total stays within INT_MAX. That keeps every nImageLength,
    // and the count, inside an int.
    if (total > static_cast<size_t>(INT_MAX)) return VOXGRID_ERR_MEMORY;
  }

  auto* block = static_cast<unsigned char*>(std::malloc(total));
  if (!block) return VOXGRID_ERR_MEMORY;
  auto* records = reinterpret_cast<_VQ_IMAGE_INFO*>(block);
  // The first file starts right after the last record.
  unsigned char* next = block + sizeof(_VQ_IMAGE_INFO) * drawn.size();
  for (size_t i = 0; i < drawn.size(); ++i) {
    // Each drawing fills its file_size bytes at next, and next then moves past them, so the files
    // lie back to back in page order.
    drawn[i].Draw(next);
    records[i].pImageData = next;
    records[i].nImageLength = static_cast<int>(drawn[i].file_size());
    next += drawn[i].file_size();
  }
  *list = records;
  *count = static_cast<int>(drawn.size());
  return VOXGRID_OK;
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int DoCreateVOXGRIDArrayArray(const unsigned char* docData, int docLength, const unsigned char* xmlData,
                                            int xmlLength, const unsigned char* reqItemData, int reqItemLength,
                                            _VQ_IMAGE_INFO** imageList, int* imageCount) {
  try {
    return Create(docData, docLength, xmlData, xmlLength, reqItemData, reqItemLength, imageList, imageCount);
  } catch (const std::bad_alloc&) {
    return VOXGRID_ERR_MEMORY;
  }
}

// The records begin the block, so one free of the list releases every image. A null *imageList is
// a no-op for free.
BUNDLE_EXPORT void Free_VQImageInfo(_VQ_IMAGE_INFO** imageList) {
  if (!imageList) return;
  std::free(*imageList);
  *imageList = nullptr;
}

}  // extern "C"
