// The QTxxxx module: one central inverter with its QTX controller. The
// dynamics entry runs a triangle carrier at the frequency that the
// controller sets, calls the controller (CALL_QTX) at the carrier's turning
// points with the previous step's measurements and holds its 50 outputs in
// between, supervises the phase currents, switches four three-phase breaker
// groups and four DC breakers, sets the filter and DC-link elements of the
// model-code group and drives the average-value bridge AvgBridge. The output
// entry measures and filters the AC and DC quantities for the next step.
//
// Network: an AC and a DC local subsystem (33 nodes; AC branches b1+1 ..
// b1+32, DC branches b2+1 .. b2+8) with the roles of the page file
// QTxxxx.dta.
//
// Storage (base B = NSTOF, i = NSTOI on entry of the dynamics entry): STOF
// 1-10, 11-20, 26-35, 21-25, 36-135, 136-152 the real arguments in argument
// order (1, 2, 8, 9, 10, 11), STOI 1-5 the integer arguments 3 to 7; the
// measurements that the output entry keeps for the next step at the slots
// of kMeas; the module's internal signals at F_* and I_*.
//
// Solver slots in the order taken: STORF the enable comparator, the carrier
// generator, the carrier value and the held outputs (F0 .. F0+50), the ten
// element calls; STORI the call state S .. S+4, the controller's state
// buffer S+5 .. S+20004, the breaker displays; RTCF the chop levels of
// groups A, B, breakers P, Q, groups C, D, then AvgBridge's, breakers R, S.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "case/breaker_displays.hpp"
#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "components/branch_power.hpp"
#include "components/breakers.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controls/comparators.hpp"
#include "controls/signal_generators.hpp"
#include "controls/slots.hpp"
#include "controls/transfer_function.hpp"
#include "link/display.hpp"
#include "network/net_arrays.hpp"
#include "network/var_branch.hpp"
#include "run/case_access.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

constexpr const char* kQT = "QTxxxx";

// Component identities.
constexpr int32 kGroupA = 945457058, kGroupB = 1421691469, kGroupC = 1356420007, kGroupD = 2045792080;
constexpr int32 kDcP = 640815522, kDcQ = 812126962, kDcR = 124265150, kDcS = 1399995169;
constexpr int32 kChokes = 462633811, kResistors = 1366680628, kDcLink = 1692730291;
constexpr int32 kFiltSet2 = 957450146, kFiltSet1 = 1980761773, kFiltAmp = 298741217;
constexpr int32 kLpV1 = 715774171, kLpAmp = 946587674, kLpV2 = 1377145039;
constexpr const char* kBOpen[3] = {"BOpen1", "BOpen2", "BOpen3"};

// STOF slots.
enum : int32 {
  F_ARG1 = 1, F_ARG2 = 11, F_ARG8 = 21, F_ARG9 = 26, F_ARG10 = 36, F_ARG11 = 136,
  F_AMP_DC = 192, F_AMP_RAW = 197, F_VDC1 = 200, F_VDC2 = 202, F_AMP_FILT = 217,
  F_VSET1 = 310, F_VSET2 = 313, F_MEAS = 319, F_FREQ = 338,
  // Internal signals.
  F_ENABLE_CMP = 339, F_CARRIER, F_PULSE, F_MOD, F_GROUP = F_MOD + 3, F_HIGH = F_GROUP + 7, F_LOW, F_AMP_MAX,
  F_P, F_Q, F_LAST = F_Q,
};
static_assert(F_LAST <= 398);
// STOI slots.
enum : int32 {
  I_ARGS = 1,  // .. 5: arguments 3 .. 7
  I_ENABLE = 6, I_TURN, I_GROUP, I_STATES, I_LAST = I_STATES + 4,  // breaker states A, B, D, C, Q/R
};
static_assert(I_LAST <= 26);

