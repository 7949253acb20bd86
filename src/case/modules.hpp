// The entries of the case's modules. Every module has four: the dynamics
// entry (every step, before the network solution), the output entry (every
// step, after it), and the dynamics-begin and output-begin entries (once, in
// the first step of a run from data files). Each follows the module
// contract of case/contract.hpp with its footprint of case/footprints.hpp.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// The top module: the run loop's four entries (no arguments).
void Station_DSDYN();
void Station_DSOUT();
void Station_DSDYN_BEGIN();
void Station_DSOUT_BEGIN();

// The main module, which calls every other module.
void Main_DSDYN();
void Main_DSOUT();
void Main_DSDYN_BEGIN();
void Main_DSOUT_BEGIN();

// Placeholder modules: OUT, ten reals, held at zero.
void InvFbDummy_DSDYN(f64* OUT);
void InvFbDummy_DSOUT();
void InvFbDummy_DSDYN_BEGIN();
void InvFbDummy_DSOUT_BEGIN();
void DPS_Dummy_DSDYN(f64* OUT);
void DPS_Dummy_DSOUT();
void DPS_Dummy_DSDYN_BEGIN();
void DPS_Dummy_DSOUT_BEGIN();

// Piecewise-linear profile of X through the first N of ten points
// (x1, y1, ..., x10, y10), times gain; xy holds the 20 values in that order.
void XY_profile_DSDYN(f64& y, f64 X, const f64* xy, f64 gain, int32 N);
void XY_profile_DSOUT();
void XY_profile_DSDYN_BEGIN();
void XY_profile_DSOUT_BEGIN();

// The ten points (out[0..9] = y10..y1, out[10..19] = x10..x1, from in in the
// same order) with every point beyond the first N replaced by point N.
void SignalTruncator_DSDYN(f64* out, f64 N, const f64* in);
void SignalTruncator_DSOUT();
void SignalTruncator_DSDYN_BEGIN();
void SignalTruncator_DSOUT_BEGIN();

// The set-point profiles' profile: as XY_profile, through
// SignalTruncator_2_3 (times beyond the first N points become 99999.0, the
// values repeat point N's); xy holds (t1, y1, ..., t10, y10).
void XY_profile_2_DSDYN(f64& y, f64 T, const f64* xy, f64 gain, int32 N);
void XY_profile_2_DSOUT();
void XY_profile_2_DSDYN_BEGIN();
void XY_profile_2_DSOUT_BEGIN();
// The dynamics calls of `count` consecutive XY_profile_2 instances whose
// outputs are not used in the step: the entries and the blocks of each
// profile and its truncator take their slots as a call would, nothing is
// computed or stored (the slots keep what the last computed call left).
// Never in the first step of a run.
void xy_profile_2_pass_over(int32 count);
// The output entries of `count` consecutive XY_profile instances, and of
// XY_profile_2 instances.
void xy_profile_outputs(int32 count);
void xy_profile_2_outputs(int32 count);

// out[0..9] = y'10..y'1, out[10..19] = t'10..t'1 from in in the same order.
void SignalTruncator_2_3_DSDYN(f64* out, f64 N, const f64* in);
void SignalTruncator_2_3_DSOUT();
void SignalTruncator_2_3_DSDYN_BEGIN();
void SignalTruncator_2_3_DSOUT_BEGIN();

// One set-point channel's 24 parameters, in argument order.
struct SetpointChannel {
  f64 t1 = 0;             // 1: time of point 1 (s)
  f64 y1 = 0;             // 2
  f64 y2 = 0;             // 3
  f64 gain = 0;           // 4
  f64 y3_9[7] = {};       // 5-11: values of points 3 to 9
  f64 t2 = 0;             // 12
  f64 t3 = 0;             // 13
  int32 source = 0;       // 14: <= 0 table, 1 profile, 2 input, >= 3 constant
  f64 t4_10[7] = {};      // 15-21: times of points 4 to 10
  f64 y10 = 0;            // 22
  int32 count = 0;        // 23: point count
  f64 constant = 0;       // 24
};
// Arguments 17 to 208 of setpointProfiles: channel g's group at ch[g - 1].
struct SetpointProfilesParams {
  SetpointChannel ch[8];
};
// Eight set points, each from its time table, time profile, input or
// constant, times its gain. a holds arguments 1 to 16 (a[k - 1] is argument
// k: the outputs and external inputs of the channels, written and read).
void setpointProfiles_DSDYN(f64* a, const SetpointProfilesParams& p);
void setpointProfiles_DSOUT();
void setpointProfiles_DSDYN_BEGIN();
void setpointProfiles_DSOUT_BEGIN();

