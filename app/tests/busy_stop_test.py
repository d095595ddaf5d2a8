#!/usr/bin/python3
"""A stop signal ends the program at once and in order, however busy it is
(busy_program.py: the online link, a paired browser's assistant turn, a
live local session, a desktop assistant turn and a band peer, all at
once): exit status 0, the turns' channels closed, the link files gone, and
every store as the last completed write left it, read back by the next
start.

Usage: busy_stop_test.py <divadi executable> [stops]
With `stops` the whole run is repeated that many times, each on a new busy
program (for a sanitized build, where a rare crash at exit must show).
Runs inside a network namespace of its own; exits 77 (skipped) where none
can be made.
"""

import json
import os
import sys
import unittest

from busy_program import LINK_FILES, WITHIN, BusyBand, show
from divadi_instance import Instance, wait_until
from own_namespace import in_own_namespace

DIVADI = None
STOPS = 1
# Far above what the stop takes (the benchmark's figure), far below the waits
# it used to have: a bound that holds on a loaded, sanitized machine.
STOP_BOUND = 3.0


class BusyStop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.band = BusyBand(DIVADI)

    @classmethod
    def tearDownClass(cls):
        cls.band.close()

    def test_a_busy_program_stops_at_once_leaving_its_stores(self):
        for stop in range(STOPS):
            with self.subTest(stop=stop):
                busy = self.band.busy_program()
                try:
                    self.stop_and_check(busy, read_back=stop == 0)
                finally:
                    busy.close()

    def stop_and_check(self, busy, read_back):
        digest = show(busy.program, "state")["digest"]
        code, took = busy.stop()
        self.assertEqual(code, 0, busy.program.stderr)
        self.assertLess(took, STOP_BOUND, busy.program.stderr)
        self.check_channels_closed(busy)
        self.check_files(busy.program.data, busy.stores, busy.conversation)
        if read_back:
            self.check_next_start(busy, digest)

    def check_channels_closed(self, busy):
        """Both turns end with their channels: the desktop's with at most its
        closing message, the browser's connection closed. The held turn's
        keep-alive pings may reach the desktop before the stop, never after
        its closing message."""
        after = [data for name, data in busy.desktop.all() if name == ""]
        closing = [message for message in after if message["event"] != "ping"]
        self.assertLessEqual(len(closing), 1, after)
        self.assertTrue(all(message["event"] in ("fail", "end") for message in closing), after)
        if closing:
            self.assertIs(after[-1], closing[0], after)
        busy.run(busy.browser.until(lambda: False))
        self.assertTrue(busy.browser.socket.closed)
        self.assertNotIn("end", busy.browser.names(busy.turn_stream))

    def check_files(self, data, stores, conversation):
        names = os.listdir(data)
        for link in LINK_FILES:
            self.assertNotIn(link, names)
        self.assertEqual([name for name in names if ".tmp" in name], [])
        for name in stores:
            with open(os.path.join(data, name), "rb") as f:
                json.loads(f.read())  # whole: the last completed write
        with open(os.path.join(data, "mirl-web.json")) as f:
            records = json.load(f)["records"]
        self.assertIn(conversation, [record["conversation"] for record in records.values()])

    def check_next_start(self, busy, digest):
        program = Instance(DIVADI, busy.program.env, os.path.join(busy.program.data, "headless-ipc.json"))
        try:
            program.wait_ready()
            self.assertEqual(show(program, "state")["digest"], digest)
            # Still linked: its worker's first round names the device again.
            self.assertTrue(wait_until(lambda: show(program, "cloud/status")["name"] == "Carla", WITHIN))
        finally:
            program.stop()


def in_network_namespace():
    return in_own_namespace("DIVADI_BUSY_STOP_NETNS", [["ip", "link", "set", "lo", "up"]])


if __name__ == "__main__":
    if not in_network_namespace():
        print("skipped: no network namespace can be made")
        sys.exit(77)
    DIVADI = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and sys.argv[1].isdigit():
        STOPS = int(sys.argv.pop(1))
    unittest.main()
