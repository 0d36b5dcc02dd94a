"""web/serve.py: the types browsers insist on, no stale copies, nothing from
outside the site folder, and a quiet log."""

import http.client
import shutil
import tempfile
import time
import unittest
from pathlib import Path

from cdp_browser import SiteServer


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = Path(tempfile.mkdtemp(prefix="orchard-serve-"))
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        site = cls.root / "site"
        site.mkdir()
        cls.files = {
            "index.html": "<!doctype html><title>t</title>",
            "orchard.js": "var a = 1;",
            "orchard.wasm": "\0asm",
            "orchard.data": "fonts",
            "manifest.webmanifest": "{}",
            "icon-192.png": "png",
        }
        for name, text in cls.files.items():
            (site / name).write_text(text)
        (cls.root / "secret.txt").write_text("outside the site")
        cls.server = SiteServer(site, cls.root / "serve.log")
        cls.addClassCleanup(cls.server.stop)
        url = cls.server.start()
        cls.port = int(url.rstrip("/").rsplit(":", 1)[1])

    def get(self, path):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            c.request("GET", path)
            r = c.getresponse()
            return r.status, r.headers, r.read()
        finally:
            c.close()

    def test_each_file_comes_with_its_type_length_and_no_cache(self):
        cases = [
            ("/orchard.wasm", "application/wasm"),
            ("/orchard.js", "text/javascript"),
            ("/orchard.data", "application/octet-stream"),
            ("/manifest.webmanifest", "application/manifest+json"),
            ("/icon-192.png", "image/png"),
            ("/index.html", "text/html"),
            ("/", "text/html"),
        ]
        for path, kind in cases:
            with self.subTest(path):
                status, headers, body = self.get(path)
                self.assertEqual(status, 200)
                self.assertEqual(headers.get_content_type(), kind)
                self.assertEqual(int(headers["Content-Length"]), len(body))
                self.assertEqual(headers["Cache-Control"], "no-cache")
        self.assertEqual(self.get("/orchard.data")[2], b"fonts")

    def test_nothing_outside_the_site_folder(self):
        for path in ("/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "//../secret.txt"):
            with self.subTest(path):
                status, _, body = self.get(path)
                self.assertNotIn(b"outside the site", body)
                self.assertEqual(status, 404)

    def test_the_address_line_comes_alone_and_requests_are_not_logged(self):
        for _ in range(3):
            self.get("/orchard.js")
        self.get("/missing.js")
        time.sleep(0.2)  # let a log line, if any, reach the file
        lines = (self.root / "serve.log").read_text().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"^serving .*site at http://127\.0\.0\.1:\d+/$")


if __name__ == "__main__":
    unittest.main()
