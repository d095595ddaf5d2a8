"""The verified update download of the real divadi, headless, against the
loopback HTTPS stand-in of the maker's site (network/tests/updates/
update_site.py).

Prints the time of one `app_update_download` of a 64 MiB release (the fresh
manifest check, the streamed download with its SHA-256, the flush, the
rename and the receipt) beside its floor measured in the same run: curl
fetching the same file from the same stand-in onto the same disk, then an
fsync of it. Best of five each; target 1.2x.

Usage: update_bench.py <path of the divadi executable>
"""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests"))
from divadi_instance import Instance, base_environment  # noqa: E402

SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "network", "tests", "updates", "update_site.py")
SIZE = 64 * 1024 * 1024
ROUNDS = 5


def main(executable):
    scratch = tempfile.mkdtemp()
    site_folder = os.path.join(scratch, "site")
    os.makedirs(site_folder)
    payload = os.urandom(SIZE)
    with open(os.path.join(site_folder, "payload.zip"), "wb") as f:
        f.write(payload)
    release = {"app": "zezododa", "platform": "linux", "version": "9.0.0",
               "url": "https://divadi.nl/downloads/DIVADI_zezododa_9.0.0.zip",
               "size": SIZE, "sha256": hashlib.sha256(payload).hexdigest()}
    with open(os.path.join(site_folder, "routes.json"), "w") as f:
        json.dump({"/downloads/updates.json": {"body": json.dumps({"schema": 1, "releases": [release]})},
                   "/downloads/DIVADI_zezododa_9.0.0.zip": {"file": os.path.join(site_folder, "payload.zip")}}, f)
    site = subprocess.Popen([sys.executable, SITE, site_folder], stdout=subprocess.PIPE, text=True)
    port = int(site.stdout.readline())
    home = os.path.join(scratch, "home")
    data = os.path.join(scratch, "data")
    env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1", HOME=home,
                           XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                           DIVADI_SERVICE_TEST_ADDRESS="127.0.0.1:%d" % port,
                           DIVADI_SERVICE_TEST_CA=os.path.join(site_folder, "ca.pem"))
    app = Instance(executable, env, os.path.join(data, "headless-ipc.json"))
    folder = os.path.join(home, "Downloads", "DIVADI Updates", "zezododa")
    try:
        app.wait_ready()
        ours, floor = [], []
        for _ in range(ROUNDS):
            shutil.rmtree(folder, ignore_errors=True)
            began = time.perf_counter()
            answer = app.invoke("app_update_download", {"confirmedRelease": release, "confirmed": True})
            ours.append(time.perf_counter() - began)
            assert "ok" in answer, answer
            target = os.path.join(scratch, "curl.zip")
            began = time.perf_counter()
            subprocess.run(["curl", "-sS", "--fail", "--cacert", os.path.join(site_folder, "ca.pem"),
                            "--resolve", "divadi.nl:443:127.0.0.1", "--connect-to", "divadi.nl:443:127.0.0.1:%d" % port,
                            "-o", target, release["url"]], check=True)
            with open(target, "rb") as f:
                os.fsync(f.fileno())
            floor.append(time.perf_counter() - began)
            os.remove(target)
        best, base = min(ours), min(floor)
        print("verified 64 MiB update download: %.1f ms, curl + fsync floor %.1f ms, ratio %.2fx (target 1.2x)"
              % (best * 1000, base * 1000, best / base))
    finally:
        app.stop()
        site.terminate()
        site.wait()
        site.stdout.close()
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main(sys.argv[1])
