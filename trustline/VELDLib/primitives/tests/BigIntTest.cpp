// Big-integer arithmetic against Python's integers (a table of chosen
// pairs) and GMP (a sweep of structured random operands), the conversions,
// and the capacity limit.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BigInt.h"
#include "BigIntTestSupport.h"
#include "OracleCommands.h"

namespace {

using namespace bigint_tests;
using primitives_tests::Bytes;
using primitives_tests::FromHex;
using primitives_tests::ToHex;

// Bytes per record times two hex digits per byte: a result whose text has more digits than this
// cannot be held.
constexpr size_t kCapacityHexDigits = 4 * BIGINT_WORDS * 2;

// Flips the sign of hex text: "-0x5" gives "0x5", "0x5" gives "-0x5", and "0x0" gives "-0x0".
std::string Negate(const std::string& t) { return t[0] == '-' ? t.substr(1) : "-" + t; }

struct Pair {
  std::string name;
  std::string a, b;
};

// x1500 is drawn once so that the pair of equal magnitudes with opposite signs gets the same
// digits on both sides.
std::vector<Pair> OraclePairs() {
  const std::string x1500 = RandomText(1500, 11);
  return {
      {"zero and zero", "0x0", "0x0"},
      {"one by zero", "0x1", "0x0"},
      {"zero by one", "0x0", "0x1"},
      {"word top by one", "0xffffffff", "0x1"},
      {"2^32 by 2^32-1", "0x100000000", "0xffffffff"},
      {"2^32-1 by 2^32", "0xffffffff", "0x100000000"},
      {"2^64-1 by 2^32", "0xffffffffffffffff", "0x100000000"},
      {"2^64 by 2^64-1", "0x10000000000000000", "0xffffffffffffffff"},
      {"2^64+1 by 2^32+1", "0x10000000000000001", "0x100000001"},
      {"2^96-1 by 2^32-1", "0xffffffffffffffffffffffff", "0xffffffff"},
      {"carry through every word", Ones(128), "0x1"},
      {"borrow through every word", "0x100000000000000000000000000000000", "-0x1"},
      {"-7 by 2", "-0x7", "0x2"},
      {"7 by -2", "0x7", "-0x2"},
      {"-7 by -2", "-0x7", "-0x2"},
      {"-4 by 2 leaves a negative zero", "-0x4", "0x2"},
      {"5 and -5", "0x5", "-0x5"},
      {"-3 and -3", "-0x3", "-0x3"},
      {"5 by 7", "0x5", "0x7"},
      {"-5 by 7", "-0x5", "0x7"},
      // Quotient estimates one too large after the three-word test.
      {"add-back", "0x7fffffff000000000000000000000000", "0x10000000000000001"},
      {"add-back, 96-bit divisor", "0x80000000000000000000000000000000", "0x800000000000000000000001"},
      // Divisors of exactly 32k bits: the top bit of the top word set.
      {"2400 bits by 32-bit divisor", RandomText(2400, 1), RandomText(32, 2)},
      {"2400 bits by 64-bit divisor", RandomText(2400, 3), RandomText(64, 4)},
      {"2048 bits by 1024-bit divisor", RandomText(2048, 5), RandomText(1024, 6)},
      {"2400 bits by 2048-bit divisor", RandomText(2400, 7), RandomText(2048, 8)},
      {"2400 bits by all-ones 1024 bits", RandomText(2400, 9), Ones(1024)},
      {"negative 1500 bits by 700 bits", Negate(x1500), RandomText(700, 12)},
      {"equal magnitudes, opposite signs", x1500, Negate(x1500)},
      {"divisor one bit shorter than the dividend", RandomText(2049, 13), RandomText(2048, 14)},
      // Results beyond the capacity must be refused.
      {"4800-bit dividend, product too long", RandomText(4800, 15), RandomText(2048, 16)},
      {"all ones at capacity plus one", Ones(4800), "0x1"},
      {"4790 bits, shifted beyond", RandomText(4790, 17), RandomText(8, 18)},
  };
}

// Counts the hex digits after "0x" or "-0x": "-0x1ff" has 3. A count equal to the capacity still
// fits, since that is a full record.
bool ExceedsCapacity(const std::string& expected) {
  const size_t digits = expected.size() - (expected[0] == '-' ? 3 : 2);
  return digits > kCapacityHexDigits;
}

// A result that fits must match; one that does not must be refused with +0.
void ExpectResult(const char* what, int ok, const BigInt& result, const std::string& expected) {
  // A refused result must be +0 ("0x0"), not a negative zero or a partial value.
  SCOPED_TRACE(what);
  if (ExceedsCapacity(expected)) {
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(ToText(result), "0x0");
  } else {
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(ToText(result), expected);
  }
}

// Sends every pair to the oracle script as one "a b" line and reads back one line per pair of 22
// fields: add, sub, mul, square, quotient ("-" for a zero divisor), remainder, xor, compare, bit
// length, three word remainders, five left shifts and five right shifts (4 + 2 + 1 + 1 + 1 + 3 + 5
// + 5).
TEST(BigIntArithmetic, MatchesPythonIntegers) {
  const auto pairs = OraclePairs();
  std::string input;
  for (const auto& p : pairs) input += p.a + " " + p.b + "\n";
  auto run = testing_support::RunCommand(
      testing_support::OraclePython() + " " +
          testing_support::ShellQuote(testing_support::SourceDir() +
                                      "/trustline/VELDLib/primitives/tests/bigint_oracle.py"),
      input);
  // A nonzero exit means the interpreter or the script failed, and nothing below could be checked.
  ASSERT_EQ(run.exit_code, 0) << "python3 is required";
  std::istringstream lines(run.output);

  for (const auto& p : pairs) {
    SCOPED_TRACE(p.name);
    std::string line;
    // Fewer output lines than pairs stops the test here rather than comparing against missing
    // fields.
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream fields(line);
    std::vector<std::string> e;
    for (std::string f; fields >> f;) e.push_back(f);
    ASSERT_EQ(e.size(), 22u);

    const BigInt a = FromText(p.a), b = FromText(p.b);
    BigInt r, q, rem;
    ExpectResult("add", BigInt_Add(&r, &a, &b), r, e[0]);
    ExpectResult("sub", BigInt_Sub(&r, &a, &b), r, e[1]);
    ExpectResult("mul", BigInt_Mul(&r, &a, &b), r, e[2]);
    ExpectResult("square", BigInt_Square(&r, &a), r, e[3]);
    // On a zero divisor q and rem are preset to 77 (0x4d) and 78 (0x4e), so that any write by the
    // refused division shows up.
    if (e[4] == "-") {
      BigInt_SetWord(&q, 77);
      BigInt_SetWord(&rem, 78);
      EXPECT_EQ(BigInt_Divide(&q, &rem, &a, &b), 0);
      EXPECT_EQ(ToText(q), "0x4d") << "nothing written on a zero divisor";
      EXPECT_EQ(ToText(rem), "0x4e");
    } else {
      ASSERT_EQ(BigInt_Divide(&q, &rem, &a, &b), 1);
      EXPECT_EQ(ToText(q), e[4]) << "quotient";
      EXPECT_EQ(ToText(rem), e[5]) << "remainder";
    }
    // Xor and right shift never grow a value, so their results are compared directly rather than
    // through the capacity check.
    BigInt_Xor(&r, &a, &b);
    EXPECT_EQ(ToText(r), e[6]) << "xor";
    EXPECT_EQ(std::to_string(BigInt_Compare(&a, &b)), e[7]) << "compare";
    EXPECT_EQ(std::to_string(BigInt_BitLength(&a)), e[8]) << "bit length";
    const uint32_t divisors[] = {3, 17863, 65521};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::to_string(BigInt_ModWord(&a, divisors[i])), e[9 + i]) << divisors[i];
    const unsigned shifts[] = {1, 31, 32, 33, 100};
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE("shift " + std::to_string(shifts[i]));
      // A left shift can pass the capacity (a 4790-bit value by 100 bits), so it goes through
      // ExpectResult.
      ExpectResult("left", BigInt_ShiftLeft(&r, &a, shifts[i]), r, e[12 + i]);
      BigInt_ShiftRight(&r, &a, shifts[i]);
      EXPECT_EQ(ToText(r), e[17 + i]) << "right";
    }
  }
}

