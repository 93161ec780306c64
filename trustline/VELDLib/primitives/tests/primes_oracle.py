#!/usr/bin/python3
"""Oracles of the prime tests, on pycryptodome and a small SHA-1.

Reads one request per line and prints one answer line for each:
  table                  the first 2048 primes (pycryptodome's sieve_base)
  sieve N                "ok" when N mod p is neither 0 nor 1 for every odd
                         prime p up to 17863, else the first p that fails
  isprime N              1 or 0 (pycryptodome)
  carmichael BITS        a Carmichael number (6k+1)(12k+1)(18k+1) of about
                         BITS bits, all three factors prime (Chernick)
  g XKEY Q N XSEED...    the FIPS 186-2 outputs G(t, XKEY + XSEED_i) mod Q
                         with XKEY carried on, N bytes, as hex
Numbers are hex without 0x.
"""
import struct
import sys

from Cryptodome.Util.number import isPrime, sieve_base

MASK = 0xFFFFFFFF


def rol(x, n):
    return ((x << n) | (x >> (32 - n))) & MASK


def sha1_compress(block):
    """The SHA-1 compression of one 64-byte block from the standard initial
    value, without padding: FIPS 186-2's G function."""
    h = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0]
    w = list(struct.unpack(">16I", block))
    for i in range(16, 80):
        w.append(rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1))
    a, b, c, d, e = h
    for i in range(80):
        if i < 20:
            f, k = (b & c) | (~b & d), 0x5A827999
        elif i < 40:
            f, k = b ^ c ^ d, 0x6ED9EBA1
        elif i < 60:
            f, k = (b & c) | (b & d) | (c & d), 0x8F1BBCDC
        else:
            f, k = b ^ c ^ d, 0xCA62C1D6
        a, b, c, d, e = (rol(a, 5) + f + e + k + w[i]) & MASK, a, rol(b, 30), c, d
    out = [(x + y) & MASK for x, y in zip(h, [a, b, c, d, e])]
    return int.from_bytes(struct.pack(">5I", *out), "big")


def g(xval):
    return sha1_compress(xval.to_bytes(20, "big") + bytes(44))


# The change notice's example pins the G function down: XKEY as given and
# XSEED = 0 give these two outputs.
_xkey = 0xBD029BBE7F51960BCF9EDB2B61F06F0FEB5A38B6
_w0 = g(_xkey)
assert _w0 == 0x2070B3223DBA372FDE1C0FFC7B2E3B498B260614
assert g((_xkey + _w0 + 1) % 2**160) == 0x3C6C18BACB0F6C55BABB13788E20D737A3275116


def fips186_modq(xkey, q, n, seeds):
    out = b""
    for xseed in seeds:
        x = g((xkey + xseed) % 2**160) % q
        xkey = (xkey + x + 1) % 2**160
        out += x.to_bytes(20, "big")
    return out[:n].hex()


def carmichael(bits):
    k = 1 << max(1, (bits - 7) // 3)
    while not (isPrime(6 * k + 1) and isPrime(12 * k + 1) and isPrime(18 * k + 1)):
        k += 1
    return (6 * k + 1) * (12 * k + 1) * (18 * k + 1)


for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    if f[0] == "table":
        print(" ".join(str(p) for p in sieve_base[:2048]))
    elif f[0] == "sieve":
        n = int(f[1], 16)
        bad = [p for p in sieve_base[1:2048] if n % p in (0, 1)]
        print("ok" if not bad else bad[0])
    elif f[0] == "isprime":
        print(1 if isPrime(int(f[1], 16)) else 0)
    elif f[0] == "carmichael":
        print("%x" % carmichael(int(f[1])))
    elif f[0] == "g":
        xkey, q, n = int(f[1], 16), int(f[2], 16), int(f[3])
        print(fips186_modq(xkey, q, n, [int(s, 16) for s in f[4:]]))
    else:
        sys.exit("unknown request " + f[0])
