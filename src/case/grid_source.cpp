// The GridSource module: the case's grid. Five three-phase voltage sources
// behind three-phase breakers, of which the scenario parameter connects one,
// each driven by its own test signal (A phase jump, B flicker, C voltage
// profile, D frequency profile, E steady); the Thevenin impedance whose R
// and L follow from the short-circuit power and the X/R ratio; and the
// measurement of power, voltage and phase at the grid connection.
//
// Network (one local subsystem, 27 nodes, 39 branches, numbered from the
// module's branch base): source branches A 13-15, B 25-27, C 22-24, D 28-30,
// E 31-33 at source nodes A 19-21, B 16-18, C 13-15, D 4-6, E 10-12; their
// breakers A 16-18, B 10-12, C 7-9, D 1-3, E 4-6; the impedance, resistance
// 34-36 and inductance 37-39; the measurement branches 19-21 from the
// measured nodes 22-24.
//
// Run-time constants of the dynamics-begin entry, read in the same order by
// the dynamics entry: RTCI group 1 (10), two XY_profile entries, group 2
// (7), one XY_profile entry, group 3 (6); then per source its 15 + 1 source
// constants and one breaker margin (RTCF, 0.0) shared by its three breakers.
// Each RTCI constant is the value a selector compares its control with:
//   group 1: 0..5 the scenario values of the breaker commands of E, D, C, B,
//            A and of a sixth that drives nothing; 1: the enable (comparator
//            level and the change-over switch p1), the frequency gain (p34),
//            the active magnitude and X/R ratio (enable);
//   group 2: 1: the active short-circuit power and phase (enable), f0 added
//            to the frequency (p35), profile or series frequency (p25), the
//            two voltage gain modes (m1, m2), the flicker depth (k);
//   group 3: the voltage source (p38, 1), no offset (m4, 0), the offset V_0
//            (m3, 1), the phase source (p67, 1), the impedance frequency of
//            scenario 1 (1), the flicker window (W, 1).
// The output-begin entry writes RTCF +0 power scale 1.0, +1 voltage display
// scale 1/220, +2 measurement time constant 0.004 s, +3 measurement
// frequency 50 Hz (+4 is taken and not written).
//
// Storage: STOF 1-74 the real parameters and STOI 1-13 the integer ones in
// argument order; the internal signals after them; STOF 136 the phase angle,
// 152-154 P, Q, V of the output entry.
#include <bit>
#include <cmath>
#include <cstdint>

#include "case/breaker_displays.hpp"
#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "components/branch_power.hpp"
#include "components/breakers.hpp"
#include "components/seq_source.hpp"
#include "controls/branch_measures.hpp"
#include "controls/comparators.hpp"
#include "controls/file_blocks.hpp"
#include "controls/phase_meters.hpp"
#include "controls/rms_meters.hpp"
#include "controls/slots.hpp"
#include "link/display.hpp"
#include "network/net_arrays.hpp"
#include "network/var_branch.hpp"
#include "run/case_access.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

constexpr const char* kGS = "GridSource";
constexpr f64 kTwoPi = 6.283185307179586;
constexpr f64 kDeg = 0.017453292519943;

// One source: its branches, nodes, breakers (module-relative) and the ids of
// its set-up and of its breakers.
struct SourceWiring {
  int32 branch[3];
  int32 node[3];
  int32 breaker[3];
  int32 breaker_id;
  int32 setup_id;
};
// In call order A, B, C, D, E.
constexpr SourceWiring kSources[5] = {
    {{13, 14, 15}, {19, 20, 21}, {16, 17, 18}, 476039064, 991360484},
    {{25, 26, 27}, {16, 17, 18}, {10, 11, 12}, 117638274, 1561051492},
    {{22, 23, 24}, {13, 14, 15}, {7, 8, 9}, 1523642552, 869391068},
    {{28, 29, 30}, {4, 5, 6}, {1, 2, 3}, 1541799691, 141470936},
    {{31, 32, 33}, {10, 11, 12}, {4, 5, 6}, 314261440, 1768243747},
};
constexpr int32 kResistance[3] = {34, 35, 36};
constexpr int32 kInductance[3] = {37, 38, 39};
constexpr int32 kMeasBranch[3] = {19, 20, 21};
constexpr int32 kMeasNode[3] = {22, 23, 24};
constexpr const char* kBOpen[3] = {"BOpen1", "BOpen2", "BOpen3"};

