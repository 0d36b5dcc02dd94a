"""The page (web/index.html) with a stand-in game in place of the build: what
it hands the game, what it shows while loading and when something breaks.
Needs no web build."""

import json
import shutil
import tempfile
import time
import unittest
from pathlib import Path

from cdp_browser import Browser
from stand_in_site import make_site

WASM_BYTES = 3_000_000
DATA_BYTES = 1_000_000


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="orchard-site-"))
        cls.addClassCleanup(shutil.rmtree, cls.folder, True)
        cls.hashes = make_site(cls.folder, WASM_BYTES, DATA_BYTES)
        cls.browser = Browser(cls.folder)
        cls.addClassCleanup(cls.browser.close)
        cls.browser.start()
        cls.browser.emulate_phone(390, 844, 3)
        # Each test sees the site as it is now, not as a service worker kept it.
        cls.browser.send("Network.enable")
        cls.browser.send("Network.setBypassServiceWorker", {"bypass": True})

    def setUp(self):
        self.browser.errors.clear()

    def open(self, query=""):
        self.browser.open(self.browser.url + query)

    def shown(self, element_id):
        return self.browser.evaluate(
            f"(() => {{ const e = document.getElementById({element_id!r}); const r = e.getBoundingClientRect();"
            f" return !e.hidden && r.width > 0 && r.height > 0; }})()")

    def test_the_game_gets_both_files_intact_and_the_bar_counts_every_byte(self):
        self.open()
        self.browser.wait_for("window.orchard.frames() > 0", timeout=30)
        self.browser.evaluate("window.orchard.ready", timeout=10)
        seen = self.browser.wait_for("window.standInSeen.dataSha256 && window.standInSeen", timeout=10)
        self.assertEqual((seen["wasmBytes"], seen["dataBytes"]), (WASM_BYTES, DATA_BYTES))
        self.assertEqual(seen["wasmSha256"], self.hashes["wasm"], "orchard.wasm changed on the way")
        self.assertEqual(seen["dataSha256"], self.hashes["data"], "orchard.data changed on the way")
        bar = self.browser.evaluate(
            "(() => { const p = document.getElementById('progress');"
            " return [+p.getAttribute('aria-valuenow'), +p.getAttribute('aria-valuemax'),"
            " parseFloat(p.firstElementChild.style.width)]; })()")
        total = WASM_BYTES + DATA_BYTES + (self.folder / "orchard.js").stat().st_size
        self.assertEqual(bar, [total, total, 100])
        self.assertFalse(self.shown("loading"), "the loading overlay stays after the first frame")
        self.assertEqual(self.browser.errors, [])

    def test_the_games_output_goes_to_log_and_warning_not_error(self):
        mark = self.browser.cdp.mark()
        self.open()
        self.browser.wait_for("window.orchard.frames() > 0", timeout=30)
        calls = {(e["type"], e["args"][0].get("value")) for e in
                 self.browser.cdp.events("Runtime.consoleAPICalled", self.browser.session, since=mark)}
        self.assertIn(("log", "stand-in game: started"), calls)
        self.assertIn(("warning", "stand-in game: a note on stderr"), calls)
        self.assertEqual(self.browser.errors, [])

    def test_screen_points_come_back_in_css_pixels_of_the_page(self):
        self.open()
        self.browser.wait_for("window.orchard.frames() > 0", timeout=30)
        # The stand-in's strip sits at half the width, 7.5 % from the top, of an
        # 887 x 1920 buffer on a 390 x 844 CSS px canvas.
        p = self.browser.evaluate("window.orchard.screenPoint('Strip')")
        self.assertAlmostEqual(p["x"], 195, delta=0.5)
        self.assertAlmostEqual(p["y"], 844 * 0.075, delta=0.5)
        self.assertIsNone(self.browser.evaluate("window.orchard.screenPoint('Nothing')"))
        self.assertEqual(self.browser.evaluate("window.orchard.object('Player').position"), [6, 0, -3])

    def test_an_error_in_the_game_shows_the_message_with_a_reload_button(self):
        self.open("?fail")
        self.browser.wait_for("!document.getElementById('failed').hidden", timeout=30, what="the error overlay")
        text = self.browser.evaluate("document.getElementById('failed-text').textContent")
        self.assertIn("the stand-in game broke on purpose", text)
        self.assertTrue(self.browser.evaluate(
            "document.querySelector('#failed button').innerText == 'Reload'"))
        self.assertTrue(any("broke on purpose" in e for e in self.browser.errors), self.browser.errors)

    def test_a_missing_file_is_reported_on_the_page(self):
        data = self.folder / "orchard.data"
        kept = data.read_bytes()
        data.unlink()
        try:
            self.open()
            self.browser.wait_for("!document.getElementById('failed').hidden", timeout=30, what="the error overlay")
        finally:
            data.write_bytes(kept)
        text = self.browser.evaluate("document.getElementById('failed-text').textContent")
        self.assertIn("orchard.data", text)
        self.assertIn("404", text)
        self.assertFalse(self.shown("loading"))
        self.assertFalse(self.browser.evaluate("!!Module.wasmBinary"), "went on without orchard.data")



class RebuiltSiteTest(unittest.TestCase):
    """A new build installs in the background and runs from the next visit
    on; no visit ever runs on files of two builds."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="orchard-site-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.browser = Browser(self.folder)
        self.addCleanup(self.browser.close)
        self.browser.start()

    def running(self, builds):
        """The build this visit runs, after checking that all its files are of that build."""
        seen = self.browser.wait_for("window.standInSeen && standInSeen.dataSha256 && standInSeen",
                                     timeout=30, what="the stand-in game to run")
        build = seen["build"]
        self.assertIn(build, builds)
        self.assertEqual((seen["wasmSha256"], seen["dataSha256"]),
                         (builds[build]["wasm"], builds[build]["data"]),
                         f"orchard.js of build {build} runs with other files")
        return build

    def settled(self, but=None):
        """Until the service worker is done with its work: one active version,
        whose cache alone is kept, and (with but) it is not the cache named but."""
        return self.browser.wait_for(
            "navigator.serviceWorker.getRegistration().then(r => r && !r.installing && !r.waiting"
            " && r.active && r.active.state == 'activated' && caches.keys())"
            f".then(k => k && k.length == 1 && k[0] != {json.dumps(but)} && k[0])",
            timeout=30, what="the service worker to settle on a new build" if but else "the service worker to settle")

    def test_a_new_build_runs_whole_from_the_next_visit(self):
        builds = {1: make_site(self.folder, 1_000_000, 500_000, seed=1)}
        built = time.time()
        self.browser.open()
        self.assertEqual(self.running(builds), 1)
        self.browser.wait_for("!!navigator.serviceWorker.controller", timeout=30, what="the service worker to take over")
        first_cache = self.settled()

        # A rebuild within the second of the first build would keep its files'
        # modification time, and the server would answer the service worker's
        # update check "not modified": a real rebuild is never that quick.
        while int(time.time()) <= int(built):
            time.sleep(0.05)
        builds[2] = make_site(self.folder, 1_000_000, 500_000, seed=2)
        self.browser.reload()
        self.running(builds)  # either, as long as it is one
        self.settled(but=first_cache)  # the new build's files in, the old ones gone

        self.browser.reload()
        self.assertEqual(self.running(builds), 2)
        self.assertEqual(self.browser.errors, [])


if __name__ == "__main__":
    unittest.main()
