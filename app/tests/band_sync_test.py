"""Real divadi instances of one band syncing over their band sessions,
inside a network namespace that the test makes (only its loopback, so
nothing leaves the machine). Each instance has its own data folder and
listens on its own 127.0.0.x address; they know each other as seeds.

Usage: band_sync_test.py <path of the divadi executable>
Exits 77 (skipped) where no network namespace can be made.
"""

import ctypes
import json
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

from cue_library import PRESET, SETTINGS, SONG, preset, song
import divadi_instance
from divadi_instance import Instance, base_environment
from own_namespace import in_own_namespace

DIVADI = None
KEY = "5f0e1d2c3b4a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0"
OTHER_KEY = "a" * 63 + "b"
SYNC_WITHIN = 20.0
ENCORE = "6f9619ff-8b86-4011-b42d-00000000002b"


CLONE_NEWNET = 0x40000000
LIBC = ctypes.CDLL(None, use_errno=True)


def in_namespace(net_path, work):
    """Runs `work` with this thread in the network namespace at `net_path`,
    so that its connections reach an instance's IPC stand-in there."""
    own = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
    other = os.open(net_path, os.O_RDONLY)
    try:
        if LIBC.setns(other, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns")
        try:
            return work()
        finally:
            LIBC.setns(own, CLONE_NEWNET)
    finally:
        os.close(own)
        os.close(other)


def address(n):
    return "127.0.0.%d:17768" % n


class Band:
    def __init__(self, scratch):
        self.scratch = scratch
        self.instances = []

    # Without a key the device starts unlinked, as a fresh installation.
    # `env` adds to the instance's environment.
    def start(self, n, key=None, seeds=(), name="", **env):
        data = os.path.join(self.scratch, "device-%d" % n)
        os.makedirs(data, mode=0o700)
        if key is not None:
            settings = {"name": name, "key": key, "enabled": True, "seeds": [address(s) for s in seeds]}
            with open(os.path.join(data, "peer.json"), "w") as f:
                json.dump(settings, f)
        env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1",
                               DIVADI_PEER_TEST_BIND=address(n), DIVADI_PEER_TEST_DISCOVERY="0", **env)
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


def peer_action(instance, path, body=None):
    request = {"path": path} if body is None else {"path": path, "body": body}
    answer = instance.invoke("show_api", request)
    assert "ok" in answer, answer
    return answer["ok"]


def last_receiver(instance):
    """The device the MIDI role was last handed to, or None."""
    transfers = (state(instance)["network"]["cue_owner"] or {}).get("transfers") or [{}]
    return transfers[-1].get("to")


def osc_addresses(listener, quiet):
    """The address of every OSC packet until none came for `quiet` seconds."""
    seen = []
    while select.select([listener], [], [], quiet)[0]:
        seen.append(listener.recv(65536).split(b"\0", 1)[0].decode())
    return seen


