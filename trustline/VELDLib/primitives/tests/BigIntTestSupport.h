// Big integers to and from signed hex text ("-0x1f", "0x0") and GMP
// numbers, for the tests that check the arithmetic against Python and GMP.
#pragma once

#include <gmp.h>

#include <random>
#include <stdexcept>
#include <string>

#include "BigInt.h"
#include "HexDigits.h"

namespace bigint_tests {

// "0x..." or "-0x..." without leading zeros; a negative zero is "-0x0".
inline std::string ToText(const BigInt& a) {
  std::string digits;
  uint32_t n = a.length;
  while (n > 0 && a.magnitude[n - 1] == 0) --n;
  for (uint32_t i = n; i-- > 0;) {
    for (int shift = 28; shift >= 0; shift -= 4) digits += hexdigits::Lower(a.magnitude[i] >> shift);
  }
  size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  return (a.sign ? "-0x" : "0x") + digits;
}

inline BigInt FromText(const std::string& text) {
  BigInt out{};
  size_t pos = 0;
  uint32_t sign = 0;
  if (text.compare(0, 1, "-") == 0) {
    sign = 1;
    pos = 1;
  }
  if (text.compare(pos, 2, "0x") != 0) throw std::invalid_argument(text);
  std::string digits = text.substr(pos + 2);
  uint32_t words = 0;
  for (size_t end = digits.size(); end > 0;) {
    size_t begin = end >= 8 ? end - 8 : 0;
    if (words == BIGINT_WORDS) throw std::invalid_argument("too long: " + text);
    out.magnitude[words++] = uint32_t(std::stoul(digits.substr(begin, end - begin), nullptr, 16));
    end = begin;
  }
  while (words > 0 && out.magnitude[words - 1] == 0) --words;
  out.length = words;
  out.sign = sign;
  return out;
}

// RAII holder of an mpz_t.
struct Mpz {
  mpz_t v;
  Mpz() { mpz_init(v); }
  ~Mpz() { mpz_clear(v); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
};

inline void ToMpz(mpz_t out, const BigInt& a) {
  mpz_import(out, a.length, -1, sizeof(uint32_t), 0, 0, a.magnitude);
  if (a.sign) mpz_neg(out, out);
}

inline std::string MpzText(const mpz_t v) {
  char* hex = mpz_get_str(nullptr, 16, v);
  std::string s(hex);
  void (*release)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(hex, s.size() + 1);
  return s[0] == '-' ? "-0x" + s.substr(1) : "0x" + s;
}

// A positive number of exactly `bits` bits, reproducible from the seed.
inline std::string RandomText(int bits, uint32_t seed, bool topWordFull = false) {
  std::mt19937 gen(seed);
  BigInt v{};
  const uint32_t words = uint32_t((bits + 31) / 32);
  for (uint32_t i = 0; i < words; ++i) v.magnitude[i] = gen();
  const int topBits = bits - 32 * int(words - 1);
  uint32_t& top = v.magnitude[words - 1];
  if (topBits < 32) top &= (uint32_t(1) << topBits) - 1;
  top |= uint32_t(1) << (topBits - 1);
  if (topWordFull) top |= 0x80000000u;
  v.length = words;
  return ToText(v);
}

inline std::string Ones(int bits) {
  std::string s = "0x";
  if (bits % 4) s += "137"[bits % 4 - 1];
  s += std::string(size_t(bits / 4), 'f');
  return s;
}

}  // namespace bigint_tests