// --- the breakers' steady steps -----------------------------------------
//
// In most steps each of a unit's 16 breakers keeps its state: open and not
// commanded closed, or closed, commanded closed and not armed. Its step
// then writes the switching fraction 1.5, the switching type 6 and the
// resistance of its state (Roff open, Ron but at least 1e-12 closed), and
// its display sends nothing when its slot holds the state shown (2 open,
// 0 closed). When every breaker's slots hold those already, the breakers'
// steps write nothing new: the unit passes them over and only takes their
// slots. The test reads the slots through addresses taken once a unit and
// kept while no run-time array has moved (RtMemory::Changes) and the unit's
// slots, subsystems and branch bases are the ones they were taken for. It
// is made before the first breaker: the element calls between them (the
// filter, choke, resistor and DC-link elements and AvgBridge) write none of
// the breakers' branches.

// The unit's breakers in call order: groups A and B, DC breakers P and Q,
// groups C and D, DC breakers R and S; each as its local branch, local
// subsystem, closed and open resistance.
constexpr int32 kBreakers = 16;
struct QtBreaker {
  int32 k, j;
  f64 Ron, Roff;
};
constexpr QtBreaker kBreaker[kBreakers] = {
    {4, 1, 0.0001, 1e8}, {5, 1, 0.0001, 1e8}, {6, 1, 0.0001, 1e8},  // A
    {22, 1, 0.001, 1e8}, {23, 1, 0.001, 1e8}, {24, 1, 0.001, 1e8},  // B
    {3, 2, 1.0, 1e6},                                                // P
    {5, 2, 0.0001, 1e6},                                             // Q
    {25, 1, 0.005, 1e8}, {26, 1, 0.005, 1e8}, {27, 1, 0.005, 1e8},  // C
    {19, 1, 0.01, 1e8},  {20, 1, 0.01, 1e8},  {21, 1, 0.01, 1e8},   // D
    {1, 2, 0.0001, 1e6},                                             // R
    {4, 2, 1.0, 1e6}};                                               // S
// Each call's first breaker and its display slots' place.
enum : int32 { kAtA = 0, kAtB = 3, kAtP = 6, kAtQ = 7, kAtC = 8, kAtD = 11, kAtR = 14, kAtS = 15 };

// The arrays of the breakers' branch state have one shape (branch,
// subsystem): a unit keeps their first elements and each breaker's place
// in them.
struct QtBreakerCols {
  std::ptrdiff_t at;     // place of (b, ss) in OPENBR, IORV, SwFraction and BRANCH_R
  const int32* shown;    // STORI(slot)
  f64 r_closed, r_open;  // the resistances its step writes
  int32 slot;            // its display's STORI slot (0 before its first display)
};

struct QtUnitCols {
  std::uint64_t changes;
  int32 S;                 // the unit's call-state slot
  int32 ss1, ss2, b1, b2;  // its subsystems and branch bases
  bool one_shape;          // every breaker at one place in the four arrays
  bool shown_known;        // every display's slot taken in a whole pass since
  const logical* open;     // OPENBR
  const int32* iorv;       // IORV
  const f64* fraction;     // SwFraction
  const f64* branch_r;     // BRANCH_R
  QtBreakerCols b[kBreakers];
};

// The kept sets in the order of the units' first calls; where each unit's
// set is, by its call number (position + 1, 0 = none). The units are called
// in the same order every step: the set after the last one used is tried
// first.
std::vector<QtUnitCols> g_qt_kept;
std::vector<int32> g_qt_kept_at;
std::size_t g_qt_next = 0;

inline bool qt_unit_holds(const QtUnitCols& u, const Instance& I, int32 S) {
  return u.S == S && u.changes == g_rtmem.Changes && u.ss1 == I.ss[0] && u.ss2 == I.ss[1] &&
         u.b1 == I.branch[0] && u.b2 == I.branch[1];
}

[[gnu::noinline, gnu::cold]] QtUnitCols qt_unit_columns(const Instance& I, int32 S) {
  QtUnitCols u{g_rtmem.Changes, S, I.ss[0], I.ss[1], I.branch[0], I.branch[1], true, false,
               g_branch.OPENBR.data(), g_solve.IORV.data(), g_solve.SwFraction.data(), g_branch.BRANCH_R.data(),
               {}};
  for (int32 k = 0; k < kBreakers; ++k) {
    const QtBreaker& d = kBreaker[k];
    const int32 ss = I.subsystem(d.j), b = I.br(d.k, d.j);
    const std::ptrdiff_t at = &g_branch.OPENBR(b, ss) - u.open;
    u.one_shape = u.one_shape && &g_solve.IORV(b, ss) - u.iorv == at &&
                  &g_solve.SwFraction(b, ss) - u.fraction == at && &g_branch.BRANCH_R(b, ss) - u.branch_r == at;
    u.b[k] = {at, nullptr, d.Ron > 1e-12 ? d.Ron : 1e-12, d.Roff, 0};
  }
  return u;
}

