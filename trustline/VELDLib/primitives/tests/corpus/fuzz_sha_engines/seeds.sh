#!/usr/bin/env bash
# Seeds from the SHA-1 and SHA-256 known-answer files: each message (once,
# whatever its repeat count) behind a header of one 64-byte piece.
#   seeds.sh <out folder>
set -euo pipefail
out=${1:?output folder}
vectors=$(cd "$(dirname "$0")/../../vectors" && pwd)
mkdir -p "$out"
n=0
for hex in $(sed -n 's/^Msg = //p' "$vectors"/sha1-*.txt "$vectors"/sha256-*.txt); do
  n=$((n + 1))
  printf '\000\100%b' "$(sed 's/../\\x&/g' <<<"$hex")" >"$out/vector-$n"
done
