// 2048-bit multiplication, squaring and division next to GMP's on the same
// operands: the base figures for the RSA work built on them. The divisions
// are the reductions RSA performs: a 4096-bit product by a 2048-bit
// modulus, and a 2048-bit value by a 1024-bit prime (CRT halves).
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <random>

#include "BigInt.h"

namespace {

BigInt RandomOperand(int bits, uint32_t seed) {
  std::mt19937 gen(seed);
  BigInt v{};
  const uint32_t words = uint32_t(bits / 32);
  for (uint32_t i = 0; i < words; ++i) v.magnitude[i] = gen();
  v.magnitude[words - 1] |= 0x80000000u;  // exactly `bits` bits, as a modulus has
  v.length = words;
  return v;
}

struct GmpOperand {
  mpz_t v;
  explicit GmpOperand(const BigInt& b) {
    mpz_init(v);
    mpz_import(v, b.length, -1, sizeof(uint32_t), 0, 0, b.magnitude);
  }
  GmpOperand() { mpz_init(v); }
  ~GmpOperand() { mpz_clear(v); }
};

void BM_Mul(benchmark::State& state) {
  const int bits = int(state.range(0));
  const BigInt a = RandomOperand(bits, 1), b = RandomOperand(bits, 2);
  BigInt r;
  for (auto _ : state) {
    BigInt_Mul(&r, &a, &b);
    benchmark::DoNotOptimize(r);
  }
}

void BM_GmpMul(benchmark::State& state) {
  const int bits = int(state.range(0));
  GmpOperand a(RandomOperand(bits, 1)), b(RandomOperand(bits, 2)), r;
  for (auto _ : state) {
    mpz_mul(r.v, a.v, b.v);
    benchmark::DoNotOptimize(r.v);
  }
}

void BM_Square(benchmark::State& state) {
  const BigInt a = RandomOperand(int(state.range(0)), 1);
  BigInt r;
  for (auto _ : state) {
    BigInt_Square(&r, &a);
    benchmark::DoNotOptimize(r);
  }
}

void BM_GmpSquare(benchmark::State& state) {
  GmpOperand a(RandomOperand(int(state.range(0)), 1)), r;
  for (auto _ : state) {
    mpz_mul(r.v, a.v, a.v);
    benchmark::DoNotOptimize(r.v);
  }
}

// range(0): divisor bits; the dividend has twice as many.
void BM_Divide(benchmark::State& state) {
  const int bits = int(state.range(0));
  const BigInt a = RandomOperand(2 * bits, 3), b = RandomOperand(bits, 4);
  BigInt q, r;
  for (auto _ : state) {
    BigInt_Divide(&q, &r, &a, &b);
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(r);
  }
}

void BM_GmpDivide(benchmark::State& state) {
  const int bits = int(state.range(0));
  GmpOperand a(RandomOperand(2 * bits, 3)), b(RandomOperand(bits, 4)), q, r;
  for (auto _ : state) {
    mpz_tdiv_qr(q.v, r.v, a.v, b.v);
    benchmark::DoNotOptimize(q.v);
    benchmark::DoNotOptimize(r.v);
  }
}

BENCHMARK(BM_Mul)->Arg(1024)->Arg(2048);
BENCHMARK(BM_GmpMul)->Arg(1024)->Arg(2048);
BENCHMARK(BM_Square)->Arg(1024)->Arg(2048);
BENCHMARK(BM_GmpSquare)->Arg(1024)->Arg(2048);
BENCHMARK(BM_Divide)->Arg(1024)->Arg(2048);
BENCHMARK(BM_GmpDivide)->Arg(1024)->Arg(2048);

}  // namespace

BENCHMARK_MAIN();
