// Throughput of SEED-CBC and ARIA-128-CBC on 8 KiB buffers, the size that
// `openssl speed -evp seed-cbc -bytes 8192` reports, for comparing the two.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BlockModes.h"

namespace {

constexpr size_t kBufferSize = 8192;

SEED_KeyContext Expand(const uint8_t* key, SEED_KeyContext*) {
  SEED_KeyContext c;
  SEED_KeySchedule(&c, key);
  return c;
}

ARIA_KeyContext Expand(const uint8_t* key, ARIA_KeyContext*) {
  ARIA_KeyContext c;
  ARIA_KeySchedule(&c, key, 128);
  return c;
}

// One CBC direction of one cipher over the same 8 KiB buffer, with a
// 128-bit key.
template <class Key, int (*Cbc)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*)>
void RunCbc(benchmark::State& state) {
  std::vector<uint8_t> in(kBufferSize), out(kBufferSize);
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 31 + 7);
  uint8_t key[16], iv[16];
  for (int i = 0; i < 16; ++i) {
    key[i] = uint8_t(i);
    iv[i] = uint8_t(0xf0 | i);
  }
  const Key context = Expand(key, static_cast<Key*>(nullptr));
  for (auto _ : state) {
    Cbc(&context, out.data(), in.data(), in.size(), iv);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBufferSize));
}

void SeedCbcEncrypt(benchmark::State& s) { RunCbc<SEED_KeyContext, SEED_CBCEncrypt>(s); }
void SeedCbcDecrypt(benchmark::State& s) { RunCbc<SEED_KeyContext, SEED_CBCDecrypt>(s); }
void Aria128CbcEncrypt(benchmark::State& s) { RunCbc<ARIA_KeyContext, ARIA_CBCEncrypt>(s); }
void Aria128CbcDecrypt(benchmark::State& s) { RunCbc<ARIA_KeyContext, ARIA_CBCDecrypt>(s); }

BENCHMARK(SeedCbcEncrypt);
BENCHMARK(SeedCbcDecrypt);
BENCHMARK(Aria128CbcEncrypt);
BENCHMARK(Aria128CbcDecrypt);

}  // namespace

BENCHMARK_MAIN();
