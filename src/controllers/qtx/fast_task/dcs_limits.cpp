// The DC-side current limits: task 1's DC current limits and powers become
// limits of the converter's d current, with the grid-priority power
// controller, the grid-charge correction and the DC current controller of
// source mode 2; then the d current setpoint and its lower bound.
#include <algorithm>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/qtx_tasks.hpp"

namespace korva {

namespace {

constexpr uint16_t kGriPriHoldSteps = 30000;
// Marks the power chart as running; the low two bits hold its state 1 to 3. A cleared chart
// therefore differs from one in any state.
constexpr uint8_t kPcActive = 4;

// A first-order filter with its start value on the first run.
float pt1(float x, float state, bool done, float k) {
  // Without a stored state p equals x, so the filter returns its input at once. With state 10, x =
  // 20 and k = 0.1 the result is 11. Callers must store the result themselves.
  const float p = done ? state : x;
  return (x - p) * k + p;
}

}  // namespace

// Works in three layers: limits on the DC side are turned into d current, PI controllers trim them
// by the measured DC currents, and the last stage applies them to the chosen setpoint. That last
// stage also runs while the limit block is off, on the limits kept in the statics.
void QTX_DcsLimStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  const QtxFastHandOver& h = w.In;
  const QtxDcsLimIn& in = s.dx.In;
  QtxDcsLimWork& d = s.dx.W;
  const float dcVol = s.y.DcVol;
  const float volLim = std::max(dcVol, 100.0f);
  // Follows from the power balance 1.5 * Vd * Id = Vdc * Idc. With 900 V DC and Vd = 600 V the
  // factor is 1.0. The floor of 100 avoids a division by zero or by a negative Vd.
  d.Dcs_AmpDcToAc = kQtxTwoThirds * dcVol / std::max(s.a.PllInvOut.VolPsDQ[0], 100.0f);
  const float toAc = d.Dcs_AmpDcToAc;
  // Task 2's measured DC currents: the total, the largest and the smallest
  // bridge current (each times the bridge count).
  const auto t2 = [&s](std::size_t f) {
    return qtx_ext_field_get<float>(s.b->T2Ext, offsetof(QtxTask2Ext, ToT0) + f);
  };
  const float dcAmp = t2(offsetof(QtxT2ToT0, DcAmpT0));
  const float dcAmpHi = t2(offsetof(QtxT2ToT0, DcAmpMaxTot)), dcAmpLo = t2(offsetof(QtxT2ToT0, DcAmpMinTot));
  const QtxParameters& par = s.b->par;
  // Loaded first because the Off case below does not set them; the write-back after the switch
  // then keeps the last limits.
  float dMax = qtx_static_get<float>(kSt_Dcs_AmpDMax), dMin = qtx_static_get<float>(kSt_Dcs_AmpDMin);
  bool chaRuns = false;
  switch (qtx_block(d.Ran, h.Dcs_LimEnaA != 0 || h.Dcs_LimEnaB != 0)) {
    case QtxBlk::Enter:
      // 1.
      d.Dcs_AmpResFil = 0.0f;
      d.ResPair[0] = d.ResPair[1] = 0.0f;
      d.ModePrv = 0;
      // Makes the filters start from their first input and the reserve from DcsAmp_RefStart. It is
      // set again only at the end of Run, after every use.
      d.FirstDone = 0;
      d.DcsAmp_IntHi = d.DcsAmp_IntLo = d.DcsAmp_ExcHi = d.DcsAmp_ExcLo = 0.0f;
      d.DcsAmp_FilHi = d.DcsAmp_FilLo = 0.0f;
      d.PwrChart = 0;
      w.Dcs_PwrHiFlg = 0.0f;
      [[fallthrough]];
    case QtxBlk::Run: {
      // 2, 3.
      const bool m5 = h.GriMng_DcMod == 5;
      // Outside mode 5 the limits of 1e6 are so wide that the other argument of the min and max
      // below normally decides.
      const float hiM = m5 ? s.dbIn.Dcs_DcAmpMaxM5 : 1.0e6f, loM = m5 ? s.dbIn.Dcs_DcAmpMinM5 : -1.0e6f;
      const float errLo = std::max(-in.Dcs_DcAmpMax - dcAmpLo, loM - dcAmp);
      // Negative once the limit is exceeded: with Dcs_DcAmpMax = 1000 and a largest bridge value
      // of 1050 it is -50. The lower error has the opposite sense and turns positive when the
      // current falls below its limit.
      const float errHi = std::min(in.Dcs_DcAmpMax - dcAmpHi, hiM - dcAmp);
      const float pwrMax = std::min(in.Dcs_PwrMaxA, in.Dcs_PwrMaxB);
      // 4: the reserve pair.
      const float R = d.FirstDone ? d.Dcs_AmpResFil : in.DcsAmp_RefStart;
      // ModePrv and RefPrv come from the previous step. From mode 2 on the pair is frozen; the 0
      // set on entry guarantees that it is sampled in the first step.
      if (d.ModePrv < 2) {
        d.ResPair[0] = R;
        d.ResPair[1] = d.RefPrv;
      }
      const float R1 = d.ResPair[0], R2 = d.ResPair[1];
      // 5, 6: the upper controller and the reserve limit.
      const float eh = pt1(errHi, d.DcsAmp_FilHi, d.FirstDone, in.DcsAmp_FilCoef);
      const float maxCtl0 = in.DcsAmp_Kp * eh + d.DcsAmp_IntHi;
      // The controller can only take current away: +3 becomes 0, and -8 with an output limit of 5
      // becomes -5. The unclamped maxCtl0 is kept for the anti-windup and for the grid-priority
      // controller.
      d.Dcs_AmpDMaxCtl = maxCtl0 > 0.0f ? 0.0f : std::max(maxCtl0, -in.DcsAmp_OutLim);
      d.Dcs_AmpDMaxRes = std::max((std::min(hiM, in.Dcs_DcAmpMax) + R) * toAc, 0.0f);
      // 7: the grid-priority controller.
      switch (qtx_block(d.GriPriRan, h.Dcs_GriPriAct != 0)) {
        case QtxBlk::Enter:
          d.Dcs_GriPri_Out = d.GriPri_Ramp = d.GriPri_Fil = d.GriPri_Int = d.GriPri_Exc = d.GriPri_VolHeld = 0.0f;
          d.GriPriDone = 0;
          QTX_OffDelay_Init(&d.GriPri_Hold1);
          QTX_OffDelay_Init(&d.GriPri_Hold2);
          d.Dcs_ChaBitsPrv = 0;
          d.GriPri_RiseLim = d.GriPri_FallLim = 0.0f;
          d.GriPri_RiseEna = d.GriPri_FallEna = 0;
          [[fallthrough]];
        case QtxBlk::Run: {
          const bool atMax = w.Dcs_AmpAtMax != 0;
          // Judged by the previous step's output, since the new one is computed further down.
          const bool hold = d.Dcs_GriPri_Out >= 2.0f;
          uint8_t h1 = 0, h2 = 0;
          QTX_OffDelay(kGriPriHoldSteps, atMax ? 1 : 0, &h1, &d.GriPri_Hold1);
          // Combines bit 1 of this step with bit 0 of the step before, so it cannot be true in the
          // first step after entry, where the stored bits are 0.
          const bool cha = ((h.Dcs_ChaBits >> 1) & 1u) && (d.Dcs_ChaBitsPrv & 1u);
          QTX_OffDelay(kGriPriHoldSteps, cha ? 1 : 0, &h2, &d.GriPri_Hold2);
          d.Dcs_ChaBitsPrv = h.Dcs_ChaBits;
          // The rate limits are sampled only in this slot of the rate counter. Until it first
          // comes round after an entry both enables are 0 and the ramp follows its reference
          // directly.
          if (qtx_get<uint16_t>(s.b, kRec_RateCnt3) == 1) {
            d.GriPri_RiseLim = in.Dcs_GriPri_RiseLim, d.GriPri_FallLim = in.Dcs_GriPri_FallLim;
            d.GriPri_RiseEna = in.Dcs_GriPri_RiseEna, d.GriPri_FallEna = in.Dcs_GriPri_FallEna;
          }
          const float ref = in.Dcs_GriPri_Ref * (atMax ? 2.0f : 1.0f);
          const float p = d.GriPriDone ? d.GriPri_Ramp : 0.0f;
          // The fall limit is compared as a signed step and so is expected to be negative. From 10
          // towards 20 with a rise limit of 0.5 the ramp moves to 10.5.
          float delta = ref - p;
          if (d.GriPri_RiseEna && delta > d.GriPri_RiseLim) delta = d.GriPri_RiseLim;
          else if (d.GriPri_FallEna && delta < d.GriPri_FallLim) delta = d.GriPri_FallLim;
          d.GriPri_Ramp = p + delta;
          d.GriPri_Fil = pt1(d.GriPri_Ramp, d.GriPri_Fil, d.GriPriDone, in.Dcs_GriPri_FilCoef);
          d.GriPriDone = 1;
          const float ki = (hold && !atMax) ? in.Dcs_GriPri_Ki * in.Dcs_GriPri_KiFac : in.Dcs_GriPri_Ki;
          const float ol = in.Dcs_PwrMaxB <= -0.1f ? 0.0f : std::max(-in.Dcs_PwrChaMax, 0.0f);
          // The voltage is frozen while the output is at 2 or more, so DC voltage swings do not
          // act back on the power. On entry the output is 0, so the measured voltage is taken
          // first.
          const float v = hold ? d.GriPri_VolHeld : dcVol;
          d.GriPri_VolHeld = v;
          // Gives back what the upper controller takes beyond 5: maxCtl0 = -8 yields +3, which
          // leaves a net reduction of 5 if the output limit did not cut in.
          d.Dcs_GriPri_Corr = (h1 && h2) ? -(std::min(maxCtl0 + 5.0f, 0.0f) * 1.0f) : 0.0f;
          const float e = d.GriPri_Fil - maxCtl0;
          const float u = (in.Dcs_GriPri_Kp * e + d.GriPri_Int) * v * 0.001f;
          d.Dcs_GriPri_Out = u > ol ? ol : (u < 0.0f ? 0.0f : u);
          // Uses the excess of the previous step; the new one is stored afterwards. The other PI
          // controllers here keep the same order, so swapping the two lines would change the
          // anti-windup timing.
          d.GriPri_Int = d.GriPri_Int + (e - d.GriPri_Exc * in.Dcs_GriPri_Kaw) * ki;
          d.GriPri_Exc = u - d.Dcs_GriPri_Out;
          break;
        }
        case QtxBlk::Leave:
          d.Dcs_GriPri_Out = d.Dcs_GriPri_Corr = 0.0f;
          break;
        case QtxBlk::Off:
          break;
      }
      // 8, 9.
      const bool priOut = h.Dcs_GriPriAct != 0 && h.Dcs_BrgNoMod2 == 0;
      dMax = d.Dcs_AmpDMaxCtl + d.Dcs_AmpDMaxRes + (priOut ? d.Dcs_GriPri_Corr : 0.0f);
      const float el = pt1(errLo, d.DcsAmp_FilLo, d.FirstDone, in.DcsAmp_FilCoef);
      const float minCtl0 = in.DcsAmp_Kp * el + d.DcsAmp_IntLo;
      // Clamped to the same range as the upper controller but with the opposite effect: a negative
      // value widens the lower bound, and a current below its limit drives it back towards 0,
      // given positive gains.
      d.Dcs_AmpDMinCtl = std::clamp(minCtl0, -in.DcsAmp_OutLim, 0.0f);
      d.Dcs_AmpDMinRes = std::min(std::max(loM, -in.Dcs_DcAmpMax) * toAc, 0.0f);
      dMin = d.Dcs_AmpDMinCtl + d.Dcs_AmpDMinRes;
      // 10, 11.
      const float lr = std::max(h.GriMng_DcMod == 6 ? 0.0f : -1.0e6f, R1);
      // Power over voltage gives the DC current, less the reserve, converted to d current. With
      // pwrMax 500, 1000 V, a reserve of 100, toAc 1 and R2 = 20 the result is 420. In mode 6 a
      // negative reserve counts as 0.
      d.Dcs_AmpRes = (1000.0f * pwrMax / volLim - lr) * toAc + std::max(R2, 0.0f);
      d.Dcs_AmpPwrLo = -1000.0f * in.Dcs_PwrLo / volLim;
      d.Dcs_AmpPwrHi = 1000.0f * w.Dcs_PwrHi / volLim;
      // 12: the grid-charge correction.
      chaRuns = h.Dcs_SrcSel == 0 && h.Dcs_GriChaAct != 0;
      switch (qtx_block(d.GriChaRan, chaRuns)) {
        case QtxBlk::Enter:
          d.Dcs_BrgNoMod2Prv = 0;
          [[fallthrough]];
        case QtxBlk::Run: {
          const uint8_t brg = h.Dcs_BrgNoMod2;
          // A change of the bridge word makes this condition false for one step: the output drops
          // to 0, and the controller enters again with cleared states in the next step.
          switch (qtx_block(d.GriChaSubRan, brg == d.Dcs_BrgNoMod2Prv)) {
            case QtxBlk::Enter:
              d.GriChaDone = 0;
              d.GriCha_Fil = d.GriCha_Int = d.GriCha_Exc = 0.0f;
              [[fallthrough]];
            case QtxBlk::Run: {
              const float a = std::fabs(dcAmp);
              // Inside the band the magnitude counts, beyond it the signed current: with a band of
              // 50, -20 becomes +20 but -80 stays -80.
              const float x = a <= par.Dcs_GriChaBandMax ? a : dcAmp;
              const float xf = pt1(x, d.GriCha_Fil, d.GriChaDone, in.DcsAmp_FilCoef);
              d.GriCha_Fil = xf;
              d.GriChaDone = 1;
              const float u = in.DcsAmp_Kp * xf + d.GriCha_Int;
              d.Dcs_GriCha_CtlOut = u > 0.0f ? 0.0f : std::max(u, -in.DcsAmp_OutLim);
              d.GriCha_Int = d.GriCha_Int + (xf - d.GriCha_Exc * in.DcsAmp_Kaw) * in.DcsAmp_Ki;
              d.GriCha_Exc = u - d.Dcs_GriCha_CtlOut;
              break;
            }
            case QtxBlk::Leave:
              d.Dcs_GriCha_CtlOut = 0.0f;
              break;
            case QtxBlk::Off:
              break;
          }
          const float base = brg ? 0.0f : d.Dcs_GriCha_CtlOut;
          const float fc = brg ? par.Dcs_GriChaFacAlt : par.Dcs_GriChaCtlFac;
          const float ampD = toAc * d.Dcs_AmpPwrLo * fc;
          d.Dcs_GriCha_Corr = base + std::min(w.AcCtl_AmpDSptAct - ampD, 0.0f);
          const float pr = w.Dcs_PwrRef;
          // Applies only with the bridge word set and the reference beyond 85 % of the charge
          // limit: for Dcs_PwrChaMax = -100 a reference of -90 qualifies. With Dcs_PwrLo = 120 the
          // limit is then -20.
          d.Dcs_GriCha_Lim = (pr < 0.0f && pr < 0.85f * in.Dcs_PwrChaMax && brg)
                                 ? std::min(-in.Dcs_PwrLo - in.Dcs_PwrChaMax, 0.0f)
                                 : 0.0f;
          d.Dcs_BrgNoMod2Prv = brg;
          break;
        }
        case QtxBlk::Leave:
          d.Dcs_GriCha_CtlOut = d.Dcs_GriCha_Corr = d.Dcs_GriCha_Lim = 0.0f;
          // The inner switch is not reached any more, so its run flag is cleared here; otherwise
          // it would resume later with old filter and integrator values.
          d.GriChaSubRan = 0;
          break;
        case QtxBlk::Off:
          break;
      }
      // 13: the DC current controller of source mode 2.
      switch (qtx_block(d.Mode2Ran, h.Dcs_SrcSel == 2)) {
        case QtxBlk::Enter:
          d.Mode2Done = 0;
          d.Mode2_Fil = d.Mode2_Int = d.Mode2_Exc = 0.0f;
          [[fallthrough]];
        case QtxBlk::Run: {
          const float rf = pt1(in.Dcs_DcAmpSpt2, d.Mode2_Fil, d.Mode2Done, in.DcsAmp_FilCoef);
          d.Mode2_Fil = rf;
          d.Mode2Done = 1;
          const float e = rf - dcAmp;
          const float u = in.DcsAmp_Kp * e + d.Mode2_Int;
          const float o = std::clamp(u, -in.DcsAmp_OutLim, in.DcsAmp_OutLim);
          // The unfiltered setpoint is fed forward in d current; the PI part only corrects the
          // remaining error, within the output limit in both directions.
          d.Dcs_AmpMode2Out = o + in.Dcs_DcAmpSpt2 * toAc;
          d.Mode2_Int = d.Mode2_Int + (e - d.Mode2_Exc * in.DcsAmp_Kaw) * in.DcsAmp_Ki;
          d.Mode2_Exc = u - o;
          break;
        }
        case QtxBlk::Leave:
          d.Dcs_AmpMode2Out = 0.0f;
          break;
        case QtxBlk::Off:
          break;
      }
      // 14: the power-threshold chart (comparisons in double precision).
      if (d.PwrCnt < 511) ++d.PwrCnt;
      const double ph = w.Dcs_PwrHi, pm = pwrMax;
      float flag = w.Dcs_PwrHiFlg;
      // A flag with hysteresis and a dwell. For pm = 100 it sets above 95, and state 3 starts
      // below 90 with the flag still 1. It clears after 300 steps there unless the power reaches
      // 95 again.
      if (!(d.PwrChart & kPcActive)) {
        d.PwrChart = kPcActive | 1u;
        flag = 0.0f;
      } else if ((d.PwrChart & 3u) == 2u) {
        if (ph < 0.9 * pm) {
          d.PwrChart = kPcActive | 3u;
          d.PwrCnt = 0;
        } else {
          flag = 1.0f;
        }
      } else if ((d.PwrChart & 3u) == 3u) {
        if (ph >= 0.95 * pm) {
          d.PwrChart = kPcActive | 2u;
          flag = 1.0f;
        } else if (d.PwrCnt >= 300) {
          d.PwrChart = kPcActive | 1u;
          flag = 0.0f;
        }
      } else {  // state 1, and a state 0 of an active chart
        const bool up = ph > 0.95 * pm;
        if (up) d.PwrChart = kPcActive | 2u;
        flag = up ? 1.0f : 0.0f;
      }
      w.Dcs_PwrHiFlg = flag;
      // 15.
      d.Dcs_AmpMode2Ref = d.Dcs_AmpMode2Out;
      // min and max return one of their arguments unchanged, so equality shows which limit was
      // decisive; a tie counts as 1.
      w.Dcs_LimSelLo = errLo == loM - dcAmp ? 1 : 0;
      w.Dcs_LimSelHi = errHi == hiM - dcAmp ? 1 : 0;
      d.Dcs_PwrRefOut = priOut ? d.Dcs_GriPri_Out : d.Dcs_GriCha_Lim;
      d.Dcs_GriCha_CorrOut = chaRuns ? d.Dcs_GriCha_Corr : 0.0f;
      // 16: the end-of-step updates (the source chart's mode and the
      // DC-side reference are stored by the DC-link control of the DC
      // side, which runs later in the step).
      d.Dcs_AmpResFil = R + in.DcsAmp_RefFilCoef * (d.Dcs_AmpPwrHi - R);
      d.DcsAmp_FilHi = eh;
      d.DcsAmp_FilLo = el;
      d.DcsAmp_IntHi = d.DcsAmp_IntHi + (eh - d.DcsAmp_ExcHi * in.DcsAmp_Kaw) * in.DcsAmp_Ki;
      d.DcsAmp_IntLo = d.DcsAmp_IntLo + (el - d.DcsAmp_ExcLo * in.DcsAmp_Kaw) * in.DcsAmp_Ki;
      d.DcsAmp_ExcHi = maxCtl0 - d.Dcs_AmpDMaxCtl;
      d.DcsAmp_ExcLo = minCtl0 - d.Dcs_AmpDMinCtl;
      d.FirstDone = 1;
      break;
    }
    case QtxBlk::Leave:
      // Opens the limits wide. They go to the statics below and stay in force while the block is
      // off.
      dMin = -10000.0f;
      dMax = 10000.0f;
      d.Dcs_AmpMode2Ref = 0.0f;
      w.Dcs_LimSelHi = w.Dcs_LimSelLo = 1;
      d.Dcs_PwrRefOut = d.Dcs_GriCha_CorrOut = d.Dcs_AmpRes = 0.0f;
      w.Dcs_PwrHiFlg = 0.0f;
      // The sub-blocks' exits.
      d.Dcs_GriPri_Out = d.Dcs_GriPri_Corr = 0.0f;
      d.Dcs_GriCha_CtlOut = d.Dcs_GriCha_Corr = d.Dcs_GriCha_Lim = 0.0f;
      d.Dcs_AmpMode2Out = 0.0f;
      // The nested blocks get no Leave of their own here; clearing their flags makes each start
      // with Enter when the limits are enabled again.
      d.GriPriRan = d.GriChaRan = d.GriChaSubRan = d.Mode2Ran = 0;
      break;
    case QtxBlk::Off:
      break;
  }
  qtx_static_put<float>(kSt_Dcs_AmpDMax, dMax);
  qtx_static_put<float>(kSt_Dcs_AmpDMin, dMin);
  // 17-20: the setpoint stage, every step.
  const uint16_t sel = h.Dcs_SrcSel;
  float src = sel == 0 ? w.AcCtl_AmpDSptAct : (sel == 1 ? w.AcCtl_AmpDSptAbs : std::min(d.Dcs_AmpMode2Ref, w.AcCtl_AmpDSptAbs));
  src = std::min(src, dMax);
  float lo = sel == 0 ? w.AcCtl_AmpDSptAct : (sel == 1 ? in.Dcs_AmpMinIn : std::max(in.Dcs_AmpMinIn, d.Dcs_AmpMode2Ref));
  lo = std::max(lo, dMin);
  // Including dMax keeps the lower bound from ever exceeding the upper one, so the raise in the
  // next line cannot lift the setpoint above dMax.
  w.Dcs_AmpDMinSpt = std::min({lo - d.Dcs_GriCha_CorrOut, in.Dcs_AmpLoCapIn, dMax});
  // The bound is used only up to 0, so it can reduce a negative setpoint but not force a positive
  // one: src = -50 with a bound of -30 gives -30, and src = -5 with a bound of 20 gives 0.
  w.Dcs_AmpDSpt = std::max(src, std::min(w.Dcs_AmpDMinSpt, 0.0f));
}

}  // namespace korva
