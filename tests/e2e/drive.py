#!/usr/bin/env python3
"""End-to-end run of MivoCRM under Xvfb against the stand-in CRM server, driven with xdotool.

Usage: drive.py BUILD_DIR. Exit code 0 when every check passed.
"""
import json
import os
import re
import signal
import socket
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import DevTools  # noqa: E402
import desktop_features  # noqa: E402
import spelling  # noqa: E402
from checks import (check_log_lines, check_log_story, check_server_records,  # noqa: E402
                    check_own_folder_only, check_token_nowhere, expect,
                    expect_started_by_hand, navigation)
from harness import (Failure, Harness, cannot_start, end_run, report_failure,  # noqa: E402
                     wait_for)

PORT = 8765  # the origin compiled into the program
TOKEN = "e2e-secret-token-4f9c2a71"
HEADER_HEIGHT = 60
USER = "asha.e2e"
REPORT_TITLE = "Lead page freezes on save"
ENTRY_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                          "mivo-crm-desktop.desktop")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Run:
    def __init__(self, harness, devtools):
        self.h = harness
        self.devtools = devtools
        self.step_number = 0
        self.window = None

    def step(self, text):
        self.step_number += 1
        print(f"[{time.strftime('%H:%M:%S')}] {self.step_number}. {text}", flush=True)

    # Where things are on screen.
    def window_origin(self):
        if self.window is None:
            ids = self.h.xdotool("search", "--onlyvisible", "--name", "^Mivo CRM$").split()
            if len(ids) != 1:
                raise Failure(f"{len(ids)} visible windows titled 'Mivo CRM', not 1")
            self.window = ids[0]
        # xwininfo, because xdotool's position counts the frame's title bar twice.
        info = self.h.run(["xwininfo", "-id", self.window])
        def field(name):
            return int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height"))

    def page_point(self, selector):
        def visible_rect():
            rect = self.devtools.rect(self.h.origin, selector)
            return rect if rect and rect["width"] > 0 and rect["height"] > 0 else None
        rect = wait_for(f"element {selector} on the page", visible_rect)
        if rect["y"] + rect["height"] / 2 > rect["inner"]:
            raise Failure(f"{selector} is below the visible part of the page")
        x, y, _, _ = self.window_origin()
        return (round(x + rect["x"] + rect["width"] / 2),
                round(y + HEADER_HEIGHT + rect["y"] + rect["height"] / 2))

    def screen_rect(self, selector):
        """The element's rectangle on screen: left, top, width, height."""
        rect = self.devtools.rect(self.h.origin, selector)
        if not rect:
            raise Failure(f"no element {selector} on the page")
        x, y, _, _ = self.window_origin()
        return (x + round(rect["x"]), y + HEADER_HEIGHT + round(rect["y"]),
                round(rect["width"]), round(rect["height"]))

    def click_at(self, point):
        # Not --sync: it waits for motion, and there is none when the pointer is already there.
        self.h.xdotool("mousemove", str(point[0]), str(point[1]))
        wait_for(f"the pointer at {point}", lambda: self.h.xdotool("getmouselocation").startswith(
            f"x:{point[0]} y:{point[1]} "))
        time.sleep(0.05)
        self.h.xdotool("click", "1")

    def click_page(self, selector):
        self.click_at(self.page_point(selector))

    def click_window(self, dx, dy):
        """A point given from the window's client origin; negative dx counts from the right."""
        x, y, w, _ = self.window_origin()
        self.click_at((x + (w + dx if dx < 0 else dx), y + dy))

    def click_from_centre(self, dx, dy):
        x, y, w, hgt = self.window_origin()
        self.click_at((x + w // 2 + dx, y + hgt // 2 + dy))

    def brightness(self, dx, dy):
        """The sum of the red, green and blue of one pixel given from the window's origin."""
        x, y, _, _ = self.window_origin()
        text = self.h.run(["import", "-window", "root", "-crop", f"1x1+{x + dx}+{y + dy}",
                           "-depth", "8", "txt:-"])
        match = re.search(r"^0,0:\s*\((\d+),(\d+),(\d+)", text, re.MULTILINE)
        if not match:
            raise Failure(f"no pixel at {dx},{dy}: {text!r}")
        return sum(int(v) for v in match.groups())

    def click_send(self):
        # The dialog's card is centred on the window; "Send to Admin" is at its lower right.
        self.click_from_centre(205, 192)

    def click_try_again(self):
        # The error panel's card is centred on the page; "Try Again" is at its lower left.
        self.click_from_centre(-190, 108)

    def type_text(self, text):
        self.h.xdotool("type", "--delay", "25", text)

    # The log file.
    def records_since(self, start):
        return self.h.log_records()[start:]

    def wait_record(self, what, start, match, timeout=45):
        def found():
            for record in self.records_since(start):
                if match(record):
                    return record
            return None
        return wait_for(what, found, timeout)

    def mark(self):
        return len(self.h.log_records())


def opengl_drivers(pid):
    """Mesa's drivers and the LLVM they run on, as mapped into the process."""
    with open(f"/proc/{pid}/maps") as maps:
        return sorted({line.split()[-1] for line in maps
                       if re.search(r"/dri/|libLLVM|_mesa\.so", line)})


def scenario(run):
    h = run.h
    run.step("start: the window appears and the sign-in page loads")
    h.start_program(run.devtools_port)
    wait_for("the window 'Mivo CRM'", lambda: h.xdotool(
        "search", "--onlyvisible", "--name", "^Mivo CRM$", check=False).strip() if h.program.poll() is None
        else _exited(h), timeout=60)
    run.wait_record("navigation_done of /login", 0, navigation("navigation_done", "/login"), 60)
    chosen = sorted({"QT_XCB_GL_INTEGRATION", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND"}
                    & set(h.env))
    if chosen:
        # A drawing path chosen from outside may map OpenGL on purpose.
        settings = ", ".join(f"{name}={h.env[name]}" for name in chosen)
        print(f"   skipped: the check that no OpenGL driver is mapped, as the drawing path is "
              f"chosen from outside ({settings})", flush=True)
    else:
        drivers = opengl_drivers(h.program.pid)
        expect(not drivers, f"Chromium's GPU is off, yet OpenGL drivers are loaded: {drivers}")
    x, y, w, hgt = run.window_origin()
    expect((w, hgt) == (1280, 820), f"window client size {w}x{hgt}, not 1280x820")
    expect(abs(x + w / 2 - 800) <= 2 and abs(y + hgt / 2 - 500) <= 40,
           f"window at {x},{y} is not centred on the 1600x1000 screen")
    h.screenshot("01-login")

    run.step("sign in with pointer and keyboard")
    start = sign_in(run)

    run.step("'Ready': the token is found and the installation registered")
    run.wait_record("the token detected", start,
                    lambda r: r["type"] == "session" and r.get("status") == "token_detected")
    synced = run.wait_record("desktop_install_sync", start,
                             lambda r: r["type"] == "desktop_install_sync")
    expect(synced.get("status_code") == 201, f"installation sync record: {synced}")
    received = h.control("/__control/received")["requests"]
    installs = [r for r in received if r["endpoint"] == "/api/mobile/app-installation"]
    expect(len(installs) == 1, f"{len(installs)} installation registrations received, not 1")
    install = installs[0]
    expect(install["passed"] and install["problems"] == [],
           f"installation form problems: {install['problems']}")
    expect(install["authorization"] == "matched", "installation authorization not matched")
    expect(install["answer"]["status"] == 201, f"installation answer {install['answer']}")
    body = json.loads(install["body"])
    expect(list(body) == ["platform", "version_code", "version_name", "app_build_label",
                          "device_label"], f"installation members {list(body)}")
    expect(body["platform"] == "windows" and body["version_code"] == 33
           and body["version_name"] == "1.0.32"
           and body["app_build_label"] == "Mivo CRM Windows 1.0.32+33",
           f"installation body {body}")
    h.screenshot("02-ready")

    run.step("a click on a CRM button is recorded")
    start = run.mark()
    run.click_page("#save-lead-icon")
    click = run.wait_record("the click on 'Save lead'", start,
                            lambda r: r["type"] == "click" and r.get("id") == "save-lead")
    expect(click.get("text") == "★ Save lead" and click.get("url") == h.origin + "/crm/home",
           f"click record: {click}")

    run.step("a tel: link goes to the system's launcher")
    start = run.mark()
    run.click_page("#link-tel")
    wait_for("xdg-open tel:+911234567890",
             lambda: "tel:+911234567890" in h.launched())
    expect(h.launched() == ["tel:+911234567890"], f"launched {h.launched()}")
    tel_start = start

    run.step("'Report Issue': type a title and send it")
    start = run.mark()
    page_before = run.brightness(20, 100)
    run.click_window(-81, 30)
    # The dialog is drawn inside the window: the page around its card darkens.
    wait_for("the report dialog to darken the page",
             lambda: run.brightness(20, 100) < 0.7 * page_before)
    time.sleep(0.2)
    h.screenshot("03-report-dialog")
    run.type_text(REPORT_TITLE)
    run.click_send()
    report = run.wait_record("desktop_issue_report", start,
                             lambda r: r["type"].startswith("desktop_issue_report"))
    expect(report == {**report, "type": "desktop_issue_report", "status_code": 201},
           f"issue report record: {report}")
    # Checked once the report's record is in: everything the tel: click caused came before it.
    expect(not any(r["type"] == "navigation_start" and r.get("url", "").startswith("tel:")
                   for r in run.records_since(tel_start)), "the page navigated to the tel: link")
    reports = [r for r in h.control("/__control/received")["requests"]
               if r["endpoint"] == "/api/desktop/issue-reports"]
    expect(len(reports) == 1, f"{len(reports)} issue reports received, not 1")
    expect(reports[0]["passed"], f"issue report problems: {reports[0]['problems']}")
    sent = json.loads(reports[0]["body"])
    expect(sent["title"] == REPORT_TITLE, f"report title {sent['title']!r}")
    expect(sent["current_url"] == h.origin + "/crm/home", f"report URL {sent['current_url']}")
    logs = sent["activity_logs"]
    types = [entry["type"] for entry in logs]
    expect(0 < len(logs) <= 80, f"{len(logs)} activity logs in the report")
    expect("navigation_done" in types and "click" in types and "desktop_install_sync" in types,
           f"activity log types in the report: {types}")
    expect(all(list(entry)[:2] == ["type", "at"] for entry in logs),
           "an activity log entry does not start with type, at")

    desktop_features.refresh_keys(run)
    desktop_features.find_and_zoom(run)
    desktop_features.notification_click(run)
    desktop_features.second_start(run)
    desktop_features.attention_when_away(run)
    desktop_features.dock_badge(run)
    desktop_features.link_from_another_program(run, ENTRY_FILE)
    spelling.suggestion_from_the_menu(run)

    run.step("go to Leads in the page, then 'Open CRM' and 'Refresh'")
    start = run.mark()
    run.click_page('#crm-nav a[href="/crm/leads"]')
    run.wait_record("navigation_done of /crm/leads", start,
                    navigation("navigation_done", "/crm/leads"))
    start = run.mark()
    run.click_window(-223, 30)
    run.wait_record("'Open CRM' loads /crm/home", start,
                    navigation("navigation_done", "/crm/home"))
    start = run.mark()
    run.click_window(-175, 30)
    run.wait_record("'Refresh' reloads /crm/home", start,
                    navigation("navigation_start", "/crm/home"))
    run.wait_record("'Refresh' finishes", start, navigation("navigation_done", "/crm/home"))

    run.step("the CRM goes down: 'Refresh' shows the error panel")
    h.kill_server()
    start = run.mark()
    run.click_window(-175, 30)
    error = run.wait_record("page_error", start, lambda r: r["type"] == "page_error")
    print("   recorded:", json.dumps(error, ensure_ascii=False))
    time.sleep(0.5)
    h.screenshot("04-error-panel")

    run.step("the CRM is back: 'Try Again' loads the page at once, before the panel's own retry")
    h.start_server()
    start = run.mark()
    run.click_try_again()
    started = run.wait_record("navigation_start after 'Try Again'", start,
                              navigation("navigation_start", "/crm/home"))
    after = expect_started_by_hand(error, started)
    print(f"   the load started {after:.2f} s after the page error")
    # Sessions live in the server's memory, so the restarted server asks to sign in again.
    run.wait_record("navigation_done after 'Try Again'", start,
                    navigation("navigation_done", "/login"))
    h.screenshot("05-after-try-again")

    run.step("close the window")
    h.xdotool("windowactivate", "--sync", run.window)
    h.xdotool("key", "alt+F4")
    code = h.program.wait(timeout=30)
    expect(code == 0, f"the program exited with code {code}")

    ended_by_the_desktop(run)


def sign_in(run):
    start = run.mark()
    run.click_page("#user")
    run.type_text(USER)
    run.click_page("#password")
    run.type_text("not-checked")
    run.click_page("#sign-in")
    run.wait_record("navigation_done of /crm/home", start,
                    navigation("navigation_done", "/crm/home"))
    return start


# A click on "Save lead" and one more page record after it, awaited: the program answers the
# page once it holds the record, and the page's calls reach it in order.
LAST_RECORDS = """(async () => {
    document.querySelector('#save-lead').click();
    return await window.host_webview.callHandler('mivoCrmDesktopEvent',
                                                 {type: 'before_the_end', signal: %s});
})()"""


def end_by_signal(run, number):
    """The signal right after records the program has taken but nobody has seen on disk: it
    exits 0, and its ending wrote them. The log file is not read between the records and the
    signal, so that no wait for them lets the writer catch up first."""
    h = run.h
    name = signal.Signals(number).name
    start = run.mark()
    reply = run.devtools.evaluate(h.origin, LAST_RECORDS % json.dumps(name), await_promise=True)
    expect(reply == {"ok": True}, f"the program's answer to the page's record: {reply}")
    h.program.send_signal(number)
    code = h.program.wait(timeout=30)
    expect(code == 0, f"the program ended by {name} exited with code {code}")
    kinds = [(r["type"], r.get("id") or r.get("signal")) for r in run.records_since(start)]
    expect(("click", "save-lead") in kinds and ("before_the_end", name) in kinds
           and kinds.index(("click", "save-lead")) < kinds.index(("before_the_end", name)),
           f"the records made right before {name} are not in the log, in order: {kinds}")


def ended_by_the_desktop(run):
    h = run.h
    run.step("a logout ends the program (SIGTERM) right after a sign-in and a click: it exits 0 "
             "with the click in the log, and the next start is still signed in")
    run.window = None
    start = run.mark()
    h.start_program(run.devtools_port)
    run.wait_record("the sign-in page", start, navigation("navigation_done", "/login"))
    sign_in(run)
    end_by_signal(run, signal.SIGTERM)

    run.step("the next morning: still signed in; Ctrl+C in its terminal (SIGINT) ends it too")
    run.window = None
    start = run.mark()
    h.start_program(run.devtools_port)
    run.wait_record("the dashboard without signing in again", start,
                    navigation("navigation_done", "/crm/home"))
    end_by_signal(run, signal.SIGINT)


def _exited(h):
    raise Failure(f"the program exited early with code {h.program.returncode}: "
                  + open(h.program_err).read()[-1000:])


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    tools = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import", "dbus-daemon",
             "dbus-send", "dbus-monitor", "dunst", "gio", "xdg-mime", "xmessage")
    built = [os.path.join(build_dir, part)
             for part in ("bin/MivoCRM", "bin/data/app.so", "tools/crm-devserver/crm-devserver")]
    if cannot_start("e2e", tools, built, PORT):
        return 1
    keep = os.environ.get("MIVO_E2E_KEEP")
    work = tempfile.mkdtemp(prefix="mivo-e2e-")
    h = Harness(build_dir, work, TOKEN, PORT)
    run = Run(h, None)
    run.devtools_port = free_port()
    run.devtools = DevTools(run.devtools_port)
    began = time.monotonic()
    try:
        h.start_display()
        h.start_session_bus()
        h.start_server()
        scenario(run)
        run.step("the log file and the server's records, line by line")
        check_log_lines(h)
        check_log_story(h)
        check_server_records(h)
        check_token_nowhere(h, TOKEN)
        check_own_folder_only(h)
    except Failure as failure:
        report_failure(h, failure, (h.program_err, h.log_file))
        keep = True
        return 1
    finally:
        end_run(h, work, keep, "e2e")
    print(f"e2e: passed in {time.monotonic() - began:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
