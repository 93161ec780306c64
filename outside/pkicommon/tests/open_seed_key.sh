#!/usr/bin/env bash
# Opens a private key in the SEED-CBC password form (1.2.410.200004.1.15)
# with the openssl command line and prints its public key (PEM): the oracle
# for key files the core writes.
#   open_seed_key.sh <key file (DER)> <password>
set -euo pipefail
key=$1 password=$2
parsed=$(openssl asn1parse -inform DER -in "$key")
echo "$parsed" | grep -q ':1.2.410.200004.1.15' || { echo "not the SEED form" >&2; exit 1; }
salt=$(echo "$parsed" | awk '/d=3/ && /OCTET STRING/ {sub(/.*HEX DUMP\]:/, ""); print; exit}')
iter=$(echo "$parsed" | awk '/d=3/ && /INTEGER/ {sub(/.*:/, ""); print; exit}')
data=$(echo "$parsed" | awk '/d=1/ && /OCTET STRING/ {sub(/.*HEX DUMP\]:/, ""); print; exit}')
kiv=$(/usr/bin/python3 - "$password" "$salt" "$((16#$iter))" <<'PYEOF'
import hashlib, sys
pw, salt, n = sys.argv[1].encode(), bytes.fromhex(sys.argv[2]), int(sys.argv[3])
dk = hashlib.sha1(pw + salt).digest()
for _ in range(n - 1):
    dk = hashlib.sha1(dk).digest()
print(dk[:16].hex(), hashlib.sha1(dk[16:20]).digest()[:16].hex())
PYEOF
)
/usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.argv[1]))' "$data" | openssl enc -d -seed-cbc -K "${kiv% *}" -iv "${kiv#* }" \
  -provider legacy -provider default | openssl pkey -inform DER -pubout
