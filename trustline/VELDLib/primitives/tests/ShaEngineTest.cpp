// The choice between the portable SHA code and the SHA extensions: what the
// processor offers (checked against the kernel's view of it), the
// environment variable that forces the portable code, and explicit choices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "ShaEngine.h"
#include "internal/ShaBlocks.h"

namespace {

using primitives_internal::gShaExtensionsInUse;
using primitives_internal::ShaExtensionsSupported;

// The feature flags the kernel lists for the first processor.
std::set<std::string> KernelCpuFlags() {
  std::ifstream in("/proc/cpuinfo");
  EXPECT_TRUE(in) << "cannot read /proc/cpuinfo";
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string w; words >> w;) flags.insert(w);
    return flags;
  }
  return {};
}

// Puts back the environment variable and the engine in use.
class SavedChoice {
 public:
  SavedChoice() : engine_(sha_engine_active()) {
    const char* v = std::getenv(kVariable);
    hadVariable_ = v != nullptr;
    if (v) variable_ = v;
  }
  ~SavedChoice() {
    if (hadVariable_)
      setenv(kVariable, variable_.c_str(), 1);
    else
      unsetenv(kVariable);
    sha_engine_select(engine_);
  }
  static constexpr const char* kVariable = "TRUSTLINE_SHA_PORTABLE";

 private:
  int engine_;
  bool hadVariable_ = false;
  std::string variable_;
};

TEST(ShaEngine, DetectionMatchesTheKernel) {
  auto flags = KernelCpuFlags();
  const bool expected = flags.count("sha_ni") && flags.count("ssse3") && flags.count("sse4_1");
  EXPECT_EQ(ShaExtensionsSupported(), expected);
  SavedChoice saved;
  EXPECT_EQ(sha_engine_select(SHA_ENGINE_EXTENSIONS), expected ? 1 : 0);
  EXPECT_EQ(sha_engine_active(), expected ? SHA_ENGINE_EXTENSIONS : SHA_ENGINE_PORTABLE);
  EXPECT_EQ(sha_engine_select(SHA_ENGINE_PORTABLE), 1);
  EXPECT_EQ(sha_engine_active(), SHA_ENGINE_PORTABLE);
}

TEST(ShaEngine, FirstChoiceFollowsTheEnvironment) {
  const int best = ShaExtensionsSupported() ? SHA_ENGINE_EXTENSIONS : SHA_ENGINE_PORTABLE;
  struct Case {
    const char* name;
    const char* value;  // nullptr: not set
    int selectedBefore;  // an explicit choice made before the first hash, or -1
    int expected;
  };
  const Case cases[] = {
      {"not set", nullptr, -1, best},
      {"empty", "", -1, best},
      {"0", "0", -1, best},
      {"1", "1", -1, SHA_ENGINE_PORTABLE},
      {"any other text", "yes", -1, SHA_ENGINE_PORTABLE},
      {"explicit portable choice wins", nullptr, SHA_ENGINE_PORTABLE, SHA_ENGINE_PORTABLE},
      {"explicit choice wins over the variable", "1", best, best},
  };
  SavedChoice saved;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.value)
      setenv(SavedChoice::kVariable, c.value, 1);
    else
      unsetenv(SavedChoice::kVariable);
    gShaExtensionsInUse.store(-1);  // as in a fresh process
    if (c.selectedBefore >= 0) {
      EXPECT_EQ(sha_engine_select(c.selectedBefore), 1);
    }
    EXPECT_EQ(sha_engine_active(), c.expected);
    EXPECT_EQ(sha_engine_active(), c.expected);  // and it stays
  }
}

TEST(ShaEngine, UnknownEngineIsRefused) {
  SavedChoice saved;
  ASSERT_EQ(sha_engine_select(SHA_ENGINE_PORTABLE), 1);
  for (int engine : {-1, 2, 1000}) {
    SCOPED_TRACE(engine);
    EXPECT_EQ(sha_engine_select(engine), 0);
    EXPECT_EQ(sha_engine_active(), SHA_ENGINE_PORTABLE);
  }
}

}  // namespace
