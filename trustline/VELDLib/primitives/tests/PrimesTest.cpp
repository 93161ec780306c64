// Primality tests and prime generation against pycryptodome and `openssl
// prime`, Carmichael numbers and strong pseudoprimes, and the FIPS 186-2
// generator reduced modulo a prime against a SHA-1 written in Python (itself
// pinned to the change notice's example). The entropy source is a seeded
// stream, so every run draws the same numbers.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BigInt.h"
#include "BigIntModular.h"
#include "BigIntTestSupport.h"
#include "FIPS186Random.h"
#include "OracleCommands.h"
#include "Primes.h"
#include "SeededRandomTest.h"
#include "internal/RandomState.h"

namespace {

using namespace bigint_tests;
using primitives_tests::FromHex;
using primitives_tests::ToHex;

std::string Hex(const BigInt& a) { return ToText(a).substr(2); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> Oracle(const std::string& requests) {
  return primitives_tests::RunTestScript("primes_oracle.py", requests);
}

// `openssl prime` on each number: true where it says "is prime".
std::vector<bool> OpensslPrime(const std::vector<BigInt>& numbers) {
  std::string cmd = "openssl prime -hex";
  for (const auto& n : numbers) cmd += " " + Hex(n);
  auto run = testing_support::RunCommand(cmd);
  EXPECT_EQ(run.exit_code, 0) << "openssl is required";
  std::vector<bool> out;
  for (const auto& line : Lines(run.output)) out.push_back(line.find("is prime") != std::string::npos);
  EXPECT_EQ(out.size(), numbers.size());
  out.resize(numbers.size());
  return out;
}

class Primes : public primitives_tests::SeededRandomTest {
 protected:
  static void Fips186Input(void* context, bool isKey, uint8_t out[20]) {
    auto* self = static_cast<Primes*>(static_cast<SeededRandomTest*>(context));
    const auto& v = isKey ? self->xkey_ : self->xseeds_[self->seedIndex_++ % self->xseeds_.size()];
    std::copy(v.begin(), v.end(), out);
  }

  testing_support::Bytes xkey_;
  std::vector<testing_support::Bytes> xseeds_;
  size_t seedIndex_ = 0;
};

TEST_F(Primes, SmallPrimeTableIsTheFirst2048Primes) {
  const auto lines = Oracle("table\n");
  ASSERT_EQ(lines.size(), 1u);
  std::string ours;
  for (int i = 0; i < BIGINT_SMALL_PRIMES; ++i) ours += (i ? " " : "") + std::to_string(BigInt_SmallPrimes()[i]);
  EXPECT_EQ(ours, lines[0]);
}

// Published primes accepted; Carmichael numbers, strong pseudoprimes to
// several fixed bases and other composites refused.
TEST_F(Primes, MillerRabinSeparatesPrimesFromCompositesAndPseudoprimes) {
  const auto carmichael = Oracle("carmichael 200\ncarmichael 260\n");
  ASSERT_EQ(carmichael.size(), 2u);
  struct Case {
    std::string name;
    std::string n;
    int prime;
  };
  std::vector<Case> cases = {
      {"2", "0x2", 1},
      {"3", "0x3", 1},
      {"5", "0x5", 1},
      {"2^127 - 1", "0x7" + std::string(31, 'f'), 1},
      {"2^255 - 19", "0x7" + std::string(61, 'f') + "ed", 1},
      {"2^521 - 1", "0x1" + std::string(130, 'f'), 1},
      {"0", "0x0", 0},
      {"1", "0x1", 0},
      {"4", "0x4", 0},
      {"an even 512-bit number", "0x8" + std::string(127, '0') + "2", 0},
      {"negative 7", "-0x7", 0},
      {"Chernick Carmichael, 200 bits", "0x" + carmichael[0], 0},
      {"Chernick Carmichael, 260 bits", "0x" + carmichael[1], 0},
      {"a square of a prime", "0x" + std::string(40, 'f') + "00000000", 0},
  };
  const auto published = testing_support::ReadVectorFile(testing_support::VectorPath("primes-published.txt"), 14);
  for (const auto& r : published) cases.push_back({r.at("Name"), r.at("N"), std::stoi(r.at("PRIME"))});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BigInt n = FromText(c.n);
    EXPECT_EQ(BigInt_MillerRabin(&n, 0), c.prime);
    EXPECT_EQ(BigInt_IsProbablePrime(&n), c.prime);
    EXPECT_EQ(BigInt_WitnessRounds(&n, 3), c.prime);
  }
  // The textbook witness: 7 shows 561 composite through a non-trivial square
  // root of 1, though 7^560 = 1 (mod 561).
  const BigInt n561 = FromText("0x231"), seven = FromText("0x7");
  EXPECT_EQ(BigInt_IsWitness(&seven, &n561), 1);
  const BigInt p = FromText(testing_support::VectorNamed(published, "the secp160r1 field prime").at("N"));
  for (uint32_t a = 2; a < 40; ++a) {
    BigInt base;
    BigInt_SetWord(&base, a);
    EXPECT_EQ(BigInt_IsWitness(&base, &p), 0) << a;
  }
  const BigInt safe = FromText(testing_support::VectorNamed(published, "RFC 3526 group 14 prime").at("N")),
               unsafe = FromText("0x7" + std::string(31, 'f'));
  EXPECT_EQ(BigInt_IsSafePrime(&safe), 1);
  EXPECT_EQ(BigInt_IsSafePrime(&unsafe), 0) << "(2^127 - 2) / 2 is composite";
}

// Every generated number has the size asked for, its two top bits, no
// small odd factor in it or in n - 1, and is prime for openssl.
TEST_F(Primes, GeneratedPrimesHaveTheirSizeAndPassOpenssl) {
  std::vector<BigInt> generated;
  std::string requests;
  for (int bits : {16, 17, 64, 160, 256, 512, 521}) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(bits);
      BigInt p;
      ASSERT_EQ(BigInt_GeneratePrime(&p, bits), 1);
      EXPECT_EQ(BigInt_BitLength(&p), bits);
      EXPECT_TRUE(BigInt_TestBit(&p, bits - 1) && BigInt_TestBit(&p, bits - 2)) << "two top bits";
      generated.push_back(p);
      requests += "sieve " + Hex(p) + "\n";
    }
  }
  const auto sieve = Oracle(requests);
  const auto prime = OpensslPrime(generated);
  ASSERT_EQ(sieve.size(), generated.size());
  for (size_t i = 0; i < generated.size(); ++i) {
    SCOPED_TRACE(ToText(generated[i]));
    EXPECT_EQ(sieve[i], "ok");
    EXPECT_TRUE(prime[i]);
  }
}

