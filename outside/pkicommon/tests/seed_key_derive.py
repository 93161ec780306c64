#!/usr/bin/python3
"""Derives the SEED-CBC key and IV of a password-protected key file of the
SEED form: SHA-1 over the password and salt, iterated, then the first 16
bytes as the key and SHA-1 of the next four as the IV. Prints both in hex.

    seed_key_derive.py <password> <salt hex> <iterations>
"""
import hashlib
import sys

pw, salt, n = sys.argv[1].encode(), bytes.fromhex(sys.argv[2]), int(sys.argv[3])
dk = hashlib.sha1(pw + salt).digest()
for _ in range(n - 1):
    dk = hashlib.sha1(dk).digest()
print(dk[:16].hex(), hashlib.sha1(dk[16:20]).digest()[:16].hex())
