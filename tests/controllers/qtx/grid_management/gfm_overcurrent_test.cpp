// The grid-forming overcurrent chart's states Ready and Warm: a row per
// transition and stay, with the default limits (temperature limits 142 and
// 147, 1000 periods in Ready, recovery time 76000).
#include <gtest/gtest.h>

#include "t1_fixture.hpp"

namespace {

using namespace korva;

// Plays single calls of the overcurrent chart from table rows: run() loads a row's state,
// temperature, counters and override flags into fresh sections, makes one call and compares state,
// code, timer and limits with the row. Ready rows go through QTX_GriFormOvAmpSec and Warm rows
// through QTX_GriFormOvAmpLim. Because a row covers one period, each time limit is tested by
// presetting the counter next to it. The count that needs several periods is tested by a loop
// after the Warm table.
struct Row {
  const char* what;
  uint8_t state, sub;  // before: 2 Ready or 9 Warm and its sub-state
  float tmp;
  uint32_t tmr, recov;
  // sec1_sel is the handling choice stored before the call. A row where it differs from ac_ena
  // tests the switch between section 1 and section 0.
  uint16_t sec1_sel, s2, s3, dq, s4;
  uint8_t vi_ena, ac_ena, vi_prev;
  // after
  uint8_t want_state, want_sub;
  uint16_t want_code;
  int32_t want_lvl;
  uint32_t want_tmr;
  float want_amp, want_d;
};

void run(const Row& r) {
  qtxt1::Sections x;
  QtxGriMngWork& g = x.g;
  const QtxParameters& p = x.p;
  g.OvAmp_ChartState = r.state;
  (r.state == 2 ? g.OvAmp_ReadySub : g.OvAmp_TransSub) = r.sub;
  g.OvAmp_TmpFil = r.tmp;
  g.OvAmp_StateTm = r.tmr;
  g.OvAmp_RecovTm = r.recov;
  g.OvAmp_Sec1Sel = r.sec1_sel;
  g.OvAmp_Sec2Ovr = r.s2;
  g.OvAmp_Sec3Ovr = r.s3;
  g.OvAmp_AmpDQOvr = r.dq;
  g.OvAmp_Sec4ObsOvr = r.s4;
  // 7, 8 and 9 match none of the section limits, so a row that wants 7.0 and 8.0 shows that the
  // call left both limits unwritten. A virtual-impedance row wants 1.57 and 8.0: the total limit
  // is written, the d limit is not.
  g.OvAmp_AmpMaxNom = 7.0f;  // the limits before the call
  g.OvAmp_AmpPsDMaxNom = 8.0f;
  g.OvAmp_AmpPsQMaxNom = 9.0f;
  // No row wants code 0, so a match shows that the call wrote the code.
  uint16_t code = 0;
  if (r.state == 2)
    QTX_GriFormOvAmpSec(&r.vi_ena, &r.ac_ena, &r.vi_prev, &code, x.t);
  else
    QTX_GriFormOvAmpLim(&r.vi_ena, &r.ac_ena, &r.vi_prev, &code, x.t);
  // Names the row in a failure message, as all rows share the same expectation lines.
  SCOPED_TRACE(r.what);
  EXPECT_EQ(g.OvAmp_ChartState, r.want_state);
  // Only states 1, 2 and 9 have their sub-state compared; for the others the row's want_sub is not
  // used.
  const uint8_t sub = r.want_state == 2 ? g.OvAmp_ReadySub : r.want_state == 9 ? g.OvAmp_TransSub : g.OvAmp_NormalSub;
  if (r.want_state == 1 || r.want_state == 2 || r.want_state == 9) {
    EXPECT_EQ(sub, r.want_sub);
  }
  // The sub-state of a state left is cleared.
  if (r.want_state != r.state) {
    EXPECT_EQ(r.state == 2 ? g.OvAmp_ReadySub : g.OvAmp_TransSub, 0);
  }
  EXPECT_EQ(code, r.want_code);
  EXPECT_EQ(g.OvAmp_SecNum, r.want_lvl);
  EXPECT_EQ(g.OvAmp_StateTm, r.want_tmr);
  EXPECT_EQ(g.OvAmp_AmpMaxNom, r.want_amp);
  EXPECT_EQ(g.OvAmp_AmpPsDMaxNom, r.want_d);
  // The flags of the state reached.
  const bool idle = r.want_state == 1 || r.want_state == 2 || r.want_state == 9;
  // A row that stays in its state skips these flags, because run() does not preset them.
  if (r.want_state != r.state) {
    if (r.want_state == 1) {
      EXPECT_EQ(g.OvAmp_NormalFlg, 1);
      EXPECT_EQ(g.OvAmp_OvLdSel, 0);
      EXPECT_EQ(g.OvAmp_NormalLim, 1);
      EXPECT_EQ(g.OvAmp_AmpMaxNomInit, p.GriForm_Frt_AMaxNomInit);
    } else if (!idle) {
      EXPECT_EQ(g.OvAmp_NormalFlg, 0);
      EXPECT_EQ(g.OvAmp_NormalLim, 0);
    }
  }
  if (r.want_state == 7) {
    EXPECT_EQ(g.OvAmp_OvLdSel, 0);
    EXPECT_EQ(g.OvAmp_AmpPsQMaxNom, p.GriForm_OvAmp_AmpMaxNomSec4);
    EXPECT_EQ(g.OvAmp_AmpMaxNomInit, p.GriForm_Frt_AMaxNomInit);
  }
  // Picks the rows that end in Ready with newly written limits: the two handling switches and the
  // return from Warm. There the stored choice must follow ac_ena.
  if (r.want_code == 30 && r.want_amp != 7.0f) {
    EXPECT_EQ(g.OvAmp_OvLdSel, 1);
    EXPECT_EQ(g.OvAmp_NormalLim, 0);
    EXPECT_EQ(g.OvAmp_Sec1Sel, r.ac_ena == 1 ? 1 : 0);
    EXPECT_EQ(g.OvAmp_AmpMaxNomInit, p.GriForm_OvAmp_AmpMaxNomInit);
  }
}

// The tables carry these defaults as plain numbers, so a changed default shows here by name as
// well as in the rows that depend on it.
TEST(QtxGriFormOvAmp, DefaultsAsWritten) {
  qtxt1::Sections x;
  EXPECT_EQ(x.p.GriForm_OvAmp_TmpLimNormal, 142);
  EXPECT_EQ(x.p.GriForm_OvAmp_TmpLimTrans, 147);
  EXPECT_EQ(x.p.GriForm_OvAmp_NormalModHysTm, 1000);
  EXPECT_EQ(x.p.GriForm_OvAmp_AmpMaxNomSec0Tm, 76000);
  EXPECT_FLOAT_EQ(x.p.GriForm_OvAmp_AmpMaxNomSec1, 1.57f);
  EXPECT_FLOAT_EQ(x.p.GriForm_OvAmp_AmpMaxNomSec4, 0.95f);
}

// The rows fix the order of the checks: virtual impedance before section 2, then 3, then 4.
// Cooling beats the timer: at 141.9 a timer of 5000 still leads to the cool sub-state, not to
// Base. The timer restarts at 0 on entering the warm sub-state or an override state, and keeps its
// value on the way to Base or back to cool.
TEST(QtxGriFormOvAmp, ReadyTable) {
  // Compared with EXPECT_EQ, so each literal must be exactly the float the chart writes.
  const float s0 = 1.0f, s1 = 1.57f, s2 = 1.25f, s3 = 1.16f, s4 = 0.95f;
  const Row rows[] = {
      // what                    st sub tmp     tmr   recov s1 S2 S3 DQ S4 vi ac vp -> st sub code lvl tmr amp d
      {"cool stays",             2, 2, 100.0f, 40, 0, 1, 0, 0, 0, 0, 2, 1, 0, 2, 2, 30, 2, 40, 7.0f, 8.0f},
      {"warm at the limit",      2, 2, 142.0f, 40, 0, 1, 0, 0, 0, 0, 2, 1, 0, 2, 1, 30, 2, 0, 7.0f, 8.0f},
      {"warm one period short",  2, 1, 142.0f, 999, 0, 1, 0, 0, 0, 0, 2, 1, 0, 2, 1, 30, 2, 999, 7.0f, 8.0f},
      {"warm long enough: Base", 2, 1, 142.0f, 1000, 0, 1, 0, 0, 0, 0, 2, 1, 0, 1, 3, 10, 1, 1000, s0, s0},
      {"a cool period cancels",  2, 1, 141.9f, 5000, 0, 1, 0, 0, 0, 0, 2, 1, 0, 2, 2, 30, 2, 5000, 7.0f, 8.0f},
      {"virtual impedance first", 2, 1, 150.0f, 5000, 0, 1, 1, 1, 1, 1, 1, 1, 1, 3, 0, 31, 2, 0, s1, 8.0f},
      {"impedance not enabled",  2, 2, 100.0f, 40, 0, 1, 1, 0, 0, 0, 2, 1, 1, 5, 0, 32, 2, 0, s2, s2},
      {"section 2 over 3 and 4", 2, 2, 100.0f, 40, 0, 1, 1, 1, 1, 1, 2, 1, 0, 5, 0, 32, 2, 0, s2, s2},
      {"section 3",              2, 2, 100.0f, 40, 0, 1, 0, 1, 0, 1, 2, 1, 0, 6, 0, 33, 2, 0, s3, s3},
      {"section 3, DQ form",     2, 2, 100.0f, 40, 0, 1, 0, 0, 1, 0, 2, 1, 0, 6, 0, 33, 2, 0, s3, s3},
      {"section 4",              2, 2, 100.0f, 40, 0, 1, 0, 0, 0, 1, 2, 1, 0, 7, 0, 34, 1, 0, s4, s4},
      {"flags need the handling", 2, 2, 100.0f, 40, 0, 0, 1, 1, 1, 1, 2, 0, 0, 2, 2, 30, 2, 40, 7.0f, 8.0f},
      {"handling on: section 1", 2, 1, 150.0f, 40, 0, 0, 0, 0, 0, 0, 2, 1, 0, 2, 2, 30, 2, 40, s1, s1},
      {"handling off: section 0", 2, 1, 150.0f, 40, 0, 1, 0, 0, 0, 0, 2, 0, 0, 2, 2, 30, 2, 40, s0, s0},
  };
  for (const Row& r : rows) run(r);
}

// Sub-state 3 covers 142 up to but not including 147, 1 is hot and 2 is cool. Leaving cool for
// Ready takes both a timer of 125 and the recovery time. The call's own period counts: 75998
// becomes 75999 and stays, 75999 becomes 76000 and leaves.
TEST(QtxGriFormOvAmp, WarmTable) {
  const float s0 = 1.0f, s1 = 1.57f;
  const Row rows[] = {
      // what                     st sub tmp     tmr   recov  s1 S2 S3 DQ S4 vi ac vp -> st sub code lvl tmr amp d
      {"mid at the upper limit",  9, 3, 147.0f, 40, 0, 1, 0, 0, 0, 0, 2, 1, 0, 9, 1, 20, 3, 0, 7.0f, 8.0f},
      {"mid at the lower limit",  9, 3, 142.0f, 40, 0, 1, 0, 0, 0, 0, 2, 1, 0, 9, 3, 20, 3, 40, 7.0f, 8.0f},
      {"mid below: cool",         9, 3, 141.0f, 40, 0, 1, 0, 0, 0, 0, 2, 1, 0, 9, 2, 20, 3, 0, 7.0f, 8.0f},
      {"hot one period short",    9, 1, 147.0f, 149, 0, 1, 0, 0, 0, 0, 2, 1, 0, 9, 1, 20, 3, 149, 7.0f, 8.0f},
      {"hot long enough: Base",   9, 1, 147.0f, 150, 0, 1, 0, 0, 0, 0, 2, 1, 0, 1, 3, 10, 1, 150, s0, s0},
      {"hot cooling: mid",        9, 1, 146.9f, 500, 0, 1, 0, 0, 0, 0, 2, 1, 0, 9, 3, 20, 3, 500, 7.0f, 8.0f},
      {"cool, recovery short",    9, 2, 141.0f, 125, 75998, 1, 0, 0, 0, 0, 2, 1, 0, 9, 2, 20, 3, 125, 7.0f, 8.0f},
      {"cool, recovery reached",  9, 2, 141.0f, 125, 75999, 1, 0, 0, 0, 0, 2, 1, 0, 2, 2, 30, 2, 125, s1, s1},
      {"cool, debounce short",    9, 2, 141.0f, 124, 80000, 1, 0, 0, 0, 0, 2, 1, 0, 9, 2, 20, 3, 124, 7.0f, 8.0f},
      {"cool warming: mid",       9, 2, 142.0f, 900, 80000, 1, 0, 0, 0, 0, 2, 1, 0, 9, 3, 20, 3, 900, 7.0f, 8.0f},
      {"virtual impedance",       9, 2, 141.0f, 900, 80000, 1, 0, 0, 0, 0, 1, 1, 1, 4, 0, 21, 3, 0, s1, 8.0f},
  };
  for (const Row& r : rows) run(r);
  // The recovery count stops at the recovery time + 1 and does not move in
  // the virtual-impedance transition.
  qtxt1::Sections x;
  x.g.OvAmp_ChartState = 9;
  x.g.OvAmp_TransSub = 3;
  // 144 lies between the two limits, so the chart stays in the mid sub-state through all five
  // calls.
  x.g.OvAmp_TmpFil = 144.0f;
  x.g.OvAmp_RecovTm = 75999;
  const uint8_t off = 0, on = 1;
  uint16_t code = 0;
  for (int i = 0; i < 5; ++i) QTX_GriFormOvAmpLim(&off, &on, &off, &code, x.t);
  // The five calls give 76000, then 76001, and the last three add nothing.
  EXPECT_EQ(x.g.OvAmp_RecovTm, 76001u);
  // Far below the stop value, so an unchanged count cannot come from the ceiling.
  x.g.OvAmp_RecovTm = 100;
  QTX_GriFormOvAmpLim(&on, &on, &on, &code, x.t);
  EXPECT_EQ(x.g.OvAmp_RecovTm, 100u);
}

}  // namespace
