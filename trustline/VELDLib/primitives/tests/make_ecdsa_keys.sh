#!/usr/bin/env bash
# Makes two EC key pairs per curve with the openssl command line, for the
# ECDSA and ECDH tests: the PEM files openssl signs, verifies and derives
# with, and a list "<curve> <name> <d> <04 x y>" in hexadecimal. Made afresh
# on every run; nobody's real key.
#
#   make_ecdsa_keys.sh <output folder>
set -euo pipefail
out=${1:?output folder}
rm -rf "$out"
mkdir -p "$out"
cd "$out"
: > keys.txt
for curve in sect163k1 c2pnb163v1 secp160r1; do
  if [ "$curve" = secp160r1 ]; then L=20; else L=21; fi
  for name in a b; do
    key=$curve-$name
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:"$curve" -pkeyopt ec_param_enc:named_curve \
      -out "$key.pem" 2>/dev/null
    openssl pkey -in "$key.pem" -pubout -out "$key.pub.pem"
    d=$(openssl pkey -in "$key.pem" -text -noout | awk '/^priv:/{on=1; next} /^pub:/{on=0} on' | tr -d ' :\n')
    full=$(openssl pkey -in "$key.pem" -pubout -outform DER | od -An -v -tx1 | tr -d ' \n')
    echo "$curve $name $d ${full: -$((4 * L + 2))}" >> keys.txt
  done
done
