// The DDSRF phase-locked loop modules.
//
// DDSRF_PLL_1 measures two buses (nodes 1-3 phases a, b, c of bus 1 in
// local subsystem 1, nodes 4-6 of bus 2 in local subsystem 2). Its output
// entry reads the node voltages of the network solution, the line-to-line
// RMS voltage and the phase angle against a reference turning at f0; its
// dynamics entry takes those of the previous step, windowed RMS values of
// the three line-to-line voltages, and hands the phase voltages in per unit
// of 0.81639 Vbase to one DDSRF_PLL_2 per bus.
//
// DDSRF_PLL_2 is the loop: positive- and negative-sequence frames at the
// tracked angle and its negative, each frame's ripple of the other sequence
// removed with the decoupling terms at twice the angle (from the previous
// step's filtered components), first-order lags, the positive-sequence q
// component driven to zero through a rate limiter and a PI controller, and
// the angle integrated from the frequency and wrapped once it reaches 2 pi.
// The wrap is seen one step late and the integrator restarts at DELT omega
// plus the angle accrued since the crossing, so no angle is lost. The
// estimate is the nominal frequency plus the integral part only.
//
// Every transform of a step uses the angle of the previous step. Run-time
// constants: DDSRF_PLL_1's dynamics code 18 (f0, 0.0, 1.0 for each windowed
// RMS), its output code 16, each DDSRF_PLL_2 dynamics call 2 (the initial
// integral and angle).
#include <cmath>

#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "controls/abc_dq0.hpp"
#include "controls/comparators.hpp"
#include "controls/counters.hpp"
#include "controls/integrators.hpp"
#include "controls/linear_blocks.hpp"
#include "controls/phase_meters.hpp"
#include "controls/rms_meters.hpp"
#include "controls/slots.hpp"
#include "network/net_arrays.hpp"
#include "run/case_access.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

constexpr const char* kPll = "DDSRF_PLL_1";
constexpr f64 kTwoPi = 6.283185307179586;
constexpr f64 kTwoPiShort = 6.28318530718;

// DDSRF_PLL_1 record slots.
enum : int32 {
  P_VBASE = 1, P_F0 = 2, P_BUS1 = 3, P_BUS2 = 13, P_F1 = 23, P_PU1 = 24, P_F2 = 27, P_PU2 = 28,
  P_VLL2 = 31, P_ANG2 = 32, P_VLL1 = 35, P_ANG1 = 36, P_V1 = 37, P_K = 40, P_V4 = 42,
  // The line-to-line voltages as the output entry leaves them.
  P_V64 = 46, P_V56 = 48, P_V45 = 50, P_V12 = 60, P_V23 = 61, P_V31 = 62,
};

// DDSRF_PLL_2 record slots of the state the next call reads.
enum : int32 { L_QP = 6, L_CMP = 17, L_DP = 36, L_QN = 41, L_C2 = 44, L_DN = 48, L_THETA = 51 };

// A lag of the loop: gain 1, time constant T, no limits.
f64 lag(f64 T, f64 x) { return REAL_POLE_LR(0, 1, 0, 1.0, T, x, 0.0, -1e20, 1e20); }

// A windowed RMS of 64 samples a period, with the block's three run-time
// constants (f, initial value, scale).
f64 window_rms(f64 x) {
  const int32 r = take_slots(Pool::RTCF, 3, kPll);
  f64 y = 0.0;
  RMS1PH_WIN(64, g_stor.RTCF(r), x, g_stor.RTCF(r + 2), g_stor.RTCF(r + 1), y);
  return y;
}

// Line-to-line RMS of three nodes (constants scale, f, initial value).
f64 bus_rms(int32 ss, int32 a, int32 b, int32 c) {
  const int32 r = take_slots(Pool::RTCF, 3, kPll);
  f64 y = 0.0;
  RMS3PH_VLL(64, ss, a, b, c, g_stor.RTCF(r + 1), g_stor.RTCF(r), g_stor.RTCF(r + 2), y);
  return y;
}

// Voltage of node n (ground, 0: 0 V) in the subsystem's column V of node
// voltages (node n at [n - 1]), as NODE_VDIFF takes it.
inline f64 node_voltage(const f64* V, int32 n) { return n == 0 ? 0.0 : V[n - 1]; }

