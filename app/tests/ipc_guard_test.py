"""The IPC stand-in of the real divadi under unfriendly local callers:
connections that never finish a request, wrong tokens announcing large
bodies, and a flood of malformed requests.

Usage: ipc_guard_test.py <path of the divadi executable>
"""

import concurrent.futures
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from divadi_instance import Instance, base_environment, wait_until

DIVADI = None
CONNECTION_SLOTS = 64
HEADER_DEADLINE = 5.0
WRONG_TOKEN = "0" * 64


def resident_bytes(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmRSS")


def built_with_address_sanitizer(program):
    """Whether `program` runs under AddressSanitizer (it then links libasan)."""
    return "libasan" in subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout


def settled_growth(pid, before, limit, wait=3.0):
    # A call's arguments are freed on its pool thread just after its answer
    # went out, so the size is read again for a moment before it counts.
    end = time.monotonic() + wait
    while True:
        grown = resident_bytes(pid) - before
        if grown < limit or time.monotonic() > end:
            return grown
        time.sleep(0.05)


def accept_queue(port):
    """The connections on 127.0.0.1:`port` that the program has not accepted yet."""
    with open("/proc/net/tcp") as table:
        for line in list(table)[1:]:
            fields = line.split()
            if fields[3] == "0A" and int(fields[1].split(":")[1], 16) == port:  # 0A: listening
                return int(fields[4].split(":")[1], 16)  # a listener's receive queue is its accept queue
    raise AssertionError("nothing listens on port %d" % port)


def read_status_line(connection):
    """The status code of the answer on `connection`, read up to its headers."""
    received = b""
    while b"\r\n\r\n" not in received:
        chunk = connection.recv(4096)
        if not chunk:
            break
        received += chunk
    return int(received.split(b" ", 2)[1])


def closed_by_server(connection, within):
    connection.settimeout(within)
    try:
        return connection.recv(1) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


class IpcGuardTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        data = os.path.join(self.scratch.name, "data")
        self.app = Instance(DIVADI, base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1"),
                            os.path.join(data, "headless-ipc.json"))
        self.app.wait_ready()
        self.connections = []

    def tearDown(self):
        for connection in self.connections:
            connection.close()
        if self.app.process.poll() is None:
            self.app.stop()
        self.scratch.cleanup()

    def connect(self):
        connection = socket.create_connection(("127.0.0.1", self.app.port), timeout=10)
        self.connections.append(connection)
        return connection

    def skip_under_address_sanitizer(self):
        # AddressSanitizer keeps freed blocks in its quarantine, resident, so
        # what the program gave back does not show in its resident size.
        if built_with_address_sanitizer(DIVADI):
            self.skipTest("the resident size does not show freed memory under AddressSanitizer")

    def state_call(self):
        """show_api state with the token on a fresh connection; its status and how long it took."""
        body = json.dumps({"path": "state"}).encode()
        connection = self.connect()
        connection.settimeout(HEADER_DEADLINE - 1)
        began = time.monotonic()
        connection.sendall(b"POST /invoke/show_api HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                           b"Authorization: Bearer %s\r\nContent-Length: %d\r\n\r\n%s"
                           % (self.app.token.encode(), len(body), body))
        status = read_status_line(connection)
        return status, time.monotonic() - began

    # With every slot held by a connection that sent half a request line, a
    # caller with the token is answered at once (well before any deadline
    # frees a slot), and the connection that waited longest gave way to it.
    def test_half_open_connections_do_not_lock_out_a_caller(self):
        half_open = []
        for _ in range(CONNECTION_SLOTS):
            connection = self.connect()
            connection.sendall(b"POST /invoke/show_api HT")
            half_open.append(connection)
        self.assertTrue(wait_until(lambda: accept_queue(self.app.port) == 0), "not all of them were accepted")

        status, took = self.state_call()
        self.assertEqual(status, 200)
        self.assertLess(took, HEADER_DEADLINE - 1)
        self.assertTrue(closed_by_server(half_open[0], 1.0))
        self.assertFalse(closed_by_server(half_open[1], 0.2))

    # Wrong tokens announcing 16 MiB bodies are refused on their headers: the
    # 401 comes before any body byte is sent; the bodies sent anyway are
    # dropped, and the program's resident size stays where it was.
    def test_wrong_tokens_with_large_bodies_are_refused_at_the_headers(self):
        self.skip_under_address_sanitizer()
        body_size = 16 * 1024 * 1024

        def refused_upload():
            connection = self.connect()
            connection.sendall(b"POST /invoke/show_api HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               b"Authorization: Bearer %s\r\nContent-Length: %d\r\n\r\n"
                               % (WRONG_TOKEN.encode(), body_size))
            return connection

        def send_body(connection):
            chunk = b"x" * (1024 * 1024)
            try:
                for _ in range(body_size // len(chunk)):
                    connection.sendall(chunk)
            except OSError:
                pass  # closed after its time for dropping bytes

        first = refused_upload()  # the same path once, so that its code and buffers are in place
        self.assertEqual(read_status_line(first), 401)
        send_body(first)
        self.assertEqual(self.state_call()[0], 200)
        before = resident_bytes(self.app.process.pid)

        uploads = [refused_upload() for _ in range(16)]
        for connection in uploads:
            self.assertEqual(read_status_line(connection), 401)
        with concurrent.futures.ThreadPoolExecutor(16) as senders:
            list(senders.map(send_body, uploads))
        for connection in uploads:
            connection.close()
        self.assertEqual(self.state_call()[0], 200)
        grown = settled_growth(self.app.process.pid, before, 4 * 1024 * 1024)
        self.assertLess(grown, 4 * 1024 * 1024)

    # The memory of calls with large bodies goes back to the system once
    # they are answered, in a second burst as in the first.
    def test_large_calls_give_their_memory_back(self):
        self.skip_under_address_sanitizer()
        body = json.dumps({"path": "gateway/status", "padding": "x" * (15 * 1024 * 1024)}).encode()

        # The program reads each call's arguments on its one IPC thread, so
        # the last of eight waits for the seven before it: about 1 s each
        # alone, several on a loaded machine. The bound only keeps a hung
        # program from hanging the test; no time is asserted.
        def burst():
            with concurrent.futures.ThreadPoolExecutor(8) as callers:
                statuses = list(callers.map(
                    lambda _: self.app.post("show_api", body, "Bearer " + self.app.token, timeout=120)[0], range(8)))
            self.assertEqual(statuses, [200] * 8)

        burst()
        before = resident_bytes(self.app.process.pid)
        burst()
        grown = settled_growth(self.app.process.pid, before, 4 * 1024 * 1024)
        self.assertLess(grown, 4 * 1024 * 1024)

    # A flood of malformed requests leaves one line at once and one with the
    # count of the rest (the interval is far longer than the flood), and the
    # lines count every request.
    def test_a_flood_of_malformed_requests_is_counted_in_few_lines(self):
        sent = 0
        end = time.monotonic() + 2.0
        while time.monotonic() < end:
            connection = socket.create_connection(("127.0.0.1", self.app.port), timeout=10)
            connection.sendall(b"\x01\x02 nonsense\r\n\r\n")
            self.assertTrue(closed_by_server(connection, 10))
            connection.close()
            sent += 1
        self.assertGreater(sent, 100)
        self.assertEqual(self.state_call()[0], 200)
        self.assertEqual(self.app.stop(), 0)

        lines = self.app.stderr.splitlines()
        self.assertEqual(len(lines), 2, lines)
        counted = 0
        for line in lines:
            match = re.fullmatch(r"divadi: ipc: refused (\d+) requests? \((\d+) malformed\)", line)
            self.assertIsNotNone(match, line)
            counted += int(match.group(1))
        self.assertEqual(lines[0], "divadi: ipc: refused 1 request (1 malformed)")
        self.assertEqual(counted, sent)


if __name__ == "__main__":
    DIVADI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
