// The status words of the grid-management step: the zero-power
// supervision, the grid-event pulse stretcher, the status bits and the
// limitation code with its reporting delays.
#include <gtest/gtest.h>

#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

// Base class Sections is built before the members, so b is valid when c and w are read from the
// block. Both are copies: the tests change and inspect them directly, while commands written with
// qtx_put go into the block itself.
struct Stat : Sections {
  QtxGriMngCurSpt c = qtx_rec_get<QtxGriMngCurSpt>(b);
  QtxGriMngWSpt w = qtx_rec_get<QtxGriMngWSpt>(b);
  QtxT1Xfer xf{};
  Stat() { QTX_CurSptCoef(t, c, xf); }
};

TEST(QtxPwrZeroSup, OffAfter150StepsOnAfterTheDelay) {
  Stat x;
  x.c.PwrZeroSup_DlTm = 20;
  const float lim = x.c.PwrZeroSup_Lim;
  ASSERT_GT(lim, 0.0f);
  // One command outside the band is enough to end Zero, since the other two stay at 0.
  qtx_put<float>(x.b, kCmd_WSpt, 0.5f * x.p.WRtg);  // not zero
  qtx_put<float>(x.b, kCmd_WSptMaxCmd, 0.0f);
  qtx_put<float>(x.b, kCmd_WSptMinCmd, 0.0f);
  int first_off = 0;
  for (int n = 1; n <= 200; ++n) {
    QTX_PwrZeroSup(x.t, x.c);
    if (x.g.PwrZeroSup_Out == 0 && first_off == 0) first_off = n;
    // The output must hold 1 through call 151, so the drop falls exactly on call 152.
    if (n <= 151) {
      ASSERT_EQ(x.g.PwrZeroSup_Out, 1) << n;
    }
  }
  EXPECT_EQ(first_off, 152);
  // All commands inside the band: back to Zero after the delay.
  qtx_put<float>(x.b, kCmd_WSpt, 0.5f * lim);
  int on = 0;
  // The set-point is now half the limit and both other commands are still 0. If the output never
  // returns, on stays 0 and the check fails.
  for (int n = 1; n <= 40 && on == 0; ++n) {
    QTX_PwrZeroSup(x.t, x.c);
    if (x.g.PwrZeroSup_Out == 1) on = n;
  }
  EXPECT_EQ(on, 21);  // ToZero, then 20 counted steps
  // A set-point exactly at the band is not zero (strict).
  qtx_put<float>(x.b, kCmd_WSpt, lim);
  for (int n = 0; n < 152; ++n) QTX_PwrZeroSup(x.t, x.c);
  EXPECT_EQ(x.g.PwrZeroSup_Out, 0);
}

TEST(QtxGriEvtHold, OneStepEventHeldForOneHundredSteps) {
  Stat x;
  // The first call is used up by chart entry, so the event is given to the second call and cleared
  // before the third.
  QTX_GriEvtHold(x.t, x.c);  // entry
  x.st.GriEvt_In = 0x24;
  QTX_GriEvtHold(x.t, x.c);
  EXPECT_EQ(x.g.GriEvt_Hold, 0x24);
  x.st.GriEvt_In = 0;
  int held = 0;
  for (int n = 0; n < 150; ++n) {
    QTX_GriEvtHold(x.t, x.c);
    if (x.g.GriEvt_Hold == 0x24) ++held;
  }
  EXPECT_EQ(held, 99);  // 100 steps in all with the event's own
  EXPECT_EQ(x.g.GriEvt_Hold, 0);
}

