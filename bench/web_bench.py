#!/usr/bin/python3
"""The browser page against the native scanner, measured in the same run, on the
largest shared map (and on any maps named):

    bench/web_bench.py [--rounds N] [--page PAGE] [--scanner SCANNER] [MAP...]

The page's time runs from the map file's bytes to the rows, in the page's worker:
reading the file, then the window's scan and the deep scan as the page does them. The
native time is a whole run of `quorvell-scan --format jsonl` (and with --deep) on the
same file. Each figure is the best of N rounds. The goal: the page within 3x.

Needs the page (scripts/web.sh) and the release build's scanner; runs headless
Chromium through Selenium, with the system's Python.
"""
import argparse
import os
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))
from browser import Browser  # noqa: E402

GOAL = 3.0


def native_ms(scanner, path, deep, rounds):
    command = [str(scanner), "--format", "jsonl", "--quiet", "-j", "1"] + (["--deep"] if deep else [])
    best = float("inf")
    for _ in range(rounds):
        started = time.perf_counter()
        subprocess.run(command + ["--", str(path)], stdout=subprocess.DEVNULL, check=True)
        best = min(best, (time.perf_counter() - started) * 1000)
    return best


def page_ms(browser, path, rounds):
    """Best read + window scan and read + deep scan, in ms, over `rounds` drops."""
    best_window = best_deep = float("inf")
    for _ in range(rounds):
        browser.drop_files([path])
        browser.wait_done()
        timing = browser.js("return window.quorvellTimings()")[0]
        best_window = min(best_window, timing["readMs"] + timing["windowMs"])
        best_deep = min(best_deep, timing["readMs"] + timing["deepMs"])
    return best_window, best_deep


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--page", default=ROOT / "build" / "web" / "quorvell.html")
    parser.add_argument("--scanner", default=ROOT / "build" / "release" / "tools" / "quorvell-scan")
    parser.add_argument("maps", nargs="*")
    args = parser.parse_args()

    maps = [pathlib.Path(m) for m in args.maps]
    if not maps:
        folder = pathlib.Path(os.environ.get("QUORVELL_MAPS_DIR") or ROOT.parent / "shared" / "maps")
        if not folder.is_dir():
            print(f"skipped: {folder} is absent")
            return 0
        maps = [max((p for p in folder.iterdir() if p.suffix.lower() in (".w3x", ".w3m")),
                    key=lambda p: p.stat().st_size)]
    for needed in (pathlib.Path(args.page), pathlib.Path(args.scanner)):
        if not needed.is_file():
            sys.exit(f"web_bench: {needed} not found (scripts/web.sh, then the release preset)")

    page = pathlib.Path(args.page)
    size = page.stat().st_size
    gzipped = len(subprocess.run(["gzip", "-9c", str(page)], capture_output=True, check=True).stdout)
    print(f"page: {page.name} {size} bytes, {gzipped} gzipped (gzip -9)")
    print(f"best of {args.rounds} rounds; page: file bytes to rows in the worker; "
          "native: one quorvell-scan run")
    print(f"{'map':34} {'mode':8} {'page ms':>9} {'native ms':>10} {'ratio':>7}")
    worst = 0.0
    with Browser(page) as browser:
        browser.open()
        browser.drop_files([maps[0]])  # the first scan also builds the core's tables
        browser.wait_done()
        for path in maps:
            window_ms, deep_ms = page_ms(browser, path, args.rounds)
            for mode, ms, deep in (("window", window_ms, False), ("deep", deep_ms, True)):
                base = native_ms(args.scanner, path, deep, args.rounds)
                ratio = ms / base
                worst = max(worst, ratio)
                print(f"{path.name:34} {mode:8} {ms:9.1f} {base:10.1f} {ratio:6.2f}x")
    verdict = "within" if worst <= GOAL else "OVER"
    print(f"worst ratio {worst:.2f}x: {verdict} the goal of {GOAL:.0f}x")
    return 0 if worst <= GOAL else 1


if __name__ == "__main__":
    sys.exit(main())
