"""Cues from the real divadi, started headless, to real peers on loopback:
arm output, choose a song, and its MIDI reaches an RTP-MIDI responder
(output/tests/rtpmidi_responder.py, MIDI read by python3-mido) and its OSC
reaches oscdump (liblo); stopping the app ends the session on both ports,
and a new start sends nothing again.

Usage: cue_output_test.py <path of the divadi executable>
"""

import json
import os
import select
import subprocess
import sys
import tempfile
import time
import unittest

from cue_library import PRESET, SETTINGS, SONG, preset, song, sysex_bytes
from divadi_instance import Instance, base_environment, stop_helper
from osc_dump import start_oscdump

DIVADI = None
HERE = os.path.dirname(os.path.abspath(__file__))
RESPONDER = os.path.join(HERE, "..", "..", "output", "tests", "rtpmidi_responder.py")


class Lines:
    """The output lines of a helper process, read with a time limit."""

    def __init__(self, process):
        self.process = process
        self.pending = b""

    def read(self, quiet, want=0, within=30.0):
        """Every line until `want` lines came (for at most `within` seconds, a
        bound for a loaded machine) and then none for `quiet` seconds."""
        lines = []
        deadline = time.monotonic() + within
        while select.select([self.process.stdout], [], [],
                            max(0.0, deadline - time.monotonic()) if len(lines) < want else quiet)[0]:
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                break
            self.pending += chunk
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                lines.append(line.decode())
        return lines

    def close(self):
        stop_helper(self.process)


def events(responder, quiet=0.5, want=0):
    """The responder's events per port, as short texts: at least `want` of them."""
    out = {"control": [], "data": []}
    for line in responder.read(quiet, want):
        event = json.loads(line)
        text = "MIDI " + event["midi"]["bytes"] if "midi" in event else event["command"]
        if "count" in event:
            text += " %d" % event["count"]
        out[event["port"]].append(text)
    return out


class CueOutputTest(unittest.TestCase):
    # Each helper is stopped by a clean-up of its own, which runs also when a
    # later step of the set-up fails: a helper left running would keep the
    # test's output open, and CTest would wait for it until its time limit.
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)
        self.data = os.path.join(self.scratch.name, "data")
        self.responder = Lines(subprocess.Popen(["/usr/bin/python3", RESPONDER, "ok"], stdout=subprocess.PIPE))
        self.addCleanup(self.responder.close)
        self.midi_port = json.loads(self.responder.read(0.0, want=1)[0])["port"]
        dump, self.osc_port = start_oscdump()
        self.oscdump = Lines(dump)
        self.addCleanup(self.oscdump.close)
        self.apps = []
        self.addCleanup(self.kill_apps)

    def kill_apps(self):
        for app in self.apps:
            app.kill()

    def start(self):
        app = Instance(DIVADI, base_environment(DIVADI_SHOW_DATA=self.data, DIVADI_SHOW_HEADLESS="1"),
                       os.path.join(self.data, "headless-ipc.json"))
        self.apps.append(app)
        app.wait_ready()
        return app

    def call(self, app, path, body):
        answer = app.invoke("show_api", {"path": path, "body": body})
        self.assertIn("ok", answer, (path, answer))
        return answer["ok"]

    def test_song_choice_reaches_gear_once(self):
        app = self.start()
        self.call(app, "preset/save", {"preset": preset(sysex_bytes()), "heads": []})
        self.call(app, "song/edit", {"song": song(SONG, [PRESET]), "heads": []})
        self.call(app, "midi/settings", SETTINGS)
        routes = [{"key": "midi:named:Synth", "name": "Synth", "transport": "rtp_midi", "host": "127.0.0.1",
                   "port": self.midi_port},
                  {"key": "osc:Licht", "name": "Licht", "transport": "osc", "host": "127.0.0.1",
                   "port": self.osc_port}]
        self.call(app, "output/routes", {"routes": routes})
        self.call(app, "output/arm", {})
        chosen = self.call(app, "song/select", {"id": SONG})
        self.assertIsNone(chosen.get("warning"))

        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            jobs = self.call(app, "output/status", {})["jobs"]
            if jobs and jobs[0]["phase"] not in ("queued", "running"):
                break
            time.sleep(0.05)
        self.assertEqual([(j["phase"], j["sent"], j["total"], j["error"]) for j in jobs], [("sent", 22, 22, "")])

        # The plan puts the program change first (the trigger settings' component order).
        expected = ["MIDI c009"] + ["MIDI b0%02x%02x" % (20 + i, i) for i in range(14)]
        body = bytes(sysex_bytes()[1:-1]).hex()  # in segments of 1022 bytes between F0/F7 marks
        expected += ["MIDI f0" + body[:2044] + "f0", "MIDI f7" + body[2044:4088] + "f0", "MIDI f7" + body[4088:] + "f7"]
        # Besides the MIDI: the control port's IN, the data port's IN and two clock syncs.
        seen = events(self.responder, want=len(expected) + 4)
        midi = [e for e in seen["data"] if e.startswith("MIDI")]
        self.assertEqual(midi, expected)
        self.assertEqual(seen["control"], ["IN"])
        self.assertEqual(seen["data"][:3], ["IN", "CK 0", "CK 2"])
        printed = [line.split(" ", 1)[1].strip() for line in self.oscdump.read(0.5, want=4)]
        self.assertEqual(printed, ["/scene/%d i %d" % (i, i) for i in range(4)])

        self.assertEqual(app.stop(), 0)
        self.assertEqual(events(self.responder, want=2), {"control": ["BY"], "data": ["BY"]})

        again = self.start()
        self.call(again, "output/arm", {})
        self.assertEqual([j["phase"] for j in self.call(again, "output/status", {})["jobs"]], ["sent"])
        self.assertEqual(events(self.responder), {"control": [], "data": []})
        self.assertEqual(self.oscdump.read(0.3), [])


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    unittest.main()
