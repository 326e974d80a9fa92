#!/bin/sh
# The window's module takes nothing from the program: no symbol it needs is
# one the executable exports (the sanitizers' own runtime aside, which a
# sanitizer build shares between them).
# Usage: module_symbols.sh PROGRAM MODULE
exported=$(mktemp) && needed=$(mktemp) || exit 1
trap 'rm -f "$exported" "$needed"' EXIT
nm -D --defined-only "$1" | awk '{print $3}' | sed 's/@.*//' | sort -u > "$exported"
nm -D --undefined-only "$2" | awk '{print $2}' | sed 's/@.*//' | sort -u > "$needed"
shared=$(comm -12 "$exported" "$needed" | grep -v '^__\(asan\|ubsan\|lsan\)')
if [ -n "$shared" ]; then
  echo "the module needs symbols the program exports:" $shared
  exit 1
fi
grep -qx 'vox1_window_\(test_\)\?table' "$exported" && { echo "the program exports the module's entry"; exit 1; }
# The module gives both tables.
nm -D --defined-only "$2" | awk '{print $3}' | grep -qx vox1_window_table || { echo "the module gives no table"; exit 1; }
nm -D --defined-only "$2" | awk '{print $3}' | grep -qx vox1_window_test_table || { echo "the module gives no test table"; exit 1; }
exit 0
