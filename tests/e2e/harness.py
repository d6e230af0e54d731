"""Processes of one end-to-end run: X server, window manager, CRM server, the program."""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import urllib.request


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=30.0, interval=0.1):
    """Polls condition() until it gives something truthy; fails naming `what` otherwise."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def cannot_start(label, tools=(), built=(), port=None):
    """Says on stderr why a run cannot begin (a missing tool or build, a busy port); False when
    it can."""
    for tool in tools:
        if not shutil.which(tool):
            print(f"{label}: {tool} is missing (scripts/install-deps installs it)", file=sys.stderr)
            return True
    for path in built:
        if not os.path.exists(path):
            print(f"{label}: {path} is not built", file=sys.stderr)
            return True
    if port is not None:
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) == 0:
                print(f"{label}: port {port} is busy. The program's CRM origin is fixed at build "
                      f"time to http://127.0.0.1:{port}, so this run needs that port free.",
                      file=sys.stderr)
                return True
    return False


def report_failure(h, failure, files, screenshot=True):
    """The failure, a picture of the screen where there is one, and the tails of `files`."""
    print(f"FAILED: {failure}", file=sys.stderr)
    if screenshot:
        try:
            print("screenshot:", h.screenshot("failure"), file=sys.stderr)
        except Failure:
            pass
    for name in files:
        if name and os.path.exists(name):
            print(f"--- tail of {name}", file=sys.stderr)
            print(open(name, encoding="utf-8", errors="replace").read()[-3000:], file=sys.stderr)


def end_run(h, work, keep, label):
    h.stop_all()
    if keep:
        print(f"{label}: files kept in", work, file=sys.stderr)
    else:
        shutil.rmtree(work, ignore_errors=True)


class Harness:
    def __init__(self, build_dir, work_dir, token, port):
        self.build_dir = build_dir
        self.work = work_dir
        self.token = token
        self.port = port
        self.origin = f"http://127.0.0.1:{port}"
        self.processes = []
        self.env = dict(os.environ)
        home = os.path.join(work_dir, "home")
        for name in ("home", "data", "config", "cache", "bin", "shots", "runtime"):
            os.makedirs(os.path.join(work_dir, name), mode=0o700, exist_ok=True)
        self.env.update({
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(work_dir, "data"),
            "XDG_CONFIG_HOME": os.path.join(work_dir, "config"),
            "XDG_CACHE_HOME": os.path.join(work_dir, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(work_dir, "runtime"),
            "PATH": os.path.join(work_dir, "bin") + os.pathsep + self.env.get("PATH", ""),
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.launched_file = os.path.join(work_dir, "xdg-open.log")
        self.log_file = os.path.join(work_dir, "data", "Mivo CRM", "Mivo CRM Desktop", "logs",
                                     "mivo-crm-desktop.jsonl")
        self.state_file = os.path.join(work_dir, "server-state.jsonl")
        self.program_out = os.path.join(work_dir, "program.out")
        self.program_err = os.path.join(work_dir, "program.err")
        self.server_err = os.path.join(work_dir, "server.err")
        self._write_launcher()

    def _write_launcher(self):
        path = os.path.join(self.work, "bin", "xdg-open")
        with open(path, "w") as script:
            script.write('#!/bin/sh\nprintf "%s\\n" "$*" >> "' + self.launched_file + '"\n')
        os.chmod(path, 0o755)

    def _spawn(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _spawn_and_read(self, args):
        """Starts a server that writes where to reach it on the descriptor put in for "{fd}";
        returns the process and that first line."""
        read_end, write_end = os.pipe()
        process = self._spawn([arg.format(fd=write_end) for arg in args], pass_fds=(write_end,),
                              stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            line = pipe.readline().strip()
        if not line:
            raise Failure(f"{args[0]} did not start")
        return process, line

    def start_display(self, size="1600x1000"):
        self.xvfb, number = self._spawn_and_read(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", size + "x24", "-nolisten", "tcp"])
        self.env["DISPLAY"] = ":" + number
        self.openbox = self._spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: "window id" in self.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False))

    def start_wayland(self, size="1600x1000"):
        """A headless weston instead of an X server; the socket lives in the run's own runtime
        folder, so its name cannot meet another run's."""
        self.env.pop("DISPLAY", None)
        width, height = size.split("x")
        socket_name = "wayland-mivo-e2e"
        self.weston_log = os.path.join(self.work, "weston.log")
        self._spawn(["weston", "--no-config", "--backend=headless-backend.so",
                     f"--socket={socket_name}", f"--width={width}", f"--height={height}",
                     "--idle-time=0", f"--log={self.weston_log}"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket_path = os.path.join(self.env["XDG_RUNTIME_DIR"], socket_name)
        wait_for("weston's socket", lambda: os.path.exists(socket_path))
        self.env["WAYLAND_DISPLAY"] = socket_name

    def start_bus_only(self):
        """A session bus of the run's own."""
        _, address = self._spawn_and_read(
            ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_session_bus(self):
        """A session bus of the run's own, and a notification daemon drawing on the display."""
        self.start_bus_only()
        self.start_notification_daemon()

    def start_notification_daemon(self):
        """dunst on the run's session bus, drawing on the display."""
        config = os.path.join(self.work, "dunstrc")
        with open(config, "w") as rc:
            # Bubbles stay until clicked; a left click is the notification's default action.
            rc.write("[global]\n    font = DejaVu Sans 11\n"
                     "    mouse_left_click = do_action, close_current\n"
                     "[urgency_normal]\n    timeout = 0\n")
        self._spawn(["dunst", "-config", config], stdout=subprocess.DEVNULL,
                    stderr=open(os.path.join(self.work, "dunst.err"), "w"))
        wait_for("the notification daemon on the bus", lambda: "boolean true" in self.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
             "string:org.freedesktop.Notifications"], check=False))

    def start_server(self):
        err = open(self.server_err, "a")
        self.server = self._spawn(
            [os.path.join(self.build_dir, "tools", "crm-devserver", "crm-devserver"),
             "--port", str(self.port), "--token", self.token, "--state-file", self.state_file],
            stdout=subprocess.PIPE, stderr=err, text=True)
        line = self.server.stdout.readline()
        if "listening on" not in line:
            raise Failure(f"the CRM server did not start (port {self.port} busy?): "
                          + open(self.server_err).read()[-500:])

    def kill_server(self):
        self.server.send_signal(signal.SIGKILL)
        self.server.wait(timeout=10)

    def program_env(self, devtools_port):
        env = dict(self.env)
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu"
        env["QTWEBENGINE_REMOTE_DEBUGGING"] = f"127.0.0.1:{devtools_port}"
        return env

    def start_program(self, devtools_port):
        self.program = subprocess.Popen(
            [os.path.join(self.build_dir, "bin", "MivoCRM")], env=self.program_env(devtools_port),
            start_new_session=True, stdout=open(self.program_out, "w"),
            stderr=open(self.program_err, "w"))
        self.processes.append(self.program)

    def start_again(self, devtools_port):
        """A second start of the program, as from the menu while it runs; appends to the
        program's output files so that they too are checked for the token."""
        again = subprocess.Popen(
            [os.path.join(self.build_dir, "bin", "MivoCRM")], env=self.program_env(devtools_port),
            start_new_session=True, stdout=open(self.program_out, "a"),
            stderr=open(self.program_err, "a"))
        self.processes.append(again)
        return again

    def stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()

    def run(self, args, check=True):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def xdotool(self, *args, check=True):
        return self.run(["xdotool", *args], check=check)

    def screenshot(self, name):
        path = os.path.join(self.work, "shots", name + ".png")
        self.run(["import", "-window", "root", path])
        return path

    def log_records(self):
        if not os.path.exists(self.log_file):
            return []
        with open(self.log_file, encoding="utf-8") as log:
            return [json.loads(line) for line in log if line.endswith("\n")]

    def control(self, path):
        with urllib.request.urlopen(self.origin + path, timeout=5) as answer:
            return json.load(answer)

    def control_post(self, path):
        request = urllib.request.Request(self.origin + path, data=b"", method="POST")
        with urllib.request.urlopen(request, timeout=5) as answer:
            return json.load(answer)

    def launched(self):
        if not os.path.exists(self.launched_file):
            return []
        with open(self.launched_file) as launched:
            return launched.read().splitlines()
