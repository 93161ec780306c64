#!/usr/bin/env bash
# Makes what the token and key-split tests need, with the openssl command
# line (and pycryptodome for one PBES2 wrapping openssl cannot do): a root
# and an HSM certificate, token driver lists signed with the HSM key (and
# broken ones), certificate pairs with password-protected keys, a key that
# carries an identity random number, and a certificate too long for a token
# record. Nothing here is the key of any real party; everything is made
# afresh on every run.
#
#   make_token_fixtures.sh <output folder>
#
# Output:
#   hsm/root.der, hsm/hsm.der        the driver lists' root and signer
#   hsm/other_root.der               a root nothing here chains to
#   drivers/<name>.cnf               driver lists (see the table below)
#   drivers/media/<name>.cnf         driver lists of the certificate picker's
#                                    token medium (see there)
#   pairs/<id>_{sign,km}.der, pairs/<id>_{sign,km}.key   certificate pairs,
#                                    keys in the SEED form (ids: alice, bob)
#   pairs/<id>_{sign,km}.pem         the same keys unencrypted
#   rkey/plain.der                   a PKCS#8 key whose attributes hold R
#   rkey/r.hex                       R
#   rkey/pbes2.der, rkey/seed.der    that key protected in both forms
#   vid/<name>.der                   certificates of that key whose
#                                    subjectAltName carries identity data
#                                    for the number in vid/idn (names below)
#   vid/idn                          the holder's identification number
#   big.der                          a certificate over 2,048 bytes
#   password                         the password of every encrypted key
#
# The lists name their libraries on drives the tests map: S: is the folder
# of SoftHSM2 and B: the build's bin folder.
set -euo pipefail
out=${1:?output folder}
HERE=$(cd "$(dirname "$0")" && pwd)
PASSWORD='test1234!'
# shellcheck source=../../pkicommon/tests/key_file_functions.sh
source "$HERE/../../pkicommon/tests/key_file_functions.sh"

rm -rf "$out"
mkdir -p "$out"/{hsm,drivers,pairs,rkey,vid,work}
cd "$out"
printf '%s' "$PASSWORD" > password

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
[sign]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation
certificatePolicies=1.2.410.200004.5.2.1.2
[km]
basicConstraints=CA:FALSE
keyUsage=critical,keyEncipherment,dataEncipherment
certificatePolicies=1.2.410.200004.5.2.1.2
[big]
basicConstraints=CA:FALSE
subjectAltName=@names
[names]
CNF
for i in $(seq 1 60); do echo "DNS.$i=host-$i.a-rather-long-name-for-a-test.example" >> work/ext.cnf; done

# selfsigned <key> <subject> <out.der>
selfsigned() {
  "$OPENSSL" req -new -x509 -key "$1" -subj "$2" -days 36500 -sha256 -extensions ca -config <(
    cat work/ext.cnf; printf '[req]\ndistinguished_name=dn\n[dn]\n') -outform DER -out "$3"
}
# issue <ca key> <ca der> <key> <subject> <section> <out.der> [digest]
issue() {
  "$OPENSSL" req -new -key "$3" -subj "$4" -utf8 -out work/req.csr
  "$OPENSSL" x509 -req -in work/req.csr -CA "$2" -CAform DER -CAkey "$1" -CAcreateserial -CAserial work/serial.srl \
    -days 9000 -"${7:-sha256}" -extfile work/ext.cnf -extensions "$5" -outform DER -out "$6" 2>/dev/null
}

newkey work/root.pem
newkey work/other_root.pem
newkey work/hsm.pem
newkey work/stray.pem
selfsigned work/root.pem "/C=KR/O=KISA/OU=Korea Certification Authority Central/CN=Test Root" hsm/root.der
selfsigned work/other_root.pem "/C=KR/O=Elsewhere/CN=Other Root" hsm/other_root.der
issue work/root.pem hsm/root.der work/hsm.pem "/C=KR/O=KISA/CN=Test HSM" signer hsm/hsm.der
issue work/other_root.pem hsm/other_root.der work/stray.pem "/C=KR/O=KISA/CN=Test HSM" signer work/stray.der

# A driver list: the body, then the signature over exactly those bytes.
# sign_list <key> <body> <out>
sign_list() {
  cp "$2" "$3"
  "$OPENSSL" dgst -sha256 -sign "$1" -out work/sig.bin "$2"
  printf '[Signature]\r\nValue=%s\r\n' "$(base64 -w0 work/sig.bin)" >> "$3"
}