// Channel output of setpointProfiles: x[0] the profile when level[0]
// (source > 0.5) equals c[0], else the table; x[1] the input when level[1]
// (source > 1.5) equals c[1], else x[0]; x[2] the constant when level[2]
// (source > 2.5) equals c[2], else x[1]; returns x[2] times the gain.
f64 setpoint_select(const int32* level, const int32* c, f64 table, f64 profile, f64 input, f64 constant, f64 gain,
                    f64* x);

// Tap-changer control (arguments as the module documents them): a1 the tap
// position and a2 the ratio (written), a3 the measured voltage in the unit
// of a6, a4 the reference (pu), a5 the ratio sign, a6 the base voltage, a7
// the ratio step, a8 the dead band's half width in steps, a9 + a10 the top
// position, a10 the neutral offset, a11 the initial position, a12 the
// filter's time constant, a13 .. a16 the delay terms, a17 the blocking
// time, a18 the switch time of the delay rule, a19 the counting sign. The
// dynamics-begin entry takes arguments 5 .. 10, 17, 18, 19.
void TapCtrl_1_DSDYN(int32& a1, f64& a2, f64 a3, f64 a4, int32 a5, f64 a6, f64 a7, f64 a8, int32 a9, int32 a10,
                     int32 a11, f64 a12, f64 a13, f64 a14, f64 a15, f64 a16, f64 a17, f64 a18, int32 a19);
void TapCtrl_1_DSOUT();
void TapCtrl_1_DSDYN_BEGIN(int32 a5, f64 a6, f64 a7, f64 a8, int32 a9, int32 a10, f64 a17, f64 a18, int32 a19);
void TapCtrl_1_DSOUT_BEGIN();
// The delay in force: d1 = a14 + a15 when late equals c[0], else a13 + a14;
// d1 when after equals c[1], else a16.
f64 tap_delay(int32 late, int32 after, const int32* c, f64 a13, f64 a14, f64 a15, f64 a16, f64* d1);
// The per-unit ratio at a tap position: 1 + counting (step (sign
// ((position - 1) - neutral))).
f64 tap_ratio(int32 position, int32 sign, f64 step, int32 neutral, int32 counting);

