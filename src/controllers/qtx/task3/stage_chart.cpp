// The stage chart of the QTX task 3 (the charge and discharge limits of the
// DC/DC units): its initialiser, reset, disable and step.
#include <cstddef>
#include <cstring>

#include "controllers/qtx/qtx_tasks.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {
// Model constants of both instances.
constexpr double kDcDc_LimDevTm = 3.0;   // s, confirms a shortfall
constexpr double kDcDc_LimRlsTm = 30.0;  // s, blocks the rise afterwards
constexpr float kDcDc_LimDevW = 5.0f;    // shortfall threshold and gate margin
// At the 0.1 s step this lets a limit rise by at most 5 per second.
constexpr float kDcDc_LimWGra = 0.5f;    // largest rise per step
// This is 1 - exp(-0.1/0.4).
constexpr float kRefFilCoef = 0.22119921f;  // 0.4 s at the 0.1 s step
constexpr double kStep = 0.1;
}  // namespace

// Delays A and B work as turn-on delays and C as a turn-off delay: the enables of the turn-off
// halves are 0, 0, 1, and the step passes 1, 1, 0 to the turn-on halves.
const QtxStage8ChartParams kQtxStage8ChartParams = {
    0, 0, 1, {1.0, 0.0}, {0.0, 1.0}, kDcDc_LimDevTm - kQtxDlyEps, 5.0, kDcDc_LimRlsTm - kQtxDlyEps,
};

// Prepares only the two first-run flags and the six delays. The history and the previous values
// are cleared by QTX_Stage8Chart_Reset on the first enabled step with Active at 0.
void QTX_Stage8Chart_Init(unsigned char* state) {
  state[offsetof(QtxStage8ChartState, RefFilInit)] = 1;
  state[offsetof(QtxStage8ChartState, LimTrkInit)] = 1;
  QTX_OffDelay8_Init(state + offsetof(QtxStage8ChartState, OffDlyC), 0);
  QTX_OffDelay8_Init(state + offsetof(QtxStage8ChartState, OffDlyB), 0);
  QTX_OffDelay8_Init(state + offsetof(QtxStage8ChartState, OffDlyA), 0);
  QTX_OnDelay8_Init(state + offsetof(QtxStage8ChartState, OnDlyC), 0);
  QTX_OnDelay8_Init(state + offsetof(QtxStage8ChartState, OnDlyB), 0);
  QTX_OnDelay8_Init(state + offsetof(QtxStage8ChartState, OnDlyA), 0);
}

// LimTrk needs no clearing because LimTrkInit makes the next step load it from the request. The
// delays and their outputs are not touched.
void QTX_Stage8Chart_Reset(QtxStage8ChartState* st) {
  std::memset(st->ActHist, 0, sizeof st->ActHist);
  st->HistIdx = 0;
  st->RefFilInit = 1;
  for (int k = 0; k < 8; ++k) {
    st->SnapPrv[k] = 0;
    st->RefFil[k] = 0.0f;
    st->RetryPrv[k] = 0;
    st->DevPrv[k] = 0;
  }
  st->LimTrkInit = 1;
}

void QTX_Stage8Chart_Disable(QtxStage8ChartState* st) { st->Active = 0; }

