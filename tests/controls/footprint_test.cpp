// Every block takes its fixed footprint in each pool on every call, whatever
// branch its inputs select, in the read-data step and after it; the slots
// right before and right behind the footprint are never written.
#include <array>
#include <functional>

#include "block_fixture.hpp"
#include "pool_footprints.hpp"
#include "controls/characteristics.hpp"
#include "controls/comparators.hpp"
#include "controls/counters.hpp"
#include "controls/integrators.hpp"
#include "controls/linear_blocks.hpp"
#include "controls/logic_gates.hpp"
#include "controls/ramps.hpp"
#include "controls/slots.hpp"
#include "controls/timers.hpp"
#include "controls/transfer_char.hpp"
#include "controls/transport_delay.hpp"

namespace korva::test {
namespace {

// One row of the table that both tests below walk: a block's call together with the number of
// slots it must take in each pool. A block with two modes that take different counts has a row for
// each, as DELAY_LINE has with 7 STOR slots for N = 100 and 3 for N = 0.
struct Entry {
  const char* name;
  // The slots taken by the set-up alone, measured apart from fp. In the rows that have a set-up
  // only the three RTC counts are non-zero, for example {0, 0, 0, 0, 2, 2, 1} for TDELAY.
  Fp setup_fp;
  std::function<void()> setup;  // empty when the block has none
  // A single value for all twelve steps: a block whose count changed with the branch taken would
  // fail in the step that takes the other branch.
  Fp fp;
  // Derives its inputs from k alone, so a failure at a given step can be repeated. The outputs go
  // to locals and are dropped, because this test looks at slots and not at results.
  std::function<void(int32)> step;  // the call in step k
};

// Inputs that change from step to step so that the calls go down the
// blocks' branches: signs, crossings, resets, evaluation flags.
f64 wave(int32 k) { return static_cast<f64>((k * 7) % 5) - 2.0; }
// 1 in steps 0, every, 2 * every and so on, hence 1 in step 0 for whatever period is given; every
// must not be 0. Two flags with periods 2 and 3 go through (1,1), (0,0), (1,0) and (0,1) in steps
// 0 to 3, so a block taking both meets all four pairs.
int32 flag(int32 k, int32 every) { return k % every == 0 ? 1 : 0; }

// Builds the table anew on each call. The lambdas run after this function has returned, so they
// may hold no reference to its locals: P is captured by value, and the arrays a call needs are
// declared inside the lambda.
std::vector<Entry> entries() {
  // Static so that the LOGIC_GATE lambdas can use it without a capture and after the return. It
  // holds nine input values followed by their nine times.
  static f64 gate_in[18];
  // Fills the caller's two-element array with a value and its time and returns it, so that an
  // input pair can be written inside the call. A condition passed as v arrives as 1.0 or 0.0.
  auto P = [](f64 v, f64 t, f64* p) {
    p[0] = v;
    p[1] = t;
    return p;
  };
  // Footprints in the order STOR, STORF, STORI, STORL, RTCF, RTCI, RTCL.
  return {
      {"COMPARATOR", kNone, {}, {0, 1, 0, 0, 0, 0, 0},
       [](int32 k) { f64 o[2]; COMPARATOR(flag(k, 2), flag(k, 3), wave(k), 0.0, 1, 2, 3, o); }},
      {"ZERO_CROSS", kNone, {}, {0, 1, 0, 0, 0, 0, 0}, [](int32 k) { f64 o[2]; ZERO_CROSS(wave(k), o); }},
      {"HYST_COMP", kNone, {}, {0, 2, 1, 0, 0, 0, 0},
       [](int32 k) { f64 o[2]; HYST_COMP(flag(k, 2), 1, wave(k), k % 4 == 0 ? 1.0 : -1.0, 0.5, o); }},
      {"CROSS_EXTRAP", kNone, {}, {0, 4, 0, 0, 0, 0, 0},
       [](int32 k) { f64 o[2]; CROSS_EXTRAP(wave(k), 0.1 * k, 1.0, -1.0, o); }},
      {"CROSS_PULSE", kNone, {}, {0, 6, 0, 0, 0, 0, 0},
       [](int32 k) { f64 o[2]; CROSS_PULSE(flag(k, 3), 0.002, 1.0, -1.0, wave(k), 0.0, o); }},
      {"CROSS_HYST", kNone, {}, {0, 9, 0, 0, 0, 0, 0},
       [](int32 k) { f64 o[2]; CROSS_HYST(1 - flag(k, 5), 1.0, -1.0, wave(k), 0.5, -0.5, -wave(k), o); }},
      {"ON_DELAY", kNone, {}, {0, 1, 1, 0, 0, 0, 0},
       [P](int32 k) { f64 i[2], o[2]; ON_DELAY(flag(k, 2), 0.002, P(k % 3 != 0, 1e-4, i), o); }},
      {"ONOFF_DELAY", kNone, {}, {0, 2, 1, 0, 0, 0, 0},
       [P](int32 k) { f64 i[2], o[2]; ONOFF_DELAY(1, 0.0025, 0.0015, P(k % 5 < 2, 2e-4, i), o); }},
      {"MONOSTABLE", kNone, {}, {0, 4, 0, 0, 0, 0, 0},
       [P](int32 k) { f64 i[2], o[2]; MONOSTABLE(flag(k, 2), 0.0025, P(k % 4 == 1, 3e-4, i), o); }},
      {"DELAY_SWITCH (reals)", kNone, {}, {3, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)DELAY_SWITCH(0.002, 0.001, wave(k), 0.0, 1.0, 2.0); }},
      {"TRIG_PULSE", kNone, {}, {3, 0, 1, 0, 0, 0, 0},
       [](int32 k) { (void)TRIG_PULSE(1, flag(k, 4), 3, k % 5, 0.002); }},
      {"TRIG_PULSE_R", {0, 0, 0, 0, 0, 1, 0}, [] { TRIG_SETUP(3); }, {3, 0, 1, 0, 0, 1, 0},
       [](int32 k) { logical r; TRIG_PULSE_R(1, flag(k, 4), k % 5, r, 0.002); }},
      {"INTEG_RESET", kNone, {}, {0, 3, 0, 0, 0, 0, 0},
       [P](int32 k) {
         // Two pairs need two arrays: both P calls finish before the block runs, so with a shared
         // array one pair would overwrite the other.
         f64 r[2], i[2];
         (void)INTEG_RESET(flag(k, 2), flag(k, 3), 1, 0.1, 0.01, 0.0, 0.0, 1.01, P(flag(k, 4), 2e-4, r),
                           P(wave(k), 1e-4, i));
       }},
      {"PI_CTRL", kNone, {}, {0, 3, 0, 0, 0, 0, 0},
       [P](int32 k) { f64 i[2]; (void)PI_CTRL(flag(k, 2), 2.0, 0.01, -1.0, 1.0, 0.0, P(wave(k), 1e-4, i)); }},
      {"PI_ANTIWIND", kNone, {}, {0, 3, 0, 0, 0, 0, 0},
       [P](int32 k) { f64 i[2]; (void)PI_ANTIWIND(flag(k, 2), 2.0, 0.01, -1.0, 1.0, 0.0, P(wave(k), 1e-4, i)); }},
      {"INTEGRATOR", kNone, {}, {3, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)INTEGRATOR(0.0, -1.0, 1.0, 0.01, wave(k)); }},
      {"INTEG_LR", kNone, {}, {8, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)INTEG_LR(0.5, -1.0, 1.0, 0.01, wave(k), flag(k, 5), flag(k, 2)); }},
      {"PI_LR", kNone, {}, {9, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)PI_LR(2.0, 0.01, -1.0, 1.0, 0.5, wave(k), flag(k, 5), flag(k, 2)); }},
      {"PI_AW_LR", kNone, {}, {9, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)PI_AW_LR(2.0, 0.01, -1.0, 1.0, 0.5, wave(k), flag(k, 5), flag(k, 2)); }},
      {"PID_CTRL", kNone, {}, {0, 5, 0, 0, 0, 0, 0},
       [](int32 k) { (void)PID_CTRL(1.0, 10.0, 0.01, k % 2 ? 0.0 : 0.005, -1.0, 1.0, 0.0, wave(k), flag(k, 6)); }},
      {"LIMITER", kNone, {}, kNone, [](int32 k) { (void)LIMITER(-1.0, 1.0, wave(k)); }},
      {"REAL_POLE", kNone, {}, {2, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)REAL_POLE(2.0, k % 2 ? 0.0 : 0.01, wave(k)); }},
      {"WASHOUT", kNone, {}, {2, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)WASHOUT(0.01, wave(k)); }},
      {"LEAD_LAG", kNone, {}, {2, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)LEAD_LAG(0.002, k % 3 == 0 ? 0.0 : 0.003 * k, 1.0, wave(k)); }},
      {"DERIVATIVE", kNone, {}, {1, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)DERIVATIVE(2.0, wave(k)); }},
      {"DELAY_LINE", kNone, {}, {7, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)DELAY_LINE(0.005, 100, wave(k)); }},
      {"DELAY_LINE N < 1", kNone, {}, {3, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)DELAY_LINE(0.005, 0, wave(k)); }},
      {"DELAY_INTERP", kNone, {}, {7, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)DELAY_INTERP(0.004, 100, wave(k)); }},
      {"DELAY_INTERP T < DELT/2", kNone, {}, {4, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)DELAY_INTERP(1e-4, 100, wave(k)); }},
      {"SECOND_ORDER", kNone, {}, {5, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)SECOND_ORDER(k % 10, 1.0, 0.7, 300.0, wave(k)); }},
      {"SLEW_LIMIT", kNone, {}, {3, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)SLEW_LIMIT(500.0, 1000.0, wave(k)); }},
      {"DERIV_LAG_LR", kNone, {}, {8, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)DERIV_LAG_LR(1.0, 0.01, wave(k), 0.5, flag(k, 5), flag(k, 2)); }},
      {"LEAD_LAG_LR", kNone, {}, {8, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)LEAD_LAG_LR(0.002, 0.01, 1.0, wave(k), 0.5, flag(k, 5), flag(k, 2)); }},
      {"REAL_POLE_LR", kNone, {}, {0, 5, 2, 0, 0, 0, 0},
       [](int32 k) { (void)REAL_POLE_LR(flag(k, 5), flag(k, 2), flag(k, 3), 1.0, 0.01, wave(k), 0.5, -1.0, 1.0); }},
      {"WASHOUT_LR", kNone, {}, {0, 5, 2, 0, 0, 0, 0},
       [](int32 k) { (void)WASHOUT_LR(flag(k, 5), flag(k, 2), flag(k, 3), 1.0, 0.01, wave(k), 0.5, -1.0, 1.0); }},
      {"LEADLAG_LIM", kNone, {}, {0, 6, 2, 0, 0, 0, 0},
       [](int32 k) {
         (void)LEADLAG_LIM(flag(k, 5), flag(k, 2), flag(k, 3), 0.002, k % 4 ? 0.01 : 0.0, 1.0, wave(k), 0.5, -1.0, 1.0);
       }},
      {"CHAR_LIMIT", kNone, {}, kNone,
       [](int32 k) { f64 a, b; CHAR_LIMIT(1.0, 0.5 + 0.1 * k, 2.0, 0.8, 1.0, 0.3, a, b); }},
      {"CHAR_LIMIT_S", kNone, {}, {3, 0, 0, 0, 0, 0, 0},
       [](int32 k) { f64 a, b; CHAR_LIMIT_S(1.0, 0.2, 0.05 + 0.2 * (k % 5), 0.1, 0.2, 0.3, 2.0, 0.8, 1.0, 0.03, a, b); }},
      {"SUSCEPT_CALC", kNone, {}, kNone, [](int32 k) { (void)SUSCEPT_CALC(1.0 + k, 0.5, 0.2, 3.0, 0.1); }},
      {"SVC_SUSCEPT", kNone, {}, {0, 0, 0, 0, 3, 0, 0},
       [](int32 k) {
         // This row has no set-up, so the call itself puts 3.0, 4.0 and 5.0 into the three RTCF
         // slots that the footprint counts.
         for (int32 j = 0; j < 3; ++j) g_stor.RTCF(kBase + j) = 3.0 + j;
         f64 a, b;
         SVC_SUSCEPT(1.0 + k, 0.5, a, b);
       }},
      {"LOGIC_GATE", kNone, {}, {0, 0, 10, 0, 0, 0, 0},
       [](int32 k) {
         f64 o[2];
         // The comma makes both assignments the body of the loop. The values alternate 0 and 1 and
         // swap with the parity of k; the times run from 0 to 8e-4.
         for (int j = 0; j < 9; ++j) gate_in[j] = (k + j) % 2, gate_in[9 + j] = 1e-4 * j;
         LOGIC_GATE(k % 3, 9, gate_in, o);
       }},
      {"LOGIC_GATE n < 1", kNone, {}, {0, 0, 10, 0, 0, 0, 0}, [](int32) { f64 o[2]; LOGIC_GATE(0, 0, gate_in, o); }},
      {"FLIP_FLOP", kNone, {}, {0, 0, 4, 0, 0, 0, 0},
       [P](int32 k) {
         f64 s[2], r[2], c[2], o[2];
         // The periods 3 and 4 have no common factor, so the twelve steps pass through all twelve
         // pairs of the second and third arguments.
         FLIP_FLOP(0, k % 3, k % 4, 1, P(k % 2, 1e-4, s), P(k % 3 == 0, 2e-4, r), P(k % 2, 3e-4, c), o);
       }},
      {"FF_STEP", {0, 0, 0, 0, 0, 4, 0}, [] { FF_SETUP(1, 0, 1, 0); }, {0, 0, 4, 0, 0, 4, 0},
       [P](int32 k) {
         f64 s[2], r[2], c[2], o[2];
         // Gets the same input pairs as FLIP_FLOP, but its four options come from FF_SETUP, which
         // is why this row counts four RTCI slots and that one none.
         FF_STEP(P(k % 2, 1e-4, s), P(k % 3 == 0, 2e-4, r), P(k % 2, 3e-4, c), o);
       }},
      {"SHIFT_REG", kNone, {}, {0, 0, 12, 0, 0, 0, 0},
       [P](int32 k) { f64 c[2], d[2], o[2]; SHIFT_REG(3, 1, 1, 5, P(k % 2, 1e-4, c), P(k % 3 == 0, 2e-4, d), o); }},
      {"SHIFT_REG n < 1", kNone, {}, kNone,
       [P](int32 k) { f64 c[2], d[2], o[2]; SHIFT_REG(0, 1, 1, 5, P(k % 2, 1e-4, c), P(1, 0, d), o); }},
      {"TDELAY plain", {0, 0, 0, 0, 2, 2, 1}, [] { TDELAY_INIT(0, 100, 0, 0.004, 0.0); }, {0, 5, 2, 0, 2, 2, 1},
       [](int32 k) { f64 o; TDELAY(wave(k), o); }},
      {"TDELAY interpolating", {0, 0, 0, 0, 2, 2, 1}, [] { TDELAY_INIT(1, 3, 1, 0.004, 0.5); },
       {0, 5, 2, 0, 2, 2, 1}, [](int32 k) { f64 o; TDELAY(wave(k), o); }},
      {"TDELAY N < 1", {0, 0, 0, 0, 2, 2, 1}, [] { TDELAY_INIT(0, 100, 0, 1e-4, 0.0); }, {0, 2, 2, 0, 2, 2, 1},
       [](int32 k) { f64 o; TDELAY(wave(k), o); }},
      {"TDELAY2", {0, 0, 0, 0, 1, 1, 1}, [] { TDELAY2_INIT(1, 100, 0.003); }, {0, 5, 1, 0, 1, 1, 1},
       [](int32 k) { f64 o; TDELAY2(wave(k), o); }},
      {"COUNTER_STEP", {0, 0, 0, 0, 0, 3, 0}, [] { COUNTER(0, 3, 1); }, {0, 0, 1, 0, 0, 3, 0},
       [](int32 k) { int32 o; COUNTER_STEP(k % 3 - 1, flag(k, 7), 2, o); }},
      {"RATE_LIMIT", kNone, {}, {0, 1, 0, 0, 0, 0, 0}, [](int32 k) { f64 o; RATE_LIMIT(100.0, 200.0, wave(k), o); }},
      {"RAMP_STEP", {0, 0, 0, 0, 5, 0, 0}, [] { RAMP(0.0, 2.0, 1.0, 5.0); }, {0, 0, 0, 0, 5, 0, 0},
       [](int32 k) { f64 o; RAMP_STEP(wave(k), o); }},
      {"SAWTOOTH_STEP", {0, 0, 0, 0, 2, 0, 0}, [] { SAWTOOTH(1.0, -1.0); }, {0, 1, 1, 0, 2, 0, 0},
       [](int32 k) { f64 o; SAWTOOTH_STEP(300.0, o); }},
      {"TXFER_STEP", {0, 0, 0, 0, 7, 0, 0}, [] { TXFER_FUNC(0.0, 0.0, 1.0, 2.0, 0.5, 0.0); }, {0, 0, 0, 0, 7, 0, 0},
       [](int32 k) { f64 o; TXFER_STEP(wave(k), o); }},
      {"REL_COMPARE", kNone, {}, kNone, [](int32 k) { int32 r; REL_COMPARE(k % 6, wave(k), 0.0, r); }},
  };
}

