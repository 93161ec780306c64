#!/usr/bin/python3
"""Expected results of the big-integer operations, from Python's integers.

Reads lines "a b" of signed hex numbers and prints, for each, one line of
results separated by blanks:
  a+b  a-b  a*b  a*a  q  r  |a|^|b|  cmp(a,b)  bitlen(a)
  |a| mod 3, 17863, 65521
  a<<1, 31, 32, 33, 100  and  a>>1, 31, 32, 33, 100 (magnitude shifted, sign kept)
Division truncates toward zero and the remainder takes the dividend's sign,
also when it is zero ("-0x0"); a zero divisor gives "-" for q and r.
Results that are zero print as "0x0" except that remainder.
"""
import sys


def text(v, negative_zero=False):
    if v == 0:
        return "-0x0" if negative_zero else "0x0"
    return ("-0x%x" % -v) if v < 0 else ("0x%x" % v)


def shifted(a, s, left):
    m = abs(a) << s if left else abs(a) >> s
    return -m if a < 0 else m


for line in sys.stdin:
    if not line.strip():
        continue
    a, b = (int(t, 16) for t in line.split())
    out = [text(a + b), text(a - b), text(a * b), text(a * a)]
    if b == 0:
        out += ["-", "-"]
    else:
        q = abs(a) // abs(b)
        if (a < 0) != (b < 0):
            q = -q
        r = a - q * b
        out += [text(q), text(r, negative_zero=(r == 0 and a < 0))]
    out.append(text(abs(a) ^ abs(b)))
    out.append(str((a > b) - (a < b)))
    out.append(str(abs(a).bit_length()))
    out += [str(abs(a) % d) for d in (3, 17863, 65521)]
    out += [text(shifted(a, s, True)) for s in (1, 31, 32, 33, 100)]
    out += [text(shifted(a, s, False)) for s in (1, 31, 32, 33, 100)]
    print(" ".join(out))
