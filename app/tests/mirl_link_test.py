"""The assistant's tool link of real divadi instances, asked by an
independent implementation of the channel (network/tests/link_peer.py on
python3-dissononce) in the mixer app's place, inside a network namespace
that the test makes (see band_sync_test.py).

Usage: mirl_link_test.py <divadi executable>
Exits 77 (skipped) where no network namespace can be made.
"""

import concurrent.futures
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import unittest
import uuid

import band_sync_test
from band_sync_test import KEY, Band, in_network_namespace, wait_until

PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "network", "tests", "link_peer.py")
LABEL = "divadi assistant tools v1"


def write_profile(folder, member):
    profile = {"version": 1, "namespace": "divadi", "member": member,
               "installation_id": str(uuid.uuid4()), "device_id": str(uuid.uuid4())}
    with open(os.path.join(folder, "suite-profile.json"), "w") as f:
        json.dump(profile, f)


def link_file(folder):
    with open(os.path.join(folder, "mirl-local.json")) as f:
        return json.load(f)


def ask(folder, envelopes, key=None):
    """One reply (parsed) or "closed" per envelope."""
    link = link_file(folder)
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump(envelopes, f)
    try:
        key = bytes(link["key"] if key is None else key).hex()
        out = subprocess.run(["/usr/bin/python3", PEER, str(link["port"]), key, f.name, LABEL],
                             capture_output=True, text=True, check=True).stdout
    finally:
        os.unlink(f.name)
    return [line if line == "closed" else json.loads(line) for line in out.splitlines()]


def tool(op, name, tool_input):
    return {"op": op, "tool": name, "input": tool_input}


def mirl_tool(device, body):
    """The command's answer, waited for long enough that only a request
    stuck for good runs out of time."""
    request = json.dumps({"target": "setlist", "body": body}).encode()
    status, answer = device.post("mirl_tool", request, "Bearer " + device.token, timeout=120)
    assert status == 200, (status, answer)
    return answer


class MirlLinkTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.band = Band(self.scratch)

    def tearDown(self):
        self.band.stop()
        shutil.rmtree(self.scratch)

    def start(self, n, seeds, name, member, key=KEY):
        mixer = os.path.join(self.scratch, "mixlane-%d" % n)
        os.makedirs(mixer, exist_ok=True)
        device = self.band.start(n, key, seeds, name, MIXLANE_NATIVE_DATA=mixer)
        folder = os.path.join(self.scratch, "device-%d" % n)
        write_profile(folder, member)
        return device, folder

    # The published file is private; pings are answered, this app's own
    # actor and an empty one are closed, another key gets nothing.
    def test_the_link_file_and_who_is_answered(self):
        _, folder = self.start(2, [], "Drums", "Anna")
        mode = os.stat(os.path.join(folder, "mirl-local.json")).st_mode
        self.assertEqual(stat.S_IMODE(mode), 0o600)
        ping = {"op": "ping"}
        replies = ask(folder, [{"actor": "mixlane:lead", "body": ping},
                               {"actor": "", "body": ping},
                               {"actor": "setlist:x", "body": tool("read", "app_status", {})},
                               {"actor": "mixlane:lead", "body": tool("read", "app_status", {})}])
        self.assertEqual(replies[:3], [{"value": {"ready": True}}, "closed", "closed"])
        self.assertEqual(replies[3]["value"]["app"], "Zezododa")
        wrong = list(link_file(folder)["key"])
        wrong[0] ^= 1
        self.assertEqual(ask(folder, [{"actor": "mixlane:lead", "body": ping}], wrong), ["closed"])

    # A proposal prepared over the link runs once when its ticket comes back
    # from the same actor.
    def test_prepare_and_execute(self):
        _, folder = self.start(2, [], "Drums", "Anna")
        [prepared] = ask(folder, [{"actor": "mixlane:lead", "body": tool("prepare", "sync_now", {})}])
        ticket = prepared["value"]["ticket"]
        execute = {"op": "execute", "ticket": ticket}
        replies = ask(folder, [{"actor": "mixlane:lead", "body": execute},
                               {"actor": "mixlane:lead", "body": execute}])
        self.assertEqual(replies[0], {"value": {"content": "Uitgevoerd in Zezododa. Niets automatisch herhaald."}})
        self.assertEqual(replies[1], {"error": "Voorstel verlopen of al gebruikt; vraag een nieuw voorstel"})

    # A soundcheck status the mixer app gives one device reaches a second
    # device of the band, which reads it through its own link.
    def test_soundcheck_reaches_the_band(self):
        _, drums = self.start(2, [3], "Drums", "Anna")
        bass, bas = self.start(3, [2], "Bas", "Bram")
        run = str(uuid.uuid4())
        status = {"v": 1, "run": run, "rev": 1, "active": True, "live_writes": False}
        exchange = {"protocol": 1, "status": status, "ack": None}
        give = {"actor": "mixlane-soundcheck:1", "body": tool("read", "mixlane_soundcheck",
                                                                {"member": "Anna", "exchange": exchange})}
        read = {"actor": "mixlane-soundcheck:1", "body": tool("read", "mixlane_soundcheck",
                                                                {"member": "Bram", "exchange": None})}
        [given] = ask(drums, [give])
        self.assertIn("value", given, given)

        def seen():
            ask(drums, [give])  # the mixer app keeps its status fresh
            [view] = ask(bas, [read])
            return run in json.dumps(view)
        self.assertTrue(wait_until(seen), json.dumps(band_sync_test.state(bass)["network"]))
        [wrong] = ask(bas, [{"actor": "mixlane-soundcheck:1", "body": tool(
            "read", "mixlane_soundcheck", {"member": "Anna", "exchange": None})}])
        self.assertEqual(wrong, {"error": "Soundchecknaam komt niet overeen met dit toestel"})

    # A change between prepare and execute, by hand or by switching output
    # on, makes the execute answer the changed-state text; the proposed song
    # is not chosen and the change stays as it was made. Outside a band this
    # device may switch its output on by itself.
    def test_a_change_in_between_stops_the_proposal(self):
        device, _ = self.start(2, [], "Drums", "Anna", key=None)
        songs = [band_sync_test.add_song(device, title) for title in ("Een", "Twee", "Drie")]
        route = {"key": "osc:mixer", "name": "Mixer", "transport": "osc", "host": "127.0.0.1", "port": 10023}
        band_sync_test.peer_action(device, "output/routes", {"routes": [route]})
        changed = {"err": "Zezododa of verbinding veranderd; vraag een nieuw voorstel. Niets uitgevoerd"}
        changes = [("song chosen by hand", "song/select", {"id": songs[1]}),
                   ("output switched on", "output/arm", {})]
        for name, path, body in changes:
            with self.subTest(name):
                band_sync_test.peer_action(device, "output/disarm", {})
                band_sync_test.peer_action(device, "song/select", {"id": songs[0]})
                choice = {"action": "song", "id": songs[2], "reason": "Volgende"}
                prepared = mirl_tool(device, tool("prepare", "setlist_navigation", choice))
                band_sync_test.peer_action(device, path, body)
                before = band_sync_test.state(device)
                self.assertEqual(mirl_tool(device, {"op": "execute", "ticket": prepared["ok"]["ticket"]}), changed)
                after = band_sync_test.state(device)
                self.assertEqual(after["current"], before["current"])
                self.assertNotEqual(after["current"], songs[2])
                self.assertEqual(after["output"]["armed"], before["output"]["armed"])
        self.assertTrue(band_sync_test.state(device)["output"]["armed"])

    # Tool requests by both roads, beside show_api commands that change the
    # show and the link server's passes, all at once: every one is answered.
    # A proposal overtaken by a hand song choice is refused, not run.
    def test_tool_requests_beside_show_api_and_the_link(self):
        device, folder = self.start(2, [], "Drums", "Anna")
        songs = [band_sync_test.add_song(device, title) for title in ("Een", "Twee")]
        executed = {"ok": {"content": "Uitgevoerd in Zezododa. Niets automatisch herhaald."}}
        changed = {"err": "Zezododa of verbinding veranderd; vraag een nieuw voorstel. Niets uitgevoerd"}

        def own_road(i):
            choice = {"action": "song", "id": songs[i % 2], "reason": "Volgende"}
            prepared = mirl_tool(device, tool("prepare", "setlist_navigation", choice))
            return mirl_tool(device, {"op": "execute", "ticket": prepared["ok"]["ticket"]}) in (executed, changed)

        # The link closes a connection beyond its fourth at once unanswered,
        # and a connection still counts for a moment after its reply: two
        # roads, each with one connection open and one ending, fill it.
        link_places = threading.BoundedSemaphore(2)

        def link_road(_):
            with link_places:
                replies = ask(folder, [{"actor": "mixlane:lead", "body": {"op": "ping"}},
                                       {"actor": "mixlane:lead", "body": tool("read", "app_status", {})},
                                       {"actor": "mixlane:lead", "body": tool("prepare", "sync_now", {})}])
            return replies[0] == {"value": {"ready": True}} and all("value" in reply for reply in replies[1:])

        def show_road(i):
            answers = [device.post("show_api", json.dumps(request).encode(), "Bearer " + device.token, timeout=120)
                       for request in ({"path": "song/select", "body": {"id": songs[i % 2]}},
                                       {"path": "activity/touch"}, {"path": "activity/status"},
                                       {"path": "state"})]
            return all(status == 200 and "ok" in answer for status, answer in answers)

        with concurrent.futures.ThreadPoolExecutor(max_workers=12) as pool:
            runs = [pool.submit(road, i) for i in range(8) for road in (own_road, link_road, show_road)]
            self.assertTrue(all(run.result() for run in runs))
        self.assertEqual(ask(folder, [{"actor": "mixlane:lead", "body": {"op": "ping"}}]),
                         [{"value": {"ready": True}}])


if __name__ == "__main__":
    if not in_network_namespace():
        print("skipped: no network namespace can be made")
        sys.exit(77)
    band_sync_test.DIVADI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
