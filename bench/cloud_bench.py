"""Online library figures of the real divadi, headless, against the loopback
HTTPS stand-in of the web service (app/tests/cloud_stand_in.py).

With a 2,000-song library it prints, each beside its floor measured in the
same run, as a ratio (target 1.5x):
- upload: from `sync/now` after one edit until the stand-in has stored the
  new snapshot, beside the same PUT (same bytes, headers and token) sent by
  libcurl in this process on a reused connection;
- merge: a second device's round from `sync/now` until its library file
  holding the first device's snapshot is renamed into place, beside the
  GET of that snapshot sent the same way plus a write, fsync and rename of
  the bytes it brought.
Both ends are events (the stand-in's store, inotify's rename), not polls;
the bench reads the reply to `sync/now` only after the clock has stopped.
Medians of five runs each.

Usage: cloud_bench.py <path of the divadi executable>
"""

import http.client
import json
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "app", "tests"))
from cloud_stand_in import BASE, HOST, StandIn  # noqa: E402
from divadi_instance import Instance, base_environment, wait_until  # noqa: E402
from libcurl_floor import Curl  # noqa: E402
from renamed_file import RenamedFile  # noqa: E402

SONGS = 2000
IMPORT_PART = 500
LYRICS = ("Een regel tekst van het nummer, " * 20)[:600]
RUNS = 5
TOKENS = ["divadi_token1_" + c * 64 for c in "ab"]
IDS = ["aaaaaaaa-0000-4000-8000-00000000000%d" % n for n in (1, 2)]
USER_AGENT = "User-Agent: DIVADI-Zezododa/0.9.23"
WITHIN = 60


def show(instance, path, body=None):
    answer = instance.invoke("show_api", {"path": path, "body": body or {}})
    assert "ok" in answer, answer
    return answer["ok"]


def send_sync_now(instance):
    """Sends `sync/now` and leaves its reply unread: the time it takes the
    bench to read the status would count as the program's."""
    conn = http.client.HTTPConnection("127.0.0.1", instance.port, timeout=WITHIN)
    body = json.dumps({"path": "sync/now", "body": {}})
    conn.request("POST", "/invoke/show_api", body, {"Authorization": "Bearer " + instance.token})
    return conn


def read_reply(conn):
    reply = conn.getresponse()
    answer = json.loads(reply.read())
    conn.close()
    assert reply.status == 200 and "ok" in answer, answer


def start(executable, scratch, service, n):
    data = os.path.join(scratch, "device-%d" % n)
    os.makedirs(data, mode=0o700)
    env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1",
                           DIVADI_PEER_TEST_BIND="127.0.49.%d:17768" % n, DIVADI_PEER_TEST_DISCOVERY="0",
                           **service.environment())
    instance = Instance(executable, env, os.path.join(data, "headless-ipc.json"))
    instance.wait_ready()
    instance.data = data
    return instance


def settle(service, instance, before):
    assert wait_until(lambda: len(service.requests("GET manifest")) > before
                      and not show(instance, "cloud/status")["busy"], WITHIN), show(instance, "cloud/status")


class StoreTimes:
    """The moment the stand-in stores each snapshot the program uploads."""

    def __init__(self, service):
        self.service = service
        self.stored = threading.Event()
        self.at = None
        service.overrides["PUT snapshot"] = self.answer

    def answer(self, request):
        with self.service.lock:
            status, *rest = self.service.answer(request)
        if status == 200 and not request.headers.get("x-floor"):
            self.at = time.monotonic()
            self.stored.set()
        return (status, *rest)

    def wait(self):
        assert self.stored.wait(WITHIN), "no snapshot stored"
        self.stored.clear()
        return self.at


