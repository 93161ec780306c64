// The issuing pipeline behind every barcode export: certificate choice,
// document payload, signing, wrapping, compression by the barcode engine,
// slicing into page records and the output as files or bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ReplyCode.h"
#include "codemint/Profile.h"

namespace codemint {

// Where a request's document items come from.
enum class IssueInput {
  kSpecification,  // fields naming files, after an optional "CERTID%<id>$"
  kRawItems,       // the caller's ready-made items
  kSourceText,     // fields whose value is the caller's text
  kSourceBytes,    // fields whose value is the caller's bytes
  kSingleKind,     // one kind text with the caller's bytes
};

enum class IssueSigning {
  kNone,
  kStandard,  // the certificate checked, then signed with the key file
  kBatch,     // the batch-issuing way (signing profile or certificate chain)
};

// What a request produces.
enum class IssueOutput {
  kFiles,       // page files, or the whole compressed payload in one file
  kBytes,       // page records or images, or the compressed payload
  kImages,      // unlabelled page images (page records when images are off)
  kCompressed,  // the compressed payload itself, no pages
};

struct IssueRequest {
  const mwxProfile* profile = nullptr;
  std::string_view serial;      // written into every page record and on every image
  std::string_view doc_name;    // selects the Doc
  std::string_view page_names;  // "$"-ended names of the Doc's pages
  IssueInput input = IssueInput::kSpecification;
  std::string_view specification;  // field list, or the kind text
  std::string_view data;           // raw items, source text or source bytes
  std::string_view cert_id;        // a certificate id taken from the caller's data (single kind)
  IssueSigning signing = IssueSigning::kNone;
  const char* batch_init_path = nullptr;  // the core's configuration for kBatch
  IssueOutput output = IssueOutput::kBytes;
  std::string_view output_files;  // "$"-ended file names (kFiles)
  int64_t now = 0;                // seconds since 1970 for the time item
};

// Bytes for the caller: one malloc block with a zero byte after them, which
// the caller releases with free (CMX_Free).
class OutputBlock {
 public:
  // A zeroed block for `size` bytes; false when out of memory or beyond an
  // int length.
  bool Allocate(size_t size);
  bool Assign(std::string_view bytes);
  // Takes over a malloc block of `size` bytes with a zero byte after them;
  // false (and the block released) beyond an int length.
  bool Adopt(char* block, size_t size);
  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return !data_; }
  char* Release();
  void Reset() { data_.reset(); size_ = 0; }
  // Keeps the first `size` bytes (no more than there are), zero after them.
  void Shrink(size_t size);

 private:
  struct Free {
    void operator()(char* p) const;
  };
  std::unique_ptr<char, Free> data_;
  size_t size_ = 0;
};

struct IssueResult {
  ReplyCode code = 0;       // 0 on success, else the code with its stage
  std::string reply;        // the success reply
  OutputBlock output;       // the bytes to hand out, if any
  bool compressed = false;  // the payload got as far as compression
};

IssueResult Issue(const IssueRequest& request);

// One unlabelled image of data the caller signed: the data as one item,
// compressed whole into one page record of the page the first name of
// `page_text` selects.
IssueResult IssueSignedData(const mwxProfile& profile, std::string_view serial, std::string_view doc_name,
                            std::string_view page_text, std::string_view signed_data, std::string_view kind);

}  // namespace codemint
