#!/usr/bin/env bash
# Makes RSA private keys of two and three primes with the openssl command
# line, as PKCS#1 RSAPrivateKey DER, with the list of their INTEGERs as
# pyasn1 reads them. Made afresh on every run; nobody's real key.
#
#   make_key_blobs.sh <output folder>
#
# Writes rsa2.der, rsa3.der and rsa2.ints, rsa3.ints (signed hex, blank
# separated, in order of appearance).
set -euo pipefail
out=${1:?output folder}
HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
cd "$out"
for primes in 2 3; do
  openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -pkeyopt rsa_keygen_primes:$primes \
    -out rsa$primes.pem 2>/dev/null
  openssl rsa -in rsa$primes.pem -traditional -outform DER -out rsa$primes.der 2>/dev/null
  echo "ints $(od -An -v -tx1 rsa$primes.der | tr -d ' \n')" | /usr/bin/python3 "$HERE/der_oracle.py" > rsa$primes.ints
  rm rsa$primes.pem
done
