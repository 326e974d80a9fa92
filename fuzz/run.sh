#!/usr/bin/env bash
# fuzz/run.sh BUILD_DIR SECONDS - runs every fuzz target for SECONDS each,
# starting from its seed corpus in fuzz/corpus/NAME (never written) and the
# inputs earlier runs found in BUILD_DIR/corpus/NAME. A crash leaves its input
# in BUILD_DIR/crashes/ and makes the script fail.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
status=0
mkdir -p "$build/crashes"
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  work="$build/corpus/$name"
  mkdir -p "$work"
  args=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$build/crashes/$name-")
  [[ -f fuzz/$name.dict ]] && args+=(-dict="fuzz/$name.dict")
  log="$build/$name.log"
  if "$build/fuzz/${name}_fuzz" "${args[@]}" "$work" "$seeds" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz: $name: ${runs:-?} runs in ${seconds}s, ${cov:-cov: ?}, no crash"
  else
    echo "fuzz: $name FAILED, see $log and $build/crashes/" >&2
    grep -E "ERROR|SUMMARY|deadly|Test unit written" "$log" | head -5 >&2
    status=1
  fi
done
exit $status
