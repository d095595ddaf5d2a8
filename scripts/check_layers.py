#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

Inside a top folder with sublayers (core/, output/, peer/) every folder is
one layer and may include only the folders before it in its list in
SUBLAYERS (and its own). The top folders may include only what TOP_FOLDERS
allows them. A folder's tests/ may include what its folder may, and the
folder itself. Run from anywhere: check_layers.py [ROOT].
"""

import pathlib
import re
import sys

# Bottom first. "" is the files directly in core/ (Result, the constants).
CORE_LAYERS = [
    "",
    "json",
    "crypto",
    "text",
    "files",
    "sync",
    "records",
    "agenda",
    "presets",
    "smartlists",
    "scopes",
    "library",
    "bandhelper",
    "scoping",
    "conflicts",
    "show",
    "song_display",
    "live",
    "following",
    "view",
    "actions",
    "browser",
    "wasm",
]

# Bottom first. "" is the files directly in output/: the output service,
# which stands on every other layer.
OUTPUT_LAYERS = [
    "routes",
    "codec",
    "rtpmidi",
    "journal",
    "selection",
    "state",
    "sending",
    "worker",
    "local_audio",
    "samples",
    "titles",
    "",
]

# Bottom first. "" is the files directly in peer/: the band state and what
# reads and changes it, below the session steps and the actions on top.
PEER_LAYERS = [
    "base",
    "config",
    "member_profiles",
    "",
    "agenda",
    "soundcheck",
    "support",
    "steps",
    "live",
    "session",
    "discovery",
    "actions",
    "start",
]

# The top folders split into layers, each list bottom first.
SUBLAYERS = {
    "core": CORE_LAYERS,
    "output": OUTPUT_LAYERS,
    "peer": PEER_LAYERS,
}

# What each top folder may include besides itself; None: anything.
TOP_FOLDERS = {
    "core": set(),
    "platform": {"core"},
    "output": {"core", "platform"},
    "network": {"core", "platform"},
    "peer": {"core", "platform", "network", "output"},
    "cloud": {"core", "platform", "network"},
    "browser-bridge": {"core", "platform", "peer", "network"},
    "mirl": {"core", "platform", "network"},
    "app": None,
    "bench": None,
    # The fuzz targets drive readers of every folder, the app's endpoints among them.
    "fuzz": {"core", "platform", "output", "network", "peer", "cloud", "browser-bridge", "mirl", "app"},
}

SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def sublayer(parts):
    """The layer of a path below a top folder given as its parts after it."""
    return parts[0] if len(parts) > 1 else ""


def check_within(top, source_parts, target_parts):
    """None when a file in `top` may include the header of `top`, else why not."""
    layers = SUBLAYERS[top]
    if source_parts[0] == "tests":
        return None
    own = sublayer(source_parts)
    theirs = sublayer(target_parts)
    if theirs == "tests":
        return f"{top}'s code includes a test header"
    for name in (own, theirs):
        if name not in layers:
            return f"{top}/{name} is in no layer; add it to SUBLAYERS and docs/architecture.md"
    if layers.index(theirs) > layers.index(own):
        return f"{top}/{theirs or '.'} is a layer above {top}/{own or '.'}"
    return None


def check_include(source, target):
    """None when `source` (a repository path) may include `target`, else why not."""
    source_top, *source_rest = source.parts
    target_top, *target_rest = pathlib.PurePosixPath(target).parts or ("",)
    if target_top not in TOP_FOLDERS:
        return None  # a system, third-party or same-folder header
    allowed = TOP_FOLDERS.get(source_top)
    if source_top == target_top:
        return check_within(source_top, source_rest, target_rest) if source_top in SUBLAYERS else None
    if allowed is None or target_top in allowed:
        return None
    return f"{source_top}/ may not include {target_top}/"


def sources(root):
    for top in TOP_FOLDERS:
        folder = root / top
        if folder.is_dir():
            yield from (p for p in sorted(folder.rglob("*")) if p.suffix in SOURCE_SUFFIXES and p.is_file())


def violations(root):
    for path in sources(root):
        relative = path.relative_to(root)
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            why = check_include(pathlib.PurePosixPath(relative.as_posix()), match.group(1))
            if why:
                yield f"{relative}:{number}: includes {match.group(1)}: {why}"


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    found = list(violations(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layer order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
