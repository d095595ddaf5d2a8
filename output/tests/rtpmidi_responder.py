#!/usr/bin/python3
"""An RTP-MIDI (AppleMIDI) session responder on 127.0.0.1 for the output's
tests: it answers invitations and clock requests on a control and data port
pair and prints one JSON line per event it saw, MIDI commands read by
python3-mido. Usage: rtpmidi_responder.py MODE, where MODE is "ok",
"refuse-data" (OK on the control port, NO on the data port) or "no-clock"
(never answers a clock request). The first line is {"port": control port};
every event carries "t", its arrival on the system's monotonic clock.
"""
import json
import selectors
import socket
import struct
import sys
import time

import mido

SSRC = 0xCAFEBABE
mode = sys.argv[1] if len(sys.argv) > 1 else "ok"
started = time.monotonic()


def say(**event):
    event["t"] = time.monotonic()
    print(json.dumps(event), flush=True)


def bind_pair():
    for _ in range(64):
        control = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        control.bind(("127.0.0.1", 0))
        port = control.getsockname()[1]
        if port == 65535:
            control.close()
            continue
        data = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            data.bind(("127.0.0.1", port + 1))
        except OSError:
            control.close()
            continue
        return control, data
    raise SystemExit("no port pair")


def now10k():
    return int((time.monotonic() - started) * 10000)


def midi_payload(packet):
    header = packet[12]
    if header & 0x80:
        length = ((header & 0x0F) << 8) | packet[13]
        body = packet[14:14 + length]
    else:
        length = header & 0x0F
        body = packet[13:13 + length]
    parser = mido.Parser()
    parser.feed(body)
    return {"seq": struct.unpack(">H", packet[2:4])[0], "bytes": body.hex(),
            "commands": [m.hex() for m in parser]}


def handle(sock, name, packet, source):
    if packet[:2] != b"\xff\xff":
        if len(packet) >= 13 and packet[0] == 0x80:
            say(port=name, midi=midi_payload(packet))
        return
    command = packet[2:4].decode("ascii", "replace")
    if command == "IN":
        token = packet[8:12]
        say(port=name, command="IN", name=packet[16:].split(b"\0")[0].decode())
        reply = b"NO" if (mode == "refuse-data" and name == "data") else b"OK"
        sock.sendto(b"\xff\xff" + reply + struct.pack(">I", 2) + token + struct.pack(">I", SSRC) + b"peer\0",
                    source)
    elif command == "CK" and len(packet) == 36:
        count = packet[8]
        stamps = struct.unpack(">QQQ", packet[12:36])
        say(port=name, command="CK", count=count)
        if count == 0 and mode != "no-clock":
            sock.sendto(b"\xff\xffCK" + struct.pack(">IB3xQQQ", SSRC, 1, stamps[0], now10k(), 0), source)
    elif command == "BY":
        say(port=name, command="BY")


def main():
    control, data = bind_pair()
    selector = selectors.DefaultSelector()
    selector.register(control, selectors.EVENT_READ, "control")
    selector.register(data, selectors.EVENT_READ, "data")
    say(port=control.getsockname()[1])
    while True:
        for key, _ in selector.select():
            packet, source = key.fileobj.recvfrom(65536)
            handle(key.fileobj, key.data, packet, source)


if __name__ == "__main__":
    main()
