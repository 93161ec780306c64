#!/usr/bin/env bash
# Makes the RSA keys the RSA tests check against, with the openssl command
# line, as PKCS#1 RSAPrivateKey DER (and PEM for openssl's own use). Made
# afresh on every run; nobody's real key.
#
#   make_rsa_keys.sh <output folder>
#
# Writes rsa<bits>-<primes>.der and .pem for 1024 bits with two and three
# primes, 2048 bits with two and 4096 bits with four (openssl makes no
# four-prime key below 4096 bits).
set -euo pipefail
out=${1:?output folder}
rm -rf "$out"
mkdir -p "$out"
cd "$out"
for shape in 1024-2 1024-3 2048-2 4096-4; do
  bits=${shape%-*}
  primes=${shape#*-}
  openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:$bits -pkeyopt rsa_keygen_primes:$primes \
    -out rsa$shape.pem 2>/dev/null
  openssl rsa -in rsa$shape.pem -traditional -outform DER -out rsa$shape.der 2>/dev/null
done
