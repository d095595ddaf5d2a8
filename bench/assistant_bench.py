"""Served-time figures of the assistant on the real divadi, headless.

Prints, at 2,000 songs, a confirmed song change through the assistant's
tools (`mirl_tool` "prepare" with `setlist_navigation`, then "execute" with
its ticket; both calls, sent to last reply byte, p50 and p95) beside its
floor: the same song change as `show_api song/select`, measured in the same
run (target: twice the floor). Then, linked to the loopback HTTPS stand-in
of the web service (app/tests/cloud_stand_in.py), the time from the
stand-in's first byte of a turn's event stream to the first `mirl_turn`
event read from the IPC stand-in (target: 10 ms), p50 and p95.

Usage: assistant_bench.py <path of the divadi executable>
"""

import http.client
import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests"))
import divadi_instance  # noqa: E402
from cloud_stand_in import StandIn, Streamed  # noqa: E402
from ipc_bench import Client, import_songs, percentiles  # noqa: E402

SONGS = 2000
LYRICS_BYTES = 650
ROUNDS = 60
TURNS = 30
TOKEN = "divadi_token1_" + "d" * 64
CONVERSATION = "0f8fad5b-d9cb-469f-a165-70867728950e"


def tool(client, body):
    request = json.dumps({"target": "setlist", "body": body}).encode()
    client.connection.request("POST", "/invoke/mirl_tool", request, client.headers)
    answer = json.loads(client.connection.getresponse().read())
    if "ok" not in answer:
        raise SystemExit("mirl_tool: %s" % answer)
    return answer["ok"]


def confirmed_change(client, song_id):
    began = time.perf_counter()
    prepared = tool(client, {"op": "prepare", "tool": "setlist_navigation",
                             "input": {"action": "song", "id": song_id, "reason": "bench"}})
    tool(client, {"op": "execute", "ticket": prepared["ticket"]})
    return time.perf_counter() - began


def print_figure(name, times, floor):
    p50, p95 = percentiles(times)
    print("%-26s p50 %7.2f ms  p95 %7.2f ms  floor p50 %6.2f ms  ratio p50 %4.1f (target 2.0)" %
          (name, p50 * 1000, p95 * 1000, floor * 1000, p50 / floor))


def tool_figures(instance):
    client = Client(instance)
    import_songs(client, 0, SONGS, LYRICS_BYTES)
    songs = client.call("state")["songs"][:2]
    floor = [client.timed("song/select", {"id": songs[i % 2]["id"]})[1] for i in range(ROUNDS)]
    changes = [confirmed_change(client, songs[i % 2]["id"]) for i in range(ROUNDS)]
    print_figure("confirmed change, %d songs" % SONGS, changes, percentiles(floor)[0])


def first_event_delay(instance, service):
    """Seconds from the stand-in's first body byte to the first event read."""
    sent = {}

    def stamp():
        sent["at"] = time.perf_counter()

    service.overrides["POST assistant/conversations/%s/turn" % CONVERSATION] = lambda request: Streamed(
        200, "text/event-stream", [stamp, b'data: {"a":1}\n\n', b"data: 2\n\n"])
    connection = http.client.HTTPConnection("127.0.0.1", instance.port)
    body = json.dumps({"conversation": CONVERSATION, "body": {}, "onEvent": "__channel__"})
    connection.request("POST", "/invoke/mirl_turn", body,
                       {"Authorization": "Bearer " + instance.token, "Content-Type": "application/json"})
    response = connection.getresponse()
    while not response.fp.readline().startswith(b"data: "):
        pass
    seen = time.perf_counter()
    response.read()
    connection.close()
    return seen - sent["at"]


def turn_figures(executable, scratch):
    service = StandIn(scratch)
    service.add_device(TOKEN, "dddddddd-0000-4000-8000-000000000004", "Anna")
    instance = divadi_instance.start_band_device(executable, scratch, 2, service.environment(), "127.0.50.2:17768")
    try:
        client = Client(instance)
        client.call("cloud/connect", {"code": "divadi-cloud-1|https://divadi.nl|" + TOKEN})
        if not divadi_instance.wait_until(lambda: client.call("cloud/status").get("name") == "Anna", 40):
            raise SystemExit("not linked")
        delays = [first_event_delay(instance, service) for _ in range(TURNS)]
        p50, p95 = percentiles(delays)
        print("first mirl_turn event after the service's first byte: p50 %.2f ms  p95 %.2f ms (target +10 ms)" %
              (p50 * 1000, p95 * 1000))
    finally:
        instance.stop()
        service.stop()


def main(executable):
    scratch = tempfile.mkdtemp(prefix="divadi-assistant-bench-")
    try:
        data = os.path.join(scratch, "tools")
        os.makedirs(data, mode=0o700)
        env = divadi_instance.base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1")
        instance = divadi_instance.Instance(executable, env, os.path.join(data, "headless-ipc.json"))
        instance.wait_ready()
        try:
            tool_figures(instance)
        finally:
            instance.stop()
        turn_figures(executable, scratch)
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]))
