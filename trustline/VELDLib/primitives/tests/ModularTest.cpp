// Modular arithmetic against Python's integers (a table of chosen operands)
// and GMP (a sweep over sizes), the Montgomery and Barrett building blocks,
// the P160 field and the refusals.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BigInt.h"
#include "BigIntModular.h"
#include "BigIntTestSupport.h"
#include "OracleCommands.h"
#include "internal/MontgomeryKernel.h"

namespace {

const char* KernelText(MontgomeryKernel kernel) {
  static const char* const kNames[] = {"Best", "Portable", "Mulx", "Ifma"};
  return kNames[int(kernel)];
}

}  // namespace

// Found by argument lookup, so test names and messages show the kernel's name.
void PrintTo(MontgomeryKernel kernel, std::ostream* out) { *out << KernelText(kernel); }

namespace {

using namespace bigint_tests;

// The field prime of secp160r1 as SEC 2 prints it.
constexpr const char* kSecp160r1P = "0xffffffffffffffffffffffffffffffff7fffffff";

std::string Negate(const std::string& t) { return t[0] == '-' ? t.substr(1) : "-" + t; }

// Python expressions evaluated in one run, one result per expression.
class PythonBatch {
 public:
  // Queues an expression; its result is results()[index].
  size_t add(const std::string& expr) {
    script_ += "print(" + expr + ")\n";
    return count_++;
  }
  std::vector<std::string> results() const {
    auto run = testing_support::RunCommand(testing_support::OraclePython() + " -", script_);
    EXPECT_EQ(run.exit_code, 0) << "python3 is required";
    std::vector<std::string> out;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    EXPECT_EQ(out.size(), count_);
    out.resize(count_);
    return out;
  }

