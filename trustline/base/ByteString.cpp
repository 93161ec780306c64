#include "ByteString.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "HexDigits.h"
#include "SecureWipe.h"

namespace {

// What the accessors hand out when there is nothing to point at.
const char kEmptyText[1] = {0};

// The longest content a string holds: its length and the terminating zero
// must fit an int.
constexpr long long kMaxLength = static_cast<long long>(INT_MAX) - 1;

// How much larger than new contents a held buffer may be and still take them.
constexpr long long kReuseSlack = 128;

// Decoding DER makes and drops small strings by the hundred thousand (each
// element, its content, each copy a record takes), and the general-purpose
// allocator spends more time on them than the decoder does. So every thread
// keeps up to kKeptPerClass freed buffers of each small size class and hands
// them out again. A kept buffer holds no old contents: a string wipes all it
// ever wrote (its capacity and the terminating zero) before giving the
// buffer back. Under AddressSanitizer nothing is kept, so that it sees every
// use after free.
#if defined(__SANITIZE_ADDRESS__)
#define BYTESTRING_KEEPS_BUFFERS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BYTESTRING_KEEPS_BUFFERS 0
#endif
#endif
#ifndef BYTESTRING_KEEPS_BUFFERS
#define BYTESTRING_KEEPS_BUFFERS 1
#endif

constexpr size_t kClassBytes[] = {16, 32, 64, 128};
constexpr int kClasses = sizeof kClassBytes / sizeof kClassBytes[0];
constexpr int kKeptPerClass = 256;

// Trivially destructible, so that it can still be read (as closed) by
// strings destroyed after the thread's own destructors have run.
struct KeptBuffers {
  unsigned char* kept[kClasses][kKeptPerClass];
  int count[kClasses];
  bool closed;
};
thread_local KeptBuffers t_kept;

// Frees what the thread keeps when it ends; from then on its buffers go
// straight back to the allocator.
struct KeptBuffersCloser {
  ~KeptBuffersCloser() {
    t_kept.closed = true;
    for (int c = 0; c < kClasses; ++c) {
      for (int i = 0; i < t_kept.count[c]; ++i) delete[] t_kept.kept[c][i];
      t_kept.count[c] = 0;
    }
  }
};

// The smallest class that holds `bytes`, or -1.
int ClassFor(size_t bytes) {
  for (int c = 0; c < kClasses; ++c) {
    if (bytes <= kClassBytes[c]) return c;
  }
  return -1;
}

// The length of a text as the string's int length; false when it is too long.
bool TextLength(const char* text, int& length) {
  const size_t n = std::strlen(text);
  if (n >= static_cast<size_t>(INT_MAX)) return false;
  length = static_cast<int>(n);
  return true;
}

// Nibble values of the hexadecimal digits; 0 for every other character.
int HexValue(char c) { return std::max(hexdigits::Value(c), 0); }

}  // namespace

ByteString::Buffer ByteString::Allocate(long long length) {
  if (length < 0 || length > kMaxLength) return nullptr;
  size_t bytes = static_cast<size_t>(length) + 1;
  unsigned char* buffer = nullptr;
  const int c = BYTESTRING_KEEPS_BUFFERS ? ClassFor(bytes) : -1;
  if (c >= 0) {
    bytes = kClassBytes[c];
    if (t_kept.count[c] > 0) buffer = t_kept.kept[c][--t_kept.count[c]];
  }
  if (buffer == nullptr) buffer = new (std::nothrow) unsigned char[bytes];
  if (buffer != nullptr) buffer[static_cast<size_t>(length)] = 0;
  return Buffer(buffer, trustline_base::BufferRelease{bytes});
}

void trustline_base::BufferRelease::operator()(unsigned char* buffer) const noexcept {
  if (buffer == nullptr) return;
  if (BYTESTRING_KEEPS_BUFFERS && !t_kept.closed) {
    const int c = ClassFor(bytes);
    if (c >= 0 && kClassBytes[c] == bytes && t_kept.count[c] < kKeptPerClass) {
      thread_local KeptBuffersCloser closer;  // registers the clean-up at the thread's end
      (void)closer;
      if (!t_kept.closed) {
        t_kept.kept[c][t_kept.count[c]++] = buffer;
        return;
      }
    }
  }
  delete[] buffer;
}

