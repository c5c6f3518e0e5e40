"""Pieces shared by the end-to-end drivers of the real program under Xvfb."""
import glob
import hashlib
import os
import re
import shutil
import socket
import subprocess
import sys
import time

BOARD_X, BOARD_Y, PITCH = 129, 55, 23
SKIP, QUIT = (400, 300), (60, 481)


# Where a program that shows no window leaves what was seen of it (set by begin).
evidence_dir = None


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def snapshot(folder, skip):
    """path -> digest of every file of the folder whose relative path skip refuses."""
    result = {}
    for base, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            rel = os.path.relpath(path, folder)
            if not skip(rel) and os.path.isfile(path):
                result[rel] = hashlib.sha256(open(path, "rb").read()).hexdigest()
    return result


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
    global evidence_dir
    evidence_dir = out
    return source, out


def start_xvfb(size):
    """Starts Xvfb on a free display it picks itself and names on a pipe;
    returns (process, display) such as ":5". Without -noreset the server resets each time
    its last client goes (a poll of xdotool, SDL's probe of the display) and refuses a
    connection that comes during the reset: the program's start would fail now and then."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        fail("Xvfb did not start")
    return xvfb, ":" + number


def wait_for(condition, seconds, what):
    """Polls the condition until it holds; fails naming what did not happen in time."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return
        time.sleep(0.05)
    fail("%s did not happen within %d s" % (what, seconds))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def prepare(source, folder, x, o, port=None, log_levels=None):
    """Copies the game folder to `folder` without its old logs and sets the players of
    the game started at start-up (X and O), windowed, and the own server's port.
    `log_levels` maps categories ("root" for the root category) to the level they log at."""
    shutil.copytree(source, folder)
    for old in glob.glob(os.path.join(folder, "*.log")):
        os.remove(old)
    path = os.path.join(folder, "vorlane.properties")
    props = read_properties(path)
    props.update({"game.start.engineNameX": x, "game.start.engineNameO": o, "game.start.type": "0",
                  "graphics.screen.fullscreen": "N"})
    if port:
        props["server.port"] = str(port)
    with open(path, "w", encoding="utf-8") as f:
        for k in sorted(props):
            f.write("%s = %s\n" % (k, props[k]))
    if log_levels:
        logprops = os.path.join(folder, "log.properties")
        text = open(logprops).read()
        for category, level in log_levels.items():
            if category == "root":
                text = re.sub(r"(?m)^(log4cpp\.rootCategory\s*=\s*)\w+", r"\g<1>" + level, text)
            else:
                text += "\nlog4cpp.category.%s=%s\n" % (category, level)
        # One file holds the whole run.
        text = re.sub(r"(?m)^(log4cpp\.appender\.\w+\.maxFileSize\s*=\s*)\d+", r"\g<1>1000000000", text)
        open(logprops, "w").write(text)


