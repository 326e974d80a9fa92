#!/bin/sh
# CPU of vox1 --window for 10 s under Xvfb: first while the intro waits for
# its password (only the cursor blinks), then, after Enter sent with xdotool,
# while the menu waits with its ticker running (a frame about every 100 ms).
# Usage: xvfb-run -a -s "-screen 0 1280x1024x24" bench/window/window_cpu.sh build/bench/cli/vox1 [options]
VOX1=$1
# The window opens as it would the first time, never as a kept vox1.conf says.
XDG_CONFIG_HOME=$(mktemp -d); export XDG_CONFIG_HOME; trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
shift   # the rest: more vox1 options, such as --square-pixels
ticks() { awk '{print $14+$15}' /proc/$pid/stat; }
$VOX1 --window "$@" & pid=$!
sleep 4
t0=$(ticks); sleep 10; t1=$(ticks)
echo "window, intro prompt waiting 10 s: CPU $(( (t1 - t0) * 10 )) ms"
if command -v xdotool >/dev/null; then
  xdotool search --sync --pid $pid >/dev/null 2>&1
  xdotool key --clearmodifiers Return
  sleep 5   # falling letters, credits, the pause
  t0=$(ticks); sleep 10; t1=$(ticks)
  echo "window, menu with its ticker 10 s: CPU $(( (t1 - t0) * 10 )) ms"
fi
rss=$(awk '/VmHWM/{print $2}' /proc/$pid/status)
kill $pid; wait $pid; rc=$?
echo "peak RSS ${rss} KiB, exit $rc after SIGTERM"
