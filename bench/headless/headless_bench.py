#!/usr/bin/python3
"""CPU time of headless runs of the whole issue, best of N runs.

    bench/headless/headless_bench.py build/bench/cli/vox1 [runs]

Prints one line a figure: a walk of all 15 articles with every page and a
z on the picture page, the same walk's z alone (the walk to the picture
page with and without the z), and the walk without any z.
"""
import os
import resource
import subprocess
import sys
import tempfile


def walk(z=True, only=None):
    keys = ["Enter", "wait:20000"]
    for k in range(1, 16):
        if only is not None and k != only:
            continue
        keys += ["Down", "wait:150"] * (k - 1)
        keys += ["Enter", "wait:300"] + ["Down", "wait:100"] * 4
        if k == 13 and z:
            keys += ["z", "wait:100"]
        keys += ["Esc", "wait:150"]
    return " ".join(keys + ["Esc"])


def cpu_of(program, script, runs):
    best = None
    with tempfile.TemporaryDirectory() as work:
        for _ in range(runs):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            subprocess.run([program, "--headless", "--keys", script], cwd=work, check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            best = cpu if best is None else min(best, cpu)
    return best


def main():
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    whole = cpu_of(program, walk(), runs)
    no_z = cpu_of(program, walk(z=False), runs)
    to13 = cpu_of(program, walk(only=13), runs)
    to13_no_z = cpu_of(program, walk(z=False, only=13), runs)
    print(f"headless walk of the issue with z   {whole * 1000:8.1f} ms CPU")
    print(f"headless walk of the issue, no z    {no_z * 1000:8.1f} ms CPU")
    print(f"one z (picture page with - without) {(to13 - to13_no_z) * 1000:8.1f} ms CPU")


main()
