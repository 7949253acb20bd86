#!/usr/bin/env python3
"""Generates src/controllers/qtx/qtx_handover.hpp, the QTX hand-over table.

Run from the source tree after a Release build (the drive links the build's
libkorva.a, the write analysis needs the target qtx_write_scan):
    python3 scripts/qtx_handover/gen_table.py [BUILD_DIR]
Needs g++, gdb and python3. Takes a few minutes (a few hundred runs of the
drive, three at a time). At its end it runs write_analysis.py --write, which
takes the writer column from the compiler-based write analysis and the
Pending list from pending.txt; when only writers or Pending fields changed,
that command alone regenerates the table (half a minute).

Method: the record types and fields come from the layout header through the
debug information of a small program; the block offsets from the allocation
table. Each run of the drive (the hand-over test's: start from Stop at a
rated 50 Hz grid, configuration file 9) starts from an image of the block:
 1. from a zeroed block, each record in turn (then halves of its fields)
    filled with the byte 0xA5: a field whose pattern changes the rest of the
    block is read before it is written;
 2. the table's candidates: every field of the hand-over sub-records (what
    a task reads from another) and the fields of step 1; each one's
    writers are the files whose code assigns its name;
 3. from the pattern everywhere but the zero-start fields: declared inputs
    still holding the pattern after the run are marked unreached; then the
    bytes no entry declares are zeroed chunk by chunk, word by word and at
    last by halving, until zeroing all of them changes nothing; what changes
    the run is added.
"""
import json
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build'))
SRC = os.path.join(ROOT, 'src')
QTX = os.path.join(SRC, 'controllers', 'qtx')
WORK = os.path.join(BUILD, 'qtx_handover_gen')
CALLS = 21000
PATTERN = 0xA5
os.makedirs(WORK, exist_ok=True)
LAYOUT = open(os.path.join(QTX, 'qtx_layout.hpp')).read()

# ---------------------------------------------------------------- layout ---
rec_ids = re.search(r'enum QtxRecId : uint8_t \{(.*?)\};', LAYOUT, re.S).group(1)
rec_ids = [x.strip() for x in rec_ids.split(',') if x.strip() and x.strip() != 'kRecCount']
alloc = re.search(r'kQtxAlloc\[kRecCount\] = \{(.*?)\n\};', LAYOUT, re.S).group(1)
alloc = re.findall(r'\{QtxOwner::(\w+), QtxStateArea::(\w+), (\d+), sizeof\((\w+)\)\}', alloc)
assert len(alloc) == len(rec_ids), (len(alloc), len(rec_ids))
exts = re.findall(r'uint8_t \w+\[sizeof\((\w+)\)\];\s*// (k\w+)', LAYOUT)
OWNER = {'Fast': 'Fast', 'GriMng': 'GriMng', 'OpChart': 'OpChart', 'Task2': 'Task2', 'Task3': 'Task3'}
EXT_OWNER = {'QtxTask3Avg': 'Task3', 'QtxTask2Ext': 'Task2', 'QtxFastDcsExt': 'Fast', 'QtxTask3CoefExt': 'Task3',
             'QtxFastFreqExt': 'Fast', 'QtxFastFrtExt': 'Fast', 'QtxGriMngVArExt': 'GriMng',
             'QtxGriMngOvAmpExt': 'GriMng', 'QtxTask3RateExt': 'Task3', 'QtxOpModeExt': 'OpChart'}
TASK = {'Fast': 'the fast task', 'GriMng': 'task 1', 'OpChart': 'task 1, the operating chart', 'Task2': 'task 2',
        'Task3': 'task 3'}