// At 16 bits the survivors are rare (87 of them, the last 65267), so a
// search that starts above the last one runs past 16 bits: it must be
// dropped, never handed out longer.
TEST_F(Primes, SieveCandidatesKeepTheirBitLength) {
  std::string requests;
  int dropped = 0;
  struct Size {
    int bits, draws;
  };
  for (const Size size : {Size{16, 500}, Size{300, 10}}) {
    for (int i = 0; i < size.draws; ++i) {
      BigInt n;
      if (!BigInt_SieveCandidate(&n, size.bits)) {
        ++dropped;
        continue;
      }
      EXPECT_EQ(BigInt_BitLength(&n), size.bits);
      EXPECT_TRUE(BigInt_TestBit(&n, size.bits - 2));
      requests += "sieve " + Hex(n) + "\n";
    }
  }
  EXPECT_GT(dropped, 0) << "some 16-bit searches end beyond 16 bits";
  for (const auto& answer : Oracle(requests)) EXPECT_EQ(answer, "ok");
}

TEST_F(Primes, SafeCongruentAndStrongPrimesHaveTheirStructure) {
  std::vector<BigInt> mustBePrime;
  BigInt p, h, rem;

  ASSERT_EQ(BigInt_GenerateSafePrime(&p, 64), 1);
  EXPECT_EQ(BigInt_BitLength(&p), 64);
  BigInt_ShiftRight1(&h, &p);
  mustBePrime.push_back(p);
  mustBePrime.push_back(h);

  struct Congruence {
    const char* name;
    std::string m;
    const char* r;  // null: the default class
    std::string expected;
  };
  // m = 6 with the default class 1 keeps n = 1 (mod 3), which a plain
  // sieve would refuse forever.
  const std::string q = "0xc773218c737ec8ee993b4f2ded30f48edace915f";
  const Congruence congruences[] = {
      {"1 mod 6", "0x6", nullptr, "0x1"},
      {"5 mod 6", "0x6", "0x5", "0x5"},
      {"1 mod 2q", ToText([&] {
         BigInt t = FromText(q);
         BigInt_ShiftLeft1(&t, &t);
         return t;
       }()),
       nullptr, "0x1"},
  };
  for (const auto& c : congruences) {
    SCOPED_TRACE(c.name);
    const BigInt m = FromText(c.m);
    const BigInt r = c.r ? FromText(c.r) : BigInt{};
    ASSERT_EQ(BigInt_GeneratePrimeCongruent(&p, 256, &m, c.r ? &r : nullptr), 1);
    EXPECT_EQ(BigInt_BitLength(&p), 256);
    BigInt_Mod(&rem, &p, &m);
    EXPECT_EQ(ToText(rem), c.expected);
    mustBePrime.push_back(p);
  }

  // Safe primes above 7 are 11 (mod 12).
  const BigInt twelve = FromText("0xc"), eleven = FromText("0xb");
  ASSERT_EQ(BigInt_GenerateSafePrimeCongruent(&p, 64, &twelve, &eleven), 1);
  BigInt_Mod(&rem, &p, &twelve);
  EXPECT_EQ(ToText(rem), "0xb");
  BigInt_ShiftRight1(&h, &p);
  mustBePrime.push_back(p);
  mustBePrime.push_back(h);

  // X9.31: p1 | p - 1, p2 | p + 1, gcd(p - 1, e) = 1.
  const BigInt e = FromText("0x10001");
  BigInt p1, p2, t, g;
  ASSERT_EQ(BigInt_GenerateStrongPrimeWithAux(&p, 256, &e, &p1, &p2), 1);
  EXPECT_EQ(BigInt_BitLength(&p), 256);
  EXPECT_EQ(BigInt_BitLength(&p1), 101);
  EXPECT_EQ(BigInt_BitLength(&p2), 101);
  BigInt_SubWord(&t, &p, 1);
  BigInt_Mod(&rem, &t, &p1);
  EXPECT_EQ(ToText(rem), "0x0") << "p1 divides p - 1";
  BigInt_Gcd(&g, &t, &e);
  EXPECT_EQ(ToText(g), "0x1");
  BigInt_AddWord(&t, &p, 1);
  BigInt_Mod(&rem, &t, &p2);
  EXPECT_EQ(ToText(rem), "0x0") << "p2 divides p + 1";
  for (const BigInt* x : {&p, &p1, &p2}) mustBePrime.push_back(*x);

  const auto prime = OpensslPrime(mustBePrime);
  for (size_t i = 0; i < prime.size(); ++i) EXPECT_TRUE(prime[i]) << ToText(mustBePrime[i]);
}

