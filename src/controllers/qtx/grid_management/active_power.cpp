// The active-power functions of the grid-management step: the set-point
// ramp and filter, the set-point limit chart, the frequency, start-up and
// reconnection limits (with the over/under-frequency droop's output
// stages) and the combination of all limits into the final set-point.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/qtx_numeric.hpp"

namespace korva {

namespace {

// The step period in seconds. Gradients per second become changes per step through it, and a count
// of 5000 steps means 5 s.
constexpr float kTs = 0.001f;
constexpr float kOff = 1.0e9f;          // the output of an inactive limit
constexpr int32_t kSptLimChartMod = 2;  // setting without a key; 1 switches the limit chart off
constexpr float kWLimMax = 100.0f;      // setting without a key
constexpr uint32_t kWLimHoldTm = 5000;  // steps with command and power of opposite signs
constexpr float kWLimGra = 0.2f;        // of WRtg per second
constexpr uint16_t kQuietCntMax = 1023;
constexpr uint16_t kQuietTm = 1000;

// The gradient correction of the ramp steps: 1 while Gra_Corr is above
// 0.999, otherwise Gra_Corr / 0.94 limited to [0.8, 1].
float gra_corr(float g) { return g > 0.999f ? 1.0f : std::clamp(g / 0.94f, 0.8f, 1.0f); }

// The lower bound is applied last, so crossed bounds give lo.
float clampf(float x, float lo, float hi) { return std::max(std::min(x, hi), lo); }

// One step of a rate limiter with rise and fall steps (rise tested first).
float rate_step(float p, float x, float rise, float fall) {
  // The fall step has to be negative: with steps 1 and -1, going from 10 towards 4 gives 9.
  float d = x - p;
  if (d > rise)
    d = rise;
  else if (d < fall)
    d = fall;
  return p + d;
}

}  // namespace

float QTX_WMinCmd(const QtxInstanceBlock* b) { return qtx_get<float>(b, kCmd_952); }

uint8_t QTX_FrtQuiet(const QtxGriMngWSpt& w) { return w.Frt_ActPrev == 0 && w.VirtImpOnPrev == 0 ? 1 : 0; }

// Turns the settings into per-step quantities for the rest of the step, so a changed setting acts
// only after the next call. With WRtg at 5000, WLim_Max is min(5000, 100) = 100 and WLim_Step is
// 0.2 * 5000 * 0.001 = 1 per step.
void QTX_WPwrCoef(QtxT1Step& t, QtxGriMngWSpt& w) {
  const QtxParameters& p = t.p;
  const float c = gra_corr(p.Gra_Corr);
  w.WGra_Scale = p.VARtg * kTs * c;
  w.WFilCoef = qtx_pt1_ms(p.WFilTm);
  w.WSptMaxMin_FilCoef = qtx_pt1_ms(p.WSptMaxMinFilTm);
  w.WSptMaxMin_Rise = p.WSptMaxMinGra * p.VARtg * kTs;
  w.WSptMaxMin_Fall = -w.WSptMaxMin_Rise;
  w.WLim_Max = std::min(p.WRtg, kWLimMax);
  w.WLim_Step = kWLimGra * p.WRtg * kTs;
  w.WStr_Step = p.WGraStr * p.VARtg * kTs * c;
  w.WRecon_Step = p.VARtg * kTs * p.WGraRecon * c;
}

// Runs its body once per record and gives each limit a value that does not bind before its own
// function has run. An inactive limit holds kOff rather than 0, because the limits are combined by
// minimum and a 0 would stop the feed-in.
void QTX_WSptStart(QtxT1Step& t, QtxGriMngWSpt& w) {
  if (w.Started) return;
  w.Started = 1;
  w.GriMng_WSptRmp = kOff;
  t.g.WGraRmp_Out = kOff;
  t.g.WCtlLoHz_W = kOff;
  w.WSptFil.FilFirst = w.WSptFil.GraFirst = 1;
  w.WSptLim_MaxFirst = w.WSptLim_MinFirst = 1;
  w.WStr_Lim = kOff;
  w.WCtlHz_WRmp = kOff;
  w.WCtlHz_RmpFirst = 1;
  w.WCtlHz_FilFirst = 1;
  w.WCtlHzLoHi_WMaxRmp = t.p.WRtg;
  w.WCtlHzLoHi_WMinRmp = QTX_WMinCmd(t.b);
  w.WSptMax_Flg = w.WSptMin_Flg = 0;
  w.WHz_WMax = t.p.WRtg;
  w.WHz_WMin = QTX_WMinCmd(t.b);
  w.WHz_WLim = kOff;
  w.WCtlVol_WLim = t.p.WRtg;
  w.WRecon_Lim = t.p.VARtg;
}

// Builds the set-point sum in three parts: the battery characteristic's power, the filtered and
// ramped command, and their sum. The ramp has its own small chart: WRmp_St 1 is ramping, 2 passes
// the filtered value through.
void QTX_WSptRamp(QtxT1Step& t, QtxGriMngWSpt& w) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  const QtxOpOut& o = g.GriMngOut;
  const uint16_t feed = o.GriMng_FeedMod;
  const float s = qtx_get<float>(t.b, kCmd_WGra) * w.WGra_Scale;
  // The battery frequency-watt characteristic on task 3's two tables
  // (breakpoints in Hz, ascending; power per unit of WRtg), the breakpoints
  // moved by the frequency set-point's distance from the rating.
  if (feed == 2 || (qtx_static_get<uint8_t>(kSt_GriForm_AllowWCtlHzBat) != 0 && feed == 3)) {
    w.WCtlHzBat_On = 1;
    float y = 0.0f;
    if (p.WCtlHzBatMod == 1) {
      const QtxT3Hz hz = qtx_t3coef_get<QtxT3Hz>(t.b, offsetof(QtxTask3CoefExt, Hz));
      // The breakpoints follow the frequency set-point: at 50.1 Hz against a rating of 50 Hz each
      // one moves up by 0.1 Hz. Limiting the set-point to 40 to 70 Hz bounds that shift.
      const double fc = std::clamp(g.GriMng_HzSpt, 40.0f, 70.0f);
      double x[8];
      for (int i = 0; i < 8; ++i) x[i] = (fc - static_cast<double>(p.HzRtg)) + hz.WCtlHzBat_CrvHz[i];
      QTX_LookupD(&y, hz.WCtlHzBat_CrvW, g.GriMng_HzFil, x, 7);
    }
    w.WCtlHzBat_W = p.WRtg * y;
    g.WCtlHzBat_Act = w.WCtlHzBat_W != 0.0f ? 1 : 0;
  } else if (w.WCtlHzBat_On) {
    w.WCtlHzBat_W = 0.0f;
    g.WCtlHzBat_Act = 0;
    w.WCtlHzBat_On = 0;
  }
  // The ramp's start value leaves out the battery part, because the sum at the end adds it again.
  // With 3000 measured and 500 from the characteristic the ramp starts at 2500, and the sum is
  // 3000 without a jump.
  const float p0 = feed == 3 ? o.GriMng_WSpt : g.GriMng_WMeas - w.WCtlHzBat_W;
  if (feed > 0) {
    if (!w.WRmp_Ran) {
      w.WRmp_Ran = 1;
      w.WRmp_Entered = 0;
      g.WGraRmp_Out = kOff;
      g.WGraRmp_Act = 0;
    }
    // Negative set-points pass only in feed modes 2 and above or with GriMng_WNegEna set.
    // Otherwise a command of -500 becomes 0 and GriMng_WSptLimd reports the cut.
    const float lo = (feed >= 2 || g.GriMng_WNegEna != 0) ? -p.WRtg : 0.0f;
    const int32_t rm = o.GriMng_DcCtlMod != 0 ? 2 : p.WGraMod;
    const float tt = std::max(std::min(o.GriMng_WSpt, p.WRtg), lo);
    float tf = tt;
    // The stage is called even when the filter is not selected, with its enable at 0, and the next
    // line then puts the unfiltered value back. The huge rise and fall values leave its gradient
    // without effect.
    QTX_FilGra(p.WFilMod == 1 ? 1 : 0, w.WFilCoef, 3.4e38f, -3.4e38f, p0, tt, &tf, &w.WSptFil, 1, 2);
    if (p.WFilMod != 1) tf = tt;
    // 5 % of the measured power, at most 100: 1000 gives 50, and from 2000 upwards it stays at
    // 100.
    const float band = std::min(std::fabs(0.05f * g.GriMng_WMeas), 100.0f);
    const uint8_t jump = feed != 3 && QTX_FrtQuiet(w) ? 1 : 0;
    // The first feeding step takes the filtered set-point directly. If the ramp is selected, it
    // starts one step later, through the last branch.
    if (!w.WRmp_Entered) {
      w.WRmp_Entered = 1;
      w.WRmp_St = 2;
      g.WGraRmp_Out = tf;
      g.WGraRmp_Act = 0;
    } else if (w.WRmp_St == 1) {
      if (rm == 1) {
        QTX_WGraRmp(s, p0, tf, jump, band, g);
      } else {
        w.WRmp_St = 2;
        g.WGraRmp_Out = tf;
        g.WGraRmp_Act = 0;
      }
    } else {
      if (rm == 1) {
        w.WRmp_St = 1;
        g.WGraRmp_Act = 0;
        // The ramp starts at the present power and not at the last output, then takes its first
        // step at once, so switching the mode does not hold the output for a step.
        g.WGraRmp_Out = p0;
        QTX_WGraRmp(s, p0, tf, jump, band, g);
      } else {
        g.WGraRmp_Out = tf;
      }
    }
    w.WRmp_ActOut = g.WGraRmp_Act;
    w.GriMng_WSptRmp = g.WGraRmp_Out;
    g.GriMng_WSptLimd = o.GriMng_WSpt != tt ? 1 : 0;
  } else if (w.WRmp_Ran) {
    w.WRmp_Ran = 0;
    QTX_FilGra_Disable(&w.WSptFil);
    w.GriMng_WSptRmp = kOff;
    g.GriMng_WSptLimd = 0;
    w.WRmp_ActOut = 0;
  }
  w.GriMng_WSptSum = o.GriMng_DcCtlMod != 0 ? p.WRtg : w.GriMng_WSptRmp + w.WCtlHzBat_W;
}

