#!/usr/bin/env bash
# Makes the SignedData messages the signed-data tests read, with openssl's
# own signer: a small RSA CA, an RSA-2048 signer, an RSA-1024 signer and an
# EC signer on secp160r1 (the curves our key classes sign on), and messages
# from `openssl cms -sign` (attached, detached, without signed attributes,
# by key identifier, PSS, ECDSA, two signers, without certificates) and
# `openssl smime -sign` for the PKCS#7 form. Beside each message its
# content and openssl's own verdict on it.
#
#   make_signed_data_fixtures.sh <output folder>
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
PYTHON=${PYTHON:-python3}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
cd "$out"

cat > ext.cnf <<'CNF'
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[leaf]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,nonRepudiation
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[leafnoski]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,nonRepudiation
subjectKeyIdentifier = none
CNF

"$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out ca.key 2>/dev/null
"$OPENSSL" req -new -x509 -key ca.key -subj "/C=KR/O=Trustline Test/CN=Signed Data CA" -days 3650 \
  -extensions ca -config ext.cnf -out ca.pem 2>/dev/null
"$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out ca2.key 2>/dev/null
"$OPENSSL" req -new -x509 -key ca2.key -subj "/C=KR/CN=Second CA" -days 3650 \
  -extensions ca -config ext.cnf -out ca2.pem 2>/dev/null

leaf() {
  # leaf <name> <subject> <extension section> <genpkey arguments...>
  local name=$1 subject=$2 section=$3
  shift 3
  "$OPENSSL" genpkey "$@" -out "$name.key" 2>/dev/null
  "$OPENSSL" req -new -key "$name.key" -subj "$subject" -out "$name.csr" 2>/dev/null
  "$OPENSSL" x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -set_serial "0x$(openssl rand -hex 9)" \
    -days 3650 -extfile ext.cnf -extensions "$section" -out "$name.pem" 2>/dev/null
  "$OPENSSL" x509 -in "$name.pem" -outform DER -out "$name.der"
  "$OPENSSL" pkcs8 -topk8 -nocrypt -in "$name.key" -outform DER -out "$name.p8"
  "$OPENSSL" x509 -in "$name.pem" -noout -serial | cut -d= -f2 > "$name.serial"
}
leaf rsa "/C=KR/O=Trustline Test/CN=RSA Signer" leaf -algorithm RSA -pkeyopt rsa_keygen_bits:2048
leaf rsa1k "/C=KR/O=Trustline Test/CN=RSA 1024 Signer" leaf -algorithm RSA -pkeyopt rsa_keygen_bits:1024
leaf ec "/C=KR/O=Trustline Test/CN=EC Signer" leaf -algorithm EC -pkeyopt ec_paramgen_curve:secp160r1 \
  -pkeyopt ec_param_enc:named_curve
leaf noski "/C=KR/O=Trustline Test/CN=Signer Without Key Id" leafnoski -algorithm RSA \
  -pkeyopt rsa_keygen_bits:1024
# Signers our key classes have no verifier for: RSA of 3072 and 4096 bits
# and an EC key on P-256.
leaf rsa3k "/C=KR/O=Trustline Test/CN=RSA 3072 Signer" leaf -algorithm RSA -pkeyopt rsa_keygen_bits:3072
leaf rsa4k "/C=KR/O=Trustline Test/CN=RSA 4096 Signer" leaf -algorithm RSA -pkeyopt rsa_keygen_bits:4096
leaf p256 "/C=KR/O=Trustline Test/CN=P-256 Signer" leaf -algorithm EC -pkeyopt ec_paramgen_curve:P-256 \
  -pkeyopt ec_param_enc:named_curve
"$OPENSSL" x509 -in ca.pem -outform DER -out ca.der
"$OPENSSL" x509 -in ca2.pem -outform DER -out ca2.der

# 1100 bytes of content, so the messages carry about a kilobyte.
head -c 1100 /dev/zero | tr '\0' 'a' > content.bin
printf 'line one\r\nline two\r\n' >> content.bin
"$OPENSSL" dgst -sha256 -binary content.bin > content.sha256
"$OPENSSL" dgst -sha1 -binary content.bin > content.sha1

