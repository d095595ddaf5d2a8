#!/usr/bin/python3
"""Reads an iCalendar file with Debian's python3-icalendar and prints, per
event in text order, one line of tab-separated fields: UID, summary, start,
end (or "-" when the event has no DTEND) and "day" or "time". Dates are
written YYYY-MM-DD, times as UTC YYYY-MM-DDTHH:MM:SSZ; a floating time is
read in the calendar's X-WR-TIMEZONE, Europe/Amsterdam without one.

usage: icalendar_peer.py FILE
"""
import datetime
import sys
import zoneinfo

import icalendar


def stored(value, zone):
    if not isinstance(value, datetime.datetime):
        return value.isoformat()
    if value.tzinfo is None:
        value = value.replace(tzinfo=zone)
    return value.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def main():
    with open(sys.argv[1], "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    zone = zoneinfo.ZoneInfo(str(calendar.get("X-WR-TIMEZONE", "Europe/Amsterdam")))
    for event in calendar.walk("VEVENT"):
        start = event.decoded("DTSTART")
        end = stored(event.decoded("DTEND"), zone) if "DTEND" in event else "-"
        kind = "time" if isinstance(start, datetime.datetime) else "day"
        print("\t".join([str(event["UID"]), str(event.get("SUMMARY", "Afspraak")), stored(start, zone), end, kind]))


if __name__ == "__main__":
    main()
