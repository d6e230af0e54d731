"""End-to-end steps for what every desktop window of a web app offers: refresh and history
keys, find, zoom, page notifications and one running program; and the steps of being part of
the desktop: attention from the window manager, links from other programs. Real input only."""
import os
import re
import subprocess
import time

from checks import expect, navigation
from harness import wait_for


def _page(run, path, expression):
    return run.devtools.evaluate(run.h.origin + path, expression)


def _wait_page(run, path, what, expression, expected, timeout=20):
    wait_for(what, lambda: _page(run, path, expression) == expected, timeout)


def _wait_zoom(run, path, percent):
    def reached():
        ratio = _page(run, path, "window.devicePixelRatio")
        return ratio is not None and abs(ratio * 100 - percent) < 0.5
    wait_for(f"the page at {percent}%", reached, 20)


def refresh_keys(run):
    h = run.h
    run.step("F5, with the keyboard still on the 'Report Issue' button, refreshes the page")
    start = run.mark()
    h.xdotool("key", "F5")
    run.wait_record("F5 reloads /crm/home", start, navigation("navigation_start", "/crm/home"))
    run.wait_record("F5's reload finishes", start, navigation("navigation_done", "/crm/home"))


def find_and_zoom(run):
    h = run.h
    run.step("Ctrl+F finds on a long page, Enter goes to the next match, Escape closes")
    start = run.mark()
    run.click_page("#link-find-text")
    run.wait_record("the long page loaded", start, navigation("navigation_done", "/public/find-text"))
    h.xdotool("key", "ctrl+f")
    time.sleep(0.3)
    run.type_text("follow-up")
    h.xdotool("key", "Return")
    h.xdotool("key", "Return")
    wait_for("the page scrolled to the third match",
             lambda: (_page(run, "/public/find-text", "window.scrollY") or 0) > 300)
    expect(_page(run, "/public/find-text", "document.getElementById('page-find').textContent")
           == "not pressed", "the page's own Ctrl+F ran: the find bar should win")
    expect(_page(run, "/public/find-text", "document.getElementById('notes').value") == "",
           "the search text went into the page")
    time.sleep(0.3)
    h.screenshot("06-find-bar")
    h.xdotool("key", "Escape")

    run.step("Ctrl+Plus and Ctrl+= zoom the page to 110% and 125%, Ctrl+0 back to 100%")
    h.xdotool("key", "ctrl+plus")
    _wait_zoom(run, "/public/find-text", 110)
    h.xdotool("key", "ctrl+equal")
    _wait_zoom(run, "/public/find-text", 125)
    h.screenshot("07-zoom")
    h.xdotool("key", "ctrl+0")
    _wait_zoom(run, "/public/find-text", 100)

    run.step("Alt+Left goes back to the dashboard")
    _back_to_the_dashboard(run)


