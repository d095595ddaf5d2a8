"""Real divadi instances of one band syncing over their band sessions,
inside a network namespace that the test makes (only its loopback, so
nothing leaves the machine). Each instance has its own data folder and
listens on its own 127.0.0.x address; they know each other as seeds.

Usage: band_sync_test.py <path of the divadi executable>
Exits 77 (skipped) where no network namespace can be made.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

from divadi_instance import Instance, base_environment

DIVADI = None
KEY = "5f0e1d2c3b4a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0"
OTHER_KEY = "a" * 63 + "b"
SYNC_WITHIN = 20.0


def address(n):
    return "127.0.0.%d:17768" % n


class Band:
    def __init__(self, scratch):
        self.scratch = scratch
        self.instances = []

    def start(self, n, key, seeds, name):
        data = os.path.join(self.scratch, "device-%d" % n)
        os.makedirs(data, mode=0o700)
        settings = {"name": name, "key": key, "enabled": True, "seeds": [address(s) for s in seeds]}
        with open(os.path.join(data, "peer.json"), "w") as f:
            json.dump(settings, f)
        env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1",
                               DIVADI_PEER_TEST_BIND=address(n), DIVADI_PEER_TEST_DISCOVERY="0")
        instance = Instance(DIVADI, env, os.path.join(data, "headless-ipc.json"))
        self.instances.append(instance)
        instance.wait_ready()
        return instance

    def stop(self):
        for instance in self.instances:
            instance.stop()


def state(instance):
    return instance.invoke("show_api", {"path": "state"})["ok"]


def add_song(instance, title):
    song = {"id": str(uuid.uuid4()), "title": title}
    answer = instance.invoke("show_api", {"path": "song/edit", "body": {"song": song, "heads": []}})
    assert "ok" in answer, answer
    return song["id"]


def wait_until(holds, within=SYNC_WITHIN):
    deadline = time.monotonic() + within
    while time.monotonic() < deadline:
        if holds():
            return True
        time.sleep(0.1)
    return holds()


class BandSyncTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.band = Band(self.scratch)

    def tearDown(self):
        self.band.stop()
        shutil.rmtree(self.scratch)

    # Three devices of one band reach the same library, and an edit on any
    # of them reaches the others with the same revision ids; a device of
    # another band dialing in is refused and receives nothing, while the band
    # keeps syncing.
    def test_three_devices_and_a_stranger(self):
        a = self.band.start(2, KEY, [3, 4], "Drums")
        b = self.band.start(3, KEY, [2, 4], "Bas")
        c = self.band.start(4, KEY, [2, 3], "Gitaar")
        stranger = self.band.start(5, OTHER_KEY, [2, 3, 4], "Ander")
        stranger_digest = state(stranger)["digest"]

        for device, title in ((a, "Eerste"), (b, "Tweede"), (c, "Derde")):
            add_song(device, title)
            self.assertTrue(wait_until(lambda: len({state(d)["digest"] for d in (a, b, c)}) == 1),
                            "the band did not converge after an edit on " + title)
        self.assertEqual(state(stranger)["digest"], stranger_digest)

        # The stranger's failed sessions show on the side it dialed.
        self.assertTrue(wait_until(lambda: "Bandcode klopt niet" in state(a)["network"]["error"] or
                                   "Bandcode klopt niet" in state(b)["network"]["error"], 10.0))
        add_song(a, "Na de vreemde")
        self.assertTrue(wait_until(lambda: len({state(d)["digest"] for d in (a, b, c)}) == 1))
        self.assertEqual(state(stranger)["digest"], stranger_digest)


def in_network_namespace():
    if os.environ.get("DIVADI_BAND_NETNS") == "1":
        return subprocess.run(["ip", "link", "set", "lo", "up"]).returncode == 0
    if shutil.which("unshare") is None:
        return False
    env = dict(os.environ, DIVADI_BAND_NETNS="1")
    probe = subprocess.run(["unshare", "--net", "true"], capture_output=True)
    if probe.returncode != 0:
        return False
    sys.exit(subprocess.run(["unshare", "--net", sys.executable, "-B"] + sys.argv, env=env).returncode)


if __name__ == "__main__":
    if not in_network_namespace():
        print("skipped: no network namespace can be made")
        sys.exit(77)
    DIVADI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
