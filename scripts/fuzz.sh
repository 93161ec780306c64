#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target for a while, each
# from its seed corpus, a few targets at a time; then prints for each target
# the inputs it ran, their rate, the coverage reached and what it found.
#
#   scripts/fuzz.sh [minutes per target (10)] [targets at once (2)] [name pattern]
#
# FUZZ_RUNS=10000000 also stops a target once it has run that many inputs.
# Seeds live beside each target's source, in corpus/<target>/ (a seeds.sh
# there makes the seeds that must not be committed, such as keys). Each
# target works in build/fuzz/fuzzwork/<target>/: its corpus grows there from
# run to run, and findings (crashes, leaks, time-outs, sanitizer reports)
# land in findings/ beside its log. The executions of every run are added up
# in its "executions" file (total, runs, seconds), so that the count carries
# from run to run with the corpus; the table shows the sum beside this run's
# figures. The exit status is 1 when anything was found.
set -euo pipefail

minutes=${1:-10}
jobs=${2:-2}
pattern=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset fuzz >/dev/null
mapfile -t targets < <(ninja -C build/fuzz -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u |
                         grep -E -- "${pattern:-.}" || true)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no fuzz target matches '${pattern}'" >&2
  exit 2
fi
cmake --build --preset fuzz --target "${targets[@]}"

work="$root/build/fuzz/fuzzwork"
mkdir -p "$work"

# The folder of committed seeds of a target: corpus/<target> beside its source.
seeds_of() {
  local source
  source=$(git -C "$root" ls-files "*/$1.cpp" | head -n 1)
  [ -n "$source" ] && echo "$root/$(dirname "$source")/corpus/$1"
}

run_one() {
  local t=$1 dir="$work/$1" seeds
  seeds=$(seeds_of "$t")
  rm -rf "$dir/findings" "$dir/scratch"
  mkdir -p "$dir/corpus" "$dir/findings" "$dir/scratch" "$dir/generated"
  local sources=()
  if [ -n "$seeds" ] && [ -d "$seeds" ]; then
    sources+=("$seeds")
    if [ -x "$seeds/seeds.sh" ]; then
      "$seeds/seeds.sh" "$dir/generated" >/dev/null 2>&1 || echo "fuzz.sh: $t: seeds.sh failed" >&2
      sources+=("$dir/generated")
    fi
  fi
  local extra=()
  [ -n "${FUZZ_RUNS:-}" ] && extra+=("-runs=$FUZZ_RUNS")
  # In a scratch folder of its own: some targets leave files where they run.
  # What targets print on standard output is dropped; libFuzzer reports on
  # standard error.
  # Files a target makes go to a memory file system where there is one, so
  # that flushing them to the disk does not set the pace.
  local tmp="$dir/scratch"
  [ -d /dev/shm ] && [ -w /dev/shm ] && tmp=$(mktemp -d "/dev/shm/$t.XXXXXX")
  local status=0 began
  began=$(date +%s)
  (cd "$dir/scratch" && export TMPDIR="$tmp" &&
    "$root/build/fuzz/bin/$t" -max_total_time=$((minutes * 60)) -timeout=30 -close_fd_mask=1 -print_final_stats=1 \
      -artifact_prefix="$dir/findings/" "${extra[@]}" "$dir/corpus" "${sources[@]}" >"$dir/log" 2>&1) || status=$?
  [ "$tmp" != "$dir/scratch" ] && rm -rf "$tmp"
  echo "$status" >"$dir/status"
  # This run's executions and time added to the target's running sums.
  local runs total=0 count=0 seconds=0
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  [ -s "$dir/executions" ] && read -r total count seconds <"$dir/executions"
  echo "$((total + ${runs:-0})) $((count + 1)) $((seconds + $(date +%s) - began))" >"$dir/executions"
  echo "fuzz.sh: $t done (exit $status)"
}
export -f run_one seeds_of
export root work minutes

start=$(date +%s)
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} || true
elapsed=$(( $(date +%s) - start ))

# The table: a target's runs and rate from its final statistics, its
# coverage from the last status line, and its findings.
found=0
printf '\n%-28s %12s %9s %8s %8s %7s %14s %s\n' target executions "per sec" cov features corpus "all runs" findings
for t in "${targets[@]}"; do
  dir="$work/$t"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+' "$dir/log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$dir/log" | tail -n 1 | cut -d' ' -f2)
  corpus=$(find "$dir/corpus" -type f | wc -l)
  findings=$(find "$dir/findings" -type f | wc -l)
  status=$(cat "$dir/status" 2>/dev/null || echo "?")
  total=$(cut -d' ' -f1 "$dir/executions" 2>/dev/null || echo "?")
  note=$findings
  if [ "$findings" != 0 ] || [ "$status" != 0 ]; then
    found=1
    note="$findings (exit $status, see $dir/log)"
  fi
  printf '%-28s %12s %9s %8s %8s %7s %14s %s\n' "$t" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$total" "$note"
done
echo "fuzz.sh: ${#targets[@]} targets, ${minutes} min each, ${jobs} at once, ${elapsed} s in all"
exit $found
