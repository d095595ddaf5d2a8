"""The moment a file is renamed into place in a folder, told by inotify:
a save that replaces its file atomically has then landed, and the bench
learns it without polling."""

import ctypes
import os
import select
import struct
import time

IN_MOVED_TO = 0x80
_EVENT = struct.Struct("iIII")

_libc = ctypes.CDLL(None, use_errno=True)


class RenamedFile:
    """Watches `folder` for `name` being renamed into it."""

    def __init__(self, folder, name):
        self.name = name.encode()
        self.fd = _libc.inotify_init1(os.O_CLOEXEC)
        assert self.fd >= 0, os.strerror(ctypes.get_errno())
        watch = _libc.inotify_add_watch(self.fd, folder.encode(), IN_MOVED_TO)
        assert watch >= 0, os.strerror(ctypes.get_errno())

    def wait(self, within):
        """The monotonic time of the next rename of the file into the
        folder, or None when none came within `within` seconds."""
        deadline = time.monotonic() + within
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return None
            events = os.read(self.fd, 65536)
            seen = time.monotonic()
            while events:
                _, _, _, length = _EVENT.unpack_from(events)
                name = events[_EVENT.size:_EVENT.size + length].rstrip(b"\0")
                events = events[_EVENT.size + length:]
                if name == self.name:
                    return seen

    def drain(self):
        """Forgets the renames seen so far."""
        while select.select([self.fd], [], [], 0)[0]:
            os.read(self.fd, 65536)

    def close(self):
        os.close(self.fd)
