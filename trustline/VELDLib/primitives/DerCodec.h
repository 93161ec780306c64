// The small DER codec in which the crypto engine writes and reads its key
// blobs (RSA, KCDSA and elliptic-curve keys, signature values) and the share
// lists of secret sharing. It stands apart from the record layer's ASN.1
// object model: sizes, headers, INTEGER / BIT STRING / OCTET STRING strings,
// INTEGER <-> BigInt, a sequence-reading context and a growable buffer.
//
// Writing: sizes come first (der_object_size), so that a caller allocates a
// blob once and writes it in one pass. Cursor conventions differ by writer,
// and the blob writers rely on them: der_put_header, der_put_length and
// der_write_integer advance the caller's cursor; der_write_string and
// der_write_bit_string leave it where it was and return a size the caller
// adds itself (for a BIT STRING one more than the octets written).
//
// Reading: every reader takes the number of bytes actually available and
// never looks past them. An element whose stated length runs past what is
// available is malformed, as are length fields of more than four octets or
// above INT_MAX, a long-form length that ends the input, an INTEGER without
// content, a BIT STRING whose unused-bit count exceeds 7, and constructed
// strings nested more than DER_MAX_NESTING deep. Readers return -1 or null on
// failure and free only the strings they created themselves.
//
// Strings own their data, which is wiped before it is released: blobs carry
// private keys.
//
// The key-blob DER codec reads every element within the bytes actually
// available and refuses lengths past them, length fields over four octets
// or above INT_MAX, BIT STRINGs with more than 7 unused bits and
// constructed strings nested more than 8 deep; callers pass the real blob
// length, not a minimum. The codec does not check DER minimality (BER
// lengths and non-minimal INTEGERs are read as their value), and its
// readers go by tag number alone; `der_check_universal_form` tells whether
// a value is in its one DER form (universal class, one-octet identifiers,
// definite lengths, the constructed bit on SEQUENCE and SET only), and the
// ECDSA and KCDSA signature decoders and the EC public-key decoder refuse
// (-1) anything else, such as an INTEGER tagged 22, 42 or 82, a SEQUENCE
// tagged 10 or 70 or a BIT STRING tagged 23.
#pragma once

#include <cstddef>
#include <cstdint>

#include "BigInt.h"

enum : int {
  DER_INTEGER = 2,
  DER_NEGATIVE_INTEGER = 258,  // INTEGER whose data holds the magnitude of a negative value
  DER_BIT_STRING = 3,
  DER_OCTET_STRING = 4,
  DER_SEQUENCE = 16,
  DER_SET = 17,
};

enum : int {
  DER_FLAG_UNUSED_BITS = 8,  // set: the low three flag bits give a BIT STRING's unused bits
  DER_CONSTRUCTED = 0x20,    // header flags: constructed
  DER_INDEFINITE = 1,        // header flags: indefinite length
  DER_HEADER_ERROR = 0x80,   // der_get_header failed
  DER_MAX_NESTING = 8,       // constructed strings inside constructed strings
};

struct DerString {
  int length;     // content bytes
  int type;       // DER_INTEGER, DER_NEGATIVE_INTEGER, DER_BIT_STRING, DER_OCTET_STRING or a read tag
  uint8_t* data;  // owned, length + 1 bytes (a zero follows the content), or null
  int flags;
};

// The state of one SEQUENCE being read. Set it up with der_seq_init over the
// caller's cursor and the bytes available; read the header with
// der_get_sequence, the elements from `cursor` within der_seq_remaining, and
// close with der_finish, which moves the caller's cursor past the sequence.
struct DerSeqContext {
  const uint8_t* cursor;           // next byte to read
  int eocSeen;                     // the end-of-contents pair has been consumed
  int headerFlags;                 // DER_CONSTRUCTED, DER_INDEFINITE of the sequence
  int tag;
  int tagClass;
  const uint8_t* contentEnd;       // end of a definite content; `end` when indefinite
  const uint8_t* end;              // end of the available input
  const uint8_t** callerCursor;    // set past the sequence by der_finish
};

struct DerBuffer {
  int length;
  uint8_t* data;  // owned
  int capacity;
};

// ---- Sizes and headers ----

// Encoded size of an element: identifier (with the octets of a tag number
// of 31 or more) + length octets + n; + 2 for the end-of-contents pair when
// constructed is 2 and n is 0; + 1 for tag 3, whose n excludes the
// unused-bits octet. 0 for a negative n or a size beyond INT_MAX.
int der_object_size(int constructed, int length, int tag);
// Writes identifier and length octets and advances the cursor. The
// constructed bit is set for constructed 1 and 2; constructed 2 with length
// 0 writes the indefinite form.
void der_put_header(uint8_t** cursor, int constructed, int length, int tag, int tagClass);
// Writes the minimal length octets and advances the cursor (nothing for a
// negative length).
void der_put_length(uint8_t** cursor, int length);
// Reads identifier and length within `avail` bytes. Returns DER_HEADER_ERROR,
// or DER_CONSTRUCTED when constructed plus DER_INDEFINITE for the indefinite
// form; the cursor moves past the header only on success. Tag and class are
// stored even when the length fails. A definite length must fit in the
// bytes that follow the header.
int der_get_header(const uint8_t** cursor, long* length, int* tag, int* tagClass, long avail);
// Reads length octets within `avail` bytes: 1 ok (cursor advanced), 0 error.
// A long form must leave at least one byte after it.
int der_get_length(const uint8_t** cursor, int* indefinite, long* length, long avail);

// ---- Sequences ----

