"""Member-profile figures of the real divadi, headless, against the loopback
HTTPS stand-in of the web service (app/tests/cloud_stand_in.py).

Prints a profile GET through the program (`member-profile/cloud`: request
and identity checks, the gateway proxy, the answer's checks and the cache
write) beside curl's GET of the same document from the stand-in, measured in
the same run, as a ratio (target 1.3x). The profile holds about 64 KiB of
settings. Medians of 20 runs.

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
TOKEN = "divadi_token1_" + "b" * 64
DEVICE = "bbbbbbbb-0000-4000-8000-000000000001"
SETTINGS = {"song-%04d" % i: {"colour": "#a0b0c0", "font": 20, "notes": "x" * 40} for i in range(800)}


def show(instance, path, body=None):
    answer = instance.invoke("show_api", {"path": path, "body": body or {}})
    assert "ok" in answer, answer
    return answer["ok"]


def start(executable, scratch, service):
    data = os.path.join(scratch, "device")
    os.makedirs(data, mode=0o700)
    with open(os.path.join(data, "suite-profile.json"), "w") as f:
        json.dump({"version": 1, "namespace": "divadi", "member": "Bram",
                   "installation_id": str(uuid.uuid4()), "device_id": str(uuid.uuid4())}, f)
    env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1",
                           DIVADI_PEER_TEST_BIND="127.0.50.1:17768", DIVADI_PEER_TEST_DISCOVERY="0",
                           **service.environment())
    instance = Instance(executable, env, os.path.join(data, "headless-ipc.json"))
    instance.wait_ready()
    return instance


def curl_get(service):
    host, port = service.address.split(":")
    command = ["curl", "-s", "-o", "/dev/null", "--cacert", service.ca,
               "--connect-to", "divadi.nl:443:%s:%s" % (host, port),
               "-H", "Authorization: Bearer " + TOKEN, "-H", "Accept: application/json",
               "https://divadi.nl/api/bandapp/v1/member-profile"]
    began = time.monotonic()
    subprocess.run(command, check=True)
    return time.monotonic() - began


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
        service.bind_profile(TOKEN, "Bram", "divadi")
        instance = start(executable, scratch, service)
        show(instance, "cloud/connect", {"code": "divadi-cloud-1|https://divadi.nl|" + TOKEN})
        body = {"protocol": "divadi-member-profile-1", "data": {"preferences": {"setlist": SETTINGS}}}
        saved = show(instance, "member-profile/cloud", {"method": "PUT", "if_match": '"0"', "body": body})
        assert saved["status"] == 200, saved
        size = len(json.dumps(saved["value"]))
        program, floor = [], []
        for _ in range(RUNS):
            program.append(program_get(instance))
            floor.append(curl_get(service))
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
