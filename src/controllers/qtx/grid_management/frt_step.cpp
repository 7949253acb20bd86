// The voltage-step detector of the ride-through detection: outside a
// ride-through, a phase-to-phase voltage (from the sequence voltages per
// unit of a slow reference) leaving the band of FrtStep_LoDb..FrtStep_HiDb
// marks a voltage step for FrtStep_Tm; the combined ride-through state then
// carries the voltage level.
#include <cmath>
#include <cstddef>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

enum : uint8_t { kLvlHigh = 1, kLvlLow = 2, kLvlFirst = 3 };
enum : uint8_t { kStepRise = 1, kStepDip = 2, kStepIdle = 3 };

void step_to(QtxGriMngOvAmpExt& x, uint8_t st, int32_t state) {
  x.FrtStep_St = st;
  x.FrtStep_State = state;
  x.FrtStep_Cnt = 0.0f;
}

// The level chart on the squared positive-sequence voltage of the
// previous step (levels 3 high, 1 low, 0 not yet known).
void level_chart(QtxGriMngOvAmpExt& x, const float* s) {
  const float sq = s[0] * s[0] + s[1] * s[1];
  const bool hi = x.FrtStep_VolSq >= 1.0f;
  switch (x.FrtStep_VolSt) {
    case kLvlHigh:
    case kLvlLow:
      if (hi != (x.FrtStep_VolSt == kLvlHigh)) {
        x.FrtStep_VolSt = hi ? kLvlHigh : kLvlLow;
        x.FrtStep_VolLvl = hi ? 3 : 1;
      } else {
        x.FrtStep_VolSq = sq;
      }
      break;
    case kLvlFirst:
      x.FrtStep_VolSt = hi ? kLvlHigh : kLvlLow;
      x.FrtStep_VolLvl = hi ? 3 : 1;
      break;
    default:  // first step
      x.FrtStep_VolSt = kLvlFirst;
      x.FrtStep_VolLvl = 0;
      break;
  }
}

// The step chart: code 1 a phase-to-phase voltage below the band, 2 above
// it; e the detector may act (no ride-through).
void step_chart(QtxGriMngOvAmpExt& x, int code, bool e, uint32_t limit) {
  switch (x.FrtStep_St) {
    case kStepRise:
    case kStepDip:
      if (!e) {
        step_to(x, kStepIdle, 0);
      } else if (code == 2) {
        step_to(x, kStepRise, 3);
      } else if (code == 1) {
        step_to(x, kStepDip, 1);
      } else if (x.FrtStep_Cnt >= static_cast<float>(limit)) {
        step_to(x, kStepIdle, 0);
      } else {
        x.FrtStep_Cnt += 1.0f;
      }
      break;
    case kStepIdle:
      if (code == 2 && e)
        step_to(x, kStepRise, 3);
      else if (code == 1 && e)
        step_to(x, kStepDip, 1);
      break;
    default:  // first step
      step_to(x, kStepIdle, 0);
      break;
  }
}

}  // namespace

void QTX_FrtStepDet(QtxT1Step& t, QtxGriMngOvAmpExt& x) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  QtxGriMngFrt f = qtx_rec_get_statics<QtxGriMngFrt>(g_qtxstatics.image);
  const QtxPllOut& gm = g.Snap.PllGriMonPub;
  const bool on = f.Ran && g.GriMng_CurMod != 1 && p.FrtStep_Ena == 1;
  const int32_t state = g.FrtDb_Req;
  if (on) {
    const QtxT3Frt k = qtx_t3coef_get<QtxT3Frt>(t.b, offsetof(QtxTask3CoefExt, Frt));
    if (!x.FrtStep_Ran) {
      x.FrtStep_Ran = 1;
      x.FrtStep_VolRefFirst = 1;
      x.FrtStep_VolRef = 0.0;
      x.FrtStep_VolSt = x.FrtStep_St = 0;
      x.FrtStep_VolSq = 0.0f;
      x.FrtStep_Cnt = 0.0f;
      x.FrtStep_State = 0;
    }
    // The base of the positive-sequence pair: the rating or the pre-fault
    // voltage (the selector of the reference mode 2).
    const float* s = p.Frt_VolFilMod != 0 ? g.Frt_VolPsNomRtg : g.Frt_VolPsNom;
    level_chart(x, s);
    const double q = x.FrtStep_VolRefFirst ? k.FrtStep_VolFilIni : x.FrtStep_VolRef;
    const float b = static_cast<float>(std::max(q, 1.0e-6));
    for (int i = 0; i < 2; ++i) {
      x.FrtStep_VolPs[i] = gm.VolPsDQ[i] / b;
      x.FrtStep_VolNs[i] = gm.VolNsDQ[i] / b;
    }
    // The squared phase-to-phase magnitudes against the band.
    const float pd = x.FrtStep_VolPs[0], nd = x.FrtStep_VolNs[0], nq = x.FrtStep_VolNs[1];
    const float m0 = pd * pd + nd * nd + nq * nq;
    const float a = m0 + pd * nd + 1.7320508f * pd * nq, bb = m0 - 2.0f * pd * nd,
                c = m0 + pd * nd - 1.7320508f * pd * nq;
    const float lo = p.FrtStep_LoDb * p.FrtStep_LoDb, hi = p.FrtStep_HiDb * p.FrtStep_HiDb;
    const int code = (lo > a || lo > bb || lo > c) ? 1 : (a > hi || bb > hi || c > hi) ? 2 : 0;
    step_chart(x, code, state == 0, k.FrtStep_ExpryTmStp);
    x.FrtStep_StateOut = x.FrtStep_State;
    x.FrtStep_VolRef = (static_cast<double>(gm.VolMag) - q) * k.FrtStep_VolFilCoef + q;
    x.FrtStep_VolRefFirst = 0;
  } else if (x.FrtStep_Ran) {
    x.FrtStep_Ran = 0;
    x.FrtStep_VolLvl = 0;
    x.FrtStep_StateOut = 0;
  }
  if (f.Ran) f.Frt_St = x.FrtStep_StateOut != 0 && state == 0 ? x.FrtStep_VolLvl : state;
  qtx_rec_put_statics(g_qtxstatics.image, f);
}

}  // namespace korva
