// The POI setpoint path, the PV setpoint and battery split, the battery and
// PV controllers, the stop ramps and the final rate limits: each block on
// its own, the ramps against their slopes and exact ends.
#include <algorithm>
#include <cmath>
#include <vector>

#include "block_fixture.hpp"

namespace {

using namespace korva::mardo;
using mardo_test::kNaN;
using Road = mardo_test::MardoBlock;

// ---- POI setpoint path ---------------------------------------------------

struct Poi {
  PoiPwrAtSpntState st{};
  MardoSignalRecord up{}, lo{};
  Poi() { PoiPwrAtSpnt_init(&st); }
  void step(const MardoParameters* P, const MardoSignals* S, float a, float b, std::uint16_t active = 0,
            std::uint16_t recov = 0, std::int32_t hold = 0, std::int32_t ps = 3) {
    const MardoSignalRecord psr = mrd_RecordI(0, 1, ps), ra = mrd_RecordF(0, 2, a), rb = mrd_RecordF(0, 2, b),
                            h = mrd_RecordI(0, 0, hold), frt = mrd_RecordI(0, 1, 0);
    PoiPwrAtSpnt_step(recov, active, P, S, &psr, &ra, &rb, &h, &frt, &up, &lo, &kMardoConstData, &st);
  }
};

class PoiPath : public Road {
 protected:
  void SetUp() override {
    Road::SetUp();
    S->PvPresent.set_i(1);
    S->BatPresent.set_i(1);
    S->PlantOpMode.set_i(4);
    S->InvAvailB.set_i(1);
    S->InvAvailC.set_i(1);
    S->PvPwrAtInv.set_f(700.0f);
    S->PvPwrAtNom.set_f(1000.0f);
    S->PwrAtSpntAuxC.status = kStatusInactive;
  }
};

TEST_F(PoiPath, DefaultsPassTheSetpoints) {
  Poi p;
  for (float v : {900.0f, 300.0f, -50.0f}) {
    p.step(P, S, v, -v);
    p.step(P, S, v, -v);
    EXPECT_EQ(p.up.f(), v);
    EXPECT_EQ(p.lo.f(), -v);
  }
}

TEST_F(PoiPath, RampTimeRestartsAtTheActualPowerAndEndsExactly) {
  setI(kP_SpntRamp_EnaPwrAtRampTm, 1);
  Poi p;
  for (int j = 0; j < 5; ++j) p.step(P, S, 700.0f, 0.0f);
  p.step(P, S, 400.0f, 0.0f);  // the step resets the path to the actual power 700
  EXPECT_EQ(p.up.f(), 700.0f);
  int n = 0;
  float prev = p.up.f();
  while (p.up.f() != 400.0f && n < 10000) {
    p.step(P, S, 400.0f, 0.0f);
    ++n;
    if (p.up.f() != 400.0f) {
      ASSERT_NEAR(prev - p.up.f(), 300.0f / 300.0f * 0.04f, 1e-4f) << n;
    }
    prev = p.up.f();
  }
  EXPECT_NEAR(n, 7500, 2);  // 300 s
  for (int j = 0; j < 10; ++j) {
    p.step(P, S, 400.0f, 0.0f);
    EXPECT_EQ(p.up.f(), 400.0f);
  }
}

TEST_F(PoiPath, GateDroopAndSlowStop) {
  setI(kP_SpntRamp_PwrAtMode, 3);
  setF(kP_SpntRamp_PwrAtRateMax, 0.6f);  // 10 units a second
  {  // an open state gate holds both at the actual power
    Poi p;
    for (int j = 0; j < 3; ++j) p.step(P, S, 900.0f, 100.0f, 0, 0, 1);
    EXPECT_EQ(p.up.f(), 700.0f);
    EXPECT_EQ(p.lo.f(), 700.0f);
  }
  {  // while the droop is active the outputs follow its setpoints at once
    Poi p;
    for (int j = 0; j < 3; ++j) p.step(P, S, 700.0f, 0.0f);
    p.step(P, S, 950.0f, -300.0f, 1);
    EXPECT_EQ(p.up.f(), 950.0f);
    EXPECT_EQ(p.lo.f(), -300.0f);
    // Droop mode 4: after the droop the droop rate (10 a second x 16.67)
    // stays in use until both have arrived.
    setI(kP_FrqDroop_DroopMode, 4);
    setF(kP_FrqDroop_PwrAtRateMax, 0.06f);
    p.step(P, S, 900.0f, -300.0f, 0);
    EXPECT_NEAR(950.0f - p.up.f(), 0.06f * 16.666666f * 0.04f, 1e-4f);
    setI(kP_FrqDroop_DroopMode, 3);
  }
  {  // a rise of the operating mode outside the shaping states: base / 20 s
    setI(kP_SpntRamp_PwrAtMode, 0);
    Poi p;
    S->PlantOpMode.set_i(2);
    for (int j = 0; j < 3; ++j) p.step(P, S, 100.0f, 0.0f);
    S->PlantOpMode.set_i(4);
    p.step(P, S, 600.0f, 0.0f);  // Woke: restart at the actual power
    EXPECT_EQ(p.up.f(), 700.0f);
    p.step(P, S, 600.0f, 0.0f);
    EXPECT_NEAR(700.0f - p.up.f(), 1000.0f / 20.0f * 0.04f, 1e-3f);
  }
}

// ---- PV setpoint and battery split --------------------------------------

struct PvSp {
  PvPwrAtSpntState st{};
  MardoSpntBundle bundle{};
  MardoSignalRecord rrc{}, es{}, pv{}, bat{};
  float need[2]{}, dis = 0, chr = 0, shift = 0;
  std::uint8_t capDis = 0, capChr = 0;
  PvSp() { PvPwrAtSpnt_init(&st); }
  void step(const MardoParameters* P, const MardoSignals* S, float up, float lo, float resUp = 0, float resLo = 0,
            float shareLo = 0, float shareUp = 0) {
    const MardoSignalRecord a = mrd_RecordF(0, 2, up), b = mrd_RecordF(0, 2, lo), frt = mrd_RecordI(0, 1, 0);
    PvPwrAtSpnt_step(1e6f, P, S, &a, &b, shareLo, shareUp, &frt, resUp, resLo, &bundle, &rrc, &es, &pv, &bat, &need[0],
                     &need[1], &capDis, &capChr, &dis, &chr, &shift, &kMardoConstData, &st);
  }
};

TEST_F(Road, PvSetpointAndBatterySplitDefaults) {
  S->PvPwrAtMeas.set_f(300.0f);
  S->BatPresent.set_i(1);
  PvSp p;
  p.bundle.rec[7].set_f(150.0f);  // the setpoint ramp's request
  S->CtrlStartPhase.set_i(2);     // the start phase lifts the capacity limiters at once
  p.step(P, S, 800.0f, -200.0f);
  S->CtrlStartPhase.set_i(5);
  for (int j = 0; j < 3; ++j) p.step(P, S, 800.0f, -200.0f);
  EXPECT_EQ(p.pv.f(), 800.0f);
  EXPECT_EQ(p.bat.f(), 150.0f);
  p.bundle.rec[7].set_f(900.0f);  // bounded by the POI setpoint less the PV power
  p.step(P, S, 800.0f, -200.0f);
  EXPECT_EQ(p.bat.f(), 500.0f);
  p.bundle.rec[7].set_f(-900.0f);
  p.step(P, S, 800.0f, -200.0f);
  EXPECT_EQ(p.bat.f(), -500.0f);
  // The shares are finite on every step, also with a battery setpoint of 0.
  p.bundle.rec[7].set_f(0.0f);
  p.step(P, S, 300.0f, 300.0f);
  EXPECT_EQ(p.bat.f(), 0.0f);
  EXPECT_EQ(p.es.f(), 0.0f);
  EXPECT_EQ(p.rrc.f(), 0.0f);
  // The PV ceiling of 1e6.
  p.step(P, S, 3e6f, 0.0f);
  EXPECT_EQ(p.pv.f(), 1e6f);
  // POI control mode 3 without reserves: the battery bounds are +-1.7e38 less 0.
  setI(kP_GridService_PoiPwrAtCtrlMode, 3);
  S->PvPwrAtNom.set_f(500.0f);
  p.bundle.rec[7].set_f(5e6f);
  p.step(P, S, 800.0f, -200.0f);
  EXPECT_EQ(p.bat.f(), 5e6f);
}

TEST_F(Road, PvMeasurementTurningValidIsUsedAfterTenSteps) {
  S->PvPwrAtMeas.set_f(300.0f);
  S->PvPwrAtMeas.status = kStatusInactive;
  PvSp p;
  p.step(P, S, 800.0f, -200.0f);
  p.step(P, S, 800.0f, -200.0f);
  EXPECT_EQ(p.st.MeasValid, 0);
  S->PvPwrAtMeas.status = kStatusValid;
  int n = 0;
  while (!p.st.MeasValid && n < 50) {
    p.step(P, S, 800.0f, -200.0f);
    ++n;
  }
  EXPECT_EQ(n, 11);  // the step it turns valid, then 10 further steps
}

TEST_F(Road, CapacityRampEnergyMatchesTheNeed) {
  // The discharge bound 400 ramps to 0 at 16.67 x 10 per second; it starts
  // when the stored energy above the reserve falls below Need(400), and the
  // energy the ramp delivers (the area under it) equals that need within one
  // step's energy.
  setI(kP_SpntRamp_EnaCapacRamp, 1);
  S->BatPwrAtDisAvail.set_f(400.0f);
  S->BatPwrAtChrAvail.set_f(400.0f);
  S->PvPwrAtMeas.set_f(0.0f);
  const float rate = 16.666666f * 10.0f;
  const double needUnits = (400.0 / rate * 400.0 / 2.0) / 3600.0;  // BatEgyDisAvail x 1000 units
  PvSp p;
  p.bundle.rec[7].set_f(400.0f);
  S->BatEgyDisAvail.set_f(1.0f);  // 1000 units, plenty
  S->BatEgyChrAvail.set_f(1.0f);
  for (int j = 0; j < 200; ++j) p.step(P, S, 5000.0f, -5000.0f);
  EXPECT_EQ(p.dis, 400.0f);
  EXPECT_NEAR(p.st.EgyDisNeed, needUnits, 1e-6);
  // The stored energy falls with the discharge; the ramp starts below the need.
  double egy = 0.1 + needUnits + 0.01;  // kWh-like units x 1000 in the block
  int started = -1;
  double area = 0.0;
  for (int j = 0; j < 2000; ++j) {
    S->BatEgyDisAvail.set_f(static_cast<float>(egy / 1000.0));
    p.step(P, S, 5000.0f, -5000.0f);
    if (p.capDis && started < 0) started = j;
    if (started >= 0) area += static_cast<double>(p.dis) * 0.04 / 3600.0;
    egy -= static_cast<double>(p.dis) * 0.04 / 3600.0;
    if (started >= 0 && p.dis == 0.0f) break;
  }
  ASSERT_GE(started, 0);
  EXPECT_EQ(p.dis, 0.0f);
  EXPECT_NEAR(area, needUnits, 400.0 * 0.04 / 3600.0);
}

// ---- Battery and PV controllers --------------------------------------------

struct BatC {
  BatPwrAtCtrlState st{};
  float out = 0;
  std::uint32_t set = 0;
  BatC() { BatPwrAtCtrl_init(&st); }
  void step(const MardoParameters* P, const MardoSignals* S, float spnt, float meas, float nom = 400.0f,
            std::int32_t ps = 3, std::int32_t sub = 0, std::int32_t frt = 0, std::int32_t hyb = 0,
            std::uint8_t stby = 0, float up = 1e6f, float lo = -1e6f) {
    const MardoSignalRecord fc = mrd_RecordF(0, 2, 0.0f), a = mrd_RecordI(0, 1, ps), b = mrd_RecordI(0, 1, sub);
    BatPwrAtCtrl_step(P, S, S->PlantOpMode.i(), frt, spnt, meas, nom, &fc, hyb, stby, up, lo, &a, &b, &out, &set,
                      &kMardoConstData, &st);
  }
};

class BatCtrl : public Road {
 protected:
  void SetUp() override {
    Road::SetUp();
    S->PlantOpMode.set_i(4);
    S->BatPwrAtDisAvail.set_f(400.0f);
    S->BatPwrAtChrAvail.set_f(400.0f);
    S->InvAvailB.set_i(1);
  }
};

TEST_F(BatCtrl, DisabledGivesThePilotPart) {
  const struct {
    float gain, ofs, spnt, want;
  } cases[] = {{1.0f, 0.0f, 120.0f, 120.0f}, {1.5f, 10.0f, 100.0f, 160.0f}, {0.0f, 5.0f, 100.0f, 5.0f},
               {1.0f, 0.0f, 900.0f, 400.0f}, {1.0f, 0.0f, -900.0f, -400.0f}};
  for (const auto& c : cases) {
    setF(kP_BatPwrAtCtrl2_PilotControlGain, c.gain);  // parameter mode 2 chooses the first set:
    setF(kP_BatPwrAtCtrl_PilotControlGain, c.gain);
    setF(kP_BatPwrAtCtrl_FeedForwardOffset, c.ofs);
    BatC b;
    for (int j = 0; j < 3; ++j) b.step(P, S, c.spnt, 0.0f);
    EXPECT_EQ(b.out, c.want) << c.gain << " " << c.spnt;
    EXPECT_EQ(b.st.PiOut, 0.0f);
    EXPECT_EQ(b.set, 1u);
  }
}

TEST_F(BatCtrl, ParameterSetChoice) {
  const struct {
    std::int32_t mode, cmd;
    std::uint32_t set;
  } cases[] = {{1, 21416, 1}, {1, 21522, 2}, {2, 21522, 1}, {3, 21416, 2}, {0, 21416, 2}};
  for (const auto& c : cases) {
    setI(kP_GridService_BatPwrAtCtrlParamMode, c.mode);
    setI(kP_Dispatch_GridOpCmdQTS, c.cmd);
    BatC b;
    b.step(P, S, 10.0f, 0.0f);
    EXPECT_EQ(b.set, c.set) << c.mode << " " << c.cmd;
  }
}

TEST_F(BatCtrl, EnabledCorrectsWithinItsBandAndHoldsAfterACommandChange) {
  setI(kP_BatPwrAtCtrl_Ena, 1);
  setI(kP_BatPwrAtCtrl_SysStateMode, 3);
  setF(kP_BatPwrAtCtrl_CtrlKi, 1.0f);
  BatC b;
  // Measurement below the setpoint: the correction grows to the 5 % band.
  for (int j = 0; j < 2000; ++j) b.step(P, S, 100.0f, 50.0f);
  EXPECT_NEAR(b.st.PiOut, 5.0f, 1e-4f);
  EXPECT_NEAR(b.out, 100.0f + 0.05f * 400.0f, 1e-3f);
  // A change of the grid operating command in plant state 3 resets the PI
  // controller (to the battery inverters' power, less the setpoint) and holds
  // it for 2.0 s counted in float.
  S->BatPwrAtInv.set_f(110.0f);
  setI(kP_Dispatch_GridOpCmdQTS, 21417);
  b.step(P, S, 100.0f, 50.0f);
  EXPECT_NEAR(b.out, 110.0f, 1e-3f);
  int held = 1;
  for (float t = 0.0f; t < 2.0f; t += 0.04f) {
    const float before = b.out;
    b.step(P, S, 100.0f, 50.0f);
    if (b.st.TmCmd < 2.0f) {
      ASSERT_EQ(b.out, before) << held;
      ++held;
    }
  }
  int want = 1;
  for (float t = 0.0f; t < 2.0f; t += 0.04f) ++want;
  EXPECT_EQ(held, want);
  b.step(P, S, 100.0f, 50.0f);
  EXPECT_GT(b.out, 110.0f);  // free again
}

TEST_F(BatCtrl, LowerBandZeroKeepsTheOutputAtOrAboveZero) {
  setI(kP_BatPwrAtCtrl_Ena, 1);
  setI(kP_BatPwrAtCtrl_SysStateMode, 5);
  setF(kP_BatPwrAtCtrl_CtrlKi, 1.0f);
  S->BatPwrAtChrAvail.set_f(0.0f);
  BatC b;
  for (int j = 0; j < 500; ++j) b.step(P, S, 20.0f, 300.0f, 400.0f, 3, 0, 0, 0, 0, 1e6f, 0.0f);
  EXPECT_GE(b.out, 0.0f);
  EXPECT_NEAR(b.out, 0.0f, 1e-3f);
}

TEST_F(BatCtrl, FrtHoldsThePreFrtValues) {
  // With PreFrtSamples 5 the captured upper limit comes from 7 steps before
  // the FRT flag rose.
  setI(kP_BatPwrAtCtrl_Ena, 1);
  setI(kP_BatPwrAtCtrl_SysStateMode, 5);
  BatC b;
  std::vector<float> upper;
  for (int j = 0; j < 30; ++j) {
    S->BatPwrAtDisAvail.set_f(100.0f + static_cast<float>(j));
    b.step(P, S, 0.0f, 0.0f);
    upper.push_back(b.st.UpperPrev);
  }
  b.step(P, S, 0.0f, 0.0f, 400.0f, 3, 0, 1);
  EXPECT_EQ(b.st.UpperHeld, upper[30 - 7]);
  b.step(P, S, 0.0f, 0.0f, 400.0f, 3, 0, 1);
  b.step(P, S, 0.0f, 0.0f, 400.0f, 3, 0, 0);  // and in the step after it
  EXPECT_EQ(b.st.UpperPrev, upper[30 - 7]);
}

TEST_F(Road, PvControllerEdgeCases) {
  S->PvPwrAtNom.set_f(600.0f);
  S->PvPwrAtAvail.set_f(600.0f);
  S->InvAvailC.set_i(1);
  PvPwrAtCtrlState st{};
  PvPwrAtCtrl_init(&st);
  // Enable 0 (SysStateMode 0 in the model step): the pilot part.
  for (int j = 0; j < 3; ++j) EXPECT_EQ(PvPwrAtCtrl_step(P, S, 0, 4, 0, 500.0f, 100.0f, 600.0f, cd, &st), 500.0f);
  // Enabled: no hybrid inverters, the lower limit is 0: the output stays >= 0.
  setF(kP_PvPwrAtCtrl_CtrlKi, 1.0f);
  PvPwrAtCtrlState e{};
  PvPwrAtCtrl_init(&e);
  float y = 0;
  for (int j = 0; j < 500; ++j) y = PvPwrAtCtrl_step(P, S, 1, 4, 0, 10.0f, 400.0f, 600.0f, cd, &e);
  EXPECT_GE(y, 0.0f);
  // A change of the operating mode to 1 resets the integrator to the reset
  // value even with EnaStepReset 0.
  // The PI controller is off in mode 1; back in mode 4 the integrator starts
  // from RvPc = 100 x (300 - 100) / 600 (plus one step of Ki e).
  S->PvPwrAtPc.set_f(50.0f);  // 300 of 600
  for (int j = 0; j < 100; ++j) PvPwrAtCtrl_step(P, S, 1, 4, 0, 100.0f, 50.0f, 600.0f, cd, &e);
  PvPwrAtCtrl_step(P, S, 1, 1, 0, 100.0f, 50.0f, 600.0f, cd, &e);
  EXPECT_EQ(e.Pi.Enabled, 0);
  PvPwrAtCtrl_step(P, S, 1, 4, 0, 100.0f, 50.0f, 600.0f, cd, &e);
  const float err = 100.0f * 100.0f / 600.0f - 50.0f * 100.0f / 600.0f;
  EXPECT_NEAR(e.Pi.IntState, (300.0f - 100.0f) * 100.0f / 600.0f + err * 0.04f, 1e-3f);
}

// ---- Stop ramps ----------------------------------------------------------------

struct Stop {
  StopRampState st{};
  float held[5]{};
  MardoSignalRecord run{}, out[7]{};
  Stop() { StopRamp_init(&st); }
  void step(const MardoSignals* S, const MardoParameters* P, const float* in, std::int32_t ps = 3,
            std::int32_t sub = 0) {
    MardoSignalRecord r[8];
    for (int c = 0; c < 7; ++c) r[c] = mrd_RecordF(0, 2, in[c]);
    r[7] = mrd_RecordF(0, 2, 0.0f);
    const MardoSignalRecord a = mrd_RecordI(0, 1, sub), b = mrd_RecordI(0, 1, ps);
    StopRamp_step(&a, &b, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], 1, 1, S, P, &held[0], &held[1],
                  &held[2], &held[3], &held[4], &run, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6],
                  &st);
  }
};

