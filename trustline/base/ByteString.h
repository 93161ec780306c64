// The library's one container for data: DER encodings, keys, digests, texts,
// file images and error texts all travel in it. It holds any bytes, zeros
// included, and always keeps one zero byte behind them so that the contents
// can go to text functions as they are.
//
// Keys and passwords travel in it like everything else, so every buffer it
// releases or replaces is wiped first: no copy of a secret stays behind in
// freed memory. Appending grows the buffer ahead of need, so that building
// an encoding component by component costs time in proportion to its size.
//
// Trustline's byte string and base utilities: `ByteString` (binary-safe,
// always zero-terminated, status codes; it wipes every buffer it releases
// or replaces, appends grow its buffer ahead of need, shorter contents are
// set into the buffer held, and each thread keeps a few hundred wiped small
// buffers for the next strings, since decoding DER makes and drops them by
// the hundred thousand; sanitizer builds keep none), `UFile` (whole-file
// read/write/append/copy; an append that rewrites a file is atomic),
// `UDateTime` (64-bit times, local time per instant), `UPem`/`UBase64` (PEM
// armour, RFC 4648 Base64), `UUniCode`/`UUTF8` (CP949, UCS-2LE and UTF-8
// over the shared table).
#pragma once

#include <cstddef>
#include <memory>

namespace trustline_base {
// Hands a string's buffer of `bytes` bytes back: small ones are kept for
// the next string of their size (see ByteString::Allocate), others freed.
struct BufferRelease {
  size_t bytes = 0;
  void operator()(unsigned char* buffer) const noexcept;
};
}  // namespace trustline_base

class ByteString {
 public:
  // Codes kept in the last-error field and returned by the operations.
  enum Status {
    kOk = 0,
    kOutOfRange = 1,     // position or range outside the string
    kNoMemory = 2,       // allocation failed or a length would overflow
    kShortHex = 3,       // hexadecimal text shorter than two characters
    kFormatTooLong = 4,  // formatted text would not fit the work area
  };
  // A formatted text must be shorter than this.
  static constexpr int kFormatLimit = 2048;

  ByteString();
  ByteString(const char* text);  // NOLINT: texts convert implicitly on purpose
  ByteString(const void* data, int length);
  ByteString(const ByteString& other);
  ByteString(ByteString&& other) noexcept;
  virtual ~ByteString();

  int getLength() const { return m_length; }
  // The bytes; an empty text when the length is 0.
  const unsigned char* getBytes() const;
  // The buffer; an empty text when no buffer is held.
  const unsigned char* getData() const;
  const char* getString() const;

  // 0, or 1 (out untouched) when pos is outside the string.
  int getAt(int pos, unsigned char& out) const;
  // 0, or 1 when pos is outside the string.
  int setAt(int pos, unsigned char value);

  bool isNull() const { return m_data == nullptr; }
  int getLastError() const { return m_lastError; }

  // Replaces the contents; returns the status without storing it. A null
  // pointer or negative length leaves the string null; a non-null pointer
  // with length 0 leaves it empty but not null.
  int setData(const void* data, int length);
  int setBytes(const void* data, int length) { return setData(data, length); }

  // Assigning an empty source leaves the target null.
  ByteString& operator=(const ByteString& other);
  ByteString& operator=(ByteString&& other) noexcept;
  ByteString& operator=(const char* text);
  ByteString& operator=(char c);

  ByteString& operator+=(const ByteString& other);
  ByteString& operator+=(const char* text);
  ByteString& operator+=(char c);
  // Appends count bytes (none for a null pointer or a count of 0 or less);
  // the status goes into the last error as for +=.
  ByteString& append(const void* bytes, int count);
  // Makes room for `capacity` bytes in all, so that appends up to that size
  // neither move nor copy the contents; a string without a buffer then holds
  // an empty one. 0, or 2 when memory runs out (nothing changes).
  int reserve(int capacity);

  bool operator==(const ByteString& other) const;
  bool operator!=(const ByteString& other) const { return !(*this == other); }
  // A null text equals only a null string.
  bool operator==(const char* text) const;
  bool operator!=(const char* text) const { return !(*this == text); }

  // Index of the first occurrence, or -1.
  int find(const void* pattern, int count) const;
  int find(const char* text) const;

  // The len bytes at pos; a null string (and 1 in the last error) when the
  // range is outside the string.
  ByteString subString(int pos, int len) const;

  // Two lower-case digits per byte.
  ByteString toHex() const;
  // Two upper-case digits per byte; a blank before every blankStep-th digit
  // and CR LF before every lineStep-th (steps of 0 or less insert nothing).
  ByteString toHexString(int blankStep, int lineStep) const;
  // Decodes the hexadecimal text held; characters that are not hexadecimal
  // digits count as 0 and a trailing odd character is ignored.
  ByteString fromHex() const;
  int decodeHex();

  // printf-style; the result must be shorter than kFormatLimit bytes. The
  // contents become the text up to its first zero byte.
  int format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // Releases the buffer (wiped); length 0, last error 0.
  void clear();
  // Zeroes every byte held, keeping the length; for secrets.
  void wipe();

 private:
  using Buffer = std::unique_ptr<unsigned char[], trustline_base::BufferRelease>;

  // A buffer for `length` bytes and the terminating zero (set); null when
  // memory fails or the size does not fit the string's int length.
  static Buffer Allocate(long long length);

  // Appends count bytes (which may be this string's own), growing the
  // buffer when they do not fit; keeps the old contents and records 2 when
  // that fails.
  void appendBytes(const void* bytes, long long count);
  // Takes over a buffer of capacity + 1 bytes holding length bytes and the
  // terminating zero, releasing the one held.
  void adopt(Buffer buffer, int length, int capacity);
  // Wipes and frees the buffer.
  void release();

  int m_length = 0;
  int m_capacity = 0;  // bytes the buffer holds before its terminating zero
  Buffer m_data;
  // Records the status of operations that read the string, so it may change
  // on a string the caller holds as const.
  mutable int m_lastError = 0;
};

ByteString operator+(const ByteString& left, const ByteString& right);
ByteString operator+(const ByteString& left, const char* right);
