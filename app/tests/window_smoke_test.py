"""The real divadi with its window, on a virtual X server of its own: the
page loads from the app scheme and calls the native side, a screenshot is
kept, and SIGTERM ends the program cleanly.

Usage: window_smoke_test.py <path of the divadi executable>
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from divadi_instance import base_environment
from virtual_screen import VirtualScreen, window_environment

DIVADI = None
PAGE_CALLED_WITHIN = 60.0
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class WindowSmokeTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.scratch.name, "data")
        self.screen = VirtualScreen()
        self.addCleanup(self.scratch.cleanup)
        self.addCleanup(self.screen.close)

    def start(self, executable=None, **overrides):
        env = base_environment(DIVADI_SHOW_DATA=self.data,
                               **window_environment(self.screen, os.path.join(self.scratch.name, "home")))
        env.pop("DIVADI_BACKGROUND", None)
        env.update(overrides)
        process = subprocess.Popen([executable or DIVADI], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def wait_for_page_call(self, process):
        # The page's first command at start registers this device, which
        # writes the library file.
        library = os.path.join(self.data, "library.json")
        deadline = time.monotonic() + PAGE_CALLED_WITHIN
        while time.monotonic() < deadline:
            if process.poll() is not None:
                raise AssertionError("divadi ended early: " + process.stderr.read())
            if os.path.exists(library):
                return
            time.sleep(0.1)
        raise AssertionError("the page called no command within %d s" % PAGE_CALLED_WITHIN)

    def stop(self, process, sig=signal.SIGTERM):
        process.send_signal(sig)
        code = process.wait(timeout=20)
        stderr = process.stderr.read()
        process.stdout.close()
        process.stderr.close()
        return code, stderr

    # The window shows at its size, with its minimum and the product's title;
    # its page reaches the command table through the message handler, the
    # headless listener stays off, and SIGTERM ends with 0.
    def test_page_calls_native_side_and_stop_is_clean(self):
        process = self.start()
        self.wait_for_page_call(process)
        time.sleep(1.0)  # let the page paint before the screenshot
        artifacts = os.environ.get("DIVADI_TEST_ARTIFACTS") or os.path.join(REPO, "test-artifacts")
        os.makedirs(artifacts, exist_ok=True)
        self.screen.screenshot(os.path.join(artifacts, "window.png"))
        info = self.screen.window_info("DIVADI Zezododa")
        self.assertIsNotNone(info)
        self.assertIn("Map State: IsViewable", info)
        self.assertRegex(info, r"Width: 480\b")
        self.assertRegex(info, r"Height: 900\b")
        self.assertIn("minimum size: 320 by 600", self.screen.size_hints("DIVADI Zezododa"))
        self.assertFalse(os.path.exists(os.path.join(self.data, "headless-ipc.json")))

        code, stderr = self.stop(process)
        self.assertEqual(code, 0, stderr)
        self.assertNotIn("zonder venster", stderr)

    # Closing the window ends the program as a stop signal does.
    def test_closing_the_window_ends_the_program(self):
        process = self.start()
        self.wait_for_page_call(process)
        self.screen.ask_to_close("DIVADI Zezododa")
        code = process.wait(timeout=20)
        stderr = process.stderr.read()
        process.stdout.close()
        process.stderr.close()
        self.assertEqual(code, 0, stderr)

    # A background start runs the page and its commands but never shows
    # the window; SIGINT ends it as cleanly.
    def test_background_start_keeps_the_window_hidden(self):
        process = self.start(DIVADI_BACKGROUND="1")
        self.wait_for_page_call(process)
        info = self.screen.window_info("DIVADI Zezododa")
        self.assertTrue(info is None or "Map State: IsViewable" not in info, info)
        code, stderr = self.stop(process, signal.SIGINT)
        self.assertEqual(code, 0, stderr)

    # Without the window module beside it, the program says so in Dutch and
    # serves headless, as it does without a display.
    def test_missing_module_runs_without_window(self):
        # A link in a folder of its own on the same file system: the program
        # looks for its module beside the path it was started from.
        alone = tempfile.mkdtemp(dir=os.path.dirname(os.path.abspath(DIVADI)))
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", alone]))
        executable = os.path.join(alone, "divadi")
        os.link(DIVADI, executable)
        process = self.start(executable)
        announced = os.path.join(self.data, "headless-ipc.json")
        deadline = time.monotonic() + PAGE_CALLED_WITHIN
        while not os.path.exists(announced):
            if process.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("divadi served no IPC stand-in: " + process.stderr.read())
            time.sleep(0.05)
        code, stderr = self.stop(process)
        self.assertEqual(code, 0, stderr)
        self.assertIn("Venstermodule %s kon niet laden; het venster kan niet openen. De app draait zonder venster\n"
                      % os.path.join(alone, "divadi-window.so"), stderr)
        self.assertIsNone(self.screen.window_info("DIVADI Zezododa"))


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    unittest.main()
