#include "BigInt.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kWords = BIGINT_WORDS;

// Significant words of a: its length without zero words on top. A length
// beyond the capacity cannot come from these functions; it is clamped so that
// a damaged record is never read past its end.
uint32_t Used(const BigInt* a) {
  uint32_t n = a->length < kWords ? a->length : kWords;
  while (n > 0 && a->magnitude[n - 1] == 0) --n;
  return n;
}

void SetZero(BigInt* out) {
  out->sign = 0;
  out->length = 0;
}

// The result words sit in out already; sets the length and the sign (zero
// is always +0 here).
void Finish(BigInt* out, uint32_t n, uint32_t sign) {
  while (n > 0 && out->magnitude[n - 1] == 0) --n;
  out->length = n;
  out->sign = n == 0 ? 0 : sign;
}

int Overflow(BigInt* out) {
  SetZero(out);
  return 0;
}

int CompareWords(const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb) {
  if (la != lb) return int(la) - int(lb);
  for (uint32_t i = la; i-- > 0;) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

// Puts the operand with more words first.
void LongerFirst(const BigInt** a, uint32_t* la, const BigInt** b, uint32_t* lb) {
  if (*la < *lb) {
    std::swap(*a, *b);
    std::swap(*la, *lb);
  }
}

int BitsOfWord(uint32_t w) { return w == 0 ? 0 : 32 - __builtin_clz(w); }

// r := a + b over la >= lb words; returns the carry out of the top word.
uint32_t AddWords(uint32_t* r, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb) {
  uint64_t carry = 0;
  uint32_t i = 0;
  for (; i < lb; ++i) {
    uint64_t s = uint64_t(a[i]) + b[i] + carry;
    r[i] = uint32_t(s);
    carry = s >> 32;
  }
  for (; i < la; ++i) {
    uint64_t s = uint64_t(a[i]) + carry;
    r[i] = uint32_t(s);
    carry = s >> 32;
  }
  return uint32_t(carry);
}

// r := a - b over la >= lb words, with a >= b.
void SubWords(uint32_t* r, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb) {
  uint32_t borrow = 0;
  uint32_t i = 0;
  for (; i < lb; ++i) {
    uint64_t d = uint64_t(a[i]) - b[i] - borrow;
    r[i] = uint32_t(d);
    borrow = uint32_t(d >> 63);
  }
  for (; i < la; ++i) {
    uint32_t x = a[i];
    r[i] = x - borrow;
    borrow = borrow & (x == 0);
  }
}

// a and b as signed values with the signs given; handles every aliasing of
// out with a and b because each word is read before it is written.
int AddSigned(BigInt* out, const BigInt* a, uint32_t signA, const BigInt* b, uint32_t signB) {
  if (signA == signB) {
    if (!BigInt_AddMagnitude(out, a, b)) return 0;
    if (out->length > 0) out->sign = signA;
    return 1;
  }
  int order = BigInt_CompareMagnitude(a, b);
  if (order == 0) {
    SetZero(out);
  } else if (order > 0) {
    BigInt_SubMagnitude(out, a, b);
    out->sign = out->length > 0 ? signA : 0;
  } else {
    BigInt_SubMagnitude(out, b, a);
    out->sign = out->length > 0 ? signB : 0;
  }
  return 1;
}

// Knuth's algorithm D (The Art of Computer Programming, vol. 2, 4.3.1) on
// word arrays: q[0..m-n] := u / v, rem[0..n) := u mod v, for m >= n >= 2
// and v[n-1] != 0. Each quotient word is estimated from the top two words of
// the window and of the normalised divisor, corrected with the third, and
// corrected once more after the multiply-subtract when it is still one too
// large.
void DivideWords(const uint32_t* u, uint32_t m, const uint32_t* v, uint32_t n, uint32_t* q, uint32_t* rem) {
  uint32_t vn[kWords];
  uint32_t un[kWords + 1];
  const int s = __builtin_clz(v[n - 1]);
  if (s == 0) {
    std::memcpy(vn, v, n * sizeof(uint32_t));
    std::memcpy(un, u, m * sizeof(uint32_t));
    un[m] = 0;
  } else {
    for (uint32_t i = n - 1; i > 0; --i) vn[i] = (v[i] << s) | (v[i - 1] >> (32 - s));
    vn[0] = v[0] << s;
    un[m] = u[m - 1] >> (32 - s);
    for (uint32_t i = m - 1; i > 0; --i) un[i] = (u[i] << s) | (u[i - 1] >> (32 - s));
    un[0] = u[0] << s;
  }

  const uint64_t top = vn[n - 1], next = vn[n - 2];
  for (uint32_t j = m - n + 1; j-- > 0;) {
    const uint64_t window = (uint64_t(un[j + n]) << 32) | un[j + n - 1];
    uint64_t qhat = window / top;
    uint64_t rhat = window % top;
    // un[j+n] <= top keeps qhat below 2^32 + 2, so neither product overflows.
    while (qhat > 0xFFFFFFFFu || qhat * next > ((rhat << 32) | un[j + n - 2])) {
      --qhat;
      rhat += top;
      if (rhat > 0xFFFFFFFFu) break;
    }

    uint64_t borrow = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const uint64_t p = qhat * vn[i] + borrow;
      const uint32_t low = uint32_t(p);
      const uint32_t x = un[i + j];
      un[i + j] = x - low;
      borrow = (p >> 32) + (x < low);
    }
    const uint32_t x = un[j + n];
    un[j + n] = uint32_t(x - borrow);
    if (uint64_t(x) < borrow) {
      // The estimate was one too large: add the divisor back.
      --qhat;
      uint64_t carry = 0;
      for (uint32_t i = 0; i < n; ++i) {
        const uint64_t sum = uint64_t(un[i + j]) + vn[i] + carry;
        un[i + j] = uint32_t(sum);
        carry = sum >> 32;
      }
      un[j + n] += uint32_t(carry);
    }
    q[j] = uint32_t(qhat);
  }

  if (s == 0) {
    std::memcpy(rem, un, n * sizeof(uint32_t));
  } else {
    for (uint32_t i = 0; i + 1 < n; ++i) rem[i] = (un[i] >> s) | (un[i + 1] << (32 - s));
    rem[n - 1] = un[n - 1] >> s;
  }
}

}  // namespace

