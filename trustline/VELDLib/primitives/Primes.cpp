#include "Primes.h"


#include "RandomGenerators.h"
#include "SecureWipe.h"
#include "internal/ModularSupport.h"

using namespace bigint_modular;

namespace {

// ---- The table of small primes, built by the compiler ----

constexpr uint32_t kLargestSmallPrime = 17863;

struct SmallPrimeTable {
  uint32_t p[BIGINT_SMALL_PRIMES];
};

// The sieve of Eratosthenes over the odd numbers up to the last prime.
constexpr SmallPrimeTable MakeSmallPrimes() {
  SmallPrimeTable t{};
  bool composite[kLargestSmallPrime / 2 + 1] = {};  // entry i stands for 2i + 1
  t.p[0] = 2;
  size_t count = 1;
  for (uint32_t i = 1; i <= kLargestSmallPrime / 2; ++i) {
    if (composite[i]) continue;
    const uint32_t c = 2 * i + 1;
    t.p[count++] = c;
    for (uint32_t m = c * c / 2; m <= kLargestSmallPrime / 2; m += c) composite[m] = true;
  }
  return t;
}

constexpr SmallPrimeTable kSmallPrimes = MakeSmallPrimes();
static_assert(kSmallPrimes.p[BIGINT_SMALL_PRIMES - 1] == kLargestSmallPrime, "the sieve's table ends at 17863");
static_assert(uint64_t(1) << (BIGINT_PRIME_MIN_BITS - 1) > kLargestSmallPrime,
              "every candidate lies above the table, so a table prime never divides a prime candidate");

// The sieves use the odd primes: entries 1 .. 2047.
constexpr int kFirstOdd = 1;

// Bounds of the searches. Expected figures sit far below them: a sieve
// survivor comes within a few dozen offsets; a 2048-bit prime takes some
// forty survivors, a safe prime a few thousand.
constexpr uint32_t kMaxOffsets = 1u << 16;  // sieve steps from one random start
constexpr int kCandidatesPerBit = 100;      // random starts per generator call
constexpr int kStrongStepsPerBit = 10;      // steps of s from one X
constexpr int kAuxBits = 101;               // the auxiliary primes of a strong prime
constexpr int kSafeRounds = 5;

enum class Draw { kFound, kRetry, kNoRandom };


bool BitsInRange(int bits) { return bits >= BIGINT_PRIME_MIN_BITS && bits <= BIGINT_PRIME_MAX_BITS; }

int DefaultRounds(int bits) {
  if (bits >= 1000) return 4;
  if (bits >= 640) return 6;
  if (bits >= 512) return 8;
  if (bits >= 256) return 17;
  if (bits <= 100) return 40;
  return 27;
}

// Small and even numbers, which the tests below are not meant for: 1 when
// n is 2 or 3, 0 for anything else below 3 or even; -1 when n is odd and at
// least 5, so the real test must decide.
int TrivialCase(const BigInt* n) {
  if (IsNegative(n) || BigInt_BitLength(n) <= 1) return 0;  // 0, 1, negatives
  if (BigInt_BitLength(n) == 2) return 1;                  // 2, 3
  return BigInt_TestBit(n, 0) ? -1 : 0;
}

// A random base below n: a number of exactly bitlength(n) - 1 bits.
bool RandomBase(BigInt* a, const BigInt* n) { return random_bigint(a, BigInt_BitLength(n) - 1, 0, 0) == 1; }

// The first k >= 0 below kMaxOffsets at which, for every odd table prime
// p, (start[p] + k step[p]) mod p passes `ok`. false when none does.
template <typename Ok>
bool FirstSurvivor(const uint32_t* start, const uint32_t* step, Ok ok, uint32_t* k) {
  for (uint32_t i = 0; i < kMaxOffsets; ++i) {
    bool passed = true;
    for (int j = kFirstOdd; j < BIGINT_SMALL_PRIMES && passed; ++j) {
      const uint32_t p = kSmallPrimes.p[j];
      passed = ok(j, uint32_t((uint64_t(start[j]) + uint64_t(i) * step[j]) % p));
    }
    if (passed) {
      *k = i;
      return true;
    }
  }
  return false;
}

void Residues(uint32_t* out, const BigInt* a) {
  for (int j = kFirstOdd; j < BIGINT_SMALL_PRIMES; ++j) out[j] = BigInt_ModWord(a, kSmallPrimes.p[j]);
}

// n := n + k x step.
bool AddMultiple(BigInt* n, const BigInt* step, uint32_t k) {
  BigInt kk, t;
  BigInt_SetWord(&kk, k);
  return BigInt_Mul(&t, step, &kk) && BigInt_Add(n, n, &t);
}

Draw Sieve(BigInt* out, int bits) {
  BigInt n;
  if (!random_bigint(&n, bits, 1, 1)) return Draw::kNoRandom;
  uint32_t residues[BIGINT_SMALL_PRIMES], twos[BIGINT_SMALL_PRIMES];
  Residues(residues, &n);
  for (int j = kFirstOdd; j < BIGINT_SMALL_PRIMES; ++j) twos[j] = 2;
  // Neither p | n nor p | n - 1: the candidate and p - 1 both free of small
  // odd factors.
  uint32_t k = 0;
  if (!FirstSurvivor(residues, twos, [](int, uint32_t r) { return r > 1; }, &k)) return Draw::kRetry;
  BigInt_AddWord(&n, &n, 2 * k);
  if (BigInt_BitLength(&n) != bits) return Draw::kRetry;
  BigInt_Copy(out, &n);
  return Draw::kFound;
}

bool PassesSafeRounds(const BigInt* p) {
  BigInt h;
  BigInt_ShiftRight1(&h, p);
  for (int i = 0; i < kSafeRounds; ++i) {
    if (!BigInt_WitnessRounds(p, 1) || !BigInt_WitnessRounds(&h, 1)) return false;
  }
  return true;
}

// The generators' loop: candidates from `draw` until one passes `accept`,
// at most kCandidatesPerBit x bits of them; 0 at once when the random
// source fails.
template <typename DrawFn, typename AcceptFn>
int Search(BigInt* out, int bits, DrawFn draw, AcceptFn accept) {
  BigInt n;
  for (int attempt = 0; attempt < kCandidatesPerBit * bits; ++attempt) {
    const Draw d = draw(&n);
    if (d == Draw::kNoRandom) return 0;
    if (d == Draw::kFound && accept(&n)) {
      BigInt_Copy(out, &n);
      return 1;
    }
  }
  return 0;
}

// The residue class a congruent search keeps: r, or 1 when none is given.
bool ClassOf(BigInt* out, const BigInt* r) {
  if (r == nullptr) {
    BigInt_SetWord(out, 1);
    return true;
  }
  if (IsNegative(r)) return false;
  BigInt_Copy(out, r);
  return true;
}

bool Coprime(const BigInt* a, const BigInt* b) {
  BigInt g;
  BigInt_Gcd(&g, a, b);
  return IsOne(&g);
}

Draw SieveCongruent(BigInt* out, int bits, const BigInt* m, const BigInt* cls) {
  BigInt n, rem;
  if (!random_bigint(&n, bits, 0, 1)) return Draw::kNoRandom;
  BigInt_Mod(&rem, &n, m);
  BigInt_Sub(&n, &n, &rem);
  if (!BigInt_Add(&n, &n, cls) || BigInt_BitLength(&n) != bits) return Draw::kRetry;
  uint32_t residues[BIGINT_SMALL_PRIMES], steps[BIGINT_SMALL_PRIMES];
  Residues(residues, &n);
  Residues(steps, m);
  // n mod p stays fixed where p divides m; then n = 1 (mod p) is the class
  // asked for and must not stop the search.
  auto ok = [&steps](int j, uint32_t r) { return r != 0 && (r != 1 || steps[j] == 0); };
  uint32_t k = 0;
  if (!FirstSurvivor(residues, steps, ok, &k)) return Draw::kRetry;
  if (!AddMultiple(&n, m, k) || BigInt_BitLength(&n) != bits) return Draw::kRetry;
  BigInt_Copy(out, &n);
  return Draw::kFound;
}

// n = 2t + 1 with t = tcls (mod h), h = m / 2.
Draw SieveSafeCongruent(BigInt* out, int bits, const BigInt* h, const BigInt* tcls) {
  BigInt t, rem, n;
  if (!random_bigint(&t, bits - 1, 0, 1)) return Draw::kNoRandom;
  BigInt_Mod(&rem, &t, h);
  BigInt_Sub(&t, &t, &rem);
  if (!BigInt_Add(&t, &t, tcls)) return Draw::kRetry;
  uint32_t tRes[BIGINT_SMALL_PRIMES], hRes[BIGINT_SMALL_PRIMES];
  Residues(tRes, &t);
  Residues(hRes, h);
  // p must divide neither t nor n = 2t + 1.
  auto ok = [](int j, uint32_t r) {
    const uint32_t p = kSmallPrimes.p[j];
    return r != 0 && (2 * uint64_t(r) + 1) % p != 0;
  };
  uint32_t k = 0;
  if (!FirstSurvivor(tRes, hRes, ok, &k)) return Draw::kRetry;
  if (!AddMultiple(&t, h, k) || !BigInt_ShiftLeft1(&n, &t)) return Draw::kRetry;
  BigInt_AddWord(&n, &n, 1);
  if (BigInt_BitLength(&n) != bits) return Draw::kRetry;
  BigInt_Copy(out, &n);
  return Draw::kFound;
}

// A prime of kAuxBits bits: a random odd start moved up by 2 until it
// passes.
Draw AuxiliaryPrime(BigInt* out) {
  BigInt p;
  if (!random_bigint(&p, kAuxBits, 1, 1)) return Draw::kNoRandom;
  for (uint32_t i = 0; i < kMaxOffsets; ++i) {
    if (BigInt_IsProbablePrime(&p)) {
      BigInt_Copy(out, &p);
      return Draw::kFound;
    }
    BigInt_AddWord(&p, &p, 2);
  }
  return Draw::kRetry;
}

}  // namespace

