#!/usr/bin/python3
"""A real browser's side of the bridge: the headless divadi with a band
certificate made here, and a WebSocket client over TLS that pairs with the
code of "bridge/pair", proves its key, works requests and reconnects with its
grant. Needs Debian's python3-websockets and python3-cryptography.

Usage: browser_session_test.py <path of the divadi executable>
"""

import asyncio
import base64
import hashlib
import json
import os
import ssl
import sys
import tempfile
import time
import unittest
import uuid

import websockets
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import decode_dss_signature

from band_pki import NAMESPACE, Band, new_key, pem
from band_sync_test import add_song
from divadi_instance import Instance, base_environment, wait_until

DIVADI = None
PROOF_TAG = b"divadi-webkey-v1"
ORIGIN = "http://127.0.0.1:8080"


def write_band(folder, band=None):
    """browser-bridge.json of a bridge with a bundle of `band` (one made here
    when none); the bridge id, its host name and the root's PEM file."""
    band = band or Band()
    bridge_id = str(uuid.uuid4())
    leaf_key = new_key()
    bundle, root = band.bundle(bridge_id, "setlist", leaf_key.public_key()), pem(band.root)
    key_pem = leaf_key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                     serialization.NoEncryption()).decode()
    config = {"identity": {"id": bridge_id, "service": "setlist", "key": key_pem, "bundle": bundle},
              "enabled": True, "issued": {}, "revoked": []}
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "browser-bridge.json"), "w") as f:
        json.dump(config, f, separators=(",", ":"))
    root_file = os.path.join(folder, "..", "root.pem")
    with open(root_file, "w") as f:
        f.write(root)
    return bridge_id, bundle["hostname"], root_file


def bridge_port(instance):
    """The port of the bridge's server once it serves. Tests bind port 0: a
    free port chosen beforehand can be taken by another test before the
    program binds it, and then the bridge never serves."""
    status = {}

    def serving():
        status.clear()
        status.update(instance.invoke("show_api", {"path": "bridge/status", "body": {}}))
        return status.get("ok", {}).get("ready", False)

    assert wait_until(serving, 20), status
    return status["ok"]["port"]


def pairing_code(instance):
    """The code of a new "bridge/pair", once the bridge answers it."""
    answer = {}

    def paired():
        answer.clear()
        answer.update(instance.invoke("show_api", {"path": "bridge/pair", "body": {}}))
        return "ok" in answer

    assert wait_until(paired, 20), answer
    payload = answer["ok"]["url"].split("#koppelen=", 1)[1]
    return json.loads(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)))[6]


