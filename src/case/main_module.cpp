// The main module Main: the plant. Its network (eight local subsystems, 100
// nodes, twelve transformers), the two aggregated inverter groups with
// their QTX modules, the plant controller Mardo, the grid source, the fault
// module, the measurement and set-point modules, the tap changer, five
// three-phase breaker groups, the photovoltaic array and its source, and
// the scopes.
//
// Storage (slot k is STOF(base + k)): the signal arrays that pass between
// the sub-modules lie in fixed runs of slots and are handed to the modules
// in place, so what a module writes is what the next step (or the next
// module of this step) reads:
//   1-5, 6-10 QTX states 1, 2     11-20 second bus of the loops
//   21-31, 32-43, 44-47 Mardo inputs 1, 2, 3
//   48-67, 68-87 Mardo outputs B, A   88-97 unit-2 feedback (18 units)
//   98-101 Mardo input 8          102-111, 112-121 placeholder outputs 2, 1
//   137-153, 154-170 QTX measurements 1, 2   217-226 unit-1 feedback (24)
//   227-236 placeholder feedback  237-246 the selected feedback
//   326-335 first bus of the loops   336-345, 346-355 QTX outputs 1, 2
//   359-368, 369-378 QTX inputs 1, 2  379-478, 479-578 QTX monitors 1, 2
// and the scalars of the control paths (122 tap ratio, 123 the measured
// 33 kV voltage in per unit, 125-136 and 254, 256, 288, 289 the set-point
// signals, 171-183 and 293, 294 the sequence components with their inputs,
// the measurements of the output entry). STOI 1 and 9 hold the unit counts
// 24 and 18, 2 the tap position, 6 the start-up delay's output, 10 and 14
// the rounded c3, 11 the group-E switch-off flag.
//
// The tap changer compares slot 123 directly: the output entry's meter M4
// already scales it to per unit of 33 kV, so its dynamics call passes 1.0
// as the base voltage (132.0 would divide it a second time and walk the tap
// to its end).
#include <cmath>

#include "case/breaker_displays.hpp"
#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/main_values.hpp"
#include "case/modules.hpp"
#include "components/branch_power.hpp"
#include "components/branch_setup.hpp"
#include "components/breakers.hpp"
#include "components/pv_array.hpp"
#include "components/seq_source.hpp"
#include "controls/branch_measures.hpp"
#include "controls/comparators.hpp"
#include "controls/linear_blocks.hpp"
#include "controls/phase_meters.hpp"
#include "controls/real_pole.hpp"
#include "controls/rms_meters.hpp"
#include "controls/slots.hpp"
#include "controls/timers.hpp"
#include "lines/lines.hpp"
#include "link/display.hpp"
#include "network/net_arrays.hpp"
#include "run/case_access.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "storage/node_arrays.hpp"
#include "storage/storage.hpp"
#include "transformers/saturable.hpp"
#include "transformers/transformers.hpp"