// The 87 constant parameters of GridSource, by their argument position
// (int32 where the argument is a 32-bit integer).
struct GridSourceParams {
  int32 p1 = 0;
  f64 p2 = 0;
  f64 p3 = 0;
  f64 p4 = 0;
  f64 p5 = 0;
  f64 p6 = 0;
  f64 p7 = 0;
  f64 p8 = 0;
  f64 p9 = 0;
  f64 p10 = 0;
  int32 p11 = 0;
  f64 p12 = 0;
  f64 p13 = 0;
  f64 p14 = 0;
  f64 p15 = 0;
  f64 p16 = 0;
  f64 p17 = 0;
  f64 p18 = 0;
  f64 p19 = 0;
  f64 p20 = 0;
  f64 p21 = 0;
  f64 p22 = 0;
  f64 p23 = 0;
  f64 p24 = 0;
  int32 p25 = 0;
  f64 p26 = 0;
  f64 p27 = 0;
  f64 p28 = 0;
  f64 p29 = 0;
  f64 p30 = 0;
  f64 p31 = 0;
  f64 p32 = 0;
  f64 p33 = 0;
  int32 p34 = 0;
  int32 p35 = 0;
  int32 p36 = 0;
  f64 p37 = 0;
  int32 p38 = 0;
  f64 p39 = 0;
  f64 p40 = 0;
  f64 p41 = 0;
  f64 p42 = 0;
  f64 p43 = 0;
  f64 p44 = 0;
  f64 p45 = 0;
  f64 p46 = 0;
  f64 p47 = 0;
  f64 p48 = 0;
  f64 p49 = 0;
  f64 p50 = 0;
  f64 p51 = 0;
  f64 p52 = 0;
  f64 p53 = 0;
  f64 p54 = 0;
  f64 p55 = 0;
  f64 p56 = 0;
  f64 p57 = 0;
  int32 p58 = 0;
  int32 p59 = 0;
  int32 p60 = 0;
  f64 p61 = 0;
  f64 p62 = 0;
  int32 p63 = 0;
  f64 p64 = 0;
  f64 p65 = 0;
  f64 p66 = 0;
  int32 p67 = 0;
  f64 p68 = 0;
  f64 p69 = 0;
  f64 p70 = 0;
  f64 p71 = 0;
  f64 p72 = 0;
  f64 p73 = 0;
  f64 p74 = 0;
  f64 p75 = 0;
  f64 p76 = 0;
  f64 p77 = 0;
  f64 p78 = 0;
  f64 p79 = 0;
  f64 p80 = 0;
  f64 p81 = 0;
  f64 p82 = 0;
  f64 p83 = 0;
  f64 p84 = 0;
  f64 p85 = 0;
  f64 p86 = 0;
  int32 p87 = 0;
};

// The case's grid: five switchable three-phase sources, the Thevenin
// impedance and the measurement at the grid connection. The begin entries
// take the parameters and read none.
void GridSource_DSDYN(const GridSourceParams& p);
void GridSource_DSOUT();
void GridSource_DSDYN_BEGIN(const GridSourceParams& p);
void GridSource_DSOUT_BEGIN(const GridSourceParams& p);

// The 93 constant parameters of FaultBlock, by their argument position:
// event k's start TSk, duration TDk, type FTk, impedance Zk, X/R ratio XRk
// and capacitance Ck (uF), ENABLE, COUNT and FREQ (Hz).
struct FaultBlockParams {
  f64 TS15 = 0;  // 1
  f64 TD15 = 0;  // 2
  int32 FT15 = 0;  // 3
  f64 Z15 = 0;  // 4
  f64 TS14 = 0;  // 5
  f64 TD14 = 0;  // 6
  int32 FT14 = 0;  // 7
  f64 Z14 = 0;  // 8
  f64 TS13 = 0;  // 9
  f64 TD13 = 0;  // 10
  int32 FT13 = 0;  // 11
  f64 Z13 = 0;  // 12
  f64 TS12 = 0;  // 13
  f64 TD12 = 0;  // 14
  int32 FT12 = 0;  // 15
  f64 Z12 = 0;  // 16
  f64 TS11 = 0;  // 17
  f64 TD11 = 0;  // 18
  int32 FT11 = 0;  // 19
  f64 Z11 = 0;  // 20
  f64 TS10 = 0;  // 21
  f64 TD10 = 0;  // 22
  int32 FT10 = 0;  // 23
  f64 Z10 = 0;  // 24
  f64 TS9 = 0;  // 25
  f64 TD9 = 0;  // 26
  int32 FT9 = 0;  // 27
  f64 Z9 = 0;  // 28
  f64 TS8 = 0;  // 29
  f64 TD8 = 0;  // 30
  int32 FT8 = 0;  // 31
  f64 Z8 = 0;  // 32
  f64 TS7 = 0;  // 33
  f64 TD7 = 0;  // 34
  int32 FT7 = 0;  // 35
  f64 Z7 = 0;  // 36
  f64 TS6 = 0;  // 37
  f64 TD6 = 0;  // 38
  int32 FT6 = 0;  // 39
  f64 Z6 = 0;  // 40
  f64 TS5 = 0;  // 41
  f64 TD5 = 0;  // 42
  int32 FT5 = 0;  // 43
  f64 Z5 = 0;  // 44
  f64 TS4 = 0;  // 45
  f64 TD4 = 0;  // 46
  int32 FT4 = 0;  // 47
  f64 Z4 = 0;  // 48
  f64 TS3 = 0;  // 49
  f64 TD3 = 0;  // 50
  int32 FT3 = 0;  // 51
  f64 Z3 = 0;  // 52
  f64 TS2 = 0;  // 53
  f64 TD2 = 0;  // 54
  int32 FT2 = 0;  // 55
  f64 Z2 = 0;  // 56
  f64 XR15 = 0;  // 57
  f64 XR14 = 0;  // 58
  f64 XR13 = 0;  // 59
  f64 XR12 = 0;  // 60
  f64 XR11 = 0;  // 61
  f64 XR10 = 0;  // 62
  f64 XR9 = 0;  // 63
  f64 XR8 = 0;  // 64
  f64 XR7 = 0;  // 65
  f64 XR6 = 0;  // 66
  f64 XR5 = 0;  // 67
  f64 XR4 = 0;  // 68
  f64 XR3 = 0;  // 69
  f64 XR2 = 0;  // 70
  int32 ENABLE = 0;  // 71
  int32 COUNT = 0;  // 72
  f64 TS1 = 0;  // 73
  f64 TD1 = 0;  // 74
  int32 FT1 = 0;  // 75
  f64 Z1 = 0;  // 76
  f64 XR1 = 0;  // 77
  f64 FREQ = 0;  // 78
  f64 C1 = 0;  // 79
  f64 C2 = 0;  // 80
  f64 C3 = 0;  // 81
  f64 C4 = 0;  // 82
  f64 C5 = 0;  // 83
  f64 C6 = 0;  // 84
  f64 C7 = 0;  // 85
  f64 C8 = 0;  // 86
  f64 C9 = 0;  // 87
  f64 C10 = 0;  // 88
  f64 C11 = 0;  // 89
  f64 C12 = 0;  // 90
  f64 C13 = 0;  // 91
  f64 C14 = 0;  // 92
  f64 C15 = 0;  // 93
};

