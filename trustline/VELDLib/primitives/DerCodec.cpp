#include "DerCodec.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "SecureWipe.h"
#include "internal/ByteCursor.h"

using trustline_base::BerIdentifier;
using trustline_base::BerLength;
using trustline_base::BerRead;
using trustline_base::ByteCursor;

namespace {

// A tag number takes at most four base-128 octets after the first
// identifier octet, so that it stays within an int.
constexpr size_t kMaxIdentifierOctets = 5;

struct Header {
  int flags = 0;        // DER_CONSTRUCTED, DER_INDEFINITE
  int tag = 0;
  int tagClass = 0;
  size_t length = 0;    // content length; 0 when indefinite
  size_t size = 0;      // identifier and length octets
  bool indefinite() const { return (flags & DER_INDEFINITE) != 0; }
  bool constructed() const { return (flags & DER_CONSTRUCTED) != 0; }
};

// The bytes a reader may look at: none for a null cursor or a count below 1.
ByteCursor Available(const uint8_t* p, long avail) {
  return p != nullptr && avail > 0 ? ByteCursor(p, size_t(avail)) : ByteCursor();
}

// Reads identifier and length octets from c; false when they are malformed
// or a definite content runs past the bytes after them. Tag and class are
// set as soon as the identifier has been read. c moves only on success.
bool ReadHeader(ByteCursor c0, Header* h, ByteCursor* after) {
  ByteCursor c = c0;
  BerIdentifier id;
  if (c.takeBerIdentifier(kMaxIdentifierOctets, &id) != BerRead::kOk) return false;
  h->tag = int(id.number);
  h->tagClass = id.tagClass();
  BerLength len;
  if (c.takeBerLength(&len) != BerRead::kOk) return false;
  // A long form that ends the input leaves no content to describe.
  if (len.longForm && c.empty()) return false;
  if (!len.indefinite && len.length > c.remaining()) return false;
  h->flags = (id.constructed() ? DER_CONSTRUCTED : 0) | (len.indefinite ? DER_INDEFINITE : 0);
  h->length = len.length;
  h->size = c.position();
  *after = c;
  return true;
}

// A primitive element with a content the reader can bound.
bool ReadPrimitive(const uint8_t* p, long avail, int tag, Header* h, const uint8_t** content) {
  ByteCursor after;
  if (!ReadHeader(Available(p, avail), h, &after) || h->tag != tag || h->indefinite()) return false;
  *content = after.current();
  return true;
}

uint8_t* Allocate(size_t n) { return static_cast<uint8_t*>(std::calloc(n + 1, 1)); }

void Release(uint8_t* data, int length) {
  if (data == nullptr) return;
  SecureWipe(data, size_t(length > 0 ? length : 0) + 1);
  std::free(data);
}

// Hands `data` (length + 1 bytes, zero-terminated) to s, releasing the old.
void Replace(DerString* s, uint8_t* data, int length) {
  Release(s->data, s->length);
  s->data = data;
  s->length = length;
}

int TagOctets(int tag) {
  int n = 0;
  if (tag >= 31) {
    for (unsigned t = unsigned(tag); t != 0; t >>= 7) ++n;
  }
  return n;
}

// Length octets of a definite length n.
int LengthOctets(long n) {
  int k = 1;
  if (n > 127) {
    for (unsigned long v = (unsigned long)n; v != 0; v >>= 8) ++k;
  }
  return k;
}

// Two's complement negation of a big-endian magnitude, from the end: zero
// bytes stay, the first non-zero byte b becomes 256 - b, the rest are
// complemented.
void Negate(uint8_t* out, const uint8_t* in, size_t n) {
  size_t i = n;
  while (i > 0 && in[i - 1] == 0) {
    out[i - 1] = 0;
    --i;
  }
  if (i == 0) return;
  out[i - 1] = uint8_t(256 - in[i - 1]);
  while (--i > 0) out[i - 1] = uint8_t(~in[i - 1]);
}

bool AnyNonZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return true;
  }
  return false;
}

