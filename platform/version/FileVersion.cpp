/*
 * Finds a named section in a little-endian ELF image held in memory, reads a library's version
 * block from that section and looks up one "<query>=<value>" line in such a block. FindElfSection
 * reads the ELF header, then the section header table, then the section-name string table, and
 * checks each offset and length against the image before using it. GetFileVersionInfo reads the
 * file whole, finds the section with FindElfSection and copies its bytes out. QueryValue then
 * works on those bytes alone and needs nothing else from the file.
 */
#include "FileVersion.h"

#include <cstring>

#include "AsciiText.h"
#include "HostFile.h"

namespace version {
namespace {

// A little-endian reader over the image that refuses every read past its end.
class Image {
 public:
  Image(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Has(uint64_t offset, uint64_t length) const {
    // Written as a subtraction so that offset + length cannot wrap: with size 100, offset 90 and
    // length 2^64-1 the check fails instead of overflowing.
    return offset <= size_ && length <= size_ - offset;
  }
  bool U16(uint64_t offset, uint16_t* v) const { return Read(offset, 2, v); }
  bool U32(uint64_t offset, uint32_t* v) const { return Read(offset, 4, v); }
  bool U64(uint64_t offset, uint64_t* v) const { return Read(offset, 8, v); }
  // The NUL-terminated text at `offset`, which must end before `end`.
  bool Text(uint64_t offset, uint64_t end, std::string_view* out) const {
    // Requires offset < end <= size, so memchr scans only [offset, end) and an unterminated name
    // inside the string table is refused.
    if (end > size_ || offset >= end) return false;
    const auto* p = data_ + offset;
    const void* nul = std::memchr(p, 0, static_cast<size_t>(end - offset));
    if (!nul) return false;
    *out = std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(static_cast<const uint8_t*>(nul) - p));
    return true;
  }

