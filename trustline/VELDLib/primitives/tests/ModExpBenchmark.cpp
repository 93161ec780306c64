// Modular exponentiation beside OpenSSL's BN_mod_exp on the same operands:
// a full-length exponent modulo a 2048-bit odd modulus (the private
// operation without CRT, and the KCDSA-2048 exponentiations), the 1024-bit
// halves of an RSA-2048 CRT private operation, and e = 65537 (verification).
// Also the same 2048-bit power through division, where the modulus is not a
// whole number of words. OpenSSL is the yardstick only; the library never
// links it.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>

#include <random>
#include <vector>

#include "BigInt.h"
#include "BigIntModular.h"

namespace {

BigInt RandomValue(int bits, uint32_t seed, bool odd) {
  std::mt19937 gen(seed);
  BigInt v{};
  const uint32_t words = uint32_t((bits + 31) / 32);
  for (uint32_t i = 0; i < words; ++i) v.magnitude[i] = gen();
  const int top = (bits - 1) % 32;
  v.magnitude[words - 1] &= uint32_t((uint64_t(2) << top) - 1);
  v.magnitude[words - 1] |= 1u << top;
  if (odd) v.magnitude[0] |= 1;
  v.length = words;
  return v;
}

struct Operands {
  BigInt base, exponent, modulus;
};

// range(0): modulus bits; range(1): exponent bits.
Operands MakeOperands(const benchmark::State& state) {
  const int bits = int(state.range(0)), eBits = int(state.range(1));
  Operands o;
  o.modulus = RandomValue(bits, 1, true);
  o.base = RandomValue(bits - 1, 2, false);
  o.exponent = eBits == 17 ? BigInt{0, {0x10001}, 1} : RandomValue(eBits, 3, true);
  return o;
}

BIGNUM* ToBn(const BigInt& a) {
  std::vector<uint8_t> bytes(BigInt_ByteLength(&a));
  BigInt_ToBytes(bytes.data(), &a);
  return BN_bin2bn(bytes.data(), int(bytes.size()), nullptr);
}

void BM_ModExp(benchmark::State& state) {
  const Operands o = MakeOperands(state);
  BigInt r;
  for (auto _ : state) {
    BigInt_ModExp(&r, &o.base, &o.exponent, &o.modulus);
    benchmark::DoNotOptimize(r);
  }
}

void BM_OpensslModExp(benchmark::State& state) {
  const Operands o = MakeOperands(state);
  BIGNUM *b = ToBn(o.base), *e = ToBn(o.exponent), *m = ToBn(o.modulus), *r = BN_new();
  BN_CTX* ctx = BN_CTX_new();
  for (auto _ : state) {
    BN_mod_exp(r, b, e, m, ctx);
    benchmark::DoNotOptimize(r);
  }
  BN_CTX_free(ctx);
  for (BIGNUM* x : {b, e, m, r}) BN_free(x);
}

// A 2047-bit odd modulus: not whole words, so the power goes through
// division.
void BM_ModExpPlain(benchmark::State& state) {
  const BigInt m = RandomValue(2047, 1, true), base = RandomValue(2046, 2, false), e = RandomValue(2047, 3, true);
  BigInt r;
  for (auto _ : state) {
    BigInt_ModExp(&r, &base, &e, &m);
    benchmark::DoNotOptimize(r);
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({2048, 2048})->Args({1024, 1024})->Args({2048, 17})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_ModExp)->Apply(Sizes);
BENCHMARK(BM_OpensslModExp)->Apply(Sizes);
BENCHMARK(BM_ModExpPlain)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
