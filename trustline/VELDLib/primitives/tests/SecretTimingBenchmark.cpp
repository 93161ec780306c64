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
// - Does the time follow the length in words of a secret? Rows named
//   *Words* run a Welch t-test between two classes of secrets, dudect's
//   way: a secret with its top words zero and one of full length, the class
//   of each call drawn at random, each call read on the cycle counter. The
//   counter t is the largest |t| over the uncropped samples and those below
//   a few percentiles of all of them (the crops drop the calls a shared
//   machine interrupted); above 10 the classes differ. Each row runs a
//   fixed number of calls, enough for the statistic to settle.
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

#include <x86intrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "BigIntModular.h"
#include "ECDSA.h"
#include "ECPoint.h"
#include "FIPS186Random.h"
#include "KCDSA.h"
#include "Primes.h"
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

// ---- Word-length classes ----

constexpr int kPool = 64;  // secrets of each class, one drawn per call

std::mt19937_64& Draws() {
  static std::mt19937_64 draws(20261215);
  return draws;
}

// A random number of exactly `bits` bits (bits >= 1).
BigInt RandomOfBits(int bits) {
  BigInt v{};
  v.length = uint32_t((bits + 31) / 32);
  for (uint32_t i = 0; i < v.length; ++i) v.magnitude[i] = uint32_t(Draws()());
  if (bits % 32) v.magnitude[v.length - 1] &= (1u << (bits % 32)) - 1;
  v.magnitude[(bits - 1) / 32] |= 1u << ((bits - 1) % 32);
  return v;
}

// The two classes of secrets below `bound`: [0] of half its words (the top
// words zero), [1] of all its words (at least 2^(32 (words - 1))).
struct WordClasses {
  BigInt v[2][kPool];
};

WordClasses ClassesBelow(const BigInt& bound) {
  WordClasses c;
  const uint32_t words = bound.length;
  BigInt base{}, span;
  base.length = words;
  base.magnitude[words - 1] = 1;
  BigInt_Sub(&span, &bound, &base);
  const int spanBits = std::min(BigInt_BitLength(&span), int(32 * (words - 1))) - 1;
  for (int i = 0; i < kPool; ++i) {
    c.v[0][i] = RandomOfBits(int(16 * words));  // top words zero
    const BigInt r = RandomOfBits(spanBits);
    BigInt_Add(&c.v[1][i], &base, &r);
  }
  return c;
}

// Secrets of 32 bits, as a short private key has, against secrets drawn
// uniformly from [1, bound).
WordClasses ShortAndRandomBelow(const BigInt& bound) {
  WordClasses c;
  for (int i = 0; i < kPool; ++i) {
    c.v[0][i] = RandomOfBits(32);
    fips186_range(&c.v[1][i], 1, &bound);
  }
  return c;
}

uint64_t Cycles() {
  _mm_lfence();
  const uint64_t t = __rdtsc();
  _mm_lfence();
  return t;
}

struct Welch {
  double n[2] = {0, 0}, mean[2] = {0, 0}, m2[2] = {0, 0};
  void Add(int c, double x) {
    n[c] += 1;
    const double d = x - mean[c];
    mean[c] += d / n[c];
    m2[c] += d * (x - mean[c]);
  }
  double AbsT() const {
    if (n[0] < 2 || n[1] < 2) return 0;
    const double se = std::sqrt(m2[0] / (n[0] - 1) / n[0] + m2[1] / (n[1] - 1) / n[1]);
    return se > 0 ? std::fabs(mean[0] - mean[1]) / se : 0;
  }
};

// Each call: prepare(class, index) puts the secret in place (not timed),
// run() takes it (timed). Reports t (the largest |t| over the crops) and
// each class's median in cycles.
template <typename Prepare, typename Run>
void WordLengthClasses(benchmark::State& state, Prepare prepare, Run run) {
  std::mt19937_64 pick(99);
  std::vector<uint64_t> cycles;
  std::vector<uint8_t> classes;
  cycles.reserve(size_t(state.max_iterations));
  classes.reserve(size_t(state.max_iterations));
  for (auto _ : state) {
    const uint64_t r = pick();
    const int c = int(r & 1);
    prepare(c, int((r >> 1) % kPool));
    const uint64_t t0 = Cycles();
    run();
    cycles.push_back(Cycles() - t0);
    classes.push_back(uint8_t(c));
  }
  std::vector<uint64_t> sorted = cycles;
  std::sort(sorted.begin(), sorted.end());
  const double crops[] = {1.0, 0.99, 0.95, 0.9, 0.75, 0.5};
  double worst = 0;
  for (double crop : crops) {
    const uint64_t limit = sorted[std::min(sorted.size() - 1, size_t(crop * double(sorted.size())))];
    Welch w;
    for (size_t i = 0; i < cycles.size(); ++i) {
      if (crop == 1.0 || cycles[i] <= limit) w.Add(classes[i], double(cycles[i]));
    }
    worst = std::max(worst, w.AbsT());
  }
  std::vector<uint64_t> of[2];
  for (size_t i = 0; i < cycles.size(); ++i) of[classes[i]].push_back(cycles[i]);
  for (int c = 0; c < 2; ++c) {
    std::nth_element(of[c].begin(), of[c].begin() + long(of[c].size() / 2), of[c].end());
  }
  state.counters["t"] = worst;
  state.counters["short_cycles"] = of[0].empty() ? 0 : double(of[0][of[0].size() / 2]);
  state.counters["full_cycles"] = of[1].empty() ? 0 : double(of[1][of[1].size() / 2]);
}

