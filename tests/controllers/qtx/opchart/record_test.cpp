// The operating-state record, the stack figures, the ride-through and retry
// selections and the error-output rebuild, on a chart view of plain records.
#include <gtest/gtest.h>

#include "op_rig.hpp"

namespace korva {
namespace {

using qtxop::View;

TEST(QtxOpRecord, EnterShiftsTheHistoryAndSetDoesNot) {
  QtxOpOut o{};
  for (int n : {1, 2, 7, 7}) QTX_OpEnterN(o, n);
  EXPECT_EQ(o.OpStt, 7);
  EXPECT_EQ(o.OpSttHist1, 7);
  EXPECT_EQ(o.OpSttHist2, 2);
  EXPECT_EQ(o.OpSttHist3, 1);
  EXPECT_EQ(o.OpSttHist4, 0);
  QTX_OpSetN(o, 24);
  EXPECT_EQ(o.OpStt, 24);
  EXPECT_EQ(o.OpSttNxt, 24);
  EXPECT_EQ(o.OpSttHist1, 7);
}

TEST(QtxOpRecord, StackUpdateShareCountsAndLead) {
  struct Case {
    uint16_t cfg, ok, rtg;
    uint8_t hw;
    uint16_t msk;
    float rat, cnt;
    uint16_t stk_cnt, stk_act, lead;
  } cases[] = {
      {6, 7, 7, 7, 6, 2.0f / 3.0f, 2.0f, 2, 1, 2},
      {7, 7, 6, 7, 7, 3.0f / 2.0f, 3.0f, 3, 0, 1},
      {8, 7, 7, 7, 0x8000, 1.0f, 0.0f, 99, 99, 1},
      {0, 7, 7, 7, 0x8000, 1.0f, 0.0f, 99, 99, 1},
      {4, 3, 7, 7, 0x8000, 0.0f, 0.0f, 0, 1, 3},
  };
  for (const Case& k : cases) {
    View v;
    v.in.StkCfgMsk = k.cfg;
    v.in.StkOkMsk = k.ok;
    v.in.StkRtgMsk = k.rtg;
    v.in.StkHwMsk = k.hw;
    v.w.OpOut.StkActMsk = 0x8000;
    v.w.OpOut.StkCnt = v.w.OpOut.StkCntAct = 99;
    QTX_OpStkUpdFull(v.c);
    QTX_OpStkLeadSel(v.c);
    const QtxOpOut& o = v.w.OpOut;
    EXPECT_EQ(o.StkActMsk, k.msk == 0x8000 ? 0x8000 : (0x8000 | k.msk)) << k.cfg;
    EXPECT_EQ(o.StkActRat, k.rat) << k.cfg;
    EXPECT_EQ(o.StkActCnt, k.cnt) << k.cfg;
    EXPECT_EQ(o.StkCnt, k.stk_cnt) << k.cfg;
    EXPECT_EQ(o.StkCntAct, k.stk_act) << k.cfg;
    EXPECT_EQ(o.StkLead, k.lead) << k.cfg;
  }
}

TEST(QtxOpRecord, RideThroughStaysDisabledFor1001PeriodsAfterAnEntry) {
  View v;
  v.in.Frt_Mod = 5;
  v.w.OpOut.OpStt = 7;
  QTX_FrtModSelEntry(v.c);
  int disabled = 1;
  while (true) {
    QTX_FrtModSel(v.c);
    if (v.w.OpOut.FrtModAct != 1) break;
    ++disabled;
  }
  EXPECT_EQ(disabled, 1001);
  EXPECT_EQ(v.w.OpOut.FrtModAct, 5);
  v.w.OpOut.OpStt = 11;
  QTX_FrtModSel(v.c);
  EXPECT_EQ(v.w.OpOut.FrtModAct, 3);
  v.in.OpCmd = 18;
  const uint32_t cnt = v.w.OpOut.FrtModHoldCnt;
  QTX_FrtModSelEntry(v.c);
  EXPECT_EQ(v.w.OpOut.FrtModAct, 1);
  EXPECT_EQ(v.w.OpOut.FrtModHoldCnt, cnt);
}

TEST(QtxOpRecord, RetrySelectionDelayAndCounting) {
  struct Case {
    bool hold;
    uint32_t retry_tm, reco_tm, cause;
    uint16_t ena;
    uint32_t dly;
    uint16_t mod, ena_after;
    uint32_t cnt_after;
  } cases[] = {
      {false, 40000, 45000, 4, 1, 11000, 2, 1, 1},
      {false, 999, 45000, 4, 1, 16000, 1, 0, 0},
      {true, 999, 45000, 4, 1, 16000, 2, 1, 1},
      {false, 5000, 0, 1, 1, 2000, 1, 1, 0},
      {false, 5000, 0, 10, 0, 2000, 1, 0, 0},
  };
  for (const Case& k : cases) {
    View v;
    v.t3.RetryTmLim = k.retry_tm;
    v.t3.RecoTmLim = k.reco_tm;
    v.w.StopCause = k.cause;
    v.w.OpOut.RetryEna = k.ena;
    if (k.hold)
      QTX_RetrySelHold(v.c);
    else
      QTX_RetrySel(v.c);
    EXPECT_EQ(v.w.RecoDly, k.dly);
    EXPECT_EQ(v.w.OpOut.RetryMod, k.mod);
    EXPECT_EQ(v.w.OpOut.RetryEna, k.ena_after);
    EXPECT_EQ(v.w.OpOut.RetryCnt, k.cnt_after);
  }
  // The counter stops at the limit plus one.
  View v;
  v.t3.RetryTmLim = 1000;
  v.w.StopCause = 5;
  v.w.OpOut.RetryEna = 1;
  for (int k = 0; k < 1005; ++k) QTX_RetrySel(v.c);
  EXPECT_EQ(v.w.OpOut.RetryCnt, 1001u);
  EXPECT_EQ(v.w.OpOut.RetryEna, 0);
}

TEST(QtxOpRecord, RebuildKeepsOnlySelectedShownBitsWhileTheGridErrorIsShown) {
  struct Case {
    uint32_t a, c, d, sel, flt, prt, isl;
    uint32_t a_out, c_out, d_out, ckeep;
  } cases[] = {
      {1u << 10, (1u << 17) | (1u << 3), 0, 16, 0, 0, 0, 1u << 10, 1u << 17, 0, 1u << 17},
      {1u << 10, 1u << 17, 3, 0, 0, 1, 4, 0, 1, 4, 0},
      {0, 1u << 17, 3, 0xFF, 0, 1, 4, 0, 1, 4, 0},
      {1u << 10, 0, 2, 2, 0, 8, 4, 1u << 10, 8, 6, 0},
      {1u << 10, (1u << 14) | (1u << 13), 0, 128, 1, 0, 0, (1u << 10) | 1, 1u << 14, 0, 1u << 14},
      {1u << 10, 1u << 5, 0, 16, 1u << 10, 0, 0, 1u << 10, 0, 0, 0},
  };
  for (const Case& k : cases) {
    View v;
    QtxOpOut& o = v.w.OpOut;
    o.ErrOutA = k.a;
    o.ErrOutC = k.c;
    o.ErrOutD = k.d;
    o.ErrOutF = 0xFFFF;
    v.w.ErrSelWord = k.sel;
    v.x.FltWord = k.flt;
    v.in.GriPrtWord = k.prt;
    v.in.IslDetWord = k.isl;
    v.in.SupvWordD = 0xF;
    v.in.BatErrWord = 0x00FF;
    v.in.BatFltMsk = 0x000F;
    QTX_OpErrOutUpd(v.c);
    EXPECT_EQ(o.ErrOutA, k.a_out) << k.sel;
    EXPECT_EQ(o.ErrOutC, k.c_out) << k.sel;
    EXPECT_EQ(o.ErrOutD, k.d_out) << k.sel;
    EXPECT_EQ(v.w.ErrOutCKeep, k.ckeep) << k.sel;
    EXPECT_EQ(o.ErrOutF, 0u);
    EXPECT_EQ(o.BatErrOut, 0x00F0);
    EXPECT_EQ(o.PrtLatchRls, 1);
  }
  View v;
  QTX_OpErrOutUpd(v.c);
  QTX_OpErrOutUpd(v.c);
  QTX_OpErrOutRefresh(v.c);
  EXPECT_EQ(v.w.ErrOutTglCnt, 2u);
}

TEST(QtxOpRecord, LatchCollectsEveryBitAndBatteryBitsOnlyOnABatteryFault) {
  for (const uint32_t flt : {0u, 1u << 31}) {
    View v;
    v.x.FltWord = flt;
    v.in.SupvWordD = 0x10;
    v.in.BatErrWord = 0x0F;
    QTX_OpErrOutLatch(v.c);
    v.in.SupvWordD = 0x01;
    QTX_OpErrOutLatch(v.c);
    EXPECT_EQ(v.w.OpOut.ErrOutF, 0x11u);
    EXPECT_EQ(v.w.OpOut.BatErrOut, flt ? 0x0F : 0);
    QTX_OpStbyOutUpd(v.c);
    EXPECT_EQ(v.w.OpOut.ErrOutF, 0u);
    EXPECT_EQ(v.w.ErrOutTglCnt, 0u);
  }
}

// The latch marks a grid error whose source held the grid-monitoring word
// (GriMonWord2, which no other output carries) in bit 31 of ErrOutC, the
// latched grid-protection word that status word B shows: for the fault
// word's grid error (bit 10) and the standby word's (bit 2) alike, beside
// the protection stages; without the monitoring word, or without a grid
// error, the bit stays clear; the rebuild drops it with the rest.
TEST(QtxOpRecord, LatchMarksAGridErrorOfTheGridMonitoring) {
  const struct {
    uint32_t flt, stby, grimon, prt, c_out;
  } cases[] = {
      {1u << 10, 0, 5000, 0, 1u << 31},
      {1u << 10, 0, 5000, 1u << 3, (1u << 31) | (1u << 3)},
      {0, 4u, 1, 0, 1u << 31},
      {1u << 10, 0, 0, 1u << 8, 1u << 8},
      {1u, 0, 5000, 0, 0},
      {0, 1u, 5000, 0, 0},
  };
  for (const auto& k : cases) {
    View v;
    v.x.FltWord = k.flt;
    v.w.ErrWord = k.stby;
    v.in.GriMonWord2 = k.grimon;
    v.in.GriPrtWord = k.prt;
    QTX_OpErrOutLatch(v.c);
    EXPECT_EQ(v.w.OpOut.ErrOutC, k.c_out) << k.flt << " " << k.stby << " " << k.grimon;
    v.in.GriMonWord2 = 0;
    v.in.GriPrtWord = 0;
    v.x.FltWord = 0;
    QTX_OpErrOutRefresh(v.c);
    EXPECT_EQ(v.w.OpOut.ErrOutC, 0u);
  }
}

// The frequency ramp against a reference stepped here in f32: the number of
// periods to the target and the last step landing exactly on it.
TEST(QtxOpRecord, FrequencyRampStepsAndCounter) {
  struct Case {
    float gra, from, to;
    int16_t cnt0;
    int periods;  // periods until OpHzSpt first equals the target
    int tol;      // f32 steps of 0.0005 Hz drift a few periods over 3 Hz
  } cases[] = {
      {0.5f, 53.0f, 50.0f, 0, 6000, 10},  // 0.0005 a period, 3 Hz
      {10.0f, 50.0f, 50.004f, 0, 1, 0},  // 0.01 a period closes 0.004 at once
      {0.05f, 50.0f, 50.01f, 1, 99 + 1 + 101, 0},  // 0.005 after 99, then every 101
  };
  for (const Case& k : cases) {
    View v;
    v.t2.HzSptGra = k.gra;
    v.in.HzSptIn = k.to;
    v.w.OpOut.OpHzSpt = k.from;
    int16_t cnt = k.cnt0;
    // The reference: the same comparisons, a step of the gradient over
    // 1000 (or over 10 once in every 101 periods below 0.1 Hz/s).
    float ref = k.from;
    int16_t rc = k.cnt0;
    int n = 0;
    while (v.w.OpOut.OpHzSpt != k.to && n < 100000) {
      QTX_OpHzRamp(v.c, cnt);
      ++n;
      float s = 0.0f;
      bool step = true;
      if (k.gra >= 0.1f) {
        s = k.gra / 1000.0f;
      } else if (rc >= 100) {
        rc = 0;
        s = k.gra / 10.0f;
      } else {
        ++rc;
        step = false;
      }
      if (step) {
        const float d = k.to - ref;
        ref = d < -s ? ref - s : d > s ? ref + s : k.to;
      }
      ASSERT_EQ(v.w.OpOut.OpHzSpt, ref) << "gradient " << k.gra << " period " << n;
    }
    EXPECT_EQ(v.w.OpOut.OpHzSpt, k.to);
    EXPECT_NEAR(n, k.periods, k.tol) << "gradient " << k.gra;
  }
}

TEST(QtxOpRecord, StackStartWaitThresholdAndTimeOut) {
  View v;
  v.in.StkStartModCfg = 3;
  v.t2.DcVol = 99.9f;
  v.x.StkDcVol[0] = v.x.StkDcVol[1] = v.x.StkDcVol[2] = 99.9f;
  v.w.OpSttTm = 999;
  QTX_OpStkStartWait(v.c, 100.0f);
  EXPECT_EQ(v.w.StkStartMod, 1);
  EXPECT_EQ(v.w.StkSeqTmo, 0);
  v.x.StkDcVol[2] = 100.0f;
  v.w.OpSttTm = 1000;
  QTX_OpStkStartWait(v.c, 100.0f);
  EXPECT_EQ(v.w.StkStartMod, 3);
  EXPECT_EQ(v.w.StkSeqTmo, 1);
  // A lower threshold: 60 V.
  v.x.StkDcVol[2] = 59.0f;
  QTX_OpStkStartWait(v.c, 60.0f);
  EXPECT_EQ(v.w.StkStartMod, 3);
  v.t2.DcVol = v.x.StkDcVol[0] = v.x.StkDcVol[1] = 59.9f;
  QTX_OpStkStartWait(v.c, 60.0f);
  EXPECT_EQ(v.w.StkStartMod, 1);
}

}  // namespace
}  // namespace korva
