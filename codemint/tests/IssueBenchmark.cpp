// Issuing a 100 KB document over 10 pages the way the web control asks for it
// (images of 1200-dot matrices at 450 dpi), beside the shares of zlib and
// libzint in that work: zlib compressing the same payload, and libzint
// encoding ten records of the same size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zint.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Codemint.h"
#include "ProfileStore.h"

namespace {

constexpr int kPages = 10;
constexpr size_t kDocumentBytes = 100000;
constexpr size_t kRecordItemsBytes = 110;  // the items of a page record besides its slice

// A ledger of issued documents as text: numbered lines of serials, names,
// places, amounts and states. It compresses to about 19 KB, which ten symbols
// at error correction M hold with their records.
std::string Ledger() {
  static const char* const kWords[] = {"SEOUL", "BUSAN", "DAEGU", "INCHEON", "GWANGJU", "DAEJEON", "ULSAN", "SEJONG",
                                       "SUWON", "JEONJU", "KIM", "LEE", "PARK", "CHOI", "JUNG", "KANG"};
  std::mt19937 gen(42);
  const auto word = [&] { return kWords[gen() % 16]; };
  std::string text;
  char line[160];
  for (int i = 1; text.size() < kDocumentBytes; ++i) {
    const char* a = word();
    const char* b = word();
    const char* c = word();
    const unsigned road = gen() % 100;
    const unsigned amount = gen() % 100000 * 10;
    const char* state = gen() % 2 ? "PAID" : "DUE";
    std::snprintf(line, sizeof line, "%06d|ISSUE-2026-%08d|%s %s|%s-RO %u|AMOUNT %7u KRW|STATUS %s\n", i, 20000 + i, a,
                  b, c, road, amount, state);
    text += line;
  }
  text.resize(kDocumentBytes);
  return text;
}

std::string ControlProfile() {
  std::string pages;
  for (int i = 1; i <= kPages; ++i)
    pages += "<Page name=\"p" + std::to_string(i) +
             "\" width=\"10200\" height=\"15030\"><MatrixSize width=\"1200\" minheight=\"0\" maxheight=\"0\"/></Page>";
  return "<Mintwork><Doc name=\"doc\">" + pages +
         "</Doc><Module sitecode=\"105\" version=\"2.3.1.2\" processlevel=\"0\" orgname=\"\">"
         "<MatrixModule convert2img=\"1\" density=\"3\" dpi=\"450\"/><CryptoModule protecttype=\"none\"/></Module>"
         "</Mintwork>";
}

// The control's one raw item: kind 165, tag 17, 4-byte length, the data.
std::string RawItem(const std::string& data) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  return std::string{'\xA5', '\x11', static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                     static_cast<char>(n >> 8), static_cast<char>(n)} +
         data;
}

// state.range(0) 1: the heap keeps what is freed, as a long-running
// process's heap does, so every call finds its 13 MB of images and output in
// pages it touched before. 0: glibc's defaults, where the pages come fresh
// from the kernel and each costs a page fault (about 50 us in the virtual
// machines we measure on, a few hundred times a memory copy's cost).
void BM_IssueTenPageDocument(benchmark::State& state) {
  if (state.range(0) == 1) {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
  }
  const std::string profile = ControlProfile();
  if (std::string(LoadProfileData(profile.c_str())) != "OK$") {
    state.SkipWithError("profile refused");
    return;
  }
  const std::string item = RawItem(Ledger());
  std::string pages;
  for (int i = 1; i <= kPages; ++i) pages += "p" + std::to_string(i) + "$";
  size_t output = 0;
  for (auto _ : state) {
    unsigned char* out = nullptr;
    int length = 0;
    const char* reply = CMX_CreateMatrix2Bin(codemint::GlobalProfile(), "SN-0001", "doc", pages.c_str(), 0, &out,
                                             &length, nullptr, 0, nullptr,
                                             reinterpret_cast<const unsigned char*>(item.data()),
                                             static_cast<int>(item.size()));
    if (!out) {
      state.SkipWithError(reply);
      break;
    }
    output = static_cast<size_t>(length);
    CMX_Free(out);
  }
  state.counters["output_bytes"] = static_cast<double>(output);
  FreeProfile();
}
BENCHMARK(BM_IssueTenPageDocument)->ArgName("warm_heap")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZlibShare(benchmark::State& state) {
  const std::string payload = RawItem(Ledger()) + std::string(10, '\0');  // with the time item
  std::vector<Bytef> out(compressBound(payload.size()));
  for (auto _ : state) {
    uLongf size = out.size();
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(payload.data()), payload.size(), Z_BEST_COMPRESSION);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ZlibShare)->Unit(benchmark::kMillisecond);

void BM_ZintShare(benchmark::State& state) {
  // Records as large as the document's: a tenth of its compressed payload
  // with the other items, of bytes as random as compressed ones.
  const std::string payload = RawItem(Ledger()) + std::string(10, '\0');
  std::vector<Bytef> compressed(compressBound(payload.size()));
  uLongf size = compressed.size();
  compress2(compressed.data(), &size, reinterpret_cast<const Bytef*>(payload.data()), payload.size(), Z_BEST_COMPRESSION);
  const std::string record(reinterpret_cast<const char*>(compressed.data()), size / kPages + kRecordItemsBytes);
  for (auto _ : state) {
    for (int i = 0; i < kPages; ++i) {
      zint_symbol* s = ZBarcode_Create();
      s->symbology = BARCODE_QRCODE;
      s->input_mode = DATA_MODE;
      s->option_1 = 2;
      s->option_3 = 1 << 8;  // mask pattern 000, as the engine draws them
      s->scale = 0.5f;
      s->output_options = BARCODE_QUIET_ZONES;
      ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(record.data()),
                                 static_cast<int>(record.size()), 0);
      benchmark::DoNotOptimize(s->bitmap);
      ZBarcode_Delete(s);
    }
  }
}
BENCHMARK(BM_ZintShare)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
