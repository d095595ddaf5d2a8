#!/usr/bin/python3
"""The serving side of a same-computer link, on python3-dissononce, in the
mixer app's place.

  link_responder.py FOLDER LABEL [LINK FILE NAME]

Listens on 127.0.0.1, writes FOLDER/mirl-local.json, or the link file
named (mode 0600, a fresh key), and answers each connection's one
envelope by FOLDER/plan.json as it is at that moment: {"ping": [replies],
"tool": [replies]}, used in turn (the last one again once a list runs
out); a reply is the object sent back, or "close" to close the connection
unanswered. A body {"op": "ping"} takes from "ping", any other from
"tool". Prints one JSON line per envelope as it came.
"""
import json
import os
import secrets
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import noise_peer  # noqa: E402

used = {}


def next_reply(folder, kind):
    with open(os.path.join(folder, "plan.json")) as f:
        replies = json.load(f).get(kind) or ["close"]
    n = used.get(kind, 0)
    used[kind] = n + 1
    return replies[min(n, len(replies) - 1)]


def serve(conn, folder, key, label):
    conn.settimeout(20)
    send, receive = noise_peer.handshake(conn, False, key, label)
    envelope = noise_peer.receive_message(conn, receive)
    print(json.dumps(envelope), flush=True)
    ping = envelope.get("body") == {"op": "ping"}
    reply = next_reply(folder, "ping" if ping else "tool")
    if reply != "close":
        noise_peer.send_message(conn, send, reply)


def main(folder, label, link_file="mirl-local.json"):
    key = secrets.token_bytes(32)
    listener = socket.create_server(("127.0.0.1", 0))
    path = os.path.join(folder, link_file)
    descriptor = os.open(path + ".tmp", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(descriptor, "w") as f:
        json.dump({"port": listener.getsockname()[1], "key": list(key)}, f)
    os.rename(path + ".tmp", path)
    while True:
        conn, _ = listener.accept()
        try:
            serve(conn, folder, key, label.encode())
        except (EOFError, OSError, ValueError):
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    main(*sys.argv[1:4])
