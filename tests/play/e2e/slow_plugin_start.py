#!/usr/bin/env python3
"""The real program under Xvfb with a plug-in whose library hangs while it loads.

Usage: slow_plugin_start.py GAME_DIR OUT_DIR PLUGIN_LIBRARY CATALOGUE_TOOL

PLUGIN_LIBRARY is the slow-loading test probe, installed as the player PROBE
(X) against a person (O); its library's constructor sleeps two minutes. The
game of the start and two NEW GAMEs each show the board with the waiting
text while its host loads the library; each NEW GAME and the QUIT that
follows are handled within 1 s (from the log), and every host the program
started has ended (no process, no zombie of the program's) soon after its
game was stopped. Screenshots go to OUT_DIR; the copy of the game folder
stays in the temporary directory when the run fails.
"""
import os
import shutil
import sys
import tempfile
import time

from e2e_support import SKIP, QUIT, Program, begin, fail, install_plugin, prepare, start_xvfb
from clean_ends import NEW_GAME, log_times, wait_for

HOST_ENDS_WITHIN = 10


def hosts(journal):
    """The pids of the hosts that began to load the library, in order."""
    if not os.path.exists(journal):
        return []
    return [int(line.split()[0]) for line in open(journal) if line.split()[1:2] == ["loading"]]


def alive(pid, parent):
    """Whether the process runs, or is a zombie that the program has not reaped."""
    try:
        fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    except OSError:
        return False
    return fields[0] != "Z" or int(fields[1]) == parent


def main():
    if len(sys.argv) != 5:
        fail(__doc__)
    source, out = begin(sys.argv[:3], __doc__)
    library, tool = sys.argv[3], sys.argv[4]
    folder = os.path.join(tempfile.mkdtemp(prefix="vorlane-slowload-"), "game")
    prepare(source, folder, "PROBE", "LOCAL FEMALE 01", log_levels={"root": "DEBUG"})
    install_plugin(folder, library, tool, "PROBE", 1000, 0)
    journal = os.path.join(folder, "probe-journal")
    xvfb, display = start_xvfb("1024x768")
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0",
               VORLANE_PROBE_JOURNAL=journal, VORLANE_PROBE_LOAD_MS="120000")
    prog = None
    results = {}
    try:
        prog = Program(folder, env)
        prog.click(*SKIP)
        for game in range(3):
            what = "the game of the start" if game == 0 else "NEW GAME %d" % game
            if game:
                prog.click(*NEW_GAME)
            wait_for(lambda: len(hosts(journal)) > game, 60, "%s: its host loading the library" % what)
            wait_for(lambda: prog.log().count("Waiting for PROBE to get ready") > game, 20,
                     "%s: the waiting text" % what)
            if game:
                text = prog.log()
                begins = log_times(text, "eventServiceUMNewGame(INT type), type: 0, start")
                ends = log_times(text, "eventServiceUMNewGame(INT type), type: 0, end")
                if len(begins) < game or len(ends) < game:
                    fail("%s: the log lacks its lines" % what)
                results[what] = ends[-1] - begins[-1]
                earlier = hosts(journal)[game - 1]
                wait_for(lambda: not alive(earlier, prog.pid), HOST_ENDS_WITHIN,
                         "%s: the end of the stopped game's host %d" % (what, earlier))
            time.sleep(0.5)  # for the picture: the strip shows the text a frame later
            os.system("import -display %s -window %s %s" % (display, prog.window,
                                                             os.path.join(out, "slow-load-%d.png" % game)))
            if "Plays X," in prog.log():
                fail("%s: the library loaded, though it sleeps two minutes" % what)
        prog.click(*QUIT)
        code = prog.proc.wait(timeout=30)
        if code != 0:
            fail("QUIT: exit status %s" % code)
        text = prog.log()
        stops, stopped = log_times(text, "stopGomokuGame(), referee stop"), log_times(text, "referee stopped")
        # Each stop with the first end of a stop after it.
        took = [min([b for b in stopped if b >= a] or [float("inf")]) - a for a in stops]
        if len(stops) < 3:
            fail("the log has %d stops of games, not 3" % len(stops))
        results["the longest stop of a game"] = max(took)
        for pid in hosts(journal):
            wait_for(lambda: not alive(pid, prog.pid), HOST_ENDS_WITHIN, "the end of host %d" % pid)
        for what, took in results.items():
            print("%s: %.3f s" % (what, took))
            if took > 1.0:
                fail("%s took %.2f s while the library loads" % (what, took))
    finally:
        if prog and prog.proc.poll() is None:
            prog.proc.kill()
            prog.proc.wait()
        for pid in hosts(journal):
            if alive(pid, -1):
                os.kill(pid, 9)
        xvfb.kill()
        xvfb.wait()
    print("PASS", ", ".join("%s %.2f s" % (k, v) for k, v in results.items()))
    # A failed run's copy stays for its log.
    shutil.rmtree(os.path.dirname(folder), ignore_errors=True)


if __name__ == "__main__":
    main()
