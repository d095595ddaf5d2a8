"""Real divadi instances linked to the band's online library, against the
loopback HTTPS stand-in of the maker's web service (cloud_stand_in.py).

Usage: cloud_link_test.py <path of the divadi executable>
"""

import json
import os
import stat
import sys
import time
import unittest
import uuid

import divadi_instance
import stand_in_devices
from stand_in_devices import StandInDevices

KEY = "5f0e1d2c3b4a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0"
TOKEN_A = "divadi_token1_" + "a" * 64
TOKEN_B = "divadi_token1_" + "b" * 64
ID_A = "aaaaaaaa-0000-4000-8000-000000000001"
ID_B = "bbbbbbbb-0000-4000-8000-000000000002"
WITHIN = 40.0


def code(token):
    return "divadi-cloud-1|https://divadi.nl|" + token


def show(instance, path, body=None):
    request = {"path": path} if body is None else {"path": path, "body": body}
    return instance.invoke("show_api", request)


def ok(instance, path, body=None):
    answer = show(instance, path, body)
    assert "ok" in answer, answer
    return answer["ok"]


def cloud(instance):
    return ok(instance, "cloud/status")


def revision_ids(instance):
    package = ok(instance, "sync/export")
    return {key: tuple(sorted(revisions)) for key, revisions in package["revisions"].items() if key.startswith("song:")}


