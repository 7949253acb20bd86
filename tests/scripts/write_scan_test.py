#!/usr/bin/env python3
"""The QTX write scanner on its fixture (tests/scripts/write_scan/fixture.cpp):
each kind of write it must find, the whole-record copies it must not count
as writes, the clears, const references and reads through helpers that take
a field's offset that are no writes.

    python3 write_scan_test.py SCANNER WORK_DIR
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
src = os.path.join(HERE, 'write_scan', 'fixture.cpp')
json.dump([{'directory': work, 'file': src, 'arguments': ['c++', '-std=c++20', '-c', src, '-o', 'fixture.o']}],
          open(os.path.join(work, 'compile_commands.json'), 'w'))
r = subprocess.run([tool, os.path.dirname(src), work, src], capture_output=True, text=True)
if r.returncode != 0:
    sys.exit('scanner failed:\n' + r.stderr)
fields, reads, writes = {}, {}, {}
for line in r.stdout.splitlines():
    p = line.split('\t')
    if p[0] == 'F':
        fields[(p[1], p[2])] = (p[3], p[4])
    elif p[0] == 'R':
        reads.setdefault((p[1], p[2]), set()).add(p[4])
    elif p[0] == 'W':
        writes.setdefault((p[1], p[2]), set()).add((p[3], p[4], p[5]))
prod = write_analysis.producers(fields, writes)
kinds = {k: sorted({w[0] for w in v}) for k, v in prod.items()}
want = {
    ('Rec', 'ByAssign'): ['assign'], ('Rec', 'ByCompound'): ['compound'], ('Rec', 'ByIncrement'): ['incdec'],
    ('Rec', 'ByMemcpy'): ['memcpy'], ('Rec', 'ByRef'): ['ref'], ('Rec', 'ByPtr'): ['ptr'],
    ('Rec', 'ByPtrTable'): ['ptr'], ('Rec', 'ByRowTable'): ['ptr'],
    ('Rec', 'First'): ['assign'], ('Rec', 'ThroughFirst1'): ['assign'], ('Rec', 'ThroughFirst2'): ['assign'], ('Rec', 'ByPut'): ['put'], ('Rec', 'ByLoop'): ['put'],
    ('Rec', 'ByInit'): ['init'], ('Rec', 'ByPutHelper'): ['offset'], ('Rec', 'ByRawHelper'): ['offset'], ('Inner', 'ByWholeCopy'): ['whole'], ('Inner', 'Other'): ['whole'],
}
fail = []
for k, v in want.items():
    if kinds.get(k) != v:
        fail.append('%s.%s: want writes %s, the scan gives %s' % (k[0], k[1], v, kinds.get(k)))
for k in [('Rec', 'OnlyRead'), ('Rec', 'OnlyCleared'), ('Rec', 'ByConstRef'), ('Rec', 'ReadByHelper'),
          ('Rec', 'ReadByLambda')]:
    if k in prod:
        fail.append('%s.%s: no write wanted, the scan gives %s' % (k[0], k[1], sorted(prod[k])))
    if k not in reads:
        fail.append('%s.%s: a read wanted, the scan gives none' % k)
unwritten = write_analysis.unwritten_reads(
    {k: (v[0], 'qtx_layout.hpp:1') for k, v in fields.items()}, reads, prod)
if unwritten != [('Rec', 'ByConstRef'), ('Rec', 'OnlyCleared'), ('Rec', 'OnlyRead'), ('Rec', 'ReadByHelper'),
                 ('Rec', 'ReadByLambda')]:
    fail.append('the read fields without a writer: want ByConstRef, OnlyCleared, OnlyRead, ReadByHelper, '
                'ReadByLambda; the scan gives %s'
                % unwritten)
for f in fail:
    print('FAIL: ' + f)
print('%d checks failed' % len(fail) if fail else 'all write kinds found')
sys.exit(1 if fail else 0)
