#!/usr/bin/env bash
# layers_test.sh SOURCE_DIR - the build's layer check on a two-library tree:
# a presenter that includes a menu header it does not link stops the
# configure step with one line naming the file; linked, it configures.
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixture=$source_dir/tests/layers/fixture
if cmake -S "$fixture" -B "$work/breach" -DVOX1_LAYERS="$source_dir/cmake/Layers.cmake" >"$work/breach.log" 2>&1; then
  echo "a front end including a menu header it does not link configured" >&2
  exit 1
fi
if ! grep -q 'layers: frontend/terminal/terminal.cpp: #include "menu/menu.h"' "$work/breach.log"; then
  echo "the breach was refused without naming it:" >&2
  cat "$work/breach.log" >&2
  exit 1
fi
if ! cmake -S "$fixture" -B "$work/linked" -DVOX1_LAYERS="$source_dir/cmake/Layers.cmake" -DLINK_MENU=ON >"$work/linked.log" 2>&1; then
  echo "the same include, linked, was refused:" >&2
  cat "$work/linked.log" >&2
  exit 1
fi
echo "layers: a breach is refused, a linked include is not"
