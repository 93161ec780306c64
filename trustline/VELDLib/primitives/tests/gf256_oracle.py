#!/usr/bin/python3
"""The field GF(2^8) under x^8 + x^4 + x^3 + x^2 + 1 (0x11D), computed by
shift and reduce, without logarithm tables.

Prints 258 lines of 256 two-digit hex values each:
  lines 0..255   row a: a * b for b = 0..255
  line 256       the inverse of b (0 for b = 0)
  line 257       2^i for i = 0..254, then 00
"""

import sys
from pathlib import Path

# The shift-and-reduce product the cipher-table generator already has.
sys.path.insert(0, str(Path(__file__).resolve().parents[4] / "scripts" / "generate"))
from gen_cipher_tables import gf_mul  # noqa: E402


def mul(a, b):
    return gf_mul(a, b, 0x11D)

def inverse(b):
    if b == 0:
        return 0
    for c in range(1, 256):
        if mul(b, c) == 1:
            return c
    raise ValueError("no inverse of %d" % b)


for a in range(256):
    print(" ".join("%02x" % mul(a, b) for b in range(256)))
print(" ".join("%02x" % inverse(b) for b in range(256)))
powers = []
v = 1
for _ in range(255):
    powers.append(v)
    v = mul(v, 2)
print(" ".join("%02x" % p for p in powers + [0]))
