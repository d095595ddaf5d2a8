"""A browser's grant across the bridges of one band, inside a network
namespace of the test's own. Device A runs there; B and C each run in a
namespace of their own whose veth end is a port of A's Linux bridge, so
that every bridge serves on the band port and finds the others by mDNS as
on a LAN. A band made here (band_pki.py) signs the three bridges'
certificates; A's online link goes to the loopback stand-in of the maker's
web service (cloud_stand_in.py).

The browser is python3-websockets with a key of its own (Browser of
browser_session_test.py). A's administrator approves it as a browser of
this app: the service first takes the approval but its answer is lost,
and the grant A issued for it still admits the browser at A; then the
service takes it and answers, and with A's grant the browser is admitted
at A, and at B and C, which it finds in the endpoints
of A's "ready". A revokes: the session open at A ends, A refuses the grant
at once, B and C once their revocation pulls took A's withdrawal.

The same road for the LAN page in a phone's Chromium (lan_phone.py), run
in A's namespace, which the LAN bridge joins to B's and C's: its enrolment
takes A's approval from the service and the page connects to A. Started
again out of A's reach, it finds B among the devices A named and B admits
it. A revokes: the page at B shows the withdrawal once B pulled it, and
started again near A alone, A's refusal. C is out of the phone's reach.

Usage: browser_grant_netns_test.py <divadi executable> <node>
Exits 77 (skipped) where no network namespace can be made.
"""

import asyncio
import base64
import ctypes
import hashlib
import json
import os
import ssl
import subprocess
import sys
import threading
import unittest
import uuid

import websockets
from cryptography import x509
from cryptography.hazmat.primitives import serialization

import divadi_instance
from band_pki import Band, pem
from browser_session_test import Browser
from lan_phone import LanPhone
from onboarding_devices import WITHIN, OnboardingDevices, answer
from own_namespace import in_own_namespace
import stand_in_devices

TOKEN_A = "divadi_token1_" + "a" * 64
ID_A = "aaaaaaaa-0000-4000-8000-000000000001"
REQUEST = "eeeeeeee-0000-4000-8000-000000000005"
PHONE_REQUEST = "eeeeeeee-0000-4000-8000-000000000006"
BAND_PORT = 17770
ORIGIN = "https://divadi.nl"
LAN = "10.79.1."  # device n is LAN + n
LAN_BRIDGE = "dvbr"
WITHDRAWN = "Webkoppeling is gestopt of ingetrokken"
CONNECTED = "Verbonden met "
CLONE_NEWNET = 0x40000000
node = None  # the node executable the phone's driver runs on, from the command line
libc = ctypes.CDLL(None, use_errno=True)


def run(*command):
    subprocess.run(command, check=True, capture_output=True)


def in_namespace(namespace, call):
    """`call()` on a thread of its own that entered the network namespace
    `namespace` (under /run/netns), so that the sockets it makes are there."""
    outcome = {}

    def entered():
        fd = os.open("/run/netns/" + namespace, os.O_RDONLY)
        try:
            if libc.setns(fd, CLONE_NEWNET) != 0:
                outcome["error"] = OSError(ctypes.get_errno(), "setns " + namespace)
                return
        finally:
            os.close(fd)
        try:
            outcome["value"] = call()
        except BaseException as error:
            outcome["error"] = error
    thread = threading.Thread(target=entered)
    thread.start()
    thread.join()
    if "error" in outcome:
        raise outcome["error"]
    return outcome["value"]


async def receive(socket):
    return json.loads(await asyncio.wait_for(socket.recv(), 20))


async def until_end(socket):
    """The reason the bridge ended the session with."""
    while True:
        message = await receive(socket)
        if message.get("type") == "error":
            return message["error"]


