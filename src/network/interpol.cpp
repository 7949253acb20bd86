// Switching-instant interpolation: for every enabled switched branch, the
// fraction of the step at which its current, voltage or time test is met
// between the last reached instant and the new solution, taken linearly.
#include <cmath>
#include <cstdlib>

#include "network/network.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

inline int32 nint(f64 x) { return static_cast<int32>(std::lround(x)); }

inline f64 sol_v(int32 n) { return n != 0 ? g_solvec.SolVoltage(n) : 0.0; }

}  // namespace

f64 CROSS_FRAC(f64 o, f64 n, f64 level) {
  if (std::fabs(o - n) <= 1e-10) return 1.0;
  f64 f = (o - level) / (o - n);
  if (f < 0.0) f = 0.0;
  if (f > 1.0) f = 1.0;
  return f;
}

void FRAC_ADJUST(f64& x, f64 g, f64 a, f64 b, f64 c, f64 d, f64 T) {
  const f64 dOld = a - c;
  const f64 dNew = b - d;
  const f64 v = dOld + (dNew - dOld) * x;
  if ((dOld > dNew && v > T) || (dOld <= dNew && v < T)) x = x + 2.0 * g * (v - T);
  if (x < 0.0001) x = 0.0001;
}

f64 NET_BR_CURRENT(int32 ss, int32 br, f64 A, bool StartSolve, bool InstantSolve) {
  const int32 rec = g_branch.THISBR(br, ss);
  g_netctl.CurCompRec = rec;
  const bool driven = rec > 0 && g_stor.STORI(rec) == 101;
  f64 e = 0.0;
  if (is_true(g_branch.SOURCE(br, ss))) e = BR_SRCVOLT(br, ss, InstantSolve, driven, true, false, StartSolve, A);
  const f64 vd = sol_v(g_branch.IEF(br, ss)) - sol_v(g_branch.IET(br, ss));
  const f64 h = BR_HISTCUR(br, ss, InstantSolve, true, StartSolve, A);
  return h + g_branch.GEQ(br, ss) * (e + vd);
}

