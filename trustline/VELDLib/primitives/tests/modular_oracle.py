#!/usr/bin/python3
"""Expected results of the modular operations, from Python's integers.

Reads lines "a b e m" of signed hex numbers (m positive) and prints, for each,
one line of results separated by blanks:
  a mod m   (a-b) mod m   a*b mod m   a*a mod m   a^-1 mod m ("-" when none)
  gcd(a, b)   lcm(|a|, |b|)   pow(a, |e|, m)
"""
import math
import sys


def text(v):
    return ("-0x%x" % -v) if v < 0 else ("0x%x" % v)


for line in sys.stdin:
    if not line.strip():
        continue
    a, b, e, m = (int(t, 16) for t in line.split())
    try:
        inverse = text(pow(a, -1, m)) if a >= 0 else "-"
    except ValueError:
        inverse = "-"
    out = [a % m, (a - b) % m, a * b % m, a * a % m]
    print(" ".join([text(v) for v in out] + [inverse, text(math.gcd(a, b)),
                                              text(abs(a * b) // math.gcd(a, b) if a and b else 0),
                                              text(pow(a, abs(e), m))]))