// Limits the set-point when command and measured power keep opposite signs. WSptLim_St 3 is free,
// 2 lowers the upper limit's target to WLim_Max and 1 raises the lower limit's target to
// -WLim_Max. Within the free state WSptLim_Sub 2 and 3 time the two cases, and 1 waits for one to
// begin.
void QTX_WSptLimChart(QtxT1Step& t, QtxGriMngWSpt& w) {
  QtxGriMngWork& g = t.g;
  const float wrtg = t.p.WRtg;
  const bool on = g.GriMng_SptLimChartEna != 0 && kSptLimChartMod != 1;
  if (!on) {
    if (w.WSptLim_Ran) {
      w.WSptLim_Ran = 0;
      // Written once on switching off. The values stay in the work area, where QTX_WSptCombine
      // goes on reading them while the chart is off.
      qtx_work_put<float>(t.b, kW_WSptLim_Max, 10000.0f);
      qtx_work_put<float>(t.b, kW_WSptLim_Min, -10000.0f);
    }
    return;
  }
  if (!w.WSptLim_Ran) {
    w.WSptLim_Ran = 1;
    w.WSptLim_MaxFirst = w.WSptLim_MinFirst = 1;
    w.WSptLim_MaxY = w.WSptLim_MinY = 0.0f;
    w.WSptLim_Sub = 0;
    g.WSptLim_Tm = 0;
    w.WSptLim_Entered = 0;
    w.WSptLim_St = 0;
  }
  // The counter stops at its maximum instead of wrapping, which would make a long wait look short.
  if (g.WSptLim_Tm < 4294967295u) ++g.WSptLim_Tm;
  const float c = g.WCmd, pw = g.GriMng_WMeas, m = w.WLim_Max;
  const float free_hi = wrtg + 1.0f, free_lo = -(wrtg + 1.0f);
  float hi = free_hi, lo = free_lo;
  auto to_free = [&] {
    w.WSptLim_St = 3;
    w.WSptLim_Sub = 1;
  };
  if (!w.WSptLim_Entered) {
    w.WSptLim_Entered = 1;
    to_free();
  } else if (w.WSptLim_St == 1) {
    // Leaving needs a power beyond 10, while the waiting substates already give up at a sign
    // change. The gap keeps noise around zero from ending a limit that has been set.
    if (m >= c || pw > 10.0f)
      to_free();
    else
      lo = -m;
  } else if (w.WSptLim_St == 2) {
    if (c >= -m || pw < -10.0f)
      to_free();
    else
      hi = m;
  } else {
    if (w.WSptLim_Sub == 2) {
      // The time is tested before the conditions that end the wait. With WLim_Max 100, a command
      // of -2000 and a power of 300 held for 5000 steps sets the upper target to 100.
      if (g.WSptLim_Tm >= kWLimHoldTm) {
        w.WSptLim_Sub = 0;
        w.WSptLim_St = 2;
        hi = m;
      } else if (c >= -m || pw < 0.0f) {
        w.WSptLim_Sub = 1;
      }
    } else if (w.WSptLim_Sub == 3) {
      if (g.WSptLim_Tm >= kWLimHoldTm) {
        w.WSptLim_Sub = 0;
        w.WSptLim_St = 1;
        lo = -m;
      } else if (m >= c || pw > 0.0f) {
        w.WSptLim_Sub = 1;
      }
    } else if (c < -m && pw > 0.0f) {
      w.WSptLim_Sub = 2;
      g.WSptLim_Tm = 0;
    } else if (c > m && pw < 0.0f) {
      w.WSptLim_Sub = 3;
      g.WSptLim_Tm = 0;
    }
  }
  const float pmax = w.WSptLim_MaxFirst ? wrtg : w.WSptLim_MaxY;
  // The chart switches its target at once, but the limit moves by WLim_Step. With WRtg at 5000 the
  // way from 5001 to 100 takes 4901 steps, about 4.9 s.
  w.WSptLim_MaxY = rate_step(pmax, hi, w.WLim_Step, -w.WLim_Step);
  w.WSptLim_MaxFirst = 0;
  const float pmin = w.WSptLim_MinFirst ? wrtg : w.WSptLim_MinY;
  w.WSptLim_MinY = rate_step(pmin, lo, w.WLim_Step, -w.WLim_Step);
  w.WSptLim_MinFirst = 0;
  qtx_work_put<float>(t.b, kW_WSptLim_Max, w.WSptLim_MaxY);
  qtx_work_put<float>(t.b, kW_WSptLim_Min, w.WSptLim_MinY);
}

