#!/usr/bin/python3
"""An independent KCDSA for the tests: Python integers, hashlib's SHA-1 and
the HAS-160 of `rhash`. One request a line on standard input, values in
hexadecimal, one answer a line:

  check <p> <q> <g>                    -> "ok" or the failed condition
  sign <hash> <p> <q> <g> <x> <H>      -> "<r> <s>" with a fresh random k
  verify <hash> <p> <q> <g> <y> <H> <r> <s> -> "1" or "0"
  pub <p> <q> <g> <x>                  -> y = g^(x^-1 mod q) mod p

hash is 1 for SHA-1, 3 for HAS-160; H is the 20-byte digest H(z || M)."""
import hashlib
import secrets
import subprocess
import sys

from Cryptodome.Util.number import isPrime


def digest(hash_id, data):
    if hash_id == 1:
        return hashlib.sha1(data).digest()
    out = subprocess.run(["rhash", "--has160", "--simple", "-"], input=data, capture_output=True, check=True)
    return bytes.fromhex(out.stdout.split()[0].decode())


def w_bytes(w, p):
    return w.to_bytes((p.bit_length() + 7) // 8, "big")


def sign(hash_id, p, q, g, x, h):
    while True:
        k = secrets.randbelow(q - 1) + 1
        r = int.from_bytes(digest(hash_id, w_bytes(pow(g, k, p), p)), "big")
        e = (r ^ h) % q
        s = x * ((k - e) % q) % q
        if s:
            return r, s


def verify(hash_id, p, q, g, y, h, r, s):
    if not 0 < s < q:
        return False
    e = (r ^ h) % q
    w = pow(y, s, p) * pow(g, e, p) % p
    return int.from_bytes(digest(hash_id, w_bytes(w, p)), "big") == r


def check(p, q, g):
    if not isPrime(q):
        return "q not prime"
    if not isPrime(p):
        return "p not prime"
    if (p - 1) % (2 * q):
        return "2q does not divide p - 1"
    if not isPrime((p - 1) // (2 * q)):
        return "J not prime"
    if not 1 < g < p or pow(g, q, p) != 1:
        return "g not of order q"
    return "ok"


def main():
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        op, v = f[0], [int(t, 16) for t in f[1:]]
        if op == "check":
            print(check(*v))
        elif op == "sign":
            print("%x %x" % sign(*v))
        elif op == "verify":
            print("1" if verify(*v) else "0")
        elif op == "pub":
            p, q, g, x = v
            print("%x" % pow(g, pow(x, -1, q), p))
        sys.stdout.flush()


main()
