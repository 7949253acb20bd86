// The sections of the QTX grid-management task (task 1). QTX_Task1Step
// (qtx_tasks.hpp) runs these in their fixed order on the task's records in
// place in the block.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "controllers/qtx/qtx_frame.hpp"

namespace korva {

// A rating as a divisor: its magnitude at least 1e-9, the sign kept, so a
// rating of 0 gives large finite per-unit values instead of infinities.
inline float qtx_rtg_div(float x) {
  if (x >= 1.0e-9f || x <= -1.0e-9f) return x;
  return std::signbit(x) ? -1.0e-9f : 1.0e-9f;
}
// The first-order coefficient of a time constant (s) in the task's 1 ms
// step: 1 when the time is not positive.
inline float qtx_pt1_ms(float tm) { return tm <= 0.0f ? 1.0f : 1.0f - std::exp(-0.001f / std::max(tm, 1.0e-9f)); }

// The PLL whose frequency and voltage the power functions use (a setting
// without a key): 2 the grid-monitoring loop, else the inverter loop.
inline constexpr int32_t kGriMng_PllSel = 0;

// The records one task-1 step works on.
struct QtxT1Step {
  QtxInstanceBlock* b;
  const QtxParameters& p;
  QtxGriMngWork& g;
  QtxGriMngProt& s;
  QtxGriMngProtElems& e;
  QtxGriMngWindows& win;
  QtxGriMngStatus& st;
};

// Model constants of the outputs: the DC-side current's magnitude
// selector (1: its d element), the modulation way (0 normal, 1 the
// open-loop test) and the test way's bridge mask.
inline constexpr int16_t kDcCtlMax_MagSel = 1;
inline constexpr uint16_t kPwmWaySel = 0;
inline constexpr uint16_t kPwmBrgMask_Fix = 7;

// Model constants of the protections.
inline constexpr int32_t kProt_EarlyMargin = 50;  // ms before the trip time
inline constexpr int32_t kAid_RtgEna = 1;
inline constexpr float kAid_VolDifMin = 0.04f;
inline constexpr float kPld_DetLim = 4000.0f;
inline constexpr int32_t kPld_DetLimTm = 500;
inline constexpr float kPld_DetLim2 = 3500.0f;
inline constexpr int32_t kPld_DetLim2Tm = 10;
inline constexpr int kQtxWinLen = 300;  // samples of the two detection windows

// Model constants and settings without a configuration key of the status
// handling and the setpoint paths (their tunable start values).
inline constexpr uint32_t kGriErr_Bit14DlyTm = 0;
inline constexpr int32_t kBrgDcVol_LimTm = 10;
inline constexpr int32_t kAcCtl_RevAmpLimTm = 2000;
inline constexpr int32_t kGriEvt_LimTm1 = 2000;
inline constexpr int32_t kGriEvt_LimTm2 = 750;
inline constexpr float kTmpMon_Max = 100.0f;
inline constexpr int32_t kTmpMon_LimTm = 1500;
inline constexpr float kExtMon_Lim1 = 100000.0f;
inline constexpr uint32_t kExtMon_Lim1Tm = 10000;
inline constexpr float kExtMon_Lim0 = 100000.0f;
inline constexpr uint32_t kExtMon_Lim0Tm = 5000;
inline constexpr int32_t kVolBand_Ena = 1;
inline constexpr float kVolBand_Max = 1.2f;
inline constexpr float kVolBand_Min = 0.75f;
inline constexpr uint32_t kVolBand_OutTm = 1;
inline constexpr uint32_t kVolBand_BackTm = 500;
inline constexpr uint32_t kAmpLimPers_Tm = 120;
inline constexpr float kBatLim_VolDynMarg = 15.0f;
inline constexpr float kBatLim_AmpDynMarg = 10.0f;
inline constexpr float kBatLim_VolHys = 0.01f;
inline constexpr float kBatLim_AmpHys = 0.1f;
inline constexpr int32_t kBatLim_VolDynTm = 10000;
inline constexpr int32_t kBatLim_AmpDynTm = 10000;
inline constexpr uint8_t kAux23_Ena = 1;
inline constexpr int16_t kBrgSup_StartTm = 1000;
inline constexpr int16_t kBrgSup_StopTm = 1700;
inline constexpr float kDcVolSpt_DrpFac = 0.032f;
inline constexpr float kPldEna_VolMin = 0.75f;
inline constexpr float kHzDevCorEna_VolMin = 0.75f;

// The variants of the timed limit element: A signed timer with early
// word; B unsigned, no early word, reset to 0; C unsigned with early word,
// the timer runs down; D as C without early word.
enum class QtxElemVar : uint8_t { A, B, C, D };

// One step of a timed limit element with trip time t_ms (non-negative) and
// bit value bit; exceed and reset are the step's conditions (a NaN input
// meets neither).
void QTX_ProtElement(QtxProtElem& el, QtxElemVar v, int32_t t_ms, uint32_t bit, bool exceed, bool reset);

// Trip time of a frequency or voltage stage: floor(L * fac) + corr,
// saturated to int32, 0 if negative.
int32_t QTX_ProtFloorTm(int32_t l_ms, float fac);
int32_t QTX_ProtCorrTm(int32_t t0, int32_t corr);

// The sections, in the order of the step.
void QTX_GriMngSubRates(QtxT1Step& t, unsigned char* record);
void QTX_Task1InputStage(QtxT1Step& t, bool sub100);
void QTX_SnapshotRead(QtxFastSnapshot& dest, QtxFastSnapshotBuf& src);
void QTX_GriVolMagnitudes(QtxT1Step& t);
void QTX_PllLockChart(QtxT1Step& t);
void QTX_InvVolMonChart(QtxT1Step& t);
void QTX_HzPrc024(QtxT1Step& t);
void QTX_ProtFirstRunReset(QtxT1Step& t);
void QTX_OverCurrentProt(QtxT1Step& t);
void QTX_AntiIslanding(QtxT1Step& t);
void QTX_GriMonWindow(QtxT1Step& t);
void QTX_HzProt(QtxT1Step& t);
void QTX_VolProtSet(QtxT1Step& t, int set);  // 0..3: sets A..D
void QTX_PldSupervision(QtxT1Step& t);
void QTX_HzDifProt(QtxT1Step& t);
void QTX_ProtResultWords(QtxT1Step& t);
void QTX_GriErrLatch(QtxT1Step& t);

// Input stage: the settings of the sections, the fast task's busy-flag
// buffers and the QtxCmdIn values of the step.
void QTX_Task1Settings(QtxT1Step& t);
void QTX_Task1BusyReads(QtxT1Step& t);
void QTX_Task1CmdIn(QtxT1Step& t);

// The slot of task 2's record that task 1 reads.
inline QtxT2ToT1 QTX_T2Slot(const QtxInstanceBlock* b) {
  const uint8_t idx = qtx_rec_field_get<QtxTask2Work, uint8_t>(b, offsetof(QtxTask2Work, ToT1Idx));
  return qtx_rec_field_get<QtxTask2Work, QtxT2ToT1>(b, offsetof(QtxTask2Work, ToT1) + (idx != 0 ? sizeof(QtxT2ToT1) : 0));
}

// Status handling before the charts, in the order of the step.
// One limit timer: counter c in tenths of a step, flag f (0 or v), time
// t_steps (negative counts as 0), decay on release.
void QTX_LimTimer(uint32_t& c, uint16_t& f, uint16_t v, int32_t t_steps, bool cond, bool release, uint32_t decay);
void QTX_LimTimerUpper(uint32_t& c, uint16_t& f, uint16_t v, int32_t t_steps, float x, float lim, float hys,
                       uint32_t decay);
void QTX_LimTimerLower(uint32_t& c, uint16_t& f, uint16_t v, int32_t t_steps, float x, float lim, float hys,
                       uint32_t decay);
int32_t QTX_AddSat32(int32_t a, int32_t b);
void QTX_RevAmpMon(QtxT1Step& t);
void QTX_ExtMonChart(QtxT1Step& t);
void QTX_VolBandChart(QtxT1Step& t);
void QTX_BrgDcVolMon(QtxT1Step& t);
// The DC level while feeding: bit kFltFlgC_DcLvlFeed of the error chart's
// fault source FltFlgC while the bridge feeds (under every command) with
// its DC link below the level its start needed and never below the AC
// line-to-line peak, or in FeedAlt below 0.8 of that peak.
inline constexpr uint32_t kFltFlgC_DcLvlFeed = 1;
void QTX_DcLvlFeedMon(QtxT1Step& t);
void QTX_GriEvtHoldChart(QtxT1Step& t);
void QTX_GriEvtTimers(QtxT1Step& t);
void QTX_GriEvtRptChart(QtxT1Step& t);
void QTX_VirtImpLimMon(QtxT1Step& t);
void QTX_VirtImpLimRptChart(QtxT1Step& t);
void QTX_AmpLimPersChart(QtxT1Step& t);
void QTX_TmpMon(QtxT1Step& t, bool sub100);
void QTX_BatDcLimits(QtxT1Step& t);
void QTX_Debounce(uint16_t in, uint16_t* out, QtxDebounceState* s);
void QTX_GriLimPersChart(QtxT1Step& t, bool sub100);
void QTX_ErrRecFill(QtxT1Step& t);
void QTX_Task1Status(QtxT1Step& t, bool sub100);

// The charts, on the step's records: the error chart, and the operating
// chart's entry in the model's first task-1 period and its step in every
// later one (the operating chart keeps its own record in the block).
void QTX_ErrChart_Clear(QtxT1Step& t);
void QTX_ErrChart_Enter(QtxT1Step& t);  // the first period: ErrOk, words cleared
void QTX_ErrChartRestoreEntry(QtxInstanceBlock* b);  // the same entry on the block
void QTX_ErrChart(QtxT1Step& t);
void QTX_OpChartFirstEntry(QtxT1Step& t);
void QTX_OpChart(QtxT1Step& t);
void QTX_Task1Charts(QtxT1Step& t);

// The helper charts of the switchgear, the bridge release and the
// measurement supervision, on the step's records.
// The external input supervision chart's state ExtOn (op: the operating
// chart's record as the step hands it on) and the step's entry into it.
void QTX_ExtInSupv_On(uint16_t* alive, const QtxOpOut& op, QtxT1Step& t);
void QTX_ExtInSupv_Enter(const QtxOpOut& op, QtxT1Step& t);
void QTX_MainSwChart(QtxOpOut& sta, QtxT1Step& t);
// The stack start sequence (cfg: the configured stacks): the mask of the
// stacks it sequences, and the release check of stack k against the
// DC-link voltage.
void QTX_StkSeqChart(uint16_t& cfg, QtxOpOut& sta, const float (&dcvol)[3], QtxT1Step& t);
void QTX_StkMaskSel(const uint16_t* cfg, const QtxOpOut& sta, uint16_t* res, const QtxT1Step& t);
void QTX_StkSeqSel(int k, const uint16_t* cfg, const QtxOpOut& sta, const float* dcvol, const uint16_t* mask,
                   QtxT1Step& t);
// The plausibility supervision into StkSupvBits: the stack DC voltage
// comparisons (bits 0-3, counters in h) and the sensor-pair range check of
// stack 1, 2, 3 (1 when a pair is out of range on both values).
void QTX_StkSupv(QtxOpOut& sta, QtxT1Step& t);
void QTX_StkVolDifChk(const QtxOpOut& sta, QtxT1Step& t, QtxGriMngHelperWork& h);
int16_t QTX_RngChk6A(const QtxT1Step& t);
int16_t QTX_RngChk6B(const QtxT1Step& t);
int16_t QTX_RngChk6C(const QtxT1Step& t);

// Switchgear control and supervision, bridge start supervision and the
// status record.
void QTX_MismatchSupv(QtxMismatchState& m, uint16_t cap, int mm, uint16_t tm, bool count_first, bool ack,
                      uint32_t& word, uint32_t b, uint32_t b2);
uint16_t QTX_StandbyChart(QtxT1Step& t, const QtxOpOut& op);
void QTX_Switch1(QtxT1Step& t, QtxOpOut& wk);
void QTX_Switch2(QtxT1Step& t, const QtxOpOut& wk);
void QTX_Switchgear(QtxT1Step& t, const QtxOpOut& op, QtxOpOut& wk);
void QTX_BrgStartSupv(QtxT1Step& t, QtxOpOut& wk);
void QTX_StatusRecord(QtxT1Step& t);

// Gradient limiter, DC-link voltage setpoint, setpoint paths and the output
// record.
void QTX_GraLim_Reset(QtxGraLimState* s);
void QTX_GraLim_Disable(float* out, QtxGraLimState* s);
void QTX_GraLim(uint8_t enable, float rise, uint16_t rise_on, float fall, uint16_t fall_on, float start, float x,
                float* out, QtxGraLimState* s);
void QTX_DcVolSetpoint(QtxT1Step& t, bool sub10);
void QTX_HzTestChart(QtxT1Step& t, const QtxOpOut& wk);
void QTX_SetpointPaths(QtxT1Step& t, bool sub10);
void QTX_GriMngOutput(QtxT1Step& t);

// The power helpers: one ramp step of the active-power setpoint (its
// output and flag WGraRmp_Out, WGraRmp_Act), one step of the reconnection
// limit toward va_rtg, and the zero-setpoint test (1 or 0).
void QTX_WGraRmp(float step, float ref, float target, uint8_t jump, float tol, QtxGriMngWork& g);
void QTX_WGraReconRmp(float& lim, uint16_t& done, float step, float va_rtg);
float QTX_SptZeroChk(float w_spt, float w_hi, float w_lo, uint32_t cmd_mod, float var_spt, float lim,
                     uint32_t dl_prd);

// The over- and under-frequency droop: the chart step (in: the frequency,
// then WAct; crv: the twelve curve values, over side first; rmp_done: both
// output ramps at their targets the previous period) and its two entries,
// which take a new base and pin both limits.
void QTX_WCtlHzLoHi(const float* in, const float* crv, const uint8_t* rmp_done, QtxT1Step& t);
void QTX_WCtlHzLoHiUn(const float* in, const float* crv, QtxT1Step& t);
void QTX_WCtlHzLoHiOv(const float* in, const float* crv, QtxT1Step& t);
// The droop chart's first period after it is enabled: Normal, counts 0,
// both limits at their normal values.
void QTX_WCtlHzLoHi_Enter(QtxT1Step& t);

// The grid-forming overcurrent chart's states Ready and Warm (the task
// step runs the others): the enables of the virtual-impedance and the
// current-control handling, the virtual impedance of the previous period
// and the chart's status code (OvAmp_StatusCode).
void QTX_GriFormOvAmpSec(const uint8_t* virt_imp_ena, const uint8_t* ac_ctl_ena, const uint8_t* virt_imp_act_prev,
                         uint16_t* code, QtxT1Step& t);
void QTX_GriFormOvAmpLim(const uint8_t* virt_imp_ena, const uint8_t* ac_ctl_ena, const uint8_t* virt_imp_act_prev,
                         uint16_t* code, QtxT1Step& t);
// The whole chart's step (its first step enters Base), with the
// ride-through latch and the virtual impedance of the previous period.
void QTX_GriFormOvAmpChart(uint8_t frt_latch, const uint8_t* virt_imp_act_prev, QtxT1Step& t, uint8_t& entered);

// The grid-forming overcurrent limiter on its extension x: the start
// values of the model initialisation, the block (current ratio, leaky
// counters, pulse detectors, chart, filtered limits, stack current
// limits), the current limits for the fast task after the ride-through
// detection and the end-of-step update of its filters and delayed copies.
void QTX_OvAmpInit(QtxInstanceBlock* b);
void QTX_OvAmpLimiter(QtxT1Step& t, QtxGriMngOvAmpExt& x);
void QTX_OvAmpFastLimits(QtxT1Step& t, QtxGriMngOvAmpExt& x);
// The current base of the limits (A): the maximum current amp_max, or
// while the normal limit is on the current of the apparent-power limit at
// the filtered voltage, at most GriMng_AmpMax.
float QTX_OvAmpAmpBase(const QtxT1Step& t, const QtxGriMngOvAmpExt& x, float amp_max);
// The ride-through virtual impedance on the same extension: detection and
// switching charts, the reactance and resistance controllers, the
// impedance in ohms and the fast task's flag.
void QTX_VirtImp(QtxT1Step& t, QtxGriMngOvAmpExt& x);
// The under-frequency active power (WCtlLoHz_W, its enable in w) and the
// end-of-step update of the filtered frequency GriMng_HzFil with the
// enable's previous-step copy.
void QTX_WCtlLoHz(QtxT1Step& t, QtxGriMngWSpt& w, QtxGriMngOvAmpExt& x);
void QTX_GriMngHzFilUpdate(QtxT1Step& t, QtxGriMngOvAmpExt& x);

// The volt-watt function: its upper limit w.WCtlVol_WLim (WRtg while off).
void QTX_WCtlVol(QtxT1Step& t, QtxGriMngWSpt& w, QtxGriMngOvAmpExt& x);
// Its stages: the cached curve evaluation (at most 8 of n points; def for
// no point), the turn-on delay, the curve chart (the value at the reference
// point x0 until the curve has left it for delay steps; active: it has left
// it) and its reset, the track-and-hold stage, the limit by the reference
// mode and the phase selection of a voltage.
void QTX_CrvEval(uint16_t n, const float* x, const float* y, uint8_t flag, float def, float u, float* out,
                 QtxCrvChartState& s);
void QTX_OnDelayChart(uint8_t in, uint32_t delay, uint8_t* out, QtxCrvChartWExt& e);
void QTX_CrvChartW(uint16_t n, const float* x, const float* y, uint8_t flag, float def, float u, float x0,
                   uint32_t delay, float* out, uint8_t* active, QtxCrvChartState& s, QtxCrvChartWExt& e);
void QTX_CrvChartW_Reset(QtxCrvChartState& s, QtxCrvChartWExt& e);
float QTX_TrackHold(float x, uint8_t flag, const QtxTrackHoldState& s);
void QTX_TrackHold_Update(uint8_t flag, float value, QtxTrackHoldState& s);
void QTX_TrackHold_Reset(QtxTrackHoldState& s);
float QTX_WLimVol(float x, uint8_t flag, float latch_val, float& latch, uint8_t& prev_flag, float a, float b, float k,
                  int32_t mode, int32_t mode_ref, float hi, float lo);
void QTX_VolPhsSel(const float* x, float divisor, float* out, uint16_t mode);
void QTX_OvAmpUpdate(QtxT1Step& t, QtxGriMngOvAmpExt& x);

// The hysteresis characteristic of the curve charts (n points, at most 8
// used): the during function by the mode in CrvFlags, the layout analysis
// and mode selection (the chart's first call, and any call with CrvRun 0),
// the entry and during function of the two-branch mode, and the second
// branch's value at u (into CrvFall).
void QTX_HysCrv(uint16_t n, const float* x, const float* y, uint8_t reset, float start, float u,
                QtxCrvChartState& s);
void QTX_HysCrv_ModeSel(uint16_t n, const float* x, const float* y, float start, float u, QtxCrvChartState& s);
void QTX_HysCrv_Enter(uint16_t n, const float* x, const float* y, float start, float u, QtxCrvChartState& s);
void QTX_HysCrv_Run(uint16_t n, const float* x, const float* y, uint8_t reset, float start, float u,
                    QtxCrvChartState& s);
void QTX_HysCrv_Fall(uint16_t n, const float* x, const float* y, float u, QtxCrvChartState& s);

// The curve charts' start value: y of the breakpoint nearest to u (of at
// most 8), when the chart has selected once and *reselect is 0; the watt
// chart calls the first, the var chart the second. The crossing chart's
// output on its entry and at each crossing.
void QTX_NearBpSel(const uint32_t* reselect, uint16_t n, const float* x, const float* y, float u,
                   QtxCrvChartState& s);
void QTX_NearBpSel2(const uint32_t* reselect, uint16_t n, const float* x, const float* y, float u,
                    QtxCrvChartState& s);
void QTX_CrossSel_Out(const uint8_t* new_above, float x, float ref, float* out, const QtxCrossSelState& s);

// The ride-through deadband: the classification of the rebuilt voltages
// (0 inside, 1 under, 2 over; mon_mod 0 phase, 1 line-to-line, else both)
// and the chart step with the entry and exit limits.
int QTX_FrtDbClass(float a, float b, float c, float lo, float hi, int32_t mon_mod);
void QTX_FrtDbChart(const float* lo_in, const float* hi_in, const float* lo_out, const float* hi_out,
                    QtxT1Step& t);

// The filter and gradient stages (their state where the caller keeps it):
// a first-order filter (output one step delayed) followed by a rate
// limiter, switched by uint8 flags (B) or by mode words equal to 1; a ramp
// and a filter stage that report reaching the target; the crossing
// selector; the quantiser with its band.
void QTX_FilGraB_Reset(QtxFilGraState* s);
void QTX_FilGra_Reset(QtxFilGraState* s);
void QTX_FilGraB_Disable(QtxFilGraState* s);
void QTX_FilGra_Disable(QtxFilGraState* s);
void QTX_FilGraB(uint8_t enable, float k, float rise, float fall, float start, float x, float* out,
                 QtxFilGraState* s, uint8_t fil_on, uint8_t gra_on);
void QTX_FilGra(uint8_t enable, float k, float rise, float fall, float start, float x, float* out, QtxFilGraState* s,
                int32_t fil_mod, int32_t gra_mod);
void QTX_DualFilGra(float k, float rise, float fall, uint8_t enable, uint8_t rmp_on, float bypass, float* out,
                    uint8_t* reached, QtxDualFilGraState* s, float target);
void QTX_DualFilGra_Reset(QtxDualFilGraState* s, float v);
void QTX_DualFilGra_Disable(QtxDualFilGraState* s);
void QTX_DualFilGra_Update(const float* in, QtxDualFilGraState* s);
void QTX_CrossSel(float x, float ref, uint8_t* flag, float* out, QtxCrossSelState* s);
void QTX_HzQtl(float interval, float x, float* out, QtxHzQtlBand* band);

// The ride-through detection on its statics record f: the slow-task values
// it uses, the expiry chart, the two update charts (of the state of the
// deadband chart) and the whole block.
void QTX_FrtCoef(QtxT1Step& t, QtxGriMngFrt& f);
void QTX_FrtExpiry(QtxT1Step& t, QtxGriMngFrt& f);
void QTX_FrtUpdCharts(int32_t state, QtxGriMngFrt& f);
void QTX_FrtDetect(QtxT1Step& t, bool sub100);
// The voltage-step detector after it (its state on the limiter extension),
// which completes the combined ride-through state Frt_St.
void QTX_FrtStepDet(QtxT1Step& t, QtxGriMngOvAmpExt& x);

// The active-power functions, in the order of the step, on the record
// w: the slow-task values they use, their start values, the set-point
// ramp, the maximum set-point path, the set-point limit chart, the
// frequency, start-up and reconnection limits and the combination (with
// the minimum set-point path). QTX_ActivePower runs them all.
float QTX_WMinCmd(const QtxInstanceBlock* b);
uint8_t QTX_FrtQuiet(const QtxGriMngWSpt& w);
void QTX_WPwrCoef(QtxT1Step& t, QtxGriMngWSpt& w);
void QTX_WSptStart(QtxT1Step& t, QtxGriMngWSpt& w);
void QTX_WSptRamp(QtxT1Step& t, QtxGriMngWSpt& w);
void QTX_WSptMaxStage(QtxT1Step& t, QtxGriMngWSpt& w);
void QTX_WSptLimChart(QtxT1Step& t, QtxGriMngWSpt& w);
void QTX_WHzLimits(QtxT1Step& t, QtxGriMngWSpt& w);
void QTX_WSptMaxMinPath(float limit, float meas, uint8_t* flag, float* start, float* out, QtxCrossSelState* cross,
                        QtxFilGraState* stage, const QtxGriMngWSpt& w, int32_t fil_mod, int32_t gra_mod);
void QTX_WSptCombine(QtxT1Step& t, QtxGriMngWSpt& w);
void QTX_ActivePower(QtxT1Step& t, bool sub100, QtxGriMngOvAmpExt& x);

// The frequency-watt function on the record w: its slow-task values, the
// step (quantiser, chart, characteristic, delay line) and the end-of-step
// update of its output filter.
void QTX_WCtlHz(QtxT1Step& t, QtxGriMngWSpt& w);
void QTX_WCtlHzUpdate(QtxT1Step& t, QtxGriMngWSpt& w);

// The reactive-power functions, in the order of the step, on the record
// x: the slow-task values they use, their start values, the rating in
// force, the limit chart, the command-mode set-point, the volt-var
// characteristic, the voltage loop, the power-factor characteristic and
// the set-point selection with the tan phi limit (into VArSpt_Tot and
// VArTanPhi_Lim); QTX_ReactivePower runs them all, QTX_VArClosing keeps
// their end-of-step values.
void QTX_VArCoef(QtxT1Step& t, QtxGriMngVArExt& x);
void QTX_VArStart(QtxGriMngVArExt& x);
void QTX_VArRtgAct(QtxT1Step& t, QtxGriMngVArExt& x);
void QTX_VArLimChart(QtxT1Step& t, QtxGriMngVArExt& x);
void QTX_VArSptCmd(QtxT1Step& t, QtxGriMngVArExt& x);
void QTX_VArCtlVol(QtxT1Step& t, QtxGriMngVArExt& x);
void QTX_VArCtlVolPI(QtxT1Step& t, QtxGriMngVArExt& x);
void QTX_PFCtlW(QtxT1Step& t, QtxGriMngVArExt& x);
void QTX_VArSptSel(QtxT1Step& t, QtxGriMngVArExt& x);
void QTX_ReactivePower(QtxT1Step& t, bool sub100, QtxGriMngOvAmpExt& ov);
void QTX_VArClosing(QtxT1Step& t);
// The small functions of the reactive-power path (the B names are
// identical copies) and its filter and gradient stage, which holds its
// output while disabled (or clears it when hold_mod equals hold_ref).
float QTX_WNorm(float x, float a, float b);
void QTX_QuadSel(float a, float b, float* out, float c1, float c2, float c3, float c4);
float QTX_VArQuadScale(float q, float p, float w_neg, float w_pos, float c1, float c2, float c3, float c4,
                       int32_t mode);
float QTX_VArQuadScaleB(float q, float p, float w_neg, float w_pos, float c1, float c2, float c3, float c4,
                        int32_t mode);
float QTX_Vol3Sel(const float* v, float d, int32_t mode);
float QTX_Vol3SelB(const float* v, float d, int32_t mode);
float QTX_Line2Pt(float x, const float* xs, const float* ys);
float QTX_VArFilGra(float k, float rise, float fall, float start, uint8_t enable, float x, QtxVArFilGraState* s,
                    int32_t fil_mod, int32_t gra_mod, int32_t hold_mod, int32_t hold_ref);
void QTX_VArFilGra_Update(uint8_t enable, QtxVArFilGraState* s);
// Reactive power by active power: its curve chart (out: the curve at u
// while the hold output is set, else the value at the breakpoint nearest
// x0; active: the two differ) and the whole block into VArCtlW_VArSpt.
// The var chart is the watt chart's body with the second copy of the
// nearest-breakpoint selection.
void QTX_CrvChartVAr(uint16_t n, const float* x, const float* y, uint8_t flag, float def, float u, float x0,
                     uint32_t delay, float* out, uint8_t* active, QtxCrvChartState& s, QtxCrvChartWExt& e);
void QTX_VArCtlW(QtxT1Step& t, QtxGriMngVArExt& x, QtxCrvChartWExt& e);

// The apparent-power derating (the five limits vlim under the apparent
// power at voltage u, the set-point VADrt_WSpt) and the current set-points
// with the ride-through currents, on the record c.
void QTX_VADrtLimits(QtxT1Step& t, const QtxGriMngCurSpt& c, float u, float* vlim);
void QTX_VADerating(QtxT1Step& t, const QtxGriMngCurSpt& c);
void QTX_CurSetpoints(QtxT1Step& t, QtxGriMngCurSpt& c);

// The status words: the grid-event pulse stretcher, the status bits, the
// flags of the binding active-power limit, the reason of the limitation
// (from the fast task's flags in QtxWLimIn), its reporting chart and the
// zero-power supervision.
struct QtxWLimIn {
  uint8_t DcCtl_LimAct, DcsAmp_CeilFlg, DcCtl_VecLenCtlAct, GriForm_DcVolLimAct, GriForm_DcAmpLimAct;
  uint8_t GriForm_DLimAct, GriForm_DLimAtVol, AcCtl_AmpMaxByVA, Dcs_AmpLimAct, Dcs_LimSelAct, Dcs_ModAct;
  uint8_t FrtPro_FrtAct, AmpDCut;
  uint16_t DcsSrc_VolLimSel;
};
void QTX_GriEvtHold(QtxT1Step& t, QtxGriMngCurSpt& c);
void QTX_StaBits(QtxT1Step& t, QtxGriMngCurSpt& c);
void QTX_WLimFlags(QtxT1Step& t, QtxGriMngCurSpt& c, const QtxGriMngWSpt& w);
int32_t QTX_WLimReason(const QtxWLimIn& in, const QtxGriMngCurSpt& c, const QtxGriMngWSpt& w,
                       const QtxGriMngWork& g);
void QTX_WLimCodeChart(int32_t code, QtxGriMngCurSpt& c, QtxGriMngWork& g);
void QTX_WLimCode(QtxT1Step& t, QtxGriMngCurSpt& c, const QtxGriMngWSpt& w);
void QTX_PwrZeroSup(QtxT1Step& t, QtxGriMngCurSpt& c);

// The task's outputs and end-of-step updates: the slow-task values of
// these sections, the hand-over of the current set-points, the power
// limits for the fast task, the measured powers and the closing updates;
// QTX_PowerOutputs runs the sections from the derating on.
void QTX_CurSptCoef(QtxT1Step& t, QtxGriMngCurSpt& c, QtxT1Xfer& x);
void QTX_Task1OutA(QtxT1Step& t, QtxGriMngCurSpt& c, const QtxGriMngOvAmpExt& ov);
void QTX_Task1PwrLimits(QtxT1Step& t, QtxGriMngCurSpt& c, const QtxGriMngWSpt& w);
void QTX_Task1MeasPower(QtxT1Step& t, QtxGriMngCurSpt& c, const QtxGriMngWSpt& w, const QtxT1Xfer& x);
void QTX_Task1PwrClosing(QtxT1Step& t, QtxGriMngCurSpt& c, QtxGriMngWSpt& w);
void QTX_PowerOutputs(QtxT1Step& t, bool sub100, QtxGriMngOvAmpExt& ov);

// The hand-over to the fast task, task 2 and task 3 (blocks A to D of the
// outputs and their closing part).
void QTX_Task1OutAFast(QtxT1Step& t, const QtxGriMngCurSpt& c, const QtxGriMngOvAmpExt& ov);
void QTX_Task1OutA2(QtxT1Step& t);
void QTX_Task1OutB(QtxT1Step& t);
void QTX_Task1OutC(QtxT1Step& t, const QtxT1Xfer& x);
void QTX_Task1OutD(QtxT1Step& t);
void QTX_Task1XferClosing(QtxT1Step& t, QtxT1Xfer& x);
void QTX_Task2BufWrite(const float* a, const float* b, const float* c, const float* v,
                       uint8_t (&buf)[sizeof(QtxTask2Ext)]);

// Closing updates.
void QTX_TmpMonUpdate(QtxT1Step& t);
void QTX_Task1Closing(QtxT1Step& t, bool sub10, bool sub100);

}  // namespace korva
