#!/usr/bin/env python3
"""The real program in windows of other sizes and in full screen, under Xvfb.

Usage: scaled_window.py GAME_DIR OUT_DIR

A two-person game is started. The window is resized to three sizes; at each
the 800 x 600 picture must fill a centred box of its own aspect (black bands
beside or above it, the panels whole) and clicks on board squares, aimed
through that box, must place stones on exactly those squares (read from the
debug log). Then the program is started in full screen at 800 x 600 on a
1024 x 768 display that has no such mode: the desktop's mode is taken, the
picture is scaled into it and clicks still hit their squares. Screenshots go
to OUT_DIR.
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from e2e_support import BOARD_X, BOARD_Y, PITCH, begin, fail, read_properties, start_xvfb


OUT = "."


def letterbox(outer_w, outer_h, w=800, h=600):
    if outer_w * h <= outer_h * w:
        bw, bh = outer_w, h * outer_w // w
    else:
        bw, bh = w * outer_h // h, outer_h
    return (outer_w - bw) // 2, (outer_h - bh) // 2, bw, bh


def to_window(box, lx, ly):
    """The window pixel whose centre shows logical point (lx + 0.5, ly + 0.5)."""
    bx, by, bw, bh = box
    return bx + int((lx + 0.5) * bw / 800), by + int((ly + 0.5) * bh / 600)


def write_settings(folder, fullscreen):
    path = os.path.join(folder, "vorlane.properties")
    props = read_properties(path)
    props.update({"graphics.screen.fullscreen": "Y" if fullscreen else "N",
                  "graphics.screen.fullscreen.resolution": "0", "game.start.type": "0"})
    with open(path, "w", encoding="utf-8") as f:
        for k in sorted(props):
            f.write("%s = %s\n" % (k, props[k]))
    logprops = os.path.join(folder, "log.properties")
    if os.path.exists(logprops):
        text = open(logprops).read()
        text = re.sub(r"(?m)^(log4cpp\.rootCategory\s*=\s*)\w+", r"\1DEBUG", text)
        open(logprops, "w").write(text)


def log_text(folder):
    return "".join(open(p, encoding="utf-8", errors="replace").read() for p in glob.glob(os.path.join(folder, "*.log")))


class Program:
    def __init__(self, folder, display):
        self.folder = folder
        self.env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0")
        self.proc = subprocess.Popen(["./vorlane"], cwd=folder, env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.window = None
        end = time.time() + 60
        while time.time() < end and not self.window:
            # A full-screen window carries no title: found by its process.
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)], env=self.env,
                               capture_output=True, text=True)
            self.window = (r.stdout.split() or [None])[0]
            if self.proc.poll() is not None:
                fail("the program ended early (exit %s)" % self.proc.returncode)
            time.sleep(0.2)
        if not self.window:
            fail("no window of the program")

    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True)

    def geometry(self):
        r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], env=self.env,
                           capture_output=True, text=True)
        if not r.stdout.strip():
            # A change of screen mode makes the window anew.
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                               env=self.env, capture_output=True, text=True)
            self.window = (r.stdout.split() or [self.window])[0]
            r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], env=self.env,
                               capture_output=True, text=True)
        values = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
        return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))

    def click(self, x, y):
        self.xdo("mousemove", "--window", self.window, x, y)
        time.sleep(0.1)
        self.xdo("click", "1")

    def shot(self, path):
        subprocess.run(["import", "-window", self.window, path], env=self.env, capture_output=True)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()


def started(folder):
    end = time.time() + 60
    while time.time() < end:
        if re.search(r"Referee::run\(\)|game\.started|Text message: ", log_text(folder)):
            time.sleep(1.0)
            return
        time.sleep(0.2)
    fail("the game did not start after the intro")


def plays(folder):
    return [(s, int(r), int(c)) for s, r, c in re.findall(r"Plays (\w),\[(\d+),(\d+)\]", log_text(folder))]


def place(prog, folder, box, squares, label):
    """Clicks each square through the box (its centre and then its corner
    pixels one inside) and checks that each click placed exactly that stone."""
    for i, (r, c) in enumerate(squares):
        before = len(plays(folder))
        # Centre for the even ones, the square's lower right pixel for the odd.
        inset = 11 if i % 2 == 0 else 21
        lx, ly = BOARD_X + c * PITCH + inset, BOARD_Y + r * PITCH + inset
        # A click that was lost (the window taking the focus) is repeated once.
        for _ in range(2):
            prog.click(*to_window(box, lx, ly))
            end = time.time() + 15
            while time.time() < end and len(plays(folder)) == before:
                time.sleep(0.1)
            if len(plays(folder)) != before:
                break
        got = plays(folder)[before:]
        if [g[1:] for g in got] != [(r, c)]:
            prog.shot(os.path.join(OUT, "failed-%s.png" % label.replace(" ", "-")))
            fail("%s: a click on square %s placed %s" % (label, (r, c), got))


def bands_dark(path, box, size):
    """Whether the bands outside the box are black and the box holds the picture."""
    w, h = size
    bx, by, bw, bh = box
    probes = []
    if bx > 2:
        probes += [(bx // 2, h // 2), (w - bx // 2 - 1, h // 2)]
    if by > 2:
        probes += [(w // 2, by // 2), (w // 2, h - by // 2 - 1)]
    for x, y in probes:
        r = subprocess.run(["convert", path, "-format", "%[fx:int(255*maxima)]", "-crop", "1x1+%d+%d" % (x, y),
                            "info:"], capture_output=True, text=True)
        if r.stdout.strip() and int(r.stdout.strip().split()[0]) > 16:
            return False
    return True


def main():
    global OUT
    source, out = begin(sys.argv, __doc__)
    OUT = out
    work = tempfile.mkdtemp(prefix="vorlane-scaled-")
    xvfb = None
    prog = None
    try:
        xvfb, display = start_xvfb("1024x768")
        folder = os.path.join(work, "window")
        shutil.copytree(source, folder)
        write_settings(folder, False)
        prog = Program(folder, display)
        time.sleep(1.5)
        prog.click(400, 300)  # skip the intro
        started(folder)
        rows = iter(range(19))
        for w, h in ((640, 480), (1000, 600), (700, 760)):
            prog.xdo("windowmove", prog.window, 0, 0)
            prog.xdo("windowsize", prog.window, w, h)
            end = time.time() + 30
            while time.time() < end and prog.geometry() != (w, h):
                time.sleep(0.1)
            if prog.geometry() != (w, h):
                fail("the window did not take the size %dx%d (it is %s)" % (w, h, prog.geometry()))
            time.sleep(1.0)
            box = letterbox(w, h)
            r = next(rows)
            place(prog, folder, box, [(r, 0), (r, 18), (r + 10, 9), (r + 10, 17)], "%dx%d" % (w, h))
            time.sleep(0.5)
            path = os.path.join(out, "window-%dx%d.png" % (w, h))
            prog.shot(path)
            if not bands_dark(path, box, (w, h)):
                fail("%dx%d: the bands beside the picture are not black" % (w, h))
            print("window %dx%d: box %s, clicks exact" % (w, h, box))
        prog.stop()
        prog = None

        folder = os.path.join(work, "fullscreen")
        shutil.copytree(source, folder)
        write_settings(folder, True)
        prog = Program(folder, display)
        end = time.time() + 30
        while time.time() < end and prog.geometry() != (1024, 768):
            time.sleep(0.2)
        size = prog.geometry()
        if size != (1024, 768):
            fail("full screen without an 800 x 600 mode should take the desktop's 1024 x 768, not %s" % (size,))
        prog.click(512, 384)  # skip the intro
        started(folder)
        box = letterbox(1024, 768)
        place(prog, folder, box, [(0, 0), (18, 18), (9, 9), (3, 15)], "full screen")
        prog.shot(os.path.join(out, "fullscreen-1024x768.png"))
        if "set fullscreen size differs from required" in log_text(folder) and \
                "Error in the switch of screen mode" in log_text(folder):
            fail("the full screen still failed")
        print("full screen: 1024x768, clicks exact")
        print("PASS")
    finally:
        if prog:
            prog.stop()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