TEST_F(Road, StopRampSlowStopSlopeAndExactEnd) {
  S->PvPresent.set_i(1);
  S->BatPresent.set_i(1);
  S->PlantOpMode.set_i(4);
  S->PvPwrAtNom.set_f(600.0f);
  S->PvPwrAtPc.set_f(50.0f);  // actual PV power 300
  const float in[7] = {5.0f, 500.0f, 80.0f, 200.0f, -60.0f, 0.0f, 0.0f};
  Stop s;
  for (int j = 0; j < 3; ++j) s.step(S, P, in);
  EXPECT_EQ(s.out[1].f(), 500.0f);
  S->PlantOpMode.set_i(1);
  s.step(S, P, in);  // the change: channel 1 takes the actual PV power, the others their targets of before
  EXPECT_EQ(s.out[1].f(), 300.0f);
  EXPECT_EQ(s.out[3].f(), 200.0f);
  EXPECT_EQ(s.out[0].f(), 5.0f);
  // From the next step: PwrAtNomPoi / 20 s active, PwrRtNomPoi / 20 s reactive.
  const float stepA = 1000.0f / 20.0f * 0.04f, stepR = 1000.0f / 20.0f * 0.04f;
  float pv = 300.0f, bat = 200.0f, q = 80.0f;
  for (int j = 0; j < 200; ++j) {
    s.step(S, P, in);
    pv = std::max(0.0f, pv - stepA);
    bat = std::max(0.0f, bat - stepA);
    q = std::max(0.0f, q - stepR);
    ASSERT_NEAR(s.out[1].f(), pv, 1e-3f) << j;
    ASSERT_NEAR(s.out[3].f(), bat, 1e-3f) << j;
    ASSERT_NEAR(s.out[2].f(), q, 1e-3f) << j;
  }
  EXPECT_EQ(s.out[1].f(), 0.0f);
  EXPECT_EQ(s.out[3].f(), 0.0f);
  EXPECT_EQ(s.out[4].f(), 0.0f);
  EXPECT_EQ(s.out[0].f(), 5.0f);  // channel 0 keeps its input
  // Back to 4: at once (0.001 s).
  S->PlantOpMode.set_i(4);
  s.step(S, P, in);
  s.step(S, P, in);
  EXPECT_EQ(s.out[3].f(), 200.0f);
  EXPECT_EQ(s.out[1].f(), 500.0f);
}

