// The frequency services, SOC management, FRT detection and island-support
// blocks, each on its own: the FRT band and its delays; the autonomy with
// its cap and the rules for inverter-led operation; the characteristics of
// Efr, Ffr, FCASCont, DS3 and Prl against their truths in double, their
// charts and NaN rules; the SOC management's ramp; the generator blocks, the
// reserve power management and the inverter management and standby.
#include <algorithm>
#include <cmath>
#include <vector>

#include "block_fixture.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace {

using namespace korva::mardo;
using mardo_test::kInf;
using mardo_test::kNaN;
using Services = mardo_test::MardoBlock;

// ---- FrtDetection --------------------------------------------------------

struct FrtRun {
  FrtDetectionState st{};
  MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGrid);
  MardoSignalRecord pss = mrd_RecordI(0, 1, 0);
  MardoSignalRecord out{};
  FrtRun() { FrtDetection_init(&st); }
  std::int32_t step(const MardoParameters* P, MardoSignals* S, std::int32_t ena = 1) {
    FrtDetection_step(&ps, &pss, P, ena, S, &out, &kMardoConstData, &st);
    return out.i();
  }
};

void setPoi(MardoSignals* S, float a, float b, float c, float d) {
  S->PoiVtg.set_f(a);
  S->PoiVtgA.set_f(b);
  S->PoiVtgB.set_f(c);
  S->PoiVtgC.set_f(d);
}

TEST_F(Services, FrtFlagRisesOnAnyChannelAndFallsFiftyStepsAfterTheLast) {
  S->PlantOpMode.set_i(kOpNormal);
  const float levels[] = {196.0f, 604.0f};  // 49 % and 151 % of 400 V
  for (int ch = 0; ch < 4; ++ch) {
    for (float lv : levels) {
      FrtRun r;
      setPoi(S, 400, 400, 400, 400);
      EXPECT_EQ(r.step(P, S), 0);
      EXPECT_EQ(r.step(P, S), 0);
      float v[4] = {400, 400, 400, 400};
      v[ch] = lv;
      setPoi(S, v[0], v[1], v[2], v[3]);
      EXPECT_EQ(r.step(P, S), 1) << ch << " " << lv;
      EXPECT_EQ(r.out.kind, kKindInt);
      EXPECT_EQ(r.step(P, S), 1);  // the last out-of-band step
      setPoi(S, 400, 400, 400, 400);
      for (int n = 1; n < 50; ++n) ASSERT_EQ(r.step(P, S), 1) << n;
      EXPECT_EQ(r.step(P, S), 0) << "50th step after the last";
    }
  }
}

TEST_F(Services, FrtBandEdgesAndNonNumbers) {
  S->PlantOpMode.set_i(kOpNormal);
  const struct {
    float v;
    int flag;
  } cases[] = {{200.0f, 0}, {600.0f, 0}, {199.9f, 1}, {600.1f, 1}, {kNaN, 0}, {kInf, 1}, {-kInf, 1}, {0.0f, 1}};
  for (const auto& c : cases) {
    FrtRun r;
    setPoi(S, 400, 400, 400, 400);
    r.step(P, S);
    S->PoiVtgB.set_f(c.v);
    EXPECT_EQ(r.step(P, S), c.flag) << c.v;
  }
  // A zero nominal voltage makes every percentage infinite or NaN: no crash.
  setF(kP_Meas_VtgNom, 0.0f);
  FrtRun r;
  setPoi(S, 400, kNaN, 0, -1);
  r.step(P, S);
  EXPECT_EQ(r.step(P, S), 1);
}

TEST_F(Services, FrtGateKeepsTheChartRunning) {
  FrtRun r;
  setPoi(S, 400, 400, 400, 400);
  S->PlantOpMode.set_i(kOpSafe);
  r.step(P, S);
  setPoi(S, 100, 400, 400, 400);
  EXPECT_EQ(r.step(P, S), 0);
  EXPECT_EQ(r.st.ChartState, kFrtChartFault);
  S->PlantOpMode.set_i(kOpNormal);
  EXPECT_EQ(r.step(P, S), 1);
  EXPECT_EQ(r.step(P, S, 0), 0);  // disabled: not published
  EXPECT_EQ(r.st.ChartState, kFrtChartFault);
}

TEST_F(Services, FrtRelativeBandFollowsTheSlowFilterOnly) {
  S->PlantOpMode.set_i(kOpNormal);
  setI(kP_FrtDetection_ThrsldMode, 0);
  setI(kP_FrtDetection_RefMode, 1);  // phase voltages, filtered from the first step
  FrtRun r;
  auto setPh = [&](float v) {
    S->PoiVtgPhAvg.set_f(v);
    S->PoiVtgPh1.set_f(v);
    S->PoiVtgPh2.set_f(v);
    S->PoiVtgPh3.set_f(v);
  };
  // A slow drift from 400 V to 150 V over 1000 s never trips.
  float v = 400.0f;
  setPh(v);
  r.step(P, S);
  for (int n = 0; n < 25000; ++n) {
    v -= 0.01f;
    setPh(v);
    ASSERT_EQ(r.step(P, S), 0) << n;
  }
  // A sudden drop below half of the filtered voltage trips; while the flag is
  // set the filtered voltages stay frozen.
  const float before = r.st.Filtered[0];
  setPh(0.45f * before);
  EXPECT_EQ(r.step(P, S), 1);
  for (int n = 0; n < 100; ++n) r.step(P, S);
  EXPECT_EQ(r.out.i(), 1);
  EXPECT_FLOAT_EQ(r.st.Filtered[0], r.st.PrevVtg[0]);
  EXPECT_NEAR(r.st.PrevVtg[0], before, 1e-3f * before);
}

TEST_F(Services, FrtFiltersBypassedInPlantStateZeroAndBlackStart) {
  S->PlantOpMode.set_i(kOpNormal);
  setI(kP_FrtDetection_ThrsldMode, 0);
  setI(kP_FrtDetection_RefMode, 1);
  const struct {
    std::int32_t ps, pss;
  } cases[] = {{kPlantNoFormer, 0}, {kPlantGrid, kSubBlackStrBuild}, {kPlantGrid, kSubBlackStrRamp}};
  for (const auto& c : cases) {
    FrtRun r;
    r.ps = mrd_RecordI(0, 1, c.ps);
    r.pss = mrd_RecordI(0, 1, c.pss);
    S->PoiVtgPhAvg.set_f(400.0f);
    S->PoiVtgPh1.set_f(400.0f);
    S->PoiVtgPh2.set_f(400.0f);
    S->PoiVtgPh3.set_f(400.0f);
    r.step(P, S);
    // The raw voltage sets the band: a drop to 150 V is inside its own band.
    S->PoiVtgPh1.set_f(150.0f);
    EXPECT_EQ(r.step(P, S), 0) << c.ps << " " << c.pss;
    EXPECT_EQ(r.st.FilterOn, 0);
  }
}

TEST_F(Services, FrtRestoredChartOutOfRangeRestarts) {
  FrtDetectionState st{};
  FrtDetection_init(&st);
  EXPECT_FALSE(FrtDetection_check(&st));
  st.ChartInit = 1;
  st.ChartState = kFrtChartFault;
  EXPECT_FALSE(FrtDetection_check(&st));
  st.ChartState = 7;
  EXPECT_TRUE(FrtDetection_check(&st));
  EXPECT_EQ(st.ChartInit, 0);
}

// ---- EgyMngmt ------------------------------------------------------------

struct EgyRun {
  EgyMngmtState st{};
  std::int32_t dom = 0;
  MardoSignalRecord a{}, avg{};
  EgyRun() { EgyMngmt_init(&st); }
  std::int32_t step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena = 1) {
    dom = 7;  // argument 4 is written, never read
    EgyMngmt_step(ena, S, P, &dom, &a, &avg, &st);
    return dom;
  }
};

TEST_F(Services, EgyAutonomyAndItsCap) {
  const struct {
    float egy, load, avgLoad;
    std::uint32_t cap, a, avg;
  } cases[] = {
      {100.0f, 500.0f, 0.0f, 0u, 0u, 0u},                  // the entry's cap 0
      {100.0f, 500.0f, 0.0f, 1000000u, 720000u, 720000u},  // 100 kWh over 500 W
      {100.0f, 100.0f, 0.0f, 1000000u, 720000u, 720000u},  // load below the bound: the bound
      {100.0f, 1000.0f, 2000.0f, 10000000u, 360000u, 180000u},
      {100.0f, kNaN, kNaN, 1000000u, 720000u, 720000u},  // NaN load: the bound
      {-5.0f, 500.0f, 0.0f, 1000000u, 0u, 0u},           // negative: 0
      {kNaN, 500.0f, 0.0f, 1000000u, 0u, 0u},            // NaN: 0
      {1e9f, 500.0f, 0.0f, 4294967295u, 0u, 0u},          // cap as float is 2^32: modulo gives 0
      {1.0f, 500.0f, 0.0f, 4294967295u, 7200u, 7200u},
      {kInf, 500.0f, 0.0f, 100u, 100u, 100u},
  };
  for (const auto& c : cases) {
    S->BatEgyDisAvail.set_f(c.egy);
    S->LoadPwrAt.set_f(c.load);
    S->LoadPwrAtAvg.set_f(c.avgLoad);
    S->EgyMngmtIn.value = c.cap;
    EgyRun r;
    r.step(P, S);
    EXPECT_EQ(r.a.u(), c.a) << c.egy << " " << c.load << " " << c.cap;
    EXPECT_EQ(r.avg.u(), c.avg) << c.egy << " " << c.avgLoad << " " << c.cap;
    EXPECT_EQ(r.a.kind, kKindInt);
    EXPECT_EQ(r.a.status, kStatusValid);
  }
  // A zero or negative bound divides by 1.
  EXPECT_FLOAT_EQ(EgyMngmt_autonomy(360.0f, 0.0f, -3.0f), 360.0f);
  EXPECT_FLOAT_EQ(EgyMngmt_autonomy(360.0f, -10.0f, 0.5f), 360.0f);
}

TEST_F(Services, EgyDominanceRules) {
  S->PlantOpMode.set_i(kOpNormal);
  S->LoadPwrAt.set_f(500.0f);
  // Energy for an autonomy of t seconds at 500 W: t * 500 / 3.6e6 kWh.
  auto egyFor = [](double t) { return static_cast<float>(t * 500.0 / 3.6e6); };
  const struct {
    double t;
    int dom;
  } cases[] = {{1800.0, 1}, {1799.0, 0}, {900.0, 0}};
  for (const auto& c : cases) {
    S->BatEgyDisAvail.set_f(egyFor(c.t));
    EgyRun r;
    EXPECT_EQ(r.step(P, S), c.dom) << c.t;
  }
  // Below 900 s the wish is refused whatever the command says; exactly 900 s
  // lets the command through.
  S->IslStateC.set_i(1);
  S->IslStateA.set_i(2);
  for (const auto& c : {std::pair{899.0, 0}, std::pair{900.0, 1}}) {
    S->BatEgyDisAvail.set_f(egyFor(c.first));
    EgyRun r;
    EXPECT_EQ(r.step(P, S), c.second) << c.first;
  }
  // The command 0 with IslStateA 1 clears a wish that rule a set.
  S->BatEgyDisAvail.set_f(egyFor(4000.0));
  S->IslStateC.set_i(0);
  S->IslStateA.set_i(1);
  {
    EgyRun r;
    EXPECT_EQ(r.step(P, S), 0);
    S->IslStateC.status = kStatusInactive;
    EXPECT_EQ(r.step(P, S), 1);
    // IslStateA leaving 2 clears it.
    S->IslStateA.set_i(2);
    EXPECT_EQ(r.step(P, S), 1);
    S->IslStateA.set_i(1);
    EXPECT_EQ(r.step(P, S), 0);
  }
}

