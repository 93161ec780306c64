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
  build/default/bin/pagehost examples/sample.js --out "$out"
else
  echo "The bundle is built in build/default/bin; the page host is not part of it yet."
fi