 private:
  std::string script_;
  size_t count_ = 0;
};

struct Case {
  std::string name;
  std::string a, b, e, m;
};

std::vector<Case> Cases() {
  const std::string m1024 = RandomText(1024, 21, true) + "1";  // odd, 1028 bits: not whole words
  std::string odd1024 = RandomText(1024, 22, true);
  odd1024.back() = 'f';                                            // odd, exactly 1024 bits: Montgomery
  std::string odd1023 = "0x7" + odd1024.substr(3);                 // the same with its top bit cleared
  std::string odd2048 = RandomText(2048, 23, true);
  odd2048.back() = 'b';
  std::string odd160 = RandomText(160, 24, true);
  odd160.back() = '3';
  const std::string even1024 = RandomText(1024, 25, true).substr(0, 257) + "0";
  const std::string big = RandomText(2300, 26);
  const std::string minus1 = [&] {
    BigInt m = FromText(odd1024), one, r;
    BigInt_SetWord(&one, 1);
    BigInt_Sub(&r, &m, &one);
    return ToText(r);
  }();
  return {
      {"small: -6 mod 3 is +0", "-0x6", "0x1", "0x5", "0x3"},
      {"small: -7 mod 3", "-0x7", "0x2", "0x3", "0x3"},
      {"3 and 7: inverse 5", "0x3", "0x5", "0x6", "0x7"},
      {"2 mod 4: no inverse", "0x2", "0x3", "0x2", "0x4"},
      {"-3 mod 7: negative input", "-0x3", "0x9", "0x4", "0x7"},
      {"modulus 1", "0x5", "0x2", "0x3", "0x1"},
      {"exponent 0", "0x5", "0x2", "0x0", "0xd"},
      {"exponent 0, modulus 1", "0x5", "0x2", "0x0", "0x1"},
      {"exponent 1 reduces the base", RandomText(1500, 27), "0x2", "0x1", odd1024},
      {"Montgomery: zero base", "0x0", "0x3", RandomText(1024, 28), odd1024},
      {"Montgomery: base 1", "0x1", "0x3", RandomText(1024, 29), odd1024},
      {"Montgomery: base m - 1", minus1, "0x3", RandomText(1024, 30), odd1024},
      {"Montgomery: random", RandomText(1000, 31), RandomText(900, 32), RandomText(1024, 33), odd1024},
      {"plain: the same modulus one bit shorter", RandomText(1000, 31), RandomText(900, 32), RandomText(1024, 33),
       odd1023},
      {"plain: zero base", "0x0", "0x3", RandomText(1024, 28), odd1023},
      {"plain: base m - 1", "0x" + odd1023.substr(2, odd1023.size() - 3) + "e", "0x3", RandomText(1024, 30), odd1023},
      {"plain: 1028 bits", RandomText(1027, 34), RandomText(700, 35), RandomText(1028, 36), m1024},
      {"plain: even modulus", RandomText(1000, 37), RandomText(999, 38), RandomText(600, 39), even1024},
      {"base above R (Montgomery)", big, RandomText(100, 40), RandomText(300, 41), odd1024},
      {"negative base (Montgomery)", Negate(RandomText(1200, 42)), "0x7", RandomText(64, 43), odd1024},
      {"negative base (plain)", Negate(RandomText(1200, 42)), "0x7", RandomText(64, 43), odd1023},
      {"2048-bit modulus, 2048-bit exponent", RandomText(2047, 44), RandomText(2000, 45), RandomText(2048, 46),
       odd2048},
      {"160-bit odd modulus", RandomText(159, 47), RandomText(158, 48), RandomText(160, 49), odd160},
      {"secp160r1 p, (p+1)/4 exponent", RandomText(159, 50), RandomText(159, 51), "0x3fffffffffffffffffffffffffffffffe0000000",
       kSecp160r1P},
      // The window width changes between these exponent lengths.
      {"exponent of 17 bits", RandomText(1000, 52), "0x1", RandomText(17, 53), odd1024},
      {"exponent of 18 bits", RandomText(1000, 52), "0x1", RandomText(18, 54), odd1024},
      {"exponent of 127 bits", RandomText(1000, 52), "0x1", RandomText(127, 55), odd1023},
      {"exponent of 128 bits", RandomText(1000, 52), "0x1", RandomText(128, 56), odd1023},
      {"exponent of 255 bits", RandomText(1000, 52), "0x1", RandomText(255, 57), odd1024},
      {"exponent of 256 bits", RandomText(1000, 52), "0x1", RandomText(256, 58), odd1024},
      {"exponent 65537", RandomText(1000, 59), "0x1", "0x10001", odd2048},
      {"exponent all ones", RandomText(1000, 60), "0x1", Ones(300), odd1024},
      {"common factors", "0x" + std::string(40, 'c'), "0x" + std::string(30, '6'), "0x3", "0xc0000000000000000001"},
  };
}

TEST(Modular, MatchesPythonIntegers) {
  const auto cases = Cases();
  std::string input;
  for (const auto& c : cases) input += c.a + " " + c.b + " " + c.e + " " + c.m + "\n";
  const auto lines = primitives_tests::RunTestScript("modular_oracle.py", input);
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    std::istringstream fields(lines[i]);
    std::vector<std::string> x;
    for (std::string f; fields >> f;) x.push_back(f);
    ASSERT_EQ(x.size(), 8u);
    const BigInt a = FromText(c.a), b = FromText(c.b), e = FromText(c.e), m = FromText(c.m);
    BigInt r;
    ASSERT_EQ(BigInt_Mod(&r, &a, &m), 1);
    EXPECT_EQ(ToText(r), x[0]) << "mod";
    ASSERT_EQ(BigInt_ModSub(&r, &a, &b, &m), 1);
    EXPECT_EQ(ToText(r), x[1]) << "modsub";
    BigInt ra, rb;
    BigInt_Mod(&ra, &a, &m);
    BigInt_Mod(&rb, &b, &m);
    ASSERT_EQ(BigInt_ModMul(&r, &ra, &rb, &m), 1);
    EXPECT_EQ(ToText(r), x[2]) << "modmul";
    ASSERT_EQ(BigInt_ModSquare(&r, &ra, &m), 1);
    EXPECT_EQ(ToText(r), x[3]) << "modsquare";
    for (auto inverse : {BigInt_ModInverse, BigInt_ModInverseBinary, BigInt_ModInverseSecretOdd}) {
      BigInt_SetWord(&r, 77);
      const int rc = inverse(&r, &a, &m);
      if (a.sign) {
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(ToText(r), "0x4d") << "a negative input leaves the output alone";
      } else if (x[4] == "-") {
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(ToText(r), "0x0");
      } else {
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(ToText(r), x[4]) << "inverse";
      }
    }
    ASSERT_EQ(BigInt_Gcd(&r, &a, &b), 1);
    EXPECT_EQ(ToText(r), x[5]) << "gcd";
    ASSERT_EQ(BigInt_Lcm(&r, &a, &b), 1);
    EXPECT_EQ(ToText(r), x[6]) << "lcm";

    ASSERT_EQ(BigInt_ModExp(&r, &a, &e, &m), 1);
    EXPECT_EQ(ToText(r), x[7]) << "modexp";
    ASSERT_EQ(BigInt_ModExpPlain(&r, &a, &e, &m), 1);
    EXPECT_EQ(ToText(r), x[7]) << "plain";
    ASSERT_EQ(BigInt_ModExpReduced(&r, &a, &e, &m), 1);
    EXPECT_EQ(ToText(r), x[7]) << "reduced";
    const bool wholeWordsOdd = BigInt_BitLength(&m) % 32 == 0 && BigInt_TestBit(&m, 0);
    EXPECT_EQ(BigInt_ModExpMontgomery(&r, &a, &e, &m), wholeWordsOdd ? 1 : 0);
    if (wholeWordsOdd) {
      EXPECT_EQ(ToText(r), x[7]) << "montgomery";
    }
    // The output may be the base record.
    BigInt inPlace = a;
    ASSERT_EQ(BigInt_ModExp(&inPlace, &inPlace, &e, &m), 1);
    EXPECT_EQ(ToText(inPlace), x[7]) << "in place";
  }
}

// ---- GMP sweep ----