// Timed faults on the module's piece of network. The begin entries take the
// parameters and read none.
void FaultBlock_DSDYN(const FaultBlockParams& p);
void FaultBlock_DSOUT();
void FaultBlock_DSDYN_BEGIN(const FaultBlockParams& p);
void FaultBlock_DSOUT_BEGIN(const FaultBlockParams& p);

// Sequence magnitudes (out1 negative, out2 positive, out3 zero) of the
// measured set in7 .. in9 (phases c, b, a) projected on the reference set
// in4 .. in6, from frequency scans at base frequency F.
void SymmetricalComponentsCalc_1_1_DSDYN(f64& out1, f64& out2, f64& out3, f64 in4, f64 in5, f64 in6, f64 in7,
                                         f64 in8, f64 in9, f64 F);
void SymmetricalComponentsCalc_1_1_DSOUT();
void SymmetricalComponentsCalc_1_1_DSDYN_BEGIN();
void SymmetricalComponentsCalc_1_1_DSOUT_BEGIN();

// Sequence magnitudes of the set in4 .. in6 (phases c, b, a).
void SymmetricalComponentsCalc_DSDYN(f64& out1, f64& out2, f64& out3, f64 in4, f64 in5, f64 in6, f64 F);
void SymmetricalComponentsCalc_DSOUT();
void SymmetricalComponentsCalc_DSDYN_BEGIN();
void SymmetricalComponentsCalc_DSOUT_BEGIN();

// Two buses measured and their frequency tracked: Vbase the rated
// line-to-line voltage, f0 the nominal frequency, bus1 and bus2 the ten
// measured values of each bus.
void DDSRF_PLL_1_DSDYN(f64 Vbase, f64 f0, f64* bus1, f64* bus2);
void DDSRF_PLL_1_DSOUT();
void DDSRF_PLL_1_DSDYN_BEGIN(f64 Vbase, f64 f0);
void DDSRF_PLL_1_DSOUT_BEGIN(f64 Vbase, f64 f0);
// The loop of one bus: the frequency estimate (Hz) of the per-unit phase
// voltages v[0..2] (a, b, c).
void DDSRF_PLL_2_DSDYN(f64& frequency, const f64* v, f64 f0);
void DDSRF_PLL_2_DSOUT();
void DDSRF_PLL_2_DSDYN_BEGIN();
void DDSRF_PLL_2_DSOUT_BEGIN();

