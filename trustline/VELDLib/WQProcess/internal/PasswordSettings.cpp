/*
 * Reads two environment variables on every call and accepts them only as decimal digit strings.
 * One bounds the iteration counts accepted from input, and the other supplies a fixed 16-octet IV.
 * A missing or malformed value falls back to the default bound, or to no IV.
 */
#include "internal/PasswordSettings.h"

#include <cstdlib>
#include <cstring>

namespace wqprocess_internal {

namespace {

constexpr const char* kMaxIterationsSetting = "TRUSTLINE_PBE_MAX_ITERATIONS";
constexpr const char* kFixedIVSetting = "TRUSTLINE_PBE_SEED_FIXED_IV";
constexpr size_t kFixedIVLength = 16;

// Empty text counts as not all digits, so a setting that is present but empty behaves like no
// setting.
bool AllDigits(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return length > 0;
}

}  // namespace

int MaxIterationCount() {
  const char* text = std::getenv(kMaxIterationsSetting);
  // Nine digits at most, so the value always fits an int.
  if (text == nullptr || std::strlen(text) > 9 || !AllDigits(text, std::strlen(text))) return kDefaultMaxIterations;
  const int value = std::atoi(text);
  // Zero falls back to the default rather than refusing every count: "0" and "000" both give
  // kDefaultMaxIterations. Leading zeros are otherwise accepted, so "0012" gives 12.
  return value >= 1 ? value : kDefaultMaxIterations;
}

// The bound is read from the environment again on each call.
bool IterationCountAccepted(int count) { return count >= 1 && count <= MaxIterationCount(); }

bool FixedSeedIV(ByteString& iv) {
  const char* text = std::getenv(kFixedIVSetting);
  if (text == nullptr || std::strlen(text) != kFixedIVLength || !AllDigits(text, kFixedIVLength)) return false;
  // The IV octets are the 16 ASCII digit characters themselves, not the number they spell.
  iv.setData(text, int(kFixedIVLength));
  return true;
}

}  // namespace wqprocess_internal