// Below 2^bits; with `top`, exactly `bits` bits.
BigInt RandomValue(std::mt19937& gen, int bits, bool top = false) {
  BigInt v{};
  if (bits <= 0) return v;
  const uint32_t words = uint32_t((bits + 31) / 32);
  for (uint32_t i = 0; i < words; ++i) v.magnitude[i] = gen();
  if (bits % 32) v.magnitude[words - 1] &= (1u << (bits % 32)) - 1;
  if (top) v.magnitude[words - 1] |= 1u << ((bits - 1) % 32);
  v.length = words;
  while (v.length > 0 && v.magnitude[v.length - 1] == 0) --v.length;
  return v;
}

// GMP's base^e mod m, and a value of ours, as text.
std::string GmpPower(const BigInt& base, const BigInt& e, const BigInt& m) {
  Mpz gm, gb, ge, want;
  ToMpz(gm.v, m);
  ToMpz(gb.v, base);
  ToMpz(ge.v, e);
  mpz_powm(want.v, gb.v, ge.v, gm.v);
  return MpzText(want.v);
}

std::string OurText(const BigInt& v) {
  Mpz g;
  ToMpz(g.v, v);
  return MpzText(g.v);
}

TEST(Modular, ExponentiationAndInverseMatchGmpAcrossSizes) {
  std::mt19937 gen(4711);
  const int sizes[] = {2, 31, 32, 33, 64, 95, 96, 160, 161, 512, 1024, 1056, 1536, 2047, 2048, 2400};
  for (int bits : sizes) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE("modulus of " + std::to_string(bits) + " bits, round " + std::to_string(round));
      BigInt m = RandomValue(gen, bits, true);
      if (round % 2 == 0) m.magnitude[0] |= 1;  // odd moduli take Montgomery when whole words
      const BigInt base = RandomValue(gen, int(gen() % (bits + 64)) + 1);
      const BigInt e = RandomValue(gen, int(gen() % bits) + 1);
      BigInt r;
      ASSERT_EQ(BigInt_ModExp(&r, &base, &e, &m), 1);
      EXPECT_EQ(OurText(r), GmpPower(base, e, m)) << "modexp";
      Mpz gm, gb, want, got;
      ToMpz(gm.v, m);
      ToMpz(gb.v, base);

      const int invertible = mpz_invert(want.v, gb.v, gm.v);
      for (auto inverse : {BigInt_ModInverse, BigInt_ModInverseSecretOdd}) {
        const int rc = inverse(&r, &base, &m);
        EXPECT_EQ(rc, invertible ? 1 : -1);
        if (invertible) {
          ToMpz(got.v, r);
          EXPECT_EQ(MpzText(got.v), MpzText(want.v)) << "inverse";
        }
      }
    }
  }
}

// The fixed-window power for secret exponents gives GMP's result for odd
// moduli of any length (Montgomery reduction beyond whole words), exponents
// shorter and longer than the length it is told to cover, bases at or
// above the modulus, and the edge values; the prime-order inverse by
// Fermat gives GMP's inverse.
TEST(Modular, SecretExponentiationAndInverseMatchGmp) {
  std::mt19937 gen(9001);
  struct Case {
    int bits;          // of the modulus
    int exponentBits;  // of the exponent; 0: zero
    int cover;         // the length passed to the power
    bool even;         // an even modulus (handed to the general path)
  };
  const Case cases[] = {
      {2, 1, 2, false},         {33, 33, 33, false},    {160, 160, 160, false},   {161, 161, 161, false},
      {163, 40, 163, false},    {163, 163, 16, false},  {511, 300, 511, false},   {1024, 1024, 1024, false},
      {1024, 160, 224, false},  {1056, 1056, 2, false}, {2048, 256, 256, false},  {2048, 2048, 2048, false},
      {2400, 2400, 2400, false}, {1024, 0, 1024, false}, {512, 512, 512, true},  {96, 500, 96, false},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("modulus of " + std::to_string(c.bits) + " bits, exponent of " + std::to_string(c.exponentBits) +
                   ", round " + std::to_string(round));
      BigInt m = RandomValue(gen, c.bits, true);
      if (c.even) {
        m.magnitude[0] &= ~1u;
      } else {
        m.magnitude[0] |= 1;
      }
      const BigInt base = RandomValue(gen, round == 2 ? c.bits + 40 : c.bits);
      BigInt e = RandomValue(gen, c.exponentBits, c.exponentBits > 0);
      if (round == 1 && c.exponentBits > 0) {
        for (uint32_t i = 0; i < e.length; ++i) e.magnitude[i] = ~0u;  // all ones
        if (c.exponentBits % 32) e.magnitude[e.length - 1] &= (1u << (c.exponentBits % 32)) - 1;
      }
      BigInt r;
      ASSERT_EQ(BigInt_ModExpSecret(&r, &base, &e, &m, c.cover), 1);
      EXPECT_EQ(OurText(r), GmpPower(base, e, m));
    }
  }
  BigInt one, r, x;
  BigInt_SetWord(&one, 1);
  BigInt_SetWord(&x, 5);
  ASSERT_EQ(BigInt_ModExpSecret(&r, &x, &x, &one, 8), 1);
  EXPECT_EQ(BigInt_BitLength(&r), 0) << "anything modulo 1 is 0";

  // Inverses modulo the prime orders of sect163k1 and secp160r1 and a
  // 2048-bit prime, of values from 1 up to n - 1; a multiple of n has none.
  Mpz big;
  const BigInt seed = RandomValue(gen, 2048, true);
  ToMpz(big.v, seed);
  mpz_nextprime(big.v, big.v);
  const std::string primes[] = {"4000000000000000000020108a2e0cc0d99f8a5ef",
                                "100000000000000000001f4c8f927aed3ca752257", MpzText(big.v)};
  for (const std::string& hex : primes) {
    SCOPED_TRACE(hex);
    Mpz gn;
    ASSERT_EQ(mpz_set_str(gn.v, hex.c_str() + (hex.rfind("0x", 0) == 0 ? 2 : 0), 16), 0);
    ASSERT_NE(mpz_probab_prime_p(gn.v, 30), 0);
    BigInt n{};
    n.length = uint32_t((mpz_sizeinbase(gn.v, 2) + 31) / 32);
    mpz_export(n.magnitude, nullptr, -1, sizeof(uint32_t), 0, 0, gn.v);
    for (int round = 0; round < 8; ++round) {
      // 1, 2 or 3, then values of up to the prime's length.
      BigInt a = RandomValue(gen, round == 0 ? 1 : round == 1 ? 2 : int(mpz_sizeinbase(gn.v, 2)) - 1, round < 2);
      Mpz ga, want, got;
      ToMpz(ga.v, a);
      mpz_mod(ga.v, ga.v, gn.v);
      ASSERT_NE(mpz_invert(want.v, ga.v, gn.v), 0);
      ASSERT_EQ(BigInt_ModInverseSecret(&r, &a, &n), 1);
      ToMpz(got.v, r);
      EXPECT_EQ(MpzText(got.v), MpzText(want.v)) << round;
    }
    EXPECT_EQ(BigInt_ModInverseSecret(&r, &n, &n), -1);
    EXPECT_EQ(BigInt_BitLength(&r), 0);
  }
}

