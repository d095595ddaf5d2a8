#!/usr/bin/env python3
"""Fails when a user message is written out twice in the program's sources.

A folder's messages live in its messages.hpp, one named constant each. The
check refuses a text that two messages headers both hold, a message text
written out again anywhere else in the sources, and one text given directly
to fail(...) in two places. Tests are not read: they may check the text
itself. Run from anywhere: check_messages.py [ROOT].
"""

import collections
import pathlib
import re
import sys

TOP_FOLDERS = ["core", "platform", "output", "network", "peer", "cloud", "browser-bridge", "mirl", "app", "fuzz"]
SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".cc"}
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
# A constant of a messages header: `name = "text"`, the text on that line or the next.
NAMED = re.compile(r'\b(\w+)\s*=\s*"((?:[^"\\\n]|\\.)*)"\s*;')
# Texts before it (a product name, a site) are names, not messages.
MESSAGES_NAMESPACE = re.compile(r"^namespace (?:\S+::)?messages? \{", re.M)
ESCAPE = re.compile(r"\\(?:x[0-9a-fA-F]{2}|u[0-9a-fA-F]{4}|.)")
DIRECT = re.compile(r'\bfail\(\s*"((?:[^"\\\n]|\\.)*)"\s*\)')


def sources(root):
    for top in TOP_FOLDERS:
        folder = root / top
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file() and "tests" not in path.relative_to(root).parts:
                yield path


def code_lines(text):
    """The lines of a source with their numbers, comment lines left out."""
    for number, line in enumerate(text.splitlines(), 1):
        if not line.lstrip().startswith(("//", "*", "/*")):
            yield number, line


def problems(root):
    named = collections.defaultdict(list)  # text -> places of its constants
    written = collections.defaultdict(list)  # text -> places of literals outside messages headers
    direct = collections.defaultdict(list)  # text -> places of fail("text")
    for path in sources(root):
        relative = path.relative_to(root).as_posix()
        text = path.read_text(encoding="utf-8", errors="replace")
        if path.name == "messages.hpp":
            opening = MESSAGES_NAMESPACE.search(text)
            joined = re.sub(r"=\s*\n\s*", "= ", text[opening.start():] if opening else "")
            for match in NAMED.finditer(joined):
                named[match.group(2)].append(f"{relative} ({match.group(1)})")
            continue
        for number, line in code_lines(text):
            for match in LITERAL.finditer(line):
                written[match.group(1)].append(f"{relative}:{number}")
            for match in DIRECT.finditer(line):
                direct[match.group(1)].append(f"{relative}:{number}")
    for message, places in sorted(named.items()):
        if not re.search("[A-Za-z]", ESCAPE.sub("", message)):
            continue  # a separator, not a message
        if len(places) > 1:
            yield f'"{message}" is named in {len(places)} messages headers: {", ".join(places)}'
        for place in written.get(message, []):
            yield f'{place}: writes out "{message}"; use {places[0]}'
    for message, places in sorted(direct.items()):
        if len(places) > 1 and message not in named:
            yield f'"{message}" is written {len(places)} times: {", ".join(places)}; name it in a messages.hpp'


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    found = list(problems(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} message(s) written more than once", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
