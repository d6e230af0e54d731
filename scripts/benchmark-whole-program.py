#!/usr/bin/env python3
"""Whole-program benchmark: MivoCRM against the floor, a bare Qt WebEngine window (built by
the benchmark), and against Debian's Chromium showing the same page as an app. The fair floor,
"Bare fair", is the bare window drawing in software with OpenGL kept out
(QT_XCB_GL_INTEGRATION=none) on a profile kept on disk like the program's; every target is
judged against it. "Bare software" (the software scene graph, OpenGL still mapped) and
"Bare OpenGL" are shown beside it.

Usage: benchmark-whole-program.py BUILD_DIR [--runs N] [--idle SECONDS] [--cold]
                                  [--without-chromium] [--floor-only] [--start-only]
                                  [--timeline] [--smaps] [--signed-in] [--spell-check]

Each round starts every program once, in an order that turns by one place each round, each with
a fresh profile, and measures:
- start-up: from starting the process to the first frame on screen that shows the sign-in
  page (the page's green, #1b7f4b, on at least 3000 pixels: its top bar and sign-in button
  come in the same frame). The screen is read straight from the X server about every 10 ms;
- first request: from starting the process to the server's record of GET /login;
- at five seconds after the paint: PSS of all the processes and of the main process alone,
  and the CPU time all of them spent since the start;
- memory: PSS summed over the process and all it started (the engine's helper processes,
  Chromium's crash handlers), from /proc/<pid>/smaps_rollup, 5 s after the CRM home page loaded (signed in
  with real keyboard input) and again after the idle time.
With --signed-in it measures the everyday start instead: each program is first started on its
fresh profile, signed in and closed as a user closes it (Alt+F4), and then started again on that
profile, which goes straight to the CRM home page; start-up is then to the first frame of the home
page. Only MivoCRM and Chromium keep a profile on disk, so the bare window is left out.
With --spell-check it compares MivoCRM with itself without spell check: the same build started
from a copy of its bin/ folder that lacks the dictionaries, where the program finds none and
leaves spell check off.
With --cold (root only) the kernel's page cache is dropped before each start, so both programs
read their libraries and data from disk, as on the first start of the day.
With --start-only a run ends five seconds after the paint, without signing in.
With --timeline MivoCRM prints its start timeline (MIVO_START_TIMELINE=1): each step's
milliseconds on the program's own clock from main's first line; the summary gives each step's
median. The steps cost little but are left out of rounds judged against the targets.
With --smaps the main processes of MivoCRM and of the fair floor are broken down by mapping
(PSS from /proc/PID/smaps, five seconds after the paint), medians over the rounds.
The summary gives MivoCRM's ratio to each other program per round (min, median, max) and the
one-minute load average at each start, since the machine may be shared. Against the fair floor
it judges the targets with the statistic fixed in advance: the median of the per-round ratios
(for the main process, of the per-round differences), over at least eight alternating rounds.
"""
import argparse
import ctypes
import datetime
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import Harness, wait_for  # noqa: E402

PORT = 8765
PAGE_GREEN = bytes([0x4B, 0x7F, 0x1B])  # #1b7f4b as the X server stores it: blue, green, red
GREEN_PIXELS = 3000
BARE_SOFTWARE = "Bare software"
BARE_OPENGL = "Bare OpenGL"
BARE_FAIR = "Bare fair"
BARE_PROGRAMS = (BARE_FAIR, BARE_SOFTWARE, BARE_OPENGL)
JUDGED_ROUNDS = 8
TIMELINE_LINE = re.compile(r"^start timeline: +([0-9.]+) ms  (.*)$")
TIMELINE_ZERO = re.compile(r"^start timeline zero: ([0-9.]+) s since 1970$")
REGISTRATION = "/api/mobile/app-installation"
REGISTRATION_STEP = "registration request at the server"
NO_SPELLING = "No spelling"


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    def __init__(self, display_name):
        self._x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x.XGetImage.restype = ctypes.POINTER(_XImage)
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                      ctypes.c_ulong, ctypes.c_int]
        self._x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self._display = self._x.XOpenDisplay(display_name.encode())
        if not self._display:
            raise RuntimeError("cannot open the X display")
        self._root = self._x.XDefaultRootWindow(self._display)

    def green_pixels(self):
        image = self._x.XGetImage(self._display, self._root, 0, 0, 1600, 1000,
                                  0xFFFFFFFFFFFFFFFF, 2)
        try:
            size = image.contents.bytes_per_line * image.contents.height
            return ctypes.string_at(image.contents.data, size).count(PAGE_GREEN)
        finally:
            self._x.XDestroyImage(image)


