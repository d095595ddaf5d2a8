"""The streaming channel of a page call through the real WebKit window, on a
virtual X server of its own: window_channel_probe's page takes a call's
messages in order before its reply, and a send fails once the reply has
come or the page has reloaded.

Usage: window_channel_test.py <path of window_channel_probe>
"""

import os
import subprocess
import sys
import tempfile
import unittest

from divadi_instance import base_environment
from virtual_screen import VirtualScreen, window_environment

PROBE = None
PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_channel_page")
# Only bounds a probe that hangs; the steps follow each other by the page's calls.
PROBE_ENDS_WITHIN = 120


class WindowChannelTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)
        self.screen = VirtualScreen()
        self.addCleanup(self.screen.close)

    # Each step of the page and the probe passed, in this order.
    def test_messages_in_order_then_the_reply_and_no_send_after_a_reload(self):
        env = base_environment(**window_environment(self.screen, os.path.join(self.scratch.name, "home")))
        try:
            done = subprocess.run([PROBE, PAGE], env=env, capture_output=True, text=True, timeout=PROBE_ENDS_WITHIN)
        except subprocess.TimeoutExpired as hung:
            self.fail("the probe hung after: %s\n%s" % (hung.stdout, hung.stderr))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stdout.splitlines(), [
            "ok: the page took each message of a running call",
            "ok: the messages came in order, before the reply",
            "ok: a send after the reply fails",
            "ok: a send after the page reloaded fails, beside a channel of the same number",
        ])


if __name__ == "__main__":
    PROBE = sys.argv.pop(1)
    unittest.main()
