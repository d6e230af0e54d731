#!/usr/bin/env python3
"""A working day of MivoCRM against the stand-in server, measured after every tenth of it.

Usage: benchmark-working-day.py BUILD_DIR [--scale F] [--loads N] [--clicks N] [--reports N]
                                [--error-panels N] [--flood-messages N] [--flood-clicks N]
                                [--flood-pad N] [--segments N] [--settle SECONDS]
                                [--no-collect-garbage] [--json FILE] [--wrap COMMAND]

The day is cut into equal segments (ten by default). Each segment does its share of:
- page loads: the page goes to the other of /crm/home and /crm/leads (DevTools sets
  location.href), and the load counts once the after-load steps have put the tracker in;
- clicks on the page's buttons, sent as mouse input through DevTools (Input.dispatchMouseEvent),
  spread over the segment's loads;
- issue reports, through the window as a user sends one: "Report Issue", a title typed with
  the keyboard, "Send to Admin" (xdotool), each waited for until its record is in the log;
- the error panel shown and cleared: the stand-in server is stopped, "Refresh" shows the
  panel, the server is started again, "Try Again" loads the sign-in page (sessions live in
  the server's memory; the load must start well before the panel's own retry would) and the
  form is sent from DevTools;
and ends with a flood: a page script clicks a button and calls the page event handler in a
loop, then waits until the last message is answered.
After the sign-in and after every segment, the page's script garbage is collected (DevTools
HeapProfiler.collectGarbage, which the program itself never does; --no-collect-garbage leaves
it out, as the program runs) and, once the program has been left alone for --settle seconds,
it reads PSS (/proc/<pid>/smaps_rollup) of the program and of every process
it started (the web engine's), open descriptors and threads.
"""
import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
from checks import expect_started_by_hand  # noqa: E402
from devtools import _WebSocket  # noqa: E402
from drive import Run, sign_in  # noqa: E402
from harness import Failure, Harness, wait_for  # noqa: E402

PORT = 8765  # the origin compiled into the program
TOKEN = "bench-token-5b0e93c4"
PAGES = ("/crm/leads", "/crm/home")
CLICK_TARGETS = ("#save-lead", "#open-filters", "#submit-follow-up", "#long-label")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def share(total, part, parts):
    """The part-th of `parts` nearly equal shares of total."""
    return total * (part + 1) // parts - total * part // parts


class PageSession:
    """One DevTools connection to the program's page; it stays through navigations."""

    def __init__(self, port):
        self._port = port
        self._socket = None
        self._id = 0

    def _connect(self):
        with urllib.request.urlopen(f"http://127.0.0.1:{self._port}/json", timeout=5) as answer:
            pages = [t for t in json.load(answer) if t.get("type") == "page"]
        if not pages:
            raise ConnectionError("no page target")
        path = pages[0]["webSocketDebuggerUrl"].split(str(self._port), 1)[1]
        self._socket = _WebSocket("127.0.0.1", self._port, path)

    def call(self, method, params=None):
        for attempt in (1, 2):
            try:
                if self._socket is None:
                    self._connect()
                self._id += 1
                self._socket.send(json.dumps({"id": self._id, "method": method,
                                              "params": params or {}}))
                while True:
                    message = json.loads(self._socket.receive())
                    if message.get("id") == self._id:
                        return message
            except (OSError, ConnectionError, ValueError):
                if self._socket is not None:
                    self._socket.close()
                self._socket = None
                if attempt == 2:
                    raise
                time.sleep(0.2)

    def evaluate(self, expression):
        """The expression's JSON value in the page; None when it threw or the page was away."""
        try:
            answer = self.call("Runtime.evaluate",
                               {"expression": expression, "returnByValue": True})
        except (OSError, ConnectionError, ValueError):
            return None
        result = answer.get("result", {})
        if "exceptionDetails" in result:
            return None
        return result.get("result", {}).get("value")

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                   "button": "left", "clickCount": 1})


class LogTail:
    """New records of the log file since a mark, across the move to the older generation."""

    def __init__(self, path):
        self._path = path
        self._older = os.path.join(os.path.dirname(path), "mivo-crm-desktop.1.jsonl")

    def mark(self):
        try:
            status = os.stat(self._path)
            return status.st_ino, status.st_size
        except FileNotFoundError:
            return None, 0

    def since(self, mark):
        inode, offset = mark
        text = b""
        try:
            if os.stat(self._path).st_ino != inode:
                if inode is not None and os.path.exists(self._older) \
                        and os.stat(self._older).st_ino == inode:
                    text += self._read(self._older, offset)
                offset = 0
            text += self._read(self._path, offset)
        except FileNotFoundError:
            return []
        records = []
        for line in text.split(b"\n")[:-1]:
            try:
                records.append(json.loads(line))
            except ValueError:
                continue
        return records

    @staticmethod
    def _read(path, offset):
        with open(path, "rb") as log:
            log.seek(offset)
            return log.read()

    def wait(self, what, mark, match, timeout=60):
        def found():
            return next((r for r in self.since(mark) if match(r)), None)
        return wait_for(what, found, timeout, interval=0.05)


