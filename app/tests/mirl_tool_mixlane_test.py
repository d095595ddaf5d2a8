"""`mirl_tool` with the target "mixlane" of a real headless divadi: the
mixer app is the suite's sibling stand-in (it answers the wake) with, in its
data folder, the serving side of the assistant tool link on
python3-dissononce (network/tests/link_responder.py).

Usage: mirl_tool_mixlane_test.py <divadi executable> <sibling stand-in executable>
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import divadi_instance

DIVADI = None
STAND_IN = None
RESPONDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "network", "tests",
                         "link_responder.py")
LABEL = "divadi assistant tools v1"
AGENDA = {"op": "read", "tool": "read_agenda", "input": {"days": 7}}
EXECUTE = {"op": "execute", "ticket": "a" * 36}
NOT_READY = "De andere app is gestart, maar Mirl is nog niet gereed. Controleer daar de koppeling."
READY = {"value": {"ready": True}}


class MirlToolMixlane(unittest.TestCase):
    # Clean-ups, not a tear-down: they also run when the set-up fails part way.
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="divadi-mirl-mixlane-")
        self.addCleanup(shutil.rmtree, self.scratch)
        self.mixer = os.path.join(self.scratch, "mixer")
        data = os.path.join(self.scratch, "data")
        os.makedirs(self.mixer, mode=0o700)
        os.makedirs(data, mode=0o700)
        self.plan({"ping": [READY], "tool": [{"value": {"agenda": []}}]})
        siblings = {"MIXLANE_NATIVE_DATA": self.mixer}
        self.sibling = subprocess.Popen([STAND_IN], env=dict(os.environ, STAND_IN_APP="mixlane", **siblings))
        self.addCleanup(divadi_instance.stop_helper, self.sibling)
        self.responder = subprocess.Popen(["/usr/bin/python3", "-B", RESPONDER, self.mixer, LABEL],
                                          stdout=subprocess.PIPE, text=True)
        self.addCleanup(divadi_instance.stop_helper, self.responder)
        assert divadi_instance.wait_until(
            lambda: all(os.path.exists(os.path.join(self.mixer, name)) for name in ("companion.json",
                                                                                    "mirl-local.json")), 20)
        env = divadi_instance.base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1",
                                               DIVADI_PEER_TEST_DISCOVERY="0", **siblings)
        self.device = divadi_instance.Instance(DIVADI, env, os.path.join(data, "headless-ipc.json"))
        self.addCleanup(self.device.stop)
        self.device.wait_ready()

    def plan(self, plan):
        with open(os.path.join(self.mixer, "plan.json.tmp"), "w") as f:
            json.dump(plan, f)
        os.rename(os.path.join(self.mixer, "plan.json.tmp"), os.path.join(self.mixer, "plan.json"))

    def tool(self, body):
        return self.device.invoke("mirl_tool", {"target": "mixlane", "body": body})

    def envelopes(self, n):
        return [json.loads(self.responder.stdout.readline()) for _ in range(n)]

    def test_readiness_then_one_request(self):
        self.plan({"ping": [{"value": {"ready": False}}, {"error": "bezig"}, {"value": "ja"}, READY],
                   "tool": [{"value": {"agenda": []}}]})
        self.assertEqual(self.tool(AGENDA), {"ok": {"agenda": []}})
        envelopes = self.envelopes(5)
        pings = [e for e in envelopes if e["body"] == {"op": "ping"}]
        self.assertEqual([e["actor"] for e in pings], ["companion-readiness"] * 4)
        self.assertEqual(envelopes[:4], pings)
        request = envelopes[4]
        self.assertEqual(request["body"], AGENDA)
        self.assertTrue(request["actor"].startswith("setlist:"))
        self.assertRegex(request["actor"][len("setlist:"):], "^[0-9a-f]{32}$")

    def test_a_link_that_stays_unready_gets_the_deadline_text(self):
        self.plan({"ping": [{"value": {"ready": False}}]})
        self.assertEqual(self.tool(AGENDA), {"err": NOT_READY})
        # Nothing but pings went out; the next envelope is the next call's.
        self.plan({"ping": [READY], "tool": [{"value": 1}]})
        self.assertEqual(self.tool(AGENDA), {"ok": 1})
        envelopes = []
        while not envelopes or envelopes[-1]["body"] != AGENDA:
            envelopes += self.envelopes(1)
        self.assertEqual([e for e in envelopes if e["body"] != {"op": "ping"}], [envelopes[-1]])

    def test_an_execution_goes_out_once_without_readiness(self):
        self.plan({"ping": [READY], "tool": [{"value": {"done": True}}, "close"]})
        self.assertEqual(self.tool(EXECUTE), {"ok": {"done": True}})
        lost = self.tool(EXECUTE)["err"]
        self.assertTrue(lost.startswith("Uitkomst onzeker: "), lost)
        # Both went out once each, with no ping before either.
        self.assertEqual([e["body"] for e in self.envelopes(2)], [EXECUTE, EXECUTE])
        self.plan({"ping": [READY], "tool": [{"value": 2}]})
        self.assertEqual(self.tool(AGENDA), {"ok": 2})
        self.assertEqual([e["body"] for e in self.envelopes(2)], [{"op": "ping"}, AGENDA])


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    STAND_IN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
