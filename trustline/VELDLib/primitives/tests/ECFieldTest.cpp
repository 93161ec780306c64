// The binary-polynomial functions and the three fields against the
// reference arithmetic of tests/ec_oracle.py (binary) and GMP (prime), over
// tables of edge and random operands, under each carry-less product engine.
#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ECTestSupport.h"
#include "GF2m.h"

namespace {

using namespace ec_tests;
using bigint_tests::RandomText;

// The reduction polynomials named by the case texts below, kept as hex text so that the same
// string goes both to the oracle and to Num; kPNB163 on the next line is the c2pnb163v1 one.
constexpr const char* kK163 = "0x800000000000000000000000000000000000000c9";
constexpr const char* kPNB163 = "0x80000000000000000000000000000000000000107";

// Each case is sent to the oracle as four queries (product, square, division by f, inverse mod f)
// before any answer is read, so answer 4 i + k belongs to case i and query k; the whole batch is
// rebuilt for each carry-less engine.
TEST(GF2mPolynomials, MatchReference) {
  struct Case {
    std::string name, u, v, f;
  };
  const std::string aes = "0x11b", k163 = kK163;
  // In "zero factor", the appended "1" digit makes the divisor's text end in hex 1, so the divisor
  // has a constant term and is never zero.
  const std::vector<Case> cases = {
      {"zero factor", "0x0", RandomText(200, 1), RandomText(100, 2) + "1"},
      {"one", "0x1", RandomText(200, 3), RandomText(100, 4)},
      {"full single words", "0xffffffff", "0xffffffff", aes},
      {"long operands", RandomText(1500, 5), RandomText(1400, 6), RandomText(300, 7)},
      {"sect163k1 polynomial, unreduced factors", RandomText(200, 8), RandomText(170, 9), k163},
      {"c2pnb163v1 polynomial", RandomText(163, 10), RandomText(163, 11), kPNB163},
      {"dividend shorter than the divisor", RandomText(50, 12), RandomText(40, 13), k163},
      {"divisor x + 1", RandomText(300, 14), RandomText(64, 15), "0x3"},
      {"divisor of exactly 64 bits", RandomText(500, 16), RandomText(90, 17), RandomText(64, 18)},
      // u = (x + 1) g and f = (x + 1) h share a factor: no inverse.
      {"no inverse", "0x" + std::string(20, 'f'), RandomText(80, 19), "0x" + std::string(32, 'f')},
      {"inverse of a word modulo a long polynomial", "0x2", RandomText(100, 20), RandomText(900, 21)},
  };
  // After engines.use, every GF2m call uses the chosen product implementation, so each case below
  // is checked once per available engine.
  EachClmulEngine engines;
  for (int engine : engines.engines()) {
    engines.use(engine);
    Oracle oracle;
    for (const Case& c : cases) {
      oracle.ask("pmul " + c.u + " " + c.v);
      oracle.ask("pmul " + c.u + " " + c.u);
      oracle.ask("pdivmod " + c.u + " " + c.f);
      oracle.ask("pinv " + c.u + " " + c.f);
    }
    const auto answers = oracle.answers();
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.name + std::string(" / ") + EngineName(engine));
      const std::string product = answers[4 * i], square = answers[4 * i + 1], divmod = answers[4 * i + 2],
                        inverse = answers[4 * i + 3];
      // The pdivmod answer holds the quotient and the remainder separated by one space, and the
      // text is split at that first space.
      const std::string quotient = divmod.substr(0, divmod.find(' ')), remainder = divmod.substr(divmod.find(' ') + 1);
      const BigInt u = Num(c.u), v = Num(c.v), f = Num(c.f);
      BigInt r, q;
      // A return of 1 means the result was written; ASSERT stops the case otherwise, since the
      // later comparisons would then read a stale r.
      ASSERT_EQ(GF2m_Mul(&r, &u, &v), 1);
      EXPECT_EQ(ToText(r), product);
      ASSERT_EQ(GF2m_Square(&r, &u), 1);
      EXPECT_EQ(ToText(r), square);
      ASSERT_EQ(GF2m_DivRem(&q, &r, &u, &f), 1);
      EXPECT_EQ(ToText(q), quotient);
      EXPECT_EQ(ToText(r), remainder);
      // GF2m_Reduce must give the same remainder as DivRem without producing a quotient.
      GF2m_Reduce(&r, &u, &f);
      EXPECT_EQ(ToText(r), remainder);
      // Its return value is not checked: only the written record is compared with the oracle, and
      // that includes the "no inverse" case.
      GF2m_ModInverse(&r, &u, &f);
      EXPECT_EQ(ToText(r), inverse);
      // The modular product against the reduced plain one; out aliasing u.
      BigInt expected, plain = Num(product), w = u;
      // A null quotient asks for the remainder alone; reducing the oracle's plain product modulo f
      // gives the expected modular product.
      GF2m_DivRem(nullptr, &expected, &plain, &f);
      // w is both the output and the first factor, so ModMul must read u in full before it
      // overwrites it.
      GF2m_ModMul(&w, &w, &v, &f);
      EXPECT_EQ(ToText(w), ToText(expected));
    }
  }
}