TEST_F(Road, StopRampSafeModeAndRunFlag) {
  S->PvPresent.set_i(1);
  S->PlantOpMode.set_i(4);
  const float in[7] = {0.0f, 500.0f, 80.0f, 200.0f, -60.0f, 10.0f, 20.0f};
  setI(kP_GridService_EnaLoadCovering, 1);
  S->LoadPwrAt.status = kStatusInactive;
  Stop s;
  s.step(S, P, in);
  S->PlantOpMode.set_i(2);
  for (int j = 0; j < 400; ++j) s.step(S, P, in);
  EXPECT_EQ(s.out[3].f(), 0.0f);   // safe mode with an invalid load: the battery to 0
  EXPECT_EQ(s.out[1].f(), 0.0f);   // min(input, PvPwrAtSafeModeMin 0)
  EXPECT_EQ(s.out[5].f(), 10.0f);  // frozen
  // The run flag.
  const struct {
    std::int32_t op, ps, sub, run;
  } cases[] = {{4, 2, 0, 0}, {4, 2, 7, 1}, {3, 1, 5, 0}, {1, 2, 0, 1}, {1, 0, 9, 0}, {4, 3, 0, 1}};
  for (const auto& c : cases) {
    S->PlantOpMode.set_i(c.op);
    s.step(S, P, in, c.ps, c.sub);
    EXPECT_EQ(s.run.i(), c.run) << c.op << " " << c.ps << " " << c.sub;
  }
  // PvPresent and BatPresent both 0: mode 4 keeps the previous mode.
  Stop t;
  S->PvPresent.set_i(0);
  S->PlantOpMode.set_i(1);
  t.step(S, P, in);
  S->PlantOpMode.set_i(4);
  t.step(S, P, in);
  t.step(S, P, in);
  EXPECT_EQ(t.out[1].f(), 0.0f);
}

