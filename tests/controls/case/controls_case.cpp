// The control case: a case whose module code chains the control blocks that
// the plant's modules call every step. Its network is one resistive source
// and a load (the blocks do not read it).
//
// Dynamics-begin chain: TDELAY_INIT (a plain delay of four steps) and
// COUNTER (0 to 1000, holding). Dynamics code, every step:
//   COMPARATOR   level mode with interpolation on TIME against kEdgeTime:
//                the edge (1.0, time since kEdgeTime)
//   ONOFF_DELAY  the edge delayed by kOnDelay
//   INTEG_RESET  the delayed edge integrated with interpolation over kTInt,
//                limited to [0, 1]
//   LIMITER      the integral limited to [0, kLimit]
//   REAL_POLE    kLagGain / (1 + s kLagT) of the limited integral
//   TDELAY       the lag's output four steps back
//   COUNTER_STEP counts the steps in which the delayed edge is on
// The output code writes the channels: 1, 2 comparator value and time;
// 3, 4 on/off delay value and time; 5 integral; 6 limited integral; 7 lag;
// 8 delayed lag; 9 count.
//
// The begin chain prints one line, so that a run started from a snapshot
// shows that no set-up routine ran.
#include "controls/comparators.hpp"
#include "controls/counters.hpp"
#include "controls/integrators.hpp"
#include "controls/linear_blocks.hpp"
#include "controls/timers.hpp"
#include "controls/transport_delay.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "run/station.hpp"
#include "storage/dimensions.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;

constexpr f64 kEdgeTime = 0.01;
constexpr f64 kOnDelay = 0.0105;
constexpr f64 kOffDelay = 0.001;
constexpr f64 kTInt = 0.02;
constexpr f64 kLimit = 0.8;
constexpr f64 kLagGain = 2.0;
constexpr int32 kDelaySteps = 4;

// The step's values, from the dynamics code to the output code.
struct Values {
  f64 edge[2], on[2], integral, limited, lag, delayed;
  int32 count;
};
Values g_values;

// The module footprint of a case that owns the whole node map, subsystem
// list and transfer table.
void advance_module_pointers() {
  g_ptrs.NNODE += g_dims.NDUSED[21];
  g_ptrs.NSUBS += g_dims.NDUSED[7];
  g_ptrs.NTXFR += g_dims.NDUSED[22];
}

void controls_begin() {
  textio::FreeLine().text("Control case: set-up chain").write();
  TDELAY_INIT(0, 100, 0, kDelaySteps * g_run.DELT, 0.0);
  COUNTER(0, 1000, 0);
}

void controls_dsdyn() {
  advance_module_pointers();
  Values& v = g_values;
  COMPARATOR(1, 0, g_run.TIME, kEdgeTime, 1.0, 0.0, 0.0, v.edge);
  ONOFF_DELAY(0, kOnDelay, kOffDelay, v.edge, v.on);
  const f64 no_reset[2] = {0.0, 0.0};
  v.integral = INTEG_RESET(1, 0, 0, 0.0, kTInt, 0.0, 0.0, 1.0, no_reset, v.on);
  v.limited = LIMITER(0.0, kLimit, v.integral);
  v.lag = REAL_POLE(kLagGain, 20.0 * g_run.DELT, v.limited);
  TDELAY(v.lag, v.delayed);
  COUNTER_STEP(v.on[0] >= 0.5 ? 1 : 0, 0, 0, v.count);
}

void controls_dsout() {
  advance_module_pointers();
  const Values& v = g_values;
  RtArray<f64>& pgb = g_nodes.PGB;
  const f64 ch[9] = {v.edge[0], v.edge[1], v.on[0], v.on[1], v.integral, v.limited, v.lag, v.delayed,
                     static_cast<f64>(v.count)};
  const int32 room = static_cast<int32>(pgb.size());
  for (int32 k = 0; k < 9 && k < room; ++k) pgb(k + 1) = ch[k];
}

void controls_nothing() {}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{controls_dsdyn, controls_dsout, controls_begin, controls_nothing});
}
