/*
 * Turns simulation time, a command and measured signals into 0 or 1 outputs. TBREAK and TFAULT
 * share one timing rule with a single stored period start. The four sequencer entry points only
 * pack their arguments for one common routine, which remembers the last command, the time of its
 * last edge and a count per phase. STATBRK stores the delay limits that STATBRK_STEP reads back
 * before drawing a random opening delay for each of three poles. State is found through running
 * pointers, so calls must keep the same order in every step.
 */
#include "components/timed_breakers.hpp"

#include <cmath>
#include <cstdlib>

#include "input/component_checks.hpp"
#include "network/net_arrays.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/random.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

// Lies so far in the past that ordinary delays have already run out: a sequencer that starts with
// cmd 0 gives 1 on its delayed outputs at once.
constexpr f64 kNever = -1e10;

// The timing of TBREAK on its slot; T1 != T2.
int32 tbreak_logic(f64 T1, f64 T2, int32 mode, f64& S) {
  const f64 t = g_run.TIME;
  // The output turns 1 at T1 and 0 at T2, whichever comes first. T1 = 3 and T2 = 1 therefore give
  // 1 before time 1, 0 from 1 up to 3, and 1 afterwards.
  if (mode != 1) {
    if (T1 < T2) return (T1 <= t && t < T2) ? 1 : 0;
    return (T2 <= t && t < T1) ? 0 : 1;
  }
  // The later of the two times is the period, and S is the start of the current one. T1 = 1 and T2
  // = 3 give 1 over 1 to 3, then over 4 to 6. S moves by at most one period per call, so the
  // period must be longer than the time step.
  if (T1 < T2) {
    if (t >= S + T2) {
      S += T2;
      return 0;
    }
    return t >= S + T1 ? 1 : 0;
  }
  if (t >= S + T1) {
    S += T1;
    return 1;
  }
  return t < S + T2 ? 1 : 0;
}

// One sequencer of np phases (1 or 3). T: np delayed-output delays plus np
// more for the three-phase form (T[0..5]); outputs out[0..2*np-1]: the
// delayed outputs first, then the crossing outputs.
void sequencer(int32 np, bool timed_form, int32 cmd, int32 mode, const f64* T, f64 Tc, const f64* x, int32** out) {
  const int32 ri = g_ptrs.NSTORI, rf = g_ptrs.NSTORF;
  int32& prev = g_stor.STORI(ri);
  f64& stamp = g_stor.STORF(rf);
  const f64 t = g_run.TIME;
  // Setting prev to cmd hides any edge in this pass, so the initial command counts as long
  // established.
  if (g_run.ReadDataPass) {
    prev = cmd;
    stamp = kNever;
  }
  const int32 ndel = np == 1 ? 2 : 6;  // delayed outputs with their own delays
  if (cmd == 0) {
    // Only a change from exactly 1 to 0 starts the delays, so cmd has to be 0 or 1.
    if (prev == 1) stamp = t;
    if (np == 1) {
      *out[0] = t >= stamp + T[0] ? 1 : 0;
      *out[1] = t >= stamp + T[1] ? 1 : 0;
    } else {
      for (int32 k = 0; k < ndel; ++k) *out[k] = t >= stamp + T[k] ? 1 : 0;
    }
  } else {
    const bool rising = prev == 0;
    if (np == 1)
      *out[0] = 0;
    else
      for (int32 k = 0; k < 3; ++k) *out[k] = 0;
    // The timed form reuses the stamp for the closing time; the next falling edge overwrites it
    // before the opening delays are tested.
    if (timed_form && rising) stamp = t;
    for (int32 p = 0; p < np; ++p) {
      int32& count = g_stor.STORI(ri + 1 + p);
      f64& xprev = g_stor.STORF(rf + 1 + p);
      if (rising) {
        // A count of 0 holds the crossing output at 1. With a fixed delay of zero or less the
        // count starts at 1, so the output drops on the edge itself.
        count = (timed_form && mode != 0 && Tc <= 0.0) ? 1 : 0;
        xprev = x[p];
      } else {
        if (timed_form && mode != 0) {
          // The second set of outputs drops once Tc has passed or, without timing, when x changes
          // sign: 0.4 followed by -0.2 gives a negative product.
          if (t >= stamp + Tc) count += 1;
        } else if (x[p] * xprev < 0.0) {
          count += 1;
        }
        if (g_run.ReadDataPass) count = 1;
        xprev = x[p];
      }
      *out[np == 1 ? 1 : 3 + p] = count == 0 ? 1 : 0;
    }
  }
  prev = cmd;
  // Both command branches consume the same slots, which keeps the models that follow on their own
  // data.
  g_ptrs.NSTORI = ri + 1 + np;
  g_ptrs.NSTORF = rf + 1 + np;
}

}  // namespace

void TBREAK(f64 T1, f64 T2, int32 mode, int32& out) {
  g_ptrs.NEXC += 1;
  if (T1 == T2) {
    out = 0;
    textio::FreeLine().text("ERROR: Breaker on/off times are the same").write();
    ABNORMAL_END("TBREAK", 0);
  }
  out = tbreak_logic(T1, T2, mode, g_nodes.STOR(g_ptrs.NEXC));
}

