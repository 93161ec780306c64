#!/usr/bin/env bash
# Makes the CRLs and certificates the CRL tests read, with openssl's own CA:
# a CA whose key usage allows CRL signing and one whose does not, a user
# certificate with an HTTP and an LDAP distribution point, and CRLs made by
# `openssl ca -gencrl` with an authority key identifier and a CRL number,
# entries revoked with a reason, a hold instruction and a compromise time.
# openssl's own verdicts (signature and revocation) are written beside them.
#
#   make_crl_fixtures.sh <output folder>
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
rm -rf "$out"
mkdir -p "$out/work"
cd "$out/work"

ca() {
  # ca <name> <keyUsage>
  local name=$1 usage=$2
  mkdir -p "$name/new"
  : > "$name/index.txt"
  echo 1000 > "$name/serial"
  echo 05 > "$name/crlnumber"
  cat > "$name/ca.cnf" <<CNF
[ca]
default_ca = CA_default
[CA_default]
dir = $name
database = \$dir/index.txt
new_certs_dir = \$dir/new
serial = \$dir/serial
crlnumber = \$dir/crlnumber
certificate = \$dir/ca.pem
private_key = \$dir/key.pem
default_md = sha256
default_days = 30
default_crl_days = 7
policy = any
unique_subject = no
copy_extensions = none
crl_extensions = crl_ext
x509_extensions = user_ext
[any]
commonName = supplied
[crl_ext]
authorityKeyIdentifier = keyid:always
[user_ext]
basicConstraints = CA:FALSE
crlDistributionPoints = URI:http://crl.example.kr:8080/ca.crl, URI:ldap://ldap.example.kr/cn=CRL1
[req]
distinguished_name = dn
[dn]
[ca_ext]
basicConstraints = critical, CA:TRUE
subjectKeyIdentifier = hash
keyUsage = critical, $usage
CNF
  "$OPENSSL" req -x509 -newkey rsa:2048 -nodes -keyout "$name/key.pem" -subj "/C=KR/O=Example/CN=$name" \
    -config "$name/ca.cnf" -extensions ca_ext -days 30 -out "$name/ca.pem" 2>/dev/null
}
ca goodca "keyCertSign, cRLSign"
ca nocrlsign "keyCertSign"

"$OPENSSL" req -new -newkey rsa:2048 -nodes -keyout user.key -subj "/CN=user" -out user.csr 2>/dev/null
issue() {
  # issue <ca> <name>
  "$OPENSSL" ca -batch -config "$1/ca.cnf" -in user.csr -out "$2.pem" -notext 2>/dev/null
}
issue goodca user1
issue goodca user2
issue goodca user3
issue goodca user4
"$OPENSSL" ca -config goodca/ca.cnf -revoke user1.pem -crl_reason keyCompromise 2>/dev/null
"$OPENSSL" ca -config goodca/ca.cnf -revoke user2.pem -crl_hold holdInstructionReject 2>/dev/null
"$OPENSSL" ca -config goodca/ca.cnf -revoke user3.pem -crl_compromise 20240102030405Z 2>/dev/null
"$OPENSSL" ca -gencrl -config goodca/ca.cnf -out crl.pem 2>/dev/null
"$OPENSSL" ca -gencrl -config nocrlsign/ca.cnf -out nocrlsign_crl.pem 2>/dev/null

for f in crl nocrlsign_crl; do "$OPENSSL" crl -in $f.pem -outform DER -out "../$f.der"; done
for f in goodca/ca nocrlsign/ca; do "$OPENSSL" x509 -in $f.pem -outform DER -out "../${f%/ca}_cert.der"; done
for u in user1 user2 user3 user4; do
  "$OPENSSL" x509 -in $u.pem -outform DER -out "../$u.der"
  # openssl's revocation verdict: 0 good, 1 revoked.
  if "$OPENSSL" verify -crl_check -CAfile goodca/ca.pem -CRLfile crl.pem $u.pem >/dev/null 2>&1; then
    echo 0 > "../$u.revoked"
  else
    echo 1 > "../$u.revoked"
  fi
  "$OPENSSL" x509 -in $u.pem -noout -serial | sed 's/serial=//' > "../$u.serial"
done
"$OPENSSL" crl -in crl.pem -noout -CAfile goodca/ca.pem 2>&1 | grep -q "verify OK" && echo 1 > ../crl.verified
"$OPENSSL" crl -in crl.pem -noout -crlnumber | sed 's/crlNumber=0x//' > ../crl.number
"$OPENSSL" x509 -in goodca/ca.pem -noout -ext subjectKeyIdentifier | tail -1 | tr -d ' :' > ../goodca.skid
