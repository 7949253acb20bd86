// Static VAR compensators: set-up, circuit routines and the sub-stepped step.
#include "machines/svc.hpp"

#include <cmath>
#include <string>

#include "components/voltage_sources.hpp"
#include "controls/branch_measures.hpp"
#include "controls/linear_blocks.hpp"
#include "input/data_files.hpp"
#include "machines/rc_companion.hpp"
#include "network/dense_matrix.hpp"
#include "network/net_arrays.hpp"
#include "network/net_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/pointers.hpp"
#include "storage/solve_arrays.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

constexpr f64 kTwoPi = 6.283185307179586;
constexpr f64 kPi = 3.141592653589793;

// Record of SVC in RTCF (offsets from NRTCF) and RTCI.
constexpr int32 kRecReals = 131;
constexpr int32 kRecInts = 4;
// An array entry names its first offset only: P spans 64 reals from 8 to 71, the reactor block 6
// from 72, Q 32 from 78 to 109 and the coupling column 8 from 112 to 119. SVC writes and SVC_STEP
// reads through these same offsets, and kRecReals has to stay one past the last of them.
enum RecSlot : int32 {
  rLT = 0, rRs = 1, rCs = 2, rRon = 3, rRoff = 4, rCst = 5, rC0 = 6, rRd = 7,
  rP = 8, rReactor = 72, rQ = 78, rCouple = 112,
  rIb3 = 120, rK = 121, rG0 = 122, rGi = 123, rKp = 124, rKi = 125, rKnee = 126, rTau = 127, rXac = 128,
  rV1 = 129, rF = 130
};

// STOR slots of the compensator state (slot s is STOR(base + s), base =
// NEXC as the voltage predictor leaves it). SVC_STEP uses 1-239; SVC_FILE
// keeps the same state slots and its configuration after them.
constexpr int32 kStepSlots = 239;
constexpr int32 sChanged = 7;
// Slot 29 holds the synchroniser's angle and slot 30 its error integral. SVC_FIRING and SVC_PLL
// reach them directly through NEXC, so load_state and store_state leave both alone.
constexpr int32 sTheta = 29;
constexpr int32 sTrapped = 56;  // E(k, j) at 56 + 10 (k - 1) + (j - 1)
constexpr int32 sXt = 116, sDvp = 122, sIc = 128, sCcap = 134, sN = 140, sOrdered = 146, sDirection = 147;
constexpr int32 sSnubI = 198, sSnubV = 204, sReacI = 216, sReacV = 222;
constexpr int32 sSatur = 233;  // SVC_SATUR's slots follow: 234-239

// Pulse and resistance slots of the twelve thyristors, in SvcState order:
// group 1 first thyristors of branches 1-3, their anti-parallel ones, then
// group 2 likewise.
constexpr int32 kPulseSlot[12] = {1, 2, 3, 4, 5, 6, 31, 32, 33, 34, 35, 36};
constexpr int32 kResSlot[12] = {8, 9, 10, 11, 12, 13, 38, 39, 40, 41, 42, 43};
// Circuit states: i1..i6 at 14-19, i7, i8 at 44, 45 (i9 at 46), vs1..3 at
// 20-22, vs4..6 at 47-49, iL1..3 at 23-25, iL4..6 at 50-52, X7, X8 at 26, 27
// (-(X7 + X8) at 28), X9, X10 at 53, 54.
constexpr int32 kStateSlot[kSvcStates] = {14, 15, 16, 17, 18, 19, 44, 45, 20, 21, 22, 47,
                                          48, 49, 23, 24, 25, 50, 51, 52, 26, 27, 53, 54};
// Capacitor sets: 24 values in 148-165 and 228-233.
int32 capset_slot(int32 m) { return m < 18 ? 148 + m : 228 + (m - 18); }

// SVC_FILE's 389 slots from the NEXC it is called with: 2 for the voltage
// predictor; then, from base = NEXC as the predictor leaves it, 375 of its
// own: 1-239 the state slots above (234-239 unused: its flux estimates come
// later), 240-315 its configuration (below), 316-375 unused; 376-381 the
// three flux estimates of SVC_SATUR; 382-384 the damping branch constants
// G, 2 G / 21, 19 / 21 and 385-387 the damping history currents of phases
// a, b, c.
constexpr int32 kFileStateSlots = 375;
enum FileSlot : int32 {
  fP = 240,        // 24: first three columns of P
  fQ = 264,        // 32: Q = P E
  fCouple = 296,   // 8: the coupling column
  fLT = 304, fRs = 305, fCs = 306, fRon = 307, fRoff = 308, fCst = 309, fRd = 310, fNCAP = 311,
  fNC0 = 312, fC0 = 313, fGi = 314, fIb = 315
  // 316-375 not used
};

// Indexes of the two thyristors of pair k (0..5) in SvcState's lists.
int first_of(int k) { return k < 3 ? k : 6 + (k - 3); }
// Pair 4, for example, consists of thyristors 7 and 10 counted from zero, whose pulses sit in
// slots 32 and 35 and whose resistances sit in slots 39 and 42.
int anti_of(int k) { return k < 3 ? 3 + k : 9 + (k - 3); }

f64& stor(int32 i) { return g_nodes.STOR(i); }
int32 nint(f64 x) { return static_cast<int32>(textio::NINT(x)); }

const ComponentIdentity& id() { return g_msg.MsgArgs; }
void error(std::string_view text) { COMP_MESSAGE(id().id1, id().id2, 2, 1, text); }

// ------------------------------------------------------- circuit pieces ---

// Capacitor voltage derivatives of both groups.
void cap_derivs(const f64* is, const f64* iL, const f64* X, f64* dX) {
  // Only two derivatives per group are formed, because the three branch voltages of a group sum to
  // zero. The first ten coefficients serve group 1, and two rows of seven from a + 10 serve group
  // 2.
  const SvcState& s = g_svc.s;
  const f64* a = s.capset.data();
  const f64 j1 = is[0] + iL[0], j2 = is[1] + iL[1], j3 = is[2] + iL[2];
  dX[0] = a[0] * j1 + a[1] * j2 + a[2] * j3 + a[3] * X[0] + a[4] * X[1];
  dX[1] = a[5] * j1 + a[6] * j2 + a[7] * j3 + a[8] * X[0] + a[9] * X[1];
  const f64* c = a + 10;
  // The order here must match the columns that capacitor_sets writes: two winding currents, three
  // reactor currents, then two voltages.
  const f64 u[7] = {is[3], is[4], iL[3], iL[4], iL[5], X[2], X[3]};
  f64 d9 = 0.0, d10 = 0.0;
  for (int m = 0; m < 7; ++m) {
    d9 += c[m] * u[m];
    d10 += c[7 + m] * u[m];
  }
  dX[2] = d9;
  dX[3] = d10;
}

// The smaller of the two resistances stands for the anti-parallel pair: with one thyristor
// conducting it is Ron, with both off it is Roff.
f64 pair_R(const SvcState& s, int k) {
  const f64 r1 = s.R[static_cast<std::size_t>(first_of(k))], r2 = s.R[static_cast<std::size_t>(anti_of(k))];
  return r1 < r2 ? r1 : r2;
}

// Current through the thyristors of pair k: (1 - gk) iLk + (gk / Rk) vsk.
f64 pair_current(const SvcState& s, const f64* x, int k) {
  const f64 Rk = pair_R(s, k);
  // g is Rk / (Rs + Rk), the share of the reactor current that flows into the snubber. With Rs =
  // 100, an Rk of 0.01 gives about 0.0001, so nearly the whole current passes through the
  // thyristors; an Rk of 1e6 gives about 0.9999. Rk must not be zero, since g / Rk would become 0
  // / 0.
  const f64 g = 1.0 / (g_svc.Rs / Rk + 1.0);
  return (1.0 - g) * x[kSvcIL + k] + (g / Rk) * x[kSvcVs + k];
}

// k runs from 0 to 5, three branches per group. The third voltage of a group is not a state but
// minus the sum of the other two: X7 = 3 and X8 = -1 give -2 for branch 2.
f64 branch_voltage(const f64* x, int k) {
  const f64 X7 = x[kSvcX], X8 = x[kSvcX + 1], X9 = x[kSvcX + 2], X10 = x[kSvcX + 3];
  switch (k) {
    case 0: return X7;
    case 1: return X8;
    case 2: return -(X7 + X8);
    case 3: return X9;
    case 4: return X10;
    default: return -(X9 + X10);
  }
}

// Solves the thyristor pair in parallel with its series Rs-Cs snubber for the snubber current, g
// iL - (g / Rk) vs. Divided by Cs this is the snubber voltage derivative; the pair voltage g Rs iL
// + g vs, divided by LT and negated, is the pair's part of the reactor derivative. The results
// depend on the thyristor resistances and go stale as soon as one of those changes, so run_pass
// calls this again after a switching.
void pair_coefficients(SvcState& s) {
  const SvcWork& w = g_svc;
  for (int k = 0; k < 6; ++k) {
    const f64 Rk = pair_R(s, k);
    const f64 g = 1.0 / (w.Rs / Rk + 1.0);
    const auto K = static_cast<std::size_t>(k);
    s.snub_i[K] = g / w.Cs;
    s.snub_v[K] = -g / (w.Cs * Rk);
    s.reac_i[K] = -g * w.Rs / w.LT;
    s.reac_v[K] = -g / w.LT;
  }
}

