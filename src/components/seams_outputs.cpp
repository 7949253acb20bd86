/*
 * Sets the conductance and internal voltage of switch and source branches, and measures branch
 * voltage and three-phase power. A switch needs SWBR_INIT first: it stores the ON and OFF values
 * that SWBR_OPEN and SWBR_CLOSE later copy into GEQ and EBR. SRC_EBR takes its data from the
 * record at CurCompRec and keeps the source angle there between steps. The power functions keep
 * their state in STOR from NEXC on, so they have to be called in the same order on each step.
 */
#include "components/seams_outputs.hpp"
#include "run/seams_runframe.hpp"

#include <cmath>
#include <string>

#include "run/run_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/numbered_messages.hpp"
#include "run/seams_outputs.hpp"
#include "textio/textio.hpp"

namespace korva::cseam {

namespace tio = korva::textio;

namespace {

// Lowers MXINV(ss) to the smaller node of a changed branch and never raises it. Node 0 gives way
// to the other end: nodes 0 and 7 give 7, nodes 4 and 7 give 4.
void lower_mxinv(int32 ss, int32 na, int32 nb) {
  int32 m = na == 0 ? nb : nb == 0 ? na : (na < nb ? na : nb);
  if (m < g_nodes.MXINV(ss)) g_nodes.MXINV(ss) = m;
}

[[noreturn]] void fail(std::string_view name, const std::string& l1, const std::string& l2) {
  COMP_MESSAGE(0, 0, 2, 2, l1);
  COMP_MESSAGE(0, 0, 2, -1, l2);
  ABNORMAL_END(name, 0);
}

// REAL_POLE with gain 1 on two STOR slots (output, input of the last step).
f64 real_pole(f64 T, f64 x) {
  const int32 y = g_ptrs.NEXC + 1, u = g_ptrs.NEXC + 2;
  g_ptrs.NEXC += 2;
  f64 out;
  const f64 dt = g_run.DELT;
  // The read-data pass returns the input and stores it in both slots, so the lag starts settled at
  // its first input instead of rising from zero.
  if (g_run.ReadDataPass || std::fabs(T) < 1e-20) {
    out = x;
  } else if (std::fabs(T) <= 5.0 * dt) {
    const f64 a = std::exp(-dt / T);
    out = a * g_nodes.STOR(y) + (1.0 - a) * x;
  } else {
    const f64 k = dt / (2.0 * T);
    out = (g_nodes.STOR(y) * (1.0 - k) + k * (x + g_nodes.STOR(u))) / (1.0 + k);
  }
  g_nodes.STOR(y) = out;
  g_nodes.STOR(u) = x;
  return out;
}

// Node 0 is the reference: it reads as 0 V without touching the array.
f64 node_v(int32 n, int32 ss) { return n == 0 ? 0.0 : g_nodes.NodeVoltage(n, ss); }

f64 power3(bool reactive, std::string_view name, int32 ss, int32 a, int32 b, int32 c, f64 T, int32 flag) {
  const int32 aa = std::abs(a), ab = std::abs(b), ac = std::abs(c);
  if (g_run.ReadDataPass) {
    CHKZEROBR(name, aa, ss);
    CHKZEROBR(name, ab, ss);
    CHKZEROBR(name, ac, ss);
  }
  // The sign of a alone picks the voltage end and the sign of the result; the signs of b and c are
  // dropped. The FROM nodes are used for a >= 0 with flag 0 or a < 0 with flag not 0, otherwise
  // the TO nodes.
  const bool from = (a >= 0 && flag == 0) || (a < 0 && flag != 0);
  const RtArray<int32>& ends = from ? g_branch.IEF : g_branch.IET;
  const f64 va = node_v(ends(aa, ss), ss), vb = node_v(ends(ab, ss), ss), vc = node_v(ends(ac, ss), ss);
  const f64 ia = g_branch.CBR(aa, ss), ib = g_branch.CBR(ab, ss), ic = g_branch.CBR(ac, ss);
  // Reactive power pairs each current with the voltage between the other two phases, scaled by
  // 1/sqrt(3). With voltages 1, -0.5, -0.5 and currents lagging by 90 degrees (0, -0.866, 0.866)
  // the sum is 2.598 and the result +1.5.
  f64 p = reactive ? ((vb - vc) * ia + (vc - va) * ib + (va - vb) * ic) * 0.577350269189626
                   : va * ia + vb * ib + vc * ic;
  if (a < 0) p = -p;
  const f64 out = real_pole(T, p);
  // The third slot keeps the unsmoothed power, after the two that real_pole took.
  g_ptrs.NEXC += 1;
  g_nodes.STOR(g_ptrs.NEXC) = p;
  return out;
}
}  // namespace

// The subsystem is checked before BranchCount(ss) is asked for. The number must be positive here,
// so callers with signed branch numbers pass the absolute value.
void CHKZEROBR(std::string_view name, int32 br, int32 ss) {
  std::string msg;
  if (ss < 0) {
    msg = "Negative Subsystem Number:" + tio::fmt_I(ss, 3);
  } else if (ss == 0) {
    msg = "Zero Subsystem Number";
  } else if (ss > rf::NumSubsystems) {
    msg = "Current SS# (" + tio::fmt_I(ss, 3) + " ) is greater than max SS# " + tio::fmt_I(rf::NumSubsystems, 3);
  } else if (br == 0) {
    msg = "Zero Branch Number";
  } else if (br > g_solve.BranchCount(ss)) {
    msg = "Current Branch# (" + tio::fmt_I(br, 5) + " ) > max Br#" + tio::fmt_I(g_solve.BranchCount(ss), 5) + " in SS" +
          tio::fmt_I(ss, 3);
  } else if (br < 0) {
    msg = "Negative Branch #" + tio::fmt_I(br, 5) + " in SS" + tio::fmt_I(ss, 3);
  } else {
    return;
  }
  tio::FreeLine().text(msg).write();
  ABNORMAL_END(name, 0);
}

void SWBR_INIT(int32 ss, int32 br_signed, f64 Ron, f64 Roff, f64 Eon, f64 Eoff, std::string_view name) {
  const int32 br = std::abs(br_signed);
  CHKZEROBR(name, br, ss);
  if (!is_true(g_branch.SWITCH(br, ss))) {
    tio::FreeLine().text("Branch#" + tio::fmt_I(br, 5) + " does not have a switch attribute.").write();
    tio::FreeLine()
        .text("FROM and TO Nodes: " + tio::fmt_I(g_branch.IEF(br, ss), 5) + " " + tio::fmt_I(g_branch.IET(br, ss), 5))
        .write();
    ABNORMAL_END(name, 0);
  }
  const std::string head = "OFF resistance of switch in branch " + std::to_string(br) + " of subsystem ";
  if (Ron >= Roff) fail(name, head, std::to_string(ss) + " must be larger than the ON resistance.");
  // Resistances below this threshold count as ideal: Roff must not fall below it, while an Ron
  // under it makes the switch an ideal one.
  const f64 rth = 1.0 / g_switch.SsShortCircuit(ss);
  if (Roff < rth)
    fail(name, head,
         std::to_string(ss) + " must be larger than the ideal branch threshold " +
             std::string(tio::rtrim(tio::fmt_G(rth, 23, 16))));
  g_branch.SwGOff(br, ss) = 1.0 / Roff;
  g_branch.SwEOn(br, ss) = -Eon;
  g_branch.SwEOff(br, ss) = -Eoff;
  g_solve.SwFraction(br, ss) = 1.5;
  g_branch.GEQ(br, ss) = g_branch.SwGOff(br, ss);
  g_branch.EBR(br, ss) = g_branch.SwEOff(br, ss);
  const bool ideal = std::fabs(Ron) < rth;
  if (ideal) {
    g_nodes.IdealSubsystem(ss) = kTrue;
    // A stored ON conductance of 0 is the mark of an ideal switch, which SWBR_CLOSE tests later; 1
    // / Ron could divide by zero here.
    g_branch.SwGOn(br, ss) = 0.0;
  } else {
    g_branch.SwGOn(br, ss) = 1.0 / Ron;
  }
  const f64 g = g_branch.GEQ(br, ss);
  // GEQ was just set to the OFF value, so a switch with positive Ron starts open: Ron = 0.01 and
  // Roff = 1e6 put the midpoint near 50, far above 1e-6.
  const bool on = ideal ? g < g_branch.SwGOff(br, ss) / 2.0 : g > (g_branch.SwGOn(br, ss) + g_branch.SwGOff(br, ss)) / 2.0;
  if (!on) {
    g_branch.OPENBR(br, ss) = kTrue;
    g_branch.IDEALBR(br, ss) = kFalse;
    g_branch.EBRD(br, ss) = g_branch.SwEOff(br, ss);
    g_branch.SOURCE(br, ss) = to_logical(std::fabs(g_branch.SwEOff(br, ss)) > 1e-20);
  } else {
    g_branch.OPENBR(br, ss) = kFalse;
    g_branch.GEQ(br, ss) = g_branch.SwGOn(br, ss);
    g_branch.EBR(br, ss) = g_branch.EBRD(br, ss) = g_branch.SwEOn(br, ss);
    g_branch.SOURCE(br, ss) = to_logical(std::fabs(g_branch.SwEOn(br, ss)) > 1e-20);
    g_branch.IDEALBR(br, ss) = to_logical(g_branch.SwGOn(br, ss) == 0.0);
  }
  g_solve.IORV(br, ss) = 6;
  g_branch.SwThreshold(br, ss) = 0.0;
  lower_mxinv(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
}

// IDEALBR is cleared because an open switch is modelled by its finite OFF conductance, even where
// the closed one is ideal.
void SWBR_OPEN(int32 ss, int32 br, int32 iorv, f64 threshold) {
  g_branch.OPENBR(br, ss) = kTrue;
  g_branch.GEQ(br, ss) = g_branch.SwGOff(br, ss);
  g_branch.EBR(br, ss) = g_branch.EBRD(br, ss) = g_branch.SwEOff(br, ss);
  g_branch.SOURCE(br, ss) = to_logical(std::fabs(g_branch.SwEOff(br, ss)) > 1e-20);
  g_solve.IORV(br, ss) = iorv;
  g_branch.SwThreshold(br, ss) = threshold;
  g_branch.IDEALBR(br, ss) = kFalse;
  lower_mxinv(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
}

void SWBR_CLOSE(int32 ss, int32 br, int32 iorv, f64 threshold) {
  g_branch.OPENBR(br, ss) = kFalse;
  g_branch.GEQ(br, ss) = g_branch.SwGOn(br, ss);
  g_branch.EBR(br, ss) = g_branch.EBRD(br, ss) = g_branch.SwEOn(br, ss);
  g_branch.SOURCE(br, ss) = to_logical(std::fabs(g_branch.SwEOn(br, ss)) > 1e-20);
  g_solve.IORV(br, ss) = iorv;
  g_branch.SwThreshold(br, ss) = threshold;
  // Only the ideal case needs setting: for other switches the flag is already false from SWBR_INIT
  // or SWBR_OPEN.
  if (g_branch.SwGOn(br, ss) == 0.0) g_branch.IDEALBR(br, ss) = kTrue;
  lower_mxinv(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
}

void SRC_EBR() {
  const int32 r = rf::CurCompRec;
  const int32 ss = g_stor.STORI(r + 4), br = g_stor.STORI(r + 5), p = g_stor.STORI(r + 2);
  const bool ac = is_true(g_stor.STORL(g_stor.STORI(r + 1)));
  f64 e = g_stor.STORF(p + 3);
  // Start-up ramp. It meets the full value without a jump when STORF(p + 2) is the reciprocal of
  // STORF(p + 1): with 0.05 s and 20, TIME = 0.02 gives 0.4 of e.
  if (g_run.TIME < g_stor.STORF(p + 1)) e = e * g_run.TIME * g_stor.STORF(p + 2);
  if (!ac) {
    g_branch.EBR(br, ss) = e;
    return;
  }
  f64 theta = 0.0;
  if (!g_run.ReadDataPass) {
    const f64 t = g_run.InterpTime + g_run.DELT;
    // The angle grows by rate times elapsed time rather than being computed from total time, so a
    // change of the rate bends the wave but does not make its phase jump.
    theta = g_stor.STORF(p + 7) + g_stor.STORF(p + 4) * (t - g_stor.STORF(p + 6));
    g_stor.STORF(p + 6) = t;
  }
  constexpr f64 kTwoPi = 6.283185307179586;
  // One turn at most is taken off or added, which keeps theta in range as long as a step advances
  // it by less than a full turn.
  if (theta > kTwoPi) {
    theta -= kTwoPi;
  } else if (theta < 0.0) {
    theta += kTwoPi;
  }
  g_stor.STORF(p + 7) = theta;
  g_branch.EBR(br, ss) = e * std::sin(g_stor.STORF(p + 5) + theta);
}

// Positive when the FROM node is at the higher potential.
f64 BR_VOLTAGE(int32 ss, int32 br) {
  return node_v(g_branch.IEF(br, ss), ss) - node_v(g_branch.IET(br, ss), ss);
}

f64 P3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag) {
  return power3(false, "P3PH3", ss, a, b, c, T, endflag);
}
f64 Q3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag) {
  return power3(true, "Q3PH3", ss, a, b, c, T, endflag);
}

}  // namespace korva::cseam
