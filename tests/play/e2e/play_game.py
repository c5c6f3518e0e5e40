#!/usr/bin/env python3
"""Plays one whole game of the real program under Xvfb by mouse clicks.

Usage: play_game.py GAME_DIR OUT_DIR [PLUGIN_LIBRARY CATALOGUE_TOOL]

A copy of GAME_DIR is played in: X is a person (these clicks), O a computer
engine. With PLUGIN_LIBRARY, O is that plug-in (the test probe, which exports no
pause and thinks on its first turn until the script lets it go on), installed
into the copy; while it is on turn the script presses PAUSE, checks that the
game holds after its move, and presses CONTINUE. Its catalogue entry is sealed
with CATALOGUE_TOOL, so the program must keep the entry's rating at its start.
The script skips the intro with a click, clicks free squares until the game
ends, checks the result text on the message strip (through the log of the
strip's messages) and the refitted ratings in the catalogue, quits through the
outro and expects exit code 0. Screenshots of the board go to OUT_DIR.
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

from e2e_support import BOARD_X, BOARD_Y, PITCH, begin, fail, install_plugin, read_properties, start_xvfb
COMPUTER = os.environ.get("VORLANE_E2E_OPPONENT", "")
PAUSE_BUTTON, CONTINUE_BUTTON = (60, 90), (60, 113)
PLUGIN_NAME = "PROBE"


PLUGIN_RATING = 1000


def write_properties(path, values):
    with open(path, "w", encoding="utf-8") as f:
        for k in sorted(values):
            f.write("%s = %s\n" % (k, values[k]))


def catalogue(folder):
    """name -> (sort, type, rating) of every player in the engines files."""
    players = {}
    for path in [os.path.join(folder, "engines.xml"), os.path.join(folder, "engines_user.xml")] + \
            glob.glob(os.path.join(folder, "plugins", "*", "engines.xml")):
        if not os.path.exists(path):
            continue
        for e in ET.parse(path).getroot().iter("engine"):
            players[e.get("name")] = (e.get("sort"), e.get("type"), e.get("rating"))
    return players


def raise_rating(folder, name, rating):
    for path in [os.path.join(folder, "engines.xml"), os.path.join(folder, "engines_user.xml")]:
        if not os.path.exists(path):
            continue
        text = open(path, encoding="utf-8").read()
        pattern = r'(<engine\b[^>]*\bname="%s"[^>]*\brating=")\d+(")' % re.escape(name)
        text, n = re.subn(pattern, r"\g<1>%d\2" % rating, text)
        if n:
            open(path, "w", encoding="utf-8").write(text)
            return
    fail("could not set the rating of %s" % name)


class Program:
    def __init__(self, folder, display):
        self.folder = folder
        self.env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11")
        # Leaks are the unit tests' business; in a sanitizer build the
        # system's X11 and D-Bus set-up would fail this run at exit.
        self.env["ASAN_OPTIONS"] = "detect_leaks=0"
        self.log = open(os.path.join(folder, "e2e-stdout.txt"), "w")
        self.proc = subprocess.Popen(["./vorlane"], cwd=folder, env=self.env, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        self.window = None

    def find_window(self, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            r = subprocess.run(["xdotool", "search", "--name", "Vorlane"], env=self.env,
                               capture_output=True, text=True)
            ids = r.stdout.split()
            if ids:
                self.window = ids[0]
                return
            if self.proc.poll() is not None:
                fail("the program ended before its window appeared (exit %s)" % self.proc.returncode)
            time.sleep(0.2)
        fail("no window titled Vorlane")

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y)], env=self.env,
                       check=True)
        time.sleep(0.08)
        subprocess.run(["xdotool", "click", "1"], env=self.env, check=True)

    def shot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, capture_output=True)


def thread_names(pid):
    names = []
    for task in glob.glob("/proc/%d/task/*/comm" % pid):
        try:
            names.append(open(task).read().strip())
        except OSError:
            pass
    return names


def log_text(folder):
    text = ""
    for path in glob.glob(os.path.join(folder, "*.log")):
        text += open(path, encoding="utf-8", errors="replace").read()
    return text


def main():
    plugin, tool = sys.argv[3:5] if len(sys.argv) == 5 else (None, None)
    source, out = begin(sys.argv[:3], __doc__)
    work = tempfile.mkdtemp(prefix="vorlane-e2e-")
    folder = os.path.join(work, "game")
    shutil.copytree(source, folder)
    for old in glob.glob(os.path.join(folder, "*.log")):
        os.remove(old)
    if plugin:
        install_plugin(folder, plugin, tool, PLUGIN_NAME, PLUGIN_RATING, 6)

    before = catalogue(folder)
    humans = [n for n, (sort, _, _) in before.items() if sort == "LOCAL"]
    computers = [n for n, (sort, typ, _) in before.items() if sort == "COMPUTER" and typ in ("40", "41", "42", "43")]
    if not humans or not (computers or COMPUTER):
        fail("the catalogue has no person or no basic computer engine: %s" % before)
    opponent = PLUGIN_NAME if plugin else COMPUTER or sorted(computers)[0]
    person = sorted(humans)[0]
    # The person starts far above the engine, so the engine's (likely) win
    # is a surprise that moves both ratings; game.ih keeps the edited rating.
    # Against the plug-in every rating must hold by its seal instead.
    if not plugin:
        raise_rating(folder, person, 1400)
    before = catalogue(folder)
    props = read_properties(os.path.join(folder, "vorlane.properties"))
    props.update({"game.start.engineNameX": person, "game.start.engineNameO": opponent,
                  "game.start.type": "0", "graphics.screen.fullscreen": "N",
                  "game.ih": "N" if plugin else "Y"})
    write_properties(os.path.join(folder, "vorlane.properties"), props)
    # The moves and the strip's texts are read from the debug log.
    logprops = os.path.join(folder, "log.properties")
    if os.path.exists(logprops):
        text = open(logprops).read()
        text = re.sub(r"(?m)^(log4cpp\.rootCategory\s*=\s*)\w+", r"\1DEBUG", text)
        text = re.sub(r"(?m)^(log4cpp\.appender\.\w+\.maxFileSize\s*=\s*)\d+", r"\g<1>1000000000", text)
        open(logprops, "w").write(text)

    xvfb, display = start_xvfb("1024x768")
    prog = None
    try:
        prog = Program(folder, display)
        prog.find_window()
        time.sleep(1.0)
        # Xvfb has no GPU: SDL's software renderer draws, and no thread of a
        # GL software rasteriser runs.
        rasteriser = [n for n in thread_names(prog.proc.pid) if n.startswith(("llvmpipe", "softpipe"))]
        if rasteriser:
            fail("GL rasteriser threads run under Xvfb: %s" % rasteriser)
        prog.shot(os.path.join(out, "00-intro.png"))
        prog.click(400, 300)  # skip the intro
        wait_for(folder, r"Referee::run\(\)|game\.started|Text message: .*", 60, prog)
        time.sleep(1.0)
        prog.shot(os.path.join(out, "01-start.png"))

        taken = {}
        moves_seen = -1
        last_click = 0.0
        shots = 0
        start = time.time()
        result = None
        paused = not plugin
        while time.time() - start < 240:
            log = log_text(folder)
            plays = re.findall(r"Plays (\w),\[(\d+),(\d+)\]", log)
            for side, r, c in plays:
                taken[(int(r), int(c))] = side
            if "Game finished in Referee::run()" in log or "Referee::run() quits" in log:
                result = log
                break
            fresh = len(plays) != moves_seen
            moves_seen = len(plays)
            if not paused and moves_seen % 2 == 1:
                pause_while_on_turn(prog, folder, out, moves_seen)
                paused = True
                continue
            # X (the person) is to move; a click that was lost is repeated.
            if moves_seen % 2 == 0 and (fresh or time.time() - last_click > 3.0):
                last_click = time.time()
                if True:
                    square = choose(taken)
                    prog.click(BOARD_X + square[1] * PITCH + 11, BOARD_Y + square[0] * PITCH + 11)
                    # No screenshot while the pause waits for the plug-in's turn.
                    if moves_seen % 6 == 0 and shots < 10 and paused:
                        time.sleep(0.4)
                        prog.shot(os.path.join(out, "%02d-move%03d.png" % (2 + shots, moves_seen)))
                        shots += 1
            time.sleep(0.15)
        if result is None:
            fail("the game did not end within 240 s")
        time.sleep(1.5)
        prog.shot(os.path.join(out, "90-finished.png"))

        texts = re.findall(r"Text message: (.*)", log_text(folder))
        messages = read_properties(os.path.join(folder, "messages_en.properties"))
        win = messages.get("game.result.win", "")
        expected = [win.replace("%c", s) for s in "XO"] + [messages.get("game.result.draw", "<draw>")]
        shown = [t for t in texts if t.strip() in [e.strip() for e in expected]]
        if not shown:
            fail("no result text on the message strip; texts were: %s" % texts[-8:])
        print("result on the strip:", shown[-1])

        prog.click(60, 481)  # quit
        time.sleep(1.5)
        prog.shot(os.path.join(out, "95-outro.png"))
        prog.click(400, 300)  # skip the outro
        try:
            code = prog.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            fail("the program did not end after the outro")
        if code != 0:
            fail("exit code %d" % code)

        after = catalogue(folder)
        if plugin and ("Wrong hash in game engine: %s" % PLUGIN_NAME in log_text(folder) or
                       abs(int(after[PLUGIN_NAME][2]) - PLUGIN_RATING) > 80):
            fail("the program did not keep the sealed rating %d of %s: %s" %
                 (PLUGIN_RATING, PLUGIN_NAME, after[PLUGIN_NAME][2]))
        changed = [n for n in (person, opponent) if before[n][2] != after.get(n, (None, None, None))[2]]
        # An expected result between far ratings may leave both as they were.
        if not changed and not plugin:
            fail("no rating changed: %s / %s" % ((before[person], before[opponent]),
                                                  (after.get(person), after.get(opponent))))
        print("ratings:", {n: (before[n][2], after[n][2]) for n in (person, opponent)})
        print("PASS")
    finally:
        for path in glob.glob(os.path.join(folder, "*.log")) + [os.path.join(folder, "e2e-stdout.txt")]:
            if os.path.exists(path):
                shutil.copy(path, out)
        if prog and prog.proc.poll() is None:
            prog.proc.send_signal(signal.SIGKILL)
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def pause_while_on_turn(prog, folder, out, moves):
    """The plug-in is on turn (it says so by a file and thinks until told to
    go on): PAUSE waits for its move, then the game holds until CONTINUE."""
    messages = read_properties(os.path.join(folder, "messages_en.properties"))
    text = lambda key: r"(?m)Text message: %s\s*$" % re.escape(messages[key])
    played = lambda: len(re.findall(r"Plays \w,\[\d+,\d+\]", log_text(folder)))
    plugin_dir = os.path.join(folder, "plugins", "probe")
    end = time.time() + 60
    while not os.path.exists(os.path.join(plugin_dir, "on-turn")):
        if time.time() > end:
            fail("the plug-in was not asked for a move")
        if prog.proc.poll() is not None:
            fail("the program ended early (exit %s)" % prog.proc.returncode)
        time.sleep(0.1)
    prog.click(*PAUSE_BUTTON)
    wait_for(folder, text("game.paused.waiting"), 60, prog)
    if played() != moves:
        fail("a move was played while the plug-in was still thinking")
    open(os.path.join(plugin_dir, "go"), "w").close()
    wait_for(folder, text("game.paused"), 60, prog)
    if played() != moves + 1:
        fail("the plug-in's move did not come before the pause")
    time.sleep(2.5)
    prog.shot(os.path.join(out, "50-paused.png"))
    if played() != moves + 1:
        fail("a move was played while the game was paused")
    prog.click(*CONTINUE_BUTTON)
    wait_for(folder, text("game.continuing"), 60, prog)
    print("paused and continued while the plug-in was on turn")


def wait_for(folder, pattern, timeout, prog):
    end = time.time() + timeout
    while time.time() < end:
        if re.search(pattern, log_text(folder)):
            return
        if prog.proc.poll() is not None:
            fail("the program ended early (exit %s)" % prog.proc.returncode)
        time.sleep(0.2)
    fail("timed out waiting for %s in the log" % pattern)


def choose(taken):
    """A free square: next to the person's own stones where possible."""
    own = [sq for sq, side in taken.items() if side == "X"]
    candidates = []
    for (r, c) in own:
        for dr, dc in ((0, 1), (1, 0), (1, 1), (1, -1), (0, -1), (-1, 0), (-1, -1), (-1, 1)):
            sq = (r + dr, c + dc)
            if 0 <= sq[0] < 19 and 0 <= sq[1] < 19 and sq not in taken:
                candidates.append(sq)
    if candidates:
        return candidates[0]
    for r in range(9, 19):
        for c in range(9, 19):
            if (r, c) not in taken:
                return (r, c)
    for r in range(19):
        for c in range(19):
            if (r, c) not in taken:
                return (r, c)
    return (0, 0)


if __name__ == "__main__":
    main()
