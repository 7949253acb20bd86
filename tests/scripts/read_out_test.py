#!/usr/bin/env python3
"""Tests scripts/read_out.py, the loader the README shows: on a fixture with
values at the +-1e99 limit (written without the E), channels asked for by
number or name from only the files that hold them, and on the files of a
real run of the network probe case.

usage: read_out_test.py <repository> <probe_case executable> <work folder>
"""
import os
import shutil
import subprocess
import sys
import unittest

REPO, PROBE, WORK = sys.argv[1:4]
sys.path.insert(0, os.path.join(REPO, "scripts"))
import read_out  # noqa: E402

CASES = os.path.join(REPO, "tests", "cases")


class Fields(unittest.TestCase):
    def test_field_forms(self):
        table = [
            ("0.10000000000000+100", 1e99),
            ("-0.10000000000000+100", -1e99),
            ("-0.12345678901234E-02", -0.12345678901234e-2),
            ("-0.99999999999999E-98", -0.99999999999999e-98),
            ("1.0000000000000", 1.0),
            ("0.0", 0.0),
        ]
        for text, value in table:
            self.assertEqual(read_out.to_float(text), value, text)

    def test_file_names(self):
        self.assertEqual(read_out.out_name("plant", 7), "plant_07.out")
        self.assertEqual(read_out.out_name("big", 123), "big_123.out")


class Fixture(unittest.TestCase):
    def test_channels_across_files(self):
        names, t, ch = read_out.load(os.path.join(CASES, "read_out", "fix"))
        self.assertEqual(len(names), 12)
        self.assertEqual(len(ch), 12)
        self.assertEqual(t, [0.0, 1e-3])
        self.assertEqual(ch[0], [1e99, 1.0])     # channel 1: file 01, column 1
        self.assertEqual(ch[1], [-1e99, 2.0])
        self.assertEqual(ch[5][0], 5e10)
        self.assertEqual(ch[9], [0.0, 10.0])     # channel 10: last of file 01
        self.assertEqual(ch[10], [1e99, 11.0])   # channel 11: file 02, column 1
        self.assertEqual(ch[11], [-3.0, -1e99])
        self.assertTrue(names[10].startswith("Ch11"))


def script(*args):
    return subprocess.run([sys.executable, os.path.join(REPO, "scripts", "read_out.py")] + list(args),
                          capture_output=True, text=True)


class Selection(unittest.TestCase):
    """Channels by number or name; only the files holding them are read."""

    def setUp(self):
        self.work = os.path.join(WORK, "read_out_pick")
        shutil.rmtree(self.work, ignore_errors=True)
        shutil.copytree(os.path.join(CASES, "read_out"), self.work)
        self.base = os.path.join(self.work, "fix")

    def test_numbers_and_names(self):
        table = [
            (["Ch11", 2], [11, 2], [[1e99, 11.0], [-1e99, 2.0]]),
            (["1", "Ch12"], [1, 12], [[1e99, 1.0], [-3.0, -1e99]]),
            ([10, "Ch10"], [10, 10], [[0.0, 10.0], [0.0, 10.0]]),
        ]
        for asked, numbers, columns in table:
            ks, t, ch = read_out.load_channels(self.base, asked)
            self.assertEqual(ks, numbers, asked)
            self.assertEqual(t, [0.0, 1e-3], asked)
            self.assertEqual(ch, columns, asked)

    def test_reads_only_the_files_asked(self):
        os.remove(self.base + "_02.out")
        ks, t, ch = read_out.load_channels(self.base, ["Ch3", 10])
        self.assertEqual(ch[0][1], 3.0)
        r = script(self.base, "Ch1", "Ch10")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.splitlines()[0], "time,Ch1,Ch10")
        self.assertEqual(len(r.stdout.splitlines()), 3)
        # A channel of the missing file: a message naming it, no traceback.
        r = script(self.base, "Ch11")
        self.assertEqual(r.returncode, 2)
        self.assertIn("fix_02.out", r.stderr)
        self.assertNotIn("Traceback", r.stderr)

    def test_unknown_and_ambiguous(self):
        with open(self.base + ".inf", encoding="latin-1") as f:
            lines = f.read().splitlines()
        lines[4] = "Ch2        a second channel of that name"
        with open(self.base + ".inf", "w", encoding="latin-1") as f:
            f.write("\n".join(lines) + "\n")
        cases = [
            (["NoSuch"], "no channel named NoSuch"),
            (["Ch2"], "2 channels are named Ch2 (2, 5): give the number"),
            (["13"], "no channel 13 (the run has 12)"),
            (["0"], "no channel 0 (the run has 12)"),
        ]
        for args, message in cases:
            r = script(self.base, *args)
            self.assertEqual(r.returncode, 2, args)
            self.assertIn(message, r.stderr, args)
            self.assertNotIn("Traceback", r.stderr, args)
            with self.assertRaises(read_out.ChannelError):
                read_out.load_channels(self.base, args)
        # By number the channel is still there.
        self.assertEqual(read_out.load_channels(self.base, [5])[2][0][1], 5.0)


class ReadmeLoader(unittest.TestCase):
    """The few lines the README shows read the same values as the script."""

    def test_readme_snippet(self):
        with open(os.path.join(REPO, "README.md"), encoding="utf-8") as f:
            text = f.read()
        start = text.index("```python\n") + len("```python\n")
        code = text[start:text.index("```", start)]
        scope = {}
        exec(code, scope)
        t, cols = scope["read_out"](os.path.join(CASES, "read_out", "fix_01.out"))
        self.assertEqual(t, [0.0, 1e-3])
        self.assertEqual(len(cols), 10)
        self.assertEqual(cols[0], [1e99, 1.0])
        self.assertEqual(cols[1], [-1e99, 2.0])
        self.assertEqual(scope["to_float"]("-0.10000000000000+100"), -1e99)


class ProbeRun(unittest.TestCase):
    def test_reads_a_real_run(self):
        work = os.path.join(WORK, "read_out_probe")
        shutil.rmtree(work, ignore_errors=True)
        shutil.copytree(os.path.join(CASES, "probe"), work)
        r = subprocess.run([PROBE, "-startup:alone"], cwd=work, input=b"0\n0\nprobe.map\n1\n1\nprobe\n0\n0\n",
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        self.assertEqual(r.returncode, 0)
        names, t, ch = read_out.load(os.path.join(work, "probe"))
        self.assertEqual(len(names), 12)           # PGBS = 12: two files, 10 + 2 channels
        self.assertEqual(len(ch), 12)
        self.assertEqual(len(t), 401)              # 0 .. 0.02 s at 50 us
        self.assertAlmostEqual(t[-1], 0.02, places=12)
        for c in ch:
            self.assertEqual(len(c), len(t))
        # The loader's columns are the file's own fields, in order.
        with open(os.path.join(work, "probe_02.out")) as f:
            last = f.read().splitlines()[-1].split()
        self.assertEqual(ch[10][-1], float(last[1]))
        # The CSV form of the command line.
        csv = subprocess.run([sys.executable, os.path.join(REPO, "scripts", "read_out.py"),
                              os.path.join(work, "probe"), "1", "11"], capture_output=True, text=True)
        self.assertEqual(csv.returncode, 0)
        lines = csv.stdout.splitlines()
        self.assertEqual(lines[0], "time,SS1,SS2")
        self.assertEqual(len(lines), 402)
        bad = subprocess.run([sys.executable, os.path.join(REPO, "scripts", "read_out.py"),
                              os.path.join(work, "probe"), "13"], capture_output=True, text=True)
        self.assertEqual(bad.returncode, 2)
        self.assertIn("no channel 13", bad.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
