#!/usr/bin/env python3
"""Measures the real program at rest: CPU, memory and threads, and the network game's traffic.

Usage: idle.py GAME_DIR [--runs N] [--seconds S] [--only NAME,...] [--compare EARLIER.txt]
               [--per-thread] [--keep]

Each run copies GAME_DIR to a scratch folder, starts a fresh Xvfb and, one
after the other, starts the program in these states:

  intro     the intro animation, from the window's appearance to its end
  menu      the screens after a finished game (two people, X wins in nine clicks)
  person    a game between two people, waiting for the first move
  engines   a game between two computer engines (COPPER I against COPPER II)
  net-call  a network game over loopback, the calling copy, its person to move
  net-serve the serving copy of the same game

For each it reads the CPU of the whole process (utime+stime of /proc/PID/stat
over S seconds, as % of one core), VmRSS and the thread count at the end of
the interval, and the time from the start to the window's appearance. In the
network game the calling copy reaches the serving one through a counting
forwarder on loopback: the requests (XML documents sent by the caller) per second on the wire while
both wait, and the time from a click on one copy (sent through XTest) until the first
pixel of the square changes in the other copy's window (peer ms: the caller's row is the serving
copy's move shown on the caller, the serving row the caller's move shown on
the serving copy; each run's figure is listed too). The table holds the medians over the runs; with --compare
an earlier output of this command, each figure is also given as now/earlier.

Frames: each copy logs every frame's times (log category "frames" at DEBUG,
set in the copy's log.properties). Of the frames in which a new stone's
animation ran (the engines' moves, the people's nine clicks of the menu state
and four more stones placed after the person state's interval, the network
moves) the table gives how many the frame pacing
("graphics.screen.flipperiod") asked for (anim fr), how many of them were not
presented before the next one was due (late fr: a frame that ended a period
or more after it was due, and the periods it left without a frame), and the
longest interval between two frames that ends in one of them (worst ms).
"""
import argparse
import ctypes
import ctypes.util
import glob
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "play", "e2e"))
import e2e_support  # noqa: E402
from e2e_support import QUIT, SKIP, prepare, read_properties, start_network_game, start_xvfb  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")
SCENARIOS = ["intro", "menu", "person", "engines", "net-call", "net-serve"]
# Every request of the game's SOAP client is one XML document.
MARK = b"<?xml "
COLUMNS = ["cpu%", "rss MB", "threads", "req/s", "peer ms", "window s", "anim fr", "late fr", "worst ms"]
# The program logs each frame's times to this category at DEBUG.
FRAME_LOG = {"frames": "DEBUG"}
FRAME_LINE = re.compile(r"Frame begin (\d+) due (\d+) start (\d+) end (\d+) presented ([01]) changing ([01])")


def die(message):
    print("idle: " + message, file=sys.stderr)
    sys.exit(1)


# ---- the program's folder and process ---------------------------------------------------

def cpu_ticks(pid, task=None):
    path = "/proc/%d/task/%s/stat" % (pid, task) if task else "/proc/%d/stat" % pid
    fields = open(path).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])   # utime, stime (fields 14 and 15)


def status_value(pid, key):
    for line in open("/proc/%d/status" % pid):
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return 0


def thread_ticks(pid):
    ticks = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            name = open("/proc/%d/task/%s/comm" % (pid, task)).read().strip()
            ticks[task] = (name, cpu_ticks(pid, task))
        except OSError:
            pass
    return ticks