class CloudLink(StandInDevices):
    scratch_prefix = "divadi-cloud-link-"
    peer_subnet = "127.0.48"
    devices = ((TOKEN_A, ID_A, "Anna"), (TOKEN_B, ID_B, "Bram"))

    def add_song(self, instance, title):
        ok(instance, "song/edit", {"song": {"id": str(uuid.uuid4()), "title": title}, "heads": []})

    def settled_round(self, instance, manifests_before):
        """Waits until a round that fetched a new manifest has ended."""
        def done():
            status = cloud(instance)
            return len(self.service.requests("GET manifest")) > manifests_before and not status["busy"]
        self.assertTrue(divadi_instance.wait_until(done, WITHIN), cloud(instance))
        return cloud(instance)

    def sync(self, instance):
        before = len(self.service.requests("GET manifest"))
        ok(instance, "sync/now")
        return self.settled_round(instance, before)

    def link(self, instance, token):
        before = len(self.service.requests("GET manifest"))
        ok(instance, "cloud/connect", {"code": "  " + code(token) + "\n"})
        return self.settled_round(instance, before)

    def test_two_devices_share_one_library(self):
        a = self.start(1, KEY)
        self.add_song(a, "Alpha")
        status = self.link(a, TOKEN_A)
        self.assertEqual(status["error"], "")
        self.assertEqual(status["name"], "Anna")
        keys = self.service.keys()
        for expected in ("PUT device", "GET manifest", "GET pairing", "PUT pairing", "PUT snapshot"):
            self.assertIn(expected, keys)
        registration = json.loads(self.service.requests("PUT device")[0].body)
        self.assertEqual(registration["name"], "Device 1")
        self.assertEqual(self.service.requests("GET manifest")[0].headers["authorization"], "Bearer " + TOKEN_A)
        self.assertEqual(self.service.requests("GET manifest")[0].headers["user-agent"], "DIVADI-Zezododa/0.9.23")
        a_id = ok(a, "peer/status")["id"]
        self.assertEqual(json.loads(self.service.requests("PUT pairing")[0].body),
                         {"code": "divadi-peer-1:" + KEY, "leader": a_id})
        self.assertEqual(self.service.requests("PUT snapshot")[0].headers["if-match"], "none")
        settings = os.path.join(a.data, "cloud.json")
        self.assertEqual(stat.S_IMODE(os.stat(settings).st_mode), 0o600)
        with open(settings) as f:
            self.assertNotIn(TOKEN_A[14:], f.read())

        b = self.start(2)
        self.add_song(b, "Beta")
        status = self.link(b, TOKEN_B)
        self.assertEqual(status["error"], "")
        network = ok(b, "peer/status")
        self.assertTrue(network["configured"])
        self.assertEqual(network["follow"], a_id)
        self.assertTrue(set(revision_ids(a).items()) <= set(revision_ids(b).items()))
        self.assertEqual(len(self.service.requests("PUT snapshot")), 2)

        self.sync(a)
        self.assertEqual(revision_ids(a), revision_ids(b))
        self.sync(b)
        self.assertEqual(ok(a, "state")["digest"], ok(b, "state")["digest"])

        moved = [k for k in self.service.keys() if k.startswith(("PUT snapshot", "GET snapshots/"))]
        self.sync(a)
        self.sync(b)
        self.assertEqual([k for k in self.service.keys() if k.startswith(("PUT snapshot", "GET snapshots/"))],
                         moved)

    def test_service_failures_change_nothing_and_the_next_round_recovers(self):
        a = self.start(1)
        self.add_song(a, "Alpha")
        self.assertEqual(self.link(a, TOKEN_A)["error"], "")
        settings = os.path.join(a.data, "cloud.json")
        with open(settings, "rb") as f:
            settings_bytes = f.read()
        wrong_hash = json.dumps({"hash": "0" * 64}).encode()
        stalled = []

        def stall(request):
            stalled.append(time.monotonic())
            time.sleep(20)
            return 200, b"{}"
        cases = [
            ("GET manifest", lambda r: "close",
             "Geen internet of online opslag niet bereikbaar; lokale bibliotheek behouden"),
            ("GET manifest", lambda r: (200, b"{garbage"), "Online apparatenlijst is ongeldig"),
            ("GET manifest", lambda r: (401, b"{}"),
             "Apparaatcode is verlopen of ingetrokken. Maak op divadi.nl een nieuwe code."),
            ("PUT snapshot", lambda r: (409, b"{}"),
             "Gelijktijdige online wijziging; de app probeert opnieuw zonder te overschrijven."),
            ("PUT snapshot", lambda r: (200, wrong_hash), "Online opslag heeft de upload niet bevestigd"),
            ("GET manifest", lambda r: (200, b'{"devices":[' + b" " * 4000 + b"]}", "cut"),
             "Online download onderbroken; lokale gegevens behouden"),
            ("GET manifest", lambda r: (200, b" " * 262145, "unannounced"), "Online pakket is te groot"),
            ("GET manifest", stall,
             "Geen internet of online opslag niet bereikbaar; lokale bibliotheek behouden"),
        ]
        for route, answer, message in cases:
            with self.subTest(route=route, message=message):
                # The fault is in place before the change: the worker's own
                # round, every 15 s, could otherwise upload it first.
                uploads = len(self.service.requests("PUT snapshot"))
                self.service.overrides[route] = answer
                self.add_song(a, "Change for " + message[:10])
                digest = ok(a, "state")["digest"]
                status = self.sync(a)
                self.assertEqual(status["error"], message)
                self.assertEqual(ok(a, "state")["digest"], digest)
                with open(settings, "rb") as f:
                    self.assertEqual(f.read(), settings_bytes)
                if answer is stall:
                    # The round gave up on the stalled reply after the client's 18 s.
                    self.assertLess(time.monotonic() - stalled[-1], 25)
                self.service.overrides.clear()
                self.assertEqual(self.sync(a)["error"], "")
                self.assertGreater(len(self.service.requests("PUT snapshot")), uploads)

    def test_release_during_a_stalled_reply_ends_within_the_time_out(self):
        a = self.start(1)
        self.assertEqual(self.link(a, TOKEN_A)["error"], "")
        stalled = []

        def stall(request):
            stalled.append(time.monotonic())
            time.sleep(25)
            return 200, b"{}"
        self.service.overrides["GET manifest"] = stall
        ok(a, "sync/now")
        self.assertTrue(divadi_instance.wait_until(lambda: stalled, WITHIN))
        a.stop()
        self.instances.remove(a)
        self.assertLess(time.monotonic() - stalled[0], 22)


if __name__ == "__main__":
    stand_in_devices.executable = sys.argv.pop(1)
    unittest.main()