// Derives the upper and lower power limits of the frequency functions and the start-up and
// reconnection limit. All of them rest on the debounced quietness or the feed mode, so those are
// settled first.
void QTX_WHzLimits(QtxT1Step& t, QtxGriMngWSpt& w) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  const uint16_t feed = g.GriMngOut.GriMng_FeedMod;
  const float wmin = QTX_WMinCmd(t.b);
  const uint8_t q = QTX_FrtQuiet(w);
  // 1. The quietness debounce: 1000 steps without ride-through.
  if (w.Quiet_Cnt < kQuietCntMax) ++w.Quiet_Cnt;
  if (w.Quiet_St == 0) {
    w.Quiet_St = 1;
    w.WCtlHzLoHi_Quiet = 0;
  } else if (w.Quiet_St == 1) {
    if (q) {
      w.Quiet_St = 3;
      w.Quiet_Cnt = 0;
    }
  } else if (w.Quiet_St == 3) {
    // The count was reset on entering this state and rises before the test, so quietness is
    // reported 1000 steps later. Any ride-through before that sends the chart back to state 1, and
    // the full time starts again.
    if (w.Quiet_Cnt >= kQuietTm) {
      w.Quiet_St = 2;
      w.WCtlHzLoHi_Quiet = 1;
    } else if (!q) {
      w.Quiet_St = 1;
      w.WCtlHzLoHi_Quiet = 0;
    }
  } else if (!q) {
    w.Quiet_St = 1;
    w.WCtlHzLoHi_Quiet = 0;
  }
  const bool e = w.WCtlHzLoHi_Quiet != 0 && feed != 0;
  const bool de = e && p.WCtlHzLoHiMod == 1;
  // 3. The droop and its two output stages.
  unsigned char* wk = t.b->Work;
  // The two stage states are worked on as local copies and written back after the branches,
  // whichever branch ran. An early return in between would lose a step of their state.
  QtxDualFilGraState up, dn;
  std::memcpy(&up, wk + kW_DualFilGraW, sizeof up);
  std::memcpy(&dn, wk + kW_DualFilGraCmd, sizeof dn);
  if (de) {
    QtxGriMngHelperWork h = qtx_rec_get<QtxGriMngHelperWork>(t.b);
    if (!w.Droop_Ran) {
      w.Droop_Ran = 1;
      g.WCtlHzLoHi_Ended = 0;
      h.WCtlHzLoHi_ChartStt = h.WCtlHzLoHi_OvStt = h.WCtlHzLoHi_UnStt = 0;
      g.WCtlHzLoHi_StopCnt = 0;
      QTX_DualFilGra_Reset(&up, p.WRtg);
      QTX_DualFilGra_Reset(&dn, wmin);
      // The cleared record is stored before the droop chart is called and this copy is not written
      // again, so whatever the chart stores there survives.
      qtx_rec_put(t.b, h);
    }
    if (q) qtx_work_put<float>(t.b, kW_WCtlHzLoHi_Hz, g.GriMng_HzFil);
    if (g.WCtlHzLoHi_StopCnt < 4294967295u) ++g.WCtlHzLoHi_StopCnt;
    if (h.WCtlHzLoHi_ChartStt == 0) {
      QTX_WCtlHzLoHi_Enter(t);
    } else {
      const float in[2] = {g.GriMng_HzFil, g.GriMng_WMeas};
      const float crv[12] = {p.WCtlHzLoHi_HzOv1,   p.WCtlHzLoHi_HzOv2,   p.WCtlHzLoHi_HzOv3,
                             p.WCtlHzLoHi_HzOvGra1, p.WCtlHzLoHi_HzOvGra2, p.WCtlHzLoHi_HzOvGra3,
                             p.WCtlHzLoHi_HzUn1,   p.WCtlHzLoHi_HzUn2,   p.WCtlHzLoHi_HzUn3,
                             p.WCtlHzLoHi_HzUnGra1, p.WCtlHzLoHi_HzUnGra2, p.WCtlHzLoHi_HzUnGra3};
      // The chart gets the end flag of the previous step, since the two output stages that form
      // the new one run after it.
      const uint8_t ended = g.WCtlHzLoHi_Ended;
      QTX_WCtlHzLoHi(in, crv, &ended, t);
    }
    // Task 3's filter coefficient and ramp steps of the droop's stages.
    const QtxT3Hz k = qtx_t3coef_get<QtxT3Hz>(t.b, offsetof(QtxTask3CoefExt, Hz));
    const float kf = k.WCtlHzLoHi_WSptFilCoef, rise = k.WCtlHzLoHi_WGraPosStp, fall = k.WCtlHzLoHi_WGraNegStp;
    uint8_t r1 = 0, r2 = 0;
    QTX_DualFilGra(kf, rise, fall, q, g.WCtlHzLoHi_Rls, g.WCtlHzLoHi_WMax, &w.WCtlHzLoHi_WMaxRmp, &r1, &up, p.WRtg);
    QTX_DualFilGra(kf, rise, fall, q, g.WCtlHzLoHi_Rls, g.WCtlHzLoHi_WMin, &w.WCtlHzLoHi_WMinRmp, &r2, &dn, wmin);
    g.WCtlHzLoHi_Ended = r1 && r2 ? 1 : 0;
  } else if (w.Droop_Ran) {
    w.Droop_Ran = 0;
    QTX_DualFilGra_Disable(&up);
    QTX_DualFilGra_Disable(&dn);
    w.WCtlHzLoHi_WMaxRmp = p.WRtg;
    w.WCtlHzLoHi_WMinRmp = wmin;
  }
  std::memcpy(wk + kW_DualFilGraW, &up, sizeof up);
  std::memcpy(wk + kW_DualFilGraCmd, &dn, sizeof dn);
  // 4. The lower limit of the frequency functions.
  w.WHz_WMin = p.WCtlHzMod == 1 ? -10000.0f : (de ? w.WCtlHzLoHi_WMinRmp : wmin);
  // 5. The start-up limit.
  if (feed > 0) {
    if (!w.WStr_Ran) {
      w.WStr_Ran = 1;
      w.WStr_First = 1;
    }
    // Each start of feeding begins at 0 and climbs to VARtg. With VARtg 5000, a WGraStr of 0.1 and
    // no gradient correction the step is 0.5, so the full value is reached after 10000 steps, or
    // 10 s.
    const float pp = w.WStr_First ? 0.0f : w.WStr_Y;
    w.WStr_Lim = pp + clampf(p.VARtg - pp, -w.WStr_Step, w.WStr_Step);
    w.WStr_Y = w.WStr_Lim;
    w.WStr_First = 0;
  } else if (w.WStr_Ran) {
    w.WStr_Ran = 0;
    w.WStr_Lim = kOff;
  }
  // 6. The reconnection chart.
  const bool recon = p.WGraReconMod == 1 && g.GriMng_ReconStr == 1;
  // WRecon_St 2 is idle with the limit at VARtg, and 1 is a reconnection in progress. There
  // WRecon_Sub 1 waits for the ramp's enable and 2 ramps. A new request during either sets the
  // limit back to 0.
  if (w.WRecon_St == 0) {
    w.WRecon_St = 2;
    w.WRecon_Lim = p.VARtg;
    g.WRecon_Done = 0;
  } else if (w.WRecon_St == 1) {
    if (p.WGraReconMod == 2 || g.WRecon_Done == 1) {
      w.WRecon_Sub = 0;
      w.WRecon_St = 2;
      w.WRecon_Lim = p.VARtg;
      g.WRecon_Done = 0;
    } else if (recon) {
      w.WRecon_Lim = 0.0f;
      w.WRecon_Sub = 1;
    } else if (w.WRecon_Sub == 1) {
      if (g.GriMng_ReconRmpEna == 1) {
        w.WRecon_Sub = 2;
        QTX_WGraReconRmp(w.WRecon_Lim, g.WRecon_Done, w.WRecon_Step, p.VARtg);
      }
    } else if (g.GriMng_ReconRmpEna == 0) {
      // Losing the enable only pauses the ramp: the limit keeps its value, and the ramp goes on
      // from there when the enable returns.
      w.WRecon_Sub = 1;
    } else {
      QTX_WGraReconRmp(w.WRecon_Lim, g.WRecon_Done, w.WRecon_Step, p.VARtg);
    }
  } else if (recon) {
    w.WRecon_St = 1;
    w.WRecon_Lim = 0.0f;
    w.WRecon_Sub = 1;
  } else {
    w.WRecon_Lim = p.VARtg;
  }
  g.WRecon_Act = w.WRecon_St == 1 ? 1 : 0;
  // 7. The start-up and reconnection limit.
  w.WHz_WLim = std::min(w.WRecon_Lim, w.WStr_Lim);
  // 8. The frequency-watt ramp of the previous step's filtered output,
  // on task 3's steps, enables, start value and filter start value.
  const QtxT3Hz hz = qtx_t3coef_get<QtxT3Hz>(t.b, offsetof(QtxTask3CoefExt, Hz));
  g.WCtlHz_WFil = w.WCtlHz_FilFirst ? hz.WCtlHz_WFilIni : w.WCtlHz_FilY;
  if (e) {
    if (!w.WCtlHz_RmpRan) {
      w.WCtlHz_RmpRan = 1;
      w.WCtlHz_RmpFirst = 1;
      w.WCtlHz_RmpY = 0.0f;
    }
    // Rise and fall are limited separately, each only while its enable is 1, so a disabled
    // direction follows the filter output at once. WCtlHz_WGraNegStp has to be negative to act as
    // a fall step.
    const float pp = w.WCtlHz_RmpFirst ? hz.WCtlHz_WGraStrVal : w.WCtlHz_RmpY;
    float d = g.WCtlHz_WFil - pp;
    if (hz.WCtlHz_WGraPosEnaOut == 1 && d > hz.WCtlHz_WGraPosStp)
      d = hz.WCtlHz_WGraPosStp;
    else if (hz.WCtlHz_WGraNegEnaOut == 1 && d < hz.WCtlHz_WGraNegStp)
      d = hz.WCtlHz_WGraNegStp;
    w.WCtlHz_WRmp = pp + d;
    w.WCtlHz_RmpY = w.WCtlHz_WRmp;
    w.WCtlHz_RmpFirst = 0;
    g.WCtlHz_WRmpAct = w.WCtlHz_WRmp != g.WCtlHz_WFil ? 1 : 0;
  } else if (w.WCtlHz_RmpRan) {
    w.WCtlHz_RmpRan = 0;
    w.WCtlHz_WRmp = kOff;
    g.WCtlHz_WRmpAct = 0;
  }
  // 9. The upper limit of the frequency functions.
  if (p.WCtlHzMod == 1)
    w.WHz_WMax = e ? w.WCtlHz_WRmp : p.WRtg;
  else
    w.WHz_WMax = de ? w.WCtlHzLoHi_WMaxRmp : p.WRtg;
}

