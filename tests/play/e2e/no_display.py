#!/usr/bin/env python3
"""Starts the real program without a display and expects it to end soon,
with a non-zero exit code and a message on standard error that says so.

Usage: no_display.py GAME_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    work = tempfile.mkdtemp(prefix="vorlane-nodisplay-")
    folder = os.path.join(work, "game")
    shutil.copytree(sys.argv[1], folder)
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    try:
        try:
            r = subprocess.run(["./vorlane"], cwd=folder, env=env, capture_output=True, text=True,
                               timeout=60)
        except subprocess.TimeoutExpired:
            print("FAIL: the program kept running without a display")
            sys.exit(1)
        print("exit code:", r.returncode)
        print("stderr:", r.stderr.strip())
        if r.returncode == 0:
            print("FAIL: exit code 0")
            sys.exit(1)
        if "display" not in r.stderr.lower():
            print("FAIL: standard error does not name the missing display")
            sys.exit(1)
        print("PASS")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
