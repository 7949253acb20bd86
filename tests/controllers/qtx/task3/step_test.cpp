// The QTX task-3 step through the wrapper: its scheduling, the start values
// after set-up, twenty runs of the DC/DC supervision with two units, bounds
// that keep every output finite, and the restore check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "../qtx_case_block.hpp"

namespace {

using namespace korva;
using namespace korva::qtxtest;

template <class T>
bool all_zero(const T& t) {
  const auto* p = reinterpret_cast<const uint8_t*>(&t);
  for (std::size_t i = 0; i < sizeof t; ++i)
    if (p[i] != 0) return false;
  return true;
}

// A set-up block of instance 0 in case storage (the defaults, logging to
// the console) with units configured as the configuration reader does it.
struct Block : QtxCaseBlock {
  explicit Block(uint32_t units) {
    b()->hdr.DcDc_Count = units;
    qtx_put<uint8_t>(b(), kSt_DcDc_UntMsk, static_cast<uint8_t>((1u << units) - 1u));
    b()->par.DcCfgMod = units > 0 ? 2 : b()->par.DcCfgMod;
    in.DcDcEna = 1;
  }
  QtxTask3Sup sup() { return qtx_rec_get<QtxTask3Sup>(b()); }
  int32_t S() { return qtx_get<int32_t>(b(), kSt_DcDc_SysSta); }
  int32_t C() { return qtx_get<int32_t>(b(), kSt_DcDc_SysChartCode); }
};

TEST(QtxTask3Step, RunsOnEvery600thCallAndTheDisableWordSkipsIt) {
  Block k(2);
  while (k.calls < 599) k.call();
  EXPECT_EQ(k.S(), 0);
  EXPECT_EQ(k.sup().SysChart.Entered, 0);
  k.call();  // the 600th call: the first run enters the system chart
  EXPECT_EQ(k.S(), 2);
  EXPECT_EQ(k.C(), 1);
  while (k.calls < 1199) k.call();
  EXPECT_EQ(k.C(), 1);
  k.call();  // the 1200th: the second run
  EXPECT_EQ(k.C(), 3);
  // A set disable word skips the run; the count restarts all the same.
  qtx_put<uint32_t>(k.b(), kSched_Task3Off, 1);
  k.run();
  EXPECT_EQ(k.C(), 3);
  qtx_put<uint32_t>(k.b(), kSched_Task3Off, 0);
  for (int i = 0; i < 599; ++i) k.call();
  EXPECT_EQ(k.C(), 3);
  k.call();
  EXPECT_EQ(k.C(), 4);
}

TEST(QtxTask3Step, StartValuesReadBackAfterSetUp) {
  Block k(2);
  const unsigned char* w = k.b()->Work;
  // The delays' previous inputs: 1 for the start delays and their partners,
  // 0 for the run request's pair and the balance delays.
  for (std::size_t off : {kW_DcDc_OnDlyA, kW_DcDc_OnDlyA + 88, kW_DcDc_OnDlyB, kW_DcDc_OnDlyB + 88, kW_DcDc_OnDlyC,
                          kW_DcDc_OnDlyC + 88}) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(w[off + 80 + i], 1) << off;
    for (int i = 0; i < 80; ++i) EXPECT_EQ(w[off + i], 0) << off;
  }
  for (std::size_t off : {kW_DcDc_RunReqOffDly, kW_DcDc_RunReqOnDly, kW_DcDc_BalSetDly, kW_DcDc_BalSetDly + 88,
                          kW_DcDc_BalRstDly, kW_DcDc_BalRstDly + 88})
    for (int i = 0; i < 88; ++i) EXPECT_EQ(w[off + i], 0) << off;
  // The stage charts: the two first-run flags, all else 0.
  for (std::size_t off : {kW_DcDc_ChaChart, kW_DcDc_DschChart})
    for (std::size_t i = 0; i < sizeof(QtxStage8ChartState); ++i)
      EXPECT_EQ(w[off + i], (i == 1876 || i == 1877) ? 1 : 0) << off << "+" << i;
  for (std::size_t off : {kW_DcDc_WActFilInit, kW_DcDc_VolOfsPrevInit, kW_DcDc_WFilInit, kW_DcDc_ChaWLimFilInit,
                          kW_DcDc_DschWLimFilInit, kW_DcDc_WTotFilInit, kW_Eff_RatioFilInit})
    EXPECT_EQ(w[off], 1) << off;
  EXPECT_EQ(w[kW_Eff_RatioBypPrev], 255);
  for (int u = 0; u < 8; ++u) EXPECT_EQ(w[kW_DcDc_UntChart + 20 * u], 255);
  int32_t op = 0;
  std::memcpy(&op, w + kW_DcDc_SysOpCode, 4);
  EXPECT_EQ(op, 1);
  EXPECT_EQ(k.S(), 0);
  EXPECT_EQ(k.C(), 0);
  EXPECT_TRUE(all_zero(qtx_rec_get<QtxTask3Sup>(k.b())));
  EXPECT_TRUE(all_zero(qtx_rec_get<QtxTask3Work>(k.b())));
  EXPECT_TRUE(all_zero(qtx_rec_get_statics<QtxTask3Statics>(k.b()->Statics)));
  EXPECT_TRUE(all_zero(qtx_rec_get<QtxTask3Lim>(k.b())));
  EXPECT_TRUE(all_zero(qtx_rec_get_statics<QtxTask3LimStatics>(k.b()->Statics)));
  EXPECT_TRUE(all_zero(qtx_t3avg_get(k.b())));
}

