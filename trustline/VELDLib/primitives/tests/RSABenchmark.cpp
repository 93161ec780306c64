// RSA-2048 signing (CRT, over a SHA-256 DigestInfo) and verification
// (e = 65537) beside OpenSSL's EVP_PKEY_sign and EVP_PKEY_verify with the
// same key and digest. OpenSSL is the yardstick only; the library never
// links it. `openssl speed rsa2048` on the same machine gives the other
// figure to compare with.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdlib>
#include <vector>

#include "RSABenchmarkFixture.h"

namespace {

RsaBenchmarkFixture& Shared() {
  static RsaBenchmarkFixture f;
  return f;
}

void BM_Sign(benchmark::State& state) { RsaSignLoop(state, Shared()); }

void BM_Verify(benchmark::State& state) { RsaVerifyLoop(state, Shared()); }

EVP_PKEY_CTX* OpensslContext(RsaBenchmarkFixture& f, bool sign) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(f.pkey, nullptr);
  if (ctx == nullptr || (sign ? EVP_PKEY_sign_init(ctx) : EVP_PKEY_verify_init(ctx)) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) <= 0 ||
      EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256()) <= 0) {
    std::abort();
  }
  return ctx;
}

void BM_OpensslSign(benchmark::State& state) {
  RsaBenchmarkFixture& f = Shared();
  EVP_PKEY_CTX* ctx = OpensslContext(f, true);
  uint8_t sig[256];
  for (auto _ : state) {
    size_t length = sizeof sig;
    EVP_PKEY_sign(ctx, sig, &length, f.digest.data(), f.digest.size());
    benchmark::DoNotOptimize(sig);
  }
  EVP_PKEY_CTX_free(ctx);
}

void BM_OpensslVerify(benchmark::State& state) {
  RsaBenchmarkFixture& f = Shared();
  EVP_PKEY_CTX* ctx = OpensslContext(f, false);
  for (auto _ : state) {
    if (EVP_PKEY_verify(ctx, f.signature.data(), 256, f.digest.data(), f.digest.size()) != 1) std::abort();
  }
  EVP_PKEY_CTX_free(ctx);
}

BENCHMARK(BM_Sign)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpensslSign)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Verify)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpensslVerify)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
