#!/usr/bin/env python3
"""The window as the desktop sees it: WM_CLASS matches the desktop entry, and it has an icon.

Usage: window_identity.py BUILD_DIR DESKTOP_ENTRY. Exit code 0 when every check passed.
Started both as bin/MivoCRM and through a link named like the packaged command, since the
instance part of WM_CLASS follows the name the program was started by.
"""
import configparser
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Failure, Harness, wait_for  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def icon_theme(work, name):
    """A hicolor theme that holds the program's icon at 64 pixels only, as a package puts it."""
    data = os.path.join(work, "theme")
    apps = os.path.join(data, "icons", "hicolor", "64x64", "apps")
    os.makedirs(apps)
    shutil.copy(os.path.join(REPO, "host", "resources", "icons", "mivo_64.png"),
                os.path.join(apps, name + ".png"))
    with open(os.path.join(data, "icons", "hicolor", "index.theme"), "w") as index:
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=64x64/apps\n\n"
                    "[64x64/apps]\nSize=64\nContext=Applications\nType=Fixed\n")
    return data


def check_window(h, command, entry, extra_env, first_icon):
    env = dict(h.env, **extra_env)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu"
    err_path = os.path.join(h.work, "program.err")
    program = subprocess.Popen([command], env=env, start_new_session=True,
                               stdout=subprocess.DEVNULL, stderr=open(err_path, "w"))
    try:
        try:
            window = wait_for("the window 'Mivo CRM'", lambda: h.xdotool(
                "search", "--onlyvisible", "--name", "^Mivo CRM$", check=False).split(), 60)[0]
        except Failure as failure:
            names = h.xdotool("search", "--name", ".", check=False).split()
            titles = [h.xdotool("getwindowname", w, check=False).strip() for w in names]
            raise Failure(f"{failure}; exit code {program.poll()}; windows {titles}; "
                          f"stderr: {open(err_path).read()[-1500:]}")
        wm_class = h.run(["xprop", "-id", window, "WM_CLASS"])
        classes = re.findall(r'"([^"]*)"', wm_class)
        if len(classes) != 2 or classes[1] != entry["StartupWMClass"]:
            raise Failure(f"{command}: {wm_class.strip()}, but the desktop entry says "
                          f"StartupWMClass={entry['StartupWMClass']}")
        # Only the first icon's width and height, not its pixels.
        def icon():
            return h.run(["xprop", "-id", window, "-notype", "-f", "_NET_WM_ICON", "32c",
                          "=$0x$1\n", "_NET_WM_ICON"]).strip()
        shown = icon()
        if not re.fullmatch(r"_NET_WM_ICON=\d+x\d+", shown):
            raise Failure(f"{command}: the window has no icon ({shown})")
        if first_icon:
            # The theme's icon replaces the built-in one once the first page has loaded.
            try:
                wait_for(f"the theme's icon of {first_icon}",
                         lambda: icon() == "_NET_WM_ICON=" + first_icon, 30)
            except Failure:
                raise Failure(f"{command}: not the theme's icon of {first_icon} ({icon()})")
            shown = "_NET_WM_ICON=" + first_icon
        elif shown != "_NET_WM_ICON=16x16":
            raise Failure(f"{command}: not the built-in icon ({shown})")
        print(f"ok: {os.path.basename(command)}: WM_CLASS {classes}, {shown}", flush=True)
    finally:
        if program.poll() is None:
            os.killpg(program.pid, signal.SIGTERM)
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(program.pid, signal.SIGKILL)
                program.wait()


def main():
    build_dir, entry_path = sys.argv[1], sys.argv[2]
    entry = desktop_entry(entry_path)
    with tempfile.TemporaryDirectory(prefix="mivo-window-") as work:
        h = Harness(build_dir, work, token="unused", port=0)
        try:
            h.start_display()
            # Openbox lends its own icon to a window that has none. Another client takes its
            # place, since Xvfb resets itself whenever its last client leaves.
            h._spawn(["xprop", "-root", "-spy"], stdout=subprocess.DEVNULL)
            os.killpg(h.openbox.pid, signal.SIGTERM)
            h.openbox.wait(timeout=10)
            program = os.path.join(build_dir, "bin", "MivoCRM")
            link = os.path.join(work, "bin", entry["Exec"].split()[0])
            os.symlink(program, link)
            # The copy built into the program, then the theme's icon when the desktop has one.
            no_theme = {"XDG_DATA_DIRS": os.path.join(work, "no-theme")}
            for command, extra_env, first_icon in (
                    (program, no_theme, None), (link, no_theme, None),
                    (program, {"XDG_DATA_DIRS": icon_theme(work, entry["Icon"])}, "64x64")):
                check_window(h, command, entry, extra_env, first_icon)
        except Failure as failure:
            print(f"FAILED: {failure}", flush=True)
            return 1
        finally:
            h.stop_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
