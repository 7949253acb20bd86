// Values that one task hands to another while the unit feeds, driven
// through the entry alone (all four tasks, no stand-ins): the
// negative-sequence currents of a ride-through, the transformer's voltage
// drop that both loops take as their angle offset, the coefficient of the
// DC-link control's high-pass injection, the frame's DC/DC values, the
// modes of the voltage-gated functions and the switch status word. Each against the figure the
// configuration and the formulas give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "controllers/qtx/qtx_frame.hpp"
#include "qtx_feed_drive.hpp"

namespace qtx_feed_handover {

using namespace korva;
using namespace korva::qtxtest;

constexpr double kTs = 1.0 / 6000.0;

// Calls until the chart reports feed-in (state 7) and the fast task has
// control mode 5; false when it does not within 8 s.
bool reach_feed_in(QtxFeedDrive& d) {
  for (long i = 0; i < 48000; ++i) {
    d.call();
    if (d.op_state() == 7 && qtx_rec_get<QtxFastWork>(d.b()).In.GriMng_OpMod == 5) return true;
  }
  return false;
}

// A dip of phase a to 0.2 while feeding with the full ride-through (positive sequence 11/15, negative
// sequence 4/15 of the voltage before): task 1 rides through and injects a
// negative-sequence current, which the fast task samples at its task-1
// steps as its negative-sequence reference. That current is reactive to the
// negative-sequence voltage (the k-factor rotates the voltage by 90
// degrees), so its product with the voltage task 1 acts on is 0.
TEST(QtxFeedHandOver, ARideThroughGivesTheFastTaskTheNegativeSequenceCurrents) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  d.par.CfgFileNo = 14;  // the full ride-through
  ASSERT_TRUE(reach_feed_in(d)) << d.console;
  // The chart's ride-through mode comes some 1 s into feed-in.
  for (long i = 0; i < 24000 && qtx_rec_get<QtxGriMngWork>(d.b()).GriMng_CurMod == 1; ++i) d.call();
  ASSERT_EQ(qtx_rec_get<QtxGriMngWork>(d.b()).GriMng_CurMod, 2);
  EXPECT_EQ(qtx_rec_get<QtxAmpRefWork>(d.b()).AcCtl_AmpNsDQSptSmp[0], 0.0f);
  const float amp_rtg = d.b()->par.AmpRtg;
  d.vol_fac[0] = 0.2;
  int riding = 0, checked = 0;
  double largest = 0.0;
  for (int n = 0; n < 900; ++n) {  // 150 ms
    d.call();
    if (qtx_get<uint16_t>(d.b(), kRec_RateCnt1) != 1) continue;
    // The fast task's sample of this step is what task 1 handed over in its
    // last run: the return ramp's currents while it runs, else the
    // ride-through's.
    const QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(d.b());
    const QtxAmpRefWork ar = qtx_rec_get<QtxAmpRefWork>(d.b());
    const bool f = g.Frt_Act == 0;
    for (int k = 0; k < 2; ++k)
      ASSERT_EQ(ar.AcCtl_AmpNsDQSptSmp[k], f ? g.FrtRet_AmpNs[k] : g.Frt_AmpNs[k]) << n;
    if (g.Frt_Act == 0) continue;
    ++riding;
    const double id = ar.AcCtl_AmpNsDQSptSmp[0], iq = ar.AcCtl_AmpNsDQSptSmp[1];
    const double vd = g.Frt_VolNsSel[0], vq = g.Frt_VolNsSel[1];
    const double mag = std::hypot(id, iq);
    largest = std::max(largest, mag);
    EXPECT_LE(mag, amp_rtg * 1.0001) << n;
    if (mag > 0.01 * amp_rtg) {
      EXPECT_NEAR((id * vd + iq * vq) / (mag * std::hypot(vd, vq)), 0.0, 1e-4) << n;
      ++checked;
    }
  }
  EXPECT_GT(riding, 100);
  EXPECT_GT(checked, 100);
  // A clear injection, within the rated current.
  EXPECT_GT(largest, 0.1 * amp_rtg);
}

