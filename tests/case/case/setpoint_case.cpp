// The set-point and tap-changer test case: the solver with the case's
// module library and a top of its own, the module Panel (no network), that
// calls setpointProfiles (with its eight XY_profile_2, each with its
// SignalTruncator_2_3) and TapCtrl_1 in every pass (tests/cases/
// case_setpoint). The environment variable CASE_MODULES_SCENARIO names the
// parameters:
//   sources    channel 1 Main's profile selected (source 1), 2 and 3 their
//              time tables (sources -1 and 0, gains 3 and 2), 4 its input
//              7.5 (gain 2), 5 and 6 their constants 1000 and 3 (sources 3
//              and 7, gains 0.5 and 1), 7 a profile of one point 1.0 with
//              gain 2, 8 a profile of ten points with descending times
//   counts     channel 1 as above; 2 to 5 profiles of 0, 1, 10 and 4 points
//              (times 0, 10, ... 90 s, values 0, 1, ... 9; y1 2.5 and -1.5
//              for counts 0 and 1); 6 its input 11.0; 7, 8 constants 1.0
//   recount    as counts until 100 s; from then on channel 5 counts 10
//              points and channel 4's tenth value is 19
//   reselect   the parameters of sources, but every channel takes its
//              input (100 + the channel's number) except from 2 s to 4 s,
//              where each takes the source of sources
// and for TapCtrl_1 (base voltage 1.0, filter 1 ms, delay 10 ms before the
// switch time, blocking until 5 ms; Main's values otherwise):
//   tap-up, tap-down  voltage 1.05 / 0.95 pu throughout
//   tap-edge   voltage exactly on the band's upper edge
//   tap-return voltage high until 6 ms, in the band until 10 ms, then high
//   tap-sign-1, tap-sign0  high voltage with counting sign -1 and 0
//   tap-delays the delay terms 0.1, 0.02, 0.03 and 0.015 s with the switch
//              time 0.05 s, voltage in the band
//   tap-top1   top position 1 (arguments 9 and 10 are 1 and 0)
// Any other scenario gives Main's values (voltage 132 kV on 132 kV).
// Channels 1-7 are TapCtrl_1's; the top writes 8-15 the eight set points
// (channels 1 to 8), 16 the tap position and 17 the tap ratio.
#include <cstdlib>
#include <string>

#include "case/contract.hpp"
#include "case/modules.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"

