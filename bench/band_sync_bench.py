"""Band sync figures of the real divadi, headless, inside a network
namespace of its own (loopback only).

Prints the first full sync of a 2,000-song library between two instances
(from the second instance's start until both digests agree; it dials its
seed in its first pass, so the dial schedule adds no wait of its own;
target under 150 ms), with the part of it that is the second instance's
own start-up (until its IPC file is announced, polled every millisecond)
and the part after it, each beside the floor and the time from an edit on one device to its
arrival on the other, p50 and p95 over 50 edits (target p95 under
100 ms), each beside its floor measured in the same run: the library's
sync package sent once over a bare loopback TCP socket plus a plain parse
of the same bytes (every sync carries the whole package). The edit line
also shows a bare socket's 100-byte round trip. Then bands of 4 and 8
devices (the first seeds the others, each of them seeds the first), 20
edits each on the first: the slowest device's p95 (target under 100 ms).

An edit's clock runs from the moment its call is sent until a device shows
the new digest; the edit's own reply (the library's whole state) is read
only after that, so that the bench's reading of it is not counted. The
devices are asked from a process of their own, so that the askers do not
keep the bench's own interpreter from sending, reading and timing.

Usage: band_sync_bench.py <path of the divadi executable>
"""

import concurrent.futures
import contextlib
import http.client
import json
import multiprocessing
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import types

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests"))
from divadi_instance import Instance, base_environment  # noqa: E402
from ipc_bench import announced  # noqa: E402

KEY = "5f0e1d2c3b4a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0"
SONGS = 2000
IMPORT_PART = 500
LYRICS = ("Een regel tekst van het nummer, " * 20)[:600]
EDITS = 50
BAND_EDITS = 20
BANDS = (4, 8)
MOST_SEEDS = 16  # the most seed addresses the peer settings take


def start(executable, scratch, n, seeds):
    data = os.path.join(scratch, "device-%d" % n)
    os.makedirs(data, mode=0o700, exist_ok=True)
    with open(os.path.join(data, "peer.json"), "w") as f:
        json.dump({"name": "Apparaat %d" % n, "key": KEY, "enabled": True,
                   "seeds": ["127.0.0.%d:17768" % s for s in seeds]}, f)
    env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1",
                           DIVADI_PEER_TEST_BIND="127.0.0.%d:17768" % n, DIVADI_PEER_TEST_DISCOVERY="0")
    ipc_file = os.path.join(data, "headless-ipc.json")
    began = time.monotonic()
    instance = Instance(executable, env, ipc_file)
    instance.start_up = announced(ipc_file, instance.process, began)
    instance.wait_ready()
    return instance


def show(instance, path, body=None):
    answer = instance.invoke("show_api", {"path": path, "body": body or {}})
    assert "ok" in answer, answer
    return answer["ok"]


class SentCall:
    """A show_api call whose request has gone out at `began`. Its reply,
    which may be the library's whole state, is taken in as bytes beside
    whatever the bench does meanwhile and read as JSON only by `finish`."""

    def __init__(self, instance, path, body):
        self.connection = http.client.HTTPConnection("127.0.0.1", instance.port, timeout=60)
        self.connection.connect()
        request = json.dumps({"path": path, "body": body}).encode()
        headers = {"Authorization": "Bearer " + instance.token, "Content-Type": "application/json"}
        self.began = time.monotonic()
        self.connection.request("POST", "/invoke/show_api", request, headers)
        self.taker = threading.Thread(target=self.take_reply)
        self.taker.start()

    def take_reply(self):
        self.reply = self.connection.getresponse().read()
        self.answered = time.monotonic()

    def finish(self):
        """The seconds from sending to the reply's last byte."""
        self.taker.join()
        self.connection.close()
        answer = json.loads(self.reply)
        assert "ok" in answer, answer
        return self.answered - self.began


class Watch:
    """One device's peer status, asked on a kept-alive connection of its own."""

    def __init__(self, instance):
        self.connection = http.client.HTTPConnection("127.0.0.1", instance.port, timeout=60)
        self.headers = {"Authorization": "Bearer " + instance.token, "Content-Type": "application/json"}
        self.request = json.dumps({"path": "peer/status", "body": {}}).encode()

    def status(self):
        self.connection.request("POST", "/invoke/show_api", self.request, self.headers)
        answer = json.loads(self.connection.getresponse().read())
        assert "ok" in answer, answer
        return answer["ok"]

    def first_instant(self, shows, limit, what):
        """The instant of the first answer that `shows` what is awaited. A
        millisecond between asks keeps a band's worth of askers from taking
        the processors the devices need."""
        deadline = time.monotonic() + limit
        while not shows(self.status()):
            assert time.monotonic() < deadline, what
            time.sleep(0.001)
        return time.monotonic()


