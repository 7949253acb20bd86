// Energy shift, its setpoint window and hybrid limits, and the state-of-charge
// control: the charts as tables of steps, the window's rate, the target-energy
// charging against an energy integrated in the test.
#include <cmath>
#include <vector>

#include "block_fixture.hpp"

namespace {

using namespace korva::mardo;
using mardo_test::kNaN;

class EgyShiftTest : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    st = EgyShiftState{};
    EgyShift_init(&st);
    S->PvPresent.set_i(1);
    S->BatPresent.set_i(1);
    S->PlantOpMode.set_i(4);
    S->BatPwrAtDisAvail.set_f(1000.0f);
    S->BatPwrAtChrAvail.set_f(1000.0f);
    S->BatEgyDisAvail.set_f(1e9f);
    S->BatSocPc.set_f(50.0f);
  }
  void run(float pv, float sp, float soc, std::int32_t ena = 1) {
    S->PvPwrAtMeas.set_f(pv);
    S->BatSocPc.set_f(soc);
    const MardoSignalRecord spRec = rec(sp);
    EgyShift_step(0, ena, S, &spRec, P, 0.0f, 0.0f, &spnt, &chr, &active, &mode, &st);
  }
  EgyShiftState st{};
  MardoSignalRecord spnt{}, chr{}, active{}, mode{};
};

TEST_F(EgyShiftTest, ChargesTheSurplusAndDischargesWithinTheSocLimits) {
  const struct {
    float pv, sp, soc, spnt;
    std::int32_t mode;
  } steps[] = {
      // charging stops at 95 % and resumes below 92.5 %
      {600, 400, 50, -200, 2}, {600, 400, 95, 0, 0}, {600, 400, 93, 0, 0}, {600, 400, 92, -200, 2},
      // the charging share: 50 % of the charging power available
      {1600, 400, 50, -500, 2},
      // discharging at 10 % of the available power, stops at 5 %, resumes above 7.5 %
      {0, 400, 50, 100, 4}, {0, 400, 5, -0.0f, 1}, {0, 400, 7, -0.0f, 1}, {0, 400, 8, 100, 4},
      // PV up to 1 % of the available discharge power counts as none
      {10, 400, 50, 100, 4}, {11, 400, 50, -0.0f, 1},
  };
  for (const auto& c : steps) {
    run(c.pv, c.sp, c.soc);
    EXPECT_NEAR(spnt.f(), c.spnt, 1e-4f) << c.pv << " " << c.soc;
    EXPECT_FALSE(std::signbit(spnt.f()) != std::signbit(c.spnt)) << c.pv << " " << c.soc;
    EXPECT_EQ(mode.i(), c.mode) << c.pv << " " << c.soc;
    EXPECT_EQ(active.i(), 1);
  }
}

TEST_F(EgyShiftTest, IdleInANarrowBandWithTooLittleEnergyAndWhenDisabled) {
  const struct {
    float hi, lo, egy, tolPc, pv;
    std::int32_t ena, mode;
  } cases[] = {
      {62, 58, 1e9f, 0, 0, 1, 1},     // band narrower than the hysteresis
      {95, 5, 0.04f, 0, 0, 1, 1},     // 50 Wh needed for 1800 s at 100 W
      {95, 5, 0.06f, 0, 0, 1, 4},
      {95, 5, 1e9f, 2, 15, 1, 4},     // tolerance 2 %
      {95, 5, 1e9f, 0, 0, 0, 0},      // disabled: the chart runs, the outputs are 0
  };
  for (const auto& c : cases) {
    SetUp();
    setF(kP_SocCtrl_SocLimHiPc, c.hi);
    setF(kP_SocCtrl_SocLimLoPc, c.lo);
    setF(kP_EgyShift_TolerancePc, c.tolPc);
    S->BatEgyDisAvail.set_f(c.egy);
    for (int k = 0; k < 3; ++k) run(c.pv, 400.0f, 58.0f, c.ena);
    EXPECT_EQ(mode.i(), c.mode) << c.hi << " " << c.egy << " " << c.tolPc;
  }
}

TEST_F(EgyShiftTest, AnInvalidPvMeasurementIsTrustedAgainOnTheEleventhStep) {
  run(600, 400, 50);
  EXPECT_EQ(active.i(), 1);
  S->PvPwrAtMeas.status = 1;
  run(600, 400, 50);
  EXPECT_EQ(active.i(), 0);
  EXPECT_EQ(spnt.f(), 0.0f);
  S->PvPwrAtMeas.status = 0;
  for (int k = 1; k <= 11; ++k) {
    run(600, 400, 50);
    EXPECT_EQ(active.i(), k == 11 ? 1 : 0) << k;
  }
  // Mode 4 right after mode 1 outside the start phase: off for that step.
  S->PlantOpMode.set_i(1);
  run(600, 400, 50);
  S->PlantOpMode.set_i(4);
  run(600, 400, 50);
  EXPECT_EQ(active.i(), 0);
  run(600, 400, 50);
  EXPECT_EQ(active.i(), 1);
}

