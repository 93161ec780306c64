// Large page data through the control's setters and the string cipher: 100 MB
// of bytes as Base64 text, as hex text and as a byte array, and 100 MB of text
// through ExecEncrypt and ExecDecrypt (PAGE_DATA_MB sets another size). Each
// figure is bytes of data a second of wall time; on a loaded machine the CPU
// column is the one to compare. The peak resident size of the process is
// reported beside them so that the memory a conversion needs shows as well
// (run one benchmark at a time with --benchmark_filter for a peak of its own).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ComTypes.h"
#include "HexDigits.h"
#include "VXTCore.h"
#include "Variant.h"
#include "CWebAgentCtrl.h"
#include "internal/CryptoCore.h"

namespace {

size_t DataBytes() {
  const char* mb = std::getenv("PAGE_DATA_MB");
  return static_cast<size_t>(mb ? std::atoi(mb) : 100) << 20;
}

// A line of /proc/self/status in MB ("VmRSS:", "VmHWM:").
double StatusMB(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, std::strlen(key)) == 0) kb = std::atof(line + std::strlen(key));
  std::fclose(f);
  return kb / 1024.0;
}

std::vector<uint8_t> RandomBytes(size_t n) {
  std::mt19937_64 gen(7);
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i + 8 <= n; i += 8) {
    const uint64_t v = gen();
    for (int k = 0; k < 8; ++k) b[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  return b;
}

// The high-water mark of the resident size starts again from here (Linux
// resets it on "5" written to clear_refs); what the process holds now is
// returned, so that what a conversion adds shows apart from its input.
double ResetPeak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
  return StatusMB("VmRSS:");
}

void Finish(benchmark::State& state, size_t bytes, double base_mb) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  const double peak = StatusMB("VmHWM:");
  state.counters["data_MB"] = static_cast<double>(bytes >> 20);
  state.counters["peak_MB"] = peak;
  state.counters["added_MB"] = peak - base_mb;
}

struct Control {
  CWebAgentCtrl* ctl = new CWebAgentCtrl;
  ~Control() { ctl->Release(); }
};

// A text setter given the page's text for `bytes` bytes of data.
void RunTextSetter(benchmark::State& state, int32_t (CWebAgentCtrl::*setter)(BSTR), std::string text, size_t bytes) {
  BSTR bstr = BstrFromAnsi(text);
  text.clear();
  text.shrink_to_fit();
  Control c;
  const double base = ResetPeak();
  for (auto _ : state) {
    if ((c.ctl->*setter)(bstr) != 0) state.SkipWithError("the setter failed");
  }
  SysFreeString(bstr);
  Finish(state, bytes, base);
}

void BM_SetDataBase64(benchmark::State& state) {
  const auto data = RandomBytes(DataBytes());
  std::string text;
  crypto_core::Base64Encode(data.data(), static_cast<int>(data.size()), &text);
  RunTextSetter(state, &CWebAgentCtrl::SetDataBase64, std::move(text), data.size());
}

void BM_Base64Encode(benchmark::State& state) {
  const auto data = RandomBytes(DataBytes());
  const double base = ResetPeak();
  for (auto _ : state) {
    std::string text;
    if (!crypto_core::Base64Encode(data.data(), static_cast<int>(data.size()), &text))
      state.SkipWithError("Base64Encode failed");
    benchmark::DoNotOptimize(text.data());
  }
  Finish(state, data.size(), base);
}

void BM_SetCertDataHex(benchmark::State& state) {
  const auto data = RandomBytes(DataBytes());
  RunTextSetter(state, &CWebAgentCtrl::SetCertDataHex, hexdigits::UpperText(data.data(), data.size()), data.size());
}

void BM_SetDataBin(benchmark::State& state) {
  const auto data = RandomBytes(DataBytes());
  VARIANT bytes = MakeBytesVariant(data.data(), data.size());
  Control c;
  const double base = ResetPeak();
  for (auto _ : state) {
    if (c.ctl->SetDataBin(bytes) != 0) state.SkipWithError("SetDataBin failed");
  }
  VariantClear(&bytes);
  Finish(state, data.size(), base);
}