# ------------------------------------------------ types and block offsets ---
types_cpp = os.path.join(WORK, 'types.cpp')
with open(types_cpp, 'w') as f:
    f.write('#include <cstdio>\n#include "controllers/qtx/qtx_layout.hpp"\nusing namespace korva;\n')
    names = sorted(set([a[3] for a in alloc] + [e[0] for e in exts]))
    for i, n in enumerate(names):
        f.write('%s g%d;\n' % (n, i))
    f.write('int main() {\n  std::printf("{\\"work\\": %zu, \\"block\\": %zu, \\"ext\\": {"' ', kWork, kQtxBlockSize);\n')
    for i, (t, k) in enumerate(exts):
        f.write('  std::printf("%s\\"%s\\": %%zu", static_cast<std::size_t>(%s));\n' % (', ' if i else '', t, k))
    f.write('  std::printf("}}\\n");\n}\n')
subprocess.run(['g++', '-std=c++20', '-g', '-O0', '-I' + SRC, types_cpp, '-o', os.path.join(WORK, 'types')], check=True)
lay = json.loads(subprocess.run([os.path.join(WORK, 'types')], capture_output=True, text=True, check=True).stdout)
dump_py = os.path.join(WORK, 'dump.py')
with open(dump_py, 'w') as f:
    f.write('''import gdb, json
names = %r
out = {}
def walk(t, base, path, acc):
    t = t.strip_typedefs()
    if t.code == gdb.TYPE_CODE_STRUCT:
        for fl in t.fields():
            if fl.is_base_class or not hasattr(fl, 'bitpos'): continue
            walk(fl.type, base + fl.bitpos // 8, path + ('.' if path else '') + fl.name, acc)
    elif t.code == gdb.TYPE_CODE_ARRAY and t.target().strip_typedefs().code == gdb.TYPE_CODE_STRUCT:
        for i in range(t.sizeof // t.target().sizeof):
            walk(t.target(), base + i * t.target().sizeof, path + '[%%d]' %% i, acc)
    else:
        acc.append((base, t.sizeof, path))
for n in names:
    t = gdb.lookup_type('korva::' + n)
    acc = []
    walk(t, 0, '', acc)
    out[n] = {'size': t.sizeof, 'fields': acc}
json.dump(out, open(%r, 'w'))
''' % (names, os.path.join(WORK, 'types.json')))
subprocess.run(['gdb', '-batch', '-ex', 'source ' + dump_py, os.path.join(WORK, 'types')], check=True,
               capture_output=True)
TYPES = json.load(open(os.path.join(WORK, 'types.json')))

# The work records and extension areas: (type, block offset, owner, C++ offset base).
RECS = []
for rid, (owner, area, off, t) in zip(rec_ids, alloc):
    if area == 'Work':
        RECS.append((t, lay['work'] + int(off), owner, 'qtx_ho_work(%s, offsetof(%s, %%s))' % (rid, t)))
for t, k in exts:
    RECS.append((t, lay['ext'][t], EXT_OWNER[t], '%s + offsetof(%s, %%s)' % (k, t)))
L = lay['block']
MEAS_IN = 388

# ------------------------------------------------------------- the drive ---
drive = os.path.join(WORK, 'drive')
libs = ['-lklu', '-lamd', '-lcolamd', '-lbtf', '-lcxsparse', '-lsuitesparseconfig', '-ldl']
subprocess.run(['g++', '-std=c++20', '-O2', '-I' + SRC, '-I/usr/include/suitesparse',
                os.path.join(ROOT, 'scripts', 'qtx_handover', 'drive.cpp'), os.path.join(BUILD, 'libkorva.a')] + libs +
               ['-o', drive], check=True)
CASES = os.path.join(ROOT, 'tests', 'cases')


def run(img, tag):
    fi, fo = os.path.join(WORK, 's_%s.img' % tag), os.path.join(WORK, 'r_%s.img' % tag)
    open(fi, 'wb').write(bytes(img))
    subprocess.run([drive, CASES, str(CALLS), fi, fo], check=True, capture_output=True)
    r = open(fo, 'rb').read()
    os.remove(fi)
    os.remove(fo)
    return r


def pmap(fn, items):
    with ThreadPoolExecutor(3) as ex:
        return list(ex.map(fn, items))


def leaf(path):
    return re.sub(r'\[\d+\]', '', path.split('.')[-1])


