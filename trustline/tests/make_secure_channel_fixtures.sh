#!/bin/bash
# Certificates and keys for the secured-channel tests, made at test time into
# the folder given: a CA and the server certificate it issues (RSA, the key
# as PrivateKeyInfo DER for the server role and PEM for openssl), a second CA
# under the same name with a server certificate of its own (issuer name
# right, signature wrong). Keys are throwaway.
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
rm -rf "$out"
mkdir -p "$out"
cd "$out"

ca() {  # ca <name>
  "$OPENSSL" req -x509 -new -newkey rsa:2048 -nodes -keyout "$1.key" -subj "/C=KR/O=Trustline Test/CN=channel CA" \
    -days 30 -config /dev/null -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign,cRLSign \
    -out "$1.pem" 2>/dev/null
  "$OPENSSL" x509 -in "$1.pem" -outform DER -out "$1_cert.der"
}
server() {  # server <name> <ca> <x509 validity options...>
  local name=$1 issuer=$2
  shift 2
  "$OPENSSL" req -new -newkey rsa:2048 -nodes -keyout "$name.key" -subj "/C=KR/O=Trustline Test/CN=validation server" \
    -config /dev/null -out "$name.csr" 2>/dev/null
  "$OPENSSL" x509 -req -in "$name.csr" -CA "$issuer.pem" -CAkey "$issuer.key" -set_serial "0x$(openssl rand -hex 8)" \
    "$@" -out "$name.pem" 2>/dev/null
  "$OPENSSL" pkcs8 -topk8 -nocrypt -in "$name.key" -outform DER -out "${name}_key.der"
  "$OPENSSL" x509 -in "$name.pem" -outform DER -out "${name}_cert.der"
}
ca ca
ca rogue_ca
server server ca -days 30
server rogue_server rogue_ca -days 30
