#!/usr/bin/env python3
"""The window opens where it was left, and the zoom level is kept: under openbox on a
1600x1000 screen, the first start centres the window; the window is moved, resized and zoomed
to 125%, then closed. The second start finds it at the same place and size, the page at 125%;
maximised there and closed, the third start opens it maximised, and unmaximised it goes back
to that place. A damaged state file then gives the first start's placement and a record, and
the program runs.

Usage: window_place.py BUILD_DIR. Exit code 0 when every check passed. With
MIVO_SCREENSHOT_DIR set, the second start's screen goes there as window-kept-place.png.
"""
import json
import os
import shutil
import stat
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import expect, navigation  # noqa: E402
from devtools import DevTools  # noqa: E402
from drive import PORT, TOKEN, free_port  # noqa: E402
from harness import (Failure, Harness, cannot_start, end_run, report_failure,  # noqa: E402
                     wait_for)
from small_screen import frame_rect  # noqa: E402

SCREEN = (1600, 1000)
MOVED_TO = (90, 70)
RESIZED_TO = (1100, 700)


def program_folder(h):
    return os.path.join(h.work, "data", "Mivo CRM", "Mivo CRM Desktop")


def start(h, what):
    devtools_port = free_port()
    h.start_program(devtools_port)
    window = wait_for(f"the window 'Mivo CRM' ({what})", lambda: h.xdotool(
        "search", "--onlyvisible", "--name", "^Mivo CRM$", check=False).split(), 60)[0]
    wait_for(f"the sign-in page ({what})", lambda: any(
        navigation("navigation_done", "/login")(r) for r in h.log_records()), 60)
    return window, DevTools(devtools_port)


def settled_frame(h, window):
    """The frame once it has stopped moving: the setup places the window twice."""
    last = None
    for _ in range(30):
        time.sleep(0.5)
        frame = frame_rect(h, window)
        if frame and frame == last:
            return frame
        last = frame
    raise Failure(f"the frame did not settle: {last}")


def close(h, window, what):
    h.xdotool("windowactivate", "--sync", window)
    h.xdotool("key", "alt+F4")
    code = h.program.wait(timeout=30)
    h.processes.remove(h.program)
    expect(code == 0, f"the program exited with code {code} ({what})")


def maximised(h, window):
    text = h.run(["xprop", "-id", window, "_NET_WM_STATE"], check=False)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in text and "_NET_WM_STATE_MAXIMIZED_HORZ" in text


def page_zoom(devtools, h):
    return devtools.evaluate(h.origin, "window.devicePixelRatio")


