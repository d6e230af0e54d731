#!/usr/bin/env python3
"""How the last run ended, on the whole program: a clean end (SIGTERM) is told nothing; a crash
(SIGSEGV on the main thread), a kill -9 and an abort are each told once at the next start, with
a record in the log and the message whose "Report Issue" opens the filled report form; sent, the
report reaches the stand-in server with the record. Runs the program's test build with the
fault switch (bin/MivoCRM-fault-switch, MIVO_TEST_FAULT plus SIGUSR1).

Usage: crash_record.py BUILD_DIR. Exit code 0 when every check passed.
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

UNCLEAN = "previous_run_ended_unexpectedly"
MESSAGE_BAR_MAX_BRIGHTNESS = 200  # the bar is #2C332E; the page under it is light
REPORT_TITLE = "Closed by itself"


def start(run, fault):
    h = run.h
    env = h.program_env(run.devtools_port)
    env["MIVO_TEST_FAULT"] = fault
    h.program = subprocess.Popen([os.path.join(h.build_dir, "bin", "MivoCRM-fault-switch")],
                                 env=env, start_new_session=True,
                                 stdout=open(h.program_out, "a"), stderr=open(h.program_err, "a"))
    h.processes.append(h.program)
    run.window = None
    wait_for("the window 'Mivo CRM'", lambda: h.xdotool(
        "search", "--onlyvisible", "--name", "^Mivo CRM$", check=False).strip()
        if h.program.poll() is None else _exited(h), timeout=60)


def _exited(h):
    raise Failure(f"the program exited early with code {h.program.returncode}: "
                  + open(h.program_err).read()[-1000:])


def end(run, how, code):
    run.h.program.send_signal(how)
    got = run.h.program.wait(timeout=30)
    expect(got == code, f"the program ended by signal {how} with {got}, not {code}")


def unclean_records(run, start):
    return [r for r in run.records_since(start) if r["type"] == UNCLEAN]


def crash_lines(h):
    path = os.path.join(os.path.dirname(h.log_file), "crash.log")
    return open(path).read() if os.path.exists(path) else ""


def told_at_this_start(run, start, ended_by):
    """The record of the last run's end: one, the first of the run, as the last run left it."""
    record = run.wait_record(f"the record '{UNCLEAN}'", start, lambda r: r["type"] == UNCLEAN, 60)
    expect(run.records_since(start)[0] is not None and run.records_since(start)[0]["type"] == UNCLEAN,
           f"the record is not the run's first: {run.records_since(start)[:2]}")
    expect(list(record)[:5] == ["type", "at", "started_at", "last_record_at", "ended_by"],
           f"record keys {list(record)}")
    expect(record["ended_by"] == ended_by, f"ended_by {record['ended_by']!r}, not {ended_by!r}")
    expect(record["started_at"] and record["last_record_at"], f"times missing: {record}")
    print("   recorded:", json.dumps({k: v for k, v in record.items() if k != "backtrace"}),
          f"with {len(record.get('backtrace', []))} frames", flush=True)
    return record


