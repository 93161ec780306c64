#!/usr/bin/env bash
# Signed data for the information tests, made with the openssl command line
# from the test PKI (outside/pkicommon/tests/make_pki_fixtures.sh output):
#
#   make_info_fixtures.sh <pki folder> <output folder>
#
#   signed_<hhmmss>.der  attached signature by plain/npki_sign made with the
#                        clock at 2026-03-05 hh:mm:ss UTC (faketime)
#   certs_only.der       signed data carrying the certificate, no signer
set -euo pipefail
pki=${1:?pki folder}
out=${2:?output folder}
rm -rf "$out"
mkdir -p "$out"
printf 'information test content' > "$out/content.bin"
for t in 120509 000007 235959; do
  TZ=UTC faketime "2026-03-05 ${t:0:2}:${t:2:2}:${t:4:2}" \
    openssl cms -sign -nodetach -binary -md sha1 -in "$out/content.bin" \
      -signer "$pki/plain/npki_sign.pem" -inkey "$pki/plain/npki_sign.key.pem" \
      -outform DER -out "$out/signed_$t.der"
done
openssl crl2pkcs7 -nocrl -certfile "$pki/plain/npki_sign.pem" -outform DER -out "$out/certs_only.der"
