"""Cue timing of the real divadi, headless, on loopback.

For a cue of 16 MIDI messages (to the RTP-MIDI responder of the tests) and
4 OSC messages (to a socket of this script), 200 cues each way: the time
from the song choice (show_api song/select, automatic cues) and from
output/execute to the last datagram's arrival, p50 and p95, beside the
plan's own delays (the last packet's at_ms), and what lies beyond them,
beside the floor that the journal's saves set: the queued job's save, then
for each packet its mark saved before it goes out and its count after,
each a plain write, fsync, rename and folder fsync of the journal's bytes,
laid on the plan's times: the cue's p50 beside the floor's median, its p95
beside the floor's p95. Then the lateness of each packet on the sender's
5 ms grid against the plan (from the cue's first datagram), beside the
lateness of a bare sender of this script that sleeps until each packet of
the same plan is due, both as the kernel stamped the arrivals, and the
lateness that the two saves around each packet alone give on that plan.

Usage: cue_bench.py <path of the divadi executable>
"""

import json
import os
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "app", "tests"))
from cue_library import PRESET, SETTINGS, preset, song  # noqa: E402
from ipc_bench import Client, start  # noqa: E402

RESPONDER = os.path.join(HERE, "..", "output", "tests", "rtpmidi_responder.py")
CUES = int(os.environ.get("CUE_BENCH_CUES", "200"))
SONGS = ["6f9619ff-8b86-4011-b42d-0000000000%02x" % i for i in (0x2a, 0x2b)]
SMALL_SYSEX = [0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7]  # the 16th MIDI message
MIDI, OSC = 16, 4


class Responder:
    def __init__(self):
        self.process = subprocess.Popen(["/usr/bin/python3", RESPONDER, "ok"], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.port = json.loads(self.process.stdout.readline())["port"]

    def midi_arrivals(self, count):
        """The arrival times of the next `count` MIDI data packets."""
        out = []
        while len(out) < count:
            event = json.loads(self.process.stdout.readline())
            if "midi" in event:
                out.append(event["t"])
        return out


SO_TIMESTAMPNS = getattr(socket, "SO_TIMESTAMPNS", 35)


def osc_arrivals(receiver, count):
    """The arrival times of the next `count` OSC datagrams, as the kernel
    stamped them: they are read only after the MIDI ones, when they may have
    waited in the socket for a while."""
    realtime_ahead = time.clock_gettime(time.CLOCK_REALTIME) - time.monotonic()
    out = []
    while len(out) < count:
        _, ancillary, _, _ = receiver.recvmsg(2048, 64)
        stamp = next(data for level, kind, data in ancillary
                     if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS)
        seconds, nanoseconds = struct.unpack("qq", stamp[:16])
        out.append(seconds + nanoseconds / 1e9 - realtime_ahead)
    return out


def last_job(data):
    with open(os.path.join(data, "output-journal.json"), encoding="utf-8") as f:
        return json.load(f)["jobs"][-1]


def packet_times(job):
    """The at_ms of the MIDI and of the OSC packets, in journal order."""
    packets = job["packets"]
    return ([p["at_ms"] for p in packets if p["transport"] == "rtp_midi"],
            [p["at_ms"] for p in packets if p["transport"] == "osc"])


def wait_closed(client):
    while client.call("output/status")["jobs"][0]["phase"] in ("queued", "running"):
        time.sleep(0.002)


def one_cue(client, data, responder, receiver, trigger):
    began = time.monotonic()
    trigger()
    midi = responder.midi_arrivals(MIDI)
    osc = osc_arrivals(receiver, OSC)
    wait_closed(client)
    midi_at, osc_at = packet_times(last_job(data))
    first = min(midi[0], osc[0])
    first_at = min(midi_at[0], osc_at[0])
    lateness = [(t - first) * 1000 - (a - first_at) for t, a in zip(midi + osc, midi_at + osc_at)]
    return (max(midi + osc) - began) * 1000, max(midi_at + osc_at), lateness


def floor_ms():
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.bind(("127.0.0.1", 0))
    rounds = []
    for _ in range(CUES):
        began = time.monotonic()
        for _ in range(MIDI + OSC):
            sender.sendto(b"/a\0\0,i\0\0\0\0\0\1", listener.getsockname())
        for _ in range(MIDI + OSC):
            listener.recv(2048)
        rounds.append((time.monotonic() - began) * 1000)
    return statistics.median(rounds)


def plain_save_ms(data):
    """One plain save of the journal's current bytes."""
    with open(os.path.join(data, "output-journal.json"), "rb") as f:
        text = f.read()
    folder = os.open(data, os.O_RDONLY)
    began = time.monotonic()
    path = os.path.join(data, "floor.tmp")
    with open(path, "wb") as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())
    os.rename(path, os.path.join(data, "floor.json"))
    os.fsync(folder)
    os.close(folder)
    return (time.monotonic() - began) * 1000


def steps_send_times(save_ms, plan):
    """When each packet of `plan` goes out at the earliest, when every save
    takes `save_ms`: after the queued job's save, each packet at its time
    (from the job's start) behind its mark, and its count before the next
    packet's mark."""
    t, out = save_ms, []
    for at in sorted(plan):
        out.append(max(t, at) + save_ms)
        t = out[-1] + save_ms
    return out


def steps_floor_ms(save_ms, plan):
    """How far past the plan's last time the last datagram goes out at the earliest."""
    return steps_send_times(save_ms, plan)[-1] - max(plan)