[[gnu::noinline]] QtUnitCols& qt_find_unit(const Instance& I, int32 S) {
  const std::size_t key = static_cast<std::size_t>(I.n);
  if (key >= g_qt_kept_at.size()) g_qt_kept_at.resize(key + 1, 0);
  int32& at = g_qt_kept_at[key];
  if (at == 0) {
    g_qt_kept.push_back(qt_unit_columns(I, S));
    at = static_cast<int32>(g_qt_kept.size());
  }
  QtUnitCols& u = g_qt_kept[static_cast<std::size_t>(at - 1)];
  if (!qt_unit_holds(u, I, S)) u = qt_unit_columns(I, S);
  g_qt_next = static_cast<std::size_t>(at);
  return u;
}

// The unit's kept set, or null in the read-data pass and the first step of
// a run (which take every breaker's whole step).
inline QtUnitCols* qt_unit_cols(const Instance& I, int32 S) {
  if (g_run.ReadDataPass || g_run.FirstStep) return nullptr;
  std::size_t at = g_qt_next;
  if (at >= g_qt_kept.size()) at = 0;
  if (at < g_qt_kept.size() && qt_unit_holds(g_qt_kept[at], I, S)) {
    g_qt_next = at + 1;
    return &g_qt_kept[at];
  }
  return &qt_find_unit(I, S);
}

// Whether every breaker's step and display would write only what its slots
// hold (state[k]: breaker k's command; one other than 0 or 1 is taken as a
// change).
inline bool qt_breakers_hold(const QtUnitCols& u, const int32 (&state)[kBreakers]) {
  if (!u.shown_known) return false;
  for (int32 k = 0; k < kBreakers; ++k) {
    const QtBreakerCols& c = u.b[k];
    const std::ptrdiff_t i = c.at;
    if (u.iorv[i] != 6 || u.fraction[i] != 1.5) return false;
    if (state[k] == 1) {
      if (is_true(u.open[i]) || u.branch_r[i] != c.r_closed || *c.shown != 0) return false;
    } else if (state[k] != 0 || !is_true(u.open[i]) || u.branch_r[i] != c.r_open || *c.shown != 2) {
      return false;
    }
  }
  return true;
}

// After a whole breaker call: its display slots, kept while the set holds.
inline void qt_keep_slots(QtUnitCols* u, int32 at, int32 count, int32 slot) {
  if (u == nullptr || u->changes != g_rtmem.Changes) return;
  for (int32 j = 0; j < count; ++j) {
    u->b[at + j].slot = slot + j;
    u->b[at + j].shown = &g_stor.STORI(slot + j);
  }
}

// A run of calls passed over, breakers at .. last: their rtcf margin and
// chop slots and their stori display slots taken, and the identity of the
// run's last call set (the identities before it are replaced before
// anything reads them). False, with nothing taken, when the run's display
// slots are not the kept ones (taken in order, they are when its first and
// last are); then no run is passed over until a whole pass has taken them
// again.
inline bool qt_pass_run(QtUnitCols& u, int32 at, int32 last, int32 rtcf, int32 stori, int32 n, int32 id) {
  if (u.b[at].slot != g_ptrs.NSTORI || u.b[last].slot != g_ptrs.NSTORI + stori - 1) {
    u.shown_known = false;
    return false;
  }
  SET_COMP_ID(n, id);
  g_ptrs.NRTCF += rtcf;
  g_ptrs.NSTORI += stori;
  return true;
}

