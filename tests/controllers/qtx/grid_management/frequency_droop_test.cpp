// The over- and under-frequency droop: its lifecycle period by period, the
// limits against the characteristic integrated in the test, the drag
// indicator and the clipping of the power change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "t1_fixture.hpp"

namespace {

using namespace korva;

constexpr float kWRtg = 1000.0f;

struct Droop : qtxt1::Sections {
  // Over side f1..f3, g1..g3, then the under side.
  float crv[12] = {50.2f, 65.0f, 65.0f, -40.0f, 0.0f, 0.0f, 49.8f, 45.0f, 45.0f, -40.0f, 0.0f, 0.0f};
  float in[2] = {50.0f, 0.0f};
  uint8_t done = 0;
  Droop(uint32_t dl = 3, uint32_t stop = 5) {
    p.WRtg = kWRtg;
    p.WCtlHzLoHi_HzOv1 = crv[0];
    p.WCtlHzLoHi_HzUn1 = crv[6];
    p.WCtlHzLoHi_HzStopMax = 50.2f;
    p.WCtlHzLoHi_HzStopMin = 49.8f;
    p.WCtlHzLoHi_OvGraWRefMod = 0;
    p.WCtlHzLoHi_UnGraWRefMod = 0;
    p.WCtlHzLoHi_DrgIndOvEna = 2;
    p.WCtlHzLoHi_DrgIndUnEna = 2;
    qtx_put<float>(b, kCmd_952, -kWRtg);
    const std::size_t t3 = offsetof(QtxTask3Work, ToT1);
    qtx_rec_field_put<QtxTask3Work, uint32_t>(b, t3 + offsetof(QtxT3ToT1, WCtlHzLoHi_DlPrd), dl);
    qtx_rec_field_put<QtxTask3Work, uint32_t>(b, t3 + offsetof(QtxT3ToT1, WCtlHzLoHi_StopPrd), stop);
    g.WCtlHzLoHi_StopCnt = 0;
    QTX_WCtlHzLoHi_Enter(t);
  }
  // One period as the task step runs it: frequency, stop timer, call.
  void run(float f, float w_act, int n = 1) {
    for (int i = 0; i < n; ++i) {
      qtx_work_put<float>(b, kW_WCtlHzLoHi_Hz, f);
      in[0] = f;
      in[1] = w_act;
      if (g.WCtlHzLoHi_StopCnt < 4294967295u) ++g.WCtlHzLoHi_StopCnt;
      QTX_WCtlHzLoHi(in, crv, &done, t);
    }
  }
  // "N" Normal, "O1".."O3" / "U1".."U3" a side and its sub-state.
  std::string state() const {
    const QtxGriMngHelperWork h = qtx_rec_get<QtxGriMngHelperWork>(b);
    if (h.WCtlHzLoHi_ChartStt == 1) return "N";
    if (h.WCtlHzLoHi_ChartStt == 2) return "O" + std::to_string(h.WCtlHzLoHi_OvStt) + std::to_string(h.WCtlHzLoHi_UnStt);
    if (h.WCtlHzLoHi_ChartStt == 3) return "U" + std::to_string(h.WCtlHzLoHi_UnStt) + std::to_string(h.WCtlHzLoHi_OvStt);
    return "?";
  }
};

// The power change of one side, integrated segment by segment from f1
// toward f (over: rising breakpoints, under: falling), clipped to lower
// (over) or raise (under) the power only.
float curve_dp(bool over, float f, const float* c, float r) {
  const double s = over ? 1.0 : -1.0;
  double dp = 0.0;
  const double pts[4] = {c[0], c[1], c[2], over ? 1e9 : -1e9};
  for (int k = 0; k < 3; ++k) {
    const double a = pts[k], e = pts[k + 1];
    if (k == 0 && s * (f - a) < 0) {
      dp = 0.01 * c[3] * (f - a) * r;  // the first segment extended before f1
      break;
    }
    const double hi = s > 0 ? std::min<double>(f, e) : std::max<double>(f, e);
    if (s * (hi - a) > 0) dp += 0.01 * c[3 + k] * (hi - a) * r;
  }
  return static_cast<float>(over ? std::min(dp, 0.0) : std::max(dp, 0.0));
}

TEST(QtxWCtlHzLoHi, LifecycleTable) {
  // Each row: frequency, ramps done, periods, the state after them.
  struct Row {
    float f;
    uint8_t done;
    int n;
    const char* want;
  } rows[] = {
      {50.5f, 0, 3, "N"},     // beyond the start for exactly the delay: not yet
      {50.5f, 0, 1, "O10"},   // one more period: over-frequency droop
      {50.2f, 0, 1, "O10"},   // on the stop-band edge: strict, no stop wait
      {50.1f, 0, 1, "O30"},   // strictly inside: stop wait
      {49.8f, 0, 3, "O30"},   // an edge counts as inside while waiting
      {50.0f, 0, 1, "O30"},   // one period short of the stop time
      {50.0f, 0, 1, "O20"},   // the stop time elapsed: released
      {50.0f, 0, 4, "O20"},   // released stays until the ramps are done
      {50.5f, 0, 3, "O20"},   // an excursion within the delay
      {50.5f, 0, 1, "O10"},   // beyond it: droop again
      {50.1f, 0, 1, "O30"},
      {50.3f, 0, 1, "O10"},   // outside the band while waiting: droop
      {49.5f, 0, 3, "O10"},   // under count within the delay
      {49.5f, 0, 1, "U10"},   // beyond it: the under side, the over sub-state left
      {50.0f, 0, 1, "U30"},
      {50.0f, 0, 5, "U20"},
      {50.0f, 1, 1, "N"},     // released and the ramps done: normal
  };
  Droop d;
  int i = 0;
  for (const Row& r : rows) {
    d.done = r.done;
    d.run(r.f, 400.0f, r.n);
    EXPECT_EQ(d.state(), r.want) << "row " << i;
    const char s = r.want[0];
    EXPECT_EQ(d.g.WCtlHzLoHi_Stt, s == 'N' ? 0 : s == 'O' ? 1 : 2) << "row " << i;
    EXPECT_EQ(d.g.WCtlHzLoHi_Rls, r.want[1] == '2' ? 1 : 0) << "row " << i;
    ++i;
  }
  EXPECT_EQ(d.g.WCtlHzLoHi_WMax, kWRtg);
  EXPECT_EQ(d.g.WCtlHzLoHi_WMin, -kWRtg);
}

TEST(QtxWCtlHzLoHi, DelayZeroAndUnderSideFirst) {
  Droop d(0);
  d.run(50.21f, 100.0f);
  EXPECT_EQ(d.state(), "O10");
  // Start thresholds that overlap: both counts pass the delay together.
  Droop e(2);
  e.p.WCtlHzLoHi_HzUn1 = 51.0f;
  e.run(50.5f, 100.0f, 2);
  EXPECT_EQ(e.state(), "N");
  e.run(50.5f, 100.0f);
  EXPECT_EQ(e.state(), "U10");
}

TEST(QtxWCtlHzLoHi, LimitsFollowTheCharacteristic) {
  // Three non-zero segments on each side and the reference modes.
  struct Row {
    bool over;
    int32_t mode;
    float w_act, f;
  } rows[] = {
      {true, 0, 400.0f, 50.7f},  {true, 0, 400.0f, 51.3f},  {true, 0, 900.0f, 52.6f},
      {true, 1, 600.0f, 51.1f},  {true, 2, 300.0f, 50.9f},  {true, 0, -900.0f, 51.5f},
      {false, 0, 100.0f, 49.3f}, {false, 0, 100.0f, 48.7f}, {false, 0, -300.0f, 47.2f},
      {false, 1, -500.0f, 49.0f}, {false, 2, 200.0f, 48.1f}, {false, 0, 900.0f, 48.0f},
  };
  for (const Row& r : rows) {
    Droop d(0);
    const float c[12] = {50.2f, 51.0f, 52.0f, -40.0f, -20.0f, -10.0f, 49.8f, 49.0f, 48.0f, -40.0f, -30.0f, -5.0f};
    std::copy(c, c + 12, d.crv);
    (r.over ? d.p.WCtlHzLoHi_OvGraWRefMod : d.p.WCtlHzLoHi_UnGraWRefMod) = r.mode;
    const float ref = r.mode == 1   ? std::abs(r.w_act)
                      : r.mode == 0 ? kWRtg
                      : r.over      ? std::max(r.w_act, -kWRtg) + kWRtg
                                    : kWRtg - std::min(r.w_act, kWRtg);
    // Entry at the start threshold, then the frequency of the row.
    d.run(r.over ? 50.25f : 49.75f, r.w_act);
    ASSERT_EQ(d.state(), r.over ? "O10" : "U10");
    d.run(r.f, r.w_act + 50.0f);  // a later WAct leaves the base alone
    const float want = std::clamp(r.w_act + curve_dp(r.over, r.f, r.over ? c : c + 6, ref), -kWRtg, kWRtg);
    EXPECT_NEAR(d.g.WCtlHzLoHi_WMax, want, 0.01f) << r.over << " " << r.mode << " " << r.f;
    EXPECT_EQ(d.g.WCtlHzLoHi_WMin, d.g.WCtlHzLoHi_WMax);
  }
  // The default curve at 50.7 Hz: base - 0.2 WRtg.
  Droop d(0);
  d.run(50.7f, 500.0f);
  EXPECT_NEAR(d.g.WCtlHzLoHi_WMax, 500.0f - 0.2f * kWRtg, 0.01f);
}

TEST(QtxWCtlHzLoHi, ChangeClippedToItsSide) {
  // Rising gradients would raise the power on the over side and lower it
  // on the under side: both keep the base.
  for (bool over : {true, false}) {
    Droop d(0);
    d.crv[3] = d.crv[9] = 40.0f;
    d.run(over ? 50.9f : 49.1f, 250.0f);
    EXPECT_EQ(d.g.WCtlHzLoHi_WMax, 250.0f) << over;
    EXPECT_EQ(d.g.WCtlHzLoHi_WMin, 250.0f) << over;
  }
}

TEST(QtxWCtlHzLoHi, DragIndicatorHoldsThePeak) {
  struct Row {
    bool over;
    int32_t drag;
    float peak, back;
  } rows[] = {{true, 1, 51.0f, 50.6f}, {true, 2, 51.0f, 50.6f}, {false, 1, 49.0f, 49.4f}, {false, 2, 49.0f, 49.4f}};
  for (const Row& r : rows) {
    Droop d(0);
    (r.over ? d.p.WCtlHzLoHi_DrgIndOvEna : d.p.WCtlHzLoHi_DrgIndUnEna) = r.drag;
    d.run(r.over ? 50.3f : 49.7f, 0.0f);
    d.run(r.peak, 0.0f);
    const float at_peak = d.g.WCtlHzLoHi_WMax;
    EXPECT_NEAR(at_peak, curve_dp(r.over, r.peak, r.over ? d.crv : d.crv + 6, kWRtg), 0.01f);
    d.run(r.back, 0.0f);
    const float want = r.drag == 1 ? at_peak : curve_dp(r.over, r.back, r.over ? d.crv : d.crv + 6, kWRtg);
    EXPECT_NEAR(d.g.WCtlHzLoHi_WMax, want, 0.01f) << r.over << " " << r.drag;
    EXPECT_EQ(d.g.WCtlHzLoHi_WMin, d.g.WCtlHzLoHi_WMax);
    EXPECT_EQ(d.g.WCtlHzLoHi_HzExt, r.peak);
  }
}

TEST(QtxWCtlHzLoHi, ReleasedWaitsForTheRampsAndANewExcursionTakesANewBase) {
  Droop d(0, 2);
  d.run(50.7f, 500.0f);
  d.run(50.0f, 500.0f, 3);
  ASSERT_EQ(d.state(), "O20");
  const float held = d.g.WCtlHzLoHi_WMax;
  EXPECT_NEAR(held, 300.0f, 0.01f);  // the last value of the droop stays
  d.run(50.7f, 800.0f);
  EXPECT_EQ(d.state(), "O10");
  EXPECT_EQ(d.g.WCtlHzLoHi_Rls, 0);
  EXPECT_EQ(d.g.WCtlHzLoHi_WSnpt, 800.0f);
  EXPECT_NEAR(d.g.WCtlHzLoHi_WMax, 600.0f, 0.01f);
}

}  // namespace

