#include "components/breakers.hpp"

#include <cmath>
#include <cstdlib>

#include "controls/branch_measures.hpp"
#include "network/net_arrays.hpp"
#include "network/network.hpp"
#include "run/run_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/numbered_messages.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {


enum class BreakerKind { Plain, Entry, Safe };

// Sets the branch resistance seen by the meters: Roff open, Ron closed.
inline void set_branch_r(int32 b, int32 ss, f64 Ron, f64 Roff) {
  g_branch.BRANCH_R(b, ss) = is_true(g_branch.OPENBR(b, ss)) ? Roff : (Ron > 1e-12 ? Ron : 1e-12);
}

// A run continued from a snapshot: refresh the conductance of the state
// that is not applied now, unless the resistances are inconsistent. Out of
// line, as the breakers' per-step path never takes it.
[[gnu::noinline, gnu::cold]] void refresh_idle_state(BreakerKind kind, int32 ss, int32 b, f64 Ron, f64 Roff) {
  if (Ron >= Roff) {
    if (kind == BreakerKind::Plain) {
      textio::FreeLine().text("OFF resistance of switch must be larger than ON res.").write();
      textio::FreeLine().text("Proceeding with original values.").write();
    } else {
      COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1,
                   "OFF resistance of switch must be larger than ON resistance, Proceeding with original values.");
    }
  } else if (!is_true(g_branch.OPENBR(b, ss))) {
    g_branch.SwGOff(b, ss) = 1.0 / Roff;
  } else {
    g_branch.SwGOn(b, ss) = std::fabs(Ron) >= 1.0 / g_switch.SsShortCircuit(ss) ? 1.0 / Ron : 0.0;
  }
}

[[gnu::noinline, gnu::cold]] void safety_turnoff_line(int32 ss, int32 b) {
  textio::FreeLine()
      .text("BREAKER:Safety turnoff at nodes:")
      .integer(g_branch.IEF(b, ss))
      .integer(g_branch.IET(b, ss))
      .text("ss:")
      .integer(ss)
      .write();
}

// The breakers and spark gaps write IORV only with codes other than an
// arrester's 5: such a write changes the branch kinds (see
// branch_kinds_may_change) only where the code it replaces was 5. Their
// switchings (SWBR_OPEN, SWBR_CLOSE) mark the kinds themselves.

// The whole step of a breaker: the read-data pass and the first step of a
// run, and the switchings. Out of line, so that the per-step path below
// (breaker_step) keeps no registers of its own.
[[gnu::noinline]] void breaker_full(BreakerKind kind, int32 ss, int32 br, f64 Ron, f64 Roff, f64 X, int32 immediate,
                                    int32 state) {
  const int32 b = std::abs(br);

  if (g_run.ReadDataPass) SWBR_INIT(ss, br, Ron, Roff, 0.0, 0.0, "BREAKER");

  if (kind != BreakerKind::Safe && g_run.FirstStep && !g_run.ReadDataPass) refresh_idle_state(kind, ss, b, Ron, Roff);

  const f64 I = g_branch.CBR(b, ss);
  const int32 code = g_solve.IORV(b, ss);
  g_solve.SwFraction(b, ss) = 1.5;

  if (is_true(g_branch.OPENBR(b, ss))) {
    g_solve.IORV(b, ss) = 6;
    if (code == 5) branch_kinds_may_change(ss);
    if (state == 1) SWBR_CLOSE(ss, b, 6, 0.0);
    set_branch_r(b, ss, Ron, Roff);
    return;
  }

  // Closed and armed: the current has passed the margin since the arming.
  const bool passed = (code == 13 && I >= -X) || (code == -13 && I <= X);
  if (passed) {
    SWBR_OPEN(ss, b, 6, X);
    if (kind == BreakerKind::Safe && is_true(g_solve.SsInterpolate(ss))) safety_turnoff_line(ss, b);
    set_branch_r(b, ss, Ron, Roff);
    return;
  }

  // Closed, not armed or not yet crossed.
  if (state != 0) {
    g_solve.IORV(b, ss) = 6;
    if (code == 5) branch_kinds_may_change(ss);
  } else if (immediate != 0) {
    SWBR_OPEN(ss, b, 6, X);
  } else if (I > X) {
    g_solve.IORV(b, ss) = -13;
    if (code == 5) branch_kinds_may_change(ss);
    if (kind != BreakerKind::Safe) g_branch.SwThreshold(b, ss) = X;
  } else if (I < -X) {
    g_solve.IORV(b, ss) = 13;
    if (code == 5) branch_kinds_may_change(ss);
    if (kind != BreakerKind::Safe) g_branch.SwThreshold(b, ss) = -X;
  } else if (kind != BreakerKind::Safe) {
    SWBR_OPEN(ss, b, 6, X);
  }
  set_branch_r(b, ss, Ron, Roff);
}

// A breaker's step. The two states it keeps in most steps (open and
// commanded open, closed and commanded closed, neither armed) are done
// here; every other case, and the read-data pass and first step, goes to
// breaker_full, which does the same writes in the same order from the
// start (the writes here come only after the tests that route a case).
inline void breaker_step(BreakerKind kind, int32 ss, int32 br, f64 Ron, f64 Roff, f64 X, int32 immediate,
                         int32 state) {
  if (g_run.ReadDataPass || g_run.FirstStep) return breaker_full(kind, ss, br, Ron, Roff, X, immediate, state);
  const int32 b = std::abs(br);
  const int32 code = g_solve.IORV(b, ss);
  if (is_true(g_branch.OPENBR(b, ss))) {
    if (state == 1) return breaker_full(kind, ss, br, Ron, Roff, X, immediate, state);
    g_solve.SwFraction(b, ss) = 1.5;
    g_solve.IORV(b, ss) = 6;
    if (code == 5) branch_kinds_may_change(ss);
    g_branch.BRANCH_R(b, ss) = Roff;
    return;
  }
  if (state == 0 || code == 13 || code == -13) return breaker_full(kind, ss, br, Ron, Roff, X, immediate, state);
  g_solve.SwFraction(b, ss) = 1.5;
  g_solve.IORV(b, ss) = 6;
  if (code == 5) branch_kinds_may_change(ss);
  g_branch.BRANCH_R(b, ss) = Ron > 1e-12 ? Ron : 1e-12;
}

}  // namespace