// The secret power modulo RSA-2048's prime p: the base of either class
// (its conversion into the working form), then the exponent.
void ModExpSecretBaseWords(benchmark::State& state) {
  RsaBenchmarkFixture& f = Rsa();
  const WordClasses c = ClassesBelow(f.key.p);
  BigInt base, out;
  WordLengthClasses(
      state, [&](int k, int i) { base = c.v[k][i]; },
      [&] { BigInt_ModExpSecret(&out, &base, &f.key.dP, &f.key.p, BigInt_BitLength(&f.key.p)); });
}

void ModExpSecretExponentWords(benchmark::State& state) {
  RsaBenchmarkFixture& f = Rsa();
  const WordClasses c = ClassesBelow(f.key.p);
  BigInt base, exponent, out;
  BigInt_SubWord(&base, &f.key.p, 777);
  WordLengthClasses(
      state, [&](int k, int i) { exponent = c.v[k][i]; },
      [&] { BigInt_ModExpSecret(&out, &base, &exponent, &f.key.p, BigInt_BitLength(&f.key.p)); });
}

// The inverse modulo a prime: secp160r1's order (the nonce's inverse) and
// RSA-2048's p (key generation's coefficient).
void ModInverseSecretWords(benchmark::State& state) {
  const BigInt& p = state.range(0) == 0 ? CurveOf(0).curve.order : Rsa().key.p;
  const WordClasses c = ClassesBelow(p);
  BigInt a, out;
  WordLengthClasses(
      state, [&](int k, int i) { a = c.v[k][i]; }, [&] { BigInt_ModInverseSecret(&out, &a, &p); });
}

// The inverse modulo RSA-2048's n by divsteps (the blinding value's).
void ModInverseOddSecretWords(benchmark::State& state) {
  const BigInt& n = Rsa().key.n;
  const WordClasses c = ClassesBelow(n);
  BigInt a, out;
  WordLengthClasses(
      state, [&](int k, int i) { a = c.v[k][i]; }, [&] { BigInt_ModInverseSecretOdd(&out, &a, &n); });
}

// Agreement with the private scalar of either class of d (the ladder on
// the binary curves, the window on the prime curve, and the cofactor).
void EcdhOfClasses(benchmark::State& state, Curve& c, const WordClasses& d) {
  ECKey peer;
  ECDSA_GenerateKey(&c.curve, &peer);
  BigInt secret;
  ECPoint R;
  WordLengthClasses(
      state, [&](int k, int i) { secret = d.v[k][i]; },
      [&] {
        if (ECDH_SharedSecret(&c.curve, &secret, &peer, &R) != 1) std::abort();
      });
}

void EcdhWords(benchmark::State& state) {
  Curve& c = CurveOf(int(state.range(0)));
  EcdhOfClasses(state, c, ClassesBelow(c.curve.order));
}

// secp160r1's k P by itself and ECDH, with a scalar of 32 bits against a
// random one below the order.
void ScalarMulShortWords(benchmark::State& state) {
  Curve& c = CurveOf(0);
  const WordClasses d = ShortAndRandomBelow(c.curve.order);
  ECKey peer;
  ECDSA_GenerateKey(&c.curve, &peer);
  BigInt k;
  ECPoint R;
  WordLengthClasses(
      state, [&](int cls, int i) { k = d.v[cls][i]; }, [&] { ECp_ScalarMul(&c.curve, &R, &k, &peer.Q); });
}

void EcdhShortWords(benchmark::State& state) {
  Curve& c = CurveOf(0);
  EcdhOfClasses(state, c, ShortAndRandomBelow(c.curve.order));
}

