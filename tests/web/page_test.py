#!/usr/bin/python3
"""The page in a real browser (headless Chromium), opened from disk, against the
command-line scanner on the same files.

    page_test.py --page quorvell.html --scanner quorvell-scan --source TOP --out DIR CASE

CASE is one of the names in CASES. Exit status 0 when it passes, 1 when it fails, 77
when it is skipped (the shared maps are absent). The shared maps are ../shared/maps
beside the checkout, or QUORVELL_MAPS_DIR.

tests/web/data holds small maps, each written from the script of the same name by the
fixture tool: quorvell-fixture MAP --map-header war3map.j=SCRIPT (war3map.lua for Lua).
"""
import argparse
import base64
import json
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from browser import Browser  # noqa: E402

SKIPPED = 77


class Skip(Exception):
    pass


class Context:
    def __init__(self, args):
        self.page = pathlib.Path(args.page)
        self.scanner = pathlib.Path(args.scanner).resolve()
        self.source = pathlib.Path(args.source).resolve()
        self.out = pathlib.Path(args.out).resolve()
        self.demo = self.source / "demo" / "demo.w3x"
        for needed in (self.page, self.scanner, self.demo):
            if not needed.is_file():
                raise SystemExit(f"page_test: {needed} not found (scripts/web.sh builds the page; "
                                 "the release preset builds the scanner)")

    def shared_maps(self):
        folder = os.environ.get("QUORVELL_MAPS_DIR") or self.source.parent / "shared" / "maps"
        folder = pathlib.Path(folder)
        if not folder.is_dir():
            raise Skip(f"skipped: {folder} is absent")
        return sorted((p for p in folder.iterdir() if p.suffix.lower() in (".w3x", ".w3m")),
                      key=lambda p: os.fsencode(p.name))

    def scan(self, arguments, cwd, deep, fmt="jsonl"):
        """The scanner's output for `arguments`, run in `cwd` (names as the page gives them)."""
        command = [str(self.scanner), "--format", fmt, "--quiet"] + (["--deep"] if deep else [])
        done = subprocess.run(command + ["--"] + [str(a) for a in arguments], cwd=cwd,
                              capture_output=True, check=False)
        if done.returncode not in (0, 1):
            raise AssertionError(f"quorvell-scan failed ({done.returncode}): {done.stderr!r}")
        return done.stdout.decode("utf-8")


def expect_equal(what, got, expected):
    if got == expected:
        return
    got_lines, expected_lines = got.splitlines(), expected.splitlines()
    for i, (g, e) in enumerate(zip(got_lines, expected_lines)):
        if g != e:
            raise AssertionError(f"{what}: line {i + 1} differs\n  got:      {g}\n  expected: {e}")
    raise AssertionError(f"{what}: {len(got_lines)} lines, {len(expected_lines)} expected "
                         "(or the same lines with other line ends)")


def expect_exports(browser, ctx, arguments, cwd, what):
    """Every export of the page equals the scanner's output on the same files."""
    for deep in (False, True):
        for fmt in ("jsonl", "csv"):
            expected = ctx.scan(arguments, cwd, deep, fmt)
            expect_equal(f"{what}, {fmt}{' --deep' if deep else ''}", browser.export(fmt, deep),
                         expected)


def case_rows(ctx):
    """The shared maps, picked as files: the rows of both views and the statuses are the
    scanner's, in csv and jsonl; a screenshot of each view."""
    maps = ctx.shared_maps()
    with Browser(ctx.page) as browser:
        browser.open()
        browser.drop_files(maps)
        browser.wait_done()
        expect_exports(browser, ctx, [m.name for m in maps], maps[0].parent, "shared maps")
        browser.screenshot(ctx.out / "table-window-view.png")
        browser.show_view("deep")
        columns = columns_of(browser.export("jsonl", True))
        browser.filter("YDWE")
        browser.screenshot(ctx.out / "table-every-command-chinese.png")
        # The table shows the records' own fields, whatever they are, after the base ones.
        head, rows = browser.table_rows()
        if head != columns:
            raise AssertionError(f"the columns {head} are not the records' fields")
        if not rows or any("YDWE" not in r[0] for r in rows):
            raise AssertionError("the filter shows rows of other maps")


