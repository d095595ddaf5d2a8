"""A loopback stand-in for a band device's browser bridge (/v1/ws over TLS).

    bridge_stand_in.py CERT KEY PORT FAULT BRIDGE_ID ROOT NAMESPACE TOKEN

Speaks the browser session as the device does: a challenge, a grant for a
pairing browser (or the stored grant it is shown), a check of the browser's
key proof, "ready", and a reply to every request. FAULT makes it a faulty
bridge: "nonce63" (a challenge nonce one digit short), "writable" (ready
says writable under a read-only grant), "silent" (never replies),
"huge" (answers a request with a frame past the size limit); "none" for a
sound bridge. Prints {"port": N} once listening, then one JSON line per
request it received.
"""

import asyncio
import base64
import hashlib
import json
import secrets
import ssl
import sys
import time
import uuid

import websockets
from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import encode_dss_signature

PROOF_TAG = "divadi-webkey-v1"
MAX_FRAME = 7_340_032


def say(value):
    print(json.dumps(value), flush=True)


def verify(public_key_b64, text, signature_b64):
    point = base64.b64decode(public_key_b64)
    key = ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), point)
    raw = base64.b64decode(signature_b64)
    if len(raw) != 64:
        return False
    signature = encode_dss_signature(int.from_bytes(raw[:32], "big"), int.from_bytes(raw[32:], "big"))
    try:
        key.verify(signature, text.encode(), ec.ECDSA(hashes.SHA256()))
        return True
    except InvalidSignature:
        return False


class Bridge:
    def __init__(self, fault, bridge_id, root, namespace, token):
        self.fault, self.id, self.root, self.namespace, self.token = fault, bridge_id, root, namespace, token

    def grant_for(self, browser, public_key):
        claims = {
            "browser": browser,
            "public_key": public_key,
            "service": "setlist",
            "namespace": self.namespace,
            "member": "library",
            "writable": False,
            "expires": int(time.time()) + 86400,
        }
        return {"payload": json.dumps(claims, separators=(",", ":")), "signature": "c3RhbmQtaW4=", "certificate": "", "intermediate": ""}

    async def session(self, socket, *_):
        try:
            await self.run(socket)
        except websockets.ConnectionClosed:
            pass  # the browser went away: that is the browser's to report

    async def run(self, socket):
        epoch = str(uuid.uuid4())
        nonce = secrets.token_hex(32)[: 63 if self.fault == "nonce63" else 64]
        await socket.send(json.dumps({"type": "challenge", "protocol": "divadi-browser-1", "bridge": self.id, "root": self.root,
                                      "namespace": self.namespace, "service": "setlist", "epoch": epoch, "nonce": nonce}))
        hello = json.loads(await socket.recv())
        if hello.get("type") == "pair" and hello.get("token") == self.token:
            grant = self.grant_for(hello["browser"], hello["public_key"])
        elif hello.get("type") == "auth" and isinstance(hello.get("grant"), dict):
            grant = hello["grant"]
        else:
            await socket.send(json.dumps({"type": "error", "error": "Koppelcode niet geldig."}))
            return
        claims = json.loads(grant["payload"])
        await socket.send(json.dumps({"type": "prove", "grant": grant}))
        proof = json.loads(await socket.recv())
        text = "\0".join([PROOF_TAG, self.id, epoch, nonce, hashlib.sha256(grant["payload"].encode()).hexdigest()])
        if not verify(claims["public_key"], text, proof.get("proof", "")):
            await socket.send(json.dumps({"type": "error", "error": "Sleutelbewijs klopt niet."}))
            return
        endpoint = {"id": self.id, "host": f"{self.id}.setlist.divadi.local", "port": socket.local_address[1],
                    "root": self.root, "namespace": self.namespace, "service": "setlist", "name": "Bandlaptop"}
        await socket.send(json.dumps({"type": "ready", "epoch": epoch, "service": "setlist", "member": claims["member"],
                                      "writable": True if self.fault == "writable" else claims["writable"],
                                      "notifications": True, "features": ["agenda-1", "show-mode-2", "usb-samples-1"],
                                      "endpoints": [endpoint]}))
        async for frame in socket:
            request = json.loads(frame)
            say({"request": request["id"], "path": request["path"], "seq": request["seq"], "epoch": request["epoch"] == epoch})
            if self.fault == "silent":
                continue
            if self.fault == "huge":
                await socket.send(json.dumps({"type": "reply", "id": request["id"], "ok": True, "value": "x" * MAX_FRAME}))
                continue
            await socket.send(json.dumps({"type": "reply", "id": request["id"], "ok": True,
                                          "value": {"path": request["path"], "seq": request["seq"]}}))


async def main():
    cert, key, port, fault, bridge_id, root, namespace, token = sys.argv[1:9]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    bridge = Bridge(fault, bridge_id, root, namespace, token)
    async with websockets.serve(bridge.session, "127.0.0.1", int(port), ssl=context, max_size=None) as server:
        say({"port": server.sockets[0].getsockname()[1]})
        await asyncio.Future()


if __name__ == "__main__":
    asyncio.run(main())