// ---- External setpoint ramp and final rate limits ---------------------------

TEST_F(Road, ExternalSetpointRequest) {
  PwrAtSpntRampState st{};
  PwrAtSpntRamp_init(&st);
  const MardoSignalRecord grid = irec(3), island = irec(1), hold0 = irec(0);
  S->PwrAtSpntAuxC.status = kStatusInactive;
  S->PwrAtSpntAuxD.status = kStatusInactive;
  S->PlantOpMode.set_i(4);
  S->PwrAtSpntExt.set_f(300.0f);
  EXPECT_EQ(PwrAtSpntRamp_step(P, &grid, S, 0, 0, 1000.0f, -1000.0f, &hold0, cd, &st), 300.0f);
  EXPECT_EQ(PwrAtSpntRamp_step(P, &grid, S, 0, 0, 200.0f, -1000.0f, &hold0, cd, &st), 200.0f);  // cut to the bound
  EXPECT_EQ(PwrAtSpntRamp_step(P, &grid, S, 0, 0, -50.0f, -1000.0f, &hold0, cd, &st), 0.0f);   // a negative bound cuts at 0
  EXPECT_EQ(PwrAtSpntRamp_step(P, &island, S, 0, 0, 1000.0f, -1000.0f, &hold0, cd, &st), 0.0f);
  S->PlantOpMode.set_i(1);
  PwrAtSpntRamp_step(P, &grid, S, 0, 0, 1000.0f, -1000.0f, &hold0, cd, &st);  // Run extended by one step
  EXPECT_EQ(PwrAtSpntRamp_step(P, &grid, S, 0, 0, 1000.0f, -1000.0f, &hold0, cd, &st), 0.0f);
  // A droop event freezes the request until three steps after its end.
  S->PlantOpMode.set_i(4);
  PwrAtSpntRamp_step(P, &grid, S, 0, 0, 1000.0f, -1000.0f, &hold0, cd, &st);
  S->PwrAtSpntExt.set_f(500.0f);
  std::vector<float> got;
  const std::uint16_t droop[8] = {1, 1, 0, 0, 0, 0, 0, 0};
  for (std::uint16_t a : droop) got.push_back(PwrAtSpntRamp_step(P, &grid, S, 0, a, 1000.0f, -1000.0f, &hold0, cd, &st));
  EXPECT_EQ(got, (std::vector<float>{300, 300, 300, 300, 300, 500, 500, 500}));
}