class EgyShiftLimTest : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    st = EgyShiftLimState{};
    EgyShiftLim_init(&st);
    S->BatPwrAtNom.set_f(1000.0f);
    S->BatPwrAtDisAvail.set_f(1000.0f);
    S->BatPwrAtChrAvail.set_f(1000.0f);
    ps = irec(3);
  }
  float run(float x, float y, std::int32_t mode, std::int32_t socMode = 0) {
    const MardoSignalRecord xr = rec(x), yr = rec(y), act = irec(1), md = irec(mode);
    const std::int32_t socAct = 0;
    EgyShiftLim_step(P, S, &xr, &act, &md, &yr, &socAct, &socMode, &ps, &out, &st);
    return out.f();
  }
  EgyShiftLimState st{};
  MardoSignalRecord ps{}, out{};
};

TEST_F(EgyShiftLimTest, TheWindowStartsAtZeroAndOpensAtTheRampRate) {
  // 2 % of 1000 per second: 0.8 per step.
  for (int k = 1; k <= 10; ++k) EXPECT_NEAR(run(100.0f, kNaN, 2), 0.8f * k, 1e-4f) << k;
}

TEST_F(EgyShiftLimTest, RestartsOnModeChangesBut1To2And2To5) {
  setF(kP_EgyShift_RampRate, 100.0f);  // 40 per step
  for (int k = 0; k < 30; ++k) run(0.0f, kNaN, 2);
  const struct {
    float x;
    std::int32_t mode;
    float want;
  } steps[] = {{500, 2, 500}, {600, 1, 600}, {700, 2, 700}, {800, 5, 800}, {900, 3, 840}, {900, 3, 880},
               {-900, 4, 840}, {-900, 4, 800}};
  for (const auto& c : steps) EXPECT_NEAR(run(c.x, kNaN, c.mode), c.want, 1e-3f) << c.mode << " " << c.x;
}

TEST_F(EgyShiftLimTest, MergeOfTheTwoSetpoints) {
  setF(kP_EgyShift_RampRate, 100.0f);
  for (int k = 0; k < 30; ++k) run(0.0f, kNaN, 2);
  const struct {
    float x, y, want;
  } cases[] = {{-100, 50, 50}, {100, -50, 100}, {-100, -200, -200}, {-100, kNaN, -100}, {kNaN, kNaN, 1000}};
  for (const auto& c : cases) EXPECT_NEAR(run(c.x, c.y, 2), c.want, 1e-3f) << c.x << " " << c.y;
}

class EgyShiftSocTest : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    st = EgyShiftSocState{};
    EgyShiftSoc_init(&st);
    S->PvPresent.set_i(1);
    S->BatPresent.set_i(1);
    S->PlantOpMode.set_i(4);
    S->HybPwrAtNom.set_f(100.0f);
    S->BatSocPc.set_f(50.0f);
  }
  void run(std::int32_t ena = 0) { EgyShiftSoc_step(ena, S, P, &dis, &chr, &st); }
  EgyShiftSocState st{};
  MardoSignalRecord dis{}, chr{};
};

TEST_F(EgyShiftSocTest, FullLimitsAfterTheWaitFromModeZero) {
  run();
  EXPECT_NEAR(dis.f(), 10.0f, 1e-5f);
  EXPECT_EQ(chr.f(), -50.0f);
  S->PlantOpMode.set_i(0);
  run();
  S->PlantOpMode.set_i(4);
  // 0 until the wait, max(Dispatch.BatRampTm, PvRampTm) = 5 s, is over.
  float t = 0.0f, inc = 0.0f;
  int k = 0;
  for (bool counting = false;; counting = true, ++k) {
    t = counting ? t + inc : 0.0f;
    inc = counting ? 0.04f : 0.0f;
    run();
    if (t >= 5.0f) break;
    ASSERT_EQ(dis.f(), 0.0f) << k;
    ASSERT_EQ(chr.f(), 0.0f) << k;
  }
  EXPECT_NEAR(dis.f(), 10.0f, 1e-5f);
  EXPECT_EQ(chr.f(), -50.0f);
}

TEST_F(EgyShiftSocTest, TheStateOfChargePermitsChargingAndDischarging) {
  run(1);  // first step: off, both permitted
  EXPECT_NEAR(dis.f(), 10.0f, 1e-5f);
  const struct {
    float soc;
    bool chr, dis;
  } steps[] = {{50, false, false}, {50, true, true},   {95, false, true}, {93, false, true}, {92, true, true},
               {5, true, false},   {7, true, false},   {8, true, true}};
  for (const auto& c : steps) {
    S->BatSocPc.set_f(c.soc);
    run(1);
    EXPECT_EQ(chr.f(), c.chr ? -50.0f : 0.0f) << c.soc;
    EXPECT_NEAR(dis.f(), c.dis ? 10.0f : 0.0f, 1e-5f) << c.soc;
  }
}

