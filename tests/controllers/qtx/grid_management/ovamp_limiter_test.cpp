// The grid-forming overcurrent limiter as a block: its disabled outputs,
// the leaky counters and pulse detectors against a constant current, the
// chart's way through Base and Warm to Ready at the default settings, the
// section and section-4 states, and the current limits for the fast task.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "t1_fixture.hpp"

namespace {

using namespace korva;

// The limiter's records and task 3's coefficients by their formulas
// (maximum current 1000 A, the filters' time constants 0.02 s and 0.5 s).
struct Lim : qtxt1::LimSections {
  QtxT3GfmFrt k = qtx_t3coef_get<QtxT3GfmFrt>(b, offsetof(QtxTask3CoefExt, GfmFrt));
  explicit Lim(bool on = true) {
    k.GriForm_OvAmp_AmpMax = 1000.0f;
    k.GriForm_OvAmp_AmpBaseW = k.GriForm_OvAmp_AmpBaseVAr = 1000.0f;
    k.GriForm_OvAmp_SecCoef = 1.0f - std::exp(-0.001f / 0.02f);
    k.GriForm_OvAmp_SecIni = 0.0f;
    k.GriForm_OvAmp_FixCoef = 1.0f - std::exp(-0.001f / 0.5f);
    k.GriForm_OvAmp_VolPsCoef = 1.0f;
    k.GriForm_OvAmp_VolPsIni = 1.0f;
    qtx_t3coef_put(b, offsetof(QtxTask3CoefExt, GfmFrt), k);
    qtx_put<float>(b, kCmd_1076, 50.0f);
    g.GriMngOut.CnvMod = 8;
    if (on) p.GriForm_OvAmpVirtImpEna = 1;
    g.Snap.PllInvOut.VolMagNom = 1.0f;
  }
  void amp(float d, float q = 0.0f) {
    g.In.AmpGri_PsDQ[0] = d;
    g.In.AmpGri_PsDQ[1] = q;
    g.In.AmpGri_NsDQ[0] = g.In.AmpGri_NsDQ[1] = 0.0f;
  }
  void step() {
    QTX_OvAmpLimiter(t, x);
    QTX_OvAmpUpdate(t, x);
  }
};

TEST(QtxOvAmpLimiter, DisabledByDefaultKeepsTheStartOutputs) {
  Lim l(false);
  EXPECT_EQ(l.p.GriForm_OvAmpVirtImpEna, 2);
  EXPECT_EQ(l.p.GriForm_OvAmpAcCtlEna, 2);
  l.amp(5000.0f);
  uint8_t idx_prev = l.x.StkAmpLimOffBuf.Idx;
  for (int n = 0; n < 3; ++n) {
    l.step();
    EXPECT_NE(l.x.StkAmpLimOffBuf.Idx, idx_prev);  // each write takes the other slot
    idx_prev = l.x.StkAmpLimOffBuf.Idx;
  }
  EXPECT_EQ(l.g.OvAmp_Init, 0);
  for (float v : {l.x.OvAmp_AmpMaxNomOut, l.x.OvAmp_AmpPsDMaxNomOut, l.x.OvAmp_AmpPsQMaxNomOut,
                  l.x.OvAmp_AmpMaxNomInitOut, l.x.OvAmp_LimFil[0]})
    EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(l.g.OvAmp_NormalLimOut, 1);
  EXPECT_EQ(l.g.OvAmp_NormalLimN, 0);
  EXPECT_EQ(l.g.OvAmp_SecNumOut, 0);
  EXPECT_EQ(l.g.OvAmp_Sec2Ovr, 0);
  EXPECT_EQ(l.x.StkAmpLimOffBuf.Slot[l.x.StkAmpLimOffBuf.Idx], l.p.Hw_StkAmpLimOff);
  EXPECT_EQ(l.x.StkAmpLimOnBuf.Slot[l.x.StkAmpLimOnBuf.Idx], l.p.Hw_StkAmpLimOn);
  EXPECT_EQ(l.x.StkAmpLimErrBuf.Slot[l.x.StkAmpLimErrBuf.Idx], 3200);
}

TEST(QtxOvAmpLimiter, ChartFromBaseThroughWarmToReadyAtTheDefaults) {
  Lim l;
  l.amp(0.0f);
  int warm_at = 0, ready_at = 0;
  for (int n = 1; n <= 600 && !ready_at; ++n) {
    l.step();
    if (n == 1) {
      EXPECT_EQ(l.g.OvAmp_ChartState, 1);
      EXPECT_EQ(l.g.OvAmp_NormalSub, 3);
      EXPECT_EQ(l.g.OvAmp_RecovTm, 75500u);
      EXPECT_EQ(l.g.OvAmp_StatusCode, 10);
    }
    if (n == 2) {
      EXPECT_EQ(l.g.OvAmp_NormalSub, 2);
    }
    if (!warm_at && l.g.OvAmp_ChartState == 9) {
      warm_at = n;
      EXPECT_EQ(l.g.OvAmp_NormalSub, 0);  // the sub-state of the state left
      EXPECT_EQ(l.g.OvAmp_TransSub, 3);
      EXPECT_EQ(l.g.OvAmp_StatusCode, 20);
    }
    if (l.g.OvAmp_ChartState == 2) ready_at = n;
  }
  // 125 steps in the warm sub-state (entered in step 2), and Ready once the
  // recovery count reaches the section-0 time, 500 steps after the entry.
  EXPECT_EQ(warm_at, 2 + 125);
  EXPECT_EQ(ready_at, 501);
  EXPECT_EQ(l.g.OvAmp_RecovTm, 76000u);
  EXPECT_EQ(l.g.OvAmp_TransSub, 0);
  EXPECT_EQ(l.g.OvAmp_ReadySub, 2);
  EXPECT_EQ(l.g.OvAmp_StatusCode, 30);
  EXPECT_EQ(l.g.OvAmp_SecNumOut, 2);
  EXPECT_EQ(l.g.OvAmp_OvLdSelOut, 1);
  EXPECT_EQ(l.g.OvAmp_NormalLimN, 1);
  // The handling of the current control is off: Ready keeps section 0's
  // limits, and the filtered total limit has risen to it as 1 − (1 − k)^n.
  EXPECT_EQ(l.x.OvAmp_AmpMaxNomOut, 1.0f);
  const double want = 1.0 - std::pow(1.0 - static_cast<double>(l.k.GriForm_OvAmp_SecCoef), 501.0);
  EXPECT_NEAR(l.x.OvAmp_LimFil[0], want, 1e-4);
  // The temperature filter: 50 from the first step on.
  EXPECT_NEAR(l.g.OvAmp_TmpFil, 50.0f, 1e-4f);
  // The stack limits follow the overload selection only with the hardware
  // enable.
  EXPECT_EQ(l.x.StkAmpLimOffBuf.Slot[l.x.StkAmpLimOffBuf.Idx], l.p.Hw_StkAmpLimOff);
  l.p.Hw_OvAmpLimEna = 1;
  l.step();
  EXPECT_EQ(l.x.StkAmpLimOffBuf.Slot[l.x.StkAmpLimOffBuf.Idx], l.p.GriForm_OvAmp_StkAmpLimOff);
  EXPECT_EQ(l.x.StkAmpLimErrBuf.Slot[l.x.StkAmpLimErrBuf.Idx], l.p.GriForm_OvAmp_StkAmpLimErr);
  EXPECT_EQ(l.x.StkAmpLimOnBuf.Slot[l.x.StkAmpLimOnBuf.Idx], l.p.GriForm_OvAmp_StkAmpLimOn);
  // Disabled again: the start outputs; enabled again: a fresh entry.
  l.g.GriMngOut.CnvMod = 5;
  l.step();
  EXPECT_EQ(l.x.OvAmp_AmpMaxNomOut, 1.0f);
  EXPECT_EQ(l.g.OvAmp_NormalLimOut, 1);
  EXPECT_EQ(l.g.OvAmp_StatusCode, 0);
  l.g.GriMngOut.CnvMod = 8;
  l.step();
  EXPECT_EQ(l.g.OvAmp_ChartState, 1);
  EXPECT_EQ(l.g.OvAmp_RecovTm, 75500u);
}

TEST(QtxOvAmpLimiter, LeakyCountersAndPulseDetectors) {
  struct Row {
    const char* what;
    int32_t sec1_tm;  // Sec1Tm: detector 1's counting time and hold
    float amp;        // A of the 1000 A maximum
    int flag_at;      // first step with OvAmp_Sec2Ovr (0: never in 400 steps)
    int pls1_first, pls1_steps;  // detector 1's first pulse and its length
  } rows[] = {
      {"above all limits", 100, 1300.0f, 101, 101, 50},
      {"a hold below 49 steps", 30, 1300.0f, 31, 31, 1},
      {"exactly at the section-2 limit", 100, 1250.0f, 0, 0, 0},
      {"between section 2 and detector 1", 100, 1270.0f, 101, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Lim l;
    l.p.GriForm_OvAmp_AmpMaxNomSec1Tm = r.sec1_tm;
    l.amp(0.6f * r.amp, 0.8f * r.amp);  // |PsDQ| = amp
    int flag_at = 0, first = 0, steps = 0, any_steps = 0;
    for (int n = 1; n <= 400; ++n) {
      l.step();
      if (!flag_at && l.g.OvAmp_Sec2Ovr) flag_at = n;
      if (l.x.OvAmp_DetPls[1] && !first) first = n;
      if (first && n < first + 50) {
        steps += l.x.OvAmp_DetPls[1];
        any_steps += l.x.OvAmp_DetPls[0];
      }
    }
    EXPECT_EQ(flag_at, r.flag_at);
    EXPECT_EQ(first, r.pls1_first);
    EXPECT_EQ(steps, r.pls1_steps);
    // The combined pulse lasts 50 steps from the first detection.
    if (first) {
      EXPECT_EQ(any_steps, 50);
    }
  }
  // The counter falls by 5 below the limit less the hysteresis, holds
  // inside it and the flag clears at once.
  Lim l;
  l.amp(1300.0f);
  for (int n = 0; n < 150; ++n) l.step();
  ASSERT_EQ(l.g.OvAmp_Sec2Ovr, 1);
  const uint32_t c = l.x.OvAmp_Sec2Cnt;
  l.amp(1245.0f);  // within 0.01 below the limit
  l.step();
  EXPECT_EQ(l.g.OvAmp_Sec2Ovr, 0);
  EXPECT_EQ(l.x.OvAmp_Sec2Cnt, c);
  l.amp(1000.0f);
  l.step();
  EXPECT_EQ(l.x.OvAmp_Sec2Cnt, c - 5);
}

TEST(QtxOvAmpLimiter, SectionStatesTable) {
  struct Row {
    const char* what;
    uint8_t state;
    uint32_t tmr;
    uint16_t s2, s3, s4;
    uint8_t latch;
    uint8_t want_state;
    uint16_t want_code, want_ovld, want_nlim;
    float want_amp;
  } rows[] = {
      // what                        st tmr   S2 S3 S4 latch -> st code A B amp
      {"Ready's impedance: time",    3, 100,  0, 0, 0, 0,       5, 32, 1, 0, 1.25f},
      {"Ready's impedance: flag",    3, 10,   1, 0, 0, 0,       5, 32, 1, 0, 1.25f},
      {"Ready's impedance: stays",   3, 99,   0, 1, 1, 0,       3, 31, 1, 0, 7.0f},
      {"Warm's impedance: time",     4, 100,  1, 1, 1, 0,       8, 24, 1, 0, 0.95f},
      {"section 2: time",            5, 900,  0, 0, 0, 0,       6, 33, 1, 0, 1.16f},
      {"section 2: flag",            5, 1,    0, 1, 0, 0,       6, 33, 1, 0, 1.16f},
      {"section 3: time",            6, 4000, 0, 0, 0, 0,       7, 34, 0, 0, 0.95f},
      {"section 3: flag",            6, 1,    0, 0, 1, 0,       7, 34, 0, 0, 0.95f},
      {"section 4: normal limit",    7, 2000, 0, 0, 0, 0,       7, 34, 1, 1, 7.0f},
      {"section 4: back to Base",    7, 9000, 0, 0, 0, 0,       1, 10, 0, 1, 1.0f},
      {"section 4: latched",         7, 9000, 0, 0, 0, 1,       7, 34, 1, 1, 7.0f},
      {"transient 4: limits",        8, 2000, 0, 0, 0, 0,       8, 24, 0, 1, 7.0f},
      {"transient 4: back to Base",  8, 13900, 0, 0, 0, 0,      1, 10, 0, 1, 1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Lim l;
    QtxGriMngWork& g = l.g;
    uint8_t entered = 1;
    g.OvAmp_ChartState = r.state;
    g.OvAmp_StateTm = r.tmr;
    g.OvAmp_RecovTm = 1234;
    g.OvAmp_Sec2Ovr = r.s2;
    g.OvAmp_Sec3Ovr = r.s3;
    g.OvAmp_Sec4ObsOvr = r.s4;
    g.OvAmp_OvLdSel = 1;
    g.OvAmp_NormalLim = 0;
    g.OvAmp_AmpMaxNom = 7.0f;
    const uint8_t vi = 0;
    QTX_GriFormOvAmpChart(r.latch, &vi, l.t, entered);
    EXPECT_EQ(g.OvAmp_ChartState, r.want_state);
    EXPECT_EQ(g.OvAmp_StatusCode, r.want_code);
    EXPECT_EQ(g.OvAmp_OvLdSel, r.want_ovld);
    EXPECT_EQ(g.OvAmp_NormalLim, r.want_nlim);
    EXPECT_FLOAT_EQ(g.OvAmp_AmpMaxNom, r.want_amp);
    if (r.want_state != r.state) {
      // The entries start the timer, but Base's (its sub-state does);
      // Base from section 4 restarts the recovery count.
      EXPECT_EQ(g.OvAmp_StateTm, r.want_state == 1 ? r.tmr : 0u);
      EXPECT_EQ(g.OvAmp_RecovTm, r.want_state == 1 ? 0u : 1234u);
      if (r.want_state == 1) {
        EXPECT_EQ(g.OvAmp_NormalSub, 3);
      }
    }
  }
}

TEST(QtxOvAmpLimiter, FastTaskLimits) {
  Lim l;
  QtxGriMngWork& g = l.g;
  g.GriMngOut.GriMng_FeedMod = 2;
  g.OvAmp_NormalLimOut = 0;  // the current base is the maximum current: ratio 1
  l.x.OvAmp_AmpMaxNomOut = 1.57f;
  struct Row {
    int32_t vi, ac;
    uint16_t code;
    float want_ac, want_vi;
  } rows[] = {
      {1, 1, 30, 1.57f, 1.57f},  // Ready: the section-1 limit
      {1, 1, 10, 1.57f, 1.57f},
      {2, 1, 10, 1.57f, 1.1f},   // impedance handling off: GriForm_Frt_AMaxNom
      {1, 2, 20, 1.0f, 1.57f},   // current handling off: the ratio
  };
  for (const Row& r : rows) {
    l.p.GriForm_OvAmpVirtImpEna = r.vi;
    l.p.GriForm_OvAmpAcCtlEna = r.ac;
    g.OvAmp_StatusCode = r.code;
    QTX_OvAmpFastLimits(l.t, l.x);
    EXPECT_FLOAT_EQ(l.x.OvAmp_AcCtlAmpLim, r.want_ac);
    EXPECT_FLOAT_EQ(l.x.OvAmp_VirtImpAmpLim, r.want_vi);
    EXPECT_EQ(g.OvAmp_GfmAct, 1);
  }
  // The normal limit: the apparent-power current at the filtered voltage.
  g.OvAmp_NormalLimOut = 1;
  g.GriMng_VAMax = 300.0f;  // kVA
  g.GriMng_AmpMax = 1.0e6f;
  l.x.GriMng_VolMagFilFirst = 0;
  l.x.GriMng_VolMagFil = 400.0f;
  l.p.GriForm_OvAmpAcCtlEna = 2;
  QTX_OvAmpFastLimits(l.t, l.x);
  EXPECT_NEAR(l.x.OvAmp_AcCtlAmpLim, 300.0f / (400.0f * 0.0015f) / 1000.0f, 1e-5f);
  // The mode word alternates its slots, and the fast task's field is the
  // newest; leaving mode 8 clears both limits, the flag goes with the feed.
  const uint8_t i0 = l.x.GriMng_OpModBuf.Idx;
  g.GriMngOut.CnvMod = 5;
  QTX_OvAmpFastLimits(l.t, l.x);
  EXPECT_NE(l.x.GriMng_OpModBuf.Idx, i0);
  EXPECT_EQ(l.x.GriMng_OpModBuf.Slot[l.x.GriMng_OpModBuf.Idx], 5);
  EXPECT_EQ((qtx_rec_field_get<QtxFastWork, int32_t>(l.b, offsetof(QtxFastWork, In) +
                                                              offsetof(QtxFastHandOver, GriMng_OpMod))),
            5);
  EXPECT_EQ(l.x.OvAmp_AcCtlAmpLim, 0.0f);
  EXPECT_EQ(l.x.OvAmp_VirtImpAmpLim, 0.0f);
  EXPECT_EQ(g.OvAmp_GfmAct, 0);
  // A maximum current of 0 (no rating) gives finite limits.
  g.GriMngOut.CnvMod = 8;
  l.k.GriForm_OvAmp_AmpMax = 0.0f;
  qtx_t3coef_put(l.b, offsetof(QtxTask3CoefExt, GfmFrt), l.k);
  QTX_OvAmpFastLimits(l.t, l.x);
  EXPECT_TRUE(std::isfinite(l.x.OvAmp_AcCtlAmpLim));
  EXPECT_TRUE(std::isfinite(l.x.OvAmp_VirtImpAmpLim));
}

TEST(QtxOvAmpLimiter, ModelInitialisationStartValues) {
  qtxt1::Sections s;
  const QtxGriMngOvAmpExt x = qtx_gmovamp_get(s.b);
  EXPECT_EQ(x.OvAmp_AmpMaxNomOut, 1.0f);
  EXPECT_EQ(x.OvAmp_LimFil[0], 1.0f);
  EXPECT_EQ(x.GriMng_OpModBuf.Slot[0], 1);
  EXPECT_EQ(x.OvAmp_VirtImpOnDl, 1);
  EXPECT_EQ(s.g.OvAmp_NormalLimOut, 1);
}

TEST(QtxOvAmpLimiter, RestoreCheckEntersAnUnknownChartStateAfresh) {
  for (uint8_t st : {uint8_t(9), uint8_t(10)}) {
    Lim l;
    l.g.OvAmp_ChartState = st;
    l.x.OvAmp_ChartEntered = 1;
    l.store();
    qtx_gmovamp_put(l.b, l.x);
    const std::string log = qtxt1::restore_check_log(l.b);
    const bool bad = st > 9;
    EXPECT_EQ(log, bad ? "Restored state out of range: OvAmp_ChartState 10, reset\n" : "");
    EXPECT_EQ(qtx_gmovamp_get(l.b).OvAmp_ChartEntered, bad ? 0 : 1);
    EXPECT_EQ(qtx_rec_get<QtxGriMngWork>(l.b).OvAmp_ChartState, bad ? 0 : 9);
  }
}

}  // namespace