// Arguments under which no prime can be found are refused at once, and a
// failed entropy source stops every search instead of looping.
TEST_F(Primes, HopelessRequestsAndAFailedSourceEndTheSearch) {
  BigInt out = FromText("0x4d");
  const BigInt six = FromText("0x6"), three = FromText("0x3"), seven = FromText("0x7"), twelve = FromText("0xc");
  const BigInt evenE = FromText("0x10000");
  EXPECT_EQ(BigInt_GeneratePrime(&out, BIGINT_PRIME_MIN_BITS - 1), 0);
  EXPECT_EQ(BigInt_GeneratePrime(&out, BIGINT_PRIME_MAX_BITS + 1), 0);
  EXPECT_EQ(BigInt_GeneratePrimeCongruent(&out, 128, &six, &three), 0) << "every candidate a multiple of 3";
  EXPECT_EQ(BigInt_GenerateSafePrimeCongruent(&out, 128, &seven, nullptr), 0) << "odd modulus";
  EXPECT_EQ(BigInt_GenerateSafePrimeCongruent(&out, 128, &twelve, &three), 0) << "3 (mod 12) is divisible by 3";
  EXPECT_EQ(BigInt_GenerateStrongPrime(&out, 512, &evenE), 0) << "gcd(p - 1, e) is never 1";
  EXPECT_EQ(ToText(out), "0x4d");

  failing_ = true;
  rng_internal::ResetForTesting();
  const BigInt p = FromText("0xffffffffffffffffffffffffffffffff7fffffff");
  EXPECT_EQ(BigInt_GeneratePrime(&out, 256), 0);
  EXPECT_EQ(BigInt_GenerateSafePrime(&out, 256), 0);
  EXPECT_EQ(BigInt_GeneratePrimeCongruent(&out, 256, &six, nullptr), 0);
  EXPECT_EQ(BigInt_GenerateStrongPrime(&out, 256, &three), 0);
  EXPECT_EQ(BigInt_MillerRabin(&p, 0), 0) << "untested is not prime";
  EXPECT_EQ(ToText(out), "0x4d");
  uint8_t bytes[40];
  EXPECT_EQ(fips186_bytes_modq(bytes, sizeof bytes), 0);
}

