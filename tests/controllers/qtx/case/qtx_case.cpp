// Test cases of the QTX controller. Built without KORVA_QTX_GRID: one module
// that keeps a QTX controller instance in 20,000 slots of the integer
// storage STORI and calls ZUR_QTX_CInterface in every step with made-up
// inputs (the line-to-line voltages of a 50 Hz three-phase voltage, 320 V
// peak per phase on set 1 and 318 V on set 2, the grid point; a small
// current; fixed setpoints).
// The case asks for the initialisation on the first step of every run,
// reads CfgFile3.txt from the folder above its working folder, logs to the
// console, uses model code 0x102 and grid-code set 9.
//
// Output channels: 1 switching frequency, 2 modulation index of phase a,
// 3 the block's step counter, 4 the time step seen by the controller
// (monitor value 24).
//
// Built with KORVA_QTX_DCDC (the qtx_dcdc case): the same module with
// CfgFile8.txt, which configures two DC/DC units (unit state input 0, no
// unit powers). Channels 5 on: 5 the DC/DC system state (monitor 76), and
// of unit 0 from the task-3 records: 6 the command word, 7 the command
// code, 8 the DC voltage reference, 9 the filtered discharge window.
//
// Built with KORVA_QTX_T3COEF (the qtx_t3coef case): the same module with
// CfgFile3.txt; channels 5 on from task 3's hand-over: 5 the pulse number,
// 6 the carrier period in timer counts, 7 and 8 the inverter loop's kp and
// ki, 9 the applied modulation mode.
//
// Built with KORVA_QTX_TASK2 (the qtx_task2 case): the same module with
// CfgFile3.txt; channels 5 on from task 2's records: 5 DcVol, 6 DcAmp,
// 7 DcPwr, 8 DcPwrAvg, 9 MppVolSpt, 10 the PV chart's mode as task 1 reads
// it, 11 Seq_StepCode.
//
// Built with KORVA_QTX_OPCHART (the qtx_opchart case): the same module with
// CfgFile9.txt; channels 5 on: 5 the reported operating state (QtxCtlOut
// +1492), 6 the power rating passed on (the entry's out8[0]), 7 the
// operating chart's status code (monitor 23), 8 the status code as the
// chart's own record holds it.
//
// Built with KORVA_QTX_OPCHART and KORVA_QTX_OPCHART_STANDBY (the
// qtx_opchart_standby case, qtx_opchart_standby.map): the same channels 5 to
// 8, 9 the DC voltage as task 2 leaves it for the operating chart's next
// period and 10 the grid-monitoring loop's state as the chart read it; the
// map runs the case at the model's design
// rate of 6000 calls per second, so that the 50 Hz of the inputs is the
// frequency the controller sees. The module keeps two words of its own in
// STORI after the controller's 20,000 (so that a snapshot carries them):
// the step of the first call that reads the reported state 7 (feed-in) and
// the step of the first call that reads the status code 105 (the wait for
// the DC voltage to rise). The stacks' measured DC voltages (input 14, the
// bridges' measurement words) follow the DC input: the stacks stand
// charged at the DC link's voltage. From kStbyRevSteps after feed-in the
// current turns to a small reverse power, in phase opposition to the
// voltage; kStbyDcSteps after the first 105 the DC input rises by 60 V and
// the current returns to the feeding one.
//
// Built with KORVA_QTX_GRID (the qtx_grid scenarios): the controller on a
// network. In qtx_grid.dta a stiff three-phase source behind a small R-L
// feeds the grid point (nodes 4-6); a breaker joins it to the inverter
// point (nodes 7-9), behind which the model's filter (3 mOhm, 48 uH) leads
// to three converter sources (nodes 10-12). The module code feeds the entry
// the line voltages of both points, the converter currents and the DC
// voltage, and drives the converter sources by the modulation indices:
// m_k * Vdc / 2 less their common mode. CfgFile7.txt, model code 0x102,
// grid-code set 9. The inverter point's line voltages are AC set 1 (the
// frame's filter bus), the grid point's AC set 2. Compile definitions
// choose the scenario:
//   KORVA_QTX_GRID_VLL        source line-to-line RMS voltage (V), 385
//   KORVA_QTX_GRID_HZ         source frequency (Hz), 50
//   KORVA_QTX_GRID_STEP_TIME, KORVA_QTX_GRID_STEP_HZ
//                             a frequency step: the new frequency from that
//                             time on (the phase runs on continuously)
//   KORVA_QTX_GRID_CLOSE_TIME the breaker is told to close at this time (s);
//                             open until then
//   KORVA_QTX_GRID_VDC        DC voltage fed to the entry (V), 700
//   KORVA_QTX_GRID_CHANNELS(pgb, b)   channels 11 on from the block's records
//   KORVA_QTX_GRID_PROT       the protection scenario's channels 11-13
//   KORVA_QTX_GRID_CFG        the configuration file's number, 7
//   KORVA_QTX_GRID_FEED       a feeding unit driven through the entry alone
//                             (the qtx_grid_feed network, qtx_grid_feed.dta:
//                             the bridge's switches, closed while the pulses
//                             run, lie between the filter and the converter
//                             sources, the filter capacitors hang on the
//                             inverter point behind switch 2, damping
//                             resistors lie across the source's R-L): the
//                             breaker follows the main switch output
//                             out[5], the capacitors' switch the second
//                             switch output out[7], the bridge's switches
//                             the pulses out[1]; the DC voltage on the
//                             DC input and on the stacks' words; the
//                             active and reactive set-points
//                             KORVA_QTX_GRID_WSPT, KORVA_QTX_GRID_VARSPT
//                             (per unit), from KORVA_QTX_GRID_SPT_TIME
//                             KORVA_QTX_GRID_WSPT2, KORVA_QTX_GRID_VARSPT2;
//                             channels 11-31 (feed_channels)
//   KORVA_QTX_GRID_HZDROOP    with KORVA_QTX_GRID_FEED, the frequency droop
//                             scenario: channels 32-38 the step counter and
//                             the droop's values
// Output channels: 1-3 grid-point line voltages ab, bc, ca; 4-6 inverter-
// point line voltages; 7-9 QtxMeasIn words +434, +436, +438 (AC set 2's,
// the grid point's words as the entry formed them from the previous step's
// voltages); 10 switching frequency.
#include <cmath>