// The divsteps inverse gives GMP's inverse modulo odd numbers of every
// length up to the largest modulus: values from 0 and 1 up to m - 1, values sharing a factor with m (no inverse),
// values at or above m, and values held with zero words above their
// significant ones; the output may be the input record.
TEST(Modular, DivstepsInverseMatchesGmp) {
  std::mt19937 gen(1213);
  const int sizes[] = {1, 2, 3, 31, 32, 61, 62, 63, 64, 124, 125, 160, 161, 512, 1024, 2047, 2048, 2400};
  for (int bits : sizes) {
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE("modulus of " + std::to_string(bits) + " bits, round " + std::to_string(round));
      BigInt m = RandomValue(gen, bits, true);
      m.magnitude[0] |= 1;
      Mpz gm, ga, want, got;
      ToMpz(gm.v, m);
      BigInt a;
      switch (round) {
        case 0: BigInt_SetWord(&a, 0); break;
        case 1: BigInt_SetWord(&a, 1); break;
        case 2: BigInt_SubWord(&a, &m, 1); break;
        case 3: a = RandomValue(gen, bits + 40); break;  // at or above m
        case 4: {  // three words more than it needs, zeros on top
          a = RandomValue(gen, bits);
          a.length = std::min<uint32_t>(a.length + 3, BIGINT_WORDS);
          break;
        }
        default: a = RandomValue(gen, round % 2 ? bits : int(gen() % uint32_t(bits)) + 1);
      }
      ToMpz(ga.v, a);
      const int invertible = mpz_invert(want.v, ga.v, gm.v);
      BigInt r;
      BigInt_SetWord(&r, 77);
      EXPECT_EQ(BigInt_ModInverseSecretOdd(&r, &a, &m), invertible ? 1 : -1);
      ToMpz(got.v, r);
      EXPECT_EQ(MpzText(got.v), invertible ? MpzText(want.v) : "0x0");
      BigInt inPlace = a;
      EXPECT_EQ(BigInt_ModInverseSecretOdd(&inPlace, &inPlace, &m), invertible ? 1 : -1);
      EXPECT_EQ(OurText(inPlace), OurText(r)) << "in place";
    }
  }
  // Refusals as BigInt_ModInverse's: negative operands and a zero modulus
  // leave the output alone; an even modulus is Euclid's.
  BigInt five, zero, eight, r;
  BigInt_SetWord(&five, 5);
  BigInt_SetWord(&zero, 0);
  BigInt_SetWord(&eight, 8);
  BigInt negative = five;
  negative.sign = 1;
  for (const auto& c : {std::pair<const BigInt*, const BigInt*>{&negative, &eight}, {&five, &zero}}) {
    BigInt_SetWord(&r, 77);
    EXPECT_EQ(BigInt_ModInverseSecretOdd(&r, c.first, c.second), -1);
    EXPECT_EQ(ToText(r), "0x4d");
  }
  ASSERT_EQ(BigInt_ModInverseSecretOdd(&r, &five, &eight), 1);
  EXPECT_EQ(ToText(r), "0x5");
}

