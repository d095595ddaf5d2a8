"""oscdump (liblo) on a UDP port of its own, for the tests that read the OSC
a program sends. A port found free beforehand can be taken by another test
before oscdump binds it; oscdump then ends with "cannot find free port", and
another port is tried. The port counts as oscdump's only once oscdump itself
holds a socket bound to it: the other test holding it would pass a mere
check that the port is taken."""

import os
import socket
import subprocess

from divadi_instance import stop_helper, wait_until


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_sockets(port):
    """The sockets bound to UDP `port`, as their /proc/<pid>/fd links read."""
    links = set()
    for table in ("/proc/net/udp", "/proc/net/udp6"):
        try:
            with open(table) as rows:
                next(rows)
                for row in rows:
                    fields = row.split()
                    if int(fields[1].rsplit(":", 1)[1], 16) == port:
                        links.add("socket:[%s]" % fields[9])
        except FileNotFoundError:
            continue
    return links


def holds_udp_port(pid, port):
    sockets = port_sockets(port)
    folder = "/proc/%d/fd" % pid
    try:
        fds = os.listdir(folder)
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink(os.path.join(folder, fd)) in sockets:
                return True
        except OSError:
            continue
    return False


def start_oscdump(text=False, attempts=10, within=30.0):
    """A running oscdump (its output a pipe) and the port it bound."""
    for _ in range(attempts):
        port = free_udp_port()
        process = subprocess.Popen(["/usr/bin/oscdump", "-L", str(port)], stdout=subprocess.PIPE, text=text)
        wait_until(lambda: process.poll() is not None or holds_udp_port(process.pid, port), within=within)
        if process.poll() is None and holds_udp_port(process.pid, port):
            return process, port
        stop_helper(process)
    raise AssertionError("oscdump did not bind a port")