void TFAULT(f64 T1, f64 T2, int32 mode, int32& out) {
  if (T1 == T2) {
    out = 0;
    // No slot is taken here, so the pointer has to stay put for equal times in the data pass as
    // well.
    if (g_run.ReadDataPass) return;
    textio::FreeLine().text("ERROR: Fault duration is zero").write();
    ABNORMAL_END("TFAULT", 0);
  }
  g_ptrs.NEXC += 1;
  out = 1 - tbreak_logic(T1, T2, mode, g_nodes.STOR(g_ptrs.NEXC));
}

void SEQUENCER_1(int32 cmd, f64 Ta, f64 Tb, f64 x, int32& out1, int32& out2) {
  const f64 T[2] = {Ta, Tb};
  int32* out[2] = {&out1, &out2};
  sequencer(1, false, cmd, 0, T, 0.0, &x, out);
}

void SEQUENCER_3(int32 cmd, f64 T1, f64 T2, f64 T3, f64 T4, f64 T5, f64 T6, f64 xa, f64 xb, f64 xc, int32& out1,
                 int32& out2, int32& out3, int32& out4, int32& out5, int32& out6) {
  const f64 T[6] = {T1, T2, T3, T4, T5, T6};
  const f64 x[3] = {xa, xb, xc};
  int32* out[6] = {&out1, &out2, &out3, &out4, &out5, &out6};
  sequencer(3, false, cmd, 0, T, 0.0, x, out);
}

void SEQUENCER_1M(int32 cmd, int32 mode, f64 Ta, f64 Tb, f64 Tc, f64 x, int32& out1, int32& out2) {
  const f64 T[2] = {Ta, Tb};
  int32* out[2] = {&out1, &out2};
  sequencer(1, true, cmd, mode, T, Tc, &x, out);
}

void SEQUENCER_3M(int32 cmd, int32 mode, f64 T1, f64 T2, f64 T3, f64 T4, f64 T5, f64 T6, f64 Tc, f64 xa, f64 xb,
                  f64 xc, int32& out1, int32& out2, int32& out3, int32& out4, int32& out5, int32& out6) {
  const f64 T[6] = {T1, T2, T3, T4, T5, T6};
  const f64 x[3] = {xa, xb, xc};
  int32* out[6] = {&out1, &out2, &out3, &out4, &out5, &out6};
  sequencer(3, true, cmd, mode, T, Tc, x, out);
}

void STATBRK(f64 Tmin, f64 Tmax, f64 Nsd) {
  bool bad = false;
  auto check = [&](bool fails, const char* text) {
    if (!fails) return;
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
    bad = true;
  };
  check(Tmin >= Tmax, "Maximum delay should be more than the minimum delay");
  check(Tmax <= 0.0, "Unrealistic delay times");
  check(Nsd <= 0.0, "Unrealistic number of standard deviations");
  // The run ends only after the three checks, so that one attempt reports all wrong values.
  if (bad) ABNORMAL_END("STATBRK", 0);
  const int32 p = g_ptrs.NRTCF;
  g_stor.RTCF(p) = Tmin;
  g_stor.RTCF(p + 1) = Tmax;
  g_stor.RTCF(p + 2) = Nsd;
  g_ptrs.NRTCF = p + 3;
}

void STATBRK_STEP(int32 seed, int32 cmd, int32& outA, int32& outB, int32& outC) {
  const int32 p = g_ptrs.NRTCF, ri = g_ptrs.NSTORI, rf = g_ptrs.NSTORF;
  const f64 Tmin = g_stor.RTCF(p), Tmax = g_stor.RTCF(p + 1), Nsd = g_stor.RTCF(p + 2);
  g_ptrs.NRTCF = p + 3;
  int32& prev = g_stor.STORI(ri);
  int32* state = &g_stor.STORI(ri + 1) - 1;  // state[1..3]
  int32& sd = g_stor.STORI(ri + 4);
  if (g_run.ReadDataPass) {
    prev = cmd;
    state[1] = state[2] = state[3] = cmd;
  }
  if (g_run.FirstStep) {
    // The running seed is set once, at the first step; seed 0 takes it from the clock. Slot ri + 5
    // keeps the starting value.
    sd = std::abs(seed);
    if (seed == 0) CLOCK_SEED(sd);
    g_stor.STORI(ri + 5) = sd;
  }
  const f64 t = g_run.TIME;
  if (cmd == 0) {
    if (prev == 1) {
      // Each pole draws its own delay on the falling edge and stays at 1 until its time is
      // reached. At t = 0.1, delays of 0.002 and 0.005 open two poles at 0.102 and 0.105.
      for (int32 k = 1; k <= 3; ++k) {
        f64 d = 0.0;
        RANDOM_VALUE(sd, 1, Tmin, Tmax, Nsd, d);
        g_stor.STORF(rf + k - 1) = t + d;
        state[k] = 1;
      }
    }
    for (int32 k = 1; k <= 3; ++k)
      if (state[k] > 0 && g_stor.STORF(rf + k - 1) <= t) state[k] = 0;
  } else {
    // Closing has no delay and also cancels openings that are still pending.
    state[1] = state[2] = state[3] = 1;
  }
  prev = cmd;
  outA = state[1];
  outB = state[2];
  outC = state[3];
  g_ptrs.NSTORI = ri + 6;
  g_ptrs.NSTORF = rf + 3;
}

void RTCF_STORE2(f64 a, f64 b) {
  g_stor.RTCF(g_ptrs.NRTCF) = a;
  g_stor.RTCF(g_ptrs.NRTCF + 1) = b;
  g_ptrs.NRTCF += 2;
}

void SWINT5(int32, int32, int32, f64, f64, int32, f64) { DISCONTINUED("SWINT5"); }

}  // namespace korva