// Solves each closed loop of three capacitors, each with a discharge resistance Rd across it, for
// two voltage derivatives. With three equal values C, D is 1 / (3 C C), a[0] becomes -2 / (3 C),
// a[3] becomes -1 / (Rd C) and a[4] vanishes. Two zero capacitances in one group would make D
// infinite, so C0 has to be nonzero. Call it after each change of Ccap.
void capacitor_sets(SvcState& s) {
  const f64 Rd = g_svc.Rd;
  f64* a = s.capset.data();
  {
    const f64 C1 = s.Ccap[0], C2 = s.Ccap[1], C3 = s.Ccap[2];
    const f64 D = 1.0 / ((C2 + C3) * C1 + C2 * C3);
    a[0] = -(C2 + C3) * D;
    a[1] = C3 * D;
    a[2] = C2 * D;
    a[3] = -(2.0 * C2 + C3) * D / Rd;
    a[4] = (C3 - C2) * D / Rd;
    a[5] = C3 * D;
    a[6] = -(C1 + C3) * D;
    a[7] = C1 * D;
    a[8] = (C3 - C1) * D / Rd;
    a[9] = -(2.0 * C1 + C3) * D / Rd;
  }
  {
    const f64 C4 = s.Ccap[3], C5 = s.Ccap[4], C6 = s.Ccap[5];
    const f64 D = 1.0 / ((C5 + C6) * C4 + C5 * C6);
    // Group 1 can add winding and reactor currents before multiplying, so five columns do for it.
    // In group 2 the two enter with different coefficients, hence seven columns per row, with the
    // row for dX10 starting at c[7].
    f64* c = a + 10;
    // dX9 on i7, i8, iL4, iL5, iL6, X9, X10
    c[0] = C5 * D;
    c[1] = -C6 * D;
    c[2] = -(C5 + C6) * D;
    c[3] = C6 * D;
    c[4] = C5 * D;
    c[5] = -(2.0 * C5 + C6) * D / Rd;
    c[6] = (C6 - C5) * D / Rd;
    // dX10
    c[7] = C4 * D;
    c[8] = (C4 + C6) * D;
    c[9] = C6 * D;
    c[10] = -(C4 + C6) * D;
    c[11] = C4 * D;
    c[12] = (C6 - C4) * D / Rd;
    c[13] = -(2.0 * C4 + C6) * D / Rd;
  }
}

void deriv(const f64* x, f64* dx) {
  SVC_DERIV(x + kSvcIp, x + kSvcIs, x + kSvcVs, x + kSvcIL, x + kSvcX, dx + kSvcIp, dx + kSvcIs, dx + kSvcVs,
            dx + kSvcIL, dx + kSvcX);
}

// --------------------------------------------------- load and store ------

void load_state(int32 base) {
  SvcState& s = g_svc.s;
  for (int m = 0; m < kSvcStates; ++m) s.x[static_cast<std::size_t>(m)] = stor(base + kStateSlot[m]);
  for (int m = 0; m < 12; ++m) {
    s.pulse[static_cast<std::size_t>(m)] = stor(base + kPulseSlot[m]);
    s.R[static_cast<std::size_t>(m)] = stor(base + kResSlot[m]);
  }
  s.changed = stor(base + sChanged) == 1.0;
  for (int k = 0; k < 6; ++k) {
    const auto K = static_cast<std::size_t>(k);
    for (int j = 0; j < kSvcMaxStages; ++j) s.E[K][static_cast<std::size_t>(j)] = stor(base + sTrapped + 10 * k + j);
    s.Xt[K] = stor(base + sXt + k);
    s.dvp[K] = stor(base + sDvp + k);
    s.ic[K] = stor(base + sIc + k);
    // icp lies outside SvcState and run_pass never refreshes it. Through all passes of a step it
    // therefore holds the capacitor current saved by the previous step, the reference for the sign
    // test that SVC_CAPSTAGE makes when a stage is to leave.
    g_svc.icp[K] = s.ic[K];
    s.Ccap[K] = stor(base + sCcap + k);
    s.n[K] = nint(stor(base + sN + k));
    s.snub_i[K] = stor(base + sSnubI + k);
    s.snub_v[K] = stor(base + sSnubV + k);
    s.reac_i[K] = stor(base + sReacI + k);
    s.reac_v[K] = stor(base + sReacV + k);
  }
  for (int m = 0; m < 24; ++m) s.capset[static_cast<std::size_t>(m)] = stor(base + capset_slot(m));
  // The request has no slot of its own: both step routines copy it from their argument after this
  // call.
  s.ordered = nint(stor(base + sOrdered));
  s.direction = nint(stor(base + sDirection));
}

void store_state(int32 base) {
  const SvcState& s = g_svc.s;
  for (int m = 0; m < kSvcStates; ++m) stor(base + kStateSlot[m]) = s.x[static_cast<std::size_t>(m)];
  // Slots 46 and 28 hold the dependent third current and third voltage. load_state does not read
  // them back, so they follow the states and cannot steer them.
  stor(base + 46) = -(s.x[kSvcIs + 3] + s.x[kSvcIs + 4]);
  stor(base + 28) = -(s.x[kSvcX] + s.x[kSvcX + 1]);
  for (int m = 0; m < 12; ++m) {
    stor(base + kPulseSlot[m]) = s.pulse[static_cast<std::size_t>(m)];
    stor(base + kResSlot[m]) = s.R[static_cast<std::size_t>(m)];
  }
  stor(base + sChanged) = s.changed ? 1.0 : 0.0;
  for (int k = 0; k < 6; ++k) {
    const auto K = static_cast<std::size_t>(k);
    for (int j = 0; j < kSvcMaxStages; ++j) stor(base + sTrapped + 10 * k + j) = s.E[K][static_cast<std::size_t>(j)];
    stor(base + sXt + k) = s.Xt[K];
    stor(base + sDvp + k) = s.dvp[K];
    stor(base + sIc + k) = s.ic[K];
    stor(base + sCcap + k) = s.Ccap[K];
    stor(base + sN + k) = s.n[K];
    stor(base + sSnubI + k) = s.snub_i[K];
    stor(base + sSnubV + k) = s.snub_v[K];
    stor(base + sReacI + k) = s.reac_i[K];
    stor(base + sReacV + k) = s.reac_v[K];
  }
  for (int m = 0; m < 24; ++m) stor(base + capset_slot(m)) = s.capset[static_cast<std::size_t>(m)];
  stor(base + sOrdered) = s.ordered;
  stor(base + sDirection) = s.direction;
}

// ------------------------------------------------------------ the pass ---

struct PassInput {
  int32 base;          // STOR base of the compensator (firing slots)
  f64 alpha, Kp, Ki;
  // A deblock below 1 clears the twelve pulses. With firing_mode 0 the pulses come from
  // SVC_FIRING; with another value they stay as load_state found them in STOR.
  int32 deblock, firing_mode;
  bool first_step;     // read-data pass
};

// Stage control before the branches switch.
void stage_control(SvcState& s) {
  // A nonzero direction means that a stage change is still under way in some branch. A request of
  // any size counts as one stage: with 2 ordered, a request of 3 becomes 1 and the order becomes
  // 3. At either end of the range, 0 or NCAP, the request is cleared instead.
  if (s.direction == 0) {
    if (s.request > 0) {
      if (s.ordered != g_svc.NCAP) {
        s.request = 1;
        s.ordered += 1;
        s.direction = 1;
      } else {
        s.request = 0;
      }
    } else if (s.request < 0) {
      if (s.ordered != 0) {
        s.request = -1;
        s.ordered -= 1;
        s.direction = -1;
      } else {
        s.request = 0;
      }
    }
  } else {
    // A request that arrives during a change is dropped, not queued, so the caller has to repeat
    // it.
    s.request = 0;
  }
}

