"""Headless Chromium on a local copy of the game's web site, driven over the
DevTools protocol: the shared tool of the browser tests and benchmarks.

    with Browser() as b:                    # serves ORCHARD_SITE_DIR, starts Chromium
        b.emulate_phone()                   # 390 x 844 CSS px, 3 device px each
        b.open()                            # the site's page, until its load event
        b.wait_for("window.orchard.frames() > 10", timeout=120)
        print(b.evaluate("window.orchard.object('Player').position"))
        picture = b.picture()               # a screenshot, decoded

Everything waits a bounded time, and Chromium and the server are ended on
close, whatever happened before. Chromium's own output goes to a log file in
its profile folder (it complains about D-Bus on machines without one).
"""

import base64
import itertools
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from pathlib import Path

import websockets

REPO = Path(__file__).resolve().parents[2]
SERVE = REPO / "web" / "serve.py"


def site_dir():
    """The built web site the tests run against."""
    return Path(os.environ.get("ORCHARD_SITE_DIR", REPO / "build-web" / "site")).resolve()


def chromium_path():
    return os.environ.get("ORCHARD_CHROMIUM") or shutil.which("chromium") or "/usr/bin/chromium"


class CdpError(Exception):
    """A DevTools command answered with an error."""


class PageError(Exception):
    """JavaScript evaluated in the page threw."""


def _tail(path, lines=30):
    try:
        return "\n".join(Path(path).read_text(errors="replace").splitlines()[-lines:])
    except OSError:
        return ""


def _wait_until(test, timeout, interval, what):
    deadline = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"waited {timeout:g} s for {what}")
        time.sleep(interval)


def _die_with_parent():
    """Run in the child before exec: a test runner killed outright (a time
    limit's SIGKILL) takes its browser and server along."""
    try:
        import ctypes

        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def _stop_process(process, group, timeout=5):
    """Ends a process we started (and, for Chromium, the process group it leads)."""
    if process is None or process.poll() is not None:
        if process is not None and group:
            try:
                os.killpg(process.pid, signal.SIGKILL)  # helpers left behind
            except (ProcessLookupError, PermissionError):
                pass
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            if group:
                os.killpg(process.pid, sig)
            else:
                process.send_signal(sig)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            process.wait(timeout)
            break
        except subprocess.TimeoutExpired:
            continue
    if group:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass


# Chromium in a process group of its own, watched by a shell that holds the
# read end of a pipe from this process: when the pipe closes (close(), or this
# process ending however it ends) Chromium gets SIGTERM, and once it is gone,
# or 5 s later, everything left in the group is killed. Should Chromium end by
# itself, the group ends with it.
CHROMIUM_WATCH = """
exec 3<&0 </dev/null
"$@" 3<&- &
child=$!
( read _ <&3; kill -TERM $child 2>/dev/null; sleep 5; kill -KILL 0 ) &
exec 3<&-
wait $child
kill -KILL 0
"""


class SiteServer:
    """web/serve.py on 127.0.0.1 and a free port."""

    def __init__(self, site, log_path):
        self.site = Path(site)
        self.log_path = Path(log_path)
        self.process = None
        self.url = None

    def start(self, timeout=15):
        self._log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [sys.executable, str(SERVE), str(self.site), "--port", "0"],
            stdout=self._log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            preexec_fn=_die_with_parent if sys.platform == "linux" else None)

        def address():
            if self.process.poll() is not None:
                raise RuntimeError(f"serve.py ended at once:\n{_tail(self.log_path)}")
            text = self.log_path.read_text()
            m = re.match(r"serving .* at (http://127\.0\.0\.1:\d+/)\n", text)
            return m.group(1) if m else None

        self.url = _wait_until(address, timeout, 0.05, "serve.py to print its address")
        return self.url

    def stop(self):
        _stop_process(self.process, group=False)
        if getattr(self, "_log", None):
            self._log.close()
            self._log = None