TEST_F(Road, ExternalSetpointRampSlope) {
  setI(kP_SpntRamp_PwrAtMode, 3);
  setF(kP_SpntRamp_PwrAtRateMax, 6.0f);  // 100 a second
  PwrAtSpntRampState st{};
  PwrAtSpntRamp_init(&st);
  const MardoSignalRecord grid = irec(3), hold0 = irec(0);
  S->PwrAtSpntAuxC.status = kStatusInactive;
  S->PlantOpMode.set_i(4);
  S->PwrAtSpntExt.set_f(200.0f);
  float y = 0;
  int n = 0;
  while (y != 200.0f && n < 100) {
    y = PwrAtSpntRamp_step(P, &grid, S, 0, 0, 1000.0f, -1000.0f, &hold0, cd, &st);
    ++n;
  }
  EXPECT_EQ(n, 50);  // 4 a step
}

TEST_F(Road, FinalRateLimitsSlopeBypassAndExactEnd) {
  S->PvPwrAtNom.set_f(500.0f);
  S->BatPwrAtNom.set_f(400.0f);
  S->PvPwrRtNom.set_f(300.0f);
  setF(kP_SpntRamp_PvPwrAtRiseRateMax, 10.0f);  // 50 a second
  setF(kP_SpntRamp_PvPwrAtFallRateMax, 20.0f);  // 100 a second
  SpntRampRateState st{};
  const MardoSignalRecord grid = irec(3), hold0 = irec(0);
  MardoSignalRecord o[4];
  const MardoSignalRecord pv = rec(100.0f), q = rec(0.0f), bat = rec(50.0f);
  S->PlantOpMode.set_i(3);  // the configured rates hold
  int n = 0;
  while (o[0].f() != 100.0f && n < 1000) {
    SpntRampRate_step(&grid, &hold0, &pv, &q, &bat, &q, S, 0, P, &o[0], &o[1], &o[2], &o[3], &st);
    ++n;
    if (o[0].f() != 100.0f) {
      ASSERT_NEAR(o[0].f(), 2.0f * static_cast<float>(n), 1e-3f);
    }
  }
  // 2 a step, counted in float, to exactly 100.
  int want = 0;
  for (float y = 0.0f; y != 100.0f; ++want) y = std::min(y + 10.0f * 0.01f * 500.0f * 0.04f, 100.0f);
  EXPECT_EQ(n, want);
  EXPECT_GE(n, 50);
  EXPECT_LE(n, 51);
  EXPECT_EQ(o[1].f(), 50.0f);  // the default 10000 %: at once
  const MardoSignalRecord pv0 = rec(0.0f);
  SpntRampRate_step(&grid, &hold0, &pv0, &q, &bat, &q, S, 0, P, &o[0], &o[1], &o[2], &o[3], &st);
  EXPECT_NEAR(o[0].f(), 96.0f, 1e-4f);
  // Operating mode 4 with the PV controller on: at once.
  S->PlantOpMode.set_i(4);
  setI(kP_PvPwrAtCtrl_Ena, 1);
  SpntRampRate_step(&grid, &hold0, &pv0, &q, &bat, &q, S, 0, P, &o[0], &o[1], &o[2], &o[3], &st);
  EXPECT_EQ(o[0].f(), 0.0f);
  // A nominal power of 0 keeps the last one.
  setI(kP_PvPwrAtCtrl_Ena, 0);
  S->PlantOpMode.set_i(3);
  S->PvPwrAtNom.set_f(0.0f);
  SpntRampRate_step(&grid, &hold0, &pv, &q, &bat, &q, S, 0, P, &o[0], &o[1], &o[2], &o[3], &st);
  EXPECT_NEAR(o[0].f(), 2.0f, 1e-4f);
}


