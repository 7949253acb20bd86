// The ride-through detection of the grid-management step: the pre-fault
// references of the voltage magnitude and of the d and q current, the
// sequence voltages per unit of them, the expiry chart that switches to
// the expiry deadbands after a long ride-through, the deadband chart and
// the update charts that freeze the references during a ride-through.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

constexpr double kRefFilTm = 60.0;     // the references' filter times (settings without a key), s
constexpr uint32_t kUpdWin = 40000;    // the update chart's two windows, steps

uint32_t steps_of(float s) {
  const float n = 1000.0f * s;
  if (!(n > 0.0f)) return 0;
  return n >= 4294967295.0f ? 4294967295u : static_cast<uint32_t>(n);
}

void inc_sat(uint32_t& c) {
  if (c < 4294967295u) ++c;
}

}  // namespace

void QTX_FrtCoef(QtxT1Step& t, QtxGriMngFrt& f) {
  const QtxParameters& p = t.p;
  f.VolRefCoef = 1.0 - std::exp(-0.001 / kRefFilTm);
  f.AmpRefCoef = 1.0 - std::exp(-0.001 / kRefFilTm);
  f.ExpryPrd = steps_of(p.Frt_ExpryTm);
  f.ExpryEndPrd = steps_of(p.Frt_ExpryEndTm);
  QtxGriMngChartWork cw = qtx_rec_get<QtxGriMngChartWork>(t.b);
  cw.FrtDb_HiHoldPrd = steps_of(p.Frt_WaitTmHi);
  cw.FrtDb_LoHoldPrd = steps_of(p.Frt_WaitTmLo);
  qtx_rec_put(t.b, cw);
}

void QTX_FrtExpiry(QtxT1Step& t, QtxGriMngFrt& f) {
  if (t.p.Frt_ExpryEna != 1) {
    if (f.FrtExp_Ran) {
      f.FrtExp_Ran = 0;
      f.FrtExp_Act = 0;
    }
    return;
  }
  if (!f.FrtExp_Ran) {
    f.FrtExp_Ran = 1;
    f.Frt_StateLast = 0;
    f.FrtExp_Tm = 0;
    f.FrtExp_St = 0;
    f.FrtExp_Act = 0;
  }
  inc_sat(f.FrtExp_Tm);
  const bool riding = f.Frt_StateLast == 1 || f.Frt_StateLast == 3;
  switch (f.FrtExp_St) {
    case 0:
      f.FrtExp_St = 1;
      f.FrtExp_Act = 0;
      break;
    case 1:
      if (riding) {
        f.FrtExp_St = 3;
        f.FrtExp_Tm = 0;
        f.FrtExp_Act = 0;
      }
      break;
    case 3:
      if (f.FrtExp_Tm >= f.ExpryPrd) {
        f.FrtExp_St = 2;
        f.FrtExp_Tm = 0;
        f.FrtExp_Act = 1;
      } else if (!riding) {
        f.FrtExp_St = 1;
        f.FrtExp_Act = 0;
      }
      break;
    default:
      if (f.FrtExp_Tm >= f.ExpryEndPrd) {
        f.FrtExp_St = 1;
        f.FrtExp_Act = 0;
      }
      break;
  }
}

void QTX_FrtUpdCharts(int32_t state, QtxGriMngFrt& f) {
  const bool riding = state == 1 || state == 3;
  // Chart C: the current reference follows outside a ride-through.
  if (f.FrtUpdC_St == 0) {
    f.FrtUpdC_St = 1;
    f.FrtUpdC = 1;
  } else if (f.FrtUpdC_St == 1) {
    if (riding) {
      f.FrtUpdC_St = 2;
      f.FrtUpdC = 0;
    }
  } else if (!riding) {
    f.FrtUpdC_St = 1;
    f.FrtUpdC = 1;
  }
  // Chart D: the voltage reference holds for a window, then follows for
  // one, while the ride-through lasts.
  inc_sat(f.FrtUpdD_Tm);
  if (f.FrtUpdD_St == 0) {
    f.FrtUpdD_St = 1;
    f.FrtUpdD = 1;
  } else if (f.FrtUpdD_St == 1) {
    if (riding) {
      f.FrtUpdD_St = 3;
      f.FrtUpdD_Tm = 0;
      f.FrtUpdD = 0;
    }
  } else if (f.FrtUpdD_St == 3) {
    if (!riding) {
      f.FrtUpdD_St = 1;
      f.FrtUpdD = 1;
    } else if (f.FrtUpdD_Tm >= kUpdWin) {
      f.FrtUpdD_St = 2;
      f.FrtUpdD_Tm = 0;
      f.FrtUpdD = 1;
    }
  } else if (f.FrtUpdD_Tm >= kUpdWin) {
    f.FrtUpdD_St = 1;
    f.FrtUpdD = 1;
  }
}