class _Transport:
    """One WebSocket with a reader thread; websockets' sync client where the
    installed version has it, its asyncio client otherwise."""

    def __init__(self, url, on_message, on_close, timeout):
        self._on_message = on_message
        self._on_close = on_close
        try:
            from websockets.sync.client import connect
        except ImportError:
            connect = None
        if connect:
            self._ws = connect(url, max_size=None, open_timeout=timeout)
            self._loop = None
            self._thread = threading.Thread(target=self._read_sync, daemon=True)
        else:
            import asyncio

            self._asyncio = asyncio
            self._loop = asyncio.new_event_loop()
            self._thread = threading.Thread(target=self._loop.run_forever, daemon=True)
            self._thread.start()
            async def open_socket():
                return await websockets.connect(url, max_size=None, ping_interval=None, open_timeout=timeout)

            self._ws = self._call(open_socket(), timeout + 1)
            self._reader = asyncio.run_coroutine_threadsafe(self._read_async(), self._loop)
            return
        self._thread.start()

    def _call(self, coroutine, timeout):
        return self._asyncio.run_coroutine_threadsafe(coroutine, self._loop).result(timeout)

    def _read_sync(self):
        try:
            for text in self._ws:
                self._on_message(text)
        except Exception:
            pass
        finally:
            self._on_close()

    async def _read_async(self):
        try:
            async for text in self._ws:
                self._on_message(text)
        except Exception:
            pass
        finally:
            self._on_close()

    def send(self, text, timeout):
        if self._loop:
            self._call(self._ws.send(text), timeout)
        else:
            self._ws.send(text)

    def close(self):
        try:
            if self._loop:
                self._call(self._ws.close(), 5)
            else:
                self._ws.close()
        except Exception:
            pass
        if self._loop:
            self._loop.call_soon_threadsafe(self._loop.stop)
            self._thread.join(5)
            if not self._thread.is_alive():
                self._loop.close()


class Cdp:
    """The browser's DevTools connection: commands with their replies, and
    every event kept in order (with the session it came from)."""

    def __init__(self, url, timeout=15, on_post_error=None):
        self._on_post_error = on_post_error
        self._ids = itertools.count(1)
        self._cond = threading.Condition()
        self._replies = {}
        self._events = []
        self._listeners = []
        self._posted = {}  # id -> method, of commands sent without waiting
        self.post_errors = []
        self._closed = False
        self._transport = _Transport(url, self._received, self._lost, timeout)

    def _received(self, text):
        message = json.loads(text)
        with self._cond:
            if "id" in message:
                method = self._posted.pop(message["id"], None)
                if method is None:
                    self._replies[message["id"]] = message
                elif "error" in message:
                    text = f"{method}: {message['error'].get('message')}"
                    self.post_errors.append(text)
                    if self._on_post_error:
                        self._on_post_error(text)
            else:
                event = (message.get("method"), message.get("params", {}), message.get("sessionId"))
                self._events.append(event)
                for listener in list(self._listeners):
                    try:
                        listener(*event)
                    except Exception as e:  # a broken listener must not stop the reader
                        print(f"cdp listener failed: {e!r}", file=sys.stderr)
            self._cond.notify_all()

    def _lost(self):
        with self._cond:
            self._closed = True
            self._cond.notify_all()

    def listen(self, listener):
        """listener(method, params, session) for each event from now on (on the reader thread)."""
        with self._cond:
            self._listeners.append(listener)

    def send(self, method, params=None, session=None, timeout=30):
        number = next(self._ids)
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._transport.send(json.dumps(message), timeout)
        deadline = time.monotonic() + timeout
        with self._cond:
            while number not in self._replies:
                left = deadline - time.monotonic()
                if self._closed:
                    raise CdpError(f"{method}: the browser closed the connection")
                if left <= 0:
                    raise TimeoutError(f"{method}: no reply within {timeout:g} s")
                self._cond.wait(left)
            reply = self._replies.pop(number)
        if "error" in reply:
            raise CdpError(f"{method}: {reply['error'].get('message')} {reply['error'].get('data', '')}".strip())
        return reply.get("result", {})

    def post(self, method, params=None, session=None, timeout=30):
        """Sends a command without waiting for its reply (which can take a
        frame or two for input); a failure lands in post_errors. Commands are
        carried out in the order sent."""
        number = next(self._ids)
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        with self._cond:
            self._posted[number] = method
        self._transport.send(json.dumps(message), timeout)

    def mark(self):
        """A position in the event list, for waiting on events after it."""
        with self._cond:
            return len(self._events)

    def events(self, method, session=None, since=0):
        with self._cond:
            return [p for m, p, s in self._events[since:] if m == method and (session is None or s == session)]

    def wait_event(self, method, session=None, since=0, predicate=None, timeout=30):
        deadline = time.monotonic() + timeout
        with self._cond:
            seen = since
            while True:
                for m, p, s in self._events[seen:]:
                    if m == method and (session is None or s == session) and (predicate is None or predicate(p)):
                        return p
                seen = len(self._events)
                left = deadline - time.monotonic()
                if self._closed:
                    raise CdpError(f"waiting for {method}: the browser closed the connection")
                if left <= 0:
                    raise TimeoutError(f"no {method} event within {timeout:g} s")
                self._cond.wait(left)

    def close(self):
        self._transport.close()


