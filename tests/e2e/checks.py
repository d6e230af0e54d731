"""Checks of the records a run leaves: the program's log file and the server's state file."""
import json
import os
from datetime import datetime

from harness import Failure

# The error panel tries again by itself 5 s after it shows: a load that starts well within
# that came from its button.
BY_HAND_WITHIN_SECONDS = 3.0


def expect(condition, text):
    if not condition:
        raise Failure(text)


def navigation(kind, path):
    return lambda r: r["type"] == kind and r.get("url", "").split("?")[0].endswith(path)


def check_log_lines(h):
    with open(h.log_file, encoding="utf-8") as log:
        lines = log.read().split("\n")
    expect(lines[-1] == "", "the log file does not end with a newline")
    for number, line in enumerate(lines[:-1], 1):
        try:
            record = json.loads(line)
        except ValueError as error:
            raise Failure(f"log line {number} is not JSON: {error}: {line[:200]}")
        expect(list(record)[:2] == ["type", "at"], f"log line {number} starts with {list(record)[:2]}")
    print(f"   {len(lines) - 1} log lines, each a record starting with type, at")


def seconds_between(earlier, later):
    """From one record to another by the times the program wrote in them."""
    return (datetime.fromisoformat(later["at"])
            - datetime.fromisoformat(earlier["at"])).total_seconds()


def expect_started_by_hand(page_error, started):
    """The load after "Try Again" came from the button, not from the panel's own countdown."""
    after = seconds_between(page_error, started)
    expect(0 <= after < BY_HAND_WITHIN_SECONDS,
           f"the load after 'Try Again' started {after:.2f} s after the page error, not within "
           f"{BY_HAND_WITHIN_SECONDS:.0f} s: the panel's own retry, not the button")
    return after


def field(name, value):
    return lambda r: r.get(name) == value


def check_log_story(h):
    """The records of the whole run, in the order the steps made them."""
    origin = h.origin
    story = [
        ("sign-in page loaded", navigation("navigation_done", "/login")),
        ("click on Sign in", lambda r: r["type"] == "click" and r.get("id") == "sign-in"),
        ("dashboard loaded", navigation("navigation_done", "/crm/home")),
        ("token detected", lambda r: r["type"] == "session" and r["status"] == "token_detected"),
        ("installation registered", lambda r: r["type"] == "desktop_install_sync"
         and r["status_code"] == 201),
        ("click on Save lead", lambda r: r["type"] == "click" and r.get("id") == "save-lead"),
        ("click on the tel: link", lambda r: r["type"] == "click"
         and r.get("href") == "tel:+911234567890"),
        ("issue report sent", lambda r: r["type"] == "desktop_issue_report"
         and r["status_code"] == 201),
        ("click on Leads", lambda r: r["type"] == "click"
         and r.get("href") == origin + "/crm/leads"),
        ("leads loaded", navigation("navigation_done", "/crm/leads")),
        ("Open CRM loaded the dashboard", navigation("navigation_done", "/crm/home")),
        ("Refresh started", navigation("navigation_start", "/crm/home")),
        ("Refresh loaded", navigation("navigation_done", "/crm/home")),
        ("Refresh with the CRM down", navigation("navigation_start", "/crm/home")),
        ("the page error", lambda r: r["type"] == "page_error"
         and r["error"] == "net::ERR_CONNECTION_REFUSED" and r["url"] == origin + "/crm/home"),
        ("Try Again started", navigation("navigation_start", "/crm/home")),
        ("Try Again loaded", navigation("navigation_done", "/login")),
    ]
    records = h.log_records()
    position = 0
    for name, matches in story:
        while position < len(records) and not matches(records[position]):
            position += 1
        expect(position < len(records), f"the log file lacks, in order: {name}")
        position += 1
    unwanted = [r for r in records if r["type"] == "desktop_issue_report_failed"
                or r.get("url", "").startswith("tel:")]
    expect(not unwanted, f"unexpected records: {unwanted}")
    print(f"   the log file tells the run's story in order ({len(story)} steps)")


def check_server_records(h):
    with open(h.state_file, encoding="utf-8") as state:
        records = [json.loads(line) for line in state]
    for number, record in enumerate(records, 1):
        expect(record["passed"] and not record["problems"],
               f"server record {number} ({record['endpoint']}): {record['problems']}")
        expect(record["answer"]["status"] == 201, f"server record {number}: {record['answer']}")
        headers = record["headers"]
        expect(headers["accept"] == "application/json" and headers["content_type"]
               == "application/json" and headers["transfer_encoding"] is None,
               f"server record {number} headers: {headers}")
    print(f"   {len(records)} server records, each with the right form and answered 201")


def check_token_nowhere(h, token):
    places = {"the log file": h.log_file, "the program's stdout": h.program_out,
              "the program's stderr": h.program_err, "the server's state file": h.state_file,
              "the launcher's record": h.launched_file}
    for name, path in places.items():
        if os.path.exists(path):
            with open(path, "rb") as data:
                expect(token.encode() not in data.read(), f"the API token appears in {name}")
    with open(h.state_file, encoding="utf-8") as state:
        records = [json.loads(line) for line in state]
    endpoints = {record["endpoint"] for record in records}
    expect(endpoints == {"/api/mobile/app-installation", "/api/desktop/issue-reports"},
           f"API requests in the state file: {endpoints}")
    for record in records:
        expect(record["authorization"] == "matched", f"authorization {record['authorization']}")
        expect("[token]" not in record["body"], "a request body carried the token")
    print(f"   the token is only in the Authorization headers ({len(records)} requests, all matched)")


def check_own_folder_only(h):
    """Everything the program stored lies in its own data folder: nothing beside it in the
    data, configuration and cache folders or the home folder. The run's own files (the
    desktop entry, the scheme's default handler, the window manager's log) are left out."""
    own = os.path.join("data", "Mivo CRM", "Mivo CRM Desktop")
    the_runs_own = {os.path.join("data", "applications"), os.path.join("config", "mimeapps.list"),
                    os.path.join("cache", "openbox")}
    stray = []
    for top in ("data", "config", "cache", "home"):
        for folder, folders, files in os.walk(os.path.join(h.work, top)):
            for name in folders + files:
                path = os.path.relpath(os.path.join(folder, name), h.work)
                if path in the_runs_own or any(path.startswith(p + os.sep) for p in the_runs_own):
                    continue
                if path == own or path.startswith(own + os.sep) or own.startswith(path + os.sep):
                    continue
                stray.append(path)
    expect(not stray, f"stored outside the program's own folder: {sorted(stray)[:20]}")
    print("   everything stored lies in", own)