// ---- GMP sweep ----

// Operands built to reach the edges: whole words of ones, single top bits,
// sparse values, lengths from 0 to 75 words (so products fit).
BigInt StructuredOperand(std::mt19937& gen, uint32_t maxWords) {
  // Starts from all-zero words so that the words above `words` are zero.
  BigInt v{};
  // 0 to maxWords words inclusive: gen() % 76 for maxWords 75.
  const uint32_t words = gen() % (maxWords + 1);
  const int pattern = int(gen() % 5);
  for (uint32_t i = 0; i < words; ++i) {
    switch (pattern) {
      case 0: v.magnitude[i] = gen(); break;
      case 1: v.magnitude[i] = 0xFFFFFFFFu; break;
      case 2: v.magnitude[i] = (gen() % 4 == 0) ? gen() : 0; break;
      case 3: v.magnitude[i] = (gen() % 2) ? 0xFFFFFFFFu : 0; break;
      default: v.magnitude[i] = gen() >> (gen() % 32); break;
    }
  }
  // Each choice leaves the top word nonzero (case 1 replaces a zero by 1), so `length` below is
  // the exact significant length.
  if (words > 0) {
    uint32_t& top = v.magnitude[words - 1];
    switch (gen() % 3) {
      case 0: top |= 0x80000000u; break;  // exactly 32k bits
      case 1: top = top ? top : 1; break;
      default: top = 1u << (gen() % 32); break;
    }
  }
  v.length = words;
  // A zero-length value stays positive, so no input is a negative zero.
  v.sign = words > 0 ? gen() % 2 : 0;
  return v;
}

