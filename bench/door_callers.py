#!/usr/bin/env python3
"""A board's worth of callers at once: N ansidoor processes, each a telnet caller on a
socket of its own handed over by DOOR32.SYS as a board does (descriptor 3, a session of
its own). Each caller answers the welcome with Enter as soon as it shows, waits for the
menu, then stays in it while the doors' memory and the CPU they take while waiting are
measured, and leaves with "-". Prints how long the menu took past the kit's own start
pause (1 s) at the median and the slowest, the PSS of a door, the CPU of a waiting door,
and how many doors were left behind.

    bench/door_callers.py ANSIDOOR [CALLERS] [--wait SECONDS]

Opt-in and long (about a minute for 10,000): `./kit bench callers`."""
import os
import resource
import selectors
import socket
import statistics
import sys
import tempfile
import time

START_PAUSE = 1.0  # the kit's own pause after opening the caller's channel
WELCOME = b"Enter To Continue:"
MENU = b"Choice: "
SCREENS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "screens")


class Caller:
    def __init__(self, sock, pid, started):
        self.sock, self.pid, self.started = sock, pid, started
        self.seen = b""
        self.welcomed = self.menu_at = None


def pss_kb(pid):
    """The door's proportional share of memory, from smaps_rollup."""
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def cpu_ticks(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime
    except OSError:
        return None


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if not args:
        print(__doc__)
        return 2
    ansidoor = os.path.abspath(args[0])
    count = int(args[1]) if len(args) > 1 else 10000
    wait = float(sys.argv[sys.argv.index("--wait") + 1]) if "--wait" in sys.argv else 10.0
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, count + 1000)), hard))

    work = tempfile.mkdtemp(prefix="door-callers.")
    drop = os.path.join(work, "DOOR32.SYS")
    with open(drop, "w") as f:
        f.write("\r\n".join(["2", "3", "38400", "Bench board", "1", "Ann Caller", "ann", "10", "30", "1", "1"]) + "\r\n")
    null = os.open(os.devnull, os.O_RDWR)
    os.chdir(SCREENS)  # the doors list the screens of the folder they start in
    sel = selectors.DefaultSelector()
    callers = []
    waiting = [0]

    def answer(timeout):
        """Reads what the doors sent; Enter at the welcome, the time at the menu."""
        for key, _ in sel.select(timeout):
            c = key.data
            try:
                data = c.sock.recv(65536)
            except BlockingIOError:
                continue
            except OSError:
                data = b""
            if not data:
                sel.unregister(c.sock)
                waiting[0] -= 1
                continue
            c.seen = (c.seen + data)[-4096:]
            if c.welcomed is None and WELCOME in c.seen:
                c.welcomed = time.monotonic()
                c.seen = b""
                c.sock.send(b"\r")
            elif c.welcomed is not None and c.menu_at is None and MENU in c.seen:
                c.menu_at = time.monotonic()
                sel.unregister(c.sock)
                waiting[0] -= 1

    # The callers come in as fast as doors can be started, each answered while the rest
    # are still starting.
    spawn_start = time.monotonic()
    for _ in range(count):
        ours, theirs = socket.socketpair()
        ours.setblocking(False)
        actions = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2),
                   (os.POSIX_SPAWN_DUP2, theirs.fileno(), 3)]
        pid = os.posix_spawn(ansidoor, [ansidoor, drop], {"TERM": "dumb", "PATH": "/usr/bin:/bin"},
                             file_actions=actions, setsid=True)
        theirs.close()
        c = Caller(ours, pid, time.monotonic())
        callers.append(c)
        sel.register(ours, selectors.EVENT_READ, c)
        waiting[0] += 1
        answer(0)
    spawned = time.monotonic() - spawn_start

    # Every caller through the welcome to the menu.
    deadline = time.monotonic() + 120 + count / 100
    while waiting[0] and time.monotonic() < deadline:
        answer(1.0)
    through = [c for c in callers if c.menu_at is not None]

    # Waiting in the menu: memory and CPU.
    sample = through[:: max(1, len(through) // 200)]
    pss = [p for p in (pss_kb(c.pid) for c in sample) if p is not None]
    before = {c.pid: cpu_ticks(c.pid) for c in through}
    time.sleep(wait)
    after = {c.pid: cpu_ticks(c.pid) for c in through}
    ticks = sum(after[p] - before[p] for p in before if before[p] is not None and after[p] is not None)
    hz = os.sysconf("SC_CLK_TCK")

    # Everyone leaves; every door must end.
    for c in callers:
        try:
            c.sock.send(b"-")
        except OSError:
            pass
    left = {c.pid for c in callers}
    end = time.monotonic() + 60
    while left and time.monotonic() < end:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            break
        if pid == 0:
            time.sleep(0.05)
        else:
            left.discard(pid)
    for pid in left:
        try:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
        except OSError:
            pass
    for c in callers:
        c.sock.close()
    os.remove(drop)
    os.rmdir(work)

    past = sorted(c.menu_at - c.started - START_PAUSE for c in through)
    print("door callers at once: %d started in %.1f s, %d through to the menu" % (count, spawned, len(through)))
    if past:
        print("  menu past the kit's %.0f s start pause: median %.2f s, 90th %.2f s, slowest %.2f s"
              % (START_PAUSE, statistics.median(past), past[int(len(past) * 0.9)], past[-1]))
    if pss:
        print("  PSS of a door waiting in the menu: %.2f MB (median of %d)" % (statistics.median(pss) / 1024, len(pss)))
    if through:
        # The kernel counts CPU time in clock ticks: no tick at all in the lot is a bound.
        share = 100.0 * max(ticks, 1) / hz / wait / len(through)
        print("  CPU of a door waiting in the menu: %s%.5f%% (%d ticks over %d doors for %.0f s)"
              % ("below " if ticks == 0 else "", share, ticks, len(through), wait))
    print("  doors left behind after the callers left: %d" % len(left))
    ok = len(through) == count and not left and past and statistics.median(past) <= 1.0
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
