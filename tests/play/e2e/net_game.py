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
import socket
import subprocess
import sys
import tempfile
import time

from e2e_support import BOARD_X, BOARD_Y, PITCH, begin, fail, read_properties, start_xvfb
QUIT, SKIP = (60, 481), (400, 300)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]



def prepare(source, folder, x, o, port):
    shutil.copytree(source, folder)
    for old in glob.glob(os.path.join(folder, "*.log")):
        os.remove(old)
    path = os.path.join(folder, "vorlane.properties")
    props = read_properties(path)
    props.update({"game.start.engineNameX": x, "game.start.engineNameO": o, "game.start.type": "0",
                  "graphics.screen.fullscreen": "N", "server.port": str(port)})
    with open(path, "w", encoding="utf-8") as f:
        for k in sorted(props):
            f.write("%s = %s\n" % (k, props[k]))
    # The moves and the strip's texts are read from the debug log.
    logprops = os.path.join(folder, "log.properties")
    text = open(logprops).read()
    text = re.sub(r"(?m)^(log4cpp\.rootCategory\s*=\s*)\w+", r"\1DEBUG", text)
    text = re.sub(r"(?m)^(log4cpp\.appender\.\w+\.maxFileSize\s*=\s*)\d+", r"\g<1>1000000000", text)
    open(logprops, "w").write(text)


def point_client_at(folder, port):
    path = os.path.join(folder, "engines_user.xml")
    text = open(path, encoding="utf-8").read()
    text, n = re.subn(r'(<engine\b[^>]*\bname="CLIENT"[^>]*\baddress=")[^"]*("[^>]*\bport=")\d+',
                      r"\g<1>127.0.0.1\g<2>%d" % port, text)
    if not n:
        fail("no CLIENT entry with address and port in %s" % path)
    open(path, "w", encoding="utf-8").write(text)


class Program:
    def __init__(self, folder, env, left):
        self.folder, self.env = folder, env
        before = set(self.xdo("search", "--name", "Vorlane").split())
        self.out = open(os.path.join(folder, "e2e-stdout.txt"), "w")
        self.proc = subprocess.Popen(["./vorlane"], cwd=folder, env=env, stdout=self.out,
                                     stderr=subprocess.STDOUT)
        self.window = None
        end = time.time() + 60
        while time.time() < end and self.window is None:
            ids = [i for i in self.xdo("search", "--name", "Vorlane").split() if i not in before]
            if ids:
                self.window = ids[0]
            elif self.proc.poll() is not None:
                fail("%s ended before its window appeared (exit %s)" % (folder, self.proc.returncode))
            else:
                time.sleep(0.2)
        if self.window is None:
            fail("no new window titled Vorlane for %s" % folder)
        time.sleep(0.5)
        self.xdo("windowmove", self.window, str(left), "0")
        time.sleep(0.3)

    def xdo(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True).stdout

    def click(self, x, y):
        self.xdo("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.08)
        self.xdo("click", "1")

    def square(self, r, c):
        self.click(BOARD_X + c * PITCH + 11, BOARD_Y + r * PITCH + 11)

    def log(self):
        return "".join(open(p, encoding="utf-8", errors="replace").read()
                       for p in glob.glob(os.path.join(self.folder, "*.log")))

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
    port_a, port_b = free_port(), free_port()
    while port_b == port_a:
        port_b = free_port()
    folder_a, folder_b = os.path.join(work, "a"), os.path.join(work, "b")
    messages = read_properties(os.path.join(source, "messages_en.properties"))
    prepare(source, folder_b, "SERVER", "LOCAL MALE 01", port_b)
    prepare(source, folder_a, "LOCAL FEMALE 01", "CLIENT", port_a)
    point_client_at(folder_a, port_b)

    xvfb, display = start_xvfb("1700x700")
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0")
    shot = lambda name: subprocess.run(["import", "-window", "root", os.path.join(out, name)], env=env,
                                       capture_output=True)
    programs = []
    try:
        b = Program(folder_b, env, 850)
        programs.append(b)
        a = Program(folder_a, env, 0)
        programs.append(a)
        a.click(*SKIP)
        b.click(*SKIP)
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