// One pass over the fraction F of the step, on g_svc.s (the caller's copy).
// first_pass: the first pass of the first sub-step (firing, decay); fire:
// the synchroniser has not run yet in this step. Returns whether a
// thyristor turns off at the end of the pass.
bool run_pass(const PassInput& in, f64 F, bool first_pass, bool& fire) {
  SvcWork& w = g_svc;
  SvcState& s = w.s;
  const f64 h = F * g_run.DELT;
  f64* x = s.x.data();

  // a. Capacitor and thyristor-pair currents from the states.
  f64 dXc[4];
  // Taken before anything switches, so that the thyristor and stage decisions below all rest on
  // the currents at the start of the pass.
  cap_derivs(x + kSvcIs, x + kSvcIL, x + kSvcX, dXc);
  s.ic[0] = s.Ccap[0] * dXc[0];
  s.ic[1] = s.Ccap[1] * dXc[1];
  // The third branch voltage is minus the sum of the other two, hence the minus sign on the sum of
  // their derivatives.
  s.ic[2] = -s.Ccap[2] * (dXc[0] + dXc[1]);
  s.ic[3] = s.Ccap[3] * dXc[2];
  s.ic[4] = s.Ccap[4] * dXc[3];
  s.ic[5] = -s.Ccap[5] * (dXc[2] + dXc[3]);
  f64 ip[6];
  for (int k = 0; k < 6; ++k) ip[k] = pair_current(s, x, k);

  // b. Pulses.
  if (in.firing_mode == 0) {
    // SVC_FIRING moves its angle on by a whole DELT, so it may run only once per step. When a
    // sub-step is repeated, fire is already false and the restored state carries the old pulses;
    // the copy from STOR below brings the new ones back. NEXC must equal in.base here, because
    // SVC_FIRING writes its pulses through NEXC.
    if (fire && first_pass) {
      SVC_FIRING(in.alpha, in.Kp, in.Ki, in.deblock, w.vpa, w.vpb, w.vpc);
      fire = false;
    }
    for (int m = 0; m < 12; ++m) s.pulse[static_cast<std::size_t>(m)] = stor(in.base + kPulseSlot[m]);
  } else if (in.deblock < 1) {
    s.pulse.fill(0.0);
  }

  // c. Thyristors.
  bool changed = false;
  for (int k = 0; k < 6; ++k) {
    const auto a = static_cast<std::size_t>(first_of(k)), b = static_cast<std::size_t>(anti_of(k));
    int32 c1 = 0, c2 = 0;
    // SVC_VALVE changes the resistance in the state directly. The anti-parallel thyristor conducts
    // the opposite way and is therefore given the current with its sign reversed.
    SVC_VALVE(ip[k], s.pulse[a], s.R[a], w.Ron, w.Roff, c1);
    SVC_VALVE(-ip[k], s.pulse[b], s.R[b], w.Ron, w.Roff, c2);
    if (c1 != 0 || c2 != 0) changed = true;
  }
  s.changed = changed;

  // d. Pair coefficients.
  if (in.first_step || changed) pair_coefficients(s);

  // e. Stages.
  stage_control(s);
  bool cap_changed = false;
  // The branches switch independently, each at its own favourable instant, so their stage counts
  // may differ for many steps. Branch numbers start at 1 in this call.
  for (int32 k = 1; k <= 6; ++k) {
    int32 chg = 0;
    SVC_CAPSTAGE(k, s.ordered, w.Cst, w.C0, s.direction, chg);
    if (chg == 1) cap_changed = true;
  }
  if (s.request != 0 || s.direction != 0) {
    bool all = true;
    // Only when all six branches have reached the ordered number does direction return to 0, which
    // lets stage_control accept the next request.
    for (int k = 0; k < 6; ++k) all = all && s.n[static_cast<std::size_t>(k)] == s.ordered;
    if (all) s.direction = 0;
  }

  // f. Trapped stage voltages.
  const f64 decay = 1.0 - g_run.DELT / (w.Cst * w.Rd);
  // Stages out of service lose charge through Rd. The factor covers a whole DELT, so it is applied
  // once per step: with 50 microseconds and Cst Rd = 0.5 s it is 0.9999. If the first sub-step is
  // repeated, the restored copy holds the values before decay, so they do not decay twice. Stages
  // in service just follow the branch voltage.
  for (int k = 0; k < 6; ++k) {
    const auto K = static_cast<std::size_t>(k);
    const int32 nk = s.n[K];
    if (first_pass)
      for (int32 j = nk + 1; j <= w.NCAP; ++j) s.E[K][static_cast<std::size_t>(j - 1)] *= decay;
    const f64 v = branch_voltage(x, k);
    for (int32 j = 1; j <= nk && j <= kSvcMaxStages; ++j) s.E[K][static_cast<std::size_t>(j - 1)] = v;
  }

  // g. Capacitor sets.
  if (in.first_step || cap_changed) capacitor_sets(s);

  // h. Predictor and two correctors.
  f64 x0[kSvcStates], f0[kSvcStates], x1[kSvcStates];
  for (int m = 0; m < kSvcStates; ++m) x0[m] = x[m];
  // One forward Euler step, then two corrections that each start again from x0 with the derivative
  // at the latest estimate, which approaches backward Euler. For dx = -x, x0 = 1 and h = 0.1 the
  // estimates are 0.9, 0.91 and 0.909, against 0.90909 for the implicit solution.
  deriv(x0, f0);
  for (int m = 0; m < kSvcStates; ++m) x1[m] = x0[m] + h * f0[m];
  deriv(x1, f0);
  for (int m = 0; m < kSvcStates; ++m) x1[m] = x0[m] + h * f0[m];
  deriv(x1, f0);
  for (int m = 0; m < kSvcStates; ++m) x[m] = x0[m] + h * f0[m];

  // i. Does a thyristor turn off with the new currents?
  bool off = false;
  for (int k = 0; k < 6; ++k) {
    const f64 i = pair_current(s, x, k);
    const auto a = static_cast<std::size_t>(first_of(k)), b = static_cast<std::size_t>(anti_of(k));
    // The test works on copies of the resistances and leaves the state as it is. If the pass is
    // kept, the turn-off itself takes place in the thyristor step of the next pass.
    f64 ra = s.R[a], rb = s.R[b];
    int32 c1 = 0, c2 = 0;
    SVC_VALVE(i, s.pulse[a], ra, w.Ron, w.Roff, c1);
    SVC_VALVE(-i, s.pulse[b], rb, w.Ron, w.Roff, c2);
    if (c1 == -1 || c2 == -1) off = true;
  }

  // k. Terminal potentials of the star-connected secondary.
  f64 vw = 0.0;
  // Relies on the first eight states being the winding currents i1 to i8. Lc is the ninth
  // winding's inductance column with i9 = -(i7 + i8) eliminated, so the sum of Lc times the
  // current derivatives is the voltage of that winding, from which the other two secondary
  // potentials are built.
  for (int m = 0; m < 8; ++m) vw += w.Lc[static_cast<std::size_t>(m)] * f0[m];
  const f64 X7 = x[kSvcX], X8 = x[kSvcX + 1], X9 = x[kSvcX + 2], X10 = x[kSvcX + 3];
  s.Xt = {X7, X8, -(X7 + X8), vw - X9 - X10, vw - X10, vw};
  return off;
}

// Step 3 of the step routines: the state of the read-data pass.
void initial_state(SvcState& s) {
  const SvcWork& w = g_svc;
  for (int k = 0; k < 6; ++k) {
    const auto K = static_cast<std::size_t>(k);
    // With no stage in service a branch still has the capacitance C0; with stages it is the count
    // times Cst, so NC0 = 3 gives 3 Cst.
    s.Ccap[K] = w.NC0 == 0 ? w.C0 : w.NC0 * w.Cst;
    for (int32 j = 0; j < w.NCAP && j < kSvcMaxStages; ++j) s.E[K][static_cast<std::size_t>(j)] = 0.0;
    s.dvp[K] = 0.0;
    s.ic[K] = 0.0;
    g_svc.icp[K] = 0.0;
    s.n[K] = w.NC0;
  }
  s.ordered = w.NC0;
  // The thyristors all start off. Resistances and capacitances have to be set before the two calls
  // below, which derive their coefficients from them.
  s.R.fill(w.Roff);
  pair_coefficients(s);
  // Needed here although run_pass builds the set again in its first step: the capacitor currents
  // at the top of that pass already use it.
  capacitor_sets(s);
}

// Sub-steps and passes of one step (step 4), on the loaded state.
void advance(const PassInput& in) {
  const SvcWork& w = g_svc;
  // With no sub-steps or no passes the states are left as they were loaded.
  if (w.NSUB < 1 || w.NPASS < 1) return;
  bool fire = true;
  const f64 F = 1.0 / w.NSUB;
  const f64 Ff = 1.0 / (static_cast<f64>(w.NSUB) * w.NPASS);
  for (int32 sub = 1; sub <= w.NSUB; ++sub) {
    // A full copy of the state, so that a coarse pass can be undone together with its switchings,
    // stage changes and trapped voltages.
    const SvcState start = g_svc.s;
    const bool off = run_pass(in, F, sub == 1, fire);
    // With NPASS = 1 there is no finer division, so the coarse result stands even when a thyristor
    // turned off in it.
    if (!off || w.NPASS < 2) continue;
    // A thyristor turned off: discard the pass and do the sub-step again in
    // fine passes.
    g_svc.s = start;
    for (int32 m = 1; m <= w.NPASS; ++m) {
      const bool off_m = run_pass(in, Ff, sub == 1 && m == 1, fire);
      // The turn-off now lies within one fine pass, and the rest of the sub-step is covered by a
      // single longer pass. With NSUB = 4 and NPASS = 5 a fine pass is 0.05 of the step; a
      // turn-off found in pass 2 leaves (5 - 2) 0.05 = 0.15, which together with the 0.10 already
      // done makes up the sub-step of 0.25. After the last fine pass nothing is left to do.
      if (off_m && m < w.NPASS) {
        run_pass(in, (w.NPASS - m) * Ff, false, fire);
        break;
      }
    }
  }
}

// Stops the set-up when a value that the compensator divides by is zero.
bool check_nonzero(f64 v, const char* what) {
  if (v != 0.0 && std::isfinite(v)) return true;
  error(std::string(what) + (v == 0.0 ? " must not be zero" : " must be a finite number"));
  return false;
}

