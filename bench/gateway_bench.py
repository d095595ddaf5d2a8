"""HTTPS through the real divadi's gateway proxy, beside the same requests
sent directly, on loopback.

The web service is `openssl s_server -WWW` for fresh connections (it ends
each connection after its answer) and tls_stand_in.py (network/tests/https)
for one reused connection, both with the same test CA and certificate; the
program is started headless with the two test variables, once towards each,
so its proxy dials them. For GETs of 1 KiB and 1 MiB, on fresh connections
(a TLS set-up per request, and a CONNECT through the proxy) and on one
reused connection, it prints the median of 200 requests through the proxy
beside the median of 200 direct ones (the floor), taken in turns in the same
run so that a change of the machine's load meets both alike, and their ratio
(target at most 1.2). Every socket of the bench sends at once (TCP_NODELAY),
as the program's own do: a segment held back for the other side's delayed
acknowledgement costs 40 ms on Linux.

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
SIZES = (1024, 1 << 20)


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
            raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        else:
            host, proxy_port, password = self.proxy
            raw = socket.create_connection((host, proxy_port), self.timeout)
            raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            credential = base64.b64encode(("duvizu:" + password).encode()).decode()
            raw.sendall(("CONNECT divadi.nl:443 HTTP/1.1\r\nProxy-Authorization: Basic %s\r\n\r\n"
                         % credential).encode())
            # Nothing follows the proxy's answer before the client's TLS
            # begins, so whole reads take no byte of the tunnel.
            answer = b""
            while not answer.endswith(b"\r\n\r\n"):
                piece = raw.recv(4096)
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


def medians_ms(context, port, proxy, size, fresh):
    """The median of RUNS direct and RUNS proxied requests, taken in turns
    (which goes first alternates), so that both meet the same machine."""
    times = {False: [], True: []}
    kept = {} if fresh else {through: connection(context, port, proxy if through else None)
                             for through in (False, True)}
    for run in range(RUNS):
        for through in ((False, True) if run % 2 == 0 else (True, False)):
            start = time.perf_counter()
            conn = connection(context, port, proxy if through else None) if fresh else kept[through]
            get(conn, size)
            if fresh:
                conn.close()
            times[through].append((time.perf_counter() - start) * 1000)
    for conn in kept.values():
        conn.close()
    return statistics.median(times[False]), statistics.median(times[True])


def openssl_www(folder):
    """`openssl s_server -WWW` serving /size/N from `folder`; the process and
    its port."""
    os.makedirs(os.path.join(folder, "www", "size"))
    for size in SIZES:
        with open(os.path.join(folder, "www", "size", str(size)), "wb") as f:
            f.write(b"x" * size)
    server = subprocess.Popen(["stdbuf", "-oL", "openssl", "s_server", "-WWW", "-accept", "127.0.0.1:0",
                               "-cert", os.path.join(folder, "server.pem"), "-key", os.path.join(folder, "server.key")],
                              cwd=os.path.join(folder, "www"), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True)
    for line in server.stdout:
        if line.startswith("ACCEPT "):
            # It prints a line per file served: drain them so it never blocks.
            threading.Thread(target=lambda: [None for _ in server.stdout], daemon=True).start()
            return server, int(line.rsplit(":", 1)[1])
    raise AssertionError("openssl s_server gave no port")


def stand_in(folder):
    """tls_stand_in.py serving in `folder`; the process and its port."""
    server = subprocess.Popen([sys.executable, STAND_IN, "serve", folder], stdout=subprocess.PIPE, text=True)
    port = int(server.stdout.readline())
    # The stand-in prints a line per request: drain it so it never blocks.
    threading.Thread(target=lambda: [None for _ in server.stdout], daemon=True).start()
    return server, port


def measure(executable, folder, name, port, fresh):
    """The figures of one kind of connection, with a program that dials `port`."""
    data = os.path.join(folder, name)
    app = Instance(executable, base_environment(
        DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1", DIVADI_SERVICE_TEST_ADDRESS="127.0.0.1:%d" % port,
        DIVADI_SERVICE_TEST_CA=os.path.join(folder, "ca.pem")), os.path.join(data, "headless-ipc.json"))
    try:
        app.wait_ready()
        with open(os.path.join(data, "gateway-client.json")) as f:
            client = json.load(f)
        proxy = ("127.0.0.1", client["port"], client["password"])
        context = ssl.create_default_context(cafile=os.path.join(folder, "ca.pem"))
        for size in SIZES:
            direct, proxied = medians_ms(context, port, proxy, size, fresh)
            print("GET %7d B, %s connection: proxy %.3f ms, direct (floor) %.3f ms, ratio %.2f (target 1.2)"
                  % (size, "fresh " if fresh else "reused", proxied, direct, proxied / direct))
    finally:
        app.kill()


def main(executable):
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([sys.executable, STAND_IN, "certs", scratch], check=True)
        for start, name, fresh in ((openssl_www, "fresh", True), (stand_in, "reused", False)):
            server, port = start(scratch)
            try:
                measure(executable, scratch, name, port, fresh)
            finally:
                server.kill()
                server.wait()


if __name__ == "__main__":
    main(sys.argv[1])
