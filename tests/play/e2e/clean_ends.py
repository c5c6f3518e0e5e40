#!/usr/bin/env python3
"""The real program under Xvfb with a plug-in that misbehaves, ended in every way
that does not come through its window.

Usage: clean_ends.py GAME_DIR OUT_DIR PLUGIN_LIBRARY CATALOGUE_TOOL

PLUGIN_LIBRARY is the test probe, installed into each copy of GAME_DIR as the
player PROBE (X) against a person (O); its init parameter picks what it does.
Cases:
- SIGTERM, SIGHUP and SIGINT while the probe hangs in its move, ignoring the
  stop: the program ends within 5 s with exit status 0;
- the display goes (Xvfb is killed) while the probe hangs: it ends within 5 s
  with exit status 1;
in each, the settings and the catalogue are written back (the settings file is
rewritten), still hold every player, and no temporary file is left.
- the display goes while the store of the game it stopped still runs (a hung
  probe, a catalogue of 1,000 players): no temporary is left;
- SIGTERM and at once the display goes (the order of a session's end): status 0;
- SIGPIPE and then SIGTERM: the first does not end the program, the second does
  (status 0);
- SIGTERM and SIGHUP to a second copy started on the same folder while its
  refusal waits in a message box: it ends within 5 s with status 1 and the box's
  process with it, the first copy plays on and still ends cleanly;
- SIGTERM to the copy serving a network game while the other copy waits for
  its move: the other copy is told "The opponent stopped the game." as on QUIT.
- NEW GAME and then QUIT while the probe hangs: the window handles each within
  1 s (from the log) and the program ends with status 0;
- an init of 8 s: the board and a waiting text show while it lasts;
- a failing init: the message names the player and the reason.
Screenshots go to OUT_DIR.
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
import xml.etree.ElementTree as ET
from datetime import datetime

from e2e_support import (SKIP, QUIT, Program, begin, fail, install_plugin, prepare, read_properties,
                         start_network_game, start_xvfb, wait_for)

NEW_GAME = (60, 67)
FIRST_EMPTY, HANGS, SLOW_INIT = 0, 8, 1000 + 8000
ENDS_WITHIN = 5.0
MAKE_CATALOGUE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "bench", "catalogue",
                              "make_catalogue.py")


def players(folder):
    names = set()
    for root, _, files in os.walk(folder):
        for f in files:
            if f in ("engines.xml", "engines_user.xml"):
                for e in ET.parse(os.path.join(root, f)).getroot().iter("engine"):
                    names.add(e.get("name"))
    return names


def temporaries(folder):
    """The temporary files of atomic writes (NAME.tmpXXXXXX) under the folder."""
    return sorted(os.path.relpath(os.path.join(root, f), folder) for root, _, files in os.walk(folder)
                  for f in files if re.search(r"\.tmp\w{6}$", f))


def children(pid):
    """The processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                stat = open("/proc/%s/stat" % entry).read()
            except OSError:
                continue
            if int(stat.rsplit(")", 1)[1].split()[1]) == pid:
                found.append(int(entry))
    return found


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False


def log_times(text, line):
    """The times of the log lines that end in `line`."""
    times = []
    for m in re.finditer(r"(?m)^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d),(\d{3}) .*%s\s*$" % re.escape(line), text):
        t = datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S")
        times.append(t.timestamp() + int(m.group(2)) / 1000.0)
    return times


class Case:
    def __init__(self, work, source, name, library, tool, init_parameter, grow=None):
        self.folder = os.path.join(work, name)
        # A grown catalogue is logged at the shipped level: one debug line per player would slow its store.
        prepare(source, self.folder, "PROBE", "LOCAL FEMALE 01", log_levels=None if grow else {"root": "DEBUG"})
        self.grown = bool(grow)
        if grow:
            subprocess.run([sys.executable, MAKE_CATALOGUE, self.folder, str(grow)], check=True,
                           stdout=subprocess.DEVNULL)
        self.probe = install_plugin(self.folder, library, tool, "PROBE", 1000, init_parameter)
        self.before = players(self.folder)
        self.settings = os.path.join(self.folder, "vorlane.properties")
        self.settings_time = os.stat(self.settings).st_mtime_ns
        # The probe notes what it is asked in a journal.
        self.journal = os.path.join(self.folder, "probe-journal")
        self.turns = 0

    def start(self):
        """Starts the program on an X server of its own."""
        self.xvfb, self.display = start_xvfb("1024x768")
        self.env = dict(os.environ, DISPLAY=self.display, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0",
                        VORLANE_PROBE_JOURNAL=self.journal)
        # A grown catalogue's check at the start takes its time under the sanitizers.
        self.prog = Program(self.folder, self.env, timeout=180 if self.grown else 60)
        self.prog.click(*SKIP)
        return self.prog

    def close(self):
        for proc in (getattr(self, "prog", None) and self.prog.proc, getattr(self, "second", None)):
            if proc and proc.poll() is None:
                proc.kill()
                proc.wait()
        if getattr(self, "xvfb", None) and self.xvfb.poll() is None:
            self.xvfb.kill()
            self.xvfb.wait()

    def waits(self):
        if not os.path.exists(self.journal):
            return 0
        return sum(1 for line in open(self.journal) if line.split()[1:2] == ["waiting"])

    def wait_on_turn(self):
        """Waits until the probe hangs in one more move than before."""
        wait_for(lambda: self.waits() > self.turns, 60, "the probe's turn")
        self.turns = self.waits()

    def wait_end(self, expected, what, within=ENDS_WITHIN):
        """Waits for the end; within None for an end through the outro, whose length is its own."""
        started = time.monotonic()
        try:
            code = self.prog.proc.wait(timeout=30)
        except Exception:
            self.prog.proc.kill()
            fail("%s: the program did not end" % what)
        took = time.monotonic() - started
        print("%s: exit status %s after %.2f s" % (what, code, took))
        if code != expected:
            fail("%s: exit status %s, not %s" % (what, code, expected))
        if within is not None and took > within:
            fail("%s: took %.2f s to end" % (what, took))
        return took

    def check_written(self, what):
        if os.stat(self.settings).st_mtime_ns == self.settings_time:
            fail("%s: the settings were not written back" % what)
        if read_properties(self.settings).get("game.start.engineNameX") != "PROBE":
            fail("%s: the settings lost the start player" % what)
        after = players(self.folder)
        if after != self.before:
            fail("%s: the catalogue changed from %s to %s" % (what, sorted(self.before), sorted(after)))
        left = temporaries(self.folder)
        if left:
            fail("%s: temporary files left behind: %s" % (what, left))


