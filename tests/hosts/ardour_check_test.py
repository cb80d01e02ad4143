#!/usr/bin/env python3
"""ardour_check.py's comparison of Ardour's exports with korvel-host's render, on made-up exports:
each export's offset is its own, and a wrong or idle export is refused."""
import math
import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_check  # noqa: E402

LEAD = 1000
FRAMES = 6000


def source():
    return [[0.0] * LEAD + [ardour_check.signal(t, c) for t in range(FRAMES)] for c in (1, 2)]


def moved(channels, offset):
    """An export of CHANNELS (LEAD frames of silence, then the session) whose file starts OFFSET frames
    before the session."""
    return [[0.0] * offset + channel[LEAD:LEAD + FRAMES - offset] for channel in channels]


class CompareTest(unittest.TestCase):
    def setUp(self):
        self.source = source()
        # Korvel stands as a curve that is silent on silence.
        self.render = [[math.tanh(3.0 * v) for v in channel] for channel in self.source]

    def test_each_export_has_its_own_offset(self):
        for wet_offset, dry_offset in ((256, 256), (272, 256), (256, 272)):
            with self.subTest(wet=wet_offset, dry=dry_offset):
                ardour_check.compare(moved(self.render, wet_offset), moved(self.source, dry_offset), self.source,
                                     self.render, LEAD)

    def test_refused_exports(self):
        wrong = moved(self.render, 272)
        wrong[1][5500] += 0.01
        cases = (
            ("a sample off", wrong, moved(self.source, 256), "differs from korvel-host's render"),
            ("Korvel idle", moved(self.source, 272), moved(self.source, 256), "Korvel did nothing"),
            ("dry export moved within", moved(self.render, 256), moved(self.source, 256)[:1] + moved(self.source, 264)[1:],
             "dry export starts at frame"),
        )
        for label, wet, dry, message in cases:
            with self.subTest(label):
                with self.assertRaises(SystemExit) as refused:
                    ardour_check.compare(wet, dry, self.source, self.render, LEAD)
                self.assertIn(message, str(refused.exception))


if __name__ == "__main__":
    unittest.main()
