"""Three devices joining a band inside a network namespace of the test's
own: loopback carries the web service stand-in (cloud_stand_in.py) and the
band sessions, and one veth end with an address carries the LAN
announcements of join requests (mDNS), which loopback does not take. Nothing
leaves the namespace.

A invites and zbarimg reads its QR; B claims the invitation, and its join
request shows in A's `nearby` and to python3-zeroconf; A approves; B's poll
welcomes it with A's library (revision ids, the stored library byte for
byte) and
A's next edit reaches B. C joins by band login and changes its name ("Wie
ben ik"), which the mixer app on C's computer checks and adopts: here the
suite's sibling stand-in (it answers the wake) with the serving side of the
onboarding link on python3-dissononce (network/tests/link_responder.py).
D's library changes between its request and the approval: the poll refuses
and imports nothing.

Usage: onboarding_netns_test.py <divadi executable> <sibling stand-in executable>
Exits 77 (skipped) where no network namespace can be made.
"""

import json
import os
import subprocess
import sys
import time
import unittest
import uuid

import divadi_instance
from onboarding_devices import KEY, WITHIN, OnboardingDevices, answer, band_login, code
from own_namespace import in_own_namespace
import stand_in_devices

TOKEN_A = "divadi_token1_" + "a" * 64
TOKEN_B = "divadi_token1_" + "b" * 64
TOKEN_C = "divadi_token1_" + "c" * 64
TOKEN_D = "divadi_token1_" + "d" * 64
ID_A = "aaaaaaaa-0000-4000-8000-000000000001"
ID_B = "bbbbbbbb-0000-4000-8000-000000000002"
ID_C = "cccccccc-0000-4000-8000-000000000003"
ID_D = "dddddddd-0000-4000-8000-000000000004"
INVITATION = "1" * 64
REQUEST_B = "2" * 64
PASSWORD = "geheim-bandwachtwoord-7"
SIBLING = None
RESPONDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "network", "tests",
                         "link_responder.py")
LAN_ADDRESS = "10.79.0.1"
CHANGED_LIBRARY = "De bibliotheek is sinds het koppelverzoek gewijzigd. Niets gewist; start een nieuwe koppeling."

# Lists every join request announced on the LAN, one JSON line each.
ZEROCONF_LISTENER = r"""
import json, sys
from zeroconf import Zeroconf, ServiceBrowser, ServiceStateChange, IPVersion
TYPE = '_divadi-onboard._udp.local.'
zc = Zeroconf(interfaces=[sys.argv[1]], ip_version=IPVersion.V4Only)
def changed(zeroconf, service_type, name, state_change):
    if state_change is ServiceStateChange.Removed:
        return
    info = zeroconf.get_service_info(service_type, name, timeout=5000)
    if info is None:
        return
    txt = {key.decode(): (value or b'').decode() for key, value in info.properties.items()}
    print(json.dumps({'name': name, 'txt': txt}), flush=True)
browser = ServiceBrowser(zc, TYPE, handlers=[changed])
sys.stdin.readline()
browser.cancel()
zc.close()
"""


def now_ms():
    return int(time.time() * 1000)


