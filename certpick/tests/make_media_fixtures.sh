#!/usr/bin/env bash
# Makes what the tests of the dialog's token medium need, with the openssl
# command line: a root certificate and an HSM certificate under it (and one
# under another root), and token driver lists signed with the HSM key. Made
# afresh on every run; nothing here is the key of any real party.
#
#   make_media_fixtures.sh <output folder>
#
# Output:
#   root.der, hsm.der       the root and the driver lists' signer
#   stray_hsm.der           an HSM certificate of another root
#   drivers/<name>.cnf      signed driver lists:
#     single        the test token (B:\libvxtcore_test_token.so)
#     two           SoftHSM2 (S:\libsofthsm2.so) and the test token
#     plugged_https a driver that is not installed, whose device
#                   USB\VID_1234&PID_5678 may be plugged in; installer https:
#     plugged_http  the same with an http: installer
#     absent        a driver that is not installed, no device
#     two_broken    SoftHSM2 and the plugged driver that is not installed
#     unplugged     SoftHSM2 and the test token, named by the same device
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
rm -rf "$out"
mkdir -p "$out"/{drivers,work}
cd "$out"

cat > work/ext.cnf <<'CNF'
[ca]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
[signer]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
[req]
distinguished_name=dn
[dn]
CNF
newkey() { "$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }
# selfsigned <key> <subject> <out.der>
selfsigned() {
  "$OPENSSL" req -new -x509 -key "$1" -subj "$2" -days 3650 -sha256 -extensions ca -config work/ext.cnf \
    -outform DER -out "$3"
}
# issue <ca key> <ca der> <key> <subject> <out.der>
issue() {
  "$OPENSSL" req -new -key "$3" -subj "$4" -config work/ext.cnf -out work/req.csr
  "$OPENSSL" x509 -req -in work/req.csr -CA "$2" -CAform DER -CAkey "$1" -CAcreateserial -CAserial work/serial.srl \
    -days 3650 -sha256 -extfile work/ext.cnf -extensions signer -outform DER -out "$5" 2>/dev/null
}
newkey work/root.pem
newkey work/hsm.pem
newkey work/other_root.pem
newkey work/stray.pem
selfsigned work/root.pem "/C=KR/O=KISA/OU=Korea Certification Authority Central/CN=Media Test Root" root.der
issue work/root.pem root.der work/hsm.pem "/C=KR/O=KISA/CN=Media Test HSM" hsm.der
selfsigned work/other_root.pem "/C=KR/O=Elsewhere/CN=Other Root" work/other_root.der
issue work/other_root.pem work/other_root.der work/stray.pem "/C=KR/O=KISA/CN=Media Test HSM" stray_hsm.der

# sign_list <name> <body>: the body, then the signature over exactly its bytes.
sign_list() {
  printf '%s' "$2" > "work/$1.txt"
  "$OPENSSL" dgst -sha256 -sign work/hsm.pem -out work/sig.bin "work/$1.txt"
  { cat "work/$1.txt"; printf '[Signature]\r\nValue=%s\r\n' "$(base64 -w0 work/sig.bin)"; } > "drivers/$1.cnf"
}
softhsm='[SoftHSM]
Name=SoftHSM v2
Description=Software token
Installer=https://tokens.example/softhsm/setup.exe
Library=S:\libsofthsm2.so
'
testtoken='[TestToken]
Name=Test Token
Description=Lock-out test token
Installer=https://tokens.example/test/setup.exe
Library=B:\libvxtcore_test_token.so
'
plugged() {
  printf '[Plugged]\nName=Plugged token\nDescription=Driver not installed\nInstaller=%s\nLibrary=S:\\libmissing-pkcs11.so\nExtra1=USB\\VID_1234&PID_5678\n' "$1"
}
sign_list single "[PKCS#11.Driver]
Driver=TestToken
$testtoken"
sign_list two "[PKCS#11.Driver]
Driver=SoftHSM;TestToken
$softhsm
$testtoken"
sign_list plugged_https "[PKCS#11.Driver]
Driver=Plugged
$(plugged https://tokens.example/plugged/setup.exe)
"
sign_list plugged_http "[PKCS#11.Driver]
Driver=Plugged
$(plugged http://tokens.example/plugged/setup.exe)
"
sign_list absent '[PKCS#11.Driver]
Driver=Missing
[Missing]
Name=Driver not installed
Library=S:\libmissing-pkcs11.so
'
sign_list two_broken "[PKCS#11.Driver]
Driver=SoftHSM;Plugged
$softhsm
$(plugged https://tokens.example/plugged/setup.exe)
"
sign_list unplugged "[PKCS#11.Driver]
Driver=SoftHSM;TestToken
$softhsm
${testtoken}Extra1=USB\\VID_1234&PID_5678
"
rm -rf work
echo "media fixtures ready in $out"
