#!/usr/bin/python3
"""The web service's onboarding endpoints as a loopback HTTPS stand-in.

  onboarding_service_stand_in.py DIR

Serves on 127.0.0.1 with DIR/server.pem and DIR/server.key (see
network/tests/https/tls_stand_in.py certs), prints its port, then one JSON
line per request: {"path", "authorization", "content_type", "body_size",
"envelope"}, where "envelope" is "ok" for a signed action whose envelope
holds, a reason when it does not, and null for the other actions. The
signature is checked with python3-cryptography over the payload's text as
the body carries it.

The reply follows the body's "reply" member (the payload's, for a signed
action): "echo" (200, the body back), "404", "500-error", "500-text",
"200-text", "302", "size-N" (200, a JSON string of exactly N bytes),
"stall" (no answer for 30 s), "cut" (a body cut short), "head-cut" (the
head alone, then the connection closes), "close" (the connection closes
without an answer).
"""
import base64
import hashlib
import http.server
import json
import os
import ssl
import sys
import time

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import encode_dss_signature

ONBOARDING_TAG = b"divadi-onboard-1"
ADMISSION_TAG = b"divadi-native-admission-1"
SIGNED = {"/api/bandapp/v1/onboarding/" + a: a for a in ("request", "claim", "poll", "complete")}
SIGNED["/api/bandapp/v1/native/login"] = "login"
KEYS = ["browser_id", "milliseconds", "nonce", "payload", "proof", "public_key"]


def check_envelope(action, text):
    envelope = json.loads(text)
    if list(envelope) != KEYS:
        return "keys " + ",".join(envelope)
    payload_text = text[text.index(',"payload":') + 11:text.rindex(',"proof":')]
    if json.loads(payload_text) != envelope["payload"]:
        return "payload text"
    tag = ADMISSION_TAG if action == "login" else ONBOARDING_TAG
    message = b"\0".join([tag, action.encode(), envelope["browser_id"].encode(),
                          str(envelope["milliseconds"]).encode(), envelope["nonce"].encode(),
                          hashlib.sha256(payload_text.encode()).hexdigest().encode()])
    point = base64.b64decode(envelope["public_key"], validate=True)
    proof = base64.b64decode(envelope["proof"], validate=True)
    key = ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), point)
    signature = encode_dss_signature(int.from_bytes(proof[:32], "big"), int.from_bytes(proof[32:], "big"))
    try:
        key.verify(signature, message, ec.ECDSA(hashes.SHA256()))
    except InvalidSignature:
        return "signature"
    return "ok"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        text = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode()
        action = SIGNED.get(self.path)
        envelope = check_envelope(action, text) if action else None
        print(json.dumps({"path": self.path, "authorization": self.headers.get("Authorization"),
                          "content_type": self.headers.get("Content-Type"), "body_size": len(text.encode()),
                          "envelope": envelope}), flush=True)
        body = json.loads(text)
        reply = (body.get("payload") if action else body)
        reply = reply.get("reply", "echo") if isinstance(reply, dict) else "echo"
        if reply == "echo":
            self.send(200, text.encode())
        elif reply == "404":
            self.send(404, b'{"error":"Weg"}')
        elif reply == "500-error":
            self.send(500, b'{"error":"Bezet"}')
        elif reply == "500-text":
            self.send(500, b"oops")
        elif reply == "200-text":
            self.send(200, b"not json")
        elif reply == "302":
            self.send(302, b'{"error":"Elders"}', [("Location", "/api/bandapp/v1/onboarding/status")])
        elif reply.startswith("size-"):
            self.send(200, b'"' + b"x" * (int(reply[5:]) - 2) + b'"')
        elif reply == "stall":
            time.sleep(30)
        elif reply in ("cut", "head-cut"):
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            if reply == "cut":
                self.wfile.write(b'{"a":')
            self.wfile.flush()
            self.close_connection = True
        elif reply == "close":
            self.close_connection = True


def main(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main(sys.argv[1])
