#!/usr/bin/env bash
# Opens a private key in the SEED-CBC password form (1.2.410.200004.1.15)
# with the openssl command line and prints its public key (PEM): the oracle
# for key files the core writes. With --plain it prints the unencrypted
# PKCS#8 structure (DER) instead.
#   open_seed_key.sh <key file (DER)> <password> [--plain]
set -euo pipefail
key=$1 password=$2 mode=${3:-}
parsed=$(openssl asn1parse -inform DER -in "$key")
echo "$parsed" | grep -q ':1.2.410.200004.1.15' || { echo "not the SEED form" >&2; exit 1; }
salt=$(echo "$parsed" | awk '/d=3/ && /OCTET STRING/ {sub(/.*HEX DUMP\]:/, ""); print; exit}')
iter=$(echo "$parsed" | awk '/d=3/ && /INTEGER/ {sub(/.*:/, ""); print; exit}')
data=$(echo "$parsed" | awk '/d=1/ && /OCTET STRING/ {sub(/.*HEX DUMP\]:/, ""); print; exit}')
kiv=$(/usr/bin/python3 "$(dirname "$0")/seed_key_derive.py" "$password" "$salt" "$((16#$iter))")
decrypt() {
  /usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.argv[1]))' "$data" |
    openssl enc -d -seed-cbc -K "${kiv% *}" -iv "${kiv#* }" -provider legacy -provider default
}
if [ "$mode" = --plain ]; then decrypt; else decrypt | openssl pkey -inform DER -pubout; fi

