// The blocks of the QTX task 2 that its step and its tests share: the
// moving mean, the rms of a phasor, the phasor read and the supervision
// monitors.
#pragma once

#include <cstdint>

#include "controllers/qtx/task2/task2_state.hpp"

namespace korva {

// Chart-word bits of the frame's charts.
inline constexpr uint32_t kT2ActDcMean = 1u << 0;
inline constexpr uint32_t kT2ActAcMean = 1u << 1;
inline constexpr uint32_t kT2ActDcVolLo = 1u << 2;
inline constexpr uint32_t kT2ActDcVolNeg = 1u << 3;
inline constexpr uint32_t kT2ActDebounce = 1u << 4;
inline constexpr uint32_t kT2ActTgl = 1u << 5;
inline constexpr uint32_t kT2ActSptAlt = 1u << 6;

// A 60-sample moving mean sampled every fifth step; `run` feeds its run
// counter. `bit` is the mean's active bit in the chart word.
void QTX_T2MovMean(QtxT2MovMean* m, uint32_t* chart, uint32_t bit, float x, bool run);

// The rms of a phasor (x, y): sqrt(y^2 + x^2) x 0.70710677, the sum of
// squares in single precision, the root in double.
float QTX_T2Rms(float x, float y);

// Copies the four six-element groups of task 1's phasor buffer, setting
// each group's reading flag around its copy.
void QTX_Task2PhasorRead(float* a, float* b, float* c, float* v, QtxTask2Ext* e);

// The PV operating-point chart's inputs of one step.
struct QtxMppIo {
  float P;         // the filtered power of the previous step
  int32_t Cmd;     // task 1's command
  float Corr;      // task 0's correction of the tracking base
  float DcVol;
  float VolMin;    // the lower setpoint limit
  float VolMax;    // Mpp_PvVolMax
  bool SrchReq;    // task 1's search request
  float DcVolSpt;  // task 1's DC voltage setpoint
  float StpLrg;    // Mpp_VolStpLrg
  float StpSml;    // Mpp_VolStpSml
  float SwpMinFac;  // Mpp_SwpVolMinFac
  float DifInLim;  // Mpp_PvVolDifInLim
};
// The chart's top level, its tracking state and its DC-voltage state; the
// setpoint, the bases and the limit state are fields of the work record.
void QTX_MppChart(QtxMppChart* c, QtxTask2Work* w, const QtxMppIo& io);
void QTX_MppVolSpt(QtxMppChart* c, QtxTask2Work* w, const QtxMppIo& io);
void QTX_MppDcVolMode(QtxMppChart* c, QtxTask2Work* w, const QtxMppIo& io);
void QTX_MppEnterTrack(QtxMppChart* c, QtxTask2Work* w, float stp_lrg);

// The supervision monitors; `chart` is the frame's chart word.
void QTX_T2VecHiMon(QtxT2Mon* m, float lim, int32_t dly);
void QTX_T2DcVolLoMon(QtxT2Mon* m, uint32_t* chart, float dcvol, float u);
void QTX_T2DcVolNegMon(QtxT2Mon* m, uint32_t* chart, float dcvol);
void QTX_T2Debounce(uint32_t* cnt, uint16_t* flag, int32_t in);
void QTX_T2TglCnt(QtxT2Mon* m, uint32_t* chart, int32_t tgl);
double QTX_T2BrGate(uint8_t fb1, uint8_t fb2, uint8_t fb3, uint8_t mask);
void QTX_T2SptAlt(QtxT2Mon* m, uint32_t* chart, float spt1, float spt2);
// The handshake setpoints in tenths and the run delay in steps.
void QTX_T2HandshakeSpt(const QtxT2Mon* m, uint32_t run_dly_t1, uint16_t* spt1, uint16_t* spt2, uint32_t* run_dly);

}  // namespace korva
