"""A virtual X server for the tests of the desktop window, and the
environment under which a program shows its window there."""

import ctypes
import os
import re
import subprocess


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Structure):
    _fields_ = [("pad", ctypes.c_long * 24)]


class VirtualScreen:
    """An Xvfb server on a display number it picks itself."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            number = announced.readline().strip()
        if not number:
            self.process.kill()
            raise AssertionError("Xvfb named no display")
        self.display = ":" + number

    def screenshot(self, path):
        dump = subprocess.run(["xwd", "-root", "-silent", "-display", self.display],
                              capture_output=True, check=True).stdout
        pnm = subprocess.run(["xwdtopnm"], input=dump, capture_output=True, check=True).stdout
        png = subprocess.run(["pnmtopng"], input=pnm, capture_output=True, check=True).stdout
        with open(path, "wb") as f:
            f.write(png)

    def window_info(self, title):
        """What xwininfo says of the window with this title, or None."""
        found = subprocess.run(["xwininfo", "-display", self.display, "-name", title],
                               capture_output=True, text=True)
        return found.stdout if found.returncode == 0 else None

    def size_hints(self, title):
        return subprocess.run(["xprop", "-display", self.display, "-name", title, "WM_NORMAL_HINTS"],
                              capture_output=True, text=True, check=True).stdout

    def ask_to_close(self, title):
        """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
        window = int(re.search(r"Window id: (0x[0-9a-f]+)", self.window_info(title)).group(1), 16)
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.display.encode())
        event = ClientMessage(type=33, window=window, format=32,
                              message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0))
        event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        padded = XEvent()
        ctypes.memmove(ctypes.byref(padded), ctypes.byref(event), ctypes.sizeof(event))
        x11.XSendEvent(display, window, 0, 0, ctypes.byref(padded))
        x11.XFlush(display)
        x11.XCloseDisplay(display)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def window_environment(screen, home):
    """The variables for a program whose window goes onto `screen`."""
    return {
        "DISPLAY": screen.display,
        # WebKit's own data and cache stay in the test's scratch folder.
        "HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
        # A virtual screen without GPU: draw without compositing.
        "WEBKIT_DISABLE_COMPOSITING_MODE": "1", "NO_AT_BRIDGE": "1",
    }
