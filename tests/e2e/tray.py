#!/usr/bin/env python3
"""The tray: on a session bus of the run's own with a StatusNotifierWatcher of the test's own,
the program's item shows the icon, follows the badge's count and offers the four menu entries
over D-Bus (com.canonical.dbusmenu). Through that menu the run ticks "Start when I log in" and
"Keep running when the window is closed" (the autostart entry follows), closes the window (the
program keeps running, hidden) and brings it back by the tray, by a second start and by a
mivo-crm: link; SIGTERM and "Quit" while it is hidden end it with 0 and the run marker gone. A
start with the autostart entry's switch stays hidden until the tray shows it. Without a watcher
there is no item, and closing the window ends the program even with "Keep running" stored.

Usage: tray.py BUILD_DIR. Exit code 0 when every check passed. With MIVO_SCREENSHOT_DIR set,
the screen with the window hidden and shown again goes there.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import expect, navigation  # noqa: E402
from devtools import DevTools  # noqa: E402
from drive import PORT, TOKEN, free_port  # noqa: E402
from harness import (Failure, Harness, cannot_start, end_run, report_failure,  # noqa: E402
                     wait_for)
from window_identity import icon_theme  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BUS_CONFIG = os.path.join(HERE, "..", "support", "session-bus.conf")
TEXTS = ["Show Mivo CRM", "Keep running when the window is closed", "Start when I log in",
         "Quit"]
START_IN_TRAY = "--mivo-start-in-tray"


def program_folder(h):
    return os.path.join(h.work, "data", "Mivo CRM", "Mivo CRM Desktop")


def run_marker(h):
    return os.path.join(program_folder(h), "logs", "last-run.json")


def autostart_entry(h):
    return os.path.join(h.env["XDG_CONFIG_HOME"], "autostart", "mivo-crm-desktop.desktop")


class Watcher:
    """The test's StatusNotifierWatcher; collects the items that register with it."""

    def __init__(self, h):
        self.items = []
        self.process = h._spawn([os.path.join(h.build_dir, "tests", "status_notifier_watcher")],
                                stdout=subprocess.PIPE, text=True)
        expect(self.process.stdout.readline().strip() == "ready", "the watcher did not start")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "item":
                self.items.append((parts[1], parts[2]))


class Item:
    """The program's StatusNotifierItem and its menu, read and driven with gdbus."""

    def __init__(self, h, service, path):
        self.h, self.service, self.path = h, service, path
        menu = self.prop("Menu")
        self.menu = re.search(r"objectpath '([^']+)'", menu).group(1)

    def call(self, path, method, *args):
        return self.h.run(["gdbus", "call", "--session", "--dest", self.service,
                           "--object-path", path, "--method", method, "--", *args])

    def prop(self, name):
        return self.call(self.path, "org.freedesktop.DBus.Properties.Get",
                         "org.kde.StatusNotifierItem", name)

    def entries(self):
        """(id, label, toggle-state or None) of the menu's entries with a label, in order."""
        layout = self.call(self.menu, "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]")
        found = []
        for match in re.finditer(r"\((\d+), \{([^{}]*)\}", layout):
            props = match.group(2)
            label = re.search(r"'label': <'([^']*)'>", props)
            if not label:
                continue
            toggle = re.search(r"'toggle-state': <(\d+)>", props)
            found.append((int(match.group(1)), label.group(1),
                          int(toggle.group(1)) if toggle else None))
        return found

    def click(self, text):
        ids = [number for number, label, _ in self.entries() if label == text]
        expect(ids, f"no menu entry '{text}'")
        self.call(self.menu, "com.canonical.dbusmenu.Event", str(ids[0]), "clicked", "<0>", "0")

    def ticked(self, text):
        return [toggle for _, label, toggle in self.entries() if label == text] == [1]

    def activate(self):
        self.call(self.path, "org.kde.StatusNotifierItem.Activate", "0", "0")


def visible_windows(h):
    return h.xdotool("search", "--onlyvisible", "--name", "^Mivo CRM$", check=False).split()


