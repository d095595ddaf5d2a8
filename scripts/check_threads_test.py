#!/usr/bin/env python3
"""The thread check finds a detach in production code and nowhere else."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_threads  # noqa: E402

SCRIPT = pathlib.Path(__file__).resolve().parent / "check_threads.py"


class DetachingLines(unittest.TestCase):
    # Each case: a line of code, whether it detaches a thread.
    CASES = [
        ("std::thread(run).detach();", True),
        ("worker.detach();", True),
        ("thread_->detach( );", True),
        ("  pthread_detach(pthread_self());", True),
        ("worker.join();", False),
        ("start_detached({program});", False),
        ("// never detach(): join it", False),
        ("thread.join();  // not .detach()", False),
        ("bool detached = false;", False),
    ]

    def test_cases(self):
        for line, detaches in self.CASES:
            with self.subTest(line=line):
                self.assertEqual(check_threads.detaching_lines(line) == [1], detaches)


class WholeTree(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            return subprocess.run([sys.executable, "-B", str(SCRIPT), folder], capture_output=True, text=True)

    def test_production_detach_fails_and_names_the_line(self):
        done = self.run_on({"network/gateway/loop.cpp": "void f() {\n  t.detach();\n}\n"})
        self.assertEqual(done.returncode, 1)
        self.assertIn("network/gateway/loop.cpp:2:", done.stdout)

    def test_tests_bench_and_other_files_pass(self):
        done = self.run_on(
            {
                "platform/tests/stop_test.cpp": "t.detach();\n",
                "bench/bench.cpp": "t.detach();\n",
                "scripts/notes.txt": "t.detach();\n",
                "app/run.cpp": "t.join();\n",
            }
        )
        self.assertEqual(done.returncode, 0, done.stdout)


if __name__ == "__main__":
    unittest.main()