// One unit's feedback scaled to a group of n: out[0..7] = n in[0..7],
// out[8], out[9] = 0.
void Aggr_Fb_Scaled_DSDYN(f64* out, int32 n, const f64* in);
void Aggr_Fb_Scaled_DSOUT();
void Aggr_Fb_Scaled_DSDYN_BEGIN();
void Aggr_Fb_Scaled_DSOUT_BEGIN();

// Output channels of 28 of the 40 values s, and of 56 of an inverter's
// monitor vector a (100 values) and measurements b (17 values).
void DEBUG_Pelra_Scope_DSDYN(const f64* s);
void DEBUG_Pelra_Scope_DSOUT();
void DEBUG_Pelra_Scope_DSDYN_BEGIN();
void DEBUG_Pelra_Scope_DSOUT_BEGIN();
void QT_Scope_DSDYN(const f64* a, const f64* b);
void QT_Scope_DSOUT();
void QT_Scope_DSDYN_BEGIN();
void QT_Scope_DSOUT_BEGIN();

// An inverter's power bridge as an average-value model: pulse enable e (the
// bridge is blocked when e rounds to 0) and the modulation indices m[0..2]
// of phases 1, 2 and 3.
void AvgBridge_DSDYN(f64 e, const f64* m);
void AvgBridge_DSOUT();
void AvgBridge_DSDYN_BEGIN();
void AvgBridge_DSOUT_BEGIN();
// 1 when the pulse enable e rounds (halves away from zero) to 0, else 0.
int32 avg_bridge_blocked(f64 e);

// The pair selector: the preferred pair (arguments 5, 6) when either of its
// magnitudes exceeds 0.01, else the fallback pair (arguments 3, 4).
void PQ_Select_DSDYN(f64& out1, f64& out2, f64 a3, f64 a4, f64 a5, f64 a6);
void PQ_Select_DSOUT();
void PQ_Select_DSDYN_BEGIN();
void PQ_Select_DSOUT_BEGIN();

// The plant-controller module (arguments as the module documents them, An[k]
// counted from 0): A1 plant values, A2 measured plant values, A3 and A8 the
// preferred pairs of units 2 and 1, A4 and A5 the set-point vectors of
// units 1 and 2 (20 each), A6 unit 1's feedback, A7 and A9 unit 2's, A10
// controller outputs 20 to 47 (40), A11 a further feedback vector, A12 the
// configuration file number, A13 the log-to-file flag, A14 passed to element
// 4 of both vectors, A15 the mode code of controller mode 3, A16 the
// controller period (s), A17 the start time (s), A18 .. A21 the substitutes
// for controller outputs 0 .. 3 while the start gate is closed.
void Mardo_DSDYN(const f64* A1, const f64* A2, const f64* A3, f64* A4, f64* A5, const f64* A6, const f64* A7,
                 const f64* A8, const f64* A9, f64* A10, const f64* A11, int32 A12, int32 A13, f64 A14, int32 A15,
                 f64 A16, f64 A17, f64 A18, f64 A19, f64 A20, f64 A21);
void Mardo_DSOUT();
void Mardo_DSDYN_BEGIN();
void Mardo_DSOUT_BEGIN();

// The shim to the Mardo controller entry, with the state buffer at
// STORI(NSTORI); the spare is not read.
void CALL_MARDO(const f64* p, const f64* in, f64* Y, int32& spare);

