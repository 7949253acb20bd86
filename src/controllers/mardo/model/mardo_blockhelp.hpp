// Small pieces that the control blocks of the Mardo model repeat: the
// first-order filter with restart, the rate limiter, the accumulating timer,
// the one-step extension of a flag, the pre-FRT history, the saturating step
// counter, the kept reciprocal, the trailing-breakpoint rule of the curves,
// the SysStateMode table and the choice between two parameter sets.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "controllers/mardo/frame/mardo_params.hpp"

namespace korva::mardo {

inline constexpr float kMrdFltMax = FLT_MAX;  // 3.4028235e38: no limit
inline constexpr float kMrdRateKey = 16.666666f;  // rate key to power units per second
inline constexpr std::uint32_t kMrdCountMax = 0xFFFFFFFFu;

// The smaller / larger of two operands, a NaN operand giving way to the other.
// The ordered comparison already gives b when a is NaN (and when both are),
// so only a NaN b with a number a needs its own test.
inline float mrd_Min(float a, float b) { return (b != b && a == a) ? a : (a < b ? a : b); }
inline float mrd_Max(float a, float b) { return (b != b && a == a) ? a : (a > b ? a : b); }

// Step counter that stops at its largest value.
inline void mrd_CountUp(std::uint32_t& c) {
  if (c != kMrdCountMax) ++c;
}

// A counter compared with a time key in seconds (25 steps a second).
inline bool mrd_CountReached(std::uint32_t c, float seconds) {
  return static_cast<float>(c) >= seconds * 25.0f;
}

// First-order filter that restarts from its input whenever it becomes active;
// tau <= 0 (or NaN) leaves it inactive. Returns whether it ran; out holds the
// filtered value when it did.
inline bool mrd_Filter(float x, float tau, float Ts, float& out, float& mem, std::uint8_t& reset, std::uint8_t& on) {
  if (!(tau > 0.0f)) {
    on = 0;
    return false;
  }
  if (!on) {
    reset = 1;
    mem = 0.0f;
    on = 1;
  }
  const float a = 1.0f - std::exp(-Ts / (tau > 1e-9f ? tau : 1e-9f));
  const float b = reset ? x : mem;
  out = a * (x - b) + b;
  reset = 0;
  mem = out;
  return true;
}

// y moves towards x by at most step. A target that is not a finite number
// leaves y as it was, and a y that is not one (a damaged or restored state)
// takes the next finite target at once: one bad sample cannot latch the
// limiter.
inline float mrd_RateLimit(float& y, float x, float step) {
  if (!std::isfinite(x)) return y;
  if (!std::isfinite(y)) return y = x;
  float d = x - y;
  if (d > step) d = step;
  else if (d < -step) d = -step;
  y = y + d;
  return y;
}

// Rise/fall limiter: at most up upwards and dn downwards per step; targets
// and states that are not finite numbers as in mrd_RateLimit.
inline float mrd_RateLimit2(float& y, float x, float up, float dn) {
  if (!std::isfinite(x)) return y;
  if (!std::isfinite(y)) return y = x;
  float d = x - y;
  if (d > up) d = up;
  else if (d < -dn) d = -dn;
  y = y + d;
  return y;
}

// Accumulating timer: 0 while cond is false; else its previous value plus its
// previous increment, the increment being Ts while cond holds.
inline float mrd_Timer(float& t, float& inc, bool cond, float Ts) {
  t = cond ? t + inc : 0.0f;
  inc = cond ? Ts : 0.0f;
  return t;
}

// A flag extended by one step: true while x is set and in the step after it fell.
template <class T>
inline bool mrd_Extend(bool x, T& prev) {
  const bool e = x || prev != 0;
  prev = static_cast<T>(x ? 1 : 0);
  return e;
}

// Rising edge of x against its previous value (kept in prev).
template <class T>
inline bool mrd_Rising(bool x, T& prev) {
  const bool r = x && prev == 0;
  prev = static_cast<T>(x ? 1 : 0);
  return r;
}

// Pre-FRT hold over a 20-value history of a quantity's previous values: the
// delayed value is the one 1 + min(n, 20) steps back; the captured value
// follows it while hold is clear and keeps it while hold is set. prev is the
// quantity's value of the previous step; the history is filled with it in
// the very first step. Returns the captured value.
inline float mrd_PreFrtHold(float* hist, std::uint8_t& first, float& held, float prev, bool hold, std::int32_t n) {
  if (first) {
    first = 0;
    for (int j = 0; j < 20; ++j) hist[j] = prev;
  }
  const std::int32_t m = n < 0 ? 0 : (n > 20 ? 20 : n);
  const float delayed = m == 0 ? prev : hist[20 - m];
  if (!hold) held = delayed;
  std::memmove(hist, hist + 1, sizeof(float) * 19);
  hist[19] = prev;
  return held;
}

// Latch with a hold time: set by trigger; its timer runs while the latch was
// set in the previous step and restarts on every trigger; the latch drops in
// a step without trigger once the timer has reached tLatch.
inline bool mrd_TimedLatch(bool trigger, std::uint8_t& latch, std::uint8_t& run, float& tm, float& inc, float tLatch,
                           float Ts) {
  mrd_Timer(tm, inc, run != 0, Ts);
  if (trigger) {
    latch = 1;
    tm = 0.0f;
  } else if (latch && tm >= tLatch) {
    latch = 0;
  }
  run = latch;
  return latch != 0;
}

// Pulse of N steps from a rising edge rise, over a history of the last 100
// edges (oldest first), which it then shifts.
inline bool mrd_EdgePulse(bool rise, std::uint8_t* hist100, std::uint8_t& pulse, std::int32_t n) {
  const std::int32_t N = n < 1 ? 1 : (n > 100 ? 100 : n);
  if (pulse) {
    pulse = (hist100[100 - N] != 0 && !rise) ? 0 : 1;
  } else {
    pulse = rise ? 1 : 0;
  }
  std::memmove(hist100, hist100 + 1, 99);
  hist100[99] = rise ? 1 : 0;
  return pulse != 0;
}

// A delay-sample key as an unsigned count (a negative key counts as 0).
inline std::uint32_t mrd_Samples(std::int32_t n) { return n < 0 ? 0u : static_cast<std::uint32_t>(n); }

// The frequency droop's recovery and active flags as a block uses them: with
// FrqDroop.EnaRamp 0 extended by one step (kept in recovPrev, activePrev),
// else as they come.
template <class T>
inline void mrd_DroopFlags(const MardoParameters* P, std::uint16_t recovRamp, std::uint16_t droopActive,
                           T& recovPrev, T& activePrev, std::uint8_t& recovExtOut, std::uint8_t& activeExtOut,
                           bool& recov, bool& active) {
  const bool recovExt = mrd_Extend(recovRamp != 0, recovPrev);
  const bool activeExt = mrd_Extend(droopActive != 0, activePrev);
  recovExtOut = recovExt ? 1 : 0;
  activeExtOut = activeExt ? 1 : 0;
  const bool useExt = P->i(kP_FrqDroop_EnaRamp) == 0;
  recov = useExt ? recovExt : recovRamp != 0;
  active = useExt ? activeExt : droopActive != 0;
}

// The PI band of the active-power controllers around their pilot part, in
// percent: upper = min(limPc, upperPc, 100 - max(pilotPc, 0)); lower =
// min(-pilotPc, 0) when lowerPc is exactly 0, else max(-100 - min(pilotPc, 0),
// lowerPc).
inline void mrd_PilotBand(float limPc, float upperPc, float lowerPc, float pilotPc, float& upper, float& lower) {
  upper = mrd_Min(mrd_Min(limPc, upperPc), 100.0f - mrd_Max(pilotPc, 0.0f));
  lower = lowerPc == 0.0f ? mrd_Min(-pilotPc, 0.0f) : mrd_Max(-100.0f - mrd_Min(pilotPc, 0.0f), lowerPc);
}

// The active-power controllers' result: (pilot + PI) percent of nom plus the
// feed-forward offset, clamped to +-nom.
inline float mrd_PilotOutput(float pilotPc, float piOut, float nom, float ffOfs) {
  const float out = (pilotPc + piOut) * nom / 100.0f + ffOfs;
  return out > nom ? nom : (out < -nom ? -nom : out);
}

// 1 / |b| with the basis kept: recomputed only when the basis changes (a NaN
// basis always counts as changed); a zero magnitude gives 1e15. The kept
// values start at 0, so a basis of 0 from the first step leaves the
// reciprocal 0.
inline float mrd_KeptReciprocal(float b, float& basis, float& recip) {
  if (!(b == basis)) {
    const float m = std::fabs(b);
    recip = 1.0f / (m == 0.0f ? 1e-15f : m);
    basis = b;
  }
  return recip;
}

// The trailing-breakpoint rule of the curves: m the largest of x[0..n-1]
// (NaN skipped, later equal entries replacing earlier ones), p the sum of the
// 1-based positions of the entries equal to m; every entry at 1-based
// position j > p gets m * j added.
inline void mrd_TrailingBreakpoints(float* x, int n) {
  // One pass for m and p: a larger entry starts the sum of positions anew,
  // an equal one adds its position (and, a zero of the other sign, becomes m).
  float m = 0.0f;
  bool have = false;
  std::uint32_t p = 0;
  for (int k = 0; k < n; ++k) {
    const float v = x[k];
    if (v != v) continue;
    if (!have || v > m) {
      m = v;
      p = static_cast<std::uint32_t>(k + 1);
      have = true;
    } else if (v == m) {
      m = v;
      p += static_cast<std::uint32_t>(k + 1);
    }
  }
  if (!have) return;
  for (std::uint32_t k = p; k < static_cast<std::uint32_t>(n); ++k) x[k] = x[k] + m * static_cast<float>(k + 1);
}

// Whether a SysStateMode key admits a plant state: 5 any; 4 states 1 or 3;
// 3, 2 and 1 that state only; other values none.
inline bool mrd_SysStateAdmits(std::int32_t mode, std::int32_t plantState) {
  switch (mode) {
    case 5: return true;
    case 4: return plantState == 3 || plantState == 1;
    case 3: return plantState == 3;
    case 2: return plantState == 2;
    case 1: return plantState == 1;
    default: return false;
  }
}

// The setpoint-shaping gate of a PwrAtMode / PwrRtMode key: 4 states 1 and 3,
// 3 state 3, 1 state 1, other values none.
inline bool mrd_ShapeGate(std::int32_t mode, std::int32_t plantState) {
  return ((plantState == 1 || plantState == 3) && mode == 4) || (plantState == 3 && mode == 3) ||
         (plantState == 1 && mode == 1);
}

// Choice between two parameter sets by a parameter mode and the grid operating
// command: mode 1 takes the second set on command 21522, mode 2 the first set,
// any other mode the second. Returns 0 for the first set, 1 for the second.
inline int mrd_SecondSet(std::int32_t mode, std::int32_t cmd) {
  if (mode == 1) return cmd == 21522 ? 1 : 0;
  if (mode == 2) return 0;
  return 1;
}

// Record offset of the chosen battery controller set (BatPwrAtCtrl2 keys stand
// 16 records after those of BatPwrAtCtrl, in the same order).
inline int mrd_BatSetOffset(const MardoParameters* P) {
  return mrd_SecondSet(P->i(kP_GridService_BatPwrAtCtrlParamMode), P->i(kP_Dispatch_GridOpCmdQTS)) != 0
             ? kP_BatPwrAtCtrl2_CtrlKi - kP_BatPwrAtCtrl_CtrlKi
             : 0;
}

// The frequency setpoint of the frequency services: the external setpoint
// when its record is valid, else the block's nominal frequency key.
inline float mrd_FrqSetpoint(const MardoSignals* S, float key) {
  return S->FrqSpntExt.valid() ? S->FrqSpntExt.f() : key;
}

// The offset compaction of the curve-based frequency services: the n source
// points are stored in order (zeros skipped when skipZero) until the first
// non-zero point that equals one stored before it; that point and all after
// it are left out. dst (n entries) must be zero on entry: the entries past
// the stored points stay zero.
inline void mrd_CompactPoints(const float* src, int n, float* dst, bool skipZero) {
  int count = 0;
  for (int j = 0; j < n; ++j) {
    const float x = src[j];
    if (skipZero && x == 0.0f) continue;
    if (x != 0.0f) {
      for (int k = 0; k < count; ++k)
        if (dst[k] == x) return;
    }
    dst[count++] = x;
  }
}

// The larger of 0 and the largest value below the largest of x[0..n-1]
// (NaN entries ignored), or, for low, the smaller of 0 and the smallest
// value above the smallest.
inline float mrd_InnerOutermost(const float* x, int n, bool low) {
  bool have = false;
  float m = 0.0f;
  for (int k = 0; k < n; ++k) {
    if (x[k] != x[k]) continue;
    if (!have || (low ? x[k] < m : x[k] > m)) m = x[k];
    have = true;
  }
  float r = 0.0f;
  for (int k = 0; k < n; ++k) {
    if (low ? (x[k] > m && x[k] < r) : (x[k] < m && x[k] > r)) r = x[k];
  }
  return r;
}

// Both values of mrd_InnerOutermost, high and low, in the same two passes.
inline void mrd_InnerOutermostBoth(const float* x, int n, float& hi, float& lo) {
  bool have = false;
  float mx = 0.0f, mn = 0.0f;
  for (int k = 0; k < n; ++k) {
    const float v = x[k];
    if (v != v) continue;
    if (!have || v > mx) mx = v;
    if (!have || v < mn) mn = v;
    have = true;
  }
  float rh = 0.0f, rl = 0.0f;
  for (int k = 0; k < n; ++k) {
    const float v = x[k];
    if (v < mx && v > rh) rh = v;
    if (v > mn && v < rl) rl = v;
  }
  hi = rh;
  lo = rl;
}

// Debounced validity of a PV measurement: valid from the first step as the
// status says; once lost, trusted again after ten further steps with status 0
// (the count runs to 15 and stays). state: 1 invalid, 2 valid, 3 confirming;
// on marks the chart entered.
inline bool mrd_PvValidChart(std::uint8_t& on, std::uint8_t& state, std::uint8_t& cnt, std::uint8_t& valid,
                             bool ok) {
  if (cnt < 15) ++cnt;
  if (!on) {
    on = 1;
    state = 2;
    valid = ok ? 1 : 0;
  } else if (state == 1) {
    if (ok) {
      state = 3;
      cnt = 0;
    }
  } else if (state == 2) {
    valid = ok ? 1 : 0;
    if (!ok) state = 1;
  } else if (!ok) {
    state = 1;
    valid = 0;
  } else if (cnt >= 10) {
    state = 2;
    valid = 1;
  }
  return valid != 0;
}

// The plant operating mode as the energy-shift and SOC blocks see it: the
// mode latched in the previous step (the raw mode in the first) while no PV
// and no battery are present and the raw mode is 4, else the raw mode; the
// result is latched for the next step.
inline std::int32_t mrd_EffectiveMode(std::int32_t& latched, std::uint8_t& first, std::int32_t opMode,
                                      std::int32_t pvPresent, std::int32_t batPresent) {
  if (first) {
    latched = opMode;
    first = 0;
  }
  const std::int32_t eff = (pvPresent == 0 && batPresent == 0 && opMode == 4) ? latched : opMode;
  latched = eff;
  return eff;
}

// The energy-shift and SOC blocks' gate: off in plant mode 4 right after
// mode 1 or 0 outside the start phase, or without a battery.
inline bool mrd_ShiftModeBlocked(std::int32_t eff, std::uint8_t prevStartPhase, std::uint8_t prevMode1,
                                 std::uint8_t prevMode0, std::int32_t batPresent) {
  return eff == 4 && !prevStartPhase && (prevMode1 || prevMode0 || batPresent == 0);
}

}  // namespace korva::mardo
