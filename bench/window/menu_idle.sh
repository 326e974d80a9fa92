#!/bin/sh
# The window's idle menu measured as the floor is: CPU from
# /proc/PID/task/*/schedstat (every thread, in nanoseconds) over 10 s, then
# the recvmsg calls on the X connection over another 10 s (strace -c).
# Usage: xvfb-run -a -s "-screen 0 1280x1024x24" bench/window/menu_idle.sh build/bench/cli/vox1
#        xvfb-run -a -s "-screen 0 1280x1024x24" bench/window/menu_idle.sh --floor ./floor_band
#        xvfb-run -a -s "-screen 0 3840x2160x24" bench/window/menu_idle.sh --size 3840x2160 build/bench/cli/vox1
# With --floor the program is the floor program (bench/window/floor_band.c),
# run as it is, and measured the same way. With --size the window is that
# large (the reader's as a kept vox1.conf says, the floor's as its argument);
# else the window opens as it would the first time, never as a kept
# vox1.conf says. NO_STRACE=1 leaves out the recvmsg count.
XDG_CONFIG_HOME=$(mktemp -d); export XDG_CONFIG_HOME; trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
size=
if [ "$1" = --size ]; then size=$2; shift 2; fi
if [ "$1" = --floor ]; then
  shift; set -- "$1" $size
else
  if [ -n "$size" ]; then
    mkdir -p "$XDG_CONFIG_HOME/vox1"
    printf 'width=%s\nheight=%s\n' "${size%x*}" "${size#*x}" > "$XDG_CONFIG_HOME/vox1/vox1.conf"
  fi
  set -- "$1" --window
fi
cpu() { cat /proc/$pid/task/*/schedstat | awk '{n += $1} END {print n}'; }
"$@" & pid=$!
xdotool search --sync --pid $pid >/dev/null 2>&1
sleep 1
xdotool key --clearmodifiers Return
sleep 7   # falling letters, credits, the pause, the menu's fade
c0=$(cpu); sleep 10; c1=$(cpu)
echo "window, menu 10 s: CPU $(( (c1 - c0) / 1000000 )) ms (schedstat)"
if [ -z "$NO_STRACE" ] && command -v strace >/dev/null; then
  calls=$(timeout -s INT 10 strace -f -c -e trace=recvmsg -p $pid 2>&1 | awk '/recvmsg/{print $4}')
  echo "window, menu 10 s: ${calls:-0} recvmsg calls"
fi
kill $pid; wait $pid
