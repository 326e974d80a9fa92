#!/bin/sh
# The window's idle menu measured as the floor is: CPU from
# /proc/PID/task/*/schedstat (every thread, in nanoseconds) over 10 s, then
# the recvmsg calls on the X connection over another 10 s (strace -c).
# Usage: xvfb-run -a -s "-screen 0 1280x1024x24" bench/window/menu_idle.sh build/bench/cli/vox1
#        xvfb-run -a -s "-screen 0 1280x1024x24" bench/window/menu_idle.sh --floor ./floor_band
# With --floor the program is the floor program (bench/window/floor_band.c),
# run as it is, and measured the same way.
# The window opens as it would the first time, never as a kept vox1.conf says.
XDG_CONFIG_HOME=$(mktemp -d); export XDG_CONFIG_HOME; trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
if [ "$1" = --floor ]; then shift; set -- "$1"; else set -- "$1" --window; fi
cpu() { cat /proc/$pid/task/*/schedstat | awk '{n += $1} END {print n}'; }
"$@" & pid=$!
xdotool search --sync --pid $pid >/dev/null 2>&1
sleep 1
xdotool key --clearmodifiers Return
sleep 7   # falling letters, credits, the pause, the menu's fade
c0=$(cpu); sleep 10; c1=$(cpu)
echo "window, menu 10 s: CPU $(( (c1 - c0) / 1000000 )) ms (schedstat)"
if command -v strace >/dev/null; then
  calls=$(timeout -s INT 10 strace -f -c -e trace=recvmsg -p $pid 2>&1 | awk '/recvmsg/{print $4}')
  echo "window, menu 10 s: ${calls:-0} recvmsg calls"
fi
kill $pid; wait $pid