TEST_F(Services, EgyOperatingModeChangeKeepsTheWishOneStep) {
  S->PlantOpMode.set_i(kOpNormal);
  S->LoadPwrAt.set_f(500.0f);
  S->BatEgyDisAvail.set_f(100.0f);
  EgyRun r;
  EXPECT_EQ(r.step(P, S), 1);
  S->PlantOpMode.set_i(kOpSafe);
  EXPECT_EQ(r.step(P, S), 1);
  EXPECT_EQ(r.step(P, S), 0);
  S->PlantOpMode.set_i(kOpExternal);
  EXPECT_EQ(r.step(P, S), 1);
  EXPECT_EQ(r.step(P, S, 0), 1);  // disabled: also one more step
  EXPECT_EQ(r.step(P, S, 0), 0);
}

TEST_F(Services, EgyNightAndSocConditions) {
  S->PlantOpMode.set_i(kOpNormal);
  S->LoadPwrAt.set_f(500.0f);
  S->BatEgyDisAvail.set_f(100.0f);
  S->PvPwrAtNom.set_f(1000.0f);
  S->BatSocPc.set_f(50.0f);
  P->Fixed1923.set_i(1);  // as the wrapper sets it in every call
  const struct {
    int night;
    float pv;
    int socCtrl;
    float soc;
    int dom;
  } cases[] = {
      {1, 0.0f, 0, 50.0f, 1},  {0, 10.0f, 0, 50.0f, 0}, {0, 10.5f, 0, 50.0f, 1},  {0, kNaN, 0, 50.0f, 0},
      {1, 0.0f, 1, 15.0f, 0},  {1, 0.0f, 1, 15.1f, 1},  {1, 0.0f, 1, kNaN, 0},     {1, 0.0f, 0, kNaN, 1},
  };
  for (const auto& c : cases) {
    setI(kP_EgyMngmt_EnaDomAtNight, c.night);
    setI(kP_SocCtrl_Ena, c.socCtrl);
    S->PvPwrAtMeas.set_f(c.pv);
    S->BatSocPc.set_f(c.soc);
    EgyRun r;
    EXPECT_EQ(r.step(P, S), c.dom) << c.night << " " << c.pv << " " << c.socCtrl << " " << c.soc;
  }
  // The keyless record 1923 at 0 waives the PV condition too.
  P->Fixed1923.set_i(0);
  setI(kP_EgyMngmt_EnaDomAtNight, 0);
  setI(kP_SocCtrl_Ena, 0);
  S->PvPwrAtMeas.set_f(0.0f);
  EgyRun r;
  EXPECT_EQ(r.step(P, S), 1);
}

// ---- Prl -----------------------------------------------------------------

struct PrlRun {
  PrlState st{};
  MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGrid);
  MardoSignalRecord hold = mrd_RecordI(0, 0, 0);
  MardoSignalRecord p{}, dis{}, chr{};
  std::uint16_t droop = 0;
  std::int32_t ena = 1;
  PrlRun() { Prl_init(&st); }
  float step(const MardoParameters* P, const MardoSignals* S, float f, float soc) {
    Prl_step(P, S, ena, &ps, f, soc, droop, &hold, &p, &dis, &chr, &kMardoConstData, &st);
    return p.f();
  }
};

// The characteristic in double: y over the deviation d from the setpoint,
// clipped at both ends, with the factors kHi and kLo.
double prlTruth(double d, double kHi, double kLo) {
  const double off1 = -0.2, off2 = 0.2, dbLo = -0.01, dbHi = 0.01;
  const double X[7] = {off1, dbLo, (1 - kHi) * dbLo, 0, (1 - kLo) * dbHi, dbHi, off2};
  const double Y[7] = {1, dbLo / off1, 0, 0, 0, -dbHi / off2, -1};
  if (d <= X[0]) return Y[0];
  if (d >= X[6]) return Y[6];
  int i = 0;
  while (i < 5 && d >= X[i + 1]) ++i;
  return Y[i] + (Y[i + 1] - Y[i]) * (d - X[i]) / (X[i + 1] - X[i]);
}

class PrlTest : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    S->BatPwrAtNomSrl.set_f(1000.0f);
    S->BatPwrAtNomPrl.set_f(1000.0f);
    S->BatPwrAtDisAvail.set_f(800.0f);
    S->BatPwrAtChrAvail.set_f(600.0f);
    S->FrqSpntExt.status = kStatusInactive;  // the setpoint falls back to Meas.FacNom
  }
  void noGradient() {
    setF(kP_Prl_PwrAtGraMaxPos, 1e12f);
    setF(kP_Prl_PwrAtGraMaxNeg, 1e12f);
  }
};

TEST_F(PrlTest, CharacteristicAgainstItsTruthAtSoc50And70) {
  noGradient();
  const struct {
    float soc;
    double kHi, kLo, over;
  } cases[] = {{50.0f, 0.2, 0.2, 1.0}, {70.0f, 0.75, 0.2, 1.15}};
  for (const auto& c : cases) {
    PrlRun r;
    for (int n = 0; n < 40; ++n) r.step(P, S, 50.0f, c.soc);
    EXPECT_NEAR(r.st.KHi, c.kHi, 1e-6);
    for (int k = -700; k <= 700; ++k) {
      const float f = 50.0f + 0.0005f * k;
      const float got = r.step(P, S, f, c.soc);
      const double d = static_cast<double>(f) - 50.0;
      double want = 0.0;
      if (std::fabs(d) > 0.001) {
        const double y = prlTruth(d, c.kHi, c.kLo);
        const double F = (y >= 0 && d < -0.01) ? c.over : 1.0;
        want = F * y * 1000.0;
      }
      // Relative 1e-5, plus the breakpoints' rounding at 50 Hz inside the
      // steep dead-band segments (slope up to 1000 / 0.002 Hz).
      const double slope = std::fabs(d) < 0.0101 ? 5e5 : 5e3;
      EXPECT_NEAR(got, want, 1e-5 * std::fabs(want) + slope * 8e-6 + 1e-4) << c.soc << " " << f;
    }
  }
}

TEST_F(PrlTest, EdgesOfTheDefaultCharacteristic) {
  noGradient();
  PrlRun r;
  for (int n = 0; n < 10; ++n) r.step(P, S, 50.0f, 50.0f);
  EXPECT_NEAR(r.step(P, S, 49.9f, 50.0f), 500.0f, 500.0f * 1e-4f);  // y = 0.5 (49.9f is 49.9000015)
  EXPECT_EQ(r.p.status, kStatusValid);
  EXPECT_EQ(r.p.kind, kKindFloat);
  EXPECT_FLOAT_EQ(r.dis.f(), 800.0f);
  EXPECT_FLOAT_EQ(r.chr.f(), 600.0f);
  const float inDb = r.step(P, S, 49.991f, 50.0f);  // between 0 and 0.05 of 1000
  EXPECT_GT(inDb, 0.0f);
  EXPECT_LT(inDb, 50.0f);
  EXPECT_EQ(r.step(P, S, 50.0005f, 50.0f), 0.0f);
  // A NaN frequency takes the curve's last value: full charge.
  EXPECT_FLOAT_EQ(r.step(P, S, kNaN, 50.0f), -1000.0f);
  // With the battery limit on, the capability is the available power.
  setI(kP_Prl_EnaLimBatAvail, 1);
  EXPECT_NEAR(r.step(P, S, 49.9f, 50.0f), 400.0f, 400.0f * 1e-4f);
  EXPECT_NEAR(r.step(P, S, 50.1f, 50.0f), -300.0f, 300.0f * 1e-4f);
}

TEST_F(PrlTest, SocSeventyWidensTheDischargeSegmentAndOverDelivers) {
  noGradient();
  PrlRun r;
  for (int n = 0; n < 10; ++n) r.step(P, S, 50.0f, 50.0f);
  ASSERT_FLOAT_EQ(r.st.KHi, 0.2f);
  int steps = 0;
  while (r.st.KHi < 0.75f && steps < 100) {
    r.step(P, S, 50.0f, 70.0f);
    ++steps;
  }
  EXPECT_EQ(steps, 14);  // 0.55 s at 1 per second, 25 steps a second
  // The discharge segment inside the dead band now reaches to -0.0025 Hz.
  EXPECT_GT(r.step(P, S, 49.997f, 70.0f), 0.0f);
  EXPECT_NEAR(r.step(P, S, 49.9f, 70.0f), 575.0f, 575.0f * 1e-4f);  // 115 %
  // Charging at low SOC delivers 115 % as well.
  EXPECT_NEAR(r.step(P, S, 50.1f, 30.0f), -575.0f, 575.0f * 1e-4f);
}

TEST_F(PrlTest, GradientSlopesAndExactEnds) {
  PrlRun r;
  for (int n = 0; n < 10; ++n) r.step(P, S, 50.0f, 50.0f);
  // 1000 per second: 40 a step up to 500.
  float prev = r.p.f();
  int n = 0;
  while (r.step(P, S, 49.9f, 50.0f) < 499.99f && n < 100) {
    EXPECT_NEAR(r.p.f() - prev, 40.0f, 1e-3f) << n;
    prev = r.p.f();
    ++n;
  }
  EXPECT_EQ(n, 12);
  EXPECT_NEAR(r.p.f(), 500.0f, 500.0f * 1e-4f);
  setF(kP_Prl_PwrAtGraMaxNeg, 250.0f);  // 10 a step down
  r.step(P, S, 50.0f, 50.0f);
  EXPECT_NEAR(r.p.f(), 490.0f, 490.0f * 1e-4f);
}

TEST_F(PrlTest, FullPowerTimeThenWaitForTheSoc) {
  noGradient();
  setF(kP_Prl_PwrAtMaxTm, 2.0f);  // 50 steps
  PrlRun r;
  for (int n = 0; n < 5; ++n) r.step(P, S, 50.0f, 70.0f);
  int delivered = 0;
  for (int n = 0; n < 60; ++n)
    if (r.step(P, S, 49.7f, 70.0f) != 0.0f) ++delivered;
  EXPECT_EQ(r.st.ChartState, kPrlExhausted);
  EXPECT_EQ(r.p.f(), 0.0f);
  EXPECT_EQ(r.p.status, kStatusInactive);
  // The step that enters the saturated state, the 49 after it and the 50th,
  // which leaves for the exhausted state with Active still set.
  EXPECT_EQ(delivered, 51);
  // SOC 70 is outside the SOC management's limits: it stays off.
  for (int n = 0; n < 10; ++n) EXPECT_EQ(r.step(P, S, 49.9f, 70.0f), 0.0f);
  // One step inside 40.5 .. 59.5 and it comes back.
  EXPECT_EQ(r.step(P, S, 49.9f, 59.4f), 0.0f);
  r.step(P, S, 49.9f, 59.4f);
  EXPECT_EQ(r.st.ChartState, kPrlNormal);
  EXPECT_GT(r.step(P, S, 49.9f, 59.4f), 0.0f);
}

