#!/usr/bin/python3
"""CPU, wake-ups and bytes of a program idling on a pseudo-terminal.

    bench/terminal/menu_idle.py [--floor] PROGRAM [SECONDS] [COLSxROWS]

Runs PROGRAM --terminal on a pseudo-terminal (or, with --floor, PROGRAM
itself: the floor program bench/terminal/floor_ticker.c), presses Enter at
the password prompt, lets it idle for SECONDS (10), and prints the CPU time
it took over them from /proc/PID/task/*/schedstat (nanoseconds on the CPU,
every thread), its wake-ups (voluntary context switches) per second, and
the bytes it wrote to the terminal per second, then ends it with Escape.
"""
import os
import pty
import select
import signal
import struct
import sys
import fcntl
import termios
import time


def cpu_ns(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total


def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches"):
                    total += int(line.split()[1])
    return total


def drain(fd, seconds):
    got = 0
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return got
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                got += len(os.read(fd, 65536))
            except OSError:
                return got


def main():
    args = sys.argv[1:]
    floor = args and args[0] == "--floor"
    if floor:
        args = args[1:]
    program = args[0]
    seconds = float(args[1]) if len(args) > 1 else 10.0
    cols, rows = (int(n) for n in (args[2] if len(args) > 2 else "80x25").split("x"))
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.environ["COLORTERM"] = "truecolor"
        argv = [program] if floor else [program, "--terminal"]
        os.execv(program, argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    drain(fd, 1.0)
    os.write(fd, b"\r")
    drain(fd, 6.0)   # the fades to the menu
    cpu0, sw0 = cpu_ns(pid), switches(pid)
    written = drain(fd, seconds)
    cpu1, sw1 = cpu_ns(pid), switches(pid)
    os.write(fd, b"\x1b")
    drain(fd, 2.0)
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    print(f"CPU over {seconds:g} s: {(cpu1 - cpu0) / 1e6:.1f} ms")
    print(f"wake-ups per second: {(sw1 - sw0) / seconds:.1f}")
    print(f"bytes per second: {written / seconds:.1f}")


main()