// With the adaptation switched on (configuration 72) both loops take the
// q-voltage drop over the medium-voltage transformer as their angle offset:
// X1 per d current (signed by the phase sequence) and R1 per q current,
// X1 and R1 from the short-circuit voltage, the X/R ratio and the power
// rating; with it off (configuration 9) the loops see no transformer.
TEST(QtxFeedHandOver, TheLoopsTakeTheTransformersDropWithTheAdaptationOn) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  d.par.CfgFileNo = 72;
  ASSERT_TRUE(reach_feed_in(d)) << d.console;
  const QtxParameters& p = d.b()->par;
  ASSERT_EQ(p.ImpAdpt_Mod, 1);
  // Z1 = uk VolRtg^2 / S, X1/R1 = k.
  const double z1 = double(p.ImpAdpt_VolNomMVTrf) * p.VolRtg * p.VolRtg / (double(p.Hw_Const12) * 1000.0);
  const double k = p.ImpAdpt_ImpRisFacMVTrf;
  const double x1 = k * z1 / std::sqrt(1.0 + k * k), r1 = z1 / std::sqrt(1.0 + k * k);
  const QtxFastWork w0 = qtx_rec_get<QtxFastWork>(d.b());
  EXPECT_NEAR(w0.In.ImpAdpt_DropCoefD, x1, 1e-6 * x1);
  EXPECT_NEAR(w0.In.ImpAdpt_DropCoefQ, r1, 1e-6 * r1);
  // The drop of each step from the previous step's current references,
  // once the power has ramped up.
  for (int i = 0; i < 6000; ++i) d.call();
  int nonzero = 0;
  for (int n = 0; n < 60; ++n) {
    const QtxFastWork w = qtx_rec_get<QtxFastWork>(d.b());
    d.call();
    const QtxFastSyncWork y = qtx_rec_get<QtxFastSyncWork>(d.b());
    const double s = qtx_rec_get<QtxFastWork>(d.b()).In.GriMng_OpMod == 5 ? 1.0 : 0.0;
    ASSERT_EQ(s, 1.0);
    const double drop = x1 * w.AcCtl_AmpPsDSpt + r1 * w.AcCtl_AmpPsQSpt;
    EXPECT_NEAR(y.ImpAdpt_VolDrop, drop, 1e-5 * (std::fabs(drop) + 1.0)) << n;
    if (std::fabs(drop) > 0.1) ++nonzero;
  }
  EXPECT_GT(nonzero, 50);
  // Off: no drop.
  QtxFeedDrive off(KORVA_TEST_CASES_DIR);
  ASSERT_TRUE(reach_feed_in(off)) << off.console;
  EXPECT_EQ(qtx_rec_get<QtxFastWork>(off.b()).In.ImpAdpt_DropCoefD, 0.0f);
  EXPECT_EQ(qtx_rec_get<QtxFastSyncWork>(off.b()).ImpAdpt_VolDrop, 0.0f);
}

// The damping and the frequency-deviation correction (on whose output the
// anti-islanding detection works) are task 1's voltage-gated functions:
// the operating chart requests the configured Pld_Mod and Aid_Mod while it
// feeds and 2 (off) elsewhere; task 1's gate passes the request once the
// run enable has stood for 200 + 50 task-1 periods at a healthy voltage,
// and the fast task runs each function while its gated mode is 1. Switched
// on (configuration 73) both run from then on; off (configuration 9)
// neither ever does.
TEST(QtxFeedHandOver, TheDampingAndTheFrequencyCorrectionRunAsConfiguredWhileFeeding) {
  struct Case {
    int cfg;
    int32_t want;  // the configured modes: 1 on, 2 off
  };
  for (const Case c : {Case{73, 1}, Case{9, 2}}) {
    SCOPED_TRACE(c.cfg);
    QtxFeedDrive d(KORVA_TEST_CASES_DIR);
    d.par.CfgFileNo = c.cfg;
    constexpr long kGatePeriods = 200 + 50;
    long run_from = -1, req_from = -1, pld_from = -1, hz_from = -1;
    long fast_pld = 0, fast_hz = 0;  // fast steps with each function enabled
    for (long i = 0; i < 8 * 6000; ++i) {
      d.call();
      const QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(d.b());
      const QtxFastWork w = qtx_rec_get<QtxFastWork>(d.b());
      if (g.GriMngOut.OpOut_RunEna != 0 && run_from < 0) run_from = i;
      if (g.GriMngOut.OpOut_PldMod == c.want && g.GriMngOut.OpOut_HzDevCorMod == c.want && req_from < 0) req_from = i;
      if (g.GriMng_PldMod == 1 && pld_from < 0) pld_from = i;
      if (g.GriMng_HzDevCorMod == 1 && hz_from < 0) hz_from = i;
      if (w.Pld_Ena != 0) ++fast_pld;
      if (w.HzDevCor_Ena != 0) ++fast_hz;
    }
    ASSERT_EQ(d.b()->par.Pld_Mod, c.want);
    ASSERT_EQ(d.b()->par.Aid_Mod, c.want);
    ASSERT_EQ(d.op_state(), 7) << d.console;
    ASSERT_GE(run_from, 0);
    ASSERT_GE(req_from, 0);
    const QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(d.b());
    EXPECT_EQ(g.GriMng_PldMod, c.want);
    EXPECT_EQ(g.GriMng_HzDevCorMod, c.want);
    if (c.want != 1) {
      EXPECT_LT(pld_from, 0);
      EXPECT_LT(hz_from, 0);
      EXPECT_EQ(fast_pld, 0);
      EXPECT_EQ(fast_hz, 0);
      continue;
    }
    // The gate opens 250 periods after the run enable rose, or with the
    // chart's request if that comes later; one period of hand-over slack.
    const long open = std::max(run_from + 6 * kGatePeriods, req_from);
    EXPECT_GE(pld_from, open - 6) << run_from << " " << req_from;
    EXPECT_LE(pld_from, open + 6) << run_from << " " << req_from;
    EXPECT_GE(hz_from, open - 6);
    EXPECT_LE(hz_from, open + 6);
    EXPECT_GT(fast_pld, 8 * 6000 - open - 2 * 6 * kGatePeriods);
    EXPECT_GT(fast_hz, 8 * 6000 - open - 2 * 6 * kGatePeriods);
    EXPECT_EQ(qtx_rec_get<QtxFastWork>(d.b()).Pld_Ena, 1);
    EXPECT_EQ(qtx_rec_get<QtxFastWork>(d.b()).HzDevCor_Ena, 1);
  }
}

