#!/usr/bin/python3
"""The asking side of a same-computer link, on python3-dissononce.

  link_peer.py PORT KEY_HEX FILE [LABEL]

FILE holds a JSON array of envelopes. Each goes over a connection of its
own (LABEL, by default the onboarding link's, as prologue; the key as
pre-shared key; this side initiating);
one line is printed per envelope: the reply's JSON, or "closed" when the
server closed the connection (or refused it) without a reply.
"""
import json
import os
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import noise_peer  # noqa: E402

ONBOARDING_LABEL = b"divadi onboarding link v1"


def ask(port, key, label, envelope):
    try:
        conn = socket.create_connection(("127.0.0.1", port), timeout=20)
    except OSError:
        return "closed"
    try:
        conn.settimeout(20)
        send, receive = noise_peer.handshake(conn, True, key, label)
        noise_peer.send_message(conn, send, envelope)
        return json.dumps(noise_peer.receive_message(conn, receive), separators=(",", ":"), ensure_ascii=False)
    except (EOFError, OSError):
        return "closed"
    finally:
        conn.close()


def main(argv):
    port, key = int(argv[1]), bytes.fromhex(argv[2])
    label = argv[4].encode("ascii") if len(argv) > 4 else ONBOARDING_LABEL
    with open(argv[3], encoding="utf-8") as envelopes:
        for envelope in json.load(envelopes):
            print(ask(port, key, label, envelope), flush=True)


if __name__ == "__main__":
    main(sys.argv)
