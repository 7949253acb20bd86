#!/usr/bin/env python3
"""Reads the output files of a run: <base>.inf and <base>_01.out, <base>_02.out, ...

Channel k (1-based, the k-th line of the .inf file) is column (k-1) % 10 + 1
of file <base>_NN.out with NN = (k-1) // 10 + 1 (two digits up to 99, three
above); column 0 of every file is the time. The first line of each .out file
is the case title. Values are Fortran G23.14 fields: the limits +-1e99 are
written without the E, "0.10000000000000+100", which float() does not read.

A channel is asked for by its number or by its name (the first word of its
line in the .inf file, as in the map file's PGBList); only the .out files
that hold the asked channels are read.

As a library:
    import read_out
    names, t, ch = read_out.load("examples/plant/run/plant")    # every channel
    ch[0]              # channel 1, one value per row of t
    names[0]           # its line of the .inf file
    ks, t, ch = read_out.load_channels("examples/plant/run/plant", ["PM5", 52])
    ch[0]              # channel PM5 (ks[0] is its number), ch[1] channel 52

From the shell (writes CSV of the time and the channels asked for):
    scripts/read_out.py examples/plant/run/plant PM5 QM5 61 > three.csv
"""
import os
import re
import sys

_NO_E = re.compile(r"([0-9.])([+-][0-9]{3})$")
PER_FILE = 10


class ChannelError(ValueError):
    """A channel asked for that the run does not have, or a name that is not unique."""


def to_float(field):
    """One G23.14 field; '0.10000000000000+100' is 0.1E+100."""
    try:
        return float(field)
    except ValueError:
        return float(_NO_E.sub(r"\1E\2", field))


def to_floats(fields):
    """The fields of one row; the rare field without its E (beyond 1e99)
    falls back to the field-by-field form."""
    try:
        return list(map(float, fields))
    except ValueError:
        return [to_float(x) for x in fields]


def out_name(base, n):
    return "%s_%0*d.out" % (base, 2 if n <= 99 else 3, n)


def read_inf(base):
    with open(base + ".inf", encoding="latin-1") as f:
        return [line.rstrip("\n").rstrip() for line in f]


def channel_name(line):
    """The channel's name: the first word of its .inf line."""
    words = line.split()
    return words[0] if words else ""


def channel_number(names, asked):
    """The 1-based number of a channel given by its number or its name."""
    text = str(asked).strip()
    if text.isdigit():
        k = int(text)
        if not 1 <= k <= len(names):
            raise ChannelError("no channel %d (the run has %d)" % (k, len(names)))
        return k
    found = [k for k, line in enumerate(names, 1) if channel_name(line) == text]
    if not found:
        raise ChannelError("no channel named %s" % text)
    if len(found) > 1:
        raise ChannelError("%d channels are named %s (%s): give the number" %
                           (len(found), text, ", ".join(str(k) for k in found)))
    return found[0]


def read_out(path):
    """Returns (times, columns) of one .out file; columns[j] is its channel j+1."""
    with open(path, encoding="latin-1") as f:
        next(f)  # the case title
        rows = [to_floats(fields) for fields in map(str.split, f) if fields]
    if not rows:
        return [], []
    width = len(rows[0])
    # Rows as wide as the first are turned into columns at once (values
    # beyond the first row's width are dropped); a shorter row (a file cut
    # off in its last line) adds to the columns it reaches only.
    columns = [list(c) for c in zip(*rows)] if all(len(r) >= width for r in rows) else None
    if columns is None:
        columns = [[] for _ in range(width)]
        for r in rows:
            for c, v in zip(columns, r):
                c.append(v)
    return columns[0], columns[1:]


def load(base):
    """Returns (names, times, channels) of the run whose files start with base."""
    names = read_inf(base)
    times, channels = None, []
    for n in range(1, (len(names) + PER_FILE - 1) // PER_FILE + 1):
        t, cols = read_out(out_name(base, n))
        times = t if times is None else times
        channels.extend(cols)
    return names, times or [], channels


def load_channels(base, wanted):
    """Returns (numbers, times, columns) of the channels asked for (numbers or
    names), reading only the files that hold them."""
    names = read_inf(base)
    numbers = [channel_number(names, s) for s in wanted]
    files, times = {}, []
    for k in numbers:
        n = (k - 1) // PER_FILE + 1
        if n not in files:
            t, files[n] = read_out(out_name(base, n))
            times = t
    columns = []
    for k in numbers:
        cols = files[(k - 1) // PER_FILE + 1]
        j = (k - 1) % PER_FILE
        if j >= len(cols):
            raise ChannelError("channel %d is missing from %s" % (k, out_name(base, (k - 1) // PER_FILE + 1)))
        columns.append(cols[j])
    return numbers, times, columns


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: read_out.py <base> [channel number or name ...]\n")
        return 2
    try:
        if len(argv) > 2:
            names = read_inf(argv[1])
            numbers, times, columns = load_channels(argv[1], argv[2:])
        else:
            names, times, columns = load(argv[1])
            numbers = list(range(1, len(columns) + 1))
    except ChannelError as e:
        sys.stderr.write("read_out.py: %s\n" % e)
        return 2
    except OSError as e:
        sys.stderr.write("read_out.py: %s\n" % e)
        return 2
    print(",".join(["time"] + [channel_name(names[k - 1]) or str(k) for k in numbers]))
    for i, t in enumerate(times):
        print(",".join(repr(v) for v in [t] + [c[i] for c in columns]))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except BrokenPipeError:
        # The reader of the output (head, a pager) stopped early: no traceback.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        sys.exit(0)