// The content octets an INTEGER string is written with: a sign octet
// (0x00 or 0xFF) or none, then the magnitude (negated for a negative value).
struct IntegerForm {
  bool negative;
  int pad;  // 0 or 1 sign octet
  size_t contentLength;
};

IntegerForm IntegerFormOf(const DerString* s) {
  IntegerForm f{s->type != DER_INTEGER, 0, 1};
  const size_t n = size_t(s->length > 0 ? s->length : 0);
  if (n == 0) return f;  // 02 01 00
  const uint8_t first = s->data[0];
  if (!f.negative) {
    f.pad = first >= 0x80 ? 1 : 0;
  } else {
    f.pad = (first > 0x80 || (first == 0x80 && AnyNonZero(s->data + 1, n - 1))) ? 1 : 0;
  }
  f.contentLength = n + size_t(f.pad);
  return f;
}

// The reader of both INTEGER forms.
int ReadInteger(DerString** holder, const uint8_t** cursor, long avail, bool withSign) {
  if (holder == nullptr || cursor == nullptr) return -1;
  Header h;
  const uint8_t* content = nullptr;
  if (!ReadPrimitive(*cursor, avail, DER_INTEGER, &h, &content) || h.length == 0) return -1;
  const size_t n = h.length;
  // One byte more than the content: a negative value whose bytes after the
  // sign octet are all zero gains a leading 1.
  uint8_t* data = Allocate(n + 1);
  if (data == nullptr) return -1;
  int type = DER_INTEGER;
  size_t length = 0;
  if (withSign && content[0] >= 0x80) {
    type = DER_NEGATIVE_INTEGER;
    size_t skip = (n > 1 && content[0] == 0xFF) ? 1 : 0;
    const uint8_t* rest = content + skip;
    const size_t m = n - skip;
    if (!AnyNonZero(rest, m)) {
      data[0] = 1;  // -(2^(8m)): 1 followed by m zero bytes
      length = m + 1;
    } else {
      Negate(data, rest, m);
      length = m;
    }
  } else {
    const size_t skip = (n > 1 && content[0] == 0x00) ? 1 : 0;
    std::memcpy(data, content + skip, n - skip);
    length = n - skip;
  }
  DerString* s = *holder;
  if (s == nullptr) {
    s = der_string_new(DER_INTEGER);
    if (s == nullptr) {
      Release(data, int(n + 1));
      return -1;
    }
  }
  Replace(s, data, int(length));
  s->type = type;
  *cursor = content + n;
  *holder = s;
  return 1;
}

// Appends bytes to a buffer.
bool Append(DerBuffer* b, const uint8_t* p, size_t n) {
  if (n == 0) return true;
  const int old = b->length;
  if (n > size_t(INT_MAX - old) || der_buffer_grow(b, old + int(n)) != old + int(n)) return false;
  std::memcpy(b->data + old, p, n);
  return true;
}

// Joins the contents of the elements inside ctx's constructed string into
// b, descending into constructed ones up to DER_MAX_NESTING levels, and
// closes ctx.
bool Collate(DerBuffer* b, DerSeqContext* ctx, int depth) {
  for (;;) {
    if (ctx->headerFlags & DER_INDEFINITE) {
      if (der_check_eoc(ctx, long(ctx->end - ctx->cursor)) && ctx->eocSeen) break;
    } else if (ctx->cursor == ctx->contentEnd) {
      break;
    }
    Header h;
    ByteCursor after;
    if (!ReadHeader(Available(ctx->cursor, der_seq_remaining(ctx)), &h, &after)) return false;
    if (h.tag != ctx->tag || h.tagClass != ctx->tagClass) return false;
    if (h.constructed()) {
      if (depth >= DER_MAX_NESTING) return false;
      DerSeqContext inner{};
      inner.cursor = after.current();
      inner.headerFlags = h.flags;
      inner.tag = h.tag;
      inner.tagClass = h.tagClass;
      inner.end = ctx->contentEnd;
      inner.contentEnd = h.indefinite() ? inner.end : inner.cursor + h.length;
      inner.callerCursor = &ctx->cursor;
      if (!Collate(b, &inner, depth + 1)) return false;
    } else {
      if (h.indefinite()) return false;
      if (!Append(b, after.current(), h.length)) return false;
      ctx->cursor = after.current() + h.length;
    }
  }
  return der_finish(ctx) == 1;
}

}  // namespace

