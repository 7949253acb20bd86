// The volt-watt function: the default curve against its interpolation,
// the turn-on delay, the point counts 0 and above 8, the latched reference
// power and the disabled limit.
#include <gtest/gtest.h>

#include <cmath>

#include "t1_fixture.hpp"

namespace {

using namespace korva;

struct Vw : qtxt1::LimSections {
  QtxT3Pwr k = qtx_t3coef_get<QtxT3Pwr>(b, offsetof(QtxTask3CoefExt, Pwr));
  explicit Vw(int32_t dl = 0) {
    k.WCtlVol_ActDlStp = dl;
    qtx_t3coef_put(b, offsetof(QtxTask3CoefExt, Pwr), k);
    p.WRtg = 10000.0f;
    qtx_put<float>(b, kCmd_952, -p.WRtg);
    p.WCtlVol_Ena = 1;
    p.WCtlVol_WFilEna = 2;
    p.WCtlVol_WGraEna = 2;
    p.WCtlVol_WRefMod = 0;
    g.GriMngOut.GriMng_FeedMod = 2;
  }
  float step(float u) {
    g.Snap.PllInvOut.VolMagNom = u;
    QTX_WCtlVol(t, w, x);
    return w.WCtlVol_WLim;
  }
};

TEST(QtxWCtlVol, DefaultCurveRatedPowerTo11ThenLinearToZeroAt12) {
  Vw v;
  EXPECT_EQ(v.p.WCtlVol_CrvNumPt, 2);
  EXPECT_FLOAT_EQ(v.p.WCtlVol_Vol1, 1.1f);
  EXPECT_FLOAT_EQ(v.p.WCtlVol_Vol2, 1.2f);
  const float rows[][2] = {{1.0f, 1.0f}, {1.1f, 1.0f}, {1.12f, 0.8f}, {1.15f, 0.5f}, {1.2f, 0.0f}, {1.3f, 0.0f},
                           {1.05f, 1.0f}};
  for (const auto& r : rows) EXPECT_NEAR(v.step(r[0]), r[1] * 10000.0f, 0.5f) << r[0];
}

TEST(QtxWCtlVol, TurnOnDelayKeepsTheReferenceValue) {
  Vw v(5);
  v.step(1.0f);
  int held = 0;
  while (v.step(1.15f) > 9999.0f && held < 100) ++held;
  EXPECT_EQ(held, 5);
  EXPECT_NEAR(v.w.WCtlVol_WLim, 5000.0f, 0.5f);
  // Back at the reference value the limit follows at once.
  EXPECT_NEAR(v.step(1.0f), 10000.0f, 0.5f);
}

TEST(QtxWCtlVol, PointCountsZeroAndAboveEight) {
  Vw z;
  z.p.WCtlVol_CrvNumPt = 0;  // the default 100 %: no limitation
  EXPECT_EQ(z.step(1.3f), 10000.0f);
  float lim[3];
  const uint16_t counts[3] = {8, 9, 65535};
  for (int i = 0; i < 3; ++i) {
    Vw v;
    v.p.WCtlVol_CrvNumPt = counts[i];
    v.step(1.0f);
    lim[i] = v.step(1.15f);
    EXPECT_TRUE(std::isfinite(lim[i]));
    EXPECT_LE(lim[i], 10000.0f);
    EXPECT_GE(lim[i], -10000.0f);
  }
  EXPECT_EQ(lim[1], lim[0]);
  EXPECT_EQ(lim[2], lim[0]);
}

TEST(QtxWCtlVol, LatchedMeasuredPowerInModeW) {
  Vw v;
  v.p.WCtlVol_WRefMod = 1;
  v.g.GriMng_WMeas = 4000.0f;
  v.step(1.0f);
  EXPECT_EQ(v.w.WCtlVol_WLim, 10000.0f);  // at the reference point: as WNOM
  EXPECT_NEAR(v.step(1.15f), 2000.0f, 0.5f);
  v.g.GriMng_WMeas = 1000.0f;  // kept until the next rising edge
  EXPECT_NEAR(v.step(1.12f), 3200.0f, 0.5f);
  v.step(1.0f);
  EXPECT_NEAR(v.step(1.15f), 500.0f, 0.5f);
  // Off: the rated power.
  v.g.GriMngOut.GriMng_FeedMod = 0;
  EXPECT_EQ(v.step(1.15f), 10000.0f);
}

}  // namespace