// The divsteps inverse modulo products of two primes, as RSA's n is, of
// a value sharing one of the primes, of a 128-bit one (the blinding
// value's length) and of full ones, against GMP.
TEST(Modular, DivstepsInverseModuloProductsOfTwoPrimes) {
  std::mt19937 gen(1214);
  for (int bits : {64, 1024, 2048}) {
    Mpz p, q, n;
    const BigInt seedP = RandomValue(gen, bits / 2, true), seedQ = RandomValue(gen, bits / 2, true);
    ToMpz(p.v, seedP);
    ToMpz(q.v, seedQ);
    mpz_nextprime(p.v, p.v);
    mpz_nextprime(q.v, q.v);
    mpz_mul(n.v, p.v, q.v);
    BigInt m{}, a{}, r;
    m.length = uint32_t((mpz_sizeinbase(n.v, 2) + 31) / 32);
    mpz_export(m.magnitude, nullptr, -1, sizeof(uint32_t), 0, 0, n.v);
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE("product of two primes, " + std::to_string(bits) + " bits, round " + std::to_string(round));
      Mpz ga, want, got;
      if (round == 0) {
        mpz_mul_ui(ga.v, p.v, 5);  // shares p
      } else {
        const BigInt v = RandomValue(gen, round == 1 ? 128 : bits - 1);
        ToMpz(ga.v, v);
      }
      a = BigInt{};
      a.length = uint32_t((mpz_sizeinbase(ga.v, 2) + 31) / 32);
      mpz_export(a.magnitude, nullptr, -1, sizeof(uint32_t), 0, 0, ga.v);
      const int invertible = mpz_invert(want.v, ga.v, n.v);
      EXPECT_EQ(BigInt_ModInverseSecretOdd(&r, &a, &m), invertible ? 1 : -1);
      ToMpz(got.v, r);
      EXPECT_EQ(MpzText(got.v), invertible ? MpzText(want.v) : "0x0");
    }
  }
}

// The sum and product for secret operands give GMP's results for odd moduli
// of the signing groups' and RSA's lengths and for an even one: operands
// with their top words zero, of full length, held with zero words above
// their significant ones, at or above the modulus, negative, and the output
// the same record as an operand.
TEST(Modular, SecretSumAndProductMatchGmp) {
  std::mt19937 gen(1215);
  enum Form { kShort, kFull, kPadded, kAbove, kNegative, kZero };
  struct Case {
    const char* name;
    int bits;  // of the modulus
    bool even;
    Form a, b;
  };
  const Case cases[] = {
      {"short by full, 161 bits", 161, false, kShort, kFull},
      {"full by short, 163 bits", 163, false, kFull, kShort},
      {"padded records, 256 bits", 256, false, kPadded, kPadded},
      {"one above the modulus, 160 bits", 160, false, kAbove, kFull},
      {"a negative one, 163 bits", 163, false, kNegative, kShort},
      {"zero, 161 bits", 161, false, kZero, kFull},
      {"1024 bits", 1024, false, kFull, kShort},
      {"2048 bits", 2048, false, kShort, kPadded},
      {"an odd length, 1000 bits", 1000, false, kFull, kFull},
      {"an even modulus", 512, true, kFull, kShort},
  };
  auto operand = [&](const BigInt& m, Form form) {
    const int bits = BigInt_BitLength(&m);
    BigInt v = RandomValue(gen, form == kShort ? bits / 2 : bits - 1, form != kZero);
    if (form == kZero) BigInt_SetWord(&v, 0);
    if (form == kPadded) {
      v = RandomValue(gen, bits / 3, true);
      for (uint32_t i = v.length; i < m.length; ++i) v.magnitude[i] = 0;
      v.length = m.length;  // zero words on top
    }
    if (form == kAbove) BigInt_Add(&v, &v, &m);
    if (form == kNegative) v.sign = 1;
    return v;
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      BigInt m = RandomValue(gen, c.bits, true);
      if (c.even) {
        m.magnitude[0] &= ~1u;
      } else {
        m.magnitude[0] |= 1;
      }
      const BigInt a = operand(m, c.a), b = operand(m, c.b);
      Mpz gm, ga, gb, sum, product;
      ToMpz(gm.v, m);
      ToMpz(ga.v, a);
      ToMpz(gb.v, b);
      mpz_add(sum.v, ga.v, gb.v);
      mpz_mod(sum.v, sum.v, gm.v);
      mpz_mul(product.v, ga.v, gb.v);
      mpz_mod(product.v, product.v, gm.v);
      BigInt r;
      ASSERT_EQ(BigInt_ModAddSecret(&r, &a, &b, &m), 1);
      EXPECT_EQ(OurText(r), MpzText(sum.v)) << "sum";
      EXPECT_EQ(r.length == 0 || r.magnitude[r.length - 1] != 0, true) << "the sum is normalised";
      ASSERT_EQ(BigInt_ModMulSecret(&r, &a, &b, &m), 1);
      EXPECT_EQ(OurText(r), MpzText(product.v)) << "product";
      EXPECT_EQ(r.length == 0 || r.magnitude[r.length - 1] != 0, true) << "the product is normalised";
      BigInt inPlace = a;
      ASSERT_EQ(BigInt_ModMulSecret(&inPlace, &inPlace, &b, &m), 1);
      EXPECT_EQ(OurText(inPlace), MpzText(product.v)) << "product in place";
      inPlace = b;
      ASSERT_EQ(BigInt_ModAddSecret(&inPlace, &a, &inPlace, &m), 1);
      EXPECT_EQ(OurText(inPlace), MpzText(sum.v)) << "sum in place";
    }
  }
  BigInt zero, x, r;
  BigInt_SetWord(&zero, 0);
  BigInt_SetWord(&x, 5);
  EXPECT_EQ(BigInt_ModAddSecret(&r, &x, &x, &zero), 0) << "no modulus";
  EXPECT_EQ(BigInt_ModMulSecret(&r, &x, &x, &zero), 0) << "no modulus";
}

