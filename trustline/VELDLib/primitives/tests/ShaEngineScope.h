// Running a test's hashing on each SHA engine the processor has: the
// engines, and a scope that selects one and puts back the one in use.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "ShaEngine.h"
#include "internal/ShaBlocks.h"

namespace primitives_tests {

constexpr int kNoEngine = -1;  // digests with one code path

class EngineScope {
 public:
  explicit EngineScope(int engine) : previous_(sha_engine_active()) {
    if (engine != kNoEngine) {
      EXPECT_EQ(sha_engine_select(engine), 1) << "engine " << engine;
    }
  }
  ~EngineScope() { sha_engine_select(previous_); }
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;

 private:
  int previous_;
};

// The SHA engines this processor can run: the portable one always.
inline std::vector<int> ShaEngines() {
  std::vector<int> engines = {SHA_ENGINE_PORTABLE};
  if (primitives_internal::ShaExtensionsSupported()) engines.push_back(SHA_ENGINE_EXTENSIONS);
  return engines;
}

inline const char* EngineName(int engine) {
  return engine == SHA_ENGINE_EXTENSIONS ? "on the SHA extensions" : engine == kNoEngine ? "" : "portable";
}

}  // namespace primitives_tests
