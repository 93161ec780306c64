// Integers from untrusted bytes (the INTEGER contents of keys and
// signatures) through BigInt_FromBytes, then every operation on them and
// the divsteps inverse of one modulo the other made odd, checked against
// GMP. Input: one control byte (signs, shift, which split),
// then the two operands' big-endian bytes.
#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "BigInt.h"
#include "BigIntModular.h"

namespace {

struct Z {
  mpz_t v;
  Z() { mpz_init(v); }
  ~Z() { mpz_clear(v); }
};

void ToMpz(mpz_t out, const BigInt& a) {
  mpz_import(out, a.length, -1, sizeof(uint32_t), 0, 0, a.magnitude);
  if (a.sign) mpz_neg(out, out);
}

// Signed compare of our result with GMP's; a refused result must be a value
// GMP shows to be beyond the capacity.
void Check(int ok, const BigInt& ours, const mpz_t expected) {
  const bool fits = mpz_sizeinbase(expected, 2) <= 32 * BIGINT_WORDS;
  if (!ok) {
    if (fits || ours.length != 0) abort();
    return;
  }
  Z got;
  ToMpz(got.v, ours);
  if (mpz_cmp(got.v, expected) != 0) abort();
}

// The divsteps inverse of |a| modulo |b| made odd: GMP's inverse, or -1
// and zero when there is none.
void CheckDivstepsInverse(const BigInt& a, const BigInt& b) {
  BigInt value = a, modulus = b, out;
  value.sign = modulus.sign = 0;
  if (modulus.length == 0) modulus.length = 1;
  modulus.magnitude[0] |= 1;
  if (modulus.length > BIGINT_MODULUS_WORDS) return;
  Z mm, mv, r;
  ToMpz(mm.v, modulus);
  ToMpz(mv.v, value);
  const int invertible = mpz_cmp_ui(mm.v, 1) == 0 || mpz_invert(r.v, mv.v, mm.v) != 0;
  if (mpz_cmp_ui(mm.v, 1) == 0) mpz_set_ui(r.v, 0);
  const int rc = BigInt_ModInverseSecretOdd(&out, &value, &modulus);
  if (rc != (invertible ? 1 : -1)) abort();
  if (invertible) {
    Check(1, out, r.v);
  } else if (BigInt_BitLength(&out) != 0) {
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t control = data[0];
  const size_t split = 1 + (size_t(data[1]) * (size - 2)) / 255;
  const uint8_t* first = data + 2;
  const size_t firstLength = split - 1 < size - 2 ? split - 1 : size - 2;
  const uint8_t* second = first + firstLength;
  const size_t secondLength = size - 2 - firstLength;

  BigInt a, b;
  Z ma, mb, r, q;
  mpz_import(ma.v, firstLength, 1, 1, 1, 0, first);
  mpz_import(mb.v, secondLength, 1, 1, 1, 0, second);
  const bool aFits = mpz_sizeinbase(ma.v, 2) <= 32 * BIGINT_WORDS;
  const bool bFits = mpz_sizeinbase(mb.v, 2) <= 32 * BIGINT_WORDS;
  if (BigInt_FromBytes(&a, first, firstLength) != int(aFits)) abort();
  if (BigInt_FromBytes(&b, second, secondLength) != int(bFits)) abort();
  if (!aFits || !bFits) return 0;
  if (control & 1) {
    a.sign = a.length ? 1 : 0;
    mpz_neg(ma.v, ma.v);
  }
  if (control & 2) {
    b.sign = b.length ? 1 : 0;
    mpz_neg(mb.v, mb.v);
  }

  BigInt out;
  mpz_add(r.v, ma.v, mb.v);
  Check(BigInt_Add(&out, &a, &b), out, r.v);
  mpz_sub(r.v, ma.v, mb.v);
  Check(BigInt_Sub(&out, &a, &b), out, r.v);
  mpz_mul(r.v, ma.v, mb.v);
  Check(BigInt_Mul(&out, &a, &b), out, r.v);
  mpz_mul(r.v, ma.v, ma.v);
  Check(BigInt_Square(&out, &a), out, r.v);

  if (mpz_sgn(mb.v) != 0) {
    BigInt quotient, remainder;
    if (BigInt_Divide(&quotient, &remainder, &a, &b) != 1) abort();
    mpz_tdiv_qr(q.v, r.v, ma.v, mb.v);
    Check(1, quotient, q.v);
    Check(1, remainder, r.v);
    if (remainder.sign != a.sign) abort();  // the dividend's sign, even for zero
  } else if (BigInt_Divide(&out, nullptr, &a, &b) != 0) {
    abort();
  }

  const unsigned shift = control >> 2;  // 0..63
  mpz_abs(r.v, ma.v);
  mpz_mul_2exp(r.v, r.v, shift * 37);
  if (a.sign) mpz_neg(r.v, r.v);
  Check(BigInt_ShiftLeft(&out, &a, shift * 37), out, r.v);
  mpz_abs(r.v, ma.v);
  mpz_fdiv_q_2exp(r.v, r.v, shift * 37);
  if (a.sign) mpz_neg(r.v, r.v);
  BigInt_ShiftRight(&out, &a, shift * 37);
  Check(1, out, r.v);

  // Back to bytes: the same significant bytes.
  uint8_t bytes[4 * BIGINT_WORDS];
  const size_t n = BigInt_ToBytes(bytes, &a);
  size_t skip = 0;
  while (skip < firstLength && first[skip] == 0) ++skip;
  if (n != firstLength - skip || std::memcmp(bytes, first + skip, n) != 0) abort();

  const uint32_t d = 2 + (uint32_t(control) * 257) % 65534;
  mpz_abs(r.v, ma.v);
  if (BigInt_ModWord(&a, d) != mpz_fdiv_ui(r.v, d)) abort();

  CheckDivstepsInverse(a, b);
  return 0;
}