def start(h, watcher, what, arguments=(), shown=True, extra_env=None):
    devtools_port = free_port()
    before = len(watcher.items) if watcher else 0
    records = len(h.log_records())
    h.program = subprocess.Popen(
        [os.path.join(h.build_dir, "bin", "MivoCRM"), *arguments],
        env=dict(h.program_env(devtools_port), **(extra_env or {})), start_new_session=True,
        stdout=open(h.program_out, "a"), stderr=open(h.program_err, "a"))
    h.processes.append(h.program)
    if shown:
        wait_for(f"the window 'Mivo CRM' ({what})", lambda: visible_windows(h), 60)
    wait_for(f"the sign-in page ({what})", lambda: any(
        navigation("navigation_done", "/login")(r) for r in h.log_records()[records:]), 60)
    devtools = DevTools(devtools_port)
    if not watcher:
        return None, devtools
    wait_for(f"the item registered with the watcher ({what})",
             lambda: len(watcher.items) > before, 30)
    return Item(h, *watcher.items[-1]), devtools


def ended(h, what):
    code = h.program.wait(timeout=30)
    h.processes.remove(h.program)
    expect(code == 0, f"the program exited with code {code} ({what})")
    expect(not os.path.exists(run_marker(h)), f"the run marker is still there ({what})")
    print(f"   exit 0, run marker removed ({what})", flush=True)


def close_window(h):
    window = visible_windows(h)[0]
    h.xdotool("windowactivate", "--sync", window)
    h.xdotool("key", "alt+F4")


def hidden_and_alive(h, what):
    wait_for(f"the window hidden ({what})", lambda: not visible_windows(h), 10)
    time.sleep(1.5)
    expect(h.program.poll() is None, f"the program ended ({what})")
    expect(not visible_windows(h), f"the window came back by itself ({what})")
    print(f"   window hidden, program running ({what})", flush=True)


def shown_again(h, what):
    wait_for(f"the window shown ({what})", lambda: visible_windows(h), 15)
    print(f"   window shown ({what})", flush=True)


def keep_shot(h, name):
    shot = h.screenshot(name)
    if os.environ.get("MIVO_SCREENSHOT_DIR"):
        os.makedirs(os.environ["MIVO_SCREENSHOT_DIR"], exist_ok=True)
        shutil.copy(shot, os.path.join(os.environ["MIVO_SCREENSHOT_DIR"], name + ".png"))
    print(f"   screenshot {shot}", flush=True)


def start_bus(h):
    _, address = h._spawn_and_read(["dbus-daemon", f"--config-file={BUS_CONFIG}", "--nofork",
                                    "--print-address={fd}"])
    h.env["DBUS_SESSION_BUS_ADDRESS"] = address


def exec_line(h):
    with open(autostart_entry(h)) as entry:
        return [line for line in entry.read().splitlines() if line.startswith("Exec=")]


