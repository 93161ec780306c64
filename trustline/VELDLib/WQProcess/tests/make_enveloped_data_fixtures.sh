#!/usr/bin/env bash
# Makes the keys, certificates and messages the EnvelopedData tests read:
# a small RSA CA; RSA recipients (2048 bits, one with a serial whose top
# bit is set, one without a key identifier extension); EC recipients on
# secp160r1, sect163k1 and c2pnb163v1; a DSA certificate; and messages
# made by `openssl cms -encrypt` for them, one per content cipher, key
# transport by issuer and serial number and by key identifier, PKCS#1 v1.5
# and OAEP, and single-pass ECDH. The key identifier extensions are
# openssl's "hash": the SHA-1 of the key bits, as our side names keys.
#
#   make_enveloped_data_fixtures.sh <output folder>
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
LEGACY=(-provider legacy -provider default)
rm -rf "$out"
mkdir -p "$out"
cd "$out"

cat > ext.cnf <<'CNF'
[ca]
basicConstraints = critical, CA:TRUE
subjectKeyIdentifier = hash
keyUsage = critical, keyCertSign, cRLSign
[user]
basicConstraints = CA:FALSE
subjectKeyIdentifier = hash
keyUsage = keyEncipherment, keyAgreement
[nokeyid]
basicConstraints = CA:FALSE
keyUsage = keyEncipherment
CNF

"$OPENSSL" req -x509 -newkey rsa:2048 -nodes -keyout ca.key.pem -subj "/C=KR/O=Example/CN=envelope ca" \
  -days 30 -sha256 -extensions ca -config <(printf '[req]\ndistinguished_name=dn\n[dn]\n'; cat ext.cnf) \
  -out ca.pem 2>/dev/null

# user <name> <serial hex> <extension section> <genpkey options...>
user() {
  local name=$1 serial=$2 section=$3
  shift 3
  "$OPENSSL" genpkey "$@" -out "$name.key.pem" 2>/dev/null
  "$OPENSSL" pkcs8 -topk8 -nocrypt -in "$name.key.pem" -outform DER -out "$name.key.der"
  "$OPENSSL" pkey -in "$name.key.pem" -pubout -outform DER -out "$name.pub.der"
  "$OPENSSL" req -new -key "$name.key.pem" -subj "/C=KR/O=Example/CN=$name" -out "$name.csr" \
    -config <(printf '[req]\ndistinguished_name=dn\n[dn]\n')
  "$OPENSSL" x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key.pem -set_serial "0x$serial" -days 30 -sha256 \
    -extfile ext.cnf -extensions "$section" -out "$name.pem" 2>/dev/null
  "$OPENSSL" x509 -in "$name.pem" -outform DER -out "$name.der"
}

user rsa 80a1b2c3d4 user -algorithm RSA -pkeyopt rsa_keygen_bits:2048
user other 1001 user -algorithm RSA -pkeyopt rsa_keygen_bits:2048
user nokeyid 1002 nokeyid -algorithm RSA -pkeyopt rsa_keygen_bits:1024
for curve in secp160r1 sect163k1 c2pnb163v1; do
  user "ec_$curve" 2001 user -algorithm EC -pkeyopt "ec_paramgen_curve:$curve" -pkeyopt ec_param_enc:named_curve
done
"$OPENSSL" genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024 -out dsa.param.pem 2>/dev/null
user dsa 3001 user -paramfile dsa.param.pem

# The content: 1000 bytes, not a multiple of any block.
head -c 1000 /dev/urandom > content.bin

# Key transport for every cipher, by issuer and serial number and by key
# identifier, with PKCS#1 v1.5 and OAEP.
for cipher in des3 des rc2-40 rc2-64 rc2-128 seed; do
  for rid in ias skid; do
    keyid=()
    [ "$rid" = skid ] && keyid=(-keyid)
    "$OPENSSL" cms -encrypt -binary -outform DER -in content.bin -out "ktri_${cipher}_${rid}_pkcs1.der" \
      "-$cipher" "${LEGACY[@]}" "${keyid[@]}" -recip rsa.pem
    "$OPENSSL" cms -encrypt -binary -outform DER -in content.bin -out "ktri_${cipher}_${rid}_oaep.der" \
      "-$cipher" "${LEGACY[@]}" "${keyid[@]}" -recip rsa.pem -keyopt rsa_padding_mode:oaep
  done
done

# Someone else first, then the caller; and someone else alone.
"$OPENSSL" cms -encrypt -binary -outform DER -in content.bin -out ktri_two.der -des3 -recip other.pem \
  -keyid -recip rsa.pem
"$OPENSSL" cms -encrypt -binary -outform DER -in content.bin -out ktri_other.der -des3 -recip other.pem

# Single-pass ECDH; Triple DES content, so that the key wrap is Triple
# DES's; and once with an EC recipient before an RSA one.
for curve in secp160r1 sect163k1 c2pnb163v1; do
  "$OPENSSL" cms -encrypt -binary -outform DER -in content.bin -out "kari_$curve.der" -des3 "${LEGACY[@]}" \
    -recip "ec_$curve.pem"
done
"$OPENSSL" cms -encrypt -binary -outform DER -in content.bin -out kari_then_ktri.der -des3 \
  -recip ec_sect163k1.pem -recip rsa.pem
