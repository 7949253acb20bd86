// Run-time branch changes: branches whose R, L or C follow a signal, source
// branches declared by the case, and a latch. A changed value recomputes the
// companion values and lowers MXINV so that the matrix is triangularised
// again; inductance and capacitance changes can carry a correction current.
#include <cmath>
#include <cstdlib>
#include <string>

#include "controls/branch_measures.hpp"
#include "network/network.hpp"
#include "network/var_branch.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

// The threshold is relative to the old value: from 100, a move of more than 0.01 counts. From 0
// any nonzero value counts, while 0 to 0 does not.
inline bool changed(f64 old, f64 value) { return std::fabs(old - value) > 1e-4 * old; }

// The common recomputation of VAR_RLC_BR (kinds 0..4) and VAR_RLC_INJ
// (mapped onto kinds 0, 3, 4). Returns the correction current c.
f64 recompute(int32 kind, int32 ss, int32 br, f64 value, f64 old, f64 c, bool messages, bool all_flags) {
  const bool setup = g_run.ReadDataPass;
  f64 G;
  if (std::fabs(value) <= 1e-20) {
    g_branch.RESISTOR(br, ss) = kTrue;
    g_branch.INDUCTOR(br, ss) = kFalse;
    g_branch.CAPACITR(br, ss) = kFalse;
    g_branch.RCG(br, ss) = 0.0;
    g_branch.RLG(br, ss) = 0.0;
    g_branch.BRANCH_R(br, ss) = 1e-20;
    G = 1e20;
    // An inductance or capacitance near zero leaves here with G = 1e20 and never reaches the
    // ideal-branch test. A resistance goes on to that test, which may replace G with 0.
    if (kind != 0) {
      if (messages) {
        const int32 id1 = g_msg.MsgArgs.id1, id2 = g_msg.MsgArgs.id2;
        COMP_MESSAGE(id1, id2, 1, 2,
                     (kind == 2 || kind == 4) ? "Capacitance value is too small. " : "Inductance value is too small. ");
        COMP_MESSAGE(id1, id2, 1, -1, "Considering the branch as a small resistive branch.");
      }
      // The correction of an earlier change stays as it was.
      g_branch.IDEALBR(br, ss) = kFalse;
      goto store;
    }
  } else if (kind == 2 || kind == 4) {
    // Trapezoidal companion conductance 2C/DELT with C in microfarads: 10 uF at a 50 us step gives
    // 0.4 S.
    G = value * 2e-6 / g_run.DELT;
    g_branch.G2C(br, ss) = G;
    g_branch.BRANCH_C(br, ss) = value * 1e-6;
    g_branch.CAPACITR(br, ss) = kTrue;
    if (all_flags) {
      g_branch.RESISTOR(br, ss) = kFalse;
      g_branch.INDUCTOR(br, ss) = kFalse;
    }
    g_branch.RCG(br, ss) = 1.0;
    g_branch.RLG(br, ss) = 0.0;
  } else if (kind == 1 || kind == 3) {
    // Trapezoidal companion conductance DELT/(2L): 0.1 H at a 50 us step gives 2.5e-4 S.
    G = (g_run.DELT / 2.0) / value;
    g_branch.G2L(br, ss) = G;
    g_branch.BRANCH_L(br, ss) = value;
    g_branch.INDUCTOR(br, ss) = kTrue;
    if (all_flags) {
      g_branch.RESISTOR(br, ss) = kFalse;
      g_branch.CAPACITR(br, ss) = kFalse;
    }
    g_branch.RLG(br, ss) = 1.0;
    g_branch.RCG(br, ss) = 0.0;
  } else {
    G = 1.0 / value;
    g_branch.BRANCH_R(br, ss) = value;
    g_branch.RESISTOR(br, ss) = kTrue;
    if (all_flags) {
      g_branch.INDUCTOR(br, ss) = kFalse;
      g_branch.CAPACITR(br, ss) = kFalse;
    }
    g_branch.RCG(br, ss) = 0.0;
    g_branch.RLG(br, ss) = 0.0;
  }
  if (std::fabs(value) > 1e-20 && kind != 0) {
    if (!setup) {
      // The current that supplies the charge difference within one step: 10 to 12 uF at 100 V and
      // 50 us gives 4 A.
      if (kind == 4) c = (value - old) * 1e-6 * BR_VOLTAGE(ss, br) / g_run.DELT;
      // Makes CBR + c scale by old/value, so that L times the total current is unchanged. With CBR
      // = 10, c = 0 and L going from 0.1 to 0.2 H, c becomes -5 and the total falls from 10 to 5.
      if (kind == 3) c = c * old / value + (old / value - 1.0) * g_branch.CBR(br, ss);
    }
    g_branch.IDEALBR(br, ss) = kFalse;
  }
  if (kind == 0) {
    // Below this resistance the branch is flagged ideal and adds no conductance to the matrix; the
    // subsystem is flagged with it. Going back above the limit clears the branch's flag but leaves
    // the subsystem's set.
    if (std::fabs(value) < 1.0 / g_switch.SsShortCircuit(ss)) {
      G = 0.0;
      g_branch.IDEALBR(br, ss) = kTrue;
      g_nodes.IdealSubsystem(ss) = kTrue;
      g_branch.BRANCH_R(br, ss) = 1e-20;
    } else {
      g_branch.IDEALBR(br, ss) = kFalse;
    }
  }
store:
  // IDEALBR above.
  branch_kinds_may_change(ss);
  g_branch.GEQ(br, ss) = G;
  // GEQD takes the conductance of the read-data pass only; later changes reach GEQ alone.
  if (setup) g_branch.GEQD(br, ss) = G;
  MXINV_LOWER(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
  return c;
}

// A kind outside the routine's range would silently build the wrong element:
// the run ends with a message naming the call.
[[noreturn]] void bad_kind(const char* name, int32 kind, int32 ss, int32 br) {
  const int32 id1 = g_msg.MsgArgs.id1, id2 = g_msg.MsgArgs.id2;
  COMP_MESSAGE(id1, id2, 2, 2, "Invalid element kind " + std::to_string(kind) + " of variable branch ");
  COMP_MESSAGE(id1, id2, 2, -1, std::to_string(br) + " in subsystem " + std::to_string(ss) + ".");
  ABNORMAL_END(name, 0);
}

}  // namespace