TEST(QtxTask3Step, TwentyRunsWithTwoUnits) {
  Block k(2);
  const float base = 0.0f;  // no task-1 voltage base yet
  for (int run = 1; run <= 20; ++run) {
    k.run();
    const QtxTask3Sup u = k.sup();
    const QtxTask3Work t = qtx_rec_get<QtxTask3Work>(k.b());
    const bool running = run >= 18;
    for (int unit = 0; unit < 8; ++unit) {
      EXPECT_EQ(u.DcDc_UntCmd[unit], running ? 8 : 4) << "run " << run << " unit " << unit;
      EXPECT_EQ(u.DcDc_UntEnaWrd[unit], running ? 1 : 0) << "run " << run << " unit " << unit;
      EXPECT_EQ(t.DcDc_UntCmdCode[unit], running ? 3u : 0u) << "run " << run << " unit " << unit;
      EXPECT_EQ(t.DcDc_UntMod[unit], 0u);
      EXPECT_EQ(u.DcDc_VolSptUnt[unit], base + 15.0f) << "run " << run;
      EXPECT_EQ(u.DcDc_ChaWLimFil[unit], -20.0f);
      EXPECT_EQ(u.DcDc_DschWLimFil[unit], 20.0f);
      EXPECT_EQ(u.DcDc_UntSoc[unit][0], 50.0f);
    }
    const unsigned char* w = k.b()->Work;
    for (std::size_t off : {kW_DcDc_WActFilInit, kW_DcDc_VolOfsPrevInit, kW_DcDc_WFilInit, kW_DcDc_ChaWLimFilInit,
                            kW_DcDc_DschWLimFilInit})
      EXPECT_EQ(w[off], 0) << "run " << run;
    const int wantS = run <= 2 ? 2 : run <= 16 ? 4 : run <= 18 ? 5 : 1;
    EXPECT_EQ(k.S(), wantS) << "run " << run;
  }
}

