"""Pieces shared by the end-to-end drivers of the real program under Xvfb."""
import glob
import os
import shutil
import sys

BOARD_X, BOARD_Y, PITCH = 129, 55, 23


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def read_properties(path):
    values = {}
    if os.path.exists(path):
        for line in open(path, encoding="utf-8"):
            if "=" in line:
                k, v = line.split("=", 1)
                values[k.strip()] = v.strip()
    return values


def begin(argv, usage):
    """Checks the arguments and the tools (exit 77 skips), empties OUT_DIR of
    old screenshots and returns (GAME_DIR, OUT_DIR)."""
    if len(argv) != 3:
        fail(usage)
    for tool in ("Xvfb", "xdotool", "import"):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            sys.exit(77)
    source, out = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    for old in glob.glob(os.path.join(out, "*.png")):
        os.remove(old)
    return source, out