class SocCtrlTest : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    st = SocCtrlState{};
    SocCtrl_init(&st);
    S->PvPresent.set_i(1);
    S->BatPresent.set_i(1);
    S->PlantOpMode.set_i(4);
    S->BatPwrAtDisAvail.set_f(1000.0f);
    S->BatPwrAtChrAvail.set_f(1000.0f);
    S->BatSocPc.set_f(50.0f);
    S->PvPwrAtMeas.set_f(5000.0f);
    ps = irec(3);
  }
  float run(float sp = 0.0f, float resUp = 0.0f) {
    const MardoSignalRecord spRec = rec(sp);
    SocCtrl_step(1, 0, &ps, S, P, &spRec, resUp, 0.0f, &spnt, &pvShare, &active, &mode, &st);
    return spnt.f();
  }
  SocCtrlState st{};
  MardoSignalRecord ps{}, spnt{}, pvShare{};
  std::int32_t active = 0, mode = 0;
};

TEST_F(SocCtrlTest, LimitChartAndChargingSource) {
  const struct {
    float soc, genTm, sp, resUp, want;
    std::int32_t mode;
  } cases[] = {
      {2, 21600, 0, 0, -100, 1},     // low: 10 % of the charging power from the PV surplus
      {2, 0, 0, 0, -100, 3},         // ChrFromGenTm 0: from the generators at once
      {99, 21600, 500, 0, 100, 4},   // high: 10 % of the discharge power
      {99, 21600, 50, 0, 50, 4},     // never above a positive plant setpoint
      {99, 21600, -50, 0, 0, 4},
      {99, 21600, 500, 200, 200, 4}, // reserved: 10 % of PwrAtNomPoi (2000)
      {50, 21600, 500, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    setF(kP_SocCtrl_ChrFromGenTm, c.genTm);
    setF(kP_GridService_PwrAtNomPoi, 2000.0f);
    S->BatSocPc.set_f(c.soc);
    run(c.sp, c.resUp);
    EXPECT_NEAR(run(c.sp, c.resUp), c.want, 1e-3f) << c.soc << " " << c.genTm << " " << c.sp;
    EXPECT_EQ(mode, c.mode) << c.soc << " " << c.genTm;
    EXPECT_EQ(active, 1);
    EXPECT_EQ(spnt.status, 0u);
  }
  // Above 100 % the limit chart sees 100.
  SetUp();
  setF(kP_SocCtrl_SocLimHiPc, 99.0f);
  S->BatSocPc.set_f(130.0f);
  run(500.0f);
  EXPECT_EQ(run(500.0f), 0.0f);
}

TEST_F(SocCtrlTest, GeneratorsTakeOverAfterSixHoursOfChargingRequest) {
  MardoSampleTime = 1.0f;
  S->BatSocPc.set_f(2.0f);
  run();
  int k = 1;
  for (; k < 30000 && mode != 3; ++k) {
    if (k == 100) S->BatSocPc.set_f(10.0f);  // one step without request
    if (k == 101) S->BatSocPc.set_f(2.0f);
    run();
  }
  // The time counts from the second charging step (102): mode 3 in step 101 + 21600.
  EXPECT_EQ(k - 1, 101 + 21600);
}

TEST_F(SocCtrlTest, TargetEnergyChargingStartsAsLateAsPossible) {
  setI(kP_SocCtrl_EnaTargetDisEgy, 1);
  setF(kP_SocCtrl_TargetDisEgy, 5000.0f);       // Wh
  setF(kP_SocCtrl_TargetDisEgyTm, 36000.0f);    // 10:00
  S->BatPwrAtChrAvail.set_f(10000.0f);          // 10 %: 1000 W
  double egy = 1.0;                             // kWh
  double startedAt = -1.0, doneAt = -1.0;
  for (std::uint32_t tod = 18000; tod < 37000; ++tod) {
    S->TimeHour.value = tod / 3600;
    S->TimeMinute.value = tod / 60 % 60;
    S->TimeSecond.value = tod % 60;
    for (int j = 0; j < 25; ++j) {
      S->BatEgyDisAvail.set_f(static_cast<float>(egy));
      const float p = run();
      if (p < 0.0f && startedAt < 0.0) startedAt = tod + j * 0.04;
      if (p == 0.0f && startedAt >= 0.0 && doneAt < 0.0) doneAt = tod + j * 0.04;
      if (p < 0.0f) {
        EXPECT_NEAR(p, -1000.0f, 1e-3f);
      }
      egy += 0.96 * -p * 0.04 / 3600.0 / 1000.0;
    }
  }
  // (5000 - 1000) Wh at 0.96 * 1000 W take 15000 s, to be done by 36000 - 60 s.
  EXPECT_NEAR(startedAt, 36000.0 - 60.0 - 15000.0, 1.0);
  EXPECT_NEAR(doneAt, 36000.0 - 60.0, 1.0);
  EXPECT_NEAR(egy, 5.0, 1e-3);
}

TEST_F(SocCtrlTest, TargetTimeEndsChargingOneSecondAfterIt) {
  setI(kP_SocCtrl_EnaTargetDisEgy, 1);
  setF(kP_SocCtrl_TargetDisEgy, 1e9f);
  setF(kP_SocCtrl_TargetDisEgyTm, 100.0f);
  setF(kP_SocCtrl_TargetDisEgyTmBuff, 10.0f);
  for (int k = 0; k < 4; ++k) run();
  EXPECT_NEAR(run(), -100.0f, 1e-4f);
  S->TimeMinute.value = 1;
  S->TimeSecond.value = 40;
  EXPECT_NEAR(run(), -100.0f, 1e-4f);
  S->TimeSecond.value = 41;
  EXPECT_EQ(run(), 0.0f);
}

class PvRrcTest : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    st = PvRrcState{};
    PvRrc_init(&st);
    S->PvPresent.set_i(1);
    S->BatPresent.set_i(1);
    S->PlantOpMode.set_i(4);
    S->BatPwrAtDisAvail.set_f(1000.0f);
    S->BatPwrAtChrAvail.set_f(1000.0f);
    ps = irec(3);
  }
  float run(float pv, float resUp = 0.0f, std::int32_t sched = 0) {
    S->PvPwrAtMeas.set_f(pv);
    const MardoSignalRecord ramp = rec(0.0f), lim = rec(0.0f);
    PvRrc_step(1, S, P, resUp, 0.0f, &ramp, 0, &lim, sched, &ps, &out, &st);
    return out.f();
  }
  PvRrcState st{};
  MardoSignalRecord ps{}, out{};
};

