#!/usr/bin/env python3
"""A crash loop on the whole program: after a signed-in clean run, three runs in a row fault
within seconds of their start (MIVO_TEST_FAULT with MIVO_TEST_FAULT_AFTER_MS); the fourth start
clears the engine's caches before its first profile, records what it cleared, keeps the
sign-in cookies, and once it has lived past the bound its marker no longer counts. Runs the
program's test build with the fault switch (bin/MivoCRM-fault-switch).

Usage: crash_loop.py BUILD_DIR. Exit code 0 when every check passed.
"""
import json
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
from drive import PORT, TOKEN, Run, free_port, sign_in  # noqa: E402
from harness import (Failure, Harness, cannot_start, end_run, report_failure,  # noqa: E402
                     wait_for)

CLEARED = "crash_loop_caches_cleared"
EARLY_FAULT_MS = "1500"


def folders(h):
    support = os.path.dirname(os.path.dirname(h.log_file))
    return os.path.join(support, "logs"), os.path.join(support, "webview")


def marker(h):
    path = os.path.join(folders(h)[0], "last-run.json")
    return json.load(open(path)) if os.path.exists(path) else None


def start(run, fault_after_ms=None):
    h = run.h
    env = h.program_env(run.devtools_port)
    env["MIVO_TEST_FAULT"] = "segv"
    if fault_after_ms:
        env["MIVO_TEST_FAULT_AFTER_MS"] = fault_after_ms
    h.program = subprocess.Popen([os.path.join(h.build_dir, "bin", "MivoCRM-fault-switch")],
                                 env=env, start_new_session=True,
                                 stdout=open(h.program_out, "a"), stderr=open(h.program_err, "a"))
    h.processes.append(h.program)


def end(run, how, code):
    if how is not None:
        run.h.program.send_signal(how)
    got = run.h.program.wait(timeout=60)
    expect(got == code, f"the program ended with {got}, not {code}")


def scenario(run):
    h = run.h
    logs, webview = folders(h)
    cookies = os.path.join(webview, "storage", "Cookies")

    run.step("a clean run signed in: the cookie and the caches are on disk")
    begin = run.mark()
    start(run)
    run.wait_record("the sign-in page", begin, navigation("navigation_done", "/login"), 60)
    signed_in = sign_in(run)
    run.wait_record("the token detected", signed_in, lambda r: r["type"] == "session")
    end(run, signal.SIGTERM, 0)
    expect(os.path.exists(cookies), "no cookie file after signing in")
    present = sorted(os.listdir(webview)) + sorted(os.listdir(os.path.join(webview, "storage")))
    print("   profile folders:", present, flush=True)

    for number in (1, 2, 3):
        run.step(f"early fault {number} of 3: SIGSEGV {EARLY_FAULT_MS} ms after the start")
        begin = run.mark()
        start(run, EARLY_FAULT_MS)
        end(run, None, -signal.SIGSEGV)
        expect(not any(r["type"] == CLEARED for r in run.records_since(begin)),
               f"caches cleared after {number - 1} early faults")
        got = marker(h)
        expect(got and got.get("short_ends") == number, f"marker after fault {number}: {got}")

    planted = os.path.join(webview, "cache", "planted-by-test")
    os.makedirs(os.path.dirname(planted), exist_ok=True)
    open(planted, "w").write("x")

    run.step("the fourth start: caches cleared and recorded, still signed in")
    begin = run.mark()
    start(run)
    record = run.wait_record(f"the record '{CLEARED}'", begin, lambda r: r["type"] == CLEARED, 60)
    print("   recorded:", json.dumps(record), flush=True)
    expect(record["short_ends_in_a_row"] == 3, f"record {record}")
    expect("cache" in record["cleared"], f"the HTTP cache is not among {record['cleared']}")
    expect(not any("Cookies" in name or "Local Storage" in name for name in record["cleared"]),
           f"the sign-in's storage among the cleared: {record['cleared']}")
    expect(not os.path.exists(planted), "a file in the cache folder outlived the clearing")
    expect(os.path.exists(cookies), "the cookie file went with the caches")
    run.wait_record("the dashboard without signing in again", begin,
                    navigation("navigation_done", "/crm/home"), 60)
    expect(marker(h).get("short_ends") == 1, f"marker of the start after clearing: {marker(h)}")

    run.step("once it has lived past the bound, the marker no longer counts")
    wait_for("the marker's count to fall to 0", lambda: marker(h).get("short_ends") == 0, 30)
    end(run, signal.SIGKILL, -signal.SIGKILL)

    run.step("after the kill -9 of a run that lived long: the next start clears nothing")
    begin = run.mark()
    start(run)
    run.wait_record("the dashboard", begin, navigation("navigation_done", "/crm/home"), 60)
    time.sleep(1)
    expect(not any(r["type"] == CLEARED for r in run.records_since(begin)),
           "caches cleared after a run that lived long")
    expect(marker(h).get("short_ends") == 1, f"marker: {marker(h)}")
    end(run, signal.SIGTERM, 0)
    expect(marker(h) is None, "the clean end left the run marker")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    built = [os.path.join(build_dir, part) for part in
             ("bin/MivoCRM-fault-switch", "bin/data/app.so", "tools/crm-devserver/crm-devserver")]
    if cannot_start("crash loop", ("Xvfb", "openbox", "xdotool", "xwininfo", "import"), built,
                    PORT):
        return 1
    keep = os.environ.get("MIVO_E2E_KEEP")
    work = tempfile.mkdtemp(prefix="mivo-crash-loop-")
    h = Harness(build_dir, work, TOKEN, PORT)
    run = Run(h, None)
    run.devtools_port = free_port()
    run.devtools = DevTools(run.devtools_port)
    try:
        h.start_display()
        h.start_server()
        scenario(run)
    except Failure as failure:
        report_failure(h, failure, (h.program_err, h.log_file))
        keep = True
        return 1
    finally:
        end_run(h, work, keep, "crash loop")
    print("crash loop: three early faults, then one start with the caches cleared, signed in")
    return 0


if __name__ == "__main__":
    sys.exit(main())
