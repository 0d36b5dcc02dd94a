#!/usr/bin/python3
"""Runs the browser tests: python3 tests/web/run.py [unittest names...]

The site under test comes from ORCHARD_SITE_DIR (default build-web/site);
tests of the built game are skipped when there is none. Needs Debian's
chromium and python3-websockets."""

import os
import signal
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent

try:
    import websockets  # noqa: F401
except ImportError:
    # Debian's package lives with Debian's interpreter, not with one from elsewhere on PATH.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", __file__, *sys.argv[1:]])
    sys.exit("tests/web: python3-websockets is missing (apt-get install python3-websockets)")


def main():
    # A SIGTERM (a time limit, ctest's timeout) unwinds like Ctrl-C, so every
    # browser and server is closed on the way out.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    sys.path.insert(0, str(HERE))
    loader = unittest.TestLoader()
    names = sys.argv[1:]
    suite = loader.loadTestsFromNames(names) if names else loader.discover(str(HERE), pattern="test_*.py")
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    # A test with failing subtests counts once; a failed class set-up counts as one failure.
    failed_ids = {getattr(t, "test_case", t).id() for t, _ in result.failures + result.errors}
    failed = len(failed_ids) + len(result.unexpectedSuccesses)
    # A skipped class set-up is no test run; a skipped test is.
    skipped_tests = sum(1 for t, _ in result.skipped if isinstance(t, unittest.TestCase))
    passed = result.testsRun - len(failed_ids) - len(result.unexpectedSuccesses) - skipped_tests
    print(f"{passed} passed, {failed} failed, {len(result.skipped)} skipped")
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