// ---- Building blocks ----

// Each Montgomery kernel against GMP on the same operands, for both the
// secret (fixed-window) and the public (sliding-window) exponentiation: the
// processor picks one kernel for everyone, so the others are run by name.
// Moduli at the edges of the vector kernel's lengths (all ones, whose
// products come nearest its 4n < R bound, a lone top bit, a power of 3),
// bases 0, 1, 3, n - 1, all ones and above n, exponents 1, all ones and
// random.
class MontgomeryKernels : public ::testing::TestWithParam<MontgomeryKernel> {};

TEST_P(MontgomeryKernels, MatchGmp) {
  const MontgomeryKernel kernel = GetParam();
  if (!MontgomeryKernelAvailable(kernel)) GTEST_SKIP() << "this processor lacks the kernel";
  std::mt19937 gen(6102);
  struct Modulus {
    const char* name;
    int bits;
    char form;  // 'r' random odd, '1' all ones, 't' top bit and one, '3' a power of three
    bool vector;  // a length the IFMA kernel serves
  };
  const Modulus moduli[] = {
      {"random 1024", 1024, 'r', true}, {"all ones 1024", 1024, '1', true}, {"2^1023 + 1", 1024, 't', true},
      {"random 992", 992, 'r', true},   {"random 1000", 1000, 'r', true},   {"random 2048", 2048, 'r', true},
      {"all ones 2048", 2048, '1', true}, {"2^1985 + 1", 1986, 't', true},  {"random 1536", 1536, 'r', false},
      {"3^646", 1024, '3', true},         {"3^1292", 2048, '3', true},
  };
  for (const Modulus& mc : moduli) {
    BigInt m = RandomValue(gen, mc.bits, true);
    if (mc.form == '1') m = FromText(Ones(mc.bits));
    if (mc.form == 't') {
      BigInt one;
      BigInt_SetWord(&one, 1);
      ASSERT_EQ(BigInt_ShiftLeft(&m, &one, mc.bits - 1), 1);
    }
    if (mc.form == '3') {
      // A power of a prime, so that powers of 3 reach zero: a product
      // that lands on n itself must still leave as 0.
      Mpz power;
      for (unsigned k = 1; mpz_sizeinbase(power.v, 2) < size_t(mc.bits); ++k) mpz_ui_pow_ui(power.v, 3, k);
      m = FromText(MpzText(power.v));
    }
    m.magnitude[0] |= 1;
    BigInt nMinus1, ones;
    BigInt_SubWord(&nMinus1, &m, 1);
    ones = FromText(Ones(mc.bits));
    const BigInt bases[] = {BigInt{},  FromText("0x1"),         nMinus1,
                            ones,      RandomValue(gen, mc.bits), RandomValue(gen, mc.bits + 40),
                            FromText("0x3")};
    const BigInt exponents[] = {FromText("0x1"), FromText(Ones(mc.bits)), RandomValue(gen, mc.bits, true),
                                RandomValue(gen, 17, true)};
    for (size_t b = 0; b < std::size(bases); ++b) {
      for (size_t e = 0; e < std::size(exponents); ++e) {
        SCOPED_TRACE(std::string(mc.name) + ", base " + std::to_string(b) + ", exponent " + std::to_string(e));
        const std::string want = GmpPower(bases[b], exponents[e], m);
        const bool served = kernel != MontgomeryKernel::kIfma || mc.vector;
        BigInt r;
        EXPECT_EQ(ModExpSecretWith(kernel, &r, &bases[b], &exponents[e], &m, mc.bits), served ? 1 : 0);
        if (served) {
          EXPECT_EQ(OurText(r), want);
        }
        if (mc.bits % 32 == 0) {
          EXPECT_EQ(ModExpMontgomeryWith(kernel, &r, &bases[b], &exponents[e], &m), served ? 1 : 0);
          if (served) {
            EXPECT_EQ(OurText(r), want);
          }
        }
      }
    }
  }
}

std::string KernelName(const ::testing::TestParamInfo<MontgomeryKernel>& info) { return KernelText(info.param); }

INSTANTIATE_TEST_SUITE_P(Kernels, MontgomeryKernels,
                         ::testing::Values(MontgomeryKernel::kPortable, MontgomeryKernel::kMulx,
                                           MontgomeryKernel::kIfma),
                         KernelName);

