"""The site on a static file server of its own on 127.0.0.1 (a port the system gives), for
the browser checks and tools/difftest's page door. Plain Python (no pytest)."""

import socket
import sys
import urllib.request


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def serve(parts, site, log):
    """Starts a static server of folder `site` (a part of `parts`); its address, once it
    answers for index.html."""
    port = free_port()
    server = parts.start("static file server", [sys.executable, "-m", "http.server", "--bind", "127.0.0.1",
                                                "--directory", site, port], log)
    address = f"http://127.0.0.1:{port}/"
    server.wait_ready(lambda: urllib.request.urlopen(address + "index.html", timeout=2).status == 200, 10,
                      f"{address}index.html to be served")
    return address
