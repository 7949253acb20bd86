// The QTX fast control task's sections and the blocks they share. One
// step (QtxFastStep) runs the sections in their fixed order on the task's
// records in the block.
#pragma once

#include <cmath>
#include <cstdint>

#include "controllers/qtx/qtx_frame.hpp"

namespace korva {

// Single-precision constants of the task.
inline constexpr float kQtxTs = 0.00016666666f;   // 1/6000 s
inline constexpr float kQtx2Pi = 6.2831855f;
inline constexpr float kQtxPi = 3.1415927f;
inline constexpr float kQtxThird = 0.33333334f;
inline constexpr float kQtxTwoThirds = 0.6666667f;
inline constexpr float kQtxInvSqrt3 = 0.57735026f;
inline constexpr float kQtxNomPrd = 16666.0f;     // carrier period in 100 MHz ticks at 6000 Hz

// What one step works on: the task's records in place in the block. The
// hand-over records (h, glIn, vlIn, dbIn, arIn) and task 3's gains are the
// slower tasks' and only read here.
struct QtxFastStep {
  explicit QtxFastStep(QtxInstanceBlock* blk);
  QtxInstanceBlock* b;
  QtxFastWork& w;          // the task's work record
  QtxFastSyncWork& y;      // the grid synchronisation's record
  QtxGriFormSyncWork& g;   // the grid-forming synchronisation branch
  QtxFastHandOverB& h;     // the further hand-overs of the slower tasks
  QtxInvAmpWork& a;        // the current processing and the publication
  QtxGriFormLimIn& glIn;   // the current limitation's hand-overs
  QtxGriFormLimWork& gl;   // and its state
  QtxAbEnaWork& ab;        // the alpha-beta enable and the DQ freeze
  QtxVecLenIn& vlIn;       // the vector-length block's hand-overs
  QtxVecLenWork& vl;       // and its state
  QtxDcBandIn& dbIn;       // the DC band limiters' hand-overs
  QtxDcBandWork& db;       // and their state
  QtxNotchWork& nt;        // the DC-link notch's and the d setpoint filter's flags
  QtxVolDQWork& vd;        // the dq voltage controller's state
  QtxSvmWork& sv;          // the modulation, the pulse release and the step chart
  QtxPldWork& pl;          // the rotating-frame damping
  QtxAmpRefIn& arIn;       // the current references' hand-overs
  QtxAmpRefWork& ar;       // and their state
  QtxAmpDQCtlWork& cc;     // the dq current controllers and voltage setpoints
  QtxVolNsDQWork& vn;      // the negative-sequence dq voltage controller
  QtxFrtTestWork& ft;      // the ride-through test sequence
  QtxVecLenRefWork& vr;    // the vector-length reference
  QtxFastDcsExt& dx;       // the DC-side limits (the block's extension)
  QtxFastFreqExt& fx;      // the droop and the DC-side voltage control (extension)
  QtxFastFrtExt& fr;       // the ride-through block and the alpha-beta controllers (extension)
  QtxTask3Gains& t3g;      // task 3's filter constants and controller gains (as task 3 left them)
  QtxFastSnapshot& snap;   // the snapshot source (PllGriMonPub first)
  QtxPllOut& griMon;       // the published grid-monitoring record (placed)
  float va = 0.0f, vb = 0.0f, vc = 0.0f;              // grid-point phase voltages of this step
  float inv_va = 0.0f, inv_vb = 0.0f, inv_vc = 0.0f;  // inverter-point phase voltages
  float pwmPrdRto = 0.0f;  // placed, read and written through the step
  uint16_t brgMaskRls = 0;  // the released bridges: the mask while the pulses are enabled
};

// An enabled block: the step's phase from its enable and the flag of
// whether it ran in the previous step (which it updates). Enter runs the
// enable actions and then the block, Leave the disable actions once.
enum class QtxBlk { Off, Enter, Run, Leave };
inline QtxBlk qtx_block(uint8_t& ran, bool ena) {
  const bool was = ran != 0;
  ran = ena ? 1 : 0;
  if (ena) return was ? QtxBlk::Run : QtxBlk::Enter;
  return was ? QtxBlk::Leave : QtxBlk::Off;
}

// The two-branch limit controller of a current or a DC band: gains kp,
// ki (per step) and kaw, output clamp C, second-integrator factor K2, down
// gain G, rate clamp R; thetaMod selects the activity rule.
struct QtxLimCtl2Par {
  float kp, ki, aw, C, K2, G, R;
  bool thetaMod;
};
struct QtxLimCtl2Out {
  float P, I, Out;  // proportional and integral terms of the excess, output
  bool ActLo, ActHi;  // the band's lower and upper limit acts
};
// One step on the band [m, M] and the value x; neg: the gains are negative
// (each branch then takes the other limit).
QtxLimCtl2Out QTX_LimCtl2(QtxLimCtl2& c, const QtxLimCtl2Par& p, float m, float M, float x, bool neg);

// x within [lo, hi].
inline float qtx_clamp(float x, float lo, float hi) { return x > hi ? hi : (x < lo ? lo : x); }

// Float-to-integer conversions: saturating, NaN gives 0.
inline uint16_t qtx_f2u16(float x) {
  if (!(x == x)) return 0;
  if (x <= 0.0f) return 0;
  if (x >= 65535.0f) return 65535;
  return static_cast<uint16_t>(x);
}

// A field of another task's record, by its offset in the record.
template <class R, class T>
inline T qtx_field_get(const QtxInstanceBlock* b, std::size_t off) {
  constexpr QtxAllocEntry e = kQtxAlloc[QtxRecOf<R>::id];
  static_assert(e.area == QtxStateArea::Work);
  return qtx_work_get<T>(b, e.off + off);
}
template <class R, class T>
inline void qtx_field_put(QtxInstanceBlock* b, std::size_t off, const T& v) {
  constexpr QtxAllocEntry e = kQtxAlloc[QtxRecOf<R>::id];
  static_assert(e.area == QtxStateArea::Work);
  qtx_work_put<T>(b, e.off + off, v);
}

// A chart of the pulse release or the step chart in the shared chart word
// of QtxSvmWork: a 2-bit state and its first-run bit from bit sh on.
inline constexpr int kChFrtPro = 0, kChPkLim = 3, kChPkLimBlk = 6, kChFrtHiGra = 9;
inline uint32_t qtx_ch_state(uint32_t w, int sh) { return (w >> sh) & 3u; }
inline bool qtx_ch_done(uint32_t w, int sh) { return (w >> (sh + 2)) & 1u; }
inline void qtx_ch_set(uint32_t& w, int sh, uint32_t st) { w = (w & ~(7u << sh)) | ((st & 3u) << sh) | (4u << sh); }
inline void qtx_ch_clear(uint32_t& w, int sh) { w &= ~(7u << sh); }
// The limit-flag chart of a controller (state 1 Check, 2 Free, 3 Limited,
// bit 2 active) on the condition c; the flag changes only where the chart
// says.
inline void qtx_lim_chart(uint8_t& ch, uint8_t& flag, bool c) {
  constexpr uint8_t kCheck = 1, kFree = 2, kLimited = 3, kActive = 4;
  if (!(ch & kActive)) {
    ch = kActive | kFree;
    flag = 0;
    return;
  }
  switch (ch & 3u) {
    case kCheck:
      ch = kActive | (c ? kLimited : kFree);
      flag = c ? 1 : 0;
      break;
    case kFree:
      if (c) {
        ch = kActive | kLimited;
        flag = 1;
      }
      break;
    default:  // Limited, and a state 0 of an active chart
      ch = kActive | kCheck;
      break;
  }
}
// A step counter that stops at lim.
inline void qtx_count(uint32_t& n, uint32_t lim) {
  if (n < lim) ++n;
}

// The table sine and cosine of the modulation and the ride-through block
// (QtxSinTab: sin(2 pi i/8192), no interpolation).
float qtx_tab_sin(float x);
inline float qtx_tab_cos(float x) { return qtx_tab_sin(x + 1.5707964f); }

// The 30-degree sector (1 .. 12, 0 when no rule holds) of the six
// comparison flags, and the sector's three duty cycles with the ramped
// zero-vector share k of the mode.
void QTX_Sector12(uint8_t f0, uint8_t f1, uint8_t f2, uint8_t f3, uint8_t f4, uint8_t f5, uint32_t* sector);
void QTX_Sector12_Init(uint32_t* out);
void QTX_Sector12_Reset(uint32_t* out);
void QTX_SectorMod(uint32_t mode, float a, float b, float c, int32_t sector, float rate1, float rate2, float* d1,
                   float* d2, float* d3, float* k);
void QTX_SectorMod_Init(float* d1, float* d2, float* d3);
void QTX_SectorMod_Reset(float* d1, float* d2, float* d3, float* k);

// Sections of the step.
void QTX_FastRateCounters(unsigned char* record);
void QTX_NspOfsStep(QtxFastStep& s);
void QTX_MeasConv(QtxFastStep& s);
void QTX_GriSyncStep(QtxFastStep& s);
void QTX_VolGriMonStep(QtxFastStep& s);
void QTX_VolLLGriResStep(QtxFastStep& s);
void QTX_InvSyncStep(QtxFastStep& s);
void QTX_GriFormSync(QtxFastStep& s, bool entering);
void QTX_VolLLResStep(QtxFastStep& s);
void QTX_DcVolSelStep(QtxFastStep& s);
void QTX_PwmPrdWord(QtxFastStep& s);
void QTX_InvAmpStep(QtxFastStep& s);
void QTX_InvAmpPublish(QtxFastStep& s);
void QTX_GriFormInStage(QtxFastStep& s);
void QTX_GriFormCurLim(QtxFastStep& s);
void QTX_VecLenCtlStep(QtxFastStep& s);
void QTX_GriFormDcBand(QtxFastStep& s);
void QTX_VecLenRefStep(QtxFastStep& s);
void QTX_FrtTestStep(QtxFastStep& s);
void QTX_VolDQCtlStep(QtxFastStep& s);
void QTX_AbEnaStep(QtxFastStep& s);
void QTX_DclNotchStep(QtxFastStep& s);
void QTX_DcsLimStep(QtxFastStep& s);
void QTX_GriFormDroopStep(QtxFastStep& s);
void QTX_DcsVolCtlStep(QtxFastStep& s);
// The DC source chart of the DC-side voltage control: the step in Mode5 or
// into it, the entry and body of Normal, the entries of Mode5's sub-states.
void QTX_DcsSrc_Chart(const int32_t* dcMod, const uint16_t* sel, const float* vup, const float* thr, const double* win,
                      const uint8_t* hiDynEna, QtxFastStep& s);
void QTX_DcsSrc_Normal(const int32_t* dcMod, const float* thr, const double* win, const uint8_t* hiDynEna,
                       QtxFastStep& s);
void QTX_DcsSrc_Pos(QtxFastStep& s);
void QTX_DcsSrc_Neg(const float* vup, QtxFastStep& s);
void QTX_DcsSrc_Sel1(const float* vup, QtxFastStep& s);
// One call of the current ceiling's tracking state.
void QTX_DcsAmpCeil(const float* step, const uint32_t* cntLim, QtxFastStep& s);
// Section 12, the ride-through block (mode 8); task 3's coefficients of
// the alpha-beta blocks taken at RateCnt1 = 1; its entry part gives the
// uncompensated reference vu (alpha, beta).
void QTX_FrtBlkStep(QtxFastStep& s);
void QTX_FrtCoefTake(QtxFastStep& s);
void QTX_FrtBlkEntry(QtxFastStep& s, float* vu);
// Section 13: the harmonic and DC-component controllers, the alpha-beta
// current controller and the total alpha-beta voltage reference.
void QTX_HarmCtlStep(QtxFastStep& s);
void QTX_AmpABCtl(QtxFastStep& s);
void QTX_AmpABCtlStep(QtxFastStep& s);
void QTX_HzDevCorStep(QtxFastStep& s);
void QTX_PldStep(QtxFastStep& s);
void QTX_PldClose(QtxFastStep& s);
void QTX_SvmStep(QtxFastStep& s);
void QTX_PulseRelStep(QtxFastStep& s);
void QTX_FastOutputs(QtxFastStep& s);
void QTX_FrtHiGraStep(QtxFastStep& s);
// The vector-length reference the block selects before the current
// limiter's hold: the DC-link controller's output in mode 7, else the
// set-point.
inline float qtx_veclen_sel(const QtxFastWork& w) {
  return w.In.GriMng_OpMod == 7 ? w.DcCtl_DclVolCtlOut : w.VecLenSptIn;
}
// The plain fields of the closing hand-over before the snapshot: the
// vector-length deviation and the limitation flags task 1 reads.
void QTX_FastLimFlags(QtxFastStep& s);
// The closing hand-overs to task 1 and task 3: the rows before the fast
// snapshot, and those after it and the voltage-step chart.
void QTX_FastHandOverA(QtxFastStep& s);
void QTX_FastHandOverB(QtxFastStep& s);
// The fast snapshot into the shared buffer, unless its reader's busy flag
// (the byte after the 153 words) is set.
// buf: the bytes of a QtxFastSnapshotBuf.
void QTX_SnapshotWrite(const QtxFastSnapshot* src, unsigned char* buf);
void QTX_AmpRefStep(QtxFastStep& s);
void QTX_AmpDQCtlStep(QtxFastStep& s);

// The limited PI of a dq controller on both axes (d, q; the axes do not
// interact, so their order does not matter): setpoint filter of
// coefficient fc (start: the setpoint), limit +-L, back-calculation
// anti-windup kaw; ki per step.
void QTX_DQPi(const float* spt, const float* meas, float* fil, float* integ, float* out, uint8_t& done, float kp,
              float ki, float kaw, float fc, float L);

// The turn-off delay chart: the output rises on the call that sees the input
// set (from the chart's second call on) and falls delay calls after the one
// that first sees it clear (a delay of 0 acts as 1).
void QTX_OffDelay(uint16_t delay, uint8_t in, uint8_t* out, QtxOffDelayChart* c);
void QTX_OffDelay_Init(QtxOffDelayChart* c);
void QTX_NspWinModStep(QtxFastStep& s);
void QTX_GriPointPublish(QtxFastStep& s);
void QTX_LineVolPublish(QtxFastStep& s);

// A divisor that a setting or an input may set to 0 (a rating, a support
// impedance, a frequency): it keeps its sign and at least 1e-9 of magnitude.
float qtx_divisor_floor(float v);

// One loop: the core (runs while the chart's one-step-old run enable is
// set, otherwise its disable actions), the record and the chart.
void QTX_PllCore(QtxPllState& st, const QtxPllCoef& k, QtxPllCoreOut& o, float va, float vb, float vc,
                 float pwmPrdRto, float volDrop);
void QTX_PllRecord(const QtxPllState& st, const QtxPllCoreOut& o, QtxPllOut& r, float pwmPrd, float hzWin);
// The chart of a loop; nsp is the grid loop's carrier-synchronisation state
// (null for the inverter loop, which has none).
// Returns true when the loop stays Locked in this step: the grid loop's
// chart then runs the carrier-synchronisation chart.
bool QTX_PllChart(QtxPllState& st, const QtxPllCoef& k, const QtxPllOut& r, float u, float volRtg,
                  QtxFastSyncWork* nsp, const QtxParameters& par, float nspPrdFil);
// The carrier synchronisation block (while Nsp_Eng of the previous step is
// positive) and its chart.
void QTX_NspBlockStep(QtxFastStep& s);
void QTX_NspChart(QtxFastStep& s, const QtxPllOut& r);
// The chart's outputs become the core's one-step-old inputs.
inline void QTX_PllChartClose(QtxPllState& st) { st.In = st.Out; }
// The entering actions of a loop's enclosing block.
void QTX_PllEnter(QtxPllState& st, float hzMax, float hzMin, uint16_t runEna);

// Chart word of a loop: top state, search and locked sub-states, first-run bit.
inline uint32_t qtx_pll_top(uint32_t w) { return w & 3u; }
inline uint32_t qtx_pll_srch(uint32_t w) { return (w >> 2) & 7u; }
inline uint32_t qtx_pll_lck(uint32_t w) { return (w >> 5) & 7u; }
inline bool qtx_pll_first_done(uint32_t w) { return (w >> 8) & 1u; }
inline uint32_t qtx_pll_word(uint32_t top, uint32_t srch, uint32_t lck, bool done) {
  return (top & 3u) | ((srch & 7u) << 2) | ((lck & 7u) << 5) | (done ? 1u << 8 : 0u);
}
inline constexpr uint32_t kPllLocked = 1, kPllOff = 2, kPllSearch = 3;

// The ring of the last 60 absolute errors and its running sum: its first
// step (done clear) clears it and adds nothing.
inline void qtx_err_ring(float* ring, int16_t& idx, float& sum, uint8_t& done, float abs_e) {
  if (!done) {
    done = 1;
    for (int i = 0; i < 60; ++i) ring[i] = 0.0f;
    idx = 0;
    sum = 0.0f;
    return;
  }
  const int i = idx;
  sum = sum - ring[i] + abs_e;
  ring[i] = abs_e;
  idx = static_cast<int16_t>(i + 1 >= 60 ? 0 : i + 1);
}

// Aligns angle x to the step grid of h counted from -pi (even index).
void QTX_AngleStepAlign(float x, float h, float* angle, float* lower, float* upper, float* index);

// The grid-side voltage of the transformer model for the positive-sequence
// dq voltage (vd, vq) and current (id, iq); coef in the hand-over order.
void QTX_TrfModelVol(const float* coef, float vd, float vq, float id, float iq, float* ud, float* uq);

}  // namespace korva
