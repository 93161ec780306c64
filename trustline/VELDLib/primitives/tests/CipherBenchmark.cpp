// Throughput of SEED-CBC and ARIA-128-CBC on 8 KiB buffers, the size that
// `openssl speed -evp seed-cbc -bytes 8192` reports, for comparing the two.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BlockModes.h"

namespace {

constexpr size_t kBufferSize = 8192;

template <class Setup, class Run>
void RunCbc(benchmark::State& state, Setup setup, Run run) {
  std::vector<uint8_t> in(kBufferSize), out(kBufferSize);
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 31 + 7);
  uint8_t key[16], iv[16];
  for (int i = 0; i < 16; ++i) {
    key[i] = uint8_t(i);
    iv[i] = uint8_t(0xf0 | i);
  }
  auto context = setup(key);
  for (auto _ : state) {
    run(&context, out.data(), in.data(), in.size(), iv);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBufferSize));
}

void SeedCbcEncrypt(benchmark::State& state) {
  RunCbc(
      state,
      [](const uint8_t* key) {
        SEED_KeyContext c;
        SEED_KeySchedule(&c, key);
        return c;
      },
      SEED_CBCEncrypt);
}

void SeedCbcDecrypt(benchmark::State& state) {
  RunCbc(
      state,
      [](const uint8_t* key) {
        SEED_KeyContext c;
        SEED_KeySchedule(&c, key);
        return c;
      },
      SEED_CBCDecrypt);
}

void Aria128CbcEncrypt(benchmark::State& state) {
  RunCbc(
      state,
      [](const uint8_t* key) {
        ARIA_KeyContext c;
        ARIA_KeySchedule(&c, key, 128);
        return c;
      },
      ARIA_CBCEncrypt);
}

void Aria128CbcDecrypt(benchmark::State& state) {
  RunCbc(
      state,
      [](const uint8_t* key) {
        ARIA_KeyContext c;
        ARIA_KeySchedule(&c, key, 128);
        return c;
      },
      ARIA_CBCDecrypt);
}

BENCHMARK(SeedCbcEncrypt);
BENCHMARK(SeedCbcDecrypt);
BENCHMARK(Aria128CbcEncrypt);
BENCHMARK(Aria128CbcDecrypt);

}  // namespace

BENCHMARK_MAIN();
