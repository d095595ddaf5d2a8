#!/usr/bin/env python3
"""The layer check refuses includes against the order and passes the rest."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layers  # noqa: E402

SCRIPT = pathlib.Path(__file__).resolve().parent / "check_layers.py"


class CheckInclude(unittest.TestCase):
    # Each case: including file, included header, whether it is refused.
    CASES = [
        ("core/sync/store.cpp", "core/json/value.hpp", False),
        ("core/sync/store.cpp", "core/sync/revision.hpp", False),
        ("core/json/reader.hpp", "core/result.hpp", False),
        ("core/result.hpp", "core/json/value.hpp", True),
        ("core/sync/store.cpp", "core/library/document.hpp", True),
        ("core/library/document.hpp", "core/actions/run_action.hpp", True),
        ("core/view/library_view.hpp", "core/live/live_library.hpp", False),
        ("core/live/live_library.hpp", "core/view/library_view.hpp", True),
        ("core/actions/run_action.cpp", "core/tests/helpers.hpp", True),
        ("core/tests/actions/run_action_test.cpp", "core/actions/run_action.hpp", False),
        ("core/tests/json/reader_test.cpp", "core/tests/helpers.hpp", False),
        ("core/newfolder/thing.cpp", "core/json/value.hpp", True),
        ("core/json/value.hpp", "nlohmann/json.hpp", False),
        ("core/json/reader.cpp", "platform/threads/guarded.hpp", True),
        ("core/json/reader.cpp", "app/run.hpp", True),
        ("platform/ipc/server.cpp", "core/json/value.hpp", False),
        ("platform/ipc/server.cpp", "app/run.hpp", True),
        ("platform/tests/ipc_test.cpp", "core/tests/helpers.hpp", False),
        ("output/midi/send.cpp", "platform/net/socket.hpp", False),
        ("output/midi/send.cpp", "network/http.hpp", True),
        ("app/run.cpp", "output/service.hpp", False),
        ("output/journal/journal_text.cpp", "output/routes/route_reader.hpp", False),
        ("output/routes/route_check.cpp", "output/journal/journal.hpp", True),
        ("output/local_audio/local_audio.cpp", "output/samples/leader_rule.hpp", True),
        ("output/service.cpp", "output/titles/title_thread.hpp", False),
        ("output/sending/send_job.cpp", "output/service.hpp", True),
        ("output/tests/service_test.cpp", "output/service.hpp", False),
        ("output/service.cpp", "output/tests/service_fakes.hpp", True),
        ("output/newfolder/thing.cpp", "output/routes/route.hpp", True),
        ("peer/config/settings.cpp", "peer/base/messages.hpp", False),
        ("peer/config/settings.cpp", "peer/band_state.hpp", True),
        ("peer/band_state.hpp", "peer/soundcheck/soundcheck.hpp", True),
        ("peer/live/agenda_step.hpp", "peer/steps/session_step.hpp", False),
        ("peer/live/show_leadership.cpp", "peer/session/session_hub.hpp", True),
        ("peer/steps/session_parts.hpp", "peer/live/frames.hpp", True),
        ("peer/session/session_hub.hpp", "peer/live/agenda_step.hpp", False),
        ("peer/status_snapshot.cpp", "peer/actions/network_actions.hpp", True),
        ("peer/start/test_switches.hpp", "peer/service.hpp", False),
        ("bench/view_bench.cpp", "app/run.hpp", False),
    ]

    def test_cases(self):
        for source, target, refused in self.CASES:
            with self.subTest(source=source, target=target):
                why = check_layers.check_include(pathlib.PurePosixPath(source), target)
                self.assertEqual(why is not None, refused, why)


class WholeTree(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as root:
            for name, text in files.items():
                path = pathlib.Path(root, name)
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
            return subprocess.run([sys.executable, str(SCRIPT), root], capture_output=True, text=True)

    # Each case: the tree, and the one line the check prints for it.
    UPWARD = [
        ({
            "core/sync/store.hpp": '#pragma once\n#include "core/json/value.hpp"\n',
            "core/json/value.hpp": '#pragma once\n\n#include "core/sync/store.hpp"\n',
        }, "core/json/value.hpp:3: includes core/sync/store.hpp: core/sync is a layer above core/json"),
        ({
            "peer/band_state.hpp": '#pragma once\n',
            "peer/config/settings.hpp": '#pragma once\n#include "peer/band_state.hpp"\n',
        }, "peer/config/settings.hpp:2: includes peer/band_state.hpp: peer/. is a layer above peer/config"),
    ]

    def test_upward_include_fails_with_its_place(self):
        for files, line in self.UPWARD:
            with self.subTest(line=line):
                done = self.run_on(files)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stdout.splitlines(), [line])

    def test_tree_in_order_passes(self):
        done = self.run_on({
            "core/sync/store.hpp": '#include "core/json/value.hpp"\n#include <vector>\n',
            "app/run.cpp": '#include "core/sync/store.hpp"\n#include "platform/data.hpp"\n',
        })
        self.assertEqual(done.returncode, 0, done.stdout)


if __name__ == "__main__":
    unittest.main()
