#!/usr/bin/python3
"""Time from exec to the window's first frame, the CPU time the program took
to get there, and the window's peak memory.

    xvfb-run -a -s "-screen 0 1280x1024x24" bench/window/first_frame.py build/bench/cli/vox1 [runs]

A small preloaded library (first_frame_shim.c, compiled here with cc) notes
the moment of the first SDL present; the program is ended with SIGTERM once
it has shown its first frame. Best and median of the runs. On a loaded
machine the wall time follows the scheduler; the CPU time much less so.
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    with tempfile.TemporaryDirectory() as work:
        shim = os.path.join(work, "shim.so")
        subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", shim, os.path.join(HERE, "first_frame_shim.c"), "-ldl"],
                       check=True)
        times, cpus, peaks = [], [], []
        for _ in range(runs):
            mark = os.path.join(work, "first")
            if os.path.exists(mark):
                os.remove(mark)
            # A settings folder of the run's own: the first size, not a kept one.
            env = dict(os.environ, LD_PRELOAD=shim, VOX1_FIRST_FRAME_FILE=mark, XDG_CONFIG_HOME=os.path.join(work, "config"))
            start = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
            child = subprocess.Popen([program, "--window"], cwd=work, env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and not (os.path.exists(mark) and os.path.getsize(mark) > 0):
                time.sleep(0.002)
            time.sleep(0.5)
            with open(f"/proc/{child.pid}/status") as status:
                peak = next(int(l.split()[1]) for l in status if l.startswith("VmHWM"))
            child.send_signal(signal.SIGTERM)
            child.wait()
            with open(mark) as f:
                at, cpu = (int(field) for field in f.read().split())
            times.append((at - start) / 1e6)
            cpus.append(cpu / 1e6)
            peaks.append(peak / 1024)
    print(f"window first frame from exec  best {min(times):6.1f} ms  median {statistics.median(times):6.1f} ms")
    print(f"CPU to the first frame          best {min(cpus):6.1f} ms  median {statistics.median(cpus):6.1f} ms")
    print(f"window peak memory (VmHWM)    best {min(peaks):6.1f} MiB")


main()
