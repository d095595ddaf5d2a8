"""The LAN page in a phone's Chromium (ui/tests/support/lan-phone.mjs), for
a process test that runs the band's devices itself. Each call is one
command to the driver and waits for its answer; the driver bounds every
wait of its own, so an answer always comes."""

import json
import os
import subprocess

DRIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "tests", "support", "lan-phone.mjs")


class LanPhone:
    """The driver run by `node`, with the LAN copy that `executable` was
    built with; it runs in this process's network namespace."""

    def __init__(self, node, executable):
        self.process = subprocess.Popen([node, DRIVER, executable], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)

    def call(self, op, **members):
        self.process.stdin.write(json.dumps(dict(members, op=op)) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError("the phone's driver ended during " + op)
        answered = json.loads(line)
        if "error" in answered:
            raise AssertionError(op + ": " + answered["error"])
        return answered["value"]

    def stop(self):
        """Ends the driver, which closes the browser it still has open."""
        self.process.stdin.close()
        self.process.wait(timeout=60)
        self.process.stdout.close()
