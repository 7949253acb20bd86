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

using namespace net;

namespace {

inline int32 nint(f64 x) { return static_cast<int32>(std::lround(x)); }

std::string time_text() {
  return std::string(textio::rtrim(textio::fmt_G(g_run.InterpTime, 23, 16)));
}

// The three-line information on an arrester that switches too often; the
// texts are only built when the message is due.
void arrester_message(int32 ss, int32 br, const char* what) {
  COMP_MESSAGE(0, 0, 0, 3, "Arrester in branch " + std::to_string(br) + " of subsystem ");
  COMP_MESSAGE(0, 0, 0, 0, std::to_string(ss) + what);
  COMP_MESSAGE(0, 0, 0, -1, "at time " + time_text());
}

// Consecutive reversals of direction within the step, signed by the last one.
int32 reversal_count(int32 br, int32 dir) {
  int32 c = SwStepCount(br);
  if (dir > 0)
    c = c < 0 ? 1 - c : 0;
  else
    c = c >= 0 ? -c - 1 : 0;
  SwStepCount(br) = c;
  return c;
}

void arrester(int32 ss, int32 br) {
  const int32 dir = nint(SwEOn(br, ss));
  const int32 nf = IEF(br, ss);
  const int32 nt = IET(br, ss);
  const f64 v = (nf != 0 ? NodeVoltage(nf, ss) : 0.0) - (nt != 0 ? NodeVoltage(nt, ss) : 0.0);
  const int32 c = reversal_count(br, dir);
  if (std::abs(c) == 5) arrester_message(ss, br, " had excessive switching in one time step ");
  if (std::abs(c) >= 10) {
    SwEnable(br) = kFalse;
    arrester_message(ss, br, " reached maximum number of switching in one time step ");
  }
  const int32 p = nint(SwGOff(br, ss));
  const int32 m = nint(SwEOff(br, ss));
  const int32 j = std::abs(nint(dir + SwThreshold(br, ss)));
  SwGOn(br, ss) = STOR(p + 1 + j);
  SwEOn(br, ss) = v >= 0.0 ? -STOR(p + m + 1 + j) : STOR(p + m + 1 + j);
  OPENBR(br, ss) = kFalse;
  GEQ(br, ss) = SwGOn(br, ss);
  EBR(br, ss) = EBRD(br, ss) = SwEOn(br, ss);
  SOURCE(br, ss) = to_logical(std::fabs(SwEOn(br, ss)) > 1e-20);
  IORV(br, ss) = 5;
  SwThreshold(br, ss) = dir + SwThreshold(br, ss);
  if (GEQ(br, ss) == 0.0) IDEALBR(br, ss) = kTrue;
  MXINV_LOWER(ss, nf, nt);
}

void piecewise(int32 ss, int32 br, int32 r, f64 F) {
  const int32 k = -r;
  const int32 r0 = RTCI(k);
  const int32 n = RTCI(k + 1);
  int32 s = RTCI(k + 2);
  const int32 dir = RTCI(k + 3);
  const int32 b2 = RTCI(k + 4);
  const int32 c = reversal_count(br, dir);
  if (std::abs(c) == 10) SwEnable(br) = kFalse;
  s = dir + s;
  if (s == 0)
    GEQ(br, ss) = 0.0;
  else
    GEQ(br, ss) = (g_run.DELT / 2.0) / RTCF(r0 + n + 1 + std::abs(s)) - GEQ(b2, ss);
  RTCI(k + 2) = s;
  RTCF(r0 + 3 * n + 1) = static_cast<f64>(g_run.StepCount) + F;
  MXINV_LOWER(ss, IEF(br, ss), IET(br, ss));
}

void electronic(int32 ss, int32 br, int32 r, int32 kind) {
  const int32 c = SwStepCount(br) - 1;
  SwStepCount(br) = c;
  if (c <= 0) {
    SwEnable(br) = kFalse;
    COMP_MESSAGE(0, 0, 0, 2, "Power Electronic Switch in branch " + std::to_string(br) + " of subsystem ");
    COMP_MESSAGE(0, 0, 0, -1, std::to_string(ss) + " reached maximum number of switching in one time step.");
  }
  const int32 f = STORI(r + 2);
  const int32 g = STORI(r + 7);
  if (!is_true(OPENBR(br, ss))) {
    STOR(g + 11) = g_run.InterpTime;
    OPENBR(br, ss) = kTrue;
    GEQ(br, ss) = SwGOff(br, ss);
    EBR(br, ss) = EBRD(br, ss) = SwEOff(br, ss);
    SOURCE(br, ss) = to_logical(std::fabs(SwEOff(br, ss)) > 1e-20);
    IORV(br, ss) = kind == 10 ? 3 : 6;
    SwThreshold(br, ss) = STORF(f + 2);
    IDEALBR(br, ss) = kFalse;
  } else {
    STOR(g + 10) = g_run.InterpTime;
    OPENBR(br, ss) = kFalse;
    GEQ(br, ss) = SwGOn(br, ss);
    EBR(br, ss) = EBRD(br, ss) = SwEOn(br, ss);
    SOURCE(br, ss) = to_logical(std::fabs(SwEOn(br, ss)) > 1e-20);
    IORV(br, ss) = -13;
    SwThreshold(br, ss) = STORF(f + 1);
    if (SwGOn(br, ss) == 0.0) IDEALBR(br, ss) = kTrue;
  }
  MXINV_LOWER(ss, IEF(br, ss), IET(br, ss));
}

void plain(int32 ss, int32 br) {
  if (is_true(OPENBR(br, ss))) {
    OPENBR(br, ss) = kFalse;
    GEQ(br, ss) = SwGOn(br, ss);
    EBR(br, ss) = EBRD(br, ss) = SwEOn(br, ss);
    SOURCE(br, ss) = to_logical(std::fabs(SwEOn(br, ss)) > 1e-20);
    if (SwGOn(br, ss) == 0.0) IDEALBR(br, ss) = kTrue;
  } else {
    OPENBR(br, ss) = kTrue;
    GEQ(br, ss) = SwGOff(br, ss);
    EBR(br, ss) = EBRD(br, ss) = SwEOff(br, ss);
    SOURCE(br, ss) = to_logical(std::fabs(SwEOff(br, ss)) > 1e-20);
    IDEALBR(br, ss) = kFalse;
  }
  IORV(br, ss) = 6;
  SwThreshold(br, ss) = 0.0;
  MXINV_LOWER(ss, IEF(br, ss), IET(br, ss));
}

}  // namespace

void SWITCHBR(int32 ss, f64 F) {
  const int32 nsw = SwitchCount(ss);
  for (int32 k = 1; k <= nsw; ++k) {
    const int32 br = SwitchList(k, ss);
    if (F < SwFraction(br, ss) || !is_true(SwEnable(br))) {
      SwFraction(br, ss) = 1.5;
      continue;
    }
    const int32 a = std::abs(IORV(br, ss));
    const int32 r = THISBR(br, ss);
    const int32 kind = r > 0 ? STORI(r) : 0;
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
