"""Following the leader's song choice with the real divadi, headless,
inside a network namespace of its own (loopback only).

Two devices of one band, the first leading and the second following it.
Prints the time from the leader's song/select until the follower's peer
status shows that song as its current one, p50 and p95 over 100 choices
(target: p95 under 50 ms, p50 under 25 ms), beside its floor measured in the same run:
the leader's own song/select as it is served, the same call without the
band in between. The choices come at random moments, as on stage.

Then bands as on stage of 8, 16 and 24 devices: one leader that knows the
addresses of the first 16 followers (the most the settings take) and
followers that know its address, 2,000 songs, choices at random moments:
the slowest follower's p50 and p95 (target p95 under 100 ms) and the
leader's own song/select beside its time alone, before the band joined
(target within 1.5x).

A choice's clock runs from the moment its call is sent until a follower's
peer status shows the song; the leader's reply (the library's whole state)
is read only after that, so that the bench's reading of it is not counted.
The followers are asked from a process of their own (`Watchers`), so that
the askers do not keep the bench's own interpreter from sending, reading
and timing the leader's call.

Usage: follow_bench.py <path of the divadi executable>
"""

import random
import time
import uuid

from band_sync_bench import (SentCall, Watch, Watchers, devices, import_library, p50_p95, run_in_own_namespace,
                             show, start_band, status_shows, wait_level)

CHOICES = 100
SONGS = 4
PASSES_APART = 0.075  # seconds between two passes of a device's service thread
BANDS = (8, 16, 24)
BAND_SONGS = 2000
BAND_CHOICES = 40


def link(leader, follower, songs):
    """The follower takes the leader's songs and then its first choice."""
    show(leader, "peer/mode", {"mode": "lead"})
    show(follower, "peer/mode", {"mode": "follow"})
    for n, song in enumerate(songs):
        show(leader, "song/edit", {"song": {"id": song, "title": "Nummer %d" % n}, "heads": []})
    assert wait_level(leader, follower), "the follower did not receive the songs"
    show(leader, "song/select", {"id": songs[0]})
    Watch(follower).first_instant(lambda status: status_shows(status, ("current", songs[0])), 30.0,
                                  "the follower does not follow the leader")


def timed_select(leader, song):
    """The leader's song/select, sent to the last byte of its reply."""
    return SentCall(leader, "song/select", {"id": song}).finish()


def choice_arrivals(leader, watchers, song, what):
    """The seconds from sending the choice to each follower's showing it,
    and the leader's own time for the call."""
    call = SentCall(leader, "song/select", {"id": song})
    arrived = watchers.first_instants(("current", song), 20, what)
    return [at - call.began for at in arrived], call.finish()


def prepare_leader(leader, songs, alone):
    """The library and the choice songs; `alone` gets the leader's own
    song/select times before any follower runs."""
    import_library(leader, BAND_SONGS - SONGS)
    show(leader, "peer/mode", {"mode": "lead"})
    for n, song in enumerate(songs):
        show(leader, "song/edit", {"song": {"id": song, "title": "Keuze %d" % n}, "heads": []})
    alone.extend(timed_select(leader, songs[i % SONGS]) for i in range(30))


def band(executable, size):
    with devices(executable) as start_device:
        songs = [str(uuid.uuid4()) for _ in range(SONGS)]
        alone = []
        leader, followers = start_band(start_device, size, lambda leader: prepare_leader(leader, songs, alone))
        for follower in followers:
            show(follower, "peer/mode", {"mode": "follow"})
        shown = [[] for _ in followers]
        served = []
        with Watchers(followers) as watchers:
            for i in range(1, BAND_CHOICES + 1):
                song = songs[i % SONGS]
                time.sleep(random.uniform(0, PASSES_APART))
                arrived, took = choice_arrivals(leader, watchers, song, "choice %d did not reach every follower" % i)
                served.append(took)
                for k, seconds in enumerate(arrived):
                    shown[k].append(seconds)
        per_follower = [p50_p95(times) for times in shown]
        slowest_p50 = max(p for p, _ in per_follower)
        slowest = max(p for _, p in per_follower)
        band_p50, alone_p50 = p50_p95(served)[0], p50_p95(alone)[0]
        print("band of %d, %d songs, %d choices: slowest follower p50 %7.1f ms  p95 %7.1f ms  (target p95 < 100 ms)  "
              "leader's song/select p50 %6.2f ms  floor (alone) %6.2f ms  ratio %5.2f  (target < 1.5)" %
              (size, BAND_SONGS, BAND_CHOICES, slowest_p50 * 1000, slowest * 1000, band_p50 * 1000,
               alone_p50 * 1000, band_p50 / alone_p50))


def main(executable):
    two_devices(executable)
    for size in BANDS:
        band(executable, size)


def two_devices(executable):
    with devices(executable) as start_device:
        leader, follower = start_device(2, [3]), start_device(3, [2])
        songs = [str(uuid.uuid4()) for _ in range(SONGS)]
        link(leader, follower, songs)

        shown, served = [], []
        with Watchers([follower]) as watchers:
            for i in range(1, CHOICES + 1):
                # A pause of random length, so that the choices do not fall in
                # step with the devices' service passes.
                time.sleep(random.uniform(0, PASSES_APART))
                arrived, took = choice_arrivals(leader, watchers, songs[i % SONGS],
                                                "choice %d did not reach the follower" % i)
                shown.append(arrived[0])
                served.append(took)
        p50, p95 = p50_p95(shown)
        floor = p50_p95(served)[0]
        print("leader's choice to follower, %d choices: p50 %7.1f ms  p95 %7.1f ms  (target p50 < 25, p95 < 50 ms)  "
              "floor (leader's own song/select) %6.2f ms  ratio p50 %5.1f  p95 %5.1f" %
              (CHOICES, p50 * 1000, p95 * 1000, floor * 1000, p50 / floor, p95 / floor))


if __name__ == "__main__":
    run_in_own_namespace(main)
