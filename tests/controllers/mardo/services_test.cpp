// The FRT detection and the energy management, each block on its own: the
// band and its delays, the gate, the filters; the autonomy with its cap and
// the rules for inverter-led operation.
#include <cmath>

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

// ---- Non-numbers through every block of this file -------------------------

TEST_F(Services, NonNumbersAndUnsortedTablesThroughEveryBlock) {
  const float odd[] = {kNaN, kInf, -kInf, 0.0f, -1e30f, 1e30f, 50.0f};
  // Unsorted and NaN keys as a configuration file may hold them.
  setF(kP_Prl_FrqOffsets, 0.3f);
  setF(kP_Prl_FrqOffsets + 1, kNaN);
  setF(kP_Prl_FrqDbLo, 0.05f);
  setF(kP_FrtDetection_FilterTm, kNaN);
  setF(kP_GenMinLoad_RampTmGenPwrAtNom, -1.0f);
  setF(kP_SpntRamp_GenPwrMngmtTransRamp, 0.0f);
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
  for (float v : odd) {
    for (MardoSignalRecord* r : {&S->PoiVtg, &S->PoiVtgA, &S->PoiVtgPhAvg, &S->BatEgyDisAvail, &S->LoadPwrAt,
                                 &S->LoadPwrAtAvg, &S->BatSocPc, &S->PvPwrAtMeas, &S->BatPwrAtNomSrl,
                                 &S->BatPwrAtNomPrl, &S->BatPwrAtDisAvail, &S->BatPwrAtChrAvail, &S->SrlRefA,
                                 &S->SrlRefB, &S->SrlRefC, &S->GenPwrAtNom, &S->GenPwrAtMeas, &S->GenRefA,
                                 &S->GenRefB, &S->FrqSpntExt})
      r->set_f(v);
    for (int n = 0; n < 30; ++n) {
      frt.step(P, S);
      EXPECT_TRUE(frt.out.i() == 0 || frt.out.i() == 1);
      egy.step(P, S);
      EXPECT_TRUE(egy.dom == 0 || egy.dom == 1);
      prl.step(P, S, v, v);
      Srl_step(1, P, &ps, S, &o[0], &o[1], &o[2], &o[3], &o[4], &srl);
      gen.step(P, S);
      GenTransRamp_step(&gen.rec, &o[0], S, P, &gt, &gtr);
    }
  }
}

}  // namespace