// ---- Sizes and headers ----

int der_object_size(int constructed, int length, int tag) {
  if (length < 0 || tag < 0) return 0;
  // A BIT STRING's length octets count its unused-bits octet as well.
  const long content = long(length) + (tag == DER_BIT_STRING ? 1 : 0);
  const long size = 1 + TagOctets(tag) + content + LengthOctets(content) + (constructed == 2 && length == 0 ? 2 : 0);
  return size > INT_MAX ? 0 : int(size);
}

void der_put_length(uint8_t** cursor, int length) {
  if (cursor == nullptr || *cursor == nullptr || length < 0) return;
  *cursor += trustline_base::PutBerLength(size_t(length), *cursor);
}

void der_put_header(uint8_t** cursor, int constructed, int length, int tag, int tagClass) {
  if (cursor == nullptr || *cursor == nullptr || tag < 0) return;
  const uint8_t first = uint8_t((tagClass & 0xC0) | (constructed ? DER_CONSTRUCTED : 0));
  *cursor += trustline_base::PutBerIdentifier(first, uint32_t(tag), *cursor);
  if (constructed == 2 && length == 0) {
    *(*cursor)++ = 0x80;
  } else {
    der_put_length(cursor, length);
  }
}

int der_get_header(const uint8_t** cursor, long* length, int* tag, int* tagClass, long avail) {
  if (cursor == nullptr) return DER_HEADER_ERROR;
  Header h;
  ByteCursor after;
  const bool ok = ReadHeader(Available(*cursor, avail), &h, &after);
  if (tag) *tag = h.tag;
  if (tagClass) *tagClass = h.tagClass;
  if (!ok) return DER_HEADER_ERROR;
  if (length) *length = long(h.length);
  *cursor = after.current();
  return h.flags;
}

int der_get_length(const uint8_t** cursor, int* indefinite, long* length, long avail) {
  if (cursor == nullptr) return 0;
  ByteCursor c = Available(*cursor, avail);
  BerLength len;
  if (c.takeBerLength(&len) != BerRead::kOk || (len.longForm && c.empty())) return 0;
  if (indefinite) *indefinite = len.indefinite ? 1 : 0;
  if (length) *length = long(len.length);
  *cursor = c.current();
  return 1;
}

// ---- Sequences ----

void der_seq_init(DerSeqContext* ctx, const uint8_t** cursor, long avail) {
  if (ctx == nullptr) return;
  *ctx = DerSeqContext{};
  if (cursor == nullptr || *cursor == nullptr) return;
  ctx->cursor = *cursor;
  ctx->end = *cursor + (avail > 0 ? avail : 0);
  ctx->contentEnd = ctx->end;
  ctx->callerCursor = cursor;
}

int der_get_sequence(DerSeqContext* ctx, long* length) {
  if (ctx == nullptr || length == nullptr || ctx->cursor == nullptr) return 0;
  long avail = *length;
  if (avail > ctx->end - ctx->cursor) avail = long(ctx->end - ctx->cursor);
  Header h;
  ByteCursor after;
  if (!ReadHeader(Available(ctx->cursor, avail), &h, &after) || h.tag != DER_SEQUENCE) return 0;
  // Everything inside lies within the caller's length as well.
  ctx->end = ctx->cursor + avail;
  *length -= long(h.size);
  ctx->cursor = after.current();
  ctx->headerFlags = h.flags;
  ctx->tag = h.tag;
  ctx->tagClass = h.tagClass;
  ctx->contentEnd = h.indefinite() ? ctx->end : ctx->cursor + h.length;
  ctx->eocSeen = 0;
  return 1;
}

