#!/usr/bin/env bash
# docs/screenshots.sh [VOX1] - draws the README's screenshots again with the
# headless front end, so they show the program as it is: the intro's password
# prompt, the menu, the first page and the picture, as docs/*.png.
# VOX1 is the program to run (default: the release build, built first).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-}
if [[ -z $program ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release >/dev/null
  program=build/release/cli/vox1
fi
program=$(realpath "$program")

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
# Snapshots, in order: 1 a password typed at the prompt; 2 the menu once it
# waits for a key; 3 the menu with the 3rd article chosen; 4 the first
# article's first page; 5 the menu again; 6 the 13th article's picture (w).
keys="type:vox snap Enter snap Down wait:200 Down snap Up wait:200 Up wait:200 Enter snap Esc snap"
keys+=" $(printf 'Down wait:200 %.0s' $(seq 12)) Enter wait:200 w snap"
status=0
(cd "$shots" && "$program" --headless --keys "$keys" --screenshots . >/dev/null) || status=$?
if [[ $status != 124 ]]; then
  echo "docs/screenshots.sh: the run ended with $status instead of at the script's end (124)" >&2
  exit 1
fi
cp "$shots/0001.png" docs/intro.png
cp "$shots/0003.png" docs/menu.png
cp "$shots/0004.png" docs/page.png
cp "$shots/0006.png" docs/picture.png
echo "docs/intro.png docs/menu.png docs/page.png docs/picture.png"
