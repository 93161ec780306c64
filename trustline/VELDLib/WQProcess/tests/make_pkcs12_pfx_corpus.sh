#!/bin/bash
# Seeds for fuzz_pkcs12_pfx from the PFX fixture folder (make_pfx_fixtures.sh):
# each file as it is, and again with its MacData taken off so that the
# fuzzer gets past the MAC into the safes. The first byte of a seed is the
# target's control byte: bit 0 allows a file without MacData, bit 1 picks
# the empty password over "fixture". Written into the folder given; its
# output is committed as the target's seeds (corpus/): the fixtures' keys
# are throwaway test keys, no secret.
set -euo pipefail
fixtures=${1:?usage: make_pkcs12_pfx_corpus.sh <fixture folder> <corpus folder>}
out=${2:?usage: make_pkcs12_pfx_corpus.sh <fixture folder> <corpus folder>}
PYTHON=${PYTHON:-python3}
mkdir -p "$out"
for f in "$fixtures"/*.p12; do
  name=$(basename "$f" .p12)
  control=0
  [ "$name" = empty_password ] && control=2
  { printf "\\00$control"; cat "$f"; } > "$out/$name"
  "$PYTHON" - "$f" "$out/$name-nomac" "$((control | 1))" <<'PY'
import sys
from pyasn1.codec.der import decoder, encoder
from pyasn1_modules import rfc7292
pfx, _ = decoder.decode(open(sys.argv[1], "rb").read(), asn1Spec=rfc7292.PFX())
stripped = rfc7292.PFX()
stripped["version"] = pfx["version"]
stripped["authSafe"] = pfx["authSafe"]
open(sys.argv[2], "wb").write(bytes([int(sys.argv[3])]) + encoder.encode(stripped))
PY
done