std::string GmpText(const mpz_t v) { return MpzText(v); }

// Division into separate records and over its operands, against GMP's
// truncating division (b is not zero).
void CheckDivision(const BigInt& a, const BigInt& b, mpz_srcptr ma, mpz_srcptr mb) {
  Mpz mq, mr;
  mpz_tdiv_qr(mq.v, mr.v, ma, mb);
  BigInt q, rem;
  ASSERT_EQ(BigInt_Divide(&q, &rem, &a, &b), 1);
  EXPECT_EQ(ToText(q), GmpText(mq.v)) << "quotient";
  // GMP has no negative zero; ours keeps the dividend's sign.
  std::string expectedRem = GmpText(mr.v);
  // -4 by 2 leaves remainder 0, which GMP prints "0x0" but our record keeps as "-0x0".
  if (mpz_sgn(mr.v) == 0 && a.sign) expectedRem = "-0x0";
  EXPECT_EQ(ToText(rem), expectedRem) << "remainder";
  BigInt qa = a, rb = b;
  // The quotient overwrites the dividend and the remainder the divisor, so the division must read
  // both operands before writing either.
  ASSERT_EQ(BigInt_Divide(&qa, &rb, &qa, &rb), 1);
  EXPECT_EQ(ToText(qa), GmpText(mq.v)) << "quotient over the dividend";
  EXPECT_EQ(ToText(rb), expectedRem) << "remainder over the divisor";
}