ByteString::ByteString() = default;

ByteString::ByteString(const char* text) {
  if (text == nullptr) return;
  int n = 0;
  m_lastError = TextLength(text, n) ? setData(text, n) : kNoMemory;
}

ByteString::ByteString(const void* data, int length) { m_lastError = setData(data, length); }

ByteString::ByteString(const ByteString& other) {
  m_lastError = setData(other.m_data.get(), other.m_length);
}

ByteString::ByteString(ByteString&& other) noexcept
    : m_length(other.m_length),
      m_capacity(other.m_capacity),
      m_data(std::move(other.m_data)),
      m_lastError(other.m_lastError) {
  other.m_length = 0;
  other.m_capacity = 0;
  other.m_lastError = 0;
}

ByteString::~ByteString() { release(); }

void ByteString::release() {
  if (m_data) SecureWipe(m_data.get(), static_cast<size_t>(m_capacity) + 1);
  m_data.reset();
  m_length = 0;
  m_capacity = 0;
}

void ByteString::adopt(Buffer buffer, int length, int capacity) {
  release();
  m_data = std::move(buffer);
  m_length = length;
  m_capacity = capacity;
}

const unsigned char* ByteString::getBytes() const {
  if (m_length <= 0 || !m_data) return reinterpret_cast<const unsigned char*>(kEmptyText);
  return m_data.get();
}

const unsigned char* ByteString::getData() const {
  if (!m_data) return reinterpret_cast<const unsigned char*>(kEmptyText);
  return m_data.get();
}

const char* ByteString::getString() const { return reinterpret_cast<const char*>(getData()); }

int ByteString::getAt(int pos, unsigned char& out) const {
  if (pos < 0 || pos >= m_length) return kOutOfRange;
  out = m_data[static_cast<size_t>(pos)];
  return kOk;
}

int ByteString::setAt(int pos, unsigned char value) {
  if (pos < 0 || pos >= m_length) return kOutOfRange;
  m_data[static_cast<size_t>(pos)] = value;
  return kOk;
}

int ByteString::setData(const void* data, int length) {
  // Contents that fit the buffer held, without leaving much of it idle, are
  // copied over (memmove: they may be this string's own bytes); what the
  // old contents held beyond them is wiped.
  if (data != nullptr && length >= 0 && m_data && length <= m_capacity &&
      m_capacity <= 2LL * length + kReuseSlack) {
    std::memmove(m_data.get(), data, static_cast<size_t>(length));
    if (length < m_length) SecureWipe(m_data.get() + length, static_cast<size_t>(m_length - length));
    m_length = length;
    m_data[static_cast<size_t>(length)] = 0;
    m_lastError = kOk;
    return kOk;
  }
  // The source may lie inside our own buffer, so copy before releasing it.
  Buffer fresh;
  if (data != nullptr && length >= 0) {
    fresh = Allocate(length);
    if (fresh) std::memcpy(fresh.get(), data, static_cast<size_t>(length));
  }
  const bool wanted = data != nullptr && length >= 0;
  clear();
  if (!wanted) return kOk;
  if (!fresh) return kNoMemory;
  adopt(std::move(fresh), length, length);
  return kOk;
}

ByteString& ByteString::operator=(const ByteString& other) {
  m_lastError = kOk;
  if (this == &other) return *this;
  if (!other.m_data || other.m_length <= 0) {
    clear();
    return *this;
  }
  m_lastError = setData(other.m_data.get(), other.m_length);
  return *this;
}

ByteString& ByteString::operator=(ByteString&& other) noexcept {
  if (this == &other) {
    m_lastError = kOk;
    return *this;
  }
  clear();
  // Like a copy, an empty source leaves this string null.
  if (other.m_data && other.m_length > 0) {
    adopt(std::move(other.m_data), other.m_length, other.m_capacity);
    other.m_length = 0;
    other.m_capacity = 0;
  }
  other.clear();
  return *this;
}

