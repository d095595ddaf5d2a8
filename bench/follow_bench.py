"""Following the leader's song choice with the real divadi, headless,
inside a network namespace of its own (loopback only).

Two devices of one band, the first leading and the second following it.
Prints the time from the leader's song/select until the follower's peer
status shows that song as its current one, p50 and p95 over 100 choices
(target: p95 under 50 ms, p50 under 25 ms), beside its floor measured in the same run:
the leader's own song/select as it is served, the same call without the
band in between. The choices come at random moments, as on stage.

Usage: follow_bench.py <path of the divadi executable>
"""

import random
import time
import uuid

from band_sync_bench import devices, p50_p95, run_in_own_namespace, show, wait_level

CHOICES = 100
SONGS = 4
PASSES_APART = 0.075  # seconds between two passes of a device's service thread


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


def main(executable):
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
