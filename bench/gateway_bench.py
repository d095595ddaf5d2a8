"""HTTPS through the real divadi's gateway proxy, beside the same requests
sent directly, on loopback.

The web service is tls_stand_in.py (network/tests/https) with a test CA; the
program is started headless with the two test variables, so its proxy
dials the stand-in. For GETs of 1 KiB and 1 MiB, on fresh connections (a
TLS set-up per request, and a CONNECT through the proxy) and on one reused
connection, it prints the median of 200 requests through the proxy beside
the median of 200 direct ones (the floor, measured in the same run) and
their ratio (target at most 1.2).

Usage: gateway_bench.py <path of the divadi executable>
"""

import base64
import http.client
import json
import os
import socket
import ssl
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "app", "tests"))
from divadi_instance import Instance, base_environment  # noqa: E402

STAND_IN = os.path.join(HERE, "..", "network", "tests", "https", "tls_stand_in.py")
RUNS = 200


class DirectConnection(http.client.HTTPSConnection):
    """Dials `port`, or the proxy and CONNECTs through it, then checks the web
    service host's name on TLS."""

    def __init__(self, port, context, proxy=None):
        super().__init__("127.0.0.1", port, context=context, timeout=30)
        self.checked_context = context
        self.proxy = proxy

    def connect(self):
        if self.proxy is None:
            raw = socket.create_connection((self.host, self.port), self.timeout)
        else:
            host, proxy_port, password = self.proxy
            raw = socket.create_connection((host, proxy_port), self.timeout)
            credential = base64.b64encode(("duvizu:" + password).encode()).decode()
            raw.sendall(("CONNECT divadi.nl:443 HTTP/1.1\r\nProxy-Authorization: Basic %s\r\n\r\n"
                         % credential).encode())
            answer = b""
            while not answer.endswith(b"\r\n\r\n"):
                piece = raw.recv(1)
                if not piece:
                    raise OSError("proxy closed")
                answer += piece
            if not answer.startswith(b"HTTP/1.1 200 "):
                raise OSError(answer.decode())
        self.sock = self.checked_context.wrap_socket(raw, server_hostname="divadi.nl")


def connection(context, port, proxy=None):
    return DirectConnection(port, context, proxy)


def get(conn, size):
    conn.request("GET", "/size/%d" % size, headers={"Host": "divadi.nl"})
    reply = conn.getresponse()
    body = reply.read()
    assert reply.status == 200 and len(body) == size


def median_ms(context, port, proxy, size, fresh):
    times = []
    conn = None if fresh else connection(context, port, proxy)
    for _ in range(RUNS):
        start = time.perf_counter()
        if fresh:
            conn = connection(context, port, proxy)
        get(conn, size)
        if fresh:
            conn.close()
        times.append((time.perf_counter() - start) * 1000)
    if not fresh:
        conn.close()
    return statistics.median(times)


def main(executable):
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([sys.executable, STAND_IN, "certs", scratch], check=True)
        server = subprocess.Popen([sys.executable, STAND_IN, "serve", scratch], stdout=subprocess.PIPE, text=True)
        port = int(server.stdout.readline())
        data = os.path.join(scratch, "data")
        app = Instance(executable, base_environment(
            DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1", DIVADI_SERVICE_TEST_ADDRESS="127.0.0.1:%d" % port,
            DIVADI_SERVICE_TEST_CA=os.path.join(scratch, "ca.pem")), os.path.join(data, "headless-ipc.json"))
        try:
            app.wait_ready()
            with open(os.path.join(data, "gateway-client.json")) as f:
                client = json.load(f)
            proxy = ("127.0.0.1", client["port"], client["password"])
            context = ssl.create_default_context(cafile=os.path.join(scratch, "ca.pem"))
            # The stand-in prints a line per request: drain it so it never blocks.
            threading.Thread(target=lambda: [None for _ in server.stdout], daemon=True).start()
            for size in (1024, 1 << 20):
                for fresh in (True, False):
                    direct = median_ms(context, port, None, size, fresh)
                    proxied = median_ms(context, port, proxy, size, fresh)
                    print("GET %7d B, %s connection: proxy %.3f ms, direct (floor) %.3f ms, ratio %.2f (target 1.2)"
                          % (size, "fresh " if fresh else "reused", proxied, direct, proxied / direct))
        finally:
            app.kill()
            server.kill()


if __name__ == "__main__":
    main(sys.argv[1])
