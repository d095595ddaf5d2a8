#!/usr/bin/python3
"""The web service's certificate endpoint as a loopback stand-in.

certificate_stand_in.py CERT_DIR STATUS BODY_FILE
    HTTPS on 127.0.0.1 with CERT_DIR/server.pem and server.key; prints its
    port, then one JSON line per request ({"path", "authorization",
    "content_type", "body"}), and answers each with STATUS and the bytes of
    BODY_FILE.
"""
import json
import os
import socket
import ssl
import sys


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(4096)
        if not piece:
            return None
        data += piece
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    length = int(headers.get("content-length", "0"))
    while len(body) < length:
        piece = conn.recv(4096)
        if not piece:
            break
        body += piece
    return {"path": lines[0].split(" ")[1], "authorization": headers.get("authorization", ""),
            "content_type": headers.get("content-type", ""), "body": body.decode("utf-8", "replace")}


def main():
    folder, status, body_file = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(body_file, "rb") as f:
        answer = f.read()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        raw, _ = listener.accept()
        try:
            conn = context.wrap_socket(raw, server_side=True)
            request = read_request(conn)
            if request is None:
                continue
            print(json.dumps(request), flush=True)
            conn.sendall(b"HTTP/1.1 %d Answer\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
                         % (status, len(answer)) + answer)
            conn.close()
        except (OSError, ssl.SSLError):
            raw.close()


if __name__ == "__main__":
    main()
