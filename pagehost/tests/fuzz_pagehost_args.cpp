// The page host's command line from arbitrary bytes: NUL separates the
// arguments. An accepted line names exactly one page, which is no option,
// and every value the options took is one of the arguments given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"pagehost"};
  std::string current;
  for (size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (!current.empty()) args.push_back(current);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pagehost::Options o;
  const bool ok = pagehost::ParseArguments(static_cast<int>(args.size()), argv.data(), &o);
  const auto given = [&](const std::string& v) { return std::find(args.begin() + 1, args.end(), v) != args.end(); };
  if (ok && (o.script.empty() || o.script[0] == '-')) __builtin_trap();
  if (!o.script.empty() && !given(o.script)) __builtin_trap();
  if (!o.out.empty() && !given(o.out)) __builtin_trap();
  if (!o.root.empty() && !given(o.root)) __builtin_trap();
  for (const std::string& c : o.controls)
    if (!given(c)) __builtin_trap();
  if (o.controls.size() > args.size() / 2) __builtin_trap();
  return 0;
}
