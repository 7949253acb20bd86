#!/usr/bin/env python3
"""The QTX code's field writes and reads, from a compiler-based pass.

    python3 scripts/qtx_handover/write_analysis.py BUILD_DIR [--check] [--jobs N]

BUILD_DIR is a configured build (CMAKE_EXPORT_COMPILE_COMMANDS is on) in
which the scanner qtx_write_scan has been built (target qtx_write_scan;
it needs clang's development files, see scripts/setup). The scanner reads
every translation unit of the QTX model (src/controllers/qtx, the unity
batches of the build included) with the build's own flags and reports each
read and write of a record field (see write_scan.cpp for the kinds).

A field is named by the record that declares it (QtxOpOut.OpOut_HiDynReq),
whatever object holds it: a task's local copy of a record, a reference to
it, the block's record itself. A field of a template's instantiation (the
two-slot buffer QtxSlot2<T>) is named by the field that holds it
(QtxT2ToT1Status.Tsk2_CycCnt.Slot), so that the write of one holder does not
stand for all the others. The fields looked at are those of the
records declared in the state headers (the tasks' records, the statics
records, the chart's output record QtxOpOut and the extension records).

With --check it compares the committed hand-over table
(src/controllers/qtx/qtx_handover.hpp) with the pass and fails (status 1)
when a field that some code reads has no writer and the table does not
declare it Pending with its kind, start value and reason, or when the
table declares a field Pending that code now writes. It takes about half a
minute on two cores.
"""
import json
import os
import re
import subprocess
import sys
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
QTX = os.path.join(ROOT, 'src', 'controllers', 'qtx')
TABLE = os.path.join(QTX, 'qtx_handover.hpp')
PENDING = os.path.join(ROOT, 'scripts', 'qtx_handover', 'pending.txt')
STATE_HEADERS = ('fast_task/fast_task_state.hpp', 'grid_management/grid_management_state.hpp',
                 'opchart/opchart_state.hpp', 'task2/task2_state.hpp', 'task3/task3_state.hpp', 'qtx_layout.hpp')
TASK_OF = {'fast_task': 'Fast', 'grid_management': 'GriMng', 'opchart': 'OpChart', 'task2': 'Task2', 'task3': 'Task3'}
REGEN = 'python3 scripts/qtx_handover/write_analysis.py BUILD_DIR --write'


def translation_units(build):
    db = json.load(open(os.path.join(build, 'compile_commands.json')))
    out = []
    for e in db:
        f = e['file']
        if '/tests/' in f or '/scripts/' in f:
            continue
        if f.startswith(QTX + '/') or os.path.basename(f).startswith('unity_src_controllers_qtx'):
            out.append(f)
    return sorted(set(out))


