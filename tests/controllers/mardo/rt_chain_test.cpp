// The reactive-power chain of the Mardo model: the POI reactive setpoint and
// its limits, the setpoint ramp, Q (U), Q (P) and cos phi (P); edge cases as
// tables, characteristics against their curves computed in double.
#include <cmath>
#include <vector>

#include "block_fixture.hpp"

namespace {

using namespace korva::mardo;
using mardo_test::kNaN;

// Fixture for the blocks before the controller. It owns the setpoint block's state and output
// variables, so consecutive steps inside one test continue from each other. The table tests call
// SetUp() again for each row to drop that history.
class RtChain : public mardo_test::MardoBlock {
 protected:
  // Piecewise-linear curve in double, extrapolated beyond both ends.
  static double curve(const std::vector<double>& x, const std::vector<double>& y, double u) {
    // Index of the segment's left point. A value at or below x[0] leaves it at 0, so the first
    // segment's line is extended downwards. The table needs at least two points in increasing
    // order of x.
    std::size_t i = 0;
    // Without this branch the search below would run past the last point. Example with the Q (U)
    // table: 390 V stops at i = 2 (388 to 392 V, 30 to 20) and gives 30 - 10 * 2 / 4 = 25.
    if (u >= x.back()) {
      i = x.size() - 2;
    } else if (u > x[0]) {
      while (!(x[i + 1] > u)) ++i;
    }
    return y[i] + (y[i + 1] - y[i]) * (u - x[i]) / (x[i + 1] - x[i]);
  }
  // Two steps of the setpoint block with a setpoint sum qsum at input 9 (the
  // first step is the ramp's reset step); returns the second step's setpoint.
  float setpoint(float qsum, std::int32_t state = 3) {
    // The plant state goes in as a record by pointer, so the member is filled before the steps.
    // The block state is not re-initialised here: a second call without SetUp() goes on from the
    // ramp value of the first.
    ps = irec(state);
    const MardoSignalRecord in9 = rec(qsum), zero = rec(0.0f), mode = irec(303);
    for (int k = 0; k < 2; ++k) {
      PwrRtSpnt_step(0, 0, 0, &ps, S, P, 0, 0, &in9, &zero, &zero, &zero, &zero, &mode, 0, &out, &qmaxAv, &qminAv,
                     &qmaxC, &qminC, cd, &st);
    }
    return out.f();
  }
  PwrRtSpntState st{};
  MardoSignalRecord ps{}, out{};
  float qmaxAv = 0, qminAv = 0, qmaxC = 0, qminC = 0;
  void SetUp() override {
    MardoBlock::SetUp();
    // The state is zeroed before the init function because tests call SetUp() in mid-test on the
    // same object, where the previous row's ramp and limits would otherwise remain.
    st = PwrRtSpntState{};
    PwrRtSpnt_init(&st);
    // A second argument of 1 marks a record invalid. The external active-power and reactive-power
    // limits therefore start without effect, and a test that wants one has to overwrite the record
    // after SetUp().
    S->PoiPwrApLim = rec(0, 1);
    S->PoiPwrRtLimUp = rec(0, 1);
    S->PoiPwrRtLimLo = rec(0, 1);
    S->PwrRtSpntAuxD = rec(0, 1);  // as the wrapper marks it on every call
  }
};

// With active priority the reactive room is what the apparent power leaves: sqrt(1000^2 - 800^2) =
// 600, and 0 once P exceeds S. Reactive priority gives the full 1000. A minimum power factor of
// 0.9 at P = 1000 allows 1000 * tan(acos 0.9) = 484.3. With crossed external limits of 100 and 200
// the upper one wins. In state 1 the sum passes unbounded.
TEST_F(RtChain, SetpointLimits) {
  const struct {
    const char* what;
    int prio;
    float apNom, pf, cosMin, apLim, up, lo, qsum;
    std::int32_t state;
    float want, wantCtrlHi;
  } cases[] = {
      {"defaults", 1, 2000, 0, 0, 5000, kNaN, kNaN, 1500, 3, 1000, 1000},
      {"active priority", 1, 1000, 800, 0, kNaN, kNaN, kNaN, 1500, 3, 600, 600},
      {"active priority low", 1, 1000, 800, 0, kNaN, kNaN, kNaN, -1500, 3, -600, 600},
      {"reactive priority", 2, 1000, 800, 0, kNaN, kNaN, kNaN, 1500, 3, 1000, 1000},
      {"P above S", 1, 1000, 1200, 0, kNaN, kNaN, kNaN, 700, 3, 0, 0},
      {"cos phi min", 1, 2000, 1000, 0.9f, kNaN, kNaN, kNaN, 900, 3, 484.3f, 484.3f},
      {"cos phi min NaN power", 1, 2000, kNaN, 0.9f, kNaN, kNaN, kNaN, 1500, 3, 1000, 1000},
      {"external lower above upper", 1, 2000, 0, 0, kNaN, 100, 200, -1500, 3, 100, 100},
      {"island", 1, 2000, 0, 0, kNaN, kNaN, kNaN, 1500, 1, 1500, 1e6f},
      // A NaN sum passes the bounds; the ramp keeps its value (0 from the reset step).
      {"NaN sum held by the ramp", 1, 2000, 0, 0, kNaN, kNaN, kNaN, kNaN, 3, 0, 1000},
  };
  for (const auto& c : cases) {
    // This has to come first in the row: it marks the limit records invalid again and would undo
    // the settings made below.
    SetUp();
    setI(kP_GridService_PwrApPrioMode, c.prio);
    setF(kP_GridService_PwrApNomPoi, c.apNom);
    setF(kP_GridService_CosPhiMinPoi, c.cosMin);
    S->PoiPwrAt.set_f(c.pf);
    // NaN is unequal to itself, so this comparison is false exactly for the NaN entries of the
    // table, which stand for an invalid external record.
    S->PoiPwrApLim = c.apLim == c.apLim ? rec(c.apLim) : rec(0, 1);
    S->PoiPwrRtLimUp = c.up == c.up ? rec(c.up) : rec(0, 1);
    S->PoiPwrRtLimLo = c.lo == c.lo ? rec(c.lo) : rec(0, 1);
    const float y = setpoint(c.qsum, c.state);
    EXPECT_NEAR(y, c.want, 0.05f) << c.what;
    // The controller limit is checked as well as the setpoint, since a setpoint that lies inside
    // the bounds would not show a wrong limit.
    EXPECT_NEAR(qmaxC, c.wantCtrlHi, 0.05f) << c.what;
    EXPECT_EQ(out.status, 0u);
    EXPECT_EQ(out.kind, 2u);
  }
}

// With the dynamic switch on and no pilot part the setpoint passes at 5000, while the controller
// limits stay at 1000 and -1000. Load covering adds the load's 50 to the sum and moves both limits
// by the same 50: 200 becomes 250, and the limits become 1050 and -950.
TEST_F(RtChain, SetpointWithoutLimitsAndWithLoadCovering) {
  setI(kP_PwrRtCtrl_EnaDynSpntSwitch, 1);
  setF(kP_PwrRtCtrl_PilotControlGain, 0.0f);
  EXPECT_FLOAT_EQ(setpoint(5000.0f), 5000.0f);
  EXPECT_FLOAT_EQ(qmaxC, 1000.0f);
  EXPECT_FLOAT_EQ(qminC, -1000.0f);
  SetUp();
  setI(kP_GridService_EnaLoadCovering, 1);
  S->LoadPwrRt.set_f(50.0f);
  EXPECT_FLOAT_EQ(setpoint(200.0f), 250.0f);
  EXPECT_FLOAT_EQ(qmaxC, 1050.0f);
  EXPECT_FLOAT_EQ(qminC, -950.0f);
  // The available limits: unit capability against the controller limits.
  SetUp();
  // The battery has separate figures for each sign, while the PV figure counts in both directions:
  // 300 + 100 = 400 upwards and -(200 + 100) = -300 downwards. Both are inside the controller
  // limits of 1000, so the capability decides.
  S->BatPwrRtAvailPos.set_f(300.0f);
  S->BatPwrRtAvailNeg.set_f(200.0f);
  S->PvPwrRtAvail.set_f(100.0f);
  setpoint(0.0f);
  EXPECT_FLOAT_EQ(qmaxAv, 400.0f);
  EXPECT_FLOAT_EQ(qminAv, -300.0f);
}

// Each limit is a straight line in the voltage between two flat ends. The upper one falls from 330
// at 408 V to -330 at 424 V, so 412 V gives 330 - 660 * 4 / 16 = 165. The lower one does the same
// from 376 V to 392 V. Element 0 of the result is the upper limit, element 1 the lower.
TEST_F(RtChain, VoltageDependentLimit) {
  MrdFilterState f{};
  PwrRtVtgLim_init(&f);
  const struct {
    float v, up, lo;
  } cases[] = {{330, 330, 330},  {376, 330, 330},    {384, 330, 0},     {392, 330, -330}, {400, 330, -330},
               {408, 330, -330}, {412, 165, -330}, {416, 0, -330}, {424, -330, -330}, {440, -330, -330}};
  for (const auto& c : cases) {
    S->PoiVtg.set_f(c.v);
    float q[2];
    PwrRtVtgLim_step(1, P, S, 0, q, cd, &f);
    EXPECT_NEAR(q[0], c.up, 1e-3f) << c.v;
    EXPECT_NEAR(q[1], c.lo, 1e-3f) << c.v;
  }
  float q[2];
  // With the first argument at 0 the block returns the largest finite floats, so bounding a finite
  // value with them changes nothing.
  PwrRtVtgLim_step(0, P, S, 0, q, cd, &f);
  EXPECT_EQ(q[0], 3.4028235e38f);
  EXPECT_EQ(q[1], -3.4028235e38f);
  // The limit in the setpoint: mode flag set, 416 V bounds the sum at 0.
  S->PoiVtg.set_f(416.0f);
  ps = irec(3);
  const MardoSignalRecord in9 = rec(500.0f), zero = rec(0.0f), mode = irec(1072);
  // Two steps are needed here as in setpoint(), because the first one resets the ramp. The third
  // argument, 1 instead of 0, is the mode flag.
  for (int k = 0; k < 2; ++k) {
    PwrRtSpnt_step(0, 0, 1, &ps, S, P, 0, 0, &in9, &zero, &zero, &zero, &zero, &mode, 0, &out, &qmaxAv, &qminAv,
                   &qmaxC, &qminC, cd, &st);
  }
  EXPECT_NEAR(qmaxC, 0.0f, 1e-3f);
}

// The upper limit is a percentage of 1000 taken from the inverter power: 600 up to P = 500, then a
// line down to 400 at P = 700. P = 600 lies halfway and gives 500. The lower limit stays at -600
// throughout the table.
TEST_F(RtChain, ActivePowerDependentLimit) {
  MrdFilterState f{};
  PwrRtPwrAtLim_init(&f);
  ps = irec(3);
  const float x[10] = {0, 50, 70, 100, 0, 0, 0, 0, 0, 0};
  // The ten breakpoint keys are addressed by their offset from the first one, so they have to stay
  // consecutive in the parameter list.
  for (int j = 0; j < 10; ++j) setF(kP_PwrRtPwrAtLim_PwrAtLimHiPc + j, x[j]);
  // Inverter power (controller off): 0..500 gives 60 %, 700 and above 40 %;
  // the zero tail became 500 % to 1000 %.
  const struct {
    float p, up, lo;
  } cases[] = {{0, 600, -600}, {500, 600, -600}, {600, 500, -600}, {700, 400, -600}, {3000, 400, -600}};
  for (const auto& c : cases) {
    S->PvPwrAtInv.set_f(c.p);
    float up, lo;
    PwrRtPwrAtLim_step(P, 0, 1, &ps, S, 0, &up, &lo, cd, &f);
    EXPECT_NEAR(up, c.up, 1e-3f) << c.p;
    EXPECT_NEAR(lo, c.lo, 1e-3f) << c.p;
  }
  float up, lo;
  ps = irec(2);
  // In plant state 2 the limit is lifted although the enabling argument is still 1.
  PwrRtPwrAtLim_step(P, 0, 1, &ps, S, 0, &up, &lo, cd, &f);
  EXPECT_EQ(up, 3.4028235e38f);
  // The limit's own filter key has no effect; the curve's filter does.
  ps = irec(3);
  setF(kP_PwrRtPwrAtLim_PwrAtFilterTm, 5.0f);
  S->PvPwrAtInv.set_f(700.0f);
  PwrRtPwrAtLim_step(P, 0, 1, &ps, S, 0, &up, &lo, cd, &f);
  EXPECT_NEAR(up, 400.0f, 1e-3f);
  setF(kP_PwrAtPwrRtCurve_PwrAtFilterTm, 2.0f);
  PwrRtPwrAtLim_step(P, 0, 1, &ps, S, 0, &up, &lo, cd, &f);  // restarts from its input
  S->PvPwrAtInv.set_f(0.0f);
  PwrRtPwrAtLim_step(P, 0, 1, &ps, S, 0, &up, &lo, cd, &f);
  const double pfil = 700.0 * std::exp(-0.04 / 2.0);
  EXPECT_NEAR(up, 1100.0 - pfil, 1e-2);  // between the 50 % and 70 % breakpoints
}

// Both preparatory steps matter: the first puts the ramp on its tracking value, and the second
// lets the mode-change latch clear, so that the counted steps start from a settled ramp at 0.
TEST_F(RtChain, RampRisesAtItsRateToTheSetpoint) {
  setI(kP_SpntRamp_PwrRtMode, 3);
  setF(kP_SpntRamp_PwrRtRateMax, 6.0f);
  ps = irec(3);
  const MardoSignalRecord mode = irec(1069);
  PwrRtRampState r{};
  PwrRtRamp_init(&r);
  // First step: reset (output = tracking value 0); the mode-change latch clears once near.
  EXPECT_EQ(PwrRtRamp_step(0, P, S, 0.0f, &ps, 0, &mode, 0, cd, &r), 0.0f);
  PwrRtRamp_step(0, P, S, 0.0f, &ps, 0, &mode, 0, cd, &r);
  EXPECT_EQ(r.ChangeLatch, 0);
  // 6 * 16.666666 is 100 per second, which makes 4 per step of 0.04 s. From 0 to 100 that is 25
  // steps.
  const float step = 6.0f * 16.666666f * 0.04f;
  float prev = 0.0f;
  int n = 0;
  for (; n < 100; ++n) {
    const float y = PwrRtRamp_step(0, P, S, 100.0f, &ps, 0, &mode, 0, cd, &r);
    // The final step is left out of the increment check. The loop breaks before n is advanced, so
    // n counts the steps before the one that reaches 100: 24 steps end at 96.
    if (y == 100.0f) break;
    EXPECT_NEAR(y - prev, step, 1e-4f);
    prev = y;
  }
  EXPECT_EQ(n, 24);  // the 25th step ends exactly at 100
  EXPECT_EQ(PwrRtRamp_step(0, P, S, 100.0f, &ps, 0, &mode, 0, cd, &r), 100.0f);
  // Hold: every step a reset step, the output is the tracking value.
  S->PvPwrRtInv.set_f(30.0f);
  // The argument after the state record is the hold request. The tracking value is the inverters'
  // reactive power, here 30 from the PV with the battery at 0.
  EXPECT_EQ(PwrRtRamp_step(0, P, S, 100.0f, &ps, 1, &mode, 0, cd, &r), 30.0f);
}

// Plant state 2 passes the setpoint without a ramp until PlantOpMode becomes 4. That change resets
// the output to the tracking value, 0, and the slow-stop ramp then climbs back to the setpoint of
// 100.
TEST_F(RtChain, RampSlowStopAndItsFrozenForm) {
  for (const float tm : {20.0f, 0.0f}) {
    SetUp();
    setI(kP_SpntRamp_PwrRtMode, 3);
    setF(kP_SpntRamp_PwrRtSlowStopRampTm, tm);
    // The two nominal values add up to the reference R = 1000, from which both the slope and the
    // end window of the ramp are taken.
    S->PvPwrRtNom.set_f(500.0f);
    S->BatPwrRtNom.set_f(500.0f);
    ps = irec(2);
    const MardoSignalRecord mode = irec(303);
    PwrRtRampState r{};
    PwrRtRamp_init(&r);
    EXPECT_EQ(PwrRtRamp_step(0, P, S, 100.0f, &ps, 0, &mode, 0, cd, &r), 0.0f);
    EXPECT_EQ(PwrRtRamp_step(0, P, S, 100.0f, &ps, 0, &mode, 0, cd, &r), 100.0f);  // no ramp in state 2
    S->PlantOpMode.set_i(4);
    EXPECT_EQ(PwrRtRamp_step(0, P, S, 100.0f, &ps, 0, &mode, 0, cd, &r), 0.0f);  // reset to the tracking value
    if (tm == 0.0f) {
      // A slow-stop time of 0 from the first step leaves the reciprocal 0: frozen.
      for (int k = 0; k < 10; ++k) EXPECT_EQ(PwrRtRamp_step(0, P, S, 100.0f, &ps, 0, &mode, 0, cd, &r), 0.0f);
      continue;
    }
    // R = 1000, 20 s: 50 per second, 2 per step, until within 0.5 % of R.
    std::vector<float> got;
    for (int k = 0; k < 50; ++k) got.push_back(PwrRtRamp_step(0, P, S, 100.0f, &ps, 0, &mode, 0, cd, &r));
    // Step 48 reaches 96. Its distance of 4 is inside the window of 0.5 % of 1000 = 5, so step 49
    // goes straight to 100 instead of 98.
    for (int k = 0; k < 48; ++k) EXPECT_NEAR(got[k], 2.0f * (k + 1), 1e-3f) << k;
    EXPECT_EQ(got[48], 100.0f);
  }
}

// The tracking value from before the fault must survive it. While the fault input is 1 the stored
// 40 is kept although the measurement is -300. The first step after the fault still shows the
// latch set; the second clears it and the measurement is followed again.
TEST_F(RtChain, RampHoldsThePreFrtValue) {
  ps = irec(3);
  const MardoSignalRecord mode = irec(303);
  PwrRtRampState r{};
  PwrRtRamp_init(&r);
  // With 0 samples the value held is a recent one. The five steps that follow give the ramp a
  // settled 40 before the fault begins.
  setI(kP_FrtDetection_PreFrtSamples, 0);
  setF(kP_PwrRtCtrl_PilotControlGain, 1.0f);
  S->PvPwrRtInv.set_f(40.0f);
  for (int k = 0; k < 5; ++k) PwrRtRamp_step(0, P, S, 0.0f, &ps, 0, &mode, 0, cd, &r);
  S->PvPwrRtInv.set_f(-300.0f);  // the measured reactive power during the fault
  for (int k = 0; k < 3; ++k) PwrRtRamp_step(0, P, S, 0.0f, &ps, 0, &mode, 1, cd, &r);
  EXPECT_EQ(r.PrevTrack, 40.0f);
  PwrRtRamp_step(0, P, S, 0.0f, &ps, 0, &mode, 0, cd, &r);
  EXPECT_EQ(r.FrtLatch, 1);
  PwrRtRamp_step(0, P, S, 0.0f, &ps, 0, &mode, 0, cd, &r);
  EXPECT_EQ(r.FrtLatch, 0);
  EXPECT_EQ(r.PrevTrack, -300.0f);
}

// The characteristic is -2.5 kvar per volt around 400 V, flat at 50 and -50 beyond 380 V and 420
// V: 410 V gives -25 and 430 V gives -50. The dead band is in per cent of 400 V, so -1 to 1 spans
// 396 V to 404 V. At its edge, 396 V, the full curve value of 10 is returned, not one shifted by
// the band.
TEST_F(RtChain, ReactivePowerOfVoltage) {
  VtgPwrRtDroopState d{};
  VtgPwrRtDroop_init(&d);
  MardoSignalRecord o{};
  float ref = 0.0f;
  ps = irec(3);
  const struct {
    float v, dbLo, dbHi, q;
  } cases[] = {{400, 0, 0, 0},   {410, 0, 0, -25}, {430, 0, 0, -50}, {370, 0, 0, 50},
               {398, -1, 1, 0},  {403, -1, 1, 0},  {396, -1, 1, 10}};
  for (const auto& c : cases) {
    setF(kP_VtgPwrRtDroop_PwrRtDataPcDbLo, c.dbLo);
    setF(kP_VtgPwrRtDroop_PwrRtDataPcDbHi, c.dbHi);
    S->PoiVtg.set_f(c.v);
    VtgPwrRtDroop_step(P, 1, &ps, S, 0, &o, &ref, cd, &d);
    EXPECT_NEAR(o.f(), c.q, 1e-3f) << c.v;
    EXPECT_EQ(o.status, 0u);
  }
  // Against the curve in double over a sweep (no dead band).
  setF(kP_VtgPwrRtDroop_PwrRtDataPcDbLo, 0);
  setF(kP_VtgPwrRtDroop_PwrRtDataPcDbHi, 0);
  const std::vector<double> X = {380, 384, 388, 392, 396, 404, 408, 412, 416, 420};
  const std::vector<double> Y = {50, 40, 30, 20, 10, -10, -20, -30, -40, -50};
  // The sweep stays inside 380 V to 420 V because curve() extends its end segments, while the
  // block holds its end values.
  for (double v = 381.3; v < 419.0; v += 0.77) {
    S->PoiVtg.set_f(static_cast<float>(v));
    VtgPwrRtDroop_step(P, 1, &ps, S, 0, &o, &ref, cd, &d);
    // The voltage is rounded to float for the reference too, so both sides start from the same
    // input and the tolerance covers the block's arithmetic alone.
    const double want = curve(X, Y, static_cast<float>(v));
    if (std::fabs(want) >= 0.0 && !(want <= 0.0 && want >= 0.0)) {
      EXPECT_NEAR(o.f(), want, 1e-5 * 50 + 1e-4) << v;
    }
    EXPECT_NEAR(ref, static_cast<float>(v), 1e-3) << v;  // PoiPwrRt 0: the equivalent reference is Vm
  }
  // Equivalent reference: -10 kvar measured is +1 %, the curve point 4 V below;
  // -100 kvar (+10 %) extrapolates beyond the 5 % end.
  S->PoiVtg.set_f(400.0f);
  S->PoiPwrRt.set_f(-100.0f);
  VtgPwrRtDroop_step(P, 1, &ps, S, 0, &o, &ref, cd, &d);
  EXPECT_NEAR(ref, 360.0f, 1e-3f);
  S->PoiPwrRt.set_f(-10.0f);
  VtgPwrRtDroop_step(P, 1, &ps, S, 0, &o, &ref, cd, &d);
  EXPECT_NEAR(ref, 396.0f, 1e-3f);
  ps = irec(1);
  // In plant state 1 the block marks its output invalid and sets it to 0, so no stale value from
  // the step before is left in the record.
  VtgPwrRtDroop_step(P, 1, &ps, S, 0, &o, &ref, cd, &d);
  EXPECT_EQ(o.status, 1u);
  EXPECT_EQ(o.f(), 0.0f);
}

// The output is 0 for powers from -500 to 500 and opposes the sign of the power outside that
// range, reaching 330 in magnitude at 900. The sweep may run past the table, unlike the voltage
// sweep: both end segments are flat, so the extension by curve() keeps the end value.
TEST_F(RtChain, ReactivePowerOfActivePower) {
  PwrAtPwrRtCurveState c{};
  PwrAtPwrRtCurve_init(&c);
  MardoSignalRecord o{};
  ps = irec(3);
  const std::vector<double> X = {-1000, -900, -600, -500, 500, 600, 900, 1000, 1010, 1020};
  const std::vector<double> Y = {330, 330, 50, 0, 0, -50, -330, -330, -330, -330};
  const struct {
    float p, q;
  } cases[] = {{0, 0}, {-500, 0}, {500, 0}, {950, -330}, {1100, -330}, {-1050, 330}};
  for (const auto& k : cases) {
    S->PvPwrAtInv.set_f(k.p);
    PwrAtPwrRtCurve_step(P, 1, 0, &ps, S, 0, &o, cd, &c);
    EXPECT_NEAR(o.f(), k.q, 1e-3f) << k.p;
  }
  for (double p = -1190.0; p < 1200.0; p += 13.7) {
    S->PvPwrAtInv.set_f(static_cast<float>(p));
    PwrAtPwrRtCurve_step(P, 1, 0, &ps, S, 0, &o, cd, &c);
    EXPECT_NEAR(o.f(), curve(X, Y, p), 1e-5 * 330) << p;
  }
  ps = irec(1);
  PwrAtPwrRtCurve_step(P, 1, 0, &ps, S, 0, &o, cd, &c);
  EXPECT_EQ(o.status, 1u);
}

// The power factor falls from 1 at half of the nominal 1000 to 0.95 at 85 %. P = 700 gives 1 -
// 0.05 * 0.2 / 0.35 = 0.9714 and so Q = 171.0; P = 900 is past the end and gives 900 * 0.3287 =
// 295.8. Mode 1 turns the sign round, and a factor of 0 gives Q = P.
TEST_F(RtChain, PowerFactorOfActivePower) {
  CosPhiPState c{};
  CosPhiP_init(&c);
  MardoSignalRecord o{};
  ps = irec(3);
  const struct {
    float p;
    int modePos;
    float cosPos, q;
  } cases[] = {{900, 2, 0.95f, 295.8f}, {700, 2, 0.95f, 171.0f}, {-900, 2, 0.95f, 0}, {900, 1, 0.95f, -295.8f},
               {900, 2, 0.0f, 900.0f},  {300, 2, 0.95f, 0}};
  for (const auto& k : cases) {
    setI(kP_CosPhiP_CosPhiPModePos, k.modePos);
    setF(kP_CosPhiP_CosPhiPos, k.cosPos);
    S->BatPwrAtInv.set_f(k.p);
    CosPhiP_step(P, S, 1, 0, &ps, 0, &o, cd, &c);
    EXPECT_NEAR(o.f(), k.q, 0.05f) << k.p;
  }
  setF(kP_CosPhiP_CosPhiPos, 0.95f);
  setI(kP_CosPhiP_CosPhiPModePos, 2);
  const std::vector<double> R = {-0.85, -0.5, 0.0, 0.5, 0.85}, C = {0.95, 1, 1, 1, 0.95};
  for (double p = 10.0; p < 1200.0; p += 17.3) {
    S->BatPwrAtInv.set_f(static_cast<float>(p));
    CosPhiP_step(P, S, 1, 0, &ps, 0, &o, cd, &c);
    const double r = p / 1000.0;
    // Above 85 % the block keeps the end factor, whereas curve() would go on falling, so the
    // reference is fixed at 0.95 there.
    const double cc = r >= 0.85 ? 0.95 : curve(R, C, r);
    const double want = std::sqrt(1.0 / (cc * cc) - 1.0) * p;
    EXPECT_NEAR(o.f(), want, 1e-5 * 400 + 2e-3) << p;
  }
  // The voltage-control-mode flag in state 3 switches the controller off: the inverters' power is used.
  setI(kP_PwrRtCtrl_Ena, 1);
  setI(kP_PwrRtCtrl_SysStateMode, 5);
  // The two power inputs are set apart on purpose, 900 at the grid connection and 0 at the
  // inverters, so the result shows which of them was used: 295.8 or 0.
  S->PoiPwrAt.set_f(900.0f);
  S->BatPwrAtInv.set_f(0.0f);
  CosPhiP_step(P, S, 1, 0, &ps, 0, &o, cd, &c);
  EXPECT_NEAR(o.f(), 295.8f, 0.05f);
  CosPhiP_step(P, S, 1, 1, &ps, 0, &o, cd, &c);
  EXPECT_EQ(o.f(), 0.0f);
}

// Q is the magnitude of P times tan(acos c), with the sign taken from the factor in the rows with
// mode 1041: P = -1000 with 0.9 gives 484.3. An external 0.5 is raised to the bound of 0.8 and
// gives 750. An external 0 is a case of its own and gives Q = P instead of being raised.
TEST_F(RtChain, FixedPowerFactor) {
  FixCosPhiState f{};
  FixCosPhi_init(&f);
  MardoSignalRecord o{};
  float meas = 0.0f;
  const struct {
    const char* what;
    std::int32_t state;
    float keyExp, ext, extB, lim;
    int modExp, extMode;
    float p, q;
  } cases[] = {
      {"key -0.95", 3, -0.95f, kNaN, kNaN, 0.8f, 1041, 1, 1000, -328.7f},
      {"defaults", 3, 1.0f, kNaN, kNaN, 0.8f, 1041, 1, 1000, 0},
      {"external below the bound", 3, 1.0f, 0.5f, kNaN, 0.8f, 1041, 1, 1000, 750},
      {"external -1.2", 3, 1.0f, -1.2f, kNaN, 0.8f, 1041, 1, 1000, 0},
      {"external mode 1 inverts", 3, 1.0f, 0.9f, kNaN, 0.8f, 1, 1, 1000, -484.3f},
      {"external 0 gives P'", 3, 1.0f, 0.0f, kNaN, 0.8f, 1041, 1, 1000, 1000},
      {"import, mode 2, second invalid", 3, 1.0f, 0.9f, kNaN, 0.8f, 1041, 2, -1000, 484.3f},
      {"import, mode 1, second valid", 3, 1.0f, 0.9f, -0.8f, 0.8f, 1041, 1, -1000, -750},
      {"state 2", 2, -0.95f, kNaN, kNaN, 0.8f, 1041, 1, 1000, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    FixCosPhi_init(&f);
    ps = irec(c.state);
    setF(kP_FixCosPhi_CosPhiSpntGridExp, c.keyExp);
    setF(kP_FixCosPhi_CosPhiLimLo, c.lim);
    setI(kP_FixCosPhi_CosPhiExtModExp, c.modExp);
    setI(kP_FixCosPhi_ExtSpntMode, c.extMode);
    S->CosPhiSpntExt = c.ext == c.ext ? rec(c.ext) : rec(0, 1);
    S->CosPhiSpntExtB = c.extB == c.extB ? rec(c.extB) : rec(0, 1);
    S->PvPwrAtInv.set_f(c.p);
    FixCosPhi_step(1, 0, &ps, S, P, 0, &o, &meas, cd, &f);
    EXPECT_NEAR(o.f(), c.q, 0.05f) << c.what;
    EXPECT_EQ(o.status, 0u) << c.what;
  }
  // Against tan(acos c) in double.
  SetUp();
  FixCosPhi_init(&f);
  ps = irec(3);
  S->CosPhiSpntExt = rec(0, 1);
  S->CosPhiSpntExtB = rec(0, 1);
  for (double c = 0.05; c < 1.0; c += 0.0731) {
    setF(kP_FixCosPhi_CosPhiSpntGridExp, static_cast<float>(c));
    S->PvPwrAtInv.set_f(640.0f);
    FixCosPhi_step(1, 0, &ps, S, P, 0, &o, &meas, cd, &f);
    const double cf = static_cast<float>(c);
    // The tangent grows steeply for small factors, about 20 at c = 0.05, so the tolerance is
    // scaled with the expected value.
    EXPECT_NEAR(o.f(), 640.0 * std::tan(std::acos(cf)), 1e-5 * 640.0 * std::tan(std::acos(cf)) + 1e-3) << c;
  }
  // Measured power factor: P' 600, Q' -800.
  S->PvPwrRtInv.set_f(-800.0f);
  S->PvPwrAtInv.set_f(600.0f);
  // The measured factor is computed even with the first argument at 0: 600 / sqrt(600^2 + 800^2) =
  // 0.6, with the sign of the reactive power. The setpoint record is invalid and 0 at the same
  // time.
  FixCosPhi_step(0, 0, &ps, S, P, 0, &o, &meas, cd, &f);
  EXPECT_NEAR(meas, -0.6f, 1e-6f);
  EXPECT_EQ(o.status, 1u);
  EXPECT_EQ(o.f(), 0.0f);
}

TEST_F(RtChain, PowerFactorKeysAboveOneGiveNoReactivePower) {
  // Each power-factor key at 1.2: bounded at magnitude 1, so q = 0 (never NaN).
  const int fixKeys[] = {kP_FixCosPhi_CosPhiSpntGridExp, kP_FixCosPhi_CosPhiSpntGridImp, kP_FixCosPhi_CosPhiSpntGen};
  // State and power together select which key the block reads: export in state 3, import in state
  // 3, then state 1. An entry out of step with its key would test a key left at its default.
  const std::int32_t fixState[] = {3, 3, 1};
  const float fixP[] = {800, -800, 800};
  for (int k = 0; k < 3; ++k) {
    SetUp();
    FixCosPhiState f{};
    FixCosPhi_init(&f);
    MardoSignalRecord o{};
    float meas;
    ps = irec(fixState[k]);
    S->CosPhiSpntExt = rec(0, 1);
    S->CosPhiSpntExtB = rec(0, 1);
    // Unbounded, 1.2 would put 1 / 1.44 - 1 = -0.31 under a square root, and the output would be
    // NaN.
    setF(fixKeys[k], 1.2f);
    S->PvPwrAtInv.set_f(fixP[k]);
    FixCosPhi_step(1, 0, &ps, S, P, 0, &o, &meas, cd, &f);
    EXPECT_EQ(o.f(), 0.0f) << k;
  }
  const struct {
    int key;
    std::int32_t state;
  } rpmKeys[] = {{kP_Rpm_FixedCosPhiBat, 3}, {kP_Rpm_FixedCosPhiGrid, 3}, {kP_Rpm_FixedCosPhiIsland, 1}};
  for (const auto& c : rpmKeys) {
    SetUp();
    RpmState r{};
    MardoSignalRecord a{}, bb{};
    std::uint8_t warn = 0;
    ps = irec(c.state);
    setI(kP_Rpm_RpmModeIsland, 1);
    setF(c.key, 1.2f);
    S->BatPwrAtMeas.set_f(500.0f);
    S->PvPwrAtMeas.set_f(800.0f);
    Rpm_step(1, &ps, S, P, &warn, &a, &bb, cd, &r);
    // The battery key acts on the battery record and the other two on the PV record, so the record
    // to check depends on the key.
    EXPECT_EQ(c.key == kP_Rpm_FixedCosPhiBat ? bb.f() : a.f(), 0.0f) << c.key;
  }
}

// Q is P * tan(acos c) and, unlike in the fixed power factor block, follows the sign of P: a
// battery charging at 500 gives -242.2. Powers of 1 and below count as none. In mode 2 the factor
// comes from the load: 1000 and 1000 make 0.707, raised to 0.8, so the battery gets 500 * 0.75 =
// 375 and the PV 600.
TEST_F(RtChain, ReactivePowerManagement) {
  const struct {
    const char* what;
    int batMode, gridMode;
    float fixBat, fixGrid, pb, ppv, pl, ql;
    bool loadQOk;
    float qb, qpv;
  } cases[] = {
      {"fixed battery", 1, 1, 0.9f, 0.9f, 500, 800, 0, 0, true, 242.2f, 387.5f},
      {"fixed battery charging", 1, 1, 0.9f, 0.9f, -500, 1, 0, 0, true, -242.2f, 0},
      {"small battery power", 1, 1, 0.9f, -0.9f, 0.5f, 800, 0, 0, true, 0, -387.5f},
      {"load factor raised to 0.8", 2, 2, 0.9f, 0.9f, 500, 800, 1000, 1000, true, 375, 600},
      {"load factor -0.8", 2, 2, 0.9f, 0.9f, 500, 800, 1000, -1000, true, -375, -600},
      {"load at 1 kW", 2, 2, 0.9f, 0.9f, 500, 800, 1, 500, true, 0, 0},
      // The held load reactive power (0) gives the battery Cl = 1; the PV takes its fixed factor.
      {"invalid load: fixed PV", 2, 2, 0.9f, 0.9f, 500, 800, 1000, 500, false, 0, 387.5f},
  };
  for (const auto& c : cases) {
    SetUp();
    RpmState r{};
    MardoSignalRecord a{}, bb{};
    std::uint8_t warn = 0;
    ps = irec(3);
    setI(kP_Rpm_BatCosPhiMode, c.batMode);
    setI(kP_Rpm_RpmModeGrid, c.gridMode);
    setF(kP_Rpm_FixedCosPhiBat, c.fixBat);
    setF(kP_Rpm_FixedCosPhiGrid, c.fixGrid);
    S->BatPwrAtMeas.set_f(c.pb);
    S->PvPwrAtMeas.set_f(c.ppv);
    S->LoadPwrAt.set_f(c.pl);
    S->LoadPwrRt = c.loadQOk ? rec(c.ql) : rec(c.ql, 1);
    Rpm_step(1, &ps, S, P, &warn, &a, &bb, cd, &r);
    EXPECT_NEAR(bb.f(), c.qb, 0.05f) << c.what;
    EXPECT_NEAR(a.f(), c.qpv, 0.05f) << c.what;
  }
  // Against the characteristic in double: the fixed battery factor over a sweep.
  SetUp();
  RpmState r{};
  MardoSignalRecord a{}, bb{};
  std::uint8_t warn = 0;
  ps = irec(3);
  // The sweep starts at 2 because a power of 1 or less gives 0 and would leave the characteristic.
  // No key is set after SetUp(), so this also pins the default battery factor of 0.9.
  for (double p = 2.0; p < 2000.0; p += 97.3) {
    S->BatPwrAtMeas.set_f(static_cast<float>(p));
    Rpm_step(1, &ps, S, P, &warn, &a, &bb, cd, &r);
    const double c = 0.9f;
    EXPECT_NEAR(bb.f(), std::sqrt(1.0 / (c * c) - 1.0) * p, 1e-5 * p) << p;
  }
  // Generator warning.
  const struct {
    float pg, qg;
    bool valid;
    int want;
  } gen[] = {{600, 450, true, 0}, {600, 500, true, 1}, {600, -500, true, 1}, {600, 500, false, 0}, {600, kNaN, true, 0}};
  for (const auto& g : gen) {
    S->GenPwrAtMeas.set_f(g.pg);
    S->GenPwrRtMeas = g.valid ? rec(g.qg) : rec(g.qg, 1);
    Rpm_step(1, &ps, S, P, &warn, &a, &bb, cd, &r);
    EXPECT_EQ(warn, g.want) << g.qg;
  }
  // Flag clear: records inactive, no warning; state 0 keeps the PV factor.
  S->GenPwrRtMeas = rec(500.0f);
  Rpm_step(0, &ps, S, P, &warn, &a, &bb, cd, &r);
  EXPECT_EQ(warn, 0);
  EXPECT_EQ(a.status, 1u);
  EXPECT_EQ(bb.f(), 0.0f);
  ps = irec(0);
  S->PvPwrAtMeas.set_f(800.0f);
  Rpm_step(1, &ps, S, P, &warn, &a, &bb, cd, &r);
  EXPECT_NEAR(a.f(), 387.5f, 0.05f);
}

// Adds the dispatch block, which divides one reactive command between PV (out2[0]) and battery
// (out2[1]). The base SetUp() has to run first, since the nominal values and presence flags
// written here go into the shared signal structure it prepares.
class RtDispatch : public RtChain {
 protected:
  void SetUp() override {
    RtChain::SetUp();
    d = DispatchState{};
    Dispatch_init(&d);
    S->PvPwrRtNom.set_f(100.0f);
    S->BatPwrRtNom.set_f(100.0f);
    S->PvPresent.set_i(1);
    S->BatPresent.set_i(1);
    S->PwrAtSpntAuxC = rec(0, 1);
  }
  // The battery's available power is passed for both directions, so its limits are symmetric in
  // these tests.
  void run(float q, float pvAv = 1000.0f, float batAv = 1000.0f, std::uint8_t stby = 0) {
    const MardoSignalRecord cmd = rec(q);
    Dispatch_step(S, P, &cmd, stby, batAv, batAv, pvAv, out2, &d);
  }
  DispatchState d{};
  float out2[2] = {0, 0};
};

// A unit that reaches its limit passes the rest to the other one: with a split of 80 % and PV
// limited to 50, a command of 100 becomes 50 and 50. Mode 1 divides by the nominal values instead:
// 300 to 100 gives 75 and 25. With both nominal values at 0 neither unit gets a share.
TEST_F(RtDispatch, SplitAndBounds) {
  const struct {
    int mode;
    float split, q, pvAv, batAv, pvNom, batNom, pv, bat;
  } cases[] = {{0, 80, 100, 1000, 1000, 100, 100, 80, 20},  {0, 80, 100, 50, 1000, 100, 100, 50, 50},
               {0, 80, -100, 50, 1000, 100, 100, -50, -50}, {0, 20, 100, 1000, 10, 100, 100, 90, 10},
               {1, 80, 100, 1000, 1000, 300, 100, 75, 25},  {1, 80, 100, 1000, 1000, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SetUp();
    setI(kP_Dispatch_PwrRtDispatchMode, c.mode);
    setF(kP_Dispatch_PvBatSpntSplitPc, c.split);
    S->PvPwrRtNom.set_f(c.pvNom);
    S->BatPwrRtNom.set_f(c.batNom);
    // The measured values are set to the expected shares because a transition starts from the
    // present reactive power; equal values leave no offset to ramp away.
    S->PvPwrRtInv.set_f(c.pv);
    S->BatPwrRtInv.set_f(c.bat);
    run(c.q, c.pvAv, c.batAv);
    run(c.q, c.pvAv, c.batAv);
    EXPECT_NEAR(out2[0], c.pv, 1e-4f) << c.mode << " " << c.split << " " << c.q;
    EXPECT_NEAR(out2[1], c.bat, 1e-4f) << c.mode << " " << c.split << " " << c.q;
  }
}

TEST_F(RtDispatch, TransitionAfterASplitChange) {
  for (const float tm : {5.0f, 0.0f}) {
    SetUp();
    setF(kP_Dispatch_PvRampTm, tm);
    setF(kP_Dispatch_BatRampTm, tm);
    S->PvPwrRtInv.set_f(80.0f);
    S->BatPwrRtInv.set_f(20.0f);
    for (int k = 0; k < 3; ++k) run(100.0f);
    EXPECT_NEAR(out2[0], 80.0f, 1e-4f);
    setF(kP_Dispatch_PvBatSpntSplitPc, 20.0f);
    run(100.0f);  // the start step: the present reactive power
    EXPECT_NEAR(out2[0], 80.0f, 1e-4f);
    EXPECT_NEAR(out2[1], 20.0f, 1e-4f);
    // The PV share has to go from 80 to 20. At 0.8 per step this takes exactly 75 steps, and the
    // battery rises by the same amount, so the sum stays at 100.
    for (int k = 1; k <= 75; ++k) {
      run(100.0f);
      if (tm == 0.0f) {
        // A ramp time of 0 from the first step leaves its reciprocal 0: the offsets stand.
        EXPECT_NEAR(out2[0], 80.0f, 1e-4f);
        continue;
      }
      EXPECT_NEAR(out2[0], 80.0 - 0.8 * k, 1e-3) << k;  // 100 / 5 s * 0.04 s per step
      EXPECT_NEAR(out2[1], 20.0 + 0.8 * k, 1e-3) << k;
    }
    if (tm == 0.0f) continue;
    EXPECT_NEAR(out2[0], 20.0f, 1e-3f);
    EXPECT_NEAR(out2[1], 80.0f, 1e-3f);
    run(100.0f);
    EXPECT_NEAR(out2[0], 20.0f, 1e-3f);
  }
}

TEST_F(RtDispatch, BatteryLimitsAfterAStandby) {
  setF(kP_Dispatch_PvBatSpntSplitPc, 0.0f);
  setF(kP_SpntRamp_PwrAtRateMax, 0.6f);  // 10 per second, 0.4 per step
  S->BatPwrRtInv.set_f(10.0f);
  for (int k = 0; k < 3; ++k) run(10.0f, 1000.0f, 100.0f);
  EXPECT_NEAR(out2[1], 10.0f, 1e-4f);
  run(10.0f, 1000.0f, 100.0f, 1);  // standby
  run(10.0f, 1000.0f, 100.0f, 1);  // the limits ramp towards 0
  EXPECT_NEAR(out2[1], 10.0f, 1e-4f);
  // Even from the full 100 the limits need 250 steps of 0.4 to reach 0, so 300 are enough.
  for (int k = 0; k < 300; ++k) run(10.0f, 1000.0f, 100.0f, 1);
  EXPECT_NEAR(out2[1], 0.0f, 1e-4f);  // the battery share went to PV
  EXPECT_NEAR(out2[0], 10.0f, 1e-4f);
  run(10.0f, 1000.0f, 100.0f, 0);
  run(10.0f, 1000.0f, 100.0f, 0);
  const float b0 = out2[1];
  run(10.0f, 1000.0f, 100.0f, 0);
  // After the standby the battery follows its rising limit, not its command of 10, so two
  // consecutive steps differ by the limit's 0.4.
  EXPECT_NEAR(out2[1] - b0, 0.4f, 1e-4f);
  for (int k = 0; k < 300; ++k) run(10.0f, 1000.0f, 100.0f, 0);
  EXPECT_EQ(d.RampActive, 0);
  EXPECT_NEAR(out2[1], 10.0f, 1e-4f);
}

// The reactive-power controller on its own: plant state 3, normal operation.
class RtCtrl : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    st = PwrRtCtrlState{};
    PwrRtCtrl_init(&st);
    ps = irec(3);
    sub = irec(0);
    S->PwrRtSpntAuxD = rec(0, 1);
  }
  // The default limits of 1e6 are far beyond the values used, so a test that does not pass its own
  // limits sees the bound from the nominal power alone.
  float run(float qsp, float qm = 0.0f, float nom = 1000.0f, std::int32_t frt = 0, std::uint8_t stby = 0,
            float qup = 1e6f, float qlo = -1e6f) {
    PwrRtCtrl_step(P, S, 0, 4, frt, qsp, qm, nom, &vtgPrev, qup, qlo, stby, 0.0f, &ps, &sub, 0.0f, 1000.0f, 1000.0f,
                   &zero, &out, &ena, &set, cd, &st);
    return out.f();
  }
  // Closed loop: proportional 0, integral 0.4 per second, no pilot part.
  void closedLoop() {
    setI(kP_PwrRtCtrl_Ena, 1);
    setI(kP_PwrRtCtrl_SysStateMode, 5);
    setF(kP_PwrRtCtrl_PilotControlGain, 0.0f);
  }
  PwrRtCtrlState st{};
  MardoSignalRecord ps{}, sub{}, vtgPrev{}, out{}, ena{};
  std::uint8_t zero = 0;
  std::int32_t set = 0;
};

// With the controller off the setpoint goes through. The feed-forward offset is added before the
// bound: 995 + 10 ends at 1000, not at 1005. A nominal power of 0 leaves no capacity and gives 0.
TEST_F(RtCtrl, DefaultsPassTheSetpointBoundedByTheCapacity) {
  const struct {
    float qsp, nom, ffOfs, want;
  } cases[] = {{300, 1000, 0, 300}, {1500, 1000, 0, 1000}, {-1500, 1000, 0, -1000},
               {300, 0, 0, 0},      {300, 1000, 10, 310},  {995, 1000, 10, 1000}};
  for (const auto& c : cases) {
    SetUp();
    setF(kP_PwrRtCtrl_FeedForwardOffset, c.ffOfs);
    for (int k = 0; k < 3; ++k) run(c.qsp, 0.0f, c.nom);
    EXPECT_NEAR(out.f(), c.want, 1e-3f) << c.qsp << " " << c.nom;
    EXPECT_EQ(ena.i(), 0);
  }
}

// Parameter mode 2 selects set 1, modes 0 and 3 select set 2, and mode 1 lets the command decide:
// 21416 for set 1, 21522 for set 2. The system-state mode then determines in which plant states
// the controller runs; mode 4, for example, is on in state 1 and off in state 2.
TEST_F(RtCtrl, ParameterSetAndEnableChart) {
  const struct {
    std::int32_t mode, cmd, sysMode, state, set, ena;
  } cases[] = {{2, 21416, 5, 3, 1, 1}, {0, 21416, 5, 3, 2, 1}, {3, 21416, 5, 3, 2, 1}, {1, 21416, 5, 3, 1, 1},
               {1, 21522, 5, 3, 2, 1}, {2, 21416, 4, 1, 1, 1}, {2, 21416, 4, 2, 1, 0}, {2, 21416, 2, 2, 1, 1},
               {2, 21416, 3, 1, 1, 0}, {2, 21416, 1, 1, 1, 1}, {2, 21416, 0, 3, 1, 0}};
  for (const auto& c : cases) {
    SetUp();
    setI(kP_GridService_PwrRtCtrlParamMode, c.mode);
    setI(kP_Dispatch_GridOpCmdQTS, c.cmd);
    setI(kP_PwrRtCtrl_Ena, 1);
    // Both parameter sets get the same enable and state mode, so the expected enable does not
    // depend on which set was selected.
    setI(kP_PwrRtCtrl2_Ena, 1);
    setI(kP_PwrRtCtrl_SysStateMode, c.sysMode);
    setI(kP_PwrRtCtrl2_SysStateMode, c.sysMode);
    ps = irec(c.state);
    run(100.0f);
    EXPECT_EQ(set, c.set) << c.mode << " " << c.cmd;
    EXPECT_EQ(ena.i(), c.ena) << c.sysMode << " " << c.state;
  }
  // Voltage-control mode in plant state 3 switches it off.
  SetUp();
  closedLoop();
  PwrRtCtrl_step(P, S, 1, 4, 0, 0, 0, 1000, &vtgPrev, 0, 0, 0, 0, &ps, &sub, 0, 0, 0, &zero, &out, &ena, &set, cd, &st);
  EXPECT_EQ(ena.i(), 0);
}

TEST_F(RtCtrl, IntegratesAfterTheCommandHoldAndHoldsAfterASetpointStep) {
  closedLoop();
  // The first step in plant state 3 is a command change: 2.0 s of hold.
  int k = 0;
  while (run(0.0f, -100.0f) == 0.0f && k < 100) ++k;
  EXPECT_GE(k, 50);
  EXPECT_LE(k, 52);
  // Then the integral part: 0.4 per second of 10 % error.
  const float y0 = run(0.0f, -100.0f);
  EXPECT_NEAR(run(0.0f, -100.0f) - y0, 0.4 * 10.0 * 0.04 * 1000.0 / 100.0, 1e-4);
  // With a pilot part a step above 20 % of PwrAtNomPoi holds the PI part for
  // the setpoint delay (3 samples); a smaller step does not.
  for (const float q : {300.0f, 100.0f}) {
    SetUp();
    closedLoop();
    setF(kP_PwrRtCtrl_PilotControlGain, 1.0f);
    // The 80 steps outlast the command hold and build up an integral part before the setpoint
    // moves.
    for (int j = 0; j < 80; ++j) run(0.0f, -100.0f);
    std::vector<float> pi;
    // Subtracting q removes the pilot part and leaves the PI part. The measurement is kept 10
    // above the setpoint, so the integral falls in each step in which it is not held; equal values
    // therefore mean a hold.
    for (int j = 0; j < 6; ++j) pi.push_back(run(q, q + 10.0f) - q);
    for (int j = 1; j < 6; ++j) {
      if (q == 300.0f && j < 3) {
        EXPECT_EQ(pi[j], pi[0]) << j;
      } else {
        EXPECT_LT(pi[j], pi[j - 1]) << q << " " << j;
      }
    }
  }
}

TEST_F(RtCtrl, FrtStartsFromTheOutputBeforeTheFault) {
  for (const std::int32_t n : {5, 0, 30}) {
    SetUp();
    closedLoop();
    setI(kP_FrtDetection_PreFrtSamples, n);
    std::vector<float> y;
    for (int k = 0; k < 70; ++k) y.push_back(run(0.0f, -100.0f));
    // The outputs must still be rising here. On a constant output each history entry would match,
    // and the check of the captured index would prove nothing.
    ASSERT_GT(y.back(), y[y.size() - 2]);
    // The value captured in the last step before the fault: n + 1 outputs
    // back from it (at most 21).
    const std::size_t back = static_cast<std::size_t>(n > 20 ? 20 : n) + 1;
    // With n = 5 the value is y[63], with 0 it is y[68]. With 30 the depth is capped, which gives
    // y[48], an output from inside the initial command hold and therefore 0.
    const float f = run(0.0f, -100.0f, 1000.0f, 1);
    EXPECT_NEAR(f, y[y.size() - 1 - back], 1e-4f) << n;
    EXPECT_NEAR(run(0.0f, -100.0f, 1000.0f, 1), f, 1e-4f) << n;
    // One integration step is 0.4 * 10 % * 0.04 = 0.16 %, or 1.6 of 1000. It is added to the held
    // value, so the output leaves the fault without a jump.
    EXPECT_NEAR(run(0.0f, -100.0f, 1000.0f, 0), f + 1.6f, 1e-4f) << n;  // integrating again
  }
}

TEST_F(RtCtrl, StandbyRampsTheLimitsToZero) {
  setF(kP_SpntRamp_PwrRtRateMax, 1.0f);  // 16.666666 per second
  for (int k = 0; k < 3; ++k) run(300.0f);
  run(300.0f, 0.0f, 1000.0f, 0, 1);  // standby: both limits jump to the last command
  EXPECT_NEAR(st.Lim.Ramp[0], 300.0f, 1e-3f);
  EXPECT_NEAR(st.Lim.Ramp[1], 300.0f, 1e-3f);
  int steps = 0;
  while (zero == 0 && steps < 1000) {
    const float r0 = st.Lim.Ramp[0];
    run(300.0f, 0.0f, 1000.0f, 0, 1);
    ++steps;
    // The step that sets the zero flag ends the ramp and may be shorter than the others, so its
    // size is not checked.
    if (zero == 0) {
      EXPECT_NEAR(r0 - st.Lim.Ramp[0], 16.666666 * 0.04, 1e-3) << steps;
    }
  }
  EXPECT_EQ(steps, 450);  // 300 / 0.6666666
  EXPECT_EQ(st.Lim.Ramp[1], 0.0f);
}

// With a limit of 400 and a hysteresis of 10, a measured 405 does not switch and 415 does. The
// setpoint is then replaced by the limit, 40 %. The way back depends on the setpoint, not on the
// measurement: 350 returns to state 2 although 415 is still measured. The rows share one block
// state, so their order is part of the test.
TEST_F(RtCtrl, DynamicSwitchToTheReactiveLimit) {
  closedLoop();
  setI(kP_PwrRtCtrl_EnaDynSpntSwitch, 1);
  setF(kP_PwrRtCtrl_DynSpntSwitchHysPc, 1.0f);  // 10
  const struct {
    float qsp, qm;
    int chart;
    float spPc;
  } steps[] = {{500, 0, 2, 50},   {500, 405, 2, 50}, {500, 415, 1, 40}, {350, 415, 2, 35},
               {-500, 0, 2, -50}, {-500, -415, 3, -40}, {-500, -300, 3, -40}, {-300, -300, 2, -30}};
  for (const auto& c : steps) {
    run(c.qsp, c.qm, 1000.0f, 0, 0, 400.0f, -400.0f);
    EXPECT_EQ(st.Chart, c.chart) << c.qsp << " " << c.qm;
    // Element 99 holds the setpoint of the present step, in per cent of the nominal 1000.
    EXPECT_NEAR(st.Pi.SpntHist[99], c.spPc, 1e-4f) << c.qsp << " " << c.qm;
  }
}

// The voltage controller on its own: plant state 3 in voltage-control mode.
class VtgCtl : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    st = VtgCtrlState{};
    VtgCtrl_init(&st);
    ps = irec(3);
    sub = irec(0);
    S->PwrRtSpntAuxD = rec(0, 1);
    S->PlantOpMode.set_i(4);
    // The voltage setpoint is 400 V, so the measured voltages in the tests below read directly as
    // deviations from it.
    S->VtgSpntExt = rec(400.0f);
    S->PvPwrRtNom.set_f(500.0f);
    S->BatPwrRtNom.set_f(500.0f);
  }
  // The default mode 1 switches the voltage controller on and 0 switches it off. The three output
  // records and the controller state persist between calls.
  void run(std::int32_t vtgMode = 1, float qup = 1e6f, float qlo = -1e6f) {
    const MardoSignalRecord hold = rec(0), ctrl21 = irec(0);
    VtgCtrl_step(0, vtgMode, 0, 0, 0, 0, &ps, &sub, S, 0, P, &rtPrev, qup, qlo, 0, &hold, &ctrl21, 0.0f, 1000.0f,
                 1000.0f, &out21, &out22, &out23, &zero, cd, &st);
  }
  VtgCtrlState st{};
  MardoSignalRecord ps{}, sub{}, rtPrev{}, out21{}, out22{}, out23{};
  std::uint8_t zero = 0;
};

