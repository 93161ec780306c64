#!/usr/bin/env bash
# Makes EC key pairs on the engine's three curves with the openssl command
# line and lists, one key a line, the curve, the private scalar d and the
# public point d G in its uncompressed and compressed octet strings, all as
# openssl writes them. Made afresh on every run; nobody's real key.
#
#   make_ec_keys.sh <output folder>
#
# Writes ec_keys.txt: "<curve> <d> <04 x y> <02|03 x>" in hexadecimal.
set -euo pipefail
out=${1:?output folder}
rm -rf "$out"
mkdir -p "$out"
cd "$out"
: > ec_keys.txt
# The curve names of the engine's parameter file, then openssl's.
for pair in Sect163k1:sect163k1 C2pnb163v1:c2pnb163v1 Secp160r1:secp160r1; do
  ours=${pair%%:*} theirs=${pair#*:}
  for i in 1 2 3 4; do
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:"$theirs" -out key.pem 2>/dev/null
    d=$(openssl pkey -in key.pem -text -noout | awk '/^priv:/{on=1; next} /^pub:/{on=0} on' | tr -d ' :\n')
    # The point is the BIT STRING content at the end of SubjectPublicKeyInfo.
    full=$(openssl pkey -in key.pem -pubout -outform DER | od -An -v -tx1 | tr -d ' \n')
    short=$(openssl ec -in key.pem -conv_form compressed -pubout -outform DER 2>/dev/null | od -An -v -tx1 | tr -d ' \n')
    if [ "$ours" = Secp160r1 ]; then L=20; else L=21; fi
    echo "$ours $d ${full: -$((4 * L + 2))} ${short: -$((2 * L + 2))}" >> ec_keys.txt
  done
done
rm -f key.pem