void BREAKER1(f64 Ron, f64 Roff, f64 X) {
  if (Roff <= Ron) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "Open resistance must be greater than closed resistance");
    ABNORMAL_END("BREAKER1", 0);
  }
  g_stor.RTCF(g_ptrs.NRTCF) = std::fabs(X);
  g_ptrs.NRTCF += 1;
}

void BREAKER(int32 ss, int32 br, f64 Ron, f64 Roff, int32 immediate, int32 state) {
  const f64 X = g_stor.RTCF(g_ptrs.NRTCF);
  g_ptrs.NRTCF += 1;
  breaker_step(BreakerKind::Plain, ss, br, Ron, Roff, X, immediate, state);
}

void BREAKER_ENT(int32 ss, int32 br, f64 Ron, f64 Roff, f64 X, int32 immediate, int32 state) {
  breaker_step(BreakerKind::Entry, ss, br, Ron, Roff, std::fabs(X), immediate, state);
}

void BREAKER_SAFE(int32 ss, int32 br, f64 Ron, f64 Roff, int32 immediate, int32 state) {
  breaker_step(BreakerKind::Safe, ss, br, Ron, Roff, 0.0, immediate, state);
}

void FAULT_3PH(int32 ss, int32 bab, int32 bbc, int32 bac, int32 ba, int32 bb, int32 bc, int32 immediate, int32 state,
               int32 type, f64 RonMax) {
  const f64 R1 = g_stor.RTCF(g_ptrs.NRTCF);
  const f64 X1 = g_stor.RTCF(g_ptrs.NRTCF + 1);
  g_ptrs.NRTCF += 2;
  const f64 Ron = 0.01 * R1 < RonMax ? 0.01 * R1 : RonMax;

  // Phases of each fault type: 1-7 to ground, 8-11 between phases.
  static constexpr bool kA[12] = {false, true, false, false, true, true, false, true, true, true, false, true};
  static constexpr bool kB[12] = {false, false, true, false, true, false, true, true, true, false, true, true};
  static constexpr bool kC[12] = {false, false, false, true, false, true, true, true, false, true, true, true};
  const bool known = type >= 1 && type <= 11;
  const bool A = known && kA[type], B = known && kB[type], C = known && kC[type];

  int32 ca = 0, cb = 0, cc = 0, cab = 0, cbc = 0, cac = 0;
  if (state == 1) {
    if (type >= 1 && type <= 7) {
      ca = A;
      cb = B;
      cc = C;
    } else {
      cab = A && B;
      cbc = B && C;
      cac = A && C;
    }
  }
  BREAKER_ENT(ss, ba, Ron, R1, X1, immediate, ca);
  BREAKER_ENT(ss, bb, Ron, R1, X1, immediate, cb);
  BREAKER_ENT(ss, bc, Ron, R1, X1, immediate, cc);
  BREAKER_ENT(ss, bab, Ron, R1, X1, immediate, cab);
  BREAKER_ENT(ss, bbc, Ron, R1, X1, immediate, cbc);
  BREAKER_ENT(ss, bac, Ron, R1, X1, immediate, cac);
}

void SPARKGAP(int32 ss, int32 br, f64 Ron, f64 Roff, f64 Vbreak) {
  const int32 b = std::abs(br);
  const f64 Vb = std::fabs(Vbreak);
  if (g_run.ReadDataPass) SWBR_INIT(ss, br, Ron, Roff, 0.0, 0.0, "SPARKGAP");

  const f64 I = g_branch.CBR(b, ss);
  const f64 Iprev = g_stor.STORF(g_ptrs.NSTORF);
  g_solve.SwFraction(b, ss) = 1.5;
  g_branch.BRANCH_R(b, ss) = Roff;
  const bool interpolate = is_true(g_solve.SsInterpolate(ss));

  if (is_true(g_branch.OPENBR(b, ss))) {
    if (interpolate) {
      if (g_solve.IORV(b, ss) == 5) branch_kinds_may_change(ss);
      g_solve.IORV(b, ss) = 4;
      g_branch.SwThreshold(b, ss) = Vb;
    } else if (std::fabs(BR_VOLTAGE(ss, b)) > Vb) {
      SWBR_CLOSE(ss, b, 6, 0.0);
    }
  } else if (interpolate) {
    if (g_solve.IORV(b, ss) == 5) branch_kinds_may_change(ss);
    g_solve.IORV(b, ss) = 2;
    g_branch.SwThreshold(b, ss) = 0.0;
  } else if (Iprev * I <= 0.0) {
    SWBR_OPEN(ss, b, 6, 0.0);
  }
  g_stor.STORF(g_ptrs.NSTORF) = I;
  g_ptrs.NSTORF += 1;
}

void PREINS_CHECK(f64 Ron, f64 Roff, f64 Rpre, std::string_view name) {
  if (Ron < Rpre && Rpre < Roff) return;
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "Pre-insertion resistance must be between ON and OFF resistances");
  ABNORMAL_END(name, 0);
}

}  // namespace korva
