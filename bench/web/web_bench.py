#!/usr/bin/python3
"""The web build's figures: python3 bench/web/web_bench.py (./build.sh bench runs it).

1. Simulation speed: the same ten-minute headless autopilot game as the
   desktop binary and as WebAssembly under node; their CPU times and ratio.
2. Download size: every file a first visit transfers, gzip-compressed.
3. In headless Chromium (software WebGL2), a phone in portrait: the time from
   navigation to the first frame drawn, and the frame time of the late game
   (the autopilot's farm after half an hour), at the phone's pixel ratio and
   at 1 to show what the pixels cost.
"""

import argparse
import gzip
import json
import os
import re
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "web"))



def first_visit(site):
    """The files a first visit transfers: those the service worker keeps, and itself."""
    text = (Path(site) / "sw.js").read_text()
    listed = json.loads(re.search(r"const FILES = (\[.*?\]);", text).group(1))
    return [name for name in listed if name != "./"] + ["sw.js"]


def run_timed(command):
    """(CPU seconds, wall seconds) of a command: user + system, its own and its
    threads' (node compiles WebAssembly on threads of its own), from wait4."""
    start = time.monotonic()
    with open(os.devnull, "w") as null:
        process = subprocess.Popen(command, stdout=null, stderr=null)
        _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{command[0]} exited with {os.waitstatus_to_exitcode(status)}")
    return usage.ru_utime + usage.ru_stime, time.monotonic() - start


def simulation(native, headless_js, seconds):
    game = ["--headless", "--autopilot", "--seed", "1", "--seconds"]
    builds = {"native": [native], "wasm": ["node", "--no-experimental-fetch", headless_js]}
    whole = {name: run_timed(program + game + [str(seconds)]) for name, program in builds.items()}
    # A one-second game is almost all start-up: for node, compiling the module.
    start = {name: run_timed(program + game + ["1"]) for name, program in builds.items()}
    (nc, nw), (wc, ww) = whole["native"], whole["wasm"]
    steady = (wc - start["wasm"][0]) / (nc - start["native"][0])
    print(f"simulation, {seconds} s of autopilot game: native {nc:.2f} s CPU ({nw:.2f} s wall), wasm under node "
          f"{wc:.2f} s CPU ({ww:.2f} s wall): CPU ratio {wc / nc:.2f}x (goal 1.3x or less), wall ratio {ww / nw:.2f}x; "
          f"start-up {start['native'][0]:.2f} and {start['wasm'][0]:.2f} s CPU, without it {steady:.2f}x")


def download(site):
    total = 0
    parts = []
    for name in first_visit(site):
        data = (Path(site) / name).read_bytes()
        packed = len(gzip.compress(data, 9))
        total += packed
        parts.append(f"{name} {len(data) / 1e6:.2f} -> {packed / 1e6:.2f}")
    print(f"download, gzip -9: {total / 1e6:.2f} MB (goal 3 MB or less): " + "; ".join(parts))


def frame_times(browser, count=60):
    """Milliseconds between the page's animation frames, over count frames."""
    return browser.evaluate(f"""new Promise((done) => {{
        const times = [];
        let last = performance.now();
        const step = (now) => {{
            times.push(now - last);
            last = now;
            if (times.length < {count}) requestAnimationFrame(step); else done(times);
        }};
        requestAnimationFrame(step);
    }})""", timeout=300)


def browser_figures(site, skip):
    from cdp_browser import Browser
    from game_page import GamePage

    with Browser(site) as b:
        page = GamePage(b)
        b.emulate_phone()
        b.open(b.url)
        page.wait_started()
        first = b.evaluate("window.orchard.firstFrameAt")
        print(f"browser: first frame drawn {first:.0f} ms after navigation (390x844 CSS px at 3x)")
        for scale in (3, 1):
            b.emulate_phone(scale=scale)
            b.open(b.url + f"?autopilot&skip={skip}")
            # The skipped game plays before the first frame, the page's thread busy meanwhile.
            b.evaluate("window.orchard.ready", timeout=900)
            b.evaluate("new Promise((done) => setTimeout(done, 2000))")
            times = frame_times(b)
            buffer = b.evaluate("[canvas.width, canvas.height]")
            print(f"browser: late game (autopilot, {skip} s skipped), drawing buffer {buffer[0]}x{buffer[1]}: "
                  f"median frame {statistics.median(times):.1f} ms, slowest {max(times):.1f} ms")
        if b.errors:
            print("browser: console errors: " + "; ".join(b.errors))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--native", default=str(ROOT / "build/bin/orchard"))
    parser.add_argument("--headless-js", default=str(ROOT / "build-web/orchard-headless.js"))
    parser.add_argument("--site", default=str(ROOT / "build-web/site"))
    parser.add_argument("--seconds", type=int, default=600, help="game seconds of the simulation race")
    parser.add_argument("--skip", type=int, default=1800, help="game seconds played before the late-game frames")
    args = parser.parse_args()
    started = time.monotonic()
    simulation(args.native, args.headless_js, args.seconds)
    download(args.site)
    browser_figures(args.site, args.skip)
    print(f"web benchmarks took {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    main()