// Whether P is the inverse of the 8 x 8 matrix A: the elimination reports
// a zero pivot only through the determinant, and a matrix that is singular
// in exact arithmetic may lose its zero pivot to rounding, so the product is
// checked as well.
bool inverse_ok(const f64* A, const f64* P, f64 det) {
  if (det == 0.0 || !std::isfinite(det)) return false;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      f64 sum = 0.0, scale = 0.0;
      for (int m = 0; m < 8; ++m) {
        sum += P[i + 8 * m] * A[m + 8 * j];
        scale += std::fabs(P[i + 8 * m] * A[m + 8 * j]);
      }
      const f64 want = i == j ? 1.0 : 0.0;
      // The tolerance grows with the size of the terms summed, since large terms that cancel leave
      // larger rounding errors: a scale of 1e4 allows a deviation of 0.01, and a scale below 1
      // counts as 1.
      if (!std::isfinite(sum) || std::fabs(sum - want) > 1e-6 * (scale > 1.0 ? scale : 1.0)) return false;
    }
  return true;
}

// The winding products of the 9 x 9 inductance matrix L: A = C' L C (8 x 8)
// with C the identity on windings 1..8 and row 9 = (0, ..., 0, -1, -1),
// E (8 x 4), P = A^-1 and Q = P E; all by columns. A singular A ends the run
// under `name` with the message `singular`.
void winding_products(const f64* L, f64* P, f64* Q, const char* singular, const char* name) {
  auto Lat = [L](int i, int j) -> f64 { return L[(i - 1) + (j - 1) * 9]; };
  auto Cm = [](int i, int j) -> f64 {
    if (i <= 8) return i == j ? 1.0 : 0.0;
    // Row 9 expresses i9 = -(i7 + i8), which removes the ninth winding current as an unknown.
    return j >= 7 ? -1.0 : 0.0;
  };
  f64 A[64];
  for (int j = 1; j <= 8; ++j)
    for (int i = 1; i <= 8; ++i) {
      f64 sum = 0.0;
      for (int a = 1; a <= 9; ++a)
        for (int b = 1; b <= 9; ++b) sum += Cm(a, i) * Lat(a, b) * Cm(b, j);
      // P starts as a copy of A because MATINV_FP overwrites its argument with the inverse, while
      // A is still needed for the check that follows.
      A[(i - 1) + (j - 1) * 8] = P[(i - 1) + (j - 1) * 8] = sum;
    }
  f64 E[32] = {};
  auto Eat = [&E](int i, int j) -> f64& { return E[(i - 1) + (j - 1) * 8]; };
  // E maps X7 to X10 onto the winding voltages: windings 4 to 6 see X7, X8 and -(X7 + X8), while
  // windings 7 and 8, taken relative to winding 9, see -(X9 + X10) and -X10. The terminal
  // potentials in run_pass follow the same pattern, so the two have to change together.
  Eat(4, 1) = 1.0;
  Eat(6, 1) = -1.0;
  Eat(5, 2) = 1.0;
  Eat(6, 2) = -1.0;
  Eat(7, 3) = -1.0;
  Eat(7, 4) = -1.0;
  Eat(8, 4) = -1.0;
  f64 unused = 0.0, det = 0.0;
  int32 LR[8], LC[8];
  MATINV_FP(P, unused, 8, det, LR, LC);
  if (!inverse_ok(A, P, det)) {
    error(singular);
    ABNORMAL_END(name, 0);
  }
  MATMUL(P, E, 8, 8, 4, Q, 1.0);
}

bool check_finite(f64 v, const char* what) {
  if (std::isfinite(v)) return true;
  error(std::string("Non-finite ") + what + " from the compensator data");
  return false;
}

}  // namespace

// ================================================================ set-up ===

void SVCALLOC(int32& N, f64& XT, f64& VB, f64& QL, f64& QC) {
  // Faults are collected first, so one run reports them all before it ends.
  bool bad = false;
  f64 YT = 0.0, YL = 0.0, YC = 0.0;
  if (N < 1) {
    error("Unrealistic number of capacitor stages");
    bad = true;
  }
  // Written as a negated comparison so that a NaN reactance fails as well as a zero or negative
  // one.
  if (!(XT > 1e-20)) {
    error("Unrealistic transformer leakage reactance");
    bad = true;
  } else {
    YT = -1.0 / XT;
  }
  if (std::fabs(QL) > 1e-20) {
    // The transformer reactance is in series with the load, so it is taken off the inductive
    // reactance and added to the capacitive one. With VB = 1 and XT = 0.1, QL = 1 gives YL = -1 /
    // 0.9 = -1.11; QC = 2 with N = 4 gives YC = 1 / (0.6 x 4) = 0.417 per stage.
    YL = -1.0 / (VB / std::fabs(QL) - XT);
  } else {
    error("Unrealistic inductive reactive power");
    bad = true;
  }
  if (std::fabs(QC) > 1e-20 && N != 0) {
    YC = 1.0 / ((VB / std::fabs(QC) + XT) * N);
  } else {
    error("Unrealistic capacitive reactive power");
    bad = true;
  }
  if (bad) ABNORMAL_END("SVCALLOC", 0);
  const int32 r = g_ptrs.NRTCF;
  g_stor.RTCF(r) = YT;
  g_stor.RTCF(r + 1) = YL;
  g_stor.RTCF(r + 2) = YC;
  g_ptrs.NRTCF += 3;
}