// The crossing selection comes first because it sets the flag and start value that the filter and
// gradient stage takes in the same step. The caller keeps both between steps.
void QTX_WSptMaxMinPath(float limit, float meas, uint8_t* flag, float* start, float* out, QtxCrossSelState* cross,
                        QtxFilGraState* stage, const QtxGriMngWSpt& w, int32_t fil_mod, int32_t gra_mod) {
  QTX_CrossSel(limit, meas, flag, start, cross);
  QTX_FilGra(*flag, w.WSptMaxMin_FilCoef, w.WSptMaxMin_Rise, w.WSptMaxMin_Fall, *start, limit, out, stage, fil_mod,
             gra_mod);
}

void QTX_WSptCombine(QtxT1Step& t, QtxGriMngWSpt& w) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  const float wrtg = p.WRtg;
  const float lim_max = qtx_work_get<float>(t.b, kW_WSptLim_Max);
  const float lim_min = qtx_work_get<float>(t.b, kW_WSptLim_Min);
  const float u = std::min(std::min(w.WCtlVol_WLim, lim_max), std::min(w.WHz_WMax, w.WHz_WLim));
  const float l = std::max(std::min(lim_min, std::max(w.WHz_WMin, -w.WHz_WLim)), -wrtg);
  // Together with GriMng_WLimLo this resolves crossed limits to the value nearest zero. With u =
  // 100 and l = 200 both become 100, with u = -300 and l = -100 both become -100, and with u =
  // -100 and l = 200 both become 0.
  g.GriMng_WLimUp = std::max(std::min(l, 0.0f), u);
  g.GriMng_WSptRtg = clampf(w.GriMng_WSptSum, -wrtg, wrtg);
  g.GriMng_WLimLo = std::min(std::max(u, 0.0f), l);
  g.GriMng_WSptClamp = std::max(std::min(g.GriMng_WSptRtg, g.GriMng_WLimUp), g.GriMng_WLimLo);
  // While WCtlLoHz_On is set, that function's power replaces the clamped set-point, even upwards.
  // Otherwise it is only a further upper limit, and its start value kOff has no effect.
  g.GriMng_WSptHz = w.WCtlLoHz_On ? g.WCtlLoHz_W : std::min(g.GriMng_WSptClamp, g.WCtlLoHz_W);
  float start = qtx_work_get<float>(t.b, kW_CrossSelOut[1]);
  QTX_WSptMaxMinPath(g.GriMng_WSptMin, g.GriMng_WMeas, &w.WSptMin_Flg, &start, &g.GriMng_WSptMinF,
                     &w.WSptMin_Cross, &w.WSptMin_Stage, w, p.WSptMaxMinFilMod, p.WSptMaxMinGraMod);
  qtx_work_put<float>(t.b, kW_CrossSelOut[1], start);
  // The minimum is applied last, so it wins if the two filtered bounds cross.
  g.GriMng_WSptLim = std::max(std::min(g.GriMng_WSptHz, g.GriMng_WSptMaxF), g.GriMng_WSptMinF);
  // Feed mode 3 bypasses the limits above and keeps only the clamp to plus or minus WRtg.
  g.GriMng_WSptFin = g.GriMngOut.GriMng_FeedMod == 3 ? g.GriMng_WSptRtg : g.GriMng_WSptLim;
}

