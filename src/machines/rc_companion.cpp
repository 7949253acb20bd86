#include "machines/rc_companion.hpp"

#include "network/network.hpp"
#include "run/run_state.hpp"

namespace korva {

using namespace net;

void RC_COMPANION(int32 ss, int32 br, f64 R, f64 C) {
  if (!g_run.ReadDataPass) return;
  // A NaN resistance fails this test and is treated as positive.
  if (0.0 >= R) {
    DEFRDBR(br, ss) = kTrue;
    GEQ(br, ss) = 0.0;
  } else {
    f64 RC = 0.0;
    const bool cap = C >= 1e-12;
    if (cap) RC = (500000.0 * g_run.DELT) / C;
    const f64 G = 1.0 / (RC + R);
    if (cap) {
      G2C(br, ss) = 1.0 / RC;
      RCG(br, ss) = RC * G;
      RSL(br, ss) = (RC * G) * R;
      BRANCH_C(br, ss) = C * 1e-6;
    }
    CAPACITR(br, ss) = to_logical(cap);
    GEQ(br, ss) = G;
    GEQD(br, ss) = G;
    SwGOn(br, ss) = G;
    SwGOff(br, ss) = G;
    RESISTOR(br, ss) = kTrue;
    INDUCTOR(br, ss) = kFalse;
    BRANCH_R(br, ss) = R;
  }
  HarmonicRow& row = HARM_APPEND("RC_COMPANION", 9);
  row.HarmIndex[0] = br;
  row.HarmIndex[1] = 0;
  row.HarmSubsystem = ss;
}

}  // namespace korva
