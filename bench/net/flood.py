#!/usr/bin/env python3
"""Measures the serving copy of a network game under hostile callers on other loopback addresses.

Usage: flood.py GAME_DIR [--runs N] [--display :N] [--ports A,B] [--hostile 127.0.6]
                [--only rest,moves,flood,trickle,idle,quit]

Each run copies GAME_DIR twice to a scratch folder and starts a network game over loopback on
one Xvfb display (copy b serves, copy a calls it), then, one after the other:

  rest      the serving copy's CPU over 10 s (% of one core, all threads), its threads and
            VmRSS (MB) while both copies wait, before any hostile traffic
  moves     the time from a click on one copy (through XTest) until the stone shows on the
            other, with no hostile traffic (three moves each way)
  flood     32 parallel requests of 100 MB (a chat line's body) from 8 addresses that are not
            the peer: the serving copy's VmRSS before, its highest VmRSS sampled every 50 ms
            during the flood and VmHWM after it, its VmRSS 5 s after the flood (all in MB),
            and the megabytes the callers got onto the wire before being cut
  trickle   the move times beside 64 connections from 16 addresses that each trickle a request
            a byte every 100 ms, connecting again whenever one is closed
  idle      the move times beside 1,000 idle connections from 50 addresses, each opened again
            at most once a second when the server closes it
  quit      the time from the last click of QUIT on the serving copy until it has ended, beside
            64 trickling connections

The hostile addresses are HOSTILE.1 and up (Linux routes all of 127/8 to lo). The table holds
the medians over the runs, each move time the median of its run's moves.
"""
import argparse
import ctypes
import os
import resource
import shutil
import socket
import statistics
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "idle"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "play", "e2e"))
import idle  # noqa: E402
from e2e_support import QUIT, SKIP, point_client_at, prepare  # noqa: E402

HUGE = 100 * 1024 * 1024
HEAD = ("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/"
        "envelope/\" xmlns:ns=\"urn:vorlane\"><SOAP-ENV:Body><ns:SetChatMessage><lVorlaneId>7"
        "</lVorlaneId><cSquare>79</cSquare><cMessage>")
SLOW = ("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: 900\r\n\r\n"
        + " " * 900).encode()
# X on the calling copy, O on the serving one; far enough apart that no line of five forms.
X_SQUARES = [(3, 3), (3, 8), (3, 13), (8, 3), (8, 8), (8, 13), (13, 3), (13, 8), (13, 13)]
O_SQUARES = [(5, 3), (5, 8), (5, 13), (10, 3), (10, 8), (10, 13), (15, 3), (15, 8), (15, 13)]


def timed_move(x11, mover, watcher, r, c, timeout=40.0):
    """As the idle bench's, but waits up to `timeout` s for the stone."""
    x, y = watcher.square(r, c)
    before = x11.pixels(watcher.window, x - 10, y - 10, 21, 21)
    mx, my = mover.square(r, c)
    mover.xdo("mousemove", "--window", mover.window, str(mx), str(my))
    time.sleep(0.15)
    t0 = time.monotonic()
    x11.click()
    seen = idle.wait_pixel_change(x11, watcher.window, x, y, before, timeout)
    return None if seen is None else 1000.0 * (seen - t0)


# A window that goes away under a sample is a missed sample, not the end of the bench.
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)


def rest(pid, seconds=10.0):
    ticks = idle.cpu_ticks(pid)
    time.sleep(seconds)
    cpu = 100.0 * (idle.cpu_ticks(pid) - ticks) / idle.CLK_TCK / seconds
    return {"cpu %": cpu, "threads": len(os.listdir("/proc/%d/task" % pid)), "rss MB": mb(pid, "VmRSS")}


def mb(pid, key):
    value = idle.status_value(pid, key)
    return None if value is None else value / 1024.0


def connect_from(source, port, timeout=1.0):
    s = socket.socket()
    s.settimeout(timeout)
    try:
        s.bind((source, 0))
        s.connect(("127.0.0.1", port))
        return s
    except OSError:
        s.close()
        return None


class Crowd:
    """Hostile connections in threads of their own until stopped."""

    def __init__(self):
        self.stopping = threading.Event()
        self.threads = []

    def start(self, target, *args):
        t = threading.Thread(target=target, args=args, daemon=True)
        t.start()
        self.threads.append(t)

    def stop(self):
        self.stopping.set()
        for t in self.threads:
            t.join(timeout=15)


def trickler(crowd, source, port):
    while not crowd.stopping.is_set():
        s = connect_from(source, port)
        if s is None:
            crowd.stopping.wait(0.1)
            continue
        try:
            for i in range(len(SLOW)):
                if crowd.stopping.is_set():
                    break
                s.send(SLOW[i:i + 1])
                crowd.stopping.wait(0.1)
        except OSError:
            pass
        finally:
            s.close()


def idler(crowd, sources, port, count):
    slots = [None] * count
    opened = [0.0] * count
    while not crowd.stopping.is_set():
        now = time.monotonic()
        for i in range(count):
            s = slots[i]
            if s is not None:
                try:
                    s.setblocking(False)
                    if s.recv(1) == b"":
                        s.close()
                        slots[i] = None
                except BlockingIOError:
                    pass
                except OSError:
                    s.close()
                    slots[i] = None
            if slots[i] is None and now - opened[i] >= 1.0 and not crowd.stopping.is_set():
                opened[i] = now
                slots[i] = connect_from(sources[i % len(sources)], port, 0.2)
        crowd.stopping.wait(0.05)
    for s in slots:
        if s is not None:
            s.close()


