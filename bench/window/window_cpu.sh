#!/bin/sh
# CPU of vox1 --window for 10 s under Xvfb, while the intro waits for its password.
VOX1=$1
$VOX1 --window & pid=$!
sleep 4
t0=$(awk '{print $14+$15}' /proc/$pid/stat)
sleep 10
t1=$(awk '{print $14+$15}' /proc/$pid/stat)
rss=$(awk '/VmHWM/{print $2}' /proc/$pid/status)
kill $pid; wait $pid; rc=$?
echo "window, intro prompt waiting 10 s: CPU $(( (t1 - t0) * 10 )) ms (ticks of 10 ms), peak RSS ${rss} KiB, exit $rc after SIGTERM"