// Two powers at once equal each one alone, whether they run side by side
// (two moduli of the same vector length) or one after the other (lengths
// that differ, or that the vector kernel does not serve), also when an
// output is the other power's input.
TEST(Modular, SecretPairEqualsTwoSecretPowers) {
  std::mt19937 gen(6103);
  const int lengths[][2] = {{1024, 1024}, {1024, 1000}, {2048, 2048}, {1024, 2048}, {512, 512}, {1024, 160}};
  for (const auto& len : lengths) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::to_string(len[0]) + " and " + std::to_string(len[1]) + " bits, round " + std::to_string(round));
      BigInt m[2], e[2], base[2], want[2], out[2];
      for (int h = 0; h < 2; ++h) {
        m[h] = RandomValue(gen, len[h], true);
        m[h].magnitude[0] |= 1;
        e[h] = round == 1 ? FromText(Ones(len[h])) : RandomValue(gen, len[h]);
        base[h] = RandomValue(gen, round == 2 ? 2 * len[h] : len[h]);
        ASSERT_EQ(BigInt_ModExpSecret(&want[h], &base[h], &e[h], &m[h], len[h]), 1);
      }
      BigIntSecretPower first{&out[0], &base[0], &e[0], &m[0], len[0]};
      BigIntSecretPower second{&out[1], &base[1], &e[1], &m[1], len[1]};
      ASSERT_EQ(BigInt_ModExpSecretPair(&first, &second), 1);
      EXPECT_EQ(OurText(out[0]), OurText(want[0]));
      EXPECT_EQ(OurText(out[1]), OurText(want[1]));
      // The first result written over the second's base.
      BigInt shared = base[1];
      first.out = &shared;
      second.base = &shared;
      second.out = &out[1];
      ASSERT_EQ(BigInt_ModExpSecretPair(&first, &second), 1);
      EXPECT_EQ(OurText(shared), OurText(want[0]));
      EXPECT_EQ(OurText(out[1]), OurText(want[1]));
    }
  }
}

TEST(Modular, MontgomeryBlocksMatchPython) {
  std::string n = RandomText(1024, 61, true);
  n.back() = '5';
  const BigInt N = FromText(n);
  MontgomeryContext ctx;
  ASSERT_EQ(Montgomery_Setup(&ctx, &N), 1);
  EXPECT_EQ(ctx.bits, 1024);

  PythonBatch py;
  const size_t nPrime = py.add("hex(-pow(" + n + ", -1, 2**32) % 2**32)");
  const size_t rr = py.add("hex(pow(2, 2048, " + n + "))");
  const std::string rInv = "pow(2**1024, -1, " + n + ")";
  struct T {
    const char* name;
    std::string t;
  };
  const T values[] = {
      {"zero", "0x0"},
      {"one word", "0x12345678"},
      {"fewer words than N", RandomText(300, 62)},
      {"(N - 1)^2", "(" + n + " - 1)**2"},
      {"N R - 1", n + " * 2**1024 - 1"},
      {"R^2 - 1, beyond N R", "0x" + std::string(512, 'f')},
  };
  std::vector<size_t> asText, reduced;
  for (const auto& v : values) {
    asText.push_back(py.add("hex(" + v.t + ")"));
    reduced.push_back(py.add("hex((" + v.t + ") * " + rInv + " % " + n + ")"));
  }
  const std::string a = RandomText(1000, 63), b = RandomText(1020, 64);
  const size_t ab = py.add("hex(" + a + " * " + b + " * " + rInv + " % " + n + ")");
  const size_t aa = py.add("hex(" + a + " * " + a + " * " + rInv + " % " + n + ")");
  const auto x = py.results();

  EXPECT_EQ(ToText(ctx.nPrime), x[nPrime]);
  EXPECT_EQ(ToText(ctx.rr), x[rr]);
  for (size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i].name);
    const BigInt t = FromText(x[asText[i]]);
    BigInt out;
    ASSERT_EQ(Montgomery_Reduce(&out, &t, &ctx), 1);
    EXPECT_EQ(ToText(out), x[reduced[i]]);
  }
  const BigInt A = FromText(a), B = FromText(b);
  BigInt out;
  ASSERT_EQ(Montgomery_Mul(&out, &A, &B, &ctx), 1);
  EXPECT_EQ(ToText(out), x[ab]);
  ASSERT_EQ(Montgomery_Mul(&out, &A, &A, &ctx), 1);
  EXPECT_EQ(ToText(out), x[aa]);

  // Setup refuses what the reduction cannot serve.
  const char* refused[] = {"0x100000000000000000000000000000002", "0x7fffffffffffffffffffffff", "0x0"};
  for (const char* r : refused) {
    const BigInt bad = FromText(r);
    EXPECT_EQ(Montgomery_Setup(&ctx, &bad), 0) << r;
  }
}

TEST(Modular, BarrettMatchesDivision) {
  std::mt19937 gen(99);
  for (int bits : {5, 32, 161, 1024, 2047}) {
    BigInt m = RandomValue(gen, bits, true), mu;
    const int k = BigInt_BarrettSetup(&mu, &m);
    ASSERT_EQ(k, bits);
    for (int i = 0; i < 20; ++i) {
      BigInt a = RandomValue(gen, bits), b = RandomValue(gen, bits), want, got;
      BigInt_Mod(&a, &a, &m);
      BigInt_Mod(&b, &b, &m);
      if (i == 0) {  // the largest operands: (m - 1)^2
        BigInt_SubWord(&a, &m, 1);
        b = a;
      }
      ASSERT_EQ(BigInt_ModMul(&want, &a, &b, &m), 1);
      ASSERT_EQ(BigInt_BarrettModMul(&got, &a, &b, &m, &mu, k), 1) << bits;
      EXPECT_EQ(ToText(got), ToText(want)) << bits;
    }
  }
}

