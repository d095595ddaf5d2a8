#!/usr/bin/env python3
"""The message check refuses a message written out twice and passes the rest."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent / "check_messages.py"

HEADER = 'namespace core::sync::messages {\ninline constexpr std::string_view clock_full = "Wijzigingsklok is vol";\n}\n'


def run_on(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return subprocess.run([sys.executable, str(SCRIPT), root], capture_output=True, text=True)


class CheckMessages(unittest.TestCase):
    # Each case: the tree, and the lines the check prints (none: it passes).
    CASES = [
        ("named and used by name", {
            "core/sync/messages.hpp": HEADER,
            "core/sync/commit.cpp": "return fail(messages::clock_full);\n",
        }, []),
        ("written out again beside its name", {
            "core/sync/messages.hpp": HEADER,
            "core/sync/commit.cpp": 'x;\nreturn fail("Wijzigingsklok is vol");\n',
        }, ['core/sync/commit.cpp:2: writes out "Wijzigingsklok is vol"; use core/sync/messages.hpp (clock_full)']),
        ("named in two headers, one constant on two lines", {
            "core/sync/messages.hpp": HEADER,
            "peer/messages.hpp": 'namespace peer::messages {\ninline constexpr std::string_view full =\n'
                                 '    "Wijzigingsklok is vol";\n}\n',
        }, ['"Wijzigingsklok is vol" is named in 2 messages headers: core/sync/messages.hpp (clock_full), '
            'peer/messages.hpp (full)']),
        ("an unnamed text given to fail twice", {
            "core/a/x.cpp": 'return fail("Titel ongeldig");\n',
            "core/b/y.cpp": 'return core::fail( "Titel ongeldig" );\n',
        }, ['"Titel ongeldig" is written 2 times: core/a/x.cpp:1, core/b/y.cpp:1; name it in a messages.hpp']),
        ("tests, comments, names before the messages and separators are not messages", {
            "core/sync/messages.hpp": HEADER,
            "core/sync/commit.hpp": '// fails with "Wijzigingsklok is vol"\n',
            "core/tests/sync/commit_test.cpp": 'EXPECT_EQ(m, "Wijzigingsklok is vol");\n',
            "app/messages.hpp": 'namespace app {\ninline constexpr std::string_view name = "DIVADI";\n'
                                'namespace message {\ninline constexpr std::string_view dot = " \\xc2\\xb7 ";\n}}\n',
            "output/wire.hpp": 'constexpr std::string_view session = "DIVADI";\nconstexpr auto s = " \\xc2\\xb7 ";\n',
        }, []),
    ]

    def test_cases(self):
        for title, files, expected in self.CASES:
            with self.subTest(title):
                done = run_on(files)
                self.assertEqual(done.stdout.splitlines(), expected)
                self.assertEqual(done.returncode, 1 if expected else 0)


if __name__ == "__main__":
    unittest.main()