// One DC breaker with its display (u: the unit's kept set or null; at: the
// breaker's place in it).
void dc_breaker(QtUnitCols* u, int32 at, int32 n, int32 id, int32 ss, int32 br, int32 state) {
  SET_COMP_ID(n, id);
  static constexpr const char* kName[1] = {"BOpen"};
  BREAKER(ss, br, kBreaker[at].Ron, 1e6, 1, state);
  const int32 slot = take_slots(Pool::STORI, 1, kQT);
  show_breaker_states(n, id, ss, &br, 1, slot, kName);
  qt_keep_slots(u, at, 1, slot);
}

// One three-phase breaker group (chop level from the next RTCF slot) with
// its displays.
void breaker_group(const Instance& I, QtUnitCols* u, int32 at, int32 id, int32 first, int32 state) {
  const int32 ss = I.subsystem(1);
  SET_COMP_ID(I.n, id);
  const int32 chop = take_slots(Pool::RTCF, 1, kQT);
  const int32 br[3] = {I.br(first), I.br(first + 1), I.br(first + 2)};
  for (int32 b : br) BREAKER_ENT(ss, b, kBreaker[at].Ron, 1e8, g_stor.RTCF(chop), 0, state);
  const int32 slot = take_slots(Pool::STORI, 3, kQT);
  show_breaker_states(I.n, id, ss, br, 3, slot, kBOpen);
  qt_keep_slots(u, at, 3, slot);
}

}  // namespace

// --- logic on the controller's outputs ---------------------------------

QtxTurn qtx_turning_point(int32 direction, f64 c, f64 previous) {
  if (direction > 0) return c <= previous ? QtxTurn{true, 0} : QtxTurn{false, direction};
  return c >= previous ? QtxTurn{true, 1} : QtxTurn{false, direction};
}

QtxModelGroup qtx_model_group(int32 code) {
  const uint32_t c = static_cast<uint32_t>(code);
  const uint32_t c2 = c & ~2u;  // bit 1 ignored
  auto any = [](uint32_t v, std::initializer_list<uint32_t> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
  };
  if (any(c2, {256, 65792, 66304, 68352}) || any(c, {768, 1282}))
    return {0, 445.0, 4.8e-05, 0.0005, 22808.0, 7500.0, 6000.0, 0.0};
  if (c == 4 || any(c2, {16385, 16641, 16897, 17153, 81921, 82177, 82433, 82689, 85505, 85761, 86017, 86273}))
    return {1, 266.0, 6.4e-05, 0.002, 17820.0, 9000.0, 7500.0, 3.0};
  if (any(c2, {17409, 17665, 17921, 18177, 82945, 83201, 83457, 83713}))
    return {2, 266.0, 9.1e-05, 0.002, 11880.0, 6000.0, 5000.0, 2.0};
  return {3, 280.0, 8.6e-05, 0.0005, 10808.0, 4998.0, 3999.0, 0.0};
}

QtxThresholds qtx_thresholds(const QtxModelGroup& g, f64 out25, f64 out26) {
  if (g.K > 0.0) return {out25 * g.K, out26 * g.K};
  return {g.High, g.Low};
}

QtxSupervision qtx_supervise(f64 m, const QtxThresholds& t, QtxSupervision s) {
  if (m >= t.high) s.latch = 1;
  if (m <= t.low)
    s.ok = 1;
  else if (m >= t.high)
    s.ok = 0;
  return s;
}

// trunc(status) != 0 (NaN included), without the library call.
bool qtx_restored_later(f64 last_call, f64 snap_time, f64 delt) { return last_call > snap_time + 0.5 * delt; }

int32 qtx_breaker_state(f64 status) { return !(std::fabs(status) < 1.0) ? 1 : 0; }

void CALL_QTX(const f64* cfg, const f64* in, f64* out, int32& direction, f64& value, f64* out8, f64* out100,
              int32& /*cfg_no*/, int32& /*log*/, int32& /*startup*/) {
  ZUR_QTX_CInterface(cfg, in, out, &direction, &value, out8, out100, &g_stor.STORI(g_ptrs.NSTORI));
}

// --- entries -----------------------------------------------------------

