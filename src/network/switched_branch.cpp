// Switched-branch interface: set-up, OFF and ON states of switched branches,
// and the announcement of a changed conductance (MXINV lowering).
#include <cmath>
#include <cstdlib>
#include <string>

#include "input/component_checks.hpp"
#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "textio/textio.hpp"

namespace korva {

void MXINV_LOWER(int32 ss, int32 na, int32 nb) {
  int32 m;
  if (na == 0)
    m = nb;
  else if (nb == 0)
    m = na;
  else
    m = na < nb ? na : nb;
  if (m < g_nodes.MXINV(ss)) g_nodes.MXINV(ss) = m;
}

void SWBR_INIT(int32 ss, int32 brs, f64 Ron, f64 Roff, f64 Eon, f64 Eoff, std::string_view name) {
  const int32 br = std::abs(brs);
  CHKZEROBR(name, br, ss);
  CHKZEROSS(name, br, ss);
  const auto head = [br] { return "OFF resistance of switch in branch " + std::to_string(br) + " of subsystem "; };
  if (Ron >= Roff) {
    COMP_MESSAGE(0, 0, 2, 2, head());
    COMP_MESSAGE(0, 0, 2, -1, std::to_string(ss) + " must be larger than the ON resistance.");
    ABNORMAL_END(name, 0);
  }
  const f64 Rth = 1.0 / g_switch.SsShortCircuit(ss);
  if (Roff < Rth) {
    std::string th = textio::fmt_G(Rth, 23, 16);
    while (!th.empty() && th.back() == ' ') th.pop_back();
    COMP_MESSAGE(0, 0, 2, 2, head());
    COMP_MESSAGE(0, 0, 2, -1, std::to_string(ss) + " must be larger than the ideal branch threshold " + th);
    ABNORMAL_END(name, 0);
  }
  g_branch.SwGOff(br, ss) = 1.0 / Roff;
  g_branch.SwEOn(br, ss) = -Eon;
  g_branch.SwEOff(br, ss) = -Eoff;
  g_solve.SwFraction(br, ss) = 1.5;
  g_branch.GEQ(br, ss) = g_branch.SwGOff(br, ss);
  g_branch.EBR(br, ss) = g_branch.SwEOff(br, ss);
  bool ideal_on = false;
  if (std::fabs(Ron) < Rth) {
    g_nodes.IdealSubsystem(ss) = kTrue;
    g_branch.SwGOn(br, ss) = 0.0;
    ideal_on = true;
  } else {
    g_branch.SwGOn(br, ss) = 1.0 / Ron;
  }
  // Mid-point rule on the present conductance.
  const bool on = ideal_on ? g_branch.GEQ(br, ss) < g_branch.SwGOff(br, ss) / 2.0
                           : g_branch.GEQ(br, ss) > (g_branch.SwGOn(br, ss) + g_branch.SwGOff(br, ss)) / 2.0;
  if (on) {
    // Ideal only with a zero ON conductance, whatever the branch data said
    // (SWBR_CLOSE itself only ever sets the mark).
    g_branch.IDEALBR(br, ss) = kFalse;
    SWBR_CLOSE(ss, br, 6, 0.0);
  } else {
    SWBR_OPEN(ss, br, 6, 0.0);
  }
}

namespace {

// The conductance and source voltage of one switch state into the branch,
// with the switching test that follows. Marks the branch kinds, for the
// callers' IDEALBR too.
void take_state(int32 ss, int32 br, bool open, int32 iorv, f64 threshold) {
  const f64 E = open ? g_branch.SwEOff(br, ss) : g_branch.SwEOn(br, ss);
  g_branch.OPENBR(br, ss) = to_logical(open);
  g_branch.GEQ(br, ss) = open ? g_branch.SwGOff(br, ss) : g_branch.SwGOn(br, ss);
  g_branch.EBR(br, ss) = E;
  g_branch.EBRD(br, ss) = E;
  g_branch.SOURCE(br, ss) = to_logical(std::fabs(E) > 1e-20);
  g_solve.IORV(br, ss) = iorv;
  g_branch.SwThreshold(br, ss) = threshold;
  // SOURCE and IORV here, IDEALBR by the callers.
  branch_kinds_may_change(ss);
}

}  // namespace

void SWBR_OPEN(int32 ss, int32 br, int32 iorv, f64 threshold) {
  take_state(ss, br, true, iorv, threshold);
  g_branch.IDEALBR(br, ss) = kFalse;
  MXINV_LOWER(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
}

void SWBR_CLOSE(int32 ss, int32 br, int32 iorv, f64 threshold) {
  take_state(ss, br, false, iorv, threshold);
  if (g_branch.SwGOn(br, ss) == 0.0) g_branch.IDEALBR(br, ss) = kTrue;
  MXINV_LOWER(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
}

}  // namespace korva
