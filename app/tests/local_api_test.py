#!/usr/bin/env python3
"""The local pages' API of the headless program, as a browser on this
computer uses it: curl with a cookie jar signs in with a local access
ticket of another bridge of the band, reads the status and logs out, and
python3-websockets holds the live session that the logout ends.

Usage: local_api_test.py <divadi executable>
"""

import asyncio
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import unittest
import uuid

import websockets

from band_pki import Band
from browser_session_test import write_band
from divadi_instance import Instance, base_environment, wait_until

DIVADI = None
COOKIE = "divadi_local_setlist_v1"


class LocalApiTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.scratch.name, "data")
        self.band = Band()
        write_band(self.data, self.band)
        env = base_environment(DIVADI_SHOW_DATA=self.data, DIVADI_SHOW_HEADLESS="1",
                               DIVADI_BROWSER_TEST_BIND="127.0.0.1:0")
        self.instance = Instance(DIVADI, env, os.path.join(self.data, "headless-ipc.json"))
        self.instance.wait_ready()
        status = {}

        def listening():
            status.update(self.instance.invoke("show_api", {"path": "bridge/status", "body": {}}).get("ok", {}))
            return status.get("local_port", 0) != 0

        self.assertTrue(wait_until(listening, 20), status)
        self.base = "http://127.0.0.1:%d" % status["local_port"]
        self.jar = os.path.join(self.scratch.name, "cookies.txt")
        self.store = os.path.join(self.data, "local-web.json")

    def tearDown(self):
        if self.instance.process.returncode is None:
            self.instance.stop()
        self.scratch.cleanup()

    def curl(self, path, *options):
        """Status, headers (lower-case names) and body of one request."""
        out = subprocess.run(["curl", "-sS", "-i", "--max-time", "20", "-H", "Expect:", "-b", self.jar, "-c", self.jar,
                              *options,
                              self.base + path], capture_output=True, check=True).stdout.decode()
        head, _, body = out.partition("\r\n\r\n")
        lines = head.split("\r\n")
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(": ")
            headers.setdefault(name.lower(), value)
        return int(lines[0].split()[1]), headers, body

    def sign_in(self, ticket):
        return self.curl("/local/session", "-H", "Origin: " + self.base, "-H", "Content-Type: application/json",
                         "--data-binary", json.dumps({"ticket": ticket}))

    async def live_session_until_logout(self, cookie):
        socket = await websockets.connect(self.base.replace("http", "ws") + "/local/ws", origin=self.base,
                                          extra_headers={"Cookie": COOKIE + "=" + cookie})
        challenge = json.loads(await asyncio.wait_for(socket.recv(), 20))
        self.assertEqual(challenge["protocol"], "divadi-local-browser-1")
        await socket.send(json.dumps({"type": "auth-local"}))
        self.assertEqual(json.loads(await asyncio.wait_for(socket.recv(), 20))["type"], "ready")
        status, _, body = await asyncio.get_running_loop().run_in_executor(
            None, lambda: self.curl("/local/logout", "-X", "POST", "-H", "Origin: " + self.base))
        self.assertEqual((status, body), (200, '{"authenticated":false,"ready":true}'))
        # The session may still tell of a change before the tick that ends it.
        ended = {"type": "changed"}
        while ended.get("type") == "changed":
            ended = json.loads(await asyncio.wait_for(socket.recv(), 20))
        self.assertEqual(ended, {"type": "error", "error": "Webkoppeling is gestopt of ingetrokken"})

    def test_sign_in_status_live_session_logout(self):
        ticket = self.band.local_ticket(str(uuid.uuid4()))
        status, headers, body = self.sign_in(ticket)
        self.assertEqual(status, 200, body)
        self.assertEqual(body, '{"authenticated":true,"member":null,"ready":true,"service":"setlist",'
                               '"writable":false}')
        self.assertEqual(headers["x-frame-options"], "DENY")
        self.assertNotIn("access-control-allow-origin", headers)
        name, _, rest = headers["set-cookie"].partition("=")
        cookie, _, attributes = rest.partition(";")
        self.assertEqual(name, COOKIE)
        self.assertRegex(cookie, "^[0-9a-f]{64}$")
        self.assertRegex(attributes, r"^ Path=/local; HttpOnly; SameSite=Strict; Max-Age=3[0-9]{3}$")

        self.assertEqual(os.stat(self.store).st_mode & 0o777, 0o600)
        with open(self.store) as f:
            stored = f.read()
        self.assertIn(hashlib.sha256(cookie.encode()).hexdigest(), stored)
        self.assertNotIn(cookie, stored)

        # The same ticket again: the same cookie, the file left as it was.
        os.utime(self.store, (0, 0))
        status, again, _ = self.sign_in(ticket)
        self.assertEqual((status, again["set-cookie"].split(";")[0]), (200, headers["set-cookie"].split(";")[0]))
        self.assertEqual(os.stat(self.store).st_mtime, 0)

        status, _, body = self.curl("/local/status")
        self.assertEqual(status, 200)
        self.assertTrue(json.loads(body)["authenticated"], body)
        # The snapshot exchange reaches the app, which has no online link here.
        status, _, body = self.curl("/local/member-profile/lan", "-H", "Origin: " + self.base,
                                    "--data-binary", '{"snapshot":null}')
        self.assertEqual((status, body),
                         (502, '{"error":"Online bibliotheek niet gekoppeld; profiel blijft lokaal","ready":false}'))

        asyncio.run(self.live_session_until_logout(cookie))
        self.assertFalse(json.loads(self.curl("/local/status")[2])["authenticated"])
        status, headers, body = self.sign_in(ticket)
        self.assertEqual((status, body),
                         (403, '{"error":"Dit lokale ticket is uitgelogd; meld opnieuw online aan","ready":false}'))
        self.assertNotIn("set-cookie", headers)

        self.instance.stop()
        for secret in (cookie, ticket["signature"]):
            self.assertNotIn(secret, self.instance.stderr)

    def test_profile_snapshot_exchange_checks_the_message_before_the_app(self):
        status, _, body = self.sign_in(self.band.local_ticket(str(uuid.uuid4())))
        self.assertEqual(status, 200, body)

        def exchange(body, *options):
            return self.curl("/local/member-profile/lan", "-H", "Origin: " + self.base, "-H",
                             "Content-Type: application/json", "--data-binary", body, *options)[::2]

        shape = (400, '{"error":"Ongeldig profielbericht","ready":false}')
        snapshot = (400, '{"error":"Profielsnapshot ongeldig","ready":false}')
        # The app refuses a device without the online library link, past
        # the route's own checks.
        app = (502, '{"error":"Online bibliotheek niet gekoppeld; profiel blijft lokaal","ready":false}')
        for sent, expected in [("{}", shape), ('{"snapshot":{},"extra":1}', shape),
                               ('{"snapshot":1,"snapshot":2}', shape), ('{"snapshot":null} x', shape),
                               ('{"snapshot":[]}', snapshot), ('{"snapshot":"x"}', snapshot),
                               ('{"snapshot":null}', app), ('{"snapshot":{"protocol":"x"}}', app)]:
            self.assertEqual(exchange(sent), expected, sent)
        self.assertEqual(self.curl("/local/member-profile/lan")[0], 405)


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    unittest.main()