// Two units of kind 5 on a DC link of 700 V, each at 600 V: limits from
// the current limit (500 A) and the blending factors, their sums, the
// status code and the windows, which close from +-20 towards the
// allowances of 0 with the coefficient of 0.2 s.
TEST(QtxTask3Step, RunningUnitsGetTheirLimitsStatusCodeAndWindows) {
  struct Case {
    float dclvol;
    int32_t bat_pri;
    double dsch, cha;  // each running unit's limits, kW
    uint16_t code;
  };
  const Case cases[] = {
      {700.0f, 2, 500 * 0.6 * 1.002 * 0.98, -500 * 0.6 * 1.005 * 1.025, 2},
      {700.0f, 1, 500 * 0.6 * 1.002 * 0.98, -500 * 0.6 * 1.005 * 1.025, 6},
      {250.0f, 2, 500 * 0.25 * 1.02, -500 * 0.25 * 1.02, 2},  // the group bounds
      {0.0f, 2, 0.0, 0.0, 2},
  };
  for (const Case& c : cases) {
    Block k(2);
    k.in.DcDcUntWord = 14;
    k.in.DcDcUntVal = 600.0;
    qtx_put<int32_t>(k.b(), kSt_Dcs_BatPriEna, c.bat_pri);
    QtxTask3Work t = qtx_rec_get<QtxTask3Work>(k.b());
    t.DcDc_DclVol = c.dclvol;
    qtx_rec_put(k.b(), t);
    k.run();
    const QtxTask3LimStatics s = qtx_rec_get_statics<QtxTask3LimStatics>(k.b()->Statics);
    const QtxTask3Lim l = qtx_rec_get<QtxTask3Lim>(k.b());
    t = qtx_rec_get<QtxTask3Work>(k.b());
    const QtxTask3Sup u = k.sup();
    const double tol = 1e-4 * std::max(1.0, std::fabs(c.dsch));
    const float a = 1.0f - static_cast<float>(std::exp(-0.5));
    for (int unit = 0; unit < 8; ++unit) {
      const bool on = unit < 2;
      EXPECT_EQ(s.DcDc_DschWRtgSoc[unit], 600.0f);
      EXPECT_EQ(s.DcDc_ChaWRtgSoc[unit], -600.0f);
      EXPECT_NEAR(s.DcDc_DschWMax[unit], on ? c.dsch : 0.0, tol) << c.dclvol << " unit " << unit;
      EXPECT_NEAR(s.DcDc_ChaWMax[unit], on ? c.cha : 0.0, tol) << c.dclvol << " unit " << unit;
      EXPECT_EQ(l.DcDc_UntSoh[unit].Out[0], 99.0f);
      // The window: closed towards 0 when the unit has room, +-20 at the
      // limit (units without limits, or limits of 0).
      const bool room = on && c.dclvol > 0.0f;
      EXPECT_NEAR(u.DcDc_DschWLimFil[unit], room ? 20.0f - 20.0f * a : 20.0f, 1e-5) << unit;
      EXPECT_NEAR(u.DcDc_ChaWLimFil[unit], room ? -20.0f + 20.0f * a : -20.0f, 1e-5) << unit;
    }
    EXPECT_NEAR(t.DcDc_DschWMaxSumOut, 2 * c.dsch, 2 * tol);
    EXPECT_NEAR(t.DcDc_ChaWMaxSumOut, -2 * c.cha, 2 * tol);
    EXPECT_EQ(qtx_rec_get<QtxFastWork>(k.b()).In.DcDc_StaCodeOut, c.code) << c.dclvol << " " << c.bat_pri;
  }
}

TEST(QtxTask3Step, NoUnitsAndExtremeSettingsStayFinite) {
  for (float big : {1e30f, -1e30f}) {
    Block k(0);
    qtx_put<uint8_t>(k.b(), kSt_Dcs_ActUnt, 0);
    for (std::size_t off : {kSt_Dcs_AutoStrWLim, kSt_Dcs_AutoStopWLim, kSt_DcVolSptOfs, kSt_DcVolSptOfsNoPv,
                            kSt_DcDc_WLimIn, kSt_DcDc_WSptIn})
      qtx_put<float>(k.b(), off, big);
    for (int run = 0; run < 25; ++run) k.run();
    const QtxTask3Sup u = k.sup();
    for (int unit = 0; unit < 8; ++unit) {
      EXPECT_TRUE(std::isfinite(u.DcDc_VolSptUnt[unit]));
      EXPECT_TRUE(std::isfinite(u.DcDc_WFil[unit]));
      EXPECT_TRUE(std::isfinite(u.DcDc_ChaWLimFil[unit]));
      EXPECT_EQ(u.DcDc_UntCmd[unit] & 8, 0);  // no unit is available
    }
    EXPECT_TRUE(std::isfinite(u.DcDc_WActFil));
    const QtxTask3Work t = qtx_rec_get<QtxTask3Work>(k.b());
    const QtxTask3LimStatics ls = qtx_rec_get_statics<QtxTask3LimStatics>(k.b()->Statics);
    const QtxTask3Lim l = qtx_rec_get<QtxTask3Lim>(k.b());
    for (int unit = 0; unit < 8; ++unit) {
      for (float v : {t.Share.DcDc_DschWgt[unit], t.Share.DcDc_ChaWgt[unit], t.Share.DcDc_DschWAlloc[unit],
                      t.Share.DcDc_ChaWAlloc[unit], t.Share.DcDc_WBal[unit], ls.DcDc_DschWMax[unit],
                      ls.DcDc_ChaWMax[unit], l.DcDc_DschWLimChart[unit], l.DcDc_ChaWLimChart[unit],
                      u.DcDc_DschWLimFil[unit]})
        EXPECT_TRUE(std::isfinite(v)) << unit;
    }
    EXPECT_TRUE(std::isfinite(l.DcDc_WTotFil));
    EXPECT_TRUE(std::isfinite(t.Eff_Ratio));
    const QtxTask3Statics s = qtx_rec_get_statics<QtxTask3Statics>(k.b()->Statics);
    EXPECT_TRUE(std::isfinite(s.DcDc_WSpt));
    EXPECT_TRUE(std::isfinite(s.DcDc_WLoBnd));
  }
}