def process_tree(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, queue = [], [root]
    while queue:
        pid = queue.pop()
        found.append(pid)
        queue.extend(children.get(pid, []))
    return found


def process_figures(pid):
    """PSS and private memory (MiB), descriptors, threads. Other programs mapping the same
    libraries (the shared machine's) lower PSS; private memory is the process's alone."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                fields[parts[0].rstrip(":")] = int(parts[1])
    with open(f"/proc/{pid}/status") as status:
        threads = next(int(line.split()[1]) for line in status if line.startswith("Threads:"))
    private = fields["Private_Clean"] + fields["Private_Dirty"]
    return fields["Pss"] / 1024, len(os.listdir(f"/proc/{pid}/fd")), threads, private / 1024


def descriptor_kinds(pid):
    """How many open descriptors of each kind (socket, pipe, anon_inode:..., or a path)."""
    kinds = {}
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        kind = target.split(":[", 1)[0] if ":[" in target else target
        kinds[kind] = kinds.get(kind, 0) + 1
    return kinds


def thread_kinds(pid):
    """How many threads of each name."""
    kinds = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                name = comm.read().strip()
        except OSError:
            continue
        kinds[name] = kinds.get(name, 0) + 1
    return kinds


def changes(before, after):
    if before is None:
        return {}
    changed = {k: after.get(k, 0) - before.get(k, 0) for k in set(after) | set(before)}
    return {k: v for k, v in changed.items() if v}


def process_kind(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            args = cmdline.read().split(b"\0")
    except OSError:
        return "?"
    for arg in args:
        if arg.startswith(b"--type="):
            return arg[7:].decode()
    return "program"


def private_by_kind(root):
    """Private memory (MiB) of each process, named by its engine type."""
    out = []
    for pid in process_tree(root):
        try:
            out.append(f"{process_kind(pid)} {process_figures(pid)[3]:.1f}")
        except (OSError, StopIteration):
            continue
    return ", ".join(out)


def figures(root):
    """PSS (MiB), descriptors and threads of the program alone and with everything it started."""
    own = process_figures(root)
    total = [0.0, 0, 0, 0.0]
    count = 0
    for pid in process_tree(root):
        try:
            values = process_figures(pid)
        except (OSError, StopIteration):
            continue
        count += 1
        total = [a + b for a, b in zip(total, values)]
    return {"pss_all": total[0], "pss_program": own[0], "fds_program": own[1],
            "fds_all": total[1], "threads_program": own[2], "threads_all": total[2],
            "private_program": own[3], "private_all": total[3], "processes": count}


class Day:
    def __init__(self, harness, options):
        self.h = harness
        self.o = options
        self.devtools_port = free_port()
        self.page = PageSession(self.devtools_port)
        self.log = LogTail(harness.log_file)
        self.run = Run(harness, None)
        self.run.devtools_port = self.devtools_port
        self.loads = 0
        self.clicks = 0
        self.reports = 0
        self.panels = 0
        self.kinds = None
        self.threads = None

    # The page.
    def loaded(self, path):
        return self.page.evaluate(
            "location.pathname === %s && window.__mivoBenchOld === undefined"
            " && window.__mivoCrmDesktopTracker === true" % json.dumps(path)) is True

    def wait_loaded(self, path, timeout=60):
        wait_for(f"{path} loaded with the tracker in", lambda: self.loaded(path), timeout,
                 interval=0.02)

    def load_next(self):
        path = PAGES[self.loads % 2]
        self.page.evaluate("window.__mivoBenchOld = true; location.href = %s; 0"
                           % json.dumps(self.h.origin + path))
        self.wait_loaded(path)
        self.loads += 1

    def click_some(self, count):
        if count == 0:
            return
        points = self.page.evaluate(
            "%s.map(s => document.querySelector(s)).filter(Boolean).map(e => {"
            " const r = e.getBoundingClientRect();"
            " return [r.x + r.width / 2, r.y + r.height / 2]; })" % json.dumps(CLICK_TARGETS))
        if not points:
            raise Failure("no button to click on the page")
        mark = self.log.mark()
        recorded = lambda: sum(1 for r in self.log.since(mark) if r["type"] == "click")
        sent = 0
        for _ in range(5):
            # The engine may pass over the first input to a document that has just come in;
            # the clicks counted are those recorded, and the missing ones are sent again.
            for number in range(sent, count):
                self.page.click(*points[number % len(points)])
            try:
                wait_for(f"the records of {count} clicks", lambda: recorded() >= count,
                         timeout=5, interval=0.05)
                break
            except Failure:
                sent = recorded()
        else:
            raise Failure(f"{count - recorded()} of {count} clicks never recorded")
        self.clicks += count

    def sign_in_from_devtools(self):
        self.wait_loaded("/login")
        self.page.evaluate(
            "document.querySelector('#user').value = 'bench.user';"
            " document.querySelector('#password').value = 'not-checked';"
            " window.__mivoBenchOld = true; document.querySelector('#login-form').submit(); 0")
        self.wait_loaded("/crm/home")
        self.loads += 1

    # The window.
    def activate(self):
        self.h.xdotool("windowactivate", "--sync", self.run.window, check=False)

    def report(self):
        self.activate()
        mark = self.log.mark()
        self.run.click_window(-81, 30)
        time.sleep(0.4)
        self.h.xdotool("type", "--delay", "5", f"Working day report {self.reports + 1}")
        self.run.click_send()
        record = self.log.wait("the issue report's record", mark,
                               lambda r: r["type"].startswith("desktop_issue_report"))
        if record.get("status_code") != 201:
            raise Failure(f"issue report answered {record}")
        self.reports += 1

    def error_panel(self):
        self.activate()
        self.h.kill_server()
        mark = self.log.mark()
        self.run.click_window(-175, 30)
        error = self.log.wait("page_error with the server away", mark,
                              lambda r: r["type"] == "page_error")
        time.sleep(0.3)
        self.h.start_server()
        mark = self.log.mark()
        self.run.click_try_again()
        started = self.log.wait("the load after 'Try Again'", mark,
                                lambda r: r["type"] == "navigation_start")
        expect_started_by_hand(error, started)
        self.log.wait("the sign-in page after 'Try Again'", mark,
                      lambda r: r["type"] == "navigation_done" and "/login" in r.get("url", ""))
        self.sign_in_from_devtools()
        self.panels += 1

    def flood(self, clicks, messages):
        if clicks == 0 and messages == 0:
            return 0.0
        began = time.monotonic()
        mark = self.log.mark()
        self.page.evaluate("""
            window.__mivoBenchFlood = 'running';
            (async () => {
                const tick = () => new Promise(resolve => setTimeout(resolve, 0));
                const button = document.querySelector('#save-lead');
                const pad = 'x'.repeat(%d);
                for (let i = 0; i < %d; i++) {
                    button.click();
                    if (i %% 1000 === 999) await tick();
                }
                for (let i = 0; i < %d; i++) {
                    window.host_webview.callHandler('mivoCrmDesktopEvent',
                                                    {type: 'flood', n: i, pad: pad});
                    if (i %% 1000 === 999) await tick();
                }
                await window.host_webview.callHandler('mivoCrmDesktopEvent', {type: 'flood_end'});
                window.__mivoBenchFlood = 'done';
            })();
            0""" % (self.o.flood_pad, clicks, messages))
        wait_for("the flood's last message answered",
                 lambda: self.page.evaluate("window.__mivoBenchFlood") == "done",
                 timeout=1800, interval=0.5)
        seconds = time.monotonic() - began
        # The log writer may drop lines of its own when the disk lags; what reached the file:
        records = self.log.since(mark)
        kept = sum(1 for r in records if r["type"] in ("click", "flood"))
        lost = sum(r.get("count", 0) for r in records if r["type"] == "page_messages_dropped")
        print(f"       flood of {clicks + messages + 1} calls: {kept + 1} recorded, {lost} given up "
              f"and counted, in {seconds:.1f} s", flush=True)
        return seconds

    def measure(self, label, flood_seconds=None):
        if self.o.collect_garbage:
            # The page's garbage (a flood leaves tens of thousands of settled promises) is
            # collected whenever V8 chooses; collected first, every row measures what is kept.
            self.page.call("HeapProfiler.collectGarbage")
        time.sleep(self.o.settle)
        row = figures(self.h.program.pid)
        kinds = descriptor_kinds(self.h.program.pid)
        threads = thread_kinds(self.h.program.pid)
        for what, changed in (("descriptors", changes(self.kinds, kinds)),
                              ("threads", changes(self.threads, threads))):
            if changed:
                print(f"       the program's {what} changed: {changed}", flush=True)
        self.kinds = kinds
        self.threads = threads
        print(f"       private memory by process (MiB): {private_by_kind(self.h.program.pid)}",
              flush=True)
        row.update({"at": label, "loads": self.loads, "clicks": self.clicks,
                    "reports": self.reports, "panels": self.panels,
                    "flood_s": flood_seconds, "load_average": os.getloadavg()[0]})
        print(f"{label:>5s}  loads {self.loads:5d} clicks {self.clicks:6d} reports "
              f"{self.reports:4d} panels {self.panels:4d}  PSS all {row['pss_all']:7.1f} MiB "
              f"program {row['pss_program']:7.1f} MiB  private {row['private_all']:7.1f}/"
              f"{row['private_program']:7.1f} MiB  fds {row['fds_program']:4d}/"
              f"{row['fds_all']:4d}  threads {row['threads_program']:3d}/{row['threads_all']:3d}"
              f"  processes {row['processes']}"
              + (f"  flood {flood_seconds:.1f} s" if flood_seconds is not None else "")
              + f"  load {row['load_average']:.2f}", flush=True)
        return row

    def segment(self, part):
        o = self.o
        loads = share(o.loads, part, o.segments)
        clicks = share(o.clicks, part, o.segments)
        reports = share(o.reports, part, o.segments)
        panels = share(o.error_panels, part, o.segments)
        steps = max(loads, 1)
        for step in range(steps):
            if step < loads:
                self.load_next()
            self.click_some(share(clicks, step, steps))
            for _ in range(share(reports, step, steps)):
                self.report()
            for _ in range(share(panels, step, steps)):
                self.error_panel()
        return self.flood(share(o.flood_clicks, part, o.segments),
                          share(o.flood_messages, part, o.segments))

    def start(self):
        if self.o.wrap:
            # A profiler in front of the program; the figures are then of the profiler too.
            self.h.program = subprocess.Popen(
                self.o.wrap.split() + [os.path.join(self.h.build_dir, "bin", "MivoCRM")],
                env=self.h.program_env(self.devtools_port), start_new_session=True,
                stdout=open(self.h.program_out, "w"), stderr=open(self.h.program_err, "w"))
            self.h.processes.append(self.h.program)
        else:
            self.h.start_program(self.devtools_port)
        wait_for("the window 'Mivo CRM'", lambda: self.h.xdotool(
            "search", "--onlyvisible", "--name", "^Mivo CRM$", check=False).strip(), timeout=60)
        self.run.window_origin()
        self.wait_loaded("/login")
        self.run.devtools = _PositionReader(self.page, self.h.origin)
        sign_in(self.run)
        self.wait_loaded("/crm/home")


class _PositionReader:
    """What drive.Run asks DevTools for (an element's rectangle), from the open session."""

    def __init__(self, page, origin):
        self._page = page

    def rect(self, url_prefix, selector):
        return self._page.evaluate(
            "(() => { const e = document.querySelector(%s); if (!e) return null;"
            " const r = e.getBoundingClientRect();"
            " return {x: r.x, y: r.y, width: r.width, height: r.height,"
            " inner: window.innerHeight}; })()" % json.dumps(selector))


def verdict(rows):
    """The targets: after the first tenth, PSS grows by at most 10 %, descriptors and threads
    not at all."""
    first = rows[1]
    later = rows[2:]
    lines = []
    for key, name in (("pss_all", "PSS, program and engine"), ("pss_program", "PSS, program"),
                      ("private_all", "private memory, program and engine"),
                      ("private_program", "private memory, program")):
        top = max(r[key] for r in later)
        growth = (top - first[key]) / first[key] * 100
        lines.append(f"{name}: {first[key]:.1f} MiB at {first['at']}, at most {top:.1f} MiB "
                     f"later ({growth:+.1f} %): {'met' if growth <= 10 else 'MISSED'}")
    for key, name in (("fds_program", "descriptors, program"), ("fds_all", "descriptors, all"),
                      ("threads_program", "threads, program"), ("threads_all", "threads, all")):
        top = max(r[key] for r in later)
        lines.append(f"{name}: {first[key]} at {first['at']}, at most {top} later: "
                     f"{'met' if top <= first[key] else 'MISSED'}")
    return lines


def markdown(rows):
    out = ["| Done | Loads | Clicks | Reports | Error panels | PSS program + engine | "
           "PSS program | Private program + engine | Private program | "
           "Descriptors program / all | Threads program / all | Processes | Flood |",
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        flood = f"{r['flood_s']:.1f} s" if r["flood_s"] is not None else ""
        out.append(f"| {r['at']} | {r['loads']} | {r['clicks']} | {r['reports']} | {r['panels']} "
                   f"| {r['pss_all']:.1f} MiB | {r['pss_program']:.1f} MiB "
                   f"| {r['private_all']:.1f} MiB | {r['private_program']:.1f} MiB | {r['fds_program']} / "
                   f"{r['fds_all']} | {r['threads_program']} / {r['threads_all']} | "
                   f"{r['processes']} | {flood} |")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--scale", type=float, default=1.0,
                        help="multiplies every count below (0.1: a tenth of the day)")
    parser.add_argument("--loads", type=int, default=2000)
    parser.add_argument("--clicks", type=int, default=20000)
    parser.add_argument("--reports", type=int, default=200)
    parser.add_argument("--error-panels", type=int, default=100)
    parser.add_argument("--flood-messages", type=int, default=300000)
    parser.add_argument("--flood-clicks", type=int, default=300000)
    parser.add_argument("--flood-pad", type=int, default=200,
                        help="characters of padding in each flood message")
    parser.add_argument("--segments", type=int, default=10)
    parser.add_argument("--settle", type=float, default=5.0,
                        help="seconds left alone before each measurement")
    parser.add_argument("--no-collect-garbage", dest="collect_garbage", action="store_false",
                        help="measure without first collecting the page's script garbage")
    parser.add_argument("--json", help="also write the rows to this file")
    parser.add_argument("--wrap", help="a command to start the program under, such as "
                        "'heaptrack -o FILE'")
    o = parser.parse_args()
    for name in ("loads", "clicks", "reports", "error_panels", "flood_messages", "flood_clicks"):
        setattr(o, name, round(getattr(o, name) * o.scale))
    if o.segments < 3:
        print("benchmark: at least 3 segments", file=sys.stderr)
        return 2
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop"):
        if not shutil.which(tool):
            print(f"benchmark: {tool} is missing (scripts/install-deps installs it)",
                  file=sys.stderr)
            return 1
    with socket.socket() as probe:
        if probe.connect_ex(("127.0.0.1", PORT)) == 0:
            print(f"benchmark: port {PORT} is busy (run as root for a namespace of its own)",
                  file=sys.stderr)
            return 1
    print(f"a working day: {o.loads} page loads, {o.clicks} clicks, {o.reports} issue reports, "
          f"{o.error_panels} error panels, a flood of {o.flood_clicks} clicks and "
          f"{o.flood_messages} messages, in {o.segments} segments, the page's garbage "
          f"{'collected' if o.collect_garbage else 'not collected'} before every row",
          flush=True)
    work = tempfile.mkdtemp(prefix="mivo-bench-day-")
    h = Harness(os.path.abspath(o.build_dir), work, TOKEN, PORT)
    rows = []
    began = time.monotonic()
    try:
        h.start_display()
        h.start_server()
        day = Day(h, o)
        day.start()
        rows.append(day.measure("0%"))
        for part in range(o.segments):
            flood_seconds = day.segment(part)
            rows.append(day.measure(f"{(part + 1) * 100 // o.segments}%", flood_seconds))
        # What of the engine's memory is cache it would give back when the machine runs short.
        day.page.call("Memory.simulatePressureNotification", {"level": "critical"})
        pressed = day.measure("100% after memory pressure")
    except Failure as failure:
        print(f"FAILED after {time.monotonic() - began:.0f} s: {failure}", file=sys.stderr)
        if "day" in locals():
            print(f"done: {day.loads} loads, {day.clicks} clicks, {day.reports} reports, "
                  f"{day.panels} error panels; page at "
                  f"{day.page.evaluate('location.href')}", file=sys.stderr)
            for record in day.log.since((None, 0))[-15:]:
                print("  ", json.dumps(record, ensure_ascii=False)[:300], file=sys.stderr)
        try:
            print("screenshot:", h.screenshot("failure"), file=sys.stderr)
        except Failure:
            pass
        print(f"files kept in {work}", file=sys.stderr)
        work = None
        return 1
    finally:
        h.stop_all()
        if work:
            shutil.rmtree(work, ignore_errors=True)
    print(f"\n{time.monotonic() - began:.0f} s\n")
    print(markdown(rows + [pressed]))
    print()
    for line in verdict(rows):
        print(line)
    if o.json:
        with open(o.json, "w") as out:
            json.dump(rows, out, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
