"""`agenda/refresh` of a device without an online link: the band's own
feed is downloaded from the loopback stand-in of the maker's site
(cloud_stand_in.py) and imported; every refused download leaves the library
as it was.

Usage: agenda_feed_test.py <path of the divadi executable>
"""

import os
import shutil
import sys
import tempfile
import unittest

from cloud_stand_in import StandIn
from divadi_instance import Instance, base_environment

DIVADI = None
FEED = "https://divadi.nl/bandagenda/feed.ics?sleutel=abc"
ROUTE = "GET /bandagenda/feed.ics?sleutel=abc"
LIMIT = 2097152
KEPT = "; opgeslagen afspraken behouden"


def calendar(*uids, pad_to=None):
    """A calendar with one appointment per uid; with `pad_to`, padded with an
    unknown calendar property to exactly that many bytes."""
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Band//Agenda 1.0//NL"]
    for n, uid in enumerate(uids):
        lines += ["BEGIN:VEVENT", "UID:" + uid, "DTSTAMP:20300101T100000Z",
                  "DTSTART:2030080%dT180000Z" % (n + 1), "DTEND:2030080%dT210000Z" % (n + 1),
                  "SUMMARY:Optreden " + uid, "END:VEVENT"]
    text = ("\r\n".join(lines + ["END:VCALENDAR", ""])).encode()
    if pad_to is None:
        return text
    head = b"X-PAD:"
    fill = pad_to - len(text) - len(head) - 2
    padding = head + b"x" * fill + b"\r\n"
    at = text.index(b"BEGIN:VEVENT")
    return text[:at] + padding + text[at:]


class AgendaFeed(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="divadi-agenda-feed-")
        self.service = StandIn(self.scratch)
        data = os.path.join(self.scratch, "device")
        os.makedirs(data, mode=0o700)
        env = base_environment(DIVADI_SHOW_DATA=data, DIVADI_SHOW_HEADLESS="1", DIVADI_PEER_TEST_DISCOVERY="0",
                               **self.service.environment())
        self.divadi = Instance(DIVADI, env, os.path.join(data, "headless-ipc.json"))
        self.divadi.wait_ready()
        self.ok("device/initialize", {"name": "Device", "platform": "linux", "model": "test"})

    def tearDown(self):
        self.divadi.stop()
        self.service.stop()
        shutil.rmtree(self.scratch)

    def show(self, path, body=None):
        request = {"path": path} if body is None else {"path": path, "body": body}
        return self.divadi.invoke("show_api", request)

    def ok(self, path, body=None):
        answer = self.show(path, body)
        self.assertIn("ok", answer)
        return answer["ok"]

    def refused(self, path):
        answer = self.show(path)
        self.assertIn("err", answer)
        return answer["err"]

    def feed_answers(self, status, body, framing="length"):
        self.service.overrides[ROUTE] = lambda request: (status, body, framing)

    def agenda(self):
        state = self.ok("state")
        return sorted(event["uid"] for event in state["agenda"]), state["agenda_refreshed_at"], state["digest"]

    def test_a_downloaded_feed_is_imported(self):
        self.ok("agenda/feed", {"url": FEED})
        self.feed_answers(200, calendar("repetitie", "festival"))
        reply = self.ok("agenda/refresh")
        self.assertEqual(sorted(e["uid"] for e in reply["agenda"]), ["festival", "repetitie"])
        uids, refreshed_at, _ = self.agenda()
        self.assertEqual(uids, ["festival", "repetitie"])
        self.assertRegex(refreshed_at, r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00$")
        request = self.service.requests(ROUTE)[-1]
        self.assertEqual(request.headers["accept"], "text/calendar")
        self.assertEqual(request.headers["user-agent"], "DIVADI-Zezododa/0.7.5")

        # A feed of exactly the limit is taken; an appointment it no longer holds stays, marked as gone.
        self.feed_answers(200, calendar("repetitie", pad_to=LIMIT))
        self.ok("agenda/refresh")
        present = {e["uid"]: e["source_present"] for e in self.ok("state")["agenda"]}
        self.assertEqual(present, {"repetitie": True, "festival": False})

        # Without an announced length the body ends where the connection does.
        self.feed_answers(200, calendar("festival", pad_to=LIMIT), "unannounced")
        self.ok("agenda/refresh")
        present = {e["uid"]: e["source_present"] for e in self.ok("state")["agenda"]}
        self.assertEqual(present, {"repetitie": False, "festival": True})

    def test_a_character_split_across_chunks_is_taken(self):
        self.ok("agenda/feed", {"url": FEED})
        text = calendar("repetitie").replace(b"SUMMARY:Optreden repetitie", "SUMMARY:Café".encode())
        at = text.index("é".encode()) + 1
        self.feed_answers(200, [text[:at], text[at:]])
        self.ok("agenda/refresh")
        self.assertEqual([event["title"] for event in self.ok("state")["agenda"]], ["Café"])

    def test_refused_downloads_keep_the_stored_agenda(self):
        self.assertEqual(self.refused("agenda/refresh"), "Koppel eerst de DIVADI-agendafeed")
        self.ok("agenda/feed", {"url": FEED})
        self.feed_answers(200, calendar("repetitie"))
        self.ok("agenda/refresh")
        stored = self.agenda()
        cases = [
            ("close", "Agenda niet bereikbaar; lokaal opgeslagen afspraken blijven beschikbaar"),
            ((404, b"{}"), "Agenda ophalen mislukt (HTTP 404)" + KEPT),
            ((302, b"", {"Location": "https://divadi.nl/bandagenda/ander.ics"}), "Agenda ophalen mislukt (HTTP 302)" + KEPT),
            ((503, calendar("nieuw")), "Agenda ophalen mislukt (HTTP 503)" + KEPT),
            ((200, calendar("nieuw", pad_to=LIMIT + 1)), "Agenda is te groot" + KEPT),
            ((200, calendar("nieuw") + b"\xff"), "Agenda gebruikt geen geldige UTF-8"),
            ((200, calendar("nieuw"), "cut"), "Agenda-download onderbroken" + KEPT),
            ((200, calendar("nieuw", pad_to=LIMIT + 1), "unannounced"), "Agenda is te groot" + KEPT),
        ]
        for answer, message in cases:
            with self.subTest(message=message):
                self.service.overrides[ROUTE] = lambda request, answer=answer: answer
                self.assertEqual(self.refused("agenda/refresh"), message)
                self.assertEqual(self.agenda(), stored)
        # The redirect above was not followed.
        self.assertEqual(self.service.requests("GET /bandagenda/ander.ics"), [])


if __name__ == "__main__":
    DIVADI = sys.argv.pop(1)
    unittest.main()