// With XKEY and the XSEEDs fixed, every output is G(t, XKEY + XSEED) mod q
// for the q handed out, and XKEY carries the reduced output on.
TEST_F(Primes, Fips186ModQMatchesTheReducedGenerator) {
  xkey_ = FromHex("bd029bbe7f51960bcf9edb2b61f06f0feb5a38b6");
  // The first XSEED makes G's output start with 16 one bits, above any
  // 160-bit q: the reduction must show in the first 20 bytes.
  xseeds_ = {FromHex("0000000000000000000000000000000000018087"), FromHex("ffffffffffffffffffffffffffffffffffffff01"),
             FromHex("8123456789abcdef0123456789abcdef01234567")};
  seam_.fips186Input = &Primes::Fips186Input;
  for (int n : {60, 45, 1}) {
    SCOPED_TRACE(n);
    seedIndex_ = 0;
    std::vector<uint8_t> out(size_t(n) + 1, 0xEE), key(20), seeds(60), q(20);
    ASSERT_EQ(fips186_bytes_modq_trace(out.data(), n, key.data(), seeds.data(), q.data()), 1);
    EXPECT_EQ(out[size_t(n)], 0xEE);
    EXPECT_EQ(ToHex(key), ToHex(xkey_));
    const size_t blocks = (size_t(n) + 19) / 20;
    std::string request = "g " + ToHex(key) + " " + ToHex(q) + " " + std::to_string(n);
    for (size_t b = 0; b < blocks; ++b) {
      EXPECT_EQ(ToHex(seeds.data() + 20 * b, 20), ToHex(xseeds_[b]));
      request += " " + ToHex(seeds.data() + 20 * b, 20);
    }
    const auto expected = Oracle(request + "\n");
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(ToHex(out.data(), size_t(n)), expected[0]);
    EXPECT_NE(ToHex(out.data(), 2), "ffff") << "reduced modulo q";
    BigInt qn;
    BigInt_FromBytes(&qn, q.data(), q.size());
    EXPECT_EQ(BigInt_BitLength(&qn), 160);
    EXPECT_TRUE(OpensslPrime({qn})[0]);
  }
  BigInt v;
  seedIndex_ = 0;
  ASSERT_EQ(fips186_bigint_modq(&v, 100, 1, 1), 1);
  EXPECT_EQ(BigInt_BitLength(&v), 100);
  EXPECT_TRUE(BigInt_TestBit(&v, 0));
}

}  // namespace
