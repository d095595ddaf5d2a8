"""A stand-in for the maker's web service on loopback HTTPS, written from
what the online link relies on in each route: devices known by their
tokens, one manifest, the band link, snapshots kept under their SHA-256
with If-Match checked on upload, and an optional agenda. Every request is
logged with its headers and body; a test answers a route its own way by
putting a function in `overrides`, which returns "close", (status, body),
(status, body, extra headers) or (status, body, framing): a body that is a
list goes out chunked; framing "cut" announces the whole length but sends
half the body and closes, "unannounced" sends no length and closes after
the body.

The certificate is for the maker's host, signed by a test CA made here;
the program reaches the stand-in through DIVADI_SERVICE_TEST_ADDRESS and
trusts it through DIVADI_SERVICE_TEST_CA (both read only headless)."""

import hashlib
import http.server
import json
import os
import ssl
import subprocess
import threading
import time

HOST = "divadi.nl"
BASE = "/api/bandapp/v1/"


def make_test_ca(folder):
    """A CA and a certificate for HOST signed by it; the CA's PEM path, the
    server's certificate and key paths."""
    def run(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=folder)
    run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
        "-subj", "/CN=divadi test CA", "-keyout", "ca.key", "-out", "ca.pem")
    run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj", "/CN=" + HOST,
        "-keyout", "server.key", "-out", "server.csr")
    with open(os.path.join(folder, "san.ext"), "w") as f:
        f.write("subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\n" % HOST)
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-days", "2", "-extfile", "san.ext", "-out", "server.pem")
    return tuple(os.path.join(folder, name) for name in ("ca.pem", "server.pem", "server.key"))


# A `Streamed` piece: comment lines, one at a time, until the client has gone.
UNTIL_CLOSED = "until-closed"


class Streamed:
    """An answer written as it goes, in chunked encoding: each piece of
    `pieces` (a list, or a generator that may wait between two) is one
    chunk, flushed on its own; a threading.Event piece holds the rest back
    until it is set, a function piece is called there; UNTIL_CLOSED sends
    comment lines until a write fails. `closed` is set when the client went
    away before the last piece."""

    def __init__(self, status, content_type, pieces):
        self.status, self.content_type, self.pieces = status, content_type, pieces
        self.closed = threading.Event()


class Logged:
    def __init__(self, method, route, headers, body):
        self.method, self.route, self.headers, self.body = method, route, headers, body

    @property
    def key(self):
        return self.method + " " + self.route


