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

// The energy-shift scheduler on its own: a grid-connected PV and battery
// plant in POI control mode 3.
class SchedTest : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    st = EgyShiftSchedState{};
    trig[0] = trig[1] = trig[2] = 3;
    EgyShiftSched_init(&st, trig);
    setI(kP_GridService_PoiPwrAtCtrlMode, 3);
    for (MardoSignalRecord* r : {&S->PvPresent, &S->BatPresent, &S->InvAvailB, &S->InvAvailC}) r->set_i(1);
    S->PlantOpMode.set_i(4);
    S->BatPwrAtNom.set_f(1000.0f);
    S->PvPwrAtNom.set_f(1000.0f);
    S->BatPwrAtDisAvail.set_f(1000.0f);
    S->BatPwrAtChrAvail.set_f(1000.0f);
    S->PvPwrAtAvail.set_f(1000.0f);
    S->PvPwrAtMeas.set_f(500.0f);
    S->BatSocPc.set_f(50.0f);
  }
  void run(std::int32_t frt = 0) {
    const MardoSignalRecord a = rec(600.0f), b = rec(400.0f), bat = rec(0.0f);
    MardoSpntBundle bundle{};
    EgyShiftSched_step(S, P, &a, &b, unit[0], unit[1], 1000.0f, -1000.0f, frt, &bundle, &bat, 0, unit, &code, cd, &st,
                       trig);
  }
  EgyShiftSchedState st{};
  std::uint8_t trig[4] = {3, 3, 3, 0};
  float unit[2] = {0, 0};
  std::int32_t code = 0;
};