// The profile points (time, value) by their arguments, point 1 first.
using Args = GridSourceParams;
struct Point {
  f64 Args::*x, Args::*y;
};
constexpr Point kFreqPoints[10] = {
    {&Args::p13, &Args::p14}, {&Args::p23, &Args::p15}, {&Args::p24, &Args::p16}, {&Args::p26, &Args::p17},
    {&Args::p27, &Args::p18}, {&Args::p28, &Args::p19}, {&Args::p29, &Args::p20}, {&Args::p30, &Args::p21},
    {&Args::p31, &Args::p22}, {&Args::p32, &Args::p33}};
constexpr Point kVoltPoints[10] = {
    {&Args::p48, &Args::p37}, {&Args::p49, &Args::p39}, {&Args::p50, &Args::p40}, {&Args::p51, &Args::p41},
    {&Args::p52, &Args::p42}, {&Args::p53, &Args::p43}, {&Args::p54, &Args::p44}, {&Args::p55, &Args::p45},
    {&Args::p56, &Args::p46}, {&Args::p57, &Args::p47}};
constexpr Point kPhasePoints[10] = {
    {&Args::p77, &Args::p66}, {&Args::p78, &Args::p68}, {&Args::p79, &Args::p69}, {&Args::p80, &Args::p70},
    {&Args::p81, &Args::p71}, {&Args::p82, &Args::p72}, {&Args::p83, &Args::p73}, {&Args::p84, &Args::p74},
    {&Args::p85, &Args::p75}, {&Args::p86, &Args::p76}};

// The ten points of a profile as XY_profile takes them (x1, y1, ..., x10, y10).
void profile_points(const GridSourceParams& p, const Point (&pts)[10], f64* xy) {
  for (int32 k = 0; k < 10; ++k) {
    xy[2 * k] = p.*pts[k].x;
    xy[2 * k + 1] = p.*pts[k].y;
  }
}

// A level comparator (interpolation off): 1 when a > b, else 0. Returns
// the level; the output value goes to STOF slot. Its own slot keeps a - b,
// as COMPARATOR keeps it (COMPARATOR_LEVEL); its crossing time is unused.
[[gnu::always_inline]] inline int32 above(f64 a, f64 b, f64& slot) {
  const bool l = COMPARATOR_LEVEL(g_stor.STORF(take_slots(Pool::STORF, 1, "COMPARATOR")), a, b);
  slot = l ? 1.0 : 0.0;
  return l ? 1 : 0;
}

// The impedance angle atan(r) with its sine and cosine. r changes only when
// the X/R ratio's selector switches, so the values of the last r are kept
// and an r of the same bits takes them: the values the calls would return.
struct ImpedanceAngle {
  f64 phi, sin_phi, cos_phi;
};
ImpedanceAngle impedance_angle(f64 r) {
  static std::uint64_t kept_bits = 0;
  static bool kept_valid = false;
  static ImpedanceAngle kept{};
  const auto bits = std::bit_cast<std::uint64_t>(r);
  if (kept_valid && bits == kept_bits) return kept;
  const f64 phi = std::atan(r);
  kept = ImpedanceAngle{phi, std::sin(phi), std::cos(phi)};
  kept_bits = bits;
  kept_valid = true;
  return kept;
}

// An oscillator angle in its STORF slot: the value on entry, then advanced
// by 2 pi f DELT and brought back once into -2 pi .. 2 pi.
f64 oscillator(f64 f) {
  const int32 s = take_slots(Pool::STORF, 1, kGS);
  f64& theta = g_stor.STORF(s);
  const f64 now = theta;
  f64 next = now + kTwoPi * g_run.DELT * f;
  if (next > kTwoPi)
    next -= kTwoPi;
  else if (next < -kTwoPi)
    next += kTwoPi;
  theta = next;
  return now;
}

// Slots of the internal signals in STOF and STOI.
enum : int32 {
  F_ENABLE = 75, F_PH_FILE, F_F_PROF, F_F_FILE, F_M1, F_M2, F_M3, F_M4, F_W_OSC, F_WIN1, F_WIN2, F_K, F_PH_PROF,
  F_PHI, F_SINPHI, F_COSPHI, F_FREQ, F_GF, F_GV, F_V_PROF, F_A, F_V0, F_DV, F_Z, F_FZ, F_R, F_L, F_OFFSET, F_PH_A,
  F_V_FILE, F_V_C, F_U, F_XR, F_S, F_PHASE, F_SOURCE_OUT,  // F_SOURCE_OUT .. +19: P, Q, E, phi of A..E
  F_ANGLE = 136, F_P = 152, F_Q = 153, F_V = 154,
};
enum : int32 { I_E_LEVEL = 14, I_E, I_M1, I_M2, I_M3, I_M4, I_W, I_K, I_CONTROL /* .. +5 */, I_PQ_DONE = 28 };