void QTX_FrtDetect(QtxT1Step& t, bool sub100) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  QtxGriMngFrt f = qtx_rec_get_statics<QtxGriMngFrt>(g_qtxstatics.image);
  if (sub100 || f.VolRefCoef == 0.0) QTX_FrtCoef(t, f);
  const QtxPllOut& gm = g.Snap.PllGriMonPub;
  if (gm.PllSt != 3.0f) {
    if (f.Ran) {
      f.Ran = 0;
      f.FrtExp_Act = 0;
      f.FrtExp_Ran = 0;
      f.Frt_St = 0;
      g.Frt_AmpDQ[0] = g.Frt_AmpDQ[1] = 0.0f;
      g.Frt_VolPsNom[0] = g.Frt_VolPsNomRtg[0] = 1.0f;
      g.Frt_VolPsNom[1] = g.Frt_VolPsNomRtg[1] = 0.0f;
      for (int i = 0; i < 2; ++i) g.Frt_VolNsNom[i] = g.Frt_VolNsNomRtg[i] = g.Frt_VolPsSel[i] = 0.0f;
      g.Frt_Act = 0;
    }
    qtx_rec_put_statics(g_qtxstatics.image, f);
    return;
  }
  if (!f.Ran) {
    f.Ran = 1;
    f.RefFirst = 1;
    g.Frt_AmpRef[0] = g.Frt_AmpRef[1] = 0.0;
    f.Frt_VolRef = 0.0;
    f.DbEntered = 0;
    QtxGriMngChartWork cw = qtx_rec_get<QtxGriMngChartWork>(t.b);
    cw.FrtDb_ChartStt = 0;
    qtx_rec_put(t.b, cw);
    g.FrtDb_Tmr = 0;
    g.FrtDb_Req = 0;
    f.FrtUpdC_St = f.FrtUpdC = 0;
    f.FrtUpdD_St = f.FrtUpdD = 0;
    f.FrtUpdD_Tm = 0;
  }
  // 1-2. The pre-fault currents per unit and the sequence voltages per
  // unit of the pre-fault voltage and of the rating. AmpGri_PsDQ is a dq
  // (peak) current: its base is the peak rated current, the base on which
  // the ride-through currents turn these values back into amperes.
  const float amp = qtx_rtg_div(p.AmpRtgPk);
  for (int i = 0; i < 2; ++i)
    g.Frt_AmpDQ[i] = (f.RefFirst ? 0.0f : static_cast<float>(g.Frt_AmpRef[i])) / amp;
  // VolPsDQ and VolMag are phase-peak values: the rating base is the
  // phase-peak rating VolRtgPk, as for VolMagNom.
  const float u = std::max(f.RefFirst ? p.VolRtgPk : static_cast<float>(f.Frt_VolRef), 1.0e-6f);
  const float r = std::max(p.VolRtgPk, 1.0e-6f);
  const bool rtg = p.Frt_VolFilMod != 0;
  for (int i = 0; i < 2; ++i) {
    g.Frt_VolPsNom[i] = gm.VolPsDQ[i] / u;
    g.Frt_VolPsNomRtg[i] = gm.VolPsDQ[i] / r;
    g.Frt_VolPsSel[i] = rtg ? g.Frt_VolPsNomRtg[i] : g.Frt_VolPsNom[i];
    g.Frt_VolNsNom[i] = gm.VolNsDQ[i] / u;
    g.Frt_VolNsNomRtg[i] = gm.VolNsDQ[i] / r;
    g.Frt_VolNsSel[i] = rtg ? g.Frt_VolNsNomRtg[i] : g.Frt_VolNsNom[i];
  }
  // 3-5. The expiry chart, the deadbands and the deadband chart.
  QTX_FrtExpiry(t, f);
  float lo, hi, lo2, hi2;
  if (f.FrtExp_Act) {
    lo = lo2 = p.Frt_LoDbExpry;
    hi = hi2 = p.Frt_HiDbExpry;
  } else {
    lo = p.Frt_LoDb;
    hi = p.Frt_HiDb;
    lo2 = p.Frt_LoDbHyst;
    hi2 = p.Frt_HiDbHyst;
  }
  inc_sat(g.FrtDb_Tmr);
  if (!f.DbEntered) {
    f.DbEntered = 1;
    QtxGriMngChartWork cw = qtx_rec_get<QtxGriMngChartWork>(t.b);
    cw.FrtDb_ChartStt = 5;
    qtx_rec_put(t.b, cw);
    g.FrtDb_Req = 0;
  } else {
    g.FrtVolPsPu = g.Frt_VolPsSel[0];
    g.FrtVolNsDPu = g.Frt_VolNsSel[0];
    g.FrtVolNsQPu = g.Frt_VolNsSel[1];
    g.FrtHystAct = p.Frt_HystEna == 1 ? 1 : 0;
    g.FrtModInUse = g.GriMng_CurMod;
    QTX_FrtDbChart(&lo, &hi, &lo2, &hi2, t);
  }
  const int32_t state = g.FrtDb_Req;
  // 6-9. The update charts and the references' samples.
  QTX_FrtUpdCharts(state, f);
  double sample[2];
  for (int i = 0; i < 2; ++i) sample[i] = f.FrtUpdC ? g.In.AmpGri_PsDQ[i] : g.Frt_AmpRef[i];
  // The pre-fault voltage's band is task 3's (0.92 and 1.08 of VolRtgPk).
  const QtxT3Frt k3 = qtx_t3coef_get<QtxT3Frt>(t.b, offsetof(QtxTask3CoefExt, Frt));
  const double pv = f.RefFirst ? static_cast<double>(p.VolRtgPk) : f.Frt_VolRef;
  const double v = f.FrtUpdD ? std::clamp(gm.VolMag, k3.Frt_VolRefLo, k3.Frt_VolRefHi) : pv;
  f.Frt_VolRef = (v - pv) * f.VolRefCoef + pv;
  // 11-12. The ride-through state and the current reference.
  g.Frt_Act = state;
  f.Frt_St = state;
  for (int i = 0; i < 2; ++i) {
    const double pa = f.RefFirst ? 0.0 : g.Frt_AmpRef[i];
    g.Frt_AmpRef[i] = (sample[i] - pa) * f.AmpRefCoef + pa;
  }
  if (f.FrtExp_Ran) f.Frt_StateLast = static_cast<int16_t>(state);
  f.RefFirst = 0;
  qtx_rec_put_statics(g_qtxstatics.image, f);
}

}  // namespace korva
