#!/usr/bin/python3
"""A real browser's side of the bridge: the headless divadi with a band
certificate made here, and a WebSocket client over TLS that pairs with the
code of "bridge/pair", proves its key, works requests and reconnects with its
grant. Needs Debian's python3-websockets and python3-cryptography.

Usage: browser_session_test.py <path of the divadi executable>
"""

import asyncio
import base64
import datetime
import hashlib
import json
import os
import socket
import ssl
import sys
import tempfile
import unittest
import uuid

import websockets
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import decode_dss_signature
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID, ObjectIdentifier

from divadi_instance import Instance, base_environment, wait_until

DIVADI = None
PROOF_TAG = b"divadi-webkey-v1"
SCOPE_OID = ObjectIdentifier("1.3.6.1.4.1.57264.1.1")
ORIGIN = "http://127.0.0.1:8080"
NAMESPACE = "band-namespace"


def new_key():
    return ec.generate_private_key(ec.SECP256R1())


def certificate(subject, key, issuer, issuer_key, kind, extensions=()):
    """A certificate of `kind` "root", "intermediate" or "leaf"."""
    now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
    ca = kind != "leaf"
    builder = (x509.CertificateBuilder()
               .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, subject)]))
               .issuer_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, issuer)]))
               .public_key(key.public_key()).serial_number(x509.random_serial_number())
               .not_valid_before(now - datetime.timedelta(days=1))
               .not_valid_after(now + datetime.timedelta(days=30))
               .add_extension(x509.BasicConstraints(ca=ca, path_length=0 if kind == "intermediate" else None),
                              critical=True)
               .add_extension(x509.KeyUsage(not ca, False, False, False, False, ca, ca, False, False), critical=True))
    if ca:
        builder = builder.add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()), critical=False)
    if kind != "root":
        builder = builder.add_extension(
            x509.AuthorityKeyIdentifier.from_issuer_public_key(issuer_key.public_key()), critical=False)
    for extension in extensions:
        builder = builder.add_extension(extension, critical=False)
    return builder.sign(issuer_key, hashes.SHA256())


def pem(cert):
    return cert.public_bytes(serialization.Encoding.PEM).decode()


class Band:
    """A band's root and intermediate, made here."""

    def __init__(self):
        root_key, self.intermediate_key = new_key(), new_key()
        self.root = certificate("Band root", root_key, "Band root", root_key, "root")
        self.intermediate = certificate("Band intermediate", self.intermediate_key, "Band root", root_key,
                                        "intermediate")

    def bridge_leaf(self, bridge_id, key):
        """The leaf of the band's setlist bridge `bridge_id`."""
        host = bridge_id + ".setlist.divadi.local"
        scope = json.dumps({"version": 1, "namespace": NAMESPACE, "service": "setlist", "role": "library",
                            "id": bridge_id}, separators=(",", ":")).encode()
        return certificate(host, key, "Band intermediate", self.intermediate_key, "leaf", [
            x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]),
            x509.SubjectAlternativeName([x509.DNSName(host)]),
            x509.UnrecognizedExtension(SCOPE_OID, scope)])


def write_band(folder, band=None):
    """browser-bridge.json of a bridge with a bundle of `band` (one made here
    when none); the bridge id, its host name and the root's PEM file."""
    band = band or Band()
    bridge_id = str(uuid.uuid4())
    host = bridge_id + ".setlist.divadi.local"
    leaf_key = new_key()
    root, intermediate = band.root, band.intermediate
    leaf = band.bridge_leaf(bridge_id, leaf_key)
    root_hash = hashlib.sha256(root.public_bytes(serialization.Encoding.DER)).hexdigest()
    bundle = {"protocol": "divadi-browser-tls-1", "id": bridge_id, "hostname": host, "namespace": NAMESPACE,
              "service": "setlist", "role": "library", "certificate": pem(leaf), "intermediate": pem(intermediate),
              "root": pem(root), "root_hash": root_hash,
              "expires_at": int(leaf.not_valid_after.replace(tzinfo=datetime.timezone.utc).timestamp()) * 1000,
              "profile_url": "/api/bandapp/v1/browser/profile/" + root_hash + ".mobileconfig"}
    key_pem = leaf_key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                     serialization.NoEncryption()).decode()
    config = {"identity": {"id": bridge_id, "service": "setlist", "key": key_pem, "bundle": bundle},
              "enabled": True, "issued": {}, "revoked": []}
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "browser-bridge.json"), "w") as f:
        json.dump(config, f, separators=(",", ":"))
    root_file = os.path.join(folder, "..", "root.pem")
    with open(root_file, "w") as f:
        f.write(pem(root))
    return bridge_id, host, root_file


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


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
        self.port = free_port()
        env = base_environment(DIVADI_SHOW_DATA=self.data, DIVADI_SHOW_HEADLESS="1",
                               DIVADI_BROWSER_TEST_BIND="127.0.0.1:%d" % self.port)
        self.instance = Instance(DIVADI, env, os.path.join(self.data, "headless-ipc.json"))
        self.instance.wait_ready()
        self.tls = ssl.create_default_context(cafile=root_file)

    def tearDown(self):
        self.instance.stop()
        self.scratch.cleanup()

    def bridge(self, path, body):
        return self.instance.invoke("show_api", {"path": path, "body": body})

    def pairing_code(self):
        answer = {}

        def paired():
            answer.update(self.bridge("bridge/pair", {}))
            return "ok" in answer

        self.assertTrue(wait_until(paired, 20), answer)
        link = answer["ok"]["url"]
        payload = link.split("#koppelen=", 1)[1]
        return json.loads(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)))[6]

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
        code = self.pairing_code()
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

        # A resent request under a new seq gets the same bytes.
        request = browser.request(challenge, "library/exchange", {})
        await socket.send(json.dumps(request))
        reply = await asyncio.wait_for(socket.recv(), 20)
        self.assertIn('"ok":true', reply)
        await socket.send(json.dumps(browser.request(challenge, "library/exchange", {}, request["id"])))
        self.assertEqual(await asyncio.wait_for(socket.recv(), 20), reply)
        await socket.send(json.dumps(browser.request(challenge, "activity/touch", {}, seq=browser.seq)))
        self.assertEqual(await self.until_end(socket), "Oud of herhaald webbericht geweigerd")

        # The kept grant admits the browser again; a withdrawal ends it at once.
        socket, challenge, _ = await self.handshake(browser, {"type": "auth", "grant": grant})
        await socket.send(json.dumps({"proof": browser.proof(challenge, grant["payload"])}))
        self.assertEqual((await self.receive(socket))["type"], "ready")
        grant_id = json.loads(grant["payload"])["id"]
        revoked = await asyncio.get_running_loop().run_in_executor(
            None, lambda: self.bridge("bridge/revoke", {"id": grant_id}))
        self.assertIn("ok", revoked)
        # The withdrawal also restarts the server, which may drop the
        # connection before the session's next tick names the reason.
        self.assertIn(await self.until_end(socket), ("Webkoppeling is gestopt of ingetrokken", None))
        socket, challenge, _ = await self.handshake(browser, {"type": "auth", "grant": grant})
        await socket.send(json.dumps({"proof": browser.proof(challenge, grant["payload"])}))
        self.assertEqual(await self.until_end(socket), "Webkoppeling is gestopt of ingetrokken")

    def test_pair_prove_work_and_withdraw(self):
        asyncio.run(self.pair_and_work())


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    unittest.main()
