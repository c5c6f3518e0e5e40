#!/usr/bin/env python3
"""Times the catalogue's costs on the real program under Xvfb.

    measure.py GAME_FOLDER DISPLAY PLAYERS RUNS [CAP_SECONDS]

For each run: a fresh copy of GAME_FOLDER grown to PLAYERS players
(make_catalogue.py), then
  store  - a game between two computer players, from the referee's
           "Game finished" line to the last engines file replaced;
  check  - the catalogue's start-up after the window opened, from the first
           faces file read to the last player sorted;
  quit   - the shipped game between two people, SIGTERM after the intro
           was skipped, until the program has exited; the catalogue must
           then read back whole.
Prints one line per run and the medians. A cost past CAP_SECONDS (default
120) is given as ">CAP".
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time
from datetime import datetime

HERE = os.path.dirname(os.path.abspath(__file__))
# The copy serves on a port of its own, away from a game running on 9010.
PORT = 19812


def log_time(line):
    stamp = line[:23]
    return datetime.strptime(stamp, "%Y-%m-%d %H:%M:%S,%f").timestamp()


def prepare(source, players, computer):
    folder = "/tmp/vorlane-measure-%d-%d" % (os.getpid(), players)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(source, folder, symlinks=True)
    subprocess.run([sys.executable, os.path.join(HERE, "make_catalogue.py"), folder, str(players)],
                   check=True, stdout=subprocess.DEVNULL)
    props = open(folder + "/vorlane.properties").read()
    if computer:
        props = re.sub(r"(?m)^game.start.engineNameX = .*$", "game.start.engineNameX = COPPER I", props)
        props = re.sub(r"(?m)^game.start.engineNameO = .*$", "game.start.engineNameO = COPPER II", props)
    props = re.sub(r"(?m)^server.port = .*$", "server.port = %d" % PORT, props)
    open(folder + "/vorlane.properties", "w").write(props)
    with open(folder + "/log.properties", "a") as f:
        f.write("log4cpp.category.game.GameConfig=DEBUG\nlog4cpp.category.game.Referee=DEBUG\n")
    return folder


def start(folder, display):
    env = dict(os.environ, DISPLAY=display)
    proc = subprocess.Popen(["./vorlane"], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    return proc


def lines(folder):
    try:
        return open(folder + "/vorlane.log", errors="replace").read().splitlines()
    except OSError:
        return []


def wait_line(folder, pattern, deadline):
    while time.time() < deadline:
        for line in lines(folder):
            if pattern in line:
                return line
        time.sleep(0.05)
    return None


def engines_mtime(folder):
    return max(os.stat(folder + "/" + name).st_mtime for name in ("engines.xml", "engines_user.xml"))


def click(display):
    subprocess.run(["xdotool", "mousemove", "500", "400", "click", "1"], env=dict(os.environ, DISPLAY=display))


def stop(proc):
    if proc.poll() is None:
        proc.kill()
        proc.wait()


def run_store(source, display, players, cap):
    folder = prepare(source, players, True)
    proc = start(folder, display)
    store = check = None
    try:
        opened = wait_line(folder, "faces/faces.xml, start", time.time() + 30 + cap)
        # The intro is skipped once the catalogue is read and the loop runs.
        sorted_line = wait_line(folder, "GameConfig::sortEngines()", time.time() + cap)
        if sorted_line:
            deadline = time.time() + cap
            last = sorted_line
            while time.time() < deadline:
                sort_lines = [l for l in lines(folder) if "GameConfig::sortEngines()" in l]
                if len(sort_lines) >= players - 0:
                    last = sort_lines[-1]
                    break
                time.sleep(0.05)
            check = log_time(last) - log_time(opened)
            time.sleep(3)
            click(display)
            finished = wait_line(folder, "Game finished in Referee::run()", time.time() + 60)
            if finished:
                t0 = log_time(finished)
                deadline = time.time() + cap
                while time.time() < deadline:
                    if engines_mtime(folder) >= t0 - 0.01 and os.stat(folder + "/engines_user.xml").st_mtime >= t0 - 0.01:
                        store = engines_mtime(folder) - t0
                        break
                    time.sleep(0.02)
    finally:
        stop(proc)
        shutil.rmtree(folder, ignore_errors=True)
    return store, check


def whole(folder, players):
    text = open(folder + "/engines_user.xml", encoding="utf-8").read()
    return text.rstrip().endswith("</engines>") and len(re.findall(r"<engine\b", text)) >= players


def run_quit(source, display, players, cap):
    folder = prepare(source, players, False)
    proc = start(folder, display)
    spent = None
    ok = False
    try:
        if wait_line(folder, "GameConfig::sortEngines()", time.time() + 30 + cap):
            time.sleep(3 + players / 5000.0)
            click(display)
            time.sleep(2)
            t0 = time.time()
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=cap)
                spent = time.time() - t0
                ok = whole(folder, players)
            except subprocess.TimeoutExpired:
                pass
    finally:
        stop(proc)
        shutil.rmtree(folder, ignore_errors=True)
    return spent, ok


def show(value, cap):
    return ">%d" % cap if value is None else "%.3f" % value


def main():
    source, display, players, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    cap = float(sys.argv[5]) if len(sys.argv) > 5 else 120.0
    stores, checks, quits = [], [], []
    for run in range(runs):
        store, check = run_store(source, display, players, cap)
        spent, ok = run_quit(source, display, players, cap)
        stores.append(store)
        checks.append(check)
        quits.append(spent)
        print("players %d run %d: store %s s, check %s s, quit %s s (catalogue %s)"
              % (players, run + 1, show(store, cap), show(check, cap), show(spent, cap),
                 "whole" if ok else "NOT whole"), flush=True)

    def median(values):
        if any(v is None for v in values):
            return None if sum(v is None for v in values) * 2 >= len(values) else statistics.median(
                [v if v is not None else float("inf") for v in values])
        return statistics.median(values)

    print("players %d median of %d: store %s s, check %s s, quit %s s"
          % (players, runs, show(median(stores), cap), show(median(checks), cap), show(median(quits), cap)))


main()