namespace {

// Surge arrester: the branch voltage leaves the present segment.
f64 arrester_fraction(int32 ss, int32 br, f64 Vold, f64 Vnew) {
  const int32 m = nint(g_branch.SwEOff(br, ss));
  const int32 p = nint(g_branch.SwGOff(br, ss));
  const int32 q = nint(g_branch.SwThreshold(br, ss));
  const int32 b = p + 2 * m;
  const int32 sV = Vold < 0.0 ? -1 : 1;
  f64 hi, lo;
  if (q == 0) {
    hi = g_nodes.STOR(b + 2);
    lo = -g_nodes.STOR(b + 2);
  } else {
    const int32 aq = std::abs(q);
    hi = g_nodes.STOR(b + aq + 2);
    lo = g_nodes.STOR(b + aq + 1);
    if (q < 0) {
      hi = -hi;
      lo = -lo;
    }
  }
  const f64 aold = std::fabs(Vold);
  int32 kold = sV * (m - 1);
  for (int32 i = 1; i <= m; ++i) {
    if (g_nodes.STOR(b + i) <= aold && aold < g_nodes.STOR(b + i + 1)) {
      kold = sV * (i - 1);
      break;
    }
  }
  if (kold != q && (std::fabs(Vold - hi) <= 1e-10 || std::fabs(Vold - lo) <= 1e-10)) kold = q;
  const f64 anew = std::fabs(Vnew);
  int32 knew = m - 1;
  for (int32 i = 1; i <= m; ++i) {
    if (g_nodes.STOR(b + i) <= anew && anew < g_nodes.STOR(b + i + 1)) {
      knew = i - 1;
      break;
    }
  }
  if (Vnew < 0.0) knew = -knew;

  f64 f = 1.5;
  int32 dir = 0;
  if (!(std::fabs(Vnew - hi) <= 1e-10 || std::fabs(Vnew - lo) <= 1e-10 || knew == kold)) {
    f64 L;
    if (kold == 0) {
      if (knew > 0) {
        dir = 1;
        L = g_nodes.STOR(b + 2);
      } else {
        dir = -1;
        L = -g_nodes.STOR(b + 2);
      }
    } else {
      const int32 d = std::abs(kold);
      const f64 U = sV * g_nodes.STOR(b + d + 2);
      const f64 W = sV * g_nodes.STOR(b + d + 1);
      if (kold < knew) {
        dir = 1;
        L = sV == 1 ? U : W;
      } else {
        dir = -1;
        L = sV == 1 ? W : U;
      }
    }
    f = CROSS_FRAC(Vold, Vnew, L);
  }
  g_branch.SwEOn(br, ss) = static_cast<f64>(dir);
  return f;
}

// Piecewise inductance: the summed current of the branch and its partner
// leaves the present segment.
f64 piecewise_fraction(int32 ss, int32 br, f64 Iold, f64 Inew, f64 A, bool StartSolve, bool InstantSolve) {
  const int32 k = -g_branch.THISBR(br, ss);
  const int32 r0 = g_stor.RTCI(k);
  const int32 n = g_stor.RTCI(k + 1);
  const int32 s = g_stor.RTCI(k + 2);
  const int32 b2 = g_stor.RTCI(k + 4);
  Iold += g_branch.CBR(b2, ss);
  Inew += NET_BR_CURRENT(ss, b2, A, StartSolve, InstantSolve);
  const int32 sI = Iold < 0.0 ? -1 : 1;
  const int32 as = std::abs(s);
  f64 lo = g_stor.RTCF(r0 + as);
  f64 hi = g_stor.RTCF(r0 + as + 1);
  const f64 up = g_stor.RTCF(r0 + as + 1);
  if (as == n - 1) hi = 1000000.0 * g_stor.RTCF(r0 + as);
  if (s < 0) {
    lo = -lo;
    hi = -hi;
  }
  const f64 anew = std::fabs(Inew);
  int32 knew = n - 1;
  for (int32 c = 0; c <= n - 1; ++c) {
    if (g_stor.RTCF(r0 + c) <= anew && anew < g_stor.RTCF(r0 + c + 1)) {
      knew = c;
      break;
    }
  }
  if (Inew < 0.0) knew = -knew;
  const f64 tol = 0.01 * g_stor.RTCF(r0 + 1);
  f64 f = 1.5;
  int32 dir = 0;
  if (!(std::fabs(Inew - hi) <= tol || std::fabs(Inew - lo) <= tol || knew == s)) {
    f64 L;
    if (s == 0) {
      if (knew > 0) {
        dir = 1;
        L = up;
      } else {
        dir = -1;
        L = -up;
      }
    } else {
      const f64 U = sI * g_stor.RTCF(r0 + as + 1);
      const f64 W = sI * g_stor.RTCF(r0 + as);
      if (s < knew) {
        dir = 1;
        L = sI == 1 ? U : W;
      } else {
        dir = -1;
        L = sI == 1 ? W : U;
      }
    }
    f = CROSS_FRAC(Iold, Inew, L);
    if (s * dir == n - 1) {
      f = 1.5;
      dir = 0;
    }
  }
  if (f < 0.001 && (static_cast<f64>(g_run.StepCount) + A) - g_stor.RTCF(r0 + 3 * n + 1) < 0.001 &&
      dir + g_stor.RTCI(k + 3) == 0) {
    f = 1.5;
    dir = 0;
  }
  g_stor.RTCI(k + 3) = dir;
  return f;
}

}  // namespace

