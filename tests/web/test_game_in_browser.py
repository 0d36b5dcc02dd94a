"""The built web site of the game in headless Chromium on an emulated phone
(390 x 844 CSS px at 3 device pixels each, touch): it loads, draws the farm
and the HUD, steers by touch, presses panel buttons, follows the phone's
turns, plays offline on a second visit, and says what happened when WebGL2
is missing or the graphics context is lost.

The site comes from ORCHARD_SITE_DIR (default build-web/site)."""

import math
import os
import unittest
import urllib.error
import urllib.request
from collections import Counter

from cdp_browser import Browser, site_dir
from game_page import COIN_LABEL, GamePage

SITE = site_dir()
BUILT = (SITE / "orchard.wasm").exists()
PORTRAIT = (390, 844)
LANDSCAPE = (844, 390)
DPR = 3
LONGEST_BUFFER_SIDE = 1920
PANELS = ("MainUI/UpgradePanel", "MainUI/WorkerPanel", "MainUI/FarmPanel")


def require_site():
    if not BUILT:
        if os.environ.get("ORCHARD_SITE_DIR"):
            raise AssertionError(f"ORCHARD_SITE_DIR={SITE} has no orchard.wasm")
        raise unittest.SkipTest(f"no web build in {SITE} (build it, or set ORCHARD_SITE_DIR)")


def rgb(colour):
    """A scene colour [r, g, b, a] in 0..1 as 0..255 integers."""
    return tuple(round(c * 255) for c in colour[:3])


def near(a, b, tolerance):
    return sum((x - y) ** 2 for x, y in zip(a, b)) <= tolerance ** 2


class GameTestCase(unittest.TestCase):
    """One browser and one page load for the whole class."""

    chromium_flags = ()
    wait_for_game = True
    watch_network = False
    device_pixels = DPR  # a test that only reads the game's state takes 1: frames come quicker

    @classmethod
    def setUpClass(cls):
        require_site()
        cls.browser = Browser(chromium_flags=cls.chromium_flags)
        cls.addClassCleanup(cls.browser.close)
        cls.browser.start()
        if cls.watch_network:
            cls.browser.send("Network.enable")
        cls.browser.emulate_phone(*PORTRAIT, cls.device_pixels)
        cls.browser.open()
        cls.game = GamePage(cls.browser)
        if cls.wait_for_game:
            cls.game.wait_started()

    def setUp(self):
        self.errors_before = len(self.browser.errors)

    def assertNoNewPageErrors(self):
        new = self.browser.errors[self.errors_before:]
        self.assertEqual(new, [], "console errors in the page:\n" + "\n".join(new))

    def hidden(self, element_id):
        return self.browser.evaluate(f"document.getElementById({element_id!r}).hidden")

    def shown_text(self, element_id):
        """The element's text if it is on screen (laid out, not hidden), else None."""
        return self.browser.evaluate(
            f"(() => {{ const e = document.getElementById({element_id!r});"
            f" const r = e.getBoundingClientRect();"
            f" return !e.hidden && r.width > 0 && r.height > 0 ? e.innerText : null; }})()")

    def assertOnScreen(self, point, size, what):
        self.assertIsNotNone(point, f"{what} is not laid out")
        x, y = point
        self.assertTrue(0 <= x <= size[0] and 0 <= y <= size[1], f"{what} at {point}, outside {size}")


