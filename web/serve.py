#!/usr/bin/env python3
"""Serves the game's web site folder for a browser on this machine or a phone.

    python3 web/serve.py build-web/site            # http://127.0.0.1:8080/
    python3 web/serve.py build-web/site --lan      # also reachable from the local network
    python3 web/serve.py build-web/site --port 0   # any free port

The first line printed is always `serving SITE_DIR at http://HOST:PORT/`
(scripts read the address from it).
"""

import argparse
import functools
import http.server
import os
import socket
import struct
import sys

# Browsers refuse to compile wasm streamed with another type and ignore a
# manifest served as plain text; mimetypes' answers vary between systems.
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".css": "text/css",
    ".txt": "text/plain; charset=utf-8",
}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {"": "application/octet-stream", **TYPES}
    # Keep-alive: a phone on Wi-Fi fetches the page's files over one connection.
    protocol_version = "HTTP/1.1"
    verbose = False

    def end_headers(self):
        # Every load asks again, so a rebuilt site shows at once; playing
        # offline is the service worker's business, not the HTTP cache's.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_request(self, code="-", size="-"):
        if self.verbose:
            super().log_request(code, size)

    def log_error(self, format, *args):
        if self.verbose:
            super().log_error(format, *args)


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A phone that leaves mid-download is not worth a traceback.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def lan_addresses():
    """IPv4 addresses of this machine's interfaces other than loopback, found
    without sending anything."""
    found = []
    try:
        import fcntl  # not on every system

        names = [name for _, name in socket.if_nameindex()]
    except (ImportError, OSError):
        names = []
    for name in names:
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                # SIOCGIFADDR (Linux): the interface's IPv4 address.
                packed = fcntl.ioctl(s.fileno(), 0x8915, struct.pack("256s", name.encode()[:15]))
            found.append(socket.inet_ntoa(packed[20:24]))
        except OSError:
            continue
    if not found:
        try:
            found = [info[4][0] for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET)]
        except OSError:
            pass
    unique = []
    for a in found:
        if not a.startswith("127.") and a not in unique:
            unique.append(a)
    return unique


def main(argv=None):
    parser = argparse.ArgumentParser(description="Serve the game's web site folder.")
    parser.add_argument("site_dir", help="the built site, e.g. build-web/site")
    parser.add_argument("--lan", action="store_true", help="listen on every interface so a phone can open it")
    parser.add_argument("--port", type=int, default=8080, help="port (0: any free one; default 8080)")
    parser.add_argument("--verbose", action="store_true", help="print a line per request")
    args = parser.parse_args(argv)

    if not os.path.isdir(args.site_dir):
        parser.error(f"{args.site_dir} is not a folder (build the web site first)")
    if not 0 <= args.port <= 65535:
        parser.error(f"port {args.port} is out of range")

    host = "0.0.0.0" if args.lan else "127.0.0.1"
    SiteHandler.verbose = args.verbose
    handler = functools.partial(SiteHandler, directory=os.path.abspath(args.site_dir))
    try:
        server = SiteServer((host, args.port), handler)
    except OSError as e:
        print(f"serve.py: cannot listen on {host}:{args.port}: {e.strerror}", file=sys.stderr)
        return 1
    port = server.server_address[1]
    print(f"serving {args.site_dir} at http://{host}:{port}/", flush=True)
    if args.lan:
        addresses = lan_addresses()
        for a in addresses:
            print(f"  open on a phone in the same network: http://{a}:{port}/", flush=True)
        if not addresses:
            print("  no network address found besides loopback", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
