#!/usr/bin/python3
"""A loopback HTTPS stand-in of the assistant service for the mirl tests.

assistant_stand_in.py CERT_DIR PLAN_DIR

Serves with CERT_DIR's server.pem and server.key (the web service host's
certificate of network/tests/https/tls_stand_in.py) on 127.0.0.1 and prints
its port. Every request is answered by the file PLAN_DIR/replies.json as it
is at that moment: an object keyed by "METHOD PATH" whose value is a list of
replies, used in turn (the last one again once the list runs out):
  {"status": 200, "headers": [["Content-Type", "..."]], "body": "text",
   "cuts": [byte offsets], "hold": false}
The body (UTF-8) goes out in chunked encoding, cut into chunks at the given
byte offsets (inside a character, too), each chunk flushed on its own;
"length": true sends a Content-Length instead. With "hold" the connection
stays open after the body until the client closes it. With "gate":
{"at": offset, "file": name} the chunks from that byte offset on wait until
PLAN_DIR/name exists; when it does not appear within 30 s the connection is
dropped there. "unanswered": true closes the connection without an answer;
"drop_after": n (with "length") closes it after the head and n bytes of the
body.
Prints one JSON line per request ({"method", "path", "headers", "body"}, the
header names in lower case) and one per finished connection ({"closed": n}).
"""
import json
import os
import socket
import ssl
import sys
import threading
import time

lock = threading.Lock()
used = {}


def emit(value):
    with lock:
        sys.stdout.write(json.dumps(value) + "\n")
        sys.stdout.flush()


def read_head(conn, pending):
    while b"\r\n\r\n" not in pending:
        piece = conn.recv(65536)
        if not piece:
            return None, b""
        pending += piece
    head, _, rest = pending.partition(b"\r\n\r\n")
    return head.decode("latin-1"), rest


def next_reply(plan_dir, key):
    with open(os.path.join(plan_dir, "replies.json")) as f:
        replies = json.load(f).get(key) or [{"status": 404, "body": "{}", "length": True}]
    with lock:
        n = used.get(key, 0)
        used[key] = n + 1
    return replies[min(n, len(replies) - 1)]


def gate_opens(plan_dir, gate):
    deadline = time.monotonic() + 30
    while not os.path.exists(os.path.join(plan_dir, gate["file"])):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def send_reply(conn, reply, plan_dir):
    if reply.get("unanswered"):
        raise OSError("closed unanswered")
    body = reply.get("body", "").encode("utf-8")
    head = "HTTP/1.1 %d Stand-in\r\n" % reply.get("status", 200)
    for name, value in reply.get("headers", []):
        head += "%s: %s\r\n" % (name, value)
    if reply.get("length"):
        cut = reply.get("drop_after")
        conn.sendall((head + "Content-Length: %d\r\n\r\n" % len(body)).encode("latin-1") + body[:cut])
        if cut is not None:
            raise OSError("cut short")
        return
    conn.sendall((head + "Transfer-Encoding: chunked\r\n\r\n").encode("latin-1"))
    gate = reply.get("gate")
    extra = [gate["at"]] if gate else []
    cuts = [0] + sorted(c for c in reply.get("cuts", []) + extra if 0 < c < len(body)) + [len(body)]
    for start, end in zip(cuts, cuts[1:]):
        if gate and start == gate["at"] and not gate_opens(plan_dir, gate):
            raise OSError("gate stayed shut")
        if end > start:
            conn.sendall(b"%x\r\n" % (end - start) + body[start:end] + b"\r\n")
    conn.sendall(b"0\r\n\r\n")


def serve_connection(conn, number, plan_dir):
    pending = b""
    try:
        while True:
            head, pending = read_head(conn, pending)
            if head is None:
                return
            lines = head.split("\r\n")
            method, path = lines[0].split(" ")[:2]
            headers = {}
            for line in lines[1:]:
                name, _, value = line.partition(":")
                headers[name.strip().lower()] = value.strip()
            length = int(headers.get("content-length", "0"))
            while len(pending) < length:
                piece = conn.recv(65536)
                if not piece:
                    return
                pending += piece
            body, pending = pending[:length], pending[length:]
            emit({"method": method, "path": path, "headers": headers, "body": body.decode("utf-8", "replace")})
            reply = next_reply(plan_dir, method + " " + path)
            send_reply(conn, reply, plan_dir)
            if reply.get("hold"):
                while conn.recv(65536):
                    pass
                return
    except (OSError, ssl.SSLError):
        pass
    finally:
        conn.close()
        emit({"closed": number})


def main(cert_dir, plan_dir):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(cert_dir, "server.pem"), os.path.join(cert_dir, "server.key"))
    listener = socket.create_server(("127.0.0.1", 0))
    emit(listener.getsockname()[1])
    number = 0
    while True:
        raw, _ = listener.accept()
        number += 1
        try:
            conn = context.wrap_socket(raw, server_side=True)
        except (OSError, ssl.SSLError):
            raw.close()
            continue
        threading.Thread(target=serve_connection, args=(conn, number, plan_dir), daemon=True).start()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
