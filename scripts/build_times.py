#!/usr/bin/env python3
"""Prints how much compiler and linker time each tree of a build took.

Sums the duration of every step in the .ninja_log of the native tree, the
browser core's tree and the fuzz tree (the two inner trees run as one step of
the native tree, which is left out of its sum). The sums do not depend on how
many steps ran at once; on a busy machine each step takes longer, so compare
sums taken under alike load. Measure a cold build with CCACHE_DISABLE=1.

usage: scripts/build_times.py [build folder, default build/default]
"""
import pathlib
import sys

# The steps of the native tree that only wait for an inner tree's build.
INNER_STEPS = ("divadi_browser_core-", "fuzzers-")


def steps(log: pathlib.Path) -> dict[str, tuple[int, int]]:
    """The latest run of each step, keyed by its command hash; a step with
    several outputs has one line per output."""
    latest: dict[str, tuple[int, int]] = {}
    outputs: dict[str, str] = {}
    for line in log.read_text().splitlines()[1:]:
        start, end, _, output, command = line.split("\t")
        if any(part in output for part in INNER_STEPS):
            continue
        outputs[output] = command
        latest[command] = (int(start), int(end))
    return {command: latest[command] for command in set(outputs.values())}


def main() -> int:
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/default")
    trees = [("native", build), ("browser core", build / "wasm"), ("fuzz tree", build / "fuzz-tree")]
    total = 0.0
    for name, folder in trees:
        log = folder / ".ninja_log"
        if not log.exists():
            print(f"{name:13} (not built)")
            continue
        timed = steps(log)
        seconds = sum(end - start for start, end in timed.values()) / 1000
        total += seconds
        print(f"{name:13} {seconds:9.0f} s over {len(timed):4} steps")
    print(f"{'all':13} {total:9.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
