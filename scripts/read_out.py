#!/usr/bin/env python3
"""Reads the output files of a run: <base>.inf and <base>_01.out, <base>_02.out, ...

Channel k (1-based, the k-th line of the .inf file) is column (k-1) % 10 + 1
of file <base>_NN.out with NN = (k-1) // 10 + 1 (two digits up to 99, three
above); column 0 of every file is the time. The first line of each .out file
is the case title. Values are Fortran G23.14 fields: the limits +-1e99 are
written without the E, "0.10000000000000+100", which float() does not read.

As a library:
    import read_out
    names, t, ch = read_out.load("examples/plant/run/plant")
    ch[0]              # channel 1, one value per row of t
    names[0]           # its line of the .inf file

From the shell (writes CSV of the time and the channels asked for, 1-based):
    scripts/read_out.py examples/plant/run/plant 1 7 41 > three.csv
"""
import re
import sys

_NO_E = re.compile(r"([0-9.])([+-][0-9]{3})$")


def to_float(field):
    """One G23.14 field; '0.10000000000000+100' is 0.1E+100."""
    return float(_NO_E.sub(r"\1E\2", field))


def out_name(base, n):
    return "%s_%0*d.out" % (base, 2 if n <= 99 else 3, n)


def read_inf(base):
    with open(base + ".inf", encoding="latin-1") as f:
        return [line.rstrip("\n").rstrip() for line in f]


def read_out(path):
    """Returns (times, columns) of one .out file; columns[j] is its channel j+1."""
    times, cols = [], None
    with open(path, encoding="latin-1") as f:
        next(f)  # the case title
        for line in f:
            fields = line.split()
            if not fields:
                continue
            times.append(to_float(fields[0]))
            values = [to_float(x) for x in fields[1:]]
            if cols is None:
                cols = [[] for _ in values]
            for c, v in zip(cols, values):
                c.append(v)
    return times, cols or []


def load(base):
    """Returns (names, times, channels) of the run whose files start with base."""
    names = read_inf(base)
    times, channels = None, []
    for n in range(1, (len(names) + 9) // 10 + 1):
        t, cols = read_out(out_name(base, n))
        times = t if times is None else times
        channels.extend(cols)
    return names, times or [], channels


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: read_out.py <base> [channel ...]\n")
        return 2
    names, times, channels = load(argv[1])
    picks = [int(k) for k in argv[2:]] or list(range(1, len(channels) + 1))
    for k in picks:
        if not 1 <= k <= len(channels):
            sys.stderr.write("read_out.py: no channel %d (the run has %d)\n" % (k, len(channels)))
            return 2
    print(",".join(["time"] + [names[k - 1].split()[0] if names[k - 1] else str(k) for k in picks]))
    for i, t in enumerate(times):
        print(",".join(repr(v) for v in [t] + [channels[k - 1][i] for k in picks]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