namespace {

TEST(QtxWCtlHzLoHi, RestoreCheckResetsUnknownStates) {
  Droop d;
  d.store();
  QtxGriMngHelperWork h = qtx_rec_get<QtxGriMngHelperWork>(d.b);
  h.WCtlHzLoHi_ChartStt = 2;
  h.WCtlHzLoHi_OvStt = 3;
  h.WCtlHzLoHi_UnStt = 0;
  qtx_rec_put(d.b, h);
  std::string log;
  textio::set_console_capture(&log);
  QTX_RestoreCheckGriMng(d.b);  // states in range: nothing
  h.WCtlHzLoHi_OvStt = 9;
  qtx_rec_put(d.b, h);
  QTX_RestoreCheckGriMng(d.b);
  EXPECT_EQ(qtx_rec_get<QtxGriMngHelperWork>(d.b).WCtlHzLoHi_OvStt, 1);
  h.WCtlHzLoHi_ChartStt = 5;
  qtx_rec_put(d.b, h);
  QTX_RestoreCheckGriMng(d.b);
  textio::set_console_capture(nullptr);
  EXPECT_EQ(log,
            "Restored state out of range: WCtlHzLoHi_OvStt 9, reset\n"
            "Restored state out of range: WCtlHzLoHi_ChartStt 5, reset\n");
  h = qtx_rec_get<QtxGriMngHelperWork>(d.b);
  EXPECT_EQ(h.WCtlHzLoHi_ChartStt, 1);
  EXPECT_EQ(h.WCtlHzLoHi_OvStt, 0);
}

}  // namespace
