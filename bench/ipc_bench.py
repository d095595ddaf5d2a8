"""Start-up and served-time figures of the real divadi, headless.

Prints the time from process start to a ready headless-ipc.json with an
empty library, with a shared store near its 6 MiB limit, and with that plus
personal song variants up to a document of about 8 MiB, each beside its floor:
a minimal program's start (a shell that writes the file), plus a plain strict
read of the same library.json. Then the served time of a 15 MiB show_api
call (gateway/status with a padding member), alone and eight at once, beside
its floor: the same bytes read from a socket and strictly read, alone and
eight at once. And, at 500, 2,000 and 4,000 songs, the served time of show_api song/select, song/step (the
page's next-song button) and song/edit over the IPC stand-in (request sent to last reply byte, p50 and p95) beside its
floor: writing, fsyncing and renaming the same library.json bytes, measured
in the same run.

Usage: ipc_bench.py [--served] <path of the divadi executable> [<path of divadi_read_floor>]
(by default the one in the same build tree); with --served, only the served
times of the song actions are measured.
"""

import concurrent.futures
import http.client
import json
import os
import socket
import statistics
import subprocess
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
STARTUP_RUNS = 9
LARGE_BYTES = 15 * 2**20
LARGE_ROUNDS = 7
LARGE_AT_ONCE = 8


def announced(ipc_file, process, began):
    """Seconds from `began` until `ipc_file` has content, polled finely (the
    instance's own wait polls every 50 ms)."""
    while not (os.path.exists(ipc_file) and os.path.getsize(ipc_file) > 0):
        if process.poll() not in (None, 0) or time.monotonic() - began > 20:
            raise SystemExit("did not start: %s" % (process.stderr.read() if process.stderr else process.args))
        time.sleep(0.001)
    return time.monotonic() - began


def start(executable, data):
    env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1")
    ipc_file = os.path.join(data, "headless-ipc.json")
    began = time.monotonic()
    instance = Instance(executable, env, ipc_file)
    seconds = announced(ipc_file, instance.process, began)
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


def startup_seconds(executable, data):
    times = []
    for _ in range(STARTUP_RUNS):
        instance, seconds = start(executable, data)
        times.append(seconds)
        instance.stop()
    return statistics.median(times)


def minimal_start_seconds(scratch):
    """A shell started the same way that writes its file and ends."""
    ipc_file = os.path.join(scratch, "minimal.json")
    times = []
    for _ in range(STARTUP_RUNS):
        began = time.monotonic()
        process = subprocess.Popen(["/bin/sh", "-c", 'echo "{}" > "$1"', "sh", ipc_file],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        times.append(announced(ipc_file, process, began))
        process.wait()
        process.stdout.close()
        process.stderr.close()
        os.remove(ipc_file)
    return statistics.median(times)


def read_floor_seconds(read_floor, path):
    """A plain strict read of the file, each in a fresh program of its own."""
    return statistics.median(float(subprocess.run([read_floor, "file", path], capture_output=True, text=True,
                                                  check=True).stdout) for _ in range(STARTUP_RUNS))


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


def print_startup(name, seconds, floor):
    print("start-up, %-19s %7.1f ms  floor %6.1f ms  ratio %4.1f" % (name + ":", seconds * 1000, floor * 1000,
                                                                     seconds / floor))


def print_library_startup(executable, read_floor, scratch, data):
    library = os.path.join(data, "library.json")
    seconds = startup_seconds(executable, data)
    floor = minimal_start_seconds(scratch) + read_floor_seconds(read_floor, library)
    print_startup("%4.1f MiB library" % (os.path.getsize(library) / 2**20), seconds, floor)


def startup_figures(executable, read_floor, scratch):
    data = os.path.join(scratch, "start")
    seconds = startup_seconds(executable, data)
    print_startup("empty library", seconds, minimal_start_seconds(scratch))
    instance, _ = start(executable, data)
    import_songs(Client(instance), 0, FULL_SONGS, FULL_LYRICS_BYTES)
    instance.stop()
    print_library_startup(executable, read_floor, scratch, data)
    instance, _ = start(executable, data)
    add_personal_variants(Client(instance), VARIANT_SONGS, VARIANT_LYRICS_BYTES)
    instance.stop()
    print_library_startup(executable, read_floor, scratch, data)


def large_call(instance, body):
    """Seconds from sending a large show_api call to its answer's last byte."""
    connection = http.client.HTTPConnection("127.0.0.1", instance.port, timeout=120)
    headers = {"Authorization": "Bearer " + instance.token, "Content-Type": "application/json"}
    began = time.perf_counter()
    connection.request("POST", "/invoke/show_api", body, headers)
    reply = connection.getresponse().read()
    seconds = time.perf_counter() - began
    connection.close()
    if b'"ok"' not in reply:
        raise SystemExit("gateway/status: %r" % reply[:200])
    return seconds


def floor_read(port, body):
    """Seconds from sending `body` to the floor program to its verdict."""
    with socket.create_connection(("127.0.0.1", port)) as connection:
        began = time.perf_counter()
        connection.sendall(body)
        connection.shutdown(socket.SHUT_WR)
        verdict = connection.recv(1)
        seconds = time.perf_counter() - began
    if verdict != b"1":
        raise SystemExit("the floor program did not read the body")
    return seconds


def at_once(send):
    """Seconds until the last of LARGE_AT_ONCE sends, started together, is answered."""
    began = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(LARGE_AT_ONCE) as senders:
        list(senders.map(lambda _: send(), range(LARGE_AT_ONCE)))
    return time.perf_counter() - began


def print_large(name, times, floors):
    seconds, floor = statistics.median(times), statistics.median(floors)
    print("15 MiB call, %-8s %7.1f ms  floor %6.1f ms  ratio %4.1f" % (name + ":", seconds * 1000, floor * 1000,
                                                                        seconds / floor))


def large_call_figures(executable, read_floor, scratch):
    body = json.dumps({"path": "gateway/status", "padding": "x" * LARGE_BYTES}).encode()
    instance, _ = start(executable, os.path.join(scratch, "large"))
    floor = subprocess.Popen([read_floor, "socket"], stdout=subprocess.PIPE, text=True)
    port = int(floor.stdout.readline())
    alone = [large_call(instance, body) for _ in range(LARGE_ROUNDS)]
    alone_floor = [floor_read(port, body) for _ in range(LARGE_ROUNDS)]
    print_large("alone", alone, alone_floor)
    together = [at_once(lambda: large_call(instance, body)) for _ in range(3)]
    together_floor = [at_once(lambda: floor_read(port, body)) for _ in range(3)]
    print_large("8 at once", together, together_floor)
    floor.kill()
    floor.wait()
    instance.stop()


def main():
    arguments = sys.argv[1:]
    served_only = arguments[:1] == ["--served"]
    if served_only:
        arguments = arguments[1:]
    executable = os.path.abspath(arguments[0])
    build = os.path.dirname(os.path.dirname(executable))
    read_floor = (os.path.abspath(arguments[1]) if len(arguments) > 1
                  else os.path.join(build, "bench", "divadi_read_floor"))
    with tempfile.TemporaryDirectory() as scratch:
        if not served_only:
            startup_figures(executable, read_floor, scratch)
            large_call_figures(executable, read_floor, scratch)
        served_figures(executable, scratch)


if __name__ == "__main__":
    main()