def skip(path):
    return leaf(path).startswith(('Pad', 'Rsv'))


# ------------------------------------- 1. fields read before their write ---
zero = bytearray(L)
Z = run(zero, 'zero')


def zero_changes(byteset, tag):
    img = bytearray(L)
    for i in byteset:
        img[i] = PATTERN
    r = run(img, tag)
    return any(i not in byteset and r[i] != Z[i] for i in range(MEAS_IN, L))


def fields_of(t, base):
    return [(t, fo, fs, p, frozenset(range(base + fo, base + fo + fs))) for fo, fs, p in TYPES[t]['fields'] if not skip(p)]


def bisect(fl, tag):
    if not zero_changes(frozenset().union(*[f[4] for f in fl]), tag):
        return []
    if len(fl) == 1:
        return fl
    h = len(fl) // 2
    return bisect(fl[:h], tag) + bisect(fl[h:], tag)


first_reads = set()
for fl in pmap(lambda r: bisect(fields_of(r[0], r[1]), r[0]), RECS):
    for f in fl:
        first_reads.add((f[0], f[3]))

# -------------------------------------------- 2. candidates and writers ---
FILES = {}
for root, _, fs in os.walk(QTX):
    for fn in fs:
        if fn.endswith('.cpp') and 'restore_check' not in fn:
            p = os.path.join(root, fn)
            FILES[os.path.relpath(p, QTX)] = re.sub(r'//[^\n]*', '', open(p).read())


def supplier_of_file(rel):
    for d, k in (('fast_task/', 'Fast'), ('grid_management/', 'GriMng'), ('opchart/', 'OpChart'), ('task2/', 'Task2'),
                 ('task3/', 'Task3')):
        if rel.startswith(d):
            return k
    return 'Frame' if rel in ('qtx_signals.cpp', 'qtx_frame.cpp', 'qtx_report.cpp') else 'SetUp'


_wcache = {}


def writers(name):
    if name not in _wcache:
        n = re.escape(name)
        pats = [r'\b%s\s*(\[[^\]]*\])*\s*(=[^=]|\+=|-=|\|=|&=|\^=|\+\+|--)' % n, r'(\+\+|--)\s*[\w.>\-\[\]]*\b%s\b' % n,
                r'&\s*[\w.>\-\[\]()]*\b%s\b' % n, r'qtx_pair_put\s*\(\s*[\w.>\-\[\]]*\b%s\b' % n,
                r'offsetof\s*\(\s*\w+\s*,\s*[\w.]*\b%s\b' % n, r'memcpy\s*\(\s*[^,;]*\b%s\b' % n,
                r'std::(fill|copy)\s*\([^;]*\b%s\b' % n]
        _wcache[name] = sorted(rel for rel, t in FILES.items() if any(re.search(p, t) for p in pats))
    return _wcache[name]


HANDOVER = [('QtxFastWork', 'In.'), ('QtxFastHandOverB', ''), ('QtxT3ToT1Prot', ''), ('QtxT3ToT1Spt', ''),
            ('QtxT2ToT1Status', ''), ('QtxVolDQIn', ''), ('QtxVecLenIn', ''), ('QtxDcBandIn', ''), ('QtxAmpRefIn', ''),
            ('QtxGriFormLimIn', ''), ('QtxFastDcsExt', 'In.'), ('QtxFastFreqExt', 'DrpIn.'), ('QtxFastFreqExt', 'DvIn.'),
            ('QtxTask3Work', 'ToT1.'), ('QtxGriMngWork', 'In.'), ('QtxGriMngWork', 'ChartIn.'), ('QtxGriMngProt', 'T3.'),
            ('QtxTask2Work', 'HandIn.'), ('QtxTask3Work', 'HandIn.'), ('QtxGriMngStatus', 'T3.'),
            ('QtxTask2Ext', 'GriAmpRmsHold'), ('QtxTask2Ext', 'ToT0.DcVolT0'), ('QtxTask2Ext', 'ToT0.DcVol2T0'),
            ('QtxTask3CoefExt', 'Aux.')]
