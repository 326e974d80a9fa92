#!/usr/bin/python3
"""Every front end's figures side by side in one run, as one table, with the
ratio of each to the figure recorded in bench/recorded.tsv.

    cmake --preset bench && cmake --build --preset bench --target vox1 terminal_bench
    bench/run_all.py build/bench            # all of it (the window parts need xvfb-run)
    bench/run_all.py build/bench --record   # and write the figures as the new record

Runs bench/headless/headless_bench.py, the terminal bench on a pseudo-terminal,
and under Xvfb bench/window/first_frame.py and bench/window/window_cpu.sh,
each with SDL's default renderer choice and with its software renderer, plus
the start-up of `vox1 --help`.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RECORD = os.path.join(HERE, "recorded.tsv")
XVFB = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"]


def run(command, env=None):
    result = subprocess.run(command, capture_output=True, text=True, env=env)
    return result.stdout + result.stderr


def grab(text, pattern):
    found = re.search(pattern, text)
    return float(found.group(1)) if found else None


def help_ms(vox1):
    times = []
    for _ in range(30):
        start = time.perf_counter()
        subprocess.run([vox1, "--help"], stdout=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def figures(build):
    vox1 = os.path.abspath(os.path.join(build, "cli", "vox1"))
    out = {}
    out["help, wall (median of 30), ms"] = help_ms(vox1)
    text = run([os.path.join(HERE, "headless", "headless_bench.py"), vox1, "5"])
    out["headless walk with z, CPU ms"] = grab(text, r"with z\s+([\d.]+)")
    out["headless walk without z, CPU ms"] = grab(text, r"no z\s+([\d.]+)")
    out["one z, CPU ms"] = grab(text, r"without\)\s+([\d.]+)")
    terminal = os.path.join(build, "bench", "terminal", "terminal_bench")
    if os.path.exists(terminal):
        text = run([terminal, vox1, "10"])
        out["terminal first frame, ms"] = grab(text, r"first frame after start\s+([\d.]+)")
        out["terminal menu 10 s, CPU %"] = grab(text, r"= ([\d.]+)% of one core")
        out["terminal bytes per ticker step"] = grab(text, r"([\d.]+) bytes per step")
        out["terminal peak memory, MiB"] = grab(text, r"peak memory\s+([\d.]+)")
    if shutil.which("xvfb-run"):
        for name, extra in (("default", {}), ("software", {"SDL_RENDER_DRIVER": "software"})):
            env = dict(os.environ, **extra)
            text = run(XVFB + [os.path.join(HERE, "window", "first_frame.py"), vox1, "5"], env)
            out[f"window ({name}) first frame, median ms"] = grab(text, r"median\s+([\d.]+)")
            out[f"window ({name}) peak memory, MiB"] = grab(text, r"VmHWM\)\s+best\s+([\d.]+)")
            text = run(XVFB + [os.path.join(HERE, "window", "window_cpu.sh"), vox1], env)
            out[f"window ({name}) menu 10 s, CPU ms"] = grab(text, r"ticker 10 s: CPU (\d+)")
    return out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/bench"
    record = "--record" in sys.argv[2:]
    recorded = {}
    if os.path.exists(RECORD):
        with open(RECORD) as f:
            for line in f:
                name, _, value = line.rstrip("\n").rpartition("\t")
                if name:
                    recorded[name] = float(value)
    now = figures(build)
    print(f"{'figure':44} {'now':>10} {'recorded':>10} {'ratio':>7}")
    for name, value in now.items():
        if value is None:
            print(f"{name:44} {'-':>10}")
            continue
        before = recorded.get(name)
        ratio = f"{value / before:7.2f}" if before else "      -"
        print(f"{name:44} {value:10.2f} {before if before is not None else '-':>10} {ratio}")
    if record:
        with open(RECORD, "w") as f:
            for name, value in now.items():
                if value is not None:
                    f.write(f"{name}\t{value:.2f}\n")


main()
