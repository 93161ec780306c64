// Two questions in one run, on the same machine and under the same load:
//
// - Does the time of a private operation follow its secret? RSA-2048's
//   CRT half (a 1024-bit power modulo a prime) and both halves together as
//   the private operation takes them, ECDSA signing on each curve
//   and KCDSA-2048 signing, each with a secret of weight two, a random one
//   and one of all ones (below the group order). The three kinds take turns
//   inside one loop, each call timed on the thread's CPU clock, so that a
//   shared machine's changing load falls on all three alike (as dudect
//   interleaves its classes); the counters low_us, random_us and ones_us
//   are the medians of each kind and spread their largest relative gap,
//   which must stay within a few per cent. The variable-time code they
//   replace differed by up to a factor of three.
// - How fast are RSA-2048, ECDSA and KCDSA-2048 beside OpenSSL's RSA-2048,
//   ECDSA on the same curves and DSA-2048? Run with
//   --benchmark_repetitions=N --benchmark_report_aggregates_only=true and
//   compare the medians.
//
// OpenSSL is the yardstick only; the library never links it.
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "BigIntModular.h"
#include "ECDSA.h"
#include "KCDSA.h"
#include "RSABenchmarkFixture.h"
#include "internal/SignatureNonce.h"

namespace {

const uint8_t kDigest[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// ---- Secrets ----

enum Secret { kLowWeight = 0, kRandom = 1, kAllOnes = 2 };

// A secret below `bound` (at least 2^8): two bits set (the top one of
// bound's length less one and bit 0), random bits of that length, or all
// of them ones.
BigInt SecretBelow(const BigInt& bound, int kind) {
  const int bits = BigInt_BitLength(&bound) - 1;
  BigInt v{};
  v.length = uint32_t((bits + 31) / 32);
  for (uint32_t i = 0; i < v.length; ++i) {
    v.magnitude[i] = kind == kAllOnes ? ~0u : kind == kRandom ? uint32_t(std::rand()) ^ uint32_t(std::rand()) << 16 : 0;
  }
  if (bits % 32) v.magnitude[v.length - 1] &= (1u << (bits % 32)) - 1;
  if (kind == kLowWeight) {
    v.magnitude[0] = 1;
    v.magnitude[(bits - 1) / 32] |= 1u << ((bits - 1) % 32);
  }
  while (v.length > 0 && v.magnitude[v.length - 1] == 0) --v.length;
  return v;
}

// Runs op(kind) for the three kinds in turn (the order rotating every
// round) and reports each kind's median CPU time per call and their spread.
template <typename Op>
void Interleaved(benchmark::State& state, Op op) {
  auto now = [] {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
  };
  std::vector<double> samples[3];
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      const int kind = (i + round) % 3;
      const double t0 = now();
      op(kind);
      samples[kind].push_back(now() - t0);
    }
    ++round;
  }
  double median[3];
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<double>& v = samples[kind];
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    median[kind] = v.empty() ? 0 : v[v.size() / 2];
  }
  const double low = *std::min_element(median, median + 3), high = *std::max_element(median, median + 3);
  state.counters["low_us"] = median[kLowWeight];
  state.counters["random_us"] = median[kRandom];
  state.counters["ones_us"] = median[kAllOnes];
  state.counters["spread"] = low > 0 ? high / low - 1 : 0;
}

// ---- RSA ----

RsaBenchmarkFixture& Rsa() {
  static RsaBenchmarkFixture f;
  return f;
}

// One CRT half: a power modulo the 1024-bit prime p with an exponent of
// p's length, as the private operation runs it.
void RsaCrtHalf(benchmark::State& state) {
  RsaBenchmarkFixture& f = Rsa();
  BigInt exponents[3];
  for (int kind = 0; kind < 3; ++kind) exponents[kind] = SecretBelow(f.key.p, kind);
  BigInt base, out;
  BigInt_SubWord(&base, &f.key.p, 777);
  Interleaved(state, [&](int kind) {
    BigInt_ModExpSecret(&out, &base, &exponents[kind], &f.key.p, BigInt_BitLength(&f.key.p));
    benchmark::DoNotOptimize(out);
  });
}