def wait_until(holds, within=SYNC_WITHIN):
    return divadi_instance.wait_until(holds, within)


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


    # A band made on one device through its actions and joined on two others
    # with the code it shows: an edit on the first reaches both.
    def test_created_and_joined(self):
        a, b, c = self.band.start(2), self.band.start(3), self.band.start(4)
        peer_action(a, "peer/create", {"name": "Drums", "seeds": [address(3), address(4)]})
        code = peer_action(a, "peer/code")["code"]
        peer_action(b, "peer/join", {"name": "Bas", "code": code, "seeds": [address(2), address(4)]})
        peer_action(c, "peer/join", {"name": "Gitaar", "code": code, "seeds": [address(2), address(3)]})

        add_song(a, "Na de koppeling")
        self.assertTrue(wait_until(lambda: len({state(d)["digest"] for d in (a, b, c)}) == 1),
                        "the joined devices did not receive the edit")

    # Each song the leader chooses becomes the current song of a device that
    # follows it.
    def test_follower_shows_the_leaders_song(self):
        a, b = self.band.start(2), self.band.start(3)
        peer_action(a, "peer/create", {"name": "Drums", "seeds": [address(3)]})
        code = peer_action(a, "peer/code")["code"]
        peer_action(b, "peer/join", {"name": "Bas", "code": code, "seeds": [address(2)], "auto_follow": True})

        first = add_song(a, "Openingsnummer")
        second = add_song(a, "Toegift")
        self.assertTrue(wait_until(lambda: state(a)["digest"] == state(b)["digest"]),
                        "the follower did not receive the songs")
        for song in (first, second):
            chosen = peer_action(a, "song/select", {"id": song})
            self.assertEqual(chosen["state"]["current"], song)
            self.assertTrue(wait_until(lambda: state(b)["current"] == song),
                            "the follower does not show the choice: " + json.dumps(state(b)["network"]))

    # Two devices with a route to the same listener. The one that joined
    # leads but lacks the MIDI role: it cannot arm output and its song choice
    # sends nothing. The holder (the device that made the band) takes the
    # lead back, arms, and its cues arrive once; then it hands the role to
    # the other device, whose cues alone arrive from then on.
    def test_only_the_role_holder_sends_cues(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.addCleanup(listener.close)
        listener.bind(("127.0.0.1", 0))
        a, b = self.band.start(2), self.band.start(3)
        peer_action(a, "peer/create", {"name": "Drums", "seeds": [address(3)]})
        code = peer_action(a, "peer/code")["code"]
        peer_action(b, "peer/join", {"name": "Bas", "code": code, "seeds": [address(2)]})
        peer_action(b, "peer/mode", {"mode": "lead"})

        lights_only = preset()
        lights_only["steps"] = []
        peer_action(a, "preset/save", {"preset": lights_only, "heads": []})
        for song_id in (SONG, ENCORE):
            peer_action(a, "song/edit", {"song": song(song_id, [PRESET]), "heads": []})
        self.assertTrue(wait_until(lambda: state(a)["digest"] == state(b)["digest"]))
        route = {"key": "osc:Licht", "name": "Licht", "transport": "osc", "host": "127.0.0.1",
                 "port": listener.getsockname()[1]}
        for device in (a, b):
            peer_action(device, "midi/settings", SETTINGS)
            peer_action(device, "output/routes", {"routes": [route]})

        holder = state(a)["network"]["id"]
        self.assertTrue(wait_until(lambda: (state(b)["network"]["cue_owner"] or {}).get("root") == holder),
                        "the MIDI role did not reach the joined device")
        refused = b.invoke("show_api", {"path": "output/arm", "body": {}})
        self.assertEqual(refused, {"err": "MIDI wordt verstuurd door Drums"})
        peer_action(b, "song/select", {"id": SONG})
        self.assertEqual(osc_addresses(listener, 1.5), [], "a device without the MIDI role sent cues")

        # Only a device that leads may arm, and the band has one leader.
        peer_action(a, "peer/mode", {"mode": "lead"})
        peer_action(a, "output/arm", {})
        peer_action(a, "song/select", {"id": ENCORE})
        self.assertEqual(osc_addresses(listener, 1.5), ["/scene/%d" % i for i in range(4)])

        # The holder hands the role over: its output is off at once and
        # cannot be armed again, and only the new holder's cues arrive.
        new_holder = state(b)["network"]["id"]
        self.assertTrue(wait_until(lambda: any(
            p["id"] == new_holder and p["online"] and p["cue_capable"] for p in state(a)["network"]["peers"])))
        peer_action(a, "peer/cue_transfer", {"to": new_holder, "expected": state(a)["network"]["cue_owner"]})
        self.assertFalse(peer_action(a, "output/status")["armed"])
        self.assertEqual(last_receiver(a), new_holder)
        self.assertEqual(a.invoke("show_api", {"path": "output/arm", "body": {}}),
                         {"err": "MIDI wordt verstuurd door Bas"})
        self.assertTrue(wait_until(lambda: last_receiver(b) == new_holder), "the hand-over did not reach the new holder")
        peer_action(a, "song/select", {"id": SONG})
        self.assertEqual(osc_addresses(listener, 1.5), [], "the old holder still sent cues")

        peer_action(b, "peer/mode", {"mode": "lead"})
        peer_action(b, "output/arm", {})
        peer_action(b, "song/select", {"id": ENCORE})
        self.assertEqual(osc_addresses(listener, 1.5), ["/scene/%d" % i for i in range(4)])


class BeaconTest(unittest.TestCase):
    """Two devices in two namespaces joined by a veth pair, without seeds:
    they find each other only by their broadcast beacons."""

    # Clean-ups, not a tear-down: they also run when the set-up fails part way.
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.scratch)
        self.instances = []
        # The second namespace lives as long as this process does.
        self.holder = subprocess.Popen(["unshare", "--net", "sleep", "600"])
        self.addCleanup(self.holder.wait)
        self.addCleanup(self.holder.kill)
        self.addCleanup(subprocess.run, ["ip", "link", "del", "band-a"], capture_output=True)
        self.addCleanup(self.stop_instances)
        self.other_net = "/proc/%d/ns/net" % self.holder.pid
        deadline = time.monotonic() + 5
        while os.readlink(self.other_net) == os.readlink("/proc/self/ns/net") and time.monotonic() < deadline:
            time.sleep(0.01)
        commands = [
            ["ip", "link", "add", "band-a", "type", "veth", "peer", "name", "band-b", "netns", str(self.holder.pid)],
            ["ip", "addr", "add", "10.9.0.1/24", "dev", "band-a"],
            ["ip", "link", "set", "band-a", "up"],
            ["ip", "route", "add", "255.255.255.255/32", "dev", "band-a"],
            ["nsenter", "--net=" + self.other_net, "ip", "link", "set", "lo", "up"],
            ["nsenter", "--net=" + self.other_net, "ip", "addr", "add", "10.9.0.2/24", "dev", "band-b"],
            ["nsenter", "--net=" + self.other_net, "ip", "link", "set", "band-b", "up"],
            ["nsenter", "--net=" + self.other_net, "ip", "route", "add", "255.255.255.255/32", "dev", "band-b"],
        ]
        for command in commands:
            subprocess.run(command, check=True)

    def stop_instances(self):
        for instance in self.instances:
            instance.stop()

    def start(self, name, prefix=()):
        data = os.path.join(self.scratch, name)
        os.makedirs(data, mode=0o700)
        with open(os.path.join(data, "peer.json"), "w") as f:
            json.dump({"name": name, "key": KEY, "enabled": True}, f)
        env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1")
        instance = Instance(list(prefix) + [DIVADI], env, os.path.join(data, "headless-ipc.json"))
        self.instances.append(instance)
        instance.wait_ready()
        return instance

    # The beacons cross the veth pair, each side dials the address it heard,
    # and an edit on one side reaches the other.
    def test_beacons_over_broadcast(self):
        a = self.start("Drums")
        b = self.start("Bas", ["nsenter", "--net=" + self.other_net])
        b_state = lambda: in_namespace(self.other_net, lambda: state(b))
        in_namespace(self.other_net, lambda: add_song(b, "Via de bakens"))
        self.assertTrue(wait_until(lambda: state(a)["digest"] == b_state()["digest"]),
                        "no sync by beacons: " + json.dumps(state(a)["network"]))


def in_network_namespace():
    """The band's tests, here and in the files that import this one, run in
    a namespace with only loopback up."""
    return in_own_namespace("DIVADI_BAND_NETNS", [["ip", "link", "set", "lo", "up"]])


if __name__ == "__main__":
    if not in_network_namespace():
        print("skipped: no network namespace can be made")
        sys.exit(77)
    DIVADI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