TEST(QtxTask3Step, TheOffsetFollowsItsTargetByTenPerRun) {
  Block k(2);
  k.run();
  qtx_put<int32_t>(k.b(), kSt_Dcs_BatPriEna, 1);
  float prev = 15.0f;
  int runs = 0;
  for (; runs < 40 && prev < 300.0f; ++runs) {
    k.run();
    const float v = k.sup().DcDc_VolSptUnt[0];
    EXPECT_LE(v - prev, 10.0f);
    prev = v;
  }
  EXPECT_EQ(prev, 300.0f);
  EXPECT_EQ(runs, 29);
}

TEST(QtxTask3Step, TheEndOfTheStepBuildsTheMasksOnce) {
  Block k(2);
  k.run();
  QtxTask3Work t = qtx_rec_get<QtxTask3Work>(k.b());
  EXPECT_EQ(t.ErrChartMsk1, 0xD77C0u);
  EXPECT_EQ(t.ErrChartMsk2, 0x1A16Fu);
  EXPECT_EQ(t.ErrChartMsk3, 0xE000u);
  EXPECT_EQ(t.ErrChartMsk4, 0xF);
  EXPECT_EQ(t.ErrChartMsk5, 0xE07D);
  EXPECT_EQ(t.ErrChartMsk6, 0xF82u);
  EXPECT_EQ(t.ErrChartMsk5Out, 0xE07D);
  EXPECT_EQ(t.ErrChartMsk6Out, 0xF82u);
  // DC/DC units in use with the defaults.
  EXPECT_EQ(t.OpChart_CntA, 2000000);
  EXPECT_EQ(t.OpChart_CntB, 120000);
  EXPECT_EQ(t.OpChart_CntC, 12000);
  EXPECT_EQ(t.CmdAuxValLim, 2.0f);
  const QtxTask3Sup u = k.sup();
  EXPECT_EQ(u.GriErrCnt, 10);
  EXPECT_EQ(u.GriForm_GriOkCnt, 2010);
  EXPECT_EQ(u.OpChart_CntD, static_cast<uint32_t>(1000.0f * 4294960.0f) + 10u);
  // Task 1's grid-limit persistence chart and temperature monitor get the
  // sixth mask, GriForm_GriOkTm + 10 steps and the 10 s lag.
  EXPECT_EQ(t.ToT1.GriLimPers_Mask, 0xF82u);
  EXPECT_EQ(t.ToT1.GriLimPers_Tm, 2010u);
  EXPECT_NEAR(t.ToT1.TmpMon_FilCoef, 1.0 - std::exp(-0.001 / 10.0), 5e-8);  // formed in float32
  EXPECT_GT(t.ToT1.TmpMon_FilCoef, 0.0f);
  EXPECT_EQ(qtx_rec_get<QtxT3ToT1Spt>(k.b()).TmpMon_OfsSrc, 0.0f);
  const QtxFastHandOver h = qtx_rec_get<QtxFastWork>(k.b()).In;
  EXPECT_EQ(h.GriPrdHalfCnt, 60);
  EXPECT_EQ(h.DcDc_VolOfsXfer, 15.0f);
  EXPECT_EQ(h.MeasSclBrg, k.b()->par.ScalAmpAc / 25598.0f);
  // Changed masks are not rebuilt.
  t.ErrChartMsk1 = 5;
  qtx_rec_put(k.b(), t);
  k.b()->par.HzRtg = 0.0f;
  k.run();
  EXPECT_EQ(qtx_rec_get<QtxTask3Work>(k.b()).ErrChartMsk1Out, 5u);
  EXPECT_EQ(qtx_rec_get<QtxFastWork>(k.b()).In.GriPrdHalfCnt, 5000);
}

