"""A headless divadi with every service it can run here busy at once, to be
stopped: linked to the online library of the web service stand-in
(cloud_stand_in.py, which also plays the assistant), a browser paired on
its bridge with an assistant turn streaming, a live session on its local
API, a desktop `mirl_turn` streaming through the IPC stand-in, and a second
instance of the band as its peer. Every online request of the program goes
through a tunnel of its gateway, so the streaming turns hold two open.

`BusyBand` holds what several such programs in turn share: the stand-in
and the peer. Run inside a network namespace of the caller's: the band's
peers listen on fixed ports of 127.0.0.x.
"""

import asyncio
import json
import os
import shutil
import signal
import ssl
import tempfile
import threading
import time
import urllib.request
import uuid

import websockets

from band_pki import Band
from browser_assistant_test import BASE, TOKEN, Connection, assistant_service, held_turn
from browser_session_test import ORIGIN, Browser, bridge_port, pairing_code, write_band
from divadi_instance import Instance, base_environment, started, wait_until
from mirl_turn_test import EventReader

BAND_KEY = "5f0e1d2c3b4a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0"
LOCAL_COOKIE = "divadi_local_setlist_v1"
WITHIN = 40.0
# The files that say where a running program listens; gone once it ended.
LINK_FILES = ("headless-ipc.json", "companion.json", "onboarding-local.json", "mirl-local.json")


def peer_address(n):
    return "127.0.0.%d:17768" % n


def show(instance, path, body=None):
    answer = instance.invoke("show_api", {"path": path, "body": {} if body is None else body})
    assert "ok" in answer, (path, answer)
    return answer["ok"]


def start_device(divadi, data, n, seeds, env, band=None):
    """A ready headless instance in `data`, in the band, its peer service on
    127.0.0.<n>; with `band` its bridge has a certificate of that band."""
    os.makedirs(data, mode=0o700)
    with open(os.path.join(data, "peer.json"), "w") as f:
        json.dump({"name": "Device %d" % n, "key": BAND_KEY, "enabled": True,
                   "seeds": [peer_address(s) for s in seeds]}, f)
    bridge = write_band(data, band) if band is not None else None
    env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1", DIVADI_PEER_TEST_BIND=peer_address(n),
                           DIVADI_PEER_TEST_DISCOVERY="0", **env)
    instance = Instance(divadi, env, os.path.join(data, "headless-ipc.json"))
    instance.env = env
    instance.bridge = bridge
    return started(instance, data)


class BusyBand:
    """The web service stand-in, the band's certificates and the running peer."""

    def __init__(self, divadi):
        self.divadi = divadi
        self.scratch = tempfile.mkdtemp(prefix="divadi-busy-stop-")
        self.service = assistant_service(self.scratch, self.open_conversation)
        self.held = {}  # conversation id -> its held turn
        self.band = Band()
        self.peer = start_device(divadi, os.path.join(self.scratch, "peer"), 3, [2], self.service.environment())
        self.programs = 0

    def open_conversation(self, request):
        conversation = str(uuid.uuid4())
        self.hold_turns(conversation)
        return 201, json.dumps({"id": conversation, "role": "member", "expires_at": 4102444800}).encode()

    def hold_turns(self, conversation):
        """The service holds every turn of `conversation` open."""
        self.held[conversation] = held_turn()
        self.service.overrides["POST %s/conversations/%s/turn" % (BASE, conversation)] = \
            lambda r: self.held[conversation]

    def busy_program(self):
        """A new program with its own data folder, started and kept busy."""
        self.programs += 1
        busy = BusyProgram(self, os.path.join(self.scratch, "program-%d" % self.programs))
        try:
            busy.start()
        except BaseException:
            busy.close()
            raise
        return busy

    def close(self):
        self.peer.kill()
        self.service.stop()
        shutil.rmtree(self.scratch)