void store_arguments(f64* sf, int32* si, const GridSourceParams& p) {
  const f64 reals[74] = {p.p2,  p.p3,  p.p4,  p.p5,  p.p6,  p.p7,  p.p8,  p.p9,  p.p10, p.p12, p.p13, p.p14, p.p15,
                         p.p16, p.p17, p.p18, p.p19, p.p20, p.p21, p.p22, p.p23, p.p24, p.p26, p.p27, p.p28, p.p29,
                         p.p30, p.p31, p.p32, p.p33, p.p37, p.p39, p.p40, p.p41, p.p42, p.p43, p.p44, p.p45, p.p46,
                         p.p47, p.p48, p.p49, p.p50, p.p51, p.p52, p.p53, p.p54, p.p55, p.p56, p.p57, p.p61, p.p62,
                         p.p64, p.p65, p.p66, p.p68, p.p69, p.p70, p.p71, p.p72, p.p73, p.p74, p.p75, p.p76, p.p77,
                         p.p78, p.p79, p.p80, p.p81, p.p82, p.p83, p.p84, p.p85, p.p86};
  const int32 ints[13] = {p.p1, p.p11, p.p25, p.p34, p.p35, p.p36, p.p38, p.p58, p.p59, p.p60, p.p63, p.p67, p.p87};
  for (int32 k = 0; k < 74; ++k) sf[k] = reals[k];
  for (int32 k = 0; k < 13; ++k) si[k] = ints[k];
}

}  // namespace

