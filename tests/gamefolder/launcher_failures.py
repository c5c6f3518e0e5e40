#!/usr/bin/env python3
"""The installed command tells its failures, and plays from a read-only state.

Usage: launcher_failures.py BUILD_DIR

Installs BUILD_DIR into a temporary prefix and starts bin/vorlane headless
(dummy video driver) with a state folder that cannot be used: a file in its
place, no home at all, a read-only one that is not up to date. Each ends with
a non-zero exit code and "Vorlane cannot start:" and the cause on standard
error, and shows the same text in a box (a stand-in zenity, else xmessage,
records what it was asked to show) when a display is named, none without.
A read-only state folder that is up to date starts the game, which says that
nothing will be saved and changes no file. Read-only is tested as a plain
user: as root, the game runs as "nobody" through setpriv (skipped, with the
reason, where that is impossible).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "play", "e2e"))
from e2e_support import fail  # noqa: E402
from installed_game import tree  # noqa: E402

SECONDS = 60
STAND_IN = """#!/bin/sh
printf '%%s\\n' "$*" >> '%s'
"""


def install(build, prefix):
    r = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
    if r.returncode != 0:
        fail("cmake --install failed:\n" + r.stdout + r.stderr)


def tools_dir(work, name, boxes):
    """A PATH of the tools the launcher uses, plus stand-ins for the named box programs."""
    folder = os.path.join(work, name)
    os.makedirs(folder)
    for tool in ("dirname", "readlink", "mkdir", "sed", "tr"):
        os.symlink(shutil.which(tool), os.path.join(folder, tool))
    for box in boxes:
        path = os.path.join(folder, box)
        with open(path, "w") as f:
            f.write(STAND_IN % os.path.join(work, box + ".log"))
        os.chmod(path, 0o755)
    return folder


def base_env(work, data):
    env = dict(os.environ, HOME=os.path.join(work, "home"), XDG_DATA_HOME=data, SDL_VIDEODRIVER="dummy",
               SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def expect_failure(name, command, env, cause, work, box):
    for log in ("zenity.log", "xmessage.log"):
        if os.path.exists(os.path.join(work, log)):
            os.remove(os.path.join(work, log))
    r = subprocess.run(command, env=env, capture_output=True, text=True, timeout=SECONDS)
    if r.returncode == 0:
        fail("%s: exit code 0" % name)
    line = [l for l in r.stderr.splitlines() if l.startswith("Vorlane cannot start:")]
    if not line or cause not in line[0]:
        fail("%s: standard error does not say %r:\n%s" % (name, cause, r.stderr))
    for program in ("zenity", "xmessage"):
        log = os.path.join(work, program + ".log")
        shown = open(log).read() if os.path.exists(log) else ""
        if program == box and line[0] not in shown:
            fail("%s: %s was not asked to show %r (it got %r)" % (name, program, line[0], shown))
        if program != box and shown:
            fail("%s: %s was asked to show %r" % (name, program, shown))
    print("ok: %s (%s): %s" % (name, box or "no box", line[0]))


def holds_lock(pid, lock):
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == lock:
                return True
    except OSError:
        pass
    return False


def run_until_locked(command, env, state, err_path, wanted=""):
    """Starts the installed game; True once it holds its folder's lock and has
    written wanted to standard error."""
    with open(err_path, "wb") as err:
        proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=err)
    lock = os.path.realpath(os.path.join(state, "vorlane.lock"))
    try:
        end = time.time() + SECONDS
        while time.time() < end and proc.poll() is None:
            if (holds_lock(proc.pid, lock) or holds_lock(proc.pid, os.path.realpath(state))) and \
                    wanted in open(err_path, errors="replace").read():
                return True
            time.sleep(0.05)
        return False
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()


def as_plain_user(command, work):
    """The command as a user without write permission on files root made; None
    when no such user can be had."""
    if os.geteuid() != 0:
        return command
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        return None
    for base, dirs, _ in os.walk(work):
        os.chmod(base, os.stat(base).st_mode | 0o755)
    return [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"] + command


def make_read_only(state):
    if os.geteuid() == 0:
        return  # the plain user cannot write root's files anyway
    for base, dirs, files in os.walk(state):
        for path in [base] + [os.path.join(base, f) for f in files]:
            if not os.path.islink(path):
                os.chmod(path, os.stat(path).st_mode & ~0o222)


def main():
    if len(sys.argv) != 2:
        fail(__doc__)
    build = sys.argv[1]
    work = tempfile.mkdtemp(prefix="vorlane-launcher-")
    try:
        prefix = os.path.join(work, "prefix")
        install(build, prefix)
        command = [os.path.join(prefix, "bin", "vorlane")]
        os.makedirs(os.path.join(work, "home"))
        data = os.path.join(work, "data")
        os.makedirs(data)
        state = os.path.join(data, "vorlane")

        # A file where the state folder should be.
        with open(state, "w") as f:
            f.write("not a folder\n")
        cause = "the state folder %s could not be brought up to date" % state
        for box, tools in (("zenity", ["zenity", "xmessage"]), ("xmessage", ["xmessage"]), (None, ["zenity"])):
            env = base_env(work, data)
            env["PATH"] = tools_dir(work, "bin-%s" % box, tools)
            if box:
                env["DISPLAY"] = ":1999"
            expect_failure("a file in place of the state folder", command, env, cause, work, box)
        if open(state).read() != "not a folder\n":
            fail("the file in place of the state folder was changed")
        os.remove(state)

        env = base_env(work, data)
        del env["HOME"]
        del env["XDG_DATA_HOME"]
        env["PATH"] = tools_dir(work, "bin-nohome", ["zenity"])
        env["WAYLAND_DISPLAY"] = "wayland-1999"
        expect_failure("no home", command, env, "HOME is not set", work, "zenity")

        # A first start makes the state folder; read-only and up to date, it plays.
        env = base_env(work, data)
        if not run_until_locked(command, env, state, os.path.join(work, "first.err")):
            fail("the first start did not run:\n" + open(os.path.join(work, "first.err")).read())
        user_command = as_plain_user(command, work)
        if user_command is None:
            print("SKIP read-only state folder: running as root without setpriv, no plain user can be had")
        else:
            make_read_only(state)
            before = tree(state)
            err_path = os.path.join(work, "read-only.err")
            if not run_until_locked(user_command, env, state, err_path, "nothing will be saved"):
                fail("a read-only state folder that is up to date did not start:\n" + open(err_path).read())
            err = open(err_path, errors="replace").read()
            if "cannot be written" not in err or "nothing will be saved" not in err:
                fail("the game in a read-only state folder did not say nothing will be saved:\n" + err)
            if tree(state) != before:
                fail("the game or the launcher changed the read-only state folder")
            print("ok: a read-only state folder that is up to date starts and says nothing will be saved")

            # Not up to date: the launcher says which file it could not bring.
            if os.geteuid() != 0:
                for base, dirs, files in os.walk(state):
                    os.chmod(base, os.stat(base).st_mode | 0o200)
            os.remove(os.path.join(state, "gfx", "others", "intro.flc"))
            make_read_only(state)
            env = base_env(work, data)
            env["PATH"] = tools_dir(work, "bin-stale", []) + ":" + os.environ["PATH"]
            expect_failure("a read-only state folder that is not up to date", user_command, env,
                           "intro.flc", work, None)
    finally:
        for base, dirs, _ in os.walk(work):
            os.chmod(base, os.stat(base).st_mode | 0o700)
        shutil.rmtree(work, ignore_errors=True)
    print("all cases ended as expected")


if __name__ == "__main__":
    main()