class PhoneGameTest(GameTestCase):
    """Tests on one page, in order: each leaves the game playable for the next."""

    def test_1_loads_without_errors_and_draws_the_farm_and_hud(self):
        self.errors_before = 0  # the load itself counts
        self.assertTrue(self.hidden("loading"), "the loading overlay stays after the first frame")
        for overlay in ("no-webgl2", "context-lost", "failed"):
            self.assertTrue(self.hidden(overlay), f"{overlay} shows on a healthy start")
        self.game.wait_frames(3)

        whole = self.browser.picture(scale=1 / DPR)
        colours = Counter(whole.pixels(step=2))
        commonest, count = colours.most_common(1)[0]
        total = sum(colours.values())
        self.assertGreater(len(colours), 300, "the screen is nearly flat: no farm drawn")
        self.assertLess(count / total, 0.8, f"{commonest} covers {count / total:.0%} of the screen")

        label = self.game.object(COIN_LABEL)
        text = next(c for c in label["components"] if c["type"] == "Text")["fields"]
        point = self.game.screen_point(COIN_LABEL)
        self.assertOnScreen(point, PORTRAIT, "the coin counter")
        # Around the label, in device pixels: its fill and its outline, centred on it.
        left, top = max(0, point[0] - 40), max(0, point[1] - 40)
        near_label = self.browser.picture(clip=(left, top, 80, 80))
        fill, outline = rgb(text["color"]), rgb(text["outlineColor"])
        fill_at = [(x, y) for y in range(near_label.height) for x in range(near_label.width)
                   if near(near_label.pixel(x, y), fill, 40)]
        outline_count = sum(1 for p in near_label.pixels() if near(p, outline, 40))
        self.assertGreater(len(fill_at), 200, f"no {text['text']!r} in the label's colour {fill} around {point}")
        self.assertGreater(outline_count, 100, f"no outline {outline} around the coin counter")
        # The text is centred on the label: where its pixels are says whether
        # screenPoint found the label where it is drawn.
        cx = left + sum(x for x, _ in fill_at) / len(fill_at) / DPR - point[0]
        cy = top + sum(y for _, y in fill_at) / len(fill_at) / DPR - point[1]
        self.assertLess(math.hypot(cx, cy), 12, f"the label's text is drawn {cx:.1f}, {cy:.1f} CSS px off its screenPoint")
        self.assertNoNewPageErrors()

    def test_2_a_drag_drives_the_vehicle_that_way_on_screen(self):
        right, forward = self.game.screen_axes()
        # The pairs bring the vehicle back, so the next test finds it mid-farm.
        cases = [("right", (90, 0), right), ("left", (-90, 0), (-right[0], -right[1])),
                 ("up", (0, -90), forward), ("down", (0, 90), (-forward[0], -forward[1]))]
        for name, (dx, dy), expected in cases:
            with self.subTest(name):
                before = self.game.position()
                self.game.drag(dx, dy, hold_frames=6)
                after = self.game.position()
                mx, mz = after[0] - before[0], after[2] - before[2]
                distance = math.hypot(mx, mz)
                self.assertGreater(distance, 0.5, f"dragging {name} did not move the vehicle ({before} -> {after})")
                cosine = (mx * expected[0] + mz * expected[1]) / distance
                self.assertGreater(cosine, math.cos(math.radians(25)),
                                   f"dragging {name} moved it by ({mx:.2f}, {mz:.2f}), expected along {expected}")
                self.game.wait_frames(2)
        self.assertNoNewPageErrors()

    def open_panel_at(self, spot, panel):
        # The three spots lie on one diagonal, side by side: coming in across
        # it, the vehicle never stands on a neighbour, whose panel would lie
        # over this one.
        position = self.game.position(spot)
        self.game.drive_to((position[0] + 5, position[2] + 5), within=2.5)
        # Within 3 along that line the vehicle's box still overlaps the spot's.
        self.game.drive_to((position[0], position[2]), within=3)
        self.browser.wait_for(f"window.orchard.object({panel!r}).activeInHierarchy", timeout=30,
                              what=f"{panel} to open with the vehicle on {spot}")
        # Pressed once it has faded in, as a player would.
        self.browser.wait_for(
            f"window.orchard.object({panel!r}).components.find(c => c.type == 'CanvasGroup').fields.alpha > 0.99",
            timeout=30, what=f"{panel} to fade in")
        others = [p for p in PANELS if p != panel and self.game.active(p)]
        self.assertEqual(others, [], f"the way to {spot} opened other panels")

    def assertClosesAndStaysClosed(self, panel, still_at):
        self.browser.wait_for(f"!window.orchard.object({panel!r}).activeInHierarchy", timeout=30,
                              what=f"{panel} to close")
        self.game.wait_frames(10)
        self.assertFalse(self.game.active(panel), f"{panel} opened again by itself")
        after = self.game.position()
        self.assertLess(math.hypot(after[0] - still_at[0], after[2] - still_at[2]), 0.05,
                        "the tap on the button also drove the vehicle")

    def test_3_a_tap_on_an_open_panels_button_presses_it(self):
        self.open_panel_at("UpgradeSpot", "MainUI/UpgradePanel")
        close = self.game.screen_point("MainUI/UpgradePanel/Close")
        self.assertOnScreen(close, PORTRAIT, "the panel's Close button")
        at = self.game.position()
        self.game.tap(close, finger=1)
        self.assertClosesAndStaysClosed("MainUI/UpgradePanel", at)
        self.assertNoNewPageErrors()

    def test_3b_a_second_finger_presses_a_button_while_the_first_is_down(self):
        self.open_panel_at("WorkerSpot", "MainUI/WorkerPanel")
        close = self.game.screen_point("MainUI/WorkerPanel/Close")
        self.assertOnScreen(close, PORTRAIT, "the worker panel's Close button")
        at = self.game.position()
        # The first finger rests on open ground, off the panel.
        first = (PORTRAIT[0] * 0.5, PORTRAIT[1] * 0.3, 0)
        self.browser.touch("touchStart", [first])
        try:
            self.game.wait_frames(1)
            self.game.tap(close, finger=1, others=[first])
        finally:
            self.browser.touch("touchEnd", [])
        self.assertClosesAndStaysClosed("MainUI/WorkerPanel", at)
        self.assertNoNewPageErrors()

    def test_4_turning_the_phone_keeps_the_game_running_and_laid_out(self):
        try:
            for name, size in (("landscape", LANDSCAPE), ("portrait", PORTRAIT)):
                with self.subTest(name):
                    self.browser.emulate_phone(*size, DPR, landscape=size == LANDSCAPE)
                    scale = min(DPR, LONGEST_BUFFER_SIDE / max(size))
                    expected = (round(size[0] * scale), round(size[1] * scale))
                    frames = self.game.frames()
                    self.browser.wait_for(
                        f"Math.abs(canvas.width - {expected[0]}) <= 2 && Math.abs(canvas.height - {expected[1]}) <= 2",
                        timeout=30, what=f"the drawing buffer to become {expected} in {name}")
                    self.game.wait_frames(5)
                    self.assertGreater(self.game.frames(), frames + 4)
                    css = tuple(self.browser.evaluate("[canvas.clientWidth, canvas.clientHeight]"))
                    self.assertEqual(css, size, "the canvas does not fill the window")
                    self.assertOnScreen(self.game.screen_point(COIN_LABEL), size, f"the coin counter in {name}")
        finally:
            self.browser.emulate_phone(*PORTRAIT, DPR)
        self.assertNoNewPageErrors()