class Listener:
    """python3-zeroconf browsing the LAN end for join requests."""

    def __init__(self, folder):
        self.log = os.path.join(folder, "zeroconf.log")
        self.output = open(self.log, "w")
        self.process = subprocess.Popen(["/usr/bin/python3", "-c", ZEROCONF_LISTENER, LAN_ADDRESS],
                                        stdin=subprocess.PIPE, stdout=self.output, stderr=subprocess.STDOUT, text=True)

    def seen(self):
        with open(self.log) as f:
            return [json.loads(line) for line in f if line.startswith("{")]

    def stop(self):
        try:
            self.process.communicate("quit\n", timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.output.close()


class FakeMixer:
    """The mixer app on one device's computer, as far as the onboarding
    link goes: it wakes (its companion entry in its own data folder),
    answers ready and says yes to every request (its link file in the
    suite's data folder under `suite_root`, where the app looks for it)."""

    def __init__(self, folder):
        self.data = os.path.join(folder, "mixer")
        self.suite_root = os.path.join(folder, "suite-data")
        link_folder = os.path.join(self.suite_root, "nl.divadi.mixlane")
        os.makedirs(self.data, mode=0o700)
        os.makedirs(link_folder, mode=0o700)
        with open(os.path.join(link_folder, "plan.json"), "w") as f:
            json.dump({"ping": [{"value": {"ready": True}}], "tool": [{"value": {}}]}, f)
        self.log = open(os.path.join(folder, "mixer.log"), "w")
        self.sibling = subprocess.Popen([SIBLING], env=dict(os.environ, STAND_IN_APP="mixlane",
                                                            MIXLANE_NATIVE_DATA=self.data))
        self.responder = subprocess.Popen(["/usr/bin/python3", "-B", RESPONDER, link_folder,
                                           "divadi onboarding link v1", "onboarding-local.json"], stdout=self.log)
        assert divadi_instance.wait_until(lambda: os.path.exists(os.path.join(self.data, "companion.json")) and
                                          os.path.exists(os.path.join(link_folder, "onboarding-local.json")), 20)

    def environment(self):
        """What the device on this computer needs to find the mixer app."""
        return {"MIXLANE_NATIVE_DATA": self.data, "XDG_DATA_HOME": self.suite_root}

    def requests(self):
        """The bodies of the requests beyond the readiness pings."""
        with open(self.log.name) as f:
            envelopes = [json.loads(line) for line in f if line.startswith("{")]
        return [e["body"] for e in envelopes if e.get("body") != {"op": "ping"}]

    def stop(self):
        for process in (self.sibling, self.responder):
            process.terminate()
            process.wait()
        self.log.close()


class OnboardingInNamespace(OnboardingDevices):
    scratch_prefix = "divadi-onboarding-netns-"
    peer_subnet = "127.0.0"  # the namespace is this test's own
    devices = ((TOKEN_A, ID_A, "Anna"), (TOKEN_B, ID_B, "Bram"), (TOKEN_C, ID_C, "Sanne"), (TOKEN_D, ID_D, "Joris"))

    def add_song(self, instance, title):
        song_id = str(uuid.uuid4())
        self.show(instance, "song/edit", {"song": {"id": song_id, "title": title}, "heads": []})
        return song_id

    def titles(self, instance):
        return sorted(song["title"] for song in self.show(instance, "state")["songs"])

    def approve(self, a, device_id, member, token):
        self.service.overrides["POST onboarding/detail"] = answer({"state": "pending", "service": "native"})
        self.service.overrides["POST onboarding/approve"] = answer({"state": "approved"})
        self.onboarding(a, "host", {"op": "approve", "input": {"id": device_id}})
        delivery = {"member": member, "code": code(token), "pairing": {"code": "divadi-peer-1:" + KEY, "leader": ID_A}}
        self.service.overrides["POST onboarding/poll"] = answer({"state": "approved", "delivery": delivery})
        self.service.overrides["POST onboarding/complete"] = answer({"state": "complete"})

    def invite(self, a):
        self.service.overrides["POST onboarding/invite"] = answer(
            {"id": "inv", "url": "https://divadi.nl/k#uitnodiging=" + INVITATION})
        invited = self.onboarding(a, "host", {"op": "invite", "input": {"member": "Bram"}})
        url = self.read_qr(invited["qr"], "invitation")
        self.assertEqual(url, "https://divadi.nl/k#uitnodiging=" + INVITATION)
        return url

    def leader(self):
        a = self.start(1, KEY)
        self.add_song(a, "Alpha")
        self.link(a, TOKEN_A)
        return a

    def test_invited_device_is_seen_nearby_joins_and_follows(self):
        a = self.leader()
        url = self.invite(a)
        listener = Listener(self.scratch)
        self.addCleanup(listener.stop)

        b = self.start(2)
        self.service.overrides["POST onboarding/claim"] = answer(
            {"id": ID_B, "state": "pending", "expires_at": now_ms() + 300_000, "request": REQUEST_B})
        started = self.onboarding(b, "start", {"url": url})
        self.assertEqual(self.read_qr(started["qr"], "request"), "https://divadi.nl/k#toestel=" + REQUEST_B)
        self.assertRegex(started["verification"], "^[0-9a-f]{8}$")

        # A's status lists B's announcement, as zeroconf hears it too.
        self.service.overrides["POST onboarding/status"] = answer({"requests": []})

        def nearby():
            listed = self.onboarding(a, "host", {"op": "status"}).get("nearby") or []
            return [entry for entry in listed if entry["request"] == REQUEST_B]
        self.assertTrue(divadi_instance.wait_until(nearby, WITHIN), "B's request never showed in A's nearby")
        self.assertEqual((nearby()[0]["name"], nearby()[0]["verification"]), ("Device 2", started["verification"]))
        heard = lambda: [seen for seen in listener.seen() if seen["txt"].get("request") == REQUEST_B]
        self.assertTrue(divadi_instance.wait_until(heard, WITHIN), "zeroconf never heard B's request")
        self.assertEqual((heard()[0]["txt"]["name"], heard()[0]["txt"]["proof"]), ("Device 2", started["verification"]))

        self.approve(a, ID_B, "Bram", TOKEN_B)
        self.assertEqual(self.onboarding(b, "poll"), {"member": "Bram", "state": "complete", "welcome": True})
        self.assertEqual(self.revision_ids(b), self.revision_ids(a))
        self.assertEqual(self.stored_library(b), self.stored_library(a))

        self.add_song(a, "Bravo")
        self.assertTrue(divadi_instance.wait_until(lambda: self.titles(b) == ["Alpha", "Bravo"], WITHIN),
                        "A's edit never reached B: %s" % self.titles(b))

        mixer = FakeMixer(self.scratch)
        self.addCleanup(mixer.stop)
        c = self.start(3, **mixer.environment())
        self.service.overrides["POST native/login"] = band_login(ID_C, TOKEN_C, ID_A)
        self.assertEqual(self.onboarding(c, "login", {"member": "Sanne", "password": PASSWORD}),
                         {"member": "Sanne", "state": "complete", "welcome": True})
        self.assertTrue(divadi_instance.wait_until(lambda: self.titles(c) == ["Alpha", "Bravo"], WITHIN))

        # "Wie ben ik": the mixer app checks the change first and adopts it after.
        changed = self.onboarding(c, "identity-change", {"member": "Femke", "password": PASSWORD, "confirm": True,
                                                         "expected_member": "Sanne"})
        self.assertEqual(changed["member"], "Femke")
        asked = json.loads(self.service.requests("POST native/login")[-1].body)["payload"]
        self.assertEqual(asked["change_member"], True)
        check, adopt = mixer.requests()
        self.assertEqual(check, {"op": "identity-check", "input": {"expected": "Sanne", "member": "Femke"}})
        self.assertEqual((adopt["op"], adopt["input"]["profile"]["member"]), ("identity-adopt", "Femke"))
        with open(os.path.join(c.data, "suite-profile.json")) as f:
            self.assertEqual(json.load(f)["member"], "Femke")

    def test_library_changed_before_the_approval_imports_nothing(self):
        a = self.leader()
        url = self.invite(a)
        d = self.start(4)
        self.add_song(d, "Eigen nummer")
        self.service.overrides["POST onboarding/claim"] = answer({"id": ID_D, "state": "pending", "expires_at": 0})
        self.onboarding(d, "start", {"url": url})
        self.add_song(d, "Later nummer")
        before = (self.revision_ids(d), self.stored_library(d))

        self.approve(a, ID_D, "Joris", TOKEN_D)
        self.assertEqual(self.onboarding_error(d, "poll"), CHANGED_LIBRARY)
        self.assertEqual((self.revision_ids(d), self.stored_library(d)), before)
        self.assertEqual(self.titles(d), ["Eigen nummer", "Later nummer"])
        self.assertEqual(len(self.service.requests("POST onboarding/complete")), 0)


# Loopback up, and one veth end with an address (its peer end, up but without
# one, is where the multicast goes).
LAN_END = [["ip", "link", "set", "lo", "up"],
           ["ip", "link", "add", "dv0", "type", "veth", "peer", "name", "dv1"],
           ["ip", "addr", "add", LAN_ADDRESS + "/24", "dev", "dv0"],
           ["ip", "link", "set", "dv1", "up"],
           ["ip", "link", "set", "dv0", "up"]]


if __name__ == "__main__":
    if not in_own_namespace("DIVADI_ONBOARDING_NETNS", LAN_END):
        print("skipped: no network namespace can be made")
        sys.exit(77)
    stand_in_devices.executable = os.path.abspath(sys.argv.pop(1))
    SIBLING = os.path.abspath(sys.argv.pop(1))
    unittest.main()