// Both CRT halves as the private operation takes them together (side by
// side where the processor has the vector kernel), each exponent of the
// kind named.
void RsaCrtPair(benchmark::State& state) {
  RsaBenchmarkFixture& f = Rsa();
  BigInt exponents[3][2];
  for (int kind = 0; kind < 3; ++kind) {
    exponents[kind][0] = SecretBelow(f.key.p, kind);
    exponents[kind][1] = SecretBelow(f.key.q, kind);
  }
  BigInt base, out[2];
  BigInt_SubWord(&base, &f.key.q, 777);
  Interleaved(state, [&](int kind) {
    const BigIntSecretPower first{&out[0], &base, &exponents[kind][0], &f.key.p, BigInt_BitLength(&f.key.p)};
    const BigIntSecretPower second{&out[1], &base, &exponents[kind][1], &f.key.q, BigInt_BitLength(&f.key.q)};
    BigInt_ModExpSecretPair(&first, &second);
    benchmark::DoNotOptimize(out);
  });
}

void RsaSign(benchmark::State& state) { RsaSignLoop(state, Rsa()); }

void RsaVerify(benchmark::State& state) { RsaVerifyLoop(state, Rsa()); }

// ---- ECDSA ----

struct Curve {
  ECCurve curve;
  ECKey key{};
  BigInt r, s;
  EVP_PKEY* pkey = nullptr;
  std::vector<uint8_t> opensslSignature;
};

const char* const kOpensslCurve[3] = {"secp160r1", "sect163k1", "c2pnb163v1"};

Curve& CurveOf(int which) {
  static Curve curves[3];
  static bool made[3] = {false, false, false};
  Curve& c = curves[which];
  if (!made[which]) {
    if (which == 0) ECCurve_InitSecp160r1(&c.curve);
    if (which == 1) ECCurve_InitSect163k1(&c.curve);
    if (which == 2) ECCurve_InitC2pnb163v1(&c.curve);
    ECDSA_GenerateKey(&c.curve, &c.key);
    ECDSA_Sign(&c.curve, &c.key.d, &c.r, &c.s, kDigest, 20);
    c.pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", kOpensslCurve[which]);
    if (c.pkey == nullptr) std::abort();
    made[which] = true;
  }
  return c;
}

// Signing with the nonce of the given kind (which the library draws itself
// when it signs for real).
void EcdsaSignNonce(benchmark::State& state) {
  Curve& c = CurveOf(int(state.range(0)));
  BigInt k[3];
  for (int kind = 0; kind < 3; ++kind) k[kind] = SecretBelow(c.curve.order, kind);
  BigInt r, s;
  Interleaved(state, [&](int kind) {
    if (signature_nonce::ECDSASignWith(&c.curve, &c.key.d, &k[kind], &r, &s, kDigest, 20) != 1) std::abort();
  });
}

void EcdsaSign(benchmark::State& state) {
  Curve& c = CurveOf(int(state.range(0)));
  BigInt r, s;
  for (auto _ : state) {
    ECDSA_Sign(&c.curve, &c.key.d, &r, &s, kDigest, 20);
    benchmark::DoNotOptimize(s);
  }
}

void EcdsaVerify(benchmark::State& state) {
  Curve& c = CurveOf(int(state.range(0)));
  for (auto _ : state) {
    if (ECDSA_Verify(&c.curve, &c.key, kDigest, 20, &c.r, &c.s) != 1) std::abort();
  }
}

// ---- KCDSA ----

const KCDSAKey& Kcdsa2048() {
  static KCDSAKey key{};
  static bool made = false;
  if (!made) made = KCDSA_GenerateKeyAndParameters(&key, 2048, 256) == 1;
  if (!made) std::abort();
  return key;
}

void KcdsaSignNonce(benchmark::State& state) {
  const KCDSAKey& key = Kcdsa2048();
  BigInt k[3];
  for (int kind = 0; kind < 3; ++kind) k[kind] = SecretBelow(key.q, kind);
  BigInt r, s;
  Interleaved(state, [&](int kind) {
    if (signature_nonce::KCDSASignWith(&key, KCDSA_HASH_SHA1, &k[kind], &r, &s, kDigest, 20, false) != 1) {
      std::abort();
    }
  });
}

void KcdsaSign(benchmark::State& state) {
  const KCDSAKey& key = Kcdsa2048();
  BigInt r, s;
  for (auto _ : state) {
    if (KCDSA_Sign(&key, KCDSA_HASH_SHA1, &r, &s, kDigest, 20) != 1) std::abort();
  }
}