namespace korva {

namespace {

constexpr const char* kMainName = "Main";
constexpr const char* kBOpen[3] = {"BOpen1", "BOpen2", "BOpen3"};

// Nearest integer, halves away from zero.
int32 nint(f64 x) { return static_cast<int32>(x >= 0.0 ? x + 0.5 : x - 0.5); }

const GridSourceParams& grid_params() {
  static const GridSourceParams p = gs_from(kMainGs);
  return p;
}
const FaultBlockParams& fault_params() {
  static const FaultBlockParams p = fb_from(kMainFb);
  return p;
}
const SetpointProfilesParams& setpoint_params() {
  static const SetpointProfilesParams p = main_setpoint_params();
  return p;
}

// Slots of the carried arrays and scalars.
enum : int32 {
  QTX_STATE1 = 1, QTX_STATE2 = 6, PLL_OUT2 = 11, MARDO_IN1 = 21, MARDO_IN2 = 32, MARDO_IN3 = 44,
  MARDO_OUT_B = 48, MARDO_OUT_A = 68, AGG_FB1 = 88, MARDO_IN8 = 98, DPS_OUT2 = 102, DPS_OUT1 = 112,
  TAP_RATIO = 122, TAP_INPUT = 123, QTX_AUX1 = 137, QTX_AUX2 = 154, AGG_FB2 = 217, INV_FB = 227,
  MARDO_FB = 237, PLL_OUT1 = 326, QTX_OUT1 = 336, QTX_OUT2 = 346, QTX_IN1 = 359, QTX_IN2 = 369,
  QTX_SCOPE1 = 379, QTX_SCOPE2 = 479,
};

// Slots of setpointProfiles' sixteen signal arguments.
constexpr int32 kSetpointSlots[16] = {256, 254, 125, 289, 126, 127, 128, 129, 130, 131, 288, 132, 133, 134, 135, 136};

// Constants of the step kept in slots (both entries write them).
struct SlotValue {
  int32 slot;
  f64 value;
};
constexpr SlotValue kConstants[] = {
    {195, 96767.0}, {196, 50.0},   {197, 90000.0}, {198, -50000.0}, {199, 35550.0}, {200, -35550.0},
    {213, 25.0},    {216, 50.0},   {262, 33.0},    {264, 1000.0},   {272, 4200.0},  {277, 4200.0},
    {282, 0.63},    {286, 132.0},  {290, 2520.0},  {291, 2520.0},   {302, 96.77},   {306, 96.77},
};

void write_constants(const Instance& I) {
  if (!g_run.FirstStep) return;  // constant slots: see case/contract.hpp
  for (const SlotValue& c : kConstants) I.stof(c.slot) = c.value;
}

// Breaker group ids A to E.
constexpr int32 kGroupId[5] = {943764813, 715073575, 1701648050, 371043801, 2042303879};

// One three-phase breaker group on branches first .. first + 2 of ss_1:
// three STORI slots for the displayed states, one RTCF slot for the margin.
// A breaker whose step would change nothing is passed over (see
// breaker_step_keeps); the columns of ss_1 are kept for the five groups.
void breaker_group(const Instance& I, int32 first, int32 id, int32 command) {
  static BreakerColumns kept;
  const int32 ss = I.subsystem(1);
  const int32 q = take_slots(Pool::STORI, 3, kMainName);
  const int32 margin = take_slots(Pool::RTCF, 1, kMainName);
  const int32 br[3] = {I.br(first), I.br(first + 1), I.br(first + 2)};
  const bool steady = !g_run.FirstStep && !g_run.ReadDataPass;
  const BreakerColumns& c = breaker_columns(kept, ss);
  if (!breaker_steps_keep(steady, c, br, 3, 0.0001, 1.0E8, command))
    for (int32 b : br) BREAKER_ENT(ss, b, 0.0001, 1.0E8, g_stor.RTCF(margin), 0, command);
  show_breaker_states(I.n, id, c.open != nullptr ? c.open : &g_branch.OPENBR(1, ss), br, 3, q, kBOpen);
}

// The interface element between a unit model's terminals (A) and the
// plant's collector nodes (B): a lossless line of impedance 1/G and one
// step's travel time whose B end carries n times the A end's current.
void interface_element(const Instance& I, const int32 (&a)[3], const int32 (&b)[3], f64 n) {
  const int32 ss = I.subsystem(1);
  const f64 G = 1.0 / (70.785 / (2638.9378290154264 * g_run.DELT));
  const int32 p = take_slots(Pool::STORF, 6, kMainName);
  // The nodes and the subsystem's columns (node n at [n - 1]) taken once:
  // the flags written in the read-data pass are integers, after which every
  // index would be read again.
  int32 na[3], nb[3];
  for (int32 k = 0; k < 3; ++k) na[k] = I.node(a[k]), nb[k] = I.node(b[k]);
  const f64* const V = &g_nodes.NodeVoltage(1, ss);
  f64* const NI = &g_nodes.NortonI(1, ss);
  f64* const NG = &g_nodes.NortonG(1, ss);
  mark_norton_rows(ss);
  f64* const h = &g_stor.STORF(p);  // hA of the three phases, then hB
  for (int32 k = 0; k < 3; ++k) {
    const f64 hA = 2.0 * G * V[na[k] - 1] - h[3 + k];
    const f64 hB = 2.0 * G * V[nb[k] - 1] - h[k];
    NI[na[k] - 1] += hB;
    NI[nb[k] - 1] += n * hA;
    NG[na[k] - 1] += G;
    NG[nb[k] - 1] += n * G;
    h[k] = hA;
    h[3 + k] = hB;
  }
  if (g_run.ReadDataPass)
    for (int32 k = 0; k < 3; ++k) g_nodes.NortonFlag(na[k], ss) = g_nodes.NortonFlag(nb[k], ss) = kTrue;
}

// Square root of x, 0.0 for x < 0 with a two-line warning the first time
// (flag: the element's STORL slot).
f64 sqrt_with_warning(int32 n, f64 x, logical& flag) {
  if (!(x < 0.0)) return std::sqrt(x);
  if (!is_true(flag)) {
    COMP_MESSAGE(n, 726772474, 1, 2, "A negative value is detected as an input to the Square Root function. ");
    COMP_MESSAGE(n, 726772474, 1, -1, "Input is treated as 0.0.");
    flag = kTrue;
  }
  return 0.0;
}

void saturable_unit_transformer(const Instance& I, const int32 (&nodes)[6]) {
  const f64 knee = g_run.TIME > 0.1 ? 1.25 : -1.25;
  TSAT21(I.node(nodes[0]), I.node(nodes[1]), I.node(nodes[2]), I.node(nodes[3]), I.node(nodes[4]), I.node(nodes[5]),
         I.subsystem(1), 1.4, 33.0, 0.2, knee, 50.0, 1.0, 0.004, 0.0, 0);
}

}  // namespace

// --- dynamics ------------------------------------------------------------

void Main_DSDYN() {
  const Instance I = enter_dynamics(footprints::kMain);
  const int32 n = I.n;
  const int32 ss = I.subsystem(1);
  auto S = [&I](int32 k) -> f64& { return I.stof(k); };
  auto A = [&I](int32 k) { return &I.stof(k); };  // a carried array from slot k

  // 1. Controls.
  f64 c[8];
  for (int32 k = 1; k <= 7; ++k) c[k] = g_case.CX(g_case.CXMAP(I.CX + k));
  const int32 r3 = nint(c[3]);
  const int32 s = r3 == 0 ? 1 : 0;
  I.stol(1) = INT2LOG(0);
  I.stoi(1) = 24;
  I.stoi(9) = 18;
  I.stoi(11) = s;
  S(215) = c[3];
  write_constants(I);

  InvFbDummy_DSDYN(A(INV_FB));
  interface_element(I, {77, 78, 79}, {19, 20, 21}, 24.0);
  saturable_unit_transformer(I, {74, 78, 75, 79, 76, 77});
  DPS_Dummy_DSDYN(A(DPS_OUT1));
  breaker_group(I, 46, kGroupId[0], 1);
  breaker_group(I, 23, kGroupId[1], 1);
  GridSource_DSDYN(grid_params());
  interface_element(I, {65, 66, 67}, {13, 14, 15}, 18.0);
  saturable_unit_transformer(I, {62, 66, 63, 67, 64, 65});
  breaker_group(I, 16, kGroupId[2], 1);
  DPS_Dummy_DSDYN(A(DPS_OUT2));
  FaultBlock_DSDYN(fault_params());

  // 14. Start-up delay: on 0.05 s after the first step.
  const f64 delay_in[2] = {LOG2INT(I.stol(1)) == 0 ? 1.0 : 0.0, 0.0};
  f64 delay_out[2] = {0.0, 0.0};
  ONOFF_DELAY(0, 0.05, 0.05, delay_in, delay_out);
  I.stoi(6) = nint(delay_out[0]);
  const f64 e = LOG2REAL(INT2LOG(nint(delay_out[0])));

  // 15-17. Sequence components.
  SymmetricalComponentsCalc_1_1_DSDYN(S(293), S(294), S(171), S(172), S(173), S(174), S(309), S(308), S(307), 50.0);
  const f64 ratio = guarded_div(S(293), S(294));
  S(292) = ratio;
  SymmetricalComponentsCalc_DSDYN(S(175), S(176), S(177), S(178), S(179), S(180), 50.0);
  const f64 p0 = guarded_div(S(311), 96.77), q0 = guarded_div(S(312), 96.77);
  SymmetricalComponentsCalc_DSDYN(S(181), S(182), S(183), S(309), S(308), S(307), 50.0);

  // 18. Set points: inputs c4, c5, c2, c1, c7, c6, 0.0, 0.0.
  S(126) = c[4], S(127) = c[5], S(128) = c[2], S(129) = c[1], S(130) = c[7], S(132) = c[6];
  S(134) = 0.0, S(136) = 0.0;
  f64 sp[16];
  for (int32 k = 0; k < 16; ++k) sp[k] = S(kSetpointSlots[k]);
  setpointProfiles_DSDYN(sp, setpoint_params());
  for (int32 k = 0; k < 16; ++k) S(kSetpointSlots[k]) = sp[k];
  const f64 SP1 = sp[0], SP2 = sp[1], SP3 = sp[2], SP4 = sp[3], SP10 = sp[9], SP11 = sp[10];
  S(247) = 90000.0 * SP3;

  // 20. Event timer: 1.0 from 1000 s (a level comparator, interpolation
  // off: its slot keeps the difference, as COMPARATOR keeps it).
  const f64 w =
      COMPARATOR_LEVEL(g_stor.STORF(take_slots(Pool::STORF, 1, "COMPARATOR")), g_run.TIME, 1000.0) ? 1.0 : 0.0;

  // 21. Tap changer on the per-unit 33 kV voltage.
  TapCtrl_1_DSDYN(I.stoi(2), S(TAP_RATIO), S(TAP_INPUT), 1.0, 1, 1.0, 0.0125, 0.8, 8, 8, 9, 0.01, 30.0, 30.0, 30.0,
                  30.0, 3.0, 1000.0, 1);
  const f64 t = S(TAP_RATIO);

  // 22-24. Plant values and feedback.
  const f64 in1[11] = {96767.0, 90000.0, 90000.0 * SP1, -50000.0, 35550.0, -35550.0,
                       90000.0 * SP11, 90000.0 * SP3, SP2, 132000.0 * SP4, 50.0};
  for (int32 k = 0; k < 11; ++k) S(MARDO_IN1 + k) = in1[k];
  Aggr_Fb_Scaled_DSDYN(A(AGG_FB1), I.stoi(9), A(QTX_OUT2));
  const int32 sel = take_slots(Pool::RTCI, 1, kMainName);
  const int32 from = r3 == g_stor.RTCI(sel) ? AGG_FB2 : INV_FB;
  for (int32 k = 0; k < 10; ++k) S(MARDO_FB + k) = S(from + k);

  // 25-27. Phase-locked loops and the plant controller.
  DDSRF_PLL_1_DSDYN(132.0, 50.0, A(PLL_OUT1), A(PLL_OUT2));
  auto P = [&](int32 k) { return S(PLL_OUT1 - 1 + k); };
  const f64 in8[4] = {S(251), S(252), S(261), P(2)};
  const f64 in3[4] = {S(249), S(250), S(259), P(2)};
  const f64 in2[12] = {S(311), S(312), P(1), P(2), e, 0.0, P(6), P(7), P(8), P(6), P(7), P(8)};
  for (int32 k = 0; k < 4; ++k) S(MARDO_IN8 + k) = in8[k], S(MARDO_IN3 + k) = in3[k];
  for (int32 k = 0; k < 12; ++k) S(MARDO_IN2 + k) = in2[k];
  for (int32 k = 0; k < 3; ++k) S(317 + k) = P(6 + k);
  f64 mardo_scope[40];  // written whole by Mardo's dynamics entry
  Mardo_DSDYN(A(MARDO_IN1), A(MARDO_IN2), A(MARDO_IN3), A(MARDO_OUT_B), A(MARDO_OUT_A), A(AGG_FB1), A(MARDO_FB),
              A(MARDO_IN8), A(INV_FB), mardo_scope, A(INV_FB), 1, 0, 50.0, 21521, 0.04, 1.9, 45000.0, 0.0, 45000.0,
              0.0);

  // 28-30. The two inverter groups.
  for (int32 k = 0; k < 10; ++k) S(QTX_IN1 + k) = S(MARDO_OUT_A + k);
  QTxxxx_DSDYN(A(QTX_IN1), A(QTX_OUT1), 51, 16641, 9, 0, 1700, A(QTX_STATE1), A(DPS_OUT1), A(QTX_SCOPE1),
               A(QTX_AUX1));
  Aggr_Fb_Scaled_DSDYN(A(AGG_FB2), I.stoi(1), A(QTX_OUT1));
  for (int32 k = 0; k < 10; ++k) S(QTX_IN2 + k) = S(MARDO_OUT_B + k);
  QTxxxx_DSDYN(A(QTX_IN2), A(QTX_OUT2), 57, 82177, 9, 0, 1500, A(QTX_STATE2), A(DPS_OUT2), A(QTX_SCOPE2),
               A(QTX_AUX2));

  // 31. Current magnitude at the grid connection.
  const int32 l = take_slots(Pool::STORL, 3, kMainName);
  const f64 u = LIMITER(0.001, 2.0, guarded_div(P(1), 132.0));
  const f64 p = guarded_div(p0, u), q = guarded_div(q0, u);
  const f64 i = sqrt_with_warning(n, p * p + q * q, g_stor.STORL(l + 2));

  // 32-34. Breaker groups D and E around the tapped bank.
  breaker_group(I, 28, kGroupId[3], nint(1.0 - w));
  TSAT21_FLUX(I.br(40), I.br(41), I.br(42), ss, t, 0);
  for (int32 k = 7; k <= 9; ++k) TRTAP5(I.TRF + k, 1, ss, t);
  breaker_group(I, 7, kGroupId[4], nint(1.0 - s));

  // 35. The photovoltaic array.
  auto ch = [&I](int32 k) -> f64& { return g_nodes.PGB(I.PGB + k); };
  ch(1) = t;
  SET_COMP_ID(n, 1473112425);
  f64 iph = 0, id = 0, vm = 0, v_pv = 0;
  PV_ARRAY(I.subsystem(2), I.br(1, 2), SP10, 25.0, iph, id, vm, v_pv);

  // 36. Channels.
  auto qo1 = [&](int32 k) { return S(QTX_OUT1 - 1 + k); };
  auto qo2 = [&](int32 k) { return S(QTX_OUT2 - 1 + k); };
  ch(4) = i;
  ch(6) = S(181), ch(7) = S(182), ch(9) = S(183);
  ch(8) = q;
  ch(10) = mardo_scope[0];
  ch(11) = S(QTX_SCOPE2);
  ch(12) = S(QTX_SCOPE1);
  ch(13) = S(175), ch(15) = S(176), ch(19) = S(177);
  ch(14) = p;
  ch(16) = guarded_div(qo2(6), 2520.0);
  ch(17) = 90.0 * SP11;
  ch(21) = guarded_div(qo2(5), 4200.0);
  ch(22) = 90.0 * SP3;
  DEBUG_Pelra_Scope_DSDYN(mardo_scope);
  ch(25) = guarded_div(qo1(6), 2520.0);
  ch(26) = 90.0 * SP1;
  ch(28) = guarded_div(qo1(5), 4200.0);
  ch(29) = SP2;
  ch(31) = S(293);
  ch(33) = SP4;
  ch(35) = S(QTX_IN2 + 1);
  ch(36) = S(294);
  ch(37) = ratio;
  ch(41) = P(2);
  ch(45) = S(QTX_IN2);
  ch(46) = S(171);
  ch(47) = guarded_div(S(261), 33.0);
  ch(48) = guarded_div(S(259), 33.0);
  ch(50) = S(QTX_IN1 + 1);
  QT_Scope_DSDYN(A(QTX_SCOPE2), A(QTX_AUX2));
  ch(53) = S(QTX_IN1);
  ch(61) = guarded_div(P(1), 132.0);
  QT_Scope_DSDYN(A(QTX_SCOPE1), A(QTX_AUX1));
  ch(65) = guarded_div(S(281), 0.63);
  ch(66) = guarded_div(S(257), 0.63);

  // 37. The photovoltaic array's source.
  const int32 ss6 = I.subsystem(6);
  const f64 magnitude = (1.732050807568877 * 0.707106781186548) * g_stor.RTCF(g_ptrs.NRTCF + 12);
  f64 q_out = 0, e_out = 0, phi_out = 0;
  ESYS65_STEP(ss6, I.br(1, 6), 0, 0, 0, 0, 0, ss6, I.node(47), 0, 0, 0, 0.0, magnitude, 0.05, 1.0, 1.0, 1.0,
              1.570796326794896, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, v_pv, q_out, e_out, phi_out);

  // 38. Integer slots.
  I.stoi(3) = I.stoi(4) = I.stoi(5) = I.stoi(7) = I.stoi(13) = 0;
  I.stoi(10) = I.stoi(14) = r3;
  I.stoi(12) = 1;
  finish_entry();
}

// --- output ----------------------------------------------------------------

namespace {

// A three-phase multimeter: branches and nodes (Main's numbering), the
// current RMS (I) and phase-angle (A) options, and its readings.
struct Meter {
  int32 id;
  int32 br[3];
  int32 node[3];
  bool rms_current, angle;
  f64 scale_v;  // line-voltage scale (RTCF m+1)
  f64 T;        // smoothing time constant (RTCF m+2)
  // The branches carry the currents of a delta winding's three windings
  // (a-b, b-c, c-a between the nodes), not line currents: the power is
  // that of the windings, with the line-to-line voltages across them.
  bool delta = false;
};
struct Reading {
  f64 P = 0, Q = 0, V = 0, I = 0, A = 0;
};

constexpr Meter kM1{1675394643, {1, 2, 3}, {1, 2, 3}, true, true, 1.0, 0.02};
constexpr Meter kM2{1251734031, {93, 94, 95}, {19, 20, 21}, false, false, 1.0, 0.05};
constexpr Meter kM3{954405753, {10, 11, 12}, {86, 87, 88}, false, false, 1.0, 0.02, true};
constexpr Meter kM4{122835826, {43, 44, 45}, {56, 57, 58}, true, false, 1.0 / 33.0, 0.02};
constexpr Meter kM5{1543620566, {4, 5, 6}, {43, 44, 45}, true, true, 1.0 / 132.0, 0.02};
constexpr Meter kM6{469044665, {20, 21, 22}, {16, 17, 18}, true, true, 1.0, 0.02};
constexpr Meter kM7{306794587, {96, 97, 98}, {13, 14, 15}, false, false, 1.0, 0.02};
constexpr Meter kM8{71743599, {13, 14, 15}, {92, 93, 94}, false, false, 1.0, 0.02, true};

// The columns of Main's first local subsystem that its output entry reads,
// addressed once for the entry (the arrays keep their storage through it):
// the branch currents (branch b at [b - 1]) and the node voltages (node n
// at [n - 1]).
struct OutputColumns {
  const f64* cbr;
  const f64* v;
};

// Voltage of node n (ground, 0: 0 V), as NODE_VDIFF takes it.
inline f64 node_voltage(const OutputColumns& c, int32 n) { return n == 0 ? 0.0 : c.v[n - 1]; }

// Active (or reactive) power of the three windings of a delta winding whose
// currents i1, i2, i3 (windings a-b, b-c, c-a, each counted from the first
// node's side towards the network) flow with the line-to-line voltages
// vab, vbc, vca across them, smoothed as P3PH3 smooths and with its slots.
f64 delta_power(bool reactive, f64 vab, f64 vbc, f64 vca, f64 i1, f64 i2, f64 i3, f64 T) {
  const f64 p = reactive ? ((vbc - vca) * i1 + (vca - vab) * i2 + (vab - vbc) * i3) * 0.577350269189626
                         : vab * i1 + vbc * i2 + vca * i3;
  const f64 out = REAL_POLE(1.0, T, p);
  g_nodes.STOR(take_slots(Pool::STOR, 1, reactive ? "Q3PH3" : "P3PH3") + 1) = p;
  return out;
}

// One meter's readings; each meter's options, branches and nodes are
// constants of its own form of the code.
template <const Meter& M>
Reading measure(const Instance& I, const OutputColumns& col) {
  const int32 ss = I.subsystem(1);
  const f64* K = &g_stor.RTCF(take_slots(Pool::RTCF, 5, kMainName));  // the meter's constants
  const int32 b1 = I.br(M.br[0]), b2 = I.br(M.br[1]), b3 = I.br(M.br[2]);
  const int32 p1 = I.node(M.node[0]), p2 = I.node(M.node[1]), p3 = I.node(M.node[2]);
  const f64 i1 = col.cbr[b1 - 1], i2 = col.cbr[b2 - 1], i3 = col.cbr[b3 - 1];
  Reading r;
  if constexpr (M.delta) {
    const f64 v1 = node_voltage(col, p1), v2 = node_voltage(col, p2), v3 = node_voltage(col, p3);
    const f64 vab = v1 - v2, vbc = v2 - v3, vca = v3 - v1;
    r.P = delta_power(false, vab, vbc, vca, i1, i2, i3, K[2]) * K[0];
    r.Q = delta_power(true, vab, vbc, vca, i1, i2, i3, K[2]) * K[0];
  } else {
    f64 P, Q;
    PQ3PH3(ss, b1, b2, b3, K[2], 0, P, Q);
    r.P = P * K[0];
    r.Q = Q * K[0];
  }
  const bool shown = g_run.DisplayRefresh;
  if (shown) {
    DISP_REAL(I.n, M.id, r.P, "Pd");
    DISP_REAL(I.n, M.id, r.Q, "Qd");
  }
  f64 w = 0.0;
  RMS3PH_VLL(256, ss, p1, p2, p3, K[3], 1.0, 0.0, w);
  r.V = w * K[1];
  if (shown) DISP_REAL(I.n, M.id, r.V, "Vd");
  if constexpr (M.rms_current) RMS3PH_WIN(256, i1, i2, i3, K[3], K[4], 0.0, r.I);
  if constexpr (M.angle) PLL3PH(1, 1, node_voltage(col, p1), node_voltage(col, p2), node_voltage(col, p3), K[2], K[3], r.A);
  if (g_run.FirstStep) {
    DISP_INT(I.n, M.id, 1, "hide1");
    DISP_INT(I.n, M.id, 1, "hide2");
  }
  return r;
}

// The meter's constants (RTCF m .. m+4; m+4 only with the current option).
void meter_constants(const Meter& M) {
  const int32 m = take_slots(Pool::RTCF, 5, kMainName);
  g_stor.RTCF(m) = 1.0;
  g_stor.RTCF(m + 1) = M.scale_v;
  g_stor.RTCF(m + 2) = M.T;
  g_stor.RTCF(m + 3) = 50.0;
  if (M.rms_current) g_stor.RTCF(m + 4) = 1.0;
}

// A branch power meter on a breaker group's branches (results unused).
void branch_power(const Instance& I, int32 first) {
  int32 done = 0;
  f64 P = 0, Q = 0;
  PQ3PH_BR(I.subsystem(1), I.br(first), I.br(first + 1), I.br(first + 2), 0, 0, 0, done, 0.02, P, Q);
}

// The output entries of the fault module, the three sequence-component
// calculators, the set-point profiles (with their eight profiles and
// truncators) and the tap changer, in Main's call order. After the first
// step of a run, off the read-data pass, each of them only keeps the
// contract (their constant slots are written in the first step): they pass
// as one run of entries. False otherwise; the caller then runs them one by
// one.
constexpr const ModuleFootprint* kQuietOutputs[] = {
    &footprints::kFaultBlock,         &footprints::kSymmetricalComponentsCalc_1_1,
    &footprints::kSymmetricalComponentsCalc, &footprints::kSymmetricalComponentsCalc,
    &footprints::kSetpointProfiles,   &footprints::kXY_profile_2, &footprints::kSignalTruncator_2_3,
    &footprints::kXY_profile_2,       &footprints::kSignalTruncator_2_3, &footprints::kXY_profile_2,
    &footprints::kSignalTruncator_2_3, &footprints::kXY_profile_2, &footprints::kSignalTruncator_2_3,
    &footprints::kXY_profile_2,       &footprints::kSignalTruncator_2_3, &footprints::kXY_profile_2,
    &footprints::kSignalTruncator_2_3, &footprints::kXY_profile_2, &footprints::kSignalTruncator_2_3,
    &footprints::kXY_profile_2,       &footprints::kSignalTruncator_2_3, &footprints::kTapCtrl_1,
};
bool quiet_outputs_passed() {
  if (g_run.FirstStep || g_run.ReadDataPass) return false;
  pass_outputs(kQuietOutputs, 1);
  return true;
}

}  // namespace

void Main_DSOUT() {
  const Instance I = enter_output(footprints::kMain);
  const int32 ss = I.subsystem(1);
  auto S = [&I](int32 k) -> f64& { return I.stof(k); };
  auto ch = [&I](int32 k) -> f64& { return g_nodes.PGB(I.PGB + k); };
  const OutputColumns col{&g_branch.CBR(1, ss), &g_nodes.NodeVoltage(1, ss)};
  auto cbr = [&I, &col](int32 k) { return col.cbr[I.br(k) - 1]; };

  InvFbDummy_DSOUT();
  const Reading M1 = measure<kM1>(I, col), M2 = measure<kM2>(I, col), M3 = measure<kM3>(I, col);
  DPS_Dummy_DSOUT();
  branch_power(I, 46);
  const Reading M4 = measure<kM4>(I, col);
  branch_power(I, 23);
  auto v = [&I, &col](int32 k) { return node_voltage(col, I.node(k)); };
  const f64 va43 = v(43), va44 = v(44), va45 = v(45);
  const Reading M5 = measure<kM5>(I, col), M6 = measure<kM6>(I, col);
  GridSource_DSOUT();
  const Reading M7 = measure<kM7>(I, col), M8 = measure<kM8>(I, col);
  branch_power(I, 16);
  DPS_Dummy_DSOUT();
  const f64 u1 = v(33) - v(34);
  const f64 u2 = v(34) - v(35);
  const f64 u3 = v(35) - v(33);
  if (!quiet_outputs_passed()) {
    FaultBlock_DSOUT();
    SymmetricalComponentsCalc_1_1_DSOUT();
    SymmetricalComponentsCalc_DSOUT();
    SymmetricalComponentsCalc_DSOUT();
    setpointProfiles_DSOUT();
    TapCtrl_1_DSOUT();
  }
  Aggr_Fb_Scaled_DSOUT();
  DDSRF_PLL_1_DSOUT();
  Mardo_DSOUT();
  QTxxxx_DSOUT();
  Aggr_Fb_Scaled_DSOUT();
  QTxxxx_DSOUT();

  // 11. Line voltage of nodes 4-6 (frequency, gain, initial value).
  const int32 k = take_slots(Pool::RTCF, 3, kMainName);
  f64 x = 0.0;
  RMS3PH_VLL(64, ss, I.node(4), I.node(5), I.node(6), g_stor.RTCF(k + 1), g_stor.RTCF(k), g_stor.RTCF(k + 2), x);
  branch_power(I, 28);
  branch_power(I, 7);
  take_slots(Pool::RTCF, 1, kMainName);  // the set-up's fourth constant, not read

  // 13. Channels.
  ch(2) = cbr(19), ch(3) = cbr(26), ch(5) = cbr(27);
  ch(18) = M6.A, ch(20) = M1.A, ch(23) = M6.I, ch(24) = M1.I;
  DEBUG_Pelra_Scope_DSOUT();
  ch(27) = M8.Q, ch(30) = M3.Q, ch(32) = M8.P, ch(34) = M3.P;
  for (int32 j = 0; j < 3; ++j) ch(38 + j) = 1000.0 * cbr(13 + j), ch(42 + j) = 1000.0 * cbr(10 + j);
  ch(49) = M5.A;
  QT_Scope_DSOUT();
  ch(51) = M6.Q, ch(52) = M5.Q, ch(54) = M1.Q, ch(55) = M6.P, ch(56) = M5.P, ch(57) = M1.P;
  for (int32 j = 0; j < 3; ++j) ch(58 + j) = cbr(20 + j), ch(62 + j) = cbr(1 + j);
  QT_Scope_DSOUT();

  // 14. Measurements for the next step's dynamics code.
  S(123) = M4.V;
  S(124) = 1.0;
  S(134) = S(136) = 0.0;
  S(172) = va45, S(173) = va44, S(174) = va43;
  S(178) = u1, S(179) = u2, S(180) = u3;
  S(184) = M1.P, S(185) = M1.Q;
  S(190) = M3.Q, S(191) = M3.P;
  S(204) = M8.P, S(205) = M8.Q;
  S(206) = M6.Q, S(207) = M6.P;
  S(208) = M1.I, S(209) = M6.I, S(210) = M6.A;
  S(211) = M1.A, S(212) = M5.A;
  S(214) = x;
  write_constants(I);
  S(249) = M2.P, S(250) = M2.Q, S(251) = M7.P, S(252) = M7.Q;
  S(257) = M1.V, S(259) = M3.V, S(261) = M8.V, S(281) = M6.V;
  for (int32 j = 0; j < 3; ++j) {
    S(186 + j) = cbr(1 + j);
    S(192 + j) = cbr(10 + j);
    S(201 + j) = cbr(13 + j);
    S(283 + j) = cbr(20 + j);
    S(620 + j) = cbr(43 + j);
  }
  S(307) = cbr(27), S(308) = cbr(26), S(309) = cbr(19);
  S(311) = M5.P, S(312) = M5.Q;
  S(316) = 0.0;
  S(356) = va43, S(357) = va44, S(358) = va45;
  S(619) = M5.V;
  S(623) = M4.P, S(624) = M4.Q, S(625) = M4.I;
  I.stoi(1) = 24;
  I.stoi(3) = I.stoi(4) = I.stoi(7) = I.stoi(13) = 0;
  I.stoi(9) = 18;
  finish_entry();
}

// --- set-up ------------------------------------------------------------------

namespace {

// A breaker group's margin constant (RTCF, 0.0) under its id.
void breaker_group_setup(const Instance& I, int32 id) {
  SET_COMP_ID(I.n, id);
  g_stor.RTCF(take_slots(Pool::RTCF, 1, kMainName)) = 0.0;
}

// A three-phase PI section: its shunt capacitors on the branches self[6]
// (self capacitance) and mutual[6] (mutual capacitance), present when the
// section reports them, and its series part on transformer trf.
void pi_section(const Instance& I, int32 id, f64 kv, const f64 (&z)[6], const int32 (&self)[6],
                const int32 (&mutual)[6], int32 trf) {
  SET_COMP_ID(I.n, id);
  int32 form = 3, selfavg = 1, zeroest = 0;
  f64 vbase = kv, mva = 100.0, freq = 50.0, length = 1.0;
  f64 R1 = z[0], X1 = z[1], C1 = z[2], R0 = z[3], X0 = z[4], C0 = z[5];
  f64 r[6] = {};
  int32 f[4] = {};
  PI_SECTION(form, selfavg, zeroest, vbase, mva, freq, length, R1, X1, C1, R0, X0, C0, r[0], r[1], r[2], r[3], r[4],
             r[5], f[0], f[1], f[2], f[3]);
  const int32 ss = I.subsystem(1);
  for (int32 b : self) BR_RLC_SETE(I.br(b), ss, false, false, f[2] != 0, 0.0, 0.0, r[5]);
  for (int32 b : mutual) BR_RLC_SETE(I.br(b), ss, false, false, f[3] != 0, 0.0, 0.0, r[2]);
  TF_3WDG_SYM(I.TRF + trf, 2, r[0], r[1], r[3], r[4]);
}

}  // namespace

void Main_DSDYN_BEGIN() {
  const Instance I = enter_dynamics_begin(footprints::kMain);
  const int32 n = I.n;
  const int32 ss = I.subsystem(1);
  InvFbDummy_DSDYN_BEGIN();
  DPS_Dummy_DSDYN_BEGIN();
  breaker_group_setup(I, kGroupId[0]);
  breaker_group_setup(I, kGroupId[1]);
  GridSource_DSDYN_BEGIN(grid_params());
  breaker_group_setup(I, kGroupId[2]);
  DPS_Dummy_DSDYN_BEGIN();
  FaultBlock_DSDYN_BEGIN(fault_params());
  SymmetricalComponentsCalc_1_1_DSDYN_BEGIN();
  SymmetricalComponentsCalc_DSDYN_BEGIN();
  SymmetricalComponentsCalc_DSDYN_BEGIN();
  setpointProfiles_DSDYN_BEGIN();
  TapCtrl_1_DSDYN_BEGIN(1, 132.0, 0.0125, 0.8, 8, 8, 3.0, 1000.0, 1);
  Aggr_Fb_Scaled_DSDYN_BEGIN();
  g_stor.RTCI(take_slots(Pool::RTCI, 1, kMainName)) = 1;  // the feedback selector passes AggFb2 at c3 = 1
  DDSRF_PLL_1_DSDYN_BEGIN(132.0, 50.0);
  Mardo_DSDYN_BEGIN();
  QTxxxx_DSDYN_BEGIN(51, 16641, 9, 0, 1700);
  Aggr_Fb_Scaled_DSDYN_BEGIN();
  QTxxxx_DSDYN_BEGIN(57, 82177, 9, 0, 1500);
  breaker_group_setup(I, kGroupId[3]);

  // The tapped bank 76.21/33 kV and its saturation.
  SET_COMP_ID(n, 581045017);
  for (int32 t = 7; t <= 9; ++t)
    TF_2WDG(I.TRF + t, 1, 36.66666666666663, 50.0, 0.13, 0.0028, 76.21023553303063, 33.0, 1.0);
  for (int32 k = 34; k <= 39; ++k) BR_RLC_SETE(I.br(k), ss, false, false, false, 0.0, 0.0, 0.0);
  TSAT21_INIT(I.br(40), I.br(41), I.br(42), ss, 36.66666666666663, 76.21023553303063, 0.2, 1.25, 50.0, 1.0, 1.0, 0.1);
  breaker_group_setup(I, kGroupId[4]);

  SET_COMP_ID(n, 1473112425);
  Photovoltaic(24, 2000, 72, 1, 0.02, 1000.0, 0.01, 1.5, 1.103, 1.0E-12, 0.0025, 0.001, 1000.0, 25.0);
  DEBUG_Pelra_Scope_DSDYN_BEGIN();
  QT_Scope_DSDYN_BEGIN();
  QT_Scope_DSDYN_BEGIN();

  pi_section(I, 1154644512, 33.0, {0.004717, 0.005945, 0.011436, 0.015621, 0.002559, 0.011436},
             {61, 62, 63, 64, 65, 66}, {67, 68, 69, 70, 71, 72}, 10);
  pi_section(I, 56359452, 132.0, {0.000156, 0.000524, 0.006823, 0.000113, 0.000524, 0.006823},
             {99, 100, 101, 102, 103, 104}, {105, 86, 85, 33, 32, 31}, 11);

  const int32 ss6 = I.subsystem(6);
  SET_COMP_ID(n, 1439784191);
  ESYS65_B(2, 1, 1, 0, 0, ss6, I.br(1, 6), 0, 0, 0, 0, 0, 50.0, 0.0, 1.570796326794896, 1.3, 0.0, 0.0, 1.0, 1.3,
           1.3, 0.01, 80.0, 2.0, 1.0, 1.0, 0.1, 0.0, 0.0, 0.0, 0.0);

  pi_section(I, 662294091, 33.0, {0.000176, 0.00012, 0.000127, 0.000377, 5.7E-5, 0.000127},
             {73, 74, 75, 76, 77, 78}, {79, 80, 81, 82, 83, 84}, 12);

  SET_COMP_ID(n, 418549442);
  LOAD_C3PH(ss, I.br(90), I.br(91), I.br(92), false, 5.0, 33.0, 50.0);
  SET_COMP_ID(n, 1627605357);
  LOAD_C3PH(ss, I.br(87), I.br(88), I.br(89), false, 5.0, 33.0, 50.0);
}

void Main_DSOUT_BEGIN() {
  enter_output_begin(footprints::kMain);
  InvFbDummy_DSOUT_BEGIN();
  for (const Meter* M : {&kM1, &kM2, &kM3}) meter_constants(*M);
  DPS_Dummy_DSOUT_BEGIN();
  for (const Meter* M : {&kM4, &kM5, &kM6}) meter_constants(*M);
  GridSource_DSOUT_BEGIN(grid_params());
  for (const Meter* M : {&kM7, &kM8}) meter_constants(*M);
  DPS_Dummy_DSOUT_BEGIN();
  FaultBlock_DSOUT_BEGIN(fault_params());
  SymmetricalComponentsCalc_1_1_DSOUT_BEGIN();
  SymmetricalComponentsCalc_DSOUT_BEGIN();
  SymmetricalComponentsCalc_DSOUT_BEGIN();
  setpointProfiles_DSOUT_BEGIN();
  TapCtrl_1_DSOUT_BEGIN();
  Aggr_Fb_Scaled_DSOUT_BEGIN();
  DDSRF_PLL_1_DSOUT_BEGIN(132.0, 50.0);
  Mardo_DSOUT_BEGIN();
  QTxxxx_DSOUT_BEGIN();
  Aggr_Fb_Scaled_DSOUT_BEGIN();
  QTxxxx_DSOUT_BEGIN();
  const int32 k = take_slots(Pool::RTCF, 4, kMainName);
  g_stor.RTCF(k) = 1.0;
  g_stor.RTCF(k + 1) = 50.0;
  g_stor.RTCF(k + 2) = 0.0;
  g_stor.RTCF(k + 3) = 2.0833333333333333E-5;
  DEBUG_Pelra_Scope_DSOUT_BEGIN();
  QT_Scope_DSOUT_BEGIN();
  QT_Scope_DSOUT_BEGIN();
}

}  // namespace korva