// Steps between controller calls: NINT(period / delt).
int32 mardo_call_steps(f64 period, f64 delt);
// A call counter restored from a snapshot: kept within 0 .. max(N, 0),
// otherwise restarted at 0.
struct MardoCounterCheck {
  int32 counter;
  bool restarted;
};
MardoCounterCheck mardo_check_counter(int32 counter, int32 N);
// A controller restored from a snapshot taken at step `snap_step` has made
// at most one call in the read-data pass and one every N steps after it:
// true when its call count `calls` is more (a state of a later time).
bool mardo_restored_later(int64_t calls, int32 snap_step, int32 N);
// The mode code of controller mode `mode` (c: the selector constants of
// modes 1, 2, 3): 21521.0 for 1 and 2, a15 for 3, else 381.0.
f64 mardo_mode_code(int32 mode, const int32* c, f64 a15);
// What the set points of the two units depend on besides the held outputs:
// bases B1 .. B5, presence flags G1 .. G4, the start gate V, NINT(S9[0]).
struct MardoUnitState {
  f64 B1, B2, B3, B4, B5;
  int32 G1, G2, G3, G4, V, S9_0;
};
struct MardoSubstitutes {
  f64 A14;
  int32 A15;
  f64 A18, A19, A20, A21;
};
// The set-point vectors A4 and A5 (20 each) from the held outputs Y, with
// the module's 15 selector constants c.
void mardo_setpoints(const f64* Y, const MardoUnitState& u, const int32* c, const MardoSubstitutes& s, f64* A4,
                     f64* A5);

// One central inverter with its QTX controller (argument numbers as the
// module documents them): a1 plant values in[20..29], a2 the controller's
// eight outputs (elements 9, 10 stay 0), a3 configuration file number, a4
// model code, a5 grid-code set, a6 log-to-file switch, a7 start-up time in
// ms, a8 out[20..24], a9 further inputs in[30..39], a10 the monitor vector
// (elements 99, 100: the current thresholds), a11 the 17 measurements of the
// previous step. The dynamics-begin entry takes a3 .. a7 and reads none.
void QTxxxx_DSDYN(const f64* a1, f64* a2, int32 a3, int32 a4, int32 a5, int32 a6, int32 a7, f64* a8,
                  const f64* a9, f64* a10, f64* a11);
void QTxxxx_DSOUT();
void QTxxxx_DSDYN_BEGIN(int32 a3, int32 a4, int32 a5, int32 a6, int32 a7);
void QTxxxx_DSOUT_BEGIN();

// The shim to the QTX controller entry: the first seven arguments go on
// unchanged, with the state buffer at STORI(NSTORI); the last three are not
// passed on.
void CALL_QTX(const f64* cfg, const f64* in, f64* out, int32& direction, f64& value, f64* out8, f64* out100,
              int32& cfg_no, int32& log, int32& startup);

// The carrier's turning-point test: direction 1 rising, 0 falling; c the
// carrier value of this step, previous that of the last.
struct QtxTurn {
  bool turning;
  int32 direction;  // the new direction
};
QtxTurn qtx_turning_point(int32 direction, f64 c, f64 previous);

// The element values and current thresholds of a model code's group
// (special 0, groups 1 to 3).
struct QtxModelGroup {
  int32 group;
  f64 C_ac, L, R, C_dc, High, Low, K;
};
QtxModelGroup qtx_model_group(int32 code);

// The phase-current thresholds: the controller's out[25], out[26] times K,
// or the group's fixed values when K = 0.
struct QtxThresholds {
  f64 high, low;
};
QtxThresholds qtx_thresholds(const QtxModelGroup& g, f64 out25, f64 out26);

// Current supervision of one step: the over-current latch and the
// current-OK flag after the largest phase current m.
struct QtxSupervision {
  int32 latch, ok;
};
QtxSupervision qtx_supervise(f64 m, const QtxThresholds& t, QtxSupervision s);

// A controller restored from a snapshot of time snap_time (step delt)
// whose last call was at last_call: true when that call lies after the
// snapshot's time (a state of a later time).
bool qtx_restored_later(f64 last_call, f64 snap_time, f64 delt);

// A breaker state from a controller status output: 1 (closed) when the
// value truncated toward zero is not 0.
int32 qtx_breaker_state(f64 status);

}  // namespace korva
