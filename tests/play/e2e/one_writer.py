#!/usr/bin/env python3
"""One copy of the real program per game folder.

Usage: one_writer.py GAME_DIR [VORLANE_CATALOGUE]

Headless copies (dummy video driver) of ./vorlane in copies of GAME_DIR: a
second copy started on a folder that a running copy uses ends at once with a
non-zero exit code, says on standard error which process holds which folder,
and leaves every file as it was; so does one started through a link to the
folder, or with a folder where the lock file should be, or from a folder of
its own whose catalogue links into the running copy's folder (and the other
way round). A copy in a folder of its own runs beside it, a copy killed with SIGKILL leaves no lock behind, and
of two copies started together exactly one runs. The catalogue tool does not
seal a plug-in's catalogue that a running copy would write over.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from e2e_support import fail, snapshot

SECONDS = 60
LOCK = "vorlane.lock"


def env():
    e = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0")
    e.pop("DISPLAY", None)
    e.pop("WAYLAND_DISPLAY", None)
    return e


class Copy:
    def __init__(self, folder, port):
        self.folder = folder
        self.err_path = os.path.join(tempfile.mkdtemp(prefix="vorlane-err-"), "stderr.txt")
        self.err = open(self.err_path, "wb")
        self.proc = subprocess.Popen(["./vorlane"], cwd=folder, env=env(), stdout=subprocess.DEVNULL,
                                     stderr=self.err)
        self.port = port

    def stderr(self):
        return open(self.err_path, encoding="utf-8", errors="replace").read()

    def holds_lock(self):
        """The copy keeps the lock file (or the folder in its place) open only
        while it holds the lock."""
        target = os.path.realpath(os.path.join(self.folder, LOCK))
        try:
            fds = os.listdir("/proc/%d/fd" % self.proc.pid)
        except OSError:
            return False
        for fd in fds:
            try:
                if os.readlink("/proc/%d/fd/%s" % (self.proc.pid, fd)) == target:
                    return True
            except OSError:
                pass
        return False

    def running(self):
        """True once this copy holds its folder's lock; False when it ended."""
        end = time.time() + SECONDS
        while time.time() < end:
            if self.proc.poll() is not None:
                return False
            if self.holds_lock():
                return True
            time.sleep(0.05)
        fail("%s: the copy neither ran nor ended within %d s" % (self.folder, SECONDS))

    def ended(self):
        try:
            return self.proc.wait(timeout=SECONDS)
        except subprocess.TimeoutExpired:
            fail("%s: the second copy did not end within %d s" % (self.folder, SECONDS))

    def kill(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()
        self.err.close()


def prepare(source, folder, port):
    shutil.copytree(source, folder, symlinks=True)
    path = os.path.join(folder, "vorlane.properties")
    lines = [l for l in open(path, encoding="utf-8") if not l.startswith("server.port ")]
    lines.append("server.port = %d\n" % port)
    open(path, "w", encoding="utf-8").writelines(lines)


def expect_refused(name, folder, holder, start_in):
    before = snapshot(folder, lambda rel: rel.endswith(".log"))
    second = Copy(start_in, 0)
    code = second.ended()
    second.kill()
    err = second.stderr()
    real = os.path.realpath(folder)
    if code == 0:
        fail("%s: the second copy ended with exit code 0" % name)
    wanted = "Vorlane cannot start: another copy of Vorlane"
    if wanted not in err or real not in err:
        fail("%s: standard error does not say which copy holds %s:\n%s" % (name, real, err))
    if holder is not None and "(process %d)" % holder.proc.pid not in err:
        fail("%s: standard error does not name process %d:\n%s" % (name, holder.proc.pid, err))
    after = snapshot(folder, lambda rel: rel.endswith(".log"))
    if after != before:
        changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
        fail("%s: the second copy changed %s" % (name, changed))
    print("ok: %s, exit %d: %s" % (name, code, err.strip().splitlines()[-1]))


def seal_refused(tool, folder, holder):
    catalogue = os.path.join(folder, "plugins", "wren", "engines.xml")
    before = open(catalogue, "rb").read()
    run = subprocess.run([tool, "--seal", catalogue], capture_output=True, text=True, timeout=SECONDS,
                         env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
    if run.returncode == 0 or "(process %d) is running in" % holder.proc.pid not in run.stderr:
        fail("the catalogue tool sealed a running game's catalogue (exit %d):\n%s%s" %
             (run.returncode, run.stdout, run.stderr))
    if open(catalogue, "rb").read() != before:
        fail("the refused catalogue tool changed %s" % catalogue)
    print("ok: the catalogue tool refuses: %s" % run.stderr.strip())


def main():
    if len(sys.argv) not in (2, 3):
        fail(__doc__)
    source = sys.argv[1]
    tool = sys.argv[2] if len(sys.argv) == 3 else None
    work = tempfile.mkdtemp(prefix="vorlane-one-writer-")
    copies = []
    try:
        base = 19300 + os.getpid() % 20
        first_folder = os.path.join(work, "game")
        prepare(source, first_folder, base)
        first = Copy(first_folder, base)
        copies.append(first)
        if not first.running():
            fail("the first copy ended (exit %s):\n%s" % (first.proc.returncode, first.stderr()))

        expect_refused("second copy in the same folder", first_folder, first, first_folder)
        os.symlink(first_folder, os.path.join(work, "link"))
        expect_refused("second copy through a link to the folder", first_folder, first, os.path.join(work, "link"))
        # A folder of its own whose players' file links into the first one's:
        # both would write that file, and one copy's results would be lost.
        linked_folder = os.path.join(work, "linked")
        prepare(source, linked_folder, base + 80)
        os.remove(os.path.join(linked_folder, "engines_user.xml"))
        os.symlink(os.path.join(first_folder, "engines_user.xml"), os.path.join(linked_folder, "engines_user.xml"))
        expect_refused("second copy whose catalogue links into the first one's folder", first_folder, first,
                       linked_folder)
        if first.proc.poll() is not None:
            fail("the first copy ended while the others were refused")
        if tool:
            seal_refused(tool, first_folder, first)

        # A folder of its own (as for a network game between two copies here).
        own_folder = os.path.join(work, "own")
        prepare(source, own_folder, base + 20)
        own = Copy(own_folder, base + 20)
        copies.append(own)
        if not own.running():
            fail("a copy in a folder of its own did not run:\n%s" % own.stderr())
        print("ok: a copy in a folder of its own runs beside the first")

        # Killed, the first copy leaves its id in the file but no lock.
        first.kill()
        after_kill = Copy(first_folder, base)
        copies.append(after_kill)
        if not after_kill.running():
            fail("after a SIGKILL of the first copy the next one did not run:\n%s" % after_kill.stderr())
        print("ok: the next copy runs after the first was killed with SIGKILL")
        after_kill.kill()
        own.kill()

        # Started together: one runs, the other is refused.
        pair_folder = os.path.join(work, "pair")
        prepare(source, pair_folder, base + 40)
        pair = [Copy(pair_folder, base + 40), Copy(pair_folder, base + 40)]
        copies.extend(pair)
        end = time.time() + SECONDS
        while all(c.proc.poll() is None for c in pair) and time.time() < end:
            time.sleep(0.05)
        ended = [c for c in pair if c.proc.poll() is not None]
        if len(ended) != 1 or ended[0].proc.returncode == 0 or "another copy of Vorlane" not in ended[0].stderr():
            fail("of two copies started together not exactly one was refused: %s" %
                 [(c.proc.returncode, c.stderr()) for c in pair])
        runner = pair[0] if ended[0] is pair[1] else pair[1]
        if not runner.running():
            fail("of two copies started together none runs:\n%s" % runner.stderr())
        print("ok: of two copies started together one runs, one is refused")
        for c in pair:
            c.kill()

        # A folder where the lock file should be is locked in its place.
        dir_folder = os.path.join(work, "dirlock")
        prepare(source, dir_folder, base + 60)
        os.mkdir(os.path.join(dir_folder, LOCK))
        holder = Copy(dir_folder, base + 60)
        copies.append(holder)
        if not holder.running():
            fail("with a folder as its lock file the first copy ended:\n%s" % holder.stderr())
        expect_refused("second copy with a folder as the lock file", dir_folder, None, dir_folder)

        # The other way round: the copy whose catalogue links in runs first.
        target_folder = os.path.join(work, "target")
        prepare(source, target_folder, base + 100)
        linker_folder = os.path.join(work, "linker")
        prepare(source, linker_folder, base + 120)
        os.remove(os.path.join(linker_folder, "engines_user.xml"))
        os.symlink(os.path.join(target_folder, "engines_user.xml"), os.path.join(linker_folder, "engines_user.xml"))
        linker = Copy(linker_folder, base + 120)
        copies.append(linker)
        if not linker.running():
            fail("a copy whose catalogue links into an unused folder did not run:\n%s" % linker.stderr())
        expect_refused("a copy in the folder another copy's catalogue links into", target_folder, linker,
                       target_folder)
    finally:
        for c in copies:
            c.kill()
        shutil.rmtree(work, ignore_errors=True)
    print("all cases ended as expected")


if __name__ == "__main__":
    main()
