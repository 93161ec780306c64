#!/usr/bin/env bash
# Makes seeds under the target's fixed SEED key: a sealed file (magic,
# ciphertext, HMAC) and a file of the earlier bare form, both by openssl.
# One set, made with throwaway test keys, is committed beside this script
# (made_*); scripts/fuzz.sh adds a fresh set at each run.
#   seeds.sh <out folder>
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"
key=46757a7a206b657920666f7220534545
iv=00000000000000000000000000000000
magic=QXSealedFile
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'a document to seal\n' > "$work/plain"
openssl enc -seed-cbc -provider legacy -provider default -K "$key" -iv "$iv" -in "$work/plain" -out "$work/cipher"
cp "$work/cipher" "$out/bare"
mac_key=$(printf '%s' "$magic" | openssl dgst -sha256 -mac HMAC -macopt hexkey:"$key" -r | cut -c1-64)
{ printf '%s' "$magic"; cat "$work/cipher"; } > "$work/body"
{ printf '%s' "$magic"; printf '%s' "$iv" | xxd -r -p; cat "$work/cipher"; } |
  openssl dgst -sha256 -mac HMAC -macopt hexkey:"$mac_key" -binary > "$work/tag"
cat "$work/body" "$work/tag" > "$out/sealed"
