// A test fixture that feeds the random generators from a reproducible
// entropy stream (or a fixed pattern, or a failing source) through the
// library's test seam, starting every test from a fresh shared state.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "internal/RandomState.h"

namespace primitives_tests {

class SeededRandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seam_.entropy = &SeededRandomTest::Fill;
    seam_.fips186Input = nullptr;  // tests that fix XKEY and XSEED set it
    seam_.context = this;
    rng_internal::SetSeamForTesting(&seam_);
    rng_internal::ResetForTesting();
  }
  void TearDown() override {
    rng_internal::SetSeamForTesting(nullptr);
    rng_internal::ResetForTesting();
  }

  static int Fill(void* context, uint8_t* out, size_t n) {
    auto* self = static_cast<SeededRandomTest*>(context);
    if (self->failing_) return 0;
    if (!self->fixedEntropy_.empty()) {
      for (size_t i = 0; i < n; ++i) out[i] = self->fixedEntropy_[(self->delivered_ + i) % self->fixedEntropy_.size()];
    } else {
      for (size_t i = 0; i < n; ++i) out[i] = uint8_t(self->gen_());
    }
    self->delivered_ += n;
    return 1;
  }

  rng_internal::Seam seam_{};
  std::mt19937 gen_{1};
  size_t delivered_ = 0;                // entropy bytes handed out
  bool failing_ = false;                // the source reports failure
  std::vector<uint8_t> fixedEntropy_;  // repeated instead of the stream when set
};

}  // namespace primitives_tests
