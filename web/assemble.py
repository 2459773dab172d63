#!/usr/bin/env python3
"""Writes quorvell.html: the page's HTML with its style and script inline, and the
worker's script, the module's loader and the wasm (base64) in inert script blocks that
the page turns into the worker. One file, no request: it works opened from disk.

The template marks where each part goes with a comment of its own name, e.g.
<!-- @css -->. A script part may not hold "</script", "<script" or "<!--" (the first
ends its block early, the others change how the browser finds that end), and the style
may not hold "</style".
"""
import argparse
import base64
import pathlib
import sys


def read(path: str) -> str:
    return pathlib.Path(path).read_text(encoding="utf-8")


SCRIPT_BREAKERS = ("</script", "<script", "<!--")


def checked(name: str, text: str, breakers) -> str:
    for breaker in breakers:
        if breaker in text.lower():
            sys.exit(f"assemble: {name} contains {breaker!r}, which breaks its block")
    return text


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ("out", "html", "css", "worker-js", "core-js", "core-wasm"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--page-js", required=True, nargs="+",
                        help="the page's scripts, in the order they run")
    args = parser.parse_args()

    parts = {
        "css": checked("page.css", read(args.css), ("</style",)),
        "page-js": "\n".join(checked(pathlib.Path(path).name, read(path), SCRIPT_BREAKERS)
                              for path in args.page_js),
        "worker-js": checked("worker.js", read(args.worker_js), SCRIPT_BREAKERS),
        "core-js": checked("the module's loader", read(args.core_js), SCRIPT_BREAKERS),
        "core-wasm": base64.b64encode(pathlib.Path(args.core_wasm).read_bytes()).decode("ascii"),
    }
    page = read(args.html)
    for name, text in parts.items():
        marker = f"<!-- @{name} -->"
        if page.count(marker) != 1:
            sys.exit(f"assemble: page.html must hold {marker} exactly once")
        page = page.replace(marker, text)
    pathlib.Path(args.out).write_text(page, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
