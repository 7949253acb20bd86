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

}  // namespace
