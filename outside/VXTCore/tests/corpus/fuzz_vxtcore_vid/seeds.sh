#!/usr/bin/env bash
# Makes the seeds of the target from the token fixtures' identity-data
# certificates (made afresh, with their keys, by the fixture script): each
# certificate behind a 0x01 byte, and its IdentifyData behind a 0x00 byte.
# One set, made with throwaway test keys, is committed beside this script
# (made_*); scripts/fuzz.sh adds a fresh set at each run.
#   seeds.sh <out folder>
set -euo pipefail
out=${1:?output folder}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$HERE/../../make_token_fixtures.sh" "$work/fixtures" >/dev/null
/usr/bin/python3 - "$work/fixtures/vid" "$out" <<'PY'
import os, sys
src, out = sys.argv[1], sys.argv[2]
marker = bytes.fromhex('06092A831A8C9A440A0101A0')
for name in sorted(os.listdir(src)):
    if not name.endswith('.der'):
        continue
    der = open(os.path.join(src, name), 'rb').read()
    open(os.path.join(out, 'cert-' + name), 'wb').write(b'\x01' + der)
    at = der.find(marker)
    if at < 0:
        continue
    at += len(marker) + 1  # the [0] wrapper's length octet (short form here)
    size = der[at + 1] + 2 if der[at + 1] < 0x80 else int.from_bytes(der[at + 2:at + 2 + (der[at + 1] & 0x7F)], 'big') + 2 + (der[at + 1] & 0x7F)
    open(os.path.join(out, 'identify-' + name), 'wb').write(b'\x00' + der[at:at + size])
PY
