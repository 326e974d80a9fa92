# checks.sh - shared by the package tests: failing checks and the headless
# run that shows and extracts the picture. Sourced, not run.
set -euo pipefail

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# The key script from the start to the picture page (the 13th article),
# showing the picture (w, snapshot) and extracting it (z).
picture_keys="Enter snap $(printf 'Down wait:200 %.0s' $(seq 12)) Enter wait:200 w snap Esc wait:200 z"

# check_picture_run PROGRAM: runs PROGRAM headless in a fresh folder of its
# own, not the one it lies in, through showing and extracting the picture.
check_picture_run() {
  local program=$1 elsewhere
  elsewhere=$(mktemp -d)
  local status=0
  (cd "$elsewhere" && "$program" --headless --keys "$picture_keys" --dump run.jsonl >out.txt 2>err.txt) || status=$?
  [[ $status == 124 ]] || fail "$program: the picture run ended with $status, not 124: $(cat "$elsewhere/err.txt")"
  # The snapshot after w is the picture in mode 13h (19).
  grep -q '"why":"snap".*"mode":19' "$elsewhere/run.jsonl" || fail "$program: w did not show the picture"
  cmp -s "$elsewhere/td.bmp" "$VOX1_PICTURE" || fail "$program: td.bmp is not the issue's picture"
  tail -c 65078 "$program" | cmp -s - "$VOX1_PICTURE" || fail "$program does not end with the picture's 65,078 bytes"
  rm -rf "$elsewhere"
}

# check_window_run PROGRAM: PROGRAM --window on SDL's offscreen driver opens
# its window module and runs until SIGTERM, which ends it with 143 as any
# end signal does (128 + 15); a module it cannot find or load ends it at
# once with 2.
check_window_run() {
  local program=$1 elsewhere status=0
  elsewhere=$(mktemp -d)
  (cd "$elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen \
    timeout --preserve-status 2 "$program" --window </dev/null >out.txt 2>err.txt) || status=$?
  [[ $status == 143 ]] || fail "$program --window ended with $status, not 143 at SIGTERM: $(cat "$elsewhere/err.txt")"
  rm -rf "$elsewhere"
}