TEST_F(VtgCtl, BlackStartRampFromItsStartValueToTheFullVoltage) {
  for (const float tm : {5.0f, 0.0f}) {
    SetUp();
    setF(kP_BlackStr_VtgRampUpTm, tm);
    sub = irec(10);
    run(0);
    run(0);
    EXPECT_NEAR(out23.f(), 20.0f, 1e-5f);
    sub = irec(12);
    double want = 20.0;
    int k = 0;
    for (; k < 200; ++k) {
      run(0);
      // The break comes before the expected value is advanced. After 124 steps of 0.64 it is
      // 99.36, within 1.0 of the end, and the next step, k = 124, gives 100.
      if (tm == 0.0f || out23.f() == 100.0f) break;
      want += 80.0 / 5.0 * 0.04;  // 16 % per second
      EXPECT_NEAR(out23.f(), want, 1e-3) << k;
    }
    if (tm == 0.0f) {
      EXPECT_EQ(k, 0);  // a ramp time of 0 is a step
    } else {
      EXPECT_GT(want, 99.0);  // ended once within 1.0
      EXPECT_LT(k, 125);
    }
    EXPECT_EQ(out23.f(), 100.0f);
  }
  // Sub-state 8 freezes the published value while the ramp moves on.
  SetUp();
  sub = irec(10);
  run(0);
  sub = irec(12);
  run(0);
  sub = irec(8);
  const float v = out23.f();
  for (int k = 0; k < 10; ++k) run(0);
  EXPECT_EQ(out23.f(), v);
  sub = irec(0);
  run(0);
  // Had the ramp stopped too, the value would go on from v with a single step of 0.64; being above
  // v + 6.4 shows that the ten frozen steps were counted.
  EXPECT_GT(out23.f(), v + 10 * 0.64f);
}

