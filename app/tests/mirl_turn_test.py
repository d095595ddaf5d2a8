"""The assistant's turns and service calls of a real headless divadi,
linked to the online library of the loopback HTTPS stand-in of the maker's
web service (cloud_stand_in.py), watched through the IPC stand-in with
`curl -N` as the page's event stream.

Usage: mirl_turn_test.py <path of the divadi executable>
"""

import json
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

import divadi_instance
from cloud_stand_in import UNTIL_CLOSED, StandIn, Streamed

DIVADI = None
KEY = "5f0e1d2c3b4a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0"
TOKEN = "divadi_token1_" + "c" * 64
DEVICE_ID = "cccccccc-0000-4000-8000-000000000003"
CONVERSATION = "0f8fad5b-d9cb-469f-a165-70867728950e"
NEEDS_CODE = ("Mirl gebruikt de online apparaatcode. Koppel eerst de online bibliotheek "
              "(Instellingen → Online bibliotheek).")
REFUSED = "Deze Mirl-aanvraag is niet toegestaan"
WITHIN = 40.0


def turn_route(conversation):
    return "POST assistant/conversations/%s/turn" % conversation


def cut(data, offsets):
    """`data` in pieces at the given byte offsets (inside characters, too)."""
    edges = [0] + offsets + [len(data)]
    return [data[a:b] for a, b in zip(edges, edges[1:]) if b > a]


class EventReader:
    """A `curl -N` call of /invoke/mirl_turn, read event by event."""

    def __init__(self, instance, args):
        self.process = subprocess.Popen(
            ["curl", "-N", "-s", "-X", "POST", "-H", "Authorization: Bearer " + instance.token,
             "-H", "Content-Type: application/json", "--data-binary", "@-",
             "http://127.0.0.1:%d/invoke/mirl_turn" % instance.port],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, encoding="utf-8")
        self.process.stdin.write(json.dumps(args))
        self.process.stdin.close()

    def next(self):
        """(name, data) of the next event; name "" for a channel message; None at the end."""
        name, data = "", None
        for line in self.process.stdout:
            line = line.rstrip("\n")
            if line.startswith("event: "):
                name = line[len("event: "):]
            elif line.startswith("data: "):
                data = line[len("data: "):] if data is None else data + "\n" + line[len("data: "):]
            elif line == "" and data is not None:
                return name, json.loads(data)
        return None

    def all(self):
        events = []
        while (event := self.next()) is not None:
            events.append(event)
        self.process.wait()
        self.process.stdout.close()
        return events

    def kill(self):
        self.process.kill()
        self.process.wait()
        if not self.process.stdout.closed:
            self.process.stdout.close()


def messages(events):
    return [data for name, data in events if name == ""]