namespace {

// VAR_RLC_BR's step whatever its case; the read-data pass and a changed
// value come here, the steps without a change take the short form below.
[[gnu::noinline]] void var_rlc_br_full(int32 kind, int32 ss, int32 br, int32 br2, f64 value, f64 E) {
  f64& old = g_stor.STORF(g_ptrs.NSTORF);
  f64& slot_c = g_stor.STORF(g_ptrs.NSTORF + 1);
  if (kind < 0 || kind > 4) bad_kind("VAR_RLC_BR", kind, ss, br);
  // Kind 3 carries its correction from step to step, since the next change scales it. Kind 4
  // starts from 0, so its correction lasts only for the step of the change.
  f64 c = kind == 3 ? slot_c : 0.0;
  if (g_run.ReadDataPass || changed(old, value)) {
    c = recompute(kind, ss, br, value, old, c, true, false);
    // Stored only after a recomputation, so that small drifts add up against the last value used
    // until they pass the threshold.
    old = value;
  }
  g_branch.EBR(br, ss) = E;
  if (kind == 3 || kind == 4) g_branch.CCBR(br2, ss) = c;
  slot_c = c;
  g_ptrs.NSTORF += 2;
}

}  // namespace

// A step whose value has not changed writes what the full step writes then:
// the source voltage, the kept correction current (kinds 3 and 4) and its
// slot. It holds no call, so that it keeps no registers.
void VAR_RLC_BR(int32 kind, int32 ss, int32 br, int32 br2, f64 value, f64 E) {
  const int32 p = g_ptrs.NSTORF;
  // An invalid kind also takes the full routine, which ends the run with a message.
  if (g_run.ReadDataPass || kind < 0 || kind > 4 || changed(g_stor.STORF(p), value))
    return var_rlc_br_full(kind, ss, br, br2, value, E);
  f64& slot_c = g_stor.STORF(p + 1);
  const f64 c = kind == 3 ? slot_c : 0.0;
  g_branch.EBR(br, ss) = E;
  if (kind == 3 || kind == 4) g_branch.CCBR(br2, ss) = c;
  slot_c = c;
  g_ptrs.NSTORF = p + 2;
}

