"""What the onboarding process tests share: band devices against the web
service stand-in (stand_in_devices.py), their show and onboarding calls, a
device's song revision ids and stored library, an online link made and
settled, and a QR code rasterised and read back by zbarimg."""

import json
import os
import subprocess

import divadi_instance
from stand_in_devices import StandInDevices

KEY = "5f0e1d2c3b4a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0"
WITHIN = 40.0


def code(token):
    return "divadi-cloud-1|https://divadi.nl|" + token


def answer(value, status=200):
    return lambda request: (status, json.dumps(value).encode())


def band_login(device_id, token, leader):
    """The service's answer to a band login (or a name change): the asked
    member's access for the installation that asked, in `leader`'s band."""
    def login(request):
        body = json.loads(request.body)["payload"]
        return 200, json.dumps({"namespace": "divadi", "member": body["member"],
                                "installation_id": body["installation_id"], "device_id": device_id,
                                "pairing": {"code": "divadi-peer-1:" + KEY, "leader": leader},
                                "code": code(token)}).encode()
    return login


class OnboardingDevices(StandInDevices):
    def show(self, instance, path, body=None):
        answer = instance.invoke("show_api", {"path": path, "body": body if body is not None else {}})
        self.assertIn("ok", answer, answer)
        return answer["ok"]

    def onboarding(self, instance, action, body=None):
        answer = instance.invoke("onboarding_api", {"action": action, "body": body if body is not None else {}})
        self.assertIn("ok", answer, answer)
        return answer["ok"]

    def onboarding_error(self, instance, action, body=None):
        answer = instance.invoke("onboarding_api", {"action": action, "body": body if body is not None else {}})
        self.assertIn("err", answer, answer)
        return answer["err"]

    def revision_ids(self, instance):
        package = self.show(instance, "sync/export")
        return {key: tuple(sorted(revisions)) for key, revisions in package["revisions"].items()
                if key.startswith("song:")}

    def stored_library(self, instance):
        """The band library as `library.json` holds it, its bytes as written
        (the file's other members belong to the device)."""
        with open(os.path.join(instance.data, "library.json"), encoding="utf-8") as f:
            text = f.read()
        start = text.index('"store":{"format":"divadi-sync-1","library":"divadi",') + len('"store":')
        _, end = json.JSONDecoder().raw_decode(text, start)
        return text[start:end].encode()

    def link(self, instance, token):
        before = len(self.service.requests("GET manifest"))
        self.show(instance, "cloud/connect", {"code": code(token)})

        def settled():
            status = self.show(instance, "cloud/status")
            return len(self.service.requests("PUT snapshot")) > 0 and len(
                self.service.requests("GET manifest")) > before and not status["busy"]
        self.assertTrue(divadi_instance.wait_until(settled, WITHIN))

    def read_qr(self, svg, name):
        svg_path = os.path.join(self.scratch, name + ".svg")
        png_path = os.path.join(self.scratch, name + ".png")
        with open(svg_path, "w") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", "-o", png_path, svg_path], check=True)
        read = subprocess.run(["zbarimg", "--quiet", "--raw", png_path], check=True, capture_output=True, text=True)
        return read.stdout.strip()