const uint32_t* BigInt_SmallPrimes() { return kSmallPrimes.p; }

// ---- Tests ----

int BigInt_MillerRabin(const BigInt* n, int rounds) {
  const int trivial = TrivialCase(n);
  if (trivial >= 0) return trivial;
  const int bits = BigInt_BitLength(n);
  if (rounds <= 0) rounds = DefaultRounds(bits);
  // n - 1 = 2^s d with d odd.
  BigInt nMinus1, d, a, y;
  BigInt_SubWord(&nMinus1, n, 1);
  int s = 0;
  while (!BigInt_TestBit(&nMinus1, s)) ++s;
  BigInt_ShiftRight(&d, &nMinus1, unsigned(s));
  for (int round = 0; round < rounds; ++round) {
    // n is as secret as the key it will make: the power runs in fixed
    // windows over n's length, whatever d's bits and length.
    if (!RandomBase(&a, n) || !BigInt_ModExpSecret(&y, &a, &d, n, bits)) return 0;
    if (IsOne(&y) || BigInt_Equal(&y, &nMinus1)) continue;
    bool passed = false;
    for (int i = 1; i < s && !passed; ++i) {
      if (!BigInt_ModSquare(&y, &y, n)) return 0;
      if (IsOne(&y)) return 0;  // a non-trivial square root of 1
      passed = BigInt_Equal(&y, &nMinus1) != 0;
    }
    if (!passed) return 0;
  }
  return 1;
}