def status_shows(status, awaited):
    """Whether a peer status shows `awaited`: ("digest", text) or ("current", song id)."""
    kind, value = awaited
    return (status["digest"] if kind == "digest" else status["position"]["current"]) == value


def watch_loop(addresses, pipe):
    """The askers' process: for each (awaited, limit) it is sent, the instants
    at which its devices first show it, or None when the limit ran out for
    any of them; None ends it."""
    watches = [Watch(types.SimpleNamespace(port=port, token=token)) for port, token in addresses]
    while (asked := pipe.recv()) is not None:
        awaited, limit = asked
        try:
            pipe.send(wait_all(watches, lambda status: status_shows(status, awaited), limit, ""))
        except AssertionError:
            pipe.send(None)


class Watchers:
    """The devices' askers, threads of a process of their own. Asked from
    threads of the bench's own interpreter, a band's askers take its lock in
    turns with the thread that times a call and reads its reply (megabytes
    of state), and the call would be counted late; asked from a process each,
    they would ask many times as often and load the devices. The instants
    come from the system's monotonic clock, the same in every process."""

    def __init__(self, instances):
        forked = multiprocessing.get_context("fork")
        self.pipe, theirs = forked.Pipe()
        addresses = [(instance.port, instance.token) for instance in instances]
        self.process = forked.Process(target=watch_loop, args=(addresses, theirs), daemon=True)
        self.process.start()

    def first_instants(self, awaited, limit, what):
        """For each device, the instant at which it first showed `awaited`."""
        self.pipe.send((awaited, limit))
        instants = self.pipe.recv()
        assert instants is not None, what
        return instants

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.pipe.send(None)
        self.process.join()


def wait_all(watches, shows, limit, what):
    """For each device, the monotonic instant at which its status first
    `shows` what is awaited; all devices are asked side by side."""
    with concurrent.futures.ThreadPoolExecutor(len(watches)) as askers:
        return list(askers.map(lambda watch: watch.first_instant(shows, limit, what), watches))


# The peer status carries the digest without building the library's view.
def digest(instance):
    return show(instance, "peer/status")["digest"]


def wait_level(a, b, limit=60.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if digest(a) == digest(b):
            return True
        time.sleep(0.005)
    return False


def bare_transfer_seconds(size):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    payload = b"x" * size

    def receive():
        connection, _ = listener.accept()
        got = 0
        while got < size:
            got += len(connection.recv(1 << 16))
        connection.sendall(b"!")
        connection.close()

    thread = threading.Thread(target=receive)
    thread.start()
    began = time.monotonic()
    client = socket.create_connection(listener.getsockname())
    client.sendall(payload)
    client.recv(1)
    seconds = time.monotonic() - began
    client.close()
    thread.join()
    listener.close()
    return seconds


def plain_parse_seconds(text, rounds=5):
    best = None
    for _ in range(rounds):
        began = time.monotonic()
        json.loads(text)
        took = time.monotonic() - began
        best = took if best is None else min(best, took)
    return best


def bare_round_trip_seconds(rounds=200):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)

    def echo():
        connection, _ = listener.accept()
        while True:
            data = connection.recv(100)
            if not data:
                break
            connection.sendall(data)
        connection.close()

    thread = threading.Thread(target=echo)
    thread.start()
    client = socket.create_connection(listener.getsockname())
    client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    times = []
    for _ in range(rounds):
        began = time.monotonic()
        client.sendall(b"y" * 100)
        got = 0
        while got < 100:
            got += len(client.recv(100))
        times.append(time.monotonic() - began)
    client.close()
    thread.join()
    listener.close()
    return statistics.median(times)


def p50_p95(times):
    return statistics.median(times), statistics.quantiles(times, n=100)[94]


def run_in_own_namespace(main):
    """Runs main(executable) in a network namespace of its own, with only
    its loopback up: the script starts itself again under unshare."""
    if os.environ.get("DIVADI_BENCH_NETNS") != "1":
        env = dict(os.environ, DIVADI_BENCH_NETNS="1")
        sys.exit(subprocess.run(["unshare", "--net", sys.executable, "-B"] + sys.argv, env=env).returncode)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    main(os.path.abspath(sys.argv[1]))


