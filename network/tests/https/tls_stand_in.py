#!/usr/bin/python3
"""Loopback stand-ins for the HTTPS client's tests.

certs DIR      make a test CA (ca.pem) and a certificate for the web service
               host (server.pem, server.key) signed by it, plus an unrelated
               CA (other-ca.pem)
serve DIR      an HTTPS server with that certificate on 127.0.0.1; prints its
               port, then one JSON line per connection ({"connection": n})
               and per request ({"head", "body_size", "body_start"}). Replies by path:
               /size/N (N bytes), /status/N, /redirect, /silent (no answer),
               /close (the connection closed without an answer),
               /stream/N (N chunks of 4 bytes, one every 50 ms); any path with
               /samples/ as DIR/sample-reply says ({"status", "body_size",
               "length"}: the Content-Length, none to leave it out; and
               "framing": "cut" sends half the body and closes, "hold"
               sends half and the rest once DIR/sample-release exists)
proxy PORT [STATUS]
               a CONNECT proxy on 127.0.0.1 towards 127.0.0.1:PORT; prints
               its port, then each CONNECT head as a JSON line; answers
               STATUS (default 200) and relays after a 200
"""
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time

HOST = "divadi.nl"


def emit(value):
    sys.stdout.write(json.dumps(value) + "\n")
    sys.stdout.flush()


def make_certs(folder):
    def run(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)

    for name in ("ca", "other-ca"):
        run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=" + name)
    run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "server.key",
        "-out", "server.csr", "-subj", "/CN=" + HOST)
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=DNS:" + HOST + "\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


def read_head(stream):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = stream.recv(1)
        if not piece:
            return None
        data += piece
    return data.decode("latin-1")


def content_length(head):
    for line in head.split("\r\n")[1:]:
        name, _, value = line.partition(":")
        if name.strip().lower() == "content-length":
            return int(value.strip())
    return 0


def wait_for_file(path):
    for _ in range(6000):
        if os.path.exists(path):
            return True
        time.sleep(0.01)
    return False


def sample_reply(conn, folder):
    with open(os.path.join(folder, "sample-reply")) as f:
        spec = json.load(f)
    body = b"s" * spec["body_size"]
    head = b"HTTP/1.1 %d Sample\r\n" % spec["status"]
    if spec.get("length") is not None:
        head += b"Content-Length: %d\r\n" % spec["length"]
    else:
        head += b"Connection: close\r\n"
    framing = spec.get("framing")
    half = len(body) // 2
    if framing in ("cut", "hold"):
        conn.sendall(head + b"\r\n" + body[:half])
        if framing == "cut":
            conn.close()
            return
        if not wait_for_file(os.path.join(folder, "sample-release")):
            conn.close()
            return
        conn.sendall(body[half:])
    else:
        conn.sendall(head + b"\r\n" + body)
    if spec.get("length") is None:
        conn.close()


def reply(conn, path, folder):
    if "/samples/" in path:
        sample_reply(conn, folder)
    elif path.startswith("/size/"):
        body = b"x" * int(path[6:])
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nX-Stand-In: yes\r\n\r\n" % len(body) + body)
    elif path.startswith("/status/"):
        conn.sendall(b"HTTP/1.1 %s Status\r\nContent-Length: 2\r\n\r\nno" % path[8:].encode())
    elif path == "/redirect":
        conn.sendall(b"HTTP/1.1 302 Found\r\nLocation: /size/1\r\nContent-Length: 0\r\n\r\n")
    elif path == "/silent":
        time.sleep(30)
    elif path == "/close":
        conn.close()
    elif path.startswith("/stream/"):
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
        for _ in range(int(path[8:])):
            conn.sendall(b"4\r\ndata\r\n")
            time.sleep(0.05)
        conn.sendall(b"0\r\n\r\n")


def serve_connection(conn, folder):
    try:
        while True:
            head = read_head(conn)
            if head is None:
                return
            body = b""
            length = content_length(head)
            while len(body) < length:
                piece = conn.recv(length - len(body))
                if not piece:
                    return
                body += piece
            # Only the start of the body: the test reads these lines after
            # its request, and a long line would fill the pipe first.
            emit({"head": head, "body_size": len(body), "body_start": body[:64].decode("latin-1")})
            reply(conn, head.split(" ")[1], folder)
    except (OSError, ssl.SSLError):
        pass
    finally:
        conn.close()


def serve(folder):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    listener = socket.create_server(("127.0.0.1", 0))
    emit(listener.getsockname()[1])
    count = 0
    while True:
        raw, _ = listener.accept()
        # Sends at once, as a real service does: the head of a reply must not
        # wait 40 ms for the client's delayed acknowledgement of the last one.
        raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        count += 1
        emit({"connection": count})
        try:
            conn = context.wrap_socket(raw, server_side=True)
        except (OSError, ssl.SSLError):
            raw.close()
            continue
        threading.Thread(target=serve_connection, args=(conn, folder), daemon=True).start()


def relay(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        for s in (source, target):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def proxy(port, status):
    listener = socket.create_server(("127.0.0.1", 0))
    emit(listener.getsockname()[1])
    while True:
        conn, _ = listener.accept()
        head = read_head(conn)
        if head is None:
            conn.close()
            continue
        emit({"connect": head})
        if status != 200:
            conn.sendall(b"HTTP/1.1 %d Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n" % status)
            conn.close()
            continue
        far = socket.create_connection(("127.0.0.1", port))
        conn.sendall(b"HTTP/1.1 200 Connection Established\r\n\r\n")
        threading.Thread(target=relay, args=(conn, far), daemon=True).start()
        threading.Thread(target=relay, args=(far, conn), daemon=True).start()


if __name__ == "__main__":
    if sys.argv[1] == "certs":
        make_certs(sys.argv[2])
    elif sys.argv[1] == "serve":
        serve(sys.argv[2])
    else:
        proxy(int(sys.argv[2]), int(sys.argv[3]) if len(sys.argv) > 3 else 200)