rec_by_type = {r[0]: r for r in RECS}
entries = []  # dicts: rec, path, off, size, supply, reached, writers, expr
seen = set()
for t, base, owner, expr in RECS:
    for fo, fs, p in TYPES[t]['fields']:
        if skip(p) or (t, p) in seen:
            continue
        ho = any(t == h and p.startswith(pre) for h, pre in HANDOVER)
        if not ho and (t, p) not in first_reads:
            continue
        seen.add((t, p))
        ws = writers(leaf(p))
        if (t, p) in first_reads and ws:
            sup = 'ZeroStart'
        elif not ws:
            sup = 'Pending'
        else:
            others = [supplier_of_file(w) for w in ws if supplier_of_file(w) != OWNER[owner]]
            sup = others[0] if others else supplier_of_file(ws[0])
        entries.append(dict(name='%s.%s' % (t, p), off=base + fo, size=fs, supply=sup, reached=True,
                            writers=ws, expr=expr % p, first=(t, p) in first_reads))

# The indices (a value pair's index byte, a delay line's or a window's
# position): a reader takes the element they name, so every one starts at
# the fresh block's 0, whoever reads it first; any other start would name
# an element outside its buffer.
for t, base, owner, expr in RECS:
    for fo, fs, p in TYPES[t]['fields']:
        if leaf(p).endswith('Idx') and fs <= 4 and (t, p) not in seen:
            seen.add((t, p))
            entries.append(dict(name='%s.%s' % (t, p), off=base + fo, size=fs, supply='ZeroStart', reached=True,
                                writers=writers('Idx')[:0] or ['the pair\'s writer'], expr=expr % p, first=True))
for e in entries:
    if leaf(e['name']).endswith('Idx') and e['size'] <= 4:
        e['supply'] = 'ZeroStart'

# ------------------------------------------ 3. against the pattern start ---


def start_image(ents):
    img = bytearray([PATTERN]) * L
    img[:MEAS_IN] = bytes(MEAS_IN)
    for e in ents:
        if e['supply'] == 'ZeroStart':
            img[e['off']:e['off'] + e['size']] = bytes(e['size'])
    return img


def held(img, e):
    return all(x == PATTERN for x in img[e['off']:e['off'] + e['size']])


S = start_image(entries)
A = run(S, 'a')
for e in entries:
    if e['supply'] == 'Pending' and not held(A, e):
        # written through a copy the name scan does not see
        e['supply'] = 'ZeroStart' if e['first'] else OWNER[[r for r in RECS if e['name'].startswith(r[0] + '.')][0][2]]
        e['writers'] = ['written in the run through a whole-record or byte copy']
S = start_image(entries)
A = run(S, 'a')
for e in entries:
    if e['supply'] not in ('Pending', 'ZeroStart') and held(A, e):
        e['reached'] = False

NAMED = []
for m in re.finditer(r'inline constexpr std::size_t (k\w+) = (\d+);', LAYOUT):
    n, v = m.group(1), int(m.group(2))
    if n.startswith('kW_'):
        NAMED.append((lay['work'] + v, n, 'kWork + ' + n))
    elif re.match(r'k(Meas|Dc|Cmd|Ctl|Sta|Pwm)_', n):
        NAMED.append((v, n, n))
NAMED.sort()
AREAS = [('QtxMeasIn', 388, 132), ('QtxDcIn', 556, 312), ('QtxCmdIn', 936, 236), ('QtxCtlOut', 1172, 776),
         ('QtxWork', lay['work'], 33800)]