class X11:
    """Reads single pixels of a window through libX11 (XGetImage)."""

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                    ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                    ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                    ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]

    def __init__(self, display):
        name = ctypes.util.find_library("X11")
        if not name:
            die("libX11 is not installed")
        self.lib = ctypes.CDLL(name)
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XGetImage.restype = ctypes.POINTER(self.XImage)
        self.lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.dpy = self.lib.XOpenDisplay(display.encode())
        if not self.dpy:
            die("cannot open display " + display)
        name = ctypes.util.find_library("Xtst")
        if not name:
            die("libXtst is not installed")
        self.xtest = ctypes.CDLL(name)
        self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

    def click(self):
        """Presses and releases the first button where the pointer is; returns when the server has
        both events."""
        self.xtest.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.xtest.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.lib.XFlush(self.dpy)

    def pixels(self, window, x, y, w=1, h=1):
        """The raw bytes of a w x h rectangle of the window."""
        image = self.lib.XGetImage(self.dpy, int(window), x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        value = bytes(image.contents.data[0:image.contents.bytes_per_line * h])
        image.contents.destroy_image(ctypes.cast(image, ctypes.c_void_p))
        return value

    def close(self):
        self.lib.XCloseDisplay(self.dpy)


class Program(e2e_support.Program):
    def __init__(self, folder, env, left=None):
        super().__init__(folder, env, left, timeout=20, stdout_name="idle-stdout.txt")

    def square(self, r, c):
        return self.square_at(r, c)

    def stop(self):
        if self.proc.poll() is None:
            self.click(*QUIT)
            time.sleep(1.0)
            self.click(*SKIP)
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.out.close()


def flip_period(folder):
    props = read_properties(os.path.join(folder, "vorlane.properties"))
    try:
        return min(max(int(props.get("graphics.screen.flipperiod", "50")), 1), 1000)
    except ValueError:
        return 50


def frame_figures(program):
    """The frames of the log in which a new stone's animation ran: how many the pacing
    asked for, how many were not presented before the next was due, and the longest
    interval between two frames (ms) that ends in one of them."""
    period = flip_period(program.folder)
    frames = [tuple(int(v) for v in m.groups()) for m in FRAME_LINE.finditer(program.log())]
    due = late = 0
    worst = None
    for i, (begin, due_at, start, end, presented, changing) in enumerate(frames):
        if not changing:
            continue
        # A frame ended a period or more after it was due was not on the screen in
        # time; the pacing then starts again from its end, and the slots in between
        # had no frame at all.
        missed = max(0, end - due_at) // period
        due += 1 + max(0, missed - 1)
        late += missed
        if i > 0:
            interval = start - frames[i - 1][2]
            worst = interval if worst is None else max(worst, interval)
    return {"anim fr": due, "late fr": late, "worst ms": worst}


def place_stones(program, squares, pause):
    for r, c in squares:
        program.click(*program.square(r, c))
        time.sleep(pause)


def measure(programs, seconds, per_thread):
    """CPU % of one core of each program over `seconds`, then RSS (MB) and threads."""
    start = [(cpu_ticks(p.pid), thread_ticks(p.pid) if per_thread else None) for p in programs]
    t0 = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - t0
    figures = []
    for p, (ticks, threads) in zip(programs, start):
        cpu = 100.0 * (cpu_ticks(p.pid) - ticks) / CLK_TCK / elapsed
        row = {"cpu%": cpu, "rss MB": status_value(p.pid, "VmRSS") / 1024.0,
               "threads": len(os.listdir("/proc/%d/task" % p.pid)), "window s": p.window_seconds}
        if per_thread:
            now = thread_ticks(p.pid)
            use = {}
            for task, (name, t) in now.items():
                use[name] = use.get(name, 0.0) + 100.0 * (t - threads.get(task, (name, 0))[1]) / CLK_TCK / elapsed
            row["per-thread"] = sorted(use.items(), key=lambda kv: -kv[1])
        figures.append(row)
    return figures


# ---- the counting forwarder ---------------------------------------------------------------

class Forwarder:
    """Passes loopback connections to a target port and counts the requests on the way."""

    def __init__(self, target_port):
        self.target = target_port
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(64)
        self.server.settimeout(0.2)
        self.port = self.server.getsockname()[1]
        self.lock = threading.Lock()
        self.requests = 0
        self.connections = 0
        self.running = True
        self.thread = threading.Thread(target=self.accept, daemon=True)
        self.thread.start()

    def accept(self):
        while self.running:
            try:
                client, _ = self.server.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            with self.lock:
                self.connections += 1
            try:
                upstream = socket.create_connection(("127.0.0.1", self.target), timeout=5)
            except OSError:
                client.close()
                continue
            for a, b, count in ((client, upstream, True), (upstream, client, False)):
                threading.Thread(target=self.pump, args=(a, b, count), daemon=True).start()

    def pump(self, source, sink, count):
        tail = b""
        source.settimeout(1.0)
        try:
            while self.running:
                try:
                    data = source.recv(65536)
                except socket.timeout:
                    continue
                if not data:
                    break
                if count:
                    seen = tail + data
                    with self.lock:
                        self.requests += seen.count(MARK) - tail.count(MARK)
                    tail = seen[-(len(MARK) - 1):]
                sink.sendall(data)
        except OSError:
            pass
        finally:
            for s in (source, sink):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def count(self):
        with self.lock:
            return self.requests

    def close(self):
        self.running = False
        self.server.close()


# ---- the states -----------------------------------------------------------------------------

def wait_pixel_change(x11, window, x, y, before, timeout=5.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        now = x11.pixels(window, x - 10, y - 10, 21, 21)
        if now is not None and now != before:
            return time.monotonic()
        time.sleep(0.002)
    return None


def timed_move(x11, mover, watcher, r, c):
    """Milliseconds from the click on `mover` until the first pixel of square (r, c) changes on
    `watcher` (the stone starts to show). The click goes through XTest on the bench's own display
    connection, so the time does not include the start of a helper program."""
    x, y = watcher.square(r, c)
    before = x11.pixels(watcher.window, x - 10, y - 10, 21, 21)
    mx, my = mover.square(r, c)
    mover.xdo("mousemove", "--window", mover.window, str(mx), str(my))
    time.sleep(0.15)
    t0 = time.monotonic()
    x11.click()
    seen = wait_pixel_change(x11, watcher.window, x, y, before)
    return None if seen is None else 1000.0 * (seen - t0)


def run_single(name, source, work, env, seconds, per_thread):
    folder = os.path.join(work, name)
    if name == "engines":
        prepare(source, folder, "COPPER I", "COPPER II", log_levels=FRAME_LOG)
    else:
        prepare(source, folder, "LOCAL FEMALE 01", "LOCAL FEMALE 02", log_levels=FRAME_LOG)
    p = Program(folder, env)
    try:
        if name == "intro":
            # The intro plays once and ends by itself a few seconds in.
            return measure([p], min(seconds, 2.5), per_thread)[0]
        time.sleep(1.0)
        p.click(*SKIP)
        time.sleep(2.0)
        if name == "menu":
            # X wins on row 9; O answers on row 11.
            place_stones(p, [(r, 5 + i // 2) for i, r in enumerate([9, 11] * 4 + [9])], 0.4)
            time.sleep(2.0)
        row = measure([p], seconds, per_thread)[0]
        if name == "person":
            # Then the people place four stones, each animation left to end.
            place_stones(p, [(9, 9), (10, 10), (9, 11), (10, 12)], 1.5)
        row.update(frame_figures(p))
        return row
    finally:
        p.stop()


def run_network(source, work, env, display, seconds, per_thread):
    forwarder = None
    programs = []
    x11 = X11(display)

    def route(port):
        nonlocal forwarder
        forwarder = Forwarder(port)
        return forwarder.port

    try:
        a, b = start_network_game(source, work, env, programs, Program, route, FRAME_LOG)
        time.sleep(6.0)   # the connection and the start of the game on both copies
        before = forwarder.count()
        figures = measure([a, b], seconds, per_thread)
        rate = (forwarder.count() - before) / seconds
        to_b = timed_move(x11, a, b, 9, 9)
        time.sleep(1.0)
        to_a = timed_move(x11, b, a, 9, 10)
        figures[0]["req/s"] = figures[1]["req/s"] = rate
        figures[0]["peer ms"], figures[1]["peer ms"] = to_a, to_b
        time.sleep(1.5)
        for row, p in zip(figures, (a, b)):
            row.update(frame_figures(p))
        return figures
    finally:
        for p in reversed(programs):
            p.stop()
        if forwarder:
            forwarder.close()
        x11.close()


def one_run(source, only, seconds, per_thread, keep):
    work = tempfile.mkdtemp(prefix="vorlane-idle-")
    xvfb, display = start_xvfb("1700x700")
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0")
    results = {}
    try:
        for name in ["intro", "menu", "person", "engines"]:
            if name in only:
                results[name] = run_single(name, source, work, env, seconds, per_thread)
        if "net-call" in only or "net-serve" in only:
            results["net-call"], results["net-serve"] = run_network(source, work, env, display, seconds,
                                                                    per_thread)
    finally:
        xvfb.terminate()
        xvfb.wait()
        if not keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept", work)
    return results


# ---- the table --------------------------------------------------------------------------------

def cell(value, column):
    if value is None:
        return "-"
    if column in ("threads", "anim fr", "late fr", "worst ms"):
        return "%d" % round(value)
    if column == "window s":
        return "%.2f" % value
    return "%.1f" % value


def parse_table(path):
    rows = {}
    for line in open(path, encoding="utf-8"):
        parts = line.split()
        # Tables of older runs may have fewer columns.
        if parts and parts[0] in SCENARIOS and len(parts) >= 2:
            values = {}
            for column, text in zip(COLUMNS, parts[1:1 + len(COLUMNS)]):
                try:
                    values[column] = float(text)
                except ValueError:
                    values[column] = None
            rows[parts[0]] = values
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("game_dir")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--only", default=",".join(SCENARIOS))
    parser.add_argument("--compare")
    parser.add_argument("--per-thread", action="store_true")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            die(tool + " is not installed")
    if not os.path.exists(os.path.join(args.game_dir, "vorlane")):
        die("no program 'vorlane' in " + args.game_dir)
    only = [s for s in args.only.split(",") if s]
    for s in only:
        if s not in SCENARIOS:
            die("unknown state %s (one of %s)" % (s, ", ".join(SCENARIOS)))
    if not 1 <= args.runs <= 50 or not 1.0 <= args.seconds <= 120.0:
        die("--runs must lie in 1..50 and --seconds in 1..120")

    load_before = open("/proc/loadavg").read().split()[:3]
    runs = []
    for i in range(args.runs):
        runs.append(one_run(os.path.abspath(args.game_dir), only, args.seconds, args.per_thread, args.keep))
        print("run %d of %d done" % (i + 1, args.runs), file=sys.stderr)
    load_after = open("/proc/loadavg").read().split()[:3]

    earlier = parse_table(args.compare) if args.compare else {}
    print("Vorlane at rest: medians of %d runs, %.0f s each (intro: its own length, up to 2.5 s)"
          % (args.runs, args.seconds))
    print("load average before %s, after %s, %d cores" % (" ".join(load_before), " ".join(load_after),
                                                          os.cpu_count()))
    print("%-10s" % "state" + "".join("%10s" % c for c in COLUMNS))
    for name in SCENARIOS:
        rows = [r[name] for r in runs if name in r]
        if not rows:
            continue
        medians = {}
        for column in COLUMNS:
            values = [r.get(column) for r in rows if r.get(column) is not None]
            medians[column] = statistics.median(values) if values else None
        print("%-10s" % name + "".join("%10s" % cell(medians[c], c) for c in COLUMNS))
        if name in earlier:
            ratios = []
            for c in COLUMNS:
                old, new = earlier[name].get(c), medians[c]
                ratios.append("%.2f" % (new / old) if old and new is not None else "-")
            print("%-10s" % "  ratio" + "".join("%10s" % r for r in ratios))
        if args.per_thread:
            for r in rows[:1]:
                print("    threads: " + ", ".join("%s %.1f" % kv for kv in r["per-thread"][:8]))
        spread = [r["cpu%"] for r in rows]
        print("%-10s cpu%% of each run: %s" % ("", " ".join("%.1f" % v for v in spread)))
        late = [r.get("late fr") for r in rows if r.get("late fr") is not None]
        if late:
            print("%-10s late frames of each run: %s, worst interval of all runs: %s ms"
                  % ("", " ".join("%d" % v for v in late),
                     max((r["worst ms"] for r in rows if r.get("worst ms") is not None), default="-")))
        peers = [r.get("peer ms") for r in rows if "peer ms" in r]
        if peers:
            print("%-10s peer ms of each run: %s" % ("", " ".join(cell(v, "peer ms") for v in peers)))


if __name__ == "__main__":
    main()