def revision_text(revision):
    """A revision's canonical text, whose SHA-256 is its revision id."""
    value = json.dumps(revision["value"], sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    return '{"id":%s,"actor":%s,"parents":%s,"value":%s}' % (
        json.dumps(revision["id"]), json.dumps(revision["actor"]),
        json.dumps(sorted(revision["parents"]), separators=(",", ":")), value)


def edited(package_text, song_id, title):
    """The package with one more revision of the song, as a browser that
    renamed it would send it."""
    package = json.loads(package_text)
    history = package["revisions"]["song:" + song_id]
    (head_id, head), = history.items()
    assert hashlib.sha256(revision_text(head).encode()).hexdigest() == head_id, "not the canonical revision text"
    clock = int(head["actor"].rsplit(":w", 1)[1].split("-")[0]) + 1000
    revision = {"id": head["id"], "actor": "%s:w%d-0" % (uuid.uuid4(), clock), "parents": [head_id],
                "value": dict(head["value"], title=title)}
    history[hashlib.sha256(revision_text(revision).encode()).hexdigest()] = revision
    package["revisions"]["song:" + song_id] = dict(sorted(history.items()))
    return json.dumps(package, separators=(",", ":"), ensure_ascii=False)


class Browser:
    """One browser key and its connection."""

    def __init__(self, key=None):
        self.key = key or new_key()
        point = self.key.public_key().public_bytes(serialization.Encoding.X962,
                                                   serialization.PublicFormat.UncompressedPoint)
        self.public_key = base64.b64encode(point).decode()
        self.browser_id = str(uuid.uuid4())
        self.seq = 0

    def proof(self, challenge, payload, nonce=None):
        message = b"\0".join([PROOF_TAG, challenge["bridge"].encode(), challenge["epoch"].encode(),
                              (nonce or challenge["nonce"]).encode(),
                              hashlib.sha256(payload.encode()).hexdigest().encode()])
        r, s = decode_dss_signature(self.key.sign(message, ec.ECDSA(hashes.SHA256())))
        return base64.b64encode(r.to_bytes(32, "big") + s.to_bytes(32, "big")).decode()

    def request(self, challenge, path, body, request_id=None, seq=None):
        self.seq = self.seq + 1 if seq is None else seq
        return {"seq": self.seq, "epoch": challenge["epoch"], "id": request_id or str(uuid.uuid4()),
                "path": path, "body": body}


class BrowserSessionTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.scratch.name, "data")
        self.bridge_id, self.host, root_file = write_band(self.data)
        env = base_environment(DIVADI_SHOW_DATA=self.data, DIVADI_SHOW_HEADLESS="1",
                               DIVADI_BROWSER_TEST_BIND="127.0.0.1:0")
        self.instance = Instance(DIVADI, env, os.path.join(self.data, "headless-ipc.json"))
        self.instance.wait_ready()
        self.port = bridge_port(self.instance)
        self.tls = ssl.create_default_context(cafile=root_file)

    def tearDown(self):
        self.instance.stop()
        self.scratch.cleanup()

    def bridge(self, path, body):
        return self.instance.invoke("show_api", {"path": path, "body": body})

    async def connect(self):
        return await websockets.connect("wss://127.0.0.1:%d/v1/ws" % self.port, ssl=self.tls,
                                        server_hostname=self.host, origin=ORIGIN, max_size=None)

    async def receive(self, socket):
        return json.loads(await asyncio.wait_for(socket.recv(), 20))

    async def until_end(self, socket):
        """The error message the session ended with; None when the connection
        closed without one."""
        try:
            while True:
                message = await self.receive(socket)
                if message.get("type") == "error":
                    return message["error"]
        except websockets.ConnectionClosed:
            return None

    async def reply_text(self, socket):
        """The next reply as sent, past the change notices before it."""
        while True:
            text = await asyncio.wait_for(socket.recv(), 20)
            if json.loads(text).get("type") != "changed":
                return text

    async def exchange(self, socket, browser, challenge, body):
        await socket.send(json.dumps(browser.request(challenge, "library/exchange", body)))
        return await self.reply_text(socket)

    async def handshake(self, browser, first):
        socket = await self.connect()
        challenge = await self.receive(socket)
        self.assertEqual(challenge["type"], "challenge")
        await socket.send(json.dumps(first))
        prove = await self.receive(socket)
        self.assertEqual(prove["type"], "prove", prove)
        return socket, challenge, prove["grant"]

    async def pair_and_work(self):
        browser = Browser()
        code = pairing_code(self.instance)
        first = {"type": "pair", "token": code, "browser": browser.browser_id, "public_key": browser.public_key,
                 "name": "Telefoon"}
        # A proof over another nonce is refused; the code still pairs this browser.
        socket, challenge, grant = await self.handshake(browser, first)
        await socket.send(json.dumps({"proof": browser.proof(challenge, grant["payload"], "0" * 64)}))
        self.assertEqual(await self.until_end(socket), "Handtekening klopt niet")
        socket, challenge, again = await self.handshake(browser, first)
        self.assertEqual(again, grant)
        await socket.send(json.dumps({"proof": browser.proof(challenge, grant["payload"])}))
        ready = await self.receive(socket)
        self.assertEqual(ready["type"], "ready", ready)
        self.assertEqual(ready["epoch"], challenge["epoch"])

        # A song edit resent under a new seq gets the same bytes, and the
        # library holds the edit once. Importing a package is idempotent,
        # so the resend carries another edit: run again, it would show.
        song_id = add_song(self.instance, "Oud")
        package = json.loads(await self.exchange(socket, browser, challenge, {}))["value"]["store"]
        request = browser.request(challenge, "library/exchange", {"store": edited(package, song_id, "Nieuw")})
        await socket.send(json.dumps(request))
        reply = await self.reply_text(socket)
        self.assertIn('"ok":true', reply)
        resent = browser.request(challenge, "library/exchange", {"store": edited(package, song_id, "Anders")},
                                 request["id"])
        await socket.send(json.dumps(resent))
        self.assertEqual(await self.reply_text(socket), reply)
        package = json.loads(await self.exchange(socket, browser, challenge, {}))["value"]["store"]
        revisions = json.loads(package)["revisions"]["song:" + song_id]
        self.assertEqual(len(revisions), 2, revisions)
        self.assertEqual(sorted(r["value"]["title"] for r in revisions.values()), ["Nieuw", "Oud"])
        await socket.send(json.dumps(browser.request(challenge, "activity/touch", {}, seq=browser.seq)))
        self.assertEqual(await self.until_end(socket), "Oud of herhaald webbericht geweigerd")

        # The kept grant admits the browser again; a withdrawal ends it at once.
        socket, challenge, _ = await self.handshake(browser, {"type": "auth", "grant": grant})
        await socket.send(json.dumps({"proof": browser.proof(challenge, grant["payload"])}))
        self.assertEqual((await self.receive(socket))["type"], "ready")
        grant_id = json.loads(grant["payload"])["id"]
        revoked = await asyncio.get_running_loop().run_in_executor(
            None, lambda: self.bridge("bridge/revoke", {"id": grant_id}))
        answered = time.monotonic()
        self.assertIn("ok", revoked)
        # The session's next tick names the reason; the gap is shown, not
        # judged, since a loaded machine may stretch it.
        self.assertEqual(await self.until_end(socket), "Webkoppeling is gestopt of ingetrokken")
        print("revoke answered to session end: %.0f ms" % ((time.monotonic() - answered) * 1000), file=sys.stderr)
        socket, challenge, _ = await self.handshake(browser, {"type": "auth", "grant": grant})
        await socket.send(json.dumps({"proof": browser.proof(challenge, grant["payload"])}))
        self.assertEqual(await self.until_end(socket), "Webkoppeling is gestopt of ingetrokken")

    def test_pair_prove_work_and_withdraw(self):
        asyncio.run(self.pair_and_work())


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    unittest.main()
