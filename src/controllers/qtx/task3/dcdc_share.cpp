// The power sharing among the DC/DC units of the QTX task 3: weights from
// state of charge and health, the discharge and charge allowances, and the
// balanced power that shares the units' filtered total.
#include <cmath>

#include "controllers/qtx/task3/coef_primitives.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

// Model constants.
constexpr float kDcDc_SocWgtOfs = 10.0f;
constexpr float kDcDc_SocWgtExp = 3.0f;
constexpr float kDcDc_WTotFilTm = 0.2f;
constexpr float kEqualWgt = 0.125f;

// Weights g_i / G with g_i = b_i^exp · cap_i (b_i not above 0 counts as 0)
// and G the sum, at least 0.1.
void soc_weights(const float* b_in, const float* cap, float* wgt) {
  float g[8];
  for (int i = 0; i < 8; ++i) {
    const float b = b_in[i] > 0.0f ? b_in[i] : 0.0f;
    g[i] = static_cast<float>(std::pow(static_cast<double>(b), static_cast<double>(kDcDc_SocWgtExp))) * cap[i];
  }
  float G = QTX_Sum8(g);
  if (!(G > 0.1f)) G = 0.1f;
  for (int i = 0; i < 8; ++i) wgt[i] = g[i] / G;
}

}  // namespace

void QTX_DcDcShare(const QtxDcDcShareIn& in, uint8_t bal_ena, QtxDcDcShareKeep keep, QtxDcDcShare* sh) {
  // 1. Capacity factors.
  float cap[8];
  for (int i = 0; i < 8; ++i) cap[i] = in.run[i] != 0 ? 1000.0f * in.soh[i] : 0.0f;
  // 2. Discharge weights.
  if (bal_ena == 0) {
    for (float& w : sh->DcDc_DschWgt) w = kEqualWgt;
  } else {
    float b[8];
    for (int i = 0; i < 8; ++i) b[i] = in.soc[i] + kDcDc_SocWgtOfs;
    soc_weights(b, cap, sh->DcDc_DschWgt);
  }
  // 3. Discharge allowances.
  const float t_pos = in.lo_bnd > 0.0f ? in.lo_bnd : 0.0f;
  for (int i = 0; i < 8; ++i) sh->DcDc_DschWAlloc[i] = t_pos * sh->DcDc_DschWgt[i];
  QTX_WgtAlloc8(sh->DcDc_DschWAlloc, sh->DcDc_DschWgt, in.dsch_max, sh->DcDc_DschWAlloc);
  // 4. The charge bound.
  const float t_neg = in.wspt > 0.0f ? 0.0f : in.wspt;
  // 5. The balanced power.
  if (bal_ena == 0) {
    for (float& w : sh->DcDc_ChaWgt) w = kEqualWgt;
    if (*keep.bal_active != 0) {
      for (float& v : sh->DcDc_WBal) v = 0.0f;
      *keep.bal_active = 0;
    }
  } else {
    float b[8];
    for (int i = 0; i < 8; ++i) b[i] = (kDcDc_SocWgtOfs + 100.0f) - in.soc[i];
    soc_weights(b, cap, sh->DcDc_ChaWgt);
    if (*keep.bal_active == 0) {
      *keep.wtot_fil_init = 1;
      *keep.wtot_fil = 0.0f;
      *keep.bal_active = 1;
    }
    float k = 0.0f;
    QTX_Pt1CoefOut(kDcDc_WTotFilTm, 0.1f, &k);
    const float y = *keep.wtot_fil_init != 0 ? 0.0f : *keep.wtot_fil;
    float x = t_pos < y ? t_pos : (t_neg > y ? t_neg : y);
    x = static_cast<float>(std::fabs(static_cast<double>(x)));
    const bool pos = y >= 0.0f;
    const float* wgt = pos ? sh->DcDc_DschWgt : sh->DcDc_ChaWgt;
    float req[8], lim[8], out[8];
    for (int i = 0; i < 8; ++i) {
      req[i] = x * wgt[i];
      const float l = pos ? in.dsch_max[i] : static_cast<float>(std::fabs(static_cast<double>(in.cha_max[i])));
      lim[i] = (l - kDcDc_LimMarg) > 0.0f ? (l - kDcDc_LimMarg) : 0.0f;
    }
    const float F = QTX_Sum8(in.wfil);
    QTX_WgtAlloc8(req, wgt, lim, out);
    for (int i = 0; i < 8; ++i) sh->DcDc_WBal[i] = pos ? out[i] : -out[i];
    *keep.wtot_fil_init = 0;
    *keep.wtot_fil = (F - y) * k + y;
  }
  // 6. Charge allowances.
  float q[8], lim[8], out[8];
  for (int i = 0; i < 8; ++i) {
    q[i] = -(t_neg * sh->DcDc_ChaWgt[i]);
    lim[i] = -in.cha_max[i];
  }
  QTX_WgtAlloc8(q, sh->DcDc_ChaWgt, lim, out);
  for (int i = 0; i < 8; ++i) sh->DcDc_ChaWAlloc[i] = -out[i];
}

}  // namespace korva
