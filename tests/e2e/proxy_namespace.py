#!/usr/bin/env python3
"""The program behind an office proxy, run inside a network and mount namespace of its own
(scripts/proxy-namespace-test enters it).

In there: the stand-in CRM on a loopback port, a TLS end in front of it with a certificate for
crm.mivo.test from a CA of the run's own, and the test's forwarding proxy, which asks for a
login and is the only one that knows the name crm.mivo.test. The program, built with the origin
https://crm.mivo.test (proxy-namespace/bin), must ask for the proxy's login once in its window,
load the page and register the installation through the proxy with that one answer, and keep
the login out of every file and output.

Usage: proxy_namespace.py BUILD_DIR. Exit code 0 when every check passed.
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from checks import expect, navigation  # noqa: E402
from devtools import DevTools  # noqa: E402
from drive import HEADER_HEIGHT, Run, end_by_signal, free_port, sign_in  # noqa: E402
from harness import (Failure, Harness, cannot_start, end_run, report_failure,  # noqa: E402
                     wait_for)

SUPPORT = os.path.join(HERE, "..", "support")
NAME = "crm.mivo.test"
ORIGIN = "https://" + NAME
TOKEN = "proxy-secret-token-5d1e8b20"
PROXY_USER = "asha.office"
PROXY_PASSWORD = "Pr0xy-pass-93kq"


def openssl(folder, *args):
    subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)


def make_certificates(folder):
    """A CA of the run's own and a certificate it signed for the CRM's name."""
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    with open(os.path.join(folder, "server.ext"), "w") as extensions:
        extensions.write(f"subjectAltName=DNS:{NAME}\nbasicConstraints=CA:FALSE\n"
                         "extendedKeyUsage=serverAuth\n")
    openssl(folder, "req", "-x509", *key, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Mivo Proxy Test CA")
    openssl(folder, "req", *key, "-keyout", "server.key", "-out", "server.csr",
            "-subj", f"/CN={NAME}")
    openssl(folder, "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    return tuple(os.path.join(folder, name) for name in ("ca.pem", "server.pem", "server.key"))


def trust_inside(h, folder, ca):
    """The CA trusted by Qt Network (OpenSSL's system folder, replaced in this mount namespace
    only) and by the web engine (NSS, the user's database under HOME)."""
    certs = os.path.join(folder, "certs")
    shutil.copytree("/etc/ssl/certs", certs, symlinks=True)
    shutil.copy(ca, os.path.join(certs, "mivo-proxy-test-ca.pem"))
    with open(ca) as source, open(os.path.join(certs, "ca-certificates.crt"), "a") as bundle:
        bundle.write(source.read())
    openssl(certs, "rehash", ".")
    subprocess.run(["mount", "--bind", certs, "/etc/ssl/certs"], check=True)
    nssdb = os.path.join(h.env["HOME"], ".pki", "nssdb")
    os.makedirs(nssdb, exist_ok=True)
    subprocess.run(["certutil", "-N", "-d", "sql:" + nssdb, "--empty-password"], check=True)
    subprocess.run(["certutil", "-A", "-d", "sql:" + nssdb, "-n", "Mivo Proxy Test CA",
                    "-t", "C,,", "-i", ca], check=True)


def start_listening(h, args, output):
    """A helper server that prints "listening <port>" first; its output goes to `output`."""
    h._spawn(args, stdout=open(output, "w"), stderr=subprocess.DEVNULL)

    def port():
        with open(output) as text:
            first = text.readline()
        return int(first.split()[1]) if first.startswith("listening ") else None
    return wait_for(f"{os.path.basename(args[1])} to listen", port, timeout=15)


def proxy_seen(path):
    with open(path) as text:
        return [json.loads(line) for line in text.read().splitlines()[1:] if line]


def scenario(run, proxy_log, program):
    h = run.h
    run.step("the CRM's name resolves nowhere in the namespace, so only the proxy reaches it")
    try:
        socket.getaddrinfo(NAME, 443)
        raise Failure(f"{NAME} resolves in the namespace")
    except socket.gaierror:
        pass

    run.step("the program starts behind the proxy; the proxy's 407 brings the login form")
    start = run.mark()
    env = h.program_env(run.devtools_port)
    proxy = f"http://127.0.0.1:{run.proxy_port}"
    env.update({"http_proxy": proxy, "https_proxy": proxy, "no_proxy": "127.0.0.1,localhost"})
    h.program = subprocess.Popen([program], env=env, start_new_session=True,
                                 stdout=open(h.program_out, "w"), stderr=open(h.program_err, "w"))
    h.processes.append(h.program)
    wait_for("the proxy's first 407", lambda: any(
        r["method"] == "CONNECT" and r["answer"] == 407 for r in proxy_seen(proxy_log)))
    wait_for("the program's window", lambda: h.xdotool(
        "search", "--onlyvisible", "--name", "^Mivo CRM$", check=False).strip())
    # The form's cover darkens the white page around its card.
    wait_for("the login form over the page",
             lambda: run.brightness(60, HEADER_HEIGHT + 60) < 500, timeout=20)
    print("   screenshot:", h.screenshot("proxy-login-form"))

    run.step("the user types the proxy's user name and password and presses Enter")
    h.xdotool("windowactivate", "--sync", run.window)
    run.type_text(PROXY_USER)
    h.xdotool("key", "Tab")
    run.type_text(PROXY_PASSWORD)
    h.xdotool("key", "Return")
    run.wait_record("the CRM's sign-in page through the proxy", start,
                    navigation("navigation_done", "/login"))
    pages = [r for r in run.records_since(start) if r["type"] == "navigation_done"]
    expect(pages[0]["url"].startswith(ORIGIN + "/"), f"the page came from {pages[0]['url']}")

    run.step("signing in: the registration goes through the proxy with the same login, "
             "no second form")
    signed_in = sign_in(run)
    sync = run.wait_record("the installation's registration", signed_in,
                           lambda r: r["type"].startswith("desktop_install_sync"))
    expect(sync == {**sync, "type": "desktop_install_sync", "status_code": 201, "ok": True},
           f"the registration: {sync}")
    expect(run.brightness(60, HEADER_HEIGHT + 60) > 600, "a login form is still open")
    print("   screenshot:", h.screenshot("signed-in-through-proxy"))

    seen = proxy_seen(proxy_log)
    tunnels = [r for r in seen if r["method"] == "CONNECT" and r["target"] == f"{NAME}:443"]
    expect(tunnels and all(r["login"] in ("none", "right") for r in tunnels),
           f"tunnels: {tunnels}")
    expect(sum(r["answer"] == "forwarded" for r in tunnels) >= 2,
           f"the page and the backend each through a tunnel: {tunnels}")
    expect(all(r["method"] == "CONNECT" for r in seen),
           f"a request went past the tunnel: {[r for r in seen if r['method'] != 'CONNECT']}")
    with open(h.state_file, encoding="utf-8") as state:
        endpoints = [json.loads(line)["endpoint"] for line in state]
    expect("/api/mobile/app-installation" in endpoints, f"the server got {endpoints}")
    print(f"   {len(tunnels)} tunnels through the proxy, "
          f"{sum(r['answer'] == 407 for r in tunnels)} of them asked for the login")

    run.step("a logout right after a click ends the program with 0, the click in the log")
    end_by_signal(run, signal.SIGTERM)


def check_login_nowhere(h):
    """The proxy's password and login are in no file the run left and no output."""
    secrets = [PROXY_PASSWORD.encode(), f"{PROXY_USER}:{PROXY_PASSWORD}".encode()]
    places = [h.program_out, h.program_err]
    for folder in ("home", "data", "config", "cache"):
        for root, _, files in os.walk(os.path.join(h.work, folder)):
            places += [os.path.join(root, name) for name in files]
    for path in places:
        if os.path.isfile(path) and not os.path.islink(path):
            with open(path, "rb") as data:
                content = data.read()
            for secret in secrets:
                expect(secret not in content, f"the proxy's login appears in {path}")
    print(f"   the proxy's login is in none of {len(places)} files and outputs")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    program = os.path.join(build_dir, "proxy-namespace", "bin", "MivoCRM")
    built = (program, os.path.join(build_dir, "proxy-namespace", "bin", "data", "app.so"),
             os.path.join(build_dir, "tools", "crm-devserver", "crm-devserver"))
    tools = ("Xvfb", "openbox", "xdotool", "xwininfo", "import", "certutil", "openssl")
    if cannot_start("proxy-namespace", tools, built):
        return 1
    keep = os.environ.get("MIVO_E2E_KEEP")
    work = tempfile.mkdtemp(prefix="mivo-proxy-")
    h = Harness(build_dir, work, TOKEN, free_port())
    h.origin = ORIGIN
    run = Run(h, None)
    run.devtools_port = free_port()
    run.devtools = DevTools(run.devtools_port)
    proxy_log = os.path.join(work, "proxy.jsonl")
    began = time.monotonic()
    try:
        ca, certificate, key = make_certificates(work)
        trust_inside(h, work, ca)
        h.start_display()
        h.start_server()
        front = start_listening(
            h, ["python3", os.path.join(SUPPORT, "tls_front.py"), "--cert", certificate,
                "--key", key, "--to", f"127.0.0.1:{h.port}"], os.path.join(work, "front.out"))
        run.proxy_port = start_listening(
            h, ["python3", os.path.join(SUPPORT, "forwarding_proxy.py"),
                "--login", f"{PROXY_USER}:{PROXY_PASSWORD}", "--map", f"{NAME}=127.0.0.1:{front}"],
            proxy_log)
        scenario(run, proxy_log, program)
        check_login_nowhere(h)
    except Failure as failure:
        report_failure(h, failure, (h.program_err, h.log_file, proxy_log))
        keep = True
        return 1
    finally:
        end_run(h, work, keep, "proxy-namespace")
    print(f"proxy-namespace: passed in {time.monotonic() - began:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
