"""A real divadi instance reads and replaces its member's profile at the
loopback stand-in of the maker's web service (cloud_stand_in.py), and shows
the cached profile once the service is gone.

Usage: member_profile_test.py <path of the divadi executable>
"""

import json
import os
import shutil
import sys
import tempfile
import unittest
import uuid

import divadi_instance
from cloud_stand_in import StandIn
from divadi_instance import Instance, base_environment

DIVADI = None
TOKEN = "divadi_token1_" + "f" * 64
DEVICE = "ffffffff-0000-4000-8000-000000000001"
BODY = {"protocol": "divadi-member-profile-1", "data": {"theme": "dark"}}


def show(instance, path, body=None):
    request = {"path": path} if body is None else {"path": path, "body": body}
    return instance.invoke("show_api", request)


class MemberProfile(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="divadi-member-profile-")
        self.service = StandIn(self.scratch)
        self.service.add_device(TOKEN, DEVICE, "Anna")
        self.service.bind_profile(TOKEN, "Anna", "divadi")
        self.data = os.path.join(self.scratch, "device")
        os.makedirs(self.data, mode=0o700)
        with open(os.path.join(self.data, "suite-profile.json"), "w") as f:
            json.dump({"version": 1, "namespace": "divadi", "member": "Anna",
                       "installation_id": str(uuid.uuid4()), "device_id": str(uuid.uuid4())}, f)
        env = base_environment(DIVADI_SHOW_DATA=self.data, DIVADI_SHOW_HEADLESS="1",
                               DIVADI_PEER_TEST_BIND="127.0.51.1:17768", DIVADI_PEER_TEST_DISCOVERY="0",
                               **self.service.environment())
        self.instance = Instance(DIVADI, env, os.path.join(self.data, "headless-ipc.json"))
        self.instance.wait_ready()
        self.service_running = True
        answer = show(self.instance, "cloud/connect", {"code": "divadi-cloud-1|https://divadi.nl|" + TOKEN})
        self.assertIn("ok", answer)

    def tearDown(self):
        self.instance.stop()
        if self.service_running:
            self.service.stop()
        shutil.rmtree(self.scratch)

    def profile(self, request):
        return show(self.instance, "member-profile/cloud", request)

    def cache(self):
        with open(os.path.join(self.data, "member-profiles-cache.json")) as f:
            return json.load(f)["documents"]

    def test_get_put_conflict_and_offline(self):
        first = self.profile({"method": "GET"})["ok"]
        self.assertEqual(first["status"], 200)
        self.assertEqual(first["value"]["revision"], 0)
        self.assertFalse(first["via_bridge"])
        sent = self.service.requests("GET member-profile")[-1]
        self.assertEqual(sent.headers["authorization"], "Bearer " + TOKEN)
        self.assertNotIn("x-divadi-profile-grant", sent.headers)

        saved = self.profile({"method": "PUT", "if_match": '"0"', "body": BODY})["ok"]
        self.assertEqual((saved["status"], saved["value"]["revision"]), (200, 1))
        self.assertEqual(json.loads(self.service.requests("PUT member-profile")[-1].body), BODY)
        self.assertEqual([d["revision"] for d in self.cache().values()], [1])

        stale = self.profile({"method": "PUT", "if_match": '"0"', "body": dict(BODY, data={"theme": "light"})})["ok"]
        self.assertEqual((stale["status"], stale["value"]["revision"]), (409, 1))
        self.assertEqual([d["data"] for d in self.cache().values()], [{"theme": "dark"}])

        self.assertEqual(self.profile({"method": "GET", "if_match": '"1"'}),
                         {"err": "Alleen GET en PUT zijn beschikbaar voor persoonlijke profielen"})

        self.service.stop()
        self.service_running = False
        offline = self.profile({"method": "GET"})["ok"]
        self.assertEqual(offline["status"], 503)
        self.assertTrue(offline["offline"])
        self.assertEqual(offline["cached"]["revision"], 1)
        self.assertEqual(offline["value"], {"error": "Offline; opgeslagen rechten blijven behouden"})
        self.assertEqual(self.profile({"method": "PUT", "if_match": '"1"', "body": BODY}),
                         {"err": "Online profielopslag niet bereikbaar"})
        with open(os.path.join(self.data, "member-profiles-cache.json")) as f:
            self.assertNotIn(TOKEN, f.read())


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    unittest.main()
