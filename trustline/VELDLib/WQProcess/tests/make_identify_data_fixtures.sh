#!/usr/bin/env bash
# Makes the certificates the identity-data tests read: self-signed openssl
# certificates whose subjectAltName carries identifyData otherNames (written
# by `openssl req -addext` through a config section), with VIDs the oracle
# Python computes with hashlib over the HashContent DER. Every key is made
# afresh on each run; nothing here is the key of any real party.
#
#   make_identify_data_fixtures.sh <output folder>
#
# The folder gets holder.key / holder.pk8.der (RSA-1024, the key of every
# certificate but ec.der), stranger.pk8.der (another RSA key), ec.der, and
# values.txt: idn1, idn2, r20 (hex) and the VIDs (DER in hex) that went in.
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
PYTHON=${PYTHON:-python3}
rm -rf "$out"
mkdir -p "$out"
cd "$out"

"$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out holder.key 2>/dev/null
"$OPENSSL" pkcs8 -topk8 -nocrypt -in holder.key -outform DER -out holder.pk8.der
"$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out stranger.key 2>/dev/null
"$OPENSSL" pkcs8 -topk8 -nocrypt -in stranger.key -outform DER -out stranger.pk8.der
"$OPENSSL" genpkey -algorithm EC -pkeyopt ec_paramgen_curve:secp160r1 -out ec.key 2>/dev/null

# The VIDs: H(H(DER HashContent { PrintableString IDN, BIT STRING R })).
"$PYTHON" - > values.txt <<'PY'
import hashlib, os

def tlv(tag, body):
    n = len(body)
    assert n < 0x10000
    size = bytes([n]) if n < 128 else bytes([0x81, n]) if n < 256 else bytes([0x82, n >> 8, n & 0xff])
    return bytes([tag]) + size + body

def vid(name, oid_der, params, idn, r):
    content = tlv(0x30, tlv(0x13, idn.encode()) + tlv(0x03, b'\0' + r))
    h = hashlib.new(name, hashlib.new(name, content).digest()).digest()
    return tlv(0x30, tlv(0x30, oid_der + params) + tlv(0xa0, tlv(0x04, h)))

r20 = os.urandom(20)
idn1, idn2 = '8001011234567', '9002022345678'
sha1 = bytes.fromhex('06052b0e03021a')
sha256 = bytes.fromhex('0609608648016503040201')
print('idn1=' + idn1)
print('idn2=' + idn2)
print('r20=' + r20.hex())
print('vid1=' + vid('sha1', sha1, b'', idn1, r20).hex())
print('vid2=' + vid('sha1', sha1, b'', idn2, r20).hex())
print('vid256=' + vid('sha256', sha256, b'', idn1, r20).hex())
PY
value() { sed -n "s/^$1=//p" values.txt; }

# A VID given as DER hex goes into the config through its parts: the
# AlgorithmIdentifier's OID and the virtual ID.
vid_section() {  # name, hash OID name, DER hex of the VID
  local digest=${3: -40}
  [[ $2 == sha256 ]] && digest=${3: -64}
  printf '[%s]\nhashAlg = SEQUENCE:%s_alg\nvirtualID = EXPLICIT:0,FORMAT:HEX,OCTETSTRING:%s\n[%s_alg]\nalg = OID:%s\n' \
    "$1" "$1" "$digest" "$1" "$2"
}

# An IdentifyData with one userInfo element: section, real name, VID
# section, [the element's type (id-VID), a further line of the userInfo].
identify_section() {
  printf '[%s]\nrealName = FORMAT:UTF8,UTF8:%s\nuserInfo = SEQUENCE:%s_info\n' "$1" "$2" "$1"
  printf '[%s_info]\nattr = SEQUENCE:%s_attr\n%s\n' "$1" "$1" "${5:-}"
  printf '[%s_attr]\ntype = OID:%s\nvalue = SEQUENCE:%s\n' "$1" "${4:-1.2.410.200004.10.1.1.1}" "$3"
}

cat > identify.cnf <<CNF
[req]
distinguished_name = dn
[dn]
[vid]
subjectAltName = DNS:holder.example,otherName:1.2.410.200004.10.1.1;SEQUENCE:holder
[novid]
subjectAltName = otherName:1.2.410.200004.10.1.1;SEQUENCE:plain
[two]
subjectAltName = otherName:1.3.6.1.4.1.55555.1;UTF8:other,otherName:1.2.410.200004.10.1.1;SEQUENCE:first,otherName:1.2.410.200004.10.1.1;SEQUENCE:second
[sha256]
subjectAltName = otherName:1.2.410.200004.10.1.1;SEQUENCE:holder256
[notvid]
subjectAltName = otherName:1.2.410.200004.10.1.1;SEQUENCE:wrongtype
[nosan]
basicConstraints = CA:FALSE
$(identify_section holder 洪길동 vid1)
[plain]
realName = FORMAT:UTF8,UTF8:Kim
$(identify_section first first vid1)
$(identify_section second second vid2)
$(identify_section holder256 holder vid256)
$(identify_section wrongtype holder vid1 1.2.410.200004.10.1.1.2 "vid = SEQUENCE:holder_attr")
$(vid_section vid1 sha1 "$(value vid1)")
$(vid_section vid2 sha1 "$(value vid2)")
$(vid_section vid256 sha256 "$(value vid256)")
CNF

cert() {  # name, key, subject, serial, [extensions section]
  "$OPENSSL" req -x509 -new -key "$2" -subj "$3" -set_serial "$4" -days 30 -config identify.cnf \
    ${5:+-extensions "$5"} -outform DER -out "$1.der"
}
cert vid holder.key /C=KR/O=Trust/CN=holder 0x0abcde vid
cert novid holder.key /C=KR/O=Trust/CN=holder 0x0abcde novid
cert two holder.key /C=KR/O=Trust/CN=holder 0x0abcde two
cert sha256 holder.key /C=KR/O=Trust/CN=holder 0x0abcde sha256
cert notvid holder.key /C=KR/O=Trust/CN=holder 0x0abcde notvid
cert nosan holder.key /C=KR/O=Trust/CN=holder 0x0abcde nosan
# The same issuer with another serial, and another issuer with the same.
cert sibling holder.key /C=KR/O=Trust/CN=holder 0x0abcdf nosan
cert stranger holder.key /C=KR/O=Trust/CN=stranger 0x0abcde nosan
cert ec ec.key /C=KR/O=Trust/CN=ec 0x05 nosan
echo done
