"""Stop figures of the real divadi, headless, inside a network namespace of
its own (loopback only).

Prints the time from SIGTERM to the end of the process, maximum and p95,
over 200 stops of the fully busy program (app/tests/busy_program.py: the
online link to the loopback stand-in of the web service, a paired
browser's assistant turn streaming, a live local session, a desktop
`mirl_turn` streaming, a band peer; target: maximum under 1 s), beside its
floor measured in the same run: the stop of the same program idle (in the
same band beside the same peer, but not linked online and with no client),
over as many stops.

Usage: busy_stop_bench.py <path of the divadi executable> [stops]
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests"))
from busy_program import BusyBand, start_device  # noqa: E402
from ipc_bench import percentiles  # noqa: E402
from own_namespace import in_own_namespace  # noqa: E402

STOPS = 200


def idle_stop(band, n):
    """The same program, in the same band beside the same peer, asked nothing."""
    env = dict(band.service.environment(), DIVADI_BROWSER_TEST_BIND="127.0.0.1:0")
    instance = start_device(band.divadi, os.path.join(band.scratch, "idle-%d" % n), 2, [3], env, band.band)
    began = time.monotonic()
    instance.process.send_signal(signal.SIGTERM)
    code = instance.process.wait(timeout=60)
    took = time.monotonic() - began
    instance.kill()
    if code != 0:
        raise SystemExit("the idle program stopped with %d" % code)
    return took


def busy_stop(band):
    busy = band.busy_program()
    try:
        code, took = busy.stop()
        if code != 0:
            raise SystemExit("the busy program stopped with %d: %s" % (code, busy.program.stderr))
        return took
    finally:
        busy.close()


def print_figure(name, times, floor):
    p50, p95 = percentiles(times)
    _, floor_p95 = percentiles(floor)
    print("%-10s max %7.1f ms  p95 %7.1f ms  idle max %6.1f ms  p95 %6.1f ms  ratio p95 %5.1f  (target max < 1000 ms)"
          % (name, max(times) * 1000, p95 * 1000, max(floor) * 1000, floor_p95 * 1000, p95 / floor_p95))


def main(divadi, stops):
    band = BusyBand(divadi)
    try:
        idle, busy = [], []
        # Taken in turn, so that the machine's load falls on both alike.
        for n in range(stops):
            idle.append(idle_stop(band, n))
            busy.append(busy_stop(band))
        print_figure("busy stop", busy, idle)
    finally:
        band.close()


if __name__ == "__main__":
    if not in_own_namespace("DIVADI_STOP_BENCH_NETNS", [["ip", "link", "set", "lo", "up"]]):
        raise SystemExit("no network namespace can be made")
    main(os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else STOPS)
