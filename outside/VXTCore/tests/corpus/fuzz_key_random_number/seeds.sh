#!/usr/bin/env bash
# Makes the seeds of the target: a fresh unencrypted PKCS#8 key whose attributes carry an
# identity random number, and the same key without attributes.
# One set, made with throwaway test keys, is committed beside this script
# (made_*); scripts/fuzz.sh adds a fresh set at each run.
#   seeds.sh <out folder>
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
mkdir -p "$out"
cd "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out "$work/key.pem" 2>/dev/null
"$OPENSSL" pkcs8 -topk8 -nocrypt -in "$work/key.pem" -outform DER -out without-r
"$OPENSSL" rsa -in "$work/key.pem" -traditional -outform DER -out "$work/rsa.der" 2>/dev/null
cat > "$work/rkey.cnf" <<CNF
asn1=SEQUENCE:info
[info]
version=INTEGER:0
algorithm=SEQUENCE:algorithm
key=FORMAT:HEX,OCTETSTRING:$(od -An -v -tx1 "$work/rsa.der" | tr -d ' \n')
attributes=IMPLICIT:0,SET:attributes
[algorithm]
oid=OID:rsaEncryption
params=NULL
[attributes]
random=SEQUENCE:random
[random]
oid=OID:1.2.410.200004.10.1.1.3
values=SET:values
[values]
value=FORMAT:HEX,BITSTRING:$("$OPENSSL" rand -hex 20)
CNF
"$OPENSSL" asn1parse -genconf "$work/rkey.cnf" -out with-r >/dev/null
