// The ride-through detection: the deadbands with their strict limits, the
// low-voltage ending and its hold time, the frozen pre-fault current, the
// current mode that blocks the detection and the outputs without a locked
// loop.
#include <gtest/gtest.h>

#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

struct Frt : Sections {
  Frt() {
    // The voltages are phase-peak values: their rating base is VolRtgPk.
    p.VolRtgPk = 1000.0f;
    // The dq currents are peak values: their per-unit base is AmpRtgPk.
    p.AmpRtg = 100.0f;
    p.AmpRtgPk = 200.0f;
    p.Frt_VolFilMod = 1;  // per unit of the rating
    // Task 3's band of the pre-fault voltage, 0.92 and 1.08 of VolRtgPk.
    QtxT3Frt k = qtx_t3coef_get<QtxT3Frt>(b, offsetof(QtxTask3CoefExt, Frt));
    k.Frt_VolRefHi = 1080.0f;
    k.Frt_VolRefLo = 920.0f;
    qtx_t3coef_put(b, offsetof(QtxTask3CoefExt, Frt), k);
    p.Frt_LoDb = 0.9f;
    p.Frt_HiDb = 1.1f;
    p.Frt_HystEna = 2;
    p.Frt_ExpryEna = 2;
    p.Frt_WaitTmLo = 0.5f;
    p.Frt_WaitTmHi = 0.5f;
    p.VCtl_VolMonMod = 1;  // line-to-line magnitudes
    g.Snap.PllGriMonPub.PllSt = 3.0f;
    volts(1.0f);
  }
  void volts(float pu) {
    g.Snap.PllGriMonPub.VolPsDQ[0] = pu * 1000.0f;
    g.Snap.PllGriMonPub.VolMag = pu * 1000.0f;
  }
  void run(int n) {
    for (int i = 0; i < n; ++i) QTX_FrtDetect(t, i == 0);
  }
};

TEST(QtxFrtDetect, DeadbandsEndingAndHoldTime) {
  struct Row {
    float pu;
    int32_t want;
  } rows[] = {{0.9f, 0}, {0.899f, 1}, {1.1f, 0}, {1.101f, 3}, {0.5f, 1}};
  for (const Row& r : rows) {
    Frt x;
    x.run(2);  // entry, then one step inside
    EXPECT_EQ(x.g.Frt_Act, 0);
    x.volts(r.pu);
    x.run(1);
    EXPECT_EQ(x.g.Frt_Act, r.want) << r.pu;
  }
  // A low-voltage ride-through ends 500 steps after the voltage is back.
  Frt x;
  x.run(2);
  x.g.In.AmpGri_PsDQ[0] = 50.0f;
  x.run(100);
  const double ref = x.g.Frt_AmpRef[0];
  EXPECT_GT(ref, 0.0);
  x.volts(0.5f);
  x.g.In.AmpGri_PsDQ[0] = 90.0f;
  x.run(10);
  EXPECT_EQ(x.g.Frt_Act, 1);
  EXPECT_EQ(x.g.Frt_AmpRef[0], ref);  // the pre-fault current holds
  EXPECT_FLOAT_EQ(x.g.Frt_AmpDQ[0], static_cast<float>(ref) / 200.0f);
  x.volts(1.0f);
  x.run(1);
  EXPECT_EQ(x.g.Frt_Act, 2);
  int n_end = 0;
  for (int n = 1; n <= 600 && n_end == 0; ++n) {
    x.run(1);
    if (x.g.Frt_Act == 0) n_end = n;
  }
  EXPECT_EQ(n_end, 500);
  // Current mode 1 forces the state to 0 within one step.
  x.volts(0.5f);
  x.run(1);
  EXPECT_EQ(x.g.Frt_Act, 1);
  x.g.GriMng_CurMod = 1;
  x.run(1);
  EXPECT_EQ(x.g.Frt_Act, 0);
}

TEST(QtxFrtDetect, WithoutLockedLoopTheOutputsRest) {
  Frt x;
  x.volts(0.5f);
  x.run(3);
  EXPECT_EQ(x.g.Frt_Act, 1);
  x.g.Snap.PllGriMonPub.PllSt = 1.0f;
  x.run(1);
  EXPECT_EQ(x.g.Frt_Act, 0);
  EXPECT_EQ(x.g.Frt_VolPsNom[0], 1.0f);
  EXPECT_EQ(x.g.Frt_VolPsSel[0], 0.0f);
  EXPECT_EQ(x.g.Frt_AmpDQ[0], 0.0f);
  // A rated current of 0: finite per-unit currents.
  x.p.AmpRtg = x.p.AmpRtgPk = 0.0f;
  x.g.Snap.PllGriMonPub.PllSt = 3.0f;
  x.g.In.AmpGri_PsDQ[0] = 50.0f;
  x.run(5);
  EXPECT_TRUE(std::isfinite(x.g.Frt_AmpDQ[0]));
}

// The voltage-step detector: a dip inside the ride-through deadband (below
// the step band 0.95) marks a step for the hold time, and the combined
// state carries the voltage level (1 low) meanwhile; after the hold it is
// the ride-through state again.
TEST(QtxFrtStepDet, DipInsideTheDeadbandHeldForTheStepTime) {
  Frt x;
  QtxGriMngOvAmpExt ov = qtx_gmovamp_get(x.b);
  QtxT3Frt k = qtx_t3coef_get<QtxT3Frt>(x.b, offsetof(QtxTask3CoefExt, Frt));
  k.FrtStep_VolFilIni = 1000.0;  // the reference held at the rating
  k.FrtStep_VolFilCoef = 0.0;
  k.FrtStep_ExpryTmStp = 20;
  qtx_t3coef_put(x.b, offsetof(QtxTask3CoefExt, Frt), k);
  x.p.FrtStep_Ena = 1;
  x.p.FrtStep_LoDb = 0.95f;
  x.p.FrtStep_HiDb = 1.05f;
  auto st = [&] { return qtx_rec_get_statics<QtxGriMngFrt>(g_qtxstatics.image).Frt_St; };
  auto run = [&](int n) {
    for (int i = 0; i < n; ++i) {
      QTX_FrtDetect(x.t, false);
      QTX_FrtStepDet(x.t, ov);
    }
  };
  run(5);
  EXPECT_EQ(ov.FrtStep_StateOut, 0);
  x.volts(0.94f);
  run(1);
  EXPECT_EQ(x.g.Frt_Act, 0);  // inside the deadband
  EXPECT_EQ(ov.FrtStep_StateOut, 1);
  run(1);
  EXPECT_EQ(st(), 1);  // the low level
  x.volts(1.0f);
  int n = 0;
  while (ov.FrtStep_StateOut != 0 && n < 100) {
    run(1);
    ++n;
  }
  EXPECT_EQ(n, 21);  // the counter reaches the 20-step hold, then the exit
  EXPECT_EQ(st(), 0);
  // Off: nothing marked.
  x.p.FrtStep_Ena = 2;
  x.volts(0.94f);
  run(3);
  EXPECT_EQ(ov.FrtStep_StateOut, 0);
  EXPECT_EQ(ov.FrtStep_VolLvl, 0);
}

}  // namespace
