"""The whole window as a screen reader finds it over AT-SPI.

Runs the probe on an X server, a session bus and an accessibility bus of its own, with the
accessibility bus saying that a screen reader runs (as Orca says it), and reads with pyatspi,
the library screen readers use: the window as a frame with its title, the header's buttons,
the status text and the logo, a heading of the CRM page, the report form's fields, the find
bar, the context menu on a misspelt word, the error panel and a message, each by name and role;
and nothing in the tree that is not on screen. Usage: screen_reader_test.py PROBE
"""
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from harness import Failure, wait_for  # noqa: E402


class Session:
    def __init__(self, work):
        self.work = work
        self.processes = []
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("DBUS_", "AT_SPI", "WAYLAND", "QTWEBENGINE_ENABLE",
                                           "QT_LINUX_ACCESSIBILITY"))}
        self.env.update({"HOME": work, "XDG_RUNTIME_DIR": work, "XDG_DATA_HOME": work,
                         "XDG_CONFIG_HOME": work, "XDG_CACHE_HOME": work})

    def spawn_and_read(self, args):
        """Starts a server that writes where to reach it on the descriptor put in for {fd}."""
        read_end, write_end = os.pipe()
        process = subprocess.Popen([a.format(fd=write_end) for a in args], env=self.env,
                                   pass_fds=(write_end,), stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        self.processes.append(process)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            line = pipe.readline().strip()
        if not line:
            raise Failure(f"{args[0]} did not start")
        return line

    def bus(self, *args):
        return subprocess.run(["dbus-send", "--session", "--print-reply", *args], env=self.env,
                              capture_output=True, text=True).stdout

    def start(self):
        number = self.spawn_and_read(["Xvfb", "-displayfd", "{fd}", "-screen", "0",
                                      "1600x1000x24", "-nolisten", "tcp"])
        self.env["DISPLAY"] = ":" + number
        # Xvfb resets itself whenever its last client leaves, as each poll below does before the
        # window manager has connected: a client stays connected for the whole run.
        self.processes.append(subprocess.Popen(
            ["xprop", "-root", "-spy"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True))
        # A window manager, so that the window becomes the active one and its focus counts.
        self.processes.append(subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True))
        wait_for("the window manager", lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
            text=True).stdout)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.spawn_and_read(
            ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"])
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(launcher)
        wait_for("the accessibility bus", lambda: "boolean true" in self.bus(
            "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"))
        # What a screen reader announces when it starts.
        self.bus("--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                 "string:org.a11y.Status", "string:ScreenReaderEnabled", "variant:boolean:true")

    def start_probe(self, probe):
        env = dict(self.env)
        env.update({"QT_QPA_PLATFORM": "xcb", "QT_XCB_GL_INTEGRATION": "none",
                    "QT_QUICK_BACKEND": "software"})
        self.probe = subprocess.Popen([probe], env=env, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, text=True, start_new_session=True)
        self.processes.append(self.probe)
        line = self.probe.stdout.readline().strip()
        if line != "ready":
            raise Failure(f"the probe did not start: {line!r}")

    def tell(self, command):
        self.probe.stdin.write(command + "\n")
        self.probe.stdin.flush()
        answer = self.probe.stdout.readline().strip()
        if answer != "done":
            raise Failure(f"the probe did not take {command!r}: {answer!r}")

    def stop(self):
        probe = getattr(self, "probe", None)
        if probe and probe.poll() is None:
            # The end of its input ends it cleanly, and its stand-in server with it.
            probe.stdin.close()
            try:
                probe.wait(timeout=15)
            except subprocess.TimeoutExpired:
                pass
        for process in reversed(self.processes):
            # Each runs in a session of its own: the group takes what it started along (the
            # bus launcher's bus, a probe's server), which a kill of the leader alone leaves.
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()


def descendants(accessible, depth=0):
    if accessible is None or depth > 40:
        return
    yield accessible
    for index in range(accessible.childCount):
        try:
            child = accessible.getChildAtIndex(index)
        except Exception:
            continue
        yield from descendants(child, depth + 1)


def find(root, role, name, what=None):
    """The first showing object under root with this role name and accessible name."""
    def look():
        for accessible in descendants(root):
            try:
                if (accessible.getRoleName() == role and accessible.name == name
                        and accessible.getState().contains(pyatspi.STATE_SHOWING)):
                    return accessible
            except Exception:
                continue
        return None
    try:
        return wait_for(what or f'{role} "{name}"', look)
    except Failure as failure:
        shown = sorted({f'{a.getRoleName()} "{a.name}"' for a in descendants(root)
                        if a.name and a.getRoleName() not in ("paragraph", "static", "section")})
        raise Failure(f"{failure}; there are: {', '.join(shown)}")


def named_anywhere(root, names):
    """Objects under root with one of the names, shown or not."""
    return sorted({f'{a.getRoleName()} "{a.name}"' for a in descendants(root) if a.name in names})


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def press(accessible):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press") if "Press" in names else 0)


def check(session):
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for("the program on the accessibility bus", lambda: next(
        (a for a in descendants_of_desktop(desktop) if a.name == "mivo-screen-reader-probe"),
        None))
    seen = []

    def expect(role, name):
        find(app, role, name)
        seen.append(f'{role} "{name}"')

    expect("push button", "Open CRM")
    windows = [f'{w.getRoleName()} "{w.name}"' for w in children(app)]
    if windows != ['frame "Mivo CRM Desktop"']:
        raise Failure(f"the program's windows are {windows}")
    seen.append('only the window, a frame "Mivo CRM Desktop"')
    hidden = named_anywhere(app, ("CRM page open nahi ho paya", "Try Again", "Offscreen"))
    if hidden:
        raise Failure(f"not on screen, yet in the tree: {', '.join(hidden)}")
    seen.append("nothing of the hidden error panel")

    for name in ("Open CRM", "Refresh", "Report Issue"):
        expect("push button", name)
    expect("label", "Ready")
    expect("image", "Mivo CRM logo")
    # The page itself, read from the engine's own tree.
    expect("heading", "Sign in to Mivo CRM")

    press(find(app, "push button", "Report Issue"))
    expect("dialog", "Report Issue")
    title = find(app, "text", "Short Title")
    wait_for("the keyboard in the title field",
             lambda: title.getState().contains(pyatspi.STATE_FOCUSED))
    seen.append("the title field has the keyboard")
    for role, name in (("text", "Description"), ("check box", "Include recent activity logs"),
                       ("push button", "Cancel"), ("push button", "Send to Admin")):
        expect(role, name)
    combo = wait_for("the issue type field", lambda: next(
        (a for a in descendants(app) if a.getRoleName() == "combo box"), None))
    labels = [target.name for relation in combo.getRelationSet()
              if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
    if combo.name != "Issue Type" and "Issue Type" not in labels:
        raise Failure(f'the issue type field is "{combo.name}", labelled by {labels}')
    seen.append('combo box labelled "Issue Type"')
    press(find(app, "push button", "Cancel"))
    wait_for("the report form to close", lambda: not any(
        a.getRoleName() == "dialog" and a.getState().contains(pyatspi.STATE_SHOWING)
        for a in descendants(app)))

    session.tell("find")
    expect("tool bar", "Find in page")
    expect("text", "Find in page")
    for name in ("Previous match", "Next match", "Close find bar"):
        expect("push button", name)

    session.tell("menu")
    menu = wait_for("the context menu", lambda: next(
        (a for a in descendants(app) if a.getRoleName() in ("menu", "popup menu")
         and a.getState().contains(pyatspi.STATE_SHOWING)), None))
    items = [a.name for a in children(menu) if a.getRoleName() == "menu item"]
    if not items or items[0] != "quotation" or "Add to dictionary" not in items:
        raise Failure(f"the context menu reads {items}")
    seen.append(f'{menu.getRoleName()} of "quotation" first, then {", ".join(items[1:])}')
    session.tell("close menu")

    session.tell("snack Issue report admin ko send ho gayi.")
    expect("notification", "Issue report admin ko send ho gayi.")

    expect("heading", "Call notes")
    session.tell("error")
    expect("heading", "CRM page open nahi ho paya")
    expect("push button", "Try Again")
    covered = named_anywhere(app, ("Call notes",))
    if covered:
        raise Failure(f"under the error panel, yet in the tree: {', '.join(covered)}")
    seen.append("nothing of the page under the error panel")
    return seen


def descendants_of_desktop(desktop):
    for index in range(desktop.childCount):
        try:
            yield desktop.getChildAtIndex(index)
        except Exception:
            continue


def main():
    global pyatspi
    probe = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        session = Session(work)
        try:
            session.start()
            os.environ.update({k: session.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
            os.environ.pop("AT_SPI_BUS_ADDRESS", None)
            import pyatspi  # reads the buses from the environment set above
            session.start_probe(probe)
            for line in check(session):
                print("found", line)
        except Failure as failure:
            print("FAILED:", failure, file=sys.stderr)
            return 1
        finally:
            session.stop()
    print("screen reader test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