// Big-endian bytes both ways, against GMP's export.
void CheckBytes(const BigInt& a, mpz_srcptr ma) {
  // Bytes of the magnitude only; the sign is restored by hand at the end before comparing.
  Bytes bytes(BigInt_ByteLength(&a));
  EXPECT_EQ(BigInt_ToBytes(bytes.data(), &a), bytes.size());
  // For zero mpz_sizeinbase gives 1, so one byte is allocated; mpz_export writes none, and the
  // resize brings it to the empty string that BigInt_ToBytes gives.
  Bytes gmpBytes((mpz_sizeinbase(ma, 2) + 7) / 8);
  size_t written = 0;
  mpz_export(gmpBytes.data(), &written, 1, 1, 1, 0, ma);
  gmpBytes.resize(written);
  EXPECT_EQ(ToHex(bytes), ToHex(gmpBytes));
  BigInt back;
  ASSERT_EQ(BigInt_FromBytes(&back, bytes.data(), bytes.size()), 1);
  back.sign = a.sign;
  EXPECT_EQ(ToText(back), ToText(a));
}

TEST(BigIntArithmetic, MatchesGmpOnStructuredOperands) {
  // A fixed seed makes the 3000 operand pairs the same on every run.
  std::mt19937 gen(2024);
  Mpz ma, mb, mr, mq;
  for (int iteration = 0; iteration < 3000; ++iteration) {
    const BigInt a = StructuredOperand(gen, 75), b = StructuredOperand(gen, 75);
    SCOPED_TRACE(ToText(a) + " " + ToText(b));
    ToMpz(ma.v, a);
    ToMpz(mb.v, b);
    BigInt r;

    // Each operation once into a separate record, once in place.
    struct Binary {
      const char* name;
      std::function<int(BigInt*, const BigInt*, const BigInt*)> ours;
      void (*gmp)(mpz_ptr, mpz_srcptr, mpz_srcptr);
    };
    const Binary binaries[] = {
        {"add", BigInt_Add, mpz_add},
        {"sub", BigInt_Sub, mpz_sub},
        {"mul", BigInt_Mul, mpz_mul},
    };
    for (const auto& op : binaries) {
      SCOPED_TRACE(op.name);
      op.gmp(mr.v, ma.v, mb.v);
      ASSERT_EQ(op.ours(&r, &a, &b), 1);
      EXPECT_EQ(ToText(r), GmpText(mr.v));
      BigInt inPlace = a;
      ASSERT_EQ(op.ours(&inPlace, &inPlace, &b), 1);
      EXPECT_EQ(ToText(inPlace), GmpText(mr.v)) << "out is a";
      inPlace = b;
      ASSERT_EQ(op.ours(&inPlace, &a, &inPlace), 1);
      EXPECT_EQ(ToText(inPlace), GmpText(mr.v)) << "out is b";
    }

    // Squaring is checked against a times a, then as a product whose three arguments are all the
    // same record.
    mpz_mul(mr.v, ma.v, ma.v);
    ASSERT_EQ(BigInt_Square(&r, &a), 1);
    EXPECT_EQ(ToText(r), GmpText(mr.v)) << "square";
    BigInt self = a;
    ASSERT_EQ(BigInt_Mul(&self, &self, &self), 1);
    EXPECT_EQ(ToText(self), GmpText(mr.v)) << "product of a record with itself";

    // A zero divisor is covered by the oracle table; here it is skipped.
    if (mpz_sgn(mb.v) != 0) {
      ASSERT_NO_FATAL_FAILURE(CheckDivision(a, b, ma.v, mb.v));
    }

    // GMP shifts the magnitude and the sign is put back, matching a sign-magnitude shift: -5 right
    // by 1 gives -2 here, where a floor shift of the signed value would give -3.
    const unsigned shift = gen() % 200;
    mpz_abs(mr.v, ma.v);
    mpz_mul_2exp(mr.v, mr.v, shift);
    if (a.sign) mpz_neg(mr.v, mr.v);
    BigInt shifted = a;
    ASSERT_EQ(BigInt_ShiftLeft(&shifted, &shifted, shift), 1);
    EXPECT_EQ(ToText(shifted), GmpText(mr.v)) << "left by " << shift;
    mpz_abs(mr.v, ma.v);
    mpz_fdiv_q_2exp(mr.v, mr.v, shift);
    if (a.sign) mpz_neg(mr.v, mr.v);
    shifted = a;
    BigInt_ShiftRight(&shifted, &shifted, shift);
    EXPECT_EQ(ToText(shifted), GmpText(mr.v)) << "right by " << shift;

    // Xor is taken on magnitudes: the expected value is the xor of both absolute values, with no
    // sign.
    mpz_abs(mr.v, ma.v);
    mpz_abs(mq.v, mb.v);
    mpz_xor(mr.v, mr.v, mq.v);
    BigInt_Xor(&r, &a, &b);
    EXPECT_EQ(ToText(r), GmpText(mr.v)) << "xor";

    // mpz_cmp may return any positive or negative value; it is folded to 1, 0 or -1.
    const int order = mpz_cmp(ma.v, mb.v);
    EXPECT_EQ(BigInt_Compare(&a, &b), order > 0 ? 1 : (order < 0 ? -1 : 0)) << "compare";
    // mpz_sizeinbase reports 1 for zero, so zero is mapped to bit length 0 by hand.
    EXPECT_EQ(BigInt_BitLength(&a), mpz_sgn(ma.v) ? int(mpz_sizeinbase(ma.v, 2)) : 0);
    // Divisors from 2 to 65535.
    const uint32_t d = 2 + gen() % 65534;
    mpz_abs(mr.v, ma.v);
    // ModWord works on the magnitude, so the GMP side uses the absolute value.
    EXPECT_EQ(BigInt_ModWord(&a, d), uint32_t(mpz_fdiv_ui(mr.v, d))) << "mod " << d;

    ASSERT_NO_FATAL_FAILURE(CheckBytes(a, ma.v));
  }
}

