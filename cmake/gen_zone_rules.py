#!/usr/bin/env python3
"""Writes the C++ table of the UTC offsets of every IANA time-zone name that
a zic input file (tzdata's tzdata.zi) defines, read from the compiled zone
files beside it (TZif version 2 or later): the offset before the first
change, each change of offset, and the footer's POSIX rule for the times
after the last change, parsed here so that core reads no file and parses no
rule at run time. Zones whose files hold the same data share their changes.

usage: gen_zone_rules.py TZDATA_ZI OUTPUT_CPP
"""
import os
import re
import struct
import sys

from gen_zone_names import read_names

HEADER = struct.Struct(">4sc15x6l")


def fail(path, why):
    sys.exit(f"{path}: {why}")


def read_tzif(path):
    """(offset before the first change, [(at, offset)], footer text)."""
    with open(path, "rb") as f:
        data = f.read()
    magic, version, *counts = HEADER.unpack_from(data, 0)
    if magic != b"TZif" or version < b"2":
        fail(path, "not a TZif file of version 2 or later")
    isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt = counts
    at = HEADER.size + timecnt * 5 + typecnt * 6 + charcnt + leapcnt * 8 + isstdcnt + isutcnt
    magic, _, *counts = HEADER.unpack_from(data, at)
    isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt = counts
    at += HEADER.size
    times = struct.unpack_from(f">{timecnt}q", data, at)
    at += timecnt * 8
    indices = data[at:at + timecnt]
    at += timecnt
    offsets = [struct.unpack_from(">l", data, at + i * 6)[0] for i in range(typecnt)]
    at += typecnt * 6 + charcnt + leapcnt * 12 + isstdcnt + isutcnt
    footer = data[at:].decode("ascii")
    if not footer.startswith("\n") or not footer.endswith("\n"):
        fail(path, "no footer")
    changes, last = [], offsets[0]
    for time, index in zip(times, indices):
        if offsets[index] != last:
            changes.append((time, offsets[index]))
            last = offsets[index]
    return offsets[0], changes, footer.strip("\n")


# One POSIX TZ rule: std name, offset [dst name [offset] [,start[/time],end[/time]]].
NAME = r"(?:[A-Za-z]{3,}|<[A-Za-z0-9+\-]{3,}>)"
OFFSET = r"[+-]?\d{1,3}(?::\d{2}(?::\d{2})?)?"
DATE = r"(?:J\d{1,3}|\d{1,3}|M\d{1,2}\.\d\.\d)"
TIME = r"[+-]?\d{1,3}(?::\d{2}(?::\d{2})?)?"
RULE = re.compile(
    rf"({NAME})({OFFSET})(?:({NAME})({OFFSET})?(?:,({DATE})(?:/({TIME}))?,({DATE})(?:/({TIME}))?)?)?\Z")


def seconds(text):
    """Seconds of [+-]hh[:mm[:ss]]."""
    sign = -1 if text.startswith("-") else 1
    parts = [int(p) for p in text.lstrip("+-").split(":")] + [0, 0]
    return sign * (parts[0] * 3600 + parts[1] * 60 + parts[2])


def date_rule(text, time):
    """The C++ initialiser of a ZoneDate."""
    at = seconds(time) if time is not None else 7200
    if text.startswith("M"):
        month, week, weekday = (int(p) for p in text[1:].split("."))
        return f"{{ZoneDate::month_week_day, {month}, {week}, {weekday}, {at}}}"
    if text.startswith("J"):
        return f"{{ZoneDate::julian_no_leap, 0, 0, {int(text[1:])}, {at}}}"
    return f"{{ZoneDate::day_of_year, 0, 0, {int(text)}, {at}}}"


def footer_rule(path, footer):
    """The C++ initialiser of a ZoneFooter: POSIX offsets count west of UTC."""
    if not footer:
        return "{}"
    m = RULE.match(footer)
    if not m:
        fail(path, f"unexpected footer {footer!r}")
    _, std, dst_name, dst, start, start_time, end, end_time = m.groups()
    std_offset = -seconds(std)
    if dst_name is None:
        return f"{{true, {std_offset}, false, {std_offset}, {{}}, {{}}}}"
    if start is None:
        fail(path, f"footer without rules {footer!r}")
    dst_offset = -seconds(dst) if dst is not None else std_offset + 3600
    return (f"{{true, {std_offset}, true, {dst_offset}, "
            f"{date_rule(start, start_time)}, {date_rule(end, end_time)}}}")


def change_code(changes, offsets):
    """The changes as zone_change_code() holds them: each one's distance from
    the one before it (of any zone; the first's from 0), zigzag-coded as an
    unsigned LEB128 number, then its offset's index into `offsets`."""
    index = {offset: i for i, offset in enumerate(offsets)}
    code, last = bytearray(), 0
    for at, offset in changes:
        step = at - last
        number = step * 2 if step >= 0 else -step * 2 - 1
        while number >= 0x80:
            code.append(number & 0x7F | 0x80)
            number >>= 7
        code.append(number)
        code.append(index[offset])
        last = at
    return code


def code_rows(code, per_row=24):
    return [", ".join(str(b) for b in code[i:i + per_row]) for i in range(0, len(code), per_row)]


def main():
    source, output = sys.argv[1], sys.argv[2]
    names, version = read_names(source)
    folder = os.path.dirname(source)
    changes, shared, rows = [], {}, []
    for name in names:
        path = os.path.join(folder, name)
        first, zone_changes, footer = read_tzif(path)
        key = (first, tuple(zone_changes), footer)
        if key not in shared:
            shared[key] = len(changes)
            changes.extend(zone_changes)
        rows.append(f'{{"{name}", {first}, {shared[key]}, {len(zone_changes)}, {footer_rule(path, footer)}}}')
    offsets = sorted({offset for _, offset in changes})
    if len(offsets) > 256:
        sys.exit(f"{len(offsets)} offsets do not fit one byte each")
    lines = [
        f"// Generated by cmake/gen_zone_rules.py from {os.path.basename(source)} (tzdata {version}) and its"
        " compiled zones; do not edit.",
        '#include "core/agenda/zone_rules_table.hpp"',
        "",
        "namespace core::agenda {",
        "",
        "std::span<const std::int32_t> zone_offsets() {",
        "  static constexpr std::int32_t table[] = {",
        *(f"      {offset}," for offset in offsets),
        "  };",
        "  return table;",
        "}",
        "",
        "std::span<const std::uint8_t> zone_change_code() {",
        "  static constexpr std::uint8_t table[] = {",
        *(f"      {row}," for row in code_rows(change_code(changes, offsets))),
        "  };",
        "  return table;",
        "}",
        "",
        "std::span<const ZoneRow> zone_rows() {",
        "  static constexpr ZoneRow table[] = {",
        *(f"      {row}," for row in rows),
        "  };",
        "  return table;",
        "}",
        "",
        "}  // namespace core::agenda",
        "",
    ]
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with open(output, "w", encoding="ascii") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
