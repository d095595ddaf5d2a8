"""Devices joining a band through onboarding_api, real divadi instances
against the loopback stand-in of the maker's web service
(cloud_stand_in.py), which grows the onboarding actions and the native
login here: A invites, B scans A's invitation QR (rasterised and read by
zbarimg), A approves, B's poll welcomes it with A's library; C signs in
with the band password; a device the service revoked reads as not
configured and keeps its library.

Usage: onboarding_flow_test.py <path of the divadi executable>
"""

import json
import os
import sys
import unittest
import uuid

import divadi_instance
from onboarding_devices import KEY, WITHIN, OnboardingDevices, answer, band_login, code
import stand_in_devices

TOKEN_A = "divadi_token1_" + "a" * 64
TOKEN_B = "divadi_token1_" + "b" * 64
TOKEN_C = "divadi_token1_" + "c" * 64
ID_A = "aaaaaaaa-0000-4000-8000-000000000001"
ID_B = "bbbbbbbb-0000-4000-8000-000000000002"
ID_C = "cccccccc-0000-4000-8000-000000000003"
INVITATION = "1" * 64
PASSWORD = "geheim-bandwachtwoord-7"


class OnboardingFlow(OnboardingDevices):
    scratch_prefix = "divadi-onboarding-flow-"
    peer_subnet = "127.0.49"
    devices = ((TOKEN_A, ID_A, "Anna"), (TOKEN_B, ID_B, "Bram"), (TOKEN_C, ID_C, "Sanne"))

    def test_invited_device_joins_with_the_leaders_library(self):
        a = self.start(1, KEY)
        self.show(a, "song/edit", {"song": {"id": str(uuid.uuid4()), "title": "Alpha"}, "heads": []})
        self.link(a, TOKEN_A)

        self.service.overrides["POST onboarding/invite"] = answer(
            {"id": "inv", "url": "https://divadi.nl/k#uitnodiging=" + INVITATION})
        invited = self.onboarding(a, "host", {"op": "invite", "input": {"member": "Bram"}})
        self.assertNotIn("url", invited)
        invite_request = self.service.requests("POST onboarding/invite")[0]
        self.assertEqual(invite_request.headers["authorization"], "Bearer " + TOKEN_A)
        url = self.read_qr(invited["qr"], "invitation")
        self.assertEqual(url, "https://divadi.nl/k#uitnodiging=" + INVITATION)

        b = self.start(2)
        # No request code: a reply with one is announced over mDNS, which
        # leaves loopback.
        self.service.overrides["POST onboarding/claim"] = answer({"id": ID_B, "state": "pending", "expires_at": 0})
        started = self.onboarding(b, "start", {"url": url})
        self.assertEqual(started, {"id": ID_B, "state": "pending", "expires_at": 0})
        claim = json.loads(self.service.requests("POST onboarding/claim")[0].body)
        self.assertEqual(claim["payload"]["invitation"], INVITATION)
        self.assertEqual(claim["payload"]["platform"], "linux")
        self.assertEqual(self.onboarding(b, "local-status")["pending"], ID_B)

        self.service.overrides["POST onboarding/poll"] = answer({"id": ID_B, "state": "pending", "member": None})
        self.assertEqual(self.onboarding(b, "poll")["state"], "pending")

        # A approves B's native request: the service gets the input unchanged.
        self.service.overrides["POST onboarding/detail"] = answer({"state": "pending", "service": "native"})
        self.service.overrides["POST onboarding/approve"] = answer({"state": "approved"})
        self.onboarding(a, "host", {"op": "approve", "input": {"id": ID_B}})
        self.assertEqual(json.loads(self.service.requests("POST onboarding/approve")[0].body), {"id": ID_B})

        delivery = {"member": "Bram", "code": code(TOKEN_B),
                    "pairing": {"code": "divadi-peer-1:" + KEY, "leader": ID_A}}
        self.service.overrides["POST onboarding/poll"] = answer({"state": "approved", "delivery": delivery})
        self.service.overrides["POST onboarding/complete"] = answer({"state": "complete"})
        welcomed = self.onboarding(b, "poll")
        self.assertEqual(welcomed, {"member": "Bram", "state": "complete", "welcome": True})
        self.assertTrue(set(self.revision_ids(a).items()) <= set(self.revision_ids(b).items()))
        with open(os.path.join(b.data, "onboarding-member.json")) as f:
            self.assertEqual(json.load(f), {"applied": True, "id": ID_B, "member": "Bram"})
        complete = json.loads(self.service.requests("POST onboarding/complete")[0].body)
        self.assertEqual(complete["payload"]["id"], ID_B)
        status = self.onboarding(b, "local-status")
        self.assertEqual((status["member"], status["complete"]), ("Bram", True))
        # Complete: answered without asking the service again.
        polls = len(self.service.requests("POST onboarding/poll"))
        self.assertEqual(self.onboarding(b, "poll")["welcome"], True)
        self.assertEqual(len(self.service.requests("POST onboarding/poll")), polls)

    def test_band_login_connects_a_fresh_device(self):
        a = self.start(1, KEY)
        self.show(a, "song/edit", {"song": {"id": str(uuid.uuid4()), "title": "Alpha"}, "heads": []})
        self.link(a, TOKEN_A)
        c = self.start(3)
        installation = self.show(c, "state")["identity"]["id"]
        self.service.overrides["POST native/login"] = band_login(ID_C, TOKEN_C, ID_A)
        self.assertEqual(self.onboarding(c, "login", {"member": "Sanne", "password": PASSWORD}),
                         {"member": "Sanne", "state": "complete", "welcome": True})
        sent = json.loads(self.service.requests("POST native/login")[0].body)["payload"]
        self.assertEqual((sent["platform"], sent["installation_id"]), ("linux", installation))
        self.assertNotIn("existing_token", sent)
        self.assertTrue(set(self.revision_ids(a).items()) <= set(self.revision_ids(c).items()))
        self.assertTrue(divadi_instance.wait_until(
            lambda: self.show(c, "cloud/status")["configured"], WITHIN))
        with open(os.path.join(c.data, "suite-profile.json")) as f:
            self.assertEqual(json.load(f)["member"], "Sanne")

        # A second login sends the stored token and keeps the link.
        self.onboarding(c, "login", {"member": "Sanne", "password": PASSWORD})
        again = json.loads(self.service.requests("POST native/login")[1].body)["payload"]
        self.assertEqual(again["existing_token"], TOKEN_C)
        for instance in self.instances:
            instance.stop()
        self.instances = []
        for instance in (a, c):
            self.assertNotIn(PASSWORD, instance.stderr)
            self.assertNotIn(TOKEN_C, instance.stderr)

    def test_device_revoked_at_the_service_is_unconfigured_and_keeps_its_library(self):
        a = self.start(1, KEY)
        self.show(a, "song/edit", {"song": {"id": str(uuid.uuid4()), "title": "Alpha"}, "heads": []})
        self.link(a, TOKEN_A)
        self.assertEqual(self.onboarding(a, "local-status")["configured"], True)
        kept = (self.revision_ids(a), self.stored_library(a), self.show(a, "state")["digest"])

        # The service withdrew the device: it answers its token 401 on every route.
        with self.service.lock:
            del self.service.device_of_token[TOKEN_A]
        self.show(a, "sync/now")

        def withdrawn():
            status = self.show(a, "cloud/status")
            return not status["busy"] and "ingetrokken" in status["error"] and status
        self.assertTrue(divadi_instance.wait_until(withdrawn, WITHIN), self.show(a, "cloud/status"))
        self.assertTrue(withdrawn()["configured"], "the token stays stored")
        status = self.onboarding(a, "local-status")
        self.assertEqual((status["configured"], status["host_candidate"]), (False, False))
        self.assertEqual((self.revision_ids(a), self.stored_library(a), self.show(a, "state")["digest"]), kept)


if __name__ == "__main__":
    stand_in_devices.executable = sys.argv.pop(1)
    unittest.main()