TEST_F(PvRrcTest, APvDropIsFilledByTheBatteryWithinItsBounds) {
  const struct {
    float disMax, disAvail, resUp, want;
  } cases[] = {{1000, 1000, 0, 296}, {200, 1000, 0, 200}, {1000, 500, 400, 100}, {kNaN, 250, 0, 250},
               {100, kNaN, 0, 100}};
  for (const auto& c : cases) {
    SetUp();
    setF(kP_PvRrc_PwrAtDisMax, c.disMax);
    S->BatPwrAtDisAvail.set_f(c.disAvail);
    for (int k = 0; k < 3; ++k) run(800.0f, c.resUp);
    // 100 per second at 0.04 s: the ramped power falls by 4 of the 300.
    EXPECT_NEAR(run(500.0f, c.resUp), c.want, 1e-3f) << c.disMax << " " << c.disAvail << " " << c.resUp;
  }
}

TEST_F(PvRrcTest, DeadBandKeepsThePreviousRequest) {
  setF(kP_PvRrc_StrThrsld, 10.0f);
  for (int k = 0; k < 3; ++k) run(800.0f);
  run(500.0f);
  float want = 296.0f;
  for (int k = 1; want > 12.0f; ++k) {
    want -= 4.0f;
    EXPECT_NEAR(run(500.0f), want, 1e-3f) << k;
  }
  // 8 and 4 lie within the band but above a tenth of it: 12 stays; then 0.
  EXPECT_NEAR(run(500.0f), 12.0f, 1e-3f);
  EXPECT_NEAR(run(500.0f), 12.0f, 1e-3f);
  EXPECT_EQ(run(500.0f), 0.0f);
}

TEST_F(PvRrcTest, InactiveUnderTheSchedulerAndLiftedAtTheStartOfMode4) {
  setI(kP_GridService_PoiPwrAtCtrlMode, 3);
  for (int k = 0; k < 3; ++k) run(800.0f);
  EXPECT_NEAR(run(500.0f), 296.0f, 1e-3f);
  // A scheduler code in the previous step: the request returns to 0 at the rates.
  for (int k = 1; k <= 74; ++k) EXPECT_NEAR(run(500.0f, 0.0f, 1), 296.0f - 4.0f * k, 1e-2f) << k;
  EXPECT_EQ(run(500.0f, 0.0f, 1), 0.0f);
  // Mode 4 rising from mode 1: the ramped power jumps to the actual power.
  SetUp();
  for (int k = 0; k < 3; ++k) run(800.0f);
  S->PlantOpMode.set_i(1);
  EXPECT_NEAR(run(500.0f), 296.0f, 1e-3f);
  S->PlantOpMode.set_i(4);
  EXPECT_EQ(run(500.0f), 0.0f);
}

}  // namespace