// ---- Conversions and copies ----

int BigInt_FromBytes(BigInt* out, const uint8_t* bytes, size_t n) {
  while (n > 0 && *bytes == 0) {
    ++bytes;
    --n;
  }
  if (n > size_t(kWords) * 4) return 0;
  const uint32_t words = uint32_t((n + 3) / 4);
  for (uint32_t i = 0; i < words; ++i) {
    uint32_t w = 0;
    // Word i holds the bytes n-4i-4 .. n-4i-1, the first word possibly short.
    const size_t end = n - 4 * size_t(i);
    const size_t begin = end >= 4 ? end - 4 : 0;
    for (size_t k = begin; k < end; ++k) w = (w << 8) | bytes[k];
    out->magnitude[i] = w;
  }
  out->length = words;
  out->sign = 0;
  return 1;
}

size_t BigInt_ByteLength(const BigInt* a) { return (size_t(BigInt_BitLength(a)) + 7) / 8; }

size_t BigInt_ToBytes(uint8_t* out, const BigInt* a) {
  const size_t n = BigInt_ByteLength(a);
  for (size_t k = 0; k < n; ++k) {
    const size_t fromLow = n - 1 - k;  // byte index counted from the least significant
    out[k] = uint8_t(a->magnitude[fromLow / 4] >> (8 * (fromLow % 4)));
  }
  return n;
}

size_t BigInt_ToBytesFixed(uint8_t* out, const BigInt* a, size_t size) {
  const size_t n = BigInt_ByteLength(a);
  if (n > size) return size;
  std::memset(out, 0, size - n);
  BigInt_ToBytes(out + (size - n), a);
  return 0;
}

void BigInt_SetWord(BigInt* out, uint32_t w) {
  out->sign = 0;
  out->magnitude[0] = w;
  out->length = 1;
}

void BigInt_Copy(BigInt* dst, const BigInt* src) {
  if (dst == src) return;
  const uint32_t n = Used(src);
  std::memcpy(dst->magnitude, src->magnitude, n * sizeof(uint32_t));
  dst->length = n;
  dst->sign = src->sign;
}

void BigInt_CopyPair(BigIntPair* dst, const BigIntPair* src) {
  BigInt_Copy(&dst->x, &src->x);
  BigInt_Copy(&dst->y, &src->y);
}

// ---- Queries ----

int BigInt_BitLength(const BigInt* a) {
  const uint32_t n = Used(a);
  return n == 0 ? 0 : int(32 * (n - 1)) + BitsOfWord(a->magnitude[n - 1]);
}