// The phase angle of three node voltages (degrees, reference from -pi/2;
// constants at +2 time constant, +3 frequency) of the column V; v receives
// the voltages.
f64 bus_angle(const f64* V, const int32 (&n)[3], f64* v) {
  const int32 r = take_slots(Pool::RTCF, 5, kPll);
  for (int32 k = 0; k < 3; ++k) v[k] = node_voltage(V, n[k]) - 0.0;
  f64 angle = 0.0;
  PLL3PH(1, 1, v[0], v[1], v[2], g_stor.RTCF(r + 2), g_stor.RTCF(r + 3), angle);
  return angle;
}

}  // namespace

void DDSRF_PLL_1_DSDYN(f64 Vbase, f64 f0, f64* bus1, f64* bus2) {
  const Instance I = enter_dynamics(footprints::kDDSRF_PLL_1);
  for (int32 k = 0; k < 10; ++k) bus1[k] = I.stof(P_BUS1 + k), bus2[k] = I.stof(P_BUS2 + k);
  const f64 v12 = I.stof(P_V12), v23 = I.stof(P_V23), v31 = I.stof(P_V31);
  const f64 v45 = I.stof(P_V45), v56 = I.stof(P_V56), v64 = I.stof(P_V64);

  const f64 k = 0.81639 * Vbase;
  const f64 rms1 = window_rms(v12);
  const f64 rms2 = window_rms(v45);
  const f64 rms3 = window_rms(v23);
  const f64 rms4 = window_rms(v56);
  const f64 rms5 = window_rms(v31);
  const f64 rms6 = window_rms(v64);

  f64 pu1[3], pu2[3];
  for (int32 j = 0; j < 3; ++j) pu1[j] = guarded_div(I.stof(P_V1 + j), k);
  f64 f1 = I.stof(P_F1);
  DDSRF_PLL_2_DSDYN(f1, pu1, f0);
  for (int32 j = 0; j < 3; ++j) pu2[j] = guarded_div(I.stof(P_V4 + j), k);
  f64 f2 = I.stof(P_F2);
  DDSRF_PLL_2_DSDYN(f2, pu2, f0);

  const f64 b1[10] = {I.stof(P_VLL1), f1, v12, v23, v31, rms1, rms3, rms5, I.stof(P_ANG1), 0.0};
  const f64 b2[10] = {I.stof(P_VLL2), f2, v45, v56, v64, rms2, rms4, rms6, I.stof(P_ANG2), 0.0};
  for (int32 j = 0; j < 10; ++j) bus1[j] = b1[j], bus2[j] = b2[j];

  g_nodes.PGB(I.PGB + 1) = f2;
  g_nodes.PGB(I.PGB + 2) = f1;

  I.stof(P_VBASE) = Vbase, I.stof(P_F0) = f0;
  for (int32 j = 0; j < 10; ++j) I.stof(P_BUS1 + j) = b1[j], I.stof(P_BUS2 + j) = b2[j];
  I.stof(P_F1) = f1, I.stof(P_F2) = f2;
  for (int32 j = 0; j < 3; ++j) I.stof(P_PU1 + j) = pu1[j], I.stof(P_PU2 + j) = pu2[j];
  I.stof(33) = 0.0, I.stof(34) = 0.0;
  I.stof(P_K) = k, I.stof(P_K + 1) = k;
  I.stof(45) = rms6, I.stof(47) = rms4, I.stof(49) = rms2;
  I.stof(51) = rms2, I.stof(52) = rms4, I.stof(53) = rms6;
  I.stof(54) = rms1, I.stof(55) = rms3, I.stof(56) = rms5;
  I.stof(57) = rms1, I.stof(58) = rms3, I.stof(59) = rms5;
  // The node and line-to-line voltages stay as the output entry left them,
  // and so do the two STOI slots.
  finish_entry();
}

