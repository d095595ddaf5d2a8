#!/usr/bin/python3
"""A stop signal that comes while the IPC stand-in writes a large answer
lets the answer go out whole: the client of a call that was carried out
gets all of it, and the program still ends at once with status 0.

Usage: stop_answer_test.py <divadi executable>
"""

import json
import os
import signal
import socket
import sys
import tempfile
import time
import unittest

from divadi_instance import Instance, base_environment, wait_until

DIVADI = None
# Far above what the stop takes, as in busy_stop_test.py: a bound that holds
# on a loaded, sanitized machine.
STOP_BOUND = 3.0
# A small receive buffer keeps most of a large answer on the program's side
# until the client reads it.
RECEIVE_BUFFER = 64 * 1024
# How long the client waits for any one thing before the test fails.
PATIENCE = 30.0
SONGS = 100


def most_a_sender_buffers():
    """The most the system buffers on the sending side of a connection."""
    with open("/proc/sys/net/ipv4/tcp_wmem") as f:
        return int(f.read().split()[2])


def read_until_closed(connection):
    received = bytearray()
    while True:
        chunk = connection.recv(1 << 16)
        if not chunk:
            return bytes(received)
        received += chunk


class StopAnswer(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        data = os.path.join(self.scratch.name, "data")
        env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1")
        self.program = Instance(DIVADI, env, os.path.join(data, "headless-ipc.json"))
        self.program.wait_ready()

    def tearDown(self):
        self.program.kill()
        self.scratch.cleanup()

    def connect(self):
        connection = socket.socket()
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, RECEIVE_BUFFER)
        connection.settimeout(PATIENCE)
        connection.connect(("127.0.0.1", self.program.port))
        return connection

    def refuses_connections(self):
        try:
            socket.create_connection(("127.0.0.1", self.program.port)).close()
            return False
        except ConnectionRefusedError:
            return True

    def ask_for_state(self, connection):
        body = json.dumps({"path": "state", "body": {}}).encode()
        connection.sendall(b"POST /invoke/show_api HTTP/1.1\r\nAuthorization: Bearer %s\r\nContent-Length: %d\r\n\r\n"
                           % (self.program.token.encode(), len(body)) + body)

    # The client has not read a byte of its answer when the signal comes, and
    # reads it only once the stop has reached the IPC stand-in, which then
    # takes no new connection.
    def test_an_answer_being_written_at_the_stop_goes_out_whole(self):
        songs = [{"title": "Nummer %03d" % i, "lyrics": "la " * 10000} for i in range(SONGS)]
        self.program.invoke("show_api", {"path": "library/import_songs", "body": {"songs": songs}})
        with self.connect() as reader:
            self.ask_for_state(reader)
            reader.recv(1, socket.MSG_PEEK)  # the answer is being written
            self.program.process.send_signal(signal.SIGTERM)
            signalled = time.monotonic()
            self.assertTrue(wait_until(self.refuses_connections, PATIENCE))
            answer = read_until_closed(reader)
        code = self.program.process.wait(timeout=PATIENCE)
        took = time.monotonic() - signalled
        self.assertEqual(code, 0, self.program.process.stderr.read())
        self.assertLess(took, STOP_BOUND)

        head, _, body = answer.partition(b"\r\n\r\n")
        length = int(next(line.split(b":", 1)[1] for line in head.split(b"\r\n")
                          if line.lower().startswith(b"content-length:")))
        # Smaller, the answer would be in the system's buffers, out of the stop's reach.
        self.assertGreater(length, most_a_sender_buffers() + 2 * RECEIVE_BUFFER)
        self.assertEqual(len(body), length)
        self.assertEqual(len(json.loads(body)["ok"]["songs"]), SONGS)


if __name__ == "__main__":
    DIVADI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
