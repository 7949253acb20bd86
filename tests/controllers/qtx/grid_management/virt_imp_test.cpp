// The ride-through virtual impedance: the switching chart's confirmation
// window and lock, the reactance controller against its integral, the
// resistance with no reactance headroom, a zero current limit, and the
// disabled block.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "t1_fixture.hpp"

namespace {

using namespace korva;

// Task 3's virtual-impedance values by their formulas (current base
// 1000 A, impedance base 0.4 ohm, gains per step), grid-forming mode.
struct Vi : qtxt1::LimSections {
  QtxT3GfmFrt k = qtx_t3coef_get<QtxT3GfmFrt>(b, offsetof(QtxTask3CoefExt, GfmFrt));
  Vi() {
    k.GriForm_Frt_ModPair.Slot[0] = k.GriForm_Frt_ModPair.Slot[1] = 2;
    k.GriForm_Frt_CtlOn = 1;
    k.GriForm_Frt_AmpBaseVA = 1000.0f;
    k.GriForm_Frt_ImpBase = 0.4f;
    k.GriForm_Frt_VolRtgInv = 1.0f / 400.0f;
    k.GriForm_Frt_SfReactNom = 0.05f;
    k.GriForm_Frt_OvAmpSecCoef = 1.0f;
    k.GriForm_Frt_AmpCtlCoef = 1.0f;
    k.GriForm_Frt_VirtImpRisCoef = 1.0f - std::exp(-0.001f / 0.008f);
    k.GriForm_Frt_VirtImpRisIni = 0.0f;
    k.GriForm_Frt_VecLenCtlIni = 2.0f;
    k.GriForm_Frt_AmpCtlIni = 0.0f;
    k.GriForm_Frt_AmpCtlPsQSptOut = -1.0f;
    k.GriForm_Frt_VirtImpReactOut = k.GriForm_Frt_VirtImpReactLo = k.GriForm_Frt_VirtImpRisOut = 0.0f;
    // kp, ki per step, back-calculation, 1 (the current controller negated)
    const float vl[4] = {0.0f, 0.0001f, 10000.0f, 1.0f}, ac[4] = {-0.0f, -0.01f, -100.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
      k.GriForm_Frt_VecLenCtlGain[i] = vl[i];
      k.GriForm_Frt_AmpCtlNegGain[i] = ac[i];
      k.GriForm_Frt_AmpCtlRGain[i] = 0.0f;
    }
    k.GriForm_OvAmp_AmpMax = 1000.0f;
    put();
    g.GriMngOut.CnvMod = 8;
    g.OvAmp_NormalLimOut = 0;  // the current base is the maximum current
    for (float& v : g.GriVol_PuLL) v = 1.0f;
    qtx_static_put<uint16_t>(kSt_GriForm_Frt_VirtImpReactFFWEna, 0);
    qtx_static_put<float>(kSt_GriForm_Frt_NegCtlDev_Gain, 1.0f);
    headroom(1000.0f, 0.0f);
  }
  void put() { qtx_t3coef_put(b, offsetof(QtxTask3CoefExt, GfmFrt), k); }
  void headroom(float dcvol, float veclen) {
    qtx_rec_field_put<QtxFastSyncWork>(b, offsetof(QtxFastSyncWork, DcVol), dcvol);
    qtx_rec_field_put<QtxFastWork>(b, offsetof(QtxFastWork, VecLenRef), veclen);
  }
  void step(uint16_t evt = 0) {
    st.GriEvt_In = evt;
    QTX_VirtImp(t, x);
  }
  uint8_t fast_flag() const {
    return qtx_rec_field_get<QtxFastWork, uint8_t>(
        b, offsetof(QtxFastWork, In) + offsetof(QtxFastHandOver, GriForm_Frt_VirtImpActive));
  }
};

TEST(QtxVirtImp, ShortDetectionConfirmedInsideTheWindow) {
  Vi v;
  v.step();  // first step: idle, window 30
  EXPECT_EQ(v.x.VirtImpSw_St, 4);
  EXPECT_EQ(v.x.VirtImpSw_Win, 30);
  v.step(1);  // one step of grid event, shorter than the 4-step delay
  EXPECT_EQ(v.x.VirtImpSw_St, 3);
  for (int n = 0; n < 4; ++n) v.step();
  EXPECT_EQ(v.x.VirtImpSw_St, 2);
  for (int n = 0; n < 10; ++n) v.step();
  EXPECT_EQ(v.g.GriForm_Frt_VirtImpOn, 0);
  v.step(1);  // the second detection confirms
  EXPECT_EQ(v.x.VirtImpSw_St, 5);
  EXPECT_EQ(v.g.GriForm_Frt_VirtImpOn, 1);
  EXPECT_EQ(v.fast_flag(), 1);
  // On for the lock time of 100 steps while the voltages are in the band,
  // then 200 waiting steps.
  int on = 1;
  while (v.g.GriForm_Frt_VirtImpOn && on < 1000) {
    v.step();
    on += v.g.GriForm_Frt_VirtImpOn;
  }
  EXPECT_EQ(on, 100);
  EXPECT_EQ(v.x.VirtImpSw_St, 1);
  for (int n = 0; n < 200; ++n) v.step();
  EXPECT_EQ(v.x.VirtImpSw_St, 4);
  // A line voltage outside the band keeps it on past the lock time.
  Vi w;
  w.step();
  w.step(1);
  for (int n = 0; n < 4; ++n) w.step();
  w.step(1);
  w.g.GriVol_PuLL[1] = 0.85f;
  for (int n = 0; n < 300; ++n) w.step();
  EXPECT_EQ(w.g.GriForm_Frt_VirtImpOn, 1);
  w.g.GriVol_PuLL[1] = 0.9f;  // at the limit: off
  w.step();
  EXPECT_EQ(w.g.GriForm_Frt_VirtImpOn, 0);
}

// The operating chart's grid-forming ride-through input is the impedance's
// on flag one period late: the task's input stage runs before this
// period's impedance, so the chart sees the switch-on and the switch-off
// (the line voltages back inside the band after the lock) one period after
// the impedance chart.
TEST(QtxVirtImp, OperatingChartSeesTheOnFlagOnePeriodLate) {
  Vi v;
  std::vector<int> on, trip;
  auto period = [&](uint16_t evt) {
    QTX_Task1InputStage(v.t, false);
    trip.push_back(v.g.ChartIn.FeedHoldTrip);
    v.step(evt);
    on.push_back(v.g.GriForm_Frt_VirtImpOn);
  };
  period(0);  // first step: idle
  period(1);  // a grid event: delaying
  for (int n = 0; n < 4; ++n) period(0);
  period(1);  // confirmed: on
  v.g.GriVol_PuLL[0] = 0.5f;  // the dip holds it on past the lock
  for (int n = 0; n < 150; ++n) period(0);
  v.g.GriVol_PuLL[0] = 1.0f;  // back in the band: off
  for (int n = 0; n < 5; ++n) period(0);
  const int first_on = 6, last_on = 6 + 150;
  ASSERT_EQ(on.size(), 162u);
  for (int k = 0; k < static_cast<int>(on.size()); ++k) {
    EXPECT_EQ(on[k], k >= first_on && k <= last_on ? 1 : 0) << k;
    EXPECT_EQ(trip[k], k > 0 ? on[k - 1] : 0) << k;
  }
}

TEST(QtxVirtImp, UnconfirmedTriggersWidenTheWindow) {
  Vi v;
  v.step();
  const int want[] = {30, 60, 90, 90};
  for (int w : want) {
    v.step(1);
    while (v.x.VirtImpSw_St != 2) v.step();
    int n = 0;
    while (v.x.VirtImpSw_St == 2) {
      v.step();
      ++n;
    }
    EXPECT_EQ(n, w);
    EXPECT_EQ(v.x.VirtImpSw_St, 4);
  }
  // 2000 idle steps at the widest window start it again at 30.
  for (int n = 0; n < 2000; ++n) v.step();
  EXPECT_EQ(v.x.VirtImpSw_Win, 30);
}

// Switch on by two phase-current detections (the current detection chart).
void switch_on(Vi& v) {
  v.step();
  v.g.In.AmpSum_Abc[2] = 1500.0f;  // above 1.4 of the 1000 A base
  for (int n = 0; n < 8 && !v.g.GriForm_Frt_VirtImpOn; ++n) v.step();
  ASSERT_EQ(v.g.GriForm_Frt_VirtImpOn, 1);
}

TEST(QtxVirtImp, ReactanceIntegratesTheCurrentAboveItsLimit) {
  Vi v;
  v.p.GriForm_Frt_AMaxNomInit = 1.1f;
  v.p.GriForm_Frt_AMaxNom = 1.1f;
  v.g.In.AmpGri_PsDQ[0] = 1200.0f;  // 1.2 per unit against the limit 1.1
  switch_on(v);
  // The first controller step integrates dev = 0.1 with ki 0.01 per step.
  for (int n = 1; n <= 50; ++n) {
    EXPECT_NEAR(v.g.GriForm_Frt_VirtImpReactNom, 0.001f * (n - 1), 1e-5f) << n;
    v.step();
  }
  EXPECT_NEAR(v.g.GriForm_Frt_AmpLim, 1.1f, 1e-6f);
  EXPECT_NEAR(v.g.GriForm_Frt_VirtImpReactAct, 0.4f * v.g.GriForm_Frt_VirtImpReactNom, 1e-7f);
  // Its deviation is limited to 0.5.
  v.g.In.AmpGri_PsDQ[0] = 5000.0f;
  const float x0 = v.x.VirtImp_ReactInt;
  v.step();
  EXPECT_NEAR(v.x.VirtImp_ReactInt - x0, 0.005f, 1e-6f);
}

TEST(QtxVirtImp, NoHeadroomLeavesTheFilteredResistance) {
  Vi v;
  v.k.GriForm_Frt_VirtImpRisOut = 0.5f;
  v.put();
  v.headroom(0.0f, 100000.0f);
  v.g.In.AmpGri_PsDQ[0] = 1200.0f;
  switch_on(v);
  const double kr = v.k.GriForm_Frt_VirtImpRisCoef;
  for (int n = 2; n <= 60; ++n) {
    v.step();
    // r0 is the filter's previous state: 0.5·(1 − (1 − k)^(n − 1)).
    const double r0 = 0.5 * (1.0 - std::pow(1.0 - kr, n - 1));
    EXPECT_EQ(v.g.GriForm_Frt_VirtImpReactNom, 0.0f) << n;
    EXPECT_NEAR(v.g.GriForm_Frt_VirtImpRisNom, r0, 1e-5) << n;
  }
}

TEST(QtxVirtImp, ZeroCurrentLimitStaysFinite) {
  Vi v;
  qtx_static_put<uint16_t>(kSt_GriForm_Frt_VirtImpReactFFWEna, 1);
  v.p.GriForm_Frt_AMaxNomInit = v.p.GriForm_Frt_AMaxNom = 0.0f;
  v.g.In.AmpGri_PsDQ[0] = 1200.0f;
  for (float& u : v.g.GriVol_PuLL) u = 0.5f;
  switch_on(v);
  for (int n = 0; n < 20; ++n) {
    v.step();
    EXPECT_TRUE(std::isfinite(v.x.GriForm_Frt_VirtImpReactFfw));
    EXPECT_TRUE(std::isfinite(v.g.GriForm_Frt_VirtImpRisNom));
    EXPECT_LE(v.g.GriForm_Frt_VirtImpReactNom, 2.0f);
    EXPECT_GE(v.g.GriForm_Frt_VirtImpReactNom, 0.0f);
  }
}

TEST(QtxVirtImp, DisabledOutsideGridFormingAndForOtherModes) {
  for (int which = 0; which < 3; ++which) {
    Vi v;
    v.g.In.AmpGri_PsDQ[0] = 1200.0f;
    switch_on(v);
    v.step();
    ASSERT_GT(v.g.GriForm_Frt_VirtImpReactAct, 0.0f);
    if (which == 0) v.g.GriMngOut.CnvMod = 5;
    if (which == 1) v.g.GriMng_TestEna = 1;
    if (which == 2) {
      v.k.GriForm_Frt_ModPair.Slot[0] = v.k.GriForm_Frt_ModPair.Slot[1] = 1;
      v.put();
    }
    v.step();
    EXPECT_EQ(v.g.GriForm_Frt_VirtImpOn, 0);
    EXPECT_EQ(v.fast_flag(), 0);
    EXPECT_EQ(v.g.GriForm_Frt_VirtImpReactAct, 0.0f);
    EXPECT_EQ(v.g.GriForm_Frt_VirtImpRisAct, 0.0f);
    EXPECT_EQ(v.g.GriForm_Frt_VirtImpReactNom, 0.0f);
  }
}

TEST(QtxVirtImp, RestoreCheckEntersUnknownChartStatesAfresh) {
  Vi v;
  v.step();
  v.x.VirtImpSw_St = 6;
  v.store();
  qtx_gmovamp_put(v.b, v.x);
  const std::string log = qtxt1::restore_check_log(v.b);
  EXPECT_EQ(log, "Restored state out of range: VirtImpSw_St 6, reset\n");
  EXPECT_EQ(qtx_gmovamp_get(v.b).VirtImp_Ran, 0);
}

}  // namespace
