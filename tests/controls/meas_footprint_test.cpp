// Every measurement block takes its fixed footprint in each pool on every
// call, in the read-data step and after it, whatever branch its inputs
// select; the slots right before and right behind the footprint are never
// written.
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "block_fixture.hpp"
#include "pool_footprints.hpp"
#include "components/branch_power.hpp"
#include "controls/branch_measures.hpp"
#include "controls/bus_meters.hpp"
#include "controls/freq_scanner.hpp"
#include "controls/phase_meters.hpp"
#include "controls/rms_meters.hpp"
#include "controls/sampler_blocks.hpp"
#include "controls/slots.hpp"
#include "meas_net.hpp"

namespace korva::test {
namespace {

// Runs a table of measurement blocks for 40 steps each and checks that each call moves the seven
// pool pointers by the listed slot counts. Every table row holds one call of a block, with inputs
// made from the step number or read from the network arrays. The test prepares pools, network and
// step, then hands the call to expect_footprint, which puts the pointers back at the same base
// each time, so a block finds its own slots again in the next step. The numerical results are not
// checked.
struct Entry {
  const char* name;
  // Counts follow the order of kPools: STOR, STORF, STORI, STORL, RTCF, RTCI, RTCL. {12, 0, 1, 0,
  // 0, 0, 0} thus means twelve STOR slots and one STORI slot.
  Fp fp;
  // Must make one block call per invocation, because the pointers are compared with a single
  // footprint. The argument is the step number, which many rows use to switch flags or vary
  // signals.
  std::function<void(int32)> step;
};

// Inputs that move from step to step: signs, crossings, samples.
f64 wave(int32 k) { return std::sin(0.9 * k + 0.3) * 100.0; }
// Turns 1.3 rad per step against 0.9 in wave, so their sign pairs change: about 29.6 and 80 at k =
// 0, but 86.3 and -68.6 at k = 2.
f64 wave2(int32 k) { return std::cos(1.3 * k) * 80.0; }

// The angle advances 0.8 rad per step, whatever TIME is, so 40 steps make about five turns. Nodes
// are 120 degrees apart, hence node 4 repeats node 1. The six nodes and branches match the default
// sizes of meas_net.
void net_values(int32 k) {
  for (int32 n = 1; n <= 6; ++n) set_v(n, 100.0 * std::cos(0.8 * k - 2.0943951023931953 * n));
  // Each current lags the voltage of its own node by 0.4 rad.
  for (int32 b = 1; b <= 6; ++b) set_i(b, 3.0 * std::cos(0.8 * k - 0.4 - 2.0943951023931953 * b));
}

std::vector<Entry> entries() {
  // Static, because the lambdas run after entries() has returned and use these arrays without
  // capturing them. Their contents carry over between steps and rows.
  static f64 amp[32], ph[32], amp2[32], ph2[32], amp3[32], ph3[32], six[6], sig[6], tim[6], win[16];
  return {
      {"PQ3PH_BR", {12, 0, 1, 0, 0, 0, 0},
       [](int32 k) { int32 d; f64 P, Q; PQ3PH_BR(kSS, 1, 2, 3, 0, 0, 0, d, k % 2 ? 0.0 : 0.02, P, Q); }},
      {"PQ3PH_BR two sets", {12, 0, 1, 0, 0, 0, 0},
       [](int32) { int32 d; f64 P, Q; PQ3PH_BR(kSS, 1, 2, 3, 4, 5, 6, d, 0.02, P, Q); }},
      {"P3PH3", {3, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)P3PH3(kSS, k % 2 ? -1 : 1, 2, 3, 0.01, k % 3); }},
      {"Q3PH3", {3, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)Q3PH3(kSS, k % 2 ? -1 : 1, 2, 3, 0.01, k % 3); }},
      {"VRECT3PH", {2, 0, 0, 0, 0, 0, 0}, [](int32) { (void)VRECT3PH(kSS, 1, 2, 0, 0.01); }},
      {"BR_VOLTAGE", kNone, [](int32) { (void)BR_VOLTAGE(kSS, 2); }},
      {"BR_CBR", kNone, [](int32) { (void)BR_CBR(kSS, 2); }},
      {"P3PH2", {2, 0, 0, 0, 0, 0, 0}, [](int32) { (void)P3PH2(kSS, 1, 2, 3, 0, 0, 0, 0.01); }},
      {"Q3PH2", {2, 0, 0, 0, 0, 0, 0}, [](int32) { (void)Q3PH2(kSS, 1, 2, 3, 0, 0, 0, 0.01); }},
      {"PQVI1PH", {13, 2, 0, 0, 0, 0, 0}, [](int32 k) { PQVI1PH(kSS, 1, k % 2 ? -1 : 1, 0.01); }},
      {"RMS1PH_WIN one per step", {0, 405, 2, 0, 0, 0, 0},
       [](int32 k) { f64 y; RMS1PH_WIN(512, 50.0, wave(k), 1.0, 0.5, y); }},
      {"RMS1PH_WIN interpolated", {0, 69, 2, 0, 0, 0, 0},
       [](int32 k) { f64 y; RMS1PH_WIN(64, 50.0, wave(k), 1.0, 0.5, y); }},
      {"RMS3PH_WIN", {0, 405, 2, 0, 0, 0, 0},
       [](int32 k) { f64 y; RMS3PH_WIN(512, wave(k), wave2(k), 1.0, 50.0, 1.0, 0.0, y); }},
      {"RMS3PH_VLL", {0, 405, 2, 0, 0, 0, 0},
       [](int32) { f64 y; RMS3PH_VLL(512, kSS, 1, 2, 0, 50.0, 1.0, 0.0, y); }},
      {"CRMS11", {11, 0, 0, 0, 0, 0, 0}, [](int32) { (void)CRMS11(kSS, 1, 0.01, 2000.0, 0.0); }},
      {"CRMS_NODES", {10, 0, 0, 0, 0, 0, 0}, [](int32) { (void)CRMS_NODES(kSS, 1, 2, 0.01, 2000.0, 0.0); }},
      {"CRMS_CDC", {10, 0, 0, 0, 0, 0, 0}, [](int32) { (void)CRMS_CDC(kSS, 1, 1, 0.01, 2000.0, 0.0); }},
      {"CRMS_SIGNAL", {10, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)CRMS_SIGNAL(wave(k), 0.01, 2000.0, 1e-4); }},
      {"RMS_RECUR", {3, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)RMS_RECUR(wave(k), 0.01); }},
      {"RMS3_INST", kNone, [](int32 k) { (void)RMS3_INST(wave(k), 1.0, 2.0); }},
      {"WIN_CLOCK", {0, 2, 2, 0, 0, 0, 0},
       [](int32) { f64 s; int32 M, j; WIN_CLOCK(8, 5000.0, s, M, j); }},
      {"WIN_SAMPLE", {0, 2, 0, 0, 0, 0, 0}, [](int32 k) { f64 z; WIN_SAMPLE(k % 2, 0.3, wave(k), z); }},
      {"PLL3PH", {0, 11, 4, 0, 0, 0, 0},
       [](int32 k) { f64 o; PLL3PH(k % 2, 1, wave(k), wave2(k), 1.0, 0.01, 50.0, o); }},
      {"PLL_ASIN", {3, 0, 0, 0, 0, 0, 0},
       [](int32 k) { f64 f, a, e; PLL_ASIN(wave(k), wave2(k), 1.0, 10.0, 100.0, 100.0, 50.0, f, a, e); }},
      {"PLL_ATAN2", {3, 0, 0, 0, 0, 0, 0},
       [](int32 k) { f64 f, a, e; PLL_ATAN2(wave(k), wave2(k), 1.0, 10.0, 100.0, 100.0, 50.0, 0.1, 2e-4, a, e, f); }},
      {"OMEGA_SETUP", {0, 0, 0, 0, 2, 0, 0}, [](int32) { OMEGA_SETUP(0.01, 50.0); }},
      {"SIX_ANGLES", kNone, [](int32 k) { six[0] = 0.1 * k; SIX_ANGLES(k % 2, six); }},
      {"PHASE_MEAS", {2, 2, 4, 0, 0, 0, 0},
       [](int32 k) { f64 a; int32 d; PHASE_MEAS(wave(k), wave2(k), a, k % 3 == 0, 50.0, d); }},
      {"BRIDGE_LOGIC", {6, 6, 6, 0, 0, 0, 0},
       [](int32 k) {
         // Offsets of 1 rad give mixed signs within one step: at k = 0 the entries for j = 1 to 3
         // are positive, those for 4 and 5 negative.
         for (int j = 0; j < 6; ++j) sig[j] = std::sin(0.7 * k + j), tim[j] = 1e-4 * j;
         f64 s, m, n;
         BRIDGE_LOGIC(sig, tim, 0.1, 50.0, s, m, n);
       }},
      {"ZC_PHASE", {10, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)ZC_PHASE(wave(k), 30.0, 900.0, 100.0); }},
      {"PF_ANGLE3", kNone, [](int32 k) { f64 V, I; (void)PF_ANGLE3(wave(k), wave2(k), 1, 2, 3, 4, V, I); }},
      {"SAMPLER clock", {5, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)SAMPLER(wave(k), 5000.0, 0, 0.0, 0); }},
      {"SAMPLER trigger", {5, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)SAMPLER(wave(k), 0.0, k % 2, 1e-5, 1); }},
      {"TABLE_LOOKUP", kNone,
       [](int32 k) { const f64 X[3] = {0, 1, 2}, Y[3] = {0, 10, 40}; (void)TABLE_LOOKUP(3, X, Y, 0.3 * k); }},
      {"PEAK_DETECT", {4, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)PEAK_DETECT(wave(k), 100.0); }},
      {"FWAV22", {22, 0, 0, 0, 0, 0, 0},
       [](int32 k) { f64 f, w, dw, V; FWAV22(wave(k), wave2(k), -wave(k) - wave2(k), 0.1, 314.159, 0.1, f, w, dw, V); }},
      {"FWAV22_RTC", {0, 15, 7, 0, 7, 0, 0},
       [](int32 k) {
         const f64 p[7] = {0.1, 314.159, 1.0, 0.0, 0.05, 0.3, 1.0};
         // Fills RTCF slots 31 to 37, exactly the row's footprint of 7. This runs after the
         // sentinels are placed at 30 and 38, so an eighth value would overwrite one and fail the
         // check.
         for (int j = 0; j < 7; ++j) g_stor.RTCF(kBase + j) = p[j];
         // The third value is the negative sum of the others, so the set adds up to zero.
         const f64 v[3] = {wave(k), wave2(k), -wave(k) - wave2(k)};
         f64 w, dw, V;
         FWAV22_RTC(v, w, dw, V);
       }},
      {"VPEAK3PH pre-filters", {35, 0, 0, 0, 0, 0, 0},
       [](int32) { f64 y; VPEAK3PH(1, 2, 3, kSS, 1.0, 100.0, 314.159, y); }},
      {"VPEAK3PH no pre-filters", {35, 0, 0, 0, 0, 0, 0},
       [](int32) { f64 y; VPEAK3PH(1, 2, 0, kSS, 2.0, 100.0, 314.159, y); }},
      {"ON_LINE_FFT N 7", {83, 1, 0, 0, 0, 0, 0},
       [](int32 k) { int32 j; f64 dc; ON_LINE_FFT(k % 2, k % 4, 7, 0, 1000.0, 1000.0, wave(k), j, amp, ph, dc); }},
      {"ON_LINE_FFT N 7 filter", {83, 1, 0, 0, 0, 0, 0},
       [](int32 k) { int32 j; f64 dc; ON_LINE_FFT(0, 2, 7, 1, 1000.0, 1000.0, wave(k), j, amp, ph, dc); }},
      {"ON_LINE_FFT N 15 filter", {115, 1, 0, 0, 0, 0, 0},
       [](int32 k) { int32 j; f64 dc; ON_LINE_FFT(1, 0, 15, 1, 500.0, 500.0, wave(k), j, amp, ph, dc); }},
      {"LOWPASS_6TH", {49, 0, 0, 0, 0, 0, 0},
       [](int32 k) { (void)LOWPASS_6TH(wave(k), 300.0, 1, 3.86, 7.46, 9.14, 7.46, 3.86, 1, k % 5 == 0 ? -1 : 0); }},
      {"FFT_HARMONIC", kNone,
       [](int32 k) { for (int j = 0; j < 16; ++j) win[j] = wave(k + j); f64 dc; FFT_HARMONIC(win, 7, amp, ph, dc); }},
      {"SEQ_HARMONIC", kNone,
       [](int32) {
         // Refilled at every step, since amp and ph are also passed to the FFT rows above.
         for (int j = 0; j < 7; ++j) amp[j] = amp2[j] = amp3[j] = 1.0, ph[j] = 0.1, ph2[j] = 2.0, ph3[j] = -2.0;
         SEQ_HARMONIC(7, 1, amp, amp2, amp3, ph, ph2, ph3);
       }},
      {"FREQ_TRACK", {2, 0, 0, 0, 0, 0, 0}, [](int32 k) { f64 f; FREQ_TRACK(k % 3 ? 1 : 0, 0, 0.1 * k, 5000.0, f); }},
  };
}

TEST_F(BlockTest, EveryMeasurementBlockAdvancesEachPoolByItsFootprint) {
  // Window footprints depend on this step. With N = 512 at 50 Hz, N * DELT * f = 1.28, so there is
  // one sample per step, 400 per period, and 405 STORF slots; with N = 64 the product is 0.16, the
  // window keeps 64 samples and takes 69.
  g_run.DELT = 50e-6;
  for (const Entry& e : entries()) {
    // All rows use the same slots from kBase on, so each starts with newly allocated pools instead
    // of the previous block's state.
    allocate_pools();
    meas_net();
    // Forty steps take the selectors k % 2 to k % 5 through all their values several times.
    for (int32 k = 0; k < 40; ++k) {
      at_step(k);
      // Must precede the call: the blocks given kSS get their inputs through the network arrays,
      // not as arguments.
      net_values(k);
      // Capturing by reference is sound because the call runs before expect_footprint returns.
      expect_footprint(e.name, "call", k, e.fp, [&] { e.step(k); });
    }
  }
}

}  // namespace
}  // namespace korva::test