TEST_F(BlockTest, EveryBlockAdvancesEachPoolByItsFootprintOnEveryPath) {
  for (const Entry& e : entries()) {
    // Each row starts on newly allocated pools, so its counts and stored state do not depend on
    // the rows before it.
    allocate_pools();
    // Twelve steps cover two full periods of wave (5 steps) and raise even the rarest flag, with
    // period 7, twice: in steps 0 and 7.
    for (int32 k = 0; k < 12; ++k) {
      at_step(k);
      // The set-up runs once, before the first call of the same step, since the step routine reads
      // the constants it stores. The test of e.setup matters: calling an empty std::function
      // throws.
      if (k == 0 && e.setup) expect_footprint(e.name, "set-up", k, e.setup_fp, e.setup);
      expect_footprint(e.name, "call", k, e.fp, [&] { e.step(k); });
    }
  }
}

// A set-up and its step routine address the same run-time constants: the
// step's RTC footprint equals the set-up's.
TEST_F(BlockTest, SetUpAndStepAdvanceTheSameRtcPointersByTheSameCount) {
  // Runs no block and only compares the table with itself; the test above ties these numbers to
  // the real calls.
  for (const Entry& e : entries()) {
    if (!e.setup || e.setup_fp == kNone) continue;
    // Index 4 is the first run-time constant pool, RTCF, followed by RTCI and RTCL. The four
    // storage pools before it are left out because they may differ: TDELAY takes 5 STORF slots in
    // its step and none in its set-up.
    for (std::size_t j = 4; j < kPools.size(); ++j) EXPECT_EQ(e.setup_fp[j], e.fp[j]) << e.name;
  }
}

}  // namespace
}  // namespace korva::test
