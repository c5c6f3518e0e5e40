#!/usr/bin/env python3
"""The installed game keeps each player's state in the player's home.

Usage: installed_game.py BUILD_DIR OUT_DIR

Installs BUILD_DIR into a temporary prefix that is then made read-only,
checks the layout and the desktop entry, and starts the installed command
under Xvfb with HOME and XDG_DATA_HOME in a temporary folder: it skips the
intro, quits and skips the outro. The state folder must then exist, made from
the shipped files (the read-only ones linked into the install), and the
install must be unchanged. A rating the player has is kept by an upgrade (a
new install over the old one) and the next start; another player, with no
XDG_DATA_HOME, gets a state of their own in ~/.local/share/vorlane.
"""
import hashlib
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "play", "e2e"))
from e2e_support import begin, fail, read_properties, start_xvfb  # noqa: E402

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
QUIT = (60, 481)


def tree(root):
    """path -> (mode, link target or content hash) of everything under root."""
    found = {}
    for base, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(base, name)
            st = os.lstat(path)
            if stat.S_ISLNK(st.st_mode):
                what = "-> " + os.readlink(path)
            elif stat.S_ISREG(st.st_mode):
                what = hashlib.sha256(open(path, "rb").read()).hexdigest()
            else:
                what = "dir"
            found[os.path.relpath(path, root)] = (stat.S_IMODE(st.st_mode), what)
    return found


def set_writable(root, writable):
    for base, dirs, files in os.walk(root):
        for path in [base] + [os.path.join(base, f) for f in files]:
            if os.path.islink(path):
                continue
            mode = os.stat(path).st_mode
            os.chmod(path, mode | stat.S_IWUSR if writable else mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH))


def install(build, prefix):
    if os.path.exists(prefix):
        set_writable(prefix, True)
    r = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
    if r.returncode != 0:
        fail("cmake --install failed:\n" + r.stdout + r.stderr)
    set_writable(prefix, False)


def play(prefix, env, out, name):
    """Starts the installed command, clicks through intro, menu and outro."""
    with open(os.path.join(out, name + "-stdout.txt"), "w") as log:
        proc = subprocess.Popen([os.path.join(prefix, "bin", "vorlane")], cwd=env["HOME"], env=env,
                                stdout=log, stderr=subprocess.STDOUT)
        try:
            end = time.time() + 120
            shot = False
            while proc.poll() is None and time.time() < end:
                ids = subprocess.run(["xdotool", "search", "--name", "Vorlane"], env=env,
                                     capture_output=True, text=True).stdout.split()
                if ids and not shot:
                    # The intro, drawn from the install through the links.
                    time.sleep(1.0)
                    subprocess.run(["import", "-window", "root", os.path.join(out, name + ".png")], env=env,
                                   capture_output=True)
                    shot = True
                if ids:
                    # A click skips the intro, the same place quits from the menu,
                    # and the next skips the outro.
                    subprocess.run(["xdotool", "mousemove", "--window", ids[0], str(QUIT[0]), str(QUIT[1]),
                                    "click", "1"], env=env, capture_output=True)
                try:
                    proc.wait(timeout=1.5)
                except subprocess.TimeoutExpired:
                    pass
            if proc.poll() is None:
                fail("the installed game did not end within 120 s (see %s-stdout.txt)" % name)
            if proc.returncode != 0:
                fail("the installed game ended with exit code %d (see %s-stdout.txt)" % (proc.returncode, name))
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()


def set_rating(path, name, rating):
    text = open(path, encoding="utf-8").read()
    text, n = re.subn(r'(<engine\b[^>]*\bname="%s"[^>]*\brating=")\d+(")' % re.escape(name),
                      r"\g<1>%d\2" % rating, text)
    if n != 1:
        fail("no player %s in %s" % (name, path))
    open(path, "w", encoding="utf-8").write(text)


def rating(path, name):
    m = re.search(r'<engine\b[^>]*\bname="%s"[^>]*\brating="(\d+)"' % re.escape(name),
                  open(path, encoding="utf-8").read())
    return int(m.group(1)) if m else None