def _never(what, condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        expect(not condition(), what)
        time.sleep(0.1)


def _active_is(run, window):
    return run.h.xdotool("getactivewindow", check=False).strip() == window


def _minimise(run):
    h = run.h
    h.xdotool("windowminimize", "--sync", run.window)
    wait_for("the window minimised", lambda: not h.xdotool(
        "search", "--onlyvisible", "--name", "^Mivo CRM$", check=False).strip())


def _wait_until_forward_again(run):
    h = run.h
    wait_for("the window visible and active again", lambda: h.xdotool(
        "search", "--onlyvisible", "--name", "^Mivo CRM$", check=False).strip()
        and _active_is(run, run.window))


def _back_to_the_dashboard(run):
    start = run.mark()
    run.h.xdotool("key", "alt+Left")
    run.wait_record("back on /crm/home", start, navigation("navigation_done", "/crm/home"))


def notification_click(run):
    h = run.h
    run.step("a page notification shows on the desktop; a click on it brings the window back")
    start = run.mark()
    run.click_page("#link-notifications")
    run.wait_record("the notifications page", start,
                    navigation("navigation_done", "/public/notifications"))
    run.click_page("#notify")
    bubble = wait_for("the notification's bubble", lambda: h.xdotool(
        "search", "--onlyvisible", "--class", "Dunst", check=False).split())[0]
    _wait_page(run, "/public/notifications", "the page told of the show",
               "document.getElementById('shown').textContent", "1")
    expect(_active_is(run, run.window), "the window lost the keyboard to the notification")
    # The wish would be on its way to the window manager by now; it gets a moment to land.
    _never("a notification in the active window asking for attention",
           lambda: _demands_attention(run), seconds=1.0)
    h.screenshot("08-notification")
    _minimise(run)
    info = h.run(["xwininfo", "-id", bubble])
    def field(name):
        return int(info.split(name + ":")[1].split()[0])
    run.click_at((field("Absolute upper-left X") + field("Width") // 2,
                  field("Absolute upper-left Y") + field("Height") // 2))
    _wait_page(run, "/public/notifications", "the page's onclick",
               "document.getElementById('clicked').textContent", "New lead assigned")
    _wait_until_forward_again(run)

    _back_to_the_dashboard(run)


def second_start(run):
    h = run.h
    run.step("a second start raises the running window and ends with 0")
    _minimise(run)
    start = run.mark()
    again = h.start_again(run.devtools_port + 1)
    code = again.wait(timeout=30)
    expect(code == 0, f"the second start ended with {code}")
    _wait_until_forward_again(run)
    windows = h.xdotool("search", "--onlyvisible", "--name", "^Mivo CRM$").split()
    expect(windows == [run.window], f"visible 'Mivo CRM' windows: {windows}")
    time.sleep(1)
    expect(not any(r["type"] == "navigation_start" for r in run.records_since(start)),
           "the second start loaded a page of its own")


def _demands_attention(run):
    state = run.h.run(["xprop", "-id", run.window, "_NET_WM_STATE", "WM_HINTS"], check=False)
    return "_NET_WM_STATE_DEMANDS_ATTENTION" in state or "urgency hint" in state.lower()


def attention_when_away(run):
    h = run.h
    run.step("a notification while the user works in another window asks for attention")
    start = run.mark()
    run.click_page("#link-notifications")
    run.wait_record("the notifications page", start,
                    navigation("navigation_done", "/public/notifications"))
    other = h._spawn(["xmessage", "-geometry", "+40+40", "Another program"],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    other_window = wait_for("the other program's window", lambda: h.xdotool(
        "search", "--onlyvisible", "--class", "Xmessage", check=False).split())[0]
    h.xdotool("windowactivate", "--sync", other_window)
    wait_for("the page without the keyboard", lambda: _page(
        run, "/public/notifications", "document.hasFocus()") is False)
    _page(run, "/public/notifications", "notify('away', 'Deal won', 'Acme signed', false); 0")
    _wait_page(run, "/public/notifications", "the page told of the show",
               "document.getElementById('shown').textContent", "1")
    wait_for("the window manager told of the wish for attention",
             lambda: _demands_attention(run))
    other.kill()
    other.wait()
    h.xdotool("windowactivate", "--sync", run.window)
    wait_for("the window active again", lambda: _active_is(run, run.window))
    wait_for("the wish for attention gone once the window is active",
             lambda: not _demands_attention(run))
    _back_to_the_dashboard(run)


def _install_desktop_entry(run, entry_file):
    """The packaged desktop entry, its program the built one, as the scheme's default handler
    in the run's own XDG folders."""
    h = run.h
    with open(entry_file) as packaged:
        entry = packaged.read()
    expect(re.search(r"^MimeType=.*x-scheme-handler/mivo-crm;", entry, re.M),
           "the desktop entry does not claim mivo-crm: links")
    expect(re.search(r"^Exec=mivo-crm-desktop %u$", entry, re.M),
           "the desktop entry does not pass the link on")
    program = os.path.join(h.build_dir, "bin", "MivoCRM")
    entry = re.sub(r"^Exec=.*$", f"Exec={program} %u", entry, flags=re.M)
    applications = os.path.join(h.env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "mivo-crm-desktop.desktop"), "w") as installed:
        installed.write(entry)
    h.run(["xdg-mime", "default", "mivo-crm-desktop.desktop", "x-scheme-handler/mivo-crm"])
    handler = h.run(["xdg-mime", "query", "default", "x-scheme-handler/mivo-crm"]).strip()
    expect(handler == "mivo-crm-desktop.desktop", f"mivo-crm: links go to {handler!r}")


def link_from_another_program(run, entry_file):
    h = run.h
    run.step("a mivo-crm: link opened by another program loads in the running window")
    _install_desktop_entry(run, entry_file)
    _minimise(run)
    start = run.mark()
    h.run(["gio", "open", "mivo-crm://crm/leads?from=mail#notes"])
    record = run.wait_record("the link's page loaded", start,
                             navigation("navigation_done", "/crm/leads"))
    expect(record["url"] == h.origin + "/crm/leads?from=mail#notes",
           f"the link loaded {record['url']}")
    _wait_until_forward_again(run)
    windows = h.xdotool("search", "--onlyvisible", "--name", "^Mivo CRM$").split()
    expect(windows == [run.window], f"visible 'Mivo CRM' windows: {windows}")
    _back_to_the_dashboard(run)


def dock_badge(run):
    h = run.h
    run.step("a CRM page's badge reaches the dock over the session bus")
    monitor_out = os.path.join(h.work, "launcher-entry.log")
    with open(monitor_out, "w") as out:
        monitor = h._spawn(["dbus-monitor", "--session",
                            "type='signal',interface='com.canonical.Unity.LauncherEntry'"],
                           stdout=out, stderr=subprocess.DEVNULL)
    def heard():
        with open(monitor_out) as log:
            return log.read()
    wait_for("the bus monitor listening", lambda: "NameAcquired" in heard())
    _page(run, "/crm/home", "navigator.setAppBadge(3); 0")
    wait_for("the count on the dock's entry", lambda: re.search(
        r'member=Update.*?string "application://mivo-crm-desktop\.desktop".*?'
        r'string "count"\s+variant\s+int64 3', heard(), re.S))
    _page(run, "/crm/home", "navigator.clearAppBadge(); 0")
    wait_for("the count gone from the dock's entry", lambda: re.search(
        r'string "count-visible"\s+variant\s+boolean false', heard()))
    monitor.kill()
    monitor.wait()