void QTX_Stage8Chart(uint8_t enable, const float* act, float gate, const float* lim, const uint8_t* graEna,
                     const uint8_t* devEna, const float* ref, float* out, const QtxStage8ChartParams* par,
                     QtxStage8ChartState* st) {
  // A disabled step returns without writing out, so the caller's array keeps its contents.
  if (enable == 0) {
    if (st->Active == 1) QTX_Stage8Chart_Disable(st);
    return;
  }
  if (st->Active == 0) {
    QTX_Stage8Chart_Reset(st);
    st->Active = 1;
  }
  // A restored index beyond the ring reads its first row.
  const uint32_t h = st->HistIdx <= 39 ? st->HistIdx : 0;
  // A gate of -5 still passes, -6 blocks the detection for all eight units.
  const bool gate_ok = kDcDc_LimDevW + gate >= 0.0f;
  float floor[8], ref_old[8], d[8], d_down[8];
  uint8_t dev[8], dev_cfm[8], retry_in[8], retry[8], snap[8];
  for (int k = 0; k < 8; ++k) {
    // Row h is overwritten only at the end of the step, so here it still holds the value of 40
    // steps ago, 4 s back. After a reset it reads 0 until the ring has gone round once.
    const float old = st->ActHist[h][k];
    floor[k] = act[k] > old ? act[k] : old;
    if (floor[k] <= 0.0f) floor[k] = 0.0f;
    ref_old[k] = st->RefFilInit != 0 ? 0.0f : st->RefFil[k];
    // The actual value is compared with the filtered reference of the previous step: with 50
    // there, 45 is a shortfall and 46 is not.
    dev[k] = (ref_old[k] - kDcDc_LimDevW >= act[k]) && devEna[k] != 0 && gate_ok ? 1 : 0;
  }
  QTX_OnDelay8(1, dev, par->TmA, st->OnDlyAOut, par->OnEdge, &st->OnDlyA, kStep);
  QTX_OffDelay8(par->OffDlyAEna, dev, par->TmA, st->OffDlyAOut, par->OffEdge, &st->OffDlyA, kStep);
  for (int k = 0; k < 8; ++k) {
    dev_cfm[k] = (st->OnDlyAOut[k] != 0 || st->OffDlyAOut[k] != 0) ? 1 : 0;
    // A snap takes this input away for one step. If the shortfall persists, the input then rises
    // again and restarts delay B, so the snap repeats after roughly another 5 s.
    retry_in[k] = (dev_cfm[k] != 0 && st->SnapPrv[k] == 0) ? 1 : 0;
  }
  QTX_OnDelay8(1, retry_in, par->TmB, st->OnDlyBOut, par->OnEdge, &st->OnDlyB, kStep);
  QTX_OffDelay8(par->OffDlyBEna, retry_in, par->TmB, st->OffDlyBOut, par->OffEdge, &st->OffDlyB, kStep);
  for (int k = 0; k < 8; ++k) {
    retry[k] = (st->OnDlyBOut[k] != 0 || st->OffDlyBOut[k] != 0) ? 1 : 0;
    // Only the rising edges count: a newly confirmed shortfall or an elapsed retry time gives a
    // snap of one step.
    snap[k] = (retry[k] > st->RetryPrv[k] || dev_cfm[k] > st->DevPrv[k]) ? 1 : 0;
  }
  if (st->LimTrkInit != 0)
    for (int k = 0; k < 8; ++k) st->LimTrk[k] = lim[k];
  for (int k = 0; k < 8; ++k) {
    d[k] = lim[k] - st->LimTrk[k];
    d_down[k] = d[k] <= 0.0f ? d[k] : 0.0f;
  }
  QTX_OnDelay8(0, dev_cfm, par->TmC, st->OnDlyCOut, par->OnEdge, &st->OnDlyC, kStep);
  QTX_OffDelay8(par->OffDlyCEna, dev_cfm, par->TmC, st->OffDlyCOut, par->OffEdge, &st->OffDlyC, kStep);
  for (int k = 0; k < 8; ++k) {
    float step = d[k];
    if (graEna[k] != 0 && d[k] > kDcDc_LimWGra) step = kDcDc_LimWGra;
    // This comes after the rise limit and overrides it: during the hold a rise becomes 0, while a
    // fall still passes in full.
    if (st->OnDlyCOut[k] != 0 || st->OffDlyCOut[k] != 0) step = d_down[k];
    const float cand = step + st->LimTrk[k];
    // With LimTrk at 50, a request of 60 and the ramp enabled, cand is 50.5; a snap with a floor
    // of 30 gives 30 instead.
    const float v = (snap[k] == 0 && cand >= floor[k]) ? cand : floor[k];
    // The request wins even over the floor: lim 20 with a floor of 30 puts out 20, while 30 is
    // tracked.
    out[k] = lim[k] <= v ? lim[k] : v;
    st->ActHist[h][k] = act[k];
    st->SnapPrv[k] = snap[k];
    st->RefFil[k] = (ref[k] - ref_old[k]) * kRefFilCoef + ref_old[k];
    st->RetryPrv[k] = retry[k];
    st->DevPrv[k] = dev_cfm[k];
    st->LimTrk[k] = v;
  }
  // Advancing from h instead of the stored index also replaces one that was out of range.
  st->HistIdx = h < 39 ? h + 1 : 0;
  st->RefFilInit = 0;
  st->LimTrkInit = 0;
}

}  // namespace korva
