// The sections of the QTX grid-management task (task 1). QTX_Task1Step
// (qtx_tasks.hpp) loads the task's records, runs these in their fixed order
// and stores the records back; the sections work on the loaded copies.
#pragma once

#include <cstdint>

#include "controllers/qtx/qtx_frame.hpp"

namespace korva {

// The records one task-1 step works on.
struct QtxT1Step {
  QtxInstanceBlock* b;
  const QtxParameters& p;
  QtxGriMngWork& g;
  QtxGriMngProt& s;
  QtxGriMngProtElems& e;
  QtxGriMngWindows& win;
};

// Model constants of the protections.
inline constexpr int32_t kProt_EarlyMargin = 50;  // ms before the trip time
inline constexpr int32_t kAid_RtgEna = 1;
inline constexpr float kAid_VolDifMin = 0.04f;
inline constexpr float kPld_DetLim = 4000.0f;
inline constexpr int32_t kPld_DetLimTm = 500;
inline constexpr float kPld_DetLim2 = 3500.0f;
inline constexpr int32_t kPld_DetLim2Tm = 10;
inline constexpr int kQtxWinLen = 300;  // samples of the two detection windows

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
void QTX_Task1Closing(QtxT1Step& t);

}  // namespace korva
