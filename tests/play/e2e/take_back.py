#!/usr/bin/env python3
"""TAKE BACK in the real program under Xvfb while a plug-in hangs in its move,
ignoring the stop.

Usage: take_back.py GAME_DIR OUT_DIR PLUGIN_LIBRARY CATALOGUE_TOOL

PLUGIN_LIBRARY is the test probe, installed into a copy of GAME_DIR as the
player PROBE (X, hanging in its first move) against a person (O) in the
training mode. After the click on TAKE BACK:
- the window goes on presenting frames while the game's thread is stopping
  (frame lines in the log between the click and the end of the thread);
- the message strip names the player and the reason;
- a second click changes nothing but the message, and QUIT ends the program
  with status 0.
A screenshot goes to OUT_DIR.
"""
import os
import re
import shutil
import sys
import tempfile
import time

from e2e_support import (SKIP, QUIT, Program, begin, fail, install_plugin, prepare, read_properties,
                         start_xvfb, wait_for)

TAKE_BACK = (60, 159)
HANGS = 8
MESSAGE = "Text message: PROBE stopped working: stopped answering in move"


def main():
    if len(sys.argv) != 5:
        fail(__doc__)
    source, out = begin(sys.argv[:3], __doc__)
    library, tool = sys.argv[3], sys.argv[4]
    work = tempfile.mkdtemp(prefix="vorlane-takeback-")
    folder = os.path.join(work, "game")
    prepare(source, folder, "PROBE", "LOCAL FEMALE 01", log_levels={"root": "DEBUG"})
    install_plugin(folder, library, tool, "PROBE", 1000, HANGS)
    settings = os.path.join(folder, "vorlane.properties")
    props = read_properties(settings)
    props["game.start.type"] = "1"
    with open(settings, "w", encoding="utf-8") as f:
        for k in sorted(props):
            f.write("%s = %s\n" % (k, props[k]))
    journal = os.path.join(folder, "probe-journal")

    def on_turn():
        return os.path.exists(journal) and any(line.split()[1:2] == ["waiting"] for line in open(journal))

    xvfb, display = start_xvfb("1024x768")
    prog = None
    try:
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0",
                   VORLANE_PROBE_JOURNAL=journal)
        prog = Program(folder, env)
        prog.click(*SKIP)
        wait_for(on_turn, 60, "the probe's turn")
        time.sleep(0.5)
        prog.click(*TAKE_BACK)
        wait_for(lambda: MESSAGE in prog.log(), 30, "the message naming PROBE")
        time.sleep(0.5)  # for the picture: the strip shows the text a frame later
        os.system("import -display %s -window %s %s" % (display, prog.window, os.path.join(out, "take-back.png")))
        lines = prog.log().splitlines()
        click = next(i for i, l in enumerate(lines) if l.endswith("onMouseClick on menu item dId 14"))
        ended = next((i for i in range(click, len(lines)) if lines[i].endswith("Referee::run() quits")), None)
        if ended is None:
            fail("the game's thread did not end after TAKE BACK")
        frames = sum(1 for l in lines[click:ended] if " frames - Frame begin " in l)
        print("frames presented while the game's thread stopped: %d" % frames)
        if frames == 0:
            fail("the window presented no frame while the game's thread stopped")
        if sum(1 for l in lines if l.endswith(MESSAGE)) != 1:
            fail("the message was not shown once")
        if any(re.search(r"Plays [XO],", l) for l in lines):
            fail("a move was played")
        prog.click(*TAKE_BACK)
        wait_for(lambda: prog.log().count(MESSAGE) == 2, 30, "the message told again")
        prog.click(*QUIT)
        code = prog.proc.wait(timeout=60)
        if code != 0:
            fail("exit status %s after QUIT" % code)
    finally:
        if prog and prog.proc.poll() is None:
            prog.proc.kill()
            prog.proc.wait()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