def scan(build, jobs=2, tool=None):
    """The pass's findings: (fields, reads, writes). fields: (rec, field) ->
    (field's record type or '-', declaration); reads: (rec, field) -> [where];
    writes: (rec, field) -> [(kind, where, function)]."""
    tool = tool or os.path.join(build, 'scripts', 'qtx_handover', 'qtx_write_scan')
    if not os.path.exists(tool):
        sys.exit('write_analysis: %s not built (cmake --build %s --target qtx_write_scan)' % (tool, build))
    tus = translation_units(build)
    if not tus:
        sys.exit('write_analysis: no QTX translation unit in %s/compile_commands.json' % build)

    def one(tu):
        r = subprocess.run([tool, QTX, build, tu], capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit('write_analysis: the scan of %s failed:\n%s' % (tu, r.stderr[-3000:]))
        return r.stdout

    with ThreadPoolExecutor(jobs) as ex:
        outs = list(ex.map(one, tus))
    fields, reads, writes = {}, defaultdict(set), defaultdict(set)
    for text in outs:
        for line in text.splitlines():
            p = line.split('\t')
            if p[0] == 'F':
                fields[(p[1], p[2])] = (p[3], p[4])
            elif p[0] == 'R':
                reads[(p[1], p[2])].add(p[4])
            elif p[0] == 'W':
                writes[(p[1], p[2])].add((p[3], p[4], p[5]))
    return fields, reads, writes


def leaves(fields, rec, seen=()):
    out = []
    for (r, f), (fr, _) in fields.items():
        if r != rec:
            continue
        if fr != '-' and fr not in seen and any(k[0] == fr for k in fields):
            out += leaves(fields, fr, seen + (rec,))
        else:
            out.append((r, f))
    return out


def producers(fields, writes):
    """(rec, field) -> the writes that produce a value (not a clear), a byte
    copy into a record-typed field counted for each of its fields."""
    prod = defaultdict(set)
    for k, ws in writes.items():
        for kind, where, fn in ws:
            if kind == 'clear':
                continue
            if kind == 'whole':
                for lf in leaves(fields, fields.get(k, ('-',))[0]):
                    prod[lf].add(('whole', where, fn))
            else:
                prod[k].add((kind, where, fn))
    return prod


def in_scope(fields, k):
    # the block's own byte areas (QtxInstanceBlock) hold the records looked at
    return k in fields and fields[k][1].rsplit(':', 1)[0] in STATE_HEADERS and k[0] != 'QtxInstanceBlock'


def unwritten_reads(fields, reads, prod):
    return sorted(k for k in reads if in_scope(fields, k) and k not in prod)


def table_pending(path=TABLE):
    """The table's Pending declarations: 'Rec.field' (declaring record) -> (kind, start, reason)."""
    out = {}
    for m in re.finditer(r'^\s*\{"([^"]*)", "([^"]*)", "([^"]*)", "([^"]*)"\},\s*$', open(path).read(), re.M):
        out[m.group(1)] = (m.group(2), m.group(3), m.group(4))
    return out


def check(build, jobs):
    fields, reads, writes = scan(build, jobs)
    prod = producers(fields, writes)
    declared = table_pending()
    bad = findings(fields, reads, prod, declared)
    n_read = len([k for k in reads if in_scope(fields, k)])
    print('write analysis: %d translation units, %d record fields read, %d with a writer, %d declared Pending'
          % (len(translation_units(build)), n_read, n_read - len(unwritten_reads(fields, reads, prod)), len(declared)))
    for b in bad:
        print('FAIL: ' + b)
    return 1 if bad else 0


def findings(fields, reads, prod, declared):
    """What the check fails on: the read fields without a writer that the
    declarations (the table's Pending block) do not declare, and the
    declarations that no longer hold."""
    bad = []
    for k in unwritten_reads(fields, reads, prod):
        name = '%s.%s' % k
        d = declared.get(name)
        if d is None or not all(x.strip() for x in d):
            where = ', '.join(sorted(reads[k])[:3])
            bad.append('%s is read (%s) and no code writes it, and the hand-over table does not declare it '
                       'Pending with its kind, start value and reason.\n  Give it its producer, or add a line '
                       '"%s | kind | start value | reason" to scripts/qtx_handover/pending.txt; then regenerate '
                       'the table: %s' % (name, where, name, REGEN))
    for name in sorted(declared):
        rec, _, fld = name.rpartition('.')
        k = (rec, fld)
        if k in prod:
            ws = sorted(prod[k])[:3]
            bad.append('%s is declared Pending in the hand-over table, but code writes it now (%s).\n  Remove its line '
                       'from scripts/qtx_handover/pending.txt and regenerate the table: %s'
                       % (name, ', '.join('%s %s' % (w[1], w[0]) for w in ws), REGEN))
        elif k not in fields:
            bad.append('%s is declared Pending in the hand-over table but no record declares that field.\n  Remove '
                       'its line from scripts/qtx_handover/pending.txt and regenerate the table: %s' % (name, REGEN))
        elif k not in reads:
            bad.append('%s is declared Pending in the hand-over table but no code reads it any more.\n  Remove its '
                       'line from scripts/qtx_handover/pending.txt and regenerate the table: %s' % (name, REGEN))
    return bad


def pending_lines(path=PENDING):
    out = {}
    for n, line in enumerate(open(path), 1):
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        p = [x.strip() for x in line.split('|', 3)]
        if len(p) != 4 or not all(p):
            sys.exit('%s:%d: want "Record.field | kind | start value | reason"' % (path, n))
        out[p[0]] = tuple(p[1:])
    return out


def key_of(fields, path):
    """The (declaring record, field) of a table entry's 'Rec.a.b[2].c'."""
    parts = re.sub(r'\[\d+\]', '', path).split('.')
    if len(parts) < 2 or ' ' in path:
        return None
    rec = parts[0]
    for f in parts[1:-1]:
        fr = fields.get((rec, f), ('-',))[0]
        if fr == '-':
            return None
        rec = fr
    return (rec, parts[-1])


def c_str(s):
    return s.replace('\\', '\\\\').replace('"', '\\"')


def write(build, jobs):
    """Rewrites the table's writer column from the pass and its Pending block from pending.txt."""
    fields, reads, writes = scan(build, jobs)
    prod = producers(fields, writes)
    pend = pending_lines()
    missing = ['%s.%s' % k for k in unwritten_reads(fields, reads, prod) if '%s.%s' % k not in pend]
    if missing:
        sys.exit('write_analysis: read, never written and not in %s (add a line each):\n  %s'
                 % (os.path.relpath(PENDING, ROOT), '\n  '.join(missing)))
    text = open(TABLE).read()

    def files(k):
        fs = sorted({w[1].rsplit(':', 1)[0].replace('.cpp', '') for w in prod[k]})
        return ' '.join(fs[:3]) + (' ...' if len(fs) > 3 else '')

    def entry(m):
        k = key_of(fields, m.group(1))
        if k is None or k not in fields:
            return m.group(0)
        w = files(k) if k in prod else 'no writer in the code'
        line = m.group(0)[:m.start(2) - m.start(0)] + c_str(w) + m.group(0)[m.end(2) - m.start(0):]
        # The supplier: Pending when no code writes the field (a zero
        # start stays one: the start value it reads); a field
        # that code writes is supplied by the task whose folder holds the
        # code (one that the hand-over run never saw written is marked not
        # reached); the kinds Frame, SetUp and ZeroStart stay.
        tasks = sorted({TASK_OF.get(x[1].split('/')[0]) for x in prod.get(k, ())} - {None})
        sm = re.search(r'QtxSupply::(\w+), (true|false),', line)
        if sm:
            sup, reached = sm.group(1), sm.group(2)
            if k not in prod:
                # read before anything writes it stays a zero start (its
                # start value); otherwise it only keeps what it starts with
                if sup != 'ZeroStart':
                    sup, reached = 'Pending', 'true'
            elif sup == 'Pending':
                sup, reached = (tasks[0] if tasks else 'SetUp'), 'false'
            elif sup in TASK_OF.values() and len(tasks) == 1:
                sup = tasks[0]
            line = line[:sm.start(1)] + sup + ', ' + reached + line[sm.end(2):]
        return line

    text = re.sub(r'^    \{"([^"]+)", [^\n]*, (?:true|false), "([^"]*)"\},$', entry, text, flags=re.M)
    block = ['// PENDING BEGIN (generated from scripts/qtx_handover/pending.txt by write_analysis.py --write)\n',
             '// Fields that code reads and no code writes: each keeps its start value.\n',
             'struct QtxPendingEntry {\n',
             '  const char* field;   // declaring record and field\n',
             '  const char* kind;    // why nothing produces it\n',
             '  const char* start;   // the value it reads\n',
             '  const char* reason;\n',
             '};\n',
             'inline constexpr QtxPendingEntry kQtxPending[] = {\n']
    for n in sorted(pend):
        block.append('    {"%s", "%s", "%s", "%s"},\n' % tuple(c_str(x) for x in (n,) + pend[n]))
    block.append('};\n// PENDING END\n')
    block = ''.join(block)
    if '// PENDING BEGIN' in text:
        text = re.sub(r'// PENDING BEGIN.*?// PENDING END\n', lambda m: block, text, flags=re.S)
    else:
        text = text.replace('\n}  // namespace korva', '\n' + block + '\n}  // namespace korva')
    open(TABLE, 'w').write(text)
    print('%s: %d Pending fields, writers from the pass' % (os.path.relpath(TABLE, ROOT), len(pend)))


if __name__ == '__main__':
    args = sys.argv[1:]
    jobs = 2
    if '--jobs' in args:
        i = args.index('--jobs')
        jobs = int(args[i + 1])
        del args[i:i + 2]
    do_check = '--check' in args
    do_write = '--write' in args
    args = [a for a in args if a not in ('--check', '--write')]
    if len(args) != 1:
        sys.exit(__doc__)
    build = os.path.abspath(args[0])
    if do_check:
        sys.exit(check(build, jobs))
    if do_write:
        sys.exit(write(build, jobs))
    fields, reads, writes = scan(build, jobs)
    prod = producers(fields, writes)
    for k in unwritten_reads(fields, reads, prod):
        print('%s.%s\tread at %s' % (k[0], k[1], ', '.join(sorted(reads[k])[:3])))
