/*
 * Turns series R, L and C data into the per-branch tables of one subsystem: a resistance for each
 * element, their common conductance and the products built from them. The three load routines
 * convert a three-phase rating into one element value and pass it to BR_RLC_SET for each of their
 * branches. The step DELT, the branch's end nodes and its previous GEQ must already be in place,
 * since the nodal matrix is corrected by the change in conductance.
 */
#include "components/branch_setup.hpp"

#include <cmath>
#include <string>

#include "network/network.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

void ideal_banner(int32 br, int32 ss, bool partial) {
  const std::string dashes(47, '-');
  textio::FreeLine().text(dashes).write();
  textio::FreeLine().text("Branch ").integer(br).text(" in SS ").integer(ss).write();
  if (partial) textio::FreeLine().text("Resistive portion").write();
  textio::FreeLine().text("has been converted to an ideal branch because").write();
  textio::FreeLine().text("R value is less than the user defined limit!").write();
  textio::FreeLine().text(dashes).write();
}

}  // namespace

void BR_RLC_SET(int32 br, int32 ss, bool hasR, bool hasL, bool hasC, f64 R, f64 L, f64 C) {
  const f64 DELT = g_run.DELT;
  const int32 a = g_branch.IEF(br, ss);
  const int32 b = g_branch.IET(br, ss);
  // Read before GEQ is overwritten: the matrix receives only the difference, so repeated calls do
  // not add the branch twice.
  const f64 Gold = g_branch.GEQ(br, ss);

  // INDUCTOR and CAPACITR below.
  branch_kinds_may_change(ss);
  f64 RL = 0.0;
  if (hasL) {
    RL = 2.0 * L / DELT;
    g_branch.INDUCTOR(br, ss) = kTrue;
    if (std::fabs(RL) > 1e-20) g_branch.G2L(br, ss) = 1.0 / RL;
    g_branch.BRANCH_L(br, ss) = L;
  } else {
    g_branch.INDUCTOR(br, ss) = kFalse;
    g_branch.G2L(br, ss) = 0.0;
    g_branch.BRANCH_L(br, ss) = 0.0;
  }

  // A capacitance of zero is an open branch: no conductance, no weights.
  bool open_c = false;
  f64 RC = 0.0;
  if (hasC) {
    g_branch.CAPACITR(br, ss) = kTrue;
    if (C == 0.0) {
      open_c = true;
      g_branch.G2C(br, ss) = 0.0;
    } else {
      // C is in microfarads, so this is DELT / (2C) in ohms: a step of 50e-6 s and C = 10 give
      // 2.5.
      RC = 500000.0 * DELT / C;
      if (std::fabs(RC) > 1e-20) g_branch.G2C(br, ss) = 1.0 / RC;
    }
    g_branch.BRANCH_C(br, ss) = C * 1e-6;
  } else {
    g_branch.CAPACITR(br, ss) = kFalse;
    g_branch.G2C(br, ss) = 0.0;
    g_branch.BRANCH_C(br, ss) = 0.0;
  }

  f64 Rv = 0.0;
  if (!hasR) {
    g_branch.RESISTOR(br, ss) = kFalse;
    g_branch.BRANCH_R(br, ss) = 0.0;
  } else {
    g_branch.RESISTOR(br, ss) = kTrue;
    // The limit is the reciprocal of the subsystem's short-circuit value: 2000 there makes 0.0005
    // ohm or less count as zero.
    if (std::fabs(R) > 1.0 / g_switch.SsShortCircuit(ss)) {
      g_branch.BRANCH_R(br, ss) = R;
      Rv = R;
    } else {
      const bool partial = hasL || hasC;
      ideal_banner(br, ss, partial);
      // With L or C present only the resistance is dropped; a purely resistive branch becomes
      // ideal.
      if (partial) {
        g_branch.RESISTOR(br, ss) = kFalse;
      } else {
        g_branch.IDEALBR(br, ss) = kTrue;
        branch_kinds_may_change(ss);
        g_nodes.IdealSubsystem(ss) = kTrue;
      }
      g_branch.BRANCH_R(br, ss) = 0.0;
    }
  }

  const f64 sum = RL + RC + Rv;
  f64 G = std::fabs(sum) > 1e-20 ? 1.0 / sum : 0.0;
  // Needed for a zero capacitance, whose RC of 0 would otherwise leave a conductance from R and L
  // alone.
  if (is_true(g_branch.IDEALBR(br, ss)) || open_c) G = 0.0;

  g_branch.GEQ(br, ss) = G;
  g_branch.GEQD(br, ss) = G;
  g_branch.SwGOn(br, ss) = G;
  g_branch.SwGOff(br, ss) = G;
  // For RL = 4, RC = 2 and Rv = 4, G is 0.1 and the five products are 0.4, 0.2, 0.8, 2.4 and 1.6.
  g_branch.RLG(br, ss) = RL * G;
  g_branch.RCG(br, ss) = RC * G;
  g_branch.RCL(br, ss) = RL * G * RC;
  g_branch.RSC(br, ss) = RL * G * (RC + Rv);
  g_branch.RSL(br, ss) = RC * G * (RL + Rv);

  if (!is_true(g_branch.SWITCH(br, ss))) {
    const f64 D = G - Gold;
    if (a != 0 && b != 0) {
      GmView gm;
      SSV_GM(ss, gm);
      gm(a, b) += D;
      gm(b, a) += D;
    } else if (a != 0 || b != 0) {
      GmView gm;
      SSV_GM(ss, gm);
      const int32 n = a != 0 ? a : b;
      gm(n, n) += D;
    }
  }
}

