"""libcurl called in the bench's own process, the floor of the program's
HTTPS requests: one easy handle serves every request, so that after the
first one the connection and its TLS session are reused, as the program's
client reuses them. Reached like the program reaches the web service
stand-in: the web service's host name dialled at a loopback address, its
certificate checked against a test CA.

The module loads libcurl itself (ctypes), so the floor needs no Python
binding of its own; each call blocks only its own thread, without the
interpreter's lock, so a stand-in served from this process answers it."""

import ctypes
import ctypes.util
import time

_OPT_LONG, _OPT_POINTER, _OPT_FUNCTION, _OPT_OFF_T = 0, 10000, 20000, 30000
WRITEDATA, URL, WRITEFUNCTION, POSTFIELDS = _OPT_POINTER + 1, _OPT_POINTER + 2, _OPT_FUNCTION + 11, _OPT_POINTER + 15
HTTPHEADER, CUSTOMREQUEST, CAINFO, CONNECT_TO = (_OPT_POINTER + n for n in (23, 36, 65, 243))
HTTPGET, NOSIGNAL, POSTFIELDSIZE_LARGE = _OPT_LONG + 80, _OPT_LONG + 99, _OPT_OFF_T + 120
RESPONSE_CODE = 0x200000 + 2

_WRITE = ctypes.CFUNCTYPE(ctypes.c_size_t, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t, ctypes.c_void_p)

_curl = ctypes.CDLL(ctypes.util.find_library("curl") or "libcurl.so.4")
_curl.curl_easy_init.restype = ctypes.c_void_p
_curl.curl_slist_append.restype = ctypes.c_void_p
_curl.curl_slist_append.argtypes = (ctypes.c_void_p, ctypes.c_char_p)
_curl.curl_slist_free_all.argtypes = (ctypes.c_void_p,)
_curl.curl_easy_cleanup.argtypes = (ctypes.c_void_p,)
_curl.curl_easy_perform.argtypes = (ctypes.c_void_p,)


def _slist(lines):
    head = None
    for line in lines:
        head = _curl.curl_slist_append(head, line.encode())
    return head


class Curl:
    """One easy handle towards `host` dialled at `address` ("ip:port")."""

    def __init__(self, host, address, ca):
        self.handle = ctypes.c_void_p(_curl.curl_easy_init())
        self.body = bytearray()
        self.on_write = _WRITE(self._keep)  # held here: libcurl keeps only its address
        self.connect_to = _slist(["%s:443:%s" % (host, address)])
        self.ca = ca.encode()
        self.headers = None
        self._set(NOSIGNAL, ctypes.c_long(1))
        self._set(CAINFO, ctypes.c_char_p(self.ca))
        self._set(CONNECT_TO, ctypes.c_void_p(self.connect_to))
        self._set(WRITEFUNCTION, self.on_write)

    def _keep(self, data, size, count, _):
        self.body += ctypes.string_at(data, size * count)
        return size * count

    def _set(self, option, value):
        code = _curl.curl_easy_setopt(self.handle, ctypes.c_int(option), value)
        assert code == 0, "curl_easy_setopt(%d): %d" % (option, code)

    def request(self, method, url, headers, body=None):
        """Sends one request; its status, its body and the seconds that
        libcurl's transfer took."""
        _curl.curl_slist_free_all(self.headers)
        # As the program sends them: no Expect wait before a body.
        self.headers = _slist(list(headers) + ["Expect:"])
        self._set(HTTPHEADER, ctypes.c_void_p(self.headers))
        self._set(URL, ctypes.c_char_p(url.encode()))
        self.payload = body  # held while libcurl reads it
        if body is None:
            self._set(HTTPGET, ctypes.c_long(1))
            self._set(CUSTOMREQUEST, ctypes.c_char_p(None))
        else:
            self._set(POSTFIELDSIZE_LARGE, ctypes.c_int64(len(body)))
            self._set(POSTFIELDS, ctypes.c_char_p(body))
            self._set(CUSTOMREQUEST, ctypes.c_char_p(method.encode()))
        self.body = bytearray()
        began = time.monotonic()
        code = _curl.curl_easy_perform(self.handle)
        took = time.monotonic() - began
        assert code == 0, "curl_easy_perform: %d" % code
        status = ctypes.c_long()
        _curl.curl_easy_getinfo(self.handle, ctypes.c_int(RESPONSE_CODE), ctypes.byref(status))
        return status.value, bytes(self.body), took

    def close(self):
        _curl.curl_easy_cleanup(self.handle)
        _curl.curl_slist_free_all(self.headers)
        _curl.curl_slist_free_all(self.connect_to)