// Set-up runs from input checks through derived values, branches and winding matrices to the
// record of 131 reals and 4 integers that SVC_STEP reads. The record pointers move on only at the
// end, since the writes address it from its start. NCAP and NC0 are references, so a limit applied
// here also reaches the caller's variables.
void SVC(int32& ss, int32& br_a, int32& br_b, int32& br_c, int32& bd_a, int32& bd_b, int32& bd_c, f64& S,
         f64& V1, f64& V2, f64& Im1, f64& Im2, f64& Im3, f64& f, f64& X12, f64& X13, f64& X23, f64& QL, f64& QC,
         f64& Q0, f64& Rs, f64& Cs, f64& Ron, f64& Roff, f64& Rd, int32& NCAP, int32& NC0, f64& Kp, f64& Ki,
         int32& NSUB, int32& NPASS, f64& Xac, f64& knee, f64& G0, f64& tau, f64& k) {
  // Values the compensator divides by.
  bool ok = true;
  // The check stands to the left of &&, so it runs even after an earlier failure, and each bad
  // value gets its own message before the run ends.
  ok = check_nonzero(S, "The transformer rating S") && ok;
  ok = check_nonzero(V1, "The primary voltage V1") && ok;
  ok = check_nonzero(V2, "The secondary voltage V2") && ok;
  ok = check_nonzero(f, "The rated frequency f") && ok;
  ok = check_nonzero(Im1, "The magnetising current Im1") && ok;
  ok = check_nonzero(Im2, "The magnetising current Im2") && ok;
  ok = check_nonzero(Im3, "The magnetising current Im3") && ok;
  ok = check_nonzero(QL, "The reactive power QL") && ok;
  ok = check_nonzero(QC, "The reactive power QC") && ok;
  ok = check_nonzero(Cs, "The snubber capacitance Cs") && ok;
  ok = check_nonzero(Rd, "The discharge resistance Rd") && ok;
  ok = check_nonzero(Ron, "The on resistance Ron") && ok;
  ok = check_nonzero(k, "The scale factor k") && ok;
  ok = check_nonzero(Xac, "The air-core reactance Xac") && ok;
  ok = check_nonzero(tau, "The flux leak time constant") && ok;
  if (NCAP < 1) {
    error("Unrealistic number of capacitor stages");
    ok = false;
  }
  if (NC0 < 0) {
    error("Unrealistic initial number of capacitor stages");
    ok = false;
  }
  if (!ok) ABNORMAL_END("SVC", 0);

  // 1. Derived quantities.
  const f64 w = 6.283185307179586 * f;
  const f64 S3 = S * 0.333333333333333;
  const f64 V1p = V1 * 0.577350269189626, V2p = V2 * 0.577350269189626;
  const f64 I1 = S3 / V1p, I2 = S3 / V2p, I3 = S3 / V2;
  const f64 Zb1 = V1p / I1, Zb2 = V2p / I2;
  // The magnetising currents are in percent of the winding current. With V1 = 100, S = 100 and f =
  // 60 the base impedance Zb1 is 100, and Im1 = 1 gives L11 = 100 / (0.01 x 377) = 26.5. The third
  // winding is rated at the full line voltage V2, the other two at the phase value.
  const f64 L11 = V1p / (Im1 * 0.01 * w * I1), L22 = V2p / (Im2 * 0.01 * w * I2), L33 = V2 / (Im3 * 0.01 * w * I3);
  // Leakage appears as a small departure from perfect coupling. In the example above w L11 is
  // 10000, so X12 = 0.1 gives a factor of 1 - 10 / 20000 = 0.9995. With no leakage at all the
  // winding matrix would be singular, which winding_products rejects.
  const f64 M12 = (1.0 - X12 * Zb1 / (2.0 * w * L11)) * std::sqrt(L11 * L22);
  const f64 M13 = (1.0 - X13 * Zb1 / (2.0 * w * L11)) * std::sqrt(L11 * L33);
  const f64 M23 = (1.0 - X23 * Zb2 / (2.0 * w * L22)) * std::sqrt(L22 * L33);
  const f64 LT = (1.0 / QL - X12 / S) * (6.0 * V2 * V2 / w);
  const f64 Cst = 1.0 / (6e-06 * V2 * V2 * w * NCAP) / (X12 / S + 1.0 / QC);
  f64 C0 = 1.0 / (6e-06 * V2 * V2 * w * NCAP) / (X12 / S + 1.0 / Q0);
  // A small positive C0 is raised to a twentieth of a stage: with Cst = 200, a C0 of 4 becomes 10.
  // A zero passes through unchanged and is rejected below; Q0 = 0 leads there, because 1 / Q0 is
  // infinite.
  if (C0 > 0.0 && C0 < 0.05 * Cst) C0 = 0.05 * Cst;
  const f64 Zb = V1 * V1 / S;
  const f64 Rdamp = 7.0 * Zb;
  // In microfarads, chosen so that Rdamp Cdamp is ten time steps. In RC_COMPANION the capacitor
  // then counts as 0.05 Rdamp at any step length.
  const f64 Cdamp = g_run.DELT * 1e7 / Rdamp;
  // A conductance for the network matrix only: SVC_STEP injects Gi times the predicted voltage to
  // offset it, so its net effect is confined to the prediction error.
  const f64 Gi = g_run.DELT * 5.0 * w / Zb;
  const f64 Ib3 = (S / V1) * 1.732050807568877;
  const f64 Ls13 = 2.0 * L11 * (1.0 - M13 / std::sqrt(L33 * L11));

  ok = check_finite(LT, "reactor inductance LT") && ok;
  ok = check_finite(Cst, "stage capacitance") && ok;
  ok = check_finite(M12, "mutual inductance M12") && ok;
  ok = check_finite(M13, "mutual inductance M13") && ok;
  ok = check_finite(M23, "mutual inductance M23") && ok;
  // QL is known to be nonzero here, but 1 / QL and X12 / S can still cancel, which would leave
  // nothing to divide by.
  if (LT == 0.0) {
    error("The reactor inductance LT is zero (QL against X12 and S)");
    ok = false;
  }
  ok = check_finite(C0, "no-stage capacitance C0 (Q0)") && ok;
  if (C0 == 0.0) {
    error("The capacitance with no stage in service C0 must not be zero (Q0)");
    ok = false;
  }
  if (!ok) ABNORMAL_END("SVC", 0);

  // 2., 3. The damping branches and the terminal branches.
  RC_COMPANION(ss, bd_a, Rdamp, Cdamp);
  RC_COMPANION(ss, bd_b, Rdamp, Cdamp);
  RC_COMPANION(ss, bd_c, Rdamp, Cdamp);
  if (g_run.ReadDataPass) {
    for (int32 br : {br_a, br_b, br_c}) {
      g_branch.DEFRDBR(br, ss) = kTrue;
      branch_kinds_may_change(ss);
      g_branch.GEQ(br, ss) = (G0 + Gi) * k;
    }
  }

  // 4. Winding matrices: L (9 x 9), A = C' L C (8 x 8), E (8 x 4), P = A^-1,
  // Q = P E; all stored by columns.
  f64 L[81] = {};
  auto Lat = [&L](int i, int j) -> f64& { return L[(i - 1) + (j - 1) * 9]; };
  // Windings 1 to 3 have L11, 4 to 6 have L33 and 7 to 9 have L22. Only the three windings p, p +
  // 3 and p + 6 are coupled with each other.
  for (int p = 1; p <= 3; ++p) {
    Lat(p, p) = L11;
    Lat(p + 3, p + 3) = L33;
    Lat(p + 6, p + 6) = L22;
    Lat(p, p + 3) = Lat(p + 3, p) = M13;
    Lat(p, p + 6) = Lat(p + 6, p) = M12;
    Lat(p + 3, p + 6) = Lat(p + 6, p + 3) = M23;
  }
  // C: identity on 1..8, row 9 = (0, ..., 0, -1, -1).
  auto Cm = [](int i, int j) -> f64 {
    if (i <= 8) return i == j ? 1.0 : 0.0;
    return j >= 7 ? -1.0 : 0.0;
  };
  f64 P[64], Q[32];
  winding_products(L, P, Q, "The winding inductance matrix of the compensator is singular", "SVC");

  // 5. The record.
  const int32 r = g_ptrs.NRTCF, ri = g_ptrs.NRTCI;
  // Checked before the first write, against the last slot of each block, so that a record is
  // written whole or not at all.
  if (!g_stor.RTCF.allocated() || r < 1 || static_cast<std::size_t>(r + kRecReals - 1) > g_stor.RTCF.size() || !g_stor.RTCI.allocated() ||
      ri < 1 || static_cast<std::size_t>(ri + kRecInts - 1) > g_stor.RTCI.size()) {
    error("The run-time configuration arrays have no room for the compensator");
    ABNORMAL_END("SVC", 0);
  }
  RtArray<f64>& R = g_stor.RTCF;
  R(r + rLT) = LT;
  R(r + rRs) = Rs;
  R(r + rCs) = Cs * 1e-06;
  // SVC_VALVE recognises its state by comparing the resistance with these two values, so they have
  // to differ.
  if (Ron >= Roff) {
    error("On resistance must be less than Off resistance");
    ABNORMAL_END("SVC", 0);
  }
  R(r + rRon) = Ron;
  R(r + rRoff) = Roff;
  R(r + rCst) = Cst * 1e-06;
  R(r + rC0) = C0 * 1e-06;
  R(r + rRd) = Rd;
  for (int m = 0; m < 64; ++m) R(r + rP + m) = P[m];
  const f64 il = 1.0 / LT;
  const f64 reactor[6] = {il, 0.0, 0.0, il, -il, -il};
  for (int m = 0; m < 6; ++m) R(r + rReactor + m) = reactor[m];
  for (int m = 0; m < 32; ++m) R(r + rQ + m) = Q[m];
  // Column 9 of L with the ninth current eliminated, so the entries for windings 7 and 8 have
  // L(9,9) subtracted.
  for (int i = 1; i <= 8; ++i) R(r + rCouple + i - 1) = Lat(i, 9) + Cm(9, i) * Lat(9, 9);

  // 6. Stage limits.
  if (NCAP > 10) {
    // The compensator state has ten trapped-voltage slots per branch. NCAP is limited before NC0
    // is compared with it: 12 and 11 entered become 10 and 10.
    NCAP = 10;
    COMP_WARNING(id().id1, id().id2, 1, "The maximum number of capacitor stages is reset to 10");
  }
  if (NC0 > NCAP) {
    NC0 = NCAP;
    COMP_WARNING(id().id1, id().id2, 1, "The initial number of capacitor stages entered reset to the maximum");
  }

  // 7. The integers and the rest of the reals.
  g_stor.RTCI(ri) = NCAP;
  g_stor.RTCI(ri + 1) = NC0;
  g_stor.RTCI(ri + 2) = NSUB;
  g_stor.RTCI(ri + 3) = NPASS;
  R(r + rIb3) = Ib3;
  R(r + rK) = k;
  R(r + rG0) = G0;
  R(r + rGi) = Gi;
  R(r + rKp) = Kp;
  R(r + rKi) = Ki;
  R(r + rKnee) = knee;
  R(r + rTau) = tau;
  R(r + rXac) = Xac;
  R(r + rV1) = V1;
  R(r + rF) = f;

  // 8. Harmonic solution table rows.
  if (g_run.ReadDataPass) {
    HarmonicRow& row = HARM_APPEND("SVC", 6);
    const int32 brs[3] = {br_a, br_b, br_c};
    for (int p = 0; p < 3; ++p)
      row.HarmIndex[static_cast<std::size_t>(p)] = g_branch.IEF(brs[p], ss) + g_branch.IET(brs[p], ss);
    row.HarmSubsystem = ss;
    row.HarmValue[0] = Ls13 / k;
    if (G0 >= 1e-10) row.HarmValue[1] = 1.0 / (G0 * k);
    for (int p = 0; p < 3; ++p) {
      HarmonicRow& r9 = HARM_APPEND("SVC", 9);
      r9.HarmIndex[0] = brs[p];
      r9.HarmIndex[1] = 0;
      r9.HarmSubsystem = ss;
    }
  }

  // 9.
  g_ptrs.NRTCI += kRecInts;
  g_ptrs.NRTCF += kRecReals;
}

// ================================================================== step ===

