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
#include <cstddef>
#include <cstdint>
#include <vector>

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

// The bridge's three breakers (branches 4 to 6) hold their state in most
// steps: commanded closed and closed, or commanded open and open, not
// armed. Their steps then write the switching fraction 1.5, the switching
// type 6 and the resistance of the state (1e-8 closed, 1e6 open), and their
// displays send nothing while their slots hold the state shown (0 closed,
// 2 open). When every one's slots hold those already, the three calls are
// passed over. The slots are read through addresses taken once a bridge
// and kept while no run-time array has moved (RtMemory::Changes) and the
// bridge's subsystem and branch base are the ones they were taken for.
struct BridgeBreakers {
  std::uint64_t changes;
  int32 n, ss, base;
  bool one_shape;       // the three at one place in the four arrays
  int32 slot;           // the displays' first STORI slot (0 before a whole pass)
  std::ptrdiff_t at[3];  // places of (b, ss) in OPENBR, IORV, SwFraction and BRANCH_R
  const logical* open;
  const int32* iorv;
  const f64* fraction;
  const f64* branch_r;
  const int32* shown;  // STORI(slot)
};

// The kept sets in the order of the bridges' first calls; where each is, by
// the bridge's call number (position + 1, 0 = none).
std::vector<BridgeBreakers> g_bridge_kept;
std::vector<int32> g_bridge_kept_at;
std::size_t g_bridge_next = 0;

inline bool bridge_holds(const BridgeBreakers& k, const Instance& I) {
  return k.n == I.n && k.changes == g_rtmem.Changes && k.ss == I.ss[0] && k.base == I.branch[0];
}

[[gnu::noinline, gnu::cold]] BridgeBreakers bridge_columns(const Instance& I) {
  const int32 ss = I.subsystem();
  BridgeBreakers k{g_rtmem.Changes, I.n, ss, I.branch[0], true, 0, {}, g_branch.OPENBR.data(),
                   g_solve.IORV.data(), g_solve.SwFraction.data(), g_branch.BRANCH_R.data(), nullptr};
  for (int32 j = 0; j < 3; ++j) {
    const int32 b = I.br(4 + j);
    const std::ptrdiff_t at = &g_branch.OPENBR(b, ss) - k.open;
    k.one_shape = k.one_shape && &g_solve.IORV(b, ss) - k.iorv == at && &g_solve.SwFraction(b, ss) - k.fraction == at &&
                  &g_branch.BRANCH_R(b, ss) - k.branch_r == at;
    k.at[j] = at;
  }
  return k;
}

[[gnu::noinline]] BridgeBreakers& bridge_find(const Instance& I) {
  const std::size_t key = static_cast<std::size_t>(I.n);
  if (key >= g_bridge_kept_at.size()) g_bridge_kept_at.resize(key + 1, 0);
  int32& at = g_bridge_kept_at[key];
  if (at == 0) {
    g_bridge_kept.push_back(bridge_columns(I));
    at = static_cast<int32>(g_bridge_kept.size());
  }
  BridgeBreakers& k = g_bridge_kept[static_cast<std::size_t>(at - 1)];
  if (!bridge_holds(k, I)) k = bridge_columns(I);
  g_bridge_next = static_cast<std::size_t>(at);
  return k;
}

// The bridge's kept set, or null in the read-data pass and the first step
// of a run (which take every breaker's whole step).
inline BridgeBreakers* bridge_kept(const Instance& I) {
  if (g_run.ReadDataPass || g_run.FirstStep) return nullptr;
  std::size_t at = g_bridge_next;
  if (at >= g_bridge_kept.size()) at = 0;
  if (at < g_bridge_kept.size() && bridge_holds(g_bridge_kept[at], I)) {
    g_bridge_next = at + 1;
    return &g_bridge_kept[at];
  }
  return &bridge_find(I);
}

// Whether the three breakers' steps and displays would write only what
// their slots hold, under the command state (one other than 0 or 1 is
// taken as a change); their display slots must be the next STORI slots.
inline bool bridge_breakers_hold(const BridgeBreakers& k, int32 state) {
  if (k.slot == 0 || k.slot != g_ptrs.NSTORI) return false;
  const bool closed = state == 1;
  if (!closed && state != 0) return false;
  const f64 r = closed ? 1e-8 : 1e6;
  const int32 shown = closed ? 0 : 2;
  for (int32 j = 0; j < 3; ++j) {
    const std::ptrdiff_t i = k.at[j];
    if (k.iorv[i] != 6 || k.fraction[i] != 1.5 || is_true(k.open[i]) == closed || k.branch_r[i] != r ||
        k.shown[j] != shown)
      return false;
  }
  return true;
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
  BridgeBreakers* const kept = bridge_kept(I);
  if (kept != nullptr && bridge_breakers_hold(*kept, 1 - blocked)) {
    take_slots(Pool::STORI, 3, kAB);
  } else {
    for (int32 k = 4; k <= 6; ++k) BREAKER_ENT(ss, I.br(k), 1e-8, 1e6, g_stor.RTCF(chop), 1, 1 - blocked);
    const int32 breakers[3] = {I.br(4), I.br(5), I.br(6)};
    const int32 slot = take_slots(Pool::STORI, 3, kAB);
    show_breaker_states(n, kBreakerId, ss, breakers, 3, slot, kBOpen);
    if (kept != nullptr && kept->changes == g_rtmem.Changes && kept->one_shape) {
      kept->slot = slot;
      kept->shown = &g_stor.STORI(slot);
    }
  }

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