def _describe_remote(obj):
    if "value" in obj:
        v = obj["value"]
        return v if isinstance(v, str) else json.dumps(v)
    return obj.get("unserializableValue") or obj.get("description") or obj.get("type", "?")


class Browser:
    """The site served on 127.0.0.1, headless Chromium with one page attached.

    errors lists every console error, failed assertion, uncaught exception and
    error log entry of the page and its service worker, and every command sent
    without waiting that the browser refused, as text."""

    FLAGS = [
        "--headless=new",
        "--no-sandbox",
        "--use-angle=swiftshader",
        "--enable-unsafe-swiftshader",
        "--ignore-gpu-blocklist",
        "--remote-debugging-port=0",
        "--remote-debugging-address=127.0.0.1",
        "--no-first-run",
        "--no-default-browser-check",
        # Nothing from the network but the local site.
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-default-apps",
        "--disable-extensions",
        "--disable-client-side-phishing-detection",
        "--disable-domain-reliability",
        "--no-pings",
        "--disable-breakpad",
        "--disable-features=Translate,OptimizationHints,MediaRouter,InterestFeedContentSuggestions",
        # The page keeps its animation frames though nobody looks at it.
        "--disable-background-timer-throttling",
        "--disable-renderer-backgrounding",
        "--disable-backgrounding-occluded-windows",
    ]

    def __init__(self, site=None, chromium_flags=(), start_timeout=30):
        self.site = Path(site) if site else site_dir()
        self.extra_flags = list(chromium_flags)
        self.start_timeout = start_timeout
        self.errors = []
        self.server = None
        self.chromium = None
        self.cdp = None
        self.session = None
        self.url = None
        self._profile = None
        self._workers = {}

    # ---- life ----

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        self._profile = tempfile.mkdtemp(prefix="orchard-chromium-")
        self.server = SiteServer(self.site, Path(self._profile) / "serve.log")
        self.url = self.server.start()
        self.chromium_log = Path(self._profile) / "chromium.log"
        user_data = Path(self._profile) / "profile"
        user_data.mkdir()
        with open(self.chromium_log, "w") as log:
            self.chromium = subprocess.Popen(
                ["sh", "-c", CHROMIUM_WATCH, "chromium", chromium_path(), *self.FLAGS, *self.extra_flags,
                 f"--user-data-dir={user_data}", "about:blank"],
                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.PIPE, start_new_session=True)
        port_file = user_data / "DevToolsActivePort"

        def endpoint():
            if self.chromium.poll() is not None:
                raise RuntimeError(f"chromium ended at once (status {self.chromium.returncode}):\n"
                                   f"{_tail(self.chromium_log)}")
            try:
                lines = port_file.read_text().split("\n")
            except OSError:
                return None
            return f"ws://127.0.0.1:{lines[0]}{lines[1]}" if len(lines) >= 2 and lines[1] else None

        ws_url = _wait_until(endpoint, self.start_timeout, 0.05, "chromium's DevToolsActivePort")
        self.cdp = Cdp(ws_url, on_post_error=lambda text: self.errors.append(f"devtools refused {text}"))
        self.cdp.listen(self._collect)
        page = _wait_until(
            lambda: next((t for t in self.cdp.send("Target.getTargets")["targetInfos"] if t["type"] == "page"), None),
            self.start_timeout, 0.1, "chromium's first page")
        self.session = self.cdp.send("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.send(f"{domain}.enable")
        # Service workers log into targets of their own.
        self.cdp.send("Target.setDiscoverTargets", {"discover": True})

    def close(self):
        for step in (lambda: self.cdp and self.cdp.close(),
                     self._stop_chromium,
                     lambda: self.server and self.server.stop()):
            try:
                step()
            except Exception as e:
                print(f"closing the browser: {e!r}", file=sys.stderr)
        self.cdp = None
        self.chromium = None
        if self._profile:
            if os.environ.get("ORCHARD_KEEP_BROWSER_LOGS"):
                print(f"browser logs kept in {self._profile}", file=sys.stderr)
            else:
                shutil.rmtree(self._profile, ignore_errors=True)
            self._profile = None

    def _stop_chromium(self):
        p = self.chromium
        if p is None:
            return
        try:
            p.stdin.close()  # the watching shell ends Chromium and its group
        except OSError:
            pass
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            _stop_process(p, group=True)

    def stop_server(self):
        """Takes the site off the network (for offline runs)."""
        self.server.stop()

    # ---- events ----

    def _collect(self, method, params, session):
        if method == "Target.targetCreated":
            info = params["targetInfo"]
            if info["type"] in ("service_worker", "worker") and info["targetId"] not in self._workers:
                self._workers[info["targetId"]] = None
                # Not from the reader thread: it would wait for its own reply.
                threading.Thread(target=self._attach_worker, args=(info["targetId"],), daemon=True).start()
            return
        if session is None:
            return
        where = "" if session == self.session else "service worker: "
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            text = " ".join(_describe_remote(a) for a in params.get("args", []))
            self.errors.append(f"{where}console.{params['type']}: {text}")
        elif method == "Runtime.exceptionThrown":
            d = params["exceptionDetails"]
            text = d.get("exception", {}).get("description") or d.get("text", "")
            self.errors.append(f"{where}uncaught: {text} ({d.get('url', '')}:{d.get('lineNumber', '?')})")
        elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
            e = params["entry"]
            self.errors.append(f"{where}log {e.get('source', '')}: {e.get('text', '')} {e.get('url', '')}".rstrip())

    def _attach_worker(self, target_id):
        try:
            session = self.cdp.send("Target.attachToTarget", {"targetId": target_id, "flatten": True}, timeout=10)["sessionId"]
            self._workers[target_id] = session
            for domain in ("Runtime", "Log"):
                self.cdp.send(f"{domain}.enable", session=session, timeout=10)
        except Exception:
            pass  # the worker ended before it could be watched

    # ---- commands ----

    def send(self, method, params=None, timeout=30):
        """A DevTools command to the page."""
        return self.cdp.send(method, params, session=self.session, timeout=timeout)

    def evaluate(self, expression, timeout=30, await_promise=True):
        """The value of a JavaScript expression in the page (awaited if it is a promise)."""
        reply = self.send("Runtime.evaluate", {
            "expression": expression, "returnByValue": True, "awaitPromise": await_promise,
            "timeout": int(timeout * 1000)}, timeout=timeout + 5)
        if "exceptionDetails" in reply:
            d = reply["exceptionDetails"]
            raise PageError(f"{expression!r} threw: {d.get('exception', {}).get('description') or d.get('text')}")
        return reply["result"].get("value")

    def wait_for(self, expression, timeout=60, interval=0.1, what=None):
        """Polls a JavaScript expression until it is truthy; returns its value.
        Exceptions count as not yet (the page may still be loading, or be
        between two documents)."""
        last = [None]

        def test():
            try:
                last[0] = self.evaluate(expression, timeout=min(timeout, 30))
            except (PageError, CdpError) as e:
                last[0] = str(e)
                return None
            return last[0]

        try:
            return _wait_until(test, timeout, interval, what or expression)
        except TimeoutError as e:
            raise TimeoutError(f"{e} (last: {last[0]!r}; page errors: {self.errors})") from None

    def open(self, url=None, timeout=60):
        """Navigates the page and waits for its load event."""
        mark = self.cdp.mark()
        reply = self.send("Page.navigate", {"url": url or self.url}, timeout=timeout)
        if reply.get("errorText"):
            raise CdpError(f"navigating to {url or self.url}: {reply['errorText']}")
        self.cdp.wait_event("Page.loadEventFired", self.session, since=mark, timeout=timeout)

    def reload(self, timeout=60):
        mark = self.cdp.mark()
        self.send("Page.reload", {"ignoreCache": False})
        self.cdp.wait_event("Page.loadEventFired", self.session, since=mark, timeout=timeout)

    # ---- the phone ----

    def emulate_phone(self, width=390, height=844, scale=3, landscape=False):
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": True,
            "screenWidth": width, "screenHeight": height,
            "screenOrientation": {"type": "landscapePrimary" if landscape else "portraitPrimary",
                                  "angle": 90 if landscape else 0}})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def touch(self, kind, points, wait=True):
        """kind is touchStart, touchMove, touchEnd or touchCancel; points are
        (x, y, id) in CSS pixels, every finger still down after the event.
        Waiting means until the page has handled it, often a frame or two
        later; without waiting, events still arrive in order."""
        params = {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for x, y, i in points]}
        if wait:
            self.send("Input.dispatchTouchEvent", params)
        else:
            self.cdp.post("Input.dispatchTouchEvent", params, session=self.session)

    # ---- pictures ----

    def screenshot(self, scale=1.0, clip=None):
        """A PNG of the page; clip is (x, y, width, height) in CSS pixels,
        scale shrinks the picture from device pixels."""
        params = {"format": "png", "optimizeForSpeed": True}
        if clip or scale != 1.0:
            if clip is None:
                m = self.send("Page.getLayoutMetrics")["cssVisualViewport"]
                clip = (m["pageX"], m["pageY"], m["clientWidth"], m["clientHeight"])
            x, y, w, h = clip
            params["clip"] = {"x": x, "y": y, "width": w, "height": h, "scale": scale}
        return base64.b64decode(self.send("Page.captureScreenshot", params, timeout=60)["data"])

    def picture(self, scale=1.0, clip=None):
        return Picture.from_png(self.screenshot(scale, clip))


