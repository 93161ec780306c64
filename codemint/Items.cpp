/*
 * Implements the payload's item list and the blob list. mwxItemList keeps items oldest first in a
 * vector, so adding is a push_back and Encode walks backwards to write newest first, each item as
 * a 6-byte header plus its value. Decode parses that layout and appends what it read. mwxBlobList
 * keeps one growing malloc block already in output form, which Release hands over. Allocation
 * failures become causes instead of exceptions.
 */
#include "Items.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "ByteIO.h"
#include "ReplyCode.h"

namespace codemint {
namespace {

// One class byte, one tag byte and a 4-byte length.
constexpr size_t kHeader = 6;

// Maps bad_alloc and length_error from f to the out-of-memory cause; any other exception still
// propagates.
template <typename F>
uint32_t NoThrow(F&& f) {
  try {
    f();
    return 0;
  } catch (const std::bad_alloc&) {
    return kCauseNoMemory;
  } catch (const std::length_error&) {
    return kCauseNoMemory;
  }
}

std::string TextValue(std::string_view text) {
  std::string v(text);
  // Text values carry their terminating NUL, so "ACME" is stored as 5 bytes.
  v.push_back('\0');
  return v;
}

// A number item's value: four octets, most significant first.
std::string IntValue(int32_t value) {
  std::string v(4, '\0');
  byteio::Writer(v.data(), v.size()).U32(static_cast<uint32_t>(value));
  return v;
}

}  // namespace

uint32_t mwxItemList::Add(int cls, int tag, std::string_view value) {
  return NoThrow([&] { items_.push_back(mwxItem{cls, tag, std::string(value)}); });
}

uint32_t mwxItemList::ReplaceOrAdd(int cls, int tag, std::string_view value) {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    // Searching from the back finds the newest matching item; only that one is replaced, and older
    // duplicates stay.
    if (it->cls == cls && it->tag == tag) return NoThrow([&] { it->value.assign(value); });
  }
  return Add(cls, tag, value);
}

uint32_t mwxItemList::AddText(int cls, int tag, std::string_view text) {
  return Add(cls, tag, TextValue(text));
}
uint32_t mwxItemList::ReplaceOrAddText(int cls, int tag, std::string_view text) {
  return ReplaceOrAdd(cls, tag, TextValue(text));
}
uint32_t mwxItemList::AddInt(int cls, int tag, int32_t value) {
  return Add(cls, tag, IntValue(value));
}
uint32_t mwxItemList::ReplaceOrAddInt(int cls, int tag, int32_t value) {
  return ReplaceOrAdd(cls, tag, IntValue(value));
}
uint32_t mwxItemList::AddOrgName(std::string_view orgname) {
  return orgname.empty() ? 0 : AddText(1, 131, orgname);
}
uint32_t mwxItemList::AddValidStr(std::string_view validstr) {
  return validstr.empty() ? 0 : AddText(1, 133, validstr);
}
uint32_t mwxItemList::AddValidInt(int32_t validint) { return validint <= 0 ? 0 : AddInt(2, 132, validint); }
uint32_t mwxItemList::AddTime(int64_t unix_seconds) {
  // Only the low 32 bits are kept: 0x100000005 is stored as 5.
  return AddInt(2, 2, static_cast<int32_t>(static_cast<uint32_t>(unix_seconds & 0xFFFFFFFF)));
}

uint32_t mwxItemList::Encode(std::string& out) const {
  return NoThrow([&] {
    size_t total = 0;
    // Sums headers and values up front so the reserve below lets the appends run without
    // reallocating.
    for (const mwxItem& i : items_) total += kHeader + i.value.size();
    std::string bytes;
    bytes.reserve(total + 1);
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      char header[kHeader];
      byteio::Writer h(header, sizeof header);
      h.U8(static_cast<uint8_t>(it->cls));
      h.U8(static_cast<uint8_t>(it->tag));
      h.U32(static_cast<uint32_t>(it->value.size()));
      bytes.append(header, sizeof header);
      bytes += it->value;
    }
    // The swap comes only after the whole encoding is built, so out is unchanged if memory runs
    // out midway.
    out.swap(bytes);
  });
}