class MirlTurn(unittest.TestCase):
    # Class clean-ups, not a tear-down: they also run when the set-up fails part way.
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="divadi-mirl-turn-")
        cls.addClassCleanup(shutil.rmtree, cls.scratch)
        cls.service = StandIn(cls.scratch)
        cls.addClassCleanup(cls.service.stop)
        cls.service.add_device(TOKEN, DEVICE_ID, "Anna")
        cls.device = divadi_instance.start_band_device(DIVADI, cls.scratch, 1, cls.service.environment(),
                                                       "127.0.52.1:17768", KEY)
        cls.addClassCleanup(cls.device.stop)
        cls.show(cls.device, "device/initialize", {"name": "Device 1", "platform": "linux", "model": "test"})
        cls.show(cls.device, "cloud/connect", {"code": "divadi-cloud-1|https://divadi.nl|" + TOKEN})
        assert divadi_instance.wait_until(lambda: cls.show(cls.device, "cloud/status").get("name") == "Anna", WITHIN)

    @staticmethod
    def show(instance, path, body=None):
        answer = instance.invoke("show_api", {"path": path} if body is None else {"path": path, "body": body})
        assert "ok" in answer, answer
        return answer["ok"]

    def turn(self, conversation, instance=None):
        return EventReader(instance or self.device, {"conversation": conversation, "body": {"text": "hoi"},
                                                     "onEvent": "__channel__"})

    def assistant_requests(self):
        return [key for key in self.service.keys() if key.split(" ")[1].startswith("assistant")]

    def test_events_arrive_as_they_come_then_the_reply(self):
        long_line = ('data: "' + "é" * 300_000 + '"\n').encode()
        stream = ('event: delta\ndata: {"t":"héllo €"}\n\n'.encode() + b": keep going\n" + long_line + b"\n"
                  + b'event: done\r\ndata: {"role":"member"}\r\n\r\n')
        first = stream.index(b"\n\n") + 2
        line = stream.index(long_line)
        # Chunks end inside é and inside €, and one at the 512 KiB cut of the
        # long line, which falls inside an é: none may break the stream.
        inside = [stream.index("é".encode()) + 1, stream.index("€".encode()) + 2]
        at_cut = [line + 524_288, line + 524_288 + 3]
        gate = threading.Event()
        pieces = cut(stream[:first], inside) + [gate] + [p for p in cut(stream, [first] + at_cut) if p][1:]
        self.service.overrides[turn_route(CONVERSATION)] = lambda request: Streamed(
            200, "text/event-stream; charset=utf-8", pieces)
        reader = self.turn(CONVERSATION)
        try:
            # The first event is out before the service sends the rest.
            self.assertEqual(reader.next(), ("", {"data": {"t": "héllo €"}, "event": "delta"}))
            gate.set()
            events = reader.all()
        finally:
            reader.kill()
        self.assertEqual(messages(events), [
            {"data": {}, "event": "ping"},
            {"data": None, "event": "message"},
            {"data": {"role": "member"}, "event": "done"},
            {"event": "end"},
        ])
        self.assertEqual(events[-1], ("reply", {"ok": None}))
        request = self.service.requests(turn_route(CONVERSATION))[-1]
        self.assertEqual(request.headers["authorization"], "Bearer " + TOKEN)
        self.assertEqual(request.headers["accept"], "text/event-stream")
        self.assertEqual(request.headers["content-type"], "application/json")
        self.assertNotIn("x-mirl-web-client", request.headers)
        self.assertEqual(json.loads(request.body), {"text": "hoi"})

    def test_a_page_that_went_away_stops_the_turn(self):
        conversation = "1f8fad5b-d9cb-469f-a165-70867728950e"
        gate = threading.Event()
        answer = Streamed(200, "text/event-stream", [b"data: 1\n\n", gate, UNTIL_CLOSED])
        self.service.overrides[turn_route(conversation)] = lambda request: answer
        reader = self.turn(conversation)
        self.assertEqual(reader.next(), ("", {"data": 1, "event": "message"}))
        reader.kill()
        gate.set()
        # Each comment line is a "ping" for the page; once its sends fail the
        # program stops reading and closes the service's connection.
        self.assertTrue(answer.closed.wait(WITHIN))

    def test_answers_that_are_no_stream_and_turns_that_never_start(self):
        upper = CONVERSATION.upper()
        self.service.overrides[turn_route(upper)] = lambda request: (404, b'{"error":"Weg"}')
        second = "2f8fad5b-d9cb-469f-a165-70867728950e"
        self.service.overrides[turn_route(second)] = lambda request: (200, b"no json")
        cases = [
            (upper, [{"data": {"error": "Weg", "status": 404}, "event": "error"}, {"event": "end"}]),
            (second, [{"data": {}, "event": "result"}, {"event": "end"}]),
            ("{" + CONVERSATION[:34] + "}", [{"data": {"error": "Onbekend gesprek"}, "event": "fail"}]),
            (CONVERSATION.replace("-", ""), [{"data": {"error": "Onbekend gesprek"}, "event": "fail"}]),
        ]
        for conversation, expected in cases:
            with self.subTest(conversation=conversation):
                before = self.assistant_requests()
                events = self.turn(conversation).all()
                self.assertEqual(messages(events), expected)
                self.assertEqual(events[-1], ("reply", {"ok": None}))
                sent = len(self.assistant_requests()) - len(before)
                self.assertEqual(sent, 0 if expected[0]["event"] == "fail" else 1)

    def test_proxy_sends_only_the_allowed_shapes(self):
        self.service.overrides["GET assistant"] = lambda request: (200, b'{"hello":1}')
        self.service.overrides["POST assistant/conversations"] = lambda request: (200, b'{"id":"x"}')
        self.service.overrides["GET assistant/usage"] = lambda request: (403, b'{"error":"Nee"}')
        self.service.overrides["GET assistant/memory"] = lambda request: (204, b"")
        sent = [
            ({"method": "GET", "path": ""}, {"ok": {"hello": 1}}),
            ({"method": "POST", "path": "/conversations", "body": {}}, {"ok": {"id": "x"}}),
            ({"method": "GET", "path": "/usage", "body": None}, {"err": "Nee"}),
            ({"method": "GET", "path": "/memory"}, {"err": "Antwoord van Mirl is onleesbaar"}),
        ]
        refused = [
            {"method": "GET", "path": "/"},
            {"method": "get", "path": "/usage"},
            {"method": "GET", "path": "/conversations/"},
            {"method": "POST", "path": ""},
            {"method": "GET", "path": "/memory/" + CONVERSATION},
            {"method": "POST", "path": "/conversations/%s/help/undo" % CONVERSATION},
            {"method": "POST", "path": "/conversations/%s/help/prepare" % CONVERSATION[:35]},
        ]
        before = len(self.assistant_requests())
        for args in refused:
            with self.subTest(args=args):
                self.assertEqual(self.device.invoke("mirl_api", args), {"err": REFUSED})
        self.assertEqual(len(self.assistant_requests()), before)
        for args, expected in sent:
            with self.subTest(args=args):
                self.assertEqual(self.device.invoke("mirl_api", args), expected)
        base = self.service.requests("GET assistant")[-1]
        self.assertEqual(base.headers["authorization"], "Bearer " + TOKEN)
        self.assertEqual(base.headers["accept"], "application/json")
        self.assertNotIn("content-type", base.headers)
        self.assertEqual(base.body, b"")
        created = self.service.requests("POST assistant/conversations")[-1]
        self.assertEqual((created.headers["content-type"], created.body), ("application/json", b"{}"))
        self.assertNotIn("content-type", self.service.requests("GET assistant/usage")[-1].headers)

    def test_without_the_device_code_nothing_starts(self):
        unlinked = divadi_instance.start_band_device(DIVADI, self.scratch, 2, self.service.environment(),
                                                     "127.0.52.2:17768")
        try:
            events = self.turn(CONVERSATION, unlinked).all()
            self.assertEqual(events, [("reply", {"err": NEEDS_CODE})])
            self.assertEqual(unlinked.invoke("mirl_api", {"method": "GET", "path": ""}), {"err": NEEDS_CODE})
            # A turn needs its channel: without one the framework refuses it.
            refused = unlinked.invoke("mirl_turn", {"conversation": CONVERSATION, "body": None, "onEvent": 1})
            self.assertIn("err", refused)
        finally:
            unlinked.stop()


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    unittest.main()