void QTxxxx_DSDYN(const f64* a1, f64* a2, int32 a3, int32 a4, int32 a5, int32 a6, int32 a7, f64* a8,
                  const f64* a9, f64* a10, f64* a11) {
  const Instance I = enter_dynamics(footprints::kQTxxxx);
  const int32 n = I.n;
  const int32 ac = I.subsystem(1), dc = I.subsystem(2);
  const f64 TIME = g_run.TIME;
  // 1. The output arrays as the previous step left them (arguments 8 and
  // 11 are set whole in step 11 before anything reads them; this rests on
  // the caller passing them apart from the input arrays, as the case's
  // module does).
  std::memcpy(a2, &I.stof(F_ARG2), 10 * sizeof(f64));
  std::copy_n(&I.stof(F_ARG10), 100, a10);  // the caller's array lies outside the instance's slots

  // 3. Enable flag.
  f64 cmp[2];
  COMPARATOR(0, 0, a7 * 0.001, TIME, 0.0, 0.0, 1.0, cmp);
  const int32 enable = round_int(cmp[0]);

  // 4. Carrier at the frequency of the last call.
  f64 carrier[2];
  SIGNAL_GEN(1, 0, 0.0, I.stof(F_FREQ), 50.0, 1.0, -1.0, carrier);
  const f64 c = carrier[0];

  // 5. Turning point.
  // The call state and the controller's buffer, checked as one take.
  const int32 S = take_slots(Pool::STORI, 5 + 20000, kQT);
  const int32 F0 = take_slots(Pool::STORF, 51, kQT);
  RtArray<int32>& SI = g_stor.STORI;
  RtArray<f64>& SF = g_stor.STORF;
  const QtxTurn turn = qtx_turning_point(SI(S), c, SF(F0));
  SF(F0) = c;
  SI(S) = turn.direction;

  // The controller's block (the state buffer after the five call words)
  // holds the time of its last call: one after the snapshot's time is a
  // state of a later time.
  if (g_run.FirstStep && !g_run.ReadDataPass) {
    const unsigned char* blk = reinterpret_cast<const unsigned char*>(&SI(S + 5));
    std::uint32_t set_up = 0;
    f64 last_call = 0.0;
    std::memcpy(&set_up, blk + offsetof(QtxBlockHeader, Initialised), sizeof set_up);
    std::memcpy(&last_call, blk + offsetof(QtxBlockHeader, PrevTime), sizeof last_call);
    const f64 snap_time = static_cast<f64>(g_run.SNAP_IIISNP) * g_run.DELT;
    if (set_up != 0 && qtx_restored_later(last_call, snap_time, g_run.DELT)) {
      char a[64], b[64];
      std::snprintf(a, sizeof a, "its controller's last call was at t = %.6f s,", last_call);
      std::snprintf(b, sizeof b, "after the snapshot's time t = %.6f s.", snap_time);
      restored_state_of_later_time(kQT, n, {a, b});
    }
  }

  // 6. Model-code group.
  const QtxModelGroup g = qtx_model_group(a4);

  // 7. Counters.
  g_ptrs.NSTORI = S + 5;
  SI(S + 1) = g_run.ReadDataPass ? 0 : SI(S + 1) + 1;
  if (g_run.FirstStep) SI(S + 2) = 1;

  // 8. Held outputs: the controller call writes them in their slots.
  f64* const out = &SF(F0 + 1);

  // 9. Current supervision.
  const f64 m = std::max({std::fabs(I.stof(F_AMP_RAW)), std::fabs(I.stof(F_AMP_RAW + 1)),
                          std::fabs(I.stof(F_AMP_RAW + 2))});
  const QtxThresholds th = qtx_thresholds(g, out[25], out[26]);
  const QtxSupervision sv = qtx_supervise(m, th, {SI(S + 3), SI(S + 4)});
  SI(S + 3) = sv.latch;
  SI(S + 4) = sv.ok;

  // 10. Controller call at a turning point.
  if (turn.turning) {
    f64 cfg[7] = {static_cast<f64>(SI(S + 2)), static_cast<f64>(a4), static_cast<f64>(a3), static_cast<f64>(a6),
                  static_cast<f64>(a7), static_cast<f64>(a5), 1.0};
    SI(S + 1) = 0;
    SI(S + 2) = 0;
    f64 in[50] = {};
    in[0] = TIME;
    for (int32 k = 0; k < 3; ++k) {
      in[1 + k] = I.stof(F_VSET1 + k);
      in[4 + k] = I.stof(F_VSET2 + k);
      in[7 + k] = I.stof(F_AMP_RAW + k);
      in[10 + k] = I.stof(F_AMP_FILT + k);
    }
    in[13] = I.stof(F_VDC1);
    in[14] = I.stof(F_VDC2);
    in[15] = I.stof(F_AMP_DC);
    in[16] = static_cast<f64>(SI(S + 3));
    for (int32 k = 0; k < 10; ++k) {
      in[20 + k] = a1[k];
      in[30 + k] = a9[k];
    }
    int32 direction = SI(S);
    f64 value = 750.0;
    CALL_QTX(cfg, in, out, direction, value, a2, a10, a3, a6, a7);
    SI(S + 3) = 0;
  }

  // 11. Every step after the call decision.
  g_ptrs.NSTORI = S + 5 + 20000;
  const f64 e = SI(S + 4) * out[1];
  I.stof(F_FREQ) = out[0];
  a10[98] = out[25] * g.K;
  a10[99] = out[26] * g.K;
  std::memcpy(a8, out + 20, 5 * sizeof(f64));
  std::memcpy(a11, &I.stof(F_MEAS), 17 * sizeof(f64));

  // 12. Network elements.
  const int32 sA = qtx_breaker_state(out[5]), sB = qtx_breaker_state(out[6]), sD = qtx_breaker_state(out[7]),
              sC = qtx_breaker_state(out[8]), sQR = qtx_breaker_state(out[9]);
  QtUnitCols* const kept = qt_unit_cols(I, S);
  const int32 sP = 1 - enable;
  const int32 command[kBreakers] = {sA, sA, sA, sB, sB, sB, sP, sQR, sC, sC, sC, sD, sD, sD, sQR, sP};
  const bool quiet = kept != nullptr && qt_breakers_hold(*kept, command);
  if (!quiet || !qt_pass_run(*kept, kAtA, kAtA + 2, 1, 3, n, kGroupA)) breaker_group(I, kept, kAtA, kGroupA, 4, sA);
  const int32 caps[3][2] = {{12, 1754306402}, {10, 1582962471}, {11, 785315853}};
  for (const auto& cp : caps) {
    SET_COMP_ID(n, cp[1]);
    VAR_RLC_BR(2, ac, I.br(cp[0]), 0, g.C_ac, 0.0);
  }
  if (!quiet || !qt_pass_run(*kept, kAtB, kAtD + 2, 5, 11, n, kGroupD)) {
    breaker_group(I, kept, kAtB, kGroupB, 22, sB);
    dc_breaker(kept, kAtP, n, kDcP, dc, I.br(3, 2), sP);
    dc_breaker(kept, kAtQ, n, kDcQ, dc, I.br(5, 2), sQR);
    breaker_group(I, kept, kAtC, kGroupC, 25, sC);
    breaker_group(I, kept, kAtD, kGroupD, 19, sD);
  }
  SET_COMP_ID(n, kChokes);
  for (int32 k = 13; k <= 15; ++k) VAR_RLC_BR(1, ac, I.br(k), 0, g.L, 0.0);
  SET_COMP_ID(n, kResistors);
  for (int32 k = 16; k <= 18; ++k) VAR_RLC_BR(0, ac, I.br(k), 0, g.R, 0.0);
  const f64 mod[3] = {out[2], out[3], out[4]};
  AvgBridge_DSDYN(e, mod);
  SET_COMP_ID(n, kDcLink);
  VAR_RLC_BR(2, dc, I.br(7, 2), 0, g.C_dc, 0.0);
  if (!quiet || !qt_pass_run(*kept, kAtR, kAtS, 2, 2, n, kDcS)) {
    dc_breaker(kept, kAtR, n, kDcR, dc, I.br(1, 2), sQR);
    dc_breaker(kept, kAtS, n, kDcS, dc, I.br(4, 2), sP);
  }
  // A whole pass has taken every display's slot.
  if (kept != nullptr && !quiet && kept->changes == g_rtmem.Changes) kept->shown_known = kept->one_shape;

  // 14. Arguments and internal signals.
  std::memcpy(&I.stof(F_ARG1), a1, 10 * sizeof(f64));
  std::memcpy(&I.stof(F_ARG9), a9, 10 * sizeof(f64));
  std::memcpy(&I.stof(F_ARG8), a8, 5 * sizeof(f64));
  // Arguments 2 and 10 were copied from their slots in step 1, and only the
  // controller call writes them, besides the two thresholds of argument 10
  // set in step 11: without a call the slots hold them already.
  if (turn.turning || g_run.FirstStep || g_run.ReadDataPass) {
    std::memcpy(&I.stof(F_ARG2), a2, 10 * sizeof(f64));
    std::copy_n(a10, 100, &I.stof(F_ARG10));
  } else {
    I.stof(F_ARG10 + 98) = a10[98];
    I.stof(F_ARG10 + 99) = a10[99];
  }
  std::memcpy(&I.stof(F_ARG11), a11, 17 * sizeof(f64));
  // The integer arguments and the model-code group's values are the
  // instance's constants: written in the first step of a run only (see
  // case/contract.hpp).
  if (g_run.FirstStep) {
    const int32 ints[5] = {a3, a4, a5, a6, a7};
    for (int32 k = 0; k < 5; ++k) I.stoi(I_ARGS + k) = ints[k];
    const f64 gv[7] = {g.C_ac, g.L, g.R, g.C_dc, g.High, g.Low, g.K};
    for (int32 k = 0; k < 7; ++k) I.stof(F_GROUP + k) = gv[k];
    I.stoi(I_GROUP) = g.group;
  }
  I.stof(F_ENABLE_CMP) = cmp[0];
  I.stof(F_CARRIER) = c;
  I.stof(F_PULSE) = e;
  for (int32 k = 0; k < 3; ++k) I.stof(F_MOD + k) = mod[k];
  I.stof(F_HIGH) = th.high;
  I.stof(F_LOW) = th.low;
  I.stof(F_AMP_MAX) = m;
  I.stoi(I_ENABLE) = enable;
  I.stoi(I_TURN) = turn.turning ? 1 : 0;
  const int32 states[5] = {sA, sB, sD, sC, sQR};
  for (int32 k = 0; k < 5; ++k) I.stoi(I_STATES + k) = states[k];
  finish_entry();
}

