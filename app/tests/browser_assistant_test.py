#!/usr/bin/python3
"""Band members' browsers talk to the assistant through a real bridge: the
headless divadi with a band certificate made here, linked to the online
library of the web service stand-in (cloud_stand_in.py), which also plays
the assistant service; python3-websockets plays the browsers.

Usage: browser_assistant_test.py <path of the divadi executable>
"""

import asyncio
import json
import os
import shutil
import ssl
import sys
import tempfile
import time
import unittest
import uuid

import websockets

from browser_session_test import ORIGIN, Browser, bridge_port, pairing_code, write_band
from cloud_stand_in import StandIn, Streamed
from divadi_instance import Instance, base_environment, wait_until

DIVADI = None
TOKEN = "divadi_token1_" + "c" * 64
DEVICE = "cccccccc-0000-4000-8000-000000000003"
BASE = "assistant"
MEMBER = {"role": "member"}
BUSY = "Mirl is even druk via dit bandtoestel. Probeer het zo opnieuw."
STILL_RUNNING = "Mirl is nog bezig met je vorige vraag."
WITHIN = 40.0


def sse(name, data):
    return ("event: %s\ndata: %s\n\n" % (name, json.dumps(data, ensure_ascii=False))).encode()


def finished_turn():
    """A turn that streams its answer in three deltas, one of them cut
    inside a character, and ends."""
    def pieces():
        yield sse("start", MEMBER)
        whole = sse("text", {"delta": "Het volgende nummer is "}) + sse("text", {"delta": "Zóë"})
        cut = whole.index("ó".encode()) + 1
        yield whole[:cut]
        yield whole[cut:]
        yield sse("text", {"delta": "."}) + sse("done", MEMBER)
    return Streamed(200, "text/event-stream", pieces())


def held_turn():
    """A turn that starts and then only keeps its connection alive, as the
    service does while it thinks, until the client goes away."""
    def pieces():
        yield sse("start", MEMBER)
        while True:
            time.sleep(0.05)
            yield b": ping\n\n"
    return Streamed(200, "text/event-stream", pieces())


class Connection:
    """One browser's open session: what it received, sorted by kind."""

    def __init__(self, browser, socket, challenge, grant):
        self.browser, self.socket, self.challenge, self.grant = browser, socket, challenge, grant
        self.replies = {}
        self.streams = {}
        self.ended = None

    @property
    def grant_id(self):
        return json.loads(self.grant["payload"])["id"]

    async def send(self, path, body):
        request = self.browser.request(self.challenge, path, body)
        await self.socket.send(json.dumps(request))
        return request["id"]

    async def until(self, holds):
        """Reads until `holds()` is true or the connection ends."""
        while not holds():
            try:
                message = json.loads(await asyncio.wait_for(self.socket.recv(), WITHIN))
            except websockets.ConnectionClosed:
                return
            kind = message.get("type")
            if kind == "reply":
                self.replies[message["id"]] = message
            elif kind == "mirl":
                self.streams.setdefault(message["stream"], []).append(message)
            elif kind == "error":
                self.ended = message["error"]

    def names(self, stream):
        return [event["event"] for event in self.streams.get(stream, [])]

    async def request(self, path, body):
        """The reply to one request."""
        request_id = await self.send(path, body)
        await self.until(lambda: request_id in self.replies)
        return request_id, self.replies[request_id]

    async def finished_stream(self, path, body):
        """The events of one accepted request's stream, up to its "end"."""
        request_id, reply = await self.request(path, body)
        assert reply["ok"], reply
        assert reply["value"] == {"accepted": True, "stream": request_id}, reply
        await self.until(lambda: "end" in self.names(request_id) or self.ended)
        return self.streams[request_id]


def assistant_service(scratch, open_conversation):
    """The web service stand-in with this device linked ("Carla"), whose
    assistant is ready for the web channel and opens conversations by
    `open_conversation`."""
    service = StandIn(scratch)
    service.add_device(TOKEN, DEVICE, "Carla")
    service.overrides["GET " + BASE] = lambda r: (200, json.dumps(
        {"channel": "web", "role": "member", "ready": True}).encode())
    service.overrides["POST " + BASE + "/conversations"] = open_conversation
    return service