def install_plugin(folder, library, tool, name, rating, init_parameter):
    """Installs the library as plugins/probe with a catalogue entry sealed by the catalogue tool."""
    target = os.path.join(folder, "plugins", "probe")
    os.makedirs(target, exist_ok=True)
    shutil.copy(library, target)
    with open(os.path.join(target, "engines.xml"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<engines>\n'
                '  <engine name="%s" description="TEST PLUG-IN" sort="COMPUTER" rating="%d" type="2" '
                'dll_name="%s" dll_init_parameter="%d"/>\n</engines>\n'
                % (name, rating, os.path.basename(library), init_parameter))
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    sealed = subprocess.run([tool, "--seal", os.path.join(target, "engines.xml")], env=env,
                            capture_output=True, text=True)
    if sealed.returncode != 0:
        fail("the catalogue tool did not seal the entry: %s" % sealed.stderr)
    return target


def point_client_at(folder, port):
    """Points the CLIENT network opponent of the folder's catalogue at a loopback port."""
    path = os.path.join(folder, "engines_user.xml")
    text = open(path, encoding="utf-8").read()
    text, n = re.subn(r'(<engine\b[^>]*\bname="CLIENT"[^>]*\baddress=")[^"]*("[^>]*\bport=")\d+',
                      r"\g<1>127.0.0.1\g<2>%d" % port, text)
    if not n:
        fail("no CLIENT entry with address and port in %s" % path)
    open(path, "w", encoding="utf-8").write(text)


class Program:
    """The program started from a game folder; waits until its window titled Vorlane is
    shown and then moves it to x = `left` when given. The window is the one that the
    process itself made (SDL names the pid on it): neither another copy's window nor a
    message box of another process is taken for it."""

    def __init__(self, folder, env, left=None, timeout=60, stdout_name="e2e-stdout.txt"):
        self.folder, self.env = folder, env
        self.out = open(os.path.join(folder, stdout_name), "w")
        started = time.monotonic()
        self.proc = subprocess.Popen(["./vorlane"], cwd=folder, env=env, stdout=self.out,
                                     stderr=subprocess.STDOUT)
        self.window = None
        end = started + timeout
        while time.monotonic() < end and self.window is None:
            ids = self.xdo("search", "--all", "--onlyvisible", "--pid", str(self.proc.pid), "--name", "^Vorlane$").split()
            if ids:
                self.window = ids[0]
            elif self.proc.poll() is not None:
                fail("%s ended before its window appeared (exit %s)" % (folder, self.proc.returncode))
            else:
                time.sleep(0.01)
        if self.window is None:
            self.keep_evidence()
            self.proc.kill()
            self.proc.wait()
            fail("no window titled Vorlane of process %d for %s within %d s (evidence in %s)"
                 % (self.proc.pid, folder, timeout, evidence_dir))
        self.window_seconds = time.monotonic() - started
        if left is not None:
            time.sleep(0.5)
            self.xdo("windowmove", self.window, str(left), "0")
            time.sleep(0.3)

    def keep_evidence(self):
        """Keeps the screen, the window tree, the threads' stacks, the log and the output
        of a program that showed no window, in evidence_dir/no-window-NAME/."""
        if evidence_dir is None:
            return
        keep = os.path.join(evidence_dir, "no-window-" + os.path.basename(self.folder))
        os.makedirs(keep, exist_ok=True)
        run = lambda args, name: open(os.path.join(keep, name), "w").write(
            subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=120).stdout)
        subprocess.run(["import", "-window", "root", os.path.join(keep, "screen.png")], env=self.env,
                       capture_output=True, timeout=120)
        run(["xwininfo", "-root", "-tree"], "windows.txt")
        run(["xdotool", "search", "--name", "Vorlane"], "search-all.txt")
        run(["xdotool", "search", "--pid", str(self.proc.pid)], "search-pid.txt")
        if self.proc.poll() is None and shutil.which("gdb"):
            run(["gdb", "-p", str(self.proc.pid), "-batch", "-ex", "thread apply all bt"], "stacks.txt")
        self.out.flush()
        for path in glob.glob(os.path.join(self.folder, "*.log")) + glob.glob(os.path.join(self.folder, "*.txt")):
            shutil.copy(path, keep)

    @property
    def pid(self):
        return self.proc.pid

    def xdo(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True).stdout

    def click(self, x, y):
        self.xdo("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.08)
        self.xdo("click", "1")

    @staticmethod
    def square_at(r, c):
        """The window coordinates of the centre of board square (r, c)."""
        return BOARD_X + c * PITCH + 11, BOARD_Y + r * PITCH + 11

    def log(self):
        return "".join(open(p, encoding="utf-8", errors="replace").read()
                       for p in sorted(glob.glob(os.path.join(self.folder, "*.log"))))


def start_serving_copy(source, folder, env, make, log_levels, tries=5):
    """Starts the copy in `folder` as the serving one on a free port. A port that another
    process took between its choice and the copy's bind is replaced by a new one."""
    messages = read_properties(os.path.join(source, "messages_en.properties"))
    ready = "Text message: " + messages["server.bindingOK"]
    for _ in range(tries):
        port = free_port()
        if os.path.exists(folder):
            shutil.rmtree(folder)
        prepare(source, folder, "SERVER", "LOCAL MALE 01", port, log_levels)
        copy = make(folder, env, 850)
        refused = "Text message: " + messages["server.bindingfailed"] % port
        end = time.monotonic() + 60
        while time.monotonic() < end:
            text = copy.log()
            if ready in text or refused in text or copy.proc.poll() is not None:
                break
            time.sleep(0.05)
        if ready in text:
            return copy, port
        copy.proc.kill()
        copy.proc.wait()
        if refused not in text:
            fail("the server of %s did not start: %s" % (folder, copy.log()[-2000:]))
        print("port %d was taken before %s bound it: another one is used" % (port, folder))
    fail("no free port for the server of %s in %d tries" % (folder, tries))


def start_network_game(source, work, env, programs, make=Program, route=None, log_levels=None):
    """Two copies of the game folder under one display: "b" serves the game (its network
    opponent SERVER plays X), "a" calls it over loopback (its network opponent CLIENT plays
    O), at b's port or at route(b's port). Each copy is appended to `programs` once started,
    so that the caller can stop what was started; the intros are skipped. Returns (a, b).
    The copies log at DEBUG (the strip's texts tell when b's server is ready)."""
    log_levels = dict(log_levels or {}, root="DEBUG")
    folder_a, folder_b = os.path.join(work, "a"), os.path.join(work, "b")
    b, port_b = start_serving_copy(source, folder_b, env, make, log_levels)
    programs.append(b)
    port_a = free_port()
    while port_a == port_b:
        port_a = free_port()
    prepare(source, folder_a, "LOCAL FEMALE 01", "CLIENT", port_a, log_levels)
    point_client_at(folder_a, route(port_b) if route else port_b)
    a = make(folder_a, env, 0)
    programs.append(a)
    a.click(*SKIP)
    b.click(*SKIP)
    return a, b
