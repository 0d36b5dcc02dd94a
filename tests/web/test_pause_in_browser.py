"""The pause panel in headless Chromium on an emulated phone: going back
(the phone's back gesture is the page's popstate) pauses the game and stays
on the page, the panel's buttons work while no frame is played, and going
back again resumes; a page shown again after being hidden finds the game
paused.

The site comes from ORCHARD_SITE_DIR (default build-web/site)."""

import time
import unittest

from test_game_in_browser import GameTestCase
from test_sound_in_browser import SET_HIDDEN

MENU = "MainUI/Pause/Menu"
CARD = MENU + "/Settings/"


def text_of(game, path):
    return next(c for c in game.object(path)["components"] if c["type"] == "Text")["fields"]["text"]


class PauseInBrowserTest(GameTestCase):
    device_pixels = 1

    def press(self, path):
        """A finger down and up on the button at path, without waiting for a
        frame to be played (none is while the game is paused)."""
        point = self.game.screen_point(path)
        self.assertIsNotNone(point, f"{path} is not laid out")
        x, y = point
        self.browser.touch("touchStart", [(x, y, 1)])
        self.browser.touch("touchEnd", [])

    def assertStands(self, what):
        frames = self.game.frames()
        time.sleep(0.6)
        self.assertEqual(self.game.frames(), frames, what)

    def test_back_pauses_and_resumes_on_the_page(self):
        page = self.browser.evaluate("location.href")
        self.game.wait_frames(3)
        self.browser.evaluate("history.back()")
        self.browser.wait_for(f"window.orchard.object({MENU!r}).activeInHierarchy", timeout=10, what="the pause panel")
        self.assertStands("frames were played with the pause panel open")
        self.assertEqual(self.browser.evaluate("location.href"), page, "going back left the page")
        self.press(CARD + "EffectsVolume/Down")
        self.browser.wait_for(f"window.orchard.object({CARD + 'EffectsVolume/Track/Value'!r}).components"
                              ".some(c => c.type === 'Text' && c.fields.text === '90%')", timeout=10,
                              what="the effects at 90%")
        self.assertStands("a press on the panel played a frame")
        self.browser.evaluate("history.back()")
        self.game.wait_frames(3, timeout=20)
        self.assertFalse(self.game.active(MENU), "going back again did not resume")
        self.assertEqual(self.browser.evaluate("location.href"), page)

    def test_a_page_shown_again_finds_the_game_paused(self):
        if self.game.active(MENU):
            self.press(CARD + "Resume")
            self.game.wait_frames(2, timeout=20)
        self.browser.evaluate(SET_HIDDEN % "true")
        self.browser.evaluate("new Promise(r => setTimeout(r, 200))")
        self.browser.evaluate(SET_HIDDEN % "false")
        self.browser.wait_for(f"window.orchard.object({MENU!r}).activeInHierarchy", timeout=10, what="the pause panel")
        self.assertStands("frames were played after the page came back")
        self.press(CARD + "Resume")
        self.game.wait_frames(3, timeout=20)
        self.assertEqual(text_of(self.game, CARD + "Sound/State"), "ON")


if __name__ == "__main__":
    unittest.main()