 private:
  template <typename T>
  bool Read(uint64_t offset, size_t n, T* v) const {
    if (!Has(offset, n)) return false;
    uint64_t x = 0;
    // Assembles the value least significant byte first, so the bytes 0x34 0x12 read as 0x1234
    // whatever the host's byte order.
    for (size_t i = 0; i < n; ++i) x |= static_cast<uint64_t>(data_[offset + i]) << (8 * i);
    *v = static_cast<T>(x);
    return true;
  }
  const uint8_t* data_;
  size_t size_;
};

// A section of this type has a size but occupies no bytes of the file, so its offset and size must
// not be read as a byte range.
constexpr uint32_t kNoBits = 8;   // SHT_NOBITS: a section without bytes in the file

struct SectionHeader {
  uint32_t name = 0;
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

// Field offsets follow the ELF section header layout: name and type at 0 and 4 in both classes,
// offset and size at 0x10 and 0x14 (32-bit) or 0x18 and 0x20 (64-bit).
bool ReadSectionHeader(const Image& image, bool wide, uint64_t at, SectionHeader* h) {
  if (!image.U32(at, &h->name) || !image.U32(at + 4, &h->type)) return false;
  if (wide) return image.U64(at + 0x18, &h->offset) && image.U64(at + 0x20, &h->size);
  uint32_t offset = 0, size = 0;
  if (!image.U32(at + 0x10, &offset) || !image.U32(at + 0x14, &size)) return false;
  h->offset = offset;
  h->size = size;
  return true;
}

}  // namespace

// The first section whose name matches wins. A matching section without file bytes, or one that
// runs past the image, ends the search with false rather than moving on to a later match.
bool FindElfSection(const uint8_t* data, size_t size, std::string_view name, size_t* offset, size_t* length) {
  if (!data || !offset || !length) return false;
  const Image image(data, size);
  static const uint8_t kMagic[4] = {0x7F, 'E', 'L', 'F'};
  // 0x34 is the size of a 32-bit ELF header; the larger 64-bit header fields are still
  // bounds-checked by each Image read.
  if (size < 0x34 || std::memcmp(data, kMagic, 4) != 0) return false;
  const uint8_t elf_class = data[4], encoding = data[5];
  // data[5] == 1 is little-endian, and data[4] is 1 for 32-bit and 2 for 64-bit; anything else is
  // refused.
  if (encoding != 1 || (elf_class != 1 && elf_class != 2)) return false;
  const bool wide = elf_class == 2;
  uint64_t table = 0;
  uint16_t entry_size = 0, count = 0, names_index = 0;
  if (wide) {
    if (!image.U64(0x28, &table) || !image.U16(0x3A, &entry_size) || !image.U16(0x3C, &count) ||
        !image.U16(0x3E, &names_index))
      return false;
  } else {
    uint32_t table32 = 0;
    if (!image.U32(0x20, &table32) || !image.U16(0x2E, &entry_size) || !image.U16(0x30, &count) ||
        !image.U16(0x32, &names_index))
      return false;
    table = table32;
  }
  // The smallest section header that holds every field ReadSectionHeader reads; a larger
  // entry_size is accepted and its extra bytes are skipped.
  const uint16_t needed = wide ? 0x40 : 0x28;
  if (count == 0 || entry_size < needed || names_index >= count) return false;
  // The product is taken in 64 bits, so even 65535 entries of 65535 bytes cannot overflow; the
  // whole table must lie inside the image before any entry is read.
  if (!image.Has(table, static_cast<uint64_t>(entry_size) * count)) return false;

  SectionHeader names;
  if (!ReadSectionHeader(image, wide, table + static_cast<uint64_t>(entry_size) * names_index, &names) ||
      names.type == kNoBits || !image.Has(names.offset, names.size))
    return false;
  for (uint16_t i = 0; i < count; ++i) {
    SectionHeader h;
    if (!ReadSectionHeader(image, wide, table + static_cast<uint64_t>(entry_size) * i, &h)) return false;
    // A name index that points outside the string table skips that entry instead of failing the
    // whole search.
    if (h.name >= names.size) continue;
    std::string_view section_name;
    if (!image.Text(names.offset + h.name, names.offset + names.size, &section_name)) continue;
    if (section_name != name) continue;
    if (h.type == kNoBits || !image.Has(h.offset, h.size)) return false;
    *offset = static_cast<size_t>(h.offset);
    *length = static_cast<size_t>(h.size);
    return true;
  }
  return false;
}

bool GetFileVersionInfo(const std::string& host_path, std::vector<uint8_t>* block) {
  if (!block) return false;
  std::vector<uint8_t> file;
  // The output block is only assigned on success, so on every false return the caller's vector
  // keeps its previous contents.
  if (hostfile::ReadRegularFile(host_path, file, kMaxFileSize) != hostfile::ReadStatus::kOk) return false;
  size_t offset = 0, length = 0;
  if (!FindElfSection(file.data(), file.size(), kSectionName, &offset, &length)) return false;
  // An empty section is treated as no resource; a section over kMaxResourceSize is refused even
  // though it lies inside the file.
  if (length == 0 || length > kMaxResourceSize) return false;
  block->assign(file.begin() + static_cast<std::ptrdiff_t>(offset),
                file.begin() + static_cast<std::ptrdiff_t>(offset + length));
  return true;
}

// Splits the block into lines at '\n' and drops a trailing '\r' from each. The key is the text
// before the first '=' and is compared to the query with ascii::EqualNoCase; the value is
// everything after that '=', so "\A=x=y" gives "x=y" for query "\a". The first matching line wins,
// and `value` is left untouched when no line matches.
bool QueryValue(const uint8_t* block, size_t size, std::string_view query, std::string* value) {
  if (!block || !value || query.empty()) return false;
  std::string_view rest(reinterpret_cast<const char*>(block), size);
  // The section of a C string literal ends with its NUL.
  const size_t nul = rest.find('\0');
  // Bytes after the first NUL, such as padding after the literal, are never searched.
  if (nul != std::string_view::npos) rest = rest.substr(0, nul);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t eq = line.find('=');
    // A line without '=' is skipped rather than ending the search.
    if (eq == std::string_view::npos) continue;
    if (ascii::EqualNoCase(line.substr(0, eq), query)) {
      value->assign(line.substr(eq + 1));
      return true;
    }
  }
  return false;
}

}  // namespace version
