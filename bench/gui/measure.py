#!/usr/bin/env python3
"""Pointer, click-to-stone and quit times of the real program under Xvfb.

Usage: measure.py GAME_DIR PROBE [STARTS]

Each of STARTS (default 5) starts a copy of GAME_DIR on its own Xvfb
(1024x768x24), skips the intro, and on the play screen of the shipped
two-person game moves the pointer 10 times, places 4 stones by clicks and
quits through the outro (skipped by no click): the time until the program
ended, until its window was no longer shown, and how long the window stood
black and still before that. PROBE is the built
latency_probe. Prints every figure and the medians.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "play", "e2e"))
from e2e_support import BOARD_X, BOARD_Y, PITCH, start_xvfb  # noqa: E402


def square(r, c):
    return BOARD_X + c * PITCH, BOARD_Y + r * PITCH


def one_start(source, probe, figures):
    work = tempfile.mkdtemp(prefix="vorlane-measure-")
    folder = os.path.join(work, "game")
    shutil.copytree(source, folder)
    xvfb, display = start_xvfb("1024x768")
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11")
    prog = subprocess.Popen(["./vorlane"], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        window = None
        end = time.time() + 20
        while time.time() < end and not window:
            r = subprocess.run(["xdotool", "search", "--name", "Vorlane"], env=env,
                               capture_output=True, text=True)
            window = (r.stdout.split() or [None])[0]
            time.sleep(0.2)
        if not window:
            raise SystemExit("no window")
        time.sleep(3)
        subprocess.run(["xdotool", "mousemove", "--window", window, "500", "400", "click", "1"], env=env)
        time.sleep(3)

        def run(*args):
            r = subprocess.run([probe, window] + [str(a) for a in args], env=env,
                               capture_output=True, text=True, timeout=60)
            return r.stdout.split("\n")

        a, b = square(4, 4), square(6, 7)
        for line in run("pointer", a[0] + 11, a[1] + 11, b[0] + 11, b[1] + 11, 10):
            if line.startswith("pointer"):
                figures["pointer"].append(float(line.split()[1]))
        for r, c in ((9, 9), (10, 12), (3, 14), (15, 4)):
            x, y = square(r, c)
            for line in run("click", x + 19, y + 19):
                if line.startswith("click"):
                    figures["click"].append(float(line.split()[1]))
            time.sleep(0.5)
        for line in run("quit", 60, 481, prog.pid):
            if line.startswith("quit"):
                parts = line.split()
                black, gone, hidden = float(parts[2]), float(parts[4]), float(parts[6])
                # What the player sees ends when the window goes or the program ends.
                seen = hidden if 0 <= hidden < gone else gone
                figures["quit"].append(gone)
                figures["window"].append(seen)
                figures["black"].append(seen - black if 0 <= black < seen else 0.0)
    finally:
        if prog.poll() is None:
            prog.kill()
        prog.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    starts = int(sys.argv[3]) if len(sys.argv) == 4 else 5
    figures = {"pointer": [], "click": [], "quit": [], "window": [], "black": []}
    for _ in range(starts):
        one_start(sys.argv[1], sys.argv[2], figures)
    for name, values in figures.items():
        good = [v for v in values if v >= 0]
        if good:
            print("%-8s median %7.1f ms  min %7.1f  max %7.1f  n=%d (failed %d)" % (
                name, statistics.median(good), min(good), max(good), len(good), len(values) - len(good)))
        else:
            print("%-8s no figure" % name)


if __name__ == "__main__":
    main()
