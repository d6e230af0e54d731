#!/usr/bin/env python3
"""The window on a budget laptop's screen: 1366x768 with a panel along its top edge (tint2,
reserving its strip as panels do), under openbox. The window, frame and title bar included,
must lie inside the work area, shrunk to its height and centred across.

Usage: small_screen.py BUILD_DIR. Exit code 0 when every check passed. With
MIVO_SCREENSHOT_DIR set, the screen's picture goes there as small-screen-1366x768.png.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import expect, navigation  # noqa: E402
from drive import PORT, TOKEN, free_port  # noqa: E402
from harness import (Failure, Harness, cannot_start, end_run, report_failure,  # noqa: E402
                     wait_for)

SCREEN = (1366, 768)
PANEL_HEIGHT = 28
TINT2RC = f"""\
rounded = 0
border_width = 0
background_color = #2e3440 100
border_color = #000000 0
panel_items = TC
panel_size = 100% {PANEL_HEIGHT}
panel_position = top center horizontal
panel_layer = top
panel_background_id = 1
strut_policy = follow_size
autohide = 0
taskbar_mode = single_desktop
task_font = DejaVu Sans 9
task_font_color = #eceff4 100
task_maximum_size = 220 24
time1_format = %H:%M
time1_font = DejaVu Sans Bold 10
clock_font_color = #eceff4 100
"""


def cardinals(h, args, name):
    text = h.run(["xprop", *args, name], check=False)
    return [int(v) for v in re.findall(r"-?\d+", text.split("=", 1)[1])] if "=" in text else None


def client_rect(h, window):
    info = h.run(["xwininfo", "-id", window])
    def field(name):
        return int(re.search(name + r":\s+(-?\d+)", info).group(1))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height"))


def frame_rect(h, window):
    """The client's rectangle grown by the frame the window manager reports."""
    extents = cardinals(h, ["-id", window], "_NET_FRAME_EXTENTS")
    if not extents or len(extents) != 4:
        return None
    left, right, top, bottom = extents
    x, y, w, hgt = client_rect(h, window)
    return (x - left, y - top, w + left + right, hgt + top + bottom)


def inside(rect, area):
    x, y, w, hgt = rect
    ax, ay, aw, ah = area
    return x >= ax and y >= ay and x + w <= ax + aw and y + hgt <= ay + ah


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    if cannot_start("e2e", ("Xvfb", "openbox", "tint2", "xdotool", "xprop", "xwininfo", "import"),
                    port=PORT):
        return 1
    keep = os.environ.get("MIVO_E2E_KEEP")
    work = tempfile.mkdtemp(prefix="mivo-small-screen-")
    h = Harness(build_dir, work, TOKEN, PORT)
    try:
        h.start_display(f"{SCREEN[0]}x{SCREEN[1]}")
        config = os.path.join(work, "tint2rc")
        with open(config, "w") as rc:
            rc.write(TINT2RC)
        panel = h._spawn(["tint2", "-c", config], stdout=subprocess.DEVNULL,
                 stderr=open(os.path.join(work, "tint2.err"), "w"))

        def work_area():
            if panel.poll() is not None:
                raise Failure(f"tint2 ended with {panel.returncode}: "
                              + open(os.path.join(work, "tint2.err")).read()[-1000:])
            area = cardinals(h, ["-root"], "_NET_WORKAREA")
            return tuple(area[:4]) if area and area[1] >= PANEL_HEIGHT else None
        # Its first start fills a fresh font cache, slow on a busy machine.
        area = wait_for("the panel's strip left out of the work area", work_area, 90)
        print(f"work area {area[2]}x{area[3]} at {area[0]},{area[1]}", flush=True)

        h.start_server()
        h.start_program(free_port())
        window = wait_for("the window 'Mivo CRM'", lambda: h.xdotool(
            "search", "--onlyvisible", "--name", "^Mivo CRM$", check=False).split(), 60)[0]
        wait_for("the sign-in page", lambda: any(
            navigation("navigation_done", "/login")(r) for r in h.log_records()), 60)

        # The setup fits the window again once it has its frame; give that a moment.
        def framed_inside():
            frame = frame_rect(h, window)
            return frame if frame and inside(frame, area) else None
        try:
            wait_for("the framed window inside the work area", framed_inside, 10)
        except Failure as failure:
            raise Failure(f"{failure}: the frame is {frame_rect(h, window)}, the work area {area}")
        time.sleep(1)
        frame = frame_rect(h, window)
        x, y, w, hgt = client_rect(h, window)
        print(f"frame {frame[2]}x{frame[3]} at {frame[0]},{frame[1]}; "
              f"page area {w}x{hgt} at {x},{y}", flush=True)
        expect(inside(frame, area), f"the frame {frame} leaves the work area {area}")
        expect(frame[3] == area[3], f"the frame is {frame[3]} high, not the work area's {area[3]}")
        expect(w == 1280, f"the window is {w} wide inside, not 1280")
        expect(abs(frame[0] + frame[2] / 2 - (area[0] + area[2] / 2)) <= 1,
               f"the frame {frame} is not centred across the work area {area}")
        shot = h.screenshot("small-screen")
        if os.environ.get("MIVO_SCREENSHOT_DIR"):
            os.makedirs(os.environ["MIVO_SCREENSHOT_DIR"], exist_ok=True)
            shutil.copy(shot, os.path.join(os.environ["MIVO_SCREENSHOT_DIR"],
                                           "small-screen-1366x768.png"))
    except Failure as failure:
        report_failure(h, failure, (h.program_err,))
        keep = True
        return 1
    finally:
        end_run(h, work, keep, "e2e")
    print("small screen: the window fits the work area")
    return 0


if __name__ == "__main__":
    sys.exit(main())