def steps_lateness(save_ms, plan):
    """Each packet's lateness on the plan, from the first datagram, that the saves alone give."""
    times, plan = steps_send_times(save_ms, plan), sorted(plan)
    return sorted((t - times[0]) - (at - plan[0]) for t, at in zip(times, plan))


def grid_floor(plan):
    """The lateness of each datagram of `plan` (at_ms) sent by this script
    as it falls due, as the kernel stamped their arrival, over CUES // 4
    rounds."""
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.bind(("127.0.0.1", 0))
    listener.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
    plan = sorted(plan)
    late = []
    for _ in range(CUES // 4):
        began = time.monotonic()
        for at in plan:
            time.sleep(max(0.0, began + at / 1000 - time.monotonic()))
            sender.sendto(b"/a\0\0,i\0\0\0\0\0\1", listener.getsockname())
        arrived = osc_arrivals(listener, len(plan))
        late += [(t - arrived[0]) * 1000 - (at - plan[0]) for t, at in zip(arrived, plan)]
    return sorted(late)


def percentile(xs, q):
    return xs[min(len(xs) - 1, int(q * len(xs)))]


def report(name, cues, floor, save_rounds, plain_saves, plan_times, grid):
    p = percentile
    saves = sorted(save_rounds)
    saves_p50, saves_p95 = p(saves, .5), p(saves, .95)
    totals = sorted(c[0] for c in cues)
    plan = statistics.median(c[1] for c in cues)
    beyond = sorted(c[0] - c[1] for c in cues)
    print("%-12s to last datagram p50 %6.1f ms p95 %6.1f ms; plan %4d ms; beyond the plan p50 %5.1f ms "
          "p95 %5.1f ms (%.0fx the bare-socket floor of %.3f ms; against the floor the journal's saves set, "
          "p50 %.1f ms and p95 %.1f ms: p50 %.2fx, p95 %.2fx)"
          % (name, p(totals, .5), p(totals, .95), plan, p(beyond, .5), p(beyond, .95), p(beyond, .95) / floor,
             floor, saves_p50, saves_p95, p(beyond, .5) / saves_p50, p(beyond, .95) / saves_p95))
    late = sorted(x for c in cues for x in c[2])
    one_save = statistics.median(plain_saves)
    steps = steps_lateness(one_save, plan_times)
    print("%-12s 5 ms grid: packet lateness against the plan p50 %4.1f ms p95 %4.1f ms max %4.1f ms"
          "  floor (a bare sender on the same plan) p50 %4.2f ms p95 %4.2f ms;"
          "  the saves' own lateness on this plan p50 %4.1f ms p95 %4.1f ms (one journal save %4.1f ms):"
          "  beyond both, p50 %4.1f ms p95 %4.1f ms"
          % (name, p(late, .5), p(late, .95), late[-1], p(grid, .5), p(grid, .95), p(steps, .5), p(steps, .95),
             one_save, p(late, .5) - p(steps, .5) - p(grid, .5), p(late, .95) - p(steps, .95) - p(grid, .95)))


def main():
    executable = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as data:
        instance, _ = start(executable, data)
        client = Client(instance)
        responder = Responder()
        receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        receiver.bind(("127.0.0.1", 0))
        receiver.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
        client.call("preset/save", {"preset": preset(SMALL_SYSEX), "heads": []})
        for i, song_id in enumerate(SONGS):
            client.call("song/edit", {"song": song(song_id, [PRESET], "Nummer %d" % i), "heads": []})
        client.call("midi/settings", SETTINGS)
        client.call("output/routes", {"routes": [
            {"key": "midi:named:Synth", "name": "Synth", "transport": "rtp_midi", "host": "127.0.0.1",
             "port": responder.port},
            {"key": "osc:Licht", "name": "Licht", "transport": "osc", "host": "127.0.0.1",
             "port": receiver.getsockname()[1]}]})
        client.call("output/arm")
        floor = floor_ms()

        # The disk's speed drifts with what else runs: the journal floor is
        # taken between the cues, every tenth cue.
        saves, plain, chosen = [], [], []

        def take_floor():
            midi_at, osc_at = packet_times(last_job(data))
            plain.append(plain_save_ms(data))
            saves.append(steps_floor_ms(plain[-1], midi_at + osc_at))

        for i in range(CUES):
            chosen.append(one_cue(client, data, responder, receiver,
                                  lambda i=i: client.call("song/select", {"id": SONGS[i % 2]})))
            if i % 10 == 0:
                take_floor()

        client.call("midi/settings", dict(SETTINGS, selection_action=False))
        client.call("output/arm")  # a settings change switches output off
        executed = []
        for i in range(CUES):
            client.call("song/select", {"id": SONGS[i % 2]})
            job = client.call("output/prepare", {"id": SONGS[i % 2]})["job_id"]
            executed.append(one_cue(client, data, responder, receiver,
                                    lambda job=job: client.call("output/execute", {"job_id": job})))
            if i % 10 == 0:
                take_floor()
        instance.stop()
        midi_at, osc_at = packet_times(last_job(data))
        grid = grid_floor(midi_at + osc_at)
        report("song choice", chosen, floor, saves, plain, midi_at + osc_at, grid)
        report("execute", executed, floor, saves, plain, midi_at + osc_at, grid)
        responder.process.terminate()


if __name__ == "__main__":
    main()
