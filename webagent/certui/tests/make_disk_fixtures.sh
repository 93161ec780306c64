#!/usr/bin/env bash
# Makes the certificates of the disk media's tests with the openssl command
# line: a root CA named KISA, two CAs under it named as yessign and SignKorea
# name themselves, a CA of no accredited name, user certificate folders of
# each, and certification-path files of one and two certificates. Nothing
# here is the key of any real party; everything is made afresh on every run.
#
#   make_disk_fixtures.sh <output folder>
#
# Layout of the output folder:
#   ca/<name>.der, ca/<name>.pem      kisa (self-signed), yessign, signkorea, other
#   users/yuser/    signCert.der + signPri.key (SEED form), kmCert.der + kmPri.key (PBES2); yessign
#   users/kuser/    signCert.der + signPri.key; SignKorea
#   users/ouser/    signCert.der + signPri.key; the CA of no accredited name, subject in Korean
#   users/steer/    signCert.der + signPri.key; the other CA, a subject of "..", "\", "/" and ":"
#   users/caset/    the yessign CA's certificate with a key: a set a root CA issued
#   certpath/one.pub, certpath/two.pub   DER SEQUENCE of the KISA root (and the yessign CA)
#   plain/          the keys unencrypted (PEM), for the openssl oracles
#   password        the password of every encrypted key
set -euo pipefail
out=${1:?output folder}
HERE=$(cd "$(dirname "$0")" && pwd)
PASSWORD='disk1234!'
# shellcheck source=../../../outside/pkicommon/tests/key_file_functions.sh
source "$HERE/../../../outside/pkicommon/tests/key_file_functions.sh"
rm -rf "$out"
mkdir -p "$out"/{ca,users,certpath,plain,work}
cd "$out"
printf '%s' "$PASSWORD" > password

cat > work/ext.cnf <<'CNF'
[ca]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
[sign]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation
certificatePolicies=1.2.410.200005.1.1.4
subjectKeyIdentifier=hash
[signkr]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation
certificatePolicies=1.2.410.200004.5.1.1.5
subjectKeyIdentifier=hash
[km]
basicConstraints=CA:FALSE
keyUsage=critical,keyEncipherment
certificatePolicies=1.2.410.200005.1.1.6
subjectKeyIdentifier=hash
CNF

newkey ca/kisa.key.pem
"$OPENSSL" req -x509 -new -key ca/kisa.key.pem -days 3650 -subj "/C=KR/O=KISA/OU=Test Root/CN=KISA Test Root" \
  -config work/ext.cnf -extensions ca -set_serial 1 -out ca/kisa.pem
newkey ca/other.key.pem
"$OPENSSL" req -x509 -new -key ca/other.key.pem -days 3650 -subj "/C=KR/O=Other CA/CN=Other Test CA" \
  -config work/ext.cnf -extensions ca -set_serial 1 -out ca/other.pem

# subca <name> <subject> <serial>
subca() {
  newkey ca/$1.key.pem
  "$OPENSSL" req -new -key ca/$1.key.pem -subj "$2" -out work/$1.csr
  "$OPENSSL" x509 -req -in work/$1.csr -CA ca/kisa.pem -CAkey ca/kisa.key.pem -set_serial "$3" -days 3000 \
    -extfile work/ext.cnf -extensions ca -out ca/$1.pem 2>/dev/null
}
# The issuer's organisation is what tells the CA apart: "yessignCA" and
# "SignKorea CA" as those CAs write it.
subca yessign "/C=KR/O=yessignCA/OU=AccreditedCA/CN=yessignCA Test" 2
subca signkorea "/C=KR/O=SignKorea CA/CN=SignKorea CA Test" 3
for c in kisa other yessign signkorea; do "$OPENSSL" x509 -in ca/$c.pem -outform DER -out ca/$c.der; done

# user <folder> <file stem> <subject> <ca> <extension section> <serial hex>
user() {
  mkdir -p users/$1
  newkey plain/$1_$2.key.pem
  "$OPENSSL" req -new -key plain/$1_$2.key.pem -utf8 -subj "$3" -out work/$1_$2.csr
  "$OPENSSL" x509 -req -in work/$1_$2.csr -CA ca/$4.pem -CAkey ca/$4.key.pem -set_serial "0x$6" -days 365 \
    -sha256 -extfile work/ext.cnf -extensions $5 -outform DER -out users/$1/$2Cert.der 2>/dev/null
}
user yuser sign "/C=KR/O=yessign/OU=personal4IB/CN=yuser()0001" yessign sign 0A01
seed_p8 plain/yuser_sign.key.pem users/yuser/signPri.key
user yuser km "/C=KR/O=yessign/OU=personal4IB/CN=yuser()0001" yessign km 0A02
pbes2_p8 plain/yuser_km.key.pem users/yuser/kmPri.key
user kuser sign "/C=KR/O=SignKorea/OU=personal/CN=kuser()0002" signkorea signkr 0B01
seed_p8 plain/kuser_sign.key.pem users/kuser/signPri.key
user ouser sign "/C=KR/O=Other CA/OU=personal/CN=홍길동()0003" other sign 0C01
seed_p8 plain/ouser_sign.key.pem users/ouser/signPri.key
user steer sign "/C=KR/O=Other CA/OU=..\\\\..\\\\up/CN=a:b\/..\/c" other sign 0D01
seed_p8 plain/steer_sign.key.pem users/steer/signPri.key
mkdir -p users/caset
cp ca/yessign.der users/caset/signCert.der
seed_p8 ca/yessign.key.pem users/caset/signPri.key

# A certification path: a DER SEQUENCE (two-byte length) of the certificates.
/usr/bin/python3 - <<'PY'
import struct
def seq(*parts):
    body = b"".join(parts)
    return b"\x30\x82" + struct.pack(">H", len(body)) + body
kisa = open("ca/kisa.der", "rb").read()
yessign = open("ca/yessign.der", "rb").read()
open("certpath/one.pub", "wb").write(seq(kisa))
open("certpath/two.pub", "wb").write(seq(kisa, yessign))
PY
rm -rf work
echo "disk fixtures ready in $out"