long der_seq_remaining(const DerSeqContext* ctx) {
  if (ctx == nullptr || ctx->cursor == nullptr || ctx->contentEnd < ctx->cursor) return 0;
  return long(ctx->contentEnd - ctx->cursor);
}

int der_check_eoc(DerSeqContext* ctx, long avail) {
  if (ctx == nullptr || ctx->cursor == nullptr) return 1;
  long left = long(ctx->end - ctx->cursor);
  if (avail < left) left = avail;
  if (left <= 0) return 1;
  ByteCursor c(ctx->cursor, size_t(left));
  if (!c.takeEndOfContents()) return 0;
  ctx->cursor += 2;
  ctx->eocSeen = 1;
  return 1;
}

int der_finish(DerSeqContext* ctx) {
  if (ctx == nullptr || ctx->cursor == nullptr) return 0;
  if (ctx->headerFlags & DER_INDEFINITE) {
    if (!ctx->eocSeen) {
      ByteCursor c = Available(ctx->cursor, long(ctx->end - ctx->cursor));
      if (!c.takeEndOfContents()) return 0;
      ctx->cursor += 2;
      ctx->eocSeen = 1;
    }
  } else if (ctx->cursor != ctx->contentEnd) {
    return 0;
  }
  if (ctx->callerCursor) *ctx->callerCursor = ctx->cursor;
  return 1;
}

// ---- Strings ----

DerString* der_string_new(int type) {
  auto* s = static_cast<DerString*>(std::calloc(1, sizeof(DerString)));
  if (s) s->type = type;
  return s;
}

DerString* der_octet_string_new() { return der_string_new(DER_OCTET_STRING); }

void der_string_free(DerString* s) {
  if (s == nullptr) return;
  Release(s->data, s->length);
  std::free(s);
}

int der_string_set(DerString* s, const void* bytes, int length) {
  if (s == nullptr) return 0;
  if (length < 0) {
    if (bytes == nullptr) return 0;
    const size_t n = std::strlen(static_cast<const char*>(bytes));
    if (n > size_t(INT_MAX)) return 0;
    length = int(n);
  }
  uint8_t* data = Allocate(size_t(length));
  if (data == nullptr) return 0;
  if (bytes) std::memcpy(data, bytes, size_t(length));
  Replace(s, data, length);
  return 1;
}

DerString* der_string_dup(const DerString* s) {
  if (s == nullptr) return nullptr;
  DerString* d = der_string_new(s->type);
  if (d == nullptr) return nullptr;
  if (s->data && !der_string_set(d, s->data, s->length)) {
    der_string_free(d);
    return nullptr;
  }
  d->flags = s->flags;
  return d;
}

int der_string_cmp(const DerString* a, const DerString* b) {
  if (a->length != b->length) return a->length - b->length;
  if (a->length > 0) {
    const int c = std::memcmp(a->data, b->data, size_t(a->length));
    if (c != 0) return c;
  }
  return a->type - b->type;
}

// ---- INTEGER ----

int der_write_integer(const DerString* s, uint8_t** cursor) {
  if (s == nullptr || s->data == nullptr) return 0;
  const IntegerForm f = IntegerFormOf(s);
  if (f.contentLength > size_t(INT_MAX)) return 0;
  const int size = der_object_size(0, int(f.contentLength), DER_INTEGER);
  if (cursor == nullptr || *cursor == nullptr) return size;
  der_put_header(cursor, 0, int(f.contentLength), DER_INTEGER, 0);
  uint8_t* p = *cursor;
  const size_t n = size_t(s->length > 0 ? s->length : 0);
  if (n == 0) {
    *p++ = 0;
  } else {
    if (f.pad) *p++ = f.negative ? 0xFF : 0x00;
    if (f.negative) {
      Negate(p, s->data, n);
    } else {
      std::memcpy(p, s->data, n);
    }
    p += n;
  }
  *cursor = p;
  return size;
}