// A negative GriForm_GriOkTm below -10 steps gives the persistence chart no
// time (0) rather than a wrapped count of some 49 days.
TEST(QtxTask3Step, ANegativeGridOkTimeGivesThePersistenceChartNoTime) {
  struct Case {
    int32_t ok_tm;
    uint32_t want;
  };
  for (const Case c : {Case{-10, 0u}, Case{-50, 0u}, Case{-9, 1u}, Case{0, 10u}}) {
    Block k(0);
    qtx_put<int32_t>(k.b(), kSt_GriForm_GriOkTm, c.ok_tm);
    k.run();
    EXPECT_EQ(qtx_rec_get<QtxTask3Work>(k.b()).ToT1.GriLimPers_Tm, c.want) << c.ok_tm;
  }
}

TEST(QtxTask3Step, TheRestoreCheckResetsWhatIsOutOfRange) {
  Block k(2);
  for (int run = 0; run < 5; ++run) k.run();
  uint32_t bad = 40;
  std::memcpy(k.b()->Work + kW_DcDc_ChaChart + offsetof(QtxStage8ChartState, HistIdx), &bad, 4);
  QtxTask3Sup u = k.sup();
  u.SysChart.Main = 9;
  u.Pulse2[3].StateWord = 4;
  qtx_rec_put(k.b(), u);
  k.b()->Work[kW_DcDc_UntChart + 20 * 5] = 7;
  QtxTask3Avg avg = qtx_t3avg_get(k.b());
  avg.Inst[2].SmpIdx = 5;
  avg.Inst[5].BlkIdx = 120;
  avg.Inst[0].BlkIdx = 119;  // in range
  qtx_t3avg_put(k.b(), avg);
  QtxTask3Lim lim = qtx_rec_get<QtxTask3Lim>(k.b());
  lim.DcDc_BatPriChart = 4;
  lim.DcDc_UntSoh[6].StateWord = 6;
  qtx_rec_put(k.b(), lim);
  Console con;
  QTX_RestoreCheckTask3(k.b());
  EXPECT_NE(con.text.find("Restored state out of range: DcDc_ChaChart.HistIdx 40, reset\n"), std::string::npos)
      << con.text;
  EXPECT_NE(con.text.find("Restored state out of range: DcDc_SysChart 9, reset\n"), std::string::npos);
  EXPECT_NE(con.text.find("Restored state out of range: DcDc_PulseChart2[3] 4, reset\n"), std::string::npos);
  EXPECT_NE(con.text.find("Restored state out of range: DcDc_UntChart[5] 7, reset\n"), std::string::npos);
  EXPECT_NE(con.text.find("Restored state out of range: Avg_WAcNeg.SmpIdx 5, reset\n"), std::string::npos);
  EXPECT_NE(con.text.find("Restored state out of range: Avg_VArPos.BlkIdx 120, reset\n"), std::string::npos);
  EXPECT_NE(con.text.find("Restored state out of range: DcDc_BatPriChart 4, reset\n"), std::string::npos);
  EXPECT_EQ(con.text.find("Avg_WDcNeg"), std::string::npos);
  avg = qtx_t3avg_get(k.b());
  EXPECT_EQ(avg.Inst[2].SmpIdx, 0);
  EXPECT_EQ(avg.Inst[5].BlkIdx, 0);
  EXPECT_EQ(avg.Inst[0].BlkIdx, 119);
  EXPECT_NE(con.text.find("Restored state out of range: DcDc_UntSoh[6] 6, reset\n"), std::string::npos);
  EXPECT_EQ(qtx_rec_get<QtxTask3Lim>(k.b()).DcDc_BatPriChart, 0);
  EXPECT_EQ(qtx_rec_get<QtxTask3Lim>(k.b()).DcDc_UntSoh[6].StateWord, 0u);
  uint32_t idx = 1;
  std::memcpy(&idx, k.b()->Work + kW_DcDc_ChaChart + offsetof(QtxStage8ChartState, HistIdx), 4);
  EXPECT_EQ(idx, 0u);
  EXPECT_EQ(k.sup().SysChart.Entered, 0);
  EXPECT_EQ(k.sup().Pulse2[3].StateWord, 0u);
  EXPECT_EQ(k.b()->Work[kW_DcDc_UntChart + 20 * 5], 255);
  // The system chart starts again from its entry.
  k.run();
  EXPECT_EQ(k.S(), 2);
  EXPECT_EQ(k.C(), 1);
  // A state in range is left alone and logs nothing.
  Console quiet;
  QTX_RestoreCheckTask3(k.b());
  EXPECT_EQ(quiet.text, "");
}

}  // namespace