// ---- OpenSSL ----

EVP_PKEY_CTX* SignContext(EVP_PKEY* pkey, bool sign, bool rsa) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr);
  if (ctx == nullptr || (sign ? EVP_PKEY_sign_init(ctx) : EVP_PKEY_verify_init(ctx)) <= 0) std::abort();
  if (rsa && (EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) <= 0 ||
              EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256()) <= 0)) {
    std::abort();
  }
  return ctx;
}

void SignLoop(benchmark::State& state, EVP_PKEY* pkey, const uint8_t* digest, size_t digestLength, bool rsa) {
  EVP_PKEY_CTX* ctx = SignContext(pkey, true, rsa);
  uint8_t sig[512];
  for (auto _ : state) {
    size_t length = sizeof sig;
    if (EVP_PKEY_sign(ctx, sig, &length, digest, digestLength) != 1) std::abort();
    benchmark::DoNotOptimize(sig);
  }
  EVP_PKEY_CTX_free(ctx);
}

void VerifyLoop(benchmark::State& state, EVP_PKEY* pkey, const uint8_t* digest, size_t digestLength, bool rsa) {
  EVP_PKEY_CTX* ctx = SignContext(pkey, true, rsa);
  uint8_t sig[512];
  size_t length = sizeof sig;
  if (EVP_PKEY_sign(ctx, sig, &length, digest, digestLength) != 1) std::abort();
  EVP_PKEY_CTX_free(ctx);
  ctx = SignContext(pkey, false, rsa);
  for (auto _ : state) {
    if (EVP_PKEY_verify(ctx, sig, length, digest, digestLength) != 1) std::abort();
  }
  EVP_PKEY_CTX_free(ctx);
}

void OpensslRsaSign(benchmark::State& state) {
  SignLoop(state, Rsa().pkey, Rsa().digest.data(), Rsa().digest.size(), true);
}
void OpensslRsaVerify(benchmark::State& state) {
  VerifyLoop(state, Rsa().pkey, Rsa().digest.data(), Rsa().digest.size(), true);
}
void OpensslEcdsaSign(benchmark::State& state) {
  SignLoop(state, CurveOf(int(state.range(0))).pkey, kDigest, 20, false);
}
void OpensslEcdsaVerify(benchmark::State& state) {
  VerifyLoop(state, CurveOf(int(state.range(0))).pkey, kDigest, 20, false);
}

EVP_PKEY* Dsa2048() {
  static EVP_PKEY* key = [] {
    EVP_PKEY_CTX* pctx = EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr);
    EVP_PKEY* params = nullptr;
    if (pctx == nullptr || EVP_PKEY_paramgen_init(pctx) <= 0 || EVP_PKEY_CTX_set_dsa_paramgen_bits(pctx, 2048) <= 0 ||
        EVP_PKEY_CTX_set_dsa_paramgen_q_bits(pctx, 256) <= 0 || EVP_PKEY_paramgen(pctx, &params) <= 0) {
      std::abort();
    }
    EVP_PKEY_CTX_free(pctx);
    EVP_PKEY_CTX* kctx = EVP_PKEY_CTX_new_from_pkey(nullptr, params, nullptr);
    EVP_PKEY* made = nullptr;
    if (kctx == nullptr || EVP_PKEY_keygen_init(kctx) <= 0 || EVP_PKEY_keygen(kctx, &made) <= 0) std::abort();
    EVP_PKEY_CTX_free(kctx);
    EVP_PKEY_free(params);
    return made;
  }();
  return key;
}

void OpensslDsaSign(benchmark::State& state) { SignLoop(state, Dsa2048(), kDigest, 20, false); }

}  // namespace

// Curves: 0 secp160r1, 1 sect163k1, 2 c2pnb163v1.
BENCHMARK(RsaCrtHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(RsaCrtPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(EcdsaSignNonce)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(KcdsaSignNonce)->Unit(benchmark::kMicrosecond);

BENCHMARK(RsaSign)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpensslRsaSign)->Unit(benchmark::kMicrosecond);
BENCHMARK(RsaVerify)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpensslRsaVerify)->Unit(benchmark::kMicrosecond);
BENCHMARK(EcdsaSign)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpensslEcdsaSign)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(EcdsaVerify)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpensslEcdsaVerify)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(KcdsaSign)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpensslDsaSign)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