void GridSource_DSDYN(const GridSourceParams& p) {
  const Instance I = enter_dynamics(footprints::kGridSource);
  const int32 n = I.n;
  const int32 ss = I.subsystem();
  const f64 TIME = g_run.TIME;
  const RtArray<int32>& C = g_stor.RTCI;
  // The instance's first real and integer slots: slot k at [k - 1].
  f64* const sf = &I.stof(1);
  int32* const si = &I.stoi(1);

  // 1. Enable of the second value set.
  const int32 e_level = above(TIME, p.p5, sf[F_ENABLE - 1]);
  const int32 g1 = take_slots(Pool::RTCI, 10, kGS);
  const int32 e = static_cast<int32>(selector(e_level, C(g1 + 6), p.p1 != 0 ? 1.0 : 0.0, 0.0));
  const f64 u = selector(e, C(g1 + 8), p.p2, p.p7);
  const f64 r = selector(e, C(g1 + 9), p.p3, p.p9);

  // 2. Phase series.
  SET_COMP_ID(n, 1827520263);
  const f64 ph_file = XYFUNC(0, TIME, 1, 0.0, 0.0, 1.0, 1.0, 0);

  // 3. Frequency profile and series.
  const f64 f0 = p.p8;
  const f64 g_f = selector(p.p34, C(g1 + 7), f0, 1.0);
  f64 xy[20];
  profile_points(p, kFreqPoints, xy);
  f64 F_prof = 0.0;
  XY_profile_DSDYN(F_prof, TIME, xy, g_f, p.p36);
  SET_COMP_ID(n, 270230556);
  const f64 F_file = XYFUNC(0, TIME, 0, 0.0, 0.0, 1.0, g_f, 0);

  // 4. Mode flags of the voltage gain and offset.
  const int32 m1 = above(static_cast<f64>(p.p58), 0.0, sf[F_M1 - 1]);
  const int32 m2 = above(static_cast<f64>(p.p58), 1.0, sf[F_M2 - 1]);
  const int32 m3 = above(static_cast<f64>(p.p59), 1.0, sf[F_M3 - 1]);
  const int32 m4 = above(static_cast<f64>(p.p59), 0.0, sf[F_M4 - 1]);

  // 5. Phase modulation of the flicker.
  const f64 osc = oscillator(p.p62);
  const f64 sin_osc = std::sin(osc);
  const f64 w = p.p64 * sin_osc;

  // 6. Flicker window and depth flag.
  const int32 w1 = above(TIME, p.p65, sf[F_WIN1 - 1]);
  const int32 w2 = above(p.p65 + 10.0, TIME, sf[F_WIN2 - 1]);
  const int32 W = (w1 != 0 && w2 != 0) ? 1 : 0;
  const int32 k = above(static_cast<f64>(p.p63), 0.0, sf[F_K - 1]);

  // 7. Phase profile.
  profile_points(p, kPhasePoints, xy);
  f64 ph_prof = 0.0;
  XY_profile_DSDYN(ph_prof, TIME, xy, 1.0, p.p87);

  // 8-10. Impedance angle, frequency, voltage gain and profile.
  const int32 g2 = take_slots(Pool::RTCI, 7, kGS);
  const f64 S = selector(e, C(g2), p.p6, p.p10);
  const f64 phase = selector(e, C(g2 + 1), p.p12, 0.0);
  const ImpedanceAngle angle = impedance_angle(r);
  const f64 phi = angle.phi, sin_phi = angle.sin_phi, cos_phi = angle.cos_phi;
  const f64 f = selector(p.p35, C(g2 + 2), f0, 0.0) + selector(p.p25, C(g2 + 3), F_prof, F_file);
  const f64 Vb = p.p4;
  const f64 g_v = selector(m2, C(g2 + 5), Vb * u, selector(m1, C(g2 + 4), Vb, 1.0));
  const f64 depth = selector(k, C(g2 + 6), p.p7, 1.0);
  profile_points(p, kVoltPoints, xy);
  f64 V_prof = 0.0;
  XY_profile_DSDYN(V_prof, TIME, xy, g_v, p.p60);
  const int32 g3 = take_slots(Pool::RTCI, 6, kGS);

  // 11. Flicker oscillator. It runs at the modulation's frequency from the
  // same start, so that without modulation its angle is the same number as
  // the modulation's: the sine of the same bits is the one taken above.
  const f64 flicker = oscillator(p.p62) + kDeg * w;
  const f64 A = p.p61 * (std::bit_cast<std::uint64_t>(flicker) == std::bit_cast<std::uint64_t>(osc)
                             ? sin_osc
                             : std::sin(flicker));

  // 12. Derived values.
  const f64 V0 = u * Vb;
  const f64 dV = selector(W, C(g3 + 5), Vb * depth * A, 0.0);
  const f64 Z = guarded_div(Vb * Vb, S);
  const f64 f_z = selector(p.p11, C(g3 + 4), f, f0);
  const f64 R = Z * cos_phi;
  const f64 L = guarded_div(Z * sin_phi, 6.2831853 * f_z);
  const f64 offset = selector(m3, C(g3 + 2), V0, selector(m4, C(g3 + 1), 0.0, Vb));
  const f64 ph_A = selector(p.p67, C(g3 + 3), ph_prof, ph_file) + phase;

  // 13. Voltage series.
  SET_COMP_ID(n, 976319064);
  const f64 V_file = XYFUNC(0, TIME, 0, 0.0, 0.0, 1.0, g_v, 0);
  const f64 V_C = selector(p.p38, C(g3), V_prof, V_file) + offset;

  // 14-15. The sources with their breakers and displays, the impedance
  // between D and E.
  const f64 freq[5] = {f0, f0, f0, f, f0};
  const f64 mag[5] = {V0, V0 + dV, V_C, V0, V0};
  const f64 ph[5] = {ph_A, phase, phase, phase, phase};
  const int32 scenario_of[5] = {4, 3, 2, 1, 0};  // RTCI group 1 slot of each source's scenario
  // A breaker whose step would change nothing is passed over (see
  // breaker_step_keeps).
  static BreakerColumns kept_breaker_cols;
  const bool steady = !g_run.FirstStep && !g_run.ReadDataPass;
  const BreakerColumns& breaker_cols = breaker_columns(kept_breaker_cols, ss);
  const logical* const open_column = breaker_cols.open != nullptr ? breaker_cols.open : &g_branch.OPENBR(1, ss);
  for (int32 s = 0; s < 5; ++s) {
    if (s == 4) {
      SET_COMP_ID(n, 1142158678);
      for (int32 b : kInductance) VAR_RLC_BR(1, ss, I.br(b), 0, L, 0.0);
      SET_COMP_ID(n, 1030324682);
      for (int32 b : kResistance) VAR_RLC_BR(0, ss, I.br(b), 0, R, 0.0);
    }
    const SourceWiring& w_s = kSources[s];
    f64* out = &sf[F_SOURCE_OUT + 4 * s - 1];
    ESYS65_STEP(ss, I.br(w_s.branch[0]), I.br(w_s.branch[1]), I.br(w_s.branch[2]), 0, 0, 0, ss,
                I.node(w_s.node[0]), I.node(w_s.node[1]), I.node(w_s.node[2]), 0, freq[s], mag[s], 0.0, 1.0, 1.0,
                1.0, ph[s] * kDeg, 1.0, 0.02, 0.05, 1.0, 0.02, 0.05, out[0], out[1], out[2], out[3]);
    const int32 margin = take_slots(Pool::RTCF, 1, kGS);
    const int32 control =
        static_cast<int32>(selector(p.p11, C(g1 + scenario_of[s]), 1.0, 0.0));
    si[I_CONTROL + scenario_of[s] - 1] = control;
    const int32 breakers[3] = {I.br(w_s.breaker[0]), I.br(w_s.breaker[1]), I.br(w_s.breaker[2])};
    if (!breaker_steps_keep(steady, breaker_cols, breakers, 3, 0.005, 1000000.0, control))
      for (int32 b : breakers) BREAKER_ENT(ss, b, 0.005, 1000000.0, g_stor.RTCF(margin), 0, control);
    show_breaker_states(n, w_s.breaker_id, open_column, breakers, 3, take_slots(Pool::STORI, 3, kGS), kBOpen);
  }
  // The sixth scenario value drives no source.
  si[I_CONTROL + 5 - 1] = static_cast<int32>(selector(p.p11, C(g1 + 5), 1.0, 0.0));

  // 16. Arguments (the instance's constants: written in the first step of a
  // run only, see case/contract.hpp) and internal signals.
  if (g_run.FirstStep) store_arguments(sf, si, p);
  sf[F_PH_FILE - 1] = ph_file;
  sf[F_F_PROF - 1] = F_prof;
  sf[F_F_FILE - 1] = F_file;
  sf[F_W_OSC - 1] = w;
  sf[F_PH_PROF - 1] = ph_prof;
  sf[F_PHI - 1] = phi;
  sf[F_SINPHI - 1] = sin_phi;
  sf[F_COSPHI - 1] = cos_phi;
  sf[F_FREQ - 1] = f;
  sf[F_GF - 1] = g_f;
  sf[F_GV - 1] = g_v;
  sf[F_V_PROF - 1] = V_prof;
  sf[F_A - 1] = A;
  sf[F_V0 - 1] = V0;
  sf[F_DV - 1] = dV;
  sf[F_Z - 1] = Z;
  sf[F_FZ - 1] = f_z;
  sf[F_R - 1] = R;
  sf[F_L - 1] = L;
  sf[F_OFFSET - 1] = offset;
  sf[F_PH_A - 1] = ph_A;
  sf[F_V_FILE - 1] = V_file;
  sf[F_V_C - 1] = V_C;
  sf[F_U - 1] = u;
  sf[F_XR - 1] = r;
  sf[F_S - 1] = S;
  sf[F_PHASE - 1] = phase;
  si[I_E_LEVEL - 1] = e_level;
  si[I_E - 1] = e;
  si[I_M1 - 1] = m1;
  si[I_M2 - 1] = m2;
  si[I_M3 - 1] = m3;
  si[I_M4 - 1] = m4;
  si[I_W - 1] = W;
  si[I_K - 1] = k;
  finish_entry();
}