namespace {

using namespace korva;

inline constexpr ModuleFootprint kPanel{.name = "Panel"};

std::string g_scenario;
SetpointProfilesParams g_sp;
f64 g_a[16];

struct TapArgs {
  int32 a1 = 0;
  f64 a2 = 0.0;
  f64 a4 = 1.0;
  int32 a5 = 1;
  f64 a6 = 132.0, a7 = 0.0125, a8 = 0.8;
  int32 a9 = 8, a10 = 8, a11 = 9;
  f64 a12 = 0.01, a13 = 30.0, a14 = 30.0, a15 = 30.0, a16 = 30.0, a17 = 3.0, a18 = 1000.0;
  int32 a19 = 1;
} g_tap;

// Channel g (1-based) of the set points.
SetpointChannel& ch(int g) { return g_sp.ch[g - 1]; }

// Times and values of points 1 to 10 into a channel.
void points(SetpointChannel& c, const f64 (&t)[10], const f64 (&y)[10]) {
  c.t1 = t[0], c.t2 = t[1], c.t3 = t[2];
  for (int k = 0; k < 7; ++k) c.t4_10[k] = t[3 + k];
  c.y1 = y[0], c.y2 = y[1], c.y10 = y[9];
  for (int k = 0; k < 7; ++k) c.y3_9[k] = y[2 + k];
}

// Main's values: every channel from its input (gain 1.0), channel 1's
// profile of six points, channel 8 no points and the constant 1000.
void main_values() {
  for (int g = 1; g <= 8; ++g) {
    ch(g) = SetpointChannel{};
    ch(g).source = 2;
    ch(g).count = 10;
    ch(g).gain = 1.0;
    ch(g).constant = 1.0;
  }
  points(ch(1), {0.0, 4.0, 4.001, 10.0, 10.001, 100.0, 0, 0, 0, 0}, {1.02, 1.02, 1.05, 1.05, 1.02, 1.02, 0, 0, 0, 0});
  ch(1).count = 6;
  ch(8).count = 0;
  ch(8).constant = 1000.0;
  for (int k = 0; k < 16; ++k) g_a[k] = 0.0;
}

// Sets channel g's input (its input argument; Main's order).
void input(int g, f64 v) {
  constexpr int kInArg[8] = {8, 7, 14, 6, 16, 5, 12, 9};
  g_a[kInArg[g - 1] - 1] = v;
}
f64 output(int g) {
  constexpr int kOutArg[8] = {4, 3, 13, 2, 15, 1, 11, 10};
  return g_a[kOutArg[g - 1] - 1];
}

void sources() {
  ch(1).source = 1;
  ch(2).source = -1, ch(2).gain = 3.0;
  ch(3).source = 0, ch(3).gain = 2.0;
  ch(4).source = 2, ch(4).gain = 2.0;
  input(4, 7.5);
  ch(5).source = 3, ch(5).gain = 0.5, ch(5).constant = 1000.0;
  ch(6).source = 7, ch(6).constant = 3.0;
  ch(7).source = 1, ch(7).gain = 2.0, ch(7).count = 1;
  points(ch(7), {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1.0, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  ch(8).source = 1, ch(8).count = 10;
  points(ch(8), {1, 3, 2, 4, 5, 6, 7, 8, 9, 10}, {0, 2, 10, 4, 5, 6, 7, 8, 9, 10});
}

// The sources of the reselect scenario's middle interval, by channel.
int32 g_reselected[8];

void reselect() {
  sources();
  for (int g = 1; g <= 8; ++g) {
    g_reselected[g - 1] = ch(g).source;
    ch(g).source = 2;
    input(g, 100.0 + g);
  }
}

void counts() {
  ch(1).source = 1;
  const f64 t[10] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, y[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const int n[4] = {0, 1, 10, 4};
  for (int g = 2; g <= 5; ++g) {
    points(ch(g), t, y);
    ch(g).source = 1;
    ch(g).count = n[g - 2];
  }
  ch(2).y1 = 2.5;
  ch(3).y1 = -1.5;
  input(6, 11.0);
  ch(7).source = ch(8).source = 3;
  ch(8).constant = 1.0;
}

// The measured voltage of the tap scenarios.
f64 tap_voltage() {
  const f64 t = g_run.TIME, high = 1.05, low = 0.95, edge = g_tap.a4 + g_tap.a8 * g_tap.a7;
  if (g_scenario == "tap-down") return low;
  if (g_scenario == "tap-edge") return edge;
  if (g_scenario == "tap-return") return t < 0.006 || t >= 0.01 ? high : 1.0;
  if (g_scenario == "tap-delays") return 1.0;
  if (g_scenario.rfind("tap", 0) == 0) return high;
  return 132.0;
}

void tap_scenario() {
  if (g_scenario.rfind("tap", 0) != 0) return;
  g_tap.a6 = 1.0;
  g_tap.a12 = 0.001;
  g_tap.a16 = 0.01;
  g_tap.a17 = 0.005;
  if (g_scenario == "tap-return") g_tap.a17 = 0.0;
  if (g_scenario == "tap-sign-1") g_tap.a19 = -1;
  if (g_scenario == "tap-sign0") g_tap.a19 = 0;
  if (g_scenario == "tap-delays") {
    g_tap.a13 = 0.1, g_tap.a14 = 0.02, g_tap.a15 = 0.03, g_tap.a16 = 0.015, g_tap.a18 = 0.05;
  }
  if (g_scenario == "tap-top1") g_tap.a9 = 1, g_tap.a10 = 0;
}

void top_dsdyn() {
  enter_dynamics(kPanel);
  if (g_scenario == "recount" && g_run.TIME >= 100.0 - 1e-9) {
    ch(5).count = 10;
    ch(4).y10 = 19.0;
  }
  if (g_scenario == "reselect") {
    const bool middle = g_run.TIME >= 2.0 - 1e-9 && g_run.TIME < 4.0 - 1e-9;
    for (int g = 1; g <= 8; ++g) ch(g).source = middle ? g_reselected[g - 1] : 2;
  }
  setpointProfiles_DSDYN(g_a, g_sp);
  TapArgs& T = g_tap;
  TapCtrl_1_DSDYN(T.a1, T.a2, tap_voltage(), T.a4, T.a5, T.a6, T.a7, T.a8, T.a9, T.a10, T.a11, T.a12, T.a13, T.a14,
                  T.a15, T.a16, T.a17, T.a18, T.a19);
  finish_entry();
}

void top_dsout() {
  enter_output(kPanel);
  setpointProfiles_DSOUT();
  TapCtrl_1_DSOUT();
  finish_entry();
  RtArray<f64>& pgb = g_nodes.PGB;
  for (int g = 1; g <= 8; ++g) pgb(7 + g) = output(g);
  pgb(16) = g_tap.a1;
  pgb(17) = g_tap.a2;
}

void top_dsdyn_begin() {
  enter_dynamics_begin(kPanel);
  setpointProfiles_DSDYN_BEGIN();
  const TapArgs& T = g_tap;
  TapCtrl_1_DSDYN_BEGIN(T.a5, T.a6, T.a7, T.a8, T.a9, T.a10, T.a17, T.a18, T.a19);
}

void top_dsout_begin() {
  enter_output_begin(kPanel);
  setpointProfiles_DSOUT_BEGIN();
  TapCtrl_1_DSOUT_BEGIN();
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* env = std::getenv("CASE_MODULES_SCENARIO")) g_scenario = env;
  main_values();
  if (g_scenario == "sources") sources();
  if (g_scenario == "reselect") reselect();
  if (g_scenario == "counts" || g_scenario == "recount") counts();
  tap_scenario();
  return korva_start(argc, argv, StationEntries{top_dsdyn, top_dsout, top_dsdyn_begin, top_dsout_begin});
}