void DDSRF_PLL_1_DSOUT() {
  const Instance I = enter_output(footprints::kDDSRF_PLL_1);
  const int32 ss1 = I.subsystem(1), ss2 = I.subsystem(2);
  const int32 n1[3] = {I.node(1), I.node(2), I.node(3)};
  const int32 n2[3] = {I.node(4), I.node(5), I.node(6)};
  // The two subsystems' node-voltage columns, addressed once for the entry.
  const f64* const V1 = &g_nodes.NodeVoltage(1, ss1);
  const f64* const V2 = &g_nodes.NodeVoltage(1, ss2);
  auto diff = [](const f64* V, int32 a, int32 b) { return node_voltage(V, a) - node_voltage(V, b); };
  const f64 v12 = diff(V1, n1[0], n1[1]);
  const f64 v23 = diff(V1, n1[1], n1[2]);
  const f64 v45 = diff(V2, n2[0], n2[1]);
  const f64 v56 = diff(V2, n2[1], n2[2]);
  const f64 v31 = diff(V1, n1[2], n1[0]);
  const f64 v64 = diff(V2, n2[2], n2[0]);

  const f64 vll1 = bus_rms(ss1, n1[0], n1[1], n1[2]);
  const f64 vll2 = bus_rms(ss2, n2[0], n2[1], n2[2]);
  f64 va[3], vb[3];
  const f64 ang1 = bus_angle(V1, n1, va);
  const f64 ang2 = bus_angle(V2, n2, vb);
  DDSRF_PLL_2_DSOUT();
  DDSRF_PLL_2_DSOUT();

  I.stof(P_VLL2) = vll2, I.stof(P_ANG2) = ang2;
  I.stof(33) = 0.0, I.stof(34) = 0.0;
  I.stof(P_VLL1) = vll1, I.stof(P_ANG1) = ang1;
  I.stof(P_V12) = v12, I.stof(P_V23) = v23, I.stof(P_V31) = v31;
  I.stof(P_V45) = v45, I.stof(P_V56) = v56, I.stof(P_V64) = v64;
  for (int32 j = 0; j < 3; ++j) I.stof(P_V1 + j) = va[j], I.stof(P_V4 + j) = vb[j];
  finish_entry();
}

void DDSRF_PLL_1_DSDYN_BEGIN(f64 /*Vbase*/, f64 f0) {
  enter_dynamics_begin(footprints::kDDSRF_PLL_1);
  const int32 r = take_slots(Pool::RTCF, 18, kPll);
  for (int32 j = 0; j < 6; ++j) {
    g_stor.RTCF(r + 3 * j) = f0;
    g_stor.RTCF(r + 3 * j + 1) = 0.0;
    g_stor.RTCF(r + 3 * j + 2) = 1.0;
  }
  DDSRF_PLL_2_DSDYN_BEGIN();
  DDSRF_PLL_2_DSDYN_BEGIN();
}

void DDSRF_PLL_1_DSOUT_BEGIN(f64 /*Vbase*/, f64 f0) {
  enter_output_begin(footprints::kDDSRF_PLL_1);
  // Two line-to-line RMS meters (scale, f, initial value), then two phase
  // meters (lag 0.02 s and f at +2, +3 of five; the others unread).
  const int32 r = take_slots(Pool::RTCF, 16, kPll);
  auto& C = g_stor.RTCF;
  C(r) = 1.0, C(r + 1) = f0, C(r + 2) = 0.0;
  C(r + 3) = 1.0, C(r + 4) = f0, C(r + 5) = 0.0;
  C(r + 8) = 0.02, C(r + 9) = f0;
  C(r + 13) = 0.02, C(r + 14) = f0;
  DDSRF_PLL_2_DSOUT_BEGIN();
  DDSRF_PLL_2_DSOUT_BEGIN();
}

