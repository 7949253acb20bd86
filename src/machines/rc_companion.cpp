/*
 * Turns one branch into a fixed resistance, or a resistance in series with the trapezoidal
 * equivalent of a capacitor, or takes it out of service, and appends a harmonic table row; outside
 * the read-data pass it does nothing.
 */
#include "machines/rc_companion.hpp"

#include "network/network.hpp"
#include "run/run_state.hpp"

namespace korva {

void RC_COMPANION(int32 ss, int32 br, f64 R, f64 C) {
  if (!g_run.ReadDataPass) return;
  // A NaN resistance fails this test and is treated as positive.
  if (0.0 >= R) {
    g_branch.DEFRDBR(br, ss) = kTrue;
    branch_kinds_may_change(ss);
    g_branch.GEQ(br, ss) = 0.0;
  } else {
    // CAPACITR and INDUCTOR below.
    branch_kinds_may_change(ss);
    f64 RC = 0.0;
    const bool cap = C >= 1e-12;
    // This is DELT / (2 C) with C in microfarads: 50 microseconds and 1 microfarad give 25 ohm.
    if (cap) RC = (500000.0 * g_run.DELT) / C;
    const f64 G = 1.0 / (RC + R);
    if (cap) {
      g_branch.G2C(br, ss) = 1.0 / RC;
      g_branch.RCG(br, ss) = RC * G;
      g_branch.RSL(br, ss) = (RC * G) * R;
      g_branch.BRANCH_C(br, ss) = C * 1e-6;
    }
    g_branch.CAPACITR(br, ss) = to_logical(cap);
    g_branch.GEQ(br, ss) = G;
    g_branch.GEQD(br, ss) = G;
    g_branch.SwGOn(br, ss) = G;
    g_branch.SwGOff(br, ss) = G;
    g_branch.RESISTOR(br, ss) = kTrue;
    g_branch.INDUCTOR(br, ss) = kFalse;
    g_branch.BRANCH_R(br, ss) = R;
  }
  HarmonicRow& row = HARM_APPEND("RC_COMPANION", 9);
  row.HarmIndex[0] = br;
  row.HarmIndex[1] = 0;
  row.HarmSubsystem = ss;
}

}  // namespace korva