void SVC_STEP(int32& ss, int32& br_a, int32& br_b, int32& br_c, f64& alpha, int32& request, int32& deblock,
              int32& direction, int32& ordered, int32& firing_mode) {
  SvcWork& w = g_svc;
  const int32 r = g_ptrs.NRTCF, ri = g_ptrs.NRTCI;
  const RtArray<f64>& R = g_stor.RTCF;

  // 1. The record and the predicted terminal voltages.
  w.LT = R(r + rLT);
  w.Rs = R(r + rRs);
  w.Cs = R(r + rCs);
  w.Ron = R(r + rRon);
  w.Roff = R(r + rRoff);
  w.Cst = R(r + rCst);
  w.C0 = R(r + rC0);
  w.Rd = R(r + rRd);
  // Only the first three columns of P are needed, since they multiply the primary voltages; the
  // effect of the capacitor voltages is already contained in Q.
  for (int m = 0; m < 24; ++m) w.P[static_cast<std::size_t>(m)] = R(r + rP + m);
  for (int m = 0; m < 32; ++m) w.Q[static_cast<std::size_t>(m)] = R(r + rQ + m);
  for (int m = 0; m < 8; ++m) w.Lc[static_cast<std::size_t>(m)] = R(r + rCouple + m);
  w.invLT = R(r + rReactor);
  w.NCAP = g_stor.RTCI(ri);
  w.NC0 = g_stor.RTCI(ri + 1);
  w.NSUB = g_stor.RTCI(ri + 2);
  w.NPASS = g_stor.RTCI(ri + 3);
  const f64 Ib3 = R(r + rIb3), k = R(r + rK), Gi = R(r + rGi), f = R(r + rF);

  const f64 va = -BR_VOLTAGE(ss, br_a), vb = -BR_VOLTAGE(ss, br_b), vc = -BR_VOLTAGE(ss, br_c);
  ROT3PH_STEP(va, vb, vc, w.vpa, w.vpb, w.vpc, f);
  const int32 base = g_ptrs.NEXC;

  // 2., 3. Working variables.
  load_state(base);
  SvcState& s = w.s;
  s.request = request;
  if (g_run.ReadDataPass) {
    initial_state(s);
  }
  // (outside the first step the ordered number comes from its slot)

  // 4. Sub-steps.
  const PassInput in{base, alpha, R(r + rKp), R(r + rKi), deblock, firing_mode, g_run.ReadDataPass};
  advance(in);
  store_state(base);
  request = s.request;
  direction = s.direction;
  ordered = s.ordered;

  // 5. Saturation, in slots 234-239 (NEXC is put back afterwards).
  f64 isat[3], psi = 0.0;
  const f64 vp[3] = {w.vpa, w.vpb, w.vpc};
  // SVC_SATUR uses the two slots after NEXC and then moves NEXC on by 2, so three calls from here
  // take 234-235, 236-237 and 238-239, one pair per phase.
  g_ptrs.NEXC = base + sSatur;
  for (int p = 0; p < 3; ++p)
    isat[p] = SVC_SATUR(vp[p], R(r + rXac), R(r + rKnee), R(r + rV1), Ib3, f, R(r + rTau), psi);
  g_ptrs.NEXC = base;

  // 6. Network interface.
  const int32 brs[3] = {br_a, br_b, br_c};
  for (int p = 0; p < 3; ++p) {
    // The injected current is the saturation current less the primary winding current, plus the
    // offset for the conductance Gi, all scaled by k. When blocked, only the offset is injected,
    // although the states have still been advanced.
    f64& ccbr = g_branch.CCBR(brs[p], ss);
    if (deblock < 1)
      ccbr = vp[p] * Gi * k;
    else
      ccbr = (isat[p] - s.x[static_cast<std::size_t>(kSvcIp + p)] + vp[p] * Gi) * k;
  }

  // 7.
  g_ptrs.NEXC = base + kStepSlots;
  g_ptrs.NRTCF += kRecReals;
  g_ptrs.NRTCI += kRecInts;
}

// ========================================================= data-file form ===

namespace {

// The next data record of SVC_FILE, kept as the data line shown in
// messages; false where there is none or it cannot be read.
bool next_record(std::string& rec) {
  RDCMNT();
  const bool ok = g_datafile.DataLinePending &&
                  textio::read_record(g_datafile.DataUnit, rec, 0) == textio::IoResult::Ok;
  if (ok) g_datafile.DataLineText = text72(rec);
  return ok;
}

void unreadable_line(int line) {
  error("Data line " + std::to_string(line) + " of the compensator data is short or cannot be read");
  ABNORMAL_END("SVC_FILE", 1);
}

// One data line of SVC_FILE: n values from the next data record. A missing,
// short or unreadable line stops the run with the data line shown.
template <typename T>
void read_line(int line, T* values, int n) {
  std::string rec;
  bool ok = next_record(rec);
  if (ok) {
    // Only the first n values are taken; anything after them on the line is ignored.
    textio::ListReader rd = textio::ListReader::from_text(rec);
    for (int m = 0; m < n && ok; ++m) ok = rd.read(values[m]) == textio::IoResult::Ok;
  }
  if (!ok) unreadable_line(line);
}

void framed(const char* const* lines, int n) {
  for (int m = 0; m < n; ++m) textio::FreeLine().text(lines[m]).write();
}

const char* const kFrameTop = "***************************************************";
const char* const kFrameHead = "* WARNING   WARNING   WARNING   WARNING   WARNING *";
const char* const kFrameRule = "* ------------------------------------------------*";

// The read-data pass of SVC_FILE: reads the data lines, builds the matrices
// and stores the configuration at base + 240 onwards.
void file_setup(int32 ss, const int32* nodes, f64 S, f64 V, f64 f, f64 Xac, f64 G0, f64 tau, f64 k,
                int32 base) {
  bool ok = true;
  ok = check_nonzero(S, "The transformer rating S") && ok;
  ok = check_nonzero(V, "The voltage V") && ok;
  ok = check_nonzero(f, "The frequency f") && ok;
  ok = check_nonzero(k, "The scale factor k") && ok;
  ok = check_nonzero(Xac, "The air-core reactance Xac") && ok;
  ok = check_nonzero(tau, "The flux leak time constant") && ok;
  if (!ok) ABNORMAL_END("SVC_FILE", 0);

  f64 L[81];
  for (int i = 1; i <= 9; ++i) {
    f64 row[9];
    read_line(i, row, 9);
    // Each data line is one row of the matrix, while storage is by columns.
    for (int j = 1; j <= 9; ++j) L[(i - 1) + (j - 1) * 9] = row[j - 1];
  }
  f64 l10[5];
  read_line(10, l10, 5);
  f64 l11a[2];
  int32 l11n[2];
  f64 l11c[1];
  {
    // Line 11 mixes reals and integers: Cst, Rd, NCAP, NC0, C0.
    std::string rec;
    bool rok = next_record(rec);
    if (rok) {
      textio::ListReader rd = textio::ListReader::from_text(rec);
      rok = rd.read(l11a[0]) == textio::IoResult::Ok && rd.read(l11a[1]) == textio::IoResult::Ok &&
            rd.read(l11n[0]) == textio::IoResult::Ok && rd.read(l11n[1]) == textio::IoResult::Ok &&
            rd.read(l11c[0]) == textio::IoResult::Ok;
    }
    if (!rok) unreadable_line(11);
  }
  const f64 LT = l10[0], Rs = l10[1], Cs = l10[2], Ron = l10[3], Roff = l10[4];
  const f64 Cst = l11a[0], Rd = l11a[1];
  int32 NCAP = l11n[0], NC0 = l11n[1];
  f64 C0 = l11c[0];
  if (C0 > 0.0 && C0 < 0.05 * Cst) C0 = 0.05 * Cst;
  if (NCAP > 10) {
    NCAP = 10;
    const char* w1[] = {kFrameTop, kFrameHead, kFrameRule,
                        "* The maximum number of capacitor stages entered  *",
                        "* in the eleventh line of SVC data in DATAFILE    *",
                        "* cannot be greater then 10. Thus, NCAP=10 is set.*", kFrameTop};
    framed(w1, 7);
  }
  // Compared with NCAP after its own limit has been applied, so NC0 can never exceed the stages
  // that exist.
  if (NC0 > NCAP) {
    NC0 = NCAP;
    const char* w2[] = {kFrameTop, kFrameHead, kFrameRule,
                        "* The initial number of capacitor stages entered  *",
                        "* in the eleventh line of SVC data in DATAFILE    *",
                        "* can not be greater then the number of capacitor *",
                        "* stages NCAP, thus NC0=NCAP is set.              *", kFrameTop};
    framed(w2, 8);
  }
  ok = check_nonzero(LT, "The reactor inductance LT") && ok;
  ok = check_nonzero(Cs, "The snubber capacitance Cs") && ok;
  ok = check_nonzero(Rd, "The discharge resistance Rd") && ok;
  ok = check_nonzero(Ron, "The on resistance Ron") && ok;
  ok = check_nonzero(Cst, "The stage capacitance Cst") && ok;
  if (C0 == 0.0 || !std::isfinite(C0)) {
    error("The capacitance with no stage in service C0 must not be zero");
    ok = false;
  }
  // Negated so that a NaN in either resistance is rejected too.
  if (!(Ron < Roff)) {
    error("On resistance must be less than Off resistance");
    ok = false;
  }
  if (NCAP < 0 || NC0 < 0) {
    error("Unrealistic number of capacitor stages");
    ok = false;
  }
  if (!ok) ABNORMAL_END("SVC_FILE", 0);

  // A = C' L C, E, P = A^-1, Q = P E.
  auto Lat = [&L](int i, int j) -> f64 { return L[(i - 1) + (j - 1) * 9]; };
  auto Cm = [](int i, int j) -> f64 {
    if (i <= 8) return i == j ? 1.0 : 0.0;
    return j >= 7 ? -1.0 : 0.0;
  };
  f64 P[64], Q[32];
  winding_products(L, P, Q, "The winding inductance matrix read for the compensator is singular", "SVC_FILE");

  // The same value as 5 w DELT / Zb in SVC, with Zb = V V / S and 3.14 standing for pi.
  const f64 Gi = (g_run.DELT / ((V * 0.5 * V / 3.14) / f / S * 0.1)) * 0.5;
  for (int m = 0; m < 24; ++m) stor(base + fP + m) = P[m];
  for (int m = 0; m < 32; ++m) stor(base + fQ + m) = Q[m];
  for (int i = 1; i <= 8; ++i) stor(base + fCouple + i - 1) = Lat(i, 9) + Cm(9, i) * Lat(9, 9);
  stor(base + fLT) = LT;
  stor(base + fRs) = Rs;
  stor(base + fCs) = Cs * 1e-06;
  stor(base + fRon) = Ron;
  stor(base + fRoff) = Roff;
  stor(base + fCst) = Cst * 1e-06;
  stor(base + fRd) = Rd;
  stor(base + fNCAP) = NCAP;
  stor(base + fNC0) = NC0;
  stor(base + fC0) = C0 * 1e-06;
  stor(base + fGi) = Gi;
  stor(base + fIb) = (S / V) * 1.732;

  for (int p = 0; p < 3; ++p)
    if (nodes[p] > 0) g_nodes.NortonFlag(nodes[p], ss) = kTrue;
  HarmonicRow& row = HARM_APPEND("SVC_FILE", 6);
  for (int p = 0; p < 3; ++p) row.HarmIndex[static_cast<std::size_t>(p)] = nodes[p];
  row.HarmSubsystem = ss;
  row.HarmValue[0] = 2.0 * Lat(1, 1) * (1.0 - Lat(4, 1) / std::sqrt(Lat(1, 1) * Lat(4, 4))) / k;
  if (G0 >= 1e-10) row.HarmValue[1] = 1.0 / (G0 * k);
}

}  // namespace