def program_processes(root, profile):
    """The process and every one it started, also those that left it for init and a session
    of their own (Chromium's crash handlers do): they name the profile folder when started."""
    parents, named = {}, set()
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except (OSError, IndexError):
                continue
            parents.setdefault(int(fields[1]), []).append(int(entry))
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                    if profile.encode() in cmdline.read():
                        named.add(int(entry))
            except OSError:
                pass
    found, queue = set(), [root]
    while queue:
        pid = queue.pop()
        found.add(pid)
        queue.extend(parents.get(pid, []))
    return found | named


def pss_mib(root, profile):
    total_kib = 0
    for pid in program_processes(root, profile):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total_kib += int(line.split()[1])
        except OSError:
            continue
    return total_kib / 1024


def pss_of(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def cpu_seconds(root, profile):
    """User and system time of the processes, with that of their children already reaped."""
    ticks = 0
    for pid in program_processes(root, profile):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        ticks += sum(int(value) for value in fields[11:15])
    return ticks / os.sysconf("SC_CLK_TCK")


def smaps_by_mapping(pid):
    """PSS and written private memory (Private_Dirty) in MiB per mapping: a file's name, or the
    kind of anonymous memory. Written private pages are the process's own whatever other
    processes on the machine share; PSS moves with that."""
    sizes, name = {}, None
    try:
        with open(f"/proc/{pid}/smaps") as smaps:
            for line in smaps:
                head = line.split(None, 1)[0]
                if not head.endswith(":"):
                    parts = line.split(None, 5)
                    name = os.path.basename(parts[5].strip()) if len(parts) > 5 else "[anon]"
                    name = name.replace(" (deleted)", "")
                elif head in ("Pss:", "Private_Dirty:"):
                    kind = "pss" if head == "Pss:" else "private"
                    key = (kind, name)
                    sizes[key] = sizes.get(key, 0.0) + int(line.split()[1]) / 1024
    except OSError:
        pass
    return sizes


def request_seconds(entries, path, began_wall):
    """When the server logged the first GET of `path`, in seconds after `began_wall`."""
    for entry in entries:
        if entry["path"] == path and entry["method"] == "GET":
            at = datetime.datetime.fromisoformat(entry["at"].replace("Z", "+00:00"))
            return at.timestamp() - began_wall
    return float("nan")


class Bench:
    def __init__(self, harness, idle, cold, no_spelling_dir=None, start_only=False,
                 timeline=False, smaps=False):
        self.h = harness
        self.start_only = start_only
        self.timeline = timeline
        self.smaps = smaps
        self.timelines = []
        self.breakdowns = {}
        self.no_spelling_dir = no_spelling_dir
        self.idle = idle
        self.cold = cold
        self.screen = Screen(harness.env["DISPLAY"])

    def command(self, which, profile):
        env = dict(self.h.env)
        for name in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
            env[name] = os.path.join(profile, name.lower())
            os.makedirs(env[name], exist_ok=True)
        root = os.geteuid() == 0
        if which in ("MivoCRM", NO_SPELLING) + BARE_PROGRAMS:
            if root:
                env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
            env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu"
            for name in ("QT_QUICK_BACKEND", "QSG_RHI_BACKEND"):
                env.pop(name, None)
            if which == "MivoCRM":
                if self.timeline:
                    env["MIVO_START_TIMELINE"] = "1"
                return [os.path.join(self.h.build_dir, "bin", "MivoCRM")], env
            if which == NO_SPELLING:
                return [os.path.join(self.no_spelling_dir, "MivoCRM")], env
            if which in (BARE_SOFTWARE, BARE_FAIR):
                env["QT_QUICK_BACKEND"] = "software"
            bare = os.path.join(self.h.build_dir, "benchmarks", "bare_window", "bare_web_window")
            if which == BARE_FAIR:
                env["QT_XCB_GL_INTEGRATION"] = "none"
                return [bare, f"{self.h.origin}/login", "--disk-profile"], env
            return [bare, f"{self.h.origin}/login"], env
        args = ["chromium", f"--app={self.h.origin}/login", f"--user-data-dir={profile}/chromium",
                "--window-size=1280,820", "--disable-gpu", "--no-first-run",
                "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--password-store=basic"]
        if root:
            args.append("--no-sandbox")
        return args, env

    def home_loaded(self):
        return any(entry["path"] == "/crm/home" and entry["status"] == 200
                   for entry in self.h.control("/__control/request-log")["requests"])

    def clear_for(self, which, profile):
        """Empties the server's request log, waits until no page is on screen, and gives the
        command that starts the program."""
        self.h.control_post("/__control/reset")
        wait_for("a screen without the page", lambda: self.screen.green_pixels() < GREEN_PIXELS)
        return self.command(which, profile)

    @staticmethod
    def launch(args, env, stderr=subprocess.DEVNULL):
        return subprocess.Popen(args, env=env, start_new_session=True,
                                stdout=subprocess.DEVNULL, stderr=stderr)

    def sign_in_and_close(self, which, profile):
        """The day before: a first start on the profile, signed in, closed with Alt+F4."""
        process = self.launch(*self.clear_for(which, profile))
        try:
            wait_for(f"{which}'s sign-in page", lambda: self.screen.green_pixels() >= GREEN_PIXELS,
                     timeout=60)
            window = self.sign_in(which, process.pid)
            wait_for(f"{which} on the CRM home page", self.home_loaded, timeout=60)
            time.sleep(2)
            self.h.xdotool("windowactivate", "--sync", window, check=False)
            self.h.xdotool("key", "alt+F4")
            process.wait(timeout=30)
        finally:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()

    def run_once(self, which, signed_in=False):
        profile = tempfile.mkdtemp(prefix="mivo-bench-profile-")
        if signed_in:
            self.sign_in_and_close(which, profile)
        args, env = self.clear_for(which, profile)
        if self.cold:
            os.sync()
            with open("/proc/sys/vm/drop_caches", "w") as caches:
                caches.write("3\n")
        timeline = None
        if self.timeline and which == "MivoCRM":
            timeline = tempfile.TemporaryFile(mode="w+")
        load = os.getloadavg()[0]
        began_wall = time.time()
        began = time.monotonic()
        process = self.launch(args, env, timeline or subprocess.DEVNULL)
        try:
            wait_for(f"{which}'s first paint of the page",
                     lambda: self.screen.green_pixels() >= GREEN_PIXELS, timeout=60,
                     interval=0.01)
            startup = time.monotonic() - began
            time.sleep(max(0.0, began + startup + 5 - time.monotonic()))
            after_paint = {
                "request": request_seconds(self.h.control("/__control/request-log")["requests"],
                                           "/login", began_wall),
                "pss": pss_mib(process.pid, profile),
                "main": pss_of(process.pid),
                "cpu": cpu_seconds(process.pid, profile),
            }
            if self.smaps and which in ("MivoCRM", BARE_FAIR):
                self.breakdowns.setdefault(which, []).append(smaps_by_mapping(process.pid))
            if timeline:
                self.timelines.append(self.read_timeline(timeline))
            if self.start_only:
                return startup, after_paint["pss"], after_paint["pss"], load, after_paint
            if signed_in:
                served = self.h.control("/__control/request-log")["requests"]
                if any(entry["path"] == "/login" and entry["status"] == 200 for entry in served):
                    raise RuntimeError(f"{which} lost its sign-in: the sign-in page was served")
            else:
                self.sign_in(which, process.pid)
            wait_for(f"{which} on the CRM home page", self.home_loaded, timeout=60)
            time.sleep(5)
            loaded = pss_mib(process.pid, profile)
            time.sleep(self.idle)
            idle = pss_mib(process.pid, profile)
            return startup, loaded, idle, load, after_paint
        finally:
            try:
                os.killpg(process.pid, signal.SIGTERM)
                process.wait(timeout=15)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
            shutil.rmtree(profile, ignore_errors=True)
            if timeline:
                timeline.close()

    def read_timeline(self, output):
        """The steps, with the registration's arrival at the server put on the program's clock."""
        output.seek(0)
        steps, zero = [], None
        for line in output:
            if match := TIMELINE_LINE.match(line):
                steps.append((float(match.group(1)), match.group(2)))
            elif match := TIMELINE_ZERO.match(line):
                zero = float(match.group(1))
        received = [entry["received_at"] for entry in
                    self.h.control("/__control/received")["requests"]
                    if entry["endpoint"] == REGISTRATION]
        if zero is not None and received:
            at = datetime.datetime.fromisoformat(received[0].replace("Z", "+00:00"))
            steps.append(((at.timestamp() - zero) * 1000, REGISTRATION_STEP))
        return steps

    def sign_in(self, which, pid):
        # A click on the page's empty lower left, then Tab to the user name, type, Enter.
        if which in BARE_PROGRAMS:
            search = ["--pid", str(pid)]
        else:
            search = ["--name", "^Mivo CRM$" if which in ("MivoCRM", NO_SPELLING) else "Sign in"]
        window = wait_for(f"{which}'s window", lambda: self.h.xdotool(
            "search", "--onlyvisible", *search, check=False).split())[0]
        info = self.h.run(["xwininfo", "-id", window])
        values = dict(line.strip().split(": ", 1) for line in info.splitlines()
                      if ": " in line)
        x = int(values["Absolute upper-left X"]) + 60
        y = int(values["Absolute upper-left Y"]) + int(values["Height"]) - 60
        self.h.xdotool("mousemove", str(x), str(y))
        self.h.xdotool("click", "1")
        self.h.xdotool("key", "Tab")
        self.h.xdotool("type", "--delay", "20", "bench.user")
        self.h.xdotool("key", "Return")
        return window


def judge(mine, floor, runs):
    """The targets against the fair floor: medians of the per-round ratios (differences for the
    main process), decided before the runs."""
    def median_of(per_round):
        return statistics.median(per_round(a, b) for a, b in zip(mine, floor))
    rows = [("first request", median_of(lambda a, b: a[4]["request"] / b[4]["request"]), 1.02, "x"),
            ("first paint", median_of(lambda a, b: a[0] / b[0]), 1.00, "x"),
            ("PSS paint +5 s", median_of(lambda a, b: a[4]["pss"] / b[4]["pss"]), 1.02, "x"),
            ("main process above", median_of(lambda a, b: a[4]["main"] - b[4]["main"]), 3.0,
             " MiB"),
            ("CPU to paint +5 s", median_of(lambda a, b: a[4]["cpu"] / b[4]["cpu"]), 1.03, "x")]
    print(f"\ntargets against {BARE_FAIR}, median of per-round figures over {runs} rounds"
          + ("" if runs >= JUDGED_ROUNDS else f" (fewer than {JUDGED_ROUNDS}: not judged)"))
    for name, figure, target, unit in rows:
        verdict = ("" if runs < JUDGED_ROUNDS else "  met" if figure <= target else "  missed")
        print(f"  {name:20s} {figure:7.2f}{unit}  target at most {target:.2f}{unit}{verdict}")


def print_timeline(timelines):
    """Each step's median over the rounds, in the order of the first round."""
    print(f"\nMivoCRM start timeline, medians of {len(timelines)} rounds (ms from main's first line)")
    order = []
    for timeline in timelines:
        order += [step for _, step in timeline if step not in order]
    for step in order:
        times = [ms for timeline in timelines for ms, name in timeline if name == step]
        print(f"  {statistics.median(times):8.1f}  {step}"
              + ("" if len(times) == len(timelines) else f"  (in {len(times)} rounds)"))
    gaps = []
    for timeline in timelines:
        steps = {name: ms for ms, name in reversed(timeline)}
        if REGISTRATION_STEP in steps and "first page load finished" in steps:
            gaps.append(steps[REGISTRATION_STEP] - steps["first page load finished"])
    if gaps:
        print(f"  registration at the server after the first load's end: median "
              f"{statistics.median(gaps):.1f} ms (min {min(gaps):.1f}, max {max(gaps):.1f}, "
              f"{len(gaps)} rounds; target at most 20 ms)")


def print_breakdown(breakdowns, shown=25):
    """The main processes by mapping, medians over the rounds, largest differences first."""
    def medians(which, kind):
        rounds = breakdowns.get(which, [])
        names = {name for sizes in rounds for (k, name) in sizes if k == kind}
        return {name: statistics.median(sizes.get((kind, name), 0.0) for sizes in rounds)
                for name in names}
    for kind, title in (("private", "written private memory (Private_Dirty)"),
                        ("pss", "PSS")):
        mine, floor = medians("MivoCRM", kind), medians(BARE_FAIR, kind)
        rows = sorted(set(mine) | set(floor),
                      key=lambda name: -abs(mine.get(name, 0.0) - floor.get(name, 0.0)))
        print(f"\nmain process {title} by mapping (MiB), medians; MivoCRM minus {BARE_FAIR}")
        print(f"  {'MivoCRM':>9s} {BARE_FAIR:>9s} {'more':>8s}  mapping")
        print(f"  {sum(mine.values()):9.1f} {sum(floor.values()):9.1f} "
              f"{sum(mine.values()) - sum(floor.values()):8.1f}  (all)")
        for name in rows[:shown]:
            a, b = mine.get(name, 0.0), floor.get(name, 0.0)
            print(f"  {a:9.2f} {b:9.2f} {a - b:8.2f}  {name}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=600)
    parser.add_argument("--cold", action="store_true",
                        help="drop the page cache before each start (root only)")
    parser.add_argument("--without-chromium", action="store_true",
                        help="compare with the bare window only")
    parser.add_argument("--signed-in", action="store_true",
                        help="start on a profile signed in the day before (MivoCRM and Chromium)")
    parser.add_argument("--spell-check", action="store_true",
                        help="compare with the same build without its dictionaries only")
    parser.add_argument("--floor-only", action="store_true",
                        help="compare with the fair floor only")
    parser.add_argument("--start-only", action="store_true",
                        help="end each run five seconds after the paint, without signing in")
    parser.add_argument("--timeline", action="store_true",
                        help="print MivoCRM's start timeline (medians over the rounds)")
    parser.add_argument("--smaps", action="store_true",
                        help="break the main processes' PSS down by mapping")
    options = parser.parse_args()
    if options.cold and os.geteuid() != 0:
        print("benchmark: --cold needs root to drop the page cache", file=sys.stderr)
        return 1
    programs = (["MivoCRM"] if options.signed_in
                else ["MivoCRM", BARE_FAIR] if options.floor_only
                else ["MivoCRM", BARE_FAIR, BARE_SOFTWARE, BARE_OPENGL])
    if options.spell_check:
        programs = ["MivoCRM", NO_SPELLING]
    elif not options.without_chromium and not options.floor_only:
        programs.append("Chromium")
    if len(programs) < 2 and not options.timeline:
        print("benchmark: --signed-in compares with Chromium only; without it, only the timeline "
              "(--timeline) has something to say", file=sys.stderr)
        return 1
    bare = os.path.join(options.build_dir, "benchmarks", "bare_window", "bare_web_window")
    if BARE_FAIR in programs and not os.access(bare, os.X_OK):
        print("benchmark: build the floor first (cmake --build BUILD_DIR --target bare_web_window)",
              file=sys.stderr)
        return 1
    if "Chromium" in programs and not shutil.which("chromium"):
        print("benchmark: install Debian's chromium first (apt-get install chromium)",
              file=sys.stderr)
        return 1
    work = tempfile.mkdtemp(prefix="mivo-bench-")
    no_spelling_dir = None
    if options.spell_check:
        no_spelling_dir = os.path.join(work, "no-spelling-bin")
        shutil.copytree(os.path.join(options.build_dir, "bin"), no_spelling_dir,
                        ignore=shutil.ignore_patterns("dictionaries"))
    h = Harness(os.path.abspath(options.build_dir), work, "bench-token-7d1e0c55", PORT)
    results = {which: [] for which in programs}
    try:
        h.start_display()
        h.start_server()
        bench = Bench(h, options.idle, options.cold, no_spelling_dir, options.start_only,
                      options.timeline, options.smaps)
        for number in range(options.runs):
            turn = number % len(programs)
            for which in programs[turn:] + programs[:turn]:
                figures = bench.run_once(which, options.signed_in)
                results[which].append(figures)
                paint = figures[4]
                print(f"round {number + 1} {which:13s} request {paint['request'] * 1000:5.0f} ms  "
                      f"paint {figures[0] * 1000:5.0f} ms  PSS +5 s {paint['pss']:6.1f} MiB "
                      f"(main {paint['main']:5.1f})  CPU {paint['cpu']:5.2f} s"
                      + ("" if options.start_only else
                         f"  PSS loaded {figures[1]:6.1f} MiB  idle {figures[2]:6.1f} MiB")
                      + f"  load average {figures[3]:4.2f}", flush=True)
    finally:
        h.stop_all()
        shutil.rmtree(work, ignore_errors=True)
    print(f"\nmedians of {options.runs} runs each, idle {options.idle:.0f} s"
          + (", page cache dropped before each start" if options.cold else "")
          + (", started signed in (start-up to the home page)" if options.signed_in else ""))
    print(f"{'':22s}" + "".join(f"{which:>15s}" for which in programs))
    figures = [("first request", 1000, "ms", lambda r: r[4]["request"]),
               ("start-up", 1000, "ms", lambda r: r[0]),
               ("PSS paint +5 s", 1, "MiB", lambda r: r[4]["pss"]),
               ("  main process", 1, "MiB", lambda r: r[4]["main"]),
               ("CPU to paint +5 s", 1, "s", lambda r: r[4]["cpu"])]
    if not options.start_only:
        figures += [("PSS home loaded", 1, "MiB", lambda r: r[1]),
                    ("PSS after idle", 1, "MiB", lambda r: r[2])]
    for name, scale, unit, value in figures:
        print(f"{name + ' (' + unit + ')':22s}" + "".join(
            f"{statistics.median(value(r) for r in results[which]) * scale:15.1f}"
            for which in programs))
    print("\nMivoCRM / other, per round: min  median  max")
    for other in programs[1:]:
        for name, _, _, value in figures:
            ratios = [value(mine) / value(theirs)
                      for mine, theirs in zip(results["MivoCRM"], results[other])]
            print(f"  {name:18s} / {other:13s} {min(ratios):5.2f} {statistics.median(ratios):6.2f}"
                  f" {max(ratios):5.2f}")
    if BARE_FAIR in programs:
        judge(results["MivoCRM"], results[BARE_FAIR], options.runs)
    if bench.timelines:
        print_timeline(bench.timelines)
    if bench.breakdowns:
        print_breakdown(bench.breakdowns)
    loads = [r[3] for which in programs for r in results[which]]
    print(f"\nload average at the starts: min {min(loads):.2f}  median "
          f"{statistics.median(loads):.2f}  max {max(loads):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
