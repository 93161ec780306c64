#!/usr/bin/env bash
# Makes the certificates the certificate accessor tests read, with the
# openssl command line, and what an independent reader (the oracle Python's
# `cryptography`) sees in them. Every key is made afresh on each run;
# nothing here is the key of any real party.
#
#   make_cert_util_fixtures.sh <output folder>
#
# For every certificate <name>.der the folder gets <name>.tbs.der (the
# to-be-signed body, cut by `openssl asn1parse -strparse 4`) and
# <name>.expect: key=value lines of the oracle (fields' DER in hex, times
# as seconds, one "ext.<position>" line per extension: OID, critical flag,
# value in hex).
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
PYTHON=${PYTHON:-python3}
rm -rf "$out"
mkdir -p "$out/work"
cd "$out/work"

"$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out rsa.key 2>/dev/null
"$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out rsa1024.key 2>/dev/null
"$OPENSSL" genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec.key 2>/dev/null

# Private key usage periods of both forms, as pyasn1 writes them: two
# untagged times, and the optional [0]/[1] IMPLICIT GeneralizedTimes (one
# with only the end).
"$PYTHON" - > periods.txt <<'PY'
from pyasn1.codec.der import encoder
from pyasn1.type import namedtype, tag, univ, useful

class Pair(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('notBefore', useful.UTCTime()),
        namedtype.NamedType('notAfter', useful.GeneralizedTime()))

def implicit(n):
    return useful.GeneralizedTime().subtype(implicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatSimple, n))

class Period(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.OptionalNamedType('notBefore', implicit(0)),
        namedtype.OptionalNamedType('notAfter', implicit(1)))

pair = Pair()
pair['notBefore'] = '200102030405Z'
pair['notAfter'] = '20600102030405Z'
both = Period()
both['notBefore'] = '20210304050607Z'
both['notAfter'] = '20550607080910Z'
after = Period()
after['notAfter'] = '20300101000000Z'
for name, value in (('pair', pair), ('both', both), ('after', after)):
    print(name, ':'.join('%02X' % b for b in encoder.encode(value)))
PY
period() { awk -v n="$1" '$1 == n { print $2 }' periods.txt; }

unknown=""
for i in 1 2 3 4 5 6 7 8 9 10 11; do
  crit=""
  if [[ $i == 4 ]]; then crit="critical,"; fi
  unknown+="1.2.3.4.$i = ${crit}DER:04:01:0$(( i % 10 ))"$'\n'
done

cat > ext.cnf <<CNF
[req]
distinguished_name = dn
string_mask = utf8only
utf8 = yes
[dn]
[many]
basicConstraints = critical,CA:TRUE,pathlen:2
keyUsage = critical,digitalSignature,keyCertSign,cRLSign
extendedKeyUsage = serverAuth,timeStamping
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always
subjectAltName = DNS:www.example.com,email:user@example.com
issuerAltName = email:ca@example.com
crlDistributionPoints = URI:http://crl.example/a.crl
authorityInfoAccess = OCSP;URI:http://ocsp.example/
certificatePolicies = 1.2.410.200004.5.2.1.1,1.2.410.200004.5.2.1.2
policyMappings = 1.2.3.5:1.2.3.6
nameConstraints = permitted;DNS:example.com
policyConstraints = requireExplicitPolicy:1
inhibitAnyPolicy = 3
2.5.29.16 = DER:$(period both)
2.5.29.9 = DER:30:1A:30:0C:06:03:55:04:0C:31:05:13:03:64:65:76:30:0A:06:03:55:04:2A:31:03:13:01:6B
2.5.29.46 = DER:30:00
1.3.6.1.5.5.7.1.11 = DER:30:00
1.3.6.1.5.5.7.1.3 = DER:30:00
1.2.410.200004.4.1 = DER:30:00
2.23.43.3.1 = DER:30:00
${unknown}
[pair]
basicConstraints = critical,CA:TRUE
2.5.29.16 = DER:$(period pair)
[after]
basicConstraints = CA:FALSE
2.5.29.16 = DER:$(period after)
[leaf]
keyUsage = digitalSignature
CNF

cut_tbs() {
  "$OPENSSL" asn1parse -inform DER -in "../$1.der" -strparse 4 -noout -out "../$1.tbs.der"
}

cert() {
  # cert <name> <key> <subject> <days> <extension section or ""> [openssl req options...]
  local name=$1 key=$2 subject=$3 days=$4 section=$5
  shift 5
  local ext=()
  if [[ -n $section ]]; then ext=(-config ext.cnf -extensions "$section"); else ext=(-config /dev/null); fi
  "$OPENSSL" req -x509 -new -key "$key" -subj "$subject" -days "$days" "${ext[@]}" -utf8 \
    -outform DER -out "../$name.der" "$@"
  cut_tbs "$name"
}

# Many extensions (eleven unrecognised, one of them critical), a validity
# past 2050, a leading-zero serial number.
cert many rsa.key "/C=KR/O=Trustline Test/OU=Accessor/CN=many extensions" 12000 many -sha256 \
  -set_serial 0x00aabbccddeeff00112233445566778899
# Version 1, no extensions.
cert v1 rsa1024.key "/C=KR/CN=v1" 30 "" -sha1 -set_serial 1
# The other period forms; digests SHA-1 (ECDSA) and MD5 (RSA).
cert pair ec.key "/CN=period pair" 30 pair -sha1 -set_serial 0x80
cert after rsa1024.key "/CN=period after" 30 after -md5 -set_serial -129