int BigInt_TestBit(const BigInt* a, int i) {
  if (i < 0 || i >= int(32 * kWords)) return 0;
  // The word is read and masked whether it lies below the length or not:
  // the scalar walks read every bit up to a fixed count, and returning early
  // past a secret's top word would show how many words it has.
  const uint32_t word = uint32_t(i) / 32;
  const uint32_t length = a->length < kWords ? a->length : kWords;
  const uint32_t inside = 0u - ((word - length) >> 31);  // all ones when word < length
  return int(((a->magnitude[word] & inside) >> (i % 32)) & 1);
}

int BigInt_EqualMagnitude(const BigInt* a, const BigInt* b) { return BigInt_CompareMagnitude(a, b) == 0 ? 1 : 0; }

int BigInt_Equal(const BigInt* a, const BigInt* b) {
  return BigInt_EqualMagnitude(a, b) && a->sign == b->sign ? 1 : 0;
}

int BigInt_CompareMagnitude(const BigInt* a, const BigInt* b) {
  return CompareWords(a->magnitude, Used(a), b->magnitude, Used(b));
}

int BigInt_Compare(const BigInt* a, const BigInt* b) {
  if (a->sign != b->sign) return a->sign == 0 ? 1 : -1;
  int order = BigInt_CompareMagnitude(a, b);
  order = order > 0 ? 1 : (order < 0 ? -1 : 0);
  return a->sign ? -order : order;
}

int BigInt_GreaterOrEqual(const BigInt* u, const BigInt* v) { return BigInt_CompareMagnitude(u, v) >= 0 ? 1 : 0; }

int BigInt_Greater(const BigInt* u, const BigInt* v) { return BigInt_CompareMagnitude(u, v) > 0 ? 1 : 0; }

// ---- Arithmetic ----

int BigInt_Add(BigInt* out, const BigInt* a, const BigInt* b) { return AddSigned(out, a, a->sign, b, b->sign); }

int BigInt_Sub(BigInt* out, const BigInt* a, const BigInt* b) { return AddSigned(out, a, a->sign, b, b->sign ^ 1); }

int BigInt_AddMagnitude(BigInt* out, const BigInt* a, const BigInt* b) {
  uint32_t la = Used(a), lb = Used(b);
  LongerFirst(&a, &la, &b, &lb);
  const uint32_t carry = AddWords(out->magnitude, a->magnitude, la, b->magnitude, lb);
  if (carry) {
    if (la == kWords) return Overflow(out);
    out->magnitude[la++] = carry;
  }
  Finish(out, la, 0);
  return 1;
}

void BigInt_SubMagnitude(BigInt* out, const BigInt* a, const BigInt* b) {
  const uint32_t la = Used(a), lb = Used(b);
  if (lb > la) {  // outside the contract; never reads past b's words
    SetZero(out);
    return;
  }
  SubWords(out->magnitude, a->magnitude, la, b->magnitude, lb);
  Finish(out, la, 0);
}

int BigInt_AddWord(BigInt* out, const BigInt* a, uint32_t w) {
  const uint32_t la = Used(a);
  const uint32_t sign = a->sign;
  const uint32_t carry = AddWords(out->magnitude, a->magnitude, la, &w, la == 0 ? 0 : 1);
  uint32_t n = la;
  if (la == 0) {
    out->magnitude[0] = w;
    n = 1;
  } else if (carry) {
    if (la == kWords) return Overflow(out);
    out->magnitude[n++] = carry;
  }
  Finish(out, n, sign);
  return 1;
}

void BigInt_SubWord(BigInt* out, const BigInt* a, uint32_t w) {
  const uint32_t la = Used(a);
  if (la == 0) {  // only w = 0 is within the contract
    SetZero(out);
    return;
  }
  const uint32_t sign = a->sign;
  SubWords(out->magnitude, a->magnitude, la, &w, 1);
  Finish(out, la, sign);
}

void BigInt_Xor(BigInt* out, const BigInt* a, const BigInt* b) {
  uint32_t la = Used(a), lb = Used(b);
  LongerFirst(&a, &la, &b, &lb);
  for (uint32_t i = 0; i < lb; ++i) out->magnitude[i] = a->magnitude[i] ^ b->magnitude[i];
  if (out != a) {
    for (uint32_t i = lb; i < la; ++i) out->magnitude[i] = a->magnitude[i];
  }
  Finish(out, la, 0);
  if (out->length == 0) BigInt_SetWord(out, 0);
}