BASE_COLUMNS = ["map", "player", "command", "match", "kind", "function", "line"]


def columns_of(jsonl):
    """The deep view's columns for these records: the base ones, then every other field
    the rows carry, in the order they first appear."""
    columns = list(BASE_COLUMNS)
    for line in jsonl.splitlines():
        record = json.loads(line)
        if "status" not in record:
            columns += [key for key in record if key not in columns]
    return columns


def case_fields(ctx):
    """Deep rows with more than the base fields, and a Lua map: the table shows the
    records' other fields as columns after the base ones; each view has its own status
    (the window's scan reads no Lua script); the script view shows war3map.lua."""
    data = pathlib.Path(__file__).resolve().parent / "data"
    maps = [data / "any-case.w3x", data / "lua-map.w3x"]
    with Browser(ctx.page) as browser:
        browser.open()
        browser.drop_files(maps)
        browser.wait_done()
        expect_exports(browser, ctx, [m.name for m in maps], data, "maps with more fields")
        if "no script" not in browser.text("maps-list"):
            raise AssertionError("the window's view does not tell that the Lua map has no script")
        browser.show_view("deep")
        if "no script" in browser.text("maps-list"):
            raise AssertionError("the deep view tells that the Lua map has no script")
        head, rows = browser.table_rows()
        if head != columns_of(browser.export("jsonl", True)) or "case" not in head:
            raise AssertionError(f"the deep view's columns are {head}")
        anycase = sorted(r[2] for r in rows if r[head.index("case")] == "any")
        if anycase != ["-any", "-lower"]:
            raise AssertionError(f"the rows with case 'any' are {anycase}")
        index = next(i for i, r in enumerate(rows) if r[2] == "-lua 命令")
        row = browser.driver.find_elements("css selector", "#rows tbody tr")[index]
        row.find_element("css selector", "td.line button").click()
        browser.wait_for(lambda: browser.js(
            "return document.querySelector('#script-text .target') !== null"), 10, "the script")
        line = browser.js("return document.querySelector('#script-text .target').textContent")
        if "war3map.lua" not in browser.text("script-title") or '"-lua 命令"' not in line:
            raise AssertionError(f"the Lua script's line shows as {line!r}")


def case_folder(ctx):
    """A folder picked whole: walked for .w3x/.w3m in any case, other files passed over,
    each map named by its path inside the folder, in the scanner's order."""
    with tempfile.TemporaryDirectory() as temp:
        top = pathlib.Path(temp) / "drop"
        for relative in ("b/demo.W3M", "a/c/demo.w3x", "a/z-demo.w3x", "中文/地图.w3x"):
            (top / relative).parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(ctx.demo, top / relative)
        (top / "a" / "notes.txt").write_text("not a map\n")
        (top / "readme.w3x.bak").write_bytes(b"x")
        with Browser(ctx.page) as browser:
            browser.open()
            browser.drop_folder(top)
            browser.wait_done()
            names = sorted(browser.statuses())
            if names != ["drop/a/c/demo.w3x", "drop/a/z-demo.w3x", "drop/b/demo.W3M",
                         "drop/中文/地图.w3x"]:
                raise AssertionError(f"the folder gave the maps {names}")
            expect_exports(browser, ctx, ["drop"], temp, "a folder")


def case_drop(ctx):
    """Files dropped on the page (a drop event with the files, as a browser raises it
    for files dragged from the desktop) are scanned like picked ones."""
    with tempfile.TemporaryDirectory() as temp:
        names = ["Dropped.W3X", "second.w3m"]
        for name in names:
            shutil.copyfile(ctx.demo, pathlib.Path(temp) / name)
        with Browser(ctx.page) as browser:
            browser.open()
            browser.js("""
                const transfer = new DataTransfer();
                for (const [name, base64] of arguments[0]) {
                    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
                    transfer.items.add(new File([bytes], name));
                }
                document.getElementById('drop').dispatchEvent(new DragEvent('drop',
                    {dataTransfer: transfer, bubbles: true, cancelable: true}));""",
                       [[n, base64.b64encode(ctx.demo.read_bytes()).decode()] for n in names])
            browser.wait_done()
            expect_exports(browser, ctx, names, temp, "dropped files")


