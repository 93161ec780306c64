#!/bin/sh
# Seeds for fuzz_pkcs8_password: a throwaway P-256 key protected by openssl
# under each scheme it shares with the reader, password "pw" (the fuzz
# input's first byte gives the password length). Written into the folder
# given; its output is committed as the target's seeds (corpus/), since a
# throwaway test key is no secret and every target starts from seeds in the
# tree.
set -e
out=${1:?usage: make_pkcs8_password_corpus.sh <folder>}
mkdir -p "$out"
key=$(mktemp)
trap 'rm -f "$key" "$key.enc"' EXIT
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 | openssl pkcs8 -topk8 -nocrypt -outform DER -out "$key"
i=0
for scheme in "-v1 PBE-SHA1-DES" "-v1 PBE-MD5-DES" "-v1 PBE-SHA1-3DES" "-v1 PBE-SHA1-2DES" \
              "-v2 des3 -v2prf hmacWithSHA1" "-v2 seed-cbc -v2prf hmacWithSHA1" \
              "-v2 rc2-40-cbc -v2prf hmacWithSHA1" "-v2 rc2-cbc -v2prf hmacWithSHA1" "-v2 aes-128-cbc"; do
  i=$((i + 1))
  # shellcheck disable=SC2086
  openssl pkcs8 -topk8 -inform DER -in "$key" -outform DER -out "$key.enc" -passout pass:pw -iter 4 $scheme \
    -provider legacy -provider default
  { printf '\002pw'; cat "$key.enc"; } > "$out/seed$i"
done
