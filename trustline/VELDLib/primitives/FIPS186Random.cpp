#include "FIPS186Random.h"

#include <algorithm>
#include <cstring>

#include "Primes.h"
#include "RandomGenerators.h"
#include "SHA1.h"
#include "SecureWipe.h"
#include "internal/RandomState.h"


namespace {

constexpr unsigned kBits = 160;  // b: the size of XKEY, XSEED and each output
constexpr int kBytes = kBits / 8;

// XKEY or XSEED: random_bigint(160, top, bottom), unless a test fixes it.
bool Draw(BigInt* out, bool isKey) {
  const rng_internal::Seam* seam = rng_internal::CurrentSeam();
  if (seam && seam->fips186Input) {
    uint8_t bytes[kBytes];
    seam->fips186Input(seam->context, isKey, bytes);
    BigInt_FromBytes(out, bytes, sizeof bytes);
    SecureWipe(bytes, sizeof bytes);
    return true;
  }
  return random_bigint(out, int(kBits), 1, 1) != 0;
}

// One output x = G(t, XKEY + XSEED mod 2^b) with a fresh XSEED, reduced
// modulo q when one is given; XKEY then becomes 1 + XKEY + x mod 2^b. The
// XSEED drawn is handed out as 20 bytes when seedOut is given.
bool NextOutput(BigInt* xkey, BigInt* x, const BigInt* q = nullptr, uint8_t* seedOut = nullptr) {
  BigInt xseed, xval;
  if (!Draw(&xseed, false)) return false;
  if (seedOut) BigInt_ToBytesFixed(seedOut, &xseed, kBytes);
  BigInt_Add(&xval, xkey, &xseed);
  BigInt_TruncateBits(&xval, kBits);
  uint8_t block[64] = {0};  // XVAL, then zeros up to one SHA-1 block
  BigInt_ToBytesFixed(block, &xval, kBytes);
  uint8_t g[kBytes];
  sha1_g_function(g, block);
  BigInt_FromBytes(x, g, sizeof g);
  bool ok = q == nullptr || BigInt_Mod(x, x, q) == 1;
  BigInt_Add(xkey, xkey, x);
  BigInt_AddWord(xkey, xkey, 1);
  BigInt_TruncateBits(xkey, kBits);
  SecureWipe(&xseed, sizeof xseed);
  SecureWipe(&xval, sizeof xval);
  SecureWipe(block, sizeof block);
  SecureWipe(g, sizeof g);
  return ok;
}

// fips186_bytes, with every output reduced modulo q when q is given, and
// the trace of XKEY and the XSEEDs written where asked.
int Bytes(uint8_t* out, int n, const BigInt* q, uint8_t* xkeyOut, uint8_t* xseedOut) {
  if (n <= 0) return 1;
  BigInt xkey, x;
  bool ok = Draw(&xkey, true);
  if (ok && xkeyOut) BigInt_ToBytesFixed(xkeyOut, &xkey, kBytes);
  uint8_t bytes[kBytes];
  for (int offset = 0; ok && offset < n; offset += kBytes) {
    ok = NextOutput(&xkey, &x, q, xseedOut ? xseedOut + offset : nullptr);
    if (ok) {
      BigInt_ToBytesFixed(bytes, &x, kBytes);
      std::memcpy(out + offset, bytes, size_t(std::min(kBytes, n - offset)));
    }
  }
  if (!ok) std::memset(out, 0, size_t(n));
  SecureWipe(&xkey, sizeof xkey);
  SecureWipe(&x, sizeof x);
  SecureWipe(bytes, sizeof bytes);
  return ok ? 1 : 0;
}

// A random number of `bits` bits from a byte generator.
int BigIntFrom(int (*generate)(uint8_t*, int), BigInt* out, int bits, int top, int bottom) {
  if (bits < 1 || bits > int(32 * BIGINT_WORDS)) return 0;
  const int bytes = (bits + 7) / 8;
  const int b = (bits - 1) % 8;
  uint8_t buffer[4 * BIGINT_WORDS];
  if (!generate(buffer, bytes)) return 0;
  buffer[0] &= uint8_t((2u << b) - 1);
  if (top) buffer[0] |= uint8_t(1u << b);
  if (bottom) buffer[bytes - 1] |= 1;
  BigInt_FromBytes(out, buffer, size_t(bytes));
  SecureWipe(buffer, size_t(bytes));
  return 1;
}

}  // namespace

int fips186_bytes(uint8_t* out, int n) { return Bytes(out, n, nullptr, nullptr, nullptr); }

int fips186_range(BigInt r[], int count, const BigInt* n) {
  if (count < 1) return 1;
  if (n->sign != 0 || BigInt_BitLength(n) < 2) return 0;
  // Enough G outputs per value to cover n's byte length, so that the
  // reduction below leaves no noticeable bias.
  const int outputs = (8 * int(BigInt_ByteLength(n)) + int(kBits) - 1) / int(kBits);
  BigInt nMinus1;
  BigInt_SubWord(&nMinus1, n, 1);

  BigInt xkey, x, s;
  bool ok = Draw(&xkey, true);
  for (int v = 0; ok && v < count; ++v) {
    BigInt_SetWord(&s, 0);
    for (int t = 0; ok && t < outputs; ++t) {
      ok = NextOutput(&xkey, &x);
      // At most 30 outputs of 160 bits: s stays within the capacity.
      ok = ok && BigInt_ShiftLeft(&s, &s, kBits) && BigInt_Add(&s, &s, &x);
    }
    ok = ok && BigInt_Divide(nullptr, &r[v], &s, &nMinus1) && BigInt_AddWord(&r[v], &r[v], 1);
  }
  SecureWipe(&xkey, sizeof xkey);
  SecureWipe(&x, sizeof x);
  SecureWipe(&s, sizeof s);
  return ok ? 1 : 0;
}

int fips186_bigint(BigInt* out, int bits, int top, int bottom) {
  return BigIntFrom(fips186_bytes, out, bits, top, bottom);
}

int fips186_bytes_modq_trace(uint8_t* out, int n, uint8_t* xkeyOut, uint8_t* xseedOut, uint8_t* qOut) {
  if (n <= 0) return 1;
  BigInt q;
  int ok = BigInt_GeneratePrime(&q, int(kBits));
  if (ok && qOut) BigInt_ToBytesFixed(qOut, &q, kBytes);
  ok = ok && Bytes(out, n, &q, xkeyOut, xseedOut);
  if (!ok) std::memset(out, 0, size_t(n));
  SecureWipe(&q, sizeof q);
  return ok;
}

int fips186_bytes_modq(uint8_t* out, int n) { return fips186_bytes_modq_trace(out, n, nullptr, nullptr, nullptr); }

int fips186_bigint_modq(BigInt* out, int bits, int top, int bottom) {
  return BigIntFrom(fips186_bytes_modq, out, bits, top, bottom);
}