class StandIn:
    def __init__(self, folder):
        self.ca, cert, key = make_test_ca(folder)
        self.lock = threading.Lock()
        self.log = []
        self.device_of_token = {}
        self.entries = []  # {"id", "name", "current", "previous"}
        self.blobs = {}
        self.pairing = None
        self.agenda = None
        self.overrides = {}
        stand_in = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"
            # Headers and body go out in two writes: with Nagle's algorithm
            # the body waits for the client's delayed acknowledgement of the
            # headers, 40 ms on Linux, where a real service sends at once.
            disable_nagle_algorithm = True

            def log_message(self, *args):
                pass

            def handle_one(self, method):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                route = self.path[len(BASE):] if self.path.startswith(BASE) else self.path
                request = Logged(method, route, {k.lower(): v for k, v in self.headers.items()}, body)
                with stand_in.lock:
                    stand_in.log.append(request)
                    override = stand_in.overrides.get(request.key)
                answer = override(request) if override else None
                if answer is None:
                    with stand_in.lock:
                        answer = stand_in.answer(request)
                if answer == "close":
                    self.close_connection = True
                    return
                if isinstance(answer, Streamed):
                    self.stream(answer)
                    return
                status, reply, *more = answer
                extra = more[0] if more and isinstance(more[0], dict) else {}
                framing = more[0] if more and isinstance(more[0], str) else "length"
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", "application/json")
                    for name, value in extra.items():
                        self.send_header(name, value)
                    if isinstance(reply, list):
                        self.send_chunks(reply)
                        return
                    if framing == "unannounced":
                        self.send_header("Connection", "close")
                    else:
                        self.send_header("Content-Length", str(len(reply)))
                    self.end_headers()
                    self.wfile.write(reply[:len(reply) // 2] if framing == "cut" else reply)
                    if framing != "length":
                        self.close_connection = True
                        self.wfile.flush()
                        self.connection.unwrap()
                except (OSError, ssl.SSLError, ValueError):
                    self.close_connection = True  # the client gave up waiting

            # A list of pieces goes out chunked, each piece flushed on its own.
            def send_chunks(self, pieces):
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                for piece in pieces:
                    self.chunk(piece)
                self.wfile.write(b"0\r\n\r\n")

            def chunk(self, data):
                self.wfile.write(b"%x\r\n" % len(data) + data + b"\r\n")
                self.wfile.flush()

            def stream(self, answer):
                self.close_connection = True
                try:
                    self.send_response(answer.status)
                    self.send_header("Content-Type", answer.content_type)
                    self.send_header("Transfer-Encoding", "chunked")
                    self.end_headers()
                    for piece in answer.pieces:
                        if isinstance(piece, threading.Event):
                            piece.wait()
                        elif callable(piece):
                            piece()
                        elif piece == UNTIL_CLOSED:
                            while True:
                                self.chunk(b": still here\n")
                                time.sleep(0.01)
                        else:
                            self.chunk(piece)
                    self.wfile.write(b"0\r\n\r\n")
                except (OSError, ssl.SSLError):
                    answer.closed.set()

            def do_GET(self):
                self.handle_one("GET")

            def do_PUT(self):
                self.handle_one("PUT")

            def do_POST(self):
                self.handle_one("POST")

            def do_DELETE(self):
                self.handle_one("DELETE")

            def do_PATCH(self):
                self.handle_one("PATCH")

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.address = "127.0.0.1:%d" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def environment(self):
        return {"DIVADI_SERVICE_TEST_ADDRESS": self.address, "DIVADI_SERVICE_TEST_CA": self.ca}

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def add_device(self, token, device_id, name):
        self.device_of_token[token] = device_id
        self.entries.append({"id": device_id, "name": name, "current": None, "previous": None})

    def requests(self, key):
        with self.lock:
            return [r for r in self.log if r.key == key]

    def keys(self):
        with self.lock:
            return [r.key for r in self.log]

    def entry(self, device_id):
        return next(e for e in self.entries if e["id"] == device_id)

    # The service's own answers; called with the lock held.
    def answer(self, request):
        authorization = request.headers.get("authorization", "")
        own = self.device_of_token.get(authorization[len("Bearer "):]) if authorization.startswith("Bearer ") else None
        if own is None:
            return 401, b"{}"
        key = request.key
        if key == "PUT device":
            return 200, b"{}"
        if key == "GET manifest":
            return 200, json.dumps(self.manifest(own)).encode()
        if key == "GET pairing":
            return (200, b'{"pairing":' + self.pairing + b"}") if self.pairing else (404, b"{}")
        if key == "PUT pairing":
            if self.pairing:
                return 409, b"{}"
            self.pairing = request.body
            return 200, b"{}"
        if key == "PUT snapshot":
            entry = self.entry(own)
            if request.headers.get("if-match") != (entry["current"] or "none"):
                return 409, b"{}"
            digest = hashlib.sha256(request.body).hexdigest()
            self.blobs[digest] = request.body
            entry["previous"], entry["current"] = entry["current"], digest
            return 200, json.dumps({"hash": digest}).encode()
        if key.startswith("GET snapshots/"):
            blob = self.blobs.get(key.rsplit("/", 1)[1])
            return (200, blob) if blob is not None else (404, b"{}")
        if key == "GET agenda":
            return (200, self.agenda) if self.agenda is not None else (404, b"{}")
        if key in ("GET member-profile", "PUT member-profile"):
            return self.member_profile(request, own)
        return 400, b"{}"

    # Member profiles: one document per device (or per ticket sent in
    # X-Divadi-Profile-Grant), for the member and namespace a test binds to
    # the device's token; a new one starts at revision 0. A PUT must name the
    # current revision in If-Match, else 409 with the current document.
    def bind_profile(self, token, member, namespace):
        self.profile_owner = getattr(self, "profile_owner", {})
        self.profile_owner[self.device_of_token[token]] = (member, namespace)

    def member_profile(self, request, own):
        owners = getattr(self, "profile_owner", {})
        if own not in owners:
            return 404, b'{"error":"no member"}'
        self.profiles = getattr(self, "profiles", {})
        slot = (own, request.headers.get("x-divadi-profile-grant"))
        member, namespace = owners[own]
        current = self.profiles.get(slot) or {"protocol": "divadi-member-profile-1", "member": member,
                                              "namespace": namespace, "revision": 0, "data": {}}
        if request.method == "PUT":
            if request.headers.get("if-match") != '"%d"' % current["revision"]:
                return 409, json.dumps(current).encode()
            current = dict(current, revision=current["revision"] + 1, data=json.loads(request.body)["data"])
            self.profiles[slot] = current
        return 200, json.dumps(current).encode()

    def manifest(self, own):
        def reference(digest):
            return {"hash": digest, "size": len(self.blobs[digest])} if digest else None
        devices = [{"id": e["id"], "installation_id": e["id"], "name": e["name"], "revoked_at": None,
                    "current": reference(e["current"]), "previous": reference(e["previous"])}
                   for e in self.entries]
        return {"protocol": "divadi-cloud-1", "device_id": own, "devices": devices, "max_bytes": 6291456}