class Picture:
    """A decoded 8-bit RGB(A) PNG; pixels as (r, g, b)."""

    def __init__(self, width, height, channels, rows):
        self.width, self.height, self.channels, self.rows = width, height, channels, rows

    def pixel(self, x, y):
        row = self.rows[y]
        i = x * self.channels
        return row[i], row[i + 1], row[i + 2]

    def pixels(self, step=1):
        for y in range(0, self.height, step):
            for x in range(0, self.width, step):
                yield self.pixel(x, y)

    @staticmethod
    def from_png(data):
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError("not a PNG")
        at, idat, header = 8, [], None
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            at += 12 + length
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                idat.append(body)
            elif kind == b"IEND":
                break
        width, height, depth, colour, _, _, interlace = header
        if depth != 8 or colour not in (2, 6) or interlace:
            raise ValueError(f"unsupported PNG (depth {depth}, colour type {colour}, interlace {interlace})")
        bpp = 3 if colour == 2 else 4
        raw = zlib.decompress(b"".join(idat))
        stride = width * bpp
        rows, prev, at = [], bytearray(stride), 0
        for _ in range(height):
            kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
            at += 1 + stride
            if kind == 1:
                for i in range(bpp, stride):
                    line[i] = (line[i] + line[i - bpp]) & 255
            elif kind == 2:
                line = bytearray((a + b) & 255 for a, b in zip(line, prev))
            elif kind == 3:
                for i in range(stride):
                    left = line[i - bpp] if i >= bpp else 0
                    line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
            elif kind == 4:
                for i in range(stride):
                    a = line[i - bpp] if i >= bpp else 0
                    b = prev[i]
                    c = prev[i - bpp] if i >= bpp else 0
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise ValueError(f"bad PNG filter {kind}")
            rows.append(line)
            prev = line
        return Picture(width, height, bpp, rows)
