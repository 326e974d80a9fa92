#!/usr/bin/env bash
# Wall time of `vox1 --export DIR` as a user sees it, process start to exit,
# median and fastest of RUNS runs: into a new folder each time, and again
# and again into one folder (each run replacing the files of the last).
# `vox1 --version` beside it is the cost of starting the program at all.
#   bench/export/export_time.sh build/bench/cli/vox1 [RUNS]
set -euo pipefail
vox1=$1
runs=${2:-50}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

ms() { printf '%d.%d ms' $(($1 / 1000)) $(($1 % 1000 / 100)); }

# Runs "$@" RUNS times with {} replaced by the run's number; prints the
# median and the fastest wall time.
measure() {
  local label=$1 times=() i start end
  shift
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "${@//\{\}/$i}" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  local sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  printf '%-26s median %s, fastest %s\n' "$label" "$(ms "${sorted[runs / 2]}")" "$(ms "${sorted[0]}")"
}

measure "export into a new folder" "$vox1" --export "$dir/new{}"
measure "export over the last one" "$vox1" --export "$dir/same"
measure "vox1 --version" "$vox1" --version