uint32_t mwxItemList::Decode(std::string_view bytes) {
  // Items are read into a separate vector first, so a bad or failing input leaves items_
  // untouched.
  std::vector<mwxItem> read;
  byteio::Reader in(bytes);
  while (!in.Empty()) {
    uint8_t cls = 0, tag = 0;
    uint32_t length = 0;
    if (!in.U8(&cls) || !in.U8(&tag) || !in.U32(&length)) return kStagePayload;  // a header cut short
    const uint8_t* value = nullptr;
    if (!in.Bytes(length, &value)) return kStagePayload;  // a value past the end
    if (const uint32_t e = NoThrow([&] {
          read.push_back(mwxItem{cls, tag, std::string(reinterpret_cast<const char*>(value), length)});
        }))
      return e;
  }
  return NoThrow([&] {
    items_.reserve(items_.size() + read.size());
    for (mwxItem& i : read) items_.push_back(std::move(i));
  });
}

mwxBlobList::~mwxBlobList() { std::free(data_); }

uint32_t mwxBlobList::Reserve(size_t bytes) {
  // capacity_ counts the trailing zero byte, hence the + 1.
  if (bytes + 1 <= capacity_) return 0;
  if (bytes >= SIZE_MAX - 1) return kCauseNoMemory;
  // realloc moves a large block by remapping its pages, never by copying.
  void* grown = std::realloc(data_, bytes + 1);
  if (!grown) return kCauseNoMemory;
  data_ = static_cast<char*>(grown);
  capacity_ = bytes + 1;
  return 0;
}

uint32_t mwxBlobList::Append(std::string_view bytes) {
  if (bytes.size() > UINT32_MAX || bytes.size() > SIZE_MAX / 2 - used_ - 5) return kCauseNoMemory;
  const size_t need = used_ + 4 + bytes.size();
  if (need + 1 > capacity_)
    if (uint32_t e = Reserve(std::max(need, used_ + used_ / 2))) return e;
  byteio::Writer(data_ + used_, need - used_).U32Prefixed(bytes.data(), bytes.size());
  used_ = need;
  // Keeps the zero byte after the data that Release promises.
  data_[used_] = '\0';
  ++count_;
  return 0;
}

uint32_t mwxBlobList::Serialise(std::string& out) const {
  return NoThrow([&] { out.assign(data_ ? data_ : "", used_); });
}

char* mwxBlobList::Release(size_t& size) {
  char* out = data_;
  size = used_;
  data_ = nullptr;
  // After Release the list is empty and owns nothing, so the destructor frees nothing.
  used_ = capacity_ = count_ = 0;
  return out;
}

}  // namespace codemint

extern "C" int CMX_AddFile(const char* reserve, const char* item, const char* kind, void** out) {
  // Any refused input returns 0 and leaves *out as it was.
  if (!item || !kind || std::strcmp(kind, "REXP") != 0 || !out) return 0;
  const size_t reserve_length = reserve ? std::strlen(reserve) : 0;
  const size_t item_length = std::strlen(item);
  if (reserve_length + item_length + 7 > static_cast<size_t>(INT32_MAX)) return 0;
  auto* buffer = static_cast<unsigned char*>(std::calloc(reserve_length + item_length + 7, 1));
  if (!buffer) return 0;
  // The writer covers only the 6-byte header and the item; the reserve length and one more byte
  // stay zero, yet the returned length counts the reserve bytes.
  byteio::Writer w(buffer, item_length + 6);
  w.U8(0x40);
  w.U8(0x01);
  w.U32Prefixed(item, item_length);
  *out = buffer;
  return static_cast<int>(reserve_length + item_length + 6);
}
