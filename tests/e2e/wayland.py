#!/usr/bin/env python3
"""MivoCRM in a Wayland session: a headless weston and no X server, against the stand-in CRM
server. The part of the X run that does not need the X window manager: start and load, sign
in, a second start hands over, the desktop's SIGTERM ends it with 0 and its last records
written, and no OpenGL is mapped while Chromium's GPU is off.

Usage: wayland.py BUILD_DIR. Exit code 0 when every check passed.
"""
import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check_log_lines, expect, navigation  # noqa: E402
from devtools import DevTools  # noqa: E402
from drive import (PORT, TOKEN, USER, Run, end_by_signal, free_port,  # noqa: E402
                   opengl_drivers)
from harness import (Failure, Harness, cannot_start, end_run, report_failure,  # noqa: E402
                     wait_for)


def mapped_files(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return {line.split()[-1] for line in maps if "/" in line}


def running(h, what, condition):
    """condition(), failing at once should the program end meanwhile."""
    def check():
        if h.program.poll() is not None:
            raise Failure(f"the program exited with code {h.program.returncode} while waiting "
                          f"for {what}: " + open(h.program_err).read()[-1000:])
        return condition()
    return check


def page_click(run, selector):
    h = run.h
    rect = wait_for(f"element {selector} on the page", lambda: run.devtools.rect(h.origin, selector))
    expect(run.devtools.click(h.origin, rect["x"] + rect["width"] / 2,
                              rect["y"] + rect["height"] / 2), f"no page to click {selector} in")


def sign_in(run):
    start = run.mark()
    page_click(run, "#user")
    run.devtools.insert_text(run.h.origin, USER)
    page_click(run, "#password")
    run.devtools.insert_text(run.h.origin, "not-checked")
    page_click(run, "#sign-in")
    run.wait_record("navigation_done of /crm/home", start,
                    navigation("navigation_done", "/crm/home"))
    return start


def scenario(run):
    h = run.h
    run.step("start in the Wayland session: the window shows and the sign-in page loads")
    h.start_program(run.devtools_port)
    wait_for("navigation_done of /login", running(h, "the sign-in page", lambda: any(
        navigation("navigation_done", "/login")(r) for r in h.log_records())), 60)
    files = mapped_files(h.program.pid)
    platforms = sorted(os.path.basename(f) for f in files if "/platforms/" in f)
    expect(platforms == ["libqwayland-generic.so"],
           f"the platform plugins mapped are {platforms}, not Wayland's alone")
    wait_for("the page to be visible", running(h, "the page to be visible", lambda: run.devtools
             .evaluate(h.origin, "document.visibilityState") == "visible"))
    drivers = opengl_drivers(h.program.pid)
    expect(not drivers, f"Chromium's GPU is off, yet OpenGL drivers are loaded: {drivers}")

    run.step("sign in; the installation is registered")
    start = sign_in(run)
    synced = run.wait_record("desktop_install_sync", start,
                             lambda r: r["type"] == "desktop_install_sync")
    expect(synced.get("status_code") == 201, f"installation sync record: {synced}")

    run.step("a second start hands over to the running program and ends with 0")
    start = run.mark()
    again = h.start_again(run.devtools_port + 1)
    code = again.wait(timeout=30)
    expect(code == 0, f"the second start ended with {code}")
    time.sleep(1)
    expect(h.program.poll() is None, "the first program ended with the second start")
    expect(not any(r["type"] == "navigation_start" for r in run.records_since(start)),
           "the second start loaded a page of its own")

    run.step("a logout ends the program (SIGTERM) right after a click: it exits 0 with the "
             "click in the log")
    end_by_signal(run, signal.SIGTERM)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    if cannot_start("e2e", ("weston", "dbus-daemon"), port=PORT):
        return 1
    keep = os.environ.get("MIVO_E2E_KEEP")
    work = tempfile.mkdtemp(prefix="mivo-wayland-")
    h = Harness(build_dir, work, TOKEN, PORT)
    # A Wayland session as the desktop starts one: Qt picks its platform from it.
    h.env["XDG_SESSION_TYPE"] = "wayland"
    h.env.pop("QT_QPA_PLATFORM", None)
    # A headless weston has no seat. Qt 6.4's Wayland input method context then reaches for the
    # missing input device as soon as a text field takes the focus, and the program crashes
    # (seen here as exit -11 on the sign-in page); a desktop session always has a seat.
    h.env["QT_IM_MODULE"] = "none"
    run = Run(h, DevTools(free_port()))
    run.devtools_port = run.devtools._port
    began = time.monotonic()
    try:
        h.start_wayland()
        h.start_bus_only()
        h.start_server()
        scenario(run)
        run.step("the log file, and the token nowhere but in the requests")
        check_log_lines(h)
        for path in (h.log_file, h.program_out, h.program_err):
            with open(path, "rb") as data:
                expect(TOKEN.encode() not in data.read(), f"the API token appears in {path}")
    except Failure as failure:
        # No X server, so no screenshot.
        report_failure(h, failure, (h.program_err, h.log_file, getattr(h, "weston_log", "")),
                       screenshot=False)
        keep = True
        return 1
    finally:
        end_run(h, work, keep, "e2e")
    print(f"e2e on Wayland: passed in {time.monotonic() - began:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
