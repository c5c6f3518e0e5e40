"""Pieces shared by the end-to-end drivers of the real program under Xvfb."""
import glob
import os
import shutil
import subprocess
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


def start_xvfb(size):
    """Starts Xvfb on a free display it picks itself and names on a pipe;
    returns (process, display) such as ":5"."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        fail("Xvfb did not start")
    return xvfb, ":" + number