TEST_F(SchedTest, ModeChartPermissionsAndRanking) {
  const struct {
    const char* what;
    std::int32_t egy, soc, ctrlMode, phase;
    float socPc, genTm;
    std::uint8_t chart, socState, chrFromPv, chrFromGen, batPrio;
  } cases[] = {
      {"both off", 0, 0, 3, 5, 50, 21600, 1, 0, 0, 0, 1},
      {"not POI mode 3", 1, 1, 0, 5, 50, 21600, 1, 0, 0, 0, 1},
      {"start phase", 1, 1, 3, 2, 50, 21600, 1, 0, 0, 0, 1},
      {"energy shift", 1, 0, 3, 5, 50, 21600, 2, 1, 1, 0, 0},
      {"SOC control, battery first", 0, 1, 3, 5, 50, 21600, 2, 1, 0, 0, 1},
      {"SOC low from PV", 0, 1, 3, 5, 2, 21600, 2, 3, 0, 0, 0},
      {"SOC low, generator at once", 0, 1, 3, 5, 2, 0, 2, 3, 0, 1, 1},
      {"SOC high", 0, 1, 3, 5, 99, 21600, 2, 2, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    setI(kP_EgyShift_Ena, c.egy);
    setI(kP_SocCtrl_Ena, c.soc);
    setI(kP_GridService_PoiPwrAtCtrlMode, c.ctrlMode);
    setF(kP_SocCtrl_ChrFromGenTm, c.genTm);
    S->CtrlStartPhase.set_i(c.phase);
    S->BatSocPc.set_f(c.socPc);
    for (int k = 0; k < 3; ++k) run();
    EXPECT_EQ(st.ChartState, c.chart) << c.what;
    EXPECT_EQ(st.SocState, c.socState) << c.what;
    EXPECT_EQ(st.ChrFromPv, c.chrFromPv) << c.what;
    EXPECT_EQ(st.ChrFromGen, c.chrFromGen) << c.what;
    EXPECT_EQ(st.BatPrioLast, c.batPrio) << c.what;
  }
}

TEST_F(SchedTest, CodeOfTheStage) {
  const struct {
    std::int32_t stage;
    bool batPrio;
    std::int32_t merged;
    bool disWithPv;
    std::int32_t code;
  } cases[] = {{4, true, 0, false, 0},  {4, false, 1, true, 2},  {4, false, 1, false, 0}, {3, true, 1, true, 0},
               {3, false, 1, true, 0},  {3, false, 0, true, 2},  {2, true, 0, false, 1},  {2, false, 1, false, 1},
               {2, false, 0, false, 2}, {1, true, 0, false, 2},  {1, false, 1, false, 2}, {1, false, 0, false, 1},
               {5, false, 0, false, 0}, {6, true, 1, true, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(mrd_SchedCode(c.stage, c.batPrio, c.merged, c.disWithPv), c.code)
        << c.stage << " " << c.batPrio << " " << c.merged << " " << c.disWithPv;
}

TEST_F(SchedTest, FaultFreezesTheCapabilitiesAtTheirPreFaultValues) {
  const struct {
    std::int32_t n;
    int faultStep;
    float want;
  } cases[] = {{0, 40, 39}, {1, 40, 38}, {30, 40, 19}, {5, 3, 0}};
  for (const auto& c : cases) {
    SetUp();
    setI(kP_FrtDetection_PreFrtSamples, c.n);
    for (int k = 0; k < c.faultStep; ++k) {
      S->PvPwrAtAvail.set_f(static_cast<float>(k));
      run();
    }
    S->PvPwrAtAvail.set_f(500.0f);
    for (int k = 0; k < 5; ++k) {
      run(1);
      EXPECT_EQ(st.Frt[0].UsedLast, c.want) << c.n << " " << k;
    }
    run(0);  // held one step more: the flag falls when the fault was also off before
    EXPECT_EQ(st.Frt[0].UsedLast, c.want) << c.n;
    run(0);
    EXPECT_EQ(st.Frt[0].UsedLast, 500.0f) << c.n;
  }
}

TEST_F(SchedTest, WithoutPoiModeThreeEachUnitTakesItsWorkingValue) {
  setI(kP_GridService_PoiPwrAtCtrlMode, 0);
  S->PvPwrAtInv.set_f(300.0f);
  S->BatPwrAtInv.set_f(-200.0f);
  for (int k = 0; k < 5; ++k) {
    run();
    EXPECT_EQ(st.Stage, 6);
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(unit[0], 300.0f, 1e-4f) << k;
    EXPECT_NEAR(unit[1], -200.0f, 1e-4f) << k;
  }
}

TEST_F(SchedTest, StageControllerGainsAreFormedOnTheFirstStepOnly) {
  run();
  EXPECT_NEAR(st.StagePiKiTs, 0.016f, 1e-9f);
  EXPECT_NEAR(st.StagePiAwGain, 62.5f, 1e-4f);
  EXPECT_EQ(st.StagePiAlpha, 1.0f);
  setF(kP_PvPwrAtCtrl_CtrlKp, 1.0f);
  run();
  EXPECT_EQ(st.StagePiKp, 0.0f);  // a later change does not reach the controller
  SetUp();
  setF(kP_PvPwrAtCtrl_CtrlKp, 1.0f);
  run();
  EXPECT_NEAR(st.StagePiAlpha, 1.0 - std::exp(-0.016), 1e-7);
  EXPECT_NEAR(st.StagePiAlpha, 0.0158727f, 1e-7f);
  EXPECT_NEAR(st.StagePiAwGain, 1.0 / 1.016, 1e-6);
}

TEST_F(SchedTest, InPoiModeThreeTheStageSearchLeavesStageSix) {
  setI(kP_EgyShift_Ena, 1);
  S->PoiPwrAt.set_f(700.0f);
  std::vector<std::int32_t> stages;
  for (int k = 0; k < 10; ++k) {
    run();
    stages.push_back(st.Stage);
  }
  EXPECT_EQ(stages[0], 6);  // the chart's first run enters Init
  // The battery's charging share (50 % of 1000) is split off as group 1, PV
  // is group 2, the battery's rest group 3. The target of 700 lies above the
  // band's bound of 600: the search stops at the PV group, whose stage
  // controller lowers it by 0.016 x (600 - 700) a step.
  EXPECT_EQ(stages.back(), 2);
  EXPECT_EQ(code, 1);
  EXPECT_NEAR(unit[1], -500.0f, 1e-3f);
  const float pv = unit[0];
  run();
  EXPECT_NEAR(unit[0] - pv, -1.6f, 1e-3f);
  // A fault holds the stage chart: its edge byte stays put.
  const std::uint8_t byte = trig[0];
  for (int k = 0; k < 5; ++k) {
    run(1);
    EXPECT_EQ(trig[0], byte) << k;
  }
}

TEST_F(SchedTest, BatteryFirstWithDischargeBesidePvSplitsTheBatteryShare) {
  // SOC above the high limit: no charging permission, so the battery ranks
  // first; discharging beside PV limits its share to 10 % of 1000.
  setI(kP_EgyShift_Ena, 1);
  setI(kP_EgyShift_EnaDisWithPv, 1);
  S->BatSocPc.set_f(96.0f);
  S->PoiPwrAt.set_f(300.0f);
  S->BatPwrAtInv.set_f(400.0f);
  run();  // the chart's first step: no permissions yet, the battery whole
  EXPECT_EQ(unit[1], 400.0f);
  for (int k = 1; k < 30; ++k) {
    run();
    // The remainder (-1000..900, the 300 above the share) is group 1, the
    // battery's share (0..100) group 2, PV group 3; the remainder is added to
    // group 3 of the unmerged setpoints, which no unit reads.
    ASSERT_NEAR(st.G.Max[1], 900.0f, 1e-3f) << k;
    ASSERT_NEAR(st.G.Max[2], 100.0f, 1e-4f) << k;  // 10 % x 0.01 x 1000 in float
    ASSERT_EQ(st.G.Max[3], 1000.0f) << k;
    ASSERT_EQ(unit[1], st.G.Max[2]) << k;
    ASSERT_EQ(code, 0) << k;
  }
  EXPECT_EQ(st.Stage, 3);
}

}  // namespace
