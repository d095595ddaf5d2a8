"""Start-up and served-time figures of the real divadi, headless.

Prints the time from process start to a ready headless-ipc.json with an
empty library, with a shared store near its 6 MiB limit, and with that plus
personal song variants up to a document of about 8 MiB; and, at 500, 2,000 and
4,000 songs, the served time of show_api song/select, song/step (the
page's next-song button) and song/edit over the IPC stand-in (request sent to last reply byte, p50 and p95) beside its
floor: writing, fsyncing and renaming the same library.json bytes, measured
in the same run.

Usage: ipc_bench.py <path of the divadi executable>
"""

import http.client
import json
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests"))
from divadi_instance import Instance, base_environment  # noqa: E402

SIZES = (500, 2000, 4000)
LYRICS_BYTES = 650  # 4,000 songs make a library.json of about 4.8 MiB
FULL_SONGS = 2000
FULL_LYRICS_BYTES = 2200  # near the 6 MiB limit of the shared store
VARIANT_SONGS = 1000
VARIANT_LYRICS_BYTES = 2300  # the personal variants take the document to about 8 MiB
PROFILE_ID = "7d1c0e7a-5b2f-4c3d-8e9f-0a1b2c3d4e5f"
IMPORT_PART = 500
ROUNDS = 100
FLOOR_ROUNDS = 50


def start(executable, data):
    env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1")
    ipc_file = os.path.join(data, "headless-ipc.json")
    began = time.monotonic()
    instance = Instance(executable, env, ipc_file)
    # Polled finely here: the instance's own wait polls every 50 ms.
    while not (os.path.exists(ipc_file) and os.path.getsize(ipc_file) > 0):
        if instance.process.poll() is not None or time.monotonic() - began > 20:
            raise SystemExit("divadi did not start: " + instance.process.stderr.read())
        time.sleep(0.001)
    seconds = time.monotonic() - began
    instance.wait_ready()
    return instance, seconds


class Client:
    """One kept-alive connection to the IPC stand-in."""

    def __init__(self, instance):
        self.connection = http.client.HTTPConnection("127.0.0.1", instance.port)
        self.headers = {"Authorization": "Bearer " + instance.token, "Content-Type": "application/json"}

    def timed(self, path, body):
        """The reply's bytes and the seconds from sending to its last byte."""
        request = json.dumps({"path": path, "body": body}).encode()
        began = time.perf_counter()
        self.connection.request("POST", "/invoke/show_api", request, self.headers)
        reply = self.connection.getresponse().read()
        return reply, time.perf_counter() - began

    def call(self, path, body=None):
        answer = json.loads(self.timed(path, body or {})[0])
        if "ok" not in answer:
            raise SystemExit("%s: %s" % (path, answer))
        return answer["ok"]


def lyrics_of(size):
    line = "la " * 30 + "\n"
    return (line * (size // len(line) + 1))[:size]


def import_songs(client, first, count, lyrics_bytes):
    """In parts of IMPORT_PART songs: an import is limited in size."""
    lyrics = lyrics_of(lyrics_bytes)
    for part in range(first, first + count, IMPORT_PART):
        songs = [{"title": "Nummer %04d" % i, "lyrics": lyrics} for i in range(part, min(part + IMPORT_PART, first + count))]
        client.call("library/import_songs", {"songs": songs})


def startup_seconds(executable, data, runs=5):
    times = []
    for _ in range(runs):
        instance, seconds = start(executable, data)
        times.append(seconds)
        instance.stop()
    return statistics.median(times)


def floor_seconds(data):
    """Write + fsync + rename of the live library.json's bytes."""
    with open(os.path.join(data, "library.json"), "rb") as f:
        text = f.read()
    tmp, target = os.path.join(data, "floor.tmp"), os.path.join(data, "floor.json")
    times = []
    for _ in range(FLOOR_ROUNDS):
        began = time.perf_counter()
        fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        os.write(fd, text)
        os.fsync(fd)
        os.close(fd)
        os.rename(tmp, target)
        times.append(time.perf_counter() - began)
    os.remove(target)
    return statistics.median(times), len(text)


def percentiles(times):
    ordered = sorted(times)
    return ordered[len(ordered) // 2], ordered[min(len(ordered) - 1, (len(ordered) * 95) // 100)]


def select_times(client, songs):
    return [client.timed("song/select", {"id": songs[i % 2]["id"]})[1] for i in range(ROUNDS)]


def step_times(client):
    return [client.timed("song/step", {"direction": 1})[1] for _ in range(ROUNDS)]


def edit_times(client, song, heads):
    times = []
    for i in range(ROUNDS):
        song = dict(song, notes="ronde %d" % i)
        reply, seconds = client.timed("song/edit", {"song": song, "heads": heads})
        heads = json.loads(reply)["ok"]["item_heads"]["song:" + song["id"]]
        times.append(seconds)
    return times


def print_served(name, songs, times, floor):
    p50, p95 = percentiles(times)
    print("%-11s %5d songs: p50 %7.2f ms  p95 %7.2f ms  floor %6.2f ms  ratio p50 %5.1f  p95 %5.1f" %
          (name, songs, p50 * 1000, p95 * 1000, floor * 1000, p50 / floor, p95 / floor))


def served_figures(executable, scratch):
    data = os.path.join(scratch, "served")
    instance, _ = start(executable, data)
    client = Client(instance)
    have = 0
    for size in SIZES:
        import_songs(client, have, size - have, LYRICS_BYTES)
        have = size
        state = client.call("state")
        songs = state["songs"][:2]
        heads = state["item_heads"]["song:" + songs[0]["id"]]
        floor, size_bytes = floor_seconds(data)
        print("library.json at %d songs: %.1f MiB" % (size, size_bytes / 2**20))
        print_served("song/select", size, select_times(client, songs), floor)
        print_served("song/step", size, step_times(client), floor)
        print_served("song/edit", size, edit_times(client, songs[0], heads), floor_seconds(data)[0])
    instance.stop()


def add_personal_variants(client, count, lyrics_bytes):
    """A personal profile, chosen, with a variant of its own lyrics for the first `count` songs."""
    context = client.call("state")["view"]["context"]
    client.call("view/definition/save", {"kind": "personal", "id": PROFILE_ID, "name": "Ik", "heads": [],
                                         "context": context})
    chosen = {"user": PROFILE_ID, "project": context.get("project")}
    client.call("view/settings", {"expected": context, "context": chosen})
    lyrics = lyrics_of(lyrics_bytes)
    for song in client.call("state")["songs"][:count]:
        client.call("view/layer/save", {"kind": "personal", "song_id": song["id"], "context": chosen,
                                        "fields": {"lyrics": lyrics}, "heads": []})


def print_startup(executable, data):
    size = os.path.getsize(os.path.join(data, "library.json"))
    print("start-up, %4.1f MiB library: %7.1f ms" % (size / 2**20, startup_seconds(executable, data) * 1000))


def startup_figures(executable, scratch):
    data = os.path.join(scratch, "start")
    print("start-up, empty library:   %7.1f ms" % (startup_seconds(executable, data) * 1000))
    instance, _ = start(executable, data)
    import_songs(Client(instance), 0, FULL_SONGS, FULL_LYRICS_BYTES)
    instance.stop()
    print_startup(executable, data)
    instance, _ = start(executable, data)
    add_personal_variants(Client(instance), VARIANT_SONGS, VARIANT_LYRICS_BYTES)
    instance.stop()
    print_startup(executable, data)


def main():
    executable = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        startup_figures(executable, scratch)
        served_figures(executable, scratch)


if __name__ == "__main__":
    main()
