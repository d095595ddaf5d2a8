"""The real divadi, started headless on a temporary data folder and driven
through its IPC stand-in on 127.0.0.1.

Usage: headless_ipc_test.py <path of the divadi executable>
"""

import fcntl
import json
import os
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from divadi_instance import Instance, base_environment, wait_until

DIVADI = None
NOISE_PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "network", "tests", "noise_peer.py")
LOCK_GIVE_UP = "De app wordt al gestart of reageert niet; er is geen tweede instantie geopend"
# After a stop: the lock and the gateway's settings and proxy credentials.
STOPPED_FILES = ["browser-bridge.json", "companion-instance.lock", "gateway-client.json", "gateway.json"]
# What the saves of the stores read at start write first, each beside its store.
LEFTOVER_TEMPORARIES = ["library.tmp", "output.tmp", "output-journal.tmp", "cloud.tmp", "peer.tmp",
                        "peer-sample-source.tmp", "browser-bridge.tmp", "local-web.tmp"]
GATEWAY_STATUS_MEMBERS = ["abnormal_usage", "active", "availability_revision", "available", "band_paired",
                          "bytes_today", "enabled", "mobile_route_recent", "mobile_tunnel_active", "requests_today",
                          "standby", "transferring", "via_bridge"]


class HeadlessTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.scratch.name, "nested", "data")
        self.instances = []

    def tearDown(self):
        for instance in self.instances:
            instance.kill()
        self.scratch.cleanup()

    def start(self, data=None, ipc_folder=None, **env):
        data = self.data if data is None else data
        settings = {"DIVADI_SHOW_DATA": data, "DIVADI_SHOW_HEADLESS": "1"}
        settings.update(env)
        settings = {k: v for k, v in settings.items() if v is not None}
        instance = Instance(DIVADI, base_environment(**settings),
                            os.path.join(ipc_folder or data, "headless-ipc.json"))
        self.instances.append(instance)
        return instance

    def folder_snapshot(self):
        snapshot = {}
        for name in sorted(os.listdir(self.data)):
            with open(os.path.join(self.data, name), "rb") as f:
                snapshot[name] = f.read()
        return snapshot

    # GET serves the desktop page and its files with their type and the
    # page's policy, without the token; anything else of that name is 404.
    def test_front_end_files(self):
        import urllib.error
        import urllib.request
        app = self.start()
        app.wait_ready()
        base = "http://127.0.0.1:%d" % app.port
        with urllib.request.urlopen(base + "/") as page, urllib.request.urlopen(base + "/index.html") as index:
            self.assertEqual(page.headers["Content-Type"], "text/html; charset=utf-8")
            self.assertIn("connect-src ipc: 'self'", page.headers["Content-Security-Policy"])
            self.assertEqual(page.read(), index.read())
        with urllib.request.urlopen(base + "/native-invoke.js") as script:
            self.assertEqual(script.headers["Content-Type"], "text/javascript; charset=utf-8")
        for missing in ("/index.html?x=1", "/INDEX.HTML", "//index.html", "/../library.json", "/library.json"):
            with self.subTest(path=missing):
                with self.assertRaises(urllib.error.HTTPError) as refused:
                    urllib.request.urlopen(base + missing)
                self.assertEqual(refused.exception.code, 404)

    # A first start creates the nested data folder (0700), announces port and
    # token (0600) and prints where both are.
    def test_first_start_announces_ipc_and_data_folder(self):
        app = self.start()
        lines = app.wait_ready()
        self.assertEqual(lines, ["ipc: http://127.0.0.1:%d" % app.port,
                                 "page: http://127.0.0.1:%d/#ipc=%s" % (app.port, app.token),
                                 "ipc-file: " + app.ipc_file, "data: " + self.data])
        self.assertRegex(app.token, "^[0-9a-f]{64}$")
        self.assertEqual(stat.S_IMODE(os.stat(app.ipc_file).st_mode), 0o600)
        for folder in (self.data, os.path.dirname(self.data)):
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        self.assertEqual(sorted(os.listdir(self.data)),
                         ["browser-bridge.json", "companion-instance.lock", "companion.json", "gateway-client.json",
                          "gateway.json", "headless-ipc.json", "mirl-local.json", "onboarding-local.json"])
        for keyed in ("companion.json", "gateway-client.json", "mirl-local.json", "onboarding-local.json",
                      "browser-bridge.json"):
            self.assertEqual(stat.S_IMODE(os.stat(os.path.join(self.data, keyed)).st_mode), 0o600)

    # show_api answers the combined status, its own paths, the library seam
    # and argument errors over the IPC.
    def test_show_api_over_ipc(self):
        app = self.start()
        app.wait_ready()
        state = app.invoke("show_api", {"path": "state"})["ok"]
        self.assertEqual(sorted(state["gateway"]), GATEWAY_STATUS_MEMBERS)
        self.assertFalse(state["gateway"]["enabled"])
        self.assertEqual(len(state["digest"]), 64)
        self.assertEqual(len(state["position"]["session"]), 36)
        self.assertEqual(state["midi_mode"], "simulation")
        self.assertFalse(state["cloud"]["enabled"])
        self.assertFalse(state["cloud"]["configured"])
        self.assertEqual(state["cloud"]["error"], "")
        self.assertEqual(state["cloud"]["digest"], state["digest"])
        network = state["network"]
        self.assertEqual((network["configured"], network["enabled"], network["group"], network["error"],
                          network["peers"], network["listening"]), (False, False, None, "", [], None))
        self.assertEqual(network["digest"], state["digest"])
        self.assertEqual(app.invoke("show_api", {"path": "peer/status"})["ok"]["id"], network["id"])
        self.assertFalse(state["output"]["armed"])
        self.assertEqual(state["output"]["error"], "")
        self.assertEqual(state["output"]["jobs"], [])
        self.assertEqual(app.invoke("show_api", {"path": "activity/status"}),
                         {"ok": {"sleeping": False, "epoch": 0}})
        self.assertEqual(app.invoke("show_api", {"path": "song/edit", "body": {"title": "x"}}),
                         {"err": "Nummergegevens ongeldig"})
        self.assertEqual(app.invoke("show_api", {"path": "song/Edit", "body": {}}),
                         {"err": "Onbekende zezododaactie"})
        self.assertEqual(app.invoke("show_api", {"body": {}}),
                         {"err": "Opdracht show_api: argument path ontbreekt"})
        self.assertEqual(app.invoke("app_update_info", {})["ok"]["current"], "0.9.56")
        self.assertEqual(app.invoke("Show_api", {"path": "state"}), {"err": "Opdracht Show_api bestaat niet"})

    # The output's actions reach the output service: arming needs a route,
    # and a saved route list lands in output.json beside the library.
    def test_output_actions(self):
        app = self.start()
        app.wait_ready()
        self.assertEqual(app.invoke("show_api", {"path": "output/arm", "body": {}}),
                         {"err": "Stel eerst een uitvoerroute in"})
        routes = [{"key": "osc:mixer", "name": "Mixer", "transport": "osc", "host": "127.0.0.1", "port": 10023}]
        status = app.invoke("show_api", {"path": "output/routes", "body": {"routes": routes}})["ok"]["state"]
        self.assertEqual([r["name"] for r in status["output"]["routes"]], ["Mixer"])
        with open(os.path.join(self.data, "output.json"), encoding="utf-8") as f:
            self.assertEqual(json.load(f)[0]["key"], "osc:mixer")
        self.assertTrue(app.invoke("show_api", {"path": "output/arm", "body": {}})["ok"]["state"]["output"]["armed"])
        self.assertEqual(app.invoke("show_api", {"path": "output/status", "body": {}})["ok"]["armed"], True)
        self.assertEqual(app.invoke("show_api", {"path": "output/routes", "body": {}}),
                         {"err": "Routes ongeldig"})

    # A song edited and selected through show_api is saved: after a restart
    # it is still there and still the current song.
    def test_edit_select_restart(self):
        app = self.start()
        app.wait_ready()
        song_id = "6f9619ff-8b86-4011-b42d-00000000002a"
        song = {"id": song_id, "title": "Zonnestraal", "artist": "", "active": True, "presets": [],
                "lyrics": "Eerste regel\nTweede regel", "chords": "", "notes": "", "key": "A",
                "bpm": 120, "duration_seconds": 200, "time_signature": "4/4",
                "auto_scroll_pre_roll_seconds": 0, "auto_scroll_duration_seconds": None,
                "source_id": None, "source_fields": {}}
        edited = app.invoke("show_api", {"path": "song/edit", "body": {"song": song, "heads": []}})["ok"]
        self.assertEqual([s["title"] for s in edited["songs"]], ["Zonnestraal"])
        heads = edited["item_heads"]["song:" + song_id]
        selected = app.invoke("show_api", {"path": "song/select", "body": {"id": song_id}})["ok"]
        self.assertEqual(selected["state"]["current"], song_id)
        self.assertEqual(app.stop(), 0)

        again = self.start()
        again.wait_ready()
        state = again.invoke("show_api", {"path": "state"})["ok"]
        self.assertEqual(state["current"], song_id)
        self.assertEqual(state["songs"][0]["lyrics"], "Eerste regel\nTweede regel")
        self.assertEqual(state["item_heads"]["song:" + song_id], heads)
        self.assertEqual(state["events"], [])  # selection events live in memory only
        stale = again.invoke("show_api", {"path": "song/edit", "body": {"song": song, "heads": []}})
        self.assertEqual(stale, {"err": "Dit item is gewijzigd. Lees de versies opnieuw."})

    # An edit whose save fails answers the system's error, and neither the
    # next state nor the file holds it: the view that was built while the
    # file was being written is dropped with the change.
    def test_failed_edit_save_is_not_shown(self):
        app = self.start()
        app.wait_ready()
        song = {"id": "6f9619ff-8b86-4011-b42d-00000000002b", "title": "Voor", "artist": "", "active": True,
                "presets": [], "lyrics": "", "chords": "", "notes": "", "key": "", "bpm": None,
                "duration_seconds": None, "time_signature": "4/4", "auto_scroll_pre_roll_seconds": 0,
                "auto_scroll_duration_seconds": None, "source_id": None, "source_fields": {}}
        edited = app.invoke("show_api", {"path": "song/edit", "body": {"song": song, "heads": []}})["ok"]
        heads = edited["item_heads"]["song:" + song["id"]]
        with open(os.path.join(self.data, "library.json"), "rb") as f:
            saved = f.read()
        os.mkdir(os.path.join(self.data, "library.tmp"))
        failed = app.invoke("show_api", {"path": "song/edit", "body": {"song": dict(song, title="Na"), "heads": heads}})
        self.assertIn("os error", failed["err"])
        state = app.invoke("show_api", {"path": "state"})["ok"]
        self.assertEqual([s["title"] for s in state["songs"]], ["Voor"])
        self.assertEqual(state["item_heads"]["song:" + song["id"]], heads)
        self.assertEqual(state["digest"], edited["digest"])
        with open(os.path.join(self.data, "library.json"), "rb") as f:
            self.assertEqual(f.read(), saved)

    # A wrong or missing token gets 401 and the call does nothing.
    def test_wrong_token_is_refused_and_changes_nothing(self):
        app = self.start()
        app.wait_ready()
        before = (self.folder_snapshot(), app.invoke("show_api", {"path": "state"}))
        wrong = app.token[:-1] + ("0" if app.token[-1] != "0" else "1")
        body = json.dumps({"path": "device/initialize"}).encode()
        for authorization in (None, "Bearer " + wrong, "Bearer " + app.token[:32], "Basic " + app.token, app.token):
            status, answer = app.post("show_api", body, authorization)
            self.assertEqual(status, 401, authorization)
            self.assertNotIn(app.token, json.dumps(answer))
        self.assertEqual((self.folder_snapshot(), app.invoke("show_api", {"path": "state"})), before)

    # A second start on the same data folder asks the running instance to
    # come forward (or, started in the background, only to wake) and ends at
    # once with status 0 and no output; the first runs on untouched.
    def test_second_start_hands_over(self):
        first = self.start()
        first.wait_ready()
        announced = self.folder_snapshot()
        for arguments, env in (([], {}), (["--divadi-background"], {}), ([], {"DIVADI_BACKGROUND": "1"})):
            with self.subTest(arguments=arguments, env=env):
                began = time.monotonic()
                second = subprocess.run([DIVADI] + arguments, capture_output=True, text=True, timeout=60,
                                        env=base_environment(DIVADI_SHOW_DATA=self.data, DIVADI_SHOW_HEADLESS="1",
                                                             **env))
                self.assertEqual((second.returncode, second.stdout, second.stderr), (0, "", ""))
                self.assertLess(time.monotonic() - began, 5)
                self.assertEqual(self.folder_snapshot(), announced)
                self.assertIn("ok", first.invoke("show_api", {"path": "state"}))

    # While another process holds the lock and nobody answers, a second start
    # gives up after the deadline with one line on the error output.
    def test_second_instance_gives_up(self):
        os.makedirs(self.data)
        with open(os.path.join(self.data, "companion-instance.lock"), "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            began = time.monotonic()
            second = subprocess.run([DIVADI], env=base_environment(DIVADI_SHOW_DATA=self.data, DIVADI_SHOW_HEADLESS="1"),
                                    capture_output=True, text=True, timeout=60)
            waited = time.monotonic() - began
        self.assertNotEqual(second.returncode, 0)
        self.assertEqual(second.stderr, LOCK_GIVE_UP + "\n")
        self.assertEqual(second.stdout, "")
        self.assertGreaterEqual(waited, 11.5)
        self.assertEqual(os.listdir(self.data), ["companion-instance.lock"])

    # A companion.json left by an instance that died (its port answers no
    # more) does not stop a start: the new instance runs and writes its own.
    def test_stale_companion_entry_does_not_block(self):
        os.makedirs(self.data)
        gone = socket.socket()
        gone.bind(("127.0.0.1", 0))
        stale = json.dumps({"app": "setlist", "port": gone.getsockname()[1], "key": [7] * 32}).encode()
        gone.close()
        path = os.path.join(self.data, "companion.json")
        with open(path, "wb") as f:
            f.write(stale)
        os.chmod(path, 0o644)
        app = self.start()
        app.wait_ready()
        with open(path, "rb") as f:
            fresh = json.loads(f.read())
        self.assertEqual(fresh["app"], "setlist")
        self.assertNotEqual(fresh["key"], [7] * 32)
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        self.assertEqual(app.stop(), 0)
        self.assertFalse(os.path.exists(path))

    # An independent Noise peer with the key of companion.json gets answers
    # to exact requests; with another key it gets nothing.
    def test_endpoint_answers_only_the_right_key(self):
        app = self.start()
        app.wait_ready()
        with open(os.path.join(self.data, "companion.json")) as f:
            entry = json.load(f)
        key = bytes(entry["key"])
        wrong = bytes([key[0] ^ 1]) + key[1:]
        report = self.ask_endpoint(entry["port"], key, {"app": "setlist", "query": "diagnostics"})
        self.assertEqual((report["app"], report["query"]), ("setlist", "diagnostics"))
        self.assertEqual((report["value"]["app"], report["value"]["available"]), ("zezododa", True))
        cases = [({"app": "setlist", "query": {"support": {"input": {"op": "pending"}}}},
                  {"error": "Kies eerst je naam"}),
                 ({"app": "setlist", "query": "recorder_mac_status"}, None),
                 ({"app": "mixlane", "query": "diagnostics"}, None),
                 ({"wake": "setlist"}, {"ready": "setlist"}),
                 ({"open": "setlist"}, {"ready": "setlist"}),
                 ({"open": "setlist", "wake": "setlist"}, None)]
        for question, answer in cases:
            with self.subTest(question=question):
                self.assertEqual(self.ask_endpoint(entry["port"], key, question), answer)
        self.assertIsNone(self.ask_endpoint(entry["port"], wrong, {"wake": "setlist"}))
        self.assertIn("ok", app.invoke("show_api", {"path": "state"}))

    # The answer of the running endpoint to one request, or None when it
    # closes the connection without one.
    def ask_endpoint(self, port, key, question):
        path = os.path.join(self.scratch.name, "question.json")
        with open(path, "w") as f:
            json.dump(question, f)
        peer = subprocess.run(["/usr/bin/python3", NOISE_PEER, "initiate", str(port), key.hex(),
                               "divadi companion link: status and wake v1", path],
                              capture_output=True, text=True, timeout=30)
        return json.loads(peer.stdout) if peer.returncode == 0 else None

    # Another data folder is another instance: both run side by side.
    def test_other_data_folder_runs_beside(self):
        first = self.start()
        first.wait_ready()
        other = self.start(data=os.path.join(self.scratch.name, "other"))
        other.wait_ready()
        self.assertNotEqual(first.port, other.port)
        self.assertIn("ok", other.invoke("show_api", {"path": "state"}))

    # SIGTERM and SIGINT end the program with status 0 and remove the IPC
    # file; the lock file stays.
    def test_stop_signal_ends_cleanly(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig):
                app = self.start()
                app.wait_ready()
                self.assertEqual(app.stop(sig), 0)
                self.assertEqual(sorted(os.listdir(self.data)), STOPPED_FILES)

    # A stop that comes while song choices are saved one after the other ends
    # with status 0 and leaves no temporary file; the file holds the last
    # choice answered or the one whose save was on its way, and the next
    # start reads it.
    def test_stop_while_a_choice_is_saved(self):
        app = self.start()
        app.wait_ready()
        songs = [{"title": "Nummer %03d" % i, "lyrics": "la " * 300} for i in range(300)]
        app.invoke("show_api", {"path": "library/import_songs", "body": {"songs": songs}})
        ids = [song["id"] for song in app.invoke("show_api", {"path": "state"})["ok"]["songs"][:50]]
        answered = []

        def choose():
            while True:
                chosen = ids[len(answered) % len(ids)]
                try:
                    reply = app.invoke("show_api", {"path": "song/select", "body": {"id": chosen}})
                except (OSError, AssertionError):
                    return
                if "ok" not in reply:
                    return
                answered.append(chosen)

        chooser = threading.Thread(target=choose)
        chooser.start()
        self.assertTrue(wait_until(lambda: len(answered) >= 5))
        self.assertEqual(app.stop(), 0)
        chooser.join()
        self.assertNotIn("library.tmp", os.listdir(self.data))
        with open(os.path.join(self.data, "library.json")) as f:
            current = json.load(f)["current"]
        self.assertIn(current, (answered[-1], ids[len(answered) % len(ids)]))
        again = self.start()
        again.wait_ready()
        self.assertEqual(again.invoke("show_api", {"path": "state"})["ok"]["current"], current)

    # A save killed before its rename leaves its temporary file beside the
    # store. The next start removes it before the store is read, reads the
    # store as before and leaves no temporary file of ours; other files of
    # such names stay. In a folder where the library's is the only file, the
    # start is a first one.
    def test_start_clears_what_killed_saves_left(self):
        app = self.start()
        app.wait_ready()
        app.invoke("show_api", {"path": "library/import_songs", "body": {"songs": [{"title": "Voor"}]}})
        digest = app.invoke("show_api", {"path": "state"})["ok"]["digest"]
        app.stop()
        for name in LEFTOVER_TEMPORARIES + ["notes.tmp"]:
            with open(os.path.join(self.data, name), "w") as f:
                f.write('{"cut')
        again = self.start()
        again.wait_ready()
        self.assertEqual(again.invoke("show_api", {"path": "state"})["ok"]["digest"], digest)
        again.stop()
        self.assertEqual([name for name in os.listdir(self.data) if name.endswith(".tmp")], ["notes.tmp"])

        alone = os.path.join(self.scratch.name, "alone")
        os.makedirs(alone)
        with open(os.path.join(alone, "library.tmp"), "w") as f:
            f.write('{"cut')
        first = self.start(data=alone)
        first.wait_ready()
        self.assertEqual(first.invoke("show_api", {"path": "state"})["ok"]["songs"], [])
        first.stop()
        self.assertEqual(sorted(os.listdir(alone)), STOPPED_FILES)

    # At a stop, a companion.json that another instance has rewritten with
    # its own key is left in place.
    def test_stop_leaves_another_instances_entry(self):
        app = self.start()
        app.wait_ready()
        path = os.path.join(self.data, "companion.json")
        other = json.dumps({"app": "setlist", "port": 1, "key": [9] * 32})
        with open(path, "w") as f:
            f.write(other)
        self.assertEqual(app.stop(), 0)
        with open(path) as f:
            self.assertEqual(f.read(), other)

    # A data folder that cannot be created ends the start with its message.
    def test_uncreatable_data_folder(self):
        blocker = os.path.join(self.scratch.name, "file")
        open(blocker, "w").close()
        result = subprocess.run([DIVADI], env=base_environment(DIVADI_SHOW_DATA=os.path.join(blocker, "data")),
                                capture_output=True, text=True, timeout=30)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "Appopslag ontbreekt\n")

    # A library.json that does not read stops the start with the Dutch
    # message and a failure status, and is left byte for byte; so is one
    # that reads but fails a check.
    # A damaged member-profile journal does not stop the start: it is moved
    # aside, and the band status says so.
    def test_damaged_journal_is_set_aside(self):
        os.makedirs(self.data, mode=0o700)
        with open(os.path.join(self.data, "peer-member-profiles.json"), "w") as f:
            f.write('{"version":1,"entries":[')
        app = self.start()
        app.wait_ready()
        status = app.invoke("show_api", {"path": "peer/status"})["ok"]
        self.assertEqual(status["error"], "Profieljournal beschadigd; bibliotheek blijft beschikbaar. "
                                          "Het onbruikbare bestand is apart bewaard.")
        kept = [n for n in os.listdir(self.data) if n.startswith("peer-member-profiles.")]
        self.assertEqual(len(kept), 1)
        self.assertRegex(kept[0], r"^peer-member-profiles\.beschadigd-[0-9a-f-]{36}\.json$")
        with open(os.path.join(self.data, kept[0])) as f:
            self.assertEqual(f.read(), '{"version":1,"entries":[')

    # The gateway starts before the library is read: its messages stop the
    # start, and the role it may have had is switched off, the id kept.
    def test_gateway_settings_at_start(self):
        os.makedirs(self.data)
        path = os.path.join(self.data, "gateway.json")
        for text, message in ((" " * 1025, "Bruginstellingen te groot"),
                              ('{"enabled":true,"id":"x"}', "Brugidentiteit ongeldig"),
                              ('{"enabled":true}', "Bruginstellingen beschadigd")):
            with open(path, "w") as f:
                f.write(text)
            result = subprocess.run([DIVADI], env=base_environment(DIVADI_SHOW_DATA=self.data, DIVADI_SHOW_HEADLESS="1"),
                                    capture_output=True, text=True, timeout=30)
            self.assertNotEqual(result.returncode, 0)
            self.assertEqual(result.stderr, "Zezododa-app kon niet starten: " + message + "\n")
            self.assertFalse(os.path.exists(os.path.join(self.data, "library.json")))
        braced = "{3F2B8C4E-1A2B-4C3D-8E9F-0A1B2C3D4E5F}"
        with open(path, "w") as f:
            f.write('{"enabled":true,"id":"%s"}' % braced)
        app = self.start()
        app.wait_ready()
        with open(path) as f:
            self.assertEqual(f.read(), '{"enabled":false,"id":"%s"}' % braced)
        with open(os.path.join(self.data, "gateway-client.json")) as f:
            client = json.load(f)
        self.assertRegex(client["password"], "^[0-9a-f]{64}$")
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(self.data, "gateway-client.json")).st_mode), 0o600)
        with socket.create_connection(("127.0.0.1", client["port"]), timeout=10) as proxy:
            proxy.sendall(b"CONNECT divadi.nl:443 HTTP/1.1\r\n\r\n")
            self.assertTrue(proxy.recv(100).startswith(b"HTTP/1.1 407 "))
        app.stop()
        # A file that already says the role is off, in the written form, is
        # left as it is; one that says so in another form is written anew.
        kept = os.stat(path).st_ino
        self.start().wait_ready()
        self.instances.pop().stop()
        self.assertEqual(os.stat(path).st_ino, kept)
        with open(path, "w") as f:
            f.write(' {"enabled":false,"id":"%s"}\n' % braced)
        self.start().wait_ready()
        with open(path) as f:
            self.assertEqual(f.read(), '{"enabled":false,"id":"%s"}' % braced)

    def test_damaged_library_stops_the_start(self):
        os.makedirs(self.data)
        good_store = '{"format":"divadi-sync-1","library":"divadi","revisions":{}}'
        cases = [(b'{"actor":"x","store":' + good_store.encode() + b'}\x00garbage',
                  "Zezododa-app kon niet starten: Bibliotheek beschadigd; origineel bewaard\n"),
                 (b'{"actor":"not-a-uuid","store":' + good_store.encode() + b'}',
                  "Zezododa-app kon niet starten: Apparaatidentiteit ongeldig\n")]
        for damaged, message in cases:
            path = os.path.join(self.data, "library.json")
            with open(path, "wb") as f:
                f.write(damaged)
            result = subprocess.run([DIVADI], env=base_environment(DIVADI_SHOW_DATA=self.data, DIVADI_SHOW_HEADLESS="1"),
                                    capture_output=True, text=True, timeout=30)
            self.assertNotEqual(result.returncode, 0)
            self.assertEqual(result.stderr, message)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), damaged)
            self.assertFalse(os.path.exists(os.path.join(self.data, "library.tmp")))

    # Without the override the data folder is the app's folder in the XDG
    # data folder, or in ~/.local/share without one.
    def test_default_data_folder(self):
        home = os.path.join(self.scratch.name, "home")
        xdg = os.path.join(self.scratch.name, "xdg")
        for env, expected in (({"XDG_DATA_HOME": xdg, "HOME": home}, os.path.join(xdg, "nl.divadi.setlist")),
                              ({"HOME": home}, os.path.join(home, ".local", "share", "nl.divadi.setlist"))):
            with self.subTest(env=env):
                app = self.start(data=None, ipc_folder=expected, DIVADI_SHOW_DATA=None, **env)
                app.wait_ready()
                self.assertEqual(app.stop(), 0)
                self.assertEqual(sorted(os.listdir(expected)), STOPPED_FILES)

    # A start whose window cannot open (no X server at :99, or a build
    # without the window) runs headless and says so.
    def test_start_with_display_runs_headless(self):
        app = self.start(DIVADI_SHOW_HEADLESS=None, DISPLAY=":99")
        app.wait_ready()
        self.assertIn("ok", app.invoke("show_api", {"path": "state"}))
        self.assertEqual(app.stop(), 0)
        self.assertIn("zonder venster", app.stderr)


if __name__ == "__main__":
    DIVADI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
