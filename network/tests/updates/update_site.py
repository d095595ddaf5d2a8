#!/usr/bin/python3
"""A loopback stand-in of the maker's site for the update and diagnosis tests.

update_site.py DIR   makes a test CA and a certificate for the site's host in
                     DIR (by openssl, as tls_stand_in.py does), serves HTTPS on
                     127.0.0.1 and prints its port.

Each request reads DIR/routes.json afresh: path -> {"status", "body" (text)
or "file" (a path), "mode"}. Modes: "length" (Content-Length, the default),
"chunked", "chunked_short" / "chunked_long" (chunked, a byte less / more
than the file), "length_plus" / "length_minus" (a byte more / less, with a
Content-Length that says so). Every request is appended to
DIR/requests.jsonl as {"method", "path", "headers", "body_hex"}.
"""
import json
import os
import socket
import ssl
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "https"))
from tls_stand_in import content_length, make_certs, read_head  # noqa: E402

LOCK = threading.Lock()


def read_request(stream):
    head = read_head(stream)
    if head is None:
        return None
    lines = head.split("\r\n")
    method, path, _ = lines[0].split(" ", 2)
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        if name:
            headers[name.strip().lower()] = value.strip()
    length = content_length(head)
    body = b""
    while len(body) < length:
        piece = stream.recv(65536)
        if not piece:
            break
        body += piece
    return method, path, headers, body


def body_of(route):
    if "file" in route:
        with open(route["file"], "rb") as f:
            return f.read()
    return route.get("body", "").encode()


def reply(stream, route):
    status = route.get("status", 200)
    body = body_of(route)
    mode = route.get("mode", "length")
    head = "HTTP/1.1 %d X\r\nConnection: close\r\n" % status
    if status == 302:
        head += "Location: https://divadi.nl/elders\r\n"
    if mode.startswith("chunked"):
        if mode == "chunked_short":
            body = body[:-1]
        elif mode == "chunked_long":
            body = body + b"x"
        stream.sendall((head + "Transfer-Encoding: chunked\r\n\r\n").encode())
        for at in range(0, len(body), 65536):
            piece = body[at:at + 65536]
            stream.sendall(b"%x\r\n" % len(piece) + piece + b"\r\n")
        stream.sendall(b"0\r\n\r\n")
        return
    if mode == "length_plus":
        body = body + b"x"
    elif mode == "length_minus":
        body = body[:-1]
    stream.sendall((head + "Content-Length: %d\r\n\r\n" % len(body)).encode())
    stream.sendall(body)


def serve_one(connection, context, folder):
    try:
        with context.wrap_socket(connection, server_side=True) as stream:
            request = read_request(stream)
            if request is None:
                return
            method, path, headers, body = request
            with LOCK:
                with open(os.path.join(folder, "requests.jsonl"), "a") as log:
                    log.write(json.dumps({"method": method, "path": path, "headers": headers,
                                          "body_hex": body.hex()}) + "\n")
                with open(os.path.join(folder, "routes.json")) as f:
                    routes = json.load(f)
            reply(stream, routes.get(path, {"status": 404, "body": ""}))
    except (OSError, ssl.SSLError):
        pass


def main(folder):
    make_certs(folder)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    sys.stdout.write("%d\n" % listener.getsockname()[1])
    sys.stdout.flush()
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve_one, args=(connection, context, folder), daemon=True).start()


if __name__ == "__main__":
    main(sys.argv[1])