void QTxxxx_DSOUT() {
  const Instance I = enter_output(footprints::kQTxxxx);
  const int32 n = I.n;
  const int32 ac = I.subsystem(1), dc = I.subsystem(2);
  const BranchGroup& B = g_branch;
  // 2-3. DC and AC quantities.
  const f64 vdc1 = NODE_VDIFF(dc, I.node(15), I.node(5));
  const f64 vdc2 = NODE_VDIFF(dc, I.node(6), I.node(7));
  const f64 idc = B.CBR(I.br(2, 2), dc);
  const f64 amp[3] = {B.CBR(I.br(1), ac), B.CBR(I.br(2), ac), B.CBR(I.br(3), ac)};
  const f64 amp_out[3] = {B.CBR(I.br(7), ac), B.CBR(I.br(8), ac), B.CBR(I.br(9), ac)};
  auto line_to_line = [&](int32 a, int32 b, int32 c, f64* v) {
    v[0] = NODE_VDIFF(ac, I.node(a), I.node(b));
    v[1] = NODE_VDIFF(ac, I.node(b), I.node(c));
    v[2] = NODE_VDIFF(ac, I.node(c), I.node(a));
  };
  f64 set2[3], set1[3];
  line_to_line(1, 2, 3, set2);
  line_to_line(16, 17, 18, set1);

  // 4. Fourth-order filters. The block takes its coefficients from arrays of
  // eleven (the largest order it handles, plus one).
  static constexpr f64 kNum[11] = {25190000.0, 269.7, 0.08435, 7.428e-07, 3.042e-11};
  static constexpr f64 kDen[11] = {25190000.0, 4524.0, 0.4916, 3.124e-05, 1e-09};
  auto filter_group = [&](int32 id, const f64* x, f64* y) {
    SET_COMP_ID(n, id);
    static constexpr f64 kWork[10] = {};
    tfunc_blocks_fixed(3, 4, kNum, kDen, kWork, 0, 1.0, x, y);
  };
  f64 y[3];
  filter_group(kFiltSet2, set2, y);
  for (int32 k = 0; k < 3; ++k) I.stof(F_VSET2 + k) = 1000.0 * y[k];
  filter_group(kFiltSet1, set1, y);
  for (int32 k = 0; k < 3; ++k) I.stof(F_VSET1 + k) = 1000.0 * y[k];
  f64 amps[3];
  for (int32 k = 0; k < 3; ++k) I.stof(F_AMP_RAW + k) = amps[k] = 1000.0 * amp[k];
  filter_group(kFiltAmp, amps, y);
  for (int32 k = 0; k < 3; ++k) I.stof(F_AMP_FILT + k) = y[k];

  // 5. DC low-pass filters.
  auto low_pass = [&](int32 id, f64 fc, f64 x) {
    SET_COMP_ID(n, id);
    f64 out = 0.0;
    filter_block_fixed(1, fc, 0.0, 0.0, 1, 1, 0, x, out);
    return 1000.0 * out;
  };
  I.stof(F_VDC1) = low_pass(kLpV1, 100.0, vdc1);
  I.stof(F_AMP_DC) = low_pass(kLpAmp, 100.0, idc);
  I.stof(F_VDC2) = low_pass(kLpV2, 1000.0, vdc2);

  // 6. Power.
  int32 flag = 0;
  f64 P = 0.0, Q = 0.0;
  PQ3PH_BR(ac, I.br(4), I.br(5), I.br(6), 0, 0, 0, flag, 0.02, P, Q);
  if (g_run.DisplayRefresh) {
    DISP_REAL(n, kGroupA, P, "P");
    DISP_REAL(n, kGroupA, Q, "Q");
  }

  // 7. The bridge.
  AvgBridge_DSOUT();

  // 8. The measurements of argument 11.
  const f64 meas[17] = {set2[0], set2[1], set2[2], set1[0], set1[1], set1[2], amp[0],      amp[1], amp[2],
                        amp_out[0], amp_out[1], amp_out[2], P, Q, vdc1, idc, vdc2};
  for (int32 k = 0; k < 17; ++k) I.stof(F_MEAS + k) = meas[k];
  I.stof(F_P) = P;
  I.stof(F_Q) = Q;
  finish_entry();
}

