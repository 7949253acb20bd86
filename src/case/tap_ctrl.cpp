// The tap-changer control module TapCtrl_1: a filtered per-unit voltage
// against a dead band around the reference; while it stays above (below)
// the band a timer runs, and when the timer has run for the delay in force
// the tap counts one step up (down) and the timer starts again. Outputs the
// tap position (1 .. top) and the per-unit ratio, and seven channels.
//
// Storage (base of the dynamics entry): STOF 1-13 the real arguments in
// argument order (2, 3, 4, 6, 7, 8, 12 .. 18), STOI 1-6 the integer ones
// (1, 5, 9, 10, 11, 19), the internal signals at the F_* and I_* slots
// (STOI 24 holds no signal). Solver slots: STORF the voltage filter, the
// five comparators, each timer's integrator, pulse comparator and edge
// memory; STORI the filter's two and the counter's one; RTCI the two delay
// selectors, then the counter's limits; RTCF the two timers' initial
// values.
#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "controls/comparators.hpp"
#include "controls/counters.hpp"
#include "controls/integrators.hpp"
#include "controls/linear_blocks.hpp"
#include "controls/slots.hpp"
#include "network/net_arrays.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

constexpr const char* kTC = "TapCtrl_1";
constexpr int32 kCounterId = 465301460;

enum : int32 {
  F_A2 = 1, F_A3, F_A4, F_A6, F_A7, F_A8, F_A12, F_A13, F_A14, F_A15, F_A16, F_A17, F_A18,
  // Internal signals.
  F_BAND = 14, F_U, F_VF, F_UPPER, F_LOWER, F_D1, F_DELAY, F_Y_UP, F_PULSE_UP, F_Y_DOWN, F_PULSE_DOWN, F_COMMAND,
  F_ONE,  // .. F_ONE + 3: the diagram's constant signals (1.0)
  F_CMP = F_ONE + 4,  // .. + 4: lo, after, hi, blocked, late
  F_RESET_UP = F_CMP + 5, F_RESET_DOWN, F_STEPS, F_EDGES, F_LAST = F_EDGES,
};
static_assert(F_LAST == 38);
enum : int32 {
  I_A1 = 1, I_A5, I_A9, I_A10, I_A11, I_A19,
  // Internal signals.
  I_LEVELS = 7,  // .. 11: lo, after, hi, blocked, late
  I_RESET_UP = 12, I_RESET_DOWN, I_EDGE_UP, I_EDGE_DOWN, I_COMMAND, I_NOT_HI, I_NOT_LO, I_TOP, I_PULSE_UP,
  I_PULSE_DOWN, I_PREVIOUS, I_COUNTER_RESET, I_LAST = I_COUNTER_RESET,
};
static_assert(I_LAST == 23);

void write_constants(const Instance& I) {
  if (!g_run.FirstStep) return;  // constant slots: see case/contract.hpp
  for (int32 k = 0; k < 4; ++k) I.stof(F_ONE + k) = 1.0;
}

// A level-mode comparator's level (1 when a > b).
int32 level_above(f64 a, f64 b, f64& value) {
  f64 c[2];
  COMPARATOR(0, 0, a, b, 1.0, 0.0, 0.0, c);
  value = c[0];
  return round_int(c[0]);
}

// One timer: the integral of `in` over the delay, reset by `reset`, its
// pulse when it reaches 1.0 and the edge of that pulse.
struct TapTimer {
  f64 y, pulse;
  int32 edge;
};
TapTimer tap_timer(f64 delay, int32 reset, int32 in) {
  const f64 Y0 = g_stor.RTCF(take_slots(Pool::RTCF, 1, kTC));
  const f64 rst[2] = {static_cast<f64>(reset), 0.0};
  const f64 x[2] = {static_cast<f64>(in), 0.0};
  TapTimer t{};
  t.y = INTEG_RESET(0, 0, 1, Y0, delay, 0.0, 0.0, 1.01, rst, x);
  f64 c[2];
  COMPARATOR(0, 1, t.y, 1.0, 1.0, 0.0, 0.0, c);
  t.pulse = c[0];
  f64& previous = g_stor.STORF(take_slots(Pool::STORF, 1, kTC));
  t.edge = t.pulse > previous ? 1 : 0;
  previous = t.pulse;
  return t;
}

}  // namespace

f64 tap_delay(int32 late, int32 after, const int32* c, f64 a13, f64 a14, f64 a15, f64 a16, f64* d1) {
  *d1 = selector(late, c[0], a14 + a15, a13 + a14);
  return selector(after, c[1], *d1, a16);
}

f64 tap_ratio(int32 position, int32 sign, f64 step, int32 neutral, int32 counting) {
  return 1.0 + counting * (step * (sign * ((position - 1) - neutral)));
}