// Uses the same solver as SVC_STEP, but keeps its configuration in STOR behind its state and feeds
// Norton buses instead of branches. The read-data pass stores the configuration; each call then
// copies it into g_svc, which all compensators share and which therefore cannot be relied on from
// one call to the next. Kp, Ki, NSUB and NPASS come from the arguments each time.
void SVC_FILE(int32& ss, int32& node_a, int32& node_b, int32& node_c, f64& alpha, int32& request,
              int32& deblock, int32& direction, int32& ordered, int32& firing_mode, f64& Kp, f64& Ki,
              int32& NSUB, int32& NPASS, f64& S, f64& V, f64& f, f64& Xac, f64& knee, f64& G0, f64& tau,
              f64& k) {
  SvcWork& w = g_svc;
  const int32 nodes[3] = {node_a, node_b, node_c};
  // A terminal numbered 0 is not connected and counts as 0 volts.
  auto node_v = [&](int32 n) { return n > 0 ? g_nodes.NodeVoltage(n, ss) : 0.0; };
  const f64 va = node_v(node_a), vb = node_v(node_b), vc = node_v(node_c);
  ROT3PH_STEP(va, vb, vc, w.vpa, w.vpb, w.vpc, 60.0);
  const int32 base = g_ptrs.NEXC;
  if (g_run.ReadDataPass) file_setup(ss, nodes, S, V, f, Xac, G0, tau, k, base);

  // Configuration.
  for (int m = 0; m < 24; ++m) w.P[static_cast<std::size_t>(m)] = stor(base + fP + m);
  for (int m = 0; m < 32; ++m) w.Q[static_cast<std::size_t>(m)] = stor(base + fQ + m);
  for (int m = 0; m < 8; ++m) w.Lc[static_cast<std::size_t>(m)] = stor(base + fCouple + m);
  w.LT = stor(base + fLT);
  w.invLT = 1.0 / w.LT;
  w.Rs = stor(base + fRs);
  w.Cs = stor(base + fCs);
  w.Ron = stor(base + fRon);
  w.Roff = stor(base + fRoff);
  w.Cst = stor(base + fCst);
  w.Rd = stor(base + fRd);
  w.NCAP = nint(stor(base + fNCAP));
  w.NC0 = nint(stor(base + fNC0));
  w.C0 = stor(base + fC0);
  w.NSUB = NSUB;
  w.NPASS = NPASS;
  const f64 Gi = stor(base + fGi), Ib = stor(base + fIb);

  load_state(base);
  SvcState& s = w.s;
  s.request = request;
  if (g_run.ReadDataPass) {
    initial_state(s);
  }
  const PassInput in{base, alpha, Kp, Ki, deblock, firing_mode, g_run.ReadDataPass};
  advance(in);
  store_state(base);
  request = s.request;
  direction = s.direction;
  ordered = s.ordered;

  // Saturation: three estimates after the state slots.
  g_ptrs.NEXC = base + kFileStateSlots;
  const f64 vp[3] = {w.vpa, w.vpb, w.vpc};
  f64 isat[3], psi = 0.0;
  for (int p = 0; p < 3; ++p) isat[p] = SVC_SATUR(vp[p], Xac, knee, V, Ib, f, tau, psi);

  // Damping branches and Norton buses.
  const int32 d = g_ptrs.NEXC;
  if (g_run.ReadDataPass) {
    // The damping branch of SVC in closed form: R = 7 Zb with the capacitor at 0.05 R gives G = 1
    // / (7.35 Zb) = 20 / (147 Zb). The history factor is (R - 0.05 R) / (R + 0.05 R) = 0.95 / 1.05
    // = 19 / 21, and the voltage factor is G (1 - 19 / 21) = 2 G / 21.
    const f64 Gd = 20.0 / (147.0 * (V * V / S));
    stor(d + 1) = Gd;
    stor(d + 2) = 2.0 * Gd / 21.0;
    stor(d + 3) = 19.0 / 21.0;
  }
  const f64 Gd = stor(d + 1), w2 = stor(d + 2), w19 = stor(d + 3);
  mark_norton_rows(ss);
  for (int p = 0; p < 3; ++p) {
    const int32 n = nodes[p];
    f64& hx = stor(d + 4 + p);
    // Each phase keeps one history current, updated in place from its last value and the predicted
    // voltage. The update comes before the test for an unconnected terminal, so all three
    // histories advance in every step.
    hx = w19 * hx - w2 * vp[p];
    if (n <= 0) continue;
    g_nodes.NortonG(n, ss) += (Gi + G0) * k + Gd;
    if (deblock < 1)
      g_nodes.NortonI(n, ss) += vp[p] * Gi * k - hx;
    else
      g_nodes.NortonI(n, ss) += (isat[p] - s.x[static_cast<std::size_t>(kSvcIp + p)] + vp[p] * Gi) * k - hx;
  }
  g_ptrs.NEXC = d + 6;
}

// ====================================================== circuit routines ===

void SVC_DERIV(const f64* ip, const f64* is, const f64* vs, const f64* iL, const f64* X, f64* dip, f64* dis,
               f64* dvs, f64* diL, f64* dX) {
  const SvcWork& w = g_svc;
  const SvcState& s = w.s;
  const f64 u[4] = {X[0], X[1], X[2], X[3]};
  (void)ip;
  // Windings.
  for (int i = 0; i < 8; ++i) {
    const auto I = static_cast<std::size_t>(i);
    // The windings have no resistance term, so their current derivatives follow from voltages
    // alone: the primary voltages through P and the capacitor voltages through Q. This is why ip
    // is not used.
    f64 d = w.P[I] * w.vpa + w.P[8 + I] * w.vpb + w.P[16 + I] * w.vpc;
    for (int c = 0; c < 4; ++c) d += w.Q[I + 8 * static_cast<std::size_t>(c)] * u[c];
    if (i < 3)
      dip[i] = d;
    else
      dis[i - 3] = d;
  }
  // Reactors and snubbers.
  const f64 wv[6] = {u[0], u[1], -(u[0] + u[1]), u[2], u[3], -(u[2] + u[3])};
  for (int k = 0; k < 6; ++k) {
    const auto K = static_cast<std::size_t>(k);
    diL[k] = wv[k] * w.invLT + s.reac_i[K] * iL[k] + s.reac_v[K] * vs[k];
    dvs[k] = s.snub_i[K] * iL[k] + s.snub_v[K] * vs[k];
  }
  // Capacitors.
  cap_derivs(is, iL, X, dX);
}

// The resistance itself is the on or off state. A conducting thyristor turns off only when its
// current is negative, whatever its pulse; a blocked one needs a pulse above 0.5 and a positive
// current, for which the small current through Roff serves as the sign. With Ron = 0.01, a current
// of -0.2 sets Roff and chg = -1; a current of exactly 0 keeps either state. A resistance that
// matches neither value leaves chg untouched, so callers set it to 0 first.
void SVC_VALVE(f64 i, f64 p, f64& R, f64 Ron, f64 Roff, int32& chg) {
  if (std::fabs(R - Ron) <= 1e-6) {
    if (i < 0.0) {
      R = Roff;
      chg = -1;
    } else {
      chg = 0;
    }
  } else if (std::fabs(R - Roff) <= 1e-6) {
    if (p > 0.5 && i > 0.0) {
      R = Ron;
      chg = 1;
    } else {
      chg = 0;
    }
  }
}

