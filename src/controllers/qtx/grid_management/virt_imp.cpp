// The ride-through virtual impedance of the grid-management step: in
// grid-forming operation a phase current above the detection limit (or a
// grid event) switches a virtual impedance on for a lock time and until the
// line voltages are back inside their band; while it is on, a reactance
// holds the current at its ride-through limit within the DC link's voltage
// headroom, and a resistance holds a reactive-current set-point.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

constexpr int32_t kGfmMode = 8;
constexpr int32_t kVirtImpMod = 2;  // the mode word that runs the block
constexpr uint8_t kDetOffDl = 25;
constexpr uint8_t kDetCntMax = 31;
constexpr uint16_t kWinStep = 30;
constexpr uint16_t kWinMax = 90;
constexpr uint32_t kIdleWinReset = 2000;
constexpr float kCtlMax = 2.0f;  // reactance and resistance limit, per unit

enum : uint8_t { kDetIdle = 1, kDetOn = 2, kDetOffDelay = 3 };
enum : uint8_t { kSwWait = 1, kSwConfirm = 2, kSwDelay = 3, kSwIdle = 4, kSwOn = 5 };

float pt1(float x, float& s, uint8_t first, float k) {
  const float p = first ? x : s;
  s = (x - p) * k + p;
  return s;
}

// The detection chart: on while the largest phase current is above the
// limit, off 25 steps after it fell below.
void det_chart(QtxGriMngOvAmpExt& x, bool det) {
  if (x.VirtImpDet_Cnt < kDetCntMax) ++x.VirtImpDet_Cnt;
  switch (x.VirtImpDet_St) {
    case kDetIdle:
      x.VirtImpDet = 0;
      if (det) {
        x.VirtImpDet_St = kDetOn;
        x.VirtImpDet = 1;
      }
      break;
    case kDetOn:
      x.VirtImpDet = 1;
      if (!det) {
        x.VirtImpDet_St = kDetOffDelay;
        x.VirtImpDet_Cnt = 0;
      }
      break;
    case kDetOffDelay:
      if (det) {
        x.VirtImpDet_St = kDetOn;
        x.VirtImpDet = 1;
      } else if (x.VirtImpDet_Cnt >= kDetOffDl) {
        x.VirtImpDet_St = kDetIdle;
        x.VirtImpDet = 0;
      }
      break;
    default:  // first step, and a state it does not know
      x.VirtImpDet_St = kDetIdle;
      x.VirtImpDet = 0;
      break;
  }
}

void sw_to(QtxGriMngOvAmpExt& x, uint8_t& on, uint8_t st, uint8_t on_val) {
  x.VirtImpSw_St = st;
  x.VirtImpSw_Tm = 0;
  on = on_val;
}

// The switching chart: a trigger is confirmed by a second one inside a
// window (widened by each failed confirmation, reset after a long idle
// time); the impedance then stays on for the lock time and until the line
// voltages are inside the band, and a waiting time follows.
void sw_chart(QtxT1Step& t, QtxGriMngOvAmpExt& x, bool trig, float vmin, float vmax, float lo, float hi) {
  const QtxParameters& p = t.p;
  uint8_t& on = t.g.GriForm_Frt_VirtImpOnChart;
  const uint32_t tm = x.VirtImpSw_Tm;
  switch (x.VirtImpSw_St) {
    case kSwIdle:
      if (trig)
        sw_to(x, on, kSwDelay, on);
      else if (tm >= kIdleWinReset && x.VirtImpSw_Win >= kWinMax) {
        x.VirtImpSw_Win = kWinStep;
        sw_to(x, on, kSwIdle, 0);
      }
      break;
    case kSwDelay:
      if (tm >= p.GriForm_Frt_VirtImpDlTm) sw_to(x, on, kSwConfirm, on);
      break;
    case kSwConfirm:
      if (trig) {
        sw_to(x, on, kSwOn, 1);
      } else if (tm >= x.VirtImpSw_Win) {
        if (x.VirtImpSw_Win < kWinMax) x.VirtImpSw_Win = static_cast<uint16_t>(x.VirtImpSw_Win + kWinStep);
        sw_to(x, on, kSwIdle, 0);
      }
      break;
    case kSwOn:
      if (tm >= static_cast<uint32_t>(p.GriForm_Frt_VirtImpLockTm) && vmin >= p.GriForm_Frt_LoVolOffLim + lo &&
          vmax <= p.GriForm_Frt_HiVolOffLim + hi)
        sw_to(x, on, kSwWait, 0);
      break;
    case kSwWait:
      if (tm >= static_cast<uint32_t>(p.GriForm_Frt_VirtImpWaitTm)) sw_to(x, on, kSwIdle, 0);
      break;
    default:  // first step, and a state it does not know
      x.VirtImpSw_Win = kWinStep;
      sw_to(x, on, kSwIdle, 0);
      break;
  }
}