class GrantAcrossBridges(OnboardingDevices):
    scratch_prefix = "divadi-browser-grant-"
    peer_subnet = "127.0.0"  # the namespace is this test's own
    devices = ((TOKEN_A, ID_A, "Anna"),)

    def setUp(self):
        super().setUp()
        self.band = Band()
        root_file = os.path.join(self.scratch, "band-root.pem")
        with open(root_file, "w") as f:
            f.write(pem(self.band.root))
        self.tls = ssl.create_default_context(cafile=root_file)
        self.browser = Browser()
        self.address_of = {}  # bridge id: its LAN address, as mDNS would tell the browser
        self.key_hash_of = {}  # bridge id: the SHA-256 of its certificate's key, Base64

    def namespace_on_lan(self, n):
        """A network namespace whose veth end has LAN address n and whose
        other end is a port of the LAN bridge."""
        name = "divadi-grant-%d-%d" % (os.getpid(), n)
        run("ip", "netns", "add", name)
        self.addCleanup(subprocess.run, ["ip", "netns", "delete", name], capture_output=True)
        port = "dvg%d" % n
        run("ip", "link", "add", port, "type", "veth", "peer", "name", "lan", "netns", name)
        # Taken out before the namespace (cleanups run last first): a deleted
        # namespace takes its veth pair down only later, and the next test's
        # port of the same name would then still find it there.
        self.addCleanup(subprocess.run, ["ip", "link", "delete", port], capture_output=True)
        run("ip", "link", "set", port, "master", LAN_BRIDGE, "up")
        inside = ("ip", "netns", "exec", name, "ip")
        run(*inside, "link", "set", "lo", "up")
        run(*inside, "addr", "add", LAN + "%d/24" % n, "dev", "lan")
        run(*inside, "link", "set", "lan", "up")
        return name

    def device_in(self, namespace, n):
        """Device n run inside `namespace`, its IPC reached from there."""
        instance = divadi_instance.start_band_device(["ip", "netns", "exec", namespace, stand_in_devices.executable],
                                                     self.scratch, n, {}, "127.0.0.1:17768")
        self.instances.append(instance)
        reach = instance.invoke
        instance.invoke = lambda command, args: in_namespace(namespace, lambda: reach(command, args))
        self.show(instance, "device/initialize", {"name": "Device %d" % n, "platform": "linux", "model": "test"})
        return instance

    def certify(self, instance, n):
        """The band's certificate on the device's bridge, serving on the band
        port; the bridge's id and host name."""
        request = self.show(instance, "bridge/certificate-request")
        csr = x509.load_pem_x509_csr(request["csr"].encode())
        bundle = self.band.bundle(request["id"], request["service"], csr.public_key())
        self.show(instance, "bridge/install-certificate", bundle)

        def serving():
            status = self.show(instance, "bridge/status")
            return status["ready"] and status["port"] == BAND_PORT
        self.assertTrue(divadi_instance.wait_until(serving, WITHIN), self.show(instance, "bridge/status"))
        self.address_of[bundle["id"]] = LAN + str(n)
        key = x509.load_pem_x509_certificate(bundle["certificate"].encode()).public_key().public_bytes(
            serialization.Encoding.DER, serialization.PublicFormat.SubjectPublicKeyInfo)
        self.key_hash_of[bundle["id"]] = base64.b64encode(hashlib.sha256(key).digest()).decode()
        return bundle["id"], bundle["hostname"]

    async def session(self, bridge_id, host, grant):
        """A session with `grant` on that bridge: its socket and "ready", or
        None and the reason the bridge ended it."""
        socket = await websockets.connect("wss://%s:%d/v1/ws" % (self.address_of[bridge_id], BAND_PORT),
                                          ssl=self.tls, server_hostname=host, origin=ORIGIN, open_timeout=20)
        challenge = await receive(socket)
        await socket.send(json.dumps({"type": "auth", "grant": grant}))
        answered = await receive(socket)
        if answered.get("type") == "prove":
            await socket.send(json.dumps({"proof": self.browser.proof(challenge, grant["payload"])}))
            answered = await receive(socket)
        if answered.get("type") == "ready":
            return socket, answered
        await socket.close()
        return None, answered.get("error")

    async def admitted(self, bridge_id, host, grant):
        """The "ready" of a session that must be admitted, its socket closed."""
        socket, ready = await self.session(bridge_id, host, grant)
        self.assertIsNotNone(socket, ready)
        await socket.close()
        return ready

    async def refused_within(self, bridge_id, host, grant):
        """The reason the bridge gives once it no longer admits `grant`; its
        last "ready" when it still admits it after WITHIN seconds."""
        loop = asyncio.get_running_loop()
        deadline = loop.time() + WITHIN
        while True:
            socket, reason = await self.session(bridge_id, host, grant)
            if socket is None:
                return reason
            await socket.close()
            if loop.time() > deadline:
                return reason
            await asyncio.sleep(0.2)

    async def endpoints_seen(self, bridge_id, host, grant, wanted):
        """The endpoints of a "ready" at that bridge once they name every id
        of `wanted` (the bridge discovers the others as they announce)."""
        loop = asyncio.get_running_loop()
        deadline = loop.time() + WITHIN
        while True:
            endpoints = (await self.admitted(bridge_id, host, grant))["endpoints"]
            if wanted <= {e["id"] for e in endpoints} or loop.time() > deadline:
                return {e["id"]: e for e in endpoints}
            await asyncio.sleep(0.2)

    def approve(self, a, request=REQUEST, joined=None):
        """A's approval of the join request of a browser (`joined`: its
        browser_id and public_key; this test's own by default); what A
        delivered with it to the service, and A's answer."""
        joined = joined or {"browser_id": self.browser.browser_id, "public_key": self.browser.public_key}
        self.service.overrides["POST onboarding/detail"] = answer(
            dict(joined, state="pending", service="setlist", name="Telefoon"))
        reply = a.invoke("onboarding_api", {"action": "host", "body": {"op": "approve", "input": {"id": request}}})
        sent = json.loads(self.service.requests("POST onboarding/approve")[-1].body)
        self.assertEqual(sent["id"], request)
        return sent["delivery"], reply

    def revoke(self, a, request, grant):
        """A's "host" revoke of the request whose grant is `grant`."""
        self.service.overrides["POST onboarding/detail"] = answer(
            {"state": "approved", "service": "setlist", "web_grant": json.loads(grant["payload"])["id"]})
        self.service.overrides["POST onboarding/revoke"] = answer({"state": "revoked"})
        revoked = a.invoke("onboarding_api", {"action": "host", "body": {"op": "revoke", "input": {"id": request}}})
        self.assertIn("ok", revoked, revoked)

    def band_of_three(self):
        """A, linked online with a song, and B and C in namespaces of their
        own, every bridge serving; A and each bridge's id and host name."""
        namespaces = {n: self.namespace_on_lan(n) for n in (2, 3)}
        a = self.start(1)
        b, c = (self.device_in(namespaces[n], n) for n in (2, 3))
        bridges = [self.certify(device, n) for n, device in ((1, a), (2, b), (3, c))]
        self.show(a, "song/edit", {"song": {"id": str(uuid.uuid4()), "title": "Alpha"}, "heads": []})
        self.link(a, TOKEN_A)
        return a, bridges

    async def grant_across_bridges(self):
        a, ((id_a, host_a), (id_b, host_b), (id_c, host_c)) = self.band_of_three()

        # The service takes the approval and its answer is lost: A reports the
        # failure, and the grant it handed on still lets the browser in.
        self.service.overrides["POST onboarding/approve"] = lambda request: "close"
        lost, reply = self.approve(a)
        self.assertIn("err", reply, reply)
        kept, reason = await self.session(id_a, host_a, lost["grant"])
        self.assertIsNotNone(kept, reason)
        await kept.close()

        self.service.overrides["POST onboarding/approve"] = answer({"state": "approved"})
        delivered, reply = self.approve(a)
        self.assertIn("ok", reply, reply)
        grant = delivered["grant"]
        claims = json.loads(grant["payload"])
        self.assertEqual((claims["issuer"], claims["browser"], claims["service"]),
                         (id_a, self.browser.browser_id, "setlist"))

        endpoints = await self.endpoints_seen(id_a, host_a, grant, {id_b, id_c})
        self.assertEqual({i: (endpoints[i]["host"], endpoints[i]["port"]) for i in (id_b, id_c) if i in endpoints},
                         {id_b: (host_b, BAND_PORT), id_c: (host_c, BAND_PORT)})
        for bridge_id, host in ((id_b, host_b), (id_c, host_c)):
            self.assertEqual((await self.admitted(bridge_id, host, grant))["bridge"], bridge_id)

        open_at_a, _ = await self.session(id_a, host_a, grant)
        self.assertIsNotNone(open_at_a)
        await asyncio.to_thread(self.revoke, a, REQUEST, grant)
        self.assertEqual(await until_end(open_at_a), WITHDRAWN)
        self.assertEqual((await self.session(id_a, host_a, grant))[1], WITHDRAWN)
        # B and C learn it only from A's revocation list, pulled over the LAN.
        for bridge_id, host in ((id_b, host_b), (id_c, host_c)):
            self.assertEqual(await self.refused_within(bridge_id, host, grant), WITHDRAWN, bridge_id)

    def test_a_grant_of_one_bridge_opens_the_bands_bridges_until_revoked(self):
        asyncio.run(self.grant_across_bridges())

    def phone_flags(self, reached, away):
        """Chromium's flags for a phone that reaches the bridges `reached`
        (id, host) at their LAN addresses and trusts their keys, and finds
        no address for the hosts `away`."""
        rules = ["MAP %s %s" % (host, self.address_of[i]) for i, host in reached]
        rules += ["MAP %s ~NOTFOUND" % host for host in away]
        keys = [self.key_hash_of[i] for i, _ in reached]
        return ["--host-resolver-rules=" + ", ".join(rules), "--ignore-certificate-errors-spki-list=" + ",".join(keys)]

    async def phone_across_bridges(self):
        a, (bridge_a, bridge_b, bridge_c) = self.band_of_three()
        (id_a, host_a), (id_b, host_b), (id_c, host_c) = bridge_a, bridge_b, bridge_c
        self.service.overrides["POST onboarding/approve"] = answer({"state": "approved"})
        # A knows B and C before the phone joins, as this test's own
        # browser, approved first, sees it.
        witness, _ = self.approve(a)
        await self.endpoints_seen(id_a, host_a, witness["grant"], {id_b, id_c})

        phone = LanPhone(node, stand_in_devices.executable)
        self.addCleanup(phone.stop)
        phone.call("open", args=self.phone_flags((bridge_a, bridge_b), (host_c,)))
        phone.call("tab")
        joined = phone.call("request", tab=0, id=PHONE_REQUEST)
        delivered, reply = self.approve(a, PHONE_REQUEST, joined)
        self.assertIn("ok", reply, reply)
        self.assertEqual(phone.call("deliver", tab=0, delivery=delivered)["state"], "complete")
        phone.call("shown", tab=0, texts=[CONNECTED + host_a])
        phone.call("close")

        # Out of A's reach, the phone finds B among the band's devices that
        # A's "ready" named.
        phone.call("open", args=self.phone_flags((bridge_b,), (host_a, host_c)))
        phone.call("tab")
        phone.call("shown", tab=0, texts=[CONNECTED + host_b])
        self.revoke(a, PHONE_REQUEST, delivered["grant"])
        # B ends the session only from A's revocation list, pulled over the LAN.
        # Until then a following page that B's replies do not feed may look
        # for another device and come back to B: B is the only one it reaches.
        seen = phone.call("shown", tab=0, texts=[WITHDRAWN])
        self.assertEqual({s for s in seen if s.startswith(CONNECTED)}, {CONNECTED + host_b}, seen)
        phone.call("close")

        # Back near A alone, the phone is refused there.
        phone.call("open", args=self.phone_flags((bridge_a,), (host_b, host_c)))
        phone.call("tab")
        seen = phone.call("shown", tab=0, texts=[WITHDRAWN])
        self.assertNotIn(CONNECTED + host_a, seen)
        phone.call("close")

    def test_a_phones_chromium_carries_the_grant_to_another_bridge_until_revoked(self):
        asyncio.run(self.phone_across_bridges())


# Loopback up, and the LAN's Linux bridge with A's address; with no querier
# on the LAN it floods multicast to every port.
LAN_OF_A = [["ip", "link", "set", "lo", "up"],
            ["ip", "link", "add", LAN_BRIDGE, "type", "bridge", "mcast_snooping", "0", "forward_delay", "0"],
            ["ip", "addr", "add", LAN + "1/24", "dev", LAN_BRIDGE],
            ["ip", "link", "set", LAN_BRIDGE, "up"]]


def in_network_namespace():
    # B and C live in namespaces that `ip netns` makes.
    if subprocess.run(["ip", "netns", "list"], capture_output=True).returncode:
        return False
    return in_own_namespace("DIVADI_BROWSER_GRANT_NETNS", LAN_OF_A)


if __name__ == "__main__":
    if not in_network_namespace():
        print("skipped: no network namespace can be made")
        sys.exit(77)
    stand_in_devices.executable = os.path.abspath(sys.argv.pop(1))
    node = sys.argv.pop(1)
    unittest.main()