def write_bad_inputs(folder, demo):
    """Files that are no map among maps, named so that they are scanned in this order."""
    files = {
        "1-empty.w3x": b"",
        "2-random.w3x": random.Random(15).randbytes(64 * 1024),
        "3-map.w3x": demo.read_bytes(),
        "4-zeros.w3x": bytes(48 << 20),  # large: the file after it is gone before its turn
        "5-gone.w3x": demo.read_bytes(),
        "6-map-after.w3x": demo.read_bytes(),
    }
    for name, data in files.items():
        (folder / name).write_bytes(data)
    return sorted(folder / name for name in files)


def case_bad_inputs(ctx):
    """An empty file, random bytes and zeros named .w3x, and a file gone before it is read,
    among maps: each gets its status (and reason), and the maps after them still scan."""
    with tempfile.TemporaryDirectory() as temp:
        paths = write_bad_inputs(pathlib.Path(temp), ctx.demo)
        with Browser(ctx.page) as browser:
            browser.open()
            browser.drop_files(paths)
            (pathlib.Path(temp) / "5-gone.w3x").unlink()  # chosen, then deleted
            browser.wait_done()
            statuses = browser.statuses()
            got = {name: record["status"] for name, record in statuses.items()}
            expected = {"1-empty.w3x": "not a map", "2-random.w3x": "not a map",
                        "3-map.w3x": "ok", "4-zeros.w3x": "not a map",
                        "5-gone.w3x": "unreadable", "6-map-after.w3x": "ok"}
            if got != expected:
                raise AssertionError(f"statuses {got}, expected {expected}")
            reason = statuses["5-gone.w3x"].get("error", "")
            if not reason:
                raise AssertionError("the unreadable file has no reason")
            panel = browser.text("maps-list")
            for word in ("not a map", "unreadable", reason):
                if word not in panel:
                    raise AssertionError(f"the maps' list does not show {word!r}: {panel!r}")
            # Everything but the file that is gone is what the scanner says.
            present = [p.name for p in paths if p.name != "5-gone.w3x"]
            for deep in (False, True):
                page = [line for line in browser.export("jsonl", deep).splitlines()
                        if json.loads(line)["map"] != "5-gone.w3x"]
                expect_equal(f"bad inputs{' --deep' if deep else ''}", "\n".join(page) + "\n",
                             ctx.scan(present, temp, deep))


def case_table(ctx):
    """The table's controls on the demo map: a click on a command copies it, a click on a
    line shows the script there, the filter narrows rows and exports, headers sort."""
    with Browser(ctx.page) as browser:
        browser.open()
        browser.drop_files([ctx.demo])
        browser.wait_done()
        browser.show_view("deep")
        head, rows = browser.table_rows()
        command_at, line_at = head.index("command"), head.index("line")
        target = next(r for r in rows if r[command_at] == "-难度 简单")
        index = rows.index(target)

        cells = browser.driver.find_elements("css selector", "#rows tbody tr")[index]
        cells.find_element("css selector", "td.command").click()
        browser.wait_for(lambda: "-难度 简单" in browser.text("toast"), 5, "the copy notice")

        cells.find_element("css selector", "td.line button").click()
        browser.wait_for(lambda: browser.js(
            "return document.querySelector('#script-text .target') !== null"), 10, "the script")
        line = browser.js("return document.querySelector('#script-text .target').textContent")
        if not line.startswith(target[line_at]) or '"-难度 简单"' not in line:
            raise AssertionError(f"line {target[line_at]} of the script shows as {line!r}")
        if "war3map.j" not in browser.text("script-title"):
            raise AssertionError("the script view does not name the script")
        browser.element("script-close").click()

        browser.filter("难度")
        head, rows = browser.table_rows()
        if len(rows) != 2 or browser.export("csv", True).count("\r\n") != 3:
            raise AssertionError(f"the filter '难度' shows {len(rows)} rows")
        exported = [json.loads(x) for x in browser.export("jsonl", True).splitlines()]
        if [r.get("command") for r in exported] != ["-难度 简单", "-难度 困难", None]:
            raise AssertionError(f"the filtered export is {exported}")
        browser.filter("")

        browser.driver.find_element("css selector", '#rows th[data-key="line"]').click()
        browser.driver.find_element("css selector", '#rows th[data-key="line"]').click()
        head, rows = browser.table_rows()
        lines = [int(r[head.index("line")]) for r in rows]
        if lines != sorted(lines, reverse=True) or lines == sorted(lines):
            raise AssertionError(f"sorting by line, descending, gives {lines}")
        browser.screenshot(ctx.out / "table-demo-every-command.png")