def raw_entry(a, b):
    """An entry for the bytes a..b-1: named by the field, the named word or the area holding them."""
    for t, base, owner, expr in RECS:
        if base <= a < base + TYPES[t]['size']:
            for fo, fs, p in TYPES[t]['fields']:
                if base + fo <= a < base + fo + fs and (t, p) not in seen:
                    seen.add((t, p))
                    ws = writers(leaf(p))
                    return dict(name='%s.%s' % (t, p), off=base + fo, size=fs, supply='ZeroStart' if ws else 'Pending',
                                reached=True, writers=ws, expr=expr % p, first=True)
            return dict(name='%s +%d' % (t, a - base), off=a, size=b - a, supply='Pending', reached=True, writers=[],
                        expr=None, first=True)
    nm = [x for x in NAMED if x[0] <= a and a - x[0] < 256]
    if nm:
        v, n, ex = nm[-1]
        d = a - v
        return dict(name=n + ('' if d == 0 else ' +%d' % d), off=a, size=b - a, supply='Pending', reached=True,
                    writers=[], expr='static_cast<uint32_t>(%s%s)' % (ex, '' if d == 0 else ' + %d' % d), first=True)
    ar = [x for x in AREAS if x[1] <= a < x[1] + x[2]]
    nmx = '%s +%d' % (ar[0][0], a - ar[0][1]) if ar else 'block +%d' % a
    return dict(name=nmx, off=a, size=b - a, supply='Pending', reached=True, writers=[], expr=None, first=True)


def declared_mask(ents):
    m = bytearray(L)
    for e in ents:
        m[e['off']:e['off'] + e['size']] = b'\x01' * e['size']
    return m


