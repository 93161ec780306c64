"""Oracles of the RSA tests that need Python.

  rsa_oracle.py vectors <file>
      The examples of an RSA Laboratories PKCS#1 vector file (as shipped in
      python3-cryptography-vectors), one line per key and per example:
        K n e d p q dP dQ qInv
        C message random result
      in hex; random is the OAEP seed, the PSS salt or the v1.5 padding
      ("-" when the file has none).
  rsa_oracle.py check <key.der>
      Reads an RSAPrivateKey with pyasn1 and checks its arithmetic the way
      PKCS#1 states it, for any number of primes (openssl refuses more
      primes than it would make itself for the size): prints "ok" or what
      is wrong.
  rsa_oracle.py oaep-encrypt|oaep-decrypt <key.der> <md5|sha1> <hex>
  rsa_oracle.py pss-sign <key.der> <md5|sha1> <message hex>
  rsa_oracle.py pss-verify <key.der> <md5|sha1> <message hex> <signature hex>
      pycryptodome's RSAES-OAEP (MGF1 with the same hash, empty label) and
      RSASSA-PSS with a salt of length 0; prints hex, or "ok"/"bad".
"""
import re
import sys


def vectors(path):
    label = None
    fields = {}
    key_fields = ["Modulus", "Public exponent", "Exponent", "Prime 1", "Prime 2",
                  "Prime exponent 1", "Prime exponent 2", "Coefficient"]
    data = {}
    order = []

    def flush():
        nonlocal data, order
        if not order:
            return
        names = [n for n, _ in order]
        if "Prime 1" in names:
            # The private key repeats the modulus: the first of each name wins.
            key = {}
            for n, v in order:
                key.setdefault(n, v)
            pub_e = key.get("Public exponent", key.get("Exponent"))
            # In a key block "Exponent" first means e (public key), then d.
            exps = [v for n, v in order if n == "Exponent"]
            d = exps[1] if len(exps) > 1 else exps[0]
            e = key.get("Public exponent", exps[0])
            print("K", key["Modulus"], e, d, key["Prime 1"], key["Prime 2"],
                  key["Prime exponent 1"], key["Prime exponent 2"], key["Coefficient"])
        else:
            msg = next((v for n, v in order if n.startswith("Message")), None)
            rnd = next((v for n, v in order if n in ("Seed", "Salt")), "-")
            res = next((v for n, v in order if n in ("Encryption", "Signature")), None)
            if msg is not None and res is not None:
                print("C", msg or "-", rnd or "-", res)
        data, order = {}, []

    current = None
    for line in open(path, encoding="latin-1"):
        line = line.rstrip("\r\n")
        if re.match(r"^# (Example \d+|.*Example \d+\.\d+)", line):
            flush()
            current = None
            continue
        m = re.match(r"^# ([A-Za-z][A-Za-z0-9 ]*?)\s*:\s*$", line)
        if m:
            current = m.group(1)
            # One file leaves out the header of its first example: a message
            # right after a key starts an example all the same.
            if current.startswith("Message") and any(n == "Prime 1" for n, _ in order):
                flush()
            order.append((current, ""))
            continue
        if current and re.fullmatch(r"[0-9a-fA-F ]+", line.strip() or "x"):
            n, v = order[-1]
            order[-1] = (n, v + line.replace(" ", "").lower())
            continue
        if line.startswith("#") or line.startswith("="):
            current = None
    flush()


def check(path):
    from pyasn1.codec.der import decoder
    from Cryptodome.Util.number import isPrime
    from math import gcd
    seq, rest = decoder.decode(open(path, "rb").read())
    if rest:
        return "bytes after the key"
    ints = [int(seq[i]) for i in range(9)]
    version, n, e, d, p, q, dp, dq, qinv = ints
    primes, exps, coefs = [p, q], [dp, dq], [None, qinv]
    if len(seq) > 9:
        for entry in seq[9]:
            primes.append(int(entry[0]))
            exps.append(int(entry[1]))
            coefs.append(int(entry[2]))
    if version != (1 if len(primes) > 2 else 0):
        return "version %d for %d primes" % (version, len(primes))
    product = 1
    for r in primes:
        if not isPrime(r):
            return "a prime is composite"
        product *= r
    if product != n:
        return "n is not the product of the primes"
    for r, x in zip(primes, exps):
        if (e * d) % (r - 1) != 1 or x != d % (r - 1):
            return "an exponent does not match d"
    if (q * qinv) % p != 1:
        return "qInv"
    acc = p * q
    for r, t in zip(primes[2:], coefs[2:]):
        if (acc * t) % r != 1:
            return "a coefficient"
        acc *= r
    return "ok"


def key_and_hash(path, name):
    from Cryptodome.PublicKey import RSA
    from Cryptodome.Hash import MD5, SHA1
    return RSA.import_key(open(path, "rb").read()), {"md5": MD5, "sha1": SHA1}[name]


def main():
    cmd = sys.argv[1]
    if cmd == "vectors":
        vectors(sys.argv[2])
        return
    if cmd == "check":
        print(check(sys.argv[2]))
        return
    key, hash_module = key_and_hash(sys.argv[2], sys.argv[3])
    data = bytes.fromhex(sys.argv[4])
    if cmd in ("oaep-encrypt", "oaep-decrypt"):
        from Cryptodome.Cipher import PKCS1_OAEP
        cipher = PKCS1_OAEP.new(key, hashAlgo=hash_module)
        out = cipher.encrypt(data) if cmd == "oaep-encrypt" else cipher.decrypt(data)
        print(out.hex())
    elif cmd == "pss-sign":
        from Cryptodome.Signature import pss
        print(pss.new(key, salt_bytes=0).sign(hash_module.new(data)).hex())
    elif cmd == "pss-verify":
        from Cryptodome.Signature import pss
        try:
            pss.new(key, salt_bytes=0).verify(hash_module.new(data), bytes.fromhex(sys.argv[5]))
            print("ok")
        except ValueError:
            print("bad")
    else:
        raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    main()