def flooder(source, port, sent, index):
    s = connect_from(source, port, 10.0)
    if s is None:
        return
    head = ("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: %d\r\n\r\n"
            % HUGE + HEAD).encode()
    chunk = b"A" * (256 * 1024)
    total = 0
    try:
        s.sendall(head)
        total = len(head)
        while total < HUGE:
            s.sendall(chunk)
            total += len(chunk)
    except OSError:
        pass
    finally:
        sent[index] = total
        s.close()


def flood(serving, hostile, port):
    pid = serving.pid
    before = mb(pid, "VmRSS")
    sent = [0] * 32
    threads = [threading.Thread(target=flooder, args=("%s.%d" % (hostile, 1 + i % 8), port, sent, i), daemon=True)
               for i in range(32)]
    peak = before
    for t in threads:
        t.start()
    while any(t.is_alive() for t in threads):
        peak = max(peak, mb(pid, "VmRSS") or 0)
        time.sleep(0.05)
    hwm = mb(pid, "VmHWM")
    time.sleep(5.0)
    kept = mb(pid, "VmRSS")
    return {"rss before": before, "rss peak": peak, "hwm after": hwm, "rss kept": kept,
            "wire MB": sum(sent) / 1048576.0 / len(sent)}


class Game:
    def __init__(self, source, work, env, ports):
        self.programs = []
        folder_a, folder_b = os.path.join(work, "a"), os.path.join(work, "b")
        prepare(source, folder_b, "SERVER", "LOCAL MALE 01", ports[1])
        prepare(source, folder_a, "LOCAL FEMALE 01", "CLIENT", ports[0])
        point_client_at(folder_a, ports[1])
        self.b = idle.Program(folder_b, env, 850)
        self.programs.append(self.b)
        self.a = idle.Program(folder_a, env, 0)
        self.programs.append(self.a)
        self.a.click(*SKIP)
        self.b.click(*SKIP)
        self.turn = 0

    def moves(self, x11, pairs):
        times = []
        for _ in range(pairs):
            r, c = X_SQUARES[self.turn]
            times.append(timed_move(x11, self.a, self.b, r, c))
            time.sleep(0.5)
            r, c = O_SQUARES[self.turn]
            times.append(timed_move(x11, self.b, self.a, r, c))
            time.sleep(0.5)
            self.turn += 1
        done = [t for t in times if t is not None]
        return {"move ms": statistics.median(done) if done else None,
                "worst ms": max(done) if done else None, "lost": len(times) - len(done)}

    def quit_serving(self):
        b = self.b
        last = time.monotonic()
        b.click(*QUIT)
        last = time.monotonic()
        for _ in range(2):
            try:
                b.proc.wait(timeout=1.5)
                return 1000.0 * (time.monotonic() - last)
            except Exception:
                b.click(*SKIP)
                last = time.monotonic()
        try:
            b.proc.wait(timeout=15)
            return 1000.0 * (time.monotonic() - last)
        except Exception:
            return None

    def stop(self):
        for p in reversed(self.programs):
            p.stop()


def one_run(args, env):
    work = tempfile.mkdtemp(prefix="vorlane-flood-")
    rows = {}
    x11 = idle.X11(args.display)
    x11.lib.XSetErrorHandler(X_ERROR_HANDLER)
    game = None
    try:
        game = Game(args.game_dir, work, env, args.ports)
        time.sleep(6.0)
        port = args.ports[1]
        if "rest" in args.only:
            rows["rest"] = rest(game.b.pid)
        rows["moves"] = game.moves(x11, 3) if "moves" in args.only else {}
        if "flood" in args.only:
            rows["flood"] = flood(game.b, args.hostile, port)
        for name in ("trickle", "idle"):
            if name not in args.only:
                continue
            crowd = Crowd()
            if name == "trickle":
                for i in range(64):
                    crowd.start(trickler, crowd, "%s.%d" % (args.hostile, 11 + i % 16), port)
            else:
                crowd.start(idler, crowd, ["%s.%d" % (args.hostile, 31 + i) for i in range(50)], port, 1000)
            time.sleep(3.0)
            rows[name] = game.moves(x11, 3)
            rows[name]["threads"] = len(os.listdir("/proc/%d/task" % game.b.pid))
            rows[name]["fds"] = len(os.listdir("/proc/%d/fd" % game.b.pid))
            crowd.stop()
            time.sleep(2.0)
        if "quit" in args.only:
            crowd = Crowd()
            for i in range(64):
                crowd.start(trickler, crowd, "%s.%d" % (args.hostile, 11 + i % 16), port)
            time.sleep(3.0)
            rows["quit"] = {"quit ms": game.quit_serving()}
            crowd.stop()
    finally:
        if game:
            game.stop()
        x11.close()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("game_dir")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--display", default=":61")
    parser.add_argument("--ports", default="19610,19611")
    parser.add_argument("--hostile", default="127.0.6")
    parser.add_argument("--only", default="rest,moves,flood,trickle,idle,quit")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    args.ports = [int(p) for p in args.ports.split(",")]
    args.only = args.only.split(",")
    args.game_dir = os.path.abspath(args.game_dir)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 8192)), hard))
    env = dict(os.environ, DISPLAY=args.display, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0")
    runs = []
    for n in range(args.runs):
        rows = one_run(args, env)
        runs.append(rows)
        print("run %d: %s" % (n + 1, rows), flush=True)
    print()
    print("%-8s %-12s %10s" % ("state", "figure", "median"))
    for state in ("rest", "moves", "flood", "trickle", "idle", "quit"):
        keys = sorted({k for r in runs for k in r.get(state, {})})
        for k in keys:
            values = [r[state][k] for r in runs if r.get(state, {}).get(k) is not None]
            m = statistics.median(values) if values else None
            print("%-8s %-12s %10s" % (state, k, "-" if m is None else "%.1f" % m))


if __name__ == "__main__":
    main()
