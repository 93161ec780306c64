#!/usr/bin/env bash
# Makes the seeds of the target: a PFX of a fresh certificate and key under the password the
# target opens with (OpenSSL's defaults and the legacy 3DES form), and one
# of the certificate alone.
# One set, made with throwaway test keys, is committed beside this script
# (made_*); scripts/fuzz.sh adds a fresh set at each run.
#   seeds.sh <out folder>
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$OPENSSL" req -x509 -newkey rsa:1024 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 30 \
  -subj "/C=KR/O=Fuzz/CN=fuzz" 2>/dev/null
"$OPENSSL" pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout pass:fuzz-password \
  -out "$out/pair"
"$OPENSSL" pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout pass:fuzz-password \
  -legacy -out "$out/pair-legacy" 2>/dev/null || true
"$OPENSSL" pkcs12 -export -nokeys -in "$work/cert.pem" -passout pass:fuzz-password -out "$out/cert-only"
