#include "Items.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "ReplyCode.h"

namespace codemint {
namespace {

constexpr size_t kHeader = 6;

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
  v.push_back('\0');
  return v;
}

}  // namespace

std::string BigEndian32(uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
  return std::string(b, 4);
}

uint32_t mwxItemList::Add(int cls, int tag, std::string_view value) {
  return NoThrow([&] { items_.push_back(mwxItem{cls, tag, std::string(value)}); });
}

uint32_t mwxItemList::ReplaceOrAdd(int cls, int tag, std::string_view value) {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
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
  return Add(cls, tag, BigEndian32(static_cast<uint32_t>(value)));
}
uint32_t mwxItemList::ReplaceOrAddInt(int cls, int tag, int32_t value) {
  return ReplaceOrAdd(cls, tag, BigEndian32(static_cast<uint32_t>(value)));
}
uint32_t mwxItemList::AddOrgName(std::string_view orgname) {
  return orgname.empty() ? 0 : AddText(1, 131, orgname);
}
uint32_t mwxItemList::AddValidStr(std::string_view validstr) {
  return validstr.empty() ? 0 : AddText(1, 133, validstr);
}
uint32_t mwxItemList::AddValidInt(int32_t validint) { return validint <= 0 ? 0 : AddInt(2, 132, validint); }
uint32_t mwxItemList::AddTime(int64_t unix_seconds) {
  return AddInt(2, 2, static_cast<int32_t>(static_cast<uint32_t>(unix_seconds & 0xFFFFFFFF)));
}

uint32_t mwxItemList::Encode(std::string& out) const {
  return NoThrow([&] {
    size_t total = 0;
    for (const mwxItem& i : items_) total += kHeader + i.value.size();
    std::string bytes;
    bytes.reserve(total + 1);
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      bytes.push_back(static_cast<char>(it->cls));
      bytes.push_back(static_cast<char>(it->tag));
      bytes += BigEndian32(static_cast<uint32_t>(it->value.size()));
      bytes += it->value;
    }
    out.swap(bytes);
  });
}

uint32_t mwxItemList::Decode(std::string_view bytes) {
  std::vector<mwxItem> read;
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < kHeader) return kStagePayload;  // a header cut short
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + pos);
    const size_t length = static_cast<size_t>(p[2]) << 24 | static_cast<size_t>(p[3]) << 16 |
                          static_cast<size_t>(p[4]) << 8 | p[5];
    if (bytes.size() - pos - kHeader < length) return kStagePayload;  // a value past the end
    if (const uint32_t e = NoThrow([&] {
          read.push_back(mwxItem{p[0], p[1], std::string(bytes.substr(pos + kHeader, length))});
        }))
      return e;
    pos += kHeader + length;
  }
  return NoThrow([&] {
    items_.reserve(items_.size() + read.size());
    for (mwxItem& i : read) items_.push_back(std::move(i));
  });
}

mwxBlobList::~mwxBlobList() { std::free(data_); }

uint32_t mwxBlobList::Reserve(size_t bytes) {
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
  const std::string length = BigEndian32(static_cast<uint32_t>(bytes.size()));
  std::memcpy(data_ + used_, length.data(), 4);
  if (!bytes.empty()) std::memcpy(data_ + used_ + 4, bytes.data(), bytes.size());
  used_ = need;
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
  used_ = capacity_ = count_ = 0;
  return out;
}

}  // namespace codemint

extern "C" int CMX_AddFile(const char* reserve, const char* item, const char* kind, void** out) {
  if (!item || !kind || std::strcmp(kind, "REXP") != 0 || !out) return 0;
  const size_t reserve_length = reserve ? std::strlen(reserve) : 0;
  const size_t item_length = std::strlen(item);
  if (reserve_length + item_length + 7 > static_cast<size_t>(INT32_MAX)) return 0;
  auto* buffer = static_cast<unsigned char*>(std::calloc(reserve_length + item_length + 7, 1));
  if (!buffer) return 0;
  buffer[0] = 0x40;
  buffer[1] = 0x01;
  const std::string length = codemint::BigEndian32(static_cast<uint32_t>(item_length));
  std::memcpy(buffer + 2, length.data(), 4);
  std::memcpy(buffer + 6, item, item_length);
  *out = buffer;
  return static_cast<int>(reserve_length + item_length + 6);
}