void DDSRF_PLL_2_DSDYN(f64& frequency, const f64* v, f64 f0) {
  const Instance I = enter_dynamics(footprints::kDDSRF_PLL_2);
  frequency = I.stof(1);
  const f64 theta = I.stof(L_THETA);
  const f64 DPp = I.stof(L_DP), QNp = I.stof(L_QN), QPp = I.stof(L_QP), DNp = I.stof(L_DN), c2p = I.stof(L_C2);
  const f64 wrap[2] = {I.stof(L_CMP), I.stof(L_CMP + 1)};
  f64 a = v[0], b = v[1], c = v[2];

  const f64 w0 = kTwoPiShort * f0;
  const f64 T = guarded_div(1.0, 0.707 * w0);
  // The frames at -theta (negative sequence) and theta (positive).
  f64 dN = 0, qN = 0, zN = 0, dP = 0, qP = 0, zP = 0;
  abc_dq0_both_signs(a, b, c, theta, dN, qN, zN, dP, qP, zP);
  const f64 P1 = c2p * DNp;
  const f64 tt = theta + theta;
  const f64 s2 = std::sin(tt), c2 = std::cos(tt);
  const f64 P2 = DPp * s2;

  const f64 xDP = (dP - P1) + QNp * s2;
  const f64 DP = lag(T, xDP);
  const f64 xQN = (qN + P2) - QPp * c2;
  const f64 QN = lag(T, xQN);
  const f64 xQP = (qP - DNp * s2) - c2 * QN;
  const f64 QP = lag(T, xQP);
  const f64 xDN = (dN - c2 * DP) - QP * s2;
  const f64 DN = lag(T, xDN);

  f64 r = 0.0;
  RATE_LIMIT(300.0, 300.0, QP, r);
  const f64 e = -(1.0 * r);
  const int32 r0 = take_slots(Pool::RTCF, 1, "DDSRF_PLL_2");
  const f64 zero_pair[2] = {0.0, 0.0};
  const f64 ein[2] = {e, 0.0};
  const f64 In = INTEG_RESET(0, 0, 0, g_stor.RTCF(r0), 0.0004, 0.0, -31.4, 31.4, zero_pair, ein);
  const f64 w = (w0 + In) + 80.0 * e;
  const f64 DELT = g_run.DELT;
  const int32 r1 = take_slots(Pool::RTCF, 1, "DDSRF_PLL_2");
  const f64 win[2] = {w, 0.0};
  const f64 angle = INTEG_RESET(0, 1, 1, g_stor.RTCF(r1), 1.0, DELT * w, -10.0, 10.0, wrap, win);
  f64 cmp[2] = {0.0, 0.0};
  COMPARATOR(1, 0, kTwoPiShort, angle, 0.0, 0.0, 1.0, cmp);
  frequency = (w0 + In) / kTwoPi;

  I.stof(1) = frequency;
  for (int32 j = 0; j < 3; ++j) I.stof(2 + j) = I.stof(20 + j) = I.stof(52 + j) = v[j];
  // The constant signals (f0, 2 pi, DELT and the lags' time constant from
  // f0): written in the first step of a run only (see case/contract.hpp).
  if (g_run.FirstStep) {
    I.stof(5) = f0;
    I.stof(8) = kTwoPi, I.stof(10) = DELT;
    I.stof(13) = 0.707 * w0, I.stof(14) = w0, I.stof(15) = 1.0, I.stof(16) = T;
  }
  I.stof(L_QP) = QP, I.stof(7) = r;
  I.stof(9) = DELT * w;
  I.stof(11) = e, I.stof(12) = w0 + In;
  I.stof(L_CMP) = cmp[0], I.stof(L_CMP + 1) = cmp[1];
  I.stof(19) = w;
  I.stof(23) = dN, I.stof(24) = qN, I.stof(25) = zN;
  I.stof(26) = c2 * DP, I.stof(27) = dN - c2 * DP;
  I.stof(28) = P2, I.stof(29) = qN + P2;
  I.stof(30) = QP * s2, I.stof(31) = xDN;
  I.stof(32) = QPp * c2, I.stof(33) = xQN, I.stof(34) = xQP, I.stof(35) = xDP;
  I.stof(L_DP) = DP;
  I.stof(37) = qP - DNp * s2, I.stof(38) = c2 * QN, I.stof(39) = dP - P1, I.stof(40) = QNp * s2;
  I.stof(L_QN) = QN, I.stof(42) = qP, I.stof(43) = DNp * s2;
  I.stof(L_C2) = c2, I.stof(45) = tt, I.stof(46) = s2, I.stof(47) = P1;
  I.stof(L_DN) = DN, I.stof(49) = dP, I.stof(50) = -(1.0 * theta);
  I.stof(L_THETA) = angle;
  I.stof(55) = zP, I.stof(56) = 80.0 * e, I.stof(57) = In;
  finish_entry();
}

void DDSRF_PLL_2_DSOUT() {
  const Instance& I = enter_output(footprints::kDDSRF_PLL_2);
  I.stof(8) = kTwoPi;
  I.stof(10) = g_run.DELT;
  I.stof(15) = 1.0;
  finish_entry();
}

void DDSRF_PLL_2_DSDYN_BEGIN() {
  enter_dynamics_begin(footprints::kDDSRF_PLL_2);
  const int32 r = take_slots(Pool::RTCF, 2, "DDSRF_PLL_2");
  g_stor.RTCF(r) = 0.0;
  g_stor.RTCF(r + 1) = 0.0;
}

void DDSRF_PLL_2_DSOUT_BEGIN() { enter_output_begin(footprints::kDDSRF_PLL_2); }

}  // namespace korva