ByteString& ByteString::operator=(const char* text) {
  int n = 0;
  if (text == nullptr) {
    clear();
  } else if (!TextLength(text, n)) {
    clear();
    m_lastError = kNoMemory;
  } else if (n == 0) {
    clear();
  } else {
    m_lastError = setData(text, n);
  }
  return *this;
}

ByteString& ByteString::operator=(char c) {
  m_lastError = setData(&c, 1);
  return *this;
}

void ByteString::appendBytes(const void* bytes, long long count) {
  m_lastError = kOk;
  if (count <= 0) return;
  const long long total = static_cast<long long>(m_length) + count;
  if (total > kMaxLength) {
    m_lastError = kNoMemory;
    return;
  }
  if (m_data && total <= m_capacity) {
    // Appending a string to itself copies its first half into the second;
    // the two ranges do not overlap.
    std::memcpy(m_data.get() + m_length, bytes, static_cast<size_t>(count));
    m_length = static_cast<int>(total);
    m_data[static_cast<size_t>(m_length)] = 0;
    return;
  }
  // A first append takes exactly what it needs; later ones double the room,
  // so n appends copy O(n) bytes in all.
  long long capacity = total;
  if (m_data && m_length > 0) capacity = std::min(kMaxLength, std::max(total, 2LL * m_capacity));
  Buffer fresh = Allocate(capacity);
  if (!fresh && capacity > total) {
    capacity = total;
    fresh = Allocate(capacity);
  }
  if (!fresh) {
    m_lastError = kNoMemory;
    return;
  }
  if (m_length > 0) std::memcpy(fresh.get(), m_data.get(), static_cast<size_t>(m_length));
  // The bytes may be this string's own; its buffer is still intact here.
  std::memcpy(fresh.get() + m_length, bytes, static_cast<size_t>(count));
  fresh[static_cast<size_t>(total)] = 0;
  adopt(std::move(fresh), static_cast<int>(total), static_cast<int>(capacity));
}

ByteString& ByteString::operator+=(const ByteString& other) {
  if (!other.m_data) {
    m_lastError = kOk;
    return *this;
  }
  appendBytes(other.m_data.get(), other.m_length);
  return *this;
}

ByteString& ByteString::operator+=(const char* text) {
  if (text != nullptr) appendBytes(text, static_cast<long long>(std::strlen(text)));
  return *this;
}

ByteString& ByteString::operator+=(char c) {
  appendBytes(&c, 1);
  return *this;
}

ByteString& ByteString::append(const void* bytes, int count) {
  if (bytes == nullptr) {
    m_lastError = kOk;
    return *this;
  }
  appendBytes(bytes, count);
  return *this;
}

int ByteString::reserve(int capacity) {
  if (m_data && capacity <= m_capacity) return kOk;
  if (capacity < m_length) capacity = m_length;
  Buffer fresh = Allocate(capacity);
  if (!fresh) return kNoMemory;
  if (m_length > 0) std::memcpy(fresh.get(), m_data.get(), static_cast<size_t>(m_length));
  fresh[static_cast<size_t>(m_length)] = 0;
  adopt(std::move(fresh), m_length, capacity);
  return kOk;
}

bool ByteString::operator==(const ByteString& other) const {
  if (this == &other) return true;
  if (m_length != other.m_length) return false;
  return m_length <= 0 || std::memcmp(m_data.get(), other.m_data.get(), static_cast<size_t>(m_length)) == 0;
}

bool ByteString::operator==(const char* text) const {
  if (text == nullptr) return !m_data;
  const size_t n = std::strlen(text);
  if (n != static_cast<size_t>(m_length < 0 ? 0 : m_length)) return false;
  return n == 0 || std::memcmp(m_data.get(), text, n) == 0;
}

int ByteString::find(const void* pattern, int count) const {
  if (pattern == nullptr || count <= 0 || count > m_length) return -1;
  const unsigned char* p = static_cast<const unsigned char*>(pattern);
  for (int i = 0; i <= m_length - count; ++i) {
    if (std::memcmp(m_data.get() + i, p, static_cast<size_t>(count)) == 0) return i;
  }
  return -1;
}