// The switch status word of task 1's switchgear reaches the controller's
// outputs through the first status word of the task's record: before the
// chart connects, the main switch has neither its hold command (bit 0) nor its normally-open
// contact closed (bit 3); feeding, the switch is held and closed, its
// normally-closed contact (bit 2) open, and it is available (bit 5 clear,
// so status bit 1 stays clear).
TEST(QtxFeedHandOver, TheSwitchStatusWordReachesTheOutputsAsTheSwitchCloses) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  const std::size_t word = kCtlOut + offsetof(QtxCtlOutA, GriMng_StaWordA);
  constexpr uint32_t kHold = 1u << 0, kOpenContact = 1u << 2, kClosed = 1u << 3, kNotAvail = 1u << 5;
  for (int i = 0; i < 1200; ++i) d.call();
  ASSERT_LT(d.op_state(), 5) << d.console;  // not yet connecting
  const uint32_t stopped = qtx_get<uint32_t>(d.b(), word);
  EXPECT_EQ(stopped & (kHold | kClosed), 0u) << stopped;
  EXPECT_EQ(stopped & kOpenContact, kOpenContact) << stopped;
  ASSERT_TRUE(reach_feed_in(d)) << d.console;
  for (int i = 0; i < 600; ++i) d.call();
  const uint32_t feeding = qtx_get<uint32_t>(d.b(), word);
  EXPECT_EQ(feeding & (kHold | kClosed | kOpenContact | kNotAvail), kHold | kClosed) << feeding;
  EXPECT_EQ(qtx_rec_get<QtxGriMngWork>(d.b()).GriMng_StaBits & 2u, 0u);
}

// The DC-link control's high-pass injection runs while the controller's
// output leaves its limits (the fixed current of the drive holds it
// there): it is the function for which task 3 refreshes the 5 ms and 60 s
// filter pairs, and its filter takes the 5 ms coefficient times task 1's
// factor (1 outside a ride-through in current mode 5). Before feed-in it
// does not run and task 3 leaves the pairs at 0.
TEST(QtxFeedHandOver, TheHighPassInjectionFiltersWithTaskThreesCoefficient) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  for (int i = 0; i < 6000; ++i) d.call();
  QtxT3GfmRamp m = qtx_t3coef_get<QtxT3GfmRamp>(d.b(), offsetof(QtxTask3CoefExt, Ramp));
  EXPECT_EQ(m.DcLnk_Active, 0);
  EXPECT_EQ(m.DcLnk_FilFastCoef, 0.0f);
  ASSERT_TRUE(reach_feed_in(d)) << d.console;
  // The injection starts some 0.1 s into feed-in, when the DC-link
  // voltage controller meets its limit; task 3 refreshes the pairs on its
  // next run.
  for (int i = 0; i < 2400; ++i) d.call();
  m = qtx_t3coef_get<QtxT3GfmRamp>(d.b(), offsetof(QtxTask3CoefExt, Ramp));
  ASSERT_EQ(m.DcLnk_Active, 1);
  const double fast = 1.0 - std::exp(-kTs / 0.005), slow = 1.0 - std::exp(-kTs / 60.0);
  EXPECT_NEAR(m.DcLnk_FilFastCoef, fast, 1e-6);
  EXPECT_NEAR(m.DcLnk_FilSlowCoef, slow, 0.01 * slow);  // 1 - exp in single precision
  const QtxFastWork w = qtx_rec_get<QtxFastWork>(d.b());
  EXPECT_NEAR(w.DcsHp_FilCoef, fast, 1e-6);
  EXPECT_NEAR(w.DcsHp_FilCoef, 0.03278, 1e-5);
}

