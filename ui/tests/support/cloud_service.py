"""The maker's online library for browser tests: app/tests/cloud_stand_in.py
on loopback HTTPS with the browser's key proofs checked, driven by one JSON
command a line on stdin and answering each with one JSON line on stdout.

Prints {"port": N, "spki": "<base64 SHA-256 of the certificate's key>",
"environment": {...}} once listening: the environment takes a headless
program to the stand-in. A request with the header X-Divadi-Browser counts as the
device of the browser its grant names only when the proof over the request
verifies with the grant's public key; every proof's outcome is kept."""

import base64
import hashlib
import json
import os
import sys
import tempfile
import threading
import time

from cryptography import x509
from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import encode_dss_signature

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "app", "tests"))
from cloud_stand_in import BASE, Logged, StandIn, Streamed  # noqa: E402

PROOF_TAG = "divadi-webcloud-v1"
PROOF_AGE_MS = 300_000


def verified(public_key_b64, text, signature_b64):
    key = ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), base64.b64decode(public_key_b64))
    raw = base64.b64decode(signature_b64)
    if len(raw) != 64:
        return False
    signature = encode_dss_signature(int.from_bytes(raw[:32], "big"), int.from_bytes(raw[32:], "big"))
    try:
        key.verify(signature, text.encode(), ec.ECDSA(hashes.SHA256()))
        return True
    except InvalidSignature:
        return False


class BrowserStandIn(StandIn):
    def __init__(self, folder):
        super().__init__(folder)
        self.token_of_browser = {}
        self.proofs = []
        self.nonces = set()
        self.held = {}
        self.gates = {}
        self.marks = {}

    def check_proof(self, request, header):
        """The token of the device the proof's browser stands for, or None."""
        try:
            proof = json.loads(base64.b64decode(header))
            payload = proof["grant"]["payload"]
            claims = json.loads(payload)
            text = "\0".join([
                PROOF_TAG, request.method, BASE + request.route, request.headers.get("if-match", ""),
                hashlib.sha256(request.body).hexdigest(), claims["browser"], str(proof["milliseconds"]),
                proof["nonce"], hashlib.sha256(payload.encode()).hexdigest()])
            fresh = abs(time.time() * 1000 - proof["milliseconds"]) < PROOF_AGE_MS and proof["nonce"] not in self.nonces
            good = fresh and verified(claims["public_key"], text, proof["proof"])
        except (ValueError, KeyError, TypeError):
            good = False
        self.proofs.append("ok" if good else "refused")
        if not good:
            return None
        self.nonces.add(proof["nonce"])
        return self.token_of_browser.get(claims["browser"])

    def answer(self, request):
        header = request.headers.get("x-divadi-browser")
        if header is None:
            return super().answer(request)
        token = self.check_proof(request, header)
        headers = dict(request.headers, authorization="Bearer " + token if token else "")
        return super().answer(Logged(request.method, request.route, headers, request.body))

    def hold(self, key):
        """Holds every request of `key` until released."""
        gate = threading.Event()
        self.held[key] = gate
        self.overrides[key] = lambda request: gate.wait(30) and None

    def release(self, key):
        self.held.pop(key).set()
        self.overrides.pop(key, None)


def fixed(status, body):
    return lambda request: (status, body.encode())


def run(stand_in, command):
    op = command["op"]
    if op == "device":
        stand_in.add_device(command["token"], command["id"], command["name"])
    elif op == "profile":
        stand_in.bind_profile(command["token"], command["member"], command["namespace"])
    elif op == "profiles":
        with stand_in.lock:
            return [document for document in getattr(stand_in, "profiles", {}).values()]
    elif op == "browser":
        stand_in.token_of_browser[command["browser"]] = command["token"]
    elif op == "answer":
        stand_in.overrides[command["key"]] = fixed(command["status"], command["body"])
    elif op == "drop":
        # The connection closes before any answer, as when the internet goes.
        stand_in.overrides[command["key"]] = lambda request: "close"
    elif op == "write profile":
        # Another device of the member writes the profile meanwhile.
        with stand_in.lock:
            slot = (stand_in.device_of_token[command["token"]], None)
            current = stand_in.profiles[slot]
            stand_in.profiles[slot] = dict(current, revision=current["revision"] + 1, data=command["data"])
    elif op == "forget":
        stand_in.overrides.pop(command["key"], None)
    elif op == "hold":
        stand_in.hold(command["key"])
    elif op == "release":
        stand_in.release(command["key"])
    elif op == "stream":
        # An event stream in the given text pieces, each its own chunk; a
        # null piece holds the rest back until "open" names the key, and a
        # piece {"mark": true} notes the wall-clock time (ms) there under
        # "marks".
        gate = threading.Event()
        key = command["key"]
        stand_in.gates[key] = gate

        def mark():
            stand_in.marks.setdefault(key, []).append(time.time() * 1000)

        pieces = [gate if piece is None else mark if isinstance(piece, dict) else piece.encode() for piece in command["pieces"]]
        stand_in.overrides[command["key"]] = lambda request: Streamed(200, "text/event-stream; charset=utf-8", list(pieces))
    elif op == "open":
        stand_in.gates.pop(command["key"]).set()
    elif op == "marks":
        return stand_in.marks.get(command["key"], [])
    elif op == "bodies":
        return [r.body.decode() for r in stand_in.requests(command["key"])]
    elif op == "pairing":
        with stand_in.lock:
            stand_in.pairing = command["body"].encode()
    elif op == "agenda":
        with stand_in.lock:
            stand_in.agenda = command["body"].encode()
    elif op == "swap":
        # The device's current package keeps its hash and size but gets
        # other bytes, as a damaged upload would.
        with stand_in.lock:
            digest = stand_in.entry(command["device"])["current"]
            old = stand_in.blobs[digest]
            stand_in.blobs[digest] = old[:-1] + (b" " if old[-1:] != b" " else b"\n")
    elif op == "entry":
        with stand_in.lock:
            return dict(stand_in.entry(command["device"]))
    elif op == "log":
        with stand_in.lock:
            return [{"key": r.key, "if_match": r.headers.get("if-match"),
                     "proof": "x-divadi-browser" in r.headers, "bearer": "authorization" in r.headers}
                    for r in stand_in.log]
    elif op == "proofs":
        with stand_in.lock:
            return list(stand_in.proofs)
    else:
        raise ValueError("unknown command " + op)
    return None


def main():
    with tempfile.TemporaryDirectory(prefix="divadi-cloud-") as folder:
        stand_in = BrowserStandIn(folder)
        with open(os.path.join(folder, "server.pem"), "rb") as f:
            key = x509.load_pem_x509_certificate(f.read()).public_key()
        der = key.public_bytes(serialization.Encoding.DER, serialization.PublicFormat.SubjectPublicKeyInfo)
        port = stand_in.server.server_address[1]
        spki = base64.b64encode(hashlib.sha256(der).digest()).decode()
        print(json.dumps({"port": port, "spki": spki, "environment": stand_in.environment()}), flush=True)
        for line in sys.stdin:
            try:
                print(json.dumps({"value": run(stand_in, json.loads(line))}), flush=True)
            except Exception as error:  # the test sees what went wrong
                print(json.dumps({"error": repr(error)}), flush=True)
        stand_in.stop()


if __name__ == "__main__":
    main()
