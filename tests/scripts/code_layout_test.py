#!/usr/bin/env python3
"""Tests the layout of the programs' code that cmake/code_order.ld asks for:
each program keeps one text section (valgrind and perf name a program's
functions only then), and the functions the order lists come first in it, in
the order listed.

usage: code_layout_test.py <code_order.ld> <program> [<program> ...]
"""
import subprocess
import sys
import unittest

ORDER, PROGRAMS = sys.argv[1], sys.argv[2:]

# The input sections of the linker's own order that close the list.
OWN_ORDER = (".text.unlikely ", ".text.exit ", ".text.startup ", ".text.hot ", ".text .stub")


def listed_names():
    names = []
    with open(ORDER) as f:
        lines = f.read().splitlines()
    for line in lines:
        line = line.strip()
        if not line.startswith("*(.text."):
            continue
        first = line[2:].split()[0]
        if first.startswith(OWN_ORDER) or (first + " ").startswith(OWN_ORDER):
            continue
        names.append(first[len(".text."):])
    return names


def text_sections(program):
    out = subprocess.run(["readelf", "-SW", program], capture_output=True, text=True, check=True).stdout
    sections = []
    for line in out.splitlines():
        fields = line.replace("[ ", "[").split()
        if len(fields) > 5 and fields[0].startswith("[") and fields[1].startswith(".text"):
            sections.append((fields[1], int(fields[3], 16), int(fields[5], 16)))
    return sections


def functions_by_address(program):
    """The program's functions in address order, each address with the base
    names (clone suffixes dropped) of every symbol placed there."""
    out = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True, check=True).stdout
    at = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwW":
            at.setdefault(int(fields[0], 16), set()).add(fields[2].split(".", 1)[0])
    return sorted(at.items())


class Layout(unittest.TestCase):
    def test_one_text_section(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                self.assertEqual([s[0] for s in text_sections(program)], [".text"])

    def test_listed_functions_open_the_text(self):
        names = listed_names()
        self.assertGreater(len(names), 100)
        for program in PROGRAMS:
            with self.subTest(program=program):
                (_, start, size), = text_sections(program)
                funcs = [(a, n) for a, n in functions_by_address(program) if start <= a < start + size]
                defined = set().union(*(n for _, n in funcs))
                # The first ten listed functions the program has, and the
                # text's first ten functions.
                expected = [n for n in names if n in defined][:10]
                self.assertEqual(len(expected), 10)
                opening = funcs[:10]
                self.assertEqual(opening[0][0], start)
                for name, (address, at) in zip(expected, opening):
                    self.assertIn(name, at, "at %#x" % address)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
