#!/usr/bin/env python3
"""The hand-over check on its fixture (tests/scripts/write_scan/read_patterns.cpp):
it fails on each field that code only reads, however the code reads it
(through a holder of a template or of a value pair that other holders
share, a local copy never stored back, a byte pointer kept in a variable,
a byte loop, a byte copy out of the block, an offset kept in a variable or
a table),
passes once each is declared Pending, and fails on a Pending declaration
of a field that code writes.

    python3 write_check_test.py SCANNER WORK_DIR
"""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'scripts', 'qtx_handover'))
import write_analysis  # noqa: E402

tool, work = sys.argv[1], sys.argv[2]
os.makedirs(work, exist_ok=True)
src = os.path.join(HERE, 'write_scan', 'read_patterns.cpp')
json.dump([{'directory': work, 'file': src, 'arguments': ['c++', '-std=c++20', '-c', src, '-o', 'read_patterns.o']}],
          open(os.path.join(work, 'compile_commands.json'), 'w'))
r = subprocess.run([tool, os.path.dirname(src), work, src], capture_output=True, text=True)
if r.returncode != 0:
    sys.exit('scanner failed:\n' + r.stderr)
fields, reads, writes = {}, {}, {}
for line in r.stdout.splitlines():
    p = line.split('\t')
    if p[0] == 'F':
        # every record of the fixture counts as a state record
        fields[(p[1], p[2])] = (p[3], 'qtx_layout.hpp:1')
    elif p[0] == 'R':
        reads.setdefault((p[1], p[2]), set()).add(p[4])
    elif p[0] == 'W':
        writes.setdefault((p[1], p[2]), set()).add((p[3], p[4], p[5]))
prod = write_analysis.producers(fields, writes)

only_read = ['Status.OnlyRead.Slot', 'Status.OnlyRead.Idx', 'Status.CopyNotStored.Slot', 'Status.CopyNotStored.Idx',
             'Status.ArrRead.Slot', 'Status.ArrRead.Idx', 'Rec.PtrRead', 'Rec.ByteLoopA', 'Rec.ByteLoopB',
             'Inner.CopiedOut', 'Rec.TableRead1', 'Rec.TableRead2', 'Rec.OffsetRead', 'Coef.PairRead.Slot',
             'Coef.PairRead.Idx', 'Coef.PairByLoad.Slot', 'Coef.PairByLoad.Idx']
written = ['Status.Written.Slot', 'Status.Written.Idx', 'Status.ViaCopy.Slot', 'Status.ViaCopy.Idx',
           'Status.ArrWritten.Slot', 'Status.ArrWritten.Idx', 'Rec.PtrWritten', 'Rec.TableWritten',
           'Coef.PairWritten.Slot', 'Coef.PairWritten.Idx']


def key(name):
    rec, _, fld = name.rpartition('.')
    return (rec, fld)


fail = []
for n in only_read + written:
    if key(n) not in reads:
        fail.append('%s: a read wanted, the scan gives none' % n)
for n in written:
    if key(n) not in prod:
        fail.append('%s: written in the fixture, the scan finds no write' % n)

# Nothing declared: the check fails on each read-only field, by name.
bad = write_analysis.findings(fields, reads, prod, {})
named = {b.split(' ', 1)[0] for b in bad}
for n in only_read:
    if n not in named:
        fail.append('%s: only read, but the check does not fail on it (the scan gives writes %s)'
                    % (n, sorted(prod.get(key(n), ()))))
for n in sorted(named - set(only_read)):
    fail.append('%s: the check fails on it, but it is not a read-only field of the fixture' % n)

# Each declared Pending: the check passes.
decl = {n: ('a value the reader assumes', '0', 'the fixture') for n in only_read}
bad = write_analysis.findings(fields, reads, prod, decl)
if bad:
    fail.append('with every read-only field declared Pending the check still fails: %s' % bad)

# A field that code writes declared Pending: the check fails on it.
decl['Status.Written.Slot'] = ('a value the reader assumes', '0', 'the fixture')
bad = write_analysis.findings(fields, reads, prod, decl)
if not any(b.startswith('Status.Written.Slot is declared Pending') for b in bad):
    fail.append('a written field declared Pending: the check does not fail (%s)' % bad)

for f in fail:
    print('FAIL: ' + f)
print('%d checks failed' % len(fail) if fail else 'the check names every read-only field')
sys.exit(1 if fail else 0)
