// The tag-length-value items of the barcode payload: class byte, tag byte,
// 4-byte big-endian length, value. Lists hold the newest item first, which is
// the order they are written in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace codemint {

struct mwxItem {
  int cls;
  int tag;
  std::string value;
};

class mwxItemList {
 public:
  // Each returns 0 or a cause (0x800000 when out of memory).
  uint32_t Add(int cls, int tag, std::string_view value);
  uint32_t ReplaceOrAdd(int cls, int tag, std::string_view value);
  uint32_t AddText(int cls, int tag, std::string_view text);  // value = text + NUL
  uint32_t ReplaceOrAddText(int cls, int tag, std::string_view text);
  uint32_t AddInt(int cls, int tag, int32_t value);            // 4 bytes, big-endian
  uint32_t ReplaceOrAddInt(int cls, int tag, int32_t value);
  // The issuing data adders skip what is not there.
  uint32_t AddOrgName(std::string_view orgname);      // (1, 131), skipped when empty
  uint32_t AddValidStr(std::string_view validstr);    // (1, 133), skipped when empty
  uint32_t AddValidInt(int32_t validint);             // (2, 132), skipped when 0 or below
  uint32_t AddTime(int64_t unix_seconds);             // (2, 2), the low 32 bits

  // Every item, newest first, back to back.
  uint32_t Encode(std::string& out) const;
  // Reads items from `bytes` until they are used up, adding each; an item
  // whose header or value runs past the end refuses the whole input (stage
  // 0x03) and adds nothing.
  uint32_t Decode(std::string_view bytes);

  size_t size() const { return items_.size(); }
  // Newest first.
  const mwxItem& at(size_t i) const { return items_[items_.size() - 1 - i]; }
  void Clear() { items_.clear(); }

 private:
  std::vector<mwxItem> items_;  // oldest first; the head is the back
};

// Length-prefixed blobs in insertion order, kept serialised as they come:
// each blob is copied once, into the one block that becomes the output, so
// the caller can release its own copy (a page image) before making the next.
class mwxBlobList {
 public:
  mwxBlobList() = default;
  ~mwxBlobList();
  mwxBlobList(const mwxBlobList&) = delete;
  mwxBlobList& operator=(const mwxBlobList&) = delete;

  // A 4-byte big-endian length and a copy of the bytes.
  uint32_t Append(std::string_view bytes);
  // Room for `bytes` serialised bytes in all, so that appending up to them
  // moves nothing.
  uint32_t Reserve(size_t bytes);
  // Each blob as a 4-byte big-endian length and its bytes.
  uint32_t Serialise(std::string& out) const;
  // Hands out the serialised bytes as a malloc block with one zero byte after
  // them (null when there are none yet); the list is empty afterwards.
  char* Release(size_t& size);
  size_t size() const { return count_; }

 private:
  char* data_ = nullptr;  // malloc, capacity_ bytes
  size_t used_ = 0;
  size_t capacity_ = 0;
  size_t count_ = 0;
};

}  // namespace codemint

extern "C" {
// A "REXP" item for the caller: 0x40, 0x01, the item text's length and the
// text, in a zero-filled buffer the caller frees with CMX_Free. Returns the
// reserve and item lengths plus 6, or 0 (out untouched) when the kind is not
// exactly "REXP" or there is no item text.
BUNDLE_EXPORT int CMX_AddFile(const char* reserve, const char* item, const char* kind, void** out);
}