TEST_F(BatCtrl, OvershootPulseLengthAndTheLatchTimeOfTwoSeconds) {
  // The overshoot pulse lasts clamp(SpntDelaySamples, 1, 100) steps from the
  // latch's rising edge; the latch holds TLatch = max(n x Ts x 2, 2.0 s),
  // counted in float from the step after it was set.
  const struct {
    std::int32_t n;
    int pulse;
    float tLatch;
  } cases[] = {{0, 1, 2.0f}, {3, 3, 2.0f}, {150, 100, 12.0f}};
  for (const auto& c : cases) {
    setI(kP_BatPwrAtCtrl_SpntDelaySamples, c.n);
    BatC b;
    for (int j = 0; j < 5; ++j) b.step(P, S, 0.0f, 0.0f);
    b.step(P, S, 300.0f, 0.0f);  // a step above the 20 % threshold
    ASSERT_EQ(b.st.OvrLatch, 1) << c.n;
    int pulse = b.st.OvrPulse, latch = 1;
    while (b.st.OvrLatch && latch < 2000) {
      b.step(P, S, 300.0f, 0.0f);
      pulse += b.st.OvrPulse;
      latch += b.st.OvrLatch;
    }
    EXPECT_EQ(pulse, c.pulse) << c.n;
    int want = 1;
    for (float t = 0.0f; !(t >= c.tLatch); t += 0.04f) ++want;
    EXPECT_EQ(latch, want) << c.n;
  }
}

