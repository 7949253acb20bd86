#!/usr/bin/env python3
"""The figures that README.md and examples/plant/README.md give for the
bundled case, measured on its run: the case runs as scripts/run runs it (to
its 8.5 s) and, for the section on the time step, to 2.5 s at 25 and 100 us;
each figure is computed from the channels and must stand in its README as
written there (rounded as the text gives it, the lines' breaks taken as
blanks).

usage: plant_readme_test.py <repository> <emtcase executable> <work folder>
"""
import math
import os
import re
import shutil
import subprocess
import sys
import unittest

REPO, EXE, WORK = sys.argv[1:4]
sys.path.insert(0, os.path.join(REPO, "scripts"))
import read_out  # noqa: E402

PLANT = os.path.join(REPO, "examples", "plant")


def run_plant(name, finish=None, step=None, edits=()):
    """Runs a copy of the bundled case, each (file, from, to) of edits made
    in it; returns the base of its output files and the console."""
    work = os.path.join(WORK, name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "run"))
    for f in os.listdir(os.path.join(PLANT, "run")):
        if f.endswith((".dta", ".txt", ".map", ".ans")):
            shutil.copy(os.path.join(PLANT, "run", f), os.path.join(work, "run"))
    for f in os.listdir(PLANT):
        if f.endswith(".txt"):
            shutil.copy(os.path.join(PLANT, f), work)
    path = os.path.join(work, "run", "plant.map")
    with open(path) as f:
        text = f.read()
    if finish is not None:
        text = text.replace(" FINISH_TIME = 8.5", " FINISH_TIME = %s" % finish)
    if step is not None:
        text = text.replace(" TIME_STEP = 50e-6", " TIME_STEP = %s" % step)
    with open(path, "w") as f:
        f.write(text)
    for name_, a, b in edits:
        p = os.path.join(work, name_) if name_.startswith("Cfg") or name_.startswith("Mardo") else os.path.join(
            work, "run", name_)
        with open(p) as fh:
            t = fh.read()
        if a not in t:
            raise RuntimeError("%s holds no %r" % (name_, a))
        with open(p, "w") as fh:
            fh.write(t.replace(a, b))
    with open(os.path.join(work, "run", "plant.ans"), "rb") as answers:
        r = subprocess.run([EXE, "-startup:alone"], cwd=os.path.join(work, "run"), stdin=answers,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    if r.returncode != 0:
        raise RuntimeError("the bundled case ended with %d:\n%s" % (r.returncode, r.stdout[-3000:].decode("latin-1")))
    return os.path.join(work, "run", "plant"), r.stdout.decode("latin-1")


class _Channels:
    """A run's channels by key (a name, or a position from 0), read when asked for."""

    def __init__(self, run, numbers):
        self.run, self.numbers = run, numbers

    def __getitem__(self, key):
        return self.run.channel(self.numbers[key])

    def __len__(self):
        return len(self.numbers)

    def __iter__(self):
        return (self[key] for key in (self.numbers if isinstance(self.numbers, dict) else range(len(self.numbers))))


class Run:
    """The channels of one run by name, at the rows of the 1 ms print step."""

    def __init__(self, base):
        # Each .out file is read when one of its channels is first asked for:
        # most runs need a few of the case's 41 files.
        self.base = base
        self.names = read_out.read_inf(base)
        self._files = {}
        self.t = self._file(1)[0]
        number = {n.split()[0]: k for k, n in enumerate(self.names, 1) if n.split()}
        self.by_number = _Channels(self, range(1, len(self.names) + 1))
        self.ch = _Channels(self, number)

    def _file(self, n):
        if n not in self._files:
            self._files[n] = read_out.read_out(read_out.out_name(self.base, n))
        return self._files[n]

    def channel(self, k):
        """Channel k (1-based)."""
        return self._file((k - 1) // read_out.PER_FILE + 1)[1][(k - 1) % read_out.PER_FILE]

    def row(self, t):
        return int(round(t * 1000.0))

    def at(self, name, t):
        return self.ch[name][self.row(t)]

    def period_mean(self, name, t):
        """The mean over the 50 Hz period (20 rows) that ends at t."""
        k = self.row(t)
        return sum(self.ch[name][k - 19:k + 1]) / 20.0

    def mean(self, name, t0, t1):
        k0, k1 = self.row(t0), self.row(t1)
        return sum(self.ch[name][k0:k1]) / (k1 - k0)

    def changes(self, name):
        """(time, value) each time the channel takes a new value."""
        out, prev = [], None
        for t, v in zip(self.t, self.ch[name]):
            if v != prev:
                out.append((t, v))
                prev = v
        return out

    def within_from(self, name, target, tol, t0, t1=1e9):
        """The first row from which the channel stays within tol of target
        up to t1 (searched from t0)."""
        last = None
        for k, t in enumerate(self.t):
            if t0 <= t <= t1 and abs(self.ch[name][k] - target) > tol:
                last = k
        return self.t[last + 1] if last is not None else self.t[self.row(t0)]

    def first(self, name, pred, t0):
        for k in range(self.row(t0), len(self.t)):
            if pred(self.ch[name][k]):
                return self.t[k]
        return None

    def peak(self, name, t0, t1):
        k = max(range(self.row(t0), self.row(t1)), key=lambda j: self.ch[name][j])
        return self.ch[name][k], self.t[k]


def figures(r, console, q25, q100):
    """Every figure the READMEs give, by the name the checks use."""
    F = {}
    psp, qsp = 90.0 * 0.4, 90.0 * -0.075
    F["vdc"] = r.at("G1Vdc", 0.3)
    codes = {}
    for t, v in r.changes("G1State"):
        codes.setdefault(v, t)
    F["codes"] = codes
    # Main switch A closes where power first flows through it (channels
    # G1Q and G2Q), in status 87; 88 follows with the closing's confirmation.
    F["a_closes"] = [r.first(n, lambda v: abs(v) > 1e-6, 0.0) for n in ("G1Q", "G2Q")]
    F["codes_same"] = r.changes("G1State") == r.changes("G2State")
    F["p_idle"], F["q_idle"] = r.period_mean("PM5", 2.5), r.period_mean("QM5", 2.5)
    F["iseq2_A"] = r.period_mean("Iseq2", 2.5) * 1000.0
    k = r.row(2.5)
    F["p_ripple_kW"] = (max(r.ch["PM5"][k - 19:k + 1]) - min(r.ch["PM5"][k - 19:k + 1])) / 2 * 1000.0
    F["q_ripple_kvar"] = (max(r.ch["QM5"][k - 19:k + 1]) - min(r.ch["QM5"][k - 19:k + 1])) / 2 * 1000.0
    F["qm1_idle"], F["bus_idle"] = r.at("QM1", 2.5), r.at("Tap001", 2.5)
    F["vm1_1"], F["pm3_1"], F["pm8_1"] = r.at("VM1pu", 1.0), r.at("PM3", 1.0), r.at("PM8", 1.0)
    F["aux_MW"] = (0.63 * F["vm1_1"]) ** 2 / 20.0
    F["rt_g1_kvar"], F["rt_g2_kvar"] = r.by_number[110 + 51 - 1][4990], r.by_number[110 + 41 - 1][4990]
    for n in ("PspG1", "G1Psp", "PspG2", "PM6", "G1Qsp", "QM1", "PM5", "QM5", "PM1", "G1P", "G1Idc", "G1Vdc",
              "Tap001", "QM6"):
        F[n] = r.at(n, 4.99)
    F["s1"], F["s6"] = math.hypot(F["PM1"], F["QM1"]), math.hypot(F["PM6"], F["QM6"])
    F["P1pu"], F["Q1pu"] = r.at("P1pu", 4.99), r.at("Q1pu", 4.99)
    F["G1Q"] = r.at("G1Q", 4.99)
    F["pv_p"], F["pv_q"] = r.by_number[110 + 54 - 1][4990], r.by_number[110 + 55 - 1][4990]
    F["p_from"] = r.within_from("PM5", psp, 0.02 * psp, 3.1, 5.0)
    F["q_from"] = r.within_from("QM5", qsp, 0.02 * abs(qsp), 3.1, 5.0)
    # The active-power ramp from feed-in: its set point moves from the
    # measured power towards the set point to the model (G1Psp) by WGra x
    # VARtg a second (WGra 1, VARtg 1700 kVA), and PM1 follows it.
    rate, ramp, start, end, lag = 1.7, None, None, None, (0.0, None)
    for k in range(r.row(codes[97.0]), r.row(4.99)):
        t, p, sp = r.t[k], r.ch["PM1"][k], r.ch["G1Psp"][k] / 1000.0
        ramp = max(p, 0.0) if ramp is None else (min(sp, ramp + rate * 0.001) if sp > ramp else
                                                 max(sp, ramp - rate * 0.001))
        if start is None and ramp > 0.0:
            start = t
        if start is not None and end is None and ramp >= sp > 0.85:
            end = t
        if p - ramp < lag[0]:
            lag = (p - ramp, t)
    F["ramp_start"], F["ramp_end"], F["ramp_lag"] = start, end, lag
    F["ramp_steepest"] = max((r.ch["PM1"][k + 100] - r.ch["PM1"][k]) / 0.1
                             for k in range(r.row(codes[97.0]), r.row(4.89)))
    F["ramp_mean"] = (r.at("PM1", end) - r.at("PM1", start)) / (end - start)
    F["ramp_vmax"] = max(r.ch["VM1pu"][r.row(start):r.row(start + 0.2)])
    F["ramp_vmin"] = min(r.ch["VM1pu"][r.row(start):r.row(end)])
    F["vpll_dip"] = r.mean("Vpll", 5.1, 5.4)
    frt = [l for l in console.splitlines() if "!! Inverter FRT !!" in l]
    F["frt_log"] = [l.split(":")[1].strip() for l in frt]
    F["vm1_dip"], F["qm1_dip"], F["qm5_dip"] = r.mean("VM1pu", 5.1, 5.4), r.mean("QM1", 5.1, 5.4), r.mean("QM5", 5.1, 5.4)
    F["pm1_dip"] = r.mean("PM1", 5.1, 5.4)

    def amps(ch, k):  # kA at the LV terminals of unit 1
        return r.ch[ch][k] / (math.sqrt(3.0) * 0.63 * r.ch["VM1pu"][k])
    k0, k1 = r.row(5.1), r.row(5.4)
    F["id_pre"] = amps("PM1", r.row(4.99))
    F["id_dip"] = sum(amps("PM1", k) for k in range(k0, k1)) / (k1 - k0)
    F["iq_rise"] = sum(amps("QM1", k) for k in range(k0, k1)) / (k1 - k0) - amps("QM1", r.row(4.99))
    # The controller's frame (the scope's monitors of unit 1, per unit of
    # the rated peak current and phase voltage): its grid current's d and q
    # parts (channels 381, 383; q negative exported) and the inverter loop's
    # voltage (395, 396).
    mon = lambda n: r.by_number[n - 1]  # noqa: E731
    F["fr_id_pre"], F["fr_iq_pre"] = mon(381)[r.row(4.99)], mon(383)[r.row(4.99)]
    F["fr_id_dip"] = sum(mon(381)[k0:k1]) / (k1 - k0)
    F["fr_iq_dip"] = -sum(mon(383)[k0:k1]) / (k1 - k0)
    # The current control's references of unit 1 (monitors 2 to 5: the
    # scope's channels 377 and 379 the positive sequence's d and q, 376 and
    # 378 the negative sequence's) against its grid current, feeding before
    # the fault.
    F["ref_d_pre"], F["ref_q_pre"] = mon(377)[r.row(4.99)], mon(379)[r.row(4.99)]
    kf0, kf1 = r.row(4.5), r.row(4.99) + 1
    F["ref_track"] = max(max(abs(mon(377)[k] - mon(381)[k]), abs(mon(379)[k] - mon(383)[k])) for k in range(kf0, kf1))
    F["ref_ns"] = max(max(abs(mon(376)[k]), abs(mon(378)[k])) for k in range(kf0, kf1))
    # Status word B of both units (monitor 19, channels 312 and 368): its
    # values and the times it takes them.
    F["stab"] = [r.changes(n) for n in ("QSa021", "QSb021")]
    F["fr_q_rule"] = 2.0 * (1.0 - F["vm1_dip"]) - F["fr_iq_pre"]
    F["fr_q_k"] = 2.0 * (1.0 - F["vm1_dip"])
    # The voltage's lag behind the frozen frame (degrees).
    lags = [-math.degrees(math.atan2(mon(396)[k], mon(395)[k])) for k in range(k0, k1)]
    F["fr_lag"] = (min(lags), max(lags))
    F["v_back"] = r.first("Vpll", lambda v: v > 0.9, 5.43)
    F["pm1_peak"], F["pm1_peak_t"] = r.peak("PM1", 5.43, 6.5)
    F["pm6_peak"], _ = r.peak("PM6", 5.43, 6.5)
    F["pm5_peak"], F["pm5_peak_t"] = r.peak("PM5", 5.43, 7.0)
    # The export at the fault's onset: the first row below half its set
    # point, and its mean in the dip.
    F["pm5_half"] = r.first("PM5", lambda v: v < 0.5 * psp, 5.0)
    F["pm5_dip"] = r.mean("PM5", 5.1, 5.4)
    F["flag_up"] = r.first("MrdY37", lambda v: v == 1.0, 4.0)
    F["flag_down"] = r.first("MrdY37", lambda v: v == 0.0, F["flag_up"])
    F["pspg1_held"], F["qspg1_held"], F["pspg2_held"] = r.at("PspG1", 6.0), r.at("QspG1", 6.0), r.at("PspG2", 6.0)
    F["p_back_from"] = r.within_from("PM5", psp, 0.02 * psp, 5.43)
    F["q_back_from"] = r.within_from("QM5", qsp, 0.02 * abs(qsp), 5.43)
    last = None
    for k in range(r.row(5.43), len(r.t)):
        sp = r.ch["G1Psp"][k] / 1000.0
        if abs(r.ch["PM1"][k] - sp) > 0.02 * sp:
            last = k
    F["unit_back_from"] = r.t[last + 1]
    F["pm5_end"], F["qm5_end"] = r.ch["PM5"][-1], r.ch["QM5"][-1]
    F["codes_back"] = [t for t, v in r.changes("G1State") if v == 97.0][-1]
    F["q25"], F["q50"], F["q100"] = q25, F["q_idle"], q100
    # Unit 1's largest LV phase current against its rated peak (1558 A)
    # in the dip's first 10 ms, and the rows of its first 0.1 s in which it
    # stands above 1.1.
    pk = 1558.0 * math.sqrt(2.0) / 1000.0
    over = [max(abs(r.ch[n][k]) for n in ("Ia1", "Ib1", "Ic1")) / pk for k in range(r.row(5.0), r.row(5.1))]
    F["dip_i_peak"], F["dip_i_over"] = max(over[:11]), sum(1 for v in over if v > 1.1)
    return F


def spt_moves(r, name):
    """The moves of a set point channel: (start, end, from, to) for each run
    of rows in which it changes, a move ending where it stands still for
    more than one 10 ms step."""
    out, cur, v = [], None, r.ch[name]
    for k in range(1, len(r.t)):
        if v[k] != v[k - 1]:
            cur = [r.t[k], r.t[k], v[k - 1], v[k]] if cur is None else [cur[0], r.t[k], cur[2], v[k]]
        elif cur is not None and r.t[k] - cur[1] > 0.0105:
            out.append(tuple(cur))
            cur = None
    return out + ([tuple(cur)] if cur else [])


def mpp_figures(r):
    """Group 1's DC-link voltage set point (monitor 22) in a 30 s run: the
    sweep from the open-circuit voltage, then the tracking phases of 2 s,
    each averaged over its second half; every third phase's end compares
    the perturbed phase's mean power with the mean of the phases around
    it."""
    F = {}
    number = {n.split()[0]: k for k, n in enumerate(r.names, 1) if n.split()}
    F["mpp_ch"] = (number["QSb052"], number["QSa052"])
    moves = [m for m in spt_moves(r, "QSb052") if m[0] > 3.0]
    sweep, track = moves[0], moves[1:]
    F["mpp_oc"], F["mpp_sweep"] = sweep[2], sweep
    F["mpp_steps"] = sorted({round(abs(m[3] - m[2]), 1) for m in track})
    F["mpp_rates"] = sorted({round(abs(m[3] - m[2]) / (m[1] - m[0])) for m in track})
    starts = [m[0] for m in track]
    gaps = [b - a for a, b in zip(starts, starts[1:])]
    F["mpp_phase"] = min(gaps) if all(abs(g / min(gaps) - round(g / min(gaps))) < 0.01 for g in gaps) else None
    entry = starts[0] - 2.0
    evals = []
    te = entry + 6.0
    while te <= r.t[-1]:
        p = [1000.0 * r.mean("PM1", te - 5.0 + 2.0 * i, te - 4.0 + 2.0 * i) for i in range(3)]
        evals.append((te, p, p[1] - (p[0] + p[2]) / 2.0))
        te += 6.0
    F["mpp_first"] = evals[0]
    F["mpp_dp"] = max(abs(e[2]) for e in evals[1:])
    F["mpp_levels"] = (min(m[3] for m in track), max(m[3] for m in track))
    F["mpp_vdc"] = [round(x, 3) for x in (min(r.ch["G1Vdc"][r.row(8.0):]), max(r.ch["G1Vdc"][r.row(8.0):]))]
    F["mpp_spt_below"] = max(m[3] for m in track) < 1000.0 * F["mpp_vdc"][0]
    return F


def f(x, n):
    return "%.*f" % (n, x)


def stab_text(changes):
    """The README's account of status word B: the bits it shows in the run,
    from when to when."""
    shown = [(t, int(v)) for t, v in changes if v != 0.0]
    if not shown or changes[-1][1] != 0.0:
        return "(status word B is not 0 at the end of the run, or never set)"
    bits = sorted({b for _, v in shown for b in range(32) if v >> b & 1})
    off = [t for t, v in changes if v == 0.0 and t > shown[0][0]][0]
    return "bits %s from %s s to %s s" % (", ".join(str(b) for b in bits), f(shown[0][0], 3), f(off, 3))


def checks(F):
    """(README, its text with the figure in it) for every figure."""
    top, plant = "README.md", os.path.join("examples", "plant", "README.md")
    c = F["codes"]
    return [
        (top, "status code 97 at %s s" % f(c[97.0], 3)),
        (top, "the plant draws %s MW from the grid" % f(-F["p_idle"], 2)),
        (top, "(%s s) the units' filter capacitors give it %s Mvar" % (f(F["a_closes"][0], 3), f(F["q_idle"], 2))
         if F["a_closes"][0] == F["a_closes"][1] else "(the main switches close apart)"),
        (top, "`PspG1` %s pu of 24 × 1300 kW, %s MW a unit" % (f(F["PspG1"], 1), f(F["PM1"], 2))),
        (top, "(`PspG2` %s pu of 18 × 1500 kW)" % f(F["PspG2"], 4)),
        (top, "1.4 MVA unit transformer (%s MVA a unit of group 1)" % f(F["s1"], 3) if max(F["s1"], F["s6"]) <= 1.4
         else "(a unit beyond its transformer's rating)"),
        (top, "from %s s and absorbs 6.75 Mvar there from %s s" % (f(F["p_from"], 3), f(F["q_from"], 3))),
        (top, "voltage to %s pu" % f(F["vpll_dip"], 2)),
        (top, "in the dip's first 10 ms a unit carries up to %s times its rated peak current, above 1.1 times for %d ms"
         % (f(F["dip_i_peak"], 1), F["dip_i_over"])),
        (top, "from %s s to %s s" % (f(F["flag_up"], 2), f(F["flag_down"], 2))),
        (top, "the export peaks at %s MW after the voltage's return" % f(F["pm5_peak"], 1)),
        (top, "within 2 %% from %s s, the reactive power at 6.75 Mvar absorbed from %s s" %
         (f(F["p_back_from"], 3), f(F["q_back_from"], 2))),
        (plant, "1.3 kV from about 0.3 s" if abs(F["vdc"] - 1.3) < 1e-3 else "(the DC links are not at 1.3 kV)"),
        (plant, "up to %s s, 6 Stop from %s s, 83 grid wait from %s s, 84 start check at %s s, 87 at %s s" %
         (f(c[6.0] - 0.001, 3), f(c[6.0], 3), f(c[83.0], 3), f(c[84.0], 3), f(c[87.0], 3))),
        (plant, "88 at %s s (main switch A's closing confirmed), 89 connect delay at %s s, 90 Connect at %s s, 92 at %s s, "
         "93 Connected at %s s, 94 DC start at %s s, 95 stack selection at %s s and 97, feed-in, from %s s; 99 in "
         "the ride-through of the fault from %s s" %
         (f(c[88.0], 3), f(c[89.0], 2), f(c[90.0], 2), f(c[92.0], 2), f(c[93.0], 2), f(c[94.0], 2),
          f(c[95.0], 3), f(c[97.0], 3), f(c[99.0], 3))),
        (plant, "both units alike" if F["codes_same"] else "(the units' codes differ)"),
        (plant, "the plant draws %s MW and gives %s Mvar" % (f(-F["p_idle"], 3), f(F["q_idle"], 3))),
        (plant, "(`PM5` %s, `QM5` +%s" % (f(F["p_idle"], 5), f(F["q_idle"], 5))),
        (plant, "channel 6: %s A at 132 kV" % f(F["iseq2_A"], 3)),
        (plant, "about %s kW and %s kvar" % (f(F["p_ripple_kW"], 1), f(F["q_ripple_kvar"], 1))),
        (plant, "From the main switches' closing (%s s) the units' filter capacitors give %s Mvar a unit (`QM1`" %
         (f(F["a_closes"][0], 3), f(F["qm1_idle"], 3))),
        (plant, "87 at %s s (the check finds the stacks charged, so the charge switch stays open, and main switch A "
         "closes)" % f(F["a_closes"][0], 3)),
        (plant, "stands at %s (`Tap001`" % f(F["bus_idle"], 3)),
        (plant, "(0.63 x %s)^2 / 20 = %s MW and %s kW" % (f(F["vm1_1"], 3), f(F["aux_MW"], 4),
                                                        f(-1000.0 * (F["pm3_1"] + F["aux_MW"]), 1))),
        (plant, "channels 34 and 32: %s MW at 1.0 s" % f(F["pm3_1"], 4)),
        (plant, "give the groups' %d and %d kvar" % (round(F["rt_g1_kvar"]), round(F["rt_g2_kvar"]))),
        (plant, "(`PspG1`, channel 53, %s at 4.99 s, which the unit takes as %d kW" %
         (f(F["PspG1"], 1), round(F["G1Psp"]))),
        (plant, "gets %s at 4.99 s, which a unit gives at its LV terminals (`PM6`, channel 55: %d kW)" %
         (f(F["PspG2"], 4), round(F["PM6"] * 1000))),
        (plant, "(`G1Qsp` %d kvar, `QM1` %s Mvar" % (round(F["G1Qsp"]), f(F["QM1"], 3))),
        (plant, "from %s s the plant exports 36 MW within 2 %% at the connection and from %s s it absorbs" %
         (f(F["p_from"], 3), f(F["q_from"], 3))),
        (plant, "`PM5` = %s MW, `QM5` = %s Mvar" % (f(F["PM5"], 2), f(F["QM5"], 2))),
        (plant, "(channel 28, per unit of 4200 kW) %s at 4.99 s, `Q1pu` (channel 25, per unit of 2520 kvar) %s, "
         "within 3 kW and 3 kvar" % (f(F["P1pu"], 3), f(F["Q1pu"], 3))
         if abs(F["P1pu"] * 4200 + F["G1P"] * 1000) < 3 and abs(F["Q1pu"] * 2520 + F["G1Q"] * 1000) < 3
         else "(the reported powers are more than 3 kW or 3 kvar off the main switch's)"),
        (plant, "(`MrdPvP`, `MrdPvQ`: %s MW, %s Mvar)" % (f(F["pv_p"] / 1000, 1), f(F["pv_q"] / 1000, 1))),
        (plant, "(`PM1`, channel 57: %s MW; `G1P`, channel 361, counts it into the unit, %s MW)" %
         (f(F["PM1"], 3), f(F["G1P"], 3))),
        (plant, "its DC current is %s kA" % f(F["G1Idc"], 2)),
        (plant, "its DC link %s kV" % f(F["G1Vdc"], 3)),
        (plant, "1.3 kV less %s kA" % f(F["G1Idc"], 2) if abs(1.3 - 0.0263 * F["G1Idc"] - F["G1Vdc"]) < 2e-4
         else "(the DC link's drop is not 26.3 mohm)"),
        (plant, "channel 101, %s)" % f(F["Tap001"], 3)),
        (plant, "a unit of group 1 carries %s MVA at its LV terminals (`PM1`, `QM1`), %d %% of its transformer's "
         "1.4 MVA, and a unit of group 2 %s MVA" % (f(F["s1"], 3), round(100 * F["s1"] / 1.4), f(F["s6"], 3))),
        (plant, "by `WGra` x `VARtg` a second, 1.7 MW/s, from %s s to %s s" %
         (f(F["ramp_start"], 3), f(F["ramp_end"], 3))),
        (plant, "lags it by up to %s MW (at %s s)" % (f(-F["ramp_lag"][0], 3), f(F["ramp_lag"][1], 3))),
        (plant, "rising at up to %s MW/s over 0.1 s and at %s MW/s over the whole ramp" %
         (f(F["ramp_steepest"], 2), f(F["ramp_mean"], 2))),
        (plant, "LV voltage sags from %s to %s pu during the ramp" % (f(F["ramp_vmax"], 2), f(F["ramp_vmin"], 2))),
        (plant, "takes the 132 kV voltage to %s pu" % f(F["vpll_dip"], 2)),
        (plant, "the export falls with it, below half its set point from %s s, to a mean of %s MW from 5.1 to 5.4 s" %
         (f(F["pm5_half"], 3), f(F["pm5_dip"], 2))),
        (plant, "!! Inverter FRT !!\" at %s s" % F["frt_log"][0] if len(set(F["frt_log"])) == 1 else "(two FRT times)"),
        (plant, "rises by %s kA in the dip" % f(F["iq_rise"], 2)),
        (plant, "dips to %s, `VM1pu`" % f(F["vm1_dip"], 3)),
        (plant, "`QM1` about %s Mvar a unit" % f(F["qm1_dip"], 2)),
        (plant, "`QM5` +%s Mvar at the connection" % f(F["qm5_dip"], 1)),
        (plant, "group 1 gives %s of the rated peak current as reactive current" % f(F["fr_iq_dip"], 3)),
        (plant, "the current stands %s %% %s it" % (f(100.0 * abs(1.0 - F["fr_iq_dip"]), 1),
                                             "below" if F["fr_iq_dip"] < 1.0 else "above")),
        (plant, "a unit of group 1 has the references %s and %s where its grid current reads %s and %s" %
         (f(F["ref_d_pre"], 3), f(F["ref_q_pre"], 3), f(F["fr_id_pre"], 3), f(F["fr_iq_pre"], 3))),
        (plant, stab_text(F["stab"][1]) if F["stab"][0] == F["stab"][1] else "(the units' status words B differ)"),
        (plant, "against %s by the rule with the q current before the fault and %s by the k-factor alone" %
         (f(F["fr_q_rule"], 2), f(F["fr_q_k"], 3))),
        (plant, "group 1 is %s of the rated peak current in the dip against %s before it" %
         (f(F["fr_id_dip"], 3), f(F["fr_id_pre"], 3))),
        (plant, "0.1414 of the limit, and the current controller gives less" if F["fr_id_dip"] < 0.1414
         else "(the d current above the d limit's floor)"),
        (plant, "lags it by %s to %s degrees" % (f(F["fr_lag"][0], 1), f(F["fr_lag"][1], 1))),
        (plant, "the active current reads %s of its value before the fault (%s kA a unit of group 1 before it, %s kA "
         "in it; `PM1` %s MW)" % (f(F["id_dip"] / F["id_pre"], 2), f(F["id_pre"], 2), f(F["id_dip"], 2),
                                  f(F["pm1_dip"], 2))),
        (plant, "back above 0.9 pu at %s s)" % f(F["v_back"], 3)),
        (plant, "a unit of group 1 reaching %s MW at %s s" % (f(F["pm1_peak"], 2), f(F["pm1_peak_t"], 3))),
        (plant, "the export peaks at %s times its set point)" % f(F["amp2_peak"] / 36.0, 3)),
        (plant, "makes the export peak at %s times its set point after the programmed fault, against %s with "
         "the files' 1" % (f(F["amp2_peak"] / 36.0, 3), f(F["pm5_peak"] / 36.0, 3))),
        (plant, "From %s s both units report their ratings" % f(F["codes"][97.0], 3)),
        (plant, "The bridges modulate from %s s;" % f(F["codes"][97.0], 3)),
        (plant, "held their LV voltage at %s; with their own ratings it stands at %s" %
         (f(F["set_vm1_dip"], 2), f(F["vm1_dip"], 2))),
        (plant, "(status 97 at %s s)" % f(F["codes_back"], 3)),
        (plant, "and 97 again from %s s" % f(F["codes_back"], 3)),
        (plant, "ride through it (status 99 from %s s)" % f(F["codes"][99.0], 3)),
        (plant, "rises at its step at %s s and falls at %s s" % (f(F["flag_up"], 2), f(F["flag_down"], 2))),
        (plant, "(`PspG1` %s, `QspG1` %s; `PspG2` %s," % (f(F["pspg1_held"], 4), f(F["qspg1_held"], 4),
                                                        f(F["pspg2_held"], 3))),
        (plant, "group 2's units reach %s MW" % f(F["pm6_peak"], 2)),
        (plant, "peaks at %s MW at %s s, %d %% above its set point" %
         (f(F["pm5_peak"], 1), f(F["pm5_peak_t"], 3), round(100 * (F["pm5_peak"] / 36.0 - 1)))),
        (plant, "within 2 %% from %s s, %s s after the voltage's return" %
         (f(F["p_back_from"], 3), f(F["p_back_from"] - F["v_back"], 2))),
        (plant, "its set point within 2 %% from %s s" % f(F["unit_back_from"], 3)),
        (plant, "within 2 %% from %s s, %s the flag has fallen (`PM5` %s, `QM5` %s at 8.5 s)" %
         (f(F["q_back_from"], 2), "once" if F["q_back_from"] >= F["flag_down"] else "before", f(F["pm5_end"], 2),
          f(F["qm5_end"], 2))),
        (plant, "with c6 = 0 group 2 gives %s MW at its units' LV terminals and the export stays at %s MW at 4.99 s" %
         (f(F["c6_0_g2"], 1), f(F["c6_0_pm5"], 1))),
        (plant, "at the plant's largest absorption (c2 = -0.4 below: %s Mvar) a unit of group 1 stands at %s pu" %
         (f(F["qm5_c2_-0.4"], 2), f(F["vm1_c2_-0.4"], 3))),
        (plant, "which would trip both units at %s s (\"VCtl.Lo2Lim\")" % f(float(max(F["rated_trips"])), 2)
         if len(F["rated_trips"]) == 2 and F["rated_reason"] else "(the units ride through the DE BDEW stage)"),
        (plant, "from %s to +%s Mvar (c2 %s to +%s) while the 132 kV voltage stands between %s and %s pu" %
         (f(F["q_lo"], 2), f(F["q_hi"], 2), f(F["q_lo"] / 90.0, 3), f(F["q_hi"] / 90.0, 3), f(F["v_lo"], 3),
          f(F["v_hi"], 3))),
        (plant, "at c2 = +0.2 (\"%s\") the plant gives +%s Mvar at 4.99 s with group 1's LV voltage at %s pu; at "
         "-0.4, %s Mvar at %s pu" %
         (F["said_c2_0.2"], f(F["qm5_c2_0.2"], 2), f(F["vm1_c2_0.2"], 3), f(F["qm5_c2_-0.4"], 2),
          f(F["vm1_c2_-0.4"], 3))
         if F["trips_c2"] == 0 else "(a unit trips or rides through at c2 = +0.2 or -0.4)"),
        (plant, "at c4 = 0.15 and c2 = -0.4, %s Mvar" % f(-F["qm5_c2_-0.4_c4_0.15"], 2)),
        (plant, "The export tops out at %s MW at 4.99 s (c4 0.45 and 0.7 alike" % f(F["pm5_c4_0.45"], 2)
         if abs(F["pm5_c4_0.45"] - F["pm5_c4_0.7"]) < 0.005 else "(c4 0.45 and 0.7 differ)"),
        (plant, "(\"%s\", with what the groups give then)" % F["said_c4_0.7"]),
        (plant, "it moves one step at %s s, and the bus then stands at %s" % (f(F["tap_t"], 3), f(F["tap_bus"], 3))),
        (plant, "the start check finds the stacks empty and closes the charge switch (85, 86), the links reach %s kV by "
         "%s s (88), and the units, with no DC power to give, wait in the connect states (89, 90) while the plant "
         "draws %s MW from the grid; the programmed fault trips both at %s s" %
         (f(F["nodc_vdc"], 2), f(F["nodc_88"], 2), f(-F["nodc_pm5"], 2), F["nodc_trips"][0])
         if F["nodc_codes"][0] == F["nodc_codes"][1] and {85.0, 86.0, 88.0, 89.0, 90.0} <= set(F["nodc_codes"][0])
         and 97.0 not in F["nodc_codes"][0] and len(set(F["nodc_trips"])) == 1 and len(F["nodc_trips"]) == 2
         else "(the units without a DC source take another way)"),
        (plant, "(c2 = -0.03: %s, c2 = 0: %s at 4.99 s)" % (f(F["bus_q03"], 3), f(F["bus_q0"], 3))),
        (plant, "is %+.2f, %+.2f and %+.2f Mvar at 25, 50 and 100 µs" % (F["q25"], F["q50"], F["q100"])),
        # The interface elements' share at 50 us, from the difference to
        # 25 us, where their capacitance is a quarter.
        (plant, "giving about %s Mvar at 50 µs" % f((F["q50"] - F["q25"]) / 0.75, 1)),
        (plant, "Monitor 22, the DC-link voltage set point (channels %d and %d)" % F["mpp_ch"]),
        (plant, "swept down to %s V at %s s" % (f(F["mpp_sweep"][3], 1), f(F["mpp_sweep"][1], 3))
         if 0.8 * F["mpp_oc"] < F["mpp_sweep"][3] <= 0.8 * F["mpp_oc"] + 10.0 else "(the sweep ends elsewhere)"),
        (plant, "in phases of %s s" % f(F["mpp_phase"], 0) if F["mpp_phase"] else "(the moves off one grid of phases)"),
        (plant, "moved by %s V (`Mpp_VolStpLrg` of the rating set) at %s V/s" %
         ("/".join(f(x, 0) for x in F["mpp_steps"]), "/".join(str(x) for x in F["mpp_rates"]))),
        (plant, "holds the link at %s kV, above every set point the tracker takes" % f(F["mpp_vdc"][0], 3)
         if F["mpp_vdc"][0] == F["mpp_vdc"][1] and F["mpp_spt_below"] else "(the link below a set point)"),
        (plant, "after the first comparison (%s s, on the fault's recovery)" % f(F["mpp_first"][0], 3)
         if F["mpp_first"][2] > 10.0 else "(the first comparison does not gain on the recovery)"),
        (plant, "the unit's powers in the three phases (`PM1`) differ by %s kW or less" % f(F["mpp_dp"], 2)),
        (plant, "(group 1: %s to %s V by 30 s)" % (f(F["mpp_levels"][0], 1), f(F["mpp_levels"][1], 1))),
    ]


def normalised(text):
    return re.sub(r"\s+", " ", text)


class Figures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        base, console = run_plant("readme_plant")
        cls.plant = Run(base)
        q = {}
        for step in ("25e-6", "100e-6"):
            b, _ = run_plant("readme_step_" + step, finish="2.5", step=step)
            q[step] = Run(b).period_mean("QM5", 2.5)
        cls.F = figures(cls.plant, console, q["25e-6"], q["100e-6"])
        # Without the external active-power set point (c6 = 0).
        b, _ = run_plant("readme_c6", finish="5.0", edits=[("plant.map", "\n 6 0.08\n", "\n 6 0.0\n")])
        cls.F["c6_0_pm5"] = Run(b).at("PM5", 4.99)
        cls.F["c6_0_g2"] = 18 * Run(b).at("PM6", 4.99)
        # Other reactive set points: where the 33 kV bus then stands.
        for c2, key in (("-0.03", "bus_q03"), ("0.0", "bus_q0")):
            b, _ = run_plant("readme_" + key, finish="5.0", edits=[("plant.map", "\n 2 -0.075\n", "\n 2 %s\n" % c2)])
            cls.F[key] = Run(b).at("Tap001", 4.99)
        # c2 = -0.03 to 40 s (the case's row every 1 ms): the tap controller's move.
        b, _ = run_plant("readme_tap", finish="40", edits=[("plant.map", "\n 2 -0.075\n", "\n 2 -0.03\n")])
        tap = read_out.load_channels(b, ["Tap", "Tap001", "Tap004", "Tap005", "Tap006"])
        moves = [t for t, a, b_ in zip(tap[1][1:], tap[2][0], tap[2][0][1:]) if a != b_]
        cls.F["tap_t"], cls.F["tap_bus"] = moves[0], tap[2][1][-1]
        # The rows in which the tap controller's pulses and step command show.
        cls.F["tap_pulse_rows"] = sum(1 for c in tap[2][2:] for v in c if v != 0.0)
        # The grid-code set's second under-voltage stage (DE BDEW).
        stage = [(cfg, "VCtl_Lo2Lim 0.3\nVCtl_Lo2LimTm 800\n", "") for cfg in ("CfgFile51.txt", "CfgFile57.txt")]
        _, console = run_plant("readme_stage", finish="5.5", edits=stage)
        faults = [l for l in console.splitlines() if "!! Inverter fault !!" in l]
        cls.F["rated_trips"] = [l.split(":")[1].strip() for l in faults]
        cls.F["rated_reason"] = "VCtl.Lo2Lim" in console
        # The rating set's ratings (the configuration files' rating lines
        # left out).
        sets = [("CfgFile51.txt", "VARtg 1700\nWRtg 1300\nAmpRtg 1558\nVArRtg 1020\n", ""),
                ("CfgFile57.txt", "VARtg 1500\nWRtg 1500\nAmpRtg 1375\nVArRtg 900\n", "")]
        b, _ = run_plant("readme_set", finish="5.5", edits=sets)
        cls.F["set_vm1_dip"] = Run(b).mean("VM1pu", 5.1, 5.4)
        # The grid-code set's return ramp of the active current.
        ramp = [(cfg, "Frt_AmpDGra 1\n", "Frt_AmpDGra 2\n") for cfg in ("CfgFile51.txt", "CfgFile57.txt")]
        b, _ = run_plant("readme_ramp", finish="7.0", edits=ramp)
        cls.F["amp2_peak"], _ = Run(b).peak("PM5", 5.43, 7.0)
        # Set points beyond the plant's range, to 5 s: the export at c4 0.45
        # and 0.7, the reactive power and group 1's voltage at c2 +0.2 and
        # -0.4 (and at -0.4 with c4 0.15), and the log's lines.
        def said(console, what):
            lines = [l[l.index("t = "):] for l in console.splitlines() if what in l]
            return lines[0].strip() if len(lines) == 1 else "(said %d times)" % len(lines)
        for c4 in ("0.45", "0.7"):
            b, console = run_plant("readme_c4_" + c4, finish="5.0",
                                   edits=[("plant.map", "\n 4 0.4\n", "\n 4 %s\n" % c4)])
            cls.F["pm5_c4_" + c4] = Run(b).at("PM5", 4.99)
            line = said(console, "WARNING: active-power set point")
            cls.F["said_c4_" + c4] = line.split(" beyond the plant's range")[0] + " beyond the plant's range"
        cls.F["trips_c2"] = 0
        for c2, c4 in (("0.2", "0.4"), ("-0.4", "0.4"), ("-0.4", "0.15")):
            key = "c2_" + c2 + ("" if c4 == "0.4" else "_c4_" + c4)
            b, console = run_plant("readme_" + key, finish="5.0",
                                   edits=[("plant.map", "\n 2 -0.075\n", "\n 2 %s\n" % c2),
                                          ("plant.map", "\n 4 0.4\n", "\n 4 %s\n" % c4)])
            cls.F["qm5_" + key] = Run(b).at("QM5", 4.99)
            cls.F["vm1_" + key] = Run(b).at("VM1pu", 4.99)
            cls.F["trips_c2"] += sum(1 for l in console.splitlines() if "!! Inverter" in l)
            cls.F["said_" + key] = said(console, "WARNING: reactive-power set point")
        # The reactive range of Mardo_Cfg1.txt's voltage-dependent limit:
        # its ends in Mvar and the band of the voltage at the connection
        # within which both hold.
        key = {}
        with open(os.path.join(PLANT, "Mardo_Cfg1.txt"), encoding="utf-8") as fh:
            for line in fh:
                w = line.split()
                if len(w) == 2 and w[0].startswith(("PwrRtVtgLim.", "GridService.PwrRtNomPoi")):
                    key[w[0]] = float(w[1])
        nq = key["GridService.PwrRtNomPoi"] / 1000.0
        up = [key["PwrRtVtgLim.VtgOffsetsUpLim[%d]" % i] for i in (1, 2)]
        qu = [key["PwrRtVtgLim.PwrRtDataPcUpLim[%d]" % i] for i in (1, 2)]
        lo = [key["PwrRtVtgLim.VtgOffsetsLoLim[%d]" % i] for i in (1, 2)]
        ql = [key["PwrRtVtgLim.PwrRtDataPcLoLim[%d]" % i] for i in (1, 2)]
        cls.F["q_lo"], cls.F["q_hi"] = 0.01 * qu[0] * nq, 0.01 * ql[1] * nq
        # Where the upper line reaches the top end and the lower line the bottom one.
        cls.F["v_hi"] = 1.0 + 0.01 * (up[1] + (ql[1] - qu[1]) * (up[0] - up[1]) / (qu[0] - qu[1]))
        cls.F["v_lo"] = 1.0 + 0.01 * (lo[0] + (qu[0] - ql[0]) * (lo[0] - lo[1]) / (ql[0] - ql[1]))
        # The README's example of the DC source: no source (an open DC
        # input), the links charged from the grid.
        b, console = run_plant("readme_nodc", finish="6.0",
                               edits=[("QTxxxx.dta", " 5 15 RE 0.025 1.3", " 5 15 RE 1e6 0.0")])
        nodc = Run(b)
        cls.F["nodc_codes"] = [[v for _, v in nodc.changes(n)] for n in ("G1State", "G2State")]
        cls.F["nodc_88"] = nodc.first("G1State", lambda v: v == 88.0, 0.0)
        cls.F["nodc_vdc"] = nodc.at("G1Vdc", cls.F["nodc_88"])
        cls.F["nodc_pm5"] = nodc.period_mean("PM5", 4.99)
        cls.F["nodc_trips"] = [l.split(":")[1].strip() for l in console.splitlines() if "!! Inverter fault !!" in l]
        # To 30 s: the DC-link voltage set point (monitor 22) that the PV
        # tracker gives in feed-in.
        b, _ = run_plant("readme_mpp", finish="30")
        cls.F.update(mpp_figures(Run(b)))
        cls.text = {}
        for name in ("README.md", os.path.join("examples", "plant", "README.md")):
            with open(os.path.join(REPO, name), encoding="utf-8") as fh:
                cls.text[name] = normalised(fh.read())

    def test_the_channel_key_names_the_channels_that_stay_0(self):
        with open(os.path.join(REPO, "examples", "plant", "README.md"), encoding="utf-8") as fh:
            text = fh.read()
        section = text[text.index("### Channels that stay 0"):]
        section = section[:section.index("\n## ")]
        listed = set()
        for item in re.split(r"\n- ", section)[1:]:
            for part in normalised(item).split(":")[0].split(","):
                a, _, b = part.strip().partition("-")
                listed.update(range(int(a), int(b or a) + 1))
        zero = {k for k, c in enumerate(self.plant.by_number, 1) if all(v == 0.0 for v in c)}
        self.assertEqual(sorted(listed - zero), [], "listed, not 0 all run")
        self.assertEqual(sorted(zero - listed), [], "0 all run, not listed")

    def test_each_live_channel_is_described_by_what_it_carries(self):
        # No channel that moves in the run is described only by its module's
        # channel, input, output or monitor number.
        bare = re.compile(r"(.* channel|Mardo in|Mardo out|unit group \d: monitor) \d+$")
        vague = [n for n, c in zip(self.plant.names, self.plant.by_number)
                 if any(v != 0.0 for v in c) and bare.fullmatch(n.split(None, 1)[1].rstrip())]
        self.assertEqual(vague, [])

    def test_the_channel_descriptions_hold_on_the_run(self):
        r, rows = self.plant, [2500, 4990, 5200, 5300, 8400]
        text = {n.split()[0]: n for n in r.names if n.split()}
        # Ppoi and Qpoi: the power at the connection (of the step before) per
        # unit of 96.77 MVA over the per-unit voltage (Vpll, held within 0.001
        # to 2): the active and reactive current, which Ipoi sums.
        self.assertIn("active current at the connection (pu): PM5 / 96.77 MVA, divided by Vpll", text["Ppoi"])
        self.assertIn("reactive current at the connection (pu): QM5 / 96.77 MVA, divided by Vpll", text["Qpoi"])
        for k in rows:
            u = min(2.0, max(0.001, r.ch["Vpll"][k]))
            p, q = r.ch["PM5"][k] / 96.77 / u, r.ch["QM5"][k] / 96.77 / u
            self.assertAlmostEqual(r.ch["Ppoi"][k], p, delta=1e-4)
            self.assertAlmostEqual(r.ch["Qpoi"][k], q, delta=1e-4)
            self.assertAlmostEqual(r.ch["Ipoi"][k], math.hypot(r.ch["Ppoi"][k], r.ch["Qpoi"][k]), delta=1e-9)
        # Seq1, Seq2, Seq0: the negative, positive and zero sequence of the
        # 132 kV currents' reactive part (SC1_001 to 003); in the balanced
        # feed-in and dip the positive one is the reactive current of QM5.
        for name, seq in (("Seq1", "negative"), ("Seq2", "positive"), ("Seq0", "zero")):
            self.assertIn("%s-sequence magnitude of the 132 kV currents' reactive part" % seq, text[name])
        self.assertEqual(r.ch["Seq1"], r.ch["SC1_001"])
        self.assertEqual(r.ch["Seq2"], r.ch["SC1_002"])
        self.assertEqual(r.ch["Seq0"], r.ch["SC1_003"])
        for k in (4990, 5300, 8400):
            iq = abs(r.ch["QM5"][k]) / (math.sqrt(3.0) * r.ch["Vseq1"][k])
            self.assertAlmostEqual(r.ch["Seq2"][k] / iq, 1.0, delta=0.01)
            self.assertLess(r.ch["Seq1"][k], 0.01 * r.ch["Seq2"][k])
        # The tap controller's pulses last one 50 us step: the tap moves in
        # the 40 s run, and no 1 ms row shows them.
        for name in ("Tap004", "Tap005", "Tap006"):
            self.assertIn("one 50 us step", text[name])
        self.assertEqual(self.F["tap_pulse_rows"], 0)

    def test_the_current_monitors_are_the_references_the_currents_follow(self):
        # Feeding at its set point before the fault, the current control
        # holds the grid current on its references (within 1 % of the rated
        # peak current), which are those of a balanced feed-in: a d and a q
        # part, no negative sequence.
        self.assertGreater(self.F["ref_d_pre"], 0.5)
        self.assertLess(self.F["ref_track"], 0.01)
        self.assertLess(self.F["ref_ns"], 0.005)

    def test_each_figure_stands_in_its_readme(self):
        missing = [(name, want) for name, want in checks(self.F) if normalised(want) not in self.text[name]]
        self.assertEqual(missing, [], "\n".join("%s: %s" % m for m in missing))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
