#!/usr/bin/env python3
"""Plays the opening of a network game between two copies of the real program.

Usage: net_game.py GAME_DIR OUT_DIR

Two copies of GAME_DIR run under one Xvfb: copy "b" serves the game (its
network opponent, SERVER, plays X), copy "a" calls it over loopback (its
network opponent, CLIENT, plays O). A move of each side is clicked on its own
copy and must arrive on the other; then the serving copy quits mid-game, the
calling copy must report the lost connection, and both must end with exit
code 0. Screenshots go to OUT_DIR.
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

import e2e_support
from e2e_support import QUIT, SKIP, begin, fail, read_properties, start_network_game, start_xvfb


class Program(e2e_support.Program):
    def square(self, r, c):
        self.click(*self.square_at(r, c))

    def plays(self):
        return re.findall(r"Plays (\w),\[(\d+),(\d+)\]", self.log())

    def texts(self):
        return re.findall(r"Text message: (.*)", self.log())

    def quit(self):
        self.click(*QUIT)
        time.sleep(1.5)
        self.click(*SKIP)
        try:
            return self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            fail("%s did not end after the outro" % self.folder)


def wait_until(what, condition, timeout):
    end = time.time() + timeout
    while time.time() < end:
        if condition():
            return
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def move(who, other, r, c, count):
    # A click lost while the window was busy is repeated.
    for _ in range(3):
        who.square(r, c)
        end = time.time() + 15
        while time.time() < end:
            if len(who.plays()) >= count and len(other.plays()) >= count:
                return
            time.sleep(0.2)
    fail("move %d did not reach both copies: %s / %s" % (count, who.plays(), other.plays()))


def main():
    source, out = begin(sys.argv, __doc__)
    work = tempfile.mkdtemp(prefix="vorlane-net-")
    messages = read_properties(os.path.join(source, "messages_en.properties"))
    xvfb, display = start_xvfb("1700x700")
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0")
    shot = lambda name: subprocess.run(["import", "-window", "root", os.path.join(out, name)], env=env,
                                       capture_output=True)
    programs = []
    try:
        # The moves and the strip's texts are read from the debug log.
        a, b = start_network_game(source, work, env, programs, Program, log_levels={"root": "DEBUG"})
        started = messages["game.started"]
        wait_until("the game to start on both copies",
                   lambda: started in a.texts() and started in b.texts(), 60)
        if messages["client.connectionOK"] not in a.texts():
            fail("the calling copy did not report its connection: %s" % a.texts()[-5:])

        move(a, b, 9, 9, 1)
        move(b, a, 9, 10, 2)
        if a.plays()[:2] != [("X", "9", "9"), ("O", "9", "10")] or a.plays()[:2] != b.plays()[:2]:
            fail("the copies disagree on the moves: %s / %s" % (a.plays(), b.plays()))
        time.sleep(0.5)
        shot("01-two-moves.png")

        # The serving copy quits mid-game while the calling copy's person is to move.
        code = b.quit()
        if code != 0:
            fail("the serving copy ended with exit code %d" % code)
        a.square(10, 9)
        lost = messages["client.connectionNOK"]
        wait_until("the calling copy to report the lost connection", lambda: lost in a.texts(), 60)
        shot("02-connection-lost.png")
        code = a.quit()
        if code != 0:
            fail("the calling copy ended with exit code %d" % code)
        print("PASS")
    finally:
        for p in programs:
            for path in glob.glob(os.path.join(p.folder, "*.log")) + [os.path.join(p.folder, "e2e-stdout.txt")]:
                if os.path.exists(path):
                    shutil.copy(path, os.path.join(out, os.path.basename(p.folder) + "-" + os.path.basename(path)))
            if p.proc.poll() is None:
                p.proc.send_signal(signal.SIGKILL)
                p.proc.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
