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
both wait, and the time from a click on one copy until the first pixel of
the square changes in the other copy's window (peer ms: the caller's row is the serving
copy's move shown on the caller, the serving row the caller's move shown on
the serving copy). The table holds the medians over the runs; with --compare
an earlier output of this command, each figure is also given as now/earlier.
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

BOARD_X, BOARD_Y, PITCH = 129, 55, 23
SKIP, QUIT = (400, 300), (60, 481)
CLK_TCK = os.sysconf("SC_CLK_TCK")
SCENARIOS = ["intro", "menu", "person", "engines", "net-call", "net-serve"]
# Every request of the game's SOAP client is one XML document.
MARK = b"<?xml "
COLUMNS = ["cpu%", "rss MB", "threads", "req/s", "peer ms", "window s"]


def die(message):
    print("idle: " + message, file=sys.stderr)
    sys.exit(1)


# ---- the program's folder and process ---------------------------------------------------

def read_properties(path):
    values = {}
    for line in open(path, encoding="utf-8"):
        if "=" in line:
            k, v = line.split("=", 1)
            values[k.strip()] = v.strip()
    return values


def prepare(source, folder, x, o, port=None):
    shutil.copytree(source, folder)
    for old in glob.glob(os.path.join(folder, "*.log")):
        os.remove(old)
    path = os.path.join(folder, "vorlane.properties")
    props = read_properties(path)
    props.update({"game.start.engineNameX": x, "game.start.engineNameO": o, "game.start.type": "0",
                  "graphics.screen.fullscreen": "N"})
    if port:
        props["server.port"] = str(port)
    with open(path, "w", encoding="utf-8") as f:
        for k in sorted(props):
            f.write("%s = %s\n" % (k, props[k]))


def point_client_at(folder, port):
    path = os.path.join(folder, "engines_user.xml")
    text = open(path, encoding="utf-8").read()
    text, n = re.subn(r'(<engine\b[^>]*\bname="CLIENT"[^>]*\baddress=")[^"]*("[^>]*\bport=")\d+',
                      r"\g<1>127.0.0.1\g<2>%d" % port, text)
    if not n:
        die("no CLIENT entry with address and port in %s" % path)
    open(path, "w", encoding="utf-8").write(text)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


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
        self.dpy = self.lib.XOpenDisplay(display.encode())
        if not self.dpy:
            die("cannot open display " + display)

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


class Program:
    def __init__(self, folder, env, left=None):
        self.folder, self.env = folder, env
        before = set(self.xdo("search", "--name", "Vorlane").split())
        self.out = open(os.path.join(folder, "idle-stdout.txt"), "w")
        started = time.monotonic()
        self.proc = subprocess.Popen(["./vorlane"], cwd=folder, env=env, stdout=self.out,
                                     stderr=subprocess.STDOUT)
        self.window = None
        end = started + 20
        while time.monotonic() < end and self.window is None:
            ids = [i for i in self.xdo("search", "--onlyvisible", "--name", "Vorlane").split()
                   if i not in before]
            if ids:
                self.window = ids[0]
            elif self.proc.poll() is not None:
                die("%s ended before its window appeared (exit %s)" % (folder, self.proc.returncode))
            else:
                time.sleep(0.01)
        if self.window is None:
            die("no window titled Vorlane for " + folder)
        self.window_seconds = time.monotonic() - started
        if left is not None:
            time.sleep(0.5)
            self.xdo("windowmove", self.window, str(left), "0")
            time.sleep(0.3)

    @property
    def pid(self):
        return self.proc.pid

    def xdo(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True).stdout

    def click(self, x, y):
        self.xdo("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.08)
        self.xdo("click", "1")

    def square(self, r, c):
        return BOARD_X + c * PITCH + 11, BOARD_Y + r * PITCH + 11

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

def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1700x700x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        die("Xvfb did not start")
    return xvfb, ":" + number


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
    `watcher` (the stone starts to show)."""
    x, y = watcher.square(r, c)
    before = x11.pixels(watcher.window, x - 10, y - 10, 21, 21)
    mx, my = mover.square(r, c)
    mover.xdo("mousemove", "--window", mover.window, str(mx), str(my))
    time.sleep(0.15)
    t0 = time.monotonic()
    mover.xdo("click", "1")
    seen = wait_pixel_change(x11, watcher.window, x, y, before)
    return None if seen is None else 1000.0 * (seen - t0)


def run_single(name, source, work, env, seconds, per_thread):
    folder = os.path.join(work, name)
    if name == "engines":
        prepare(source, folder, "COPPER I", "COPPER II")
    else:
        prepare(source, folder, "LOCAL FEMALE 01", "LOCAL FEMALE 02")
    p = Program(folder, env)
    try:
        if name == "intro":
            # The intro plays once and ends by itself a few seconds in.
            return measure([p], min(seconds, 2.5), per_thread)[0]
        time.sleep(1.0)
        p.click(*SKIP)
        time.sleep(2.0)
        if name == "menu":
            for i in range(5):
                p.click(*p.square(9, 5 + i))
                time.sleep(0.4)
                if i < 4:
                    p.click(*p.square(11, 5 + i))
                    time.sleep(0.4)
            time.sleep(2.0)
        return measure([p], seconds, per_thread)[0]
    finally:
        p.stop()


def run_network(source, work, env, display, seconds, per_thread):
    port_a, port_b = free_port(), free_port()
    while port_b == port_a:
        port_b = free_port()
    folder_a, folder_b = os.path.join(work, "net-a"), os.path.join(work, "net-b")
    prepare(source, folder_b, "SERVER", "LOCAL MALE 01", port_b)
    prepare(source, folder_a, "LOCAL FEMALE 01", "CLIENT", port_a)
    forwarder = Forwarder(port_b)
    point_client_at(folder_a, forwarder.port)
    programs = []
    x11 = X11(display)
    try:
        b = Program(folder_b, env, 850)
        programs.append(b)
        a = Program(folder_a, env, 0)
        programs.append(a)
        time.sleep(1.0)
        a.click(*SKIP)
        b.click(*SKIP)
        time.sleep(6.0)   # the connection and the start of the game on both copies
        before = forwarder.count()
        figures = measure([a, b], seconds, per_thread)
        rate = (forwarder.count() - before) / seconds
        to_b = timed_move(x11, a, b, 9, 9)
        time.sleep(1.0)
        to_a = timed_move(x11, b, a, 9, 10)
        figures[0]["req/s"] = figures[1]["req/s"] = rate
        figures[0]["peer ms"], figures[1]["peer ms"] = to_a, to_b
        return figures
    finally:
        for p in reversed(programs):
            p.stop()
        forwarder.close()
        x11.close()


def one_run(source, only, seconds, per_thread, keep):
    work = tempfile.mkdtemp(prefix="vorlane-idle-")
    xvfb, display = start_xvfb()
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
    if column in ("threads",):
        return "%d" % round(value)
    if column == "window s":
        return "%.2f" % value
    return "%.1f" % value


def parse_table(path):
    rows = {}
    for line in open(path, encoding="utf-8"):
        parts = line.split()
        if parts and parts[0] in SCENARIOS and len(parts) >= 1 + len(COLUMNS):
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


if __name__ == "__main__":
    main()
