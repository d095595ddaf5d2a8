#!/usr/bin/env python3
"""Writes the C++ table of the IANA time-zone names (zones and links) that a
zic input file (tzdata's tzdata.zi) defines, sorted by bytes so that the
lookup can search it by halves.

usage: gen_zone_names.py TZDATA_ZI OUTPUT_CPP
"""
import os
import re
import sys

from cpp_table import write_table

# Characters the tz database allows in names; none needs a C++ escape.
NAME = re.compile(r"[A-Za-z0-9_+\-/]+\Z")


def read_names(path):
    names, version = set(), "unknown"
    with open(path, encoding="ascii") as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "#" and fields[1:2] == ["version"]:
                version = fields[2]
            elif fields[0] == "Z":
                names.add(fields[1])
            elif fields[0] == "L":
                names.add(fields[2])
    for name in names:
        if not NAME.match(name):
            sys.exit(f"{path}: unexpected zone name {name!r}")
    if not names:
        sys.exit(f"{path}: no zone names")
    return sorted(names, key=lambda n: n.encode("ascii")), version


def main():
    source, output = sys.argv[1], sys.argv[2]
    names, version = read_names(source)
    write_table(
        output,
        f"cmake/gen_zone_names.py from {os.path.basename(source)} (tzdata {version})",
        "core/agenda/zone_names.hpp",
        "core::agenda",
        "std::span<const std::string_view> zone_names()",
        "std::string_view",
        (f'"{n}"' for n in names),
    )


if __name__ == "__main__":
    main()