TEST_F(PrlTest, HoldFilterDroopAndPlantState) {
  noGradient();
  setF(kP_Prl_FrqDbFiltTm, 5.0f);
  PrlRun r;
  r.hold = mrd_RecordI(0, 0, 1);
  for (int n = 0; n < 10; ++n) r.step(P, S, 50.0f, 50.0f);
  EXPECT_EQ(r.step(P, S, 49.9f, 50.0f), 0.0f);  // fIn = Meas.FacNom
  // Without the hold the filter takes the slow part out: a step shows, then fades.
  r.hold = mrd_RecordI(0, 0, 0);
  r.step(P, S, 50.0f, 50.0f);
  const float first = r.step(P, S, 49.9f, 50.0f);
  EXPECT_GT(first, 0.0f);
  for (int n = 0; n < 1000; ++n) r.step(P, S, 49.9f, 50.0f);
  EXPECT_LT(r.p.f(), 0.01f * first);
  // An active droop without priority holds the previous output.
  setF(kP_Prl_FrqDbFiltTm, 0.0f);
  r.step(P, S, 49.9f, 50.0f);
  r.droop = 1;
  const float held = r.p.f();
  EXPECT_EQ(r.step(P, S, 50.1f, 50.0f), held);
  r.droop = 0;
  // Outside plant state 3 the reserve is off.
  r.ps = mrd_RecordI(0, 1, kPlantGen);
  r.step(P, S, 49.9f, 50.0f);
  r.step(P, S, 49.9f, 50.0f);
  EXPECT_EQ(r.p.f(), 0.0f);
  EXPECT_EQ(r.st.ChartState, kPrlOff);
}

TEST_F(PrlTest, PlainDeadBandAndZeroOffsets) {
  noGradient();
  setI(kP_Prl_FrqDbMode, 2);
  PrlRun r;
  for (int n = 0; n < 10; ++n) r.step(P, S, 50.0f, 50.0f);
  EXPECT_EQ(r.step(P, S, 49.995f, 50.0f), 0.0f);
  EXPECT_NEAR(r.step(P, S, 49.9f, 50.0f), 1000.0f * 0.09f / 0.19f, 0.1f);
  // Offsets of 0 divide by 1; equal or reversed offsets never index outside.
  setI(kP_Prl_FrqDbMode, 1);
  for (float o1 : {0.0f, 0.2f, kNaN}) {
    setF(kP_Prl_FrqOffsets, o1);
    for (float f : {49.0f, 49.99f, 50.0f, 50.5f, kNaN, kInf, -kInf}) {
      const float p = r.step(P, S, f, 50.0f);
      EXPECT_TRUE(std::isfinite(p) || o1 != o1) << o1 << " " << f;
    }
  }
}

TEST_F(PrlTest, MovingTheSetpointWithTheFrequencyChangesNothing) {
  noGradient();
  PrlRun a, b;
  for (int n = 0; n < 10; ++n) {
    a.step(P, S, 50.0f, 50.0f);
  }
  S->FrqSpntExt = mrd_RecordF(0, 2, 50.5f);
  for (int n = 0; n < 10; ++n) b.step(P, S, 50.5f, 50.0f);
  for (int k = -40; k <= 40; ++k) {
    const float d = 0.005f * k;
    S->FrqSpntExt.status = kStatusInactive;
    const float pa = a.step(P, S, 50.0f + d, 50.0f);
    S->FrqSpntExt.status = kStatusValid;
    const float pb = b.step(P, S, 50.5f + d, 50.0f);
    EXPECT_NEAR(pa, pb, 1e-5f * std::fabs(pa) + 2.0f) << d;
  }
}

// ---- Srl -----------------------------------------------------------------

TEST_F(Services, SrlBandsTargetAndGradient) {
  S->BatPwrAtDisAvail.set_f(10000.0f);
  S->BatPwrAtChrAvail.set_f(8000.0f);
  S->BatPwrAtNomSrl.set_f(10000.0f);
  S->BatPwrAtNomPrl.set_f(10000.0f);
  const MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGrid);
  SrlState st{};
  MardoSignalRecord o[5];
  auto step = [&](std::int32_t ena = 1) { Srl_step(ena, P, &ps, S, &o[0], &o[1], &o[2], &o[3], &o[4], &st); };
  // Zero external limits: zero bands, not active, the output ramps to 0.
  st.Ramp = 100.0f;
  step();
  EXPECT_EQ(o[3].f(), 0.0f);
  EXPECT_EQ(o[4].f(), 0.0f);
  EXPECT_EQ(o[2].i(), 0);
  EXPECT_EQ(o[2].kind, kKindInt);
  EXPECT_NEAR(o[0].f(), 60.0f, 1e-4f);
  step();
  step();
  EXPECT_EQ(o[0].f(), 0.0f);
  // Bands: 0.5 * 10000 + 5404 - 0.61 * 10000 = 4304 and 4000 + 5404 - 6100 = 3304.
  S->SrlRefA.set_f(1e6f);
  S->SrlRefC.set_f(1e6f);
  S->SrlRefB.set_f(-5000.0f);
  step();
  EXPECT_NEAR(o[3].f(), 4304.0f, 1e-2f);
  EXPECT_NEAR(o[4].f(), 3304.0f, 1e-2f);
  EXPECT_EQ(o[2].i(), 1);
  EXPECT_NEAR(o[1].f(), -3304.0f, 1e-2f);
  EXPECT_NEAR(o[0].f(), -40.0f, 1e-4f);  // 1000 per second
  S->SrlRefC.set_f(kNaN);                // counts as 0
  S->SrlRefB.set_f(5000.0f);
  step();
  EXPECT_EQ(o[3].f(), 0.0f);
  EXPECT_EQ(o[1].f(), 0.0f);
  // Disabled: inactive records, bands 0, the target 0.
  S->SrlRefC.set_f(1e6f);
  step(0);
  EXPECT_EQ(o[0].status, kStatusInactive);
  EXPECT_EQ(o[3].f(), 0.0f);
  EXPECT_EQ(o[2].status, kStatusValid);
  EXPECT_EQ(o[2].i(), 0);
  // NaN available powers never reach the bands.
  S->BatPwrAtDisAvail.set_f(kNaN);
  S->BatPwrAtChrAvail.set_f(kNaN);
  step();
  EXPECT_FALSE(std::isnan(o[3].f()));
  EXPECT_FALSE(std::isnan(o[4].f()));
}

// ---- GenMinLoad, GenTransRamp --------------------------------------------

struct GenRun {
  GenMinLoadState st{};
  MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGen);
  MardoSignalRecord pss = mrd_RecordI(0, 1, 0);
  MardoSignalRecord rec{};
  std::uint8_t under = 9;
  GenRun() { GenMinLoad_init(&st); }
  float step(const MardoParameters* P, const MardoSignals* S) {
    GenMinLoad_step(&ps, &pss, S, P, &under, &rec, &st);
    return rec.f();
  }
};

TEST_F(Services, GenMinLoadTargetsAndConditionsPerPlantState) {
  S->GenPwrAtNom.set_f(1000.0f);
  S->GenPwrAtMeas.set_f(0.0f);
  S->GenRefB.set_f(1000.0f);
  setF(kP_GenMinLoad_SpntOfsPc, 10.0f);  // k = 1.1
  setF(kP_GenMinLoad_RampTmGenPwrAtNom, 0.0f);  // no ramp
  const struct {
    std::int32_t ps;
    float rec;
    int under;
  } cases[] = {{kPlantGen, -1.1f * 1.1f * 300.0f, 1}, {kPlantGrid, -1.1f * 1.1f * 300.0f, 0}, {kPlantInv, 0.0f, 0},
               {kPlantNoFormer, -1.1f * 1.1f * 300.0f, 0}};
  for (const auto& c : cases) {
    GenRun r;
    r.ps = mrd_RecordI(0, 1, c.ps);
    r.step(P, S);
    EXPECT_NEAR(r.step(P, S), c.rec, 1e-3f) << c.ps;
    EXPECT_EQ(r.rec.kind, kKindFloat);
    EXPECT_EQ(r.under, c.under) << c.ps;
  }
}

TEST_F(Services, GenMinLoadRampsOverItsRampTimeAndTheHandOver) {
  S->GenPwrAtNom.set_f(0.0f);
  GenRun r;
  r.step(P, S);
  // A new nominal power ramps the setpoint at 300 / 10 s: 1.2 a step.
  S->GenPwrAtNom.set_f(1000.0f);
  int n = 0;
  for (; n < 400 && r.step(P, S) != -300.0f; ++n) ASSERT_NEAR(r.rec.f(), -1.2f * (n + 1), 1e-3f) << n;
  EXPECT_EQ(n, 249);  // the 250th step ends exactly at -300
  EXPECT_EQ(r.step(P, S), -300.0f);  // and the chart goes idle in the next
  EXPECT_EQ(r.st.RampState, kGenRampIdle);
  // Code 4 in plant state 1: from 300 to the unload setpoint of 10 over
  // IslandManager.TransTm (20 s), at the rate of the jump, 290 / 20 s.
  r.pss = mrd_RecordI(0, 1, kSubHandOver);
  for (n = 0; n < 600 && r.step(P, S) != -10.0f; ++n)
    ASSERT_NEAR(r.rec.f(), -300.0f + 290.0f / 20.0f * 0.04f * (n + 1), 1e-2f) << n;
  EXPECT_NEAR(n, 499, 1);
  EXPECT_EQ(r.under, 0);
}

TEST_F(Services, GenTransRampBigStep) {
  const struct {
    float nv, ov;
    bool big;
  } cases[] = {{100, 89, true}, {100, 90, false}, {100, 111, true}, {0, 50, false}, {-100, -89, true},
               {kNaN, 1, false}, {1, kNaN, false}, {kInf, 0, false}};
  for (const auto& c : cases) EXPECT_EQ(GenTransRamp_bigStep(c.nv, c.ov), c.big) << c.nv << " " << c.ov;
}