void TapCtrl_1_DSDYN(int32& a1, f64& a2, f64 a3, f64 a4, int32 a5, f64 a6, f64 a7, f64 a8, int32 a9, int32 a10,
                     int32 a11, f64 a12, f64 a13, f64 a14, f64 a15, f64 a16, f64 a17, f64 a18, int32 a19) {
  const Instance I = enter_dynamics(footprints::kTapCtrl_1);
  const f64 TIME = g_run.TIME;
  a1 = I.stoi(I_A1);
  a2 = I.stof(F_A2);
  const int32 edge_up_before = I.stoi(I_EDGE_UP), edge_down_before = I.stoi(I_EDGE_DOWN);

  // 3-6. Band, per-unit and filtered voltage, band edges.
  const f64 band = a8 * a7;
  const f64 u = guarded_div(a3, a6);
  const f64 vf = REAL_POLE_LR(0, 1, 0, 1.0, a12, u, 0.0, -1e20, 1e20);
  const f64 upper = a4 + band, lower = a4 - band;

  // 7. Comparisons.
  f64 cmp[5];
  const int32 lo = level_above(lower, vf, cmp[0]);
  const int32 after = level_above(TIME, a18, cmp[1]);
  const int32 hi = level_above(vf, upper, cmp[2]);
  const int32 blocked = level_above(a17, TIME, cmp[3]);
  const int32 late = level_above(TIME, a13 + a14, cmp[4]);

  // 8. Timer resets.
  const int32 reset_up = hi == 0 || blocked != 0 || edge_up_before != 0 ? 1 : 0;
  const int32 reset_down = blocked != 0 || lo == 0 || edge_down_before != 0 ? 1 : 0;

  // 9. Delay in force.
  const int32 r = take_slots(Pool::RTCI, 2, kTC);
  const int32 c[2] = {g_stor.RTCI(r), g_stor.RTCI(r + 1)};
  f64 d1 = 0.0;
  const f64 delay = tap_delay(late, after, c, a13, a14, a15, a16, &d1);

  // 10-11. The timers.
  const TapTimer up = tap_timer(delay, reset_up, hi);
  const TapTimer down = tap_timer(delay, reset_down, lo);

  // 12-14. Counter command, tap position and ratio.
  const f64 command = a19 * (up.edge - down.edge);
  const int32 step = round_int(command);
  const int32 previous = a1;
  COUNTER_STEP(step, 0, a11, a1);
  a2 = tap_ratio(a1, a5, a7, a10, a19);

  // 15. Channels, arguments and internal signals.
  RtArray<f64>& pgb = g_nodes.PGB;
  const f64 channels[7] = {vf, delay, blocked != 0 ? 1.0 : 0.0, down.pulse, command, up.pulse, a2};
  for (int32 k = 0; k < 7; ++k) pgb(I.PGB + 1 + k) = channels[k];
  const f64 reals[13] = {a2, a3, a4, a6, a7, a8, a12, a13, a14, a15, a16, a17, a18};
  for (int32 k = 0; k < 13; ++k) I.stof(F_A2 + k) = reals[k];
  const int32 ints[6] = {a1, a5, a9, a10, a11, a19};
  for (int32 k = 0; k < 6; ++k) I.stoi(I_A1 + k) = ints[k];
  const f64 internal[12] = {band, u, vf, upper, lower, d1, delay, up.y, up.pulse, down.y, down.pulse, command};
  for (int32 k = 0; k < 12; ++k) I.stof(F_BAND + k) = internal[k];
  write_constants(I);
  const int32 levels[5] = {lo, after, hi, blocked, late};
  for (int32 k = 0; k < 5; ++k) {
    I.stof(F_CMP + k) = cmp[k];
    I.stoi(I_LEVELS + k) = levels[k];
  }
  I.stof(F_RESET_UP) = reset_up;
  I.stof(F_RESET_DOWN) = reset_down;
  I.stof(F_STEPS) = (a1 - 1) - a10;
  I.stof(F_EDGES) = up.edge - down.edge;
  const int32 more[12] = {reset_up, reset_down, up.edge, down.edge, step, hi == 0 ? 1 : 0, lo == 0 ? 1 : 0,
                          a9 + a10, round_int(up.pulse), round_int(down.pulse), previous, 0};
  for (int32 k = 0; k < 12; ++k) I.stoi(I_RESET_UP + k) = more[k];
  finish_entry();
}

void TapCtrl_1_DSOUT() {
  const Instance& I = enter_output(footprints::kTapCtrl_1);
  write_constants(I);
  finish_entry();
}

void TapCtrl_1_DSDYN_BEGIN(int32 /*a5*/, f64 /*a6*/, f64 /*a7*/, f64 /*a8*/, int32 a9, int32 a10, f64 /*a17*/,
                           f64 /*a18*/, int32 /*a19*/) {
  const Instance I = enter_dynamics_begin(footprints::kTapCtrl_1);
  const int32 r = take_slots(Pool::RTCI, 2, kTC);
  g_stor.RTCI(r) = 1;
  g_stor.RTCI(r + 1) = 1;
  const int32 f = take_slots(Pool::RTCF, 2, kTC);
  g_stor.RTCF(f) = 0.0;
  g_stor.RTCF(f + 1) = 0.0;
  SET_COMP_ID(I.n, kCounterId);
  COUNTER(1, a9 + a10, 0);
}

void TapCtrl_1_DSOUT_BEGIN() { enter_output_begin(footprints::kTapCtrl_1); }

}  // namespace korva