void GridSource_DSOUT() {
  const Instance I = enter_output(footprints::kGridSource);
  const int32 n = I.n;
  const int32 ss = I.subsystem();
  const int32 r = take_slots(Pool::RTCF, 5, kGS);
  const RtArray<f64>& K = g_stor.RTCF;

  // 1. Power and voltage at the grid connection.
  const int32 b1 = I.br(kMeasBranch[0]), b2 = I.br(kMeasBranch[1]), b3 = I.br(kMeasBranch[2]);
  const int32 n1 = I.node(kMeasNode[0]), n2 = I.node(kMeasNode[1]), n3 = I.node(kMeasNode[2]);
  const f64 P = P3PH3(ss, b1, b2, b3, K(r + 2), 0) * K(r);
  const f64 Q = Q3PH3(ss, b1, b2, b3, K(r + 2), 0) * K(r);
  f64 v_rms = 0.0;
  RMS3PH_VLL(256, ss, n1, n2, n3, K(r + 3), 1.0, 0.0, v_rms);
  const f64 V = v_rms * K(r + 1);
  if (g_run.DisplayRefresh) {
    DISP_REAL(n, 970770654, P, "Pd");
    DISP_REAL(n, 970770654, Q, "Qd");
    DISP_REAL(n, 970770654, V, "Vd");
  }

  // 2. Phase angle of the connection voltage: output channel 1.
  // The node voltages as NODE_VDIFF gives them against ground, from the
  // subsystem's column (node n at [n - 1]).
  const f64* const Vn = &g_nodes.NodeVoltage(1, ss);
  auto node_v = [Vn](int32 node) { return (node == 0 ? 0.0 : Vn[node - 1]) - 0.0; };
  const f64 va = node_v(n1), vb = node_v(n2), vc = node_v(n3);
  f64 angle = 0.0;
  PLL3PH(1, 1, va, vb, vc, K(r + 2), K(r + 3), angle);
  g_nodes.PGB(I.PGB + 1) = angle;

  // 3. Display groups shown once a run.
  if (g_run.FirstStep) {
    DISP_INT(n, 970770654, 1, "hide1");
    DISP_INT(n, 970770654, 1, "hide2");
  }

  // 4. The profiles' output entries; the power through each source's
  // breakers (not used further).
  xy_profile_outputs(3);
  int32 done = 0;
  for (const SourceWiring& w_s : kSources) {
    f64 Pb = 0.0, Qb = 0.0;
    PQ3PH_BR(ss, I.br(w_s.breaker[0]), I.br(w_s.breaker[1]), I.br(w_s.breaker[2]), 0, 0, 0, done, 0.02, Pb, Qb);
  }
  I.stoi(I_PQ_DONE) = done;

  // 5.
  I.stof(F_ANGLE) = angle;
  I.stof(F_P) = P;
  I.stof(F_Q) = Q;
  I.stof(F_V) = V;
  finish_entry();
}

