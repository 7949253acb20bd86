// The ride-through test settings of task 3: written only while the test
// function is active, the scale factor's bounds, the step counts and the
// trigger angle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "task3_test_block.hpp"

namespace qtx_frt_test_test {

using namespace korva;
using namespace korva::qtxtest;

QtxParameters defaults() { return qtx_t3_defaults(); }

// All three records are filled with one byte pattern and compared byte for byte with copies taken
// before the call, so a write to any member, even padding, fails the test.
TEST(QtxFrtTest, InactiveWritesNothing) {
  QtxParameters p = defaults();
  p.FrtTest_FltTm = 150;
  QtxFastHandOver in;
  QtxTask3Work t;
  QtxTask3Coef c;
  // The pattern is nonzero, so a stray store of 0 shows up as well as a store of a setting.
  std::memset(&in, 0xA5, sizeof in);
  std::memset(&t, 0xA5, sizeof t);
  std::memset(&c, 0xA5, sizeof c);
  c.FrtTest_Active = 0;
  const QtxFastHandOver in0 = in;
  const QtxTask3Work t0 = t;
  const QtxTask3Coef c0 = c;
  QTX_T3FrtTest(p, in, t, c);
  EXPECT_EQ(std::memcmp(&in, &in0, sizeof in), 0);
  EXPECT_EQ(std::memcmp(&t, &t0, sizeof t), 0);
  EXPECT_EQ(std::memcmp(&c, &c0, sizeof c), 0);
}

TEST(QtxFrtTest, StepCountsByScaleAndTheAngle) {
  QtxParameters p = defaults();
  struct Case {
    int32_t ms;
    float scal;
    uint32_t want;
  };
  // At scale 1, 150 ms is 900 steps of 1/6 ms. Scales 0 and -3 both give 9000, so the scale is
  // held at 0.1 from below, and 20 gives 90, so it is held at 10 from above. The -1 ms cases give
  // the largest uint32_t at both scales, not a wrapped -60 or -6.
  for (const Case& cs : {Case{150, 0.0f, 9000}, Case{150, -3.0f, 9000}, Case{150, 1.0f, 900}, Case{150, 20.0f, 90},
                         Case{0, 1.0f, 0}, Case{-1, 0.1f, 4294967295u}, Case{-1, 1.0f, 4294967295u}}) {
    p.FrtTest_FltTm = cs.ms;
    p.FrtTest_FltCntWaitTm = cs.ms;
    QtxFastHandOver in{};
    QtxTask3Work t{};
    QtxTask3Coef c{};
    c.FrtTest_Active = 1;
    c.FrtTest_TmScal = cs.scal;
    QTX_T3FrtTest(p, in, t, c);
    // The pair starts zeroed, so one write fills slot 1 and moves the index to it.
    EXPECT_EQ(c.FrtTest_FltStpPair.Idx, 1);
    EXPECT_EQ(c.FrtTest_FltStpPair.Slot[1], cs.want) << cs.ms << " " << cs.scal;
    EXPECT_EQ(c.FrtTest_WaitStpPair.Slot[1], cs.want) << cs.ms << " " << cs.scal;
  }
  // The angle is offset by 30 degrees before conversion: -30 gives exactly 0 and 60 gives 90
  // degrees, about 1.5708 rad.
  for (float a : {-30.0f, 60.0f}) {
    p.FrtTest_TrgAng = a;
    QtxFastHandOver in{};
    QtxTask3Work t{};
    QtxTask3Coef c{};
    c.FrtTest_Active = 1;
    c.FrtTest_TmScal = 1.0f;
    QTX_T3FrtTest(p, in, t, c);
    EXPECT_EQ(in.FrtTest_TrgAngRad, (a + 30.0f) * 0.017453292f);
  }
  // The filter coefficient against its discretisation, the factors, count
  // and type passed on.
  p.FrtTest_VolSptFilTm = 0.01f;
  p.FrtTest_VolNsQFac = 0.25f;
  p.FrtTest_FltCnt = 3;
  p.FrtTest_FltTypA = 7;
  QtxFastHandOver in{};
  QtxTask3Work t{};
  QtxTask3Coef c{};
  c.FrtTest_Active = 1;
  QTX_T3FrtTest(p, in, t, c);
  const double want = -std::expm1(-static_cast<double>(0.00016666666f) / 0.01);
  EXPECT_NEAR(t.FrtTest_VolSptCoef, want, 6e-8 + 1e-6 * want);
  EXPECT_EQ(t.FrtTest_VolNsQFacOut, 0.25f);
  EXPECT_EQ(c.FrtTest_FltCntPair.Slot[1], 3);
  EXPECT_EQ(c.FrtTest_FltTypAPair.Slot[1], 7);
}

}  // namespace qtx_frt_test_test
