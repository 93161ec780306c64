#!/bin/bash
# Keys, certificates and openssl's files for the crypto facade tests, made at
# test time into the folder given: two RSA identities (PrivateKeyInfo DER,
# certificate DER, PEM forms for openssl), each key protected by
# `openssl pkcs8` under every scheme openssl shares with us, and PFX files
# by `openssl pkcs12 -export` (legacy and current defaults, certificates
# only). Keys and passwords are throwaway.
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
rm -rf "$out"
mkdir -p "$out"
cd "$out"
PASS=facade-pass-7301

mkid() {  # mkid <name> <subject>
  "$OPENSSL" req -x509 -new -newkey rsa:2048 -nodes -keyout "$1.key" -subj "$2" -days 30 \
    -config /dev/null -out "$1.pem" 2>/dev/null
  "$OPENSSL" pkcs8 -topk8 -nocrypt -in "$1.key" -outform DER -out "$1_key.der"
  "$OPENSSL" x509 -in "$1.pem" -outform DER -out "$1_cert.der"
}
mkid user "/C=KR/O=Trustline Test/CN=facade user"
mkid other "/C=KR/O=Trustline Test/CN=facade other"

# EncryptedPrivateKeyInfo of the user key, 1,024 iterations.
p8() {  # p8 <name> <openssl pkcs8 options...>
  local name=$1
  shift
  "$OPENSSL" pkcs8 -topk8 -in user.key -passout "pass:$PASS" -iter 1024 -outform DER -out "p8_$name.der" \
    -provider legacy -provider default "$@"
}
p8 pbe_sha1_des -v1 PBE-SHA1-DES
p8 pbes2_des -v2 des-cbc -v2prf hmacWithSHA1
p8 pbes2_des3 -v2 des3 -v2prf hmacWithSHA1
p8 pbes2_seed -v2 seed-cbc -v2prf hmacWithSHA1

# PFX files of the user pair.
"$OPENSSL" pkcs12 -export -legacy -inkey user.key -in user.pem -passout "pass:$PASS" -out legacy.p12
"$OPENSSL" pkcs12 -export -inkey user.key -in user.pem -passout "pass:$PASS" -out current.p12
"$OPENSSL" pkcs12 -export -legacy -nokeys -in user.pem -passout "pass:$PASS" -out certs_only.p12