int BigInt_ShiftLeft1(BigInt* out, const BigInt* a) { return BigInt_ShiftLeft(out, a, 1); }

void BigInt_ShiftRight1(BigInt* out, const BigInt* a) { BigInt_ShiftRight(out, a, 1); }

int BigInt_ShiftLeft(BigInt* out, const BigInt* a, unsigned bits) {
  const uint32_t la = Used(a);
  const uint32_t sign = a->sign;
  if (la == 0) {
    SetZero(out);
    return 1;
  }
  const unsigned wordShift = bits / 32, bitShift = bits % 32;
  if (wordShift > kWords || la + wordShift > kWords) return Overflow(out);
  const uint32_t* src = a->magnitude;
  uint32_t* dst = out->magnitude;
  uint32_t n = la + wordShift;
  // Top down, so that the shift works in place.
  if (bitShift == 0) {
    for (uint32_t i = la; i-- > 0;) dst[i + wordShift] = src[i];
  } else {
    const uint32_t spill = src[la - 1] >> (32 - bitShift);
    if (spill != 0 && n == kWords) return Overflow(out);
    for (uint32_t i = la - 1; i > 0; --i) dst[i + wordShift] = (src[i] << bitShift) | (src[i - 1] >> (32 - bitShift));
    dst[wordShift] = src[0] << bitShift;
    if (spill != 0) dst[n++] = spill;
  }
  for (uint32_t i = 0; i < wordShift; ++i) dst[i] = 0;
  Finish(out, n, sign);
  return 1;
}

void BigInt_ShiftRight(BigInt* out, const BigInt* a, unsigned bits) {
  const uint32_t la = Used(a);
  const uint32_t sign = a->sign;
  const unsigned wordShift = bits / 32, bitShift = bits % 32;
  if (wordShift >= la) {
    BigInt_SetWord(out, 0);
    return;
  }
  const uint32_t n = la - wordShift;
  const uint32_t* src = a->magnitude + wordShift;
  uint32_t* dst = out->magnitude;
  // Bottom up: every word is read before it is overwritten.
  if (bitShift == 0) {
    for (uint32_t i = 0; i < n; ++i) dst[i] = src[i];
  } else {
    for (uint32_t i = 0; i + 1 < n; ++i) dst[i] = (src[i] >> bitShift) | (src[i + 1] << (32 - bitShift));
    dst[n - 1] = src[n - 1] >> bitShift;
  }
  Finish(out, n, sign);
}

int BigInt_TruncateBits(BigInt* a, unsigned bits) {
  const uint32_t la = Used(a);
  const unsigned whole = bits / 32, rest = bits % 32;
  if (la <= whole) return 0;
  uint32_t n = whole;
  if (rest != 0) a->magnitude[n++] &= (uint32_t(1) << rest) - 1;
  Finish(a, n, a->sign);
  return 1;
}

uint32_t BigInt_MulWordKernel(uint32_t* r, const uint32_t* a, size_t n, uint32_t w) {
  uint64_t carry = 0;
#pragma GCC unroll 8
  for (size_t i = 0; i < n; ++i) {
    const uint64_t t = uint64_t(a[i]) * w + carry;
    r[i] = uint32_t(t);
    carry = t >> 32;
  }
  return uint32_t(carry);
}

uint32_t BigInt_MulAddWordKernel(uint32_t* r, const uint32_t* a, size_t n, uint32_t w) {
  uint64_t carry = 0;
#pragma GCC unroll 8
  for (size_t i = 0; i < n; ++i) {
    // (2^32-1)^2 + 2 (2^32-1) = 2^64 - 1: the sum never overflows.
    const uint64_t t = uint64_t(a[i]) * w + r[i] + carry;
    r[i] = uint32_t(t);
    carry = t >> 32;
  }
  return uint32_t(carry);
}

void BigInt_SquareWordsKernel(uint32_t* r, const uint32_t* a, size_t n) {
#pragma GCC unroll 8
  for (size_t i = 0; i < n; ++i) {
    const uint64_t t = uint64_t(a[i]) * a[i];
    r[2 * i] = uint32_t(t);
    r[2 * i + 1] = uint32_t(t >> 32);
  }
}

