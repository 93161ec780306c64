// The published KCDSA worked example (p of 1024 bits, q of 160, HAS-160)
// that the KCDSA tests share: its values by name, and its key.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "BigIntTestSupport.h"
#include "KCDSA.h"
#include "TestSupport.h"

namespace kcdsa_tests {

inline BigInt Hex(const std::string& hex) { return bigint_tests::FromText("0x" + hex); }

inline std::map<std::string, std::string> PublishedExample() {
  auto records = testing_support::ReadVectorFile(testing_support::VectorPath("kcdsa-1024-has160.txt"));
  EXPECT_EQ(records.size(), 1u);
  return records.empty() ? std::map<std::string, std::string>{} : records[0];
}

// Its p, q, g, x and y.
inline KCDSAKey PublishedKey() {
  auto v = PublishedExample();
  KCDSAKey key{};
  key.p = Hex(v["P"]);
  key.q = Hex(v["Q"]);
  key.g = Hex(v["G"]);
  key.x = Hex(v["X"]);
  key.y = Hex(v["Y"]);
  return key;
}

}  // namespace kcdsa_tests