TEST_F(Services, GenTransRampFollowsTheValidSourceAndRampsABigStep) {
  S->GenPwrAtNom.set_f(1000.0f);
  GenTransRampState st{};
  GenTransRamp_init(&st);
  MardoSignalRecord a = mrd_RecordF(0, 2, -300.0f), b = mrd_RecordF(1, 2, 0.0f), out{};
  auto step = [&] {
    GenTransRamp_step(&a, &b, S, P, &out, &st);
    return out.f();
  };
  for (int n = 0; n < 600; ++n) step();  // past the full-ramp time of 20 s
  EXPECT_EQ(step(), -300.0f);
  EXPECT_EQ(out.status, kStatusValid);
  // B valid at -600, far below A: the output ramps at 5 % of 1000 per second
  // for at most 20 s (500 steps), then jumps to the smaller value.
  b = mrd_RecordF(0, 2, -600.0f);
  for (int n = 1; n <= 100; ++n) ASSERT_NEAR(step(), -300.0f - 2.0f * n, 1e-2f) << n;
  b = mrd_RecordF(0, 2, -2000.0f);  // more than 20 s of ramp
  step();
  for (int n = 102; n < 500; ++n) step();
  EXPECT_NEAR(out.f(), -300.0f - 2.0f * 499, 0.1f);
  step();
  EXPECT_EQ(step(), -2000.0f);
  // Both inactive: status 1, the previous value.
  a.status = 1;
  b.status = 1;
  EXPECT_EQ(step(), -2000.0f);
  EXPECT_EQ(out.status, kStatusInactive);
  EXPECT_EQ(st.SrcState, kGenSrcNone);
  // A NaN source never indexes anything: a NaN B gives A.
  a = mrd_RecordF(0, 2, -100.0f);
  b = mrd_RecordF(0, 2, kNaN);
  for (int n = 0; n < 10; ++n) step();
  EXPECT_FALSE(std::isnan(st.Sel));
  // A restored chart out of range restarts.
  st.SrcState = 9;
  EXPECT_TRUE(GenTransRamp_check(&st));
  EXPECT_FALSE(GenTransRamp_check(&st));
}

// ---- Efr -----------------------------------------------------------------

struct EfrRun {
  EfrState st{};
  MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGrid);
  MardoSignalRecord out{};
  std::uint8_t inDb = 9, restore = 9;
  std::int32_t ena = 1;
  EfrRun() { Efr_init(&st); }
  float step(const MardoParameters* P, const MardoSignals* S, float f, float soc) {
    Efr_step(P, S, ena, &ps, soc, f, &out, &inDb, &restore, &st);
    return out.f();
  }
};

// Linear interpolation over ascending x in double, clipped at both ends.
double interpClip(const double* x, const double* y, int n, double u) {
  if (u <= x[0]) return y[0];
  if (u >= x[n - 1]) return y[n - 1];
  int i = 0;
  while (i < n - 2 && u >= x[i + 1]) ++i;
  return y[i] + (y[i + 1] - y[i]) * (u - x[i]) / (x[i + 1] - x[i]);
}
// The same, extrapolated along the end segments.
double interpExtrap(const double* x, const double* y, int n, double u) {
  int i = 0;
  while (i < n - 2 && u >= x[i + 1]) ++i;
  return y[i] + (y[i + 1] - y[i]) * (u - x[i]) / (x[i + 1] - x[i]);
}

// The default Efr curves in double: per unit over the offset d, blended
// linearly between the SOC points socPts (clipped).
double efrTruth(double d, double soc, const double* socPts = nullptr) {
  static const double F[10] = {-0.5, -0.25, -0.015, 0, 0.015, 0.25, 0.5, 0.6, 0.7, 0.8};
  static const double A[10] = {100, 48.4, -9, -9, -9, -48.4, -100, -100, -100, -100};
  static const double B[10] = {100, 48.4, 0, 0, 0, -48.4, -100, -100, -100, -100};
  static const double C[10] = {100, 48.4, 9, 9, 9, -48.4, -100, -100, -100, -100};
  static const double def[3] = {48, 50, 52};
  const double* sp = socPts ? socPts : def;
  if (d >= -0.015 && d <= 0.015) return 0.0;
  const double c[3] = {interpClip(F, A, 10, d) / 100, interpClip(F, B, 10, d) / 100, interpClip(F, C, 10, d) / 100};
  return interpClip(sp, c, 3, soc);
}

class EfrTest : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    S->FrqSpntExt.status = kStatusInactive;  // Efr.FrqSpnt 50
  }
};

TEST_F(EfrTest, TwoDimensionalBlendAgainstItsTruth) {
  // The raw target (before the rate limit) against the curves in double, over
  // a frequency sweep beyond both ends, at SOCs below, between and above the
  // breakpoints; the limit is 10 % of 1000 either way.
  for (float soc : {40.0f, 48.0f, 49.0f, 50.0f, 51.3f, 52.0f, 60.0f}) {
    EfrRun r;
    for (int k = -700; k <= 1000; ++k) {
      const float f = 50.0f + 0.001f * k;
      r.step(P, S, f, soc);
      const double d = static_cast<double>(f) - 50.0;
      if (std::fabs(std::fabs(d) - 0.015) < 1e-5) continue;  // float rounding of the dead-band edges
      const double want = 100.0 * efrTruth(d, soc);
      ASSERT_NEAR(r.st.PwrRawPrev, want, 1e-5 * std::fabs(want) + 2e-3) << soc << " " << f;
    }
  }
}

TEST_F(EfrTest, DeadBandDriftJumpAndSlopeBounds) {
  const float dt = 0.04f;
  EfrRun r;
  r.step(P, S, 50.0f, 50.0f);
  r.step(P, S, 50.0f, 50.0f);
  // In the dead band, inside the envelope (+-9): 1 % of the limit per second.
  r.st.PwrOut = 5.0f;
  EXPECT_NEAR(r.step(P, S, 50.01f, 50.0f), 5.0f - 100.0f * 0.01f * dt, 1e-5f);
  EXPECT_NEAR(r.step(P, S, 49.99f, 50.0f), 5.0f - 2 * 100.0f * 0.01f * dt, 1e-5f);
  // Leaving the dead band the output must move with the frequency's slope
  // (at least slope - 1 %), beyond its target and the envelope.
  r.step(P, S, 49.8f, 50.0f);
  EXPECT_NEAR(r.st.PwrOut, 4.92f + 100.0 * ((0.19 / dt) / 0.485 - 0.01) * dt, 5e-3);
  EXPECT_EQ(r.st.AtEnvelope, 1);
  // Outside the envelope it moves freely: to the target (38.1 at -0.2 Hz,
  // envelope 36.2 .. 40.0). With the frequency constant there it drifts by
  // 1 % per second toward the target.
  EXPECT_NEAR(r.step(P, S, 49.8f, 50.0f), 38.1f, 0.01f);
  r.st.PwrOut = 37.0f;
  EXPECT_NEAR(r.step(P, S, 49.8f, 50.0f), 37.0f + 100.0f * 0.01f * dt, 1e-4f);
  // A slow ramp with the output 0.5 below its target (inside the envelope):
  // the output rises by the frequency's slope / 0.485 plus 1 % per second.
  r.st.PwrOut = r.st.PwrRawPrev - 0.5f;
  float f = 49.8f;
  for (int n = 0; n < 3; ++n) {
    const float before = r.st.PwrOut;
    f -= 0.0005f;
    r.step(P, S, f, 50.0f);
    const double slope = (0.0005 / dt) / 0.485;
    EXPECT_NEAR(r.st.PwrOut - before, 100.0 * (slope + 0.01) * dt, 5e-3) << n;
  }
  // The jump from the dead band to 0.5 Hz below: the rise allowed in that
  // step is Lim x ((0.5 / dt) / 0.485 +- 0.01) x dt, just over Lim. A curve
  // of 300 % meets the upper bound; with the default 100 % the lower bound
  // (the output must follow the frequency's slope) takes it 3 % over Lim for
  // that step; outside the envelope it then moves freely to its target.
  for (float top : {100.0f, 300.0f}) {
    for (int c = 0; c < 3; ++c) setF(kP_Efr_PwrAtDataPcA + 10 * c, top);
    EfrRun j;
    for (int n = 0; n < 3; ++n) j.step(P, S, 50.0f, 50.0f);
    const double slope = (0.5 / dt) / 0.485;
    const double rise = 100.0 * (slope + (top > 100.0f ? 0.01 : -0.01)) * dt;
    EXPECT_NEAR(j.step(P, S, 49.5f, 50.0f), rise, 5e-3) << top;
    EXPECT_GT(rise, 100.0);
    EXPECT_NEAR(j.step(P, S, 49.5f, 50.0f), top, 1e-3f);
  }
}

TEST_F(EfrTest, ThirdSocPointFromTheNumberOfCurves) {
  // Two curves: the third SOC point is 100.0, one curve: 99.9 (the points
  // then stand as 48, 0, 99.9, used as they are).
  const struct {
    int curves;
    float soc;
    double sp[3];
  } cases[] = {{2, 75.0f, {48, 50, 100}}, {2, 100.0f, {48, 50, 100}}, {2, 49.0f, {48, 50, 100}},
               {1, 99.9f, {0, 0, 99.9}}, {1, 30.0f, {0, 0, 99.9}}, {3, 51.0f, {48, 50, 52}}};
  for (const auto& c : cases) {
    setI(kP_Efr_NoOfCurves, c.curves);
    EfrRun r;
    r.step(P, S, 49.9f, c.soc);
    const double d = static_cast<double>(49.9f) - 50.0;
    double want;
    if (c.curves == 1) {
      // SOC points 48, 0, 99.9: at or below 48 curve A; above it the
      // interval (0, 99.9) between curves B and C.
      const double b = efrTruth(d, 50.0), cc = efrTruth(d, 52.0);
      want = c.soc <= 48.0f ? efrTruth(d, 48.0) : b + (cc - b) * (c.soc - 0.0) / 99.9;
    } else {
      want = efrTruth(d, c.soc, c.sp);
    }
    EXPECT_NEAR(r.st.PwrRawPrev, 100.0 * want, 1e-3) << c.curves << " " << c.soc;
  }
}

TEST_F(EfrTest, DeliveryLimitRecoveryAndFlags) {
  setF(kP_Efr_MaxPwrDelTm, 2.0f);  // 50 steps
  setF(kP_Efr_RecoveryTm, 4.0f);   // 100 steps
  setI(kP_SocMgmt_EnaRestoreSoc, 1);
  setI(kP_Efr_DoSocMgmtInFrqDb, 1);
  EfrRun r;
  r.step(P, S, 50.0f, 45.0f);  // first entry: off
  r.step(P, S, 50.0f, 45.0f);  // responding from here (a transition leaves Active in its step)
  EXPECT_EQ(r.st.ChartState, kEfrResponding);
  r.step(P, S, 50.0f, 45.0f);
  EXPECT_EQ(r.inDb, 1);
  EXPECT_EQ(r.out.status, kStatusValid);
  // At the outermost point: saturated, delivering for 50 steps.
  int delivered = 0;
  for (int n = 0; n < 200 && r.st.ChartState != kEfrExhausted; ++n) {
    r.step(P, S, 49.5f, 45.0f);
    if (r.st.Active) ++delivered;
  }
  EXPECT_EQ(r.st.ChartState, kEfrExhausted);
  EXPECT_EQ(delivered, 51);  // the step into saturation, 49 counted steps and the step that exhausts
  r.step(P, S, 49.4f, 45.0f);
  EXPECT_EQ(r.st.Active, 0);
  EXPECT_EQ(r.out.status, kStatusInactive);
  EXPECT_EQ(r.out.f(), 0.0f);
  // Back in the dead band: recovery with the restore request until the SOC
  // is within 50 +- 0.5 or 100 steps have passed.
  r.step(P, S, 50.0f, 45.0f);
  EXPECT_EQ(r.st.ChartState, kEfrRecovery);
  EXPECT_EQ(r.restore, 1);
  EXPECT_EQ(r.inDb, 0);  // not active
  r.step(P, S, 50.0f, 49.6f);
  EXPECT_EQ(r.restore, 0);  // inside the band
  int steps = 1;
  while (r.st.ChartState == kEfrRecovery && steps < 500) r.step(P, S, 50.0f, 45.0f), ++steps;
  EXPECT_EQ(steps, 100);
  // A plant state other than 3 leaves the record inactive at 0 while the
  // chart runs on.
  r.ps = mrd_RecordI(0, 1, kPlantGen);
  r.step(P, S, 49.9f, 50.0f);
  EXPECT_EQ(r.st.Active, 1);
  EXPECT_EQ(r.out.status, kStatusInactive);
  EXPECT_EQ(r.out.f(), 0.0f);
}