def check_layout(prefix):
    for path in ["bin/vorlane", "libexec/vorlane/vorlane", "libexec/vorlane/vorlane-gamefolder",
                 "share/vorlane/engines.xml", "share/vorlane/messages_en.properties",
                 "share/vorlane/gfx/others/intro.flc", "share/applications/vorlane.desktop"] + \
            ["share/icons/hicolor/%dx%d/apps/vorlane.png" % (s, s) for s in ICON_SIZES]:
        if not os.path.isfile(os.path.join(prefix, path)):
            fail("the install has no %s" % path)
    libs = [os.path.relpath(os.path.join(b, f), prefix) for b, _, fs in os.walk(prefix) for f in fs if f.endswith(".so")]
    if not libs or any(not re.match(r"lib[^/]*/vorlane/plugins/[^/]+/[^/]+\.so$", p) for p in libs):
        fail("plug-in libraries belong under lib/vorlane/plugins: %s" % libs)
    for size in ICON_SIZES:
        with open(os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/vorlane.png" % (size, size)), "rb") as f:
            head = f.read(24)
        if head[:8] != b"\x89PNG\r\n\x1a\n" or int.from_bytes(head[16:20], "big") != size \
                or int.from_bytes(head[20:24], "big") != size:
            fail("the %d pixel icon is not a %dx%d PNG" % (size, size, size))
    validate = shutil.which("desktop-file-validate")
    if validate is None:
        fail("desktop-file-validate is not installed (Debian package desktop-file-utils; scripts/test installs it)")
    r = subprocess.run([validate, os.path.join(prefix, "share/applications/vorlane.desktop")],
                       capture_output=True, text=True)
    if r.returncode != 0 or r.stdout.strip():
        fail("desktop-file-validate: " + r.stdout + r.stderr)


def main():
    build, out = begin(sys.argv, __doc__)
    work = tempfile.mkdtemp(prefix="vorlane-install-")
    prefix = os.path.join(work, "prefix")
    home = os.path.join(work, "home")
    state = os.path.join(work, "data", "vorlane")
    os.makedirs(home)
    xvfb, display = start_xvfb("1024x768")
    try:
        install(build, prefix)
        check_layout(prefix)
        installed = tree(prefix)
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(work, "data"), DISPLAY=display,
                   SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0")

        play(prefix, env, out, "first-start")
        if tree(prefix) != installed:
            fail("the game changed its install")
        for name in ["engines.xml", "engines_user.xml", "vorlane.properties", "plugins/lynx/engines.xml"]:
            path = os.path.join(state, name)
            if not os.path.isfile(path) or os.path.islink(path):
                fail("the state folder has no copy of its own of %s" % name)
            # The game rewrites its catalogues and settings as it quits.
            shipped = open(os.path.join(prefix, "share/vorlane", name), encoding="utf-8").read()
            keys = re.findall(r'<engine\b[^>]*\bname="([^"]*)"', shipped) or list(read_properties(
                os.path.join(prefix, "share/vorlane", name)))
            missing = [k for k in keys if k not in open(path, encoding="utf-8").read()]
            if not keys or missing:
                fail("%s in the state folder lacks the shipped %s" % (name, missing or "entries"))
        for name in ["gfx/others/intro.flc", "messages_en.properties", "plugins/lynx/liblynx.so"]:
            path = os.path.join(state, name)
            if not os.path.islink(path) or not os.path.realpath(path).startswith(os.path.realpath(prefix) + "/"):
                fail("%s in the state folder is not a link into the install" % name)
        if not os.path.isdir(os.path.join(state, "saves")) or not os.path.isfile(os.path.join(state, "vorlane.log")):
            fail("the state folder has no saves folder or no log")
        if os.listdir(home):
            fail("XDG_DATA_HOME is set, yet the game wrote into HOME: %s" % os.listdir(home))

        # The player's rating, kept only with game.ih: its seal is the game's.
        player = "LOCAL FEMALE 01"
        set_rating(os.path.join(state, "engines_user.xml"), player, 1234)
        props = read_properties(os.path.join(state, "vorlane.properties"))
        with open(os.path.join(state, "vorlane.properties"), "a", encoding="utf-8") as f:
            f.write("game.ih = Y\n")
        if props.get("game.ih") == "Y":
            fail("the shipped settings already keep unsealed ratings")
        # An upgrade: the same files installed again over the old ones.
        install(build, prefix)
        play(prefix, env, out, "second-start")
        if rating(os.path.join(state, "engines_user.xml"), player) != 1234:
            fail("the second start lost the player's rating (now %s)" % rating(os.path.join(state, "engines_user.xml"), player))
        if read_properties(os.path.join(state, "vorlane.properties")).get("game.ih") != "Y":
            fail("the second start lost the player's setting")
        if tree(prefix) != installed:
            fail("the game or the upgrade changed the install")

        # Another player of this machine, with the default place for the state.
        other = os.path.join(work, "other")
        os.makedirs(other)
        env2 = dict(env, HOME=other)
        del env2["XDG_DATA_HOME"]
        play(prefix, env2, out, "other-player")
        theirs = os.path.join(other, ".local", "share", "vorlane", "engines_user.xml")
        if not os.path.isfile(theirs) or rating(theirs, player) == 1234:
            fail("the other player has no state of their own in ~/.local/share/vorlane")
        print("PASS")
    finally:
        for log in [os.path.join(state, "vorlane.log")]:
            if os.path.exists(log):
                shutil.copy(log, out)
        xvfb.terminate()
        xvfb.wait()
        set_writable(work, True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