void GridSource_DSDYN_BEGIN(const GridSourceParams&) {
  const Instance I = enter_dynamics_begin(footprints::kGridSource);
  const int32 n = I.n;
  const int32 ss = I.subsystem();
  auto group = [](std::initializer_list<int32> values) {
    const int32 r = take_slots(Pool::RTCI, static_cast<int32>(values.size()), kGS);
    int32 k = 0;
    for (int32 v : values) g_stor.RTCI(r + k++) = v;
  };
  group({0, 1, 2, 3, 4, 5, 1, 1, 1, 1});
  XY_profile_DSDYN_BEGIN();
  XY_profile_DSDYN_BEGIN();
  group({1, 1, 1, 1, 1, 1, 1});
  XY_profile_DSDYN_BEGIN();
  group({1, 0, 1, 1, 1, 1});
  for (int32 s = 0; s < 5; ++s) {
    if (s == 4) {
      for (int32 b : kInductance) SET_SRCBR(1, ss, I.br(b), 0);
      for (int32 b : kResistance) SET_SRCBR(0, ss, I.br(b), 0);
    }
    const SourceWiring& w_s = kSources[s];
    SET_COMP_ID(n, w_s.setup_id);
    ESYS65_B(3, 1, 1, 0, 0, ss, I.br(w_s.branch[0]), I.br(w_s.branch[1]), I.br(w_s.branch[2]), 0, 0, 0, 60.0, 60.0,
             0.0, 230.0, 0.0, 0.0, s == 1 ? 100000.0 : 10000.0, 230.0, 230.0, 0.001, 0.0, 2.0, 1.0, 1.0, 0.1, 1.0,
             80.0, 1.0, 0.1);
    SET_COMP_ID(n, w_s.breaker_id);
    g_stor.RTCF(take_slots(Pool::RTCF, 1, kGS)) = 0.0;
  }
}

void GridSource_DSOUT_BEGIN(const GridSourceParams&) {
  enter_output_begin(footprints::kGridSource);
  const int32 r = take_slots(Pool::RTCF, 5, kGS);
  g_stor.RTCF(r) = 1.0;
  g_stor.RTCF(r + 1) = 0.004545454545454545;
  g_stor.RTCF(r + 2) = 0.004;
  g_stor.RTCF(r + 3) = 50.0;
  for (int32 j = 0; j < 3; ++j) XY_profile_DSOUT_BEGIN();
}

}  // namespace korva