cms() {
  # cms <name> <openssl cms -sign arguments...>
  local name=$1
  shift
  "$OPENSSL" cms -sign -binary -outform DER -in content.bin -out "$name.p7" "$@"
  if "$OPENSSL" cms -verify -inform DER -binary -CAfile ca.pem -in "$name.p7" -content content.bin \
       -out /dev/null 2>/dev/null; then
    echo ok > "$name.verdict"
  else
    echo bad > "$name.verdict"
  fi
}
cms rsa_sha1_attached -nodetach -md sha1 -signer rsa.pem -inkey rsa.key
cms rsa_sha256_detached -md sha256 -signer rsa.pem -inkey rsa.key -certfile ca.pem
cms rsa_noattr -nodetach -noattr -md sha1 -signer rsa.pem -inkey rsa.key
cms rsa_noattr_detached -noattr -md sha256 -signer rsa.pem -inkey rsa.key
cms rsa_keyid -nodetach -keyid -md sha256 -signer rsa.pem -inkey rsa.key
cms rsa_pss -nodetach -md sha1 -signer rsa.pem -inkey rsa.key \
  -keyopt rsa_padding_mode:pss -keyopt rsa_pss_saltlen:20
cms rsa1k_pss_detached -md sha1 -signer rsa1k.pem -inkey rsa1k.key \
  -keyopt rsa_padding_mode:pss -keyopt rsa_pss_saltlen:20
cms ec_sha1 -nodetach -md sha1 -signer ec.pem -inkey ec.key
# Signatures openssl verifies and our key classes cannot check: the
# unsupported keys above (with v1.5 and with PSS), and ECDSA with SHA-256
# on secp160r1 and P-256.
cms rsa3072_sha256 -nodetach -md sha256 -signer rsa3k.pem -inkey rsa3k.key
cms rsa4096_sha256 -nodetach -md sha256 -signer rsa4k.pem -inkey rsa4k.key
cms rsa3072_pss -nodetach -md sha1 -signer rsa3k.pem -inkey rsa3k.key \
  -keyopt rsa_padding_mode:pss -keyopt rsa_pss_saltlen:20
cms rsa4096_pss -nodetach -md sha1 -signer rsa4k.pem -inkey rsa4k.key \
  -keyopt rsa_padding_mode:pss -keyopt rsa_pss_saltlen:20
cms p256_sha1 -nodetach -md sha1 -signer p256.pem -inkey p256.key
cms p256_sha256 -nodetach -md sha256 -signer p256.pem -inkey p256.key
cms ec_sha256 -nodetach -md sha256 -signer ec.pem -inkey ec.key
cms two_signers -nodetach -md sha1 -signer rsa.pem -inkey rsa.key -signer ec.pem -inkey ec.key
cms rsa_nocerts -nodetach -nocerts -md sha1 -signer rsa.pem -inkey rsa.key
cat ca.pem ca2.pem > cas.pem
cms rsa_cacerts -nodetach -md sha256 -signer rsa.pem -inkey rsa.key -certfile cas.pem
# Attached messages checked against bytes other than their own (the
# content with its eighth byte made a 'b'): openssl verifies the bytes it is
# given, not the message's.
{ head -c 7 content.bin; printf b; tail -c +9 content.bin; } > content_other.bin
other_content() {
  # other_content <copy> <message> <cms|smime>
  cp "$2.p7" "$1.p7"
  if "$OPENSSL" "$3" -verify -inform DER -binary -CAfile ca.pem -in "$1.p7" -content content_other.bin \
       -out /dev/null 2>/dev/null; then
    echo ok > "$1.verdict"
  else
    echo bad > "$1.verdict"
  fi
}
other_content attached_other_content rsa_sha1_attached cms
other_content noattr_other_content rsa_noattr cms
# The benchmark's message: a kilobyte attached, one signer, two certificates.
cms bench -nodetach -md sha256 -signer rsa.pem -inkey rsa.key -certfile ca.pem

# PKCS#7 through smime.
"$OPENSSL" smime -sign -binary -outform DER -nodetach -md sha1 -in content.bin -signer rsa.pem \
  -inkey rsa.key -out pkcs7.p7
if "$OPENSSL" smime -verify -inform DER -binary -CAfile ca.pem -in pkcs7.p7 -out /dev/null 2>/dev/null; then
  echo ok > pkcs7.verdict
else
  echo bad > pkcs7.verdict
fi
other_content pkcs7_other_content pkcs7 smime
# What openssl cannot write: signed attributes missing one of the two an
# RFC 5652 signer must carry, and counter-signatures.
"$PYTHON" "$here/craft_signed_data.py" "$out"
for name in no_message_digest no_content_type; do
  if "$OPENSSL" cms -verify -inform DER -binary -CAfile ca.pem -in "$name.p7" -out /dev/null 2>/dev/null; then
    echo ok > "$name.verdict"
  else
    echo bad > "$name.verdict"
  fi
done
echo done > complete
