"""Start-up and round-trip figures of the real divadi, headless.

Prints the time from process start to a ready headless-ipc.json with an
empty library and with one near the store limit (about 6 MiB; the document
limit of 8 MiB cannot be reached by the shared store alone), and the round-trip time of
show_api song/select over the IPC stand-in.

Usage: ipc_bench.py <path of the divadi executable>
"""

import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests"))
from divadi_instance import Instance, base_environment  # noqa: E402

SONGS = 2000
LYRICS_BYTES = 2200  # near the 6 MiB limit of the shared store
ROUNDS = 200


def start(executable, data):
    env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1")
    began = time.monotonic()
    instance = Instance(executable, env, os.path.join(data, "headless-ipc.json"))
    instance.wait_ready()
    return instance, time.monotonic() - began


def show_api(instance, path, body=None):
    answer = instance.invoke("show_api", {"path": path, "body": body or {}})
    if "ok" not in answer:
        raise SystemExit("%s: %s" % (path, answer))
    return answer["ok"]


def fill_library(instance):
    line = "la " * 30 + "\n"
    lyrics = (line * (LYRICS_BYTES // len(line) + 1))[:LYRICS_BYTES]
    songs = [{"title": "Nummer %04d" % i, "lyrics": lyrics} for i in range(SONGS)]
    show_api(instance, "library/import_songs", {"songs": songs})


def startup_seconds(executable, data, runs=5):
    times = []
    for _ in range(runs):
        instance, seconds = start(executable, data)
        times.append(seconds)
        instance.stop()
    return statistics.median(times)


def select_round_trips(instance):
    songs = [song["id"] for song in show_api(instance, "state")["songs"][:2]]
    times = []
    for i in range(ROUNDS):
        began = time.monotonic()
        show_api(instance, "song/select", {"id": songs[i % 2]})
        times.append(time.monotonic() - began)
    return statistics.median(times)


def main():
    executable = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, "data")
        print("start-up, empty library:   %7.1f ms" % (startup_seconds(executable, data) * 1000))
        instance, _ = start(executable, data)
        fill_library(instance)
        instance.stop()
        size = os.path.getsize(os.path.join(data, "library.json"))
        print("start-up, %4.1f MiB library: %7.1f ms" % (size / 2**20, startup_seconds(executable, data) * 1000))
        instance, _ = start(executable, data)
        print("show_api song/select round trip (%d songs): %6.2f ms" % (SONGS, select_round_trips(instance) * 1000))
        instance.stop()


if __name__ == "__main__":
    main()
