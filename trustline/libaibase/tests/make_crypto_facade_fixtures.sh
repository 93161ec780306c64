#!/bin/bash
# Keys, certificates and openssl's files for the crypto facade tests, made at
# test time into the folder given: two RSA identities (PrivateKeyInfo DER,
# certificate DER, PEM forms for openssl), each key protected by
# `openssl pkcs8` under every scheme openssl shares with us, and PFX files
# by `openssl pkcs12 -export` (legacy and current defaults, certificates
# only), and SignedData messages by `openssl cms -sign` (SHA-1 and SHA-256,
# detached, without signed attributes, one to four signers, the signer's
# certificate first or not) and a certificates-only one by crl2pkcs7. Keys
# and passwords are throwaway.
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
mkid third "/C=KR/O=Trustline Test/CN=facade third"
mkid fourth "/C=KR/O=Trustline Test/CN=facade fourth"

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

# SignedData messages over one content.
printf 'The content the facade signs and verifies.\n' > content.bin
sign() {  # sign <name> <openssl cms options...>
  local name=$1
  shift
  "$OPENSSL" cms -sign -binary -in content.bin -outform DER -out "$name.cms" "$@"
}
user=(-signer user.pem -inkey user.key)
sign signed_sha1 -nodetach -md sha1 "${user[@]}"
sign signed_sha256 -nodetach -md sha256 "${user[@]}"
sign detached_sha1 -md sha1 "${user[@]}"
sign detached_sha256 -md sha256 "${user[@]}"
sign noattr -nodetach -noattr -md sha1 "${user[@]}"
sign user_with_other -nodetach -md sha1 "${user[@]}" -certfile other.pem
sign other_with_user -nodetach -md sha1 -signer other.pem -inkey other.key -certfile user.pem
sign three_signers -nodetach -md sha1 "${user[@]}" -signer other.pem -inkey other.key \
  -signer third.pem -inkey third.key
sign four_signers -nodetach -md sha1 "${user[@]}" -signer other.pem -inkey other.key \
  -signer third.pem -inkey third.key -signer fourth.pem -inkey fourth.key
"$OPENSSL" crl2pkcs7 -nocrl -certfile user.pem -outform DER -out certs_only.cms