// The frame's DC/DC values reach the DC side's limits: the charge limit
// and the maximum power (-500 kW and 100 kW until the frame sets them, which
// it does with DC/DC units: WRtg times its two inputs) and the sum of the
// units' shares of the DC/DC total.
TEST(QtxFeedHandOver, TheDcSideTakesTheFramesDcDcValues) {
  struct Case {
    int cfg;  // 9: no DC/DC unit, 8: two units
    double w1, w2, total;
  } cases[] = {{9, -0.3, 0.2, 40.0}, {8, -0.3, 0.2, 40.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg);
    QtxFeedDrive d(KORVA_TEST_CASES_DIR);
    d.par.CfgFileNo = c.cfg;
    d.in.DcDcW1 = c.w1;
    d.in.DcDcW2 = c.w2;
    d.in.DcDcTotal = c.total;
    for (int i = 0; i < 120; ++i) d.call();
    const double wrtg = d.b()->par.WRtg;
    const bool units = c.cfg == 8;
    ASSERT_EQ(d.b()->hdr.DcDc_Count, units ? 2u : 0u);
    const QtxDcsLimIn in = qtx_fastdcs_get(d.b()).In;
    EXPECT_NEAR(in.Dcs_PwrChaMax, units ? wrtg * c.w1 : -500.0, 1e-3);
    EXPECT_NEAR(in.Dcs_PwrMaxB, units ? wrtg * c.w2 : 100.0, 1e-3);
    EXPECT_NEAR(qtx_rec_get<QtxFastWork>(d.b()).Dcs_PwrHi, units ? c.total : 0.0, 1e-4);
  }
}

// Task 2 hands the DC side the largest and the smallest bridge DC current
// times the number of bridges in operation. The frame shares the stacks'
// current equally over the configured bridges, so while all of them run
// both totals are the count times one bridge's current as its word holds
// it; before the chart runs a bridge both are 0.
TEST(QtxFeedHandOver, TheDcSideSeesTheBridgesTotalDcCurrent) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  const auto to_t0 = [&d] {
    QtxT2ToT0 o;
    std::memcpy(&o, d.b()->T2Ext + offsetof(QtxTask2Ext, ToT0), sizeof o);
    return o;
  };
  // Early on, after task 2 has measured the currents, the chart runs no
  // bridge yet.
  for (int i = 0; i < 1200; ++i) d.call();
  ASSERT_NE(d.op_state(), 7);
  const QtxT2ToT0 early = to_t0();
  ASSERT_GT(early.DcAmpT0, 0.0f);
  EXPECT_EQ(early.DcAmpMaxTot, 0.0f);
  EXPECT_EQ(early.DcAmpMinTot, 0.0f);

  ASSERT_TRUE(reach_feed_in(d)) << d.console;
  for (int i = 0; i < 600; ++i) d.call();
  const QtxParameters& p = d.b()->par;
  const unsigned cfg = p.Hw_StkCfg & p.Hw_StkCfg2 & 7u;
  ASSERT_EQ(cfg, 7u);  // three bridges configured, each with a third of the current
  const int n = 3;
  const double full = p.ScalDcStk;
  const float one = static_cast<float>(std::trunc(d.dc_stk / full * 32767.0 / n)) * static_cast<float>(full / 32767.0);
  const QtxT2ToT0 feed = to_t0();
  EXPECT_NEAR(feed.DcAmpMaxTot, n * one, 1e-5 * n * one);
  EXPECT_NEAR(feed.DcAmpMinTot, n * one, 1e-5 * n * one);
  EXPECT_NEAR(feed.DcAmpMaxTot, d.dc_stk, full / 32767.0 * n);  // the stacks' whole current
}

}  // namespace qtx_feed_handover
