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

using namespace net;

void MXINV_LOWER(int32 ss, int32 na, int32 nb) {
  int32 m;
  if (na == 0)
    m = nb;
  else if (nb == 0)
    m = na;
  else
    m = na < nb ? na : nb;
  if (m < MXINV(ss)) MXINV(ss) = m;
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
  const f64 Rth = 1.0 / SsShortCircuit(ss);
  if (Roff < Rth) {
    std::string th = textio::fmt_G(Rth, 23, 16);
    while (!th.empty() && th.back() == ' ') th.pop_back();
    COMP_MESSAGE(0, 0, 2, 2, head());
    COMP_MESSAGE(0, 0, 2, -1, std::to_string(ss) + " must be larger than the ideal branch threshold " + th);
    ABNORMAL_END(name, 0);
  }
  SwGOff(br, ss) = 1.0 / Roff;
  SwEOn(br, ss) = -Eon;
  SwEOff(br, ss) = -Eoff;
  SwFraction(br, ss) = 1.5;
  GEQ(br, ss) = SwGOff(br, ss);
  EBR(br, ss) = SwEOff(br, ss);
  bool ideal_on = false;
  if (std::fabs(Ron) < Rth) {
    IdealSubsystem(ss) = kTrue;
    SwGOn(br, ss) = 0.0;
    ideal_on = true;
  } else {
    SwGOn(br, ss) = 1.0 / Ron;
  }
  // Mid-point rule on the present conductance.
  const bool on = ideal_on ? GEQ(br, ss) < SwGOff(br, ss) / 2.0 : GEQ(br, ss) > (SwGOn(br, ss) + SwGOff(br, ss)) / 2.0;
  if (on) {
    // Ideal only with a zero ON conductance, whatever the branch data said
    // (SWBR_CLOSE itself only ever sets the mark).
    IDEALBR(br, ss) = kFalse;
    SWBR_CLOSE(ss, br, 6, 0.0);
  } else {
    SWBR_OPEN(ss, br, 6, 0.0);
  }
}

namespace {

// The conductance and source voltage of one switch state into the branch,
// with the switching test that follows.
void take_state(int32 ss, int32 br, bool open, int32 iorv, f64 threshold) {
  const f64 E = open ? SwEOff(br, ss) : SwEOn(br, ss);
  OPENBR(br, ss) = to_logical(open);
  GEQ(br, ss) = open ? SwGOff(br, ss) : SwGOn(br, ss);
  EBR(br, ss) = E;
  EBRD(br, ss) = E;
  SOURCE(br, ss) = to_logical(std::fabs(E) > 1e-20);
  IORV(br, ss) = iorv;
  SwThreshold(br, ss) = threshold;
}

}  // namespace

void SWBR_OPEN(int32 ss, int32 br, int32 iorv, f64 threshold) {
  take_state(ss, br, true, iorv, threshold);
  IDEALBR(br, ss) = kFalse;
  MXINV_LOWER(ss, IEF(br, ss), IET(br, ss));
}

void SWBR_CLOSE(int32 ss, int32 br, int32 iorv, f64 threshold) {
  take_state(ss, br, false, iorv, threshold);
  if (SwGOn(br, ss) == 0.0) IDEALBR(br, ss) = kTrue;
  MXINV_LOWER(ss, IEF(br, ss), IET(br, ss));
}

}  // namespace korva