TEST(GF2mPolynomials, DegenerateOperands) {
  const BigInt f = Num(kK163), u = Num(RandomText(100, 30)), zero = Num("0x0");
  BigInt r = Num("0x5"), q = Num("0x7");
  // A zero-length factor gives zero with length 0.
  ASSERT_EQ(GF2m_Mul(&r, &zero, &u), 1);
  EXPECT_EQ(r.length, 0u);
  // A dividend shorter than the divisor: quotient 0 (one word), remainder u.
  ASSERT_EQ(GF2m_DivRem(&q, &r, &u, &f), 1);
  EXPECT_EQ(q.length, 1u);
  EXPECT_EQ(q.magnitude[0], 0u);
  EXPECT_EQ(ToText(r), ToText(u));
  // Division by zero writes nothing.
  r = Num("0x5"), q = Num("0x7");
  EXPECT_EQ(GF2m_DivRem(&q, &r, &u, &zero), 0);
  EXPECT_EQ(ToText(q), "0x7");
  EXPECT_EQ(ToText(r), "0x5");
  // A product beyond the record's 150 words is refused, leaving +0.
  const BigInt big = Num(RandomText(2500, 31));
  EXPECT_EQ(GF2m_Mul(&r, &big, &big), 0);
  EXPECT_EQ(ToText(r), "0x0");
  EXPECT_EQ(GF2m_Square(&r, &big), 0);
  // ... but reduced first, the modular product of the same factors works.
  EXPECT_EQ(GF2m_ModMul(&r, &big, &big, &f), 1);
  BigInt expected;
  // f is kK163 and both factors are big, so ModMul(big, big, f) is big squared mod that
  // polynomial, which K163_ModSquare computes through the fixed-polynomial path.
  K163_ModSquare(&expected, &big);
  EXPECT_EQ(ToText(r), ToText(expected));
}

// The fixed-modulus functions of both binary fields, each field's
// multiplication bound into its curve record included.
TEST(BinaryFields, MatchReference) {
  struct Operand {
    std::string name, value;
  };
  std::vector<Operand> operands = {
      {"zero", "0x0"},
      {"one", "0x1"},
      {"x^162", "0x4" + std::string(40, '0')},
      {"all 163 ones", bigint_tests::Ones(163)},
      {"x^191 + 1 (unreduced)", "0x8" + std::string(47, '0') + "1"},
      {"eleven words (unreduced)", RandomText(350, 40)},
      {"x^163", "0x8" + std::string(40, '0')},
  };
  // The seeds 41 to 52 give twelve distinct random operands, for 19 operands in all.
  for (uint32_t i = 0; i < 12; ++i) operands.push_back({"random " + std::to_string(i), RandomText(163, 41 + i)});
  EachClmulEngine engines;
  // Only the binary curves are checked here; f is the curve record's own modulus as text, which
  // serves as the divisor for the reference reduction.
  for (const NamedCurve& nc : Curves()) {
    if (!nc.binary) continue;
    const ECCurve curve = MakeCurve(nc);
    const std::string f = ToText(curve.modulus);
    for (int engine : engines.engines()) {
      engines.use(engine);
      Oracle oracle;
      for (size_t i = 0; i < operands.size(); ++i) {
        const Operand& u = operands[i];
        // The partner index is (7 i + 3) mod 19. Because 7 and 19 share no factor, every operand
        // appears exactly once as v; for example, i = 0 pairs with index 3 and i = 1 with index
        // 10.
        const Operand& v = operands[(i * 7 + 3) % operands.size()];
        oracle.ask("fmul " + std::string(nc.name) + " " + u.value + " " + v.value);
        oracle.ask("fmul " + std::string(nc.name) + " " + u.value + " " + u.value);
        oracle.ask("finv " + std::string(nc.name) + " " + u.value);
        oracle.ask("pdivmod " + u.value + " " + f);
      }
      const auto answers = oracle.answers();
      for (size_t i = 0; i < operands.size(); ++i) {
        const Operand& u = operands[i];
        const Operand& v = operands[(i * 7 + 3) % operands.size()];
        SCOPED_TRACE(std::string(nc.name) + " / " + EngineName(engine) + " / " + u.name + " x " + v.name);
        const std::string& divmod = answers[4 * i + 3];
        BigInt a = Num(u.value), b = Num(v.value), r;
        curve.mul(&r, &a, &b);
        EXPECT_EQ(ToText(r), answers[4 * i]);
        curve.square(&r, &a);
        EXPECT_EQ(ToText(r), answers[4 * i + 1]);
        curve.mul(&r, &a, &a);  // one record twice: squared
        EXPECT_EQ(ToText(r), answers[4 * i + 1]);
        curve.invert(&r, &a);
        EXPECT_EQ(ToText(r), answers[4 * i + 2]);
        (nc.name == std::string("Sect163k1") ? K163_Reduce : PNB163_Reduce)(&r, &a);
        EXPECT_EQ(ToText(r), divmod.substr(divmod.find(' ') + 1));
        // The generic forms with the polynomial given take the same path.
        const BigInt fn = Num(f);
        GF2m_ModSquare(&r, &a, &fn);
        EXPECT_EQ(ToText(r), answers[4 * i + 1]);
        curve.mul(&a, &a, &b);  // out aliasing a factor
        EXPECT_EQ(ToText(a), answers[4 * i]);
      }
    }
  }
}