@contextlib.contextmanager
def devices(executable):
    """Gives start_device(n, seeds), which starts an instance in one scratch
    folder; at the end every instance is stopped and the folder removed."""
    scratch = tempfile.mkdtemp()
    instances = []

    def start_device(n, seeds):
        instances.append(start(executable, scratch, n, seeds))
        return instances[-1]

    try:
        yield start_device
    finally:
        for instance in instances:
            instance.stop()
        shutil.rmtree(scratch)


def main(executable):
    with devices(executable) as start_device:
        a = start_device(2, [3])
        import_library(a, SONGS)
        text = show(a, "sync/export_text")
        package = len(text.encode())

        began = time.monotonic()
        b = start_device(3, [2])
        assert wait_level(a, b), "the libraries did not meet"
        full = time.monotonic() - began
        floor = bare_transfer_seconds(package) + plain_parse_seconds(text)
        after = full - b.start_up
        print("first full sync, %d songs (%d bytes): %8.1f ms  (target < 150 ms)  floor (bare socket + plain parse) "
              "%6.2f ms  ratio %6.1f" % (SONGS, package, full * 1000, floor * 1000, full / floor))
        print("  of which the second instance's start-up %6.1f ms, after it %8.1f ms  ratio %6.1f" %
              (b.start_up * 1000, after * 1000, after / floor))

        trip = bare_round_trip_seconds()
        p50, p95 = p50_p95(edit_arrivals(a, [b], EDITS)[0])
        print("edit to arrival, %d edits: p50 %7.1f ms  p95 %7.1f ms  (target p95 < 100 ms)  floor (bare socket + "
              "plain parse) %6.2f ms  ratio p50 %5.1f  p95 %5.1f  (100-byte round trip %5.3f ms)" %
              (EDITS, p50 * 1000, p95 * 1000, floor * 1000, p50 / floor, p95 / floor, trip * 1000))
    for size in BANDS:
        band_edits(executable, size, floor)


def import_library(instance, count):
    """`count` songs with lyrics, in parts: an import is limited in size."""
    for part in range(0, count, IMPORT_PART):
        songs = [{"title": "Nummer %04d" % i, "lyrics": LYRICS} for i in range(part, min(part + IMPORT_PART, count))]
        show(instance, "library/import_songs", {"songs": songs})


def start_band(start_device, size, prepare):
    """Device 2 seeds the first MOST_SEEDS of the others and each of them
    seeds it; `prepare(first)` runs before the others start. Gives the
    first and the others once every library is level with the first's."""
    numbers = list(range(2, 2 + size))
    first = start_device(2, numbers[1:1 + MOST_SEEDS])
    prepare(first)
    others = [start_device(n, [2]) for n in numbers[1:]]
    wanted = digest(first)
    wait_all([Watch(d) for d in others], lambda status: status["digest"] == wanted, 180,
             "the band did not receive the songs")
    return first, others


def edit_arrivals(first, others, edits):
    """Per other device, the seconds from each edit's send on `first` until
    that device holds the edited library."""
    own = Watch(first)
    times = [[] for _ in others]
    with Watchers(others) as watchers:
        for i in range(edits):
            before = own.status()["digest"]
            call = SentCall(first, "library/import_songs", {"songs": [{"title": "Bewerking %02d" % i}]})
            own.first_instant(lambda status: status["digest"] != before, 10, "edit %d was not taken" % i)
            after = own.status()["digest"]
            arrived = watchers.first_instants(("digest", after), 10, "edit %d did not arrive" % i)
            call.finish()
            for k, at in enumerate(arrived):
                times[k].append(at - call.began)
    return times


def band_edits(executable, size, floor):
    with devices(executable) as start_device:
        first, others = start_band(start_device, size, lambda first: import_library(first, SONGS))
        per_device = [p50_p95(times) for times in edit_arrivals(first, others, BAND_EDITS)]
        p50 = max(p for p, _ in per_device)
        p95 = max(p for _, p in per_device)
        print("band of %d, %d edits: slowest device p50 %7.1f ms  p95 %7.1f ms  (target p95 < 100 ms)  floor "
              "(bare socket + plain parse) %6.2f ms  ratio p95 %5.1f" %
              (size, BAND_EDITS, p50 * 1000, p95 * 1000, floor * 1000, p95 / floor))

if __name__ == "__main__":
    run_in_own_namespace(main)