def notification_while_hidden(h, devtools):
    """What keeping the program running is for: the CRM's notifications still reach the
    desktop, and a click on one brings the window back."""
    page = h.origin + "/public/notifications"
    devtools.evaluate(h.origin + "/", f"location.href = {page!r}; 0")
    wait_for("the notifications page, loaded while hidden",
             lambda: devtools.evaluate(page, "document.readyState") == "complete", 20)
    expect(not visible_windows(h), "loading a page showed the hidden window")
    devtools.evaluate(page, "notify('hidden', 'Deal won', 'Acme signed', false); 0")
    bubble = wait_for("the notification's bubble while the window is hidden", lambda: h.xdotool(
        "search", "--onlyvisible", "--class", "Dunst", check=False).split(), 15)[0]
    expect(not visible_windows(h), "the notification showed the hidden window by itself")
    info = h.run(["xwininfo", "-id", bubble])
    def field(name):
        return int(info.split(name + ":")[1].split()[0])
    point = (field("Absolute upper-left X") + field("Width") // 2,
             field("Absolute upper-left Y") + field("Height") // 2)
    # Not --sync: it waits for motion, and there is none when the pointer is already there.
    h.xdotool("mousemove", str(point[0]), str(point[1]))
    wait_for(f"the pointer at {point}", lambda: h.xdotool("getmouselocation").startswith(
        f"x:{point[0]} y:{point[1]} "))
    h.xdotool("click", "1")
    shown_again(h, "a click on a notification")
    wait_for("the page's onclick", lambda: devtools.evaluate(
        page, "document.getElementById('clicked').textContent") == "Deal won", 15)
    print("   a notification arrived while hidden; its click showed the window", flush=True)


def with_tray(h):
    start_bus(h)
    h.start_notification_daemon()
    watcher = Watcher(h)
    program = os.path.join(h.build_dir, "bin", "MivoCRM")

    print("== the item: icon, count, menu", flush=True)
    # The desktop's theme has the program's icon at 64 pixels only; the built-in one has six
    # sizes. The theme's takes the built-in one's place after the start, in the tray too.
    theme = {"XDG_DATA_DIRS": icon_theme(h.work, "mivo-crm-desktop")}
    item, devtools = start(h, watcher, "first start", extra_env=theme)
    for name in ("Id", "Title", "Status", "ToolTip"):
        print(f"   {name}: {item.prop(name).strip()}", flush=True)
    expect("'Active'" in item.prop("Status"), "the item is not active")

    def icon_sizes():
        return re.findall(r"\((\d+), (\d+), \[byte", item.prop("IconPixmap"))

    try:
        wait_for("the theme's icon in the tray", lambda: icon_sizes() == [("64", "64")], 30)
    except Failure:
        raise Failure(f"the tray does not show the theme's icon: sizes {icon_sizes()}")
    plain_icon = item.prop("IconPixmap")
    expect("Mivo CRM" in item.prop("ToolTip"), "no tooltip")
    devtools.evaluate(h.origin + "/login", "navigator.setAppBadge(7); 0")
    wait_for("the count in the tooltip", lambda: "7 unread" in item.prop("ToolTip"), 10)
    expect(item.prop("IconPixmap") != plain_icon, "the icon did not change with the count")
    print(f"   with the badge: {item.prop('ToolTip').strip()}", flush=True)
    devtools.evaluate(h.origin + "/login", "navigator.clearAppBadge(); 0")
    wait_for("the count gone", lambda: "unread" not in item.prop("ToolTip"), 10)
    expect(item.prop("IconPixmap") == plain_icon, "the icon kept a badge after it was cleared")
    entries = item.entries()
    print(f"   menu: {entries}", flush=True)
    expect([label for _, label, _ in entries] == TEXTS, f"the menu's entries are {entries}")
    expect(not item.ticked(TEXTS[1]) and not item.ticked(TEXTS[2]), "an entry starts ticked")

    print("== 'Start when I log in', then 'Keep running': the autostart entry follows", flush=True)
    item.click(TEXTS[2])
    wait_for("the autostart entry", lambda: os.path.exists(autostart_entry(h)), 10)
    expect(exec_line(h) == [f"Exec={program}"], f"the entry's {exec_line(h)}")
    print(f"   {exec_line(h)[0]}", flush=True)
    item.click(TEXTS[1])
    wait_for("the entry starting in the tray",
             lambda: exec_line(h) == [f"Exec={program} {START_IN_TRAY}"], 10)
    print(f"   {exec_line(h)[0]}", flush=True)
    wait_for("both ticked", lambda: item.ticked(TEXTS[1]) and item.ticked(TEXTS[2]), 10)
    with open(os.path.join(program_folder(h), "tray-settings.json")) as f:
        print(f"   tray-settings.json: {f.read()}", flush=True)

    print("== closed: hidden and running; back by the tray, a second start, a link", flush=True)
    close_window(h)
    hidden_and_alive(h, "closed")
    expect(os.path.exists(os.path.join(program_folder(h), "window-state.json")),
           "the window's state was not kept at the close")
    keep_shot(h, "tray-window-hidden")
    item.activate()
    shown_again(h, "the tray's Activate")
    time.sleep(1)
    keep_shot(h, "tray-window-shown")
    close_window(h)
    hidden_and_alive(h, "closed again")
    again = h.start_again(free_port())
    expect(again.wait(timeout=30) == 0, "the second start did not hand over")
    shown_again(h, "a second start")
    close_window(h)
    hidden_and_alive(h, "closed a third time")
    linked = subprocess.Popen([program, "mivo-crm://crm/leads?from=tray"], env=h.program_env(
        free_port()), start_new_session=True, stdout=subprocess.DEVNULL,
        stderr=open(h.program_err, "a"))
    expect(linked.wait(timeout=30) == 0, "the link's start did not hand over")
    shown_again(h, "a mivo-crm: link")
    close_window(h)
    hidden_and_alive(h, "closed a fourth time")
    notification_while_hidden(h, devtools)
    close_window(h)
    hidden_and_alive(h, "closed a fifth time")
    h.program.send_signal(signal.SIGTERM)
    ended(h, "SIGTERM while hidden")

    print("== started again: the settings kept; 'Quit' while hidden", flush=True)
    item, _ = start(h, watcher, "second run")
    wait_for("the kept ticks", lambda: item.ticked(TEXTS[1]) and item.ticked(TEXTS[2]), 10)
    item.click(TEXTS[2])
    wait_for("the autostart entry removed", lambda: not os.path.exists(autostart_entry(h)), 10)
    print("   'Start when I log in' unticked: entry removed", flush=True)
    close_window(h)
    hidden_and_alive(h, "closed")
    item.click(TEXTS[3])
    ended(h, "'Quit' while hidden")

    print("== started with the autostart entry's switch: hidden until the tray shows it",
          flush=True)
    item, _ = start(h, watcher, "start in the tray", [START_IN_TRAY], shown=False)
    time.sleep(2)
    expect(not visible_windows(h), "a start in the tray showed the window")
    expect(h.program.poll() is None, "the start in the tray ended")
    print("   loaded, window never shown", flush=True)
    item.click(TEXTS[0])
    shown_again(h, "'Show Mivo CRM'")
    item.activate()
    wait_for("the window hidden by a click on the tray", lambda: not visible_windows(h), 10)
    print("   a click on the tray hid the window in front", flush=True)
    h.program.send_signal(signal.SIGTERM)
    ended(h, "SIGTERM after a start in the tray")

    print("== a settings file of another form (no version): the defaults, and a record", flush=True)
    with open(os.path.join(program_folder(h), "tray-settings.json"), "w") as f:
        f.write('{"keep_running":true,"start_at_login":true}')
    records = len(h.log_records())
    item, _ = start(h, watcher, "settings of another form")
    wait_for("the menu's entries", lambda: [label for _, label, _ in item.entries()] == TEXTS, 10)
    expect([toggle for _, _, toggle in item.entries()] == [None, 0, 0, None],
           f"ticks taken from a file of another form: {item.entries()}")
    unreadable = [r for r in h.log_records()[records:] if r["type"] == "tray_settings_unreadable"]
    expect([r.get("file") for r in unreadable] == ["tray-settings.json"],
           f"tray_settings_unreadable records: {unreadable}")
    print("   neither ticked; tray_settings_unreadable recorded", flush=True)
    close_window(h)
    ended(h, "closed with 'Keep running' off")


def without_tray(h):
    start_bus(h)
    print("== no watcher: no item, and closing ends the program", flush=True)
    # Stored from a desktop that had a tray: without one it changes nothing.
    os.makedirs(program_folder(h), mode=0o700, exist_ok=True)
    with open(os.path.join(program_folder(h), "tray-settings.json"), "w") as f:
        f.write('{"version":1,"keep_running":true,"start_at_login":false}')
    _, _ = start(h, None, "no tray")
    names = h.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                   "--object-path", "/org/freedesktop/DBus",
                   "--method", "org.freedesktop.DBus.ListNames"])
    expect("StatusNotifierItem" not in names, f"an item without a watcher: {names}")
    close_window(h)
    ended(h, "closed without a tray")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    if cannot_start("e2e", ("Xvfb", "openbox", "xdotool", "gdbus", "dbus-daemon", "import"),
                    built=(os.path.join(build_dir, "tests", "status_notifier_watcher"),),
                    port=PORT):
        return 1
    keep = os.environ.get("MIVO_E2E_KEEP")
    failed = False
    for run in (with_tray, without_tray):
        work = tempfile.mkdtemp(prefix="mivo-tray-")
        h = Harness(build_dir, work, TOKEN, PORT)
        try:
            h.start_display()
            h.start_server()
            run(h)
        except Failure as failure:
            report_failure(h, failure, (h.program_err,))
            failed = True
            end_run(h, work, True, "e2e")
            break
        end_run(h, work, keep, "e2e")
    if failed:
        return 1
    print("tray: icon, count and menu over D-Bus; hidden at close, shown again; clean ends")
    return 0


if __name__ == "__main__":
    sys.exit(main())