TEST_F(Road, CloudRampAfterThePvOutputFell) {
  setI(kP_SpntRamp_EnaPvCloudRamp, 1);
  setF(kP_SpntRamp_PvPwrAtRiseRateMax, 10.0f);  // 100 a second of the nominal 1000: 4 a step
  PvSp p;  // no battery: no energy shift
  S->PvPwrAtMeas.set_f(400.0f);
  S->CtrlStartPhase.set_i(2);
  p.step(P, S, 800.0f, -200.0f);
  S->CtrlStartPhase.set_i(5);
  // The PV output stays below its setpoint (no measured-PV dispatch): the
  // cloud chart holds its setpoint for 1.2 s, then drops it to the
  // measurement plus half the threshold (50 / 2), then rises by 4 a step.
  float pv = 0;
  int held = 0;
  for (; held < 200; ++held) {
    p.step(P, S, 800.0f, -200.0f);
    if (p.pv.f() < 800.0f) {
      pv = p.pv.f();
      break;
    }
  }
  EXPECT_EQ(pv, 425.0f);
  int want = 0;  // CloudTm counts 0.04 s a step in float up to 1.2 s
  for (float t = 0.0f; !(t >= 1.2f); t += 0.04f) ++want;
  EXPECT_EQ(held, want);
  S->PvPwrAtMeas.set_f(pv + 100.0f);  // the PV output follows
  p.step(P, S, 800.0f, -200.0f);
  EXPECT_NEAR(p.pv.f(), 429.0f, 1e-3f);
}