class BusyProgram:
    """The program under test (`program`) and the clients that keep it busy;
    `stop` ends the program and answers its exit code and how long it took
    from the signal."""

    def __init__(self, band, data):
        self.owner = band
        self.data = data
        self.program = None
        self.desktop = None
        self.loop = None
        self.sockets = []

    def start(self):
        """Everything running and busy; `stores` then holds the stores the run wrote."""
        env = dict(self.owner.service.environment(), DIVADI_BROWSER_TEST_BIND="127.0.0.1:0")
        self.program = start_device(self.owner.divadi, self.data, 2, [3], env, self.owner.band)
        self.link_online()
        self.sync_with_peer()
        self.loop = asyncio.new_event_loop()
        threading.Thread(target=self.loop.run_forever, daemon=True).start()
        self.run(self.browser_turn())
        self.run(self.local_session())
        self.desktop_turn()
        self.stores = self.read_stores()

    def run(self, work):
        return asyncio.run_coroutine_threadsafe(work, self.loop).result(WITHIN)

    def link_online(self):
        show(self.program, "device/initialize", {"name": "Bandlaptop", "platform": "linux", "model": "test"})
        show(self.program, "cloud/connect", {"code": "divadi-cloud-1|https://divadi.nl|" + TOKEN})
        assert wait_until(lambda: show(self.program, "cloud/status")["name"] == "Carla"
                          and not show(self.program, "cloud/status")["busy"], WITHIN), "not linked online"

    def sync_with_peer(self):
        """A song added on the program reaches the peer over their band session."""
        song = {"id": str(uuid.uuid4()), "title": "Via de band"}
        show(self.program, "song/edit", {"song": song, "heads": []})
        assert wait_until(lambda: show(self.program, "state")["digest"] == show(self.owner.peer, "state")["digest"],
                          WITHIN), "the peers did not sync"
    async def browser_turn(self):
        """A paired browser whose assistant turn streams (the service holds it)."""
        browser = Browser()
        code = await asyncio.get_running_loop().run_in_executor(None, pairing_code, self.program)
        port = bridge_port(self.program)  # serving already: the pairing needed it
        _, host, root_file = self.program.bridge
        tls = ssl.create_default_context(cafile=root_file)
        socket = await websockets.connect("wss://127.0.0.1:%d/v1/ws" % port, ssl=tls,
                                          server_hostname=host, origin=ORIGIN, max_size=None, max_queue=None)
        self.sockets.append(socket)
        challenge = json.loads(await socket.recv())
        await socket.send(json.dumps({"type": "pair", "token": code, "browser": browser.browser_id,
                                      "public_key": browser.public_key, "name": "Telefoon van Anna"}))
        grant = json.loads(await socket.recv())["grant"]
        await socket.send(json.dumps({"proof": browser.proof(challenge, grant["payload"])}))
        assert json.loads(await socket.recv())["type"] == "ready"
        self.browser = Connection(browser, socket, challenge, grant)
        opened = await self.browser.finished_stream("mirl/open", {})
        self.conversation = opened[0]["data"]["id"]
        self.turn_stream = await self.browser.send("mirl/turn", {"message": "Wat spelen we hierna?"})
        await self.browser.until(lambda: "start" in self.browser.names(self.turn_stream))

    async def local_session(self):
        """A live session of the local pages, signed in with a local ticket."""
        base = "http://127.0.0.1:%d" % show(self.program, "bridge/status")["local_port"]
        ticket = json.dumps({"ticket": self.owner.band.local_ticket(str(uuid.uuid4()))}).encode()
        signed_in = await asyncio.get_running_loop().run_in_executor(None, self.sign_in, base, ticket)
        socket = await websockets.connect(base.replace("http", "ws") + "/local/ws", origin=base,
                                          extra_headers={"Cookie": LOCAL_COOKIE + "=" + signed_in})
        self.sockets.append(socket)
        await socket.recv()
        await socket.send(json.dumps({"type": "auth-local"}))
        assert json.loads(await socket.recv())["type"] == "ready"

    @staticmethod
    def sign_in(base, ticket):
        request = urllib.request.Request(base + "/local/session", data=ticket, method="POST",
                                         headers={"Origin": base, "Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=WITHIN) as response:
            return response.headers["Set-Cookie"].split(";")[0].split("=", 1)[1]

    def desktop_turn(self):
        """The desktop page's turn, streaming through the IPC stand-in."""
        conversation = str(uuid.uuid4())
        self.owner.hold_turns(conversation)
        self.desktop = EventReader(self.program, {"conversation": conversation, "body": {"text": "hoi"},
                                                  "onEvent": "__channel__"})
        assert self.desktop.next() is not None, "the desktop turn did not start"

    def read_stores(self):
        """The program's JSON files other than its link files, by name, as bytes."""
        found = {}
        for name in sorted(os.listdir(self.program.data)):
            if name.endswith(".json") and name not in LINK_FILES:
                with open(os.path.join(self.program.data, name), "rb") as f:
                    found[name] = f.read()
        return found

    def stop(self):
        """SIGTERM to the program: its exit code and the seconds to its end."""
        began = time.monotonic()
        self.program.process.send_signal(signal.SIGTERM)
        code = self.program.process.wait(timeout=60)
        took = time.monotonic() - began
        self.program.stderr = self.program.process.stderr.read()
        return code, took

    def close(self):
        """Ends whatever of it still runs."""
        if self.desktop is not None:
            self.desktop.kill()
        if self.loop is not None:
            for socket in self.sockets:
                # The program has gone: the close is the client's own end.
                asyncio.run_coroutine_threadsafe(socket.close(), self.loop).result(WITHIN)
            self.loop.call_soon_threadsafe(self.loop.stop)
        if self.program is not None:
            self.program.kill()