TEST_F(VtgCtl, VoltageModeLimitsAndTheRampToZeroWhenSwitchedOff) {
  S->PoiVtg.set_f(390.0f);
  // The integral part alone gains 5 * 2.5 % * 0.04 = 0.5 % per step and needs 100 steps to fill
  // the band of 50 %, so 200 steps end on the band.
  for (int k = 0; k < 200; ++k) run();
  // Integral 5 per second on 2.5 % error, the PI band 50 % of Qcap = 1000.
  EXPECT_NEAR(out22.f(), 500.0f, 1e-3f);
  EXPECT_EQ(out21.f(), 0.0f);
  // Off in normal operation with the reactive controller off: 5 s to 0.
  float prev = out22.f();
  int k = 0;
  for (; k < 200 && out22.f() != 0.0f; ++k) {
    run(0);
    EXPECT_NEAR(prev - out22.f(), 500.0 / 5.0 * 0.04, 1e-3) << k;
    prev = out22.f();
  }
  // Each step takes off 4, so 500 needs 125 steps.
  EXPECT_EQ(k, 125);
  // With no reactive capacity the controller stays off.
  SetUp();
  S->PvPwrRtNom.set_f(0.0f);
  S->BatPwrRtNom.set_f(0.0f);
  S->PoiVtg.set_f(390.0f);
  for (int j = 0; j < 200; ++j) run();
  EXPECT_EQ(out22.f(), 0.0f);
  EXPECT_EQ(out21.f(), 0.0f);
}

// State 1 is entered when the voltage is low and the reactive power exceeds the upper limit of
// 100, state 3 in the mirrored case. The voltage decides the return: at 395 V, still below the
// setpoint, state 1 stays although only 50 is measured, and at 405 V it ends. The rows build on
// each other through the shared state.
TEST_F(VtgCtl, ModeChartSwitchesToReactiveControlAtTheLimits) {
  const struct {
    float v, q;
    int chart;
  } steps[] = {{400, 0, 2}, {390, 90, 2}, {390, 110, 1}, {395, 50, 1}, {405, 50, 2},
               {410, -90, 2}, {410, -110, 3}, {395, -50, 2}};
  for (const auto& c : steps) {
    S->PoiVtg.set_f(c.v);
    S->PoiPwrRt.set_f(c.q);
    run(1, 100.0f, -100.0f);
    EXPECT_EQ(st.Chart, c.chart) << c.v << " " << c.q;
  }
}

}  // namespace
