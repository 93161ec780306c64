#!/usr/bin/env bash
# Makes the seeds of the target that hold private keys and so are not
# committed: EC private keys on a prime and a binary curve (with their [0]
# named curve and [1] public key), one with explicit parameters, and an
# ECDSA signature value by one of them.
#   seeds.sh <out folder>
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for curve in secp160r1 sect163k1; do
  "$OPENSSL" ecparam -name "$curve" -genkey -noout -outform DER -out "$out/ec-$curve"
done
"$OPENSSL" ec -inform DER -in "$out/ec-secp160r1" -param_enc explicit -outform DER -out "$out/ec-explicit" 2> /dev/null
"$OPENSSL" ec -inform DER -in "$out/ec-secp160r1" -out "$work/key.pem" 2> /dev/null
printf 'seed' > "$work/data"
"$OPENSSL" dgst -sha1 -sign "$work/key.pem" -out "$out/ecdsa-sig" "$work/data"
