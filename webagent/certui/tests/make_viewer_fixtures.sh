#!/usr/bin/env bash
# Makes the certificates of the certificate viewer's tests with the openssl
# command line: a test CA with a trust folder, a certificate carrying every
# extension the details page lists, a key-management certificate, an expired
# one and one of a CA nobody trusts; a government-style CA with its root
# folder and a second government-style CA whose root lies in that folder
# under a name that is not "*.der". Nothing here is the key of any real
# party; everything is made afresh on every run.
#
#   make_viewer_fixtures.sh <output folder>
#
# Layout of the output folder (certificates as .der and .pem):
#   ca/root         the test CA ("o=ViewerCA"); trust/root.der is its trust folder
#   full            a signing certificate with all nineteen fields filled
#   km              the key-management certificate of the same holder
#   expired         ran out in 2021 (issued by the test CA)
#   stranger        issued by a CA outside the trust folder
#   gov/root        "o=Government of Korea" CA
#   gov_sign, gov_km  its holder's signing and key-management certificates (.cer)
#   other_km        a key-management certificate of the second government CA
#   gpkiroot/       gpkiroot.der (the government CA), other.cer (the second),
#                   broken.der (no certificate)
set -euo pipefail
out=${1:?output folder}
HERE=$(cd "$(dirname "$0")" && pwd)
PASSWORD=unused
# shellcheck source=../../../outside/pkicommon/tests/key_file_functions.sh
source "$HERE/../../../outside/pkicommon/tests/key_file_functions.sh"
rm -rf "$out"
mkdir -p "$out"/{ca,gov,other,strangers,trust,gpkiroot,work}
cd "$out"

cat > work/ext.cnf <<'CNF'
[ca]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
[full]
authorityKeyIdentifier=keyid
subjectKeyIdentifier=hash
keyUsage=critical,digitalSignature,nonRepudiation
extendedKeyUsage=clientAuth,emailProtection
certificatePolicies=1.2.410.200004.5.2.1.2,1.2.410.200004.5.2.1.1
policyMappings=1.2.3.4:1.2.3.5
basicConstraints=CA:FALSE
policyConstraints=requireExplicitPolicy:0
crlDistributionPoints=URI:http://ca.example/viewer.crl
subjectAltName=email:hong@example.com,DNS:viewer.example
authorityInfoAccess=OCSP;URI:http://ocsp.example,caIssuers;URI:http://ca.example/root.der
[sign]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
[km]
basicConstraints=CA:FALSE
keyUsage=critical,keyEncipherment,dataEncipherment
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
CNF

# root <folder> <subject>
root() {
  newkey "$1/root.key.pem"
  "$OPENSSL" req -x509 -new -key "$1/root.key.pem" -days 3650 -subj "$2" -utf8 \
    -config work/ext.cnf -extensions ca -set_serial 1 -out "$1/root.pem"
  "$OPENSSL" x509 -in "$1/root.pem" -outform DER -out "$1/root.der"
}
# issue <name> <subject> <ca folder> <extension section> <serial hex>
issue() {
  newkey "work/$1.key.pem"
  "$OPENSSL" req -new -key "work/$1.key.pem" -utf8 -subj "$2" -out "work/$1.csr"
  "$OPENSSL" x509 -req -in "work/$1.csr" -CA "$3/root.pem" -CAkey "$3/root.key.pem" \
    -set_serial "0x$5" -days 365 -sha256 -extfile work/ext.cnf -extensions "$4" -out "$1.pem" 2>/dev/null
  "$OPENSSL" x509 -in "$1.pem" -outform DER -out "$1.der"
}

root ca "/C=KR/O=ViewerCA/CN=Viewer Test Root"
root strangers "/C=KR/O=StrangerCA/CN=Stranger Root"
root gov "/C=KR/O=Government of Korea/OU=GPKI/CN=Viewer GPKI Root"
root other "/C=KR/O=Government of Korea/OU=GPKI/CN=Other GPKI Root"
cp ca/root.der trust/root.der
cp gov/root.der gpkiroot/gpkiroot.der
# The second root is where the library would find it if it took every file.
cp other/root.der gpkiroot/other.cer
# A root file the library cannot read: it is left untrusted, the others stay.
echo "not a certificate" > gpkiroot/broken.der

issue full "/C=KR/O=ViewerCA/OU=personal/CN=홍길동(뷰어)0001" ca full 01A2B3C4D5E6F7A8
issue km "/C=KR/O=ViewerCA/OU=personal/CN=홍길동(뷰어)0001" ca km 01A2B3C4D5E6F7A9
issue stranger "/C=KR/O=StrangerCA/OU=personal/CN=stranger" strangers sign 5A01
issue gov_sign "/C=KR/O=Government of Korea/OU=Test Office/CN=gov viewer" gov sign 7B01
issue gov_km "/C=KR/O=Government of Korea/OU=Test Office/CN=gov viewer" gov km 7B02
issue other_km "/C=KR/O=Government of Korea/OU=Other Office/CN=other viewer" other km 7C02
cp gov_sign.der gov_sign.cer
cp gov_km.der gov_km.cer
cp other_km.der other_km.cer

# A certificate with exact validity bounds in the past, through a small CA
# database.
ca_database "$out/work/db" "$out/ca/root.pem" "$out/ca/root.key.pem"
newkey work/expired.key.pem
"$OPENSSL" req -new -key work/expired.key.pem -subj "/C=KR/O=ViewerCA/OU=personal/CN=old holder" -out work/expired.csr
"$OPENSSL" ca -batch -config work/db/ca.cnf -extfile work/ext.cnf -extensions km -notext \
  -startdate 20200101000000Z -enddate 20210101000000Z -in work/expired.csr -out expired.pem 2>/dev/null
"$OPENSSL" x509 -in expired.pem -outform DER -out expired.der

echo "fixtures ready in $out"