def centred(frame):
    x, y, w, hgt = frame
    return abs(x + w / 2 - SCREEN[0] / 2) <= 1 and abs(y + hgt / 2 - SCREEN[1] / 2) <= 1


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    if cannot_start("e2e", ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import"),
                    port=PORT):
        return 1
    keep = os.environ.get("MIVO_E2E_KEEP")
    work = tempfile.mkdtemp(prefix="mivo-window-place-")
    h = Harness(build_dir, work, TOKEN, PORT)
    try:
        h.start_display(f"{SCREEN[0]}x{SCREEN[1]}")
        h.start_server()
        state_file = os.path.join(program_folder(h), "window-state.json")
        zoom_file = os.path.join(program_folder(h), "zoom.json")

        print("== first start: centred, then moved, resized, zoomed and closed", flush=True)
        window, devtools = start(h, "first start")
        first = settled_frame(h, window)
        print(f"   frame {first}", flush=True)
        expect(centred(first), f"the first start's frame {first} is not centred")
        h.xdotool("windowsize", "--sync", window, str(RESIZED_TO[0]), str(RESIZED_TO[1]))
        h.xdotool("windowmove", "--sync", window, str(MOVED_TO[0]), str(MOVED_TO[1]))
        left = settled_frame(h, window)
        print(f"   left at {left}", flush=True)
        expect(left != first and not centred(left), f"the window did not move: {left}")
        h.xdotool("windowactivate", "--sync", window)
        h.xdotool("key", "ctrl+equal", "ctrl+equal")
        wait_for("the page at 125%", lambda: abs((page_zoom(devtools, h) or 0) - 1.25) < 0.01,
                 10)
        close(h, window, "first start")
        expect(os.path.exists(state_file), "no window state written at the close")
        with open(state_file) as f:
            print(f"   {os.path.basename(state_file)}: {f.read()}", flush=True)
        with open(zoom_file) as f:
            print(f"   {os.path.basename(zoom_file)}: {f.read()}", flush=True)
        for path in (state_file, zoom_file):
            mode = stat.S_IMODE(os.stat(path).st_mode)
            expect(mode == 0o600, f"{path} has mode {oct(mode)}, not 0600")
        mode = stat.S_IMODE(os.stat(program_folder(h)).st_mode)
        expect(mode == 0o700, f"the program's folder has mode {oct(mode)}, not 0700")

        print("== second start: where it was left, at 125%", flush=True)
        window, devtools = start(h, "second start")
        again = settled_frame(h, window)
        print(f"   frame {again}", flush=True)
        expect(all(abs(a - b) <= 1 for a, b in zip(again, left)),
               f"the second start's frame {again} is not where the window was left, {left}")
        zoom = wait_for("the page's zoom", lambda: page_zoom(devtools, h), 10)
        expect(abs(zoom - 1.25) < 0.01, f"the page opened at {zoom * 100:.0f}%, not 125%")
        shot = h.screenshot("window-kept-place")
        if os.environ.get("MIVO_SCREENSHOT_DIR"):
            os.makedirs(os.environ["MIVO_SCREENSHOT_DIR"], exist_ok=True)
            shutil.copy(shot, os.path.join(os.environ["MIVO_SCREENSHOT_DIR"],
                                           "window-kept-place.png"))
        print("== maximised with a double click on the title bar, then closed", flush=True)
        h.xdotool("mousemove", "--sync", str(again[0] + again[2] // 2), str(again[1] + 6))
        h.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        wait_for("the window maximised", lambda: maximised(h, window), 10)
        close(h, window, "second start")
        with open(state_file) as f:
            kept = json.load(f)
        print(f"   {os.path.basename(state_file)}: {json.dumps(kept)}", flush=True)
        expect(kept["maximized"] is True, "the maximised window was kept as not maximised")

        print("== third start: maximised again, back at its place when unmaximised", flush=True)
        window, devtools = start(h, "third start")
        wait_for("the window maximised", lambda: maximised(h, window), 10)
        frame = settled_frame(h, window)
        # The page redraws at the new size on a later frame.
        time.sleep(1)
        h.screenshot("window-kept-maximised")
        h.xdotool("mousemove", "--sync", str(frame[0] + frame[2] // 2), str(frame[1] + 6))
        h.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        wait_for("the window unmaximised", lambda: not maximised(h, window), 10)
        unmaximised = settled_frame(h, window)
        print(f"   unmaximised to {unmaximised}", flush=True)
        expect(all(abs(a - b) <= 1 for a, b in zip(unmaximised, left)),
               f"unmaximised to {unmaximised}, not to where the window was left, {left}")
        close(h, window, "third start")

        print("== fourth start from a damaged file: centred, recorded, running", flush=True)
        with open(state_file, "w") as f:
            f.write('{"version":1,"screen":')
        window, devtools = start(h, "fourth start")
        third = settled_frame(h, window)
        print(f"   frame {third}", flush=True)
        expect(centred(third), f"after a damaged file the frame {third} is not centred")
        unreadable = [r for r in h.log_records() if r["type"] == "window_state_unreadable"]
        expect(len(unreadable) == 1, f"{len(unreadable)} window_state_unreadable records")
        print(f"   record {json.dumps(unreadable[0])}", flush=True)
        h.screenshot("window-after-damaged-file")
        close(h, window, "fourth start")
        with open(state_file) as f:
            expect(json.load(f)["version"] == 1, "the close did not write a good file again")
    except Failure as failure:
        report_failure(h, failure, (h.program_err,))
        keep = True
        return 1
    finally:
        end_run(h, work, keep, "e2e")
    print("window place: kept across starts, zoom too; a damaged file starts afresh")
    return 0


if __name__ == "__main__":
    sys.exit(main())
