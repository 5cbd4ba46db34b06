"""What the pty tests share: a program on a pty of its own, 80x25, that is its controlling
terminal, and what that pty is sent, with the moment each byte came.

    from pty_kit import spawn, record
"""
import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time


def spawn(argv, cwd, env=None):
    """argv on a new pty of 80x25 with TERM=xterm-256color; the child's pid and the master."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(cwd)
            child_env = dict(os.environ, TERM="xterm-256color", **(env or {}))
            child_env.pop("COLORTERM", None)
            os.execve(argv[0], argv, child_env)
        finally:
            os._exit(127)
    return pid, fd


def read_ready(fd, timeout):
    """What the master has now, waiting at most timeout seconds for the first of it."""
    ready, _, _ = select.select([fd], [], [], timeout)
    if not ready:
        return b""
    try:
        return os.read(fd, 65536)
    except OSError:
        return b""


def record(fd, pid, keys=(), seconds=60, sockets=()):
    """Everything the pty gives until the program ends, as (moment, byte) pairs, and its
    exit status. keys: (seconds after start, bytes) typed on the way."""
    got, start, pending = [], time.monotonic(), list(keys)
    status = None
    while time.monotonic() - start < seconds:
        now = time.monotonic()
        while pending and now - start >= pending[0][0]:
            os.write(fd, pending.pop(0)[1])
        timeout = 0.2 if not pending else max(0.0, pending[0][0] - (now - start))
        data = read_ready(fd, timeout)
        if data:
            t = time.monotonic()
            got.extend((t, b) for b in data)
            continue
        done, code = os.waitpid(pid, os.WNOHANG)
        if done:
            status = code
            break
    if status is None:
        os.kill(pid, signal.SIGKILL)
        _, status = os.waitpid(pid, 0)
    return got, os.waitstatus_to_exitcode(status)
