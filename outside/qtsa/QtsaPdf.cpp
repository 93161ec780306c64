// qtsapdflibw.dll
#include "qtsapdflibw.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "Cp949.h"
#include "Dialog.h"
#include "Files.h"
#include "PdfTimeStamps.h"
#include "Settings.h"
#include "TokenCheck.h"

// The asserts pin the layout of the structures that callers of the exported functions pass in.
static_assert(sizeof(QTSA_TIMESTAMP_LIST) == 324, "the result area is 324 bytes");
static_assert(sizeof(QTSA_PDF_PARAM) == 16, "the parameter block is four 32-bit values");

namespace {

// `bytes` points either into `own` or, for an uncopied memory open, into the caller's buffer,
// which must then outlive the handle; `stamps` is read once, at open.
struct Document {
  std::vector<uint8_t> own;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  std::vector<qtsa::DocTimeStamp> stamps;
};

// `status` holds the stamp's form status, or the token check result when the form is sound.
struct Entry {
  qtsa::TokenFacts facts;
  int status = 0;
};

// Documents and lists by handle; handles are never 0 and never reused while
// open.
template <typename T>
class HandleTable {
 public:
  uint32_t Add(std::shared_ptr<T> item) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Skips 0 and any handle still in use, so after the counter wraps past 0xFFFFFFFF a live
    // handle is never handed out twice.
    do {
      ++next_;
    } while (next_ == 0 || items_.count(next_));
    items_[next_] = std::move(item);
    return next_;
  }
  // Returns a shared_ptr, so the item stays alive for this caller even if another thread removes
  // it meanwhile.
  std::shared_ptr<T> Find(uint32_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = items_.find(handle);
    return it == items_.end() ? nullptr : it->second;
  }
  bool Remove(uint32_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.erase(handle) > 0;
  }

 private:
  std::mutex mutex_;
  std::map<uint32_t, std::shared_ptr<T>> items_;
  uint32_t next_ = 0;
};

HandleTable<Document> g_documents;
HandleTable<std::vector<Entry>> g_lists;

constexpr size_t kLargestFile = size_t{1} << 30;

int Open(std::shared_ptr<Document> doc, uint32_t* document) {
  // Bytes that qpdf cannot read as a PDF get no handle; a PDF with zero time-stamps still opens.
  if (!qtsa::ReadDocTimeStamps(doc->bytes, doc->size, doc->stamps)) return QTSA_ERR_NOT_PDF;
  *document = g_documents.Add(std::move(doc));
  return QTSA_OK;
}