// ---- Edge cases of the record itself ----

TEST(BigIntConversions, BytesEdgeCases) {
  struct Case {
    const char* name;
    const char* bytes;
    uint32_t length;  // length of the record made from them
    const char* value;
    const char* back;  // BigInt_ToBytes of the value
  };
  // "only zeros" gives length 0, while BigInt_SetWord(0) further down gives length 1: both are
  // zero.
  const Case cases[] = {
      {"no bytes", "", 0, "0x0", ""},
      {"only zeros", "000000000000", 0, "0x0", ""},
      {"leading zeros", "000001", 1, "0x1", "01"},
      {"top bit of a byte", "80", 1, "0x80", "80"},
      {"one word", "01020304", 1, "0x1020304", "01020304"},
      {"word and a byte", "0501020304", 2, "0x501020304", "0501020304"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes in = FromHex(c.bytes);
    BigInt v;
    // A stale length and sign are set first, so the test shows that BigInt_FromBytes resets both.
    v.length = 99;
    v.sign = 1;
    ASSERT_EQ(BigInt_FromBytes(&v, in.data(), in.size()), 1);
    EXPECT_EQ(v.length, c.length);
    EXPECT_EQ(ToText(v), c.value);
    // Eight bytes of 0xEE, more than the longest case's five, catch a write past the returned
    // count.
    Bytes out(8, 0xEE);
    const size_t n = BigInt_ToBytes(out.data(), &v);
    EXPECT_EQ(ToHex(out.data(), n), c.back);
    EXPECT_EQ(out[n], 0xEE) << "wrote past its count";
  }

  BigInt v = FromText("0x102");
  Bytes fixed(6, 0xEE);
  // 0x102 is written left-padded to exactly four bytes; the two guard bytes after it stay 0xEE.
  EXPECT_EQ(BigInt_ToBytesFixed(fixed.data(), &v, 4), 0u);
  EXPECT_EQ(ToHex(fixed), "00000102eeee");

  // 129 * 8 bits is 129 bytes, one more than the fixed size of 128.
  BigInt big = FromText(RandomText(129 * 8, 3));
  Bytes buffer(128, 0xAB);
  EXPECT_EQ(BigInt_ToBytesFixed(buffer.data(), &big, 128), 128u);
  EXPECT_EQ(buffer, Bytes(128, 0xAB)) << "a value too long for the size writes nothing";
}

// `over` is one byte past the capacity with a nonzero top byte; `max` fills it exactly; `padded`
// is longer than the capacity but holds only 9.
TEST(BigIntConversions, FromBytesRefusesMoreThanTheCapacity) {
  BigInt v = FromText("0x1234");
  Bytes max(4 * BIGINT_WORDS, 0xFF);
  Bytes over(4 * BIGINT_WORDS + 1, 0);
  over[0] = 1;
  Bytes padded(4 * BIGINT_WORDS + 40, 0);
  padded.back() = 9;

  EXPECT_EQ(BigInt_FromBytes(&v, over.data(), over.size()), 0);
  EXPECT_EQ(ToText(v), "0x1234") << "a refused input leaves the record alone";
  ASSERT_EQ(BigInt_FromBytes(&v, max.data(), max.size()), 1);
  EXPECT_EQ(v.length, BIGINT_WORDS);
  EXPECT_EQ(BigInt_BitLength(&v), int(32 * BIGINT_WORDS));
  ASSERT_EQ(BigInt_FromBytes(&v, padded.data(), padded.size()), 1) << "leading zeros do not count";
  EXPECT_EQ(ToText(v), "0x9");
}

// zero0 has length 0 and zero1 length 1; every query must treat both as the same zero.
TEST(BigIntQueries, ZeroFormsAndOrdering) {
  BigInt zero0{}, zero1{};
  zero1.length = 1;
  const BigInt before0 = zero0, before1 = zero1;
  EXPECT_EQ(BigInt_Compare(&zero0, &zero1), 0);
  EXPECT_EQ(BigInt_CompareMagnitude(&zero1, &zero0), 0);
  EXPECT_EQ(BigInt_Equal(&zero0, &zero1), 1);
  EXPECT_EQ(BigInt_EqualMagnitude(&zero0, &zero1), 1);
  EXPECT_EQ(zero0.length, before0.length) << "comparisons leave their operands alone";
  EXPECT_EQ(zero1.length, before1.length);
  EXPECT_EQ(BigInt_BitLength(&zero0), 0);
  EXPECT_EQ(BigInt_BitLength(&zero1), 0);

  BigInt five = FromText("0x5000000000000000000000000000000000000000");  // 5 words
  BigInt three = FromText("0x300000000000000000000000");                 // 3 words
  // Magnitudes whose lengths differ compare as 2 or -2, here 5 words against 3.
  EXPECT_EQ(BigInt_CompareMagnitude(&five, &three), 2);
  EXPECT_EQ(BigInt_CompareMagnitude(&three, &five), -2);

  BigInt negativeZero = zero1;
  negativeZero.sign = 1;
  // A negative zero orders below +0 and is not Equal to it, though its magnitude is equal.
  EXPECT_EQ(BigInt_Compare(&negativeZero, &zero0), -1);
  EXPECT_EQ(BigInt_Compare(&zero0, &negativeZero), 1);
  EXPECT_EQ(BigInt_Equal(&negativeZero, &zero0), 0);
  EXPECT_EQ(BigInt_EqualMagnitude(&negativeZero, &zero0), 1);
  BigInt m2 = FromText("-0x2"), m3 = FromText("-0x3");
  EXPECT_EQ(BigInt_Compare(&m2, &m3), 1);
  EXPECT_EQ(BigInt_Compare(&m3, &m2), -1);

  struct Bit {
    const char* value;
    int index;
    int expected;
  };
  // Bit -1 and bits past the value read 0; the bit of -0x80000000 reads from the magnitude, so bit
  // 31 is 1.
  const Bit bits[] = {{"0x1", 0, 1}, {"0x1", -1, 0}, {"0x1", 1, 0}, {"0x100000000", 32, 1},
                      {"0x100000000", 31, 0}, {"0x100000000", 64, 0}, {"-0x80000000", 31, 1}};
  for (const auto& b : bits) {
    SCOPED_TRACE(std::string(b.value) + " bit " + std::to_string(b.index));
    BigInt v = FromText(b.value);
    EXPECT_EQ(BigInt_TestBit(&v, b.index), b.expected);
  }
  BigInt twoTo32 = FromText("0x100000000");
  EXPECT_EQ(BigInt_BitLength(&twoTo32), 33);
}

TEST(BigIntArithmetic, WordOperationsAndTruncation) {
  struct Case {
    const char* name;
    std::function<int(BigInt*)> op;  // 1 when the operation reports success
    const char* in;
    const char* out;
  };
  // Word operations act on the magnitude and keep the sign: -5 plus 2 gives -7, and -5 minus 5
  // reaches zero, which comes out positive. BigInt_TruncateBits returns 0 when the value is
  // already short enough, so that case inverts it.
  const Case cases[] = {
      {"add word carries into a new word", [](BigInt* v) { return BigInt_AddWord(v, v, 1); }, "0xffffffffffffffff",
       "0x10000000000000000"},
      {"add word keeps the sign", [](BigInt* v) { return BigInt_AddWord(v, v, 2); }, "-0x5", "-0x7"},
      {"add word to zero", [](BigInt* v) { return BigInt_AddWord(v, v, 9); }, "0x0", "0x9"},
      {"sub word borrows", [](BigInt* v) { BigInt_SubWord(v, v, 1); return 1; }, "0x10000000000000000",
       "0xffffffffffffffff"},
      {"sub word to zero", [](BigInt* v) { BigInt_SubWord(v, v, 5); return 1; }, "-0x5", "0x0"},
      {"shift left by one", [](BigInt* v) { return BigInt_ShiftLeft1(v, v); }, "0x80000000", "0x100000000"},
      {"shift right by one", [](BigInt* v) { BigInt_ShiftRight1(v, v); return 1; }, "-0x100000001", "-0x80000000"},
      {"shift right past the value", [](BigInt* v) { BigInt_ShiftRight(v, v, 4000); return 1; }, "0x123", "0x0"},
      {"truncate to 40 bits", [](BigInt* v) { return BigInt_TruncateBits(v, 40); }, "0x123456789abcdef",
       "0x6789abcdef"},
      {"truncate to 64 bits drops a zero word", [](BigInt* v) { return BigInt_TruncateBits(v, 64); },
       "0x1ffffffff00000000ffffffff", "0xffffffff"},
      {"truncate leaves a short value", [](BigInt* v) { return BigInt_TruncateBits(v, 64) == 0; }, "0x123", "0x123"},
      {"truncate to zero words", [](BigInt* v) { return BigInt_TruncateBits(v, 32); }, "0x500000000", "0x0"},
  };
  // Each lambda reports 1 when the call behaved as the case expects; the calls with no result
  // checked just return 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BigInt v = FromText(c.in);
    EXPECT_EQ(c.op(&v), 1);
    EXPECT_EQ(ToText(v), c.out);
  }

  BigInt a = FromText("0x1234567890"), x;
  BigInt_Xor(&x, &a, &a);
  // Xor of equal values keeps one zero word, unlike BigInt_FromBytes of zeros, which keeps none.
  EXPECT_EQ(x.length, 1u) << "xor of equal values keeps one zero word";
  EXPECT_EQ(ToText(x), "0x0");

  // 2^64 mod 17863, the largest of the sieve's primes.
  BigInt twoTo64 = FromText("0x10000000000000000");
  // 2^64 mod 17863 taken as (2^63 mod 17863) * 2 mod 17863, which stays within 64 bits.
  EXPECT_EQ(BigInt_ModWord(&twoTo64, 17863), uint32_t((uint64_t(1) << 63) % 17863 * 2 % 17863));
}