// Slots NEXC + 1 and NEXC + 2 hold the last value used and the correction; the pointer moves by 10
// in every step, whether or not anything changed.
void VAR_RLC_INJ(int32 br, int32 ss, int32 kind, f64& out, f64 value, f64 E) {
  f64& old = g_nodes.STOR(g_ptrs.NEXC + 1);
  f64& slot_c = g_nodes.STOR(g_ptrs.NEXC + 2);
  if (kind < 0 || kind > 2) bad_kind("VAR_RLC_INJ", kind, ss, br);
  f64 c = kind == 1 ? slot_c : 0.0;
  const int32 f = g_branch.IEF(br, ss);
  const int32 t = g_branch.IET(br, ss);
  if (g_run.ReadDataPass && (kind == 1 || kind == 2)) {
    // Node number 0 has no entry in the node tables, so either end of the branch may be skipped
    // here and in the injection below.
    if (f != 0) g_nodes.NortonFlag(f, ss) = kTrue;
    if (t != 0) g_nodes.NortonFlag(t, ss) = kTrue;
  }
  if (g_run.ReadDataPass || changed(old, value)) {
    // Kind 1 becomes the flux-keeping inductance 3 and kind 2 the charge-correcting capacitance 4;
    // a resistance needs no correction.
    const int32 k = kind == 1 ? 3 : kind == 2 ? 4 : 0;
    g_branch.SOURCE(br, ss) = kTrue;
    branch_kinds_may_change(ss);
    c = recompute(k, ss, br, value, old, c, false, true);
    old = value;
  }
  g_branch.EBR(br, ss) = E;
  slot_c = c;
  if (kind == 1 || kind == 2) {
    mark_norton_rows(ss);
    // The correction leaves the from node and enters the to node, as a current flowing through the
    // branch would, and the reported current includes it.
    if (f != 0) g_nodes.NortonI(f, ss) = g_nodes.NortonI(f, ss) - c;
    if (t != 0) g_nodes.NortonI(t, ss) = g_nodes.NortonI(t, ss) + c;
    out = g_branch.CBR(br, ss) + c;
  } else {
    out = g_branch.CBR(br, ss);
  }
  g_ptrs.NEXC += 10;
}