// Checks each stamp's token against the bytes its ranges cover, but only for stamps whose form is
// sound; `check` is passed on to CheckToken, and entries keep stamp order.
std::vector<Entry> Examine(const Document& doc, bool check) {
  std::vector<Entry> entries;
  for (const qtsa::DocTimeStamp& s : doc.stamps) {
    Entry e;
    e.status = s.form;
    if (s.form == QTSA_OK) {
      const std::vector<uint8_t> covered = s.CoveredBytes(doc.bytes);
      e.status = qtsa::CheckToken(s.token.data(), s.token.size(), covered.data(), covered.size(), check, e.facts);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

// The first failing entry's status wins. With every entry sound and `check` set, bytes after the
// last stamp's end, such as a stamp ending at 9000 in a 9500-byte file, give QTSA_ERR_MODIFIED.
int Outcome(const Document& doc, const std::vector<Entry>& entries, bool check) {
  if (entries.empty()) return QTSA_ERR_NO_TIMESTAMP;
  for (const Entry& e : entries)
    if (e.status != QTSA_OK) return e.status;
  if (check && doc.stamps.back().end() != doc.size) return QTSA_ERR_MODIFIED;
  return QTSA_OK;
}

int Report(const QTSA_PDF_PARAM* param, QTSA_TIMESTAMP_LIST* result, bool check) {
  // Both the verify call and the list call require kind QTSA_KIND_VERIFY.
  if (!param || !result || param->kind != QTSA_KIND_VERIFY) return QTSA_ERR_ARGUMENT;
  const std::shared_ptr<Document> doc = g_documents.Find(param->document);
  if (!doc) return QTSA_ERR_ARGUMENT;
  auto entries = std::make_shared<std::vector<Entry>>(Examine(*doc, check));
  std::memset(result, 0, sizeof *result);
  result->count = static_cast<int32_t>(entries->size());
  for (const Entry& e : *entries) result->verified += e.status == QTSA_OK ? 1 : 0;
  result->result = Outcome(*doc, *entries, check);
  if (!entries->empty()) {
    // The summary takes the time and TSA name of the last entry, the stamp that ends furthest into
    // the file.
    qtsa::CopyField(result->genTime, entries->back().facts.gen_time);
    qtsa::CopyField(result->tsaName, entries->back().facts.tsa);
  }
  // The entries stay in g_lists under result->list until QTSAPDFFreeTimeStampListEx, so
  // QTSAPDFGetTimeStampEx can read them after this returns.
  result->list = g_lists.Add(std::move(entries));
  return result->result;
}

// Only allocation failure is caught here, and it becomes QTSA_ERR_INTERNAL.
int GuardedReport(const QTSA_PDF_PARAM* param, QTSA_TIMESTAMP_LIST* result, bool check) {
  try {
    return Report(param, result, check);
  } catch (const std::bad_alloc&) {
    return QTSA_ERR_INTERNAL;
  }
}

std::string Text(const char* utf8) { return cp949::FromUtf8(utf8); }

int ShowInfo(const Document& doc, HWND parent, int status) {
  dialog::DialogRequest request;
  request.caption = Text("타임스탬프 정보");
  request.lines.push_back(Text("검증 상태: ") + std::to_string(status));
  // The stamps are examined afresh with checking, while `status` is only shown as the caller
  // passed it.
  const std::vector<Entry> entries = Examine(doc, true);
  if (entries.empty()) request.lines.push_back(Text("문서에 타임스탬프가 없습니다."));
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    request.lines.push_back(std::to_string(i + 1) + ". " + e.facts.gen_time + " " + e.facts.tsa + " (" +
                            std::to_string(e.status) + ")");
  }
  request.buttons = {{dialog::kIdOk, Text("확인")}};
  request.default_button = dialog::kIdOk;
  (void)parent;   // the dialog layer has no owner windows: the window only decides whether there is one
  return dialog::RunModal(request);
}

std::string Number(long long v) { return std::to_string(v); }

}  // namespace

extern "C" {

int QTSAPDFDocOpenMemory(const unsigned char* pdf, int length, int copy, uint32_t* document) {
  int r = QTSA_ERR_ARGUMENT;
  try {
    if (document && length >= 0 && (pdf || length == 0)) {
      *document = 0;
      auto doc = std::make_shared<Document>();
      // With `copy` unset, the handle keeps pointing at the caller's buffer, which must stay valid
      // until QTSAPDFDocClose.
      if (copy && length > 0) {
        doc->own.assign(pdf, pdf + length);
        doc->bytes = doc->own.data();
      } else {
        doc->bytes = pdf;
      }
      doc->size = static_cast<size_t>(length);
      r = Open(std::move(doc), document);
    }
  } catch (const std::bad_alloc&) {
    r = QTSA_ERR_INTERNAL;
  }
  qtsa::Trace({"QTSAPDFDocOpenMemory", Number(length), Number(copy),
               "->" + Number(r) + (r == QTSA_OK ? " " + Number(*document) : "")});
  return r;
}

int QTSAPDFDocOpenFile(const char* path, int flags, uint32_t* document) {
  int r = QTSA_ERR_ARGUMENT;
  try {
    if (path && document) {
      *document = 0;
      auto doc = std::make_shared<Document>();
      // Any failure to read the file reports as QTSA_ERR_NOT_PDF, the same code as content that
      // does not parse.
      if (pki::ReadWholeFile(path, doc->own, kLargestFile) != pki::FileStatus::kOk) {
        r = QTSA_ERR_NOT_PDF;
      } else {
        doc->bytes = doc->own.data();
        doc->size = doc->own.size();
        r = Open(std::move(doc), document);
      }
    }
  } catch (const std::bad_alloc&) {
    r = QTSA_ERR_INTERNAL;
  }
  qtsa::Trace({"QTSAPDFDocOpenFile", path ? path : "(null)", Number(flags), "->" + Number(r)});
  return r;
}

int QTSAPDFDocClose(uint32_t document) {
  // Success is 1, not QTSA_OK. A list made from the document stays readable after the close, since
  // its entries hold no pointer into the document.
  const int r = g_documents.Remove(document) ? 1 : QTSA_ERR_ARGUMENT;
  qtsa::Trace({"QTSAPDFDocClose", Number(document), "->" + Number(r)});
  return r;
}

int QTSAPDFVerifyTimeStampEx(const QTSA_PDF_PARAM* param, QTSA_TIMESTAMP_LIST* result) {
  const int r = GuardedReport(param, result, true);
  qtsa::Trace({"QTSAPDFVerifyTimeStampEx", param ? Number(param->document) : "(null)",
               param ? Number(param->kind) : "", "->" + Number(r)});
  return r;
}

int QTSAPDFGetTimeStampListEx(const QTSA_PDF_PARAM* param, QTSA_TIMESTAMP_LIST* result) {
  const int r = GuardedReport(param, result, false);
  qtsa::Trace({"QTSAPDFGetTimeStampListEx", param ? Number(param->document) : "(null)", "->" + Number(r)});
  return r;
}

int QTSAPDFGetTimeStampEx(const QTSA_TIMESTAMP_LIST* result, int index, QTSA_TOKEN_INFO* info) {
  if (!result || !info || index < 0) return QTSA_ERR_ARGUMENT;
  const auto entries = g_lists.Find(result->list);
  // `index` runs from 0 to result->count - 1; a freed or unknown list handle is refused.
  if (!entries || static_cast<size_t>(index) >= entries->size()) return QTSA_ERR_ARGUMENT;
  const Entry& e = (*entries)[static_cast<size_t>(index)];
  qtsa::FillTokenInfo(e.facts, e.status, *info);
  return 1;
}

void QTSAPDFFreeTimeStampListEx(QTSA_TIMESTAMP_LIST* result) {
  if (!result) return;
  qtsa::Trace({"QTSAPDFFreeTimeStampListEx", Number(result->list)});
  g_lists.Remove(result->list);
  // Clearing the struct sets list to 0, a handle never issued, so a second free removes nothing.
  std::memset(result, 0, sizeof *result);
}

int qtsapdflibw_getinfo(const QTSA_PDF_PARAM* param, HWND parent, int verifyStatus) {
  int r = QTSA_ERR_ARGUMENT;
  // The document is looked up outside the try. Kind must be QTSA_KIND_INFO; an unknown document or
  // a wrong kind returns QTSA_ERR_ARGUMENT without showing a dialog.
  const bool window = IsWindow(parent);
  const std::shared_ptr<Document> doc =
      param && param->kind == QTSA_KIND_INFO ? g_documents.Find(param->document) : nullptr;
  try {
    if (doc) r = ShowInfo(*doc, window ? parent : nullptr, verifyStatus);
  } catch (const std::bad_alloc&) {
    r = QTSA_ERR_INTERNAL;
  }
  qtsa::Trace({"qtsapdflibw_getinfo", param ? Number(param->document) : "(null)", window ? "window" : "no window",
               Number(verifyStatus), "stamps=" + Number(doc ? static_cast<long long>(doc->stamps.size()) : 0),
               "->" + Number(r)});
  return r;
}

}  // extern "C"