int der_read_integer(DerString** holder, const uint8_t** cursor, long avail) {
  return ReadInteger(holder, cursor, avail, true);
}

int der_read_uinteger(DerString** holder, const uint8_t** cursor, long avail) {
  if (holder == nullptr || *holder == nullptr) return -1;
  return ReadInteger(holder, cursor, avail, false);
}

int der_integer_set_long(DerString* s, int32_t value) {
  if (s == nullptr) return 0;
  if (s->data == nullptr || s->length < 5) {
    uint8_t* data = Allocate(5);
    if (data == nullptr) return 0;
    Replace(s, data, 5);
  } else {
    // The buffer is kept but the length shrinks, and a release wipes only
    // up to the length: clear the old content (a key, perhaps) now.
    SecureWipe(s->data, size_t(s->length) + 1);
  }
  uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  uint8_t bytes[4];
  int n = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const uint8_t b = uint8_t(magnitude >> shift);
    if (n > 0 || b != 0) bytes[n++] = b;
  }
  std::memcpy(s->data, bytes, size_t(n));
  s->data[n] = 0;
  s->length = n;
  s->type = value < 0 ? DER_NEGATIVE_INTEGER : DER_INTEGER;
  return 1;
}

long der_integer_get_long(const DerString* s) {
  if (s == nullptr || (s->type != DER_INTEGER && s->type != DER_NEGATIVE_INTEGER) || s->data == nullptr) return 0;
  if (s->length > 4) return -1;
  long value = 0;
  for (int i = 0; i < s->length; ++i) value = (value << 8) | s->data[i];
  return s->type == DER_NEGATIVE_INTEGER ? -value : value;
}

int der_integer_from_bigint(DerString* s, const BigInt* a) {
  if (s == nullptr || a == nullptr) return 0;
  const size_t n = BigInt_ByteLength(a);
  // Room for the magnitude and a few bytes more, as for every INTEGER
  // string; four bytes for zero.
  uint8_t* data = Allocate(n == 0 ? 4 : size_t(BigInt_BitLength(a)) / 8 + 5);
  if (data == nullptr) return 0;
  BigInt_ToBytes(data, a);
  Replace(s, data, int(n));
  s->type = (a->sign && n > 0) ? DER_NEGATIVE_INTEGER : DER_INTEGER;
  return 1;
}

int der_integer_to_bigint(const DerString* s, BigInt* a) {
  if (s == nullptr || a == nullptr || (s->type != DER_INTEGER && s->type != DER_NEGATIVE_INTEGER)) return 0;
  BigInt v;
  const size_t n = s->data ? size_t(s->length > 0 ? s->length : 0) : 0;
  if (!BigInt_FromBytes(&v, s->data, n)) return 0;
  if (s->type == DER_NEGATIVE_INTEGER && BigInt_BitLength(&v) > 0) v.sign = 1;
  BigInt_Copy(a, &v);
  return s->type;
}

// ---- BIT STRING ----

int der_write_bit_string(DerString* s, uint8_t** cursor) {
  if (s == nullptr) return 0;
  size_t n = s->data ? size_t(s->length > 0 ? s->length : 0) : 0;
  int unused = 0;
  if (s->flags & DER_FLAG_UNUSED_BITS) {
    unused = s->flags & 7;
  } else {
    while (n > 0 && s->data[n - 1] == 0) --n;
    if (n > 0) {
      for (uint8_t last = s->data[n - 1]; (last & 1) == 0; last >>= 1) ++unused;
    }
  }
  if (n >= size_t(INT_MAX)) return 0;
  const int written = der_object_size(0, int(n), DER_BIT_STRING);
  if (cursor != nullptr && *cursor != nullptr) {
    uint8_t* p = *cursor;
    der_put_header(&p, 0, int(n) + 1, DER_BIT_STRING, 0);
    *p++ = uint8_t(unused);
    if (n > 0) {
      std::memcpy(p, s->data, n);
      p[n - 1] = uint8_t(p[n - 1] & (0xFF << unused));
    }
  }
  // One more than the octets written: the writers of blobs advance by the
  // result less one.
  return written + 1;
}

