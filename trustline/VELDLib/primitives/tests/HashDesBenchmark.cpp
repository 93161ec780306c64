// Throughput of the digests and of triple DES on 8 KiB buffers, to compare
// with `openssl speed -evp sha1 sha256 des-ede3-cbc` on the same machine.
// SHA-1 and SHA-256 run once on each engine; compare_sha_speed.py runs them
// in turns with OpenSSL.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "DES.h"
#include "HAS160.h"
#include "MD5.h"
#include "SHA1.h"
#include "SHA256.h"
#include "ShaEngine.h"

namespace {

constexpr size_t kBufferSize = 8192;

std::vector<uint8_t> Filler() {
  std::vector<uint8_t> data(kBufferSize);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 31 + 7);
  return data;
}

template <typename Context, void (*Init)(Context*), void (*Update)(Context*, const uint8_t*, uint32_t),
          void (*Final)(Context*, uint8_t*), size_t kDigestSize, int kEngine = SHA_ENGINE_PORTABLE>
void BM_Digest(benchmark::State& state) {
  if (!sha_engine_select(kEngine)) {
    state.SkipWithError("this processor has no SHA extensions");
    return;
  }
  auto data = Filler();
  uint8_t digest[kDigestSize];
  for (auto _ : state) {
    Context ctx;
    Init(&ctx);
    Update(&ctx, data.data(), uint32_t(data.size()));
    Final(&ctx, digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK_TEMPLATE(BM_Digest, MD5_CTX, md5_init, md5_update, md5_final, 16)->Name("MD5/8KiB");
BENCHMARK_TEMPLATE(BM_Digest, SHA1_CTX, sha1_init, sha1_update, sha1_final, 20)->Name("SHA1/8KiB/portable");
BENCHMARK_TEMPLATE(BM_Digest, SHA1_CTX, sha1_init, sha1_update, sha1_final, 20, SHA_ENGINE_EXTENSIONS)
    ->Name("SHA1/8KiB/extensions");
BENCHMARK_TEMPLATE(BM_Digest, SHA256_CTX, sha256_init, sha256_update, sha256_final, 32)->Name("SHA256/8KiB/portable");
BENCHMARK_TEMPLATE(BM_Digest, SHA256_CTX, sha256_init, sha256_update, sha256_final, 32, SHA_ENGINE_EXTENSIONS)
    ->Name("SHA256/8KiB/extensions");
BENCHMARK_TEMPLATE(BM_Digest, HAS160_CTX, has160_init, has160_update, has160_final, 20)->Name("HAS160/8KiB");

// CBC encryption with the chaining value held in two words, as the cipher
// modes run it, so that the figure is comparable with des-ede3-cbc.
void BM_TripleDesCbc(benchmark::State& state) {
  auto data = Filler();
  std::vector<uint8_t> out(data.size());
  const uint8_t key[24] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x23, 0x45, 0x67, 0x89,
                           0xAB, 0xCD, 0xEF, 0x01, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23};
  TDES_KeyContext ctx;
  TDES_KeySchedule(&ctx, key);
  for (auto _ : state) {
    uint32_t chain[2] = {0, 0};
    for (size_t off = 0; off < data.size(); off += 8) {
      const uint8_t* p = data.data() + off;
      chain[0] ^= uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
      chain[1] ^= uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
      TDES_EncryptBlock(&ctx, chain);
      uint8_t* q = out.data() + off;
      for (int i = 0; i < 4; ++i) {
        q[i] = uint8_t(chain[0] >> (8 * i));
        q[4 + i] = uint8_t(chain[1] >> (8 * i));
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_TripleDesCbc)->Name("TDES-CBC/8KiB");

}  // namespace

BENCHMARK_MAIN();
