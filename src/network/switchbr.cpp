// Switchings at the reached instant: every enabled switched branch whose
// switching fraction does not exceed the reached fraction changes state.
#include <cmath>
#include <cstdlib>
#include <string>

#include "network/network.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

// Changes the state of the switched branches of one subsystem that are due at the reached
// fraction, with one of four handlers chosen from IORV, THISBR and the component kind. Each
// handler writes the new conductance into the branch and calls MXINV_LOWER, so that ITRIANG
// rebuilds the matrix from the lowest node touched. The arrester, piecewise and electronic
// handlers also keep SwStepCount and clear SwEnable at their limit, after which SWITCHBR passes
// the branch over; nothing here sets SwEnable again.
inline int32 nint(f64 x) { return static_cast<int32>(std::lround(x)); }

std::string time_text() {
  return std::string(textio::rtrim(textio::fmt_G(g_run.InterpTime, 23, 16)));
}

// The three-line information on an arrester that switches too often; the
// texts are only built when the message is due.
void arrester_message(int32 ss, int32 br, const char* what) {
  // The fourth argument frames one message: the number of lines on the first call, 0 in between,
  // -1 on the last, so the three calls must stay together and in order.
  COMP_MESSAGE(0, 0, 0, 3, "Arrester in branch " + std::to_string(br) + " of subsystem ");
  COMP_MESSAGE(0, 0, 0, 0, std::to_string(ss) + what);
  COMP_MESSAGE(0, 0, 0, -1, "at time " + time_text());
}

// Consecutive reversals of direction within the step, signed by the last one.
int32 reversal_count(int32 br, int32 dir) {
  int32 c = g_taps.SwStepCount(br);
  // Directions -, +, - from a count of 0 give -1, 2, -3. A second move the same way gives 0, so
  // steady travel along the characteristic never reaches the limits. A direction of 0 counts as
  // downward.
  if (dir > 0)
    c = c < 0 ? 1 - c : 0;
  else
    c = c >= 0 ? -c - 1 : 0;
  g_taps.SwStepCount(br) = c;
  return c;
}

void arrester(int32 ss, int32 br) {
  // SwEOn brings in the direction of the move and is overwritten below with the source voltage, so
  // it must be read first.
  const int32 dir = nint(g_branch.SwEOn(br, ss));
  const int32 nf = g_branch.IEF(br, ss);
  const int32 nt = g_branch.IET(br, ss);
  const f64 v = (nf != 0 ? g_nodes.NodeVoltage(nf, ss) : 0.0) - (nt != 0 ? g_nodes.NodeVoltage(nt, ss) : 0.0);
  const int32 c = reversal_count(br, dir);
  if (std::abs(c) == 5) arrester_message(ss, br, " had excessive switching in one time step ");
  // There is no return here: the move that reaches the limit is still carried out, and only later
  // ones are held back.
  if (std::abs(c) >= 10) {
    g_taps.SwEnable(br) = kFalse;
    arrester_message(ss, br, " reached maximum number of switching in one time step ");
  }
  // For an arrester, SwGOff and SwEOff hold table positions in STOR, and SwThreshold holds the
  // signed segment number. With p = 100, m = 10, segment 2 and direction 1, j is 3: the
  // conductance comes from STOR(104) and the voltage from STOR(114).
  const int32 p = nint(g_branch.SwGOff(br, ss));
  const int32 m = nint(g_branch.SwEOff(br, ss));
  const int32 j = std::abs(nint(dir + g_branch.SwThreshold(br, ss)));
  g_branch.SwGOn(br, ss) = g_nodes.STOR(p + 1 + j);
  // The table is indexed by the size of the segment number only, so the sign of the source comes
  // from the branch voltage.
  g_branch.SwEOn(br, ss) = v >= 0.0 ? -g_nodes.STOR(p + m + 1 + j) : g_nodes.STOR(p + m + 1 + j);
  g_branch.OPENBR(br, ss) = kFalse;
  g_branch.GEQ(br, ss) = g_branch.SwGOn(br, ss);
  g_branch.EBR(br, ss) = g_branch.EBRD(br, ss) = g_branch.SwEOn(br, ss);
  g_branch.SOURCE(br, ss) = to_logical(std::fabs(g_branch.SwEOn(br, ss)) > 1e-20);
  g_solve.IORV(br, ss) = 5;
  // The segment moves on only after j has been taken from the old value.
  g_branch.SwThreshold(br, ss) = dir + g_branch.SwThreshold(br, ss);
  if (g_branch.GEQ(br, ss) == 0.0) g_branch.IDEALBR(br, ss) = kTrue;
  branch_kinds_may_change(ss);
  MXINV_LOWER(ss, nf, nt);
}

