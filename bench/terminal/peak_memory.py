#!/usr/bin/python3
"""Peak memory of PROGRAM --terminal on a pty of COLUMNS x ROWS: Enter at the
prompt, three seconds, VmHWM from /proc/PID/status, then Ctrl+C.

    bench/terminal/peak_memory.py PROGRAM COLUMNS ROWS
"""
import os, pty, sys, time, fcntl, termios, struct, select
prog, cols, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm-256color"
    os.execv(prog, [prog, "--terminal"])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
os.kill(pid, 28)
end = time.time() + 6
sent = False
while time.time() < end:
    r, _, _ = select.select([fd], [], [], 0.05)
    if r:
        try: os.read(fd, 1 << 20)
        except OSError: break
    if not sent and time.time() > end - 3.5:
        os.write(fd, b"\r"); sent = True
hwm = [l for l in open(f"/proc/{pid}/status") if l.startswith("VmHWM")][0].split()[1]
os.write(fd, b"\x03")
t = time.time() + 5
while time.time() < t:
    r, _, _ = select.select([fd], [], [], 0.05)
    if r:
        try: os.read(fd, 1 << 20)
        except OSError: break
_, status = os.waitpid(pid, 0)
print(f"{cols}x{rows}: peak {int(hwm)/1024:.1f} MiB, status {status}")
