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
    p.VolRtg = 1000.0f;
    p.AmpRtg = 100.0f;
    p.Frt_VolFilMod = 1;  // per unit of VolRtg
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
  EXPECT_FLOAT_EQ(x.g.Frt_AmpDQ[0], static_cast<float>(ref) / 100.0f);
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
  x.p.AmpRtg = 0.0f;
  x.g.Snap.PllGriMonPub.PllSt = 3.0f;
  x.g.In.AmpGri_PsDQ[0] = 50.0f;
  x.run(5);
  EXPECT_TRUE(std::isfinite(x.g.Frt_AmpDQ[0]));
}

}  // namespace
