"""Diagnostics requests between two real divadi instances of one band,
inside a network namespace that the test makes (see band_sync_test.py). The
asking device's user is an administrator: a stand-in of the mixer app on its
computer says so. The asked device answers only when its user chooses to.

Usage: band_support_test.py <divadi executable> <sibling stand-in executable>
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

import band_sync_test
from band_sync_test import KEY, Band, in_network_namespace, wait_until

STAND_IN = None
ADMIN_REPORT = {"app": "mixlane", "available": True, "mirl": {"role": "beheer"}}
SECRET_NAMES = ("key", "token", "grant", "password", "secret")


def support(instance, request):
    answer = instance.invoke("support_api", {"input": request})
    assert "ok" in answer, answer
    return answer["ok"]


def write_profile(instance_folder, member):
    profile = {"version": 1, "namespace": "divadi", "member": member,
               "installation_id": str(uuid.uuid4()), "device_id": str(uuid.uuid4())}
    with open(os.path.join(instance_folder, "suite-profile.json"), "w") as f:
        json.dump(profile, f)


def secrets_of(value, out):
    """Every text or key list kept under a secret's name anywhere in `value`."""
    if isinstance(value, list):
        for item in value:
            secrets_of(item, out)
    if not isinstance(value, dict):
        return
    for name, member in value.items():
        secret = any(part in name for part in SECRET_NAMES)
        if secret and isinstance(member, str):
            out.append(member)
        if secret and isinstance(member, list) and all(isinstance(b, int) for b in member):
            out.append(bytes(member).hex())
            out.append(json.dumps(member, separators=(",", ":")))
        secrets_of(member, out)


def folder_secrets(folder):
    found = [KEY]
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and name.endswith(".json"):
            with open(path) as f:
                secrets_of(json.load(f), found)
    return found


class BandSupportTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.band = Band(self.scratch)
        self.siblings = []

    def tearDown(self):
        self.band.stop()
        for sibling in self.siblings:
            sibling.terminate()
            sibling.wait()
        shutil.rmtree(self.scratch)

    def folder(self, name):
        path = os.path.join(self.scratch, name)
        os.makedirs(path, exist_ok=True)
        return path

    # Device n with its own, empty sibling folders; with `admin` its mixer
    # app runs and reports an administrator.
    def start(self, n, seeds, name, member, admin=False):
        mixer = self.folder("mixlane-%d" % n)
        siblings = {"MIXLANE_NATIVE_DATA": mixer, "DIVADI_RECORDER_DATA": self.folder("recorder-%d" % n)}
        if admin:
            env = dict(os.environ, STAND_IN_APP="mixlane", STAND_IN_DIAGNOSTICS=json.dumps(ADMIN_REPORT), **siblings)
            self.siblings.append(subprocess.Popen([STAND_IN], env=env))
            self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(mixer, "companion.json")), 10.0))
        device = self.band.start(n, KEY, seeds, name, **siblings)
        write_profile(os.path.join(self.scratch, "device-%d" % n), member)
        return device

    def connected(self, a, names):
        peers = lambda: {p["name"] for p in band_sync_test.state(a)["network"]["peers"] if p["online"]}
        self.assertTrue(wait_until(lambda: names <= peers()), "peers: %s" % peers())

    def pending(self, device):
        return support(device, {"op": "pending"})["requests"]

    def status(self, a, request_id):
        return support(a, {"op": "remote_status", "request_id": request_id})

    def test_answer_with_consent_and_refusal(self):
        a = self.start(2, [3, 4], "Drums", "Anna", admin=True)
        b = self.start(3, [2, 4], "Bas", "Bram")
        c = self.start(4, [2, 3], "Gitaar", "Sanne")
        self.connected(a, {"Bas", "Gitaar"})

        asked = support(a, {"op": "remote", "device": "Bas"})
        self.assertEqual((asked["status"], asked["reused"]), ("pending", False))
        self.assertTrue(wait_until(lambda: self.pending(b) != []), "the request did not reach Bas")
        [request] = self.pending(b)
        self.assertEqual((request["member"], request["device"]), ("Anna", "Drums"))

        # Sessions go on, and still nothing leaves without the user's choice.
        time.sleep(3)
        self.assertEqual(self.status(a, asked["request_id"])["status"], "pending")
        self.assertIsNone(self.status(a, asked["request_id"])["diagnosis"])

        answered = support(b, {"op": "answer", "request_id": request["request_id"], "send": True})
        self.assertEqual(answered["status"], "answered")
        self.assertEqual(self.pending(b), [])
        self.assertTrue(wait_until(lambda: self.status(a, asked["request_id"])["diagnosis"] is not None),
                        "the diagnosis did not reach Drums")
        outcome = self.status(a, asked["request_id"])
        self.assertEqual(outcome["status"], "answered")
        diagnosis = outcome["diagnosis"]
        self.assertEqual((diagnosis["protocol"], diagnosis["member"]), ("divadi-diagnose-1", "Bram"))
        self.assertEqual([app["app"] for app in diagnosis["apps"]], ["zezododa", "mixlane", "recorder"])
        self.assertNotIn("band", diagnosis)
        text = json.dumps(diagnosis, separators=(",", ":")).lower()
        secrets = folder_secrets(os.path.join(self.scratch, "device-3"))
        self.assertGreaterEqual(len(secrets), 5, "band key, peer.json's, companion.json's two forms, IPC token")
        for secret in secrets:
            self.assertNotIn(secret.lower(), text)

        refused = support(a, {"op": "remote", "device": "Gitaar"})
        self.assertTrue(wait_until(lambda: self.pending(c) != []), "the request did not reach Gitaar")
        [request] = self.pending(c)
        declined = support(c, {"op": "answer", "request_id": request["request_id"], "send": False})
        self.assertEqual(declined["status"], "declined")
        self.assertTrue(wait_until(lambda: self.status(a, refused["request_id"])["status"] == "declined"),
                        "the refusal did not reach Drums")
        self.assertIsNone(self.status(a, refused["request_id"])["diagnosis"])

        # A device whose user is no administrator may not ask.
        self.assertEqual(b.invoke("support_api", {"input": {"op": "remote", "device": "Drums"}}),
                         {"err": "Alleen Beheer kan peerdiagnose aanvragen"})

if __name__ == "__main__":
    if not in_network_namespace():
        print("skipped: no network namespace can be made")
        sys.exit(77)
    band_sync_test.DIVADI = os.path.abspath(sys.argv.pop(1))
    STAND_IN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
