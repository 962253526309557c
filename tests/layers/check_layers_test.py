#!/usr/bin/env python3
"""The layer check: fails on a tiny tree with an include that points up, passes on src/."""
import pathlib
import subprocess
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
CHECK = HERE / "check_layers.py"


def run(*args):
    return subprocess.run([sys.executable, str(CHECK), *map(str, args)], capture_output=True, text=True)


class LayerCheck(unittest.TestCase):
    def test_upward_and_unknown_includes_fail_with_file_and_include(self):
        result = run(HERE / "fixture")
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn('low/low.h:2: includes "high/high.h": high is above low', result.stdout)
        self.assertIn('low/low.h:3: includes "attic/old.h": attic is not a layer', result.stdout)
        self.assertNotIn("high/high.h:", result.stdout)  # a downward include is fine
        self.assertNotIn("beside.h", result.stdout)      # so is a header beside the file

    def test_the_real_tree_passes(self):
        result = run()
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("platform < core < gl", result.stdout)


if __name__ == "__main__":
    unittest.main()
