// The balance supervision of the DC/DC units of the QTX task 3 and their
// power windows: a unit that lags the strongest for 5 s is latched and held
// at its balanced power; a window side at the unit's limit opens 20 kW.
#include <cmath>

#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

constexpr double kRiseOnly[2] = {1.0, 0.0};
// Model constants.
constexpr float kDcDc_BalDevSet = 8.0f;
constexpr float kDcDc_BalDevRst = 4.0f;
constexpr double kDcDc_BalSetTm = 5.0;
constexpr double kDcDc_BalRstTm = 0.5;
constexpr float kDcDc_BalActMarg = 4.0f;
constexpr float kDcDc_AtLimHyst = 3.0f;
constexpr float kDcDc_WinW = 20.0f;

// The largest value: A0 against A1, then each later value that is not
// below it.
float largest(const float* a) {
  float m = a[1] >= a[0] ? a[1] : a[0];
  for (int i = 2; i < 8; ++i)
    if (a[i] >= m) m = a[i];
  return m;
}

}  // namespace

void QTX_DcDcBalance(const QtxDcDcShare& sh, const float* dsch_max, const float* cha_max, const float* dsch_rtg,
                     const float* cha_rtg, QtxDelay8State* set_dly, QtxDelay8State* rst_dly, QtxDcDcBalState* st,
                     QtxDcDcBalOut* out) {
  // 1. The balanced power held within the allowances.
  float c[8], A[8];
  for (int i = 0; i < 8; ++i) {
    const float wbal = sh.DcDc_WBal[i];
    if (wbal > sh.DcDc_DschWAlloc[i])
      c[i] = sh.DcDc_DschWAlloc[i];
    else if (sh.DcDc_ChaWAlloc[i] > wbal)
      c[i] = sh.DcDc_ChaWAlloc[i];
    else
      c[i] = wbal;
    A[i] = static_cast<float>(std::fabs(static_cast<double>(c[i])));
  }
  // 2.-3. Lagging units and units keeping up.
  uint8_t lag[8], lead[8];
  float M = largest(A);
  for (int i = 0; i < 8; ++i) lag[i] = A[i] < M - kDcDc_BalDevSet ? 1 : 0;
  QTX_OnDelay8(1, lag, kDcDc_BalSetTm - kQtxDlyEps, st->DcDc_BalSetOut, kRiseOnly, set_dly, 0.1);
  M = largest(A);
  for (int i = 0; i < 8; ++i) lead[i] = A[i] > M - kDcDc_BalDevRst ? 1 : 0;
  QTX_OnDelay8(1, lead, kDcDc_BalRstTm - kQtxDlyEps, st->DcDc_BalRstOut, kRiseOnly, rst_dly, 0.1);
  // 4.-5. Holds and windows.
  const float hyst = kDcDc_AtLimHyst + 0.01f;
  for (int i = 0; i < 8; ++i) {
    const bool L = st->DcDc_BalSetOut[i] != 0 || (st->DcDc_BalRstOut[i] == 0 && st->DcDc_BalLatch[i] != 0);
    out->latch[i] = L ? 1 : 0;
    const bool pos = sh.DcDc_WBal[i] >= 0.0f;
    const float lim = pos ? dsch_max[i] : -cha_max[i];
    const bool hold = L && (((lim - kDcDc_LimMarg) - kDcDc_BalActMarg) - 0.1f > A[i]);
    out->DcDc_DschHold[i] = hold && pos ? 1 : 0;
    const float u = out->DcDc_DschHold[i] != 0 ? c[i] : sh.DcDc_DschWAlloc[i];
    const float h = dsch_max[i] - u;
    out->DcDc_DschAtLim[i] = (h < 0.01f || (h <= hyst && st->DcDc_DschAtLimPrv[i] != 0)) ? 1 : 0;
    const float up = (out->DcDc_DschAtLim[i] != 0 ? kDcDc_WinW : 0.0f) + u;
    out->DcDc_ChaHold[i] = hold && !pos ? 1 : 0;
    const float l = out->DcDc_ChaHold[i] != 0 ? c[i] : sh.DcDc_ChaWAlloc[i];
    const float g = l - cha_max[i];
    out->DcDc_ChaAtLim[i] = (g < 0.01f || (g <= hyst && st->DcDc_ChaAtLimPrv[i] != 0)) ? 1 : 0;
    out->up[i] = dsch_rtg[i] < up ? dsch_rtg[i] : up;
    float lo = l - (out->DcDc_ChaAtLim[i] != 0 ? kDcDc_WinW : 0.0f);
    if (!(lo > cha_rtg[i])) lo = cha_rtg[i];
    out->lo[i] = lo;
  }
}

void QTX_DcDcBalanceKeep(const QtxDcDcBalOut& out, int k, QtxDcDcBalState* st) {
  st->DcDc_BalLatch[k] = out.latch[k];
  st->DcDc_DschAtLimPrv[k] = out.DcDc_DschAtLim[k];
  st->DcDc_ChaAtLimPrv[k] = out.DcDc_ChaAtLim[k];
}

}  // namespace korva