def undeclared_reads(ents):
    """Runs of bytes that keep the pattern, that no entry declares, and whose zero start changes the run."""
    S = start_image(ents)
    A = run(S, 'u')
    dm = declared_mask(ents)
    U = [i for i in range(MEAS_IN, L) if A[i] == PATTERN and S[i] == PATTERN and not dm[i]]
    inU = bytearray(L)
    for i in U:
        inU[i] = 1

    def changes(bs, tag, extra=()):
        s = bytearray(S)
        for i in list(bs) + list(extra):
            s[i] = 0
        r = run(s, tag)
        return any(not inU[i] and r[i] != A[i] for i in range(L))

    if not changes(U, 'all'):
        return []
    chunks = {}
    for i in U:
        chunks.setdefault(i // 256, []).append(i)
    keys = sorted(chunks)
    hit = [k for k, c in zip(keys, pmap(lambda k: changes(chunks[k], 'c%d' % k), keys)) if c]
    words = {}
    for k in hit:
        for i in chunks[k]:
            words.setdefault(i & ~3, []).append(i)
    wk = sorted(words)
    found = [words[w] for w, c in zip(wk, pmap(lambda w: changes(words[w], 'w%d' % w), wk)) if c]
    if not found:
        # only together: halve, keeping the other half zeroed when neither half alone does it
        def find(c, need):
            if len(c) <= 8:
                return c
            h = len(c) // 2
            a, b = c[:h], c[h:]
            if changes(a, 'h', need):
                return find(a, need)
            if changes(b, 'h', need):
                return find(b, need)
            fa = find(a, need + b)
            return fa + find(b, need + fa)
        found = [find(U, [])]
    runs = []
    for bs in found:
        for i in sorted(bs):
            if runs and i == runs[-1][1]:
                runs[-1][1] = i + 1
            else:
                runs.append([i, i + 1])
    return runs


for _ in range(12):
    runs = undeclared_reads(entries)
    if not runs:
        break
    dm = declared_mask(entries)
    for a, b in runs:
        if dm[a]:
            continue
        e = raw_entry(a, b)
        if any(dm[e['off']:e['off'] + e['size']]):
            e = dict(e, name='%s' % e['name'], off=a, size=b - a, expr=None)
        entries.append(e)
        dm = declared_mask(entries)
else:
    sys.exit('the undeclared reads do not converge')

# ---------------------------------------------------------------- header ---
HEAD = '''// The hand-over table of one QTX instance: every field that a task reads
// and that another task, the frame or the set-up supplies, or whose first
// read meets the fresh block's zero, with its supplier. It sits beside the
// allocation table of qtx_layout.hpp, which alone knows the records'
// offsets; the entries take their block offsets from it.
//
// Supplier kinds:
//   Fast, GriMng (task 1), OpChart (task 1's operating chart), Task2, Task3:
//       the task whose code writes the field (the files named);
//   Frame: the entry's input or command mapping; SetUp: the set-up chain
//       (model initialise, defaults, rating and grid-code sets, finishing);
//   ZeroStart: read before any write; the fresh block's zero is its start
//       value (the frame allocates a heap block zeroed, a case keeps
//       instance 0 in zeroed storage); the files named write it later;
//   Pending: read, and no code writes it: it keeps its start value.
// `reached` is false where the writer runs only on paths that the
// hand-over test's drive (start from Stop at a rated grid) does not take.
// The writers are the files whose code writes the field, found by the
// compiler-based write analysis (scripts/qtx_handover/write_scan.cpp:
// assignments, compound assignments, ++/--, initialisers, byte copies and
// typed stores by offset, non-const references and pointers to the field),
// the field named by the record that declares it. kQtxPending below lists
// every field that code reads and no code writes, with its kind, its start
// value and the reason (from scripts/qtx_handover/pending.txt).
//
// Generated by scripts/qtx_handover/gen_table.py from the records' fields
// and runs of the model through the wrapper, its writer column and Pending
// list by write_analysis.py --write. The hand-over test
// (tests/controllers/qtx/handover_table_test.cpp) checks the entries
// against such a run; the CTest QtxHandOver.ReadFieldsHaveWritersOrArePending
// checks the Pending list against the analysis. After a change of the
// writers or the Pending list (no pattern runs needed):
//     python3 scripts/qtx_handover/write_analysis.py BUILD_DIR --write
#pragma once

#include <cstddef>
#include <cstdint>

#include "controllers/qtx/qtx_layout.hpp"

namespace korva {

enum class QtxSupply : uint8_t { Fast, GriMng, OpChart, Task2, Task3, Frame, SetUp, ZeroStart, Pending };

struct QtxHandOverEntry {
  const char* field;    // reading record and field
  uint32_t off;         // block offset
  uint32_t size;        // bytes
  QtxSupply supply;
  bool reached;         // written on the hand-over test's drive
  const char* writers;  // the files that write it
};

// Block offset of a field of a work-area record, by the record's entry.
constexpr uint32_t qtx_ho_work(QtxRecId id, std::size_t field) {
  return static_cast<uint32_t>(kWork + kQtxAlloc[id].off + field);
}

// The allocation table's record types by id, for messages.
inline constexpr const char* kQtxRecNames[kRecCount] = {
'''
out = [HEAD]
for i in range(0, len(alloc), 4):
    out.append('    ' + ' '.join('"%s",' % a[3] for a in alloc[i:i + 4]) + '\n')
out.append('};\n\ninline constexpr QtxHandOverEntry kQtxHandOver[] = {\n')
last = None
for e in sorted(entries, key=lambda e: e['off']):
    rec = [r for r in RECS if r[1] <= e['off'] < r[1] + TYPES[r[0]]['size']]
    grp = rec[0][0] if rec else 'byte areas'
    if grp != last:
        out.append('    // %s%s\n' % (grp, ' (%s)' % TASK[rec[0][2]] if rec else ''))
        last = grp
    w = ' '.join(x.replace('.cpp', '') for x in e['writers'][:3]) + (' ...' if len(e['writers']) > 3 else '')
    if not e['writers']:
        w = 'no writer'
    ex = e['expr'] or str(e['off'])
    out.append('    {"%s", %s, %d, QtxSupply::%s, %s, "%s"},\n' % (e['name'], ex, e['size'], e['supply'],
                                                                  'true' if e['reached'] else 'false', w))
out.append('};\n\n}  // namespace korva\n')
open(os.path.join(QTX, 'qtx_handover.hpp'), 'w').write(''.join(out))
print('%d entries' % len(entries))
# The writer column and the Pending list from the write analysis.
subprocess.run([sys.executable, os.path.join(ROOT, 'scripts', 'qtx_handover', 'write_analysis.py'), BUILD, '--write'],
               check=True)
