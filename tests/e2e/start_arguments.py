#!/usr/bin/env python3
"""The program's first start with arguments: a link given there is the first page it loads, in
place of the sign-in page, and arguments that look like Qt's or Chromium's options change
nothing (the window still shows on the display, no debugging port opens).

Usage: start_arguments.py BUILD_DIR. Exit code 0 when every check passed.
"""
import os
import signal
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import expect  # noqa: E402
from drive import PORT, TOKEN, free_port  # noqa: E402
from harness import (Failure, Harness, cannot_start, end_run, report_failure,  # noqa: E402
                     wait_for)


def rows(debug_port, plugin_dir):
    options = ["-platform", "offscreen", "-platformpluginpath", plugin_dir,
               f"--remote-debugging-port={debug_port}", "--remote-allow-origins=*"]
    # name, arguments, the first page's path and query
    return [
        ("a link", ["mivo-crm://crm/leads?from=start#notes"], "/crm/leads?from=start#notes"),
        ("options and a link after the marker",
         options + ["--", "mivo-crm://crm/leads?from=marker"], "/crm/leads?from=marker"),
        ("options only", options, "/login"),
        ("a link split by a quote", ["--", "mivo-crm://crm/leads?x=1", *options], "/login"),
    ]


def listening(port):
    with socket.socket() as probe:
        probe.settimeout(1)
        return probe.connect_ex(("127.0.0.1", port)) == 0


def check_start(h, name, arguments, first_page, debug_port):
    if os.path.exists(h.log_file):
        os.remove(h.log_file)
    env = dict(h.env)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu"
    program = subprocess.Popen([os.path.join(h.build_dir, "bin", "MivoCRM"), *arguments],
                               env=env, start_new_session=True, stdout=subprocess.DEVNULL,
                               stderr=open(h.program_err, "w"))
    h.processes.append(program)
    try:
        wait_for(f"{name}: the window 'Mivo CRM' on the display", lambda: h.xdotool(
            "search", "--onlyvisible", "--name", "^Mivo CRM$", check=False).split(), 60)
        done = wait_for(f"{name}: a page loaded", lambda: [
            r for r in h.log_records() if r["type"] == "navigation_done"], 60)
        starts = [r for r in h.log_records() if r["type"] == "navigation_start"]
        expect(starts, f"{name}: no navigation was recorded")
        first = starts[0]["url"]
        expect(first == h.origin + first_page,
               f"{name}: the first page was {first}, not {h.origin + first_page}")
        expect(not listening(debug_port), f"{name}: the debugging port {debug_port} is open")
        print(f"ok: {name}: first page {first}; {len(done)} loaded", flush=True)
    finally:
        os.killpg(program.pid, signal.SIGTERM)
        try:
            program.wait(timeout=15)
        except subprocess.TimeoutExpired:
            os.killpg(program.pid, signal.SIGKILL)
            program.wait()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    if cannot_start("e2e", ("Xvfb", "openbox", "xdotool"), port=PORT):
        return 1
    keep = os.environ.get("MIVO_E2E_KEEP")
    work = tempfile.mkdtemp(prefix="mivo-start-arguments-")
    h = Harness(build_dir, work, TOKEN, PORT)
    try:
        h.start_display()
        h.start_server()
        plugin_dir = os.path.join(work, "no-plugins")
        os.makedirs(plugin_dir)
        debug_port = free_port()
        for name, arguments, first_page in rows(debug_port, plugin_dir):
            check_start(h, name, arguments, first_page, debug_port)
    except Failure as failure:
        report_failure(h, failure, (h.program_err,))
        keep = True
        return 1
    finally:
        end_run(h, work, keep, "e2e")
    print("start arguments: a link is the first page, options change nothing")
    return 0


if __name__ == "__main__":
    sys.exit(main())
