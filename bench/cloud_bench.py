"""Online library figures of the real divadi, headless, against the loopback
HTTPS stand-in of the web service (app/tests/cloud_stand_in.py).

With a 2,000-song library it prints, each beside its floor measured in the
same run, as a ratio (target 1.5x):
- upload: from `sync/now` after one edit until the stand-in has stored the
  new snapshot, beside curl's PUT of the same bytes to the stand-in;
- merge: a second device's round from `sync/now` until its library holds
  the first device's snapshot, beside curl's GET of that snapshot plus one
  write + fsync of its size.
Medians of five runs each.

Usage: cloud_bench.py <path of the divadi executable>
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests"))
from cloud_stand_in import StandIn  # noqa: E402
from divadi_instance import Instance, base_environment, wait_until  # noqa: E402

SONGS = 2000
IMPORT_PART = 500
LYRICS = ("Een regel tekst van het nummer, " * 20)[:600]
RUNS = 5
TOKENS = ["divadi_token1_" + c * 64 for c in "ab"]
IDS = ["aaaaaaaa-0000-4000-8000-00000000000%d" % n for n in (1, 2)]


def show(instance, path, body=None):
    answer = instance.invoke("show_api", {"path": path, "body": body or {}})
    assert "ok" in answer, answer
    return answer["ok"]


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
                      and not show(instance, "cloud/status")["busy"], 60), show(instance, "cloud/status")


def curl(service, *args):
    host, port = service.address.split(":")
    command = ["curl", "-s", "-o", "/dev/null", "--cacert", service.ca,
               "--connect-to", "divadi.nl:443:%s:%s" % (host, port)]
    began = time.monotonic()
    subprocess.run(command + list(args), check=True)
    return time.monotonic() - began


def write_and_flush(folder, size):
    path = os.path.join(folder, "floor.bin")
    began = time.monotonic()
    with open(path, "wb") as f:
        f.write(b"x" * size)
        f.flush()
        os.fsync(f.fileno())
    took = time.monotonic() - began
    os.unlink(path)
    return took


def line(name, seconds, floor):
    print("%-8s %8.1f ms   floor %8.1f ms   ratio %.2fx" % (name, seconds * 1000, floor * 1000, seconds / floor))


def main(executable):
    scratch = tempfile.mkdtemp(prefix="divadi-cloud-bench-")
    service = StandIn(scratch)
    instances = []
    try:
        for token, device_id, name in zip(TOKENS, IDS, ("Anna", "Bram")):
            service.add_device(token, device_id, name)
        a = start(executable, scratch, service, 1)
        instances.append(a)
        for part in range(0, SONGS, IMPORT_PART):
            songs = [{"title": "Nummer %04d" % i, "lyrics": LYRICS} for i in range(part, part + IMPORT_PART)]
            show(a, "library/import_songs", {"songs": songs})
        before = len(service.requests("GET manifest"))
        show(a, "cloud/connect", {"code": "divadi-cloud-1|https://divadi.nl|" + TOKENS[0]})
        settle(service, a, before)

        uploads, upload_floors = [], []
        for run in range(RUNS):
            show(a, "song/edit", {"song": {"id": "5e7a11c0-0000-4000-8000-%012d" % run, "title": "Run %d" % run},
                                  "heads": []})
            stored = len(service.requests("PUT snapshot"))
            began = time.monotonic()
            show(a, "sync/now")
            assert wait_until(lambda: service.entry(IDS[0])["current"] is not None
                              and len(service.requests("PUT snapshot")) > stored, 60)
            uploads.append(time.monotonic() - began)
            body = os.path.join(scratch, "snapshot.json")
            with open(body, "wb") as f:
                f.write(service.blobs[service.entry(IDS[0])["current"]])
            upload_floors.append(curl(service, "-X", "PUT", "-H", "Authorization: Bearer none",
                                      "--data-binary", "@" + body, "https://divadi.nl/api/bandapp/v1/snapshot"))
            settle(service, a, 0)
        size = len(service.blobs[service.entry(IDS[0])["current"]])

        merges, merge_floors = [], []
        b = start(executable, scratch, service, 2)
        instances.append(b)
        before = len(service.requests("GET manifest"))
        show(b, "cloud/connect", {"code": "divadi-cloud-1|https://divadi.nl|" + TOKENS[1]})
        settle(service, b, before)
        for run in range(RUNS):
            show(a, "song/edit", {"song": {"id": "5e7a11c0-0000-4000-9000-%012d" % run, "title": "Next %d" % run},
                                  "heads": []})
            before = len(service.requests("GET manifest"))
            show(a, "sync/now")
            settle(service, a, before)
            target = show(a, "peer/status")["digest"]
            began = time.monotonic()
            show(b, "sync/now")
            assert wait_until(lambda: show(b, "peer/status")["digest"] == target, 60)
            merges.append(time.monotonic() - began)
            current = service.entry(IDS[0])["current"]
            merge_floors.append(curl(service, "-H", "Authorization: Bearer " + TOKENS[1],
                                     "https://divadi.nl/api/bandapp/v1/snapshots/%s/%s" % (IDS[0], current))
                                + write_and_flush(scratch, size))
            settle(service, b, 0)

        print("cloud_bench: %d songs, snapshot %d bytes, median of %d" % (SONGS, size, RUNS))
        line("upload", statistics.median(uploads), statistics.median(upload_floors))
        line("merge", statistics.median(merges), statistics.median(merge_floors))
    finally:
        for instance in instances:
            instance.stop()
        service.stop()
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main(sys.argv[1])