void INTERPOL(int32 ss, f64 ReachedFraction, f64& StepFraction, f64& NextFraction, bool StartSolve,
              bool InstantSolve) {
  const int32 nsw = g_branch.SwitchCount(ss);
  if (nsw < 1) {
    StepFraction = 1.5;
    NextFraction = 1.5;
    return;
  }
  // The currents of all ideal branches come from one peeling of the present
  // solution; the switches tested after the first one read them from it.
  const bool ideal_subsystem = is_true(g_nodes.IdealSubsystem(ss));
  bool ideal_ready = false;
  auto ideal_current = [&](int32 br, f64& Inew) {
    if (!ideal_subsystem) return;  // nothing is computed then
    if (ideal_ready) {
      Inew = g_solvec.SolBranchCur(br);
      return;
    }
    IDLCUR(ss, 1.0, br, Inew, false, InstantSolve);
    ideal_ready = true;
  };
  // Most switched branches are not enabled in a step: within a subsystem's
  // step solution only those that its scan enabled are visited (in the
  // order of the switch list), otherwise the whole list. The list and the
  // enable marks are read through pointers fetched once.
  const bool noted_by_scan = g_netctl.SwTestedFor == ss;
  // (A scan that noted nothing may have left the note unallocated: no
  // entry of it is read then.)
  const std::vector<int32>& note = g_netctl.SwTested;
  const int32* list = !noted_by_scan ? column1(g_branch.SwitchList, ss) : note.empty() ? nullptr : note.data() - 1;
  const int32 nlist = noted_by_scan ? g_netctl.SwTestedCount : nsw;
  const logical* enable = g_taps.SwEnable.data() - 1;
  // The enabled switches are noted as they are met (nothing in the scan
  // changes an enable mark), so that the second pass visits them alone; a
  // step with more of them than the note holds passes over the whole list.
  constexpr int32 kNoted = 64;
  int32 noted[kNoted];
  int32 count = 0;
  f64 Fmin = 1.5;
  // The subsystem's columns, fetched once: nothing called below moves them.
  const BranchColumns& bc = branch_columns(ss);
  const int32 *const thisbr = bc.thisbr, *const iorv = bc.iorv, *const ief = bc.ief, *const iet = bc.iet;
  const f64* const cbr = bc.cbr;
  const logical* const idealbr = bc.idealbr;
  f64* frac = column1(g_solve.SwFraction, ss);
  const f64* threshold = column1(g_branch.SwThreshold, ss);
  const f64* vnode = column1(g_nodes.NodeVoltage, ss);
  const f64* vsol = g_solvec.SolVoltage.data() - 1;
  for (int32 i = 1; i <= nlist; ++i) {
    const int32 br = list[i];
    if (!is_true(enable[br])) continue;
    if (count < kNoted) noted[count] = br;
    ++count;
    g_netctl.CurCompRec = thisbr[br];
    const int32 t = iorv[br];
    const int32 a = std::abs(t);
    frac[br] = 1.5;
    f64 f = 1.5;
    const f64 T = threshold[br];
    const int32 nf = ief[br];
    const int32 nt = iet[br];
    const f64 Vnew = (nf != 0 ? vsol[nf] : 0.0) - (nt != 0 ? vsol[nt] : 0.0);
    const f64 Vold = (nf != 0 ? vnode[nf] : 0.0) - (nt != 0 ? vnode[nt] : 0.0);
    const f64 Iold = cbr[br];
    // The new current is only formed for the types that test it: its
    // evaluation has no effect of its own (the source is not evaluated).
    const bool current_test = a == 2 || a == 13 || a == 15;
    f64 Inew = current_test ? NET_BR_CURRENT(ss, br, ReachedFraction, StartSolve, InstantSolve) : 0.0;
    const bool ideal = is_true(idealbr[br]);

    // One test of each type (a jump by the type, not a chain of compares).
    switch (t) {
      case 2:
      case -2:
        if (ideal) ideal_current(br, Inew);
        if ((Iold <= T && T < Inew) || (Inew < T && T <= Iold)) f = CROSS_FRAC(Iold, Inew, T);
        break;
      case 13:
        if (ideal) ideal_current(br, Inew);
        if (Inew > T + kSwitchBand) f = Iold <= T + kSwitchBand ? CROSS_FRAC(Iold, Inew, T) : 0.0;
        break;
      case -13:
        if (ideal) ideal_current(br, Inew);
        if (Inew < T - kSwitchBand) f = Iold >= T - kSwitchBand ? CROSS_FRAC(Iold, Inew, T) : 0.0;
        break;
      case 10:
      case -10:
        if ((Vold <= T && T < Vnew) || (Vnew < T && T <= Vold)) f = CROSS_FRAC(Vold, Vnew, T);
        break;
      case 3:
        if (Vnew > T + kSwitchBand) f = Vold <= T + kSwitchBand ? CROSS_FRAC(Vold, Vnew, T) : 0.0;
        break;
      case -3:
        if (Vnew < T - kSwitchBand) f = Vold >= T - kSwitchBand ? CROSS_FRAC(Vold, Vnew, T) : 0.0;
        break;
      case 4: {
        const f64 aT = std::fabs(T);
        if (std::fabs(Vnew) > aT + kSwitchBand)
          f = std::fabs(Vold) > aT + kSwitchBand ? 0.0 : CROSS_FRAC(std::fabs(Vold), std::fabs(Vnew), aT);
        break;
      }
      case 8:
      case -8:
        if (!InstantSolve && g_run.InterpTime < T && T <= g_run.TIME) f = (T - g_run.InterpTime) / g_run.DELT;
        break;
      case 5:
      case -5:
        f = arrester_fraction(ss, br, Vold, Vnew);
        break;
      case 15:
      case -15:
        f = piecewise_fraction(ss, br, Iold, Inew, ReachedFraction, StartSolve, InstantSolve);
        break;
      default:
        break;
    }
    if (f < 0.0001) f = 0.0001;
    if (f < Fmin) Fmin = f;
    frac[br] = f;
  }
  f64 next = Fmin;
  if (count <= kNoted) {
    for (int32 j = 0; j < count; ++j) {
      const f64 sf = frac[noted[j]];
      if (sf < Fmin + 0.0001 && sf > next) next = sf;
    }
  } else {
    for (int32 i = 1; i <= nlist; ++i) {
      const int32 br = list[i];
      if (!is_true(enable[br])) continue;
      const f64 sf = frac[br];
      if (sf < Fmin + 0.0001 && sf > next) next = sf;
    }
  }
  StepFraction = Fmin;
  NextFraction = next > 1.0 ? 1.5 : next;
}

}  // namespace korva
