#!/usr/bin/python3
"""Time and peak memory of the headless front end under inputs that once
grew without bound: many snapshots, a long key script, an endless one.

    bench/headless/limits.py build/bench/cli/vox1

Prints one line a case: wall time, peak resident memory, exit status.
"""
import os
import subprocess
import sys
import tempfile
import time


def measure(label, argv, cwd):
    start = time.monotonic()
    child = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    print(f"{label:44} {seconds:7.2f} s  {usage.ru_maxrss / 1024:8.1f} MiB  exit {os.waitstatus_to_exitcode(status)}")


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        picture = "Enter snap " + "Down wait:150 " * 12 + "Enter snap w "
        with open(os.path.join(work, "snaps.txt"), "w") as f:
            f.write(picture + "snap " * 10000)
        measure("10,000 snapshots of the picture, dumped", [program, "--headless", "--keys-file", "snaps.txt",
                                                            "--dump", "d.jsonl"], work)
        os.remove(os.path.join(work, "d.jsonl"))
        snap_at = []
        for k in range(6):
            snap_at += ["--snap-at", ",".join(str(ms) for ms in range(k * 10000 + 1, k * 10000 + 10001))]
        measure("60,000 --snap-at times, dump to /dev/null", [program, "--headless", "--keys",
                                                              "Enter snap wait:61000 Esc", "--dump", "/dev/null"]
                + snap_at, work)
        with open(os.path.join(work, "big.txt"), "w") as f:
            chunk = "Down Up wait:1 " * 1000
            for _ in range(100_000_000 // len(chunk) + 1):
                f.write(chunk)
        measure("a 100 MB key script (20 million tokens)", [program, "--headless", "--keys-file", "big.txt"], work)
        measure("--keys-file /dev/zero", [program, "--headless", "--keys-file", "/dev/zero"], work)
        measure("--keys-file /dev/urandom", [program, "--headless", "--keys-file", "/dev/urandom"], work)


main()