int BigInt_Mul(BigInt* out, const BigInt* a, const BigInt* b) {
  uint32_t la = Used(a), lb = Used(b);
  const uint32_t sign = a->sign ^ b->sign;
  if (la == 0 || lb == 0) {
    SetZero(out);
    return 1;
  }
  if (la + lb - 1 > kWords) return Overflow(out);
  LongerFirst(&a, &la, &b, &lb);  // fewer, longer rows
  // The product is built apart from the operands, so out may be either.
  uint32_t t[2 * kWords];
  t[la] = BigInt_MulWordKernel(t, a->magnitude, la, b->magnitude[0]);
  for (uint32_t j = 1; j < lb; ++j) t[la + j] = BigInt_MulAddWordKernel(t + j, a->magnitude, la, b->magnitude[j]);
  uint32_t n = la + lb;
  if (t[n - 1] == 0) --n;
  if (n > kWords) return Overflow(out);
  std::memcpy(out->magnitude, t, n * sizeof(uint32_t));
  Finish(out, n, sign);
  return 1;
}

int BigInt_Square(BigInt* out, const BigInt* a) {
  const uint32_t n = Used(a);
  if (n == 0) {
    SetZero(out);
    return 1;
  }
  if (2 * n - 1 > kWords) return Overflow(out);
  const uint32_t* x = a->magnitude;
  uint32_t t[2 * kWords];
  t[0] = 0;
  t[2 * n - 1] = 0;
  // Cross products x[i] x[j], i < j: row i lands at word 2i+1 and its carry
  // at word i+n, which no earlier row has reached.
  if (n > 1) {
    t[n] = BigInt_MulWordKernel(t + 1, x + 1, n - 1, x[0]);
    for (uint32_t i = 1; i + 1 < n; ++i) t[i + n] = BigInt_MulAddWordKernel(t + 2 * i + 1, x + i + 1, n - i - 1, x[i]);
  }
  // Doubled, then the squares of the words added on the diagonal.
  uint32_t high = 0;
  for (uint32_t i = 0; i < 2 * n; ++i) {
    const uint32_t w = t[i];
    t[i] = (w << 1) | high;
    high = w >> 31;
  }
  uint32_t squares[2 * kWords];
  BigInt_SquareWordsKernel(squares, x, n);
  uint64_t carry = 0;
  for (uint32_t i = 0; i < 2 * n; ++i) {
    const uint64_t s = uint64_t(t[i]) + squares[i] + carry;
    t[i] = uint32_t(s);
    carry = s >> 32;
  }
  uint32_t len = 2 * n;
  if (t[len - 1] == 0) --len;
  if (len > kWords) return Overflow(out);
  std::memcpy(out->magnitude, t, len * sizeof(uint32_t));
  Finish(out, len, 0);
  return 1;
}

int BigInt_Divide(BigInt* q, BigInt* r, const BigInt* a, const BigInt* b) {
  const uint32_t lb = Used(b);
  if (lb == 0) return 0;
  const uint32_t la = Used(a);
  const uint32_t signA = a->sign, signB = b->sign;

  if (CompareWords(a->magnitude, la, b->magnitude, lb) < 0) {
    if (r) BigInt_Copy(r, a);  // before q, which may be the same record as a
    if (q) BigInt_SetWord(q, 0);
    return 1;
  }

  uint32_t qw[kWords], rw[kWords];
  const uint32_t ql = la - lb + 1;
  if (lb == 1) {
    const uint32_t d = b->magnitude[0];
    uint64_t rest = 0;
    for (uint32_t i = la; i-- > 0;) {
      const uint64_t cur = (rest << 32) | a->magnitude[i];
      qw[i] = uint32_t(cur / d);
      rest = cur % d;
    }
    rw[0] = uint32_t(rest);
  } else {
    DivideWords(a->magnitude, la, b->magnitude, lb, qw, rw);
  }

  // The operands have been read in full; the outputs may be any of them.
  if (q) {
    std::memcpy(q->magnitude, qw, ql * sizeof(uint32_t));
    Finish(q, ql, signA ^ signB);
  }
  if (r) {
    std::memcpy(r->magnitude, rw, lb * sizeof(uint32_t));
    Finish(r, lb, 0);
    r->sign = signA;  // also for a zero remainder
  }
  return 1;
}

uint32_t BigInt_ModWord(const BigInt* a, uint32_t d) {
  if (d == 0) return 0;
  uint64_t rest = 0;
  for (uint32_t i = Used(a); i-- > 0;) rest = ((rest << 32) | a->magnitude[i]) % d;
  return uint32_t(rest);
}
