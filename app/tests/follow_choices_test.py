"""A device that follows the band's leader still shows the leader's song
after a thousand choices made at random moments, in the pace of a show's
quick changes and faster: real divadi instances inside a network namespace
that the test makes (only its loopback, so nothing leaves the machine).

Usage: follow_choices_test.py <path of the divadi executable>
Exits 77 (skipped) where no network namespace can be made.
"""

import os
import random
import sys
import time
import unittest

import band_sync_test as band
from band_sync_test import add_song, address, peer_action, state, wait_until

CHOICES = 1000
SONGS = 5


class FollowChoicesTest(unittest.TestCase):
    # A band in a scratch folder of its own, as the band sync tests have it.
    setUp = band.BandSyncTest.setUp
    tearDown = band.BandSyncTest.tearDown

    def test_follows_after_a_thousand_choices(self):
        leader, follower = self.band.start(2), self.band.start(3)
        peer_action(leader, "peer/create", {"name": "Drums", "seeds": [address(3)]})
        code = peer_action(leader, "peer/code")["code"]
        peer_action(follower, "peer/join", {"name": "Bas", "code": code, "seeds": [address(2)], "auto_follow": True})
        songs = [add_song(leader, "Nummer %d" % n) for n in range(SONGS)]
        self.assertTrue(wait_until(lambda: state(leader)["digest"] == state(follower)["digest"]),
                        "the follower did not receive the songs")

        # Seeded, so that a failure can be replayed; the pauses fall anywhere
        # in and between the devices' passes and sessions.
        choices = random.Random(54)
        song = None
        for _ in range(CHOICES):
            song = choices.choice([s for s in songs if s != song])
            peer_action(leader, "song/select", {"id": song})
            if choices.random() < 0.2:
                self.assertTrue(wait_until(lambda: state(follower)["current"] == song),
                                "the follower stopped following: " + str(state(follower)["network"]))
            time.sleep(choices.uniform(0, 0.02))
        self.assertTrue(wait_until(lambda: state(follower)["current"] == song),
                        "the follower does not show the last choice: " + str(state(follower)["network"]))


if __name__ == "__main__":
    if not band.in_network_namespace():
        print("skipped: no network namespace can be made")
        sys.exit(77)
    band.DIVADI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