def main():
    if len(sys.argv) != 5:
        fail(__doc__)
    source, out = begin(sys.argv[:3], __doc__)
    library, tool = sys.argv[3], sys.argv[4]
    work = tempfile.mkdtemp(prefix="vorlane-ends-")
    results = {}
    cases = []

    def case_of(name, init_parameter, grow=None):
        cases.append(Case(work, source, name, library, tool, init_parameter, grow))
        return cases[-1]

    try:
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            case = case_of(sig.name, HANGS)
            case.start()
            case.wait_on_turn()
            case.prog.proc.send_signal(sig)
            results[sig.name] = case.wait_end(0, sig.name)
            case.check_written(sig.name)

        case = case_of("display", HANGS)
        case.start()
        case.wait_on_turn()
        case.xvfb.kill()
        case.xvfb.wait()
        results["display lost"] = case.wait_end(1, "display lost")
        case.check_written("display lost")

        # A catalogue of 1,000 players keeps the store of the stopped game busy; the sanitizers make
        # it slow, so the bound is that of a store, not of the end.
        case = case_of("display-storing", HANGS, 1000)
        case.start()
        case.wait_on_turn()
        case.xvfb.kill()
        case.xvfb.wait()
        results["display lost, stopped game storing"] = case.wait_end(1, "display lost while the store runs", 30)
        case.check_written("display lost while the store runs")

        case = case_of("term-display", HANGS)
        case.start()
        case.wait_on_turn()
        case.prog.proc.send_signal(signal.SIGTERM)
        case.xvfb.kill()
        case.xvfb.wait()
        results["SIGTERM, then display lost"] = case.wait_end(0, "SIGTERM, then display lost")
        case.check_written("SIGTERM, then display lost")

        case = case_of("pipe", HANGS)
        case.start()
        case.wait_on_turn()
        case.prog.proc.send_signal(signal.SIGPIPE)
        case.prog.proc.send_signal(signal.SIGTERM)
        results["SIGPIPE, SIGTERM"] = case.wait_end(0, "SIGPIPE, then SIGTERM")
        case.check_written("SIGPIPE, then SIGTERM")

        for sig in (signal.SIGTERM, signal.SIGHUP):
            what = "%s to a refused second copy" % sig.name
            case = case_of("second-" + sig.name, FIRST_EMPTY)
            case.start()
            second_out = open(os.path.join(case.folder, "second-stdout.txt"), "w")
            case.second = subprocess.Popen(["./vorlane"], cwd=case.folder, env=case.env, stdout=second_out,
                                           stderr=subprocess.STDOUT)
            # SDL shows the box from a process of its own.
            wait_for(lambda: children(case.second.pid) or case.second.poll() is not None, 60, "the refusal's box")
            box = children(case.second.pid)
            if not box:
                fail("%s: the second copy ended (%s) before its box showed" % (what, case.second.returncode))
            started = time.monotonic()
            case.second.send_signal(sig)
            try:
                code = case.second.wait(timeout=30)
            except subprocess.TimeoutExpired:
                fail("%s: the second copy did not end" % what)
            results[what] = time.monotonic() - started
            print("%s: exit status %s after %.2f s" % (what, code, results[what]))
            if code != 1 or results[what] > ENDS_WITHIN:
                fail("%s: exit status %s after %.2f s, not 1 within %.0f s" % (what, code, results[what], ENDS_WITHIN))
            wait_for(lambda: not any(alive(p) for p in box), 10, "the end of the box's process")
            if case.prog.proc.poll() is not None:
                fail("%s: the first copy ended too" % what)
            case.prog.proc.send_signal(signal.SIGTERM)
            case.wait_end(0, "SIGTERM to the first copy after " + what)
            case.check_written("SIGTERM to the first copy after " + what)

        what = "SIGTERM to the serving copy of a network game"
        xvfb, display = start_xvfb("1700x700")
        network = []
        try:
            env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0")
            a, b = start_network_game(source, os.path.join(work, "network"), env, network,
                                      log_levels={"root": "DEBUG"})
            texts = lambda p: re.findall(r"Text message: (.*)", p.log())
            started = read_properties(os.path.join(source, "messages_en.properties"))["game.started"]
            wait_for(lambda: started in texts(a) and started in texts(b), 60, "the network game's start")
            # X is the calling copy's person; then the serving copy's person is to move.
            a.click(*Program.square_at(9, 9))
            wait_for(lambda: re.search(r"Plays X,\[9,9\]", b.log()), 30, "the move on the serving copy")
            before = len(texts(a))
            started = time.monotonic()
            b.proc.send_signal(signal.SIGTERM)
            code = b.proc.wait(timeout=30)
            results[what] = time.monotonic() - started
            print("%s: exit status %s after %.2f s" % (what, code, results[what]))
            if code != 0 or results[what] > ENDS_WITHIN:
                fail("%s: exit status %s after %.2f s" % (what, code, results[what]))
            wait_for(lambda: "The opponent stopped the game." in texts(a)[before:], 30,
                     "the calling copy being told that the game was stopped")
            a.proc.send_signal(signal.SIGTERM)
            if a.proc.wait(timeout=30) != 0:
                fail("%s: the calling copy ended with %s" % (what, a.proc.returncode))
        finally:
            for p in network:
                if p.proc.poll() is None:
                    p.proc.kill()
                    p.proc.wait()
                for path in glob.glob(os.path.join(p.folder, "*.log")) + glob.glob(os.path.join(p.folder, "*.txt")):
                    shutil.copy(path, os.path.join(out, "network-%s-%s" % (os.path.basename(p.folder),
                                                                          os.path.basename(path))))
            xvfb.kill()
            xvfb.wait()

        case = case_of("newgame", HANGS)
        prog = case.start()
        case.wait_on_turn()
        prog.click(*NEW_GAME)
        case.wait_on_turn()
        prog.click(*QUIT)
        results["QUIT"] = case.wait_end(0, "QUIT after NEW GAME", None)
        text = prog.log()
        begins = log_times(text, "eventServiceUMNewGame(INT type), type: 0, start")
        ends = log_times(text, "eventServiceUMNewGame(INT type), type: 0, end")
        stops, stopped = log_times(text, "stopGomokuGame(), referee stop"), log_times(text, "referee stopped")
        if not begins or not ends or not stops:
            fail("NEW GAME: the log lacks its lines")
        results["NEW GAME in the window"] = ends[-1] - begins[-1]
        results["the longest stop of a game"] = max(b - a for a, b in zip(stops, stopped))
        for what in ("NEW GAME in the window", "the longest stop of a game"):
            print("%s: %.3f s" % (what, results[what]))
            if results[what] > 1.0:
                fail("%s took %.2f s with a hung engine" % (what, results[what]))
        case.check_written("QUIT")

        case = case_of("slowinit", SLOW_INIT)
        prog = case.start()
        wait_for(lambda: "Waiting for PROBE to get ready" in prog.log(), 20, "the waiting text")
        time.sleep(0.5)  # for the picture: the strip shows the text a frame later
        shot = os.path.join(out, "slow-init.png")
        os.system("import -display %s -window %s %s" % (case.display, prog.window, shot))
        if "Plays X," in prog.log():
            fail("the slow init was over before the board was looked at")
        wait_for(lambda: "Plays X," in prog.log(), 60, "the first move after the slow init")
        prog.click(*QUIT)
        case.wait_end(0, "QUIT after the slow init", None)

        case = case_of("failedinit", -3)
        prog = case.start()
        wait_for(lambda: re.search(r"Text message: The game could not be started\. PROBE: .*init",
                                   prog.log()), 20, "the start failure naming PROBE")
        print(re.search(r"Text message: (The game could not be started\..*)", prog.log()).group(1))
        prog.click(*QUIT)
        case.wait_end(0, "QUIT after the failed init", None)
    finally:
        for case in cases:
            case.close()
            # The logs stay with the screenshots; the copies of the game folder go.
            for path in glob.glob(os.path.join(case.folder, "*.log")) + glob.glob(os.path.join(case.folder, "*.txt")):
                shutil.copy(path, os.path.join(out, os.path.basename(case.folder) + "-" + os.path.basename(path)))
        shutil.rmtree(work, ignore_errors=True)
    print("PASS", ", ".join("%s %.2f s" % (k, v) for k, v in results.items()))


if __name__ == "__main__":
    main()