// Moves branch k, counted from 1, by one stage towards nord, but only at an instant that suits the
// switch. It works on the state in g_svc, and chg = 1 tells run_pass that the capacitor
// coefficients have to be rebuilt.
void SVC_CAPSTAGE(int32 k, int32 nord, f64 Cst, f64 C0, int32 dir, int32& chg) {
  SvcState& s = g_svc.s;
  const int32 NCAP = g_svc.NCAP;
  const auto K = static_cast<std::size_t>(k - 1);
  f64* x = s.x.data();
  const f64 vb = branch_voltage(x, k - 1);
  const int32 nk = s.n[K];
  // 1. The voltage across the switch of the next stage.
  f64 v = vb;
  if (nk < NCAP) {
    // Stages are numbered from zero in E, so entry nk is the first one out of service, the stage
    // that would join next.
    v = vb - s.E[K][static_cast<std::size_t>(nk)];
    if (dir == 0) {
      // While no change is ordered, the switch voltage is recorded in each pass, so that a later
      // order has a fresh value to compare signs with.
      s.dvp[K] = v;
      chg = 0;
      return;
    }
  } else {
    v = 0.0;
  }
  // 2.
  if (nk == nord) {
    chg = 0;
    return;
  }
  // 3. Adding: wait for the switch voltage to change sign.
  if (dir > 0 && v * s.dvp[K] >= 0.0) {
    s.dvp[K] = v;
    chg = 0;
    return;
  }
  // 4. Removing: wait for the capacitor current to change sign.
  if (s.ic[K] * g_svc.icp[K] > 0.0 && dir < 0) {
    chg = 0;
    return;
  }
  // 5.-7. Charges.
  f64 q[6];
  // Uses the capacitances from before the switching, so it has to come ahead of the update of
  // Ccap.
  for (int m = 0; m < 6; ++m) q[m] = s.Ccap[static_cast<std::size_t>(m)] * branch_voltage(x, m);
  if (dir > 0) q[k - 1] += Cst * s.E[K][static_cast<std::size_t>(nk)];
  if (dir < 0) {
    if (nk >= 2) q[k - 1] -= vb * Cst;
    // The last stage leaves C0 behind, so only the difference goes: Cst vb - (Cst - C0) vb = C0
    // vb.
    if (nk == 1) q[k - 1] -= (Cst - C0) * vb;
  }
  // 8. The new capacitance; no stage in service leaves C0.
  const int32 nn = nk + dir;
  s.Ccap[K] = nn * Cst;
  if (nn == 0) s.Ccap[K] = C0;
  // 9. One common charge moves around each group's loop.
  for (int g = 0; g < 2; ++g) {
    const int o = 3 * g;
    const f64 C1 = s.Ccap[static_cast<std::size_t>(o)], C2 = s.Ccap[static_cast<std::size_t>(o + 1)],
              C3 = s.Ccap[static_cast<std::size_t>(o + 2)];
    const f64 q1 = q[o], q2 = q[o + 1], q3 = q[o + 2];
    // Switching can leave branch voltages that no longer sum to zero, so one equal charge is added
    // to all three capacitors to restore the sum. With capacitances of 1 and charges 4, 1 and -2
    // the sum is 3, each charge drops by 1, and 3, 0 and -3 remain. A group whose sum is already
    // zero comes out unchanged.
    const f64 Cs = 1.0 / (1.0 / C1 + 1.0 / C2 + 1.0 / C3);
    const f64 q1n = ((1.0 / C2 + 1.0 / C3) * q1 - q2 / C2 - q3 / C3) * Cs;
    const f64 q2n = ((1.0 / C3 + 1.0 / C1) * q2 - q3 / C3 - q1 / C1) * Cs;
    x[kSvcX + 2 * g] = q1n / C1;
    x[kSvcX + 2 * g + 1] = q2n / C2;
  }
  // 10. A stage that leaves keeps the branch voltage.
  if (dir < 0 && nk >= 1 && nk <= kSvcMaxStages) s.E[K][static_cast<std::size_t>(nk - 1)] = vb;
  // 11.
  s.n[K] = nn;
  chg = 1;
}

// A phase-locked loop followed by a comparison of twelve angles with alpha. It works on slots at
// NEXC and does not move that pointer.
void SVC_FIRING(f64 alpha, f64 Kp, f64 Ki, int32 deblock, f64 va, f64 vb, f64 vc) {
  const int32 b = g_ptrs.NEXC;
  f64& theta = stor(b + sTheta);
  f64& integ = stor(b + sTheta + 1);
  const f64 ap = (va - (vb + vc) * 0.5) * 0.816496580927726 / 100.0;
  const f64 bp = (vb - vc) * 0.707106781186548 / 100.0;
  // For balanced voltages with va = V sin(theta) the error is zero, so the angle settles with its
  // zero at the rising zero crossing of phase a.
  const f64 e = bp * std::sin(theta) + ap * std::cos(theta);
  integ = integ + g_run.DELT * e;
  const f64 w0 = kTwoPi * 60.0;
  const f64 w = LIMITER(0.8 * w0, 1.2 * w0, w0 + Ki * integ + Kp * e);
  theta = theta + w * g_run.DELT;
  if (theta >= kTwoPi) theta -= kTwoPi;

  // The angle has already been advanced, so the loop stays in step while blocked and pulses can
  // resume at the right instant.
  if (deblock < 1) {
    for (int m = 0; m < 12; ++m) stor(b + kPulseSlot[m]) = 0.0;
    return;
  }
  auto minus = [](f64 a, f64 d) {
    f64 r = a - d;
    if (r < 0.0) r += kTwoPi;
    return r;
  };
  auto plus = [](f64 a, f64 d) {
    f64 r = a + d;
    if (r > kTwoPi) r -= kTwoPi;
    return r;
  };
  f64 td = theta - 5.0 * kPi / 6.0;
  if (td > kTwoPi) td -= kTwoPi;
  f64 phi[12];
  phi[0] = theta;
  phi[1] = minus(theta, kTwoPi / 3.0);
  phi[2] = plus(theta, kTwoPi / 3.0);
  phi[6] = td;
  phi[7] = minus(td, kTwoPi / 3.0);
  phi[8] = plus(td, kTwoPi / 3.0);
  // Each anti-parallel thyristor follows its partner by half a cycle.
  for (int m = 0; m < 3; ++m) {
    phi[3 + m] = minus(phi[m], kPi);
    phi[9 + m] = minus(phi[6 + m], kPi);
  }
  // A pulse lasts from alpha up to pi, in radians. With alpha = 2.0, an angle of 2.5 fires the
  // first thyristor while its partner, at 2.5 - pi + 2 pi = 5.64, stays off; an alpha of pi or
  // more fires none.
  for (int m = 0; m < 12; ++m) stor(b + kPulseSlot[m]) = (alpha < phi[m] && phi[m] < kPi) ? 1.0 : 0.0;
}

// Integrates the voltage to a flux by the trapezoidal rule and returns the current beyond the
// knee, times scale. The derivative and flux of the last step sit in the two slots after NEXC,
// which then moves past them; each phase therefore needs its own call in a fixed order. V, Xac and
// tau must not be zero.
f64 SVC_SATUR(f64 v, f64 Xac, f64 knee, f64 V, f64 scale, f64 f, f64 tau, f64& psi) {
  const int32 b = g_ptrs.NEXC;
  const f64 d_old = stor(b + 1), psi_old = stor(b + 2);
  // The factor 1.225 is the square root of 3 / 2, so a phase peak of 81.65 against a line voltage
  // V of 100 counts as 1.0. The last term lets any offset in the flux fade with time constant tau.
  const f64 d = kTwoPi * f * (v / V) * 1.225 - psi_old / tau;
  psi = (d_old + d) * 0.5 * g_run.DELT + psi_old;
  const f64 slope = 1.0 / Xac - 1.0 / 1000.0;
  f64 i = 0.0;
  // Between the two knees the current is zero. With a knee of 1.2 and Xac = 0.2 the slope is
  // 4.999, so a flux of 1.3 gives about -0.5 before scaling; the sign is opposite to that of the
  // flux.
  if (psi > knee)
    i = -(psi - knee) * slope;
  else if (psi < -knee)
    i = -(knee + psi) * slope;
  stor(b + 1) = d;
  stor(b + 2) = psi;
  g_ptrs.NEXC += 2;
  return i * scale;
}

// The loop of SVC_FIRING with its own voltage base and frequency, and without pulses. The sine and
// cosine returned belong to the angle before this step, theta to the one after it. It uses the
// same two slots at NEXC as SVC_FIRING, so the two must not work from the same NEXC unless they
// are meant to share an angle. Vbase must not be zero.
void SVC_PLL(f64 va, f64 vb, f64 vc, f64& s, f64& c, f64 Kp, f64 Ki, f64 Vbase, f64 f0, f64& theta) {
  const int32 b = g_ptrs.NEXC;
  f64& th = stor(b + sTheta);
  f64& integ = stor(b + sTheta + 1);
  s = std::sin(th);
  c = std::cos(th);
  const f64 ap = (va - (vb + vc) * 0.5) * 0.816496580927726 / Vbase;
  const f64 bp = (vb - vc) * 0.707106781186548 / Vbase;
  const f64 e = bp * s + ap * c;
  integ = integ + g_run.DELT * e;
  const f64 w0 = kTwoPi * f0;
  const f64 w = LIMITER(0.8 * w0, 1.2 * w0, Ki * integ + w0 + Kp * e);
  th = th + w * g_run.DELT;
  if (th >= kTwoPi) th -= kTwoPi;
  theta = th;
}

}  // namespace korva