#include "components/breakers.hpp"
#include "components/voltage_sources.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "run/station.hpp"
#include "storage/case_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/dimensions.hpp"
#include "storage/pointers.hpp"

namespace {

using namespace korva;

constexpr int32 kQtxSlots = 20000;

struct QtxCaseOutputs {
  double out[27] = {};
  double out8[8] = {};
  double out100[100] = {};
  uint32_t steps = 0;
  const QtxInstanceBlock* block = nullptr;  // the instance's block in STORI
};
QtxCaseOutputs g_qtxcase;

#if defined(KORVA_QTX_OPCHART_STANDBY)
constexpr int32 kStbySlots = 2;          // the module's own words after the block
constexpr int32 kStbyRevSteps = 5000;    // feed-in to the reverse power (calls)
constexpr int32 kStbyDcSteps = 1200;     // the first 105 to the DC rise (200 periods)
constexpr double kStbyRevAmp = 10.0;     // peak reverse current (A): about -4.8 kW
constexpr double kStbyDcRise = 60.0;     // V

// The standby case's drive: notes feed-in and the first 105 from what the
// previous call published, then turns the current and raises the DC input
// at their fixed distances from them.
void standby_drive(int32_t* own, const QtxInstanceBlock* b, double (&in)[40], double wt) {
  const int32_t step = static_cast<int32_t>(b->hdr.StepCount);
  if (b->hdr.Initialised != 0) {
    if (own[0] == 0 && qtx_get<int32_t>(b, kCtl_OpState) == 7) own[0] = step;
    if (own[1] == 0 && g_qtxcase.out100[23] == 105.0) own[1] = step;
  }
  const bool dc_up = own[1] != 0 && step >= own[1] + kStbyDcSteps;
  const bool reverse = own[0] != 0 && step >= own[0] + kStbyRevSteps && !dc_up;
  if (reverse)
    for (int k = 0; k < 3; ++k) in[10 + k] = -kStbyRevAmp * std::sin(wt - k * 2.0943951023931953);
  // The stacks' measured DC voltages stand at the DC link's, through the
  // DC rise too.
  if (dc_up) in[13] += kStbyDcRise;
  in[14] = in[13];
}
#endif

#if defined(KORVA_QTX_ONECTL)
#ifndef KORVA_QTX_ONECTL_DIP_PU
#define KORVA_QTX_ONECTL_DIP_PU 1.0
#endif
constexpr double kOneDipTime = 11.0;  // the dip's start (s)
constexpr double kOneDipLen = 0.15;   // its length (s)
constexpr double kOneVolRtg = 385.0;  // the rating set's VolRtg (V, line to line)

// The one-controller case's drive: both voltage sets at the rated
// voltage, in a dip from kOneDipTime for kOneDipLen at
// KORVA_QTX_ONECTL_DIP_PU of it; the stacks' measured DC voltages at the
// DC link's; a current of 100 A; no reactive set-point; the fault
// acknowledgement flag 0, 1 from KORVA_QTX_ONECTL_ACK_TIME where given.
void onectl_drive(double (&in)[40], double t, double w) {
  const double tk = static_cast<double>(std::llround(t / g_run.DELT)) * g_run.DELT;
  const bool dip = tk >= kOneDipTime && tk < kOneDipTime + kOneDipLen;
  const double ll = kOneVolRtg * std::sqrt(2.0) * (dip ? KORVA_QTX_ONECTL_DIP_PU : 1.0);
  for (int k = 0; k < 3; ++k) {
    const double ph = w * t - k * 2.0943951023931953;
    in[1 + k] = ll * std::sin(ph + 3.14159265358979323846 / 6.0);
    in[4 + k] = in[1 + k];
    // 100 A at the angle of the line voltages, the frame of the model's
    // loops: no reactive current before a dip.
    in[10 + k] = 100.0 * std::sin(ph + 3.14159265358979323846 / 6.0);
  }
  in[14] = in[13];
  in[21] = 0.0;
#ifdef KORVA_QTX_ONECTL_ACK_TIME
  // The fault acknowledgement: the flag input changes at this time.
  in[37] = tk >= KORVA_QTX_ONECTL_ACK_TIME ? 1.0 : 0.0;
#endif
}
#endif

#if !defined(KORVA_QTX_GRID)
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kPi6 = 3.14159265358979323846 / 6.0;

void qtx_dsdyn() {
  const int32 base = g_ptrs.NSTORI;
  g_ptrs.NSTORI += kQtxSlots;
  int32_t* state = &g_stor.STORI(base);
  const double t = g_run.TIME;
  const double w = 2.0 * 3.14159265358979323846 * 50.0;
#if defined(KORVA_QTX_DCDC)
  double cfg[7] = {g_run.FirstStep ? 1.0 : 0.0, 0x102, 8, 0, 1, 9, 0};
#elif defined(KORVA_QTX_ONECTL)
  double cfg[7] = {g_run.FirstStep ? 1.0 : 0.0, 0x102, KORVA_QTX_ONECTL_CFG, 0, 1, 9, 0};
#elif defined(KORVA_QTX_OPCHART)
  double cfg[7] = {g_run.FirstStep ? 1.0 : 0.0, 0x102, 9, 0, 1, 9, 0};
#else
  double cfg[7] = {g_run.FirstStep ? 1.0 : 0.0, 0x102, 3, 0, 1, 9, 0};
#endif
  double in[40] = {};
  in[0] = t;
  for (int k = 0; k < 3; ++k) {
    const double ph = w * t - k * 2.0943951023931953;
    in[1 + k] = 320.0 * kSqrt3 * std::sin(ph + kPi6);
    in[4 + k] = 318.0 * kSqrt3 * std::sin(ph + kPi6);
    in[10 + k] = 100.0 * std::sin(ph - 0.1);
  }
  in[13] = 900.0;
  in[14] = 12.0;
  in[15] = 880.0;
  in[20] = 0.5;
  in[21] = 0.1;
  in[22] = 1.0;
  in[23] = 1.0;
  in[24] = 50.0;
#if defined(KORVA_QTX_ONECTL)
  onectl_drive(in, t, w);
#endif
  int32_t carrier = 1;
  double command = 850.0;
#if defined(KORVA_QTX_OPCHART_STANDBY)
  int32_t* own = &g_stor.STORI(g_ptrs.NSTORI);
  g_ptrs.NSTORI += kStbySlots;
  standby_drive(own, reinterpret_cast<const QtxInstanceBlock*>(state), in, w * t);
#endif
  ZUR_QTX_CInterface(cfg, in, g_qtxcase.out, &carrier, &command, g_qtxcase.out8, g_qtxcase.out100, state);
  g_qtxcase.steps = reinterpret_cast<const QtxInstanceBlock*>(state)->hdr.StepCount;
  g_qtxcase.block = reinterpret_cast<const QtxInstanceBlock*>(state);
}

void qtx_dsout() {
  RtArray<f64>& pgb = g_nodes.PGB;
  pgb(1) = g_qtxcase.out[0];
  pgb(2) = g_qtxcase.out[2];
  pgb(3) = g_qtxcase.steps;
  pgb(4) = g_qtxcase.out100[24];
#if defined(KORVA_QTX_DCDC)
  const QtxTask3Sup u = qtx_rec_get<QtxTask3Sup>(g_qtxcase.block);
  pgb(5) = g_qtxcase.out100[76];
  pgb(6) = u.DcDc_UntCmd[0];
  pgb(7) = qtx_rec_get<QtxTask3Work>(g_qtxcase.block).DcDc_UntCmdCode[0];
  pgb(8) = u.DcDc_VolSptUnt[0];
  pgb(9) = u.DcDc_DschWLimFil[0];
#endif
#if defined(KORVA_QTX_T3COEF)
  const QtxFastHandOver h = qtx_rec_get<QtxFastWork>(g_qtxcase.block).In;
  pgb(5) = h.PwmPlsNum;
  pgb(6) = h.PwmPrdCnt;
  pgb(7) = h.InvCoef.Pll_Kp;
  pgb(8) = h.InvCoef.Pll_KiTs;
  pgb(9) = qtx_work_get<int32_t>(g_qtxcase.block, kW_Svm_ActMod);
#endif
#if defined(KORVA_QTX_OPCHART)
  pgb(5) = qtx_get<int32_t>(g_qtxcase.block, kCtl_OpState);
  pgb(6) = g_qtxcase.out8[0];
  pgb(7) = g_qtxcase.out100[23];
  pgb(8) = qtx_rec_get<QtxOpChartWork>(g_qtxcase.block).OpOut.OpSttCode;
#endif
#if defined(KORVA_QTX_OPCHART_STANDBY)
  const QtxTask2Work t2w = qtx_rec_get<QtxTask2Work>(g_qtxcase.block);
  pgb(9) = t2w.ToT1[t2w.ToT1Idx != 0 ? 1 : 0].DcVol;
  pgb(10) = qtx_rec_get<QtxOpChartWork>(g_qtxcase.block).PllStt;
#endif
#if defined(KORVA_QTX_ONECTL)
  // 5, 6 VolMagNom of the grid-monitoring and of the inverter loop, 7 the
  // ride-through state, 8 GriMng_WSptFin, 9 AcCtl_AmpQSptIn, 10
  // GriMng_CurMod, 11 the total reactive set-point, 12 the reported
  // operating state, 13 the status code (monitor 23), 14, 15 the states of
  // the grid and inverter loops, 16 the switch outputs.
  const QtxInstanceBlock* ob = g_qtxcase.block;
  const QtxGriMngWork og = qtx_rec_get<QtxGriMngWork>(ob);
  const QtxPllOut gm = qtx_rec_get<QtxFastSnapshot>(ob).PllGriMonPub;
  const QtxPllOut inv = qtx_rec_get<QtxInvAmpWork>(ob).PllInvOut;
  pgb(5) = gm.VolMagNom;
  pgb(6) = inv.VolMagNom;
  pgb(7) = og.Frt_Act;
  pgb(8) = og.GriMng_WSptFin;
  pgb(9) = og.AcCtl_AmpQSptIn;
  pgb(10) = og.GriMng_CurMod;
  pgb(11) = og.VArSpt_Tot;
  pgb(12) = qtx_get<int32_t>(ob, kCtl_OpState);
  pgb(13) = g_qtxcase.out100[23];
  pgb(14) = gm.PllSt;
  pgb(15) = inv.PllSt;
  // The switch outputs a case module closes its breakers by, out[5] to
  // out[9] as the decimal digits 1, 10, 100, 1000 and 10000 (each 0 or 1).
  pgb(16) = g_qtxcase.out[5] + 10.0 * g_qtxcase.out[6] + 100.0 * g_qtxcase.out[7] + 1000.0 * g_qtxcase.out[8] +
            10000.0 * g_qtxcase.out[9];
#endif
#if defined(KORVA_QTX_TASK2)
  const QtxTask2Ext e = qtx_t2ext_get(g_qtxcase.block);
  const QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(g_qtxcase.block);
  pgb(5) = e.Cur.DcVol;
  pgb(6) = e.Cur.DcAmp;
  pgb(7) = e.Cur.DcPwr;
  pgb(8) = e.Cur.DcPwrAvg;
  pgb(9) = t2.MppVolSpt;
  pgb(10) = e.ToT1.MppModOut.read();
  pgb(11) = t2.Seq_StepCode;
#endif
}

#endif

void qtx_nothing() {}

#if defined(KORVA_QTX_GRID)
#ifndef KORVA_QTX_GRID_VLL
#define KORVA_QTX_GRID_VLL 385.0
#endif
#ifndef KORVA_QTX_GRID_HZ
#define KORVA_QTX_GRID_HZ 50.0
#endif
#ifndef KORVA_QTX_GRID_STEP_TIME
#define KORVA_QTX_GRID_STEP_TIME 1.0e30
#define KORVA_QTX_GRID_STEP_HZ KORVA_QTX_GRID_HZ
#endif
#ifndef KORVA_QTX_GRID_CLOSE_TIME
#define KORVA_QTX_GRID_CLOSE_TIME 1.0e30
#endif
#ifndef KORVA_QTX_GRID_VDC
#define KORVA_QTX_GRID_VDC 700.0
#endif
#ifndef KORVA_QTX_GRID_CFG
#define KORVA_QTX_GRID_CFG 7
#endif

constexpr int32 kSs = 1;
constexpr int32 kSourceBranch[3] = {1, 2, 3};
constexpr int32 kBreakerBranch[3] = {7, 8, 9};
constexpr int32 kConverterBranch[3] = {13, 14, 15};
constexpr int32 kGridNode[3] = {4, 5, 6};
constexpr int32 kInvNode[3] = {7, 8, 9};
constexpr f64 kPi = 3.14159265358979323846;
#if defined(KORVA_QTX_GRID_FEED)
// The bridge's switches between the filter and the converter sources (the
// qtx_grid_feed network).
constexpr int32 kBridgeBranch[3] = {16, 17, 18};
// The filter capacitors' switch (the frame's switch 2).
constexpr int32 kCapSwitchBranch[3] = {19, 20, 21};
#endif

// The module footprint of a case that owns the whole node map, subsystem
// list and transfer table (what a snapshot start restores).
void advance_footprint() {
  g_ptrs.NNODE += g_dims.NDUSED[21];
  g_ptrs.NSUBS += g_dims.NDUSED[7];
  g_ptrs.NTXFR += g_dims.NDUSED[22];
}

f64 line_voltage(const int32 (&node)[3], int k) {
  return g_nodes.NodeVoltage(node[k], kSs) - g_nodes.NodeVoltage(node[(k + 1) % 3], kSs);
}

#if defined(KORVA_QTX_GRID_FEED)
#ifndef KORVA_QTX_GRID_WSPT
#define KORVA_QTX_GRID_WSPT 0.0
#endif
#ifndef KORVA_QTX_GRID_VARSPT
#define KORVA_QTX_GRID_VARSPT 0.0
#endif
#ifndef KORVA_QTX_GRID_SPT_TIME
#define KORVA_QTX_GRID_SPT_TIME 1.0e30
#define KORVA_QTX_GRID_WSPT2 KORVA_QTX_GRID_WSPT
#define KORVA_QTX_GRID_VARSPT2 KORVA_QTX_GRID_VARSPT
#endif
constexpr double kFeedDcVolCmd = 850.0;  // the DC-voltage command value (V)

// The entry's inputs of a feeding unit besides the measurements: the
// active and reactive set-points (per unit; from KORVA_QTX_GRID_SPT_TIME
// the second pair), the command inputs of the QTX test case, the rating's
// frequency; the DC voltage also on the stacks' measurement words (the
// stacks stand charged at the DC link's voltage).
void feed_inputs(double (&in)[40], double tk) {
  const bool second = tk >= KORVA_QTX_GRID_SPT_TIME;
  in[20] = second ? KORVA_QTX_GRID_WSPT2 : KORVA_QTX_GRID_WSPT;
  in[21] = second ? KORVA_QTX_GRID_VARSPT2 : KORVA_QTX_GRID_VARSPT;
  in[22] = 1.0;
  in[23] = 1.0;
  in[24] = 50.0;
  in[14] = KORVA_QTX_GRID_VDC;
}

// The network on the entry's outputs: the breaker closed while the main
// switch output out[5] is set, the filter capacitors' switch while the
// second switch output out[7] is (the frame takes its own words back as
// the switches' feedbacks); the bridge's switches closed while the pulses are
// released (out[1]), opening at their currents' zero crossings when they
// are blocked, as the bridge's diodes stop conducting against a DC link
// above the grid's peak; the converter sources at m_k Vdc / 2 less their
// common mode.
void feed_network(const double* out) {
  const int32 main_sw = out[5] != 0.0 ? 1 : 0, pulses = out[1] != 0.0 ? 1 : 0;
  for (int32 br : kBreakerBranch) BREAKER_ENT(kSs, br, 0.001, 1.0e6, 0.0, 0, main_sw);
  for (int32 br : kBridgeBranch) BREAKER_ENT(kSs, br, 0.0001, 1.0e6, 0.0, 0, pulses);
  const int32 caps = out[7] != 0.0 ? 1 : 0;
  for (int32 br : kCapSwitchBranch) BREAKER_ENT(kSs, br, 0.001, 1.0e6, 0.0, 0, caps);
  const double m[3] = {out[2], out[3], out[4]};
  const double common = (m[0] + m[1] + m[2]) / 3.0;
  for (int k = 0; k < 3; ++k)
    EBR1P2(kSs, kConverterBranch[k], (m[k] - common) * KORVA_QTX_GRID_VDC * 0.5, 0.0, 0.0, 0.0, 1);
}

#if defined(KORVA_QTX_GRID_HZDROOP)
// The frequency droop scenario's channels besides: 32 the block's step
// counter, 33 the frequency the droop sees, 34 and 35 its upper and lower
// limit targets, 36 GriMng_WMeas, 37 the droop's mode (0 normal, 1 over,
// 2 under), 38 its ramped upper limit.
void hz_droop_channels(RtArray<f64>& pgb, const QtxInstanceBlock* b) {
  const QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  pgb(32) = b->hdr.StepCount;
  pgb(33) = qtx_work_get<float>(b, kW_WCtlHzLoHi_Hz);
  pgb(34) = g.WCtlHzLoHi_WMax;
  pgb(35) = g.WCtlHzLoHi_WMin;
  pgb(36) = g.GriMng_WMeas;
  pgb(37) = g.WCtlHzLoHi_Stt;
  pgb(38) = qtx_rec_get<QtxGriMngWSpt>(b).WCtlHzLoHi_WMaxRmp;
}
#endif

// The channels of the entry-driven scenarios: 11 the reported operating
// state, 12 the status code (monitor 23), 13 the main switch output, 14
// the pulses, 15, 16 the states of the grid and inverter loops, 17-19 the
// converter currents, 20, 21 the positive-sequence current in the
// inverter loop's frame, 22, 23 its references, 24 GriMng_WSptFin, 25 the
// control mode, 26 VolMagNom of the inverter loop, 27 the inverter loop's
// frequency, 28 the grid loop's filtered frequency, 29-31 the currents
// from the inverter point into the grid point.
void feed_channels(RtArray<f64>& pgb, const QtxInstanceBlock* b) {
  const QtxFastWork w = qtx_rec_get<QtxFastWork>(b);
  const QtxPllOut inv = qtx_rec_get<QtxInvAmpWork>(b).PllInvOut;
  pgb(11) = qtx_get<int32_t>(b, kCtl_OpState);
  pgb(12) = g_qtxcase.out100[23];
  pgb(13) = g_qtxcase.out[5];
  pgb(14) = g_qtxcase.out[1];
  const QtxPllOut gm = qtx_rec_get<QtxFastSnapshot>(b).PllGriMonPub;
  pgb(15) = gm.PllSt;
  pgb(16) = w.PllInv.PllSt;
  for (int k = 0; k < 3; ++k) pgb(17 + k) = g_branch.CBR(kConverterBranch[k], kSs);
  pgb(20) = w.AmpGri_PsDQ[0];
  pgb(21) = w.AmpGri_PsDQ[1];
  pgb(22) = w.AcCtl_AmpPsDSpt;
  pgb(23) = w.AcCtl_AmpPsQSpt;
  pgb(24) = qtx_rec_get<QtxGriMngWork>(b).GriMng_WSptFin;
  pgb(25) = w.In.GriMng_OpMod;
  pgb(26) = inv.VolMagNom;
  pgb(27) = inv.Hz;
  pgb(28) = gm.HzFil;
  for (int k = 0; k < 3; ++k) pgb(29 + k) = -g_branch.CBR(kBreakerBranch[k], kSs);
#if defined(KORVA_QTX_GRID_HZDROOP)
  hz_droop_channels(pgb, b);
#endif
}
#ifndef KORVA_QTX_GRID_CHANNELS
#define KORVA_QTX_GRID_CHANNELS(pgb, b) feed_channels(pgb, b)
#endif
#endif

void grid_dsdyn() {
  advance_footprint();
  const int32 base = g_ptrs.NSTORI;
  g_ptrs.NSTORI += kQtxSlots;
  int32_t* state = &g_stor.STORI(base);
  auto* b = reinterpret_cast<QtxInstanceBlock*>(state);
  g_qtxcase.block = b;
  const double t = g_run.TIME;

  // The source: peak line to ground; its phase a closed form of the step's
  // instant k * DELT (continuous through the frequency step), so that a run
  // from a snapshot carries neither an accumulated angle nor the rounding of
  // its accumulated time.
  const double tk = static_cast<double>(std::llround(t / g_run.DELT)) * g_run.DELT;
  const bool stepped = tk >= KORVA_QTX_GRID_STEP_TIME;
  const f64 hz = stepped ? KORVA_QTX_GRID_STEP_HZ : KORVA_QTX_GRID_HZ;
  const f64 angle = stepped ? 2.0 * kPi * (KORVA_QTX_GRID_HZ * KORVA_QTX_GRID_STEP_TIME +
                                           KORVA_QTX_GRID_STEP_HZ * (tk - KORVA_QTX_GRID_STEP_TIME))
                            : 2.0 * kPi * KORVA_QTX_GRID_HZ * tk;
  const f64 peak = KORVA_QTX_GRID_VLL * std::sqrt(2.0 / 3.0);
  for (int k = 0; k < 3; ++k)
    EBR1P2(kSs, kSourceBranch[k], peak * std::sin(angle - k * 2.0 * kPi / 3.0), 0.0, 0.0, 0.0, 1);
#if !defined(KORVA_QTX_GRID_FEED)
  const int32 closed = t >= KORVA_QTX_GRID_CLOSE_TIME ? 1 : 0;
  for (int32 br : kBreakerBranch) BREAKER_ENT(kSs, br, 0.001, 1.0e6, 0.0, 0, closed);
#endif

  // The entry: the previous solution's voltages and currents.
  double cfg[7] = {g_run.FirstStep ? 1.0 : 0.0, 0x102, KORVA_QTX_GRID_CFG, 0, 1, 9, 0};
  double in[40] = {};
  in[0] = t;
  for (int k = 0; k < 3; ++k) {
    // AC voltage set 1 is the inverter point's (the frame's filter bus,
    // behind the main switch: the inverter loop and the current
    // controller's voltage feed-forward read it), set 2 the grid point's
    // (the grid-monitoring loop's).
    in[1 + k] = line_voltage(kInvNode, k);
    in[4 + k] = line_voltage(kGridNode, k);
    in[10 + k] = g_branch.CBR(kConverterBranch[k], kSs);
  }
  in[13] = KORVA_QTX_GRID_VDC;
  in[15] = KORVA_QTX_GRID_VDC;
  in[24] = hz;
#if defined(KORVA_QTX_GRID_FEED)
  feed_inputs(in, tk);
#endif
  int32_t carrier = 1;
#if defined(KORVA_QTX_GRID_FEED)
  double command = kFeedDcVolCmd;
#else
  double command = 0.0;
#endif
  ZUR_QTX_CInterface(cfg, in, g_qtxcase.out, &carrier, &command, g_qtxcase.out8, g_qtxcase.out100, state);

#if defined(KORVA_QTX_GRID_FEED)
  feed_network(g_qtxcase.out);
#else
  // The converter: m_k * Vdc / 2 less the common mode.
  const double m[3] = {g_qtxcase.out[2], g_qtxcase.out[3], g_qtxcase.out[4]};
  const double common = (m[0] + m[1] + m[2]) / 3.0;
  for (int k = 0; k < 3; ++k)
    EBR1P2(kSs, kConverterBranch[k], (m[k] - common) * KORVA_QTX_GRID_VDC * 0.5, 0.0, 0.0, 0.0, 1);
#endif
}


#if defined(KORVA_QTX_GRID_PROT)
// The protection scenario's channels: 11 Prot_TripWord, 12 Prot_EarlyWord,
// 13 the block's step counter; the error chart's 14 WarnWord, 15
// StkSupvBits, 16 Tick100; 17 MainSw_SttWord; the power outputs' 18
// PwrZeroSup_Out, 19 and 20 GriMng_PQLimNom, 21 GriMng_AmpMax, 22
// Dcs_AmpMinIn, 23 GriMng_WMeas.
void prot_channels(RtArray<f64>& pgb, const QtxInstanceBlock* b) {
  const QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  pgb(18) = g.PwrZeroSup_Out;
  pgb(19) = g.GriMng_PQLimNom[0];
  pgb(20) = g.GriMng_PQLimNom[1];
  pgb(21) = g.GriMng_AmpMax;
  pgb(22) = qtx_rec_get<QtxGriMngCurSpt>(b).Dcs_AmpMinIn;
  pgb(23) = g.GriMng_WMeas;
  pgb(11) = g.Prot_TripWord;
  pgb(12) = g.Prot_EarlyWord;
  pgb(13) = b->hdr.StepCount;
  pgb(14) = g.WarnWord;
  pgb(15) = g.StkSupvBits;
  pgb(16) = qtx_rec_get<QtxGriMngChartWork>(b).Tick100;
  pgb(17) = g.MainSw_SttWord;
}
#define KORVA_QTX_GRID_CHANNELS(pgb, b) prot_channels(pgb, b)
#endif

void grid_dsout() {
  advance_footprint();
  RtArray<f64>& pgb = g_nodes.PGB;
  const QtxInstanceBlock* b = g_qtxcase.block;
  for (int k = 0; k < 3; ++k) {
    pgb(1 + k) = line_voltage(kGridNode, k);
    pgb(4 + k) = line_voltage(kInvNode, k);
    pgb(7 + k) = qtx_get<int16_t>(b, kMeas_Vol2 + 2 * k);
  }
  pgb(10) = g_qtxcase.out[0];
#ifdef KORVA_QTX_GRID_CHANNELS
  KORVA_QTX_GRID_CHANNELS(pgb, b);
#endif
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(KORVA_QTX_GRID)
  return korva_start(argc, argv, StationEntries{grid_dsdyn, grid_dsout, qtx_nothing, qtx_nothing});
#else
  return korva_start(argc, argv, StationEntries{qtx_dsdyn, qtx_dsout, qtx_nothing, qtx_nothing});
#endif
}
