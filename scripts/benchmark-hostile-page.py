#!/usr/bin/env python3
"""A hostile page against the whole program: what the program's own process holds after it.

Usage: benchmark-hostile-page.py BUILD_DIR [--huge-calls N] [--huge-mib N] [--flood-calls N]
                                 [--settle SECONDS]

MivoCRM is started against the stand-in server and signed in. Then a script in the CRM page
(run through DevTools, as a page's own script runs) first tries the channel's transport itself
(qt.webChannelTransport, past window.host_webview), then makes --huge-calls calls of --huge-mib
MiB each and --flood-calls small calls through window.host_webview, and waits until every call
is answered. The program's own process is measured (resident set, PSS, private memory) before
and after, each time once it has been left alone for --settle seconds, along with how many of
the calls were recorded and how many the program gave up and counted.
"""
import argparse
import importlib.util
import json
import os
import shutil
import socket
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "working_day", os.path.join(here, "benchmark-working-day.py"))
day_module = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(day_module)
Failure, Harness, wait_for = day_module.Failure, day_module.Harness, day_module.wait_for


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:")) / 1024


def measure(day, settle, label):
    time.sleep(settle)
    pid = day.h.program.pid
    pss, _, _, private = day_module.process_figures(pid)
    row = {"at": label, "rss": resident_mib(pid), "pss": pss, "private": private}
    print(f"{label:>7s}  program RSS {row['rss']:7.1f} MiB  PSS {pss:7.1f} MiB  "
          f"private {private:7.1f} MiB", flush=True)
    return row


def attack(day, o):
    mark = day.log.mark()
    began = time.monotonic()
    reached = day.page.evaluate("""
        (() => {
            window.__hostile = {ok: 0, refused: 0, done: false};
            let reached = typeof qt !== 'undefined' && !!qt.webChannelTransport;
            const count = answer => {
                window.__hostile[answer && answer.ok === true ? 'ok' : 'refused']++;
            };
            // Built after the answer, so that DevTools is not kept waiting by the page.
            setTimeout(() => {
                const huge = 'x'.repeat(%d << 20);
                const calls = [];
                for (let i = 0; i < %d; i++) {
                    calls.push(window.host_webview.callHandler('mivoCrmDesktopEvent',
                                                               {type: 'huge', n: i, v: huge})
                               .then(count));
                }
                for (let i = 0; i < %d; i++) {
                    calls.push(window.host_webview.callHandler('mivoCrmDesktopEvent',
                                                               {type: 'flood', n: i}).then(count));
                }
                Promise.all(calls).then(() => { window.__hostile.done = true; });
            }, 0);
            return reached;
        })()""" % (o.huge_mib, o.huge_calls, o.flood_calls))
    wait_for("every hostile call answered",
             lambda: day.page.evaluate("window.__hostile.done") is True,
             timeout=1800, interval=0.5)
    seconds = time.monotonic() - began
    answers = day.page.evaluate("window.__hostile")
    time.sleep(1.5)  # the program's count of what it gave up follows the burst
    records = day.log.since(mark)
    kept = sum(1 for r in records if r["type"] in ("huge", "flood"))
    counted = sum(r.get("count", 0) for r in records if r["type"] == "page_messages_dropped")
    print(f"        transport reached from the page: {'YES' if reached else 'no'}; "
          f"{o.huge_calls + o.flood_calls} calls in {seconds:.1f} s: {answers['ok']} answered, "
          f"{kept} recorded, {answers['refused']} refused, {counted} given up and counted",
          flush=True)
    return reached, answers, kept, counted


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--huge-calls", type=int, default=150)
    parser.add_argument("--huge-mib", type=int, default=10)
    parser.add_argument("--flood-calls", type=int, default=5000)
    parser.add_argument("--settle", type=float, default=5.0)
    o = parser.parse_args()
    with socket.socket() as probe:
        if probe.connect_ex(("127.0.0.1", day_module.PORT)) == 0:
            print(f"benchmark: port {day_module.PORT} is busy (run as root for a namespace of "
                  "its own)", file=sys.stderr)
            return 1
    # The working day's harness, with none of its own phases.
    day_options = argparse.Namespace(wrap=None, collect_garbage=False, settle=o.settle)
    work = tempfile.mkdtemp(prefix="mivo-bench-hostile-")
    h = Harness(os.path.abspath(o.build_dir), work, day_module.TOKEN, day_module.PORT)
    try:
        h.start_display()
        h.start_server()
        day = day_module.Day(h, day_options)
        day.start()
        before = measure(day, o.settle, "before")
        reached, answers, kept, counted = attack(day, o)
        after = measure(day, o.settle, "after")
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        print(f"files kept in {work}", file=sys.stderr)
        work = None
        return 1
    finally:
        h.stop_all()
        if work:
            shutil.rmtree(work, ignore_errors=True)
    print(f"\nprogram RSS {before['rss']:.0f} -> {after['rss']:.0f} MiB, "
          f"PSS {before['pss']:.0f} -> {after['pss']:.0f} MiB, "
          f"private {before['private']:.0f} -> {after['private']:.0f} MiB")
    refused_uncounted = answers["refused"] - counted
    if reached or refused_uncounted != 0:
        print("FAILED: " + ("the page reached the transport; " if reached else "") +
              (f"{refused_uncounted} refusals not counted" if refused_uncounted else ""))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
