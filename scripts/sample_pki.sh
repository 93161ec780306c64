#!/usr/bin/env bash
# Sets up a page's machine for signing, enveloping and opening with disk
# certificates, as a person would after getting them from a CA: a sample CA
# (made here, its certificate in the crypto core's trust folder, no CRL) and
# a user's signing and key-management certificates of that CA in the hard
# disk's folder of certificates of other issuers than the accredited CAs,
# their key protected by the password "sample1234!" (PBES2). Everything is made afresh by openssl; it is
# the key of no real party.
#
#   scripts/sample_pki.sh <machine root>
set -euo pipefail
root=${1:?machine root}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 077
cd "$work"
cat > ext.cnf <<'CNF'
[ca]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
[user]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
[km]
basicConstraints=CA:FALSE
keyUsage=critical,keyEncipherment
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
CNF
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out ca.key 2>/dev/null
openssl req -x509 -new -key ca.key -days 3650 -subj "/C=KR/O=SampleCA/CN=Sample Root CA" \
  -config ext.cnf -extensions ca -set_serial 1 -outform DER -out ca.der
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out user.key 2>/dev/null
openssl req -new -key user.key -utf8 -subj "/C=KR/O=SampleCA/OU=personal/CN=홍길동()0001" -out user.csr
openssl x509 -req -in user.csr -CA ca.der -CAform DER -CAkey ca.key -set_serial 0x0102030405 -days 365 \
  -sha256 -extfile ext.cnf -extensions user -outform DER -out signCert.der 2>/dev/null
openssl x509 -req -in user.csr -CA ca.der -CAform DER -CAkey ca.key -set_serial 0x0102030406 -days 365 \
  -sha256 -extfile ext.cnf -extensions km -outform DER -out kmCert.der 2>/dev/null
openssl pkcs8 -topk8 -v2 aes-256-cbc -v2prf hmacWithSHA256 -passout pass:'sample1234!' -in user.key \
  -outform DER -out signPri.key
cp signPri.key kmPri.key

folder="$root/c/Program Files/NVL/PSE/MyCert/cn=hong()0001,ou=personal,o=SampleCA,c=KR"
trust="$root/c/Program Files/NVL/CaCert"
mkdir -p "$folder" "$trust"
cp signCert.der signPri.key kmCert.der kmPri.key "$folder/"
cp ca.der "$trust/sample-ca.der"
