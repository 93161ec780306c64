#!/bin/bash
# PFX files for the PKCS#12 tests, made at test time into the folder given:
# openssl's `pkcs12 -export -legacy` variants (key and certificate PBEs, no
# MAC, a MAC of one iteration, further certificates, an SHA-256 MAC, the
# empty password and a Korean one) and files crafted with pyasn1 by
# craft_pfx.py. Keys and passwords are throwaway.
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
PYTHON=${PYTHON:-python3}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/work"
cd "$out/work"

mkcert() {  # mkcert <name> <subject>
  "$OPENSSL" req -x509 -new -newkey rsa:2048 -nodes -keyout "$1.key" -subj "$2" -days 30 \
    -config /dev/null -out "$1.pem" 2>/dev/null
}
mkcert user "/C=KR/O=Trustline Test/CN=pfx user"
mkcert ca1 "/CN=further one"
mkcert ca2 "/CN=further two"
cat ca1.pem ca2.pem > further.pem
# What the tests compare against: the key as PrivateKeyInfo, the certificates.
"$OPENSSL" pkcs8 -topk8 -nocrypt -in user.key -outform DER -out ../user_key.der
for c in user ca1 ca2; do "$OPENSSL" x509 -in "$c.pem" -outform DER -out "../${c}_cert.der"; done

# A CRL of the first further certificate's issuer, for the CRL bag.
printf '[ca]\ndefault_ca = c\n[c]\ndatabase = index.txt\ncrlnumber = crlnumber\ndefault_md = sha256\ndefault_crl_days = 30\n' > ca.cnf
: > index.txt
echo 01 > crlnumber
"$OPENSSL" ca -gencrl -config ca.cnf -keyfile ca1.key -cert ca1.pem -out ca1_crl.pem 2>/dev/null
"$OPENSSL" crl -in ca1_crl.pem -outform DER -out ../ca1_crl.der

export_pfx() {  # export_pfx <name> <password> [openssl pkcs12 options...]
  local name=$1 pass=$2
  shift 2
  "$OPENSSL" pkcs12 -export -legacy -inkey user.key -in user.pem -passout "pass:$pass" \
    -out "../$name.p12" "$@"
}
export_pfx default fixture -macalg sha1
export_pfx key_3des_cert_rc2_128 fixture -macalg sha1 -keypbe PBE-SHA1-3DES -certpbe PBE-SHA1-RC2-128
export_pfx key_rc2_40_cert_3des fixture -macalg sha1 -keypbe PBE-SHA1-RC2-40 -certpbe PBE-SHA1-3DES
export_pfx key_rc4_cert_rc4 fixture -macalg sha1 -keypbe PBE-SHA1-RC4-128 -certpbe PBE-SHA1-RC4-128
export_pfx nomac fixture -nomac
export_pfx nomaciter fixture -macalg sha1 -nomaciter
export_pfx further fixture -macalg sha1 -certfile further.pem
export_pfx mac_sha256 fixture -macalg sha256
export_pfx empty_password "" -macalg sha1
export_pfx korean_password "비밀번호1" -macalg sha1
export_pfx plain_cert_safe fixture -macalg sha1 -certpbe NONE

"$PYTHON" "$here/craft_pfx.py" "$out"
cd "$out"
rm -rf work