// The record position arrives negated, and -r indexes RTCI.
void piecewise(int32 ss, int32 br, int32 r, f64 F) {
  const int32 k = -r;
  const int32 r0 = g_stor.RTCI(k);
  const int32 n = g_stor.RTCI(k + 1);
  int32 s = g_stor.RTCI(k + 2);
  const int32 dir = g_stor.RTCI(k + 3);
  const int32 b2 = g_stor.RTCI(k + 4);
  const int32 c = reversal_count(br, dir);
  if (std::abs(c) == 10) g_taps.SwEnable(br) = kFalse;
  s = dir + s;
  if (s == 0)
    g_branch.GEQ(br, ss) = 0.0;
  else
    g_branch.GEQ(br, ss) = (g_run.DELT / 2.0) / g_stor.RTCF(r0 + n + 1 + std::abs(s)) - g_branch.GEQ(b2, ss);
  g_stor.RTCI(k + 2) = s;
  // Instant of the change counted in steps: step 120 with F = 0.25 stores 120.25.
  g_stor.RTCF(r0 + 3 * n + 1) = static_cast<f64>(g_run.StepCount) + F;
  // Only the conductance has changed, not SOURCE, IORV or IDEALBR, so branch_kinds_may_change is
  // not called.
  MXINV_LOWER(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
}

void electronic(int32 ss, int32 br, int32 r, int32 kind) {
  // Here SwStepCount is an allowance that counts down, not a count of reversals. The change that
  // uses it up is still made below.
  const int32 c = g_taps.SwStepCount(br) - 1;
  g_taps.SwStepCount(br) = c;
  if (c <= 0) {
    g_taps.SwEnable(br) = kFalse;
    COMP_MESSAGE(0, 0, 0, 2, "Power Electronic Switch in branch " + std::to_string(br) + " of subsystem ");
    COMP_MESSAGE(0, 0, 0, -1, std::to_string(ss) + " reached maximum number of switching in one time step.");
  }
  const int32 f = g_stor.STORI(r + 2);
  const int32 g = g_stor.STORI(r + 7);
  // The present state alone decides the direction: a closed branch opens, an open one closes. Each
  // way records its own instant and loads the threshold for the next change.
  if (!is_true(g_branch.OPENBR(br, ss))) {
    g_nodes.STOR(g + 11) = g_run.InterpTime;
    g_branch.OPENBR(br, ss) = kTrue;
    g_branch.GEQ(br, ss) = g_branch.SwGOff(br, ss);
    g_branch.EBR(br, ss) = g_branch.EBRD(br, ss) = g_branch.SwEOff(br, ss);
    g_branch.SOURCE(br, ss) = to_logical(std::fabs(g_branch.SwEOff(br, ss)) > 1e-20);
    g_solve.IORV(br, ss) = kind == 10 ? 3 : 6;
    g_branch.SwThreshold(br, ss) = g_stor.STORF(f + 2);
    g_branch.IDEALBR(br, ss) = kFalse;
  } else {
    g_nodes.STOR(g + 10) = g_run.InterpTime;
    g_branch.OPENBR(br, ss) = kFalse;
    g_branch.GEQ(br, ss) = g_branch.SwGOn(br, ss);
    g_branch.EBR(br, ss) = g_branch.EBRD(br, ss) = g_branch.SwEOn(br, ss);
    g_branch.SOURCE(br, ss) = to_logical(std::fabs(g_branch.SwEOn(br, ss)) > 1e-20);
    g_solve.IORV(br, ss) = -13;
    g_branch.SwThreshold(br, ss) = g_stor.STORF(f + 1);
    if (g_branch.SwGOn(br, ss) == 0.0) g_branch.IDEALBR(br, ss) = kTrue;
  }
  branch_kinds_may_change(ss);
  MXINV_LOWER(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
}

// Toggles the branch without any limit per step. Both states end with the same IORV and a zero
// threshold.
void plain(int32 ss, int32 br) {
  if (is_true(g_branch.OPENBR(br, ss))) {
    g_branch.OPENBR(br, ss) = kFalse;
    g_branch.GEQ(br, ss) = g_branch.SwGOn(br, ss);
    g_branch.EBR(br, ss) = g_branch.EBRD(br, ss) = g_branch.SwEOn(br, ss);
    g_branch.SOURCE(br, ss) = to_logical(std::fabs(g_branch.SwEOn(br, ss)) > 1e-20);
    if (g_branch.SwGOn(br, ss) == 0.0) g_branch.IDEALBR(br, ss) = kTrue;
  } else {
    g_branch.OPENBR(br, ss) = kTrue;
    g_branch.GEQ(br, ss) = g_branch.SwGOff(br, ss);
    g_branch.EBR(br, ss) = g_branch.EBRD(br, ss) = g_branch.SwEOff(br, ss);
    g_branch.SOURCE(br, ss) = to_logical(std::fabs(g_branch.SwEOff(br, ss)) > 1e-20);
    g_branch.IDEALBR(br, ss) = kFalse;
  }
  g_solve.IORV(br, ss) = 6;
  g_branch.SwThreshold(br, ss) = 0.0;
  branch_kinds_may_change(ss);
  MXINV_LOWER(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
}

}  // namespace

void SWITCHBR(int32 ss, f64 F) {
  const int32 nsw = g_branch.SwitchCount(ss);
  for (int32 k = 1; k <= nsw; ++k) {
    const int32 br = g_branch.SwitchList(k, ss);
    if (F < g_solve.SwFraction(br, ss) || !is_true(g_taps.SwEnable(br))) {
      // 1.5 lies beyond a whole step, the same value SWBR_INIT gives a branch with no switching
      // pending.
      g_solve.SwFraction(br, ss) = 1.5;
      continue;
    }
    // The sign is dropped because IORV can be negative, as the -13 of a closed electronic switch.
    const int32 a = std::abs(g_solve.IORV(br, ss));
    const int32 r = g_branch.THISBR(br, ss);
    // A record position of zero or below does not point into STORI, so it is not read and kind
    // stays 0; such a branch goes to plain unless IORV selects the arrester or piecewise handler
    // first.
    const int32 kind = r > 0 ? g_stor.STORI(r) : 0;
    g_netctl.CurCompRec = r;
    if (a == 5)
      arrester(ss, br);
    else if (a == 15)
      piecewise(ss, br, r, F);
    else if (kind >= 10 && kind <= 19)
      electronic(ss, br, r, kind);
    else
      plain(ss, br);
  }
}

}  // namespace korva
