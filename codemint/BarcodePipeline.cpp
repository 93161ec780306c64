#include "BarcodePipeline.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "DocumentPayload.h"
#include "Items.h"
#include "PayloadSigning.h"
#include "ProfileStore.h"
#include "VQGridcodeMintcert.h"

namespace codemint {
namespace {

// How the barcode engine is driven: the page's matrix width in dots at
// 450 dpi (given to the writer in thousandths of a millimetre), error
// correction M (15 %), a 50-dot label strip.
constexpr int kMatrixDpi = 450;
constexpr int kSpotDecimals = 3;
constexpr int kRedundancy = 15;
constexpr int kLabelDots = 50;

constexpr ReplyCode kRecordFailure = kStageGeneral | kCauseNoMemory;

// The engine draws no symbol wider than this many dots. A page that asks for
// more is refused before any page is drawn, with the engine's own number for
// a width out of range, rather than after the pages before it.
constexpr int32_t kWidestMatrixDots = 4096;
constexpr ReplyCode kMatrixTooWide = kStageBarcode | kCauseBarcodeEngine | 0xFE14;

// The reply of a page output: "OK$", then each length and "$". The export's
// buffer grows to hold it, so only the output itself bounds the pages.
class PageReply {
 public:
  void Add(size_t length) { text_ += std::to_string(length) + "$"; }
  std::string& text() { return text_; }