// Signing with a private key of either class (d r), and with a nonce of
// either class (the comb, k^-1).
void EcdsaKeyWords(benchmark::State& state) {
  Curve& c = CurveOf(int(state.range(0)));
  const WordClasses d = ClassesBelow(c.curve.order);
  std::vector<BigInt> nonces(kPool);
  for (BigInt& k : nonces) fips186_range(&k, 1, &c.curve.order);
  BigInt key, k, r, s;
  WordLengthClasses(
      state,
      [&](int cls, int i) {
        key = d.v[cls][i];
        k = nonces[size_t(Draws()() % kPool)];
      },
      [&] { signature_nonce::ECDSASignWith(&c.curve, &key, &k, &r, &s, kDigest, 20); });
}

void EcdsaNonceWords(benchmark::State& state) {
  Curve& c = CurveOf(int(state.range(0)));
  const WordClasses n = ClassesBelow(c.curve.order);
  BigInt k, r, s;
  WordLengthClasses(
      state, [&](int cls, int i) { k = n.v[cls][i]; },
      [&] { signature_nonce::ECDSASignWith(&c.curve, &c.key.d, &k, &r, &s, kDigest, 20); });
}

// KCDSA-2048 with a private key x of either class, and with a nonce of
// either class.
void KcdsaKeyWords(benchmark::State& state) {
  KCDSAKey key = Kcdsa2048();
  const WordClasses x = ClassesBelow(key.q);
  std::vector<BigInt> nonces(kPool);
  for (BigInt& k : nonces) fips186_range(&k, 1, &key.q);
  BigInt k, r, s;
  WordLengthClasses(
      state,
      [&](int cls, int i) {
        key.x = x.v[cls][i];
        k = nonces[size_t(Draws()() % kPool)];
      },
      [&] { signature_nonce::KCDSASignWith(&key, KCDSA_HASH_SHA1, &k, &r, &s, kDigest, 20, false); });
}

void KcdsaNonceWords(benchmark::State& state) {
  const KCDSAKey& key = Kcdsa2048();
  const WordClasses n = ClassesBelow(key.q);
  BigInt k, r, s;
  WordLengthClasses(
      state, [&](int cls, int i) { k = n.v[cls][i]; },
      [&] { signature_nonce::KCDSASignWith(&key, KCDSA_HASH_SHA1, &k, &r, &s, kDigest, 20, false); });
}

// Miller-Rabin on a secret 512-bit prime p = 3 mod 4 (so p - 1 = 2 d with
// d odd and the test is one power and a comparison): primes whose d has
// its words between the top and the bottom three zero, and primes of random
// words.
void MillerRabinWords(benchmark::State& state) {
  std::vector<BigInt> primes[2];
  BigInt top{};
  top.length = 16;
  top.magnitude[15] = 0x80000000u;
  while (primes[0].size() < 8) {
    BigInt n, low = RandomOfBits(90);
    low.magnitude[0] |= 3u;
    BigInt_Add(&n, &top, &low);
    if (BigInt_IsProbablePrime(&n) == 1) primes[0].push_back(n);
  }
  while (primes[1].size() < 8) {
    BigInt n;
    if (BigInt_GeneratePrime(&n, 512) == 1 && (n.magnitude[0] & 3u) == 3u) primes[1].push_back(n);
  }
  BigInt n;
  WordLengthClasses(
      state, [&](int cls, int i) { n = primes[cls][size_t(i) % 8]; },
      [&] {
        if (BigInt_MillerRabin(&n, 1) != 1) std::abort();
      });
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

BENCHMARK(ModExpSecretBaseWords)->Iterations(100000);
BENCHMARK(ModExpSecretExponentWords)->Iterations(100000);
BENCHMARK(ModInverseSecretWords)->Arg(0)->Iterations(1000000);
BENCHMARK(ModInverseSecretWords)->Arg(1)->Iterations(100000);
BENCHMARK(ModInverseOddSecretWords)->Iterations(100000);
BENCHMARK(EcdhWords)->Arg(0)->Arg(1)->Arg(2)->Iterations(500000);
BENCHMARK(ScalarMulShortWords)->Iterations(1000000);
BENCHMARK(EcdhShortWords)->Iterations(1000000);
BENCHMARK(EcdsaKeyWords)->Arg(0)->Arg(1)->Arg(2)->Iterations(500000);
BENCHMARK(EcdsaNonceWords)->Arg(0)->Arg(1)->Arg(2)->Iterations(500000);
BENCHMARK(KcdsaKeyWords)->Iterations(150000);
BENCHMARK(KcdsaNonceWords)->Iterations(150000);
BENCHMARK(MillerRabinWords)->Iterations(200000);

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