// The largest phase current from the positive- and negative-sequence dq
// currents (A).
float max_phase_amp(const float* ps, const float* ns) {
  const float pd = ps[0], pq = ps[1], nd = ns[0], nq = ns[1];
  const float c = 0.8660254f;
  const float a1 = pd + nd, a2 = pq + nq;
  const float b1 = c * pq - 0.5f * pd - 0.5f * nd - c * nq, b2 = c * nd - c * pd - 0.5f * pq - 0.5f * nq;
  const float c1 = c * nq - 0.5f * pd - c * pq - 0.5f * nd, c2 = c * pd - 0.5f * pq - c * nd - 0.5f * nq;
  return std::sqrt(std::max({a1 * a1 + a2 * a2, b1 * b1 + b2 * b2, c1 * c1 + c2 * c2}));
}

// The reactance and resistance controllers (per unit of Frt_ImpBase).
void controllers(QtxT1Step& t, QtxGriMngOvAmpExt& x, const QtxT3GfmFrt& k, float amp_base, float vmin) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  if (!x.VirtImp_CtlRan) {
    x.VirtImp_CtlRan = 1;
    x.VirtImp_CtlFirst = 1;
    x.VirtImp_VecLenInt = k.GriForm_Frt_VecLenCtlIni;
    x.VirtImp_ReactPrev = 2.0f;
    x.VirtImp_RisPrev = 0.0f;
    x.VirtImp_ReactInt = k.GriForm_Frt_VirtImpReactOut;
    x.VirtImp_RisInt = k.GriForm_Frt_AmpCtlIni;
  }
  const uint8_t first = x.VirtImp_CtlFirst;
  const float abase = qtx_rtg_div(k.GriForm_Frt_AmpBaseVA);
  // a. The current limit, filtered toward the limiter's total limit.
  const bool ov = p.GriForm_OvAmpVirtImpEna == 1;
  const float p0 = first ? (ov ? x.OvAmp_AmpMaxNomInitOut : p.GriForm_Frt_AMaxNomInit) : x.VirtImp_LimFil;
  const float target = ov ? x.OvAmp_AmpMaxNomOut : p.GriForm_Frt_AMaxNom;
  x.VirtImp_LimFil = (target - p0) * k.GriForm_Frt_OvAmpSecCoef + p0;
  g.GriForm_Frt_AmpLim = amp_base / abase * x.VirtImp_LimFil;
  // b. The largest phase current per unit, filtered.
  const float in = max_phase_amp(g.In.AmpGri_PsDQ, g.In.AmpGri_NsDQ) / abase;
  const float amp = pt1(in, x.VirtImp_AmpFil, first, k.GriForm_Frt_AmpCtlCoef);
  // c. The voltage headroom of the DC link bounds the reactance.
  const float dcvol = qtx_rec_field_get<QtxFastSyncWork, float>(t.b, offsetof(QtxFastSyncWork, DcVol));
  const float veclen = qtx_rec_field_get<QtxFastWork, float>(t.b, offsetof(QtxFastWork, VecLenRef));
  const float* gv = k.GriForm_Frt_VecLenCtlGain;
  const float ev = dcvol * 0.57735026f * p.GriForm_Frt_VecLenMax - veclen;
  const float uv = gv[0] * ev + x.VirtImp_VecLenInt;
  const float xmax = std::max(std::min({p.GriForm_Frt_VirtImpReactGra + x.VirtImp_ReactPrev, kCtlMax, uv}), 0.0f);
  x.VirtImp_VecLenInt += gv[1] * (ev - (uv - xmax) * gv[2]);
  // d. The reactance feed-forward from the voltage drop at the limit (a
  // limit of 0 taken at 1e-9: the reactance then stops at its headroom).
  if (qtx_static_get<uint16_t>(kSt_GriForm_Frt_VirtImpReactFFWEna) > 0) {
    x.VirtImp_FfwOn = 1;
    const float z = (1.0f - vmin) / qtx_rtg_div(g.GriForm_Frt_AmpLim);
    const float r = x.VirtImp_RisPrev;
    x.GriForm_Frt_VirtImpReactFfw =
        std::max(std::sqrt(std::max(z * z - r * r, 0.0f)) - k.GriForm_Frt_SfReactNom, 0.0f) *
        p.GriForm_Frt_VirtImpReactFFWFac;
  } else if (x.VirtImp_FfwOn) {
    x.VirtImp_FfwOn = 0;
    x.GriForm_Frt_VirtImpReactFfw = 0.0f;
  }
  // e. The reactance controller (its gains stored negated).
  const float* gx = k.GriForm_Frt_AmpCtlNegGain;
  float dev = std::min(amp - g.GriForm_Frt_AmpLim, p.GriForm_Frt_CtlDevLimMax);
  if (dev <= 0.0f) dev *= qtx_static_get<float>(kSt_GriForm_Frt_NegCtlDev_Gain);
  const float react_lo = k.GriForm_Frt_VirtImpReactLo;
  const float ris = k.GriForm_Frt_VirtImpRisOut;
  const float ux = -gx[0] * dev + x.VirtImp_ReactInt + x.GriForm_Frt_VirtImpReactFfw;
  const float xlow = react_lo - std::max(ris, 0.0f);
  const float xv = ux > xmax ? xmax : std::max(ux, xlow);
  x.VirtImp_ReactInt += -gx[1] * (dev - (ux - xv) * -gx[2]);
  const float excess = std::max(xv - react_lo, 0.0f);
  // f. The resistance: the configured value, filtered with a step's
  // delay, and the controller of the reactive current.
  const float r0 = first ? k.GriForm_Frt_VirtImpRisIni : x.VirtImp_RisFil;
  x.VirtImp_RisFil = (ris - r0) * k.GriForm_Frt_VirtImpRisCoef + r0;
  const float iq = pt1(g.In.AmpGri_PsDQ[1], x.VirtImp_AmpQFil, first, k.GriForm_Frt_AmpCtlCoef);
  const float* gr = k.GriForm_Frt_AmpCtlRGain;
  const float er = k.GriForm_Frt_AmpCtlPsQSptOut - iq / abase;
  const float ur = gr[0] * er + x.VirtImp_RisInt;
  const float rpi = std::clamp(ur, 0.0f, kCtlMax);
  x.VirtImp_RisInt += gr[1] * (er - (ur - rpi) * gr[2]);
  // g. The results.
  g.GriForm_Frt_VirtImpRisNom = excess + r0 + rpi;
  g.GriForm_Frt_VirtImpReactNom = std::max(xv, react_lo);
  x.VirtImp_ReactPrev = g.GriForm_Frt_VirtImpReactNom;
  x.VirtImp_RisPrev = g.GriForm_Frt_VirtImpRisNom;
  x.VirtImp_CtlFirst = 0;
}

