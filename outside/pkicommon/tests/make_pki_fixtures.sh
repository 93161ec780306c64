#!/usr/bin/env bash
# Makes the test PKI with the openssl command line: a test CA, a
# government-style CA, user certificates with their password-protected keys in
# both folder styles, an expired certificate and a CRL. Nothing here is the key
# of any real party; everything is made afresh on every run.
#
#   make_pki_fixtures.sh <output folder>
#
# Layout of the output folder:
#   ca/root.der, ca/root.pem, ca/root.key.pem      test CA
#   gov/root.der, gov/root.pem, gov/root.key.pem   CA with o=Government of Korea
#   trust/         the test CA's certificate and CRL (a core trust folder)
#   gpkiroot/      the government CA's certificate as *.der
#   npki/user/     signCert.der + signPri.key (SEED form), kmCert.der + kmPri.key (PBES2)
#   gpki/          user_sig.cer + user_sig.key (SEED form), user_env.cer + user_env.key (PBES2)
#   plain/         the same keys unencrypted (PEM), for the openssl oracles
#   expired/       signCert.der + signPri.key of a certificate that ran out in 2021
#   revoked/       signCert.der + signPri.key of a certificate the CRL lists
#   password       the password of every encrypted key
set -euo pipefail
out=${1:?output folder}
HERE=$(cd "$(dirname "$0")" && pwd)
PASSWORD='test1234!'
# shellcheck source=key_file_functions.sh
source "$HERE/key_file_functions.sh"
rm -rf "$out"
mkdir -p "$out"/{ca,gov,trust,gpkiroot,npki/user,gpki,plain,expired,revoked,work}
cd "$out"
printf '%s' "$PASSWORD" > password
utf8=(-utf8)

cat > work/ext.cnf <<'CNF'
[ca]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
[sign]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation
certificatePolicies=1.2.410.200004.5.2.1.2
subjectAltName=email:user@example.com
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
crlDistributionPoints=URI:http://ca.example/crl.crl
[km]
basicConstraints=CA:FALSE
keyUsage=critical,keyEncipherment,dataEncipherment
certificatePolicies=1.2.410.200004.5.2.1.2
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
CNF

# Two CAs.
newkey ca/root.key.pem
"$OPENSSL" req -x509 -new -key ca/root.key.pem -days 3650 -subj "/C=KR/O=TestCA/CN=Test Root CA" \
  -config work/ext.cnf -extensions ca -set_serial 1 -out ca/root.pem
newkey gov/root.key.pem
"$OPENSSL" req -x509 -new -key gov/root.key.pem -days 3650 \
  -subj "/C=KR/O=Government of Korea/OU=GPKI/CN=GPKI Test Root" \
  -config work/ext.cnf -extensions ca -set_serial 1 -out gov/root.pem
for c in ca gov; do "$OPENSSL" x509 -in $c/root.pem -outform DER -out $c/root.der; done
cp ca/root.der trust/testca.der
cp gov/root.der gpkiroot/gpkiroot.der

# issue <name> <subject> <ca folder> <extension section> <serial hex>
issue() {
  newkey plain/$1.key.pem
  "$OPENSSL" req -new -key plain/$1.key.pem "${utf8[@]}" -subj "$2" -out work/$1.csr
  "$OPENSSL" x509 -req -in work/$1.csr -CA $3/root.pem -CAkey $3/root.key.pem \
    -set_serial "0x$5" -days 365 -sha256 -extfile work/ext.cnf -extensions $4 \
    -outform DER -out plain/$1.der 2>/dev/null
  "$OPENSSL" x509 -inform DER -in plain/$1.der -out plain/$1.pem
}

issue npki_sign "/C=KR/O=TestCA/OU=personal/CN=홍길동()0001" ca sign 01A2B3C4D5E6F708
issue npki_km "/C=KR/O=TestCA/OU=personal/CN=홍길동()0001" ca km 01A2B3C4D5E6F709
cp plain/npki_sign.der npki/user/signCert.der
seed_p8 plain/npki_sign.key.pem npki/user/signPri.key
cp plain/npki_km.der npki/user/kmCert.der
pbes2_p8 plain/npki_km.key.pem npki/user/kmPri.key

issue gpki_sig "/C=KR/O=Government of Korea/OU=Test Office/CN=gov user" gov sign 7A01
issue gpki_env "/C=KR/O=Government of Korea/OU=Test Office/CN=gov user" gov km 7A02
cp plain/gpki_sig.der gpki/user_sig.cer
seed_p8 plain/gpki_sig.key.pem gpki/user_sig.key
cp plain/gpki_env.der gpki/user_env.cer
pbes2_p8 plain/gpki_env.key.pem gpki/user_env.key

# An expired certificate and a revoked one, through a small CA database.
ca_database "$out/work/db" "$out/ca/root.pem" "$out/ca/root.key.pem"
newkey plain/expired.key.pem
"$OPENSSL" req -new -key plain/expired.key.pem -subj "/C=KR/O=TestCA/OU=personal/CN=old user" -out work/expired.csr
"$OPENSSL" ca -batch -config work/db/ca.cnf -extfile work/ext.cnf -extensions sign -notext \
  -startdate 20200101000000Z -enddate 20210101000000Z -in work/expired.csr -out plain/expired.pem 2>/dev/null
"$OPENSSL" x509 -in plain/expired.pem -outform DER -out expired/signCert.der
seed_p8 plain/expired.key.pem expired/signPri.key

newkey plain/revoked.key.pem
"$OPENSSL" req -new -key plain/revoked.key.pem -subj "/C=KR/O=TestCA/OU=personal/CN=revoked user" -out work/revoked.csr
"$OPENSSL" ca -batch -config work/db/ca.cnf -extfile work/ext.cnf -extensions sign -notext -days 365 \
  -in work/revoked.csr -out plain/revoked.pem 2>/dev/null
"$OPENSSL" x509 -in plain/revoked.pem -outform DER -out revoked/signCert.der
seed_p8 plain/revoked.key.pem revoked/signPri.key
"$OPENSSL" ca -config work/db/ca.cnf -revoke plain/revoked.pem 2>/dev/null
"$OPENSSL" ca -config work/db/ca.cnf -gencrl -out work/testca.crl.pem 2>/dev/null
"$OPENSSL" crl -in work/testca.crl.pem -outform DER -out trust/testca.crl

echo "fixtures ready in $out"
