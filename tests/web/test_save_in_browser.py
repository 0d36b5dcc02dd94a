"""The saved farm in headless Chromium: a farm in the page's storage is
resumed on the next visit, the farm is saved as the page goes to the
background, and a damaged save is kept aside while a new farm starts.

The site comes from ORCHARD_SITE_DIR (default build-web/site)."""

import json
import unittest
from pathlib import Path

from game_page import PLAYER
from test_game_in_browser import GameTestCase
from test_sound_in_browser import SET_HIDDEN

KEY = "orchard-rush/save.json"
# A farm of a few minutes, as the desktop game saved it.
SEED = (Path(__file__).resolve().parents[2] / "fuzz" / "save_seed.json").read_text()


def component(game_object, type_name):
    return next(c["fields"] for c in game_object["components"] if c["type"] == type_name)


class SaveInBrowserTest(GameTestCase):
    device_pixels = 1

    def visit_with(self, text):
        """The next visit, with text as the page's save. It is put in place as
        the new page begins: the page that goes saves its own farm on the way out."""
        source = f"localStorage.clear(); localStorage.setItem({KEY!r}, {json.dumps(text)});"
        script = self.browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})["identifier"]
        try:
            self.browser.reload()
        finally:
            self.browser.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})
        self.game.wait_started()

    def saved(self):
        text = self.browser.evaluate(f"localStorage.getItem({KEY!r})")
        return json.loads(text) if text is not None else None

    def leave_and_come_back(self):
        self.browser.evaluate(SET_HIDDEN % "true")
        self.browser.evaluate(SET_HIDDEN % "false")

    def test_a_saved_farm_resumes_and_is_kept_as_the_page_is_hidden(self):
        seed = json.loads(SEED)
        self.visit_with(SEED)
        player = component(self.game.object(PLAYER), "StickmanController")
        self.assertEqual(player["coins"], seed["wallet"])
        self.assertEqual(player["speedLevel"], seed["speedLevel"])
        for zone in seed["zones"]:
            self.assertEqual(self.game.object(zone["path"])["active"], not zone["built"], zone["path"])
        self.game.wait_frames(30)
        self.leave_and_come_back()
        kept = self.saved()
        self.assertIsNotNone(kept, "nothing saved as the page was hidden")
        self.assertGreater(kept["playTime"], seed["playTime"])
        self.assertEqual([z["built"] for z in kept["zones"]], [z["built"] for z in seed["zones"]])

    def test_a_damaged_save_is_kept_aside_and_a_new_farm_starts(self):
        self.visit_with('{"version": 1, "wallet": ')
        keys = self.browser.evaluate("Object.keys(localStorage)")
        aside = [k for k in keys if k.startswith(KEY + ".bad-")]
        self.assertEqual(len(aside), 1, keys)
        self.assertEqual(self.browser.evaluate(f"localStorage.getItem({aside[0]!r})"), '{"version": 1, "wallet": ')
        self.assertEqual(component(self.game.object(PLAYER), "StickmanController")["coins"], 0)
        self.leave_and_come_back()
        self.assertEqual(self.saved()["wallet"], 0)


if __name__ == "__main__":
    unittest.main()