DerString* der_read_bit_string(DerString** holder, const uint8_t** cursor, long avail) {
  if (holder == nullptr || cursor == nullptr) return nullptr;
  Header h;
  const uint8_t* content = nullptr;
  if (!ReadPrimitive(*cursor, avail, DER_BIT_STRING, &h, &content) || h.length < 1) return nullptr;
  const int unused = content[0];
  if (unused > 7) return nullptr;
  const size_t n = h.length - 1;
  uint8_t* data = Allocate(n);
  if (data == nullptr) return nullptr;
  if (n > 0) {
    std::memcpy(data, content + 1, n);
    data[n - 1] = uint8_t(data[n - 1] & (0xFF << unused));
  }
  DerString* s = *holder ? *holder : der_string_new(DER_BIT_STRING);
  if (s == nullptr) {
    Release(data, int(n));
    return nullptr;
  }
  Replace(s, data, int(n));
  s->type = DER_BIT_STRING;
  s->flags = (s->flags & ~0xF) | DER_FLAG_UNUSED_BITS | unused;
  *cursor = content + h.length;
  *holder = s;
  return s;
}

int der_bit_string_set_bit(DerString* s, int n, int value) {
  if (s == nullptr || n < 0) return 0;
  s->flags &= ~0xF;  // the writer works the unused bits out again
  const int w = n / 8;
  if (s->data == nullptr || w >= s->length) {
    if (!value) return 1;
    uint8_t* data = Allocate(size_t(w) + 1);
    if (data == nullptr) return 0;
    if (s->data && s->length > 0) std::memcpy(data, s->data, size_t(s->length));
    Replace(s, data, w + 1);
  }
  const uint8_t mask = uint8_t(1u << (7 - n % 8));
  s->data[w] = uint8_t(value ? (s->data[w] | mask) : (s->data[w] & ~mask));
  while (s->length > 0 && s->data[s->length - 1] == 0) --s->length;
  return 1;
}

int der_bit_string_get_bit(const DerString* s, int n) {
  if (s == nullptr || s->data == nullptr || n < 0 || n / 8 >= s->length) return 0;
  return (s->data[n / 8] >> (7 - n % 8)) & 1;
}

// ---- Any string ----

int der_write_string(DerString* s, uint8_t** cursor, int tag, int tagClass) {
  if (s == nullptr) return 0;
  if (tag == DER_BIT_STRING) return der_write_bit_string(s, cursor);
  const int n = s->data ? (s->length > 0 ? s->length : 0) : 0;
  const int size = der_object_size(0, n, tag);
  if (cursor != nullptr && *cursor != nullptr && size > 0) {
    uint8_t* p = *cursor;
    der_put_header(&p, (tag == DER_SEQUENCE || tag == DER_SET) ? 1 : 0, n, tag, tagClass);
    if (n > 0) std::memcpy(p, s->data, size_t(n));
  }
  return size;
}