TEST(Modular, P160FieldMatchesPython) {
  const BigInt* p = P160_Modulus();
  EXPECT_EQ(ToText(*p), kSecp160r1P);
  BigInt pm1, r;
  BigInt_SubWord(&pm1, p, 1);
  ASSERT_EQ(P160_ModMul(&r, &pm1, &pm1), 1);
  EXPECT_EQ(ToText(r), "0x1") << "(p - 1)^2 = 1";

  struct C {
    const char* name;
    std::string a, b;
  };
  const std::string pText = kSecp160r1P;
  const C cases[] = {
      {"random", RandomText(160, 70), RandomText(159, 71)},
      {"p - 1 and 2", ToText(pm1), "0x2"},
      {"just below 2^160", "0x" + std::string(40, 'f'), "0x" + std::string(40, 'f')},
      {"zero", "0x0", RandomText(150, 72)},
      {"long operands", RandomText(1200, 73), RandomText(900, 74)},
      {"the record's capacity", RandomText(4800, 75), "0x1"},
  };
  PythonBatch py;
  std::vector<size_t> first;
  for (const auto& c : cases) {
    first.push_back(py.add("hex(" + c.a + " * " + c.b + " % " + pText + ")"));
    py.add("hex(" + c.a + " ** 2 % " + pText + ")");
    py.add("hex(" + c.a + " % " + pText + ")");
    py.add("hex(pow(" + c.a + ", -1, " + pText + ")) if " + c.a + " % " + pText + " else '-'");
  }
  const std::string negative = "-0x123456789abcdef0123456789abcdef0123456789";
  const size_t negativeReduced = py.add("hex(" + negative + " % " + pText + ")");
  const auto x = py.results();

  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const BigInt a = FromText(c.a), b = FromText(c.b);
    const bool fits = BigInt_BitLength(&a) <= 2400;
    if (fits) {
      ASSERT_EQ(P160_ModMul(&r, &a, &b), 1);
      EXPECT_EQ(ToText(r), x[first[i]]);
      ASSERT_EQ(P160_ModSquare(&r, &a), 1);
      EXPECT_EQ(ToText(r), x[first[i] + 1]);
    }
    ASSERT_EQ(P160_Reduce(&r, &a), 1);
    EXPECT_EQ(ToText(r), x[first[i] + 2]);
    const int rc = P160_ModInverse(&r, &a);
    if (x[first[i] + 3] == "-") {
      EXPECT_EQ(rc, -1);
    } else {
      EXPECT_EQ(rc, 1);
      EXPECT_EQ(ToText(r), x[first[i] + 3]);
    }
  }
  const BigInt neg = FromText(negative);
  ASSERT_EQ(P160_Reduce(&r, &neg), 1);
  EXPECT_EQ(ToText(r), x[negativeReduced]);
}

TEST(Modular, RefusesWhatItCannotComputeAndLeavesTheOutput) {
  const BigInt zero = FromText("0x0"), negative = FromText("-0x7"), five = FromText("0x5");
  const BigInt tooLong = FromText(RandomText(32 * BIGINT_MODULUS_WORDS + 1, 80));
  struct C {
    const char* name;
    const BigInt* m;
  };
  const C moduli[] = {{"zero", &zero}, {"negative", &negative}};
  for (const auto& c : moduli) {
    SCOPED_TRACE(c.name);
    BigInt r = FromText("0x4d");
    EXPECT_EQ(BigInt_Mod(&r, &five, c.m), 0);
    EXPECT_EQ(BigInt_ModSub(&r, &five, &five, c.m), 0);
    EXPECT_EQ(BigInt_ModMul(&r, &five, &five, c.m), 0);
    EXPECT_EQ(BigInt_ModSquare(&r, &five, c.m), 0);
    EXPECT_EQ(BigInt_ModExp(&r, &five, &five, c.m), 0);
    EXPECT_EQ(BigInt_ModExp(&r, &five, &zero, c.m), 0);
    EXPECT_EQ(BigInt_ModInverse(&r, &five, c.m), -1);
    EXPECT_EQ(ToText(r), "0x4d");
  }
  // A modulus whose products would not fit the record.
  BigInt r = FromText("0x4d");
  EXPECT_EQ(BigInt_ModExp(&r, &five, &five, &tooLong), 0);
  EXPECT_EQ(BigInt_ModExpPlain(&r, &five, &five, &tooLong), 0);
  EXPECT_EQ(ToText(r), "0x4d");
  // Operands whose product does not fit.
  const BigInt huge = FromText(RandomText(3000, 81)), m = FromText("0x10001");
  EXPECT_EQ(BigInt_ModMul(&r, &huge, &huge, &m), 0);
  EXPECT_EQ(ToText(r), "0x4d");
}

}  // namespace
