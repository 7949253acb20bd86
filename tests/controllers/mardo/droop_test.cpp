// The frequency droop: activation, action delay and reset rules, the four
// curve modes against the curve computed in double, the curve check, and
// the scaled curves' divisor at a first curve value of 100 %.
#include <cmath>
#include <vector>

#include "block_fixture.hpp"

namespace {

using namespace korva::mardo;
using mardo_test::kNaN;

class Droop : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    FrqDroop_init(&st);
    S->FrqSpntExt.set_f(50.0f);
    S->PoiPwrAtLimUp.set_f(1000.0f);
    S->PoiPwrAtLimLo.set_f(-1000.0f);
    S->PoiPwrApLim.set_f(2000.0f);
    S->PwrAtSpntAuxB.status = kStatusInactive;
    S->PwrAtSpntAuxC.status = kStatusInactive;
  }
  // One step at frequency f with the upper input sIn and lower input lIn, then
  // the update at the end of the model step.
  void step(float f, float sIn = 600.0f, float lIn = -400.0f, std::int32_t ps = 3, std::int32_t frt = 0) {
    const MardoSignalRecord psr = irec(ps), frtr = irec(frt), a = rec(sIn), bl = rec(lIn), pv = rec(pvSpnt);
    FrqDroop_step(1, &psr, &frtr, P, S, 0.0f, 0.0f, 0.0f, 0, f, &a, &bl, 2000.0f, &active, &uf, &recov, &A, &B,
                  &curveOk, cd, &st);
    FrqDroop_update(S, &pv, &st);
  }
  FrqDroopState st{};
  std::uint16_t active = 9, uf = 9, recov = 9;
  MardoSignalRecord A{}, B{};
  std::uint8_t curveOk = 9;
  float pvSpnt = 0.0f;
};

// The default curve in double: offsets -0.8, -0.5, 0, 0.5, 0.8 Hz, values
// 200, 100, 100, 100, 0 %, extended linearly beyond its ends.
double curve(double df) {
  const double x[5] = {-0.8, -0.5, 0.0, 0.5, 0.8}, y[5] = {2.0, 1.0, 1.0, 1.0, 0.0};
  int i = 0;
  while (i < 3 && df > x[i + 1]) ++i;
  return y[i] + (y[i + 1] - y[i]) * (df - x[i]) / (x[i + 1] - x[i]);
}

TEST_F(Droop, InactiveAtTheNominalFrequency) {
  step(50.0f);
  EXPECT_EQ(active, 0);
  EXPECT_EQ(uf, 0);
  EXPECT_EQ(recov, 0);
  EXPECT_EQ(A.f(), 600.0f);
  EXPECT_EQ(B.f(), -400.0f);
  EXPECT_EQ(A.status, 0u);
  EXPECT_EQ(A.kind, kKindFloat);
}

TEST_F(Droop, ActionDelayActsOnTheThirdStepAfterLeavingTheBand) {
  step(50.0f);
  std::vector<int> seen;
  for (int n = 0; n < 6; ++n) {
    step(49.3f);
    seen.push_back(active);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 1, 1, 1}));
  // ActDelay 0 and no FRT block: the first step outside.
  Droop::SetUp();
  setF(kP_FrqDroop_ActDelay, 0.0f);
  step(50.0f);
  step(49.3f);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(uf, 1);
  // An FRT with EnaActFrt 0 blocks the activation.
  Droop::SetUp();
  setF(kP_FrqDroop_ActDelay, 0.0f);
  setI(kP_FrqDroop_EnaActFrt, 0);
  step(50.0f);
  step(49.3f, 600.0f, -400.0f, 3, 1);
  EXPECT_EQ(active, 0);
}

