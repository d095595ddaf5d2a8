"""The real divadi, headless, tells the sibling apps on this computer which
song is on: the mixer app gets the title (and its display fields once it
acknowledges), the recorder app the title record that oscdump reads.

Usage: sibling_titles_test.py <path of the divadi executable>
"""

import json
import os
import select
import socket
import sys
import tempfile
import time
import unittest

from divadi_instance import Instance, base_environment, stop_helper
from osc_dump import start_oscdump

DIVADI = None
SONG_ID = "6f9619ff-8b86-4011-b42d-00000000002a"


def osc_strings(datagram):
    """The NUL-terminated, 4-byte padded strings of an OSC message."""
    parts, at = [], 0
    while at < len(datagram):
        end = datagram.index(b"\0", at)
        parts.append(datagram[at:end].decode())
        at = (end // 4 + 1) * 4
    return parts


class SiblingTitles(unittest.TestCase):
    # Clean-ups, not a tear-down: they also run when the set-up fails part way.
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)
        self.mixer = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.addCleanup(self.mixer.close)
        self.mixer.bind(("127.0.0.1", 0))
        self.dump, self.recorder_port = start_oscdump(text=True)
        self.addCleanup(stop_helper, self.dump)
        env = base_environment(DIVADI_SHOW_DATA=self.scratch.name, DIVADI_SHOW_HEADLESS="1",
                               DIVADI_LOCAL_TITLE_PORT="+%d" % self.mixer.getsockname()[1],
                               DIVADI_RECORDER_TITLE_PORT=str(self.recorder_port))
        self.app = Instance(DIVADI, env, os.path.join(self.scratch.name, "headless-ipc.json"))
        self.addCleanup(self.app.stop)

    def next_mixer_datagram(self, within=3.0):
        ready, _, _ = select.select([self.mixer], [], [], within)
        self.assertTrue(ready, "no title datagram")
        return self.mixer.recvfrom(70000)

    def recorder_line(self, within=5.0):
        ready, _, _ = select.select([self.dump.stdout], [], [], within)
        self.assertTrue(ready, "oscdump saw nothing")
        return self.dump.stdout.readline()

    def local_song(self):
        return self.app.invoke("show_api", {"path": "output/status", "body": {}})["ok"]["local_song"]

    def test_titles_reach_both_apps(self):
        self.app.wait_ready()
        song = {"id": SONG_ID, "title": "Zonnestraal", "artist": "", "active": True, "presets": [],
                "lyrics": "", "chords": "", "notes": "", "key": "A", "bpm": 120, "duration_seconds": 200,
                "time_signature": "4/4", "auto_scroll_pre_roll_seconds": 0, "auto_scroll_duration_seconds": None,
                "source_id": None, "source_fields": {}}
        self.app.invoke("show_api", {"path": "song/edit", "body": {"song": song, "heads": []}})
        self.app.invoke("show_api", {"path": "song/select", "body": {"id": SONG_ID}})

        datagram, sender = self.next_mixer_datagram()
        while osc_strings(datagram)[:3] != ["/divadi/song", ",s", "Zonnestraal"]:
            datagram, sender = self.next_mixer_datagram()
        ack = {"protocol": "divadi-local-song-1", "title": "Zonnestraal", "display_protocol": 5}
        self.mixer.sendto(json.dumps(ack).encode(), sender)
        datagram, _ = self.next_mixer_datagram()
        strings = osc_strings(datagram)
        self.assertEqual(strings[:3], ["/divadi/song", ",ss", "Zonnestraal"])
        self.assertEqual(json.loads(strings[3])["next_title"], "Zonnestraal")
        deadline = time.monotonic() + 3
        while self.local_song()["state"] != "connected" and time.monotonic() < deadline:
            self.mixer.sendto(json.dumps(ack).encode(), sender)
            time.sleep(0.1)
        self.assertEqual(self.local_song(), {"connected": True, "enabled": True, "error": None, "state": "connected"})

        line = self.recorder_line()
        while '"title":"Zonnestraal"' not in line:
            line = self.recorder_line()
        # oscdump puts the arrival time before the message.
        prefix = '/divadi/recorder s "'
        self.assertIn(prefix, line)
        record = json.loads(line[line.index(prefix) + len(prefix):line.rindex('"')])
        self.assertEqual((record["protocol"], record["index"], record["duration"]), ("divadi-recorder-1", 1, 200))

        # The link switched off: the status says so and the titles stop.
        self.app.invoke("show_api", {"path": "link/set", "body": {"enabled": False}})
        deadline = time.monotonic() + 3
        while self.local_song()["state"] != "off" and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(self.local_song(), {"connected": False, "enabled": False, "state": "off"})

    def test_sample_paths_reach_the_sample_actions(self):
        self.app.wait_ready()
        answer = self.app.invoke("show_api", {"path": "output/samples_download", "body": {"confirm": "ja"}})
        self.assertEqual(answer, {"err": "Bevestig het ophalen van samples"})
        answer = self.app.invoke("show_api", {"path": "output/samples_download", "body": {"confirm": True}})
        self.assertEqual(answer, {"err": "Downloaden voor toestelaudio werkt in de Android-app"})


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    unittest.main()