class OfflineSecondVisitTest(GameTestCase):
    def test_the_game_starts_again_with_the_server_gone(self):
        state = self.browser.evaluate(
            "new Promise(done => {"
            "  setTimeout(() => done('none within 30 s'), 30000);"
            "  navigator.serviceWorker.ready.then(r => {"
            "    const w = r.active; if (w.state == 'activated') return done(w.state);"
            "    w.addEventListener('statechange', () => w.state == 'activated' && done(w.state)); }); })",
            timeout=40)
        self.assertEqual(state, "activated", "no service worker took over the page")
        self.browser.stop_server()
        with self.assertRaises(urllib.error.URLError, msg="the server still answers"):
            urllib.request.urlopen(self.browser.url, timeout=5)
        self.browser.reload()
        self.game.wait_started()
        self.assertTrue(self.hidden("loading"))
        self.assertTrue(self.hidden("failed"))
        self.assertNoNewPageErrors()


class WithoutWebGL2Test(GameTestCase):
    # WebGL 1 stays: the page must not settle for it.
    chromium_flags = ("--disable-webgl2",)
    wait_for_game = False
    watch_network = True

    def test_says_why_and_loads_nothing(self):
        self.assertTrue(self.browser.evaluate("!!document.createElement('canvas').getContext('webgl')"))
        message = self.shown_text("no-webgl2")
        self.assertIsNotNone(message, "no message on screen")
        self.assertIn("WebGL2", message)
        self.assertTrue(self.hidden("loading"), "the loading bar stays as if something were coming")
        self.browser.evaluate("new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))")
        fetched = [e["request"]["url"] for e in self.browser.cdp.events("Network.requestWillBeSent", self.browser.session)]
        game_files = [u for u in fetched if u.rsplit("/", 1)[-1].startswith("orchard.")]
        self.assertEqual(game_files, [], "the game was downloaded anyway")
        self.assertFalse(self.browser.evaluate("'Module' in window && !!Module.wasmBinary"))
        self.assertNoNewPageErrors()


class ContextLostTest(GameTestCase):
    def test_a_lost_context_shows_what_happened_and_reload_starts_again(self):
        self.assertTrue(self.hidden("context-lost"))
        self.browser.evaluate("canvas.getContext('webgl2').getExtension('WEBGL_lose_context').loseContext()")
        self.browser.wait_for("!document.getElementById('context-lost').hidden", timeout=10,
                              what="the lost-graphics overlay")
        text = self.shown_text("context-lost")
        self.assertIn("graphics", text)
        button = self.browser.evaluate(
            "(() => { const b = document.querySelector('#context-lost button');"
            " const r = b.getBoundingClientRect(); return [b.innerText, r.x + r.width / 2, r.y + r.height / 2]; })()")
        self.assertEqual(button[0], "Reload")
        mark = self.browser.cdp.mark()
        self.browser.touch("touchStart", [(button[1], button[2], 0)])
        self.browser.touch("touchEnd", [])
        self.browser.cdp.wait_event("Page.loadEventFired", self.browser.session, since=mark, timeout=60)
        self.game.wait_started()
        self.assertTrue(self.hidden("context-lost"))
        self.assertNoNewPageErrors()


if __name__ == "__main__":
    unittest.main()