// The fixed-size prime field behind the secp160r1 point code, against GMP
// on values at the edges of the field and of its word layout.
TEST(PrimeField, MatchesGmp) {
  using bigint_tests::Mpz;
  using bigint_tests::MpzText;
  using bigint_tests::ToMpz;
  using namespace ec_fields;
  const std::string p = "0xffffffffffffffffffffffffffffffff7fffffff";
  std::vector<std::string> values = {"0x0",
                                     "0x1",
                                     "0x2",
                                     "0xffffffffffffffffffffffffffffffff7ffffffe",  // p - 1
                                     p,                                             // p itself: 0
                                     "0xffffffffffffffffffffffffffffffffffffffff",  // 2^160 - 1
                                     "0x80000001",                                  // 2^160 mod p
                                     "0xffffffffffffffff",
                                     "0x10000000000000000",
                                     "-0x1234567",
                                     RandomText(320, 60)};
  // The length argument cycles through 160, 159 and 158, so the values exercise the top word both
  // full and short.
  for (uint32_t i = 0; i < 24; ++i) values.push_back(RandomText(160 - (i % 3), 61 + i));
  Mpz P, a, b, r;
  mpz_set_str(P.v, p.c_str() + 2, 16);
  for (size_t i = 0; i < values.size(); ++i) {
    // j steps by 3, so with 35 values each x meets 12 partners (j = 0, 3, ..., 33), giving 420
    // pairs rather than 1225.
    for (size_t j = 0; j < values.size(); j += 3) {
      SCOPED_TRACE(values[i] + " and " + values[j]);
      const BigInt x = Num(values[i]), y = Num(values[j]);
      ToMpz(a.v, x);
      ToMpz(b.v, y);
      Fp fx, fy, fr;
      // The inputs include p, 2^160 - 1, a 320-bit value and a negative one. Because mpz_mod
      // always yields a value in [0, P), the conversion and the Fp operations must give the
      // reduced nonnegative residue for each of them.
      FpFromBigInt(&fx, &x);
      FpFromBigInt(&fy, &y);
      BigInt out;
      FpMul(&fr, &fx, &fy);
      FpToBigInt(&out, &fr);
      mpz_mul(r.v, a.v, b.v);
      mpz_mod(r.v, r.v, P.v);
      EXPECT_EQ(ToText(out), MpzText(r.v)) << "product";
      FpAdd(&fr, &fx, &fy);
      FpToBigInt(&out, &fr);
      mpz_add(r.v, a.v, b.v);
      mpz_mod(r.v, r.v, P.v);
      EXPECT_EQ(ToText(out), MpzText(r.v)) << "sum";
      FpSub(&fr, &fx, &fy);
      FpToBigInt(&out, &fr);
      // When a is below b the GMP difference is negative, and mpz_mod still brings it into [0, P),
      // which matches a subtraction that wraps modulo p.
      mpz_sub(r.v, a.v, b.v);
      mpz_mod(r.v, r.v, P.v);
      EXPECT_EQ(ToText(out), MpzText(r.v)) << "difference";
    }
    const BigInt x = Num(values[i]);
    ToMpz(a.v, x);
    Fp fx, fr;
    FpFromBigInt(&fx, &x);
    FpInvert(&fr, &fx);
    BigInt out;
    FpToBigInt(&out, &fr);
    // mpz_invert returns 0 when no inverse exists, here for 0 and for p. The expected value is
    // then set to 0, so FpInvert must map zero to zero.
    if (!mpz_invert(r.v, a.v, P.v)) mpz_set_ui(r.v, 0);
    EXPECT_EQ(ToText(out), MpzText(r.v)) << "inverse of " << values[i];
  }
}

}  // namespace
