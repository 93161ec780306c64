// What registry calls cost as the registry grows: parsing is linear in the
// file's size however long its key lines, and calls on an unchanged file do
// not parse it again.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Registry.h"
#include "WinPath.h"

namespace {

using winpath::Hive;
namespace reg = winpath::registry;

// A key `levels` deep below Software, with every key above it, as the
// registry writes it: the file grows with the square of the depth.
std::string DeepKey(int levels) {
  std::string key = "Software";
  for (int i = 0; i < levels; ++i) key += "\\k";
  return key;
}

std::string DeepRegistryText(int levels) {
  std::vector<winpath::RegistryKeyRecord> keys;
  keys.push_back({Hive::kCurrentUser, "", {}});
  const std::string key = DeepKey(levels);
  for (size_t i = 0; i <= key.size(); ++i)
    if (i == key.size() || key[i] == '\\') keys.push_back({Hive::kCurrentUser, key.substr(0, i), {}});
  keys.back().values.push_back({"Deep", {winpath::kRegSz, {'y', 0}}});
  return winpath::FormatRegistryFile(keys);
}

// Many values under one key.
std::string WideRegistryText(int values) {
  std::vector<winpath::RegistryKeyRecord> keys{{Hive::kCurrentUser, "", {}}, {Hive::kCurrentUser, "Software", {}}};
  for (int i = 0; i < values; ++i)
    keys.back().values.push_back({"value" + std::to_string(i), {winpath::kRegDword, {1, 2, 3, 4}}});
  return winpath::FormatRegistryFile(keys);
}

void ParseDeepKeys(benchmark::State& state) {
  const std::string text = DeepRegistryText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(winpath::ParseRegistryFile(text));
  state.SetComplexityN(static_cast<int64_t>(text.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseDeepKeys)->RangeMultiplier(2)->Range(64, 2048)->Complexity(benchmark::oN);

void ParseManyValues(benchmark::State& state) {
  const std::string text = WideRegistryText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(winpath::ParseRegistryFile(text));
  state.SetComplexityN(static_cast<int64_t>(text.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseManyValues)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN);

// A machine of its own in a fresh folder, holding a key line of about 1 KB
// (a 500-level key) beside the defaults.
class DeepMachine {
 public:
  DeepMachine() {
    char templ[] = "/tmp/registry-bench-XXXXXX";
    root_ = mkdtemp(templ);
    winpath::Machine m;
    m.root = root_;
    scoped_ = std::make_unique<winpath::ScopedMachine>(m);
    reg::CreateKey(Hive::kCurrentUser, DeepKey(500));
    reg::SetString(Hive::kCurrentUser, DeepKey(500), "Deep", "yes");
  }
  ~DeepMachine() {
    scoped_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::string root_;
  std::unique_ptr<winpath::ScopedMachine> scoped_;
};

// What a page host's start does many times over: read a value of an
// unchanged registry.
void ReadUnchangedRegistry(benchmark::State& state) {
  DeepMachine machine;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        reg::GetString(Hive::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"));
}
BENCHMARK(ReadUnchangedRegistry);

// Registering again what is registered: changes that change nothing and
// write nothing.
void RegisterAgain(benchmark::State& state) {
  DeepMachine machine;
  for (auto _ : state) {
    reg::CreateKey(Hive::kCurrentUser, DeepKey(500));
    reg::SetString(Hive::kCurrentUser, DeepKey(500), "Deep", "yes");
  }
}
BENCHMARK(RegisterAgain);

// A change that is written: one save, the file flushed to the disk.
void ChangeAValue(benchmark::State& state) {
  DeepMachine machine;
  uint32_t n = 0;
  for (auto _ : state) reg::SetDword(Hive::kCurrentUser, "Software", "Counter", ++n);
}
BENCHMARK(ChangeAValue);

}  // namespace

BENCHMARK_MAIN();
