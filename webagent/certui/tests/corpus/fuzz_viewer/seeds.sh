#!/usr/bin/env bash
# Makes the seeds of the target, made afresh because a certificate needs a
# key to be signed: the first byte chooses what the rest is (even: a
# certificate text for the sheet, odd: a record as the core fills it).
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
cat > "$work/ext.cnf" <<'CNF'
[full]
subjectKeyIdentifier=hash
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=clientAuth
certificatePolicies=1.2.410.200004.5.2.1.2
policyMappings=1.2.3.4:1.2.3.5
basicConstraints=CA:FALSE
policyConstraints=requireExplicitPolicy:0
crlDistributionPoints=URI:http://ca.example/viewer.crl
subjectAltName=email:hong@example.com
authorityInfoAccess=OCSP;URI:http://ocsp.example
CNF
"$OPENSSL" req -x509 -newkey rsa:1024 -nodes -keyout "$work/key.pem" -days 30 -utf8 \
  -subj "/C=KR/O=ViewerCA/CN=홍길동(뷰어)" -config "$work/ext.cnf" -extensions full -out "$work/cert.pem" 2>/dev/null
"$OPENSSL" x509 -in "$work/cert.pem" -outform DER -out "$work/cert.der"
{ printf '\x06'; base64 -w0 "$work/cert.der"; } > text-checked
{ printf '\x00'; cat "$work/cert.pem"; } > pem-unchecked
{ printf '\x01'; head -c 7119 /dev/urandom; } > record