def message_shown(run):
    _, _, w, hgt = run.window_origin()
    return run.brightness(w // 3, hgt - 12) < MESSAGE_BAR_MAX_BRIGHTNESS


def scenario(run):
    h = run.h
    run.step("a clean run: sign in, then a logout (SIGTERM); the next start is told nothing")
    begin = run.mark()
    start(run, "segv")
    run.wait_record("the sign-in page", begin, navigation("navigation_done", "/login"), 60)
    signed_in = sign_in(run)
    run.wait_record("the token detected", signed_in, lambda r: r["type"] == "session")
    end(run, signal.SIGTERM, 0)
    expect(not os.path.exists(os.path.join(os.path.dirname(h.log_file), "last-run.json")),
           "the clean end left the run marker")

    run.step("the next run faults on its main thread (SIGSEGV at 0x2a) once the dashboard shows")
    begin = run.mark()
    start(run, "segv")
    run.wait_record("the dashboard", begin, navigation("navigation_done", "/crm/home"), 60)
    expect(not unclean_records(run, begin), "a clean end was told as an unexpected one")
    time.sleep(1)
    end(run, signal.SIGUSR1, -signal.SIGSEGV)
    lines = crash_lines(h)
    expect(lines.startswith(f"crash pid={h.program.pid} thread=main signal=SIGSEGV number=11 "
                            "address=0x000000000000002a"), f"crash line: {lines[:300]!r}")
    print("   crash line:", lines.splitlines()[0], f"and {len(lines.splitlines()) - 1} frames")

    run.step("the start after the crash: the record, the message, its 'Report Issue'")
    begin = run.mark()
    start(run, "abort")
    told = told_at_this_start(run, begin, "signal SIGSEGV at 0x000000000000002a")
    expect(len(told.get("backtrace", [])) >= 3, f"backtrace {told.get('backtrace')}")
    wait_for("the message along the window's bottom", lambda: message_shown(run), 10)
    h.screenshot("06-closed-unexpectedly-message")
    _, _, w, hgt = run.window_origin()
    page_before = run.brightness(20, 100)
    # The action button sits at the bar's right end.
    run.click_window(-80, hgt - 24)
    wait_for("the report form to darken the page",
             lambda: run.brightness(20, 100) < 0.7 * page_before)
    time.sleep(0.3)
    h.screenshot("07-report-form-filled")
    run.wait_record("the token detected", begin, lambda r: r["type"] == "session", 60)
    run.type_text(REPORT_TITLE)
    run.click_send()
    report = run.wait_record("desktop_issue_report", begin,
                             lambda r: r["type"].startswith("desktop_issue_report"))
    expect(report.get("status_code") == 201, f"issue report record: {report}")
    reports = [r for r in h.control("/__control/received")["requests"]
               if r["endpoint"] == "/api/desktop/issue-reports"]
    expect(len(reports) == 1, f"{len(reports)} issue reports received, not 1")
    expect(reports[0]["passed"], f"issue report problems: {reports[0]['problems']}")
    sent = json.loads(reports[0]["body"])
    expect(sent["title"] == REPORT_TITLE, f"report title {sent['title']!r}")
    expect(sent["description"].startswith("Mivo CRM closed unexpectedly last time.\nStarted: ")
           and sent["description"].endswith("\nEnded by: signal SIGSEGV at 0x000000000000002a"),
           f"report description {sent['description']!r}")
    carried = [r for r in sent["activity_logs"] if r["type"] == UNCLEAN]
    expect(carried == [told], f"the report carries {carried}, not the record {told}")
    print("   the report reached the server with the record; description:",
          json.dumps(sent["description"]))

    run.step("kill -9: the next start says it ended in an unknown way")
    h.program.send_signal(signal.SIGKILL)
    h.program.wait(timeout=30)
    begin = run.mark()
    start(run, "abort")
    told_at_this_start(run, begin, "unknown")

    run.step("an abort (SIGABRT): the process dies of it, and the next start says so")
    run.wait_record("the dashboard", begin, navigation("navigation_done", "/crm/home"), 60)
    end(run, signal.SIGUSR1, -signal.SIGABRT)
    begin = run.mark()
    start(run, "abort")
    told_at_this_start(run, begin, "signal SIGABRT")

    run.step("told once: after a clean end (SIGINT) the next start is told nothing")
    run.wait_record("the dashboard", begin, navigation("navigation_done", "/crm/home"), 60)
    end(run, signal.SIGINT, 0)
    begin = run.mark()
    start(run, "abort")
    run.wait_record("the dashboard", begin, navigation("navigation_done", "/crm/home"), 60)
    time.sleep(1)
    expect(not unclean_records(run, begin), "told a second time")
    end(run, signal.SIGTERM, 0)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    built = [os.path.join(build_dir, part) for part in
             ("bin/MivoCRM-fault-switch", "bin/data/app.so", "tools/crm-devserver/crm-devserver")]
    if cannot_start("crash record", ("Xvfb", "openbox", "xdotool", "xwininfo", "import"), built,
                    PORT):
        return 1
    keep = os.environ.get("MIVO_E2E_KEEP")
    work = tempfile.mkdtemp(prefix="mivo-crash-record-")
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
        shots = os.path.join(build_dir, "screenshots", "e2e-crash-record")
        shutil.rmtree(shots, ignore_errors=True)
        shutil.copytree(os.path.join(work, "shots"), shots, dirs_exist_ok=True)
        end_run(h, work, keep, "crash record")
    print("crash record: each unexpected end told once, reported with its record")
    return 0


if __name__ == "__main__":
    sys.exit(main())
