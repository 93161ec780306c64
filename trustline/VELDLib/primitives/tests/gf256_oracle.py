#!/usr/bin/python3
"""The field GF(2^8) under x^8 + x^4 + x^3 + x^2 + 1 (0x11D), computed by
shift and reduce, without logarithm tables.

Prints 258 lines of 256 two-digit hex values each:
  lines 0..255   row a: a * b for b = 0..255
  line 256       the inverse of b (0 for b = 0)
  line 257       2^i for i = 0..254, then 00
"""


def mul(a, b):
    product = 0
    while b:
        if b & 1:
            product ^= a
        b >>= 1
        a <<= 1
        if a & 0x100:
            a ^= 0x11D
    return product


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