// Has to run before QTX_WSptCombine, which uses GriMng_WSptMaxF in the same step. Its start value
// is kept in element 0 of the work area's pair, the minimum's in element 1.
void QTX_WSptMaxStage(QtxT1Step& t, QtxGriMngWSpt& w) {
  float start = qtx_work_get<float>(t.b, kW_CrossSelOut[0]);
  QTX_WSptMaxMinPath(t.g.GriMng_WSptMax, t.g.GriMng_WMeas, &w.WSptMax_Flg, &start, &t.g.GriMng_WSptMaxF,
                     &w.WSptMax_Cross, &w.WSptMax_Stage, w, t.p.WSptMaxMinFilMod, t.p.WSptMaxMinGraMod);
  qtx_work_put<float>(t.b, kW_CrossSelOut[0], start);
}

// Works on a copy of the record and stores it at the end, so a function called here must change w
// and not the stored record, or its change is overwritten. The coefficients are also computed on
// the very first step, whatever sub100 says, because the ramps need their steps. QTX_WSptCombine
// comes last, as it reads what the others leave.
void QTX_ActivePower(QtxT1Step& t, bool sub100, QtxGriMngOvAmpExt& x) {
  QtxGriMngWSpt w = qtx_rec_get<QtxGriMngWSpt>(t.b);
  if (sub100 || !w.Started) QTX_WPwrCoef(t, w);
  QTX_WSptStart(t, w);
  t.g.WCmd = qtx_get<float>(t.b, kCmd_WSpt);
  QTX_WSptRamp(t, w);
  QTX_WCtlLoHz(t, w, x);
  QTX_WSptMaxStage(t, w);
  QTX_WSptLimChart(t, w);
  QTX_WHzLimits(t, w);
  QTX_WCtlVol(t, w, x);
  QTX_WSptCombine(t, w);
  qtx_rec_put(t.b, w);
}

}  // namespace korva