def case_no_network(ctx):
    """Opening the page, a drop, both views, the script view and both exports ask for
    nothing but the page itself and its own blob: URLs; the policy refuses connections."""
    with Browser(ctx.page) as browser:
        browser.open()
        browser.drop_files([ctx.demo])
        browser.wait_done()
        browser.show_view("deep")
        browser.driver.find_element("css selector", "#rows td.line button").click()
        browser.wait_for(lambda: browser.js(
            "return document.querySelector('#script-text .target') !== null"), 10, "the script")
        browser.element("script-close").click()
        for fmt in ("csv", "jsonl"):
            # One download at a time, each waited for by its own name.
            saved = pathlib.Path(browser.downloads) / f"quorvell-every-command.{fmt}"
            browser.element(f"export-{fmt}").click()
            browser.wait_for(lambda: saved.exists() and not any(
                n.endswith(".crdownload") for n in os.listdir(browser.downloads)), 30,
                f"the {fmt} download")
            expect_equal(f"the saved {fmt} export", saved.read_bytes().decode("utf-8"),
                         browser.export(fmt, True))
        foreign = [u for u in browser.requests() if u != browser.url and not u.startswith("blob:")]
        if foreign:
            raise AssertionError(f"the page asked for {foreign}")
        if "never leave this machine" not in browser.text("private"):
            raise AssertionError("the page does not say that the maps stay on the machine")
        errors = browser.console_errors()
        if errors:
            raise AssertionError(f"console errors: {errors}")

        refused = browser.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            document.addEventListener('securitypolicyviolation',
                                      (e) => done(e.effectiveDirective), {once: true});
            fetch('http://127.0.0.1:9/probe').then(() => done('fetched'), () => {});
            setTimeout(() => done('no violation reported'), 20000);""")
        if refused != "connect-src":
            raise AssertionError(f"a fetch was not refused by connect-src: {refused}")


def case_responsive(ctx):
    """While the largest shared map is scanned, a timer on the page keeps firing."""
    largest = max(ctx.shared_maps(), key=lambda p: p.stat().st_size)
    with Browser(ctx.page) as browser:
        browser.open()
        browser.js("""
            window.ticks = [];
            window.ticker = setInterval(() => window.ticks.push(performance.now()), 20);""")
        started = browser.js("return performance.now()")
        browser.drop_files([largest])
        browser.wait_done()
        ticks = browser.js("clearInterval(window.ticker); return window.ticks")
        ticks = [t for t in ticks if t >= started]
        gaps = [b - a for a, b in zip(ticks, ticks[1:])]
        longest = max(gaps) if gaps else float("inf")
        timing = browser.js("return window.quorvellTimings()")[0]
        scan_ms = timing["readMs"] + timing["windowMs"] + timing["deepMs"]
        print(f"{largest.name}: scanned in {scan_ms:.0f} ms; {len(ticks)} ticks, "
              f"longest gap {longest:.0f} ms")
        # Scanned on the page's own thread, the timer would wait for the whole scan; a
        # busy machine stretches both, so the bound follows the scan's time.
        if longest > max(250, scan_ms / 2):
            raise AssertionError(f"the page froze for {longest:.0f} ms during a scan of "
                                 f"{scan_ms:.0f} ms")


CASES = {
    "rows": case_rows,
    "fields": case_fields,
    "folder": case_folder,
    "drop": case_drop,
    "bad-inputs": case_bad_inputs,
    "table": case_table,
    "no-network": case_no_network,
    "responsive": case_responsive,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", required=True)
    parser.add_argument("--scanner", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    ctx = Context(args)
    started = time.monotonic()
    try:
        CASES[args.case](ctx)
    except Skip as skip:
        print(skip)
        return SKIPPED
    except AssertionError as failure:
        print(f"FAILED {args.case}: {failure}")
        return 1
    print(f"passed {args.case} ({time.monotonic() - started:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
