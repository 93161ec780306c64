// The curve records against openssl's explicit parameters, and the curve
// equations (on-curve tests, solving for y, trace) against the reference
// arithmetic of tests/ec_oracle.py.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ECTestSupport.h"

namespace {

using namespace ec_tests;
using testing_support::Bytes;

// `openssl ecparam -text` as field name -> hexadecimal value ("0x...").
std::map<std::string, std::string> OpensslParameters(const std::string& name) {
  const std::string text =
      testing_support::Shell("openssl ecparam -name " + name + " -param_enc explicit -text -noout");
  std::map<std::string, std::string> fields;
  std::istringstream lines(text);
  std::string line, current;
  for (; std::getline(lines, line);) {
    if (!line.empty() && line[0] != ' ') {
      const size_t colon = line.find(':');
      current = line.substr(0, colon);
      fields[current] = "";
      const size_t paren = line.find("(0x");
      if (paren != std::string::npos) fields[current] = line.substr(paren + 3, line.find(')') - paren - 3);
      continue;
    }
    for (char ch : line) {
      if (std::isxdigit(static_cast<unsigned char>(ch))) fields[current] += ch;
    }
  }
  for (auto& [key, value] : fields) {
    const size_t first = value.find_first_not_of('0');
    value = "0x" + (first == std::string::npos ? "0" : value.substr(first));
  }
  return fields;
}

TEST(Curves, ParametersMatchOpenssl) {
  for (const NamedCurve& nc : Curves()) {
    SCOPED_TRACE(nc.name);
    const auto expected = OpensslParameters(nc.openssl);
    ECCurve curve = MakeCurve(nc);
    EXPECT_EQ(ToText(curve.modulus), expected.at(nc.binary ? "Polynomial" : "Prime"));
    EXPECT_EQ(ToText(curve.a), expected.at("A"));
    EXPECT_EQ(ToText(curve.b), expected.at("B"));
    EXPECT_EQ(ToText(curve.order), expected.at("Order"));
    EXPECT_EQ("0x" + std::to_string(curve.cofactor), expected.at("Cofactor"));
    EXPECT_EQ(curve.fieldBits, nc.binary ? 163 : 160);
    // G as openssl writes it uncompressed, through our encoder.
    BigInt encoded;
    ASSERT_EQ(curve.encodePoint(&curve, &encoded, &curve.G), 1);
    EXPECT_EQ(ToText(encoded), expected.at("Generator (uncompressed)"));
    // Every number is held normalised and non-negative.
    for (const BigInt* v : {&curve.a, &curve.b, &curve.modulus, &curve.G.x, &curve.G.y, &curve.order}) {
      EXPECT_EQ(v->sign, 0u);
      EXPECT_NE(v->magnitude[v->length - 1], 0u);
    }
    if (nc.binary) {
      // sqrtB is the square root of b.
      BigInt square;
      curve.square(&square, &curve.sqrtB);
      EXPECT_EQ(ToText(square), ToText(curve.b));
    } else {
      EXPECT_EQ(ToText(curve.sqrtB), "0x0");
    }
  }
}

TEST(Curves, OnCurveTests) {
  for (const NamedCurve& nc : Curves()) {
    SCOPED_TRACE(nc.name);
    const ECCurve curve = MakeCurve(nc);
    auto onCurve = [&](const ECPoint& P) { return nc.binary ? EC2m_IsOnCurve(&curve, &P) : ECp_IsOnCurve(&curve, &P); };
    EXPECT_EQ(onCurve(curve.G), 1);
    ECPoint flipped = curve.G;
    flipped.y.magnitude[0] ^= 1;
    EXPECT_EQ(onCurve(flipped), 0);
    EXPECT_EQ(onCurve(Point(Word(0), Word(0))), 0) << "(0, 0) stands for infinity and lies on no curve";
    // The test reduces what it is given: G plus the modulus is G again.
    ECPoint shifted = curve.G;
    if (nc.binary) {
      BigInt_Xor(&shifted.x, &shifted.x, &curve.modulus);
    } else {
      BigInt_Add(&shifted.x, &shifted.x, &curve.modulus);
    }
    EXPECT_EQ(onCurve(shifted), 1);
  }
}

// Solving for y, the trace and the half-trace against the reference, on
// G's abscissa, x = 0, and small abscissas with and without a point.
TEST(Curves, SolveYAndTraces) {
  std::mt19937 gen(7);
  for (const NamedCurve& nc : Curves()) {
    SCOPED_TRACE(nc.name);
    const ECCurve curve = MakeCurve(nc);
    std::vector<BigInt> xs = {curve.G.x};
    for (uint32_t x = 1; x <= 12; ++x) xs.push_back(Word(x));
    for (int i = 0; i < 6; ++i)
      xs.push_back(RandomBelow(nc.binary ? Num("0x8" + std::string(40, '0')) : curve.modulus, gen));
    Oracle oracle;
    for (const BigInt& x : xs) {
      oracle.ask("solve " + std::string(nc.name) + " " + ToText(x) + " 0");
      oracle.ask("solve " + std::string(nc.name) + " " + ToText(x) + " 1");
      oracle.ask(nc.binary ? "trace " + std::string(nc.name) + " " + ToText(x) : "pmul 0x0 0x0");
    }
    const auto answers = oracle.answers();
    int withoutPoint = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
      SCOPED_TRACE("x = " + ToText(xs[i]));
      const std::string y0 = answers[3 * i], y1 = answers[3 * i + 1];
      BigInt y = Num("0x77");
      const int found = curve.solveY(&curve, &y, &xs[i]);
      if (y0 == "none") {
        ++withoutPoint;
        EXPECT_EQ(found, 0);
        EXPECT_EQ(ToText(y), "0x77") << "y is left alone";
        continue;
      }
      ASSERT_EQ(found, 1);
      EXPECT_TRUE(ToText(y) == y0 || ToText(y) == y1) << ToText(y);
      if (nc.binary) {
        BigInt t;
        EC2m_Trace(&curve, &t, &xs[i]);
        EXPECT_EQ(ToText(t), answers[3 * i + 2]);
      }
    }
    EXPECT_GT(withoutPoint, 0) << "the table should hold an abscissa without a point";
    if (nc.binary) {
      // x = 0 has the one point (0, sqrt b); Tr(1) = 1 for odd m.
      BigInt y, t;
      const BigInt zero = Word(0);
      ASSERT_EQ(EC2m_SolveY(&curve, &y, &zero), 1);
      EXPECT_EQ(ToText(y), ToText(curve.sqrtB));
      const BigInt one = Word(1);
      EC2m_Trace(&curve, &t, &one);
      EXPECT_EQ(ToText(t), "0x1");
    } else {
      // The root is G's y or p - G's y.
      BigInt y, other;
      ASSERT_EQ(ECp_SolveY(&curve, &y, &curve.G.x), 1);
      BigInt_Sub(&other, &curve.modulus, &curve.G.y);
      EXPECT_TRUE(BigInt_EqualMagnitude(&y, &curve.G.y) || BigInt_EqualMagnitude(&y, &other));
    }
  }
}