void der_seq_init(DerSeqContext* ctx, const uint8_t** cursor, long avail);
// Reads a SEQUENCE header (tag 16) within *length bytes and subtracts the
// header's size from *length. 1 ok, 0 error.
int der_get_sequence(DerSeqContext* ctx, long* length);
// Bytes left for the elements: to the end of a definite content, else to the
// end of the input.
long der_seq_remaining(const DerSeqContext* ctx);
// 1 when nothing is left within `avail` (and the sequence) or an
// end-of-contents pair follows (then consumed); else 0.
int der_check_eoc(DerSeqContext* ctx, long avail);
// 1 when the sequence ended exactly (a definite content used up, an
// indefinite one closed by its end-of-contents pair); the caller's cursor
// then moves past it. Else 0.
int der_finish(DerSeqContext* ctx);

// ---- Strings ----

DerString* der_string_new(int type);
DerString* der_octet_string_new();
void der_string_free(DerString* s);
// Replaces the content with `length` bytes (negative: the length of the
// zero-terminated bytes); null bytes give that many zero bytes. 1 ok, 0 out
// of memory or bad arguments (the old content kept).
int der_string_set(DerString* s, const void* bytes, int length);
DerString* der_string_dup(const DerString* s);
// The length difference, else the byte comparison, else the type difference.
int der_string_cmp(const DerString* a, const DerString* b);

// ---- INTEGER ----

// Element size of the INTEGER: two's complement content, minimal but for
// the sign octet, from the magnitude in `data` (negated for any type but
// DER_INTEGER); an empty magnitude is 02 01 00. With a cursor, writes the
// element and advances the cursor. 0 for a missing string or data.
int der_write_integer(const DerString* s, uint8_t** cursor);
// Reads an INTEGER (tag 2) into *holder's string, or a new one when *holder
// is null: type 2 with the magnitude, or type 258 for a negative value. 1 ok
// (holder set, cursor advanced), -1 error.
int der_read_integer(DerString** holder, const uint8_t** cursor, long avail);
// The same without sign handling (the content as an unsigned number);
// *holder must hold a string.
int der_read_uinteger(DerString** holder, const uint8_t** cursor, long avail);
// 1 ok, 0 out of memory.
int der_integer_set_long(DerString* s, int32_t value);
// The value; 0 for a wrong type or no data; -1 for more than four bytes.
long der_integer_get_long(const DerString* s);
// s := the INTEGER of a (type 258 when negative, the minimal magnitude).
// 1 ok, 0 when memory runs out (s unchanged).
int der_integer_from_bigint(DerString* s, const BigInt* a);
// a := the value of s; returns s's type, or 0 when s has the wrong type or
// its magnitude does not fit a BigInt (a unchanged).
int der_integer_to_bigint(const DerString* s, BigInt* a);

// ---- BIT STRING ----

// Writes the BIT STRING at the cursor without moving it. The unused-bit
// count is the flags' when DER_FLAG_UNUSED_BITS is set, else trailing zero
// bytes are dropped and the count is the trailing zero bits of the last
// byte; those bits are written cleared. Returns der_object_size(0, data
// length + 1, 3), one more than the octets written; 0 for a missing string;
// with a null cursor nothing is written.
int der_write_bit_string(DerString* s, uint8_t** cursor);
// Reads a BIT STRING (tag 3): the data after the unused-bits octet, whose
// unused low bits are cleared; flags record the count. The string, or null.
DerString* der_read_bit_string(DerString** holder, const uint8_t** cursor, long avail);
// Bit n, 0 the most significant bit of the first byte. Setting clears the
// recorded unused-bit count, grows the data for a 1 and drops trailing zero
// bytes. set: 1 ok, 0 failure; get: 0 or 1 (0 beyond the data).
int der_bit_string_set_bit(DerString* s, int n, int value);
int der_bit_string_get_bit(const DerString* s, int n);

// ---- Any string ----

// Element size of s under `tag`; with a cursor writes it there without
// moving the cursor (tag 3 goes to der_write_bit_string; tags 16 and 17 get
// the constructed bit). 0 for a missing string.
int der_write_string(DerString* s, uint8_t** cursor, int tag, int tagClass);
// Reads an element that must carry `tag`: a primitive one's content, or the
// joined contents of a constructed one. Type := tag; cursor past the
// element. The string, or null.
DerString* der_read_string(DerString** holder, const uint8_t** cursor, long avail, int tag, int tagClass);
// 1 when the `length` bytes at p are elements in the one form DER gives a
// value of the universal types: universal class, a one-octet identifier,
// definite lengths in their fewest octets, INTEGER contents without a
// needless leading octet, the constructed bit set on SEQUENCE and SET and clear
// on every other type, and the content of each SEQUENCE and SET itself such
// elements (nested to DER_MAX_NESTING), the whole filling `length` exactly.
// Else 0. The readers above go by tag number alone; callers that take a
// value in one form only (signature values) check it with this first.
int der_check_universal_form(const uint8_t* p, long length);
// Joins the contents of the elements inside the constructed string that
// ctx has opened (of ctx's tag, nested to DER_MAX_NESTING) into s, then
// closes it with der_finish. 1 ok, 0 error.
int der_collate_primitives(DerString* s, DerSeqContext* ctx);

// ---- Buffer ----

// Sets the length to n, zeroing bytes added; grows the capacity to
// (n + 3) / 3 x 4 when needed. Returns n, or 0 when memory runs out.
int der_buffer_grow(DerBuffer* b, int n);
// Releases the data (wiped) and empties the buffer.
void der_buffer_free(DerBuffer* b);
