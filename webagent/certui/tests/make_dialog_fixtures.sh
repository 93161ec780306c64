#!/usr/bin/env bash
# Makes the certificates of the certificate dialogs' tests with the openssl
# command line: a yessign-named CA, a SignKorea-named CA and a government CA
# (all afresh, none the key of any real party), key-management pairs in the
# disk media's folder form and government "_env" pairs, every certificate
# with exact validity bounds from `openssl ca`, and enveloped data made by
# `openssl cms -encrypt` for some of them.
#
#   make_dialog_fixtures.sh <output folder>
#
# Layout of the output folder:
#   ca/<ca>/cert.pem, cert.der   yessign, signkorea, gov (with their openssl ca set-up)
#   users/<user>/   signCert.der + signPri.key, kmCert.der + kmPri.key
#                   huser  yessign, valid 2020-2049, subject in Korean
#                   xuser  SignKorea, key-management certificate expired (2019-2021)
#                   ruser  yessign, valid, for the removable drive
#   gpki/<name>_env.cer + <name>_env.key   g1, g2, r1 from the government CA
#   cms/<name>.der  enveloped data for huser, xuser, g1 (their key-management certificate)
#   plain/          the certificates as PEM and the keys unencrypted, for the oracles
#   password        the password of every encrypted key
set -euo pipefail
out=${1:?output folder}
HERE=$(cd "$(dirname "$0")" && pwd)
PASSWORD='dlg4321!'
# shellcheck source=../../../outside/pkicommon/tests/key_file_functions.sh
source "$HERE/../../../outside/pkicommon/tests/key_file_functions.sh"
rm -rf "$out"
mkdir -p "$out"/{ca,users,gpki,cms,plain,work}
cd "$out"
printf '%s' "$PASSWORD" > password

cat > work/ext.cnf <<'CNF'
[ca_ext]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
[sign]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation
[km]
basicConstraints=CA:FALSE
keyUsage=critical,keyEncipherment
CNF

# ca <id> <subject>
ca() {
  ca_database "$out/ca/$1/db" "$out/ca/$1/cert.pem" "$out/ca/$1/key.pem"
  newkey "ca/$1/key.pem"
  "$OPENSSL" req -new -key "ca/$1/key.pem" -utf8 -subj "$2" -out work/ca.csr
  "$OPENSSL" ca -batch -config "ca/$1/db/ca.cnf" -selfsign -utf8 -notext -extfile work/ext.cnf -extensions ca_ext \
    -startdate 20000101000000Z -enddate 20991231235959Z -in work/ca.csr -out "ca/$1/cert.pem" 2>/dev/null
  "$OPENSSL" x509 -in "ca/$1/cert.pem" -outform DER -out "ca/$1/cert.der"
}

# issue <ca> <key> <subject> <start> <end> <extension section> <out.der>
issue() {
  "$OPENSSL" req -new -key "$2" -utf8 -subj "$3" -out work/user.csr
  "$OPENSSL" ca -batch -config "ca/$1/db/ca.cnf" -utf8 -notext -preserveDN -extfile work/ext.cnf -extensions "$6" \
    -startdate "$4" -enddate "$5" -in work/user.csr -out work/user.pem 2>/dev/null
  "$OPENSSL" x509 -in work/user.pem -outform DER -out "$7"
}

ca yessign "/C=KR/O=yessign/OU=AccreditedCA/CN=yessignCA Test"
ca signkorea "/C=KR/O=SignKorea/OU=AccreditedCA/CN=SignKorea CA Test"
ca gov "/C=KR/O=Government of Korea/OU=GPKI/CN=CA131000001 Test"

# user <name> <ca> <subject> <km start> <km end>
user() {
  mkdir -p "users/$1"
  newkey "plain/$1.key.pem"
  issue "$2" "plain/$1.key.pem" "$3" 20200101000000Z 20491231235959Z sign "users/$1/signCert.der"
  issue "$2" "plain/$1.key.pem" "$3" "$4" "$5" km "users/$1/kmCert.der"
  "$OPENSSL" x509 -inform DER -in "users/$1/kmCert.der" -out "plain/$1.km.pem"
  pbes2_p8 "plain/$1.key.pem" "users/$1/signPri.key"
  pbes2_p8 "plain/$1.key.pem" "users/$1/kmPri.key"
}
user huser yessign "/C=KR/O=yessign/OU=personal4IB/CN=홍길동()0001" 20200101000000Z 20491231235959Z
user xuser signkorea "/C=KR/O=SignKorea/OU=personal/CN=xuser()0002" 20190101000000Z 20210101000000Z
user ruser yessign "/C=KR/O=yessign/OU=personal4IB/CN=ruser()0003" 20200101000000Z 20491231235959Z

# gpki <name> <subject>
gpki() {
  newkey "plain/$1.key.pem"
  issue gov "plain/$1.key.pem" "$2" 20200101000000Z 20491231235959Z km "gpki/$1_env.cer"
  "$OPENSSL" x509 -inform DER -in "gpki/$1_env.cer" -out "plain/$1.km.pem"
  pbes2_p8 "plain/$1.key.pem" "gpki/$1_env.key"
}
gpki g1 "/C=KR/O=Government of Korea/OU=Test Ministry/CN=g1 official"
gpki g2 "/C=KR/O=Government of Korea/OU=Test Ministry/CN=g2 official"
gpki r1 "/C=KR/O=Government of Korea/OU=Test Ministry/CN=r1 official"

printf 'enveloped for the dialog tests\n' > work/content.txt
for who in huser xuser g1; do
  "$OPENSSL" cms -encrypt -binary -aes-256-cbc -in work/content.txt -outform DER -out "cms/$who.der" "plain/$who.km.pem"
done
rm -rf work
echo "dialog fixtures ready in $out"