namespace {
void warn_component(const char* text) {
  const int32 id1 = g_msg.MsgArgs.id1, id2 = g_msg.MsgArgs.id2;
  COMP_WARNING(id1, id2, 1, text);
}
}  // namespace

void LOAD_R3PH(int32 ss, int32 b1, int32 b2, int32 b3, bool delta, f64 P, f64 V) {
  bool has = true;
  f64 R = 1.0;
  // A negative P is refused as well, while the reactive loads take the magnitude of Q.
  if (P <= 1e-20) {
    warn_component("Resistive load disabled due to unrealistic data");
    has = false;
  } else {
    // V = 10 and P = 5 give 20 per phase in star, 60 in delta.
    R = V * V / std::fabs(P);
    if (delta) R = R * 3.0;
  }
  // A disabled load still sets its branches, with no element and hence zero conductance.
  for (int32 b : {b1, b2, b3}) BR_RLC_SET(b, ss, has, false, false, R, 0.0, 0.0);
}

void LOAD_L3PH(int32 ss, int32 b1, int32 b2, int32 b3, bool delta, f64 Q, f64 V, f64 f) {
  bool has = true;
  f64 L = 1.0;
  if (std::fabs(Q) <= 1e-20 || f <= 1e-20) {
    warn_component("Reactive load disabled due to unrealistic load or frequency");
    has = false;
  } else {
    L = V * V / (6.283185307179586 * f * std::fabs(Q));
    if (delta) L = L * 3.0;
  }
  for (int32 b : {b1, b2, b3}) BR_RLC_SET(b, ss, false, has, false, 0.0, L, 0.0);
}

void LOAD_C3PH(int32 ss, int32 b1, int32 b2, int32 b3, bool delta, f64 Q, f64 V, f64 f) {
  bool has = true;
  f64 C = 1.0;
  if (V <= 1e-20 || f <= 1e-20) {
    warn_component("Capacitive load disabled due to unrealistic voltage or frequency");
    has = false;
  } else {
    // The factor 1000000 gives the microfarads BR_RLC_SET expects; Q = 0 gives C = 0, an open
    // branch, without a warning.
    C = std::fabs(Q) * 1000000.0 / (6.283185307179586 * f * V * V);
    if (delta) C = C * 0.333333333333333;
  }
  for (int32 b : {b1, b2, b3}) BR_RLC_SET(b, ss, false, false, has, 0.0, 0.0, C);
}

}  // namespace korva
