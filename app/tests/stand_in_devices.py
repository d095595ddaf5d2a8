"""Band devices against the loopback stand-in of the maker's web service
(cloud_stand_in.py): the set-up that the cloud and onboarding process tests
share. A test file sets `executable` before unittest runs."""

import shutil
import tempfile
import unittest

import divadi_instance
from cloud_stand_in import StandIn

executable = None


class StandInDevices(unittest.TestCase):
    """Each test gets a scratch folder and a stand-in that knows `devices`
    (token, device id, name); the instances it starts are stopped after it.
    Device n's peer service binds `peer_subnet`.n, so that test files running
    side by side never share an address."""

    scratch_prefix = "divadi-devices-"
    peer_subnet = None
    devices = ()

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix=self.scratch_prefix)
        self.service = StandIn(self.scratch)
        for token, device_id, name in self.devices:
            self.service.add_device(token, device_id, name)
        self.instances = []

    def tearDown(self):
        for instance in self.instances:
            instance.stop()
        self.service.stop()
        shutil.rmtree(self.scratch)

    def start(self, n, band_key=None, **env):
        """Device n, started (in the band of `band_key` when given, with `env`
        added to its environment) and initialised."""
        instance = divadi_instance.start_band_device(executable, self.scratch, n, dict(self.service.environment(), **env),
                                                     "%s.%d:17768" % (self.peer_subnet, n), band_key)
        self.instances.append(instance)
        body = {"name": "Device %d" % n, "platform": "linux", "model": "test"}
        answer = instance.invoke("show_api", {"path": "device/initialize", "body": body})
        self.assertIn("ok", answer, answer)
        return instance