class BrowserAssistant(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="divadi-browser-assistant-")
        self.service = assistant_service(self.scratch, self.open_conversation)
        self.turns = {}  # conversation id -> answers still to give, in turn
        self.data = os.path.join(self.scratch, "data")
        self.bridge_id, self.host, root_file = write_band(self.data)
        env = base_environment(DIVADI_SHOW_DATA=self.data, DIVADI_SHOW_HEADLESS="1",
                               DIVADI_BROWSER_TEST_BIND="127.0.0.1:0",
                               DIVADI_PEER_TEST_BIND="127.0.0.1:0", DIVADI_PEER_TEST_DISCOVERY="0",
                               **self.service.environment())
        self.instance = Instance(DIVADI, env, os.path.join(self.data, "headless-ipc.json"))
        self.instance.wait_ready()
        self.port = bridge_port(self.instance)
        self.tls = ssl.create_default_context(cafile=root_file)

    def tearDown(self):
        self.instance.stop()
        self.service.stop()
        shutil.rmtree(self.scratch)

    def open_conversation(self, request):
        conversation = str(uuid.uuid4())
        self.service.overrides["POST %s/conversations/%s/turn" % (BASE, conversation)] = \
            lambda r: self.turns[conversation].pop(0)
        return 201, json.dumps({"id": conversation, "role": "member", "expires_at": 4102444800}).encode()

    def show(self, path, body):
        return self.instance.invoke("show_api", {"path": path, "body": body})

    def link_online(self):
        assert "ok" in self.show("device/initialize", {"name": "Bandlaptop", "platform": "linux", "model": "test"})
        assert "ok" in self.show("cloud/connect", {"code": "divadi-cloud-1|https://divadi.nl|" + TOKEN})
        self.assertTrue(wait_until(lambda: self.service.requests("GET manifest")
                                   and not self.show("cloud/status", {})["ok"]["busy"], WITHIN))
        self.assertEqual(self.show("cloud/status", {})["ok"]["error"], "")

    async def paired(self, name):
        """A new browser, paired by code and ready."""
        browser = Browser()
        code = await asyncio.get_running_loop().run_in_executor(None, pairing_code, self.instance)
        # A held turn's keep-alive events pile up while the test talks to the
        # other browsers.
        socket = await websockets.connect("wss://127.0.0.1:%d/v1/ws" % self.port, ssl=self.tls,
                                          server_hostname=self.host, origin=ORIGIN, max_size=None,
                                          max_queue=None)
        challenge = json.loads(await socket.recv())
        await socket.send(json.dumps({"type": "pair", "token": code, "browser": browser.browser_id,
                                      "public_key": browser.public_key, "name": name}))
        grant = json.loads(await socket.recv())["grant"]
        await socket.send(json.dumps({"proof": browser.proof(challenge, grant["payload"])}))
        ready = json.loads(await socket.recv())
        self.assertEqual(ready["type"], "ready", ready)
        self.assertIn("mirl-1", ready["features"])  # the device is linked online
        return Connection(browser, socket, challenge, grant)

    async def opened(self, name):
        """A paired browser with its conversation; the conversation's id."""
        connection = await self.paired(name)
        events = await connection.finished_stream("mirl/open", {})
        self.assertEqual([e["event"] for e in events], ["result", "end"], events)
        self.assertEqual([e["n"] for e in events], [1, 2])
        result = events[0]["data"]
        self.assertTrue(result["created"])
        return connection, result["id"]

    def store(self):
        with open(os.path.join(self.data, "mirl-web.json")) as f:
            return json.load(f)

    async def scenario(self):
        a, conversation_a = await self.opened("Telefoon van Anna")
        opening = self.service.requests("POST " + BASE + "/conversations")[0]
        self.assertEqual(opening.headers["authorization"], "Bearer " + TOKEN)
        self.assertEqual(json.loads(opening.body), {"channel": "web", "app": "zezododa", "web_name": "Telefoon van Anna"})
        key_a = opening.headers["x-mirl-web-client"]
        self.assertRegex(key_a, "^[0-9a-f]{64}$")
        self.assertEqual(self.store()["records"][key_a]["conversation"], conversation_a)

        # A whole turn: numbered 1, 2, 3... without gaps, text as sent.
        self.turns[conversation_a] = [finished_turn(), held_turn()]
        events = await a.finished_stream("mirl/turn", {"message": "Wat spelen we hierna?"})
        self.assertEqual([e["n"] for e in events], list(range(1, len(events) + 1)))
        names = [e["event"] for e in events]
        self.assertEqual((names[0], names[-2], names[-1]), ("start", "done", "end"), names)
        self.assertEqual("".join(e["data"]["delta"] for e in events if e["event"] == "text"),
                         "Het volgende nummer is Zóë.")
        turn = self.service.requests("POST %s/conversations/%s/turn" % (BASE, conversation_a))[0]
        self.assertEqual(json.loads(turn.body), {"message": "Wat spelen we hierna?", "context": {"app": "Zezododa-web"}})
        self.assertEqual(turn.headers["x-mirl-web-client"], key_a)

        # Three turns in flight fill the device; a fourth waits its turn.
        held = self.turns[conversation_a][0]
        running = [(a, await a.send("mirl/turn", {"message": "En daarna?"}))]
        for name in ("Telefoon van Bram", "Telefoon van Cees"):
            other, conversation = await self.opened(name)
            self.turns[conversation] = [held_turn()]
            running.append((other, await other.send("mirl/turn", {"message": "Hoi"})))
        for connection, stream in running:
            await connection.until(lambda: "start" in connection.names(stream))
            self.assertTrue(connection.replies[stream]["ok"], connection.replies[stream])
        _, reply = await a.request("mirl/turn", {"message": "Nog een vraag"})
        self.assertEqual(reply["error"], STILL_RUNNING)
        d = await self.paired("Telefoon van Dirk")
        _, reply = await d.request("mirl/turn", {"message": "Hoi"})
        self.assertEqual(reply["error"], BUSY)

        # Withdrawing Anna's grant mid-turn forgets her record, ends her
        # stream and closes the turn's connection to the service.
        revoked = await asyncio.get_running_loop().run_in_executor(
            None, lambda: self.show("bridge/revoke", {"id": a.grant_id}))
        self.assertIn("ok", revoked)
        await a.until(lambda: False)
        self.assertIn(a.ended, ("Webkoppeling is gestopt of ingetrokken", None))
        self.assertNotIn("end", a.names(running[0][1]))
        self.assertTrue(held.closed.wait(WITHIN))
        store = self.store()
        self.assertNotIn(key_a, store["records"])
        self.assertIn({"conversation": conversation_a, "key": key_a}, store["deleted"])

    def test_streamed_turns_admission_and_a_withdrawn_grant(self):
        self.link_online()
        asyncio.run(self.scenario())


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    unittest.main()