TEST(BigIntArithmetic, CopiesAndPairs) {
  BigIntPair p{}, q{};
  p.x = FromText("-0x123456789abcdef0123");
  p.y = FromText("0x7");
  BigInt_CopyPair(&q, &p);
  EXPECT_EQ(ToText(q.x), "-0x123456789abcdef0123");
  EXPECT_EQ(ToText(q.y), "0x7");
  BigInt w;
  BigInt_SetWord(&w, 0);
  EXPECT_EQ(w.length, 1u);
  EXPECT_EQ(ToText(w), "0x0");
}

// The operations that grow a value refuse, without writing past the record,
// a result beyond the capacity.
TEST(BigIntCapacity, GrowingOperationsRefuseTooLongResults) {
  // `half` is 16 * BIGINT_WORDS + 1 bits of ones, so its square has 32 * BIGINT_WORDS + 2 bits,
  // two past the capacity.
  const BigInt full = FromText(Ones(32 * BIGINT_WORDS));
  const BigInt half = FromText(Ones(32 * (BIGINT_WORDS / 2) + 1));
  const BigInt one = FromText("0x1");
  struct Case {
    const char* name;
    std::function<int(BigInt*)> op;
  };
  const Case cases[] = {
      {"add", [&](BigInt* out) { return BigInt_Add(out, &full, &one); }},
      {"sub of opposite signs", [&](BigInt* out) {
         BigInt minus = one;
         minus.sign = 1;
         return BigInt_Sub(out, &full, &minus);
       }},
      {"add magnitudes", [&](BigInt* out) { return BigInt_AddMagnitude(out, &full, &full); }},
      {"add word", [&](BigInt* out) { return BigInt_AddWord(out, &full, 1); }},
      {"shift left by one", [&](BigInt* out) { return BigInt_ShiftLeft1(out, &full); }},
      {"shift left by a word", [&](BigInt* out) { return BigInt_ShiftLeft(out, &one, 32 * BIGINT_WORDS); }},
      {"shift left by very many", [&](BigInt* out) { return BigInt_ShiftLeft(out, &one, 0xFFFFFFFFu); }},
      {"multiply", [&](BigInt* out) { return BigInt_Mul(out, &half, &half); }},
      {"square", [&](BigInt* out) { return BigInt_Square(out, &half); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The record sits between guard words that must survive.
    struct {
      uint32_t before[8];
      BigInt out;
      uint32_t after[8];
    } guarded;
    for (auto& w : guarded.before) w = 0xA5A5A5A5u;
    for (auto& w : guarded.after) w = 0x5A5A5A5Au;
    EXPECT_EQ(c.op(&guarded.out), 0);
    // A refused result must leave +0 in the record.
    EXPECT_EQ(ToText(guarded.out), "0x0");
    for (auto w : guarded.before) EXPECT_EQ(w, 0xA5A5A5A5u);
    for (auto w : guarded.after) EXPECT_EQ(w, 0x5A5A5A5Au);
  }

  // Right at the capacity the results still come out.
  const BigInt justFits = FromText(Ones(32 * (BIGINT_WORDS / 2)));
  BigInt out;
  EXPECT_EQ(BigInt_Mul(&out, &justFits, &justFits), 1);
  EXPECT_EQ(BigInt_BitLength(&out), int(32 * BIGINT_WORDS));
  EXPECT_EQ(BigInt_Square(&out, &justFits), 1);
  EXPECT_EQ(BigInt_BitLength(&out), int(32 * BIGINT_WORDS));
  BigInt q, r;
  EXPECT_EQ(BigInt_Divide(&q, &r, &full, &justFits), 1);
  // (2^(2n) - 1) / (2^n - 1) = 2^n + 1 with n = 16 * BIGINT_WORDS, so remainder 0; in hex that is
  // "0x1", then n / 4 - 1 zeros, then "1".
  EXPECT_EQ(ToText(q), "0x1" + std::string(8 * (BIGINT_WORDS / 2) - 1, '0') + "1");
  EXPECT_EQ(ToText(r), "0x0");
}

}  // namespace