void QTxxxx_DSDYN_BEGIN(int32, int32, int32, int32, int32) {
  const Instance I = enter_dynamics_begin(footprints::kQTxxxx);
  const int32 n = I.n;
  const int32 ac = I.subsystem(1), dc = I.subsystem(2);
  auto chop_level = [&](int32 id) {
    SET_COMP_ID(n, id);
    g_stor.RTCF(take_slots(Pool::RTCF, 1, kQT)) = 0.0;
  };
  chop_level(kGroupA);
  for (int32 k : {12, 10, 11}) SET_SRCBR(2, ac, I.br(k), 0);
  chop_level(kGroupB);
  SET_COMP_ID(n, kDcP);
  BREAKER1(1.0, 1e6, 0.0);
  SET_COMP_ID(n, kDcQ);
  BREAKER1(0.0001, 1e6, 0.0);
  chop_level(kGroupC);
  chop_level(kGroupD);
  for (int32 k = 13; k <= 15; ++k) SET_SRCBR(1, ac, I.br(k), 0);
  for (int32 k = 16; k <= 18; ++k) SET_SRCBR(0, ac, I.br(k), 0);
  AvgBridge_DSDYN_BEGIN();
  SET_SRCBR(2, dc, I.br(7, 2), 0);
  SET_COMP_ID(n, kDcR);
  BREAKER1(0.0001, 1e6, 0.0);
  SET_COMP_ID(n, kDcS);
  BREAKER1(1.0, 1e6, 0.0);
}

void QTxxxx_DSOUT_BEGIN() {
  enter_output_begin(footprints::kQTxxxx);
  AvgBridge_DSOUT_BEGIN();
}

}  // namespace korva