TEST_F(EfrTest, MissingFrequencyHoldsTheTarget) {
  EfrRun r;
  for (int n = 0; n < 5; ++n) r.step(P, S, 49.8f, 50.0f);
  const float target = r.st.PwrRawPrev, envLo = r.st.EnvLo, envHi = r.st.EnvHi;
  for (float f : {1.0f, 0.0f, kNaN, -5.0f}) {
    r.step(P, S, f, 50.0f);
    EXPECT_EQ(r.st.PwrRawPrev, target) << f;
    EXPECT_EQ(r.st.EnvLo, envLo);
    EXPECT_EQ(r.st.EnvHi, envHi);
    EXPECT_FALSE(std::isnan(r.st.PwrOut));
  }
}

// ---- Ffr -----------------------------------------------------------------

struct FfrRun {
  FfrState st{};
  FfrState2 st2{};
  MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGrid);
  MardoSignalRecord out{};
  std::uint8_t restore = 9;
  std::int32_t ena = 1;
  FfrRun() { Ffr_init(&st); }
  float step(const MardoParameters* P, const MardoSignals* S, float f, float soc) {
    Ffr_step(P, S, ena, &ps, f, soc, &restore, &st2, &out, &st);
    return out.f();
  }
};

class FfrTest : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    S->FrqSpntExt.status = kStatusInactive;  // Ffr.FrqSpnt 50
    S->BatPwrAtDisAvail.set_f(500.0f);
  }
};

// The default Ffr characteristic in double, percent of the limit, with the
// dead band of form 0 or 1, extrapolated beyond both ends.
double ffrTruth(double d, int form) {
  const double dpLo = form == 1 ? 3.0 : 0.0, dpHi = form == 1 ? -3.0 : 0.0;
  const double x[15] = {-0.5, -0.4, -0.3, -0.2, -0.1, -0.015, -0.01499, 0, 0.01499, 0.015, 0.1, 0.2, 0.3, 0.4, 0.5};
  const double y[15] = {100, 80, 60, 40, 20, dpLo, 0, 0, 0, dpHi, -20, -40, -60, -80, -100};
  return interpExtrap(x, y, 15, d);
}

TEST_F(FfrTest, CharacteristicOfBothFormsAgainstItsTruth) {
  for (int form : {0, 1}) {
    setI(kP_Ffr_DbForm, form);
    FfrRun r;
    for (int n = 0; n < 3; ++n) r.step(P, S, 50.0f, 50.0f);  // delivering from the third step
    for (int k = -50; k <= 50; ++k) {
      const float f = 50.0f + 0.0137f * k;  // -0.685 .. +0.685 Hz, beyond both ends
      const float got = r.step(P, S, f, 50.0f);
      const double d = static_cast<double>(f) - 50.0;
      if (std::fabs(std::fabs(d) - 0.015) < 2e-5) continue;
      const double want = 100.0 * 0.01 * ffrTruth(d, form);  // limit 100
      EXPECT_NEAR(got, want, 1e-5 * std::fabs(want) + 1e-3) << form << " " << f;
    }
    // The extrapolating lookup gives a NaN frequency a NaN power; a NaN is
    // never outside the characteristic.
    EXPECT_TRUE(std::isnan(r.step(P, S, kNaN, 50.0f)));
    EXPECT_EQ(r.st.ChartState, kFfrResponding);
  }
  // The edge values: 8.24 % at -0.05 Hz (form 0), the segment starting at
  // 3 % at the edge (form 1), 120 % at -0.6 Hz.
  const struct {
    int form;
    float f;
    double pc;
  } edges[] = {{0, 49.95f, 20.0 * 0.035 / 0.085}, {1, 49.95f, 3.0 + 17.0 * 0.035 / 0.085}, {0, 49.4f, 120.0}, {1, 50.6f, -120.0}};
  for (const auto& e : edges) {
    setI(kP_Ffr_DbForm, e.form);
    FfrRun r;
    for (int n = 0; n < 3; ++n) r.step(P, S, 50.0f, 50.0f);
    EXPECT_NEAR(r.step(P, S, e.f, 50.0f), e.pc, 2e-3) << e.form << " " << e.f;
  }
}

TEST_F(FfrTest, EqualInnerOffsetsKeepTheDeadBandPowersFinite) {
  setI(kP_Ffr_DbForm, 1);
  setF(kP_Ffr_FrqOffsets + 3, -0.1f);  // U[3] = U[4]
  setF(kP_Ffr_FrqOffsets + 6, 0.1f);   // U[5] = U[6]
  for (float f : {49.5f, 49.9f, 49.985f, 50.0f, 50.015f, 50.2f, 51.0f}) {
    FfrRun r;
    r.step(P, S, 50.0f, 50.0f);
    r.step(P, S, f, 50.0f);
    EXPECT_TRUE(std::isfinite(r.step(P, S, f, 50.0f))) << f;
  }
}

TEST_F(FfrTest, TimeToPeriodEnd) {
  // TmToNextPeriod 300 s: thresholds at minute 25 and 55, strict.
  const struct {
    float m, s, want;
  } cases[] = {{0, 0, 1800},     {10, 30, 1170}, {24, 59, 301},   {25, 0, 2100}, {29, 59, 1801},
               {30, 0, 1800},    {54, 59, 301},  {55, 0, 2100},   {59, 59, 1801}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Ffr_TmToPeriodEnd(c.m, c.s, P), c.want) << c.m << ":" << c.s;
  EXPECT_TRUE(std::isnan(Ffr_TmToPeriodEnd(kNaN, 0, P)));  // the row m >= 30
  setF(kP_SocMgmt_TmToNextPeriod, 0.0f);
  EXPECT_FLOAT_EQ(Ffr_TmToPeriodEnd(29.0f, 0, P), 60.0f);
  EXPECT_FLOAT_EQ(Ffr_TmToPeriodEnd(59.0f, 0, P), 60.0f);
}

TEST_F(FfrTest, DeliveryLimitsRecoveryAndSocPeriods) {
  setF(kP_Ffr_PwrAtDisMaxTm, 2.0f);  // 50 steps discharging
  setF(kP_Ffr_PwrAtChrMaxTm, 3.0f);  // 75 steps charging
  setF(kP_Ffr_RecoveryTm, 4.0f);
  setI(kP_SocMgmt_EnaRestoreSoc, 1);
  for (float f : {49.5f, 50.5f}) {
    FfrRun r;
    for (int n = 0; n < 3; ++n) r.step(P, S, 50.0f, 50.0f);
    int delivered = 0;
    for (int n = 0; n < 300 && r.st.ChartState != kFfrExhausted; ++n) {
      r.step(P, S, f, 50.0f);
      if (r.st.Active) ++delivered;
    }
    EXPECT_EQ(delivered, f < 50.0f ? 51 : 76) << f;
    r.step(P, S, 49.95f, 45.0f);  // back within the characteristic
    EXPECT_EQ(r.st.ChartState, kFfrRecovery);
    EXPECT_EQ(r.restore, 1);
    int steps = 1;
    while (r.st.ChartState == kFfrRecovery && steps < 500) r.step(P, S, 49.95f, 45.0f), ++steps;
    EXPECT_EQ(steps, 101);  // the step into recovery and 100 counted steps
    r.step(P, S, 49.95f, 45.0f);
    EXPECT_EQ(r.restore, 0);
  }
  // SOC outside 40 .. 60 with power available: off until the half hour ends
  // (minute 0, second 0: 1800 s); a NaN SOC counts as outside.
  for (float soc : {65.0f, kNaN}) {
    FfrRun r;
    r.step(P, S, 50.0f, 50.0f);
    r.step(P, S, 50.0f, 50.0f);
    r.step(P, S, 49.9f, 50.0f);
    EXPECT_EQ(r.st.Active, 1);
    r.step(P, S, 49.9f, soc);
    EXPECT_EQ(r.st2.FfrSocMgmtReq, 1);
    EXPECT_FLOAT_EQ(r.st.PeriodTm, 1800.0f);
    int off = 0;
    while (r.st.SubState == 2 && off < 50000) r.step(P, S, 49.9f, 50.0f), ++off;
    EXPECT_EQ(off, 45000) << soc;       // the request ended in the target band, the period ran on
    EXPECT_EQ(r.st2.FfrSocMgmtReq, 0);
    r.step(P, S, 49.9f, 50.0f);
    EXPECT_EQ(r.st.Active, 1);
  }
  // Without available power the SOC is not checked.
  S->BatPwrAtDisAvail.set_f(0.0f);
  FfrRun r;
  for (int n = 0; n < 4; ++n) r.step(P, S, 49.9f, 90.0f);
  EXPECT_EQ(r.st.Active, 1);
  EXPECT_EQ(r.st2.FfrSocMgmtReq, 0);
  r.ps = mrd_RecordI(0, 1, kPlantInv);
  EXPECT_EQ(r.step(P, S, 49.9f, 90.0f), 0.0f);
  EXPECT_EQ(r.out.status, kStatusInactive);
}

TEST_F(FfrTest, ZeroOffsetIsSkipped) {
  // A zero in the fourth place moves the fifth forward; the last slot is 0,
  // so the last configured point lies at the setpoint.
  setF(kP_Ffr_FrqOffsets + 3, 0.0f);
  FfrRun r;
  r.step(P, S, 50.0f, 50.0f);
  // U = (-0.5, -0.4, -0.3, -0.1, 0.1 | 0.2, 0.3, 0.4, 0.5, 0): the point
  // -0.1 carries 40 %, 0.1 carries 20 %.
  r.step(P, S, 49.8f, 50.0f);
  EXPECT_NEAR(r.step(P, S, 49.8f, 50.0f), 100.0 * 0.01 * (60.0 + (40.0 - 60.0) * 0.5), 1e-3);
}

// ---- FCASCont ------------------------------------------------------------

struct FcasRun {
  FCASContState st{};
  MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGrid);
  MardoSignalRecord out{};
  std::int32_t ena = 1;
  FcasRun() { FCASCont_init(&st); }
  float step(const MardoParameters* P, const MardoSignals* S, float f) {
    FCASCont_step(P, S, ena, &ps, f, &out, &st);
    return out.f();
  }
  // The first entry and the arming.
  void arm(const MardoParameters* P, const MardoSignals* S) {
    step(P, S, 50.0f);
    step(P, S, 50.0f);
  }
};

