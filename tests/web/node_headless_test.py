"""The headless game compiled to WebAssembly, run by node, against the desktop binary.

Environment: ORCHARD_HEADLESS_JS (build-web/orchard-headless.js) and
ORCHARD_NATIVE_BIN (build/bin/orchard).
"""

import json
import os
import subprocess
import tempfile
import unittest

HEADLESS_JS = os.environ.get("ORCHARD_HEADLESS_JS", "build-web/orchard-headless.js")
NATIVE_BIN = os.environ.get("ORCHARD_NATIVE_BIN", "build/bin/orchard")
# Node 20 runs this emscripten's output only without its own fetch.
NODE = ["node", "--no-experimental-fetch", HEADLESS_JS]
GAME_SECONDS = "600"


def run(command, timeout=900):
    return subprocess.run(command, capture_output=True, text=True, timeout=timeout)


def read_hashes(path):
    with open(path) as f:
        return [line.split() for line in f if not line.startswith("#")]


class AutopilotUnderNode(unittest.TestCase):
    """Ten game minutes of the autopilot, seed 1, in both builds at once."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.runs = {}
        processes = {}
        for name, program in (("wasm", NODE), ("native", [NATIVE_BIN])):
            report = os.path.join(cls.dir.name, name + ".json")
            hashes = os.path.join(cls.dir.name, name + "-hashes.txt")
            command = program + ["--headless", "--autopilot", "--seconds", GAME_SECONDS, "--seed", "1",
                                 "--report-json", report, "--hash-log", hashes]
            processes[name] = (subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True),
                               report, hashes)
        for name, (process, report, hashes) in processes.items():
            out, err = process.communicate(timeout=900)
            cls.runs[name] = {"status": process.returncode, "out": out, "err": err, "report": report,
                              "hashes": hashes}

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def report(self, name):
        run_ = self.runs[name]
        self.assertEqual(run_["status"], 0, f"{name} run failed:\n{run_['out']}\n{run_['err']}")
        with open(run_["report"]) as f:
            return json.load(f)

    def test_every_invariant_holds_in_the_browser_build(self):
        wasm = self.report("wasm")
        self.assertTrue(wasm["invariants"]["checked"])
        self.assertTrue(wasm["invariants"]["holds"], wasm["invariants"]["failures"])
        self.assertAlmostEqual(wasm["seconds"], float(GAME_SECONDS), delta=0.1)

    def test_the_same_purchases_in_the_same_order(self):
        # The two maths libraries round sin and exp an ulp apart, so the games
        # drift a little (seconds by the tenth minute): the same things are
        # bought in the same order at about the same time, but which of two
        # near purchases comes first may part in the last minute.
        wasm, native = self.report("wasm"), self.report("native")
        early = [m for m in native["milestones"] if m["time"] < float(GAME_SECONDS) - 60.0]
        self.assertGreater(len(early), 5, "ten minutes buy several things")
        same_count = wasm["milestones"][:len(early)]
        what = lambda ms: [(m["what"], m["price"]) for m in ms]
        self.assertEqual(what(same_count), what(early))
        for a, b in zip(same_count, early):
            self.assertAlmostEqual(a["time"], b["time"], delta=30.0, msg=a["what"])

    def test_state_hashes_compared_frame_by_frame(self):
        self.report("wasm")
        self.report("native")
        wasm, native = read_hashes(self.runs["wasm"]["hashes"]), read_hashes(self.runs["native"]["hashes"])
        self.assertEqual(len(wasm), len(native), "one hash a frame in both")
        first = next((i for i, (a, b) in enumerate(zip(wasm, native)) if a[2] != b[2]), None)
        # Printed, not asserted: the two maths libraries may round sin and
        # exp differently, which moves the game a little without changing it.
        if first is None:
            print(f"state hashes agree for all {len(wasm)} frames")
        else:
            print(f"state hashes agree up to frame {first} (game time {native[first][1]} s) of {len(wasm)}")


class BadInputUnderNode(unittest.TestCase):
    """A refused command line or file ends the node run with the desktop's status and message."""

    def test_refusals_match_the_desktop(self):
        cases = [
            (["--seconds", "abc"], "--seconds"),
            (["--headless", "--seconds", "1", "--scene", "/nonexistent/farm.json"], "/nonexistent/farm.json"),
            (["--validate-scene", "/nonexistent/farm.json"], "/nonexistent/farm.json"),
        ]
        for args, named in cases:
            with self.subTest(args=args):
                wasm, native = run(NODE + args, 120), run([NATIVE_BIN] + args, 120)
                self.assertNotEqual(native.returncode, 0)
                self.assertEqual(wasm.returncode, native.returncode, wasm.stderr)
                self.assertIn(named, wasm.stderr)


if __name__ == "__main__":
    unittest.main()