int ByteString::find(const char* text) const {
  if (text == nullptr) return -1;
  const size_t n = std::strlen(text);
  if (n > static_cast<size_t>(INT_MAX)) return -1;
  return find(text, static_cast<int>(n));
}

ByteString ByteString::subString(int pos, int len) const {
  if (len < 0) return ByteString();
  if (pos < 0 || pos >= m_length || static_cast<long long>(pos) + len > m_length) {
    m_lastError = kOutOfRange;
    return ByteString();
  }
  return ByteString(m_data.get() + pos, len);
}

ByteString ByteString::toHex() const {
  ByteString result;
  m_lastError = kOk;
  if (m_length <= 0) return result;
  Buffer out = Allocate(2LL * m_length);
  if (!out) {
    m_lastError = kNoMemory;
    return result;
  }
  hexdigits::Write(m_data.get(), static_cast<size_t>(m_length), reinterpret_cast<char*>(out.get()), hexdigits::Lower);
  result.adopt(std::move(out), 2 * m_length, 2 * m_length);
  return result;
}

ByteString ByteString::toHexString(int blankStep, int lineStep) const {
  ByteString result;
  m_lastError = kOk;
  if (m_length <= 0) return result;
  const long long digits = 2LL * m_length;
  // Count what the separators add before allocating once.
  long long size = digits;
  if (blankStep > 0) size += (digits - 1) / blankStep;
  if (lineStep > 0) size += 2 * ((digits - 1) / lineStep);
  Buffer out = Allocate(size);
  if (!out) {
    m_lastError = kNoMemory;
    return result;
  }
  size_t w = 0;
  for (long long i = 0; i < digits; ++i) {
    if (blankStep > 0 && i > 0 && i % blankStep == 0) out[w++] = ' ';
    if (lineStep > 0 && i > 0 && i % lineStep == 0) {
      out[w++] = '\r';
      out[w++] = '\n';
    }
    const unsigned char b = m_data[static_cast<size_t>(i / 2)];
    out[w++] = hexdigits::Upper((i % 2 == 0) ? (b >> 4) : b);
  }
  result.adopt(std::move(out), static_cast<int>(size), static_cast<int>(size));
  return result;
}

ByteString ByteString::fromHex() const {
  ByteString result;
  if (m_length < 2) {
    m_lastError = kShortHex;
    return result;
  }
  const int n = m_length / 2;
  Buffer out = Allocate(n);
  if (!out) {
    m_lastError = kNoMemory;
    return result;
  }
  const char* text = reinterpret_cast<const char*>(m_data.get());
  for (int i = 0; i < n; ++i) {
    out[static_cast<size_t>(i)] =
        static_cast<unsigned char>((HexValue(text[2 * i]) << 4) | HexValue(text[2 * i + 1]));
  }
  result.adopt(std::move(out), n, n);
  m_lastError = kOk;
  return result;
}

int ByteString::decodeHex() {
  if (m_length < 2) return kShortHex;
  const int before = m_lastError;
  ByteString decoded = fromHex();
  if (decoded.isNull()) {
    m_lastError = before;  // a failure here is returned, not kept
    return kNoMemory;
  }
  m_lastError = setData(decoded.m_data.get(), decoded.m_length);
  return m_lastError;
}

int ByteString::format(const char* fmt, ...) {
  char work[kFormatLimit];
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(work, sizeof work, fmt, args);
  va_end(args);
  if (n < 0 || n >= kFormatLimit) return kFormatTooLong;
  // A %c of 0 ends the text there: callers read the contents as text.
  m_lastError = setData(work, static_cast<int>(std::strlen(work)));
  return m_lastError;
}

void ByteString::clear() {
  release();
  m_lastError = kOk;
}

void ByteString::wipe() {
  if (m_data && m_length > 0) SecureWipe(m_data.get(), static_cast<size_t>(m_length));
}

ByteString operator+(const ByteString& left, const ByteString& right) {
  ByteString result(left);
  result += right;
  return result;
}

ByteString operator+(const ByteString& left, const char* right) {
  ByteString result(left);
  result += right;
  return result;
}