class FcasTest : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    S->FrqSpntExt.status = kStatusInactive;  // Meas.FacNom 50
  }
};

TEST_F(FcasTest, CharacteristicAgainstItsTruth) {
  // Recovery offsets that never end a service: the fast raise runs its 60 s.
  setF(kP_FCASCont_FrqRecoverOffsets, 100.0f);
  setF(kP_FCASCont_FrqRecoverOffsets + 1, -100.0f);
  static const double x[10] = {-1, -0.15, 0.15, 1, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6};
  static const double y[10] = {100, 0, 0, -100, -100, -100, -100, -100, -100, -100};
  FcasRun r;
  r.arm(P, S);
  // Relative 1e-5 plus the breakpoints' rounding at 50 Hz (4e-6 Hz) times
  // the steepest slope (1000 / 0.85 per Hz).
  const double round = 4e-6 * 1000.0 / 0.85;
  EXPECT_NEAR(r.step(P, S, 49.7f), 1000.0 * 0.15 / 0.85, 1e-5 * 176.5 + round);  // about 17.6 %
  EXPECT_EQ(r.out.status, kStatusValid);
  for (int k = -300; k <= 300; ++k) {
    const float f = 50.0f + 0.007f * k;  // -2.1 .. +2.1 Hz, beyond both ends
    const float got = r.step(P, S, f);
    const double want = 10.0 * interpExtrap(x, y, 10, static_cast<double>(f) - 50.0);
    ASSERT_NEAR(got, want, 1e-5 * std::fabs(want) + round) << f;
  }
  // The extrapolating lookup gives a NaN frequency a NaN power.
  EXPECT_TRUE(std::isnan(r.step(P, S, kNaN)));
  EXPECT_EQ(r.out.status, kStatusValid);
}

TEST_F(FcasTest, ServicesOfAnUnderFrequencyEvent) {
  FcasRun r;
  r.arm(P, S);
  std::vector<int> fastEnd, slowStart, slowEnd, delayedStart, delayedEnd, activeEnd;
  std::uint8_t fp = 0, sp = 0, dp = 0, act = 0;
  for (int k = 0; k <= 15100; ++k) {
    r.step(P, S, 49.7f);
    if (k == 0) {
      EXPECT_EQ(r.st.Active, 1);
      EXPECT_EQ(r.st.FastPhase, kFcasRaise);
      EXPECT_EQ(r.st.SlowPhase, kFcasRaisePending);
      EXPECT_EQ(r.st.DelayedPhase, kFcasRaisePending);
    } else {
      if (r.st.FastPhase != fp && r.st.FastPhase == kFcasDone) fastEnd.push_back(k);
      if (r.st.SlowPhase != sp) (r.st.SlowPhase == kFcasRaise ? slowStart : slowEnd).push_back(k);
      if (r.st.DelayedPhase != dp) (r.st.DelayedPhase == kFcasRaise ? delayedStart : delayedEnd).push_back(k);
      if (act && !r.st.Active) activeEnd.push_back(k);
    }
    fp = r.st.FastPhase, sp = r.st.SlowPhase, dp = r.st.DelayedPhase, act = r.st.Active;
  }
  // 60 s, 6 s to 300 s, 60 s to 600 s; Active falls once all are done.
  EXPECT_EQ(fastEnd, std::vector<int>{1500});
  EXPECT_EQ(slowStart, std::vector<int>{150});
  EXPECT_EQ(slowEnd, std::vector<int>{7500});
  EXPECT_EQ(delayedStart, std::vector<int>{1500});
  EXPECT_EQ(delayedEnd, std::vector<int>{15000});
  EXPECT_EQ(activeEnd, std::vector<int>{15001});
  EXPECT_EQ(r.out.status, kStatusInactive);
  // Re-armed only inside fSet - 0.1 .. fSet + 0.1.
  r.step(P, S, 49.89f);
  EXPECT_EQ(r.st.EnState, kFcasEvent);
  r.step(P, S, 49.91f);
  EXPECT_EQ(r.st.EnState, kFcasArmed);
}

TEST_F(FcasTest, EarlyRecoveryKeysOffAndTheStrictEdge) {
  {
    // Recovering above fSet - 0.1 ends every raise service at once.
    FcasRun r;
    r.arm(P, S);
    for (int k = 0; k < 200; ++k) r.step(P, S, 49.7f);
    EXPECT_EQ(r.st.SlowPhase, kFcasRaise);
    r.step(P, S, 49.95f);
    EXPECT_TRUE(r.st.FastDone && r.st.SlowDone && r.st.DelayedDone);
    r.step(P, S, 49.95f);
    EXPECT_EQ(r.st.EnState, kFcasArmed);
    EXPECT_EQ(r.st.Active, 0);
  }
  {
    // Every raise key 0: all done at once, never active, re-armed inside the band.
    setI(kP_FCASCont_EnaFastRaise, 0);
    setI(kP_FCASCont_EnaSlowRaise, 0);
    setI(kP_FCASCont_EnaDelayedRaise, 0);
    FcasRun r;
    r.arm(P, S);
    r.step(P, S, 49.7f);
    EXPECT_EQ(r.st.EnState, kFcasEvent);
    EXPECT_EQ(r.st.Active, 0);
    r.step(P, S, 49.7f);
    EXPECT_EQ(r.st.EnState, kFcasEvent);
    r.step(P, S, 50.0f);
    EXPECT_EQ(r.st.EnState, kFcasArmed);
    // The lower services still start on an over-frequency.
    r.step(P, S, 50.5f);
    EXPECT_EQ(r.st.FastPhase, kFcasLower);
    EXPECT_EQ(r.st.Active, 1);
  }
  {
    // An offset that sums exactly: 50 + 0.25 is no event, a little more is.
    setF(kP_FCASCont_FrqOffsets + 2, 0.25f);
    FcasRun r;
    r.arm(P, S);
    r.step(P, S, 50.25f);
    EXPECT_EQ(r.st.EnState, kFcasArmed);
    r.step(P, S, 50.2501f);
    EXPECT_EQ(r.st.EnState, kFcasEvent);
    // Not grid-connected: inactive at 0 while the chart runs.
    r.ps = mrd_RecordI(0, 1, kPlantGen);
    EXPECT_EQ(r.step(P, S, 50.5f), 0.0f);
    EXPECT_EQ(r.out.status, kStatusInactive);
    EXPECT_EQ(r.st.Active, 1);
    // Disabled: back to the disabled state.
    r.ena = 0;
    r.step(P, S, 50.5f);
    EXPECT_EQ(r.st.OuterState, kFcasDisabled);
    EXPECT_EQ(r.st.Active, 0);
  }
}

// ---- DS3 -----------------------------------------------------------------

struct Ds3Run {
  DS3State st{};
  MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGrid);
  MardoSignalRecord out{}, out15{};
  MardoSignalRecord none{};
  std::uint16_t droop = 0;
  Ds3Run() { DS3_init(&st); }
  float step(const MardoParameters* P, const MardoSignals* S, float f) {
    out15.status = 7;
    DS3_step(P, S, 0, &ps, f, &none, &none, &none, 0, 0, 0, 0, droop, &out, &out15, &st);
    return out.f();
  }
};

class Ds3Test : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    setI(kP_DS3_Ena, 1);
    S->FrqSpntExt.status = kStatusInactive;
  }
};

TEST_F(Ds3Test, TrajectoryAgainstItsTruthAndItsEdges) {
  static const double x[4] = {49.5, 49.8, 50.2, 50.5};
  static const double y[4] = {50000, 0, 0, -50000};
  Ds3Run r;
  for (int k = -200; k <= 200; ++k) {
    const float f = 50.0f + 0.005f * k;
    const double want = interpClip(x, y, 4, static_cast<double>(f));
    // No rate limit here (1e6 x 16.67 per s); relative 1e-5 plus the
    // triggers' rounding at 50 Hz (4e-6 Hz) times the slope 50000 / 0.3 Hz.
    ASSERT_NEAR(r.step(P, S, f), want, 1e-5 * std::fabs(want) + 4e-6 * 50000.0 / 0.3) << f;
    ASSERT_EQ(r.out.status, kStatusValid);
  }
  EXPECT_EQ(r.out15.status, 0u);  // the unread place is cleared
  const struct {
    float f, ext;
    std::uint32_t extStatus;
    float want;
  } cases[] = {{49.65f, 50.0f, 1, 25000.0f}, {49.5f, 50.0f, 1, 50000.0f}, {48.0f, 50.0f, 1, 50000.0f},
               {49.8f, 50.0f, 1, 0.0f},      {50.2f, 50.0f, 1, 0.0f},     {50.0f, 50.0f, 1, 0.0f},
               {kNaN, 50.0f, 1, -50000.0f},  {49.75f, 50.1f, 0, 25000.0f}, {49.9f, 50.1f, 0, 0.0f}};
  for (const auto& c : cases) {
    Ds3Run q;
    S->FrqSpntExt = mrd_RecordF(c.extStatus, 2, c.ext);
    EXPECT_NEAR(q.step(P, S, c.f), c.want, 1.0f) << c.f << " " << c.ext;  // 4e-6 Hz x 50000 / 0.3 Hz
  }
}

TEST_F(Ds3Test, RateStartPhaseDroopHoldAndPlantState) {
  setF(kP_DS3_PwrAtRateMax, 3.0f);  // 50 per second, 2 a step
  Ds3Run r;
  EXPECT_NEAR(r.step(P, S, 49.5f), 2.0f, 1e-4f);
  EXPECT_NEAR(r.step(P, S, 49.5f), 4.0f, 1e-4f);
  S->CtrlStartPhase.set_i(2);  // no limit: at the target in one step
  EXPECT_EQ(r.step(P, S, 49.5f), 50000.0f);
  S->CtrlStartPhase.set_i(5);
  // The droop active without priority: the output holds whatever the frequency.
  r.droop = 1;
  EXPECT_EQ(r.step(P, S, 50.5f), 50000.0f);
  setI(kP_FrqDroop_EnaPrioFrqResp, 1);
  EXPECT_NEAR(r.step(P, S, 50.5f), 49998.0f, 1e-2f);
  // Not grid-connected: inactive, ramping toward 0.
  r.ps = mrd_RecordI(0, 1, kPlantGen);
  EXPECT_NEAR(r.step(P, S, 49.0f), 49996.0f, 1e-2f);
  EXPECT_EQ(r.out.status, kStatusInactive);
}

// ---- Moving the setpoint with the frequency ------------------------------

