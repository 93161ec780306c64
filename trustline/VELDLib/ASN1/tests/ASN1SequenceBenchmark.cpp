// Building a large SEQUENCE: records of thousands of members (CRLs, SET OF
// certificates) append their components one by one, which must cost time in
// proportion to the number of components.
#include <benchmark/benchmark.h>

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "ASN1Sequence.h"

namespace {

// n INTEGER components added as objects, then the whole SEQUENCE encoded.
void BuildIntegers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ASN1Sequence seq;
    ASN1Integer member;
    for (int i = 0; i < n; ++i) {
      member.setInteger(i * 7919);
      seq.addComponent(member);
    }
    benchmark::DoNotOptimize(seq.toASN1Object().getLength());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BuildIntegers)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// n ready encoded components of 100 bytes (a CRL entry's size) each.
void BuildEntries(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ASN1OctetString entry;
  entry.setValue(ByteString(std::string(98, 'e').c_str()));
  const ByteString encoded = entry.toASN1Object();
  for (auto _ : state) {
    ASN1Sequence seq;
    for (int i = 0; i < n; ++i) seq.addComponent(encoded, -1);
    benchmark::DoNotOptimize(seq.toASN1Object().getLength());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BuildEntries)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
