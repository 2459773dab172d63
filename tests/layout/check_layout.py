#!/usr/bin/env python3
"""Checks the layout rules the code must keep, on the source tree given as argument:

- the folders of the product depend one way: no chain of includes leads from a folder
  back to itself;
- the deep scan's stages use only the stages before them: syntax, then the two parsers
  (which do not use each other), then flow, then triggers;
- <windows.h> and the other Windows headers appear only in the Windows base layer, the
  window program, and files named *_win.cpp / *_win.h.

Prints each breach and exits 1 when there is any.
"""
import pathlib
import re
import sys

PRODUCT_FOLDERS = ["win", "base", "storm", "map", "scan", "deep", "tools", "app", "web"]
# The deep scan's stages, each with the stages it may use.
DEEP_STAGES = {
    "syntax": set(),
    "jass": {"syntax"},
    "lua": {"syntax"},
    "flow": {"syntax", "jass", "lua"},
    "triggers": {"syntax", "jass", "lua", "flow"},
}
DEEP_INCLUDE = re.compile(r'#\s*include\s*"deep/([A-Za-z0-9_]+)/[^"]+"')
WINDOWS_FOLDERS = {"win", "app"}
WINDOWS_HEADERS = re.compile(r'#\s*include\s*<(windows|ole2|shellapi|shlobj|commctrl|objbase)\.h>')
LOCAL_INCLUDE = re.compile(r'#\s*include\s*"([A-Za-z0-9_]+)/[^"]+"')


def main(root: pathlib.Path) -> int:
    problems = []
    edges = {folder: set() for folder in PRODUCT_FOLDERS}
    for folder in PRODUCT_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for target in LOCAL_INCLUDE.findall(text):
                if target != folder and target in edges:
                    edges[folder].add(target)
            windows_file = folder in WINDOWS_FOLDERS or path.stem.endswith("_win")
            if not windows_file and WINDOWS_HEADERS.search(text):
                problems.append(f"{path.relative_to(root)}: a Windows header in portable code")

    for stage, allowed in DEEP_STAGES.items():
        for path in sorted((root / "deep" / stage).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for target in DEEP_INCLUDE.findall(text):
                if target != stage and target in DEEP_STAGES and target not in allowed:
                    problems.append(f"{path.relative_to(root)}: the {stage} stage uses {target}")

    # A cycle is a folder reachable from itself.
    for start in PRODUCT_FOLDERS:
        stack = [(start, [start])]
        seen = set()
        while stack:
            folder, trail = stack.pop()
            for nxt in sorted(edges[folder]):
                if nxt == start:
                    problems.append("folders include each other: " + " -> ".join(trail + [start]))
                elif nxt not in seen:
                    seen.add(nxt)
                    stack.append((nxt, trail + [nxt]))

    for folder in PRODUCT_FOLDERS:
        if edges[folder]:
            print(f"{folder} uses {', '.join(sorted(edges[folder]))}")
    for problem in dict.fromkeys(problems):
        print("layout:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")))
