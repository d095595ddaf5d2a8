"""One real divadi process, started headless, and its IPC stand-in."""

import json
import os
import signal
import subprocess
import time
import urllib.error
import urllib.request

# How long a start may take to announce itself: a bound for a loaded machine
# and the sanitizer builds' slow starts, never a timing a test asserts; a
# program that ends early fails at once.
READY_WITHIN = 120.0


def base_environment(**overrides):
    env = {k: v for k, v in os.environ.items() if k not in (
        "DIVADI_SHOW_DATA", "DIVADI_SHOW_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME")}
    env.update(overrides)
    return env


def wait_until(holds, within=10.0):
    """True as soon as `holds()` is; false when it still is not after `within` seconds,
    a bound for a loaded machine, never a timing a test asserts."""
    deadline = time.monotonic() + within
    while time.monotonic() < deadline:
        if holds():
            return True
        time.sleep(0.02)
    return holds()


def stop_helper(process):
    """Ends a helper process the test started, and closes its output pipe."""
    process.terminate()
    process.wait()
    if process.stdout is not None:
        process.stdout.close()


def start_band_device(executable, scratch, n, service_environment, peer_bind, band_key=None):
    """A ready headless instance in `scratch`/device-<n>, its peer service on
    `peer_bind` without discovery, reaching the web service stand-in; with
    `band_key` it starts in that band. Its data folder is `instance.data`."""
    data = os.path.join(scratch, "device-%d" % n)
    os.makedirs(data, mode=0o700)
    if band_key is not None:
        with open(os.path.join(data, "peer.json"), "w") as f:
            json.dump({"name": "Device %d" % n, "key": band_key, "enabled": True, "publish": True}, f)
    env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1", DIVADI_PEER_TEST_BIND=peer_bind,
                           DIVADI_PEER_TEST_DISCOVERY="0", **service_environment)
    return started(Instance(executable, env, os.path.join(data, "headless-ipc.json")), data)


def started(instance, data):
    """`instance` once ready, its data folder as `instance.data`; ended when it never gets ready."""
    instance.data = data
    try:
        instance.wait_ready()
    except AssertionError:
        instance.kill()
        raise
    return instance


class Instance:
    """One divadi process and the IPC file it announces."""

    def __init__(self, executable, env, ipc_file):
        self.ipc_file = ipc_file
        command = executable if isinstance(executable, list) else [executable]
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.port = None
        self.token = None

    def wait_ready(self):
        deadline = time.monotonic() + READY_WITHIN
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError("divadi ended early: " + self.process.stderr.read())
            if os.path.exists(self.ipc_file):
                with open(self.ipc_file) as f:
                    text = f.read()
                if text:
                    announced = json.loads(text)
                    self.port, self.token = announced["port"], announced["token"]
                    return [self.process.stdout.readline().rstrip("\n") for _ in range(4)]
            time.sleep(0.05)
        raise AssertionError("no " + self.ipc_file)

    def post(self, command, body, authorization, timeout=10):
        request = urllib.request.Request(
            "http://127.0.0.1:%d/invoke/%s" % (self.port, command), data=body, method="POST")
        if authorization is not None:
            request.add_header("Authorization", authorization)
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return response.status, json.loads(response.read())
        except urllib.error.HTTPError as error:
            return error.code, json.loads(error.read())

    def invoke(self, command, args):
        status, answer = self.post(command, json.dumps(args).encode(), "Bearer " + self.token)
        assert status == 200, (status, answer)
        return answer

    def stop(self, sig=signal.SIGTERM):
        signalled = self.process.poll() is None
        if signalled:
            self.process.send_signal(sig)
        code = self.process.wait(timeout=20)
        self.stderr = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        # A stop signal ends the program with 0; anything else is a fault
        # reported at exit (a sanitizer's leak report among them).
        if signalled and code != 0:
            raise AssertionError("divadi stopped with exit code %d: %s" % (code, self.stderr))
        return code

    def kill(self):
        """Ends the process, if it still runs, and closes its pipes."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