TEST_F(Droop, ResetRules) {
  setF(kP_FrqDroop_ActDelay, 0.0f);
  {  // mode 1: stops on the first step back inside the band
    step(50.0f);
    step(50.7f);
    EXPECT_EQ(active, 1);
    step(50.4f);
    EXPECT_EQ(active, 0);
  }
  {  // mode 2, ResetTm 10: latched until 250 steps at or below fRHi (50.2)
    Droop::SetUp();
    setF(kP_FrqDroop_ActDelay, 0.0f);
    setI(kP_FrqDroop_ResetMode, 2);
    setF(kP_FrqDroop_ResetTm, 10.0f);
    step(50.0f);
    step(50.7f);
    const float low = A.f();
    step(50.3f);  // back in the band, above fRHi: latched, the curve value cannot rise (minimum hold)
    EXPECT_EQ(active, 1);
    EXPECT_EQ(A.f(), low);
    int n = 0;
    while (active && n < 1000) {
      step(50.1f);
      ++n;
    }
    EXPECT_EQ(n, 251);  // the recovery state entered with the timer at 0, released once it reaches 250
  }
  {  // mode 6, ResetTm 0: releases on the step after activation, then blocks until f > fRLo
    Droop::SetUp();
    setF(kP_FrqDroop_ActDelay, 0.0f);
    setI(kP_FrqDroop_ResetMode, 6);
    setF(kP_FrqDroop_ResetTm, 0.0f);
    step(50.0f);
    step(50.0f);  // the chart moves to its mode-6 branch
    step(49.3f);
    EXPECT_EQ(active, 1);
    step(49.3f);
    EXPECT_EQ(active, 0);
    for (int j = 0; j < 5; ++j) {
      step(49.3f);
      EXPECT_EQ(active, 0);
    }
    step(49.9f);  // above fRLo = 49.8: unblocked
    step(49.3f);
    EXPECT_EQ(active, 1);
  }
}

// Modes 1, 2 and 3 over a frequency sweep against the curve in double.
TEST_F(Droop, CurveModesAgainstTheCurveInDouble) {
  const double Pn = 1000.0, Sv = 600.0, base = 500.0;
  S->PoiPwrAt.set_f(static_cast<float>(base));
  for (int mode : {1, 2, 3}) {
    for (int k = 0; k <= 40; ++k) {
      const double f = 49.0 + 0.05 * k;
      if (f > 49.5 - 1e-9 && f < 50.5 + 1e-9) continue;  // inside the dead band
      Droop::SetUp();
      S->PoiPwrAt.set_f(static_cast<float>(base));
      setF(kP_FrqDroop_ActDelay, 0.0f);
      setI(kP_FrqDroop_DroopMode, mode);
      step(50.0f);
      step(static_cast<float>(f));
      ASSERT_EQ(active, 1) << f;
      const double v = curve(f - 50.0), Pabs = Pn * v;
      double want;
      if (mode == 1) {
        want = Pabs > Pn ? (Pabs - Pn) + std::min(Pabs, Sv) : std::min(Pabs, Sv);
      } else if (mode == 2) {
        want = v * base;
      } else {
        want = base + (Pabs - Pn);
      }
      want = std::min(Pn, std::max(want, 0.0));
      EXPECT_NEAR(A.f() / Pn, want / Pn, 1e-5) << "mode " << mode << " f " << f;
    }
  }
}

TEST_F(Droop, ModeFourCurve) {
  setF(kP_FrqDroop_ActDelay, 0.0f);
  setI(kP_FrqDroop_DroopMode, 4);
  setI(kP_FrqDroop_ResetMode, 3);  // latch under-frequency events
  step(50.0f);
  step(49.0f);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(A.f(), 1000.0f);  // 2 x Pn, within the POI limit Pn
  step(49.2f);                 // fN - 0.8 Hz: still 2 x Pn while the event is latched
  EXPECT_EQ(A.f(), 1000.0f);
  step(50.0f);                 // back at fN, still latched on this step: 0
  EXPECT_EQ(active, 1);
  EXPECT_EQ(A.f(), 0.0f);
}