int BigInt_IsProbablePrime(const BigInt* n) { return BigInt_MillerRabin(n, 0); }

int BigInt_IsWitness(const BigInt* a, const BigInt* n) {
  BigInt mu, x, y, base, nMinus1;
  const int k = BigInt_BarrettSetup(&mu, n);
  if (k == 0) return 0;
  if (!BigInt_Mod(&base, a, n)) return 0;  // Barrett wants operands below n
  BigInt_SubWord(&nMinus1, n, 1);
  BigInt_SetWord(&x, 1);
  // x runs through a^(prefixes of n - 1); a square that gives 1 from
  // anything but 1 or n - 1 shows a non-trivial root of 1.
  for (int i = BigInt_BitLength(&nMinus1) - 1; i >= 0; --i) {
    BigInt_Copy(&y, &x);
    BigInt_BarrettModMul(&x, &x, &x, n, &mu, k);
    if (IsOne(&x) && !IsOne(&y) && !BigInt_Equal(&y, &nMinus1)) return 1;
    if (BigInt_TestBit(&nMinus1, i)) BigInt_BarrettModMul(&x, &x, &base, n, &mu, k);
  }
  return IsOne(&x) ? 0 : 1;
}

int BigInt_WitnessRounds(const BigInt* n, int count) {
  const int trivial = TrivialCase(n);
  if (trivial >= 0) return trivial;
  BigInt a;
  for (int i = 0; i < count; ++i) {
    if (!RandomBase(&a, n) || BigInt_IsWitness(&a, n)) return 0;
  }
  return 1;
}

int BigInt_IsSafePrime(const BigInt* p) { return PassesSafeRounds(p) ? 1 : 0; }

// ---- Generators ----

int BigInt_SieveCandidate(BigInt* out, int bits) {
  if (!BitsInRange(bits)) return 0;
  return Sieve(out, bits) == Draw::kFound ? 1 : 0;
}

int BigInt_GeneratePrime(BigInt* out, int bits) {
  if (!BitsInRange(bits)) return 0;
  return Search(
      out, bits, [bits](BigInt* n) { return Sieve(n, bits); },
      [](const BigInt* n) { return BigInt_IsProbablePrime(n) == 1; });
}

