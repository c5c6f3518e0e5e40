#!/usr/bin/env python3
"""Plays one long session on the real program under Xvfb and prints its memory.

    session.py GAME_FOLDER DISPLAY GAMES [EVERY]

A copy of GAME_FOLDER plays games between two computer players (COPPER I
and COPPER II), each new one started by a click on NEW GAME once the last
has ended. Every EVERY games (default 100) it prints the game, VmRSS, the
thread count, the open files and the log's ERROR lines so far.
"""
import os
import re
import shutil
import subprocess
import sys
import time

NEW_GAME = (60, 67)
# The copy serves on a port of its own, away from a game running on 9010.
PORT = 19811


def xdo(display, *args):
    return subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE, text=True).stdout.strip()


def status(pid, key):
    for line in open("/proc/%d/status" % pid):
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return -1


class Log:
    def __init__(self, path):
        self.path, self.offset, self.finished, self.errors = path, 0, 0, 0
        self.error_texts = {}

    def read(self):
        try:
            with open(self.path, errors="replace") as f:
                f.seek(self.offset)
                text = f.read()
                self.offset = f.tell()
        except OSError:
            return
        self.finished += text.count("Game finished in Referee::run()")
        for line in text.splitlines():
            if " ERROR " in line:
                self.errors += 1
                key = re.sub(r"\d+", "N", line[24:])[:100]
                self.error_texts[key] = self.error_texts.get(key, 0) + 1


def main():
    source, display, games = sys.argv[1], sys.argv[2], int(sys.argv[3])
    every = int(sys.argv[4]) if len(sys.argv) > 4 else 100
    folder = "/tmp/vorlane-session-%d" % os.getpid()
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(source, folder, symlinks=True)
    props = open(folder + "/vorlane.properties").read()
    props = re.sub(r"(?m)^game.start.engineNameX = .*$", "game.start.engineNameX = COPPER I", props)
    props = re.sub(r"(?m)^game.start.engineNameO = .*$", "game.start.engineNameO = COPPER II", props)
    props = re.sub(r"(?m)^server.port = .*$", "server.port = %d" % PORT, props)
    open(folder + "/vorlane.properties", "w").write(props)
    with open(folder + "/log.properties", "a") as f:
        f.write("log4cpp.category.game.Referee=DEBUG\n")
    proc = subprocess.Popen(["./vorlane"], cwd=folder, env=dict(os.environ, DISPLAY=display),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    log = Log(folder + "/vorlane.log")
    try:
        time.sleep(3)
        window = xdo(display, "search", "--name", "Vorlane").splitlines()[0]
        xdo(display, "mousemove", "--window", window, "400", "300", "click", "1")
        started = time.time()
        while log.finished < games and proc.poll() is None:
            before = log.finished
            deadline = time.time() + 30
            while log.finished == before and time.time() < deadline:
                time.sleep(0.02)
                log.read()
            if log.finished == before:
                print("game %d did not end" % (before + 1), flush=True)
                break
            if log.finished % every == 0 or log.finished == 1:
                pid = proc.pid
                print("game %5d: VmRSS %6d kB, threads %3d, files %3d, ERROR lines %d, %.0f s"
                      % (log.finished, status(pid, "VmRSS"), status(pid, "Threads"),
                         len(os.listdir("/proc/%d/fd" % pid)), log.errors, time.time() - started), flush=True)
            if log.finished < games:
                time.sleep(0.05)
                xdo(display, "mousemove", "--window", window, str(NEW_GAME[0]), str(NEW_GAME[1]), "click", "1")
        for text, count in sorted(log.error_texts.items(), key=lambda kv: -kv[1])[:5]:
            print("  %5d x %s" % (count, text))
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
        shutil.rmtree(folder, ignore_errors=True)


main()