TEST_F(Droop, CurveCheckAgainstTheBatteryCapability) {
  S->BatPwrAtDisAvail.set_f(500.0f);
  S->BatPwrAtChrAvail.set_f(500.0f);
  setI(kP_FrqDroop_DroopMode, 1);
  step(50.0f);
  EXPECT_EQ(curveOk, 0);  // 200 % needs 2 x Pn
  S->BatPwrAtDisAvail.set_f(2500.0f);
  step(50.0f);
  EXPECT_EQ(curveOk, 1);
  setI(kP_FrqDroop_DroopMode, 3);  // the delta modes need (2 - 1) x Pn up, (1 - 0) x Pn down
  S->BatPwrAtDisAvail.set_f(999.0f);
  step(50.0f);
  EXPECT_EQ(curveOk, 0);
  S->BatPwrAtDisAvail.set_f(1000.0f);
  S->BatPwrAtChrAvail.set_f(1000.0f);
  step(50.0f);
  EXPECT_EQ(curveOk, 1);
}

TEST_F(Droop, BatteryOnlyPlantTakesThePreviousSetpointAsBase) {
  setF(kP_FrqDroop_ActDelay, 0.0f);
  S->BatPwrAtNom.set_f(400.0f);
  S->PvPwrAtNom.set_f(0.0f);
  S->PoiPwrAt.set_f(900.0f);
  pvSpnt = 250.0f;
  step(50.0f);
  step(50.0f);  // the base: the PV setpoint record of the step before
  step(49.3f);
  // base 250 + (1.6667 - 1) x 1000, within Pn
  EXPECT_NEAR(A.f(), 250.0f + (curve(-0.7) - 1.0) * 1000.0, 1e-2);
}

TEST_F(Droop, FirstCurveValueOf100KeepsTheScaledCurvesFinite) {
  setI(kP_Apr_Ena, 1);
  setF(kP_FrqDroop_ActDelay, 0.0f);
  setF(kP_FrqDroop_PwrAtDataPc, 100.0f);
  setF(kP_FrqDroop_PwrAtDataPc + 1, 150.0f);
  setF(kP_FrqDroop_PwrAtDataPc + 2, 120.0f);
  for (int variant = 0; variant < 2; ++variant) {
    for (float f : {49.0f, 49.3f, 49.6f, 50.0f, 50.7f, 51.5f}) {
      Droop::SetUp();
      setI(kP_Apr_Ena, 1);
      setI(kP_Apr_PwrResMode, 1);
      setF(kP_FrqDroop_ActDelay, 0.0f);
      setF(kP_FrqDroop_PwrAtDataPc, 100.0f);
      setF(kP_FrqDroop_PwrAtDataPc + 1, 150.0f);
      setF(kP_FrqDroop_PwrAtDataPc + 2, 120.0f);
      if (variant == 1) {  // the external variant
        S->PwrAtSpntAuxB.status = kStatusValid;
        S->PwrAtSpntAuxB.set_f(50.0f);
      }
      step(50.0f);
      step(f);
      EXPECT_TRUE(std::isfinite(A.f())) << variant << " " << f;
      EXPECT_LE(A.f(), 1000.0f);
      EXPECT_GE(A.f(), -1000.0f);
      float x[10], y[10];
      FrqDroop_curve(P, S, 300.0f, x, y);
      for (float v : y) EXPECT_FALSE(std::isnan(v)) << variant;
    }
  }
}

TEST_F(Droop, StartPhaseRemovesTheRateLimit) {
  setI(kP_SpntRamp_PwrAtMode, 3);
  setF(kP_SpntRamp_PwrAtRateMax, 0.06f);  // 1 unit a second
  setF(kP_FrqDroop_ActDelay, 0.0f);
  setI(kP_FrqDroop_DroopMode, 2);
  S->PoiPwrAt.set_f(500.0f);
  step(50.0f);
  S->PoiPwrAtSpntExt.set_f(800.0f);
  setI(kP_FrqDroop_EnaShiftPreFaultVal, 1);
  S->CtrlStartPhase.set_i(2);
  step(49.3f);
  step(49.3f);
  // The tracked setpoint follows the external one at once: the shift is its
  // full change since the event began.
  EXPECT_TRUE(std::isfinite(A.f()));
  EXPECT_EQ(st.RateOut, 800.0f);
}

}  // namespace