int BigInt_GenerateSafePrime(BigInt* out, int bits) {
  if (!BitsInRange(bits)) return 0;
  return Search(out, bits, [bits](BigInt* n) { return Sieve(n, bits); }, PassesSafeRounds);
}

namespace {

// Checks the arguments of the congruent searches; fills the class.
bool CongruentArguments(int bits, const BigInt* m, const BigInt* r, BigInt* cls) {
  return BitsInRange(bits) && IsPositive(m) && ClassOf(cls, r) && Coprime(cls, m);
}

// For the safe form: m even, h = m / 2 and the class of t, with t and
// 2t + 1 both able to be prime.
bool SafeCongruentArguments(int bits, const BigInt* m, const BigInt* r, BigInt* h, BigInt* tcls) {
  if (!BitsInRange(bits) || !IsPositive(m) || BigInt_TestBit(m, 0) || BigInt_BitLength(m) < 2) return false;
  BigInt cls, n;
  if (r == nullptr) {
    BigInt_SetWord(tcls, 1);
  } else {
    if (!ClassOf(&cls, r)) return false;
    BigInt_ShiftRight1(tcls, &cls);
  }
  BigInt_ShiftRight1(h, m);
  BigInt_ShiftLeft1(&n, tcls);
  BigInt_AddWord(&n, &n, 1);
  return Coprime(tcls, h) && Coprime(&n, m);
}

}  // namespace

int BigInt_GeneratePrimeCongruent(BigInt* out, int bits, const BigInt* m, const BigInt* r) {
  BigInt cls;
  if (!CongruentArguments(bits, m, r, &cls)) return 0;
  return Search(
      out, bits, [&](BigInt* n) { return SieveCongruent(n, bits, m, &cls); },
      [](const BigInt* n) { return BigInt_WitnessRounds(n, 5) == 1; });
}

int BigInt_GenerateSafePrimeCongruent(BigInt* out, int bits, const BigInt* m, const BigInt* r) {
  BigInt h, tcls;
  if (!SafeCongruentArguments(bits, m, r, &h, &tcls)) return 0;
  return Search(out, bits, [&](BigInt* n) { return SieveSafeCongruent(n, bits, &h, &tcls); }, PassesSafeRounds);
}

int BigInt_GenerateStrongPrimeWithAux(BigInt* out, int bits, const BigInt* e, BigInt* p1, BigInt* p2) {
  if (bits < 256 || bits > BIGINT_PRIME_MAX_BITS || !IsPositive(e) || !BigInt_TestBit(e, 0)) return 0;
  BigInt x, a1, a2, s, inv1, inv2, t, rp, y, yMinus1;
  for (int attempt = 0; attempt < kCandidatesPerBit * bits; ++attempt) {
    if (!random_bigint(&x, bits, 1, 1)) return 0;
    Draw d1 = AuxiliaryPrime(&a1);
    Draw d2 = d1 == Draw::kFound ? AuxiliaryPrime(&a2) : d1;
    if (d1 == Draw::kNoRandom || d2 == Draw::kNoRandom) return 0;
    if (d1 != Draw::kFound || d2 != Draw::kFound || BigInt_Equal(&a1, &a2)) continue;
    // Rp = 1 (mod p1) and Rp = -1 (mod p2), in [0, s).
    BigInt_Mul(&s, &a1, &a2);
    // Both are primes of the secret being made: inverses as powers.
    BigInt_ModInverseSecret(&inv1, &a2, &a1);
    BigInt_ModInverseSecret(&inv2, &a1, &a2);
    BigInt_Mul(&rp, &inv1, &a2);
    BigInt_Mul(&t, &inv2, &a1);
    BigInt_Sub(&rp, &rp, &t);
    if (rp.sign) BigInt_Add(&rp, &rp, &s);
    // Y = X + ((Rp - X) mod s): the first number from X on in Rp's class.
    BigInt_ModSub(&t, &rp, &x, &s);
    BigInt_Add(&y, &x, &t);
    for (int step = 0; step < kStrongStepsPerBit * bits && BigInt_BitLength(&y) == bits; ++step) {
      BigInt_SubWord(&yMinus1, &y, 1);
      if (Coprime(&yMinus1, e) && BigInt_IsProbablePrime(&y)) {
        BigInt_Copy(out, &y);
        if (p1) BigInt_Copy(p1, &a1);
        if (p2) BigInt_Copy(p2, &a2);
        return 1;
      }
      BigInt_Add(&y, &y, &s);
    }
  }
  return 0;
}

int BigInt_GenerateStrongPrime(BigInt* out, int bits, const BigInt* e) {
  return BigInt_GenerateStrongPrimeWithAux(out, bits, e, nullptr, nullptr);
}
