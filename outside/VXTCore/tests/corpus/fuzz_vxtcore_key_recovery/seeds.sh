#!/usr/bin/env bash
# Makes the seeds of the target: a fresh key as PKCS#8 enveloped for the password recipient the
# target opens with, and a content that is no key under the same password.
# One set, made with throwaway test keys, is committed beside this script
# (made_*); scripts/fuzz.sh adds a fresh set at each run.
#   seeds.sh <out folder>
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -outform DER -out "$work/key.der" 2>/dev/null
"$OPENSSL" pkcs8 -topk8 -nocrypt -inform DER -in "$work/key.der" -outform DER -out "$work/p8.der"
"$OPENSSL" cms -encrypt -binary -aes-128-cbc -pwri_password fuzz-recovery-code -in "$work/p8.der" \
  -outform DER -out "$out/key"
printf 'not a key' > "$work/text"
"$OPENSSL" cms -encrypt -binary -aes-128-cbc -pwri_password fuzz-recovery-code -in "$work/text" \
  -outform DER -out "$out/text"
