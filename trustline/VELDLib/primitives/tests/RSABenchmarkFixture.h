// The RSA-2048 key, DigestInfo and signature the RSA benchmarks share, and
// the same key in OpenSSL's form (the yardstick only).
#pragma once

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <vector>

#include "RSA.h"
#include "SHA256.h"

// Built once per process through the function-local static in the benchmark file, so key
// generation and the reference signature stay outside every timed loop; pkey holds the same
// private key in OpenSSL's form.
struct RsaBenchmarkFixture {
  RSAKey key;
  std::vector<uint8_t> info;  // the DigestInfo signed
  std::vector<uint8_t> digest;
  std::vector<uint8_t> signature;
  EVP_PKEY* pkey = nullptr;

  RsaBenchmarkFixture() {
    if (RSA_GenerateKey(&key, 2048, 65537) != 1) std::abort();
    static const uint8_t kPrefix[] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                      0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
    const uint8_t message[] = "the document to be signed";
    digest.resize(32);
    // sizeof counts the string's terminating NUL, so 26 bytes are hashed, not 25.
    sha256_digest(digest.data(), message, sizeof message);
    // info is the 19 prefix bytes followed by the 32-byte digest, 51 bytes in all; the sign loops
    // sign exactly these bytes.
    info.assign(kPrefix, kPrefix + sizeof kPrefix);
    info.insert(info.end(), digest.begin(), digest.end());
    signature.resize(256);
    int length = 0;
    if (RSA_SignPKCS1(&key, signature.data(), &length, info.data(), int(info.size())) != 1) std::abort();
    // The library's DER encoding of the private key is parsed back by d2i_PrivateKey, which
    // advances p, so OpenSSL and the library work on identical key material.
    std::vector<uint8_t> der(static_cast<size_t>(RSA_PrivateKeyBlobSize(&key)));
    RSA_EncodePrivateKey(&key, der.data());
    const unsigned char* p = der.data();
    pkey = d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, long(der.size()));
    if (pkey == nullptr) std::abort();
  }
};

// The fixture's signing and verification loops.
inline void RsaSignLoop(benchmark::State& state, RsaBenchmarkFixture& f) {
  uint8_t sig[256];
  int length = 0;
  for (auto _ : state) {
    if (RSA_SignPKCS1(&f.key, sig, &length, f.info.data(), int(f.info.size())) != 1) std::abort();
    benchmark::DoNotOptimize(sig);
  }
}

inline void RsaVerifyLoop(benchmark::State& state, RsaBenchmarkFixture& f) {
  // Cleared first, then given only n and e, so verification runs against the public half and
  // cannot draw on any private field.
  RSAKey pub;
  RSA_ClearKey(&pub);
  pub.n = f.key.n;
  pub.e = f.key.e;
  for (auto _ : state) {
    if (RSA_VerifyPKCS1(&pub, f.info.data(), int(f.info.size()), f.signature.data(), 256) != 1) std::abort();
  }
}