TEST_F(Road, StopRampAfterTheStartPhaseAndOnTheSafeLoadCondition) {
  S->PvPresent.set_i(1);
  S->PlantOpMode.set_i(1);
  S->CtrlStartPhase.set_i(2);
  const float in[7] = {0.0f, 500.0f, 80.0f, 200.0f, -60.0f, 0.0f, 0.0f};
  Stop s;
  for (int j = 0; j < 3; ++j) s.step(S, P, in);
  EXPECT_EQ(s.out[3].f(), 200.0f);  // the start phase passes the inputs
  S->CtrlStartPhase.set_i(5);
  s.step(S, P, in);  // mode 1 takes effect: the change step
  s.step(S, P, in);
  EXPECT_EQ(s.out[3].f(), 0.0f);  // ramped at once (0.001 s)
  // Safe mode in grid operation: a change of the load measurement's status
  // alone counts as a mode change, and the battery ramps to 0 in the safety
  // ramp time (10 s at PwrAtNomPoi: 4 a step).
  setI(kP_GridService_EnaLoadCovering, 1);
  S->PlantOpMode.set_i(2);
  for (int j = 0; j < 400; ++j) s.step(S, P, in);
  EXPECT_EQ(s.out[3].f(), 200.0f);
  S->LoadPwrAt.status = kStatusInactive;
  s.step(S, P, in);
  EXPECT_EQ(s.st.ModeChangedPrev, 1);
  s.step(S, P, in);
  EXPECT_NEAR(s.out[3].f(), 196.0f, 1e-3f);
}

}  // namespace
