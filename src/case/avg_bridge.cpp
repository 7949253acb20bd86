// The AvgBridge module: an inverter's power bridge as an average-value
// model. Three voltage sources set each phase's bridge voltage to half the
// DC voltage times the phase's modulation index, a deferred branch on the DC
// side carries the matching current 0.5 * sum(m * I), three breakers connect
// the bridge while its pulses are enabled (and open at once when blocked)
// and six diodes stay in the network in every state.
//
// Network (one local subsystem, 12 nodes, 17 branches from the base b):
// current measurements b+1, b+2, b+3 of phases 3, 2, 1; breakers b+4 ..
// b+6; sources b+7 (phase 1), b+16 (phase 2), b+15 (phase 3), each with
// 0.001 ohm; diodes b+8 .. b+13; the DC-side current branch b+14. Nodes 1
// and 2 are the DC terminals.
//
// Run-time constants in the order taken: phase 3 source (phase, ramp), the
// breakers' chop level, phase 2 source, phase 1 source, the six switch
// records of b+13 down to b+8.
#include "case/breaker_displays.hpp"
#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "components/branch_setup.hpp"
#include "components/breakers.hpp"
#include "components/peswitch.hpp"
#include "components/source_records.hpp"
#include "components/voltage_sources.hpp"
#include "controls/slots.hpp"
#include "link/display.hpp"
#include "network/net_arrays.hpp"
#include "run/case_access.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

constexpr const char* kAB = "AvgBridge";
constexpr int32 kBreakerId = 645087414;
// The diodes in call order: branch, component id.
constexpr int32 kDiodes[6][2] = {{13, 888909249}, {12, 301220559}, {11, 1122263449},
                                 {10, 300972338}, {9, 1918801362}, {8, 194409316}};
constexpr const char* kBOpen[3] = {"BOpen1", "BOpen2", "BOpen3"};

// STOF slots.
enum : int32 {
  F_E = 1, F_M = 2,  // .. 4
  F_VH = 5, F_VDC = 6, F_V1 = 10, F_SUM = 12, F_I3 = 15, F_I2 = 18, F_I1 = 21, F_IDC = 23, F_V2 = 24, F_V3 = 25,
};

// One phase source: its value with the phase and ramp time of the next two
// run-time constants.
void phase_source(int32 ss, int32 br, f64 value) {
  const int32 r = take_slots(Pool::RTCF, 2, kAB);
  PVSRC_1P_ENT(ss, br, g_stor.RTCF(r + 1), false, value, 0.0, g_stor.RTCF(r));
}

void source_constants() {
  const int32 r = take_slots(Pool::RTCF, 2, kAB);
  g_stor.RTCF(r) = 0.0;
  g_stor.RTCF(r + 1) = 0.05;
}

}  // namespace

int32 avg_bridge_blocked(f64 e) { return is_true(REAL2LOG(e)) ? 0 : 1; }

void AvgBridge_DSDYN(f64 e, const f64* m) {
  const Instance I = enter_dynamics(footprints::kAvgBridge);
  const int32 n = I.n;
  const int32 ss = I.subsystem();
  const f64 Vh = I.stof(F_VH);
  const f64 i3 = I.stof(F_I3), i2 = I.stof(F_I2), i1 = I.stof(F_I1);

  const logical enabled = REAL2LOG(e);
  const int32 blocked = avg_bridge_blocked(e);
  const f64 sum = m[0] * i1 + m[1] * i2 + m[2] * i3;
  const f64 idc = 0.5 * sum;

  phase_source(ss, I.br(15), Vh * m[2]);

  const int32 chop = take_slots(Pool::RTCF, 1, kAB);
  for (int32 k = 4; k <= 6; ++k) BREAKER_ENT(ss, I.br(k), 1e-8, 1e6, g_stor.RTCF(chop), 1, 1 - blocked);
  const int32 breakers[3] = {I.br(4), I.br(5), I.br(6)};
  show_breaker_states(n, kBreakerId, ss, breakers, 3, take_slots(Pool::STORI, 3, kAB), kBOpen);

  phase_source(ss, I.br(16), Vh * m[1]);
  g_branch.CCBR(I.br(14), ss) = idc;
  if (g_run.ReadDataPass) g_branch.CCBRD(I.br(14), ss) = idc;
  phase_source(ss, I.br(7), Vh * m[0]);

  for (const auto& d : kDiodes) {
    SET_COMP_ID(n, d[1]);
    PESWITCH(ss, I.br(d[0]), 1, 0.0);
  }

  I.stof(F_E) = e;
  for (int32 k = 0; k < 3; ++k) I.stof(F_M + k) = m[k];
  I.stof(F_V1) = Vh * m[0];
  I.stof(F_V2) = Vh * m[1];
  I.stof(F_V3) = Vh * m[2];
  I.stof(F_SUM) = sum;
  I.stof(F_IDC) = idc;
  I.stol(1) = enabled;
  I.stoi(1) = blocked;
  finish_entry();
}

void AvgBridge_DSOUT() {
  const Instance& I = enter_output(footprints::kAvgBridge);
  const int32 ss = I.subsystem();
  const f64 Vdc = NODE_VDIFF(ss, I.node(1), I.node(2));
  I.stof(F_VDC) = Vdc;
  I.stof(F_VH) = 0.5 * Vdc;
  I.stof(F_I3) = g_branch.CBR(I.br(1), ss);
  I.stof(F_I2) = g_branch.CBR(I.br(2), ss);
  I.stof(F_I1) = g_branch.CBR(I.br(3), ss);
  finish_entry();
}

void AvgBridge_DSDYN_BEGIN() {
  const Instance I = enter_dynamics_begin(footprints::kAvgBridge);
  const int32 n = I.n;
  const int32 ss = I.subsystem();
  BR_RLC_SETE(I.br(15), ss, true, false, false, 0.001, 0.0, 0.0);
  source_constants();
  SET_COMP_ID(n, kBreakerId);
  g_stor.RTCF(take_slots(Pool::RTCF, 1, kAB)) = 0.0;
  BR_RLC_SETE(I.br(16), ss, true, false, false, 0.001, 0.0, 0.0);
  source_constants();
  DEFER_BR(I.br(14), ss);
  BR_RLC_SETE(I.br(7), ss, true, false, false, 0.001, 0.0, 0.0);
  source_constants();
  for (int32 k = 0; k < 6; ++k) PESW_RTC(0, 0, 0.01, 1e6, 1e5, 1e5, 0.0, 0.0);
}

void AvgBridge_DSOUT_BEGIN() { enter_output_begin(footprints::kAvgBridge); }

}  // namespace korva