TEST(QtxStaBits, WordFormedOnceRunning) {
  Stat x;
  // A reference, so the writes below reach the section that QTX_StaBits reads through x.t.
  QtxOpOut& o = x.g.GriMngOut;
  o.OpSttNxt = 1;
  QTX_StaBits(x.t, x.c);  // entry: waiting
  QTX_StaBits(x.t, x.c);
  EXPECT_EQ(x.g.GriMng_StaBits, 0);
  struct Row {
    int32_t op;
    uint32_t word_a, word_b, word_d;
    int32_t frt;
    uint16_t want;
  } rows[] = {
      {15, 0, 1, 0, 0, 1u << 5},
      {15, 32, 1, 5, 0, (1u << 5) | (1u << 6) | (1u << 1)},
      {7, 0, 0, 0, 1, (1u << 7) | (1u << 2)},  // word B became 0
      {7, 0, 0, 0, 0, 0},
  };
  // The rows share one chart and depend on their order. Word B falls from 1 to 0 between rows 2
  // and 3, which gives bit 2; in row 4 it is still 0 and the bit is gone.
  for (const Row& r : rows) {
    o.OpSttNxt = r.op;
    o.GriMng_StaWordA = r.word_a;
    o.GriMng_StaWordB = r.word_b;
    o.GriMng_StaWordD = r.word_d;
    x.g.Frt_Act = r.frt;
    QTX_StaBits(x.t, x.c);
    EXPECT_EQ(x.g.GriMng_StaBits, r.want) << r.op;
  }
}

TEST(QtxWLimCode, PublishedAfter500StepsWithdrawn50AfterTheEnd) {
  Stat x;
  // Captures x by reference, so the chart state and the published code carry over from one run to
  // the next.
  auto run = [&](int32_t code, int n) {
    for (int i = 0; i < n; ++i) QTX_WLimCodeChart(code, x.c, x.g);
  };
  run(0, 1);
  // A reason that lasts 499 steps is never published.
  run(7, 499);
  EXPECT_EQ(x.g.GriMng_WLimCode, 0);
  // One step without a reason restarts the count. Had the 499 steps been kept, code 7 would appear
  // early in the next 500.
  run(0, 1);
  run(7, 500);
  EXPECT_EQ(x.g.GriMng_WLimCode, 0);
  // Step 501 in a row publishes the code; the withdrawal below likewise needs step 51.
  run(7, 1);
  EXPECT_EQ(x.g.GriMng_WLimCode, 7);
  run(0, 50);
  EXPECT_EQ(x.g.GriMng_WLimCode, 7);
  run(0, 1);
  EXPECT_EQ(x.g.GriMng_WLimCode, 0);
}

TEST(QtxWLimCode, ReasonsInTheirOrder) {
  Stat x;
  // Pairs of rows show the precedence. With dc_lim 0, ceil and veclen together give 3, veclen
  // alone 12. With dc_lim 1, dcs_amp gives 13 with sel and 1 without, and no further flag gives
  // 11.
  struct Row {
    uint8_t dc_lim, ceil, veclen, dlim, atvol, dcs_amp, sel, cut;
    uint8_t pri_w, up, hit_vol;
    int32_t want;
  } rows[] = {
      {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3},
      {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 12},
      {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 10},
      {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 13},
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1},
      {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4},
      {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 19},
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 17},
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 15},
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11},
  };
  for (const Row& r : rows) {
    QtxWLimIn in{};
    in.DcCtl_LimAct = r.dc_lim;
    in.DcsAmp_CeilFlg = r.ceil;
    in.DcCtl_VecLenCtlAct = r.veclen;
    in.GriForm_DLimAct = r.dlim;
    in.GriForm_DLimAtVol = r.atvol;
    in.Dcs_AmpLimAct = r.dcs_amp;
    in.Dcs_LimSelAct = r.sel;
    in.AmpDCut = r.cut;
    in.Dcs_ModAct = 1;
    x.g.VADrt_FlgVArPriW = r.pri_w;
    x.c.WLimAct[2] = r.up;
    x.c.WLimHit[3] = r.hit_vol;
    // Both values are the same in each row, so the results differ through the table's flags alone.
    x.g.GriMng_WSptClamp = 0.0f;
    x.g.GriMng_WSptHz = 0.0f;
    EXPECT_EQ(QTX_WLimReason(in, x.c, x.w, x.g), r.want);
  }
}

