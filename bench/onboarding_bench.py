"""Onboarding figures of the real divadi, headless, against the loopback
HTTPS stand-in of the web service (app/tests/cloud_stand_in.py), each beside
a floor measured in the same run, as a ratio:

- An approved poll of a fresh device whose leader holds 2,000 songs (the
  service's poll and completion, the leader library load, the checks, the
  import, the online link and the band identity), beside curl fetching the
  leader's snapshot from the stand-in plus that snapshot's `sync/import` on
  another fresh device (target 1.5x). Medians of 3 runs.
- A profile GET through the program (`member-profile/cloud`: request and
  identity checks, the gateway proxy, the answer's checks and the cache
  write) beside curl's GET of the same document from the stand-in (target
  1.3x). The profile holds about 64 KiB of settings. Medians of 20 runs.

Usage: onboarding_bench.py <path of the divadi executable>
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests"))
from cloud_stand_in import StandIn  # noqa: E402
from divadi_instance import Instance, base_environment  # noqa: E402

RUNS = 20
JOIN_RUNS = 3
SONGS = 2000
IMPORT_PART = 500
TOKEN = "divadi_token1_" + "b" * 64
DEVICE = "bbbbbbbb-0000-4000-8000-000000000001"
LEADER_TOKEN = "divadi_token1_" + "a" * 64
LEADER = "aaaaaaaa-0000-4000-8000-000000000001"
BAND_KEY = "5f0e1d2c3b4a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0"
INVITATION = "1" * 64
SETTINGS = {"song-%04d" % i: {"colour": "#a0b0c0", "font": 20, "notes": "x" * 40} for i in range(800)}


# A loaded machine may take longer than the usual call's 10 s over a
# library of 2,000 songs.
CALL_WITHIN = 300


def call(instance, command, args):
    status, answer = instance.post(command, json.dumps(args).encode(), "Bearer " + instance.token, CALL_WITHIN)
    assert status == 200, (status, answer)
    return answer


def show(instance, path, body=None):
    answer = call(instance, "show_api", {"path": path, "body": body or {}})
    assert "ok" in answer, answer
    return answer["ok"]


def start(executable, scratch, service, name="device", member="Bram", peer="127.0.50.1", key=None):
    """A ready instance in `scratch`/`name`; with `member` it holds that
    band identity, with `key` it is in that band."""
    data = os.path.join(scratch, name)
    os.makedirs(data, mode=0o700)
    if member is not None:
        with open(os.path.join(data, "suite-profile.json"), "w") as f:
            json.dump({"version": 1, "namespace": "divadi", "member": member,
                       "installation_id": str(uuid.uuid4()), "device_id": str(uuid.uuid4())}, f)
    if key is not None:
        with open(os.path.join(data, "peer.json"), "w") as f:
            json.dump({"name": name, "key": key, "enabled": True, "publish": True}, f)
    env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1",
                           DIVADI_PEER_TEST_BIND=peer + ":17768", DIVADI_PEER_TEST_DISCOVERY="0",
                           **service.environment())
    instance = Instance(executable, env, os.path.join(data, "headless-ipc.json"))
    instance.wait_ready()
    show(instance, "device/initialize", {"name": name, "platform": "linux", "model": "bench"})
    return instance


def curl_get(service, route, token=TOKEN, output="/dev/null"):
    host, port = service.address.split(":")
    command = ["curl", "-s", "-f", "-o", output, "--cacert", service.ca,
               "--connect-to", "divadi.nl:443:%s:%s" % (host, port),
               "-H", "Authorization: Bearer " + token, "-H", "Accept: application/json",
               "https://divadi.nl/api/bandapp/v1/" + route]
    began = time.monotonic()
    subprocess.run(command, check=True)
    return time.monotonic() - began


def answer(value):
    return lambda request: (200, json.dumps(value).encode())


def leader_with_songs(executable, scratch, service):
    """The leader, linked online, with SONGS songs in its uploaded snapshot."""
    leader = start(executable, scratch, service, "leader", member=None, peer="127.0.50.2", key=BAND_KEY)
    for part in range(0, SONGS, IMPORT_PART):
        songs = [{"title": "Nummer %04d" % i, "lyrics": "Regel een\nRegel twee\n" * 4}
                 for i in range(part, part + IMPORT_PART)]
        show(leader, "library/import_songs", {"songs": songs})
    uploads = len(service.requests("PUT snapshot"))
    show(leader, "cloud/connect", {"code": "divadi-cloud-1|https://divadi.nl|" + LEADER_TOKEN})
    deadline = time.monotonic() + 120
    while len(service.requests("PUT snapshot")) == uploads or show(leader, "cloud/status")["busy"]:
        assert time.monotonic() < deadline, "the leader's snapshot never went up"
        time.sleep(0.05)
    return leader


def snapshot_route(service):
    folder = tempfile.mkdtemp(prefix="divadi-manifest-")
    try:
        path = os.path.join(folder, "manifest.json")
        curl_get(service, "manifest", LEADER_TOKEN, path)
        with open(path) as f:
            manifest = json.load(f)
    finally:
        shutil.rmtree(folder)
    device = next(d for d in manifest["devices"] if d["id"] == LEADER)
    return "snapshots/%s/%s" % (LEADER, device["current"]["hash"])


def approved_poll(executable, scratch, service, n):
    # A device and token of its own per run, so that no run's online link
    # meets an earlier one's snapshot.
    device_id = str(uuid.UUID(int=n + 1))
    token = "divadi_token1_" + format(0xb0 + n, "064x")
    service.add_device(token, device_id, "joining %d" % n)
    service.overrides["POST onboarding/claim"] = answer({"id": device_id, "state": "pending", "expires_at": 0})
    joining = start(executable, scratch, service, "joining-%d" % n, member=None, peer="127.0.50.%d" % (10 + n))
    try:
        def onboarding(action, body):
            return call(joining, "onboarding_api", {"action": action, "body": body})

        started = onboarding("start", {"url": "https://divadi.nl/k#uitnodiging=" + INVITATION})
        assert "ok" in started, started
        delivery = {"member": "Bram", "code": "divadi-cloud-1|https://divadi.nl|" + token,
                    "pairing": {"code": "divadi-peer-1:" + BAND_KEY, "leader": LEADER}}
        service.overrides["POST onboarding/poll"] = answer({"state": "approved", "delivery": delivery})
        service.overrides["POST onboarding/complete"] = answer({"state": "complete"})
        began = time.monotonic()
        welcomed = onboarding("poll", {})
        took = time.monotonic() - began
        assert welcomed.get("ok", {}).get("welcome") is True, welcomed
        assert len(show(joining, "state")["songs"]) == SONGS
        return took
    finally:
        joining.stop()


def fetch_and_import(executable, scratch, service, route, n):
    fresh = start(executable, scratch, service, "importing-%d" % n, member=None, peer="127.0.50.%d" % (100 + n))
    try:
        path = os.path.join(scratch, "snapshot-%d.json" % n)
        began = time.monotonic()
        curl_get(service, route, LEADER_TOKEN, path)
        with open(path) as f:
            show(fresh, "sync/import", {"store": json.load(f)})
        took = time.monotonic() - began
        assert len(show(fresh, "state")["songs"]) == SONGS
        return took
    finally:
        fresh.stop()


def join_figures(executable, scratch, service):
    leader = leader_with_songs(executable, scratch, service)
    try:
        route = snapshot_route(service)
        polls, floors = [], []
        for n in range(JOIN_RUNS):
            polls.append(approved_poll(executable, scratch, service, n))
            floors.append(fetch_and_import(executable, scratch, service, route, n))
        got, base = statistics.median(polls), statistics.median(floors)
        print("%-12s %8.1f ms   floor %8.1f ms   ratio %.2fx   (%d songs, median of %d)"
              % ("approved poll", got * 1000, base * 1000, got / base, SONGS, JOIN_RUNS))
    finally:
        leader.stop()


def program_get(instance):
    began = time.monotonic()
    reply = show(instance, "member-profile/cloud", {"method": "GET"})
    took = time.monotonic() - began
    assert reply["status"] == 200, reply
    return took


def main(executable):
    scratch = tempfile.mkdtemp(prefix="divadi-onboarding-bench-")
    service = StandIn(scratch)
    instance = None
    try:
        service.add_device(TOKEN, DEVICE, "Bram")
        service.add_device(LEADER_TOKEN, LEADER, "leader")
        service.bind_profile(TOKEN, "Bram", "divadi")
        print("onboarding_bench: load %s" % " ".join("%.1f" % x for x in os.getloadavg()))
        join_figures(executable, scratch, service)
        instance = start(executable, scratch, service)
        show(instance, "cloud/connect", {"code": "divadi-cloud-1|https://divadi.nl|" + TOKEN})
        body = {"protocol": "divadi-member-profile-1", "data": {"preferences": {"setlist": SETTINGS}}}
        saved = show(instance, "member-profile/cloud", {"method": "PUT", "if_match": '"0"', "body": body})
        assert saved["status"] == 200, saved
        size = len(json.dumps(saved["value"]))
        program, floor = [], []
        for _ in range(RUNS):
            program.append(program_get(instance))
            floor.append(curl_get(service, "member-profile"))
        got, base = statistics.median(program), statistics.median(floor)
        print("onboarding_bench: profile of %d bytes, median of %d" % (size, RUNS))
        print("%-12s %8.1f ms   floor %8.1f ms   ratio %.2fx" % ("profile GET", got * 1000, base * 1000, got / base))
    finally:
        if instance is not None:
            instance.stop()
        service.stop()
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main(sys.argv[1])
