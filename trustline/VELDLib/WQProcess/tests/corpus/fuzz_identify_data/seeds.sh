#!/usr/bin/env bash
# Makes the seeds of the target that hold a private key: an RSA-1024 recipient (self-signed certificate and PKCS#8 key)
# with an EVID and an EncryptedVID to it, enciphered by openssl, laid out
# as the target reads them (choice byte, certificate and key behind two
# length octets each, then the value).
# One set, made with throwaway test keys, is committed beside this script
# (made_*); scripts/fuzz.sh adds a fresh set at each run.
#   seeds.sh <out folder>
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
PYTHON=${PYTHON:-python3}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out key.pem 2>/dev/null
"$OPENSSL" pkcs8 -topk8 -nocrypt -in key.pem -outform DER -out key.der
"$OPENSSL" req -x509 -new -key key.pem -subj /CN=recipient -set_serial 0x0abcde -days 30 -outform DER -out cert.der
"$OPENSSL" x509 -inform DER -in cert.der -noout -modulus | sed 's/^Modulus=//' > modulus.hex

"$PYTHON" - <<'PY'
import hashlib
def tlv(tag, body):
    n = len(body)
    return bytes([tag]) + (bytes([n]) if n < 128 else bytes([0x81, n])) + body
idn, r = b'8001011234567', bytes(range(20))
d = hashlib.sha1(hashlib.sha1(bytes([len(idn)]) + idn + r).digest()).digest()
open('evid.plain', 'wb').write(bytes([0, 20]) + d + r)
content = tlv(0x30, tlv(0x13, idn) + tlv(0x03, b'\0' + r))
h = hashlib.sha1(hashlib.sha1(content).digest()).digest()
vid = tlv(0x30, tlv(0x30, bytes.fromhex('06052b0e03021a')) + tlv(0xa0, tlv(0x04, h)))
open('content.der', 'wb').write(tlv(0x30, vid + tlv(0x03, b'\0' + r)))
PY
"$OPENSSL" pkeyutl -encrypt -inkey key.pem -in evid.plain -out evid.cipher
"$OPENSSL" pkeyutl -encrypt -inkey key.pem -in content.der -out content.cipher

"$PYTHON" - "$out" <<'PY'
import hashlib, sys
out = sys.argv[1]
def tlv(tag, body):
    n = len(body)
    return bytes([tag]) + (bytes([n]) if n < 128 else bytes([0x81, n]) if n < 256 else bytes([0x82, n >> 8, n & 0xff])) + body
def read(name):
    return open(name, 'rb').read()
cert, key = read('cert.der'), read('key.der')
def seed(name, choice, value):
    framed = bytes([choice]) + len(cert).to_bytes(2, 'big') + cert + len(key).to_bytes(2, 'big') + key + value
    open(out + '/' + name, 'wb').write(framed)
modulus = bytes.fromhex(open('modulus.hex').read().strip())
cipher = read('evid.cipher')
serial = bytes.fromhex('0abcde')
seed('evid', 0, bytes([0, 0, 0, 254]) + hashlib.sha1(modulus).digest() + bytes([len(serial)]) + serial +
     len(cipher).to_bytes(2, 'big') + cipher)
# The certificate's issuer Name: the TBSCertificate's fourth element.
def elements(der):
    i, items = 0, []
    while i < len(der):
        n = der[i + 1]
        head = 2
        if n & 0x80:
            k = n & 0x7f
            n = int.from_bytes(der[i + 2:i + 2 + k], 'big')
            head += k
        items.append(der[i:i + head + n])
        i += head + n
    return items
def inner(element):
    n = element[1]
    return element[2 + (n & 0x7f if n & 0x80 else 0):]
tbs = elements(inner(elements(inner(cert))[0]))
issuer = tbs[3]
certid = tlv(0x30, issuer + tlv(0x02, serial))
rsa = bytes.fromhex('300d06092a864886f70d0101010500')
sha1 = bytes.fromhex('300706052b0e03021a')
ev = tlv(0x30, tlv(0xa1, sha1) + tlv(0xa2, rsa) + tlv(0xa3, certid) + tlv(0xa4, tlv(0x04, read('content.cipher'))))
seed('encrypted-vid', 1, ev)
seed('encrypt-content', 2, read('content.der'))
PY