for f in ../*.tbs.der; do
  name=$(basename "$f" .tbs.der)
  {
    for alg in sha1 sha256 md5; do
      echo "$alg=$("$OPENSSL" dgst -$alg -r "$f" | cut -d' ' -f1)"
    done
  } > "../$name.digest"
done

"$PYTHON" - ../*.der <<'PY'
import calendar, sys, warnings
warnings.simplefilter('ignore')
from cryptography import x509
from cryptography.hazmat.primitives import serialization

for path in sys.argv[1:]:
    if path.endswith('.tbs.der'):
        continue
    cert = x509.load_der_x509_certificate(open(path, 'rb').read())
    lines = {
        'issuer': cert.issuer.public_bytes().hex(),
        'subject': cert.subject.public_bytes().hex(),
        'notBefore': calendar.timegm(cert.not_valid_before.utctimetuple()),
        'notAfter': calendar.timegm(cert.not_valid_after.utctimetuple()),
        'spki': cert.public_key().public_bytes(serialization.Encoding.DER,
                                               serialization.PublicFormat.SubjectPublicKeyInfo).hex(),
        'signatureOid': cert.signature_algorithm_oid.dotted_string.replace('.', ' '),
        'signature': cert.signature.hex(),
        'extensions': len(cert.extensions),
    }
    for i, ext in enumerate(cert.extensions):
        try:
            value = ext.value.public_bytes()
        except (NotImplementedError, AttributeError):
            value = ext.value.value
        lines['ext.%d' % i] = '%s %d %s' % (ext.oid.dotted_string.replace('.', ' '), ext.critical, value.hex())
    with open(path[:-4] + '.expect', 'w') as f:
        for k, v in lines.items():
            f.write('%s=%s\n' % (k, v))
PY

# WTLS certificates, self-signed with SHA-1 by `openssl dgst -sign`:
# wtls/<name>.wtls, and wtls/<name>.spki.der, openssl's SubjectPublicKeyInfo
# of the key. RSA keys of 512, 1024 (parameter index 255 with an empty
# set) and 2048 bits, EC keys on the three WTLS curves; one EC signature
# as r and s side by side instead of DER; one validity past 2038.
mkdir -p ../wtls
wtls() {
  # wtls <name> <key file> <key type 2/3/4> <parameter index> <not before> <not after> [raw]
  local name=$1 key=$2 type=$3 index=$4 before=$5 after=$6 raw=${7:-}
  "$OPENSSL" pkey -in "$key" -pubout -outform DER -out "../wtls/$name.spki.der"
  "$PYTHON" - "$name" "../wtls/$name.spki.der" "$type" "$index" "$before" "$after" > "$name.tbs" <<'PY'
import struct, sys
from pyasn1.codec.der import decoder
from pyasn1_modules import rfc5280, rfc3447
name, spki_path, key_type, index, before, after = sys.argv[1:7]
key_type, index, before, after = int(key_type), int(index), int(before, 0), int(after, 0)
spki, _ = decoder.decode(open(spki_path, 'rb').read(), asn1Spec=rfc5280.SubjectPublicKeyInfo())
key = spki['subjectPublicKey'].asOctets()
sign_alg = 2 if key_type == 2 else 1
def ident(text):
    b = text.encode()
    return bytes([1]) + b'\x00\x04' + bytes([len(b)]) + b
out = bytes([1, sign_alg]) + ident('Trustline WTLS CA') + struct.pack('>II', before, after) + ident(name)
out += bytes([key_type, index])
if key_type == 2:
    rsa, _ = decoder.decode(key, asn1Spec=rfc3447.RSAPublicKey())
    def octets(v):
        v = int(v)
        return v.to_bytes((v.bit_length() + 7) // 8, 'big')
    e, n = octets(rsa['publicExponent']), octets(rsa['modulus'])
    if index == 255:
        out += b'\x00\x00'
    out += struct.pack('>H', len(e)) + e + struct.pack('>H', len(n)) + n
else:
    out += bytes([len(key)]) + key
sys.stdout.buffer.write(out)
PY
  "$OPENSSL" dgst -sha1 -sign "$key" -out "$name.sig" "$name.tbs"
  if [[ -n $raw ]]; then
    "$PYTHON" - "$name.sig" "$raw" <<'PY'
import sys
from pyasn1.codec.der import decoder
from pyasn1.type import univ
sig, _ = decoder.decode(open(sys.argv[1], 'rb').read())
n = int(sys.argv[2])
open(sys.argv[1], 'wb').write(b''.join(int(v).to_bytes(n, 'big') for v in sig))
PY
  fi
  "$PYTHON" -c 'import struct, sys; t = open(sys.argv[1], "rb").read(); s = open(sys.argv[2], "rb").read()
sys.stdout.buffer.write(t + struct.pack(">H", len(s)) + s)' "$name.tbs" "$name.sig" > "../wtls/$name.wtls"
}
"$OPENSSL" genrsa -out rsa512.key 512 2>/dev/null
"$OPENSSL" genrsa -out rsa2048.key 2048 2>/dev/null
for curve in sect163k1 c2pnb163v1 secp160r1; do
  "$OPENSSL" ecparam -name $curve -genkey -noout -out $curve.key
done
wtls rsa1024 rsa1024.key 2 255 0x5f000000 0x7f000000
wtls rsa512 rsa512.key 2 0 0x5f000000 0x90000000
wtls rsa2048 rsa2048.key 2 7 0x5f000000 0x7f000000
wtls sect163k1 sect163k1.key 4 3 0x5f000000 0x7f000000
wtls c2pnb163v1 c2pnb163v1.key 3 5 0x5f000000 0x7f000000
wtls secp160r1 secp160r1.key 4 7 0x5f000000 0x7f000000
wtls secp160r1_rs secp160r1.key 4 7 0x5f000000 0x7f000000 20
wtls sect163k1_rs sect163k1.key 4 3 0x5f000000 0x7f000000 21

cd ..
rm -rf work
