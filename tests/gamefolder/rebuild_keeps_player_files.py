#!/usr/bin/env python3
"""A rebuild keeps what the player has in the game folder.

Usage: rebuild_keeps_player_files.py BUILD_DIR

Plays the player's part in BUILD_DIR/game (ratings changed in both catalogues
and the plug-in's, a player added, a setting changed, a saved game, a received
face), runs the build step of scripts/run (cmake --build BUILD_DIR --target
gamefolder) and checks that all of it is intact, while the build's files are
brought up to date: a shipped file still as an earlier build shipped it, and a
picture and the message texts that were changed. The folder is put back as it
was afterwards, also after a run that was cut short.
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys

MANIFEST = "shipped.sha256"
TOUCHED = ["engines.xml", "engines_user.xml", "plugins/lynx/engines.xml", "vorlane.properties",
           "log.properties", "help/index.html", "messages_en.properties", "gfx/board/board.png", MANIFEST]
ADDED = ["saves/rebuild-test.xml", "gfx/received-by-rebuild-test/Peer.flc"]


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def restore(game, backup):
    """Puts back the files of a run that may not have finished."""
    if not os.path.isdir(backup):
        return
    for name in TOUCHED:
        if os.path.exists(os.path.join(backup, name)):
            write(os.path.join(game, name), read(os.path.join(backup, name)))
    for name in ADDED:
        if os.path.exists(os.path.join(game, name)):
            os.remove(os.path.join(game, name))
    shutil.rmtree(os.path.join(game, "gfx", "received-by-rebuild-test"), ignore_errors=True)
    shutil.rmtree(backup)


def set_first_rating(path, rating):
    text = read(path).decode("utf-8")
    text, n = re.subn(r'(<engine\b[^>]*\brating=")\d+(")', r"\g<1>%d\2" % rating, text, count=1)
    if n != 1:
        fail("no rating in %s" % path)
    write(path, text.encode("utf-8"))


def build(build_dir):
    r = subprocess.run(["cmake", "--build", build_dir, "--target", "gamefolder"], capture_output=True, text=True)
    if r.returncode != 0:
        fail("the build step failed:\n" + r.stdout + r.stderr)
    return r.stdout


def main():
    if len(sys.argv) != 2:
        fail(__doc__)
    build_dir = os.path.abspath(sys.argv[1])
    game = os.path.join(build_dir, "game")
    shipped = os.path.join(build_dir, "shipped")
    backup = os.path.join(build_dir, "tests", "gamefolder", "rebuild-test-backup")
    restore(game, backup)
    build(build_dir)

    partial = backup + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    for name in TOUCHED:
        write(os.path.join(partial, name), read(os.path.join(game, name)))
    os.rename(partial, backup)
    try:
        # The player's part.
        set_first_rating(os.path.join(game, "engines.xml"), 1234)
        set_first_rating(os.path.join(game, "plugins/lynx/engines.xml"), 1111)
        user = os.path.join(game, "engines_user.xml")
        set_first_rating(user, 987)
        text = read(user).decode("utf-8")
        player = re.search(r"(?s)  <engine\b.*?</engine>\n", text).group(0)
        added = re.sub(r'name="[^"]*"', 'name="REBUILD TEST PLAYER"', player, count=1)
        write(user, text.replace("</engines>", added + "</engines>").encode("utf-8"))
        props = os.path.join(game, "vorlane.properties")
        text = read(props).decode("utf-8")
        text, n = re.subn(r"(?m)^game\.showmovenumbers = Y$", "game.showmovenumbers = N", text)
        if n != 1:
            fail("the shipped settings do not show move numbers")
        write(props, text.encode("utf-8"))
        write(os.path.join(game, ADDED[0]), b"<vorlaneSave/>\n")
        write(os.path.join(game, ADDED[1]), b"a face a peer sent")
        player_files = {name: read(os.path.join(game, name)) for name in
                        ["engines.xml", "engines_user.xml", "plugins/lynx/engines.xml", "vorlane.properties"] + ADDED}

        # What an earlier build shipped, untouched since: the manifest names it.
        earlier = {"help/index.html": b"<html>an earlier build's help</html>\n",
                   "log.properties": b"log4cpp.rootCategory=DEBUG, file\n"}
        manifest = read(os.path.join(game, MANIFEST)).decode("utf-8")
        for name, data in earlier.items():
            write(os.path.join(game, name), data)
            manifest, n = re.subn(r"(?m)^[0-9a-f]{64}  %s$" % re.escape(name),
                                  "%s  %s" % (hashlib.sha256(data).hexdigest(), name), manifest)
            if n != 1:
                fail("%s is not in the manifest" % name)
        write(os.path.join(game, MANIFEST), manifest.encode("utf-8"))
        # The build's own files, changed in the folder.
        write(os.path.join(game, "messages_en.properties"), b"game.started = changed\n")
        write(os.path.join(game, "gfx/board/board.png"), b"not a picture")

        output = build(build_dir)

        for name, data in player_files.items():
            if read(os.path.join(game, name)) != data:
                fail("the rebuild replaced the player's %s" % name)
        for name in list(earlier) + ["messages_en.properties", "gfx/board/board.png"]:
            if read(os.path.join(game, name)) != read(os.path.join(shipped, name)):
                fail("the rebuild left %s out of date" % name)
        if "Kept your" not in output or "engines_user.xml" not in output:
            fail("the build did not say which files it kept:\n" + output)
        print("PASS")
    finally:
        restore(game, backup)


if __name__ == "__main__":
    main()
