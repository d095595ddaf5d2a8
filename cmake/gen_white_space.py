#!/usr/bin/env python3
"""Writes the C++ table of the code point ranges that have the Unicode
White_Space property, read from the Unicode Character Database's
PropList.txt (Debian's unicode-data), in ascending order.

usage: gen_white_space.py PROPLIST_TXT OUTPUT_CPP
"""
import os
import sys

from cpp_table import write_table


def read_ranges(path):
    ranges = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            data = line.split("#", 1)[0].split(";")
            if len(data) != 2 or data[1].strip() != "White_Space":
                continue
            first, _, last = data[0].strip().partition("..")
            ranges.append((int(first, 16), int(last or first, 16)))
    if not ranges:
        sys.exit(f"{path}: no White_Space ranges")
    return sorted(ranges)


def main():
    source, output = sys.argv[1], sys.argv[2]
    write_table(
        output,
        f"cmake/gen_white_space.py from {os.path.basename(source)}",
        "core/text/white_space.hpp",
        "core",
        "std::span<const CodeRange> white_space_ranges()",
        "CodeRange",
        (f"{{0x{a:04X}, 0x{b:04X}}}" for a, b in read_ranges(source)),
    )


if __name__ == "__main__":
    main()
