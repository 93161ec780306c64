// Scalar multiplication on the three curves beside OpenSSL's EC_POINT_mul
// on the same curve and scalars: k G (our comb; OpenSSL with the generator)
// and k P for another point P (our ladder or window; OpenSSL with P). The
// binary curves run also with the portable carry-less product. OpenSSL is
// the yardstick only; the library never links it.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include <random>
#include <vector>

#include "BigIntModular.h"
#include "ECCurve.h"
#include "ECPoint.h"
#include "internal/ECFields.h"

namespace {

struct CurveCase {
  ECCurve* (*init)(ECCurve*);
  int nid;
};

const CurveCase kCurves[] = {
    {ECCurve_InitSect163k1, NID_sect163k1},
    {ECCurve_InitC2pnb163v1, NID_X9_62_c2pnb163v1},
    {ECCurve_InitSecp160r1, NID_secp160r1},
};

constexpr int kScalars = 16;

// Sixteen random scalars below n, the same for both sides.
std::vector<BigInt> Scalars(const ECCurve& curve) {
  std::mt19937 gen(5);
  std::vector<BigInt> out;
  const int bits = BigInt_BitLength(&curve.order);
  for (int i = 0; i < kScalars; ++i) {
    BigInt v{}, r;
    const uint32_t words = uint32_t((bits + 31) / 32);
    for (uint32_t w = 0; w < words; ++w) v.magnitude[w] = gen();
    v.length = words;
    BigInt_Mod(&r, &v, &curve.order);
    out.push_back(r);
  }
  return out;
}

BIGNUM* ToBn(const BigInt& a) {
  std::vector<uint8_t> bytes(BigInt_ByteLength(&a) + 1);
  const size_t n = BigInt_ToBytes(bytes.data(), &a);
  return BN_bin2bn(bytes.data(), int(n), nullptr);
}

// range(0): the curve; range(1): 1 for the instruction, 0 for the portable
// product (binary curves).
void SelectEngine(benchmark::State& state) {
  const int engine = int(state.range(1));
  if (!ec_fields::ClmulEngineSelect(engine)) state.SkipWithError("no carry-less multiply instruction");
}

void BM_TrustlineBaseMul(benchmark::State& state) {
  SelectEngine(state);
  ECCurve curve;
  kCurves[state.range(0)].init(&curve);
  const auto scalars = Scalars(curve);
  ECPoint R;
  int i = 0;
  for (auto _ : state) {
    curve.fixedBaseMul(&curve, &R, &scalars[i++ % kScalars], nullptr);
    benchmark::DoNotOptimize(R);
  }
}

void BM_TrustlinePointMul(benchmark::State& state) {
  SelectEngine(state);
  ECCurve curve;
  kCurves[state.range(0)].init(&curve);
  const auto scalars = Scalars(curve);
  ECPoint P, R;
  BigInt seven = {0, {7}, 1};
  curve.fixedBaseMul(&curve, &P, &seven, nullptr);
  int i = 0;
  for (auto _ : state) {
    curve.scalarMul(&curve, &R, &scalars[i++ % kScalars], &P);
    benchmark::DoNotOptimize(R);
  }
}

void OpensslMul(benchmark::State& state, bool base) {
  ECCurve curve;
  kCurves[state.range(0)].init(&curve);
  const auto scalars = Scalars(curve);
  EC_GROUP* group = EC_GROUP_new_by_curve_name(kCurves[state.range(0)].nid);
  BN_CTX* ctx = BN_CTX_new();
  std::vector<BIGNUM*> ks;
  for (const BigInt& k : scalars) ks.push_back(ToBn(k));
  EC_POINT *P = EC_POINT_new(group), *R = EC_POINT_new(group);
  BIGNUM* seven = BN_new();
  BN_set_word(seven, 7);
  EC_POINT_mul(group, P, seven, nullptr, nullptr, ctx);
  int i = 0;
  for (auto _ : state) {
    const BIGNUM* k = ks[i++ % kScalars];
    if (base) {
      EC_POINT_mul(group, R, k, nullptr, nullptr, ctx);
    } else {
      EC_POINT_mul(group, R, nullptr, P, k, ctx);
    }
    benchmark::DoNotOptimize(R);
  }
  for (BIGNUM* k : ks) BN_free(k);
  BN_free(seven);
  EC_POINT_free(P);
  EC_POINT_free(R);
  BN_CTX_free(ctx);
  EC_GROUP_free(group);
}

void BM_OpensslBaseMul(benchmark::State& state) { OpensslMul(state, true); }
void BM_OpensslPointMul(benchmark::State& state) { OpensslMul(state, false); }

// Curves 0 sect163k1, 1 c2pnb163v1, 2 secp160r1; second argument the
// product engine.
void Ours(benchmark::internal::Benchmark* b) {
  b->ArgNames({"curve", "clmul"});
  for (int c = 0; c < 3; ++c) b->Args({c, ec_fields::CLMUL_INSTRUCTION});
  for (int c = 0; c < 2; ++c) b->Args({c, ec_fields::CLMUL_PORTABLE});
}
void Theirs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"curve"});
  for (int c = 0; c < 3; ++c) b->Args({c});
}

BENCHMARK(BM_TrustlineBaseMul)->Apply(Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpensslBaseMul)->Apply(Theirs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrustlinePointMul)->Apply(Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpensslPointMul)->Apply(Theirs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
