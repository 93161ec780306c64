#!/usr/bin/env bash
# Builds everything and runs every test: scripts/test.sh [default|asan]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
preset=${1:-default}
extra=()
[ -n "${CI:-}" ] && extra+=(-DBUNDLE_WERROR=ON)
cmake --preset "$preset" "${extra[@]}" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