DerString* der_read_string(DerString** holder, const uint8_t** cursor, long avail, int tag, int tagClass) {
  (void)tagClass;  // the tag alone decides, whatever the class
  if (holder == nullptr || cursor == nullptr) return nullptr;
  Header h;
  ByteCursor after;
  if (!ReadHeader(Available(*cursor, avail), &h, &after) || h.tag != tag) return nullptr;
  DerString* s = *holder ? *holder : der_string_new(tag);
  if (s == nullptr) return nullptr;
  const uint8_t* next = nullptr;
  bool ok = false;
  if (!h.constructed()) {
    if (!h.indefinite()) {
      uint8_t* data = Allocate(h.length);
      if (data != nullptr) {
        std::memcpy(data, after.current(), h.length);
        Replace(s, data, int(h.length));
        next = after.current() + h.length;
        ok = true;
      }
    }
  } else {
    DerSeqContext ctx{};
    ctx.cursor = after.current();
    ctx.headerFlags = h.flags;
    ctx.tag = h.tag;
    ctx.tagClass = h.tagClass;
    ctx.end = *cursor + avail;
    ctx.contentEnd = h.indefinite() ? ctx.end : ctx.cursor + h.length;
    ctx.callerCursor = &next;
    ok = der_collate_primitives(s, &ctx) == 1;
  }
  if (!ok) {
    if (*holder == nullptr) der_string_free(s);
    return nullptr;
  }
  s->type = tag;
  *cursor = next;
  *holder = s;
  return s;
}

int der_collate_primitives(DerString* s, DerSeqContext* ctx) {
  if (s == nullptr || ctx == nullptr || ctx->cursor == nullptr) return 0;
  DerBuffer b{};
  if (!Collate(&b, ctx, 1)) {
    der_buffer_free(&b);
    return 0;
  }
  // Nothing joined still leaves the string with (empty) data.
  if (b.data == nullptr && (b.data = Allocate(0)) == nullptr) return 0;
  Replace(s, b.data, b.length);
  return 1;
}

// ---- Buffer ----

int der_buffer_grow(DerBuffer* b, int n) {
  if (b == nullptr || n < 0) return 0;
  if (n > b->length) {
    if (n > b->capacity) {
      long capacity = (long(n) + 3) / 3 * 4;
      if (capacity > INT_MAX) capacity = INT_MAX;
      // One zero after the data, so that it can pass for a string's.
      uint8_t* data = Allocate(size_t(capacity));
      if (data == nullptr) return 0;
      if (b->data && b->length > 0) std::memcpy(data, b->data, size_t(b->length));
      Release(b->data, b->capacity);
      b->data = data;
      b->capacity = int(capacity);
    } else {
      std::memset(b->data + b->length, 0, size_t(n - b->length));
    }
  }
  b->length = n;
  return n;
}

void der_buffer_free(DerBuffer* b) {
  if (b == nullptr) return;
  Release(b->data, b->capacity);
  *b = DerBuffer{};
}

namespace {

// An INTEGER content in its one form: not empty, and no first octet that
// only repeats the sign of the next.
bool MinimalInteger(const uint8_t* p, size_t n) {
  if (n == 0) return false;
  if (n == 1) return true;
  return !(p[0] == 0x00 && p[1] < 0x80) && !(p[0] == 0xFF && p[1] >= 0x80);
}

bool UniversalForm(ByteCursor c, int depth) {
  while (!c.empty()) {
    const uint8_t identifier = *c.current();
    Header h;
    ByteCursor after;
    if (!ReadHeader(c, &h, &after) || h.indefinite() || h.size < 2) return false;
    // Bits 8-7 give the class (universal: 00), bit 6 the constructed form;
    // tag numbers from 31 up take more identifier octets.
    const bool constructed = h.tag == DER_SEQUENCE || h.tag == DER_SET;
    if ((identifier & 0xC0) != 0 || (identifier & 0x1F) == 0x1F || h.constructed() != constructed) return false;
    // The length in as few octets as it takes: short below 128.
    if (h.size != 1 + size_t(LengthOctets(long(h.length)))) return false;
    if (h.tag == DER_INTEGER && !MinimalInteger(after.current(), h.length)) return false;
    ByteCursor content(after.current(), h.length);
    if (constructed && (depth == DER_MAX_NESTING || !UniversalForm(content, depth + 1))) return false;
    c = ByteCursor(after.current() + h.length, after.remaining() - h.length);
  }
  return true;
}

}  // namespace

int der_check_universal_form(const uint8_t* p, long length) {
  if (p == nullptr || length <= 0) return 0;
  return UniversalForm(ByteCursor(p, size_t(length)), 0) ? 1 : 0;
}