cat > work/good.txt <<'LIST'
; Token drivers known to this installation.
[PKCS#11.Driver]
Driver=SoftHSM; LockoutToken ;Missing

[SoftHSM]
Name=SoftHSM v2
Version=2.6
Description=Software token
Installer=http://tokens.example/softhsm/setup.exe
Library=S:\libsofthsm2.so
Extra1=first extra
Extra2=second extra

[LockoutToken]
Name=Lockout test token
Library=B:\libvxtcore_test_token.so

[Missing]
Name=Driver not installed
Installer=http://tokens.example/missing/setup.exe
Library=S:\libmissing-pkcs11.so
LIST
sign_list work/hsm.pem work/good.txt drivers/good.cnf
# One byte of the signed part changed after signing.
sed 's/Software token/Software tokeN/' drivers/good.cnf > drivers/tampered.cnf
# Signed by an HSM certificate of another root.
sign_list work/stray.pem work/good.txt drivers/stray.cnf
cp work/stray.der hsm/stray_hsm.der
# No signature at all.
cp work/good.txt drivers/unsigned.cnf
# A section after the signature, where nothing is signed.
{ cat drivers/good.cnf; printf '[Evil]\r\nLibrary=C:\\evil.so\r\n'; } > drivers/after.cnf
# Signed, but a listed driver has no library.
printf '[PKCS#11.Driver]\nDriver=SoftHSM\n[SoftHSM]\nName=SoftHSM v2\n' > work/nolib.txt
sign_list work/hsm.pem work/nolib.txt drivers/nolibrary.cnf
# Signed, one driver (SoftHSM only).
printf '[PKCS#11.Driver]\nDriver=SoftHSM\n[SoftHSM]\nName=SoftHSM v2\nLibrary=S:\\libsofthsm2.so\n' > work/one.txt
sign_list work/hsm.pem work/one.txt drivers/one.cnf

# The certificate picker's token medium: the test token (B:) alone, SoftHSM2
# (S:) beside it, and drivers that are not installed, some naming the USB
# device USB\VID_1234&PID_5678 that a test may plug in.
mkdir -p drivers/media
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
# media_list <name> <body>
media_list() {
  printf '%s' "$2" > "work/media_$1.txt"
  sign_list work/hsm.pem "work/media_$1.txt" "drivers/media/$1.cnf"
}
media_list single "[PKCS#11.Driver]
Driver=TestToken
$testtoken"
media_list two "[PKCS#11.Driver]
Driver=SoftHSM;TestToken
$softhsm
$testtoken"
media_list plugged_https "[PKCS#11.Driver]
Driver=Plugged
$(plugged https://tokens.example/plugged/setup.exe)
"
media_list plugged_http "[PKCS#11.Driver]
Driver=Plugged
$(plugged http://tokens.example/plugged/setup.exe)
"
media_list absent '[PKCS#11.Driver]
Driver=Missing
[Missing]
Name=Driver not installed
Library=S:\libmissing-pkcs11.so
'
media_list two_broken "[PKCS#11.Driver]
Driver=SoftHSM;Plugged
$softhsm
$(plugged https://tokens.example/plugged/setup.exe)
"
media_list unplugged "[PKCS#11.Driver]
Driver=SoftHSM;TestToken
$softhsm
${testtoken}Extra1=USB\\VID_1234&PID_5678
"

# Certificate pairs for saving on tokens: a CA, then a signing and a
# key-management certificate per person, each with its own key.
newkey work/ca.pem
selfsigned work/ca.pem "/C=KR/O=yessign/OU=AccreditedCA/CN=Token Test CA" pairs/ca.der
for id in alice bob; do
  for kind in sign km; do
    newkey "pairs/${id}_$kind.pem"
    issue work/ca.pem pairs/ca.der "pairs/${id}_$kind.pem" \
      "/C=KR/O=yessign/OU=personal4IB/CN=${id}()00${#id}" "$kind" "pairs/${id}_$kind.der"
    seed_p8 "pairs/${id}_$kind.pem" "pairs/${id}_$kind.key"
  done
done

# A certificate longer than a token record holds.
newkey work/big.pem 4096
issue work/ca.pem pairs/ca.der work/big.pem "/C=KR/O=yessign/CN=big certificate" big big.der

# A PKCS#8 key whose attributes carry an identity random number, then that
# key protected in the PBES2 and the SEED forms.
newkey work/rkey.pem
"$OPENSSL" rand -hex 20 | tr 'a-f' 'A-F' > rkey/r.hex
"$OPENSSL" rsa -in work/rkey.pem -traditional -outform DER -out work/rsa.der 2>/dev/null
cat > work/rkey.cnf <<CNF
asn1=SEQUENCE:info
[info]
version=INTEGER:0
algorithm=SEQUENCE:algorithm
key=FORMAT:HEX,OCTETSTRING:$(od -An -v -tx1 work/rsa.der | tr -d ' \n')
attributes=IMPLICIT:0,SET:attributes
[algorithm]
oid=OID:rsaEncryption
params=NULL
[attributes]
random=SEQUENCE:random
[random]
oid=OID:1.2.410.200004.10.1.1.3
values=SET:values
[values]
value=FORMAT:HEX,BITSTRING:$(cat rkey/r.hex)
CNF
"$OPENSSL" asn1parse -genconf work/rkey.cnf -out rkey/plain.der >/dev/null
/usr/bin/python3 - "$PASSWORD" rkey/plain.der rkey/pbes2.der <<'PY'
import sys
from Cryptodome.IO._PBES import PBES2
password, plain, out = sys.argv[1], sys.argv[2], sys.argv[3]
data = open(plain, 'rb').read()
wrapped = PBES2.encrypt(data, password.encode(), 'PBKDF2WithHMAC-SHA1AndAES256-CBC', {'iteration_count': 2048})
open(out, 'wb').write(wrapped)
PY
seed_p8_der rkey/plain.der rkey/seed.der

# Certificates of that key with identity data (an IdentifyData otherName,
# 1.2.410.200004.10.1.1, in subjectAltName), the VID computed here with
# pyasn1 and hashlib: H(H(DER of SEQUENCE { PrintableString idn, BIT STRING R })).
#   sha256.der   VID with SHA-256            sha1.der   VID with SHA-1
#   other.der    VID of another number       noinfo.der IdentifyData without userInfo
#   second.der   a DNS name first, then the IdentifyData
IDN=9001011234567
printf '%s' "$IDN" > vid/idn
/usr/bin/python3 - "$IDN" "$(cat rkey/r.hex)" work <<'PY'
import hashlib, sys
from pyasn1.type import univ, char, namedtype, tag
from pyasn1.codec.der import encoder
idn, r_hex, work = sys.argv[1], bytes.fromhex(sys.argv[2]), sys.argv[3]

class HashContent(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('idn', char.PrintableString()),
        namedtype.NamedType('randomNum', univ.BitString()))

def vid_der(number, digest, oid):
    hc = HashContent()
    hc['idn'] = number
    hc['randomNum'] = univ.BitString.fromOctetString(r_hex)
    virtual = hashlib.new(digest, hashlib.new(digest, encoder.encode(hc)).digest()).digest()
    alg = univ.Sequence()
    alg[0] = univ.ObjectIdentifier(oid)
    vid = univ.Sequence()
    vid[0] = alg
    vid[1] = univ.OctetString(virtual).subtype(
        explicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, 0))
    return encoder.encode(vid)

def identify_data(vid):
    data = univ.Sequence()
    data[0] = char.UTF8String('홍길동')
    if vid is not None:
        pair = univ.Sequence()
        pair[0] = univ.ObjectIdentifier('1.2.410.200004.10.1.1.1')
        pair[1] = univ.Any(vid)
        info = univ.SequenceOf(componentType=univ.Sequence())
        info.append(pair)
        data[1] = info
    return encoder.encode(data)

def other_name(identify):
    # otherName [0] IMPLICIT SEQUENCE { type-id OID, value [0] EXPLICIT ANY }
    oid = encoder.encode(univ.ObjectIdentifier('1.2.410.200004.10.1.1'))
    value = bytes([0xA0]) + length(identify) + identify
    body = oid + value
    return bytes([0xA0]) + length(body) + body

def length(b):
    n = len(b)
    if n < 0x80:
        return bytes([n])
    octets = n.to_bytes((n.bit_length() + 7) // 8, 'big')
    return bytes([0x80 | len(octets)]) + octets

def names(*parts):
    body = b''.join(parts)
    return bytes([0x30]) + length(body) + body

dns = b'\x82' + length(b'holder.example') + b'holder.example'
sha256 = '2.16.840.1.101.3.4.2.1'
cases = {
    'sha256': names(other_name(identify_data(vid_der(idn, 'sha256', sha256)))),
    'sha1': names(other_name(identify_data(vid_der(idn, 'sha1', '1.3.14.3.2.26')))),
    'other': names(other_name(identify_data(vid_der('8001017654321', 'sha256', sha256)))),
    'noinfo': names(other_name(identify_data(None))),
    'second': names(dns, other_name(identify_data(vid_der(idn, 'sha256', sha256)))),
}
for name, der in cases.items():
    with open(f'{work}/vid_{name}.cnf', 'w') as f:
        f.write('[vid]\nbasicConstraints=CA:FALSE\nsubjectAltName=DER:' + der.hex() + '\n')
PY
for name in sha256 sha1 other noinfo second; do
  "$OPENSSL" req -new -key work/rkey.pem -subj "/C=KR/O=yessign/OU=personal4IB/CN=holder()0099" -out work/vid.csr
  "$OPENSSL" x509 -req -in work/vid.csr -CA pairs/ca.der -CAform DER -CAkey work/ca.pem -CAcreateserial \
    -CAserial work/serial.srl -days 9000 -sha256 -extfile "work/vid_$name.cnf" -extensions vid -outform DER \
    -out "vid/$name.der" 2>/dev/null
done

rm -rf work
echo "token fixtures ready in $out"
