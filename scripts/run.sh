#!/usr/bin/env bash
# The main job: builds the bundle and runs the sample page through the page host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ -x build/default/bin/pagehost ]; then
  out=${1:-out}
  mkdir -p "$out"
  # The printer lists the page asks about lie in the control's folder of the
  # page's machine, where the list download would have put them.
  lists="$out/machine/c/Program Files/NVL/WebAgent"
  (umask 077 && mkdir -p "$lists")
  for list in examples/printer_lists/*.xml; do
    BUNDLE_WINROOT="$out/machine" build/default/bin/seal_printer_list "$list" "$lists/$(basename "${list%.xml}").dat"
  done
  # A sample certificate for the page's signing, made once per machine.
  [ -d "$out/machine/c/Program Files/NVL/PSE/MyCert" ] || scripts/sample_pki.sh "$out/machine"
  build/default/bin/pagehost examples/sample.js --out "$out"
else
  echo "The bundle is built in build/default/bin; the page host is not part of it yet."
fi
