// The under-frequency active power: the characteristic against its
// interpolation from the frozen reference power, the strict start and stop
// limits with the stop time, the lowest frequency kept, the clamp and the
// output ramp; the filtered frequency's closed form.
#include <gtest/gtest.h>

#include <cmath>

#include "t1_fixture.hpp"

namespace {

using namespace korva;

// Breakpoints 50, 49.5, 49, 48 Hz with increases 0.2, 0.4, 0.4 of the
// reference power (task 3's values), the function on and feeding.
struct Uf : qtxt1::LimSections {
  QtxT3Hz h = qtx_t3coef_get<QtxT3Hz>(b, offsetof(QtxTask3CoefExt, Hz));
  Uf() {
    const float hz[4] = {50.0f, 49.5f, 49.0f, 48.0f};
    for (int s = 0; s < 2; ++s)
      for (int i = 0; i < 4; ++i) h.WCtlLoHz_CrvHzPair.Slot[s][i] = hz[i];
    const float gra[3] = {0.2f, 0.4f, 0.4f}, m[3] = {1.5f, 1.8f, 2.0f};
    for (int i = 0; i < 3; ++i) {
      h.WCtlLoHz_CrvGra[i] = gra[i];
      h.WCtlLoHz_CrvW[i] = m[i];
    }
    h.WCtlLoHz_WGraPosEnaOut = h.WCtlLoHz_WGraNegEnaOut = 0;
    put();
    p.WCtlLoHz_Hz1 = 50.0f;
    p.WCtlLoHz_HzStopMin = 50.0f;
    p.WCtlLoHz_HzStopMax = 51.0f;
    p.WCtlLoHz_HzStopTm = 0;
    p.WCtlLoHz_HzQtlIntv = 0.0f;
    p.WCtlLoHzMod = 1;
    p.WCtlLoHz_RefMod = 0;
    p.WCtlLoHz_CfgMod = 0;
    p.WCtlLoHz_DrgIndMod = 0;
    p.WRtg = 10000.0f;
    g.GriMngOut.GriMng_FeedMod = 2;
    g.GriMng_WMeas = 2000.0f;
  }
  void put() { qtx_t3coef_put(b, offsetof(QtxTask3CoefExt, Hz), h); }
  void step(float hz) {
    g.GriMng_HzFil = hz;
    QTX_WCtlLoHz(t, w, x);
  }
};

TEST(QtxWCtlLoHz, CharacteristicFromTheFrozenReference) {
  Uf u;
  u.step(50.1f);  // first step: inactive, output 1e9
  EXPECT_EQ(u.g.WCtlLoHz_W, 1.0e9f);
  EXPECT_EQ(u.w.WCtlLoHz_On, 0);
  struct Row {
    float hz, want;  // want per unit of the reference power
  } rows[] = {{49.75f, 1.1f}, {49.5f, 1.2f}, {49.25f, 1.4f}, {48.5f, 1.8f}, {47.0f, 2.0f}};
  for (const Row& r : rows) {
    u.step(r.hz);
    u.g.GriMng_WMeas = 123.0f;  // the reference stays the one of the start
    EXPECT_EQ(u.w.WCtlLoHz_On, 1);
    EXPECT_NEAR(u.g.WCtlLoHz_W, r.want * 2000.0f, 1e-3f) << r.hz;
  }
  // The factor form of the table.
  u.p.WCtlLoHz_CfgMod = 1;
  u.step(49.0f);
  EXPECT_NEAR(u.g.WCtlLoHz_W, 1.8f * 2000.0f, 1e-3f);
  // Clamped to WRtg before the ramp, and the ramp's rise step.
  u.p.WCtlLoHz_CfgMod = 0;
  u.p.WRtg = 3000.0f;
  u.step(47.0f);
  EXPECT_EQ(u.g.WCtlLoHz_W, 3000.0f);
  u.h.WCtlLoHz_WGraNegEnaOut = 1;
  u.h.WCtlLoHz_WGraNegStp = -100.0f;
  u.put();
  u.step(49.75f);  // the curve falls to 2200: 100 per step
  EXPECT_NEAR(u.g.WCtlLoHz_W, 2900.0f, 1e-3f);
  u.step(49.75f);
  EXPECT_NEAR(u.g.WCtlLoHz_W, 2800.0f, 1e-3f);
  // Not feeding: no effect.
  u.g.GriMngOut.GriMng_FeedMod = 0;
  u.step(49.75f);
  EXPECT_EQ(u.g.WCtlLoHz_W, 1.0e9f);
  EXPECT_EQ(u.w.WCtlLoHz_On, 0);
}

TEST(QtxWCtlLoHz, StrictLimitsAndTheStopTime) {
  struct Row {
    int32_t stop_tm;
    int want_steps;  // steps with the frequency back until the function stops
  } rows[] = {{0, 2}, {3, 4}};
  for (const Row& r : rows) {
    Uf u;
    u.p.WCtlLoHz_HzStopTm = r.stop_tm;
    u.step(50.0f);
    u.step(50.0f);  // exactly at Hz1: not under
    EXPECT_EQ(u.w.WCtlLoHz_On, 0);
    u.step(49.9f);
    EXPECT_EQ(u.w.WCtlLoHz_On, 1);
    u.step(50.0f);  // exactly at Hz1: not back
    u.step(50.0f);
    u.step(50.0f);
    EXPECT_EQ(u.w.WCtlLoHz_On, 1);
    int n = 0;
    while (u.w.WCtlLoHz_On && n < 100) {
      u.step(50.2f);
      ++n;
    }
    EXPECT_EQ(n, r.want_steps) << r.stop_tm;
  }
}

TEST(QtxWCtlLoHz, DragIndicatorKeepsTheLowestFrequency) {
  for (uint16_t drag : {uint16_t(0), uint16_t(1)}) {
    Uf u;
    u.p.WCtlLoHz_DrgIndMod = drag;
    u.step(50.1f);
    u.step(49.0f);
    u.step(49.75f);
    EXPECT_EQ(u.g.WCtlLoHz_HzMem, drag ? 49.0f : 49.75f);
    EXPECT_NEAR(u.g.WCtlLoHz_W, (drag ? 1.6f : 1.1f) * 2000.0f, 1e-3f);
  }
}

TEST(QtxWCtlLoHz, FilteredFrequencyFromItsStartValue) {
  Uf u;
  u.h.WCtlHz_HzFilCoef = 1.0f - std::exp(-0.001f / 0.1f);
  u.h.WCtlHz_HzFilIni = 0.0f;
  u.put();
  u.g.Snap.PllInvOut.Hz = 50.0f;
  u.p.WCtlHz_HzOfs = 0.5f;
  for (int n = 1; n <= 300; ++n) {
    QTX_GriMngHzFilUpdate(u.t, u.x);
    const double want = 50.5 * (1.0 - std::pow(1.0 - static_cast<double>(u.h.WCtlHz_HzFilCoef), n));
    ASSERT_NEAR(u.g.GriMng_HzFil, want, 1e-3) << n;
  }
}

}  // namespace