// Uses six slots: the last R, L and C, then the series resistances RC, RL and Rp worked out from
// them. An element that did not change takes its resistance from its slot, so one change does not
// recompute the other two.
void VAR_RLC_BR2(int32 br, int32 ss, int32 hasR, int32 hasL, int32 hasC, f64 R, f64 L, f64 C) {
  const int32 p = g_ptrs.NSTORF;
  // An absent or non-positive element counts as 0.
  const f64 Rv = hasR != 0 && R > 0.0 ? R : 0.0;
  const f64 Lv = hasL != 0 && L > 0.0 ? L : 0.0;
  const f64 Cv = hasC != 0 && C > 0.0 ? C : 0.0;
  const bool chR = hasR != 0 && changed(g_stor.STORF(p), Rv);
  const bool chL = hasL != 0 && changed(g_stor.STORF(p + 1), Lv);
  const bool chC = hasC != 0 && changed(g_stor.STORF(p + 2), Cv);
  const bool setup = g_run.ReadDataPass;
  if (setup) {
    g_branch.CAPACITR(br, ss) = kFalse;
    g_branch.INDUCTOR(br, ss) = kFalse;
    g_branch.RESISTOR(br, ss) = kFalse;
  }
  if (setup || chR || chL || chC) {
    const f64 DELT = g_run.DELT;
    f64 RC, RL, Rp;
    if (chC) {
      if (Cv <= 1e-20) {
        g_branch.CAPACITR(br, ss) = kFalse;
        RC = 0.0;
        g_branch.G2C(br, ss) = 0.0;
      } else {
        // DELT/(2C) with C in microfarads: 10 uF at 50 us gives 2.5 ohm.
        RC = 500000.0 * DELT / Cv;
        g_branch.CAPACITR(br, ss) = kTrue;
        g_branch.G2C(br, ss) = 1.0 / RC;
        g_branch.BRANCH_C(br, ss) = Cv * 1e-6;
      }
      g_stor.STORF(p + 3) = RC;
    } else {
      RC = g_stor.STORF(p + 3);
    }
    if (chL) {
      if (Lv <= 1e-20) {
        g_branch.INDUCTOR(br, ss) = kFalse;
        RL = 0.0;
        g_branch.G2L(br, ss) = 0.0;
      } else {
        // 2L/DELT: 0.1 H at 50 us gives 4000 ohm.
        RL = 2.0 * Lv / DELT;
        g_branch.INDUCTOR(br, ss) = kTrue;
        g_branch.G2L(br, ss) = 1.0 / RL;
        g_branch.BRANCH_L(br, ss) = Lv;
      }
      g_stor.STORF(p + 4) = RL;
    } else {
      RL = g_stor.STORF(p + 4);
    }
    if (chR) {
      if (Rv <= 0.0) {
        g_branch.RESISTOR(br, ss) = kFalse;
        g_branch.BRANCH_R(br, ss) = 1e-20;
        Rp = 0.0;
      } else {
        g_branch.RESISTOR(br, ss) = kTrue;
        g_branch.BRANCH_R(br, ss) = Rv;
        Rp = Rv;
      }
      g_stor.STORF(p + 5) = Rp;
    } else {
      Rp = g_stor.STORF(p + 5);
    }
    bool ideal = false;
    // A resistance under the limit drops out of the series sum, but the branch is ideal only when
    // it has no inductor or capacitor. The test is repeated at each recomputation because the slot
    // keeps the unreduced Rp.
    if (is_true(g_branch.RESISTOR(br, ss)) && Rv < 1.0 / g_switch.SsShortCircuit(ss)) {
      Rp = 0.0;
      ideal = !is_true(g_branch.INDUCTOR(br, ss)) && !is_true(g_branch.CAPACITR(br, ss));
    }
    g_branch.IDEALBR(br, ss) = to_logical(ideal);
    branch_kinds_may_change(ss);
    if (ideal) g_nodes.IdealSubsystem(ss) = kTrue;
    const f64 sum = RC + RL + Rp;
    // With no element left the sum is 0, and the branch gets zero conductance instead of a
    // division by zero.
    const f64 Gs = std::fabs(sum) <= 1e-20 ? 0.0 : 1.0 / sum;
    const f64 G = ideal ? 0.0 : Gs;
    g_branch.GEQ(br, ss) = g_branch.GEQD(br, ss) = g_branch.SwGOn(br, ss) = g_branch.SwGOff(br, ss) = G;
    // Shares of the series sum: RC = 2, RL = 5 and Rp = 3 give G = 0.1, RLG = 0.5, RCG = 0.2, RCL
    // = 1, RSC = 2.5 and RSL = 1.6.
    g_branch.RLG(br, ss) = RL * G;
    g_branch.RCG(br, ss) = RC * G;
    g_branch.RCL(br, ss) = RL * G * RC;
    g_branch.RSC(br, ss) = RL * G * (RC + Rp);
    g_branch.RSL(br, ss) = RC * G * (RL + Rp);
    MXINV_LOWER(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
  }
  g_stor.STORF(p) = Rv;
  g_stor.STORF(p + 1) = Lv;
  g_stor.STORF(p + 2) = Cv;
  g_ptrs.NSTORF += 6;
}

void SET_SRCBR(int32 mode, int32 ss, int32 br, int32 br2) {
  g_branch.SOURCE(br, ss) = kTrue;
  // With DEFRDBR of br2 below.
  branch_kinds_may_change(ss);
  g_branch.RESISTOR(br, ss) = kFalse;
  g_branch.INDUCTOR(br, ss) = kFalse;
  g_branch.CAPACITR(br, ss) = kFalse;
  if (mode > 2) {
    g_branch.DEFRDBR(br2, ss) = kTrue;
    // br2 keeps no conductance or history factors of its own, and the appended row records its
    // number and subsystem.
    g_branch.GEQ(br2, ss) = g_branch.GEQD(br2, ss) = g_branch.SwGOn(br2, ss) = g_branch.SwGOff(br2, ss) = 0.0;
    g_branch.RLG(br2, ss) = g_branch.RCG(br2, ss) = g_branch.RCL(br2, ss) = g_branch.RSC(br2, ss) =
        g_branch.RSL(br2, ss) = 0.0;
    HarmonicRow& row = HARM_APPEND("SET_SRCBR", 9);
    row.HarmIndex[0] = br2;
    row.HarmIndex[1] = 0;
    row.HarmSubsystem = ss;
  }
}

void LATCH_VALUE(f64 in, int32 en1, int32 en2, f64& out) {
  f64& flag = g_nodes.STOR(g_ptrs.NEXC + 1);
  f64& held = g_nodes.STOR(g_ptrs.NEXC + 2);
  if (g_run.ReadDataPass) flag = 0.0;
  if (en1 > 0 && en2 > 0) {
    // Only the first enabled step finds the flag clear and samples the input. Inputs 5, 7, 9 with
    // the enables off, on, on give 5, 7, 7; a step with either enable off passes the input through
    // and rearms the latch.
    if (std::lround(flag) < 1) held = in;
    out = held;
    flag = 1.0;
  } else {
    out = in;
    flag = 0.0;
  }
  g_ptrs.NEXC += 2;
}

}  // namespace korva
