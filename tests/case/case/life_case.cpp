// The life case of one inverter: the solver with the case's module library
// and a top of its own, the module Grid, that calls QTxxxx (with its
// AvgBridge) in every pass (tests/cases/qtx_life). Grid is a stiff
// three-phase 50 Hz 33 kV source (0.1 mohm) and a 4.2 MVA unit transformer,
// 33 kV delta / 0.63 kV star, 6 % at X/R = 10, whose LV side is the
// inverter's grid terminals (Grid.dta). The DC source is
// QTxxxx's own (1300 V behind 0.025 ohm on its DC input), which joins the
// DC link through the pre-charge breakers P and S until the start-up time
// and through the main DC breakers R and Q once the controller closes
// them. The controller reads its configuration CfgFile51.txt one folder
// above the working folder.
//
// QTxxxx gets the arguments 3 to 7 of the bundled plant's first unit group
// (51, 16641, 9, 0, start-up time 1700 ms unless the events set another,
// see STARTUP below). The top writes nothing but the controller's inputs
// (argument 1: the active- and reactive-power set-points, the command code;
// argument 9: the fault acknowledgement) and the grid source's voltage and
// frequency (and, with VDC events, the DC source's voltage).
//
// The knobs: a time table "life_events.txt" in the working folder (none:
// the values below hold for the whole run). One event a line,
//     <time s> <name> <value> [<ramp s>]
// from the time on the named value is <value>; with a ramp it moves there
// linearly from its value at that time over <ramp> seconds. Lines starting
// with '!' or '#' and blank lines are comments. Names and their values at
// the start:
//   V        grid voltage, per unit of the source's rated 33 kV       1.0
//   F        grid frequency (Hz)                                      50.0
//   P        active-power set-point, per unit of WRtg (argument 1.1)  0.0
//   Q        reactive-power set-point, per unit of VArRtg (1.2)       0.0
//   CMD      command code (argument 1.6)                              0
//   ACK      fault acknowledgement (argument 9.8, bit 0)              0
//   STARTUP  start-up time (ms), argument 7 (time ignored)            1700
//   VDC      the DC source's voltage behind its 0.025 ohm (kV; 0 shorts
//            the DC input through that resistance, a negative value
//            reverses it); without an event the page file's 1.3 holds 1.3
//   PH       a shift of the source's phase (degrees, added to the angle
//            that the frequency advances: a step is a phase jump)      0
// An unknown name or an unreadable line stops the run with a message.
//
// Channels (PGB), every print step:
//   1  status code of the operating chart (monitor 23)
//   2  active power through the main switch A (MW, counted into the unit)
//   3  reactive power through the main switch A (Mvar, counted into it)
//   4  DC-link voltage (kV)            5  DC input voltage (kV)
//   6  DC current (kA)
//   7  active-power set-point to the model (kW, monitor 74)
//   8  reactive-power set-point to the model (kvar, monitor 75)
//   9  main switch A open (1 open)     10 main DC breaker R open
//   11 pre-charge breaker P open
//   12 grid voltage (pu)               13 grid frequency (Hz)
//   14 rated active power reported (kW; 0 outside the releasing states)
//   15 status word A, inverter errors (monitor 1)
//   16 active-power set-point input (pu)   17 reactive one (pu)
//   18 command code input               19 fault acknowledgement input
//   20 grid source voltage phase a (kV, 33 kV side)
//   21 breaker group C (breaker D's pre-charge contact) open
//   22 filter-bus voltage (pu of 630 V), the magnitude of its three
//      line-to-line voltages (argument 11.4-11.6)
//   23 grid-terminal voltage (pu of 630 V), the magnitude of the three
//      line-to-line voltages of Grid's nodes 1-3, the transformer's LV side
//   24 active power from the transformer into the grid terminals (MW)
//   25 reactive power from the transformer into them (Mvar), both from
//      the terminals' voltages and the currents of Grid's branches 4-6
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case/contract.hpp"
#include "case/modules.hpp"
#include "network/net_arrays.hpp"
#include "run/case_access.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "storage/case_arrays.hpp"
#include "storage/pointers.hpp"
#include "storage/storage.hpp"