TEST_F(Services, MovingTheSetpointWithTheFrequencyLeavesEveryServiceUnchanged) {
  S->BatPwrAtDisAvail.set_f(500.0f);
  setI(kP_DS3_Ena, 1);
  EfrRun efrA, efrB;
  FfrRun ffrA, ffrB;
  FcasRun fcasA, fcasB;
  Ds3Run dsA, dsB;
  const float shift = 0.2f;
  for (int k = -400; k <= 400; ++k) {
    const float f = 50.0f + 0.0019f * k;
    const float g = f + shift;
    S->FrqSpntExt = mrd_RecordF(0, 2, 50.0f);
    efrA.step(P, S, f, 50.0f);
    const float a1 = ffrA.step(P, S, f, 50.0f), a2 = fcasA.step(P, S, f), a3 = dsA.step(P, S, f);
    S->FrqSpntExt = mrd_RecordF(0, 2, 50.0f + shift);
    efrB.step(P, S, g, 50.0f);
    const float b1 = ffrB.step(P, S, g, 50.0f), b2 = fcasB.step(P, S, g), b3 = dsB.step(P, S, g);
    // The breakpoints' rounding near 50 Hz (4e-6 Hz) times the steepest slopes.
    EXPECT_NEAR(efrA.st.PwrRawPrev, efrB.st.PwrRawPrev, 0.05f) << f;
    EXPECT_NEAR(a1, b1, 0.05f) << f;
    EXPECT_NEAR(a2, b2, 0.05f) << f;
    EXPECT_NEAR(a3, b3, 2.0f) << f;  // 50000 over 0.3 Hz
    EXPECT_EQ(fcasA.st.EnState, fcasB.st.EnState);
  }
}

// ---- SocMgmt -------------------------------------------------------------

struct SocRun {
  SocMgmtState st{};
  MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGrid);
  MardoSignalRecord out{};
  std::int32_t ena = 1;
  std::uint8_t restore = 0, req = 0;
  SocRun() { SocMgmt_init(&st); }
  float step(const MardoParameters* P, const MardoSignals* S) {
    SocMgmt_step(P, ena, &ps, S, restore, req, &out, &st);
    return out.f();
  }
};

TEST_F(Services, SocMgmtTargetsAndTheFiveSecondRamp) {
  const struct {
    float soc;
    std::uint8_t req, restore;
    float want;
  } cases[] = {{50.0f, 1, 0, -100.0f}, {49.0f, 1, 0, -100.0f}, {50.1f, 1, 0, 100.0f},
               {30.0f, 0, 1, -1000.0f}, {70.0f, 1, 1, 1000.0f}, {70.0f, 0, 0, 0.0f}};
  for (const auto& c : cases) {
    SocRun r;
    S->BatSocPc.set_f(c.soc);
    r.req = c.req;
    r.restore = c.restore;
    EXPECT_FLOAT_EQ(r.step(P, S), c.want) << c.soc;  // the first step passes the target
    EXPECT_EQ(r.out.status, c.want != 0.0f ? kStatusValid : kStatusInactive);
  }
  // A request beginning: 100 in 5 s (0.8 a step) until within 1 of the target.
  S->BatSocPc.set_f(45.0f);
  SocRun r;
  r.step(P, S);
  r.req = 1;
  for (int k = 0; k < 124; ++k) ASSERT_NEAR(r.step(P, S), -0.8f * (k + 1), 1e-3f) << k;
  EXPECT_FLOAT_EQ(r.step(P, S), -100.0f);
  EXPECT_EQ(r.st.ChartState, kSocMgmtSteady);
  // A second change during a ramp restarts it from the present output.
  r.req = 0;
  for (int k = 0; k < 10; ++k) r.step(P, S);
  EXPECT_NEAR(r.out.f(), -92.0f, 1e-3f);
  EXPECT_EQ(r.out.status, kStatusInactive);
  r.req = 1;
  EXPECT_NEAR(r.step(P, S), -92.0f - 8.0f / 5.0f * 0.04f, 1e-4f);
  EXPECT_EQ(r.st.RampCount, 0u);
  // At another sample time the ramp still ends after 125 steps.
  MardoSampleTime = 0.01f;
  SocRun q;
  q.step(P, S);
  q.req = 1;
  for (int k = 0; k < 125; ++k) q.step(P, S);
  EXPECT_NEAR(q.out.f(), -0.2f * 125, 1e-3f);
  EXPECT_FLOAT_EQ(q.step(P, S), -100.0f);
}

TEST_F(Services, SocMgmtInconsistentKeysDisableIt) {
  S->BatSocPc.set_f(40.0f);
  const struct {
    int key;
    float v;
  } cases[] = {{kP_SocMgmt_SocLimHiPc, 39.0f}, {kP_SocMgmt_HysPc, 25.0f}, {kP_SocMgmt_PwrAtChrMaxPc, 100.5f},
               {kP_SocMgmt_PwrAtDisMaxPc, kNaN}, {kP_SocMgmt_SocLimLoPc, kNaN}};
  for (const auto& c : cases) {
    const float keep = P->f(c.key);
    setF(c.key, c.v);
    SocRun r;
    r.req = 1;
    r.step(P, S);
    EXPECT_EQ(r.out.status, kStatusInactive) << c.key;
    EXPECT_EQ(r.out.f(), 0.0f);
    setF(c.key, keep);
  }
  SocRun r;
  r.req = 1;
  r.ps = mrd_RecordI(0, 1, kPlantInv);
  r.step(P, S);
  EXPECT_EQ(r.out.status, kStatusInactive);
}

// ---- ResPwrMngmt ---------------------------------------------------------

struct ResRun {
  ResPwrMngmtState st{};
  MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGen);
  MardoSignalRecord pss = mrd_RecordI(0, 1, 0);
  MardoSignalRecord gen{}, ramp{}, req{}, pvMin{}, batLow{};
  std::uint8_t over = 9, low = 9;
  std::int32_t ena = 1;
  ResRun() { ResPwrMngmt_init(&st); }
  void step(const MardoParameters* P, const MardoSignals* S) {
    ResPwrMngmt_step(ena, &ps, &pss, S, P, &gen, &ramp, &req, &pvMin, &over, &low, &batLow, &st);
  }
};

class ResTest : public mardo_test::MardoBlock {
 protected:
  void SetUp() override {
    MardoBlock::SetUp();
    S->GenPwrAtNom.set_f(1000.0f);
    S->BatPwrAtNomRes.set_f(500.0f);
  }
};

TEST_F(ResTest, RequiredReserveTargetAndSetpoint) {
  ResRun r;
  r.step(P, S);
  EXPECT_FLOAT_EQ(r.req.f(), 150.0f);  // -345, raised to 10, then to 100 + 50
  EXPECT_FLOAT_EQ(r.ramp.f(), -900.0f);
  EXPECT_FLOAT_EQ(r.gen.f(), -50.0f);
  EXPECT_EQ(r.ramp.status, kStatusValid);
  EXPECT_EQ(r.gen.status, kStatusInactive);  // power-management mode 0
  EXPECT_EQ(r.req.status, kStatusValid);
  EXPECT_EQ(r.pvMin.status, kStatusValid);
  // The lower bounds of the required reserve by mode, without the check.
  setI(kP_ResPwrMngmt_EnaParamCheck, 0);
  const struct {
    int mode;
    float want;
  } bounds[] = {{0, 10.0f}, {1, 1.0f}, {2, 0.0f}, {3, -345.0f}};
  for (const auto& c : bounds) {
    setI(kP_ResPwrMngmt_MinDsrCalcMode, c.mode);
    ResRun q;
    q.step(P, S);
    EXPECT_FLOAT_EQ(q.req.f(), c.want) << c.mode;
  }
  // Threshold mode 2: the setpoint is valid, at least -(50 + 350).
  setI(kP_ResPwrMngmt_EnaParamCheck, 1);
  setI(kP_ResPwrMngmt_MinDsrCalcMode, 0);
  setI(kP_ResPwrMngmt_PwrMngmtMode, 2);
  ResRun m;
  m.step(P, S);
  EXPECT_EQ(m.gen.status, kStatusValid);
  EXPECT_FLOAT_EQ(m.gen.f(), -400.0f);
  // Enable 0: the generator records inactive, the other two valid.
  ResRun d;
  d.ena = 0;
  d.step(P, S);
  EXPECT_EQ(d.gen.status, kStatusInactive);
  EXPECT_EQ(d.ramp.status, kStatusInactive);
  EXPECT_EQ(d.req.status, kStatusValid);
  EXPECT_EQ(d.pvMin.status, kStatusValid);
}

TEST_F(ResTest, HandOverRampsOverTheTransitionTime) {
  ResRun r;
  r.step(P, S);
  r.pss = mrd_RecordI(0, 1, kSubHandOver);
  r.step(P, S);
  EXPECT_FLOAT_EQ(r.gen.f(), -10.0f);
  EXPECT_EQ(r.gen.status, kStatusValid);
  const float perStep = 890.0f / 20.0f * 0.04f;
  EXPECT_NEAR(r.ramp.f(), -900.0f + perStep, 1e-3f);
  int n = 1;
  while (r.st.RampState == kResPwrRamping && n < 1000) r.step(P, S), ++n;
  EXPECT_NEAR(n, 500, 1);  // 20 s
  EXPECT_NEAR(r.ramp.f(), -10.0f, 1e-3f);
  // Outside plant states 1 and 2 the target holds.
  r.ps = mrd_RecordI(0, 1, kPlantGrid);
  r.step(P, S);
  EXPECT_NEAR(r.ramp.f(), -10.0f, 1e-3f);
  EXPECT_EQ(r.ramp.status, kStatusInactive);
}

TEST_F(ResTest, BatteryReserveFlagDebounce) {
  ResRun r;
  r.ps = mrd_RecordI(0, 1, kPlantInv);
  r.step(P, S);
  EXPECT_EQ(r.batLow.i(), 0);
  // 325 - 400 <= 10 from here: set 90 s later.
  S->BatPwrAtMeas.set_f(400.0f);
  // The change step sets the timer to 0 and the next adds the change step's
  // increment of 0: the sums of 0.04 start two steps after the change.
  auto stepsTo = [](float t) {
    float sum = 0.0f;
    int k = 2;
    while (sum < t) sum += 0.04f, ++k;
    return k;
  };
  int n = 0;
  do r.step(P, S), ++n;
  while (r.batLow.i() == 0 && n < 5000);
  EXPECT_EQ(n, stepsTo(90.0f));
  EXPECT_EQ(r.batLow.kind, kKindInt);
  S->BatPwrAtMeas.set_f(0.0f);
  n = 0;
  do r.step(P, S), ++n;
  while (r.batLow.i() == 1 && n < 5000);
  EXPECT_EQ(n, stepsTo(5.0f));
}

// ---- DynInvMngmt, InvStby ------------------------------------------------

TEST_F(Services, DynInvMngmtRequirementByPlantState) {
  DynInvMngmtState st{};
  MardoSignalRecord out{};
  MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantInv);
  S->BatPwrAtNomGf.set_f(10.0f);
  DynInvMngmt_step(1, &ps, S, P, &out, &st);
  EXPECT_NEAR(out.f(), 4.0f, 1e-5f);  // 100 per second toward 20
  for (int n = 0; n < 10; ++n) DynInvMngmt_step(1, &ps, S, P, &out, &st);
  EXPECT_NEAR(out.f(), 20.0f, 1e-5f);
  S->BatPwrAtNomGf.set_f(5.0f);  // falling: the requirement keeps its highest value
  DynInvMngmt_step(1, &ps, S, P, &out, &st);
  EXPECT_NEAR(out.f(), 20.0f, 1e-5f);
  // Grid-connected: generator, battery and grid shares.
  ps = mrd_RecordI(0, 1, kPlantGrid);
  S->GenPwrAtNom.set_f(1.0f);
  S->GridPwrAtNom.set_f(2.0f);
  for (int n = 0; n < 20; ++n) DynInvMngmt_step(1, &ps, S, P, &out, &st);
  EXPECT_NEAR(out.f(), 16.0f, 1e-5f);
  ps.status = kStatusInactive;  // the previous value, inactive
  S->GridPwrAtNom.set_f(200.0f);
  DynInvMngmt_step(1, &ps, S, P, &out, &st);
  EXPECT_EQ(out.status, kStatusInactive);
  EXPECT_NEAR(out.f(), 16.0f, 1e-5f);
  DynInvMngmt_step(0, &ps, S, P, &out, &st);
  EXPECT_EQ(out.status, kStatusValid);
  EXPECT_EQ(out.f(), 1000000.0f);
}

