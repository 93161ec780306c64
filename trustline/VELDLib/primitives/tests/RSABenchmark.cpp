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

#include "RSA.h"
#include "SHA256.h"

namespace {

struct Fixture {
  RSAKey key;
  std::vector<uint8_t> info;  // the DigestInfo signed
  std::vector<uint8_t> digest;
  std::vector<uint8_t> signature;
  EVP_PKEY* pkey = nullptr;

  Fixture() {
    if (RSA_GenerateKey(&key, 2048, 65537) != 1) std::abort();
    static const uint8_t kPrefix[] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                      0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
    const uint8_t message[] = "the document to be signed";
    digest.resize(32);
    sha256_digest(digest.data(), message, sizeof message);
    info.assign(kPrefix, kPrefix + sizeof kPrefix);
    info.insert(info.end(), digest.begin(), digest.end());
    signature.resize(256);
    int length = 0;
    if (RSA_SignPKCS1(&key, signature.data(), &length, info.data(), int(info.size())) != 1) std::abort();
    std::vector<uint8_t> der(static_cast<size_t>(RSA_PrivateKeyBlobSize(&key)));
    RSA_EncodePrivateKey(&key, der.data());
    const unsigned char* p = der.data();
    pkey = d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, long(der.size()));
    if (pkey == nullptr) std::abort();
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_Sign(benchmark::State& state) {
  Fixture& f = Shared();
  uint8_t sig[256];
  int length = 0;
  for (auto _ : state) {
    RSA_SignPKCS1(&f.key, sig, &length, f.info.data(), int(f.info.size()));
    benchmark::DoNotOptimize(sig);
  }
}

void BM_Verify(benchmark::State& state) {
  Fixture& f = Shared();
  RSAKey pub;
  RSA_ClearKey(&pub);
  pub.n = f.key.n;
  pub.e = f.key.e;
  for (auto _ : state) {
    if (RSA_VerifyPKCS1(&pub, f.info.data(), int(f.info.size()), f.signature.data(), 256) != 1) std::abort();
  }
}

EVP_PKEY_CTX* OpensslContext(Fixture& f, bool sign) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(f.pkey, nullptr);
  if (ctx == nullptr || (sign ? EVP_PKEY_sign_init(ctx) : EVP_PKEY_verify_init(ctx)) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) <= 0 ||
      EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256()) <= 0) {
    std::abort();
  }
  return ctx;
}

void BM_OpensslSign(benchmark::State& state) {
  Fixture& f = Shared();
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
  Fixture& f = Shared();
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
