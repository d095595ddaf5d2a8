#!/usr/bin/env python3
"""Fails when production code lets a thread go instead of joining it.

Every thread the program starts belongs to the service that started it and
is joined before the program ends; a detached thread may still run while
static destructors do. Tests (any tests/ folder), benchmarks and fuzz
targets are not looked at. Run from anywhere: check_threads.py [ROOT].
"""

import pathlib
import re
import sys

PRODUCTION_FOLDERS = ["core", "platform", "network", "cloud", "mirl", "browser-bridge", "output", "peer", "app"]
SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".cc"}
DETACH = re.compile(r"(?:\.|->)\s*detach\s*\(\s*\)|\bpthread_detach\s*\(")


def code_of(line):
    """The line without a trailing // comment (a comment may name detach())."""
    return line.split("//", 1)[0]


def detaching_lines(text):
    """The numbers of the lines of `text` that detach a thread."""
    return [n for n, line in enumerate(text.splitlines(), 1) if DETACH.search(code_of(line))]


def sources(root):
    for top in PRODUCTION_FOLDERS:
        folder = root / top
        if folder.is_dir():
            for path in sorted(folder.rglob("*")):
                if path.suffix in SOURCE_SUFFIXES and path.is_file() and "tests" not in path.relative_to(root).parts:
                    yield path


def violations(root):
    for path in sources(root):
        for number in detaching_lines(path.read_text(encoding="utf-8", errors="replace")):
            yield f"{path.relative_to(root)}:{number}: detaches a thread; own it and join it"


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    found = list(violations(root))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
