// The model step's glue: the tests drive the built blocks through their
// inputs, and the output places of the blocks not built yet by hand (the
// empty blocks leave them as they are), and check what the glue makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "controllers/mardo/model/mardo_glue.hpp"
#include "mardo_test_support.hpp"

namespace {

using namespace korva::mardo;

class MardoModel : public ::testing::Test {
 protected:
  void SetUp() override {
    b = mardo_test::default_block();
    model = mrd_ModelRecord(b.get());
    Mardo_initialize(&model, &b->Outputs);
    MardoParamPtr = &b->Parameters;
    MardoSignalsPtr = &b->Signals;
    MardoSampleTime = 0.04f;
    b->Signals.CtrlStartPhase.set_i(5);
    // The POI limit records are valid on every call: real limits (a limit of
    // 0 would cap the POI setpoints at 0), and the droop's nominal frequency.
    b->Signals.PoiPwrApLim.set_f(2000.0f);
    b->Signals.PoiPwrAtLimUp.set_f(1000.0f);
    b->Signals.PoiPwrAtLimLo.set_f(-1000.0f);
    b->Signals.FrqSpntExt.set_f(50.0f);
    b->Signals.PoiFrq.set_f(50.0f);
  }
  void step() { Mardo_step(&model, &b->Outputs); }
  MardoStepPlaces& s() { return b->Work.Step; }
  MardoStepState& k() { return b->Work.Keep; }
  void setKey(int rec, std::int32_t v) { b->Parameters.rec[rec].set_i(v); }
  std::unique_ptr<MardoInstanceBlock> b;
  MardoModelRecord model{};
};

TEST_F(MardoModel, InitialiseLeavesZeroOutputsAndTheTriggerBytes) {
  EXPECT_EQ(b->TriggerState[0], 3);
  EXPECT_EQ(b->TriggerState[1], 3);
  EXPECT_EQ(b->TriggerState[2], 3);
  EXPECT_EQ(b->TriggerState[3], 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&b->Outputs);
  for (std::size_t j = 0; j < sizeof(MardoOutputs); ++j) ASSERT_EQ(bytes[j], 0) << j;
  for (const MardoSchedRamp& r : k().SchedRamp) EXPECT_EQ(r.Held, FLT_MAX);
}

TEST_F(MardoModel, ExactlyOneFrequencyServiceMayBeSelected) {
  // Grid-connected from the second step; a frequency setpoint 0.5 Hz above
  // the POI frequency puts the DS3 response at full discharge, which makes
  // the sum non-zero.
  b->Signals.GridStateIn.set_i(1);
  b->Signals.FrqSpntExt.set_f(50.5f);
  step();
  const struct {
    int efr, ffr, ds3;
    std::uint32_t status;
  } cases[] = {{1, 1, 0, 1}, {0, 0, 1, 0}, {1, 0, 1, 1}, {0, 0, 0, 1}};
  for (const auto& c : cases) {
    setKey(kP_Efr_Ena, c.efr);
    setKey(kP_Ffr_Ena, c.ffr);
    setKey(kP_DS3_Ena, c.ds3);
    step();
    const float sum = s().EfrPwr.f() + s().FfrPwr.f() + s().Prl9.f() + s().FcasPwr.f() + s().Ds3Pwr.f();
    EXPECT_EQ(s().FrqRespPwrRec.status, c.status) << c.efr << c.ffr << c.ds3;
    EXPECT_EQ(s().FrqRespPwrRec.f(), c.status == 0 ? sum : 0.0f);
    if (c.status == 0) {
      EXPECT_NE(sum, 0.0f);
    }
    EXPECT_EQ(b->Outputs.Bundle.rec[11].status, c.status);
  }
}

TEST_F(MardoModel, ServiceAvailabilityNeedsTenAndSixtySeconds) {
  setKey(kP_Efr_Ena, 1);
  b->Signals.GridStateIn.set_i(1);  // grid-connected from the second step
  b->Signals.PlantOpMode.set_i(4);
  for (int n = 0; n < 1500; ++n) step();  // 59.96 s of mode 4
  EXPECT_NEAR(k().TimerB, 59.96f, 0.01f);
  EXPECT_GE(k().TimerA, 10.0f);
  EXPECT_EQ(s().FrqRespAvailRec.i(), 1);
  step();
  step();
  EXPECT_GT(k().TimerB, 60.0f);
  EXPECT_EQ(s().FrqRespAvailRec.i(), 0);
  b->Signals.PlantOpMode.set_i(3);
  step();
  EXPECT_EQ(k().TimerB, 0.0f);
  EXPECT_EQ(s().FrqRespAvailRec.i(), 1);
}

TEST_F(MardoModel, ValuesCrossToTheNextSteps) {
  // The capacity ramp makes the battery's discharge bound climb from 0 at
  // 166.67 per second; output float 5 takes it from two steps before, bounded
  // by the synchronisation output and the available battery power.
  setKey(kP_SpntRamp_EnaCapacRamp, 1);
  b->Signals.GridStateIn.set_i(1);
  b->Signals.PoiPwrAtSpntExt.set_f(500.0f);
  b->Signals.BatPwrAtDisAvail.set_f(1e6f);
  b->Signals.BatPwrAtChrAvail.set_f(1e6f);
  b->Signals.BatEgyDisAvail.set_f(1e9f);
  b->Signals.BatEgyChrAvail.set_f(1e9f);
  std::vector<float> dis, chr;
  for (int n = 0; n < 6; ++n) {
    k().PrevResPwr12 = mrd_RecordF(0, 2, 70.0f + static_cast<float>(n));
    step();
    dis.push_back(s().BatDisLim);
    chr.push_back(s().BatChrLim);
    const float syncA = s().SyncA.f(), syncB = s().SyncB.f();
    const float d2 = n >= 2 ? dis[n - 2] : 0.0f, c2 = n >= 2 ? chr[n - 2] : 0.0f;
    EXPECT_EQ(b->Outputs.Flt[5], std::min(d2, std::min(std::max(syncA, 0.0f), 1e6f))) << n;
    EXPECT_EQ(b->Outputs.Flt[6], std::max(std::max(c2, std::min(syncB, 0.0f)), -1e6f)) << n;
    // The island manager is handed the reserve record kept from the
    // previous step; this step's record goes out and is kept.
    EXPECT_EQ(s().IslandResPwrIn.f(), 70.0f + static_cast<float>(n)) << n;
    EXPECT_EQ(b->Outputs.Rec[14].u(), s().Res12.u());
    EXPECT_EQ(k().PrevResPwr12.u(), s().Res12.u());
  }
  EXPECT_GT(dis[5], dis[4]);
  EXPECT_GT(dis[4], 0.0f);
  // A NaN available power leaves its bound off.
  b->Signals.BatPwrAtDisAvail.set_f(std::numeric_limits<float>::quiet_NaN());
  step();
  EXPECT_EQ(b->Outputs.Flt[5], std::min(dis[4], std::max(s().SyncA.f(), 0.0f)));
}

TEST_F(MardoModel, GridSetpointTransitionRamp) {
  MardoTransRamp r{};
  r.First = 1;
  const float Ts = 0.04f;
  EXPECT_EQ(mrd_TransRamp(r, 0.0f, false, 10.0f, Ts), 0.0f);
  // A step of 100 with a rising trigger ramps at 10 per second.
  float y = mrd_TransRamp(r, 100.0f, true, 10.0f, Ts);
  EXPECT_FLOAT_EQ(y, 0.4f);
  for (int n = 0; n < 99; ++n) y = mrd_TransRamp(r, 100.0f, false, 10.0f, Ts);
  EXPECT_NEAR(y, 40.0f, 1e-3f);
  EXPECT_EQ(r.Mode, 2);
  // The target moves to within 1.0 of the output: the ramp ends and the
  // output follows at once.
  y = mrd_TransRamp(r, 40.5f, false, 10.0f, Ts);
  EXPECT_EQ(r.Mode, 1);
  y = mrd_TransRamp(r, 60.0f, false, 10.0f, Ts);
  EXPECT_EQ(y, 60.0f);
  // A ramp time of 0 gives no ramp.
  y = mrd_TransRamp(r, 100.0f, true, 0.0f, Ts);
  EXPECT_EQ(y, 100.0f);
}

TEST_F(MardoModel, FeedInSourceRampsOnTheGridConnectionEdge) {
  // The feed-in limitation (disabled: the nominal POI power, valid in grid
  // connection) ramps in over Sync.RampTmSync = 10 s once the plant is
  // grid-connected.
  b->Signals.GridStateIn.set_i(1);
  step();  // plant state 0: the feed-in record is not valid, the generator record (0) is taken
  EXPECT_EQ(s().GridFipRampRec.f(), 0.0f);
  step();  // grid connection rises: the ramp starts
  EXPECT_EQ(s().PlantState.i(), 3);
  EXPECT_EQ(s().Trigger, 1);
  EXPECT_FLOAT_EQ(s().GridFipRampRec.f(), 4.0f);
  for (int n = 0; n < 300; ++n) step();
  EXPECT_EQ(s().Trigger, 0);
  EXPECT_EQ(s().GridFipRampRec.f(), 1000.0f);
  // Out of grid connection the feed-in record is not valid: the generator
  // transition record is taken.
  b->Signals.GridStateIn.set_i(0);
  s().GenTransRec = mrd_RecordF(0, 2, 1000.0f);
  step();
  EXPECT_EQ(s().FipSpnt.status, 1u);
  EXPECT_EQ(s().GridFipRampRec.status, 0u);
}

TEST_F(MardoModel, ScheduleRampsPassTheirInputsWhileNoScheduleChanges) {
  b->Signals.GridStateIn.set_i(1);
  b->Signals.PvPwrAtMeas.set_f(100.0f);
  for (int n = 0; n < 300; ++n) step();  // past the feed-in limit's transition ramp
  for (float v : {10.0f, -250.0f, 3.5f, 640.0f}) {
    b->Signals.PoiPwrAtSpntExt.set_f(v);
    step();
    EXPECT_EQ(s().SchedRampBatRec.f(), s().BatSchedIn.f());
    EXPECT_EQ(s().SchedRampPvRec.f(), s().PvSchedIn.f());
    EXPECT_EQ(b->Outputs.Bundle.rec[2].f(), s().BatSchedIn.f());
  }
  // The PV setpoint follows the upper POI setpoint, the external one.
  EXPECT_EQ(s().PvSchedIn.f(), 640.0f);
}

TEST_F(MardoModel, ReactiveCapabilityHeldOverAFaultRideThrough) {
  MardoRtHold h{};
  h.First = 1;
  float live = 0.0f;
  for (int n = 1; n <= 30; ++n) {
    live = static_cast<float>(n);
    EXPECT_EQ(mrd_RtHold(h, live, 0, 5), live);
  }
  // Latched: the value saved before the fault, whatever the live signal.
  const float held = mrd_RtHold(h, 99.0f, 1, 5);
  EXPECT_LT(held, 30.0f);
  EXPECT_EQ(mrd_RtHold(h, 98.0f, 1, 5), held);
  EXPECT_EQ(mrd_RtHold(h, 97.0f, 0, 5), held);  // the flag must be off twice
  EXPECT_EQ(mrd_RtHold(h, 96.0f, 0, 5), 96.0f);
}

TEST_F(MardoModel, PercentValuesUseTheKeptReciprocals) {
  b->Signals.BatPwrAtNom.set_f(0.0f);
  b->Signals.PoiPwrAt.set_f(-25.0f);
  b->Signals.PoiVtg.set_f(400.0f);
  step();
  EXPECT_EQ(b->Outputs.Rec[18].f(), 2500.0f);  // basis 0 counts as 1
  EXPECT_EQ(b->Outputs.Rec[19].f(), 100.0f);
  b->Parameters.rec[kP_Meas_VtgNom].set_f(0.0f);
  step();
  EXPECT_TRUE(std::isfinite(b->Outputs.Rec[19].f()));
}

}  // namespace