TEST_F(Services, InvStbyAfterTheStandbyTimeAndItsRelease) {
  S->PlantOpMode.set_i(kOpNormal);
  S->BatPwrAtNom.set_f(100.0f);
  const MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGrid);
  auto run = [&](InvStbyState& st, float a, float b) {
    std::uint8_t flag = 9, active = 9;
    InvStby_step(S, P, &ps, a, b, 0.0f, &flag, &active, &st);
    return active;
  };
  {
    InvStbyState st{};
    InvStby_init(&st);
    for (int n = 0; n < 300; ++n) ASSERT_EQ(run(st, 0.0f, 0.0f), 0) << n;  // mode 0: never
  }
  setI(kP_Dispatch_InvStbyMode, 1);
  InvStbyState st{};
  InvStby_init(&st);
  EXPECT_EQ(run(st, 5.0f, 0.0f), 0);  // the first step
  // Zero from step n: the timer is 0 on it and adds 0.04 from the next.
  float sum = 0.0f;
  int want = 0;
  while (sum < 5.0f) sum += 0.04f, ++want;
  int n = 0;
  while (run(st, 0.0f, 3.0f) == 0 && n < 1000) ++n;
  EXPECT_EQ(n, want);
  EXPECT_EQ(want, 126);
  // The condition ends: the flag stays for this step and 12 more.
  int held = 0;
  while (run(st, 1.0f, 0.0f) == 1 && held < 100) ++held;
  EXPECT_EQ(held, 13);
  // The enhanced frequency response on keeps the inverters on line.
  setI(kP_Efr_Ena, 1);
  for (int k = 0; k < 300; ++k) ASSERT_EQ(run(st, 0.0f, 0.0f), 0);
  // The flag byte no block reads: standby with both controllers' ramps at zero.
  setI(kP_Efr_Ena, 0);
  setF(kP_Dispatch_TmToStby, 0.0f);
  InvStby_update(1, 1, &st);
  std::uint8_t flag = 0, active = 0;
  InvStby_step(S, P, &ps, 0.0f, 0.0f, 0.0f, &flag, &active, &st);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(flag, 1);
}

// ---- Restored charts ------------------------------------------------------

TEST_F(Services, RestoredChartsOutOfRangeRestart) {
  // Each chart, started, with a state out of its range: the check restarts
  // it once; a chart in range is left alone.
  EfrState efr{};
  efr.ChartStarted = 1;
  efr.ChartState = 6;
  FfrState ffr{};
  ffr.ChartStarted = 1;
  ffr.ChartState = 0;
  FCASContState fcas{};
  fcas.ChartStarted = 1;
  fcas.OuterState = kFcasEnabled;
  fcas.EnState = kFcasEvent;
  fcas.FastPhase = kFcasDone;
  fcas.SlowPhase = 9;
  fcas.DelayedPhase = kFcasLower;
  SocMgmtState soc{};
  soc.ChartActive = 1;
  soc.ChartState = 3;
  ResPwrMngmtState res{};
  res.Started = 1;
  res.RampState = 0;
  EXPECT_TRUE(Efr_check(&efr));
  EXPECT_TRUE(Ffr_check(&ffr));
  EXPECT_TRUE(FCASCont_check(&fcas));
  EXPECT_TRUE(SocMgmt_check(&soc));
  EXPECT_TRUE(ResPwrMngmt_check(&res));
  EXPECT_EQ(efr.ChartStarted + ffr.ChartStarted + fcas.ChartStarted + soc.ChartActive + res.Started, 0);
  EXPECT_EQ(efr.FirstFrq, 1);
  EXPECT_FALSE(Efr_check(&efr) || Ffr_check(&ffr) || FCASCont_check(&fcas) || SocMgmt_check(&soc) ||
               ResPwrMngmt_check(&res));
  // Run a few steps: every chart in range stays as it is.
  EfrRun e;
  FcasRun c;
  for (int n = 0; n < 5; ++n) e.step(P, S, 49.0f, 50.0f), c.step(P, S, 49.0f);
  EXPECT_FALSE(Efr_check(&e.st));
  EXPECT_FALSE(FCASCont_check(&c.st));
  EXPECT_EQ(c.st.EnState, kFcasEvent);
}

// ---- Non-numbers through every block of this file -------------------------
// (run in the sanitizer build: no table is ever indexed outside its bounds)

TEST_F(Services, NonNumbersAndUnsortedTablesThroughEveryBlock) {
  const float odd[] = {kNaN, kInf, -kInf, 0.0f, -1e30f, 1e30f, 50.0f};
  // Unsorted and NaN keys as a configuration file may hold them.
  setF(kP_Prl_FrqOffsets, 0.3f);
  setF(kP_Prl_FrqOffsets + 1, kNaN);
  setF(kP_Prl_FrqDbLo, 0.05f);
  setF(kP_FrtDetection_FilterTm, kNaN);
  setF(kP_GenMinLoad_RampTmGenPwrAtNom, -1.0f);
  setF(kP_SpntRamp_GenPwrMngmtTransRamp, 0.0f);
  const float unsorted[10] = {0.3f, kNaN, -0.2f, 0.3f, 0.0f, -kInf, 0.1f, kNaN, 1e30f, -0.3f};
  for (int j = 0; j < 10; ++j) {
    setF(kP_Efr_FrqOffsets + j, unsorted[j]);
    setF(kP_Efr_PwrAtDataPcB + j, unsorted[9 - j]);
    setF(kP_Ffr_FrqOffsets + j, unsorted[(j + 3) % 10]);
    setF(kP_Ffr_PwrAtDataPc + j, unsorted[j]);
    setF(kP_FCASCont_FrqOffsets + j, unsorted[(j + 5) % 10]);
    setF(kP_FCASCont_PwrAtDataPc + j, unsorted[(j + 1) % 10]);
  }
  setF(kP_Efr_SocBreakpoints + 1, kNaN);
  setI(kP_Ffr_DbForm, 1);
  setF(kP_DS3_UnderFrqTrajectory, kNaN);
  setF(kP_DS3_OverFrqTrajectory, -0.3f);
  setF(kP_SocMgmt_TmToNextPeriod, kNaN);
  setF(kP_Efr_MaxPwrDelTm, kNaN);
  S->PlantOpMode.set_i(kOpNormal);
  FrtRun frt;
  EgyRun egy;
  PrlRun prl;
  SrlState srl{};
  GenRun gen;
  GenTransRampState gtr{};
  GenTransRamp_init(&gtr);
  MardoSignalRecord o[5], gt{};
  const MardoSignalRecord ps = mrd_RecordI(0, 1, kPlantGrid);
  EfrRun efr[2];
  FfrRun ffr;
  FcasRun fcas;
  Ds3Run ds3;
  SocRun soc;
  ResRun res[2];
  res[1].ps = mrd_RecordI(0, 1, kPlantInv);
  DynInvMngmtState dyn{};
  InvStbyState stby{};
  InvStby_init(&stby);
  setI(kP_Dispatch_InvStbyMode, 2);
  const auto setInputs = [&](float v) {
    for (MardoSignalRecord* r : {&S->PoiVtg, &S->PoiVtgA, &S->PoiVtgPhAvg, &S->BatEgyDisAvail, &S->LoadPwrAt,
                                 &S->LoadPwrAtAvg, &S->BatSocPc, &S->PvPwrAtMeas, &S->BatPwrAtNomSrl,
                                 &S->BatPwrAtNomPrl, &S->BatPwrAtDisAvail, &S->BatPwrAtChrAvail, &S->SrlRefA,
                                 &S->SrlRefB, &S->SrlRefC, &S->GenPwrAtNom, &S->GenPwrAtMeas, &S->GenRefA,
                                 &S->GenRefB, &S->FrqSpntExt, &S->PvPwrAtOfs, &S->GenPwrAtMin, &S->BatPwrAtNomRes,
                                 &S->BatPwrAtMeas, &S->BatPwrAtNomGf, &S->GridPwrAtNom, &S->BatPwrAtNom})
      r->set_f(v);
  };
  const auto stepAll = [&](float v, int n) {
    // The point and curve counts of a restored or damaged block, outside
    // their ranges, on alternate steps.
    setI(kP_Efr_NoOfPoints, n % 2 ? 0 : 50);
    setI(kP_Efr_NoOfCurves, n % 2 ? -4 : 9);
    for (EfrRun& e : efr) e.step(P, S, v, v);
    ffr.step(P, S, v, v);
    fcas.step(P, S, v);
    ds3.step(P, S, v);
    soc.req = 1;
    soc.step(P, S);
    for (ResRun& rr : res) rr.step(P, S);
    DynInvMngmt_step(1, &ps, S, P, &o[0], &dyn);
    std::uint8_t flag = 0, act = 0;
    InvStby_step(S, P, &ps, v, v, v, &flag, &act, &stby);
    EXPECT_TRUE(act == 0 || act == 1);
    frt.step(P, S);
    EXPECT_TRUE(frt.out.i() == 0 || frt.out.i() == 1);
    egy.step(P, S);
    EXPECT_TRUE(egy.dom == 0 || egy.dom == 1);
    prl.step(P, S, v, v);
    Srl_step(1, P, &ps, S, &o[0], &o[1], &o[2], &o[3], &o[4], &srl);
    gen.step(P, S);
    GenTransRamp_step(&gen.rec, &o[0], S, P, &gt, &gtr);
  };
  for (float v : odd) {
    setInputs(v);
    S->TimeMinute.set_i(-7);  // read as unsigned: a large minute
    for (int n = 0; n < 30; ++n) stepAll(v, n);
    // Numbers again: the power requests of the services are numbers in the
    // next step (not Ffr's: NaN points of its curve make it NaN by setting).
    setInputs(50.0f);
    stepAll(50.0f, 0);
    const struct {
      const char* what;
      float value;
    } outs[] = {{"Efr", efr[0].out.f()}, {"Efr B", efr[1].out.f()}, {"FCASCont", fcas.out.f()},
                {"DS3", ds3.out.f()}, {"SocMgmt", soc.out.f()}, {"ResPwrMngmt", res[0].ramp.f()},
                {"ResPwrMngmt inv", res[1].ramp.f()}, {"Prl", prl.p.f()}, {"GenMinLoad", gen.rec.f()},
                {"GenTransRamp", gt.f()}, {"Srl", o[0].f()}};
    for (const auto& c : outs) EXPECT_TRUE(std::isfinite(c.value)) << c.what << " after " << v;
  }
}

}  // namespace
