"""Process tests that run whole inside a network namespace of their own: the
test file starts itself again under `unshare --net`, with a flag in the
environment that tells the second run it is inside."""

import os
import shutil
import subprocess
import sys


def in_own_namespace(flag, steps):
    """Inside (the flag set): runs `steps`, the commands that lay the
    namespace's links and addresses, and says whether they all worked.
    Outside: runs this file again inside a new namespace and exits with its
    status; False where no namespace can be made."""
    if os.environ.get(flag) == "1":
        return all(subprocess.run(step, capture_output=True).returncode == 0 for step in steps)
    if shutil.which("unshare") is None or subprocess.run(["unshare", "--net", "true"], capture_output=True).returncode:
        return False
    env = dict(os.environ, **{flag: "1"})
    sys.exit(subprocess.run(["unshare", "--net", sys.executable, "-B"] + sys.argv, env=env).returncode)
