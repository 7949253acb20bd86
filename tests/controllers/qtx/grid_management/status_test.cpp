// The grid-management task's status handling before the charts: the limit
// timers, the supervision charts, the battery DC limits, the debounce
// charts and the error chart's input record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

// Steps of a steady condition until the flag rises (0: not within limit).
long steps_to_flag(int32_t t, uint32_t c0 = 0, long limit = 20) {
  uint32_t c = c0;
  uint16_t f = 0;
  for (long k = 1; k <= limit; ++k) {
    QTX_LimTimerUpper(c, f, 4, t, 1.0f, 0.5f, 0.0f, 10);
    if (f != 0) return k;
  }
  return 0;
}

TEST(QtxLimTimer, FlagRisesInTheStepAfterTheTime) {
  struct Case {
    int32_t t;
    uint32_t c0;
    long want;
  };
  const Case cases[] = {
      {0, 0, 1}, {3, 0, 4}, {-5, 0, 1}, {10, 95, 2},
      // 10·T in 64 bits: a time beyond the counter's range never sets the
      // flag (the counter saturates instead of wrapping); 300000000 does.
      {2147483647, 4294967290u, 0}, {300000000, 2999999990u, 2}, {429496729, 4294967280u, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(steps_to_flag(c.t, c.c0), c.want) << c.t << " " << c.c0;
}

TEST(QtxLimTimer, GridEventTimersDecayByOneAndByTwenty) {
  Sections x;
  x.g.GriEvt_LimTm1 = 2000;
  x.g.GriEvt_LimTm2 = 750;
  x.g.GriEvt_Strch = 1;
  for (int k = 0; k < 1500; ++k) QTX_GriEvtTimers(x.t);
  EXPECT_EQ(x.g.GriEvt_Tmr1, 15000u);
  EXPECT_EQ(x.g.GriEvt_Flg1, 0);
  EXPECT_EQ(x.g.GriEvt_Flg2, 1);  // 750 steps passed
  x.g.GriEvt_Strch = 0;
  QTX_GriEvtTimers(x.t);
  EXPECT_EQ(x.g.GriEvt_Flg2, 0);  // falls at once
  EXPECT_EQ(x.g.GriEvt_Tmr1, 14999u);
  EXPECT_EQ(x.g.GriEvt_Tmr2, 7500u - 20u);
  long zero1 = 1;
  while (x.g.GriEvt_Tmr1 != 0) {
    QTX_GriEvtTimers(x.t);
    ++zero1;
  }
  EXPECT_EQ(zero1, 15000);
}

TEST(QtxLimTimer, ReverseCurrentClearsAtOnceAndResetsHalfAnAmpereLater) {
  Sections x;
  x.g.Dcs_SrcTyp = 0;
  x.g.PllLock_Hold = 1;
  x.p.AcCtl_RevAmpLim = -0.1f;
  x.g.AcCtl_RevAmpLimTm = 5;
  auto run = [&](float amp, int n) {
    put_word(x.g.Snap, kSnapW_AmpD, amp);
    for (int k = 0; k < n; ++k) QTX_RevAmpMon(x.t);
  };
  run(-0.2f, 6);
  EXPECT_EQ(x.g.RevAmp_Det, 1u);  // in the sixth step
  EXPECT_EQ(x.g.RevAmp_Tmr, 50u);
  run(-0.05f, 1);
  EXPECT_EQ(x.g.RevAmp_Det, 0u);
  EXPECT_EQ(x.g.RevAmp_Tmr, 50u);  // kept between the limit and the reset point
  run(0.39f, 1);
  EXPECT_EQ(x.g.RevAmp_Tmr, 50u);
  run(0.4f, 1);
  EXPECT_EQ(x.g.RevAmp_Tmr, 0u);
  // Storage line: disabled, the flag kept; enabling again clears it.
  run(-0.2f, 6);
  x.g.Dcs_SrcTyp = 1;
  run(0.0f, 3);
  EXPECT_EQ(x.g.RevAmp_Det, 1u);
  EXPECT_EQ(x.g.RevAmp_Act, 0);
  x.g.Dcs_SrcTyp = 0;
  run(0.0f, 1);
  EXPECT_EQ(x.g.RevAmp_Det, 0u);
  EXPECT_EQ(x.g.RevAmp_Tmr, 0u);
}

// The temperature reference: a 10 s lag of the input, taken at no more than
// 30.0 in the comparison.
TEST(QtxLimTimer, TemperatureMonitorAgainstItsOwnAverage) {
  Sections x;
  x.g.TmpMon_Max = 100.0f;
  x.g.TmpMon_LimTm = 1500;
  x.g.TmpMon_First = 1;
  const float k = static_cast<float>(1.0 - std::exp(-0.001 / 10.0));
  QtxTask3Work t3 = qtx_rec_get<QtxTask3Work>(x.b);
  t3.ToT1.TmpMon_FilCoef = k;
  qtx_rec_put(x.b, t3);
  put_word(x.g.Snap, kSnapW_Tmp + 3, 20.0f);
  QTX_TmpMon(x.t, true);
  QTX_TmpMonUpdate(x.t);
  for (int s = 2; s <= 10000; ++s) {
    QTX_TmpMon(x.t, false);
    QTX_TmpMonUpdate(x.t);
  }
  // After 10 s the reference has come 1 - 1/e of the way.
  EXPECT_NEAR(x.g.TmpMon_Fil, 20.0 * (1.0 - std::exp(-1.0)), 2e-3);
  for (int s = 0; s < 100000; ++s) {
    QTX_TmpMon(x.t, false);
    QTX_TmpMonUpdate(x.t);
  }
  ASSERT_NEAR(x.g.TmpMon_Fil, 20.0f, 0.02);  // float32: the lag stalls within 0.01
  put_word(x.g.Snap, kSnapW_Tmp + 3, 140.0f);
  long rise = 0;
  for (long s = 1; s <= 2000 && rise == 0; ++s) {
    QTX_TmpMon(x.t, false);
    QTX_TmpMonUpdate(x.t);
    if (x.g.TmpMon_Det != 0) rise = s;
  }
  EXPECT_EQ(rise, 1501);
  // A settled 60.0 is compared against 30.0.
  x.g.TmpMon_Fil = 60.0f;
  x.g.TmpMon_Det = 0;
  x.g.TmpMon_Tmr = 0;
  x.g.TmpMon_Max = 29.5f;
  x.g.TmpMon_LimTm = 0;
  put_word(x.g.Snap, kSnapW_Tmp + 3, 60.0f);
  QTX_TmpMon(x.t, false);
  EXPECT_EQ(x.g.TmpMon_Det, 1u);  // 60 - 30 = 30 > 29.5
}

// ------------------------------------------------------ battery DC limits ---
struct BatBlock : Sections {
  QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(b);
  BatBlock() {
    g.Dcs_SrcTyp = 1;
    QTX_Task1Settings(t);
    g.Dcs_SrcTyp = 1;
    g.BatCtl_DcVolDynMax = 1450.0f;
    g.BatCtl_DcVolDynMin = 650.0f;
    g.BatCtl_DcAmpDynMax = 10000.0f;
    g.BatCtl_DcAmpDynMin = -10000.0f;
  }
  void set(float v, float i) {
    QtxT2ToT1& s = t2.ToT1[t2.ToT1Idx != 0 ? 1 : 0];
    s.BatDc_Vol = v;
    s.BatDc_Amp = i;
    qtx_rec_put(b, t2);
  }
};

TEST(QtxBatLim, OperatingAndDynamicLimits) {
  struct Case {
    const char* what;
    float v, i;
    int32_t vtm;
    float dynmax;
    int steps;
    uint16_t want;
  };
  // Defaults: operating 1600 / 500 V, 5000 / -5000 A.
  const Case cases[] = {
      {"inside", 800.0f, 0.0f, 0, 1450.0f, 1, 0},
      {"operating maximum with time 0", 1601.0f, 0.0f, 0, 1450.0f, 1, 1},
      {"operating maximum with time 3, 3 steps", 1601.0f, 0.0f, 3, 1450.0f, 3, 0},
      {"operating maximum with time 3, 4 steps", 1601.0f, 0.0f, 3, 1450.0f, 4, 1},
      {"operating minimum", 499.0f, 0.0f, 0, 1450.0f, 1, 2},
      {"dynamic maximum within the margin", 810.0f, 0.0f, 0, 800.0f, 10001, 0},
      {"dynamic maximum beyond the margin", 815.5f, 0.0f, 0, 800.0f, 10001, 16},
      {"dynamic maximum one step short", 815.5f, 0.0f, 0, 800.0f, 10000, 0},
      {"current maximum and minimum", 800.0f, 5001.0f, 0, 1450.0f, 1, 0},
  };
  for (const Case& c : cases) {
    BatBlock x;
    x.p.BatCtl_DcVolOpLimTm = c.vtm;
    x.p.BatCtl_DcAmpOpLimTm = 2;
    x.g.BatCtl_DcVolDynMax = c.dynmax;
    x.set(c.v, c.i);
    for (int k = 0; k < c.steps; ++k) QTX_BatDcLimits(x.t);
    EXPECT_EQ(x.g.BatLim_Word, c.want) << c.what;
  }
}

TEST(QtxBatLim, AlternatingAboveTheLimitCountsWithoutDecay) {
  BatBlock x;
  x.p.BatCtl_DcVolOpLimTm = 5;
  int rise = 0;
  for (int k = 1; k <= 40 && rise == 0; ++k) {
    x.set(k % 2 == 1 ? 1601.0f : 1599.995f, 0.0f);  // above, then not above and not released
    QTX_BatDcLimits(x.t);
    if (k % 2 == 0) {
      EXPECT_EQ(x.g.BatLim_Word, 0) << k;
    }
    if (x.g.BatLim_Word != 0) rise = k;
  }
  EXPECT_EQ(rise, 2 * 5 + 1);
}

TEST(QtxBatLim, SaturatedTimesAndThePvLine) {
  EXPECT_EQ(QTX_AddSat32(2147483647, 0), 2147483647);
  EXPECT_EQ(QTX_AddSat32(2147483647, 10), 2147483647);
  EXPECT_EQ(QTX_AddSat32(-2147483647 - 1, -1), -2147483647 - 1);
  BatBlock x;
  x.p.BatCtl_DcAmpOpLimTm = 2147483647;
  x.set(800.0f, 6000.0f);
  for (int k = 0; k < 100; ++k) QTX_BatDcLimits(x.t);
  EXPECT_EQ(x.g.BatLim_Word, 0);
  BatBlock pv;
  pv.g.Dcs_SrcTyp = 0;
  pv.set(2000.0f, 0.0f);
  for (int k = 0; k < 3; ++k) QTX_BatDcLimits(pv.t);
  EXPECT_EQ(pv.g.BatLim_Word, 0);
}

// --------------------------------------------------- supervision charts ---
struct ExtMonBlock : Sections {
  ExtMonBlock() {
    QTX_Task1Settings(t);
    g.ExtMon_Lim1 = 10.0f;
    g.ExtMon_Lim1Tm = 200;
    g.ExtMon_Lim0 = 1.0e9f;
    st.Sw2_MainFb = 1;
    g.Sw1_Closed = 1;
    QTX_ExtMonChart(t);  // entry
    QTX_ExtMonChart(t);  // On
  }
  void run(float v, int n) {
    g.ExtMeas_Val = v;
    for (int k = 0; k < n; ++k) QTX_ExtMonChart(t);
  }
};

TEST(QtxExtMon, BitRisesUnlessSixtyStepsBelowFollow) {
  ExtMonBlock x;
  x.run(20.0f, 5);
  x.run(0.0f, 59);
  x.run(20.0f, 1);
  x.run(0.0f, 59);
  EXPECT_EQ(x.g.ExtMon_Word, 0);
  int rise = 0;
  for (int k = 1; k <= 400 && rise == 0; ++k) {
    x.run(k % 2 ? 20.0f : 0.0f, 1);
    if (x.g.ExtMon_Word & 2) rise = k;
  }
  EXPECT_GT(rise, 0);
  x.run(20.0f, 1);
  EXPECT_EQ(x.g.ExtMon_Tmr1, 0u);  // timing again after one step in Set1
  x.run(20.0f, 300);
  EXPECT_EQ(x.g.ExtMon_Word, 2);
  // The switch-1 feedback falling clears the word at once.
  x.g.Sw1_Closed = 0;
  x.run(20.0f, 1);
  EXPECT_EQ(x.g.ExtMon_Word, 0);

  ExtMonBlock y;
  y.run(20.0f, 1);
  y.run(0.0f, 61);
  EXPECT_EQ(y.st.ExtMon_St1, 2);  // back in Clear1 without the bit
  y.run(0.0f, 300);
  EXPECT_EQ(y.g.ExtMon_Word, 0);
}

struct BandBlock : Sections {
  explicit BandBlock(uint32_t out_tm) {
    QTX_Task1Settings(t);
    g.VolBand_OutTm = out_tm;
    g.PllLock_Hold = 1;
    volt(1.0f);
    QTX_VolBandChart(t);  // entry: Start
    QTX_VolBandChart(t);  // InBand
  }
  void volt(float u) {
    for (float& v : g.GriVol_PuLL) v = u;
  }
};

TEST(QtxVolBand, DipsAndTheBackTime) {
  {
    BandBlock x(1);
    x.volt(0.7f);
    QTX_VolBandChart(x.t);
    EXPECT_EQ(x.st.VolBand_St, 5);
    EXPECT_EQ(x.g.VolBand_Flg, 0);
    x.volt(1.0f);
    QTX_VolBandChart(x.t);  // the timer is tested before the band
    EXPECT_EQ(x.g.VolBand_Flg, 1);
    int held = 0;
    while (x.g.VolBand_Flg == 1 && held < 1000) {
      QTX_VolBandChart(x.t);
      ++held;
    }
    EXPECT_EQ(held, 501);  // 500 steps after the return, falling in the next
  }
  {
    BandBlock x(5);
    x.volt(0.7f);
    QTX_VolBandChart(x.t);
    QTX_VolBandChart(x.t);
    x.volt(1.0f);
    for (int k = 0; k < 10; ++k) {
      QTX_VolBandChart(x.t);
      EXPECT_EQ(x.g.VolBand_Flg, 0);
    }
    EXPECT_EQ(x.st.VolBand_St, 1);
  }
  {
    BandBlock x(1);  // disabled: flag 0, enabling again restarts the chart
    x.volt(0.7f);
    for (int k = 0; k < 3; ++k) QTX_VolBandChart(x.t);
    ASSERT_EQ(x.g.VolBand_Flg, 1);
    x.g.VolBand_Ena = 2;
    QTX_VolBandChart(x.t);
    EXPECT_EQ(x.g.VolBand_Flg, 0);
    x.g.VolBand_Ena = 1;
    QTX_VolBandChart(x.t);
    EXPECT_EQ(x.st.VolBand_St, 3);
  }
}

TEST(QtxRptChart, RecurrenceGivesAPulseAndATimeoutReturnsToIdle) {
  Sections x;
  auto run = [&](uint16_t in, int n) {
    x.g.GriEvt_Flg2 = in;
    int a = 0;
    for (int k = 0; k < n; ++k) {
      QTX_GriEvtRptChart(x.t);
      a += x.g.GriEvt_RptCnt == 1 ? 1 : 0;
    }
    return a;
  };
  run(0, 1);  // entry
  run(1, 3);
  run(0, 60000);  // the counter reaches 60000 in the last of these
  EXPECT_EQ(x.st.GriEvt_RptSt, 4);
  EXPECT_EQ(run(1, 600), 500);  // the input is tested before the timeout
  EXPECT_EQ(x.st.GriEvt_RptSt, 3);  // AfterFirst left for Event at once
  run(0, 10);
  x.g.GriEvt_Flg2 = 1;
  QTX_GriEvtRptChart(x.t);
  run(0, 5);
  x.g.GriEvt_Flg2 = 1;
  QTX_GriEvtRptChart(x.t);
  EXPECT_EQ(x.g.GriEvt_RptCnt, 2);  // the second recurrence
  Sections y;
  y.g.GriEvt_Flg2 = 0;
  QTX_GriEvtRptChart(y.t);
  y.g.GriEvt_Flg2 = 1;
  QTX_GriEvtRptChart(y.t);
  y.g.GriEvt_Flg2 = 0;
  for (int k = 0; k < 60001; ++k) QTX_GriEvtRptChart(y.t);
  EXPECT_EQ(y.st.GriEvt_RptSt, 1);
  y.g.GriEvt_Flg2 = 1;
  QTX_GriEvtRptChart(y.t);
  EXPECT_EQ(y.st.GriEvt_RptSt, 3);  // only a new event
  EXPECT_EQ(y.g.GriEvt_RptCnt, 0);
}

// Task 3's hand-over as task 1 takes it in a step of its 1/100 sub-rate:
// the grid-limit persistence chart counts only the bits of the sixth mask
// (1 and 7 to 11) and sets its flag after GriForm_GriOkTm + 10 steps (the
// default 2000 ms), one step more for the chart's entry into its timing;
// the temperature monitor's reference lags the input by 10 s from the
// start value 0.
TEST(QtxPersChart, TaskThreesMaskTimeAndLagReachTaskOnesCharts) {
  struct Case {
    uint32_t word;
    long want;  // steps to the flag, 0 never (within 3000)
  };
  for (const Case c : {Case{1u << 7, 2011}, Case{1u << 1, 2011}, Case{1u << 11, 2011}, Case{1u << 0, 0},
                       Case{1u << 12, 0}, Case{(1u << 6) | (1u << 2), 0}}) {
    Sections x;
    QTX_Task3Step(x.blk.record());
    QTX_Task1InputStage(x.t, true);
    QTX_GriLimPersChart(x.t, true);
    EXPECT_EQ(x.st.GriLimPers_Mask, 0xF82u);
    EXPECT_EQ(x.st.GriLimPers_Tm, 2010u);
    x.g.GriMon_LimWord = c.word;
    long rise = 0;
    for (long k = 1; k <= 3000 && rise == 0; ++k) {
      QTX_GriLimPersChart(x.t, false);
      if (x.g.GriLimPers_Flg != 0) rise = k;
    }
    EXPECT_EQ(rise, c.want) << std::hex << c.word;
  }
  Sections x;
  QTX_Task3Step(x.blk.record());
  QTX_Task1InputStage(x.t, true);
  x.g.TmpMon_First = 1;
  put_word(x.g.Snap, kSnapW_Tmp + 3, 20.0f);
  QTX_TmpMon(x.t, true);
  QTX_TmpMonUpdate(x.t);
  EXPECT_EQ(x.g.TmpMon_OfsHold, 0.0f);
  for (int s = 2; s <= 10000; ++s) {
    QTX_TmpMon(x.t, false);
    QTX_TmpMonUpdate(x.t);
  }
  EXPECT_NEAR(x.g.TmpMon_Fil, 20.0 * (1.0 - std::exp(-1.0)), 2e-3);
}

TEST(QtxPersChart, GridLimitAndCurrentLimitPersistence) {
  Sections x;
  QtxTask3Work t3 = qtx_rec_get<QtxTask3Work>(x.b);
  t3.ToT1.GriLimPers_Mask = 2;
  t3.ToT1.GriLimPers_Tm = 0;
  qtx_rec_put(x.b, t3);
  QTX_GriLimPersChart(x.t, true);
  x.g.GriMon_LimWord = 1;  // not a counted bit
  QTX_GriLimPersChart(x.t, false);
  EXPECT_EQ(x.st.GriLimPers_St, 1);
  x.g.GriMon_LimWord = 3;
  QTX_GriLimPersChart(x.t, false);
  EXPECT_EQ(x.g.GriLimPers_Flg, 0);
  QTX_GriLimPersChart(x.t, false);
  EXPECT_EQ(x.g.GriLimPers_Flg, 1);  // one step after
  x.g.GriMon_LimWord = 0;
  QTX_GriLimPersChart(x.t, false);
  EXPECT_EQ(x.g.GriLimPers_Flg, 0);

  Sections y;
  y.g.AmpLimPers_Tm = 120;
  y.st.GriMng_OpStPrev = 28;
  QtxFastWork f = qtx_rec_get<QtxFastWork>(y.b);
  f.VecLenAmpLimAct = 1;
  qtx_rec_put(y.b, f);
  QTX_AmpLimPersChart(y.t);  // entry
  int rise = 0;
  for (int k = 1; k <= 200 && rise == 0; ++k) {
    QTX_AmpLimPersChart(y.t);
    if (y.g.AmpLimPers_Flg == 16) rise = k;
  }
  EXPECT_EQ(rise, 121);
  y.st.GriMng_OpStPrev = 27;
  QTX_AmpLimPersChart(y.t);
  EXPECT_EQ(y.g.AmpLimPers_Flg, 0);
}

// -------------------------------------------------------- debounce charts ---
TEST(QtxDebounce, HoldsTheLastValueForFiveHundredCalls) {
  struct Case {
    const char* what;
    std::vector<uint16_t> in;
    std::vector<uint16_t> want;  // outputs of the first calls
  };
  const Case cases[] = {
      {"entry, then at once", {0, 0, 2, 2, 0}, {0, 0, 2, 2, 2}},
      {"a change without a 0 between", {0, 1, 2, 2}, {0, 1, 1, 1}},
      {"rising again during the hold", {0, 1, 0, 0, 3}, {0, 1, 1, 1, 3}},
      {"non-zero in the first call", {5, 5}, {0, 5}},
  };
  for (const Case& c : cases) {
    QtxDebounceState s{};
    uint16_t out = 0;
    for (std::size_t k = 0; k < c.in.size(); ++k) {
      QTX_Debounce(c.in[k], &out, &s);
      EXPECT_EQ(out, c.want[k]) << c.what << " call " << k + 1;
    }
  }
  QtxDebounceState s{};
  uint16_t out = 0;
  QTX_Debounce(0, &out, &s);
  QTX_Debounce(2, &out, &s);
  QTX_Debounce(0, &out, &s);  // falls
  int held = 0;
  while (out != 0) {
    QTX_Debounce(0, &out, &s);
    ++held;
  }
  EXPECT_EQ(held, 500);
  EXPECT_EQ(s.Cnt, 500);
}

TEST(QtxDebounce, GridEventHoldIsTenCalls) {
  Sections x;
  x.st.GriEvt_In = 4;
  QTX_GriEvtHoldChart(x.t);
  QTX_GriEvtHoldChart(x.t);
  EXPECT_EQ(x.g.GriEvt_Strch, 4);
  x.st.GriEvt_In = 0;
  QTX_GriEvtHoldChart(x.t);
  int held = 0;
  while (x.g.GriEvt_Strch != 0 && held < 100) {
    QTX_GriEvtHoldChart(x.t);
    ++held;
  }
  EXPECT_EQ(held, 10);
  for (int k = 0; k < 40; ++k) QTX_GriEvtHoldChart(x.t);
  EXPECT_EQ(x.g.GriEvtStrch_Cnt, 15);
}

// ---------------------------------------------- record and chart calls ---
TEST(QtxErrRec, HeldGridEventGivesOneInEverySecondStepAndTheChartsEnterOnce) {
  Sections x;
  qtx_put<uint16_t>(x.b, kMeas_Latch, 1);
  x.g.In.CmdInLead0 = 0;  // no initialise command: Init waits in its first sub-state
  std::vector<int> evt;
  x.step();
  evt.push_back(x.g.ErrRec_GriEvtIn);
  QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(x.b);
  // The first step enters both charts and runs neither.
  EXPECT_EQ(x.g.Charts_Init, 1);
  EXPECT_EQ(x.g.ErrChart_Act, 1);
  EXPECT_EQ(x.g.OpChart_Act, 1);
  EXPECT_EQ(oc.OpOut.OpStt, 1);
  EXPECT_EQ(oc.OpOut.OpSttNxt, 1);
  EXPECT_EQ(oc.OpOut.OpSttCode, 1);
  EXPECT_EQ(oc.OpOut.OpRampScale, 1.0f);
  EXPECT_EQ(oc.OpOut.StkActRat, 1.0f);
  EXPECT_EQ(oc.OpChartStt & 31u, 10u);  // top-level state Init
  EXPECT_EQ(oc.OpChartEvt, -1);
  EXPECT_EQ(oc.OpSttTm, 1u);
  EXPECT_EQ(oc.ErrSelWord, 0u);
  oc.ErrOutTglCnt = 3;
  qtx_rec_put(x.b, oc);
  std::vector<int> tgl;
  for (int k = 2; k <= 5; ++k) {
    x.step();
    evt.push_back(x.g.ErrRec_GriEvtIn);
    tgl.push_back(qtx_rec_get<QtxOpChartWork>(x.b).ErrOutTgl);
  }
  EXPECT_EQ(evt, (std::vector<int>{1, 0, 1, 0, 1}));
  EXPECT_EQ(tgl, (std::vector<int>{1, 0, 1, 1}));
  // Not entered again: the operating chart stays in Init and its time in
  // the state counts on from the first entry.
  oc = qtx_rec_get<QtxOpChartWork>(x.b);
  EXPECT_EQ(oc.OpChartStt & 31u, 10u);
  EXPECT_EQ(oc.OpSttTm, 5u);
}

TEST(QtxErrRec, TaskTwoWordsAreReadFromTheSlotTheIndexNames) {
  Sections x;
  QtxT2ToT1Status s{};
  s.DcVolStr_Flg = {{3, 5}, 1};
  s.Tsk2_CycCnt = {{7, 9}, 0};
  s.Tsk2_MagFlg = {{1, 2}, 1};
  qtx_rec_put(x.b, s);
  x.step();
  EXPECT_EQ(x.g.ErrRec_DcVolStr, 5);
  EXPECT_EQ(x.g.ErrRec_Tsk2Cyc, 7);
  EXPECT_EQ(x.g.ErrRec_Tsk2Mag, 2);
}

}  // namespace
