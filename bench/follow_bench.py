"""Following the leader's song choice with the real divadi, headless,
inside a network namespace of its own (loopback only).

Two devices of one band, the first leading and the second following it.
Prints the time from the leader's song/select until the follower's peer
status shows that song as its current one, p50 and p95 over 100 choices
(target: p95 under 50 ms, p50 under 25 ms), beside its floor measured in the same run:
the leader's own song/select as it is served, the same call without the
band in between. The choices come at random moments, as on stage.

Then a band as on stage: one leader and seven followers that know its
address, 2,000 songs, choices at random moments: every follower's p95
(target under 100 ms) and the leader's own song/select beside its time
alone, before the band joined (target within 1.5x).

Usage: follow_bench.py <path of the divadi executable>
"""

import random
import time
import uuid

from band_sync_bench import IMPORT_PART, LYRICS, devices, digest, p50_p95, run_in_own_namespace, show, wait_level

CHOICES = 100
SONGS = 4
PASSES_APART = 0.075  # seconds between two passes of a device's service thread
BAND = 8
BAND_SONGS = 2000
BAND_CHOICES = 40


def current_song(instance):
    return show(instance, "peer/status")["position"]["current"]


def wait_shown(follower, song, limit):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if current_song(follower) == song:
            return True
        time.sleep(0.001)
    return False


def link(leader, follower, songs):
    """The follower takes the leader's songs and then its first choice."""
    show(leader, "peer/mode", {"mode": "lead"})
    show(follower, "peer/mode", {"mode": "follow"})
    for n, song in enumerate(songs):
        show(leader, "song/edit", {"song": {"id": song, "title": "Nummer %d" % n}, "heads": []})
    assert wait_level(leader, follower), "the follower did not receive the songs"
    show(leader, "song/select", {"id": songs[0]})
    assert wait_shown(follower, songs[0], 30.0), "the follower does not follow the leader"


def timed_select(leader, song):
    began = time.monotonic()
    show(leader, "song/select", {"id": song})
    return began, time.monotonic() - began


def band_of_eight(executable):
    with devices(executable) as start_device:
        numbers = range(2, 2 + BAND)
        leader = start_device(2, [n for n in numbers if n != 2])
        for part in range(0, BAND_SONGS - SONGS, IMPORT_PART):
            songs = [{"title": "Nummer %04d" % i, "lyrics": LYRICS} for i in range(part, part + IMPORT_PART)]
            show(leader, "library/import_songs", {"songs": songs[:BAND_SONGS - SONGS - part]})
        songs = [str(uuid.uuid4()) for _ in range(SONGS)]
        show(leader, "peer/mode", {"mode": "lead"})
        for n, song in enumerate(songs):
            show(leader, "song/edit", {"song": {"id": song, "title": "Keuze %d" % n}, "heads": []})
        alone = [timed_select(leader, songs[i % SONGS])[1] for i in range(30)]

        followers = [start_device(n, [2]) for n in numbers if n != 2]
        for follower in followers:
            show(follower, "peer/mode", {"mode": "follow"})
        deadline = time.monotonic() + 120
        while len({digest(d) for d in [leader] + followers}) > 1:
            assert time.monotonic() < deadline, "the band did not receive the songs"
            time.sleep(0.05)

        shown = [[] for _ in followers]
        served = []
        for i in range(1, BAND_CHOICES + 1):
            song = songs[i % SONGS]
            time.sleep(random.uniform(0, PASSES_APART))
            began, took = timed_select(leader, song)
            served.append(took)
            waiting = set(range(len(followers)))
            limit = time.monotonic() + 20
            while waiting:
                assert time.monotonic() < limit, "choice %d did not reach every follower" % i
                for k in list(waiting):
                    if current_song(followers[k]) == song:
                        shown[k].append(time.monotonic() - began)
                        waiting.discard(k)
        slowest = max(p50_p95(times)[1] for times in shown)
        band_p50, alone_p50 = p50_p95(served)[0], p50_p95(alone)[0]
        print("band of %d, %d songs, %d choices: slowest follower p95 %7.1f ms  (target < 100 ms)  "
              "leader's song/select p50 %6.2f ms  floor (alone) %6.2f ms  ratio %5.2f  (target < 1.5)" %
              (BAND, BAND_SONGS, BAND_CHOICES, slowest * 1000, band_p50 * 1000, alone_p50 * 1000,
               band_p50 / alone_p50))


def main(executable):
    two_devices(executable)
    band_of_eight(executable)


def two_devices(executable):
    with devices(executable) as start_device:
        leader, follower = start_device(2, [3]), start_device(3, [2])
        songs = [str(uuid.uuid4()) for _ in range(SONGS)]
        link(leader, follower, songs)

        shown, served = [], []
        for i in range(1, CHOICES + 1):
            song = songs[i % SONGS]
            # A pause of random length, so that the choices do not fall in
            # step with the devices' service passes.
            time.sleep(random.uniform(0, PASSES_APART))
            began = time.monotonic()
            show(leader, "song/select", {"id": song})
            served.append(time.monotonic() - began)
            assert wait_shown(follower, song, 10.0), "choice %d did not reach the follower" % i
            shown.append(time.monotonic() - began)
        p50, p95 = p50_p95(shown)
        floor = p50_p95(served)[0]
        print("leader's choice to follower, %d choices: p50 %7.1f ms  p95 %7.1f ms  (target p50 < 25, p95 < 50 ms)  "
              "floor (leader's own song/select) %6.2f ms  ratio p50 %5.1f  p95 %5.1f" %
              (CHOICES, p50 * 1000, p95 * 1000, floor * 1000, p50 / floor, p95 / floor))


if __name__ == "__main__":
    run_in_own_namespace(main)