def durable_write(folder, data):
    """Seconds to write `data`, flush it and rename it into place."""
    path = os.path.join(folder, "floor.tmp")
    began = time.monotonic()
    with open(path, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.rename(path, os.path.join(folder, "floor.json"))
    return time.monotonic() - began


def line(name, seconds, floor):
    print("%-8s %8.1f ms   floor %8.1f ms   ratio %.2fx" % (name, seconds * 1000, floor * 1000, seconds / floor))


def fill_and_connect(executable, scratch, service):
    a = start(executable, scratch, service, 1)
    for part in range(0, SONGS, IMPORT_PART):
        songs = [{"title": "Nummer %04d" % i, "lyrics": LYRICS} for i in range(part, part + IMPORT_PART)]
        show(a, "library/import_songs", {"songs": songs})
    connect(service, a, 0)
    return a


def connect(service, instance, n):
    before = len(service.requests("GET manifest"))
    show(instance, "cloud/connect", {"code": "divadi-cloud-1|https://divadi.nl|" + TOKENS[n]})
    settle(service, instance, before)


def measure_uploads(service, a, floor):
    store = StoreTimes(service)
    url = "https://%s%ssnapshot" % (HOST, BASE)
    uploads, floors = [], []
    for run in range(RUNS):
        show(a, "song/edit", {"song": {"id": "5e7a11c0-0000-4000-8000-%012d" % run, "title": "Run %d" % run},
                              "heads": []})
        began = time.monotonic()
        conn = send_sync_now(a)
        uploads.append(store.wait() - began)
        read_reply(conn)
        settle(service, a, 0)
        current = service.entry(IDS[0])["current"]
        # The same PUT again: the bytes the stand-in holds, which it stores once more.
        status, _, took = floor.request("PUT", url, [
            "Authorization: Bearer " + TOKENS[0], USER_AGENT, "Content-Type: application/json",
            "If-Match: " + current, "X-Floor: 1"], service.blobs[current])
        assert status == 200, status
        floors.append(took)
    return uploads, floors


def measure_merges(service, a, b, floor, scratch):
    saved = RenamedFile(b.data, "library.json")
    merges, floors = [], []
    for run in range(RUNS):
        show(a, "song/edit", {"song": {"id": "5e7a11c0-0000-4000-9000-%012d" % run, "title": "Next %d" % run},
                              "heads": []})
        before = len(service.requests("GET manifest"))
        show(a, "sync/now")
        settle(service, a, before)
        target = show(a, "peer/status")["digest"]
        saved.drain()
        began = time.monotonic()
        conn = send_sync_now(b)
        at = saved.wait(WITHIN)
        assert at is not None, "no library saved"
        merges.append(at - began)
        read_reply(conn)
        assert wait_until(lambda: show(b, "peer/status")["digest"] == target, WITHIN)
        settle(service, b, 0)
        url = "https://%s%ssnapshots/%s/%s" % (HOST, BASE, IDS[0], service.entry(IDS[0])["current"])
        status, body, took = floor.request("GET", url, ["Authorization: Bearer " + TOKENS[1], USER_AGENT])
        assert status == 200, status
        floors.append(took + durable_write(scratch, body))
    saved.close()
    return merges, floors


def main(executable):
    scratch = tempfile.mkdtemp(prefix="divadi-cloud-bench-")
    service = StandIn(scratch)
    instances = []
    floor = Curl(HOST, service.address, service.ca)
    try:
        for token, device_id, name in zip(TOKENS, IDS, ("Anna", "Bram")):
            service.add_device(token, device_id, name)
        instances.append(fill_and_connect(executable, scratch, service))
        a = instances[0]
        # The floor's connection is open before its first timed request.
        assert floor.request("GET", "https://%s%smanifest" % (HOST, BASE),
                             ["Authorization: Bearer " + TOKENS[0], USER_AGENT])[0] == 200
        uploads, upload_floors = measure_uploads(service, a, floor)
        size = len(service.blobs[service.entry(IDS[0])["current"]])
        instances.append(start(executable, scratch, service, 2))
        connect(service, instances[1], 1)
        merges, merge_floors = measure_merges(service, a, instances[1], floor, scratch)

        print("cloud_bench: %d songs, snapshot %d bytes, median of %d" % (SONGS, size, RUNS))
        line("upload", statistics.median(uploads), statistics.median(upload_floors))
        line("merge", statistics.median(merges), statistics.median(merge_floors))
    finally:
        floor.close()
        for instance in instances:
            instance.stop()
        service.stop()
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main(sys.argv[1])
