"""The running game as the page's window.orchard shows it, and a finger on
the screen: helpers over cdp_browser for tests and benchmarks."""

import math
import time

from cdp_browser import Browser

PLAYER = "Player"
CAMERA = "Main Camera"
COIN_LABEL = "MainUI/Wallet/CoinText"

# Where a drag begins: low on a portrait screen, clear of the HUD, where a
# thumb would go.
THUMB = (0.5, 0.72)


class GamePage:
    def __init__(self, browser: Browser):
        self.b = browser

    # ---- state ----

    def frames(self):
        return self.b.evaluate("window.orchard.frames()")

    def object(self, path):
        return self.b.evaluate(f"window.orchard.object({path!r})")

    def screen_point(self, path):
        """The UI object's centre in CSS pixels of the page, or None."""
        p = self.b.evaluate(f"window.orchard.screenPoint({path!r})")
        return (p["x"], p["y"]) if p else None

    def position(self, path=PLAYER):
        o = self.object(path)
        assert o, f"no object {path}"
        return o["position"]

    def viewport(self):
        return tuple(self.b.evaluate("[innerWidth, innerHeight]"))

    def wait_started(self, timeout=180):
        """Until the game has stepped its first frames (the page's ready)."""
        self.b.wait_for("window.orchard && window.orchard.frames() > 2", timeout=timeout, interval=0.2,
                        what="the game's first frames")

    def wait_frames(self, count, timeout=60):
        """Until the game has stepped count more frames: watched in the page,
        one round trip however slow the frames."""
        self.b.evaluate(
            "new Promise((done, fail) => { const end = window.orchard.frames() + %d, t0 = performance.now();"
            " (function look() { if (window.orchard.frames() >= end) done();"
            "   else if (performance.now() - t0 > %d) fail(new Error('no frame for %g s'));"
            "   else requestAnimationFrame(look); })(); })" % (count, timeout * 1000, timeout), timeout=timeout + 5)

    def wait_moved(self, before, most_frames=10, path=PLAYER):
        """Until the object has left the position before, or most_frames have passed."""
        self.b.evaluate(
            "new Promise(done => { const end = window.orchard.frames() + %d, was = %s;"
            " (function look() { const p = window.orchard.object(%r).position;"
            "   if (window.orchard.frames() >= end || p.some((v, i) => v != was[i])) done();"
            "   else requestAnimationFrame(look); })(); })" % (most_frames, list(before), path), timeout=60)

    def active(self, path):
        o = self.object(path)
        return bool(o and o["activeInHierarchy"])

    # ---- the camera's view of the ground ----

    def screen_axes(self):
        """World (x, z) directions that look right and up on the screen, from
        the camera's turn about y (its forward is +z turned towards +x)."""
        yaw = math.radians(self.object(CAMERA)["rotation"][1])
        forward = (math.sin(yaw), math.cos(yaw))
        right = (math.cos(yaw), -math.sin(yaw))
        return right, forward

    # ---- fingers ----

    def thumb(self):
        w, h = self.viewport()
        return THUMB[0] * w, THUMB[1] * h

    def drag(self, dx, dy, hold_frames, start=None, finger=0):
        """A finger down, moved by (dx, dy) CSS pixels in a few steps, held
        still for hold_frames frames, then lifted."""
        x, y = start or self.thumb()
        self.b.touch("touchStart", [(x, y, finger)])
        for i in range(1, 6):
            self.b.touch("touchMove", [(x + dx * i / 5, y + dy * i / 5, finger)])
        try:
            self.wait_frames(hold_frames)
        finally:
            self.b.touch("touchEnd", [])

    def tap(self, point, finger=1, others=()):
        """A finger down and up at point; others are (x, y, id) fingers that stay down."""
        x, y = point
        self.b.touch("touchStart", [*others, (x, y, finger)])
        self.wait_frames(1)
        self.b.touch("touchEnd", list(others))

    def drive_to(self, target, within=1.5, timeout=150, reach=80):
        """Steers the vehicle with a finger on the screen until it stands
        still within `within` of the world point target (x, z), reading where
        it is as it goes; returns its last position.

        A frame can take a fifth of a second or more in a software renderer,
        and a finger lifted is seen a frame or two later: far off, the finger
        stays down and turns; near, it gives one short push at a time."""
        right, forward = self.screen_axes()
        ox, oy = self.thumb()
        deadline = time.monotonic() + timeout
        down = False
        # The browser hands the page about one touch event a frame, so down,
        # move, up in a row is a push of one frame; should the three ever come
        # in one frame (no push at all), lift only once it has moved.
        lift_when_moved = False

        def lift():
            nonlocal down
            if down:
                self.b.touch("touchEnd", [], wait=False)
                down = False
                self.wait_frames(3)  # until it has stopped

        try:
            while time.monotonic() < deadline:
                p = self.position()
                vx, vz = target[0] - p[0], target[1] - p[2]
                distance = math.hypot(vx, vz)
                if distance < within:
                    if not down:
                        return p
                    lift()
                    continue
                sx = vx * right[0] + vz * right[1]
                sy = vx * forward[0] + vz * forward[1]
                n = math.hypot(sx, sy)
                finger = (ox + reach * sx / n, oy - reach * sy / n, 0)
                if distance > 6:
                    if not down:
                        self.b.touch("touchStart", [(ox, oy, 0)], wait=False)
                        down = True
                    self.b.touch("touchMove", [finger], wait=False)
                    self.wait_frames(1)
                else:
                    lift()
                    self.b.touch("touchStart", [(ox, oy, 0)], wait=False)
                    self.b.touch("touchMove", [finger], wait=False)
                    down = True
                    if lift_when_moved:
                        self.wait_moved(p)
                    lift()
                    lift_when_moved = self.position() == p
            raise TimeoutError(f"the vehicle did not reach {target} in {timeout} s (at {self.position()})")
        finally:
            if down:
                self.b.touch("touchEnd", [], wait=False)
