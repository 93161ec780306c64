#!/usr/bin/env bash
# Opens a private key in the SEED-CBC password form (1.2.410.200004.1.15)
# with the openssl command line and prints its public key (PEM): the oracle
# for key files the core writes. With --plain it prints the unencrypted
# PKCS#8 structure (DER) instead.
#   open_seed_key.sh <key file (DER)> <password> [--plain]
set -euo pipefail
key=$1 password=$2 mode=${3:-}
parsed=$(openssl asn1parse -inform DER -in "$key")
# A here-string, not a pipe: grep -q stops reading at its match, and under
# pipefail the writer's broken pipe would read as "not found".
grep -q ':1.2.410.200004.1.15' <<<"$parsed" || { echo "not the SEED form" >&2; exit 1; }
# The contents of the first OCTET STRING at a depth, in hex, cut from the file
# by the offsets openssl gives: openssl prints a string whose bytes happen to
# be printable as text rather than as a hex dump (a random salt now and then).
octets() {
  local at
  at=$(echo "$parsed" | sed -E -n "/d=$1 .*OCTET STRING/{s/^ *([0-9]+):d=[0-9]+ +hl= *([0-9]+) +l= *([0-9]+).*/\\1 \\2 \\3/p;q}")
  [ -n "$at" ] || { echo "no OCTET STRING at depth $1" >&2; exit 1; }
  # shellcheck disable=SC2086
  /usr/bin/python3 -c 'import sys; b = open(sys.argv[1], "rb").read(); o, h, n = map(int, sys.argv[2:5]); print(b[o + h:o + h + n].hex())' "$key" $at
}
salt=$(octets 3)
iter=$(echo "$parsed" | awk '/d=3/ && /INTEGER/ {sub(/.*:/, ""); print; exit}')
data=$(octets 1)
kiv=$(/usr/bin/python3 "$(dirname "$0")/seed_key_derive.py" "$password" "$salt" "$((16#$iter))")
decrypt() {
  /usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.argv[1]))' "$data" |
    openssl enc -d -seed-cbc -K "${kiv% *}" -iv "${kiv#* }" -provider legacy -provider default
}
if [ "$mode" = --plain ]; then decrypt; else decrypt | openssl pkey -inform DER -pubout; fi