namespace {

using namespace korva;

// Grid's own slots in STOF (so that a snapshot carries them): the source's
// phase angle (rad), the time and the frequency of the call before (both 0
// before the first call, which thus advances nothing).
enum : int32 { kPhase = 1, kLastTime, kLastFreq, kGridSlots = kLastFreq };
inline constexpr ModuleFootprint kGrid{
    .name = "Grid", .STOF = kGridSlots, .nodes = 9, .subsystems = 1, .branches = {6}, .NTRF = 3};
// The inverter's call row, its AC and DC branch bases.
constexpr int32 kInvRow = 2, kAc = 6, kDc = 38;
// The inverter's DC source (its DC branch 8, an R-E branch).
constexpr int32 kDcSource = kDc + 8;
constexpr double kPi = 3.141592653589793;
// The rated phase peak of the grid source (kV): 33 kV line to line.
const double kVolPk = 33.0 * std::sqrt(2.0 / 3.0);

enum Knob { kV, kF, kP, kQ, kCmd, kAck, kStartup, kVdc, kPh, kKnobs };
constexpr const char* kNames[kKnobs] = {"V", "F", "P", "Q", "CMD", "ACK", "STARTUP", "VDC", "PH"};
constexpr double kStart[kKnobs] = {1.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1700.0, 1.3, 0.0};

struct Event {
  double time, value, ramp;
};
std::vector<Event> g_events[kKnobs];

// A value at time t: the last event's value (or the start value), moving
// linearly over its ramp from where the value stood at the event's time.
double knob(int k, double t) {
  double v = kStart[k];
  for (const Event& e : g_events[k]) {
    if (t < e.time) break;
    if (e.ramp > 0.0 && t < e.time + e.ramp)
      v += (e.value - v) * (t - e.time) / e.ramp;
    else
      v = e.value;
  }
  return v;
}

void read_events() {
  std::ifstream in("life_events.txt");
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::istringstream s(line);
    std::string name;
    double time = 0.0, value = 0.0, ramp = 0.0;
    if (!(s >> time)) {
      std::istringstream blank(line);
      std::string first;
      if (!(blank >> first) || first[0] == '!' || first[0] == '#') continue;
    } else if (s >> name >> value) {
      if (!(s >> ramp)) ramp = 0.0;
      int k = 0;
      while (k < kKnobs && name != kNames[k]) ++k;
      if (k < kKnobs && ramp >= 0.0) {
        g_events[k].push_back({time, value, ramp});
        continue;
      }
    }
    std::fprintf(stderr, "life_events.txt line %d: cannot read \"%s\"\n", n, line.c_str());
    std::exit(3);
  }
  for (auto& list : g_events)
    for (std::size_t j = 1; j < list.size(); ++j)
      if (list[j].time < list[j - 1].time) {
        std::fprintf(stderr, "life_events.txt: the events of a value must stand in time order\n");
        std::exit(3);
      }
}

int32 startup() { return static_cast<int32>(std::lround(g_events[kStartup].empty() ? kStart[kStartup]
                                                                                     : g_events[kStartup].back().value)); }

f64 a1[10], a2[10], a8[5], a9[10], a10[100], a11[17];
// The grid's voltage and frequency of this step, for the channels.
double g_volt = 1.0, g_freq = 50.0;

