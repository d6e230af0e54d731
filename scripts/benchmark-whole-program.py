#!/usr/bin/env python3
"""Whole-program benchmark: MivoCRM against the floor, a bare Qt WebEngine window (built by
the benchmark, drawn once with the software scene graph and once through OpenGL), and against
Debian's Chromium showing the same page as an app.

Usage: benchmark-whole-program.py BUILD_DIR [--runs N] [--idle SECONDS] [--cold]
                                  [--without-chromium] [--signed-in]

Each round starts every program once, in an order that turns by one place each round, each with
a fresh profile, and measures:
- start-up: from starting the process to the first frame on screen that shows the sign-in
  page (the page's green, #1b7f4b, on at least 3000 pixels: its top bar and sign-in button
  come in the same frame). The screen is read straight from the X server about every 10 ms;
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
The summary gives MivoCRM's ratio to each other program per round (min, median, max) and the
one-minute load average at each start, since the machine may be shared.
"""
import argparse
import ctypes
import os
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


class Bench:
    def __init__(self, harness, idle, cold, no_spelling_dir=None):
        self.h = harness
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
        if which in ("MivoCRM", NO_SPELLING, BARE_SOFTWARE, BARE_OPENGL):
            if root:
                env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
            env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu"
            for name in ("QT_QUICK_BACKEND", "QSG_RHI_BACKEND"):
                env.pop(name, None)
            if which == "MivoCRM":
                return [os.path.join(self.h.build_dir, "bin", "MivoCRM")], env
            if which == NO_SPELLING:
                return [os.path.join(self.no_spelling_dir, "MivoCRM")], env
            if which == BARE_SOFTWARE:
                env["QT_QUICK_BACKEND"] = "software"
            bare = os.path.join(self.h.build_dir, "benchmarks", "bare_window", "bare_web_window")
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
    def launch(args, env):
        return subprocess.Popen(args, env=env, start_new_session=True,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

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
        load = os.getloadavg()[0]
        began = time.monotonic()
        process = self.launch(args, env)
        try:
            wait_for(f"{which}'s first paint of the page",
                     lambda: self.screen.green_pixels() >= GREEN_PIXELS, timeout=60,
                     interval=0.01)
            startup = time.monotonic() - began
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
            return startup, loaded, idle, load
        finally:
            try:
                os.killpg(process.pid, signal.SIGTERM)
                process.wait(timeout=15)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
            shutil.rmtree(profile, ignore_errors=True)

    def sign_in(self, which, pid):
        # A click on the page's empty lower left, then Tab to the user name, type, Enter.
        if which in (BARE_SOFTWARE, BARE_OPENGL):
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
    options = parser.parse_args()
    if options.cold and os.geteuid() != 0:
        print("benchmark: --cold needs root to drop the page cache", file=sys.stderr)
        return 1
    programs = ["MivoCRM"] if options.signed_in else ["MivoCRM", BARE_SOFTWARE, BARE_OPENGL]
    if options.spell_check:
        programs = ["MivoCRM", NO_SPELLING]
    elif not options.without_chromium:
        programs.append("Chromium")
    if len(programs) < 2:
        print("benchmark: --signed-in compares with Chromium only", file=sys.stderr)
        return 1
    bare = os.path.join(options.build_dir, "benchmarks", "bare_window", "bare_web_window")
    if BARE_SOFTWARE in programs and not os.access(bare, os.X_OK):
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
        bench = Bench(h, options.idle, options.cold, no_spelling_dir)
        for number in range(options.runs):
            turn = number % len(programs)
            for which in programs[turn:] + programs[:turn]:
                figures = bench.run_once(which, options.signed_in)
                results[which].append(figures)
                print(f"round {number + 1} {which:13s} start-up {figures[0] * 1000:6.0f} ms  "
                      f"PSS loaded {figures[1]:6.1f} MiB  idle {figures[2]:6.1f} MiB  "
                      f"load average {figures[3]:4.2f}", flush=True)
    finally:
        h.stop_all()
        shutil.rmtree(work, ignore_errors=True)
    print(f"\nmedians of {options.runs} runs each, idle {options.idle:.0f} s"
          + (", page cache dropped before each start" if options.cold else "")
          + (", started signed in (start-up to the home page)" if options.signed_in else ""))
    print(f"{'':22s}" + "".join(f"{which:>15s}" for which in programs))
    figures = ((0, "start-up", 1000, "ms"), (1, "PSS home loaded", 1, "MiB"),
               (2, "PSS after idle", 1, "MiB"))
    for index, name, scale, unit in figures:
        print(f"{name + ' (' + unit + ')':22s}" + "".join(
            f"{statistics.median(r[index] for r in results[which]) * scale:15.1f}"
            for which in programs))
    print("\nMivoCRM / other, per round: min  median  max")
    for other in programs[1:]:
        for index, name, _, _ in figures:
            ratios = [mine[index] / theirs[index]
                      for mine, theirs in zip(results["MivoCRM"], results[other])]
            print(f"  {name:16s} / {other:13s} {min(ratios):5.2f} {statistics.median(ratios):6.2f}"
                  f" {max(ratios):5.2f}")
    loads = [r[3] for which in programs for r in results[which]]
    print(f"\nload average at the starts: min {min(loads):.2f}  median "
          f"{statistics.median(loads):.2f}  max {max(loads):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