void controllers_stop(QtxGriMngWork& g, QtxGriMngOvAmpExt& x) {
  if (!x.VirtImp_CtlRan) return;
  x.VirtImp_CtlRan = 0;
  if (x.VirtImp_FfwOn) x.GriForm_Frt_VirtImpReactFfw = 0.0f;
  g.GriForm_Frt_VirtImpReactNom = g.GriForm_Frt_VirtImpRisNom = 0.0f;
}

}  // namespace

void QTX_VirtImp(QtxT1Step& t, QtxGriMngOvAmpExt& x) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  QtxInstanceBlock* b = t.b;
  const QtxT3GfmFrt k = qtx_t3coef_get<QtxT3GfmFrt>(b, offsetof(QtxTask3CoefExt, GfmFrt));
  // 1.-3. The current base, the phase currents and the enable.
  const float amp_base = QTX_OvAmpAmpBase(t, x, k.GriForm_OvAmp_AmpMax);
  QtxGriMngHandOver& in = g.In;
  in.AmpSum_Abc_Busy = 1;
  const float i = std::max({in.AmpSum_Abc[0], in.AmpSum_Abc[1], in.AmpSum_Abc[2]});
  in.AmpSum_Abc_Busy = 0;
  const int32_t mode = k.GriForm_Frt_ModPair.Slot[k.GriForm_Frt_ModPair.Idx];
  const bool ena = static_cast<int32_t>(g.GriMngOut.CnvMod) == kGfmMode && mode == kVirtImpMod &&
                   g.GriMng_TestEna == 0;
  if (ena) {
    if (!x.VirtImp_Ran) {
      x.VirtImp_Ran = 1;
      x.VirtImpDet_St = x.VirtImpSw_St = 0;
    }
    // 4. The voltage band, shifted by the fast task's droop of the vector
    // length.
    const float z = p.GriForm_Frt_DynVolOffLimEna == 1
                        ? qtx_rec_field_get<QtxFastWork, float>(b, offsetof(QtxFastWork, GriForm_VecLenDrp)) *
                              k.GriForm_Frt_VolRtgInv
                        : 0.0f;
    const float* v = g.GriVol_PuLL;
    const float vmin = std::min({v[0], v[1], v[2]}), vmax = std::max({v[0], v[1], v[2]});
    // 5.-6. Detection and switching.
    det_chart(x, i > p.GriForm_Frt_VirtImpSwDetLim * k.GriForm_Frt_AmpBaseVA);
    if (x.VirtImpSw_Tm < 4294967295u) ++x.VirtImpSw_Tm;
    sw_chart(t, x, t.st.GriEvt_In != 0 || x.VirtImpDet != 0, vmin, vmax, std::min(z, 0.0f), std::max(z, 0.0f));
    // 7. The controllers while the impedance is on.
    if (g.GriForm_Frt_VirtImpOnChart && k.GriForm_Frt_CtlOn)
      controllers(t, x, k, amp_base, vmin);
    else
      controllers_stop(g, x);
    // 8. The flag in force and the impedance in ohms.
    g.GriForm_Frt_VirtImpOn = g.GriForm_Frt_VirtImpOnChart;
    g.GriForm_Frt_VirtImpRisAct = g.GriForm_Frt_VirtImpRisNom * k.GriForm_Frt_ImpBase;
    g.GriForm_Frt_VirtImpReactAct = g.GriForm_Frt_VirtImpReactNom * k.GriForm_Frt_ImpBase;
  } else if (x.VirtImp_Ran) {
    // 9. Disabled: nothing on.
    x.VirtImp_Ran = 0;
    controllers_stop(g, x);
    g.GriForm_Frt_VirtImpReactNom = g.GriForm_Frt_VirtImpRisNom = 0.0f;
    g.GriForm_Frt_VirtImpOn = 0;
    g.GriForm_Frt_VirtImpRisAct = g.GriForm_Frt_VirtImpReactAct = 0.0f;
  }
  // 10. The fast task's flag.
  qtx_rec_field_put<QtxFastWork>(b, offsetof(QtxFastWork, In) + offsetof(QtxFastHandOver, GriForm_Frt_VirtImpActive),
                                 g.GriForm_Frt_VirtImpOn);
}

}  // namespace korva
