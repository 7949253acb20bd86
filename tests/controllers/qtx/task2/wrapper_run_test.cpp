// The QTX task 2 run by the wrapper from the case inputs (900 V, 880 A):
// the DC quantities appear with the first sampling after task 3's first
// run, the DC power mean climbs to the power over 60 samples, and the PV
// chart waits with its setpoint on the DC voltage.
#include <gtest/gtest.h>

#include "task2_test_block.hpp"

namespace {

using namespace korva;
using namespace korva::qtxtest;

struct CaseBlock : T2Block {
  CaseBlock() {
    in.DcIn = 900.0;
    in.DcStk = 880.0;
  }
};

TEST(QtxTask2Wrapper, DcQuantitiesFromTheCaseInputsAndTheClimbOfTheMean) {
  CaseBlock k;
  Console con;
  // Calls are counted from the set-up call, call 1.
  for (int i = 0; i < 658; ++i) k.call();
  EXPECT_EQ(k.snap().DcVol, 0.0f);
  EXPECT_EQ(qtx_t2ext_get(k.b()).Mpp.Mode, 1);
  k.call();  // call 660: the first sampling after task 3's first run
  const QtxT2Snap s = k.snap();
  const QtxParameters& p = k.b()->par;
  const float vol = static_cast<float>(QTX_Quant(900.0 / p.ScalDcIn * 32767.0)) * (p.ScalDcIn / 32767.0f);
  EXPECT_EQ(s.DcVol, vol);
  EXPECT_NEAR(s.DcAmp, 880.0, 3.0 * p.ScalDcStk / 32767.0);
  const float kv = s.DcVol * 0.001f;
  EXPECT_EQ(s.DcPwr, s.DcAmp1 * kv + s.DcAmp2 * kv + s.DcAmp3 * kv);
  EXPECT_EQ(qtx_rec_get<QtxTask2Work>(k.b()).MppVolSpt, s.DcVol);

  // The mean takes a sample every 300 calls; the first with power is on
  // call 900, the 60th on call 18600.
  for (int i = 661; i < 900; ++i) k.call();
  EXPECT_EQ(k.snap().DcPwrAvg, 0.0f);
  for (int n = 1; n <= 60; ++n) {
    for (int i = 0; i < 300; ++i) k.call();
    EXPECT_NEAR(qtx_t2ext_get(k.b()).DcPwrAvg.Avg, n * s.DcPwr / 60.0, 1e-5 * s.DcPwr) << n;
  }
  EXPECT_EQ(con.text, "");
}

}  // namespace