// The string cipher: 100 MB of text to Base64 cipher text and back.
BSTR LetterText(size_t n) {
  auto data = RandomBytes(n);
  for (auto& b : data) b = static_cast<uint8_t>('A' + b % 26);
  return BstrFromAnsi(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

void BM_ExecEncrypt(benchmark::State& state) {
  BSTR plain = LetterText(DataBytes());
  BSTR key = BstrFromAnsi("page key");
  Control c;
  const double base = ResetPeak();
  for (auto _ : state) {
    BSTR cipher = c.ctl->ExecEncrypt(key, plain);
    if (SysStringLen(cipher) == 0) state.SkipWithError("ExecEncrypt failed");
    SysFreeString(cipher);
  }
  Finish(state, SysStringLen(plain), base);
  SysFreeString(plain);
  SysFreeString(key);
}

void BM_ExecDecrypt(benchmark::State& state) {
  BSTR plain = LetterText(DataBytes());
  BSTR key = BstrFromAnsi("page key");
  Control c;
  BSTR cipher = c.ctl->ExecEncrypt(key, plain);
  const double base = ResetPeak();
  for (auto _ : state) {
    BSTR back = c.ctl->ExecDecrypt(key, cipher);
    if (SysStringLen(back) != SysStringLen(plain)) state.SkipWithError("the text did not come back");
    SysFreeString(back);
  }
  Finish(state, SysStringLen(plain), base);
  SysFreeString(cipher);
  SysFreeString(plain);
  SysFreeString(key);
}

// The conversions themselves, into memory already in use: what they cost
// apart from the system's price for fresh pages (which the yardstick below
// shows, and which sets the pace of the setters on a busy machine).
void BM_CoreBase64DecodeWarm(benchmark::State& state) {
  const auto data = RandomBytes(DataBytes());
  std::string text;
  crypto_core::Base64Encode(data.data(), static_cast<int>(data.size()), &text);
  std::vector<uint8_t> out(data.size() + 3, 1);
  const double base = ResetPeak();
  for (auto _ : state) {
    int n = static_cast<int>(out.size());
    if (QXBase64Decode(text.data(), static_cast<int>(text.size()), out.data(), &n) != 0)
      state.SkipWithError("QXBase64Decode failed");
  }
  Finish(state, data.size(), base);
}

void BM_CoreBase64EncodeWarm(benchmark::State& state) {
  const auto data = RandomBytes(DataBytes());
  std::string text(data.size() / 3 * 4 + 8, 'x');
  const double base = ResetPeak();
  for (auto _ : state) {
    int n = static_cast<int>(text.size());
    if (QXBase64Encode(data.data(), static_cast<int>(data.size()), text.data(), &n) != 0)
      state.SkipWithError("QXBase64Encode failed");
  }
  Finish(state, data.size(), base);
}

// The yardstick: the data copied once into fresh memory, as any conversion
// that makes its output must at least do.
void BM_PlainCopy(benchmark::State& state) {
  const auto data = RandomBytes(DataBytes());
  const double base = ResetPeak();
  for (auto _ : state) {
    std::vector<uint8_t> copy(data);
    benchmark::DoNotOptimize(copy.data());
  }
  Finish(state, data.size(), base);
}

// The largest barcode request the bounds allow (126 pages of the widest
// matrix, 4,096 dots: some 267 MB of page images), issued and taken by the
// page as bytes or as Base64 text. What the process adds to its resident
// size over both calls is reported against the pages' bytes (x_pages) and
// against what the page receives in the control's own 8-bit form (x_result:
// the bytes, or the Base64 text); one iteration each, as a page makes one
// such request. Run under `/usr/bin/time -v` with --benchmark_filter for a
// process of its own.
void IssueLargest(benchmark::State& state, int32_t type) {
  Control c;
  if (c.ctl->SetCreateBarcodeOption(4096, 0, 0, 1) != 0) return state.SkipWithError("the option was refused");
  const auto data = RandomBytes(3000);
  VARIANT bytes = MakeBytesVariant(data.data(), data.size());
  std::string pages;
  for (int i = 1; i <= 126; ++i) pages += "p" + std::to_string(i) + "$";
  BSTR serial = BstrFromAnsi("2024-000125"), doc = BstrFromAnsi("doc"), names = BstrFromAnsi(pages),
       kind = BstrFromAnsi("STXT%$");
  size_t page_bytes = 0, result_bytes = 0;
  double added = 0;
  for (auto _ : state) {
    if (c.ctl->SetBarcodeDataBin(bytes) != 0) return state.SkipWithError("SetBarcodeDataBin failed");
    const double base = ResetPeak();
    if (c.ctl->ExecCreateBarcode(type, serial, doc, names, kind) != 0) return state.SkipWithError("the issue failed");
    int32_t taken_type = 0;
    VARIANT result;
    VariantInit(&result);
    if (c.ctl->GetBarcodeData(&taken_type, &result) != 0) return state.SkipWithError("GetBarcodeData failed");
    added = StatusMB("VmHWM:") - base;
    if (result.vt == VT_BSTR) {
      result_bytes = SysStringLen(result.bstrVal);
      page_bytes = result_bytes / 4 * 3;
    } else {
      result_bytes = page_bytes = result.parray ? result.parray->rgsabound[0].cElements : 0;
    }
    VariantClear(&result);
  }
  VariantClear(&bytes);
  for (BSTR b : {serial, doc, names, kind}) SysFreeString(b);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page_bytes));
  state.counters["pages_MB"] = static_cast<double>(page_bytes) / (1 << 20);
  state.counters["added_MB"] = added;
  state.counters["x_pages"] = added / (static_cast<double>(page_bytes) / (1 << 20));
  state.counters["x_result"] = added / (static_cast<double>(result_bytes) / (1 << 20));
}

void BM_IssueLargestBarcodeBytes(benchmark::State& state) { IssueLargest(state, 2); }
void BM_IssueLargestBarcodeBase64(benchmark::State& state) { IssueLargest(state, 1); }

BENCHMARK(BM_IssueLargestBarcodeBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_IssueLargestBarcodeBase64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoreBase64DecodeWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoreBase64EncodeWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetDataBase64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetCertDataHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetDataBin)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExecEncrypt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExecDecrypt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
