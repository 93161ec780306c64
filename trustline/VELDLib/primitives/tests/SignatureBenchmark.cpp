// ECDSA sign and verify on the three curves and KCDSA-1024 and -2048 sign
// and verify. `openssl speed ecdsap160 ecdsak163 dsa1024 dsa2048` on the
// same machine gives the figures to compare with.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ECDSA.h"
#include "KCDSA.h"

namespace {

// A fixed 20-byte digest, so no hashing happens inside the timed loops; every sign and verify call
// passes its length as 20.
const uint8_t kDigest[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Builds the three curves on the first call and returns the one at index which, so which must be
// 0, 1 or 2 as in the registrations below.
ECCurve* CurveOf(int which) {
  static ECCurve curves[3];
  static bool made = false;
  if (!made) {
    ECCurve_InitSecp160r1(&curves[0]);
    ECCurve_InitSect163k1(&curves[1]);
    ECCurve_InitC2pnb163v1(&curves[2]);
    made = true;
  }
  return &curves[which];
}

void EcdsaSign(benchmark::State& state) {
  const ECCurve* curve = CurveOf(int(state.range(0)));
  ECKey key{};
  ECDSA_GenerateKey(curve, &key);
  BigInt r, s;
  for (auto _ : state) {
    ECDSA_Sign(curve, &key.d, &r, &s, kDigest, 20);
    // Keeps s alive so the signing is not optimised away.
    benchmark::DoNotOptimize(s);
  }
}

void EcdsaVerify(benchmark::State& state) {
  const ECCurve* curve = CurveOf(int(state.range(0)));
  ECKey key{};
  ECDSA_GenerateKey(curve, &key);
  BigInt r, s;
  // Signs once, outside the timed loop, so only verification is measured; a failed check aborts
  // rather than reporting a timing for wrong results.
  ECDSA_Sign(curve, &key.d, &r, &s, kDigest, 20);
  for (auto _ : state) {
    if (ECDSA_Verify(curve, &key, kDigest, 20, &r, &s) != 1) std::abort();
  }
}

// Generates each size's key and parameters on first request, with a 160-bit subgroup for 1024 and
// a 256-bit one for 2048; a failed generation leaves its flag false, so the next call tries again.
const KCDSAKey& KcdsaKey(int bits) {
  static KCDSAKey k1024{}, k2048{};
  static bool made1024 = false, made2048 = false;
  if (bits == 1024 && !made1024) made1024 = KCDSA_GenerateKeyAndParameters(&k1024, 1024, 160) == 1;
  if (bits == 2048 && !made2048) made2048 = KCDSA_GenerateKeyAndParameters(&k2048, 2048, 256) == 1;
  // Any size other than 1024 gets the 2048-bit key.
  return bits == 1024 ? k1024 : k2048;
}

void KcdsaSign(benchmark::State& state) {
  const KCDSAKey& key = KcdsaKey(int(state.range(0)));
  BigInt r, s;
  for (auto _ : state) {
    if (KCDSA_Sign(&key, KCDSA_HASH_SHA1, &r, &s, kDigest, 20) != 1) std::abort();
  }
}

void KcdsaVerify(benchmark::State& state) {
  const KCDSAKey& key = KcdsaKey(int(state.range(0)));
  BigInt r, s;
  KCDSA_Sign(&key, KCDSA_HASH_SHA1, &r, &s, kDigest, 20);
  for (auto _ : state) {
    if (KCDSA_Verify(&key, KCDSA_HASH_SHA1, kDigest, 20, &r, &s) != 1) std::abort();
  }
}

}  // namespace

// 0 secp160r1, 1 sect163k1, 2 c2pnb163v1.
BENCHMARK(EcdsaSign)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(EcdsaVerify)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(KcdsaSign)->Arg(1024)->Arg(2048);
BENCHMARK(KcdsaVerify)->Arg(1024)->Arg(2048);
BENCHMARK_MAIN();