TEST(QtxWLimCode, FlagsPublishedByTheFastTaskGiveTheReason) {
  struct Row {
    uint8_t dc_lim, ceil, dc_vol, dc_amp, dcs_amp, sel;
    int32_t want;
  } rows[] = {
      {0, 1, 0, 0, 0, 0, 3},   // the DC-side current ceiling
      {0, 0, 1, 0, 0, 0, 14},  // the grid-forming DC voltage band
      {0, 0, 0, 1, 0, 0, 13},  // its current band
      {1, 0, 0, 0, 1, 1, 13},  // the DC-side limits, by the DC current's limit
      {1, 0, 0, 0, 1, 0, 1},
  };
  for (const Row& r : rows) {
    // A fresh Stat per row, because the chart's state and count would otherwise run on from the
    // previous reason.
    Stat x;
    QtxFastPub pub{};
    pub.DcCtl_LimAct = r.dc_lim;
    pub.GriForm_DcVolLimAct = r.dc_vol;
    pub.GriForm_DcAmpLimAct = r.dc_amp;
    pub.Dcs_AmpLimAct = r.dcs_amp;
    pub.Dcs_LimSelAct = r.sel;
    put_fast_pub(x.b, pub);
    // Read, change one flag, write back: the record's other fields keep their values.
    QtxFastFreqExt fx = qtx_fastfreq_get(x.b);
    fx.Dv.DcsAmp_CeilFlgOut = r.ceil;
    qtx_fastfreq_put(x.b, fx);
    // One entry step plus the 501 steps that a reason needs before it is published.
    for (int n = 0; n < 502; ++n) QTX_WLimCode(x.t, x.c, x.w);
    EXPECT_EQ(x.g.GriMng_WLimCode, r.want) << r.want;
  }
}

}  // namespace

namespace {

using namespace korva;
using namespace korva::qtxt1;

TEST(QtxRestoreCheckPower, OutOfRangeChartsAndDelayIndexRestart) {
  Sections x;
  x.store();
  QtxGriMngCurSpt c = qtx_rec_get<QtxGriMngCurSpt>(x.b);
  QtxGriMngWSpt w = qtx_rec_get<QtxGriMngWSpt>(x.b);
  QtxGriMngVArDelay v = qtx_rec_get<QtxGriMngVArDelay>(x.b);
  c.PwrZeroSup_St = 4;  // in range: kept
  c.WLimCode_St = 9;
  w.WRmp_St = 3;
  // Set to 1 so that the reset of WRmp_St shows as a cleared entry flag.
  w.WRmp_Entered = 1;
  v.VArCtlVol_DlIdx = 500;
  qtx_rec_put(x.b, c);
  qtx_rec_put(x.b, w);
  qtx_rec_put(x.b, v);
  std::string log;
  textio::set_console_capture(&log);
  QTX_RestoreCheckGriMng(x.b);
  // Ends the capture before log goes out of scope, as the console holds a pointer to it.
  textio::set_console_capture(nullptr);
  // The whole text is compared, so a line for the valid PwrZeroSup_St would fail too. The messages
  // come in the check's order, not that of the writes above.
  EXPECT_EQ(log,
            "Restored state out of range: VArCtlVol_DlIdx 500, reset\n"
            "Restored state out of range: WRmp_St 3, reset\n"
            "Restored state out of range: WLimCode_St 9, reset\n");
  // Read from the block again, since c, w and v still hold the values from before the check.
  EXPECT_EQ(qtx_rec_get<QtxGriMngVArDelay>(x.b).VArCtlVol_DlIdx, 0);
  EXPECT_EQ(qtx_rec_get<QtxGriMngCurSpt>(x.b).WLimCode_St, 0);
  EXPECT_EQ(qtx_rec_get<QtxGriMngCurSpt>(x.b).PwrZeroSup_St, 4);
  EXPECT_EQ(qtx_rec_get<QtxGriMngWSpt>(x.b).WRmp_Entered, 0);
}

}  // namespace
