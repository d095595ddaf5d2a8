"""The update commands of the real divadi, headless, against a loopback
HTTPS stand-in of the maker's site (update_site.py), through the IPC
stand-in: the check and its cache, confirmed downloads and each refusal, and
opening the folder with a stand-in xdg-open.

Usage: updates_test.py <path of the divadi executable>
"""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from divadi_instance import Instance, base_environment, stop_helper, wait_until

DIVADI = None
SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "network", "tests", "updates",
                    "update_site.py")
PAYLOAD = os.urandom(300_000)
CHANGED = "De update is gewijzigd sinds de bevestiging. Controleer opnieuw en bevestig de actuele download."


def release(version="9.0.0", payload=PAYLOAD):
    return {"app": "zezododa", "platform": "linux", "version": version,
            "url": "https://divadi.nl/downloads/DIVADI_zezododa_%s.zip" % version,
            "size": len(payload), "sha256": hashlib.sha256(payload).hexdigest()}


class UpdatesTest(unittest.TestCase):
    # Clean-ups, not a tear-down: they also run when the set-up fails part way.
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.scratch)
        self.site_folder = self.path("site")
        self.home = self.path("home")
        self.bin = self.path("bin")
        with open(os.path.join(self.site_folder, "payload.zip"), "wb") as f:
            f.write(PAYLOAD)
        self.serve(release())
        self.site = subprocess.Popen([sys.executable, SITE, self.site_folder], stdout=subprocess.PIPE, text=True)
        self.addCleanup(stop_helper, self.site)
        port = int(self.site.stdout.readline())
        opener = os.path.join(self.bin, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$#" "$@" > "%s"\n' % os.path.join(self.scratch, "opened"))
        os.chmod(opener, 0o755)
        env = base_environment(DIVADI_SHOW_DATA=self.path("data"), DIVADI_SHOW_HEADLESS="1", HOME=self.home,
                               XDG_CONFIG_HOME=self.path("config"), PATH=self.bin + ":" + os.environ["PATH"],
                               DIVADI_SERVICE_TEST_ADDRESS="127.0.0.1:%d" % port,
                               DIVADI_SERVICE_TEST_CA=os.path.join(self.site_folder, "ca.pem"))
        self.app = Instance(DIVADI, env, os.path.join(self.path("data"), "headless-ipc.json"))
        self.addCleanup(self.app.stop)
        self.app.wait_ready()
        self.folder = os.path.join(self.home, "Downloads", "DIVADI Updates", "zezododa")

    def path(self, name):
        path = os.path.join(self.scratch, name)
        os.makedirs(path, exist_ok=True)
        return path

    def serve(self, manifest_release, mode="length", status=200, payload_file="payload.zip"):
        manifest = {"schema": 1, "releases": [manifest_release]}
        routes = {"/downloads/updates.json": {"body": json.dumps(manifest)},
                  manifest_release["url"][len("https://divadi.nl"):]: {
                      "file": os.path.join(self.site_folder, payload_file), "mode": mode, "status": status}}
        with open(os.path.join(self.site_folder, "routes.json"), "w") as f:
            json.dump(routes, f)

    def requests(self):
        log = os.path.join(self.site_folder, "requests.jsonl")
        if not os.path.exists(log):
            return []
        with open(log) as f:
            return [json.loads(line)["path"] for line in f]

    def download(self, confirmed_release, confirmed=True):
        return self.app.invoke("app_update_download", {"confirmedRelease": confirmed_release, "confirmed": confirmed})

    def names(self):
        return sorted(os.listdir(self.folder)) if os.path.isdir(self.folder) else []

    # The info answer is fixed; an unforced check is answered from the cache.
    def test_info_check_and_cache(self):
        self.assertEqual(self.app.invoke("app_update_info", {})["ok"],
                         {"app": "zezododa", "current": "0.9.56", "platform": "linux", "status": "idle"})
        first = self.app.invoke("app_update_check", {"force": False})["ok"]
        self.assertEqual(first["status"], "available")
        self.assertEqual(first["release"], release())
        self.assertEqual(first["fallback"], "https://divadi.nl/apps/downloads/")
        self.assertEqual(self.app.invoke("app_update_check", {"force": False})["ok"], first)
        self.assertEqual(self.requests(), ["/downloads/updates.json"])
        self.app.invoke("app_update_check", {"force": True})
        self.assertEqual(self.requests(), ["/downloads/updates.json"] * 2)

    # Nothing happens unconfirmed; a confirmed release lands verified and not
    # executable, and is found again without a second download.
    def test_confirmed_download(self):
        self.assertEqual(self.download(release(), confirmed=False), {"err": "Bevestig eerst de update-download"})
        self.assertEqual(self.requests(), [])
        answer = self.download(release())["ok"]
        final = os.path.join(self.folder, "DIVADI_zezododa_9.0.0.zip")
        self.assertEqual(answer["path"], final)
        self.assertFalse(answer["alreadyDownloaded"])
        self.assertEqual(answer["release"], dict(release(), path=final))
        with open(final, "rb") as f:
            self.assertEqual(f.read(), PAYLOAD)
        self.assertEqual(os.stat(final).st_mode & 0o111, 0)
        self.assertEqual(self.names(), [".divadi-update-receipts.json", "DIVADI_zezododa_9.0.0.zip"])
        again = self.download(release())["ok"]
        self.assertTrue(again["alreadyDownloaded"])
        self.assertEqual(self.requests().count("/downloads/DIVADI_zezododa_9.0.0.zip"), 1)

    # A release changed since it was confirmed, even 5 against 5.0.
    def test_changed_release_is_refused(self):
        as_float = dict(release(), size=float(len(PAYLOAD)))
        self.assertEqual(self.download(as_float), {"err": CHANGED})
        self.assertEqual(self.download(dict(release(), version="9.0.1")), {"err": CHANGED})
        self.assertEqual(self.names(), [])

    # Each way the site's answer is refused, and after each no part file and
    # no final file.
    def test_refused_downloads_leave_nothing(self):
        tampered = bytearray(PAYLOAD)
        tampered[1000] ^= 1
        with open(os.path.join(self.site_folder, "tampered.zip"), "wb") as f:
            f.write(tampered)
        cases = [
            ({"payload_file": "tampered.zip"}, "Bestandscontrole mislukt; update niet bewaard"),
            ({"mode": "chunked_short"}, "Bestandscontrole mislukt; update niet bewaard"),
            ({"mode": "chunked_long"}, "Download groter dan verwacht; update niet bewaard"),
            ({"mode": "length_plus"}, "De ontvangen bestandsgrootte wijkt af; update niet bewaard"),
            ({"mode": "length_minus"}, "De ontvangen bestandsgrootte wijkt af; update niet bewaard"),
            ({"status": 302}, "Downloadserver tijdelijk niet beschikbaar"),
        ]
        for settings, message in cases:
            self.serve(release(), **settings)
            self.assertEqual(self.download(release()), {"err": message}, settings)
            self.assertEqual([n for n in self.names() if n != ".divadi-update-receipts.json"], [], settings)
        self.serve(release(), mode="chunked")
        self.assertIn("ok", self.download(release()))

    # The folder opens with xdg-open and the folder as its one argument,
    # before the folder exists.
    def test_open_folder(self):
        self.assertEqual(self.app.invoke("app_update_open", {}), {"ok": None})
        opened = os.path.join(self.scratch, "opened")
        self.assertTrue(wait_until(lambda: os.path.exists(opened) and os.path.getsize(opened) > 0))
        with open(opened) as f:
            self.assertEqual(f.read().splitlines(), ["1", self.folder])


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    unittest.main()
