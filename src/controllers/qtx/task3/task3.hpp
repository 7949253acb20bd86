// The blocks of the QTX task 3 that its sections share: the eight-channel
// edge detectors and delays, the pulse chart, the DC/DC system chart and
// the sections of the step.
#pragma once

#include <cstdint>

#include "controllers/qtx/task3/task3_state.hpp"

namespace korva {

struct QtxInstanceBlock;
struct QtxParameters;
struct QtxFastHandOver;
struct QtxFastHandOverB;
struct QtxGriFormLimIn;
struct QtxDcBandIn;
struct QtxDcsLimIn;
struct QtxDcsVolIn;
struct QtxVecLenIn;
struct QtxTask2Ext;

// The double-precision epsilon by which the supervision's delay times are
// shortened, and the margin kept below each DC/DC unit's limit (kW).
inline constexpr double kQtxDlyEps = 2.220446049250313e-16;
inline constexpr float kDcDc_LimMarg = 20.0f;

// --------------------------------------------- eight-channel blocks ---
// Edge detectors: with enable > 0 each out[i] is set to the edge seen on
// channel i; otherwise out is left as it is.
void QTX_RiseEdge8(double enable, const uint8_t* now, const uint8_t* prev, uint8_t* out);
void QTX_FallEdge8(double enable, const uint8_t* now, const uint8_t* prev, uint8_t* out);
// Delays: the enabled edges (edge[0] rising, edge[1] falling) reload the
// timer with the delay time; the timer falls by step every call. A disabled
// call (enable 0) leaves outputs and state as they are.
void QTX_OnDelay8(uint8_t enable, const uint8_t* in, double delay, uint8_t* out, const double* edge,
                  QtxDelay8State* state, double step);
void QTX_OffDelay8(uint8_t enable, const uint8_t* in, double hold, uint8_t* out, const double* edge,
                   QtxDelay8State* state, double step);

// ------------------------------------------------------- pulse chart ---
// A true input becomes 10 steps on, 51 steps off, repeated.
void QTX_PulseChart(uint8_t input, uint8_t* out, QtxPulseChartState* state);
QtxPulseChartState* QTX_PulseChart_Init(QtxPulseChartState* state);

// ------------------------------------------------ DC/DC system chart ---
// The chart's inputs, built by the step before each chart step.
struct QtxDcDcSysIn {
  int32_t DcDc_SysOpCode;
  int32_t DcDc_SysFlt;
  int32_t DcDc_SysDcOk;
};
// The chart's codes: C names its step, S is the DC/DC system state.
struct QtxDcDcSysCodes {
  int32_t C;
  int32_t S;
};
void QTX_DcDcSysChart(const QtxDcDcSysIn* in, QtxDcDcSysChartState* chart, QtxDcDcSysCodes* codes);
// The stop flag of this step (the start permission stays false here).
bool QTX_DcDcSysChartCond(const QtxDcDcSysIn* in, int32_t c, bool* start);
void QTX_DcDcSysChartSeq(QtxDcDcSysChartState* chart, QtxDcDcSysCodes* codes, bool stop);
void QTX_DcDcSysChartSeqExit(QtxDcDcSysChartState* chart);
void QTX_DcDcSysChartRun(const QtxDcDcSysIn* in, QtxDcDcSysChartState* chart, QtxDcDcSysCodes* codes, bool stop);
// The system state S from the operating code and the previous step's C.
int32_t QTX_DcDcSysState(int32_t op, int32_t c);

// ------------------------------------------------ unit command decode ---
// The pulse code of a command word: 3 for bit 15, else 2 for bit 1, else 1
// for bit 0, else 0; QTX_StaDecode also records its first run in flags.
void QTX_StaDecode(uint16_t word, uint32_t* out, uint32_t* flags);
void QTX_StaDecodeCore(uint16_t word, uint32_t* out);
// The command latch of one unit: Off (0), Hold3 (3), Hold7 (7).
uint32_t QTX_UntCmdLatch(uint16_t word, uint32_t* state);

// ------------------------------------------------------- stage chart ---
// The constant settings of one stage chart: the enables of the three
// turn-off delays, the delays' edge enables and times.
struct QtxStage8ChartParams {
  uint8_t OffDlyAEna;
  uint8_t OffDlyBEna;
  uint8_t OffDlyCEna;
  double OnEdge[2];   // the turn-on delays' edge enables
  double OffEdge[2];  // the turn-off delays'
  double TmA;         // both A delays
  double TmB;         // both B delays
  double TmC;         // both C delays
};
// The settings both DC/DC instances use.
extern const QtxStage8ChartParams kQtxStage8ChartParams;
// One step over the eight units: out is the smaller of the request lim and
// a tracked limit that never falls below the actual value (now or 40 steps
// before) and drops to it when a unit stays short of its reference.
void QTX_Stage8Chart(uint8_t enable, const float* act, float gate, const float* lim, const uint8_t* graEna,
                     const uint8_t* devEna, const float* ref, float* out, const QtxStage8ChartParams* par,
                     QtxStage8ChartState* st);
void QTX_Stage8Chart_Reset(QtxStage8ChartState* st);
void QTX_Stage8Chart_Disable(QtxStage8ChartState* st);

// ---------------------------------------------- eight-channel helpers ---
// The single-precision sum from channel 0 upwards.
float QTX_Sum8(const float* v);
// Shares what exceeds each channel's limit among the channels with
// headroom, by weight, until the excess is 0.01 or less (out may be req).
void QTX_WgtAlloc8(const float* req, const float* weight, const float* limit, float* out);
// Edge detectors on flags passed by value (enable > 0, else out is kept).
void QTX_RiseEdge8Val(double enable, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5,
                      uint8_t c6, uint8_t c7, const uint8_t* prev, uint8_t* out);
void QTX_FallEdge8Val(double enable, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5,
                      uint8_t c6, uint8_t c7, const uint8_t* prev, uint8_t* out);

// ------------------------------------------------ DC/DC power limits ---
// A state-of-charge ratio x (percent / 2) held to [0, 1] and shaped by the
// mode: 0 gives 1, 2 the square root, any other mode x itself.
float QTX_SocRatio(float x, uint16_t mode);
// The battery-priority chart: its output drops once over has held on the
// step that enters Wait and 20 steps more; it returns on a step without.
void QTX_BatPriChart(bool over, uint8_t* chart, uint8_t* cnt, uint16_t* rdy);

// ------------------------------------------------ one-minute averages ---
// One run of the six averages with task 1's enable and this run's DC,
// AC and reactive powers.
void QTX_Avg1MinSection(QtxTask3Avg* a, uint16_t ena, float dcw, float acw, float var);

// ------------------------------------------- conversion-ratio estimate ---
// The raw ratio of output over input power from task 2's AC power P and
// DC power D, 0 below 5 kW of the driving quantity, at most 1.
float QTX_EffRatioRaw(float p, float d);
// The bypassable filter of the ratio: returns the estimate; a change from
// bypassed (r < 0.9) to in use restarts it from r.
float QTX_EffRatioFilter(float r, float k, uint8_t* byp_prev, uint8_t* fil_init, float* fil);

// ------------------------------------------------ DC/DC power sharing ---
// The inputs of the sharing, all formed earlier in the run.
struct QtxDcDcShareIn {
  const float* soc;       // [8] state of charge, percent
  const float* soh;       // [8] state of health, percent
  const uint8_t* run;     // [8] the unit has kind 5
  const float* dsch_max;  // [8] 0 or positive
  const float* cha_max;   // [8] 0 or negative
  float lo_bnd;           // its positive part is the total discharge bound
  float wspt;             // its negative part is the total charge bound
  const float* wfil;      // [8] the units' filtered powers
};
// What the sharing keeps: the total-power filter with its first-run flag
// and the flag of the weighted sharing.
struct QtxDcDcShareKeep {
  float* wtot_fil;
  uint8_t* wtot_fil_init;
  uint8_t* bal_active;
};
void QTX_DcDcShare(const QtxDcDcShareIn& in, uint8_t bal_ena, QtxDcDcShareKeep keep, QtxDcDcShare* sh);

// ------------------------------------------ DC/DC balance supervision ---
struct QtxDcDcBalOut {
  uint8_t DcDc_DschHold[8];
  uint8_t DcDc_ChaHold[8];
  uint8_t DcDc_DschAtLim[8];
  uint8_t DcDc_ChaAtLim[8];
  uint8_t latch[8];  // the lagging latch of this run
  float up[8];       // discharge limit of each unit
  float lo[8];       // charge limit
};
// The lagging supervision and the power windows from the sharing and the
// limits; set_dly and rst_dly are the two turn-on delays.
void QTX_DcDcBalance(const QtxDcDcShare& sh, const float* dsch_max, const float* cha_max, const float* dsch_rtg,
                     const float* cha_rtg, QtxDelay8State* set_dly, QtxDelay8State* rst_dly, QtxDcDcBalState* st,
                     QtxDcDcBalOut* out);
// What the next run reads of this run's balance supervision.
void QTX_DcDcBalanceKeep(const QtxDcDcBalOut& out, int k, QtxDcDcBalState* st);

// ------------------------------------- PLL design and pulse number ---
// A magnitude held at least 1e-9, its sign kept (0 gives +1e-9).
float QTX_FloorMag(float x);
// The gains of a PI loop for settling time t and damping ratio d, kp and
// ki scaled by k, then inverse = 1/(kp + ki) and c = 1 - exp(-ki/kp).
struct QtxPllGains {
  float kp;
  float ki;
  float inv;
  float c;
};
QtxPllGains QTX_PllDesign(float t, float d, float k);
// The inverter loop and the filters of its region; the second part after
// the transformer set; the pulse number and the synchronisation loop; the
// grid-monitoring loop. In this order in the step.
void QTX_T3PllInv(const QtxParameters& p, QtxFastHandOver& in, QtxFastHandOverB& hb, QtxTask3Coef& c);
void QTX_T3PllInvB(const QtxParameters& p, QtxFastHandOver& in, QtxTask3Work& t, QtxTask3Coef& c);
void QTX_T3PulseNumber(const QtxParameters& p, int32_t sel_mod, uint16_t cmd_flags, QtxFastHandOver& in,
                       QtxTask3Coef& c);
void QTX_T3PllGriMon(const QtxParameters& p, QtxFastHandOver& in, QtxTask3Coef& c);

// ---------------------------------------------------- modulation mode ---
// The chart's state word is consistent (a restored block may be damaged).
bool QTX_SvmChartStateOk(uint32_t st);
// One step of the mode chart: m is the chart's mode, cnt its step counter.
void QTX_SvmModeChart(int32_t mod, float isum, float amp_rtg, float dcvol2, float dcvol, uint32_t* state,
                      uint8_t* cnt, int32_t* m);
// The merged mode of selector sel, commanded mode c and chart mode m; 1 on
// the merge's first run.
int32_t QTX_SvmMerge(uint16_t sel, int32_t c, int32_t m, uint32_t* state);
// The section: delay values, constants, chart, merge and publication.
void QTX_T3Modulation(QtxInstanceBlock* b, QtxTask3Work& t, QtxTask3Svm& s);

// ------------------------------------------ grid-forming coefficients ---
// The tunable statics the coefficient sections read, taken by the step
// before the sections run.
struct QtxT3CoefStatics {
  float GriForm_AcCtl_PhsAngDlTm;  // ms
  float GriForm_VolPsFilTm;        // s
  float GriForm_Frt_AmpCtlRKp;
  float GriForm_Frt_AmpCtlRKi;
  float GriForm_Frt_AmpCtlPsQSpt;
  float AcCtl_AmpDSptFilTm;        // s
  float Dcs_GriPriCtlKp;
};
// The statics of the current instance's image.
QtxT3CoefStatics QTX_T3CoefStaticsGet();
// The peak phase current ((2/3)·1000·S)·r of a rating S (kW, kvar or kVA;
// 1 when not above 1) at the peak phase voltage 1/r.
float QTX_T3AmpBase(float rating, float r);
// The alpha-beta voltage controller and the harmonic controllers (task 1);
// the droops and current limiters (the fast task's values into lim and hb,
// the rest into d); the ride-through and overcurrent values (task 1) from
// the filter reactance of this step.
void QTX_T3GfmAcVol(const QtxParameters& p, const QtxT3CoefStatics& st, QtxT3GfmAcVol& a);
void QTX_T3GfmDroop(const QtxParameters& p, const QtxT3CoefStatics& st, QtxT3GfmDroop& d, QtxGriFormLimIn& lim,
                    QtxFastHandOverB& hb);
void QTX_T3GfmFrt(const QtxParameters& p, const QtxT3CoefStatics& st, float sf_react, QtxT3GfmFrt& f);
// The current-limit gain sets, the voltage setpoint ramps (limits into hb,
// the enable pairs into m), the D-current setpoint filter (into in) and,
// while their functions are active, the DC-link filter and the DC ramp.
void QTX_T3GfmRamps(const QtxParameters& p, const QtxT3CoefStatics& st, QtxT3GfmRamp& m, QtxFastHandOverB& hb,
                    QtxFastHandOver& in);
// The DC source and DC-link values (the DC band limiters' and the DC-link
// voltage controller's into the fast task's records).
void QTX_T3DcCoef(const QtxParameters& p, const QtxT3CoefStatics& st, QtxT3DcCoef& c, QtxDcBandIn& band,
                  QtxFastHandOver& in, QtxDcsLimIn& dcs, QtxDcsVolIn& dv);
// A gradient correction: 1 for gra_corr above 0.999, else gra_corr/0.94
// times the factor of the 8-point table (bp, fac) at gra, held to 0.8 .. 1;
// with the current gradient's table and the active-power ramps' table.
float QTX_T3GraCorr(float gra_corr, float gra, const float* bp, const float* fac);
float QTX_T3AmpGraCorr(float gra_corr, float amp_gra);
float QTX_T3WGraCorr(float gra_corr, float gra);
// Task 1's ride-through current limits and ramps; then its copies, times,
// reference filters and reactive-current curves.
void QTX_T3FrtAmpLim(const QtxParameters& p, QtxT3Frt& f);
void QTX_T3FrtCoef(const QtxParameters& p, QtxT3Frt& f);
// Task 1's active-power block (wgra_in: the command's working gradient),
// the volt-watt values with the start ramp, and the reactive-power block.
void QTX_T3PwrActive(const QtxParameters& p, float wgra_in, QtxT3Pwr& w);
void QTX_T3PwrVoltWatt(const QtxParameters& p, QtxT3Pwr& w);
void QTX_T3PwrReactive(const QtxParameters& p, QtxT3Pwr& w);
// Task 1's frequency-watt values: the droop, the over- and under-frequency
// ramps and curves, the battery characteristic and the frequency filter
// of time constant hz_fil_tm.
void QTX_T3HzCoef(const QtxParameters& p, float hz_fil_tm, QtxT3Hz& h);
// The fast task's anti-islanding filters; task 1's grid-voltage filter and
// the phase-offset rotation; the fast task's auxiliary gain set and
// filters; task 1's power-factor curve.
void QTX_T3AidCoef(const QtxParameters& p, QtxT3Aux& a);
void QTX_T3PldRot(const QtxParameters& p, QtxT3Aux& a);
void QTX_T3AuxGains(const QtxParameters& p, QtxT3Aux& a);
void QTX_T3PfCurve(const QtxParameters& p, QtxTask3Work& t);
// Task 1's reactive-power setpoint filter and rate limiter (into v), and
// the volt-var curve with its filters, limits and the reference voltage's
// adaptation (what task 1 takes over into k, the rest into v).
void QTX_T3VArCoef(const QtxParameters& p, QtxT3VAr& v, QtxT3ToT1& k);
// Task 1's power-control values and the fast task's filter reactance,
// phase rotation and auxiliary term; the two equal transformer impedance
// sets of the fast task (the first into hb, the second into in).
void QTX_T3PwrCtl(const QtxParameters& p, QtxT3PwrCtl& c, QtxFastHandOverB& hb);
void QTX_T3ImpAdpt(const QtxParameters& p, QtxFastHandOverB& hb, QtxFastHandOver& in);
// The DC vector-length characteristic, gains, filter and limits.
void QTX_T3VecLenCoef(const QtxParameters& p, QtxVecLenIn& v);

// ------------------------------- output filter and controller gains ---
// A direct gain set {kp, ki·ts, 1/(kp + ki·ts), 1}, kp and ki 0 when
// negative, the inverse 0 when their sum is not positive.
void QTX_T3GainSet(float kp, float ki, float ts, float* set);
// The filter constants, the current-controller gain set, the high-dynamic
// chart's settings and the voltage-controller gain set; later in the step
// the voltage setpoint's rise and fall limits.
void QTX_T3CtlGains(const QtxParameters& p, QtxTask3Gains& g);
void QTX_T3VolDQSptLimits(const QtxParameters& p, QtxTask3Gains& g);

// ------------------------------------------- ride-through test settings ---
// Written only while the fast task's test function is active.
void QTX_T3FrtTest(const QtxParameters& p, QtxFastHandOver& in, QtxTask3Work& t, QtxTask3Coef& c);

// ------------------------------------ rate pairs and test transfer ---
// Task 1's ramp pairs and task 2's operating-point chart values; with
// xfer_rdy set (task 1's frequency-test chart has run) also the test's
// frequency offset and the two-slot buffers of its mode word and time.
void QTX_T3RatePairs(const QtxParameters& p, uint8_t xfer_rdy, QtxT3ToT1Spt& k, QtxTask2Ext& e);

}  // namespace korva
