// What the elliptic-curve tests share: the three curves by name, points and
// numbers as text, the reference oracle (tests/ec_oracle.py, run once per
// batch of questions) and the two carry-less product engines.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BigInt.h"
#include "BigIntModular.h"
#include "BigIntTestSupport.h"
#include "ECCurve.h"
#include "ECPoint.h"
#include "OracleCommands.h"
#include "internal/ECFields.h"

namespace ec_tests {

using bigint_tests::FromText;
using bigint_tests::ToText;

struct NamedCurve {
  const char* name;     // as in the parameter file and the oracle
  const char* openssl;  // openssl's name
  ECCurve* (*init)(ECCurve*);
  bool binary;
  size_t L;  // bytes per coordinate
};

inline const std::vector<NamedCurve>& Curves() {
  static const std::vector<NamedCurve> curves = {
      {"Sect163k1", "sect163k1", ECCurve_InitSect163k1, true, 21},
      {"C2pnb163v1", "c2pnb163v1", ECCurve_InitC2pnb163v1, true, 21},
      {"Secp160r1", "secp160r1", ECCurve_InitSecp160r1, false, 20},
  };
  return curves;
}

inline ECCurve MakeCurve(const NamedCurve& c) {
  ECCurve curve;
  c.init(&curve);
  return curve;
}

inline BigInt Num(const std::string& hex) { return FromText(hex); }
inline BigInt Word(uint32_t w) {
  BigInt v;
  BigInt_SetWord(&v, w);
  return v;
}

inline ECPoint Point(const BigInt& x, const BigInt& y) {
  ECPoint P;
  BigInt_Copy(&P.x, &x);
  BigInt_Copy(&P.y, &y);
  return P;
}

// "inf" for (0, 0), else "0x.. 0x..", the oracle's form.
inline std::string PointText(const ECPoint& P) {
  const std::string x = ToText(P.x), y = ToText(P.y);
  return x == "0x0" && y == "0x0" ? "inf" : x + " " + y;
}

// Questions to tests/ec_oracle.py, answered in one run.
class Oracle {
 public:
  size_t ask(const std::string& question) {
    input_ += question + "\n";
    return count_++;
  }
  std::vector<std::string> answers() const {
    auto lines = primitives_tests::RunTestScript("ec_oracle.py", input_);
    EXPECT_EQ(lines.size(), count_) << "the oracle answered fewer questions";
    lines.resize(count_);
    return lines;
  }

 private:
  std::string input_;
  size_t count_ = 0;
};

// A reproducible random number below `bound` (> 0).
inline BigInt RandomBelow(const BigInt& bound, std::mt19937& gen) {
  BigInt v{};
  const int bits = BigInt_BitLength(&bound);
  const uint32_t words = uint32_t((bits + 31) / 32);
  for (uint32_t i = 0; i < words; ++i) v.magnitude[i] = gen();
  if (bits % 32) v.magnitude[words - 1] &= (1u << (bits % 32)) - 1;
  v.length = words;
  BigInt r;
  BigInt_Mod(&r, &v, &bound);
  return r;
}

// The product engines this processor offers; the tests that compute in the
// binary fields run under each, and put the first choice back after.
class EachClmulEngine {
 public:
  EachClmulEngine() : saved_(ec_fields::ClmulEngineActive()) {}
  ~EachClmulEngine() { ec_fields::ClmulEngineSelect(saved_); }
  std::vector<int> engines() const {
    std::vector<int> list = {ec_fields::CLMUL_PORTABLE};
    if (ec_fields::ClmulEngineSelect(ec_fields::CLMUL_INSTRUCTION)) list.push_back(ec_fields::CLMUL_INSTRUCTION);
    ec_fields::ClmulEngineSelect(saved_);
    return list;
  }
  void use(int engine) const { ASSERT_EQ(ec_fields::ClmulEngineSelect(engine), 1); }

 private:
  int saved_;
};

inline const char* EngineName(int engine) { return engine == ec_fields::CLMUL_INSTRUCTION ? "PCLMULQDQ" : "portable"; }

}  // namespace ec_tests
