#!/usr/bin/env python3
"""Starts the real program on damaged files it cannot start without.

Usage: startup_failures.py GAME_DIR OUT_DIR

Each case damages one file of a copy of GAME_DIR and starts ./vorlane there
headless (dummy video driver, no display): the program must end by itself with
a non-zero exit code, say on standard error what failed and which file, stay
under 300 MB, and leave every other file byte-identical. One case then runs
under Xvfb, where the same text must appear in a message box; its screenshot
goes to OUT_DIR and a click on OK closes the box.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from e2e_support import fail, snapshot, start_xvfb

SECONDS = 120
LIMIT_MB = 300


def entity_bomb(root, element):
    return ('<?xml version="1.0"?>\n<!DOCTYPE %s [<!ENTITY e "%s">]>\n<%s><%s name="%s"/></%s>\n'
            % (root, "A" * (200 * 1024), root, element, "&e;" * 900, root)).encode()


def truncated(path):
    data = open(path, "rb").read()
    return data[:len(data) // 2]


# (name, file, new content, a function of the old path or None to remove it,
#  text expected on stderr)
CASES = [
    ("truncated engines.xml", "engines.xml", truncated, "./engines.xml"),
    ("entity bomb engines.xml", "engines.xml", lambda p: entity_bomb("engines", "engine"), "./engines.xml"),
    ("zero-byte board picture", "gfx/board/board.png", b"", "gfx/board/board.png"),
    ("truncated board picture", "gfx/board/board.png", truncated, "gfx/board/board.png"),
    ("empty message bundle", "messages_en.properties", b"", "./messages_en.properties"),
    ("bad UTF-8 message bundle", "messages_en.properties", lambda p: open(p, "rb").read() + b"x = \xc3\x28\n",
     "./messages_en.properties"),
    ("missing engines.xml", "engines.xml", None, "./engines.xml"),
]


def unchecked(rel):
    """The log and the program's output may change, and the lock file appear."""
    return rel.endswith(".log") or rel.startswith("e2e-") or rel == "vorlane.lock"


def run(folder, env):
    """Exit code, standard error and peak memory in MB of one run."""
    err_path = os.path.join(folder, "e2e-stderr.txt")
    with open(err_path, "wb") as err:
        proc = subprocess.Popen(["./vorlane"], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=err)
        end = time.time() + SECONDS
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.time() > end:
                proc.kill()
                proc.wait()
                fail("the program did not end within %d s" % SECONDS)
            time.sleep(0.05)
    code = os.waitstatus_to_exitcode(status)
    return code, open(err_path, encoding="utf-8", errors="replace").read(), usage.ru_maxrss // 1024


def damage(folder, rel, content):
    path = os.path.join(folder, rel)
    if content is None:
        os.remove(path)
        return
    data = content(path) if callable(content) else content
    with open(path, "wb") as f:
        f.write(data)


def headless_env():
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def check(name, code, err, peak, expected):
    if code == 0:
        fail("%s: exit code 0" % name)
    if "Vorlane cannot start:" not in err or expected not in err:
        fail("%s: standard error does not say what failed in %s:\n%s" % (name, expected, err))
    if peak >= LIMIT_MB:
        fail("%s: %d MB" % (name, peak))


def find_box(env):
    """x, y, width, height of the box: the top-level window named Vorlane that
    is smaller than the game's; None while there is none."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True,
                          text=True).stdout
    for line in tree.splitlines():
        m = re.search(r'"Vorlane":.*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
        if m:
            w, h, x, y = (int(v) for v in m.groups())
            if w < 800 and h < 600:
                return x, y, w, h
    return None


def message_box_case(source, work, out):
    for tool in ("Xvfb", "xdotool", "xwininfo", "import", "convert"):
        if shutil.which(tool) is None:
            print("message box case skipped: no %s" % tool)
            return
    folder = os.path.join(work, "box")
    shutil.copytree(source, folder)
    damage(folder, "engines.xml", truncated)
    xvfb, display = start_xvfb("1024x768")
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0")
    proc = None
    try:
        err = open(os.path.join(folder, "e2e-stderr.txt"), "wb")
        proc = subprocess.Popen(["./vorlane"], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=err)
        # The text reaches standard error just before the box opens.
        err_path = os.path.join(folder, "e2e-stderr.txt")
        end = time.time() + 60
        while "Vorlane cannot start:" not in open(err_path, errors="replace").read():
            if proc.poll() is not None:
                fail("message box: the program ended (exit %s) before it said why" % proc.returncode)
            if time.time() > end:
                fail("message box: the program did not say why it cannot start")
            time.sleep(0.2)
        box = None
        while box is None and time.time() < end:
            box = find_box(env)
            time.sleep(0.2)
        if box is None:
            fail("message box: no box appeared")
        x, y, w, h = box
        time.sleep(0.5)
        shot = os.path.join(out, "startup-failure-box.png")
        subprocess.run(["import", "-window", "root", shot], env=env, capture_output=True)
        # Its line of text is not one flat colour.
        spread = subprocess.run(["convert", shot, "-crop", "%dx20+%d+%d" % (w - 20, x + 10, y + 16), "-format",
                                 "%[fx:standard_deviation]", "info:"], capture_output=True, text=True).stdout
        if not spread or float(spread) < 0.02:
            fail("message box: no text drawn (%s), see %s" % (spread, shot))
        if proc.poll() is not None:
            fail("message box: the program ended (exit %s) without waiting for the box" % proc.returncode)
        # OK sits centred near the bottom of the box.
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h - 27), "click", "1"], env=env,
                       check=True)
        try:
            code = proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            fail("message box: Return did not close the box and end the program")
        err.close()
        text = open(os.path.join(folder, "e2e-stderr.txt"), encoding="utf-8", errors="replace").read()
        check("message box", code, text, 0, "./engines.xml")
        print("ok: message box, exit %d, screenshot %s" % (code, shot))
    finally:
        if proc and proc.poll() is None:
            proc.kill()
            proc.wait()
        xvfb.terminate()
        xvfb.wait()


def main():
    if len(sys.argv) != 3:
        fail(__doc__)
    source, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="vorlane-startup-")
    try:
        for name, rel, content, expected in CASES:
            folder = os.path.join(work, "case")
            shutil.rmtree(folder, ignore_errors=True)
            shutil.copytree(source, folder)
            damage(folder, rel, content)
            before = snapshot(folder, unchecked)
            code, err, peak = run(folder, headless_env())
            check(name, code, err, peak, expected)
            after = snapshot(folder, unchecked)
            if after != before:
                changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
                fail("%s: files changed: %s" % (name, changed))
            print("ok: %s, exit %d, %d MB: %s" % (name, code, peak, err.strip().splitlines()[-1]))
        message_box_case(source, work, out)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("all %d cases ended as expected" % (len(CASES) + 1))


if __name__ == "__main__":
    main()