TEST(Curves, MatchTraceAndShift) {
  const ECCurve curve = MakeCurve(Curves()[1]);  // c2pnb163v1: a has trace 1
  BigInt traceA, out;
  EC2m_Trace(&curve, &traceA, &curve.a);
  for (const char* u : {"0x0", "0x1", "0x2f09c5ea52d399cdfe988a7610c3ddd0", "0x3"}) {
    SCOPED_TRACE(u);
    const BigInt v = Num(u);
    BigInt shifted, trace;
    BigInt_ShiftLeft1(&shifted, &v);
    EC2m_Trace(&curve, &trace, &shifted);
    const bool match = BigInt_EqualMagnitude(&trace, &traceA);
    EXPECT_EQ(EC2m_MatchTrace(&curve, &out, &v), match ? 1 : 0);
    // The result has the trace of a, and differs from x u in bit 0 at most.
    EC2m_Trace(&curve, &trace, &out);
    EXPECT_EQ(ToText(trace), ToText(traceA));
    EC2m_ShiftRight1(nullptr, &out, &out);
    EXPECT_EQ(ToText(out), ToText(v));
  }
}

TEST(Curves, MagnitudeComparisons) {
  const ECCurve curve = MakeCurve(Curves()[2]);
  BigInt n = curve.order, below, negative = curve.order, padded = curve.order;
  BigInt_SubWord(&below, &n, 1);
  negative.sign = 1;
  padded.magnitude[padded.length++] = 0;  // a zero word on top changes nothing
  struct Case {
    const char* name;
    const BigInt *u, *v;
    int greaterOrEqual, greater;
  } cases[] = {
      {"n and n", &n, &n, 1, 0},
      {"n and n - 1", &n, &below, 1, 1},
      {"n - 1 and n", &below, &n, 0, 0},
      {"-n and n: signs ignored", &negative, &n, 1, 0},
      {"n with a zero word on top", &padded, &n, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BigInt_GreaterOrEqual(c.u, c.v), c.greaterOrEqual);
    EXPECT_EQ(BigInt_Greater(c.u, c.v), c.greater);
  }
}

}  // namespace