void top_dsdyn() {
  const Instance I = enter_dynamics(kGrid);
  const int32 ss = I.subsystem();
  const double t = g_run.TIME;
  // The source's phase advances with the frequency of the call before.
  f64& phase = I.stof(kPhase);
  phase += 2.0 * kPi * I.stof(kLastFreq) * (t - I.stof(kLastTime));
  g_volt = knob(kV, t);
  g_freq = knob(kF, t);
  I.stof(kLastTime) = t;
  I.stof(kLastFreq) = g_freq;
  const double shift = knob(kPh, t) * kPi / 180.0;
  for (int32 k = 0; k < 3; ++k)
    g_branch.EBR(k + 1, ss) = g_volt * kVolPk * std::sin(phase + shift - k * 2.0 * kPi / 3.0);
  if (!g_events[kVdc].empty()) g_branch.EBR(kDcSource, ss) = knob(kVdc, t);
  for (f64& v : a1) v = 0.0;
  for (f64& v : a9) v = 0.0;
  a1[0] = knob(kP, t);
  a1[1] = knob(kQ, t);
  a1[2] = 1.0;
  a1[3] = 1.0;
  a1[4] = 50.0;
  a1[5] = std::trunc(knob(kCmd, t));
  a9[7] = std::trunc(knob(kAck, t));
  QTxxxx_DSDYN(a1, a2, 51, 16641, 9, 0, startup(), a8, a9, a10, a11);
  finish_entry();
}

void top_dsout() {
  const Instance I = enter_output(kGrid);
  QTxxxx_DSOUT();
  finish_entry();
  RtArray<f64>& pgb = g_nodes.PGB;
  const int32 ss = I.subsystem();
  pgb(1) = a10[23];
  pgb(2) = a11[12];
  pgb(3) = a11[13];
  pgb(4) = a11[16];
  pgb(5) = a11[14];
  pgb(6) = a11[15];
  pgb(7) = a10[74];
  pgb(8) = a10[75];
  pgb(9) = is_true(g_branch.OPENBR(kAc + 4, ss)) ? 1.0 : 0.0;
  pgb(10) = is_true(g_branch.OPENBR(kDc + 1, ss)) ? 1.0 : 0.0;
  pgb(11) = is_true(g_branch.OPENBR(kDc + 3, ss)) ? 1.0 : 0.0;
  pgb(12) = g_volt;
  pgb(13) = g_freq;
  pgb(14) = a2[0];
  pgb(15) = a10[1];
  pgb(16) = a1[0];
  pgb(17) = a1[1];
  pgb(18) = a1[5];
  pgb(19) = a9[7];
  pgb(20) = g_branch.EBR(1, ss);
  pgb(21) = is_true(g_branch.OPENBR(kAc + 25, ss)) ? 1.0 : 0.0;
  // A balanced set's line-to-line peak is sqrt(2/3 x the sum of squares).
  const double sq = a11[3] * a11[3] + a11[4] * a11[4] + a11[5] * a11[5];
  pgb(22) = std::sqrt(2.0 / 3.0 * sq) / (0.63 * std::sqrt(2.0));
  double term = 0.0, p = 0.0, q = 0.0;
  for (int32 k = 1; k <= 3; ++k) {
    const int32 b = k % 3 + 1, c = b % 3 + 1;
    const double v = NODE_VDIFF(ss, I.node(k), I.node(b));
    term += v * v;
    // Instantaneous powers of the three phases: p = sum v i and, for the
    // fundamental's positive sequence, q = sum i (v_b - v_c) / sqrt 3.
    const double i = g_branch.CBR(I.br(k + 3), ss);
    p += NODE_VOLT(ss, I.node(k)) * i;
    q += i * NODE_VDIFF(ss, I.node(b), I.node(c)) / std::sqrt(3.0);
  }
  pgb(23) = std::sqrt(2.0 / 3.0 * term) / (0.63 * std::sqrt(2.0));
  pgb(24) = p;
  pgb(25) = q;
}

void top_dsdyn_begin() {
  enter_dynamics_begin(kGrid);
  QTxxxx_DSDYN_BEGIN(51, 16641, 9, 0, startup());
}

void top_dsout_begin() {
  enter_output_begin(kGrid);
  QTxxxx_DSOUT_BEGIN();
}

}  // namespace

int main(int argc, char** argv) {
  read_events();
  return korva_start(argc, argv, StationEntries{top_dsdyn, top_dsout, top_dsdyn_begin, top_dsout_begin});
}
