"""Plain-integer arithmetic on the engine's three curves, written from the
textbook definitions and kept slow and obvious: it builds the comb tables at
build time and is the oracle the elliptic-curve tests check the engine
against.

Binary polynomials are Python integers (bit i = coefficient of x^i); points
are (x, y) tuples, None standing for the point at infinity.
"""

import os
import re

PARAMS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "trustline", "VELDLib", "primitives",
                           "ECCurveParams.inc")


# ---- GF(2)[x] ----

def clmul(a, b):
    """Carry-less product, four bits of b at a time."""
    multiples = [0] * 16
    for i in range(1, 16):
        multiples[i] = (multiples[i >> 1] << 1) ^ (a if i & 1 else 0)
    r, shift = 0, 0
    while b:
        r ^= multiples[b & 15] << shift
        b >>= 4
        shift += 4
    return r


def pdivmod(u, f):
    """(q, r) with u = q f + r, deg r < deg f."""
    if f == 0:
        raise ZeroDivisionError("polynomial division by zero")
    q = 0
    df = f.bit_length()
    while u.bit_length() >= df:
        s = u.bit_length() - df
        q |= 1 << s
        u ^= f << s
    return q, u


def pmod(u, f):
    return pdivmod(u, f)[1]


def pinv(u, f):
    """u^-1 mod f by extended Euclid, one quotient term at a time, keeping
    s u = r (mod f) for both remainders; 0 when gcd(u, f) != 1."""
    r0, r1, s0, s1 = pmod(u, f), f, 1, 0
    while r1:
        d = r0.bit_length() - r1.bit_length()
        if d < 0:
            r0, r1, s0, s1 = r1, r0, s1, s0
            continue
        r0 ^= r1 << d
        s0 ^= s1 << d
    return pmod(s0, f) if r0 == 1 else 0


def trace(u, f, m):
    t, v = 0, pmod(u, f)
    for _ in range(m):
        t ^= v
        v = pmod(clmul(v, v), f)
    return t


def half_trace(u, f, m):
    """Sum of u^(4^i) for i = 0 .. (m-1)/2 (m odd)."""
    t, v = 0, pmod(u, f)
    for _ in range((m - 1) // 2 + 1):
        t ^= v
        v = pmod(clmul(v, v), f)
        v = pmod(clmul(v, v), f)
    return t


# ---- Curves ----

class BinaryCurve:
    """y^2 + xy = x^3 + a x^2 + b over GF(2)[x] / f."""

    binary = True

    def __init__(self, m, f, a, b):
        self.m, self.f, self.a, self.b = m, f, a, b

    def mul(self, u, v):
        return pmod(clmul(u, v), self.f)

    def on_curve(self, P):
        x, y = P
        return self.mul(y, y) ^ self.mul(x, y) == self.mul(self.mul(x, x), x) ^ self.mul(self.a, self.mul(x, x)) ^ self.b

    def neg(self, P):
        return None if P is None else (P[0], P[0] ^ P[1])

    def add(self, P, Q):
        if P is None:
            return Q
        if Q is None:
            return P
        (x1, y1), (x2, y2) = P, Q
        if x1 == x2:
            if y1 != y2 or x1 == 0:
                return None  # Q = -P, or a point of order 2 doubled
            lam = x1 ^ self.mul(y1, pinv(x1, self.f))
        else:
            lam = self.mul(y1 ^ y2, pinv(x1 ^ x2, self.f))
        x3 = self.mul(lam, lam) ^ lam ^ x1 ^ x2 ^ self.a
        y3 = self.mul(lam, x1 ^ x3) ^ x3 ^ y1
        return (x3, y3)

    def solve_y(self, x, bit):
        """The y of the point with abscissa x whose y / x has lowest bit `bit`."""
        if x == 0:
            y = self.b
            for _ in range(self.m - 1):
                y = self.mul(y, y)
            return y
        beta = x ^ self.a ^ self.mul(self.b, pinv(self.mul(x, x), self.f))
        z = half_trace(beta, self.f, self.m)
        if self.mul(z, z) ^ z != beta:
            return None
        if z & 1 != bit:
            z ^= 1
        return self.mul(z, x)

    def compress_bit(self, P):
        x, y = P
        return 0 if x == 0 else self.mul(y, pinv(x, self.f)) & 1


class PrimeCurve:
    """y^2 = x^3 + a x + b over GF(p)."""

    binary = False

    def __init__(self, m, p, a, b):
        self.m, self.p, self.a, self.b = m, p, a, b

    def on_curve(self, P):
        x, y = P
        return (y * y - x * x * x - self.a * x - self.b) % self.p == 0

    def neg(self, P):
        return None if P is None else (P[0], (-P[1]) % self.p)

    def add(self, P, Q):
        if P is None:
            return Q
        if Q is None:
            return P
        p = self.p
        (x1, y1), (x2, y2) = P, Q
        if x1 == x2:
            if (y1 + y2) % p == 0:
                return None
            lam = (3 * x1 * x1 + self.a) * pow(2 * y1, -1, p) % p
        else:
            lam = (y2 - y1) * pow(x2 - x1, -1, p) % p
        x3 = (lam * lam - x1 - x2) % p
        return (x3, (lam * (x1 - x3) - y1) % p)

    def solve_y(self, x, bit):
        p = self.p
        t = (x * x * x + self.a * x + self.b) % p
        y = pow(t, (p + 1) // 4, p)
        if y * y % p != t:
            return None
        return y if y & 1 == bit else (p - y) % p

    def compress_bit(self, P):
        return P[1] & 1


def multiply(curve, k, P):
    """k P by double-and-add from the top bit."""
    R = None
    for i in reversed(range(k.bit_length())):
        R = curve.add(R, R)
        if (k >> i) & 1:
            R = curve.add(R, P)
    return R


# ---- The parameters ----

def load_curves(path=PARAMS_FILE):
    """{name: (curve, G, n, h)} from the engine's parameter lines."""
    text = open(path).read()
    curves = {}
    for body in re.findall(r"^EC_CURVE_PARAMS\((.*?)\)\s*$", text, re.S | re.M):
        fields = [f.strip().strip('"') for f in body.split(",")]
        name, bits = fields[0], int(fields[1])
        f, a, b, _, gx, gy, n = (int(v, 16) for v in fields[2:9])
        h = int(fields[9])
        curve = BinaryCurve(bits, f, a, b) if f.bit_length() - 1 == bits else PrimeCurve(bits, f, a, b)
        curves[name] = (curve, (gx, gy), n, h)
    return curves


def comb_table(curve, G, spacing):
    """Entry m = sum of 2^(spacing i) G over the bits i set in m."""
    powers = [G]
    for _ in range(7):
        P = powers[-1]
        for _ in range(spacing):
            P = curve.add(P, P)
        powers.append(P)
    table = []
    for m in range(256):
        S = None
        for i in range(8):
            if m >> i & 1:
                S = curve.add(S, powers[i])
        table.append(S)
    return table