 private:
  std::string text_ = "OK$";
};

// The page output is one block whose length the caller receives as an int.
constexpr size_t kLargestOutput = static_cast<size_t>(INT_MAX) - 1;
constexpr ReplyCode kOutputTooLarge = kStageBarcode | kCauseOutputTooLarge;

// The most bytes the engine's image of a page can take: a symbol no wider
// than the matrix width, over the label strip, at no more than a byte a dot
// (rows padded to 4 bytes) behind a bitmap header and palette of 1078 bytes.
// The real image is smaller; this bound lets a request that could never be
// handed out be refused before the first page is drawn.
size_t LargestImage(const mwxPage& page) {
  const size_t width = static_cast<size_t>(page.matrix_width < 0 ? 0 : page.matrix_width) + 1;
  return 1078 + (width + 3) / 4 * 4 * (width + static_cast<size_t>(kLabelDots));
}

ReplyCode ChooseCredentials(const mwxProfile& p, std::string_view id, const mwxCredentials*& chosen) {
  if (id.empty()) {
    chosen = &p.credentials;
    return 0;
  }
  for (const mwxCert* c = p.first_cert; c; c = c->next) {
    if (id == c->id) {
      chosen = &c->credentials;  // its initpath is always empty
      return 0;
    }
  }
  return kCauseUnknownCert;
}

ReplyCode BuildPayload(const IssueRequest& r, std::string_view fields, std::string& payload) {
  const mwxProfile& p = *r.profile;
  switch (r.input) {
    case IssueInput::kRawItems:
      return BuildRawItemsPayload(p, r.doc_name, r.data, r.now, payload);
    case IssueInput::kSpecification:
      return BuildDocumentPayload(p, r.doc_name, ItemSource::kFiles, fields, {}, r.now, payload);
    case IssueInput::kSourceText:
      return BuildDocumentPayload(p, r.doc_name, ItemSource::kText, fields, r.data, r.now, payload);
    case IssueInput::kSourceBytes:
      return BuildDocumentPayload(p, r.doc_name, ItemSource::kBytes, fields, r.data, r.now, payload);
    case IssueInput::kSingleKind:
      return BuildDocumentPayload(p, r.doc_name, ItemSource::kSingleKind, fields, r.data, r.now, payload);
  }
  return kCauseBadMode;
}

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// A buffer the barcode engine handed out, released with VQFreeBuffer.
struct EngineBuffer {
  struct Release {
    void operator()(unsigned char* p) const { VQFreeBuffer(p); }
  };
  std::unique_ptr<unsigned char, Release> data;
  size_t size = 0;
  std::string_view view() const { return {reinterpret_cast<const char*>(data.get()), size}; }
};

ReplyCode Compress(std::string_view data, std::string& compressed) {
  if (data.size() > INT_MAX) return kCauseNoMemory;
  unsigned char* out = nullptr;
  int length = 0;
  const int rc = VQCompressGridcodeCodeArrayArray(Bytes(data), static_cast<int>(data.size()), &out, &length);
  if (rc != VQ_OK) return kCauseBarcodeEngine | (static_cast<uint32_t>(rc) & 0xFFFF);
  EngineBuffer buffer{std::unique_ptr<unsigned char, EngineBuffer::Release>(out), static_cast<size_t>(length)};
  compressed.assign(buffer.view());
  return 0;
}

ReplyCode DrawImage(std::string_view record, const char* label, int index, int count, const mwxPage& page,
                    EngineBuffer& image) {
  if (record.size() > INT_MAX) return kCauseNoMemory;
  const int width = VQspot2mm(page.matrix_width, kMatrixDpi, kSpotDecimals);
  int height = 0;
  unsigned char* out = nullptr;
  int length = 0;
  const int rc = VQWriteGridcodeCodeArrayArrayVolumeCertiBarcode(Bytes(record), static_cast<int>(record.size()), label,
                                                                 index, count, width, kRedundancy, kLabelDots,
                                                                 kMatrixDpi, &height, &out, &length);
  if (rc != VQ_OK) return kCauseBarcodeEngine | (static_cast<uint32_t>(rc) & 0xFFFF);
  image.data.reset(out);
  image.size = static_cast<size_t>(length);
  return 0;
}

bool DrawableWidth(const mwxPage& page) { return page.matrix_width <= kWidestMatrixDots; }

const mwxPage* FindPage(const mwxDoc* doc, std::string_view name) {
  for (const mwxPage* p = doc ? doc->first_page : nullptr; p; p = p->next)
    if (name == p->name) return p;
  return nullptr;
}

// The items every page record of a request starts with.
ReplyCode StartRecords(mwxItemList& list, const mwxProfile& p, std::string_view serial, std::string_view doc_name,
                       size_t pages) {
  if (pages > INT32_MAX) return kRecordFailure;
  ReplyCode e = list.AddText(1, 33, serial);
  if (e == 0) e = list.AddInt(0, 65, p.sitecode);
  if (e == 0) e = list.AddInt(0, 66, p.toolkitcode);
  if (e == 0) e = list.AddText(1, 67, p.version);
  if (e == 0) e = list.AddText(1, 81, doc_name);
  if (e == 0) e = list.AddInt(0, 97, static_cast<int32_t>(pages));
  return e ? kRecordFailure : 0;
}

// One page's items replace the previous page's in place; the record is the
// whole list.
ReplyCode PageRecord(mwxItemList& list, std::string_view name, size_t index, const mwxPage& page,
                     std::string_view slice, std::string& record) {
  ReplyCode e = list.ReplaceOrAddText(1, 82, name);
  if (e == 0) e = list.ReplaceOrAddInt(0, 98, static_cast<int32_t>(index));
  if (e == 0) e = list.ReplaceOrAddInt(0, 99, page.width);
  if (e == 0) e = list.ReplaceOrAddInt(0, 100, page.height);
  if (e == 0) e = list.ReplaceOrAdd(32, 50, slice);
  if (e == 0) e = list.Encode(record);
  return e ? kRecordFailure : 0;
}

struct PageRecords {
  std::vector<std::string> records;
  std::vector<const mwxPage*> pages;
};

// Every page's record, in page order: each page carries T / N bytes of the
// compressed payload, the last one the rest.
ReplyCode BuildPageRecords(const IssueRequest& r, const std::vector<std::string>& names, std::string_view compressed,
                           PageRecords& out) {
  const mwxDoc* doc = FindDoc(*r.profile, r.doc_name);
  mwxItemList list;
  if (ReplyCode e = StartRecords(list, *r.profile, r.serial, r.doc_name, names.size())) return e;
  const size_t n = names.size();
  const size_t share = compressed.size() / n;
  for (size_t i = 0; i < n; ++i) {
    const mwxPage* page = FindPage(doc, names[i]);
    if (!page) return kStageFormat | kCauseUnknownFormat;
    const std::string_view slice =
        compressed.substr(i * share, i + 1 == n ? std::string_view::npos : share);
    std::string record;
    if (ReplyCode e = PageRecord(list, names[i], i + 1, *page, slice, record)) return e;
    out.records.push_back(std::move(record));
    out.pages.push_back(page);
  }
  return 0;
}

ReplyCode SplitPageNames(std::string_view text, std::vector<std::string>& names) {
  if (ReplyCode e = SplitDollarList(text, names)) return kStagePages | e;
  return names.empty() ? kStagePages | kCausePageList : 0;
}

// Page records or their images, length-prefixed, as the output bytes.
ReplyCode PageBlobs(const IssueRequest& r, std::string_view compressed, bool labelled, IssueResult& res) {
  std::vector<std::string> names;
  if (ReplyCode e = SplitPageNames(r.page_names, names)) return e;
  PageRecords pages;
  if (ReplyCode e = BuildPageRecords(r, names, compressed, pages)) return e;
  const bool images = r.profile->convert2img != 0;
  // The output's length, exactly for records and at most for images, before
  // any page is drawn.
  size_t most = 0;
  for (size_t i = 0; i < pages.records.size(); ++i) {
    if (images && !DrawableWidth(*pages.pages[i])) return kMatrixTooWide;
    most += 4 + (images ? LargestImage(*pages.pages[i]) : pages.records[i].size());
    if (most > kLargestOutput) return kOutputTooLarge;
  }
  const std::string label(r.serial);
  const int count = static_cast<int>(names.size());
  mwxBlobList blobs;
  if (!images && blobs.Reserve(most)) return kStageBarcode | kCauseNoMemory;
  PageReply reply;
  for (size_t i = 0; i < pages.records.size(); ++i) {
    if (!images) {
      reply.Add(pages.records[i].size());
      if (ReplyCode e = blobs.Append(pages.records[i])) return kStageBarcode | e;
      continue;
    }
    EngineBuffer image;
    const ReplyCode e = labelled ? DrawImage(pages.records[i], label.c_str(), static_cast<int>(i + 1), count,
                                             *pages.pages[i], image)
                                 : DrawImage(pages.records[i], nullptr, 0, 0, *pages.pages[i], image);
    if (e) return kStageBarcode | e;
    reply.Add(image.size);
    // Every page but the last carries as many bytes and so makes an image
    // of the first one's size: room for them all at once.
    if (i == 0 && blobs.Reserve(pages.records.size() * (4 + image.size)))
      return kStageBarcode | kCauseNoMemory;
    // Each image is copied once, into the output, and released before the
    // next is drawn, which then finds its memory already in use.
    if (ReplyCode a = blobs.Append(image.view())) return kStageBarcode | a;
  }
  size_t size = 0;
  char* block = blobs.Release(size);
  if (!block || !res.output.Adopt(block, size)) return kStageBarcode | kCauseNoMemory;
  res.reply.swap(reply.text());
  return 0;
}

// One file per page record. Every record is made and the reply checked
// before the first file is written.
ReplyCode PageFiles(const IssueRequest& r, std::string_view compressed, IssueResult& res) {
  std::vector<std::string> names;
  std::vector<std::string> files;
  if (ReplyCode e = SplitDollarList(r.page_names, names)) return kStagePages | e;
  if (ReplyCode e = SplitDollarList(r.output_files, files)) return kStagePages | e;
  if (names.empty() || names.size() != files.size()) return kStagePages | kCausePageList;
  if (r.profile->convert2img != 0) return kStageBarcode | kCauseBarcodeEngine;  // images are never written to files
  PageRecords pages;
  if (ReplyCode e = BuildPageRecords(r, names, compressed, pages)) return e;
  PageReply reply;
  for (const std::string& record : pages.records) reply.Add(record.size());
  for (size_t i = 0; i < files.size(); ++i)
    if (ReplyCode cause = WriteFileBytes(files[i].c_str(), pages.records[i])) return kStagePageFiles | cause;
  res.reply.swap(reply.text());
  return 0;
}

// The whole compressed payload into the first file named.
ReplyCode OneFile(const IssueRequest& r, std::string_view compressed, IssueResult& res) {
  const std::string name(r.output_files.substr(0, r.output_files.find('$')));
  if (ReplyCode cause = WriteFileBytes(name.c_str(), compressed)) return kStageOneFile | cause;
  res.reply = "OK$" + std::to_string(compressed.size()) + "$";
  return 0;
}

ReplyCode Output(const IssueRequest& r, std::string&& compressed, IssueResult& res) {
  const int level = r.profile->processlevel;
  switch (r.output) {
    case IssueOutput::kCompressed:
      if (!res.output.Assign(compressed)) return kStageCompress | kCauseNoMemory;
      res.reply = "OK$";
      return 0;
    case IssueOutput::kImages:
      if (level != 0) return kStageGeneral | kCauseBadMode;
      return PageBlobs(r, compressed, false, res);
    case IssueOutput::kFiles:
      if (level == 0) return PageFiles(r, compressed, res);
      if (level == 2) return OneFile(r, compressed, res);
      return kStageGeneral | kCauseBadMode;
    case IssueOutput::kBytes:
      if (level == 0) return PageBlobs(r, compressed, true, res);
      if (level == 2) {
        if (!res.output.Assign(compressed)) return kStageBarcode | kCauseNoMemory;
        res.reply = "OK$" + std::to_string(compressed.size()) + "$";
        return 0;
      }
      return kStageGeneral | kCauseBadMode;
  }
  return kStageGeneral | kCauseBadMode;
}

ReplyCode Run(const IssueRequest& r, IssueResult& res) {
  std::string_view fields = r.specification;
  std::string id(r.cert_id);
  if (r.input != IssueInput::kRawItems && r.input != IssueInput::kSingleKind)
    fields.remove_prefix(CertIdPrefix(fields, id));
  const mwxCredentials* credentials = nullptr;
  if (ReplyCode e = ChooseCredentials(*r.profile, id, credentials)) return kStagePayload | e;

  std::string payload;
  if (ReplyCode e = BuildPayload(r, fields, payload)) return kStagePayload | e;

  if (r.signing != IssueSigning::kNone && SigningSwitch()) {
    const ReplyCode e = r.signing == IssueSigning::kStandard
                            ? SignPayload(*credentials, payload)
                            : SignPayloadForBatch(*credentials, r.batch_init_path, payload);
    if (e) return kStageSign | e;
    // Only data signed here is labelled as signed.
    mwxItemList wrapped;
    ReplyCode w = wrapped.Add(33, 17, payload);
    if (w == 0) w = wrapped.Encode(payload);
    if (w) return kStageGeneral | w;
  }

  std::string compressed;
  if (ReplyCode e = Compress(payload, compressed)) return kStageCompress | e;
  res.compressed = true;
  return Output(r, std::move(compressed), res);
}

template <typename F>
IssueResult Guarded(F&& run) {
  IssueResult res;
  try {
    res.code = run(res);
  } catch (const std::bad_alloc&) {
    res.code = kStageGeneral | kCauseNoMemory;
  }
  if (res.code != 0) {
    res.reply.clear();
    res.output.Reset();
  }
  return res;
}

}  // namespace

void OutputBlock::Free::operator()(char* p) const { std::free(p); }

bool OutputBlock::Allocate(size_t size) {
  Reset();
  if (size > static_cast<size_t>(INT_MAX) - 1) return false;
  data_.reset(static_cast<char*>(std::calloc(size + 1, 1)));
  if (!data_) return false;
  size_ = size;
  return true;
}

bool OutputBlock::Assign(std::string_view bytes) {
  if (!Allocate(bytes.size())) return false;
  if (!bytes.empty()) std::memcpy(data_.get(), bytes.data(), bytes.size());
  return true;
}

void OutputBlock::Shrink(size_t size) {
  if (!data_ || size >= size_) return;
  size_ = size;
  data_.get()[size] = '\0';
}

bool OutputBlock::Adopt(char* block, size_t size) {
  data_.reset(block);
  size_ = size;
  if (size <= static_cast<size_t>(INT_MAX) - 1) return true;
  Reset();
  return false;
}

char* OutputBlock::Release() {
  size_ = 0;
  return data_.release();
}

IssueResult Issue(const IssueRequest& request) {
  return Guarded([&](IssueResult& res) { return Run(request, res); });
}

IssueResult IssueSignedData(const mwxProfile& profile, std::string_view serial, std::string_view doc_name,
                            std::string_view page_text, std::string_view signed_data, std::string_view kind) {
  return Guarded([&](IssueResult& res) -> ReplyCode {
    mwxItemList item;
    std::string payload;
    ReplyCode e = item.Add(kind.substr(0, 4) == "SHTM" ? 161 : 157, 17, signed_data);
    if (e == 0) e = item.Encode(payload);
    if (e) return kStageGeneral | e;
    std::string compressed;
    if ((e = Compress(payload, compressed))) return kStageCompress | e;
    res.compressed = true;

    std::vector<std::string> names;
    if ((e = SplitDollarList(page_text, names))) return kStagePages | e;
    const mwxPage* page = names.empty() ? nullptr : FindPage(FindDoc(profile, doc_name), names[0]);
    if (!page) return kStageFormat | kCauseUnknownFormat;
    if (!DrawableWidth(*page)) return kMatrixTooWide;
    mwxItemList list;
    std::string record;
    if ((e = StartRecords(list, profile, serial, doc_name, 1))) return e;
    if ((e = PageRecord(list, page_text, 1, *page, compressed, record))) return e;
    EngineBuffer image;
    if ((e = DrawImage(record, nullptr, 0, 0, *page, image))) return kStageBarcode | e;
    if (!res.output.Assign(image.view())) return kStageBarcode | kCauseNoMemory;
    res.reply = "OK$";
    return 0;
  });
}

}  // namespace codemint
