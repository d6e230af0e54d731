#!/usr/bin/env python3
"""The exit right after a download was cancelled: each run of the whole program accepts one
slow download (still under way at the end), starts another, cancels its save dialog and is
closed at once (SIGTERM, which closes the window as the user does). Every run must exit 0:
the engine of Qt 6.4 may crash when the profile goes while a cancelled download winds up.

Usage: download_exit.py BUILD_DIR [RUNS]. Exit code 0 when every run exited 0.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import expect, navigation  # noqa: E402
from devtools import DevTools  # noqa: E402
from drive import PORT, TOKEN, Run, free_port  # noqa: E402
from harness import (Failure, Harness, cannot_start, end_run, report_failure,  # noqa: E402
                     wait_for)

RUNS = 100
SLOW_FILE = "/files/slow-export.csv"
START_DOWNLOAD = """(() => {
  const link = document.createElement('a');
  link.href = %r;
  document.body.append(link);
  link.click();
  return true;
})()""" % SLOW_FILE


def save_dialog(h):
    return h.xdotool("search", "--onlyvisible", "--name", "^Save File$", check=False).strip()


def start_download(run):
    h = run.h
    wait_for("the page to start a download",
             lambda: run.devtools.evaluate(h.origin, START_DOWNLOAD), 30)
    return wait_for("the save dialog", lambda: save_dialog(h), 30)


def partial_download(h):
    folder = os.path.join(h.env["HOME"], "Downloads")
    return any(os.path.getsize(os.path.join(folder, name)) > 0 for name in os.listdir(folder))


def one_run(run, number):
    h = run.h
    begin = run.mark()
    h.program = subprocess.Popen([os.path.join(h.build_dir, "bin", "MivoCRM")],
                                 env=h.program_env(run.devtools_port), start_new_session=True,
                                 stdout=open(h.program_out, "a"), stderr=open(h.program_err, "a"))
    h.processes.append(h.program)
    run.wait_record("the sign-in page", begin, navigation("navigation_done", "/login"), 60)

    start_download(run)
    h.xdotool("key", "Return")
    wait_for("the accepted download to be under way", lambda: partial_download(h), 30)

    start_download(run)
    h.xdotool("key", "Escape")
    h.program.send_signal(signal.SIGTERM)
    try:
        code = h.program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure(f"run {number}: the program did not exit within 30 s")
    expect(code == 0, f"run {number}: the program exited with {code}, not 0")
    h.processes.remove(h.program)
    shutil.rmtree(os.path.join(h.env["HOME"], "Downloads"))
    os.makedirs(os.path.join(h.env["HOME"], "Downloads"))


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else RUNS
    built = [os.path.join(build_dir, part) for part in
             ("bin/MivoCRM", "bin/data/app.so", "tools/crm-devserver/crm-devserver")]
    if cannot_start("download exit", ("Xvfb", "openbox", "xdotool"), built, PORT):
        return 1
    keep = os.environ.get("MIVO_E2E_KEEP")
    work = tempfile.mkdtemp(prefix="mivo-download-exit-")
    h = Harness(build_dir, work, TOKEN, PORT)
    os.makedirs(os.path.join(h.env["HOME"], "Downloads"))
    run = Run(h, None)
    run.devtools_port = free_port()
    run.devtools = DevTools(run.devtools_port)
    began = time.monotonic()
    try:
        h.start_display()
        h.start_server()
        for number in range(1, runs + 1):
            one_run(run, number)
            if number % 10 == 0:
                print(f"   {number} runs exited 0 ({time.monotonic() - began:.0f} s)", flush=True)
    except Failure as failure:
        report_failure(h, failure, (h.program_err, h.log_file))
        keep = True
        return 1
    finally:
        end_run(h, work, keep, "download exit")
    print(f"download exit: {runs} runs, each exited 0, in {time.monotonic() - began:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
