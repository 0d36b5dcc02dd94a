"""The game's sound in headless Chromium on an emulated phone: SDL's Web
Audio output opens with the game, starts on the first touch, carries the mix,
and falls silent while the page is hidden and while the game is paused.

The site comes from ORCHARD_SITE_DIR (default build-web/site)."""

import unittest

from test_game_in_browser import PORTRAIT, GameTestCase

# Keeps the loudest sample of each buffer that the page's audio output plays.
WATCH_OUTPUT = """(() => {
  const audio = Module.SDL2 && Module.SDL2.audio;
  if (!audio || !audio.scriptProcessorNode) return false;
  const node = audio.scriptProcessorNode, play = node.onaudioprocess;
  window.soundPeaks = [];
  node.onaudioprocess = (e) => {
    play(e);
    const data = e.outputBuffer.getChannelData(0);
    let peak = 0;
    for (let i = 0; i < data.length; ++i) peak = Math.max(peak, Math.abs(data[i]));
    window.soundPeaks.push(peak);
  };
  return true;
})()"""

# The page hidden or shown again, as a phone's browser does when it goes to the background.
SET_HIDDEN = """((hidden) => {
  Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
  Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => hidden ? 'hidden' : 'visible'});
  document.dispatchEvent(new Event('visibilitychange'));
})(%s)"""


class SoundInBrowserTest(GameTestCase):
    device_pixels = 1

    def loud_buffers_after(self, seconds):
        """How many of the buffers played in the next seconds had sound in them, and how many were played."""
        self.browser.evaluate("window.soundPeaks = []")
        self.browser.evaluate(f"new Promise(r => setTimeout(r, {int(seconds * 1000)}))")
        peaks = self.browser.evaluate("window.soundPeaks")
        return sum(1 for p in peaks if p > 1e-3), len(peaks)

    def test_sound_starts_on_a_touch_and_stops_while_hidden(self):
        self.assertTrue(self.browser.evaluate("Module.SDL2 !== undefined && Module.SDL2.audioContext !== undefined"),
                        "the game opened no Web Audio output")
        self.assertTrue(self.browser.evaluate(WATCH_OUTPUT), "no output node to listen to")
        # The first touch resumes the page's audio (browsers keep it suspended until then).
        self.game.tap((PORTRAIT[0] / 2, PORTRAIT[1] * 0.8))
        self.browser.wait_for("Module.SDL2.audioContext.state === 'running'", timeout=10, what="the audio running")
        frames = self.game.frames()
        loud, played = self.loud_buffers_after(1.5)
        heard = f"{loud} of {played} buffers with sound over {self.game.frames() - frames} frames"
        self.assertGreater(played, 10, "the output played nothing")
        # A machine too busy for more than a few frames a second starves the output now and then.
        self.assertGreater(loud, played // 3, "the music is not heard: " + heard)
        self.browser.evaluate(SET_HIDDEN % "true")
        self.browser.evaluate("new Promise(r => setTimeout(r, 300))")  # what was queued plays out
        loud, played = self.loud_buffers_after(1.0)
        self.assertGreater(played, 10)
        self.assertEqual(loud, 0, "the sound goes on while the page is hidden")
        self.browser.evaluate(SET_HIDDEN % "false")
        # The page shown again finds the game paused, silent until the pause panel's Resume.
        resume = "MainUI/Pause/Menu/Settings/Resume"
        self.browser.wait_for(f"window.orchard.screenPoint({resume!r})", timeout=10, what="the pause panel")
        self.browser.evaluate("window.soundPeaks = []")
        self.browser.evaluate("new Promise(r => setTimeout(r, 500))")
        self.assertFalse(self.browser.evaluate("window.soundPeaks.some(p => p > 1e-3)"), "sound while paused")
        x, y = self.game.screen_point(resume)
        self.browser.touch("touchStart", [(x, y, 1)])
        self.browser.touch("touchEnd", [])
        self.browser.wait_for("window.soundPeaks.some(p => p > 1e-3)", timeout=10, what="the sound back")
        self.assertEqual([e for e in self.browser.errors if "audio" in e.lower()], [])


if __name__ == "__main__":
    unittest.main()
