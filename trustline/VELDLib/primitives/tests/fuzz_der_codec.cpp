// Key blobs from untrusted bytes through every reader of the key-blob
// codec. The first byte picks the reader; the rest is the input, read within
// its exact length (AddressSanitizer catches any read past it). Readers must
// leave the cursor alone on failure and move it inside the input on
// success; what they read must write back and read again to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DerCodec.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

struct Input {
  const uint8_t* begin;
  const uint8_t* end;
  bool inside(const uint8_t* p) const { return p >= begin && p <= end; }
};

// The value of an INTEGER string: sign and magnitude without leading zeros.
std::vector<uint8_t> Value(const DerString* s, bool* negative) {
  const uint8_t* p = s->data;
  int n = s->length;
  while (n > 0 && *p == 0) {
    ++p;
    --n;
  }
  *negative = n > 0 && s->type == DER_NEGATIVE_INTEGER;
  return std::vector<uint8_t>(p, p + n);
}

void RoundTripInteger(const DerString* s) {
  const int size = der_write_integer(s, nullptr);
  Check(size > 0);
  std::vector<uint8_t> out(static_cast<size_t>(size));
  uint8_t* w = out.data();
  Check(der_write_integer(s, &w) == size && w == out.data() + size);
  DerString* again = nullptr;
  const uint8_t* r = out.data();
  Check(der_read_integer(&again, &r, long(out.size())) == 1 && r == out.data() + out.size());
  bool n1 = false, n2 = false;
  Check(Value(s, &n1) == Value(again, &n2) && n1 == n2);
  BigInt b;
  if (s->length <= int(4 * BIGINT_WORDS)) Check(der_integer_to_bigint(s, &b) == s->type);
  der_string_free(again);
}

void RoundTripBitString(DerString* s) {
  const int size = der_write_bit_string(s, nullptr) - 1;
  Check(size >= 3);
  std::vector<uint8_t> out(static_cast<size_t>(size));
  uint8_t* w = out.data();
  der_write_bit_string(s, &w);
  DerString* again = nullptr;
  const uint8_t* r = out.data();
  Check(der_read_bit_string(&again, &r, long(out.size())) != nullptr && r == out.data() + out.size());
  Check(again->length == s->length && (s->length == 0 || std::memcmp(again->data, s->data, size_t(s->length)) == 0));
  der_string_free(again);
}

// Reads the elements of one sequence, descending into sequences inside it.
void WalkSequence(const Input& in, const uint8_t** cursor, long avail, int depth) {
  DerSeqContext seq;
  const uint8_t* start = *cursor;
  der_seq_init(&seq, cursor, avail);
  long length = avail;
  if (!der_get_sequence(&seq, &length)) {
    Check(*cursor == start);
    return;
  }
  for (int i = 0; i < 64 && der_seq_remaining(&seq) > 0; ++i) {
    if (der_check_eoc(&seq, der_seq_remaining(&seq)) && seq.eocSeen) break;
    const uint8_t* before = seq.cursor;
    const long left = der_seq_remaining(&seq);
    const uint8_t* peek = seq.cursor;
    long contentLength = 0;
    int tag = 0, tagClass = 0;
    if (der_get_header(&peek, &contentLength, &tag, &tagClass, left) == DER_HEADER_ERROR) break;
    Check(in.inside(peek));
    if (tag == DER_SEQUENCE && depth < 4) {
      WalkSequence(in, &seq.cursor, left, depth + 1);
    } else if (tag == DER_INTEGER) {
      DerString* s = nullptr;
      if (der_read_integer(&s, &seq.cursor, left) == 1) RoundTripInteger(s);
      der_string_free(s);
    } else if (tag == DER_BIT_STRING) {
      DerString* s = nullptr;
      if (der_read_bit_string(&s, &seq.cursor, left)) RoundTripBitString(s);
      der_string_free(s);
    } else {
      DerString* s = nullptr;
      der_read_string(&s, &seq.cursor, left, tag, tagClass);
      der_string_free(s);
    }
    Check(in.inside(seq.cursor));
    if (seq.cursor == before) break;  // this element did not read
  }
  if (der_finish(&seq)) {
    Check(in.inside(*cursor) && *cursor > start);
  } else {
    Check(*cursor == start);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] % 5;
  // A copy of exactly the input's size, so that any over-read shows.
  std::vector<uint8_t> bytes(data + 1, data + size);
  const uint8_t* base = bytes.empty() ? nullptr : bytes.data();
  const Input in{base, base + bytes.size()};
  const long avail = long(bytes.size());
  const uint8_t* cursor = base;

  switch (mode) {
    case 0: {
      long length = 0;
      int tag = 0, tagClass = 0, indefinite = 0;
      const int flags = der_get_header(&cursor, &length, &tag, &tagClass, avail);
      if (flags == DER_HEADER_ERROR) {
        Check(cursor == base);
      } else {
        Check(in.inside(cursor) && cursor > base);
        if (!(flags & DER_INDEFINITE)) Check(length >= 0 && length <= in.end - cursor);
      }
      cursor = base;
      if (der_get_length(&cursor, &indefinite, &length, avail)) Check(in.inside(cursor));
      break;
    }
    case 1: {
      DerString* s = nullptr;
      if (der_read_integer(&s, &cursor, avail) == 1) {
        Check(in.inside(cursor));
        RoundTripInteger(s);
      } else {
        Check(cursor == base && s == nullptr);
      }
      der_string_free(s);
      break;
    }
    case 2: {
      DerString* s = nullptr;
      if (der_read_bit_string(&s, &cursor, avail)) {
        Check(in.inside(cursor));
        RoundTripBitString(s);
      } else {
        Check(cursor == base && s == nullptr);
      }
      der_string_free(s);
      break;
    }
    case 3: {
      // The tag the caller expects comes from the first input byte.
      const int tag = bytes.empty() ? DER_OCTET_STRING : (bytes[0] & 0x1F);
      DerString* s = nullptr;
      if (der_read_string(&s, &cursor, avail, tag, 0)) {
        Check(in.inside(cursor) && s->type == tag && s->length >= 0 && s->length <= avail);
        Check(s->data != nullptr && s->data[s->length] == 0);
      } else {
        Check(cursor == base && s == nullptr);
      }
      der_string_free(s);
      break;
    }
    default:
      WalkSequence(in, &cursor, avail, 0);
      break;
  }
  return 0;
}
