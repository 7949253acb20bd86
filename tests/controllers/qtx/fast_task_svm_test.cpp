// The fast control task's modulation, pulse release and voltage-step chart
// on one step's copies: a set-up block, the step record filled from it, the
// sections called directly with the inputs the test sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "controllers/qtx/task3/task3.hpp"
#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "fast_task_harness.hpp"
#include "qtx_test_util.hpp"

namespace qtx_svm_test {

using namespace korva;
using namespace korva::qtxtest;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

struct Bench {
  qtxtest::Harness h{false};
  QtxFastStep s{h.b()};
  QtxInstanceBlock* b() { return h.b(); }
  Bench() {
    s.b = b();
    s.w = qtx_rec_get<QtxFastWork>(b());
    s.y = qtx_rec_get<QtxFastSyncWork>(b());
    s.a = qtx_rec_get<QtxInvAmpWork>(b());
    s.sv = qtx_rec_get<QtxSvmWork>(b());
    s.pwmPrdRto = 1.0f;
    s.a.PllInvOut.PhsSeq = 1;
    period(16666.0f, 16666);
  }
  void period(float prd, uint16_t word) {
    s.snap.PllGriMonPub.PwmPrd = prd;
    qtx_put<uint16_t>(b(), kPwm_Period, word);
  }
  template <class T>
  void gm(std::size_t off, T v) {
    qtx_field_put<QtxGriMngWork, T>(b(), off, v);
  }
  uint16_t pwm(int word) { return qtx_get<uint16_t>(b(), kPwmOut + 2 * word); }
};

// The callers' side for the vector (p, q), written out here.
struct Sector {
  uint32_t n;
  float d[3];
};
Sector modulate(uint32_t mode, float p, float q, float& k, float rate = 0.0f) {
  const uint8_t f0 = 0.8660254f * p >= 0.0f, f1 = 0.8660254f * p + 0.5f * q >= 0.0f,
                f2 = 0.5f * p + 0.8660254f * q >= 0.0f, f3 = 0.5f * q >= 0.0f,
                f4 = 0.8660254f * q - 0.5f * p >= 0.0f, f5 = 0.5f * q - 0.8660254f * p >= 0.0f;
  Sector r{};
  QTX_Sector12(f0, f1, f2, f3, f4, f5, &r.n);
  QTX_SectorMod(mode, q, 0.8660254f * p + 0.5f * q, 0.5f * q - 0.8660254f * p, static_cast<int32_t>(r.n), rate, rate,
                &r.d[0], &r.d[1], &r.d[2], &k);
  return r;
}

TEST(QtxSvm, SectorTwelveAtMidSectorAngles) {
  for (int n = 1; n <= 12; ++n) {
    for (double frac : {0.02, 0.5, 0.98}) {
      const double th = ((n - 1) + frac) * 30.0 * kDeg;
      uint8_t f[6];
      for (int k = 0; k < 6; ++k) f[k] = std::cos(th - k * 30.0 * kDeg) >= 0.0;
      uint32_t sec = 99;
      QTX_Sector12(f[0], f[1], f[2], f[3], f[4], f[5], &sec);
      EXPECT_EQ(sec, static_cast<uint32_t>(n)) << th / kDeg;
    }
  }
  // A zero vector sets all six flags: sector 3.
  float k = 0.0f;
  EXPECT_EQ(modulate(1, 0.0f, 0.0f, k).n, 3u);
  uint32_t sec = 99;
  QTX_Sector12_Reset(&sec);
  EXPECT_EQ(sec, 0u);
}

TEST(QtxSvm, DutiesOfRandomVectorsInsideTheHexagon) {
  std::mt19937 rng(48);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int n = 1; n <= 12; ++n) {
    for (int i = 0; i < 60; ++i) {
      const double th = ((n - 1) + 0.01 + 0.98 * u(rng)) * 30.0 * kDeg;
      const double tp = std::fmod(th, 60.0 * kDeg);
      // Inside the hexagon: the edge lies at m cos(theta' - 30 deg) = 1.
      const double m = u(rng) / std::cos(tp - 30.0 * kDeg);
      const float p = static_cast<float>(m * std::cos(th)), q = static_cast<float>(m * std::sin(th));
      struct Case {
        uint32_t mode;
        float share;
      };
      for (const Case c : {Case{2, 0.0f}, Case{1, 0.5f}, Case{3, 1.0f}}) {
        float k = 0.3f;
        const Sector r = modulate(c.mode, p, q, k);
        ASSERT_EQ(r.n, static_cast<uint32_t>(n)) << th / kDeg;
        EXPECT_EQ(k, c.share);
        EXPECT_NEAR(r.d[0] - r.d[1], 0.8660254 * p - 0.5 * q, 1e-6);
        EXPECT_NEAR(r.d[1] - r.d[2], q, 1e-6);
        float d[3] = {r.d[0], r.d[1], r.d[2]};
        std::sort(d, d + 3);
        double act[2] = {d[2] - d[1], d[1] - d[0]}, want[2] = {m * std::sin(60.0 * kDeg - tp), m * std::sin(tp)};
        std::sort(act, act + 2);
        std::sort(want, want + 2);
        EXPECT_NEAR(act[0], want[0], 1e-6);
        EXPECT_NEAR(act[1], want[1], 1e-6);
        if (c.share == 0.0f) {
          EXPECT_NEAR(d[0], 0.0, 1e-7);
        }
        if (c.share == 1.0f) {
          EXPECT_NEAR(d[2], 1.0, 1e-6);
        }
        if (c.share == 0.5f) {
          EXPECT_NEAR(d[0] + d[2], 1.0, 1e-6);
        }
      }
    }
  }
}

TEST(QtxSvm, BeyondTheHexagonTheZeroTimeVanishes) {
  for (double deg : {0.0, 17.0, 45.0, 100.0, 200.0, 333.0}) {
    float k = 0.5f;
    const Sector r = modulate(1, static_cast<float>(2.0 * std::cos(deg * kDeg)), static_cast<float>(2.0 * std::sin(deg * kDeg)), k);
    EXPECT_NEAR(*std::min_element(r.d, r.d + 3), 0.0, 1e-6) << deg;
    EXPECT_NEAR(*std::max_element(r.d, r.d + 3), 1.0, 1e-6) << deg;
  }
}

TEST(QtxSvm, ShareRampsByModeAndSector) {
  struct Case {
    uint32_t mode;
    int32_t sector;
    float rate1, rate2;
    float from, target;
    int steps;
  };
  const Case cases[] = {
      {3, 1, 0.004f, 0.2f, 0.0f, 1.0f, 250},  // mode 2's share 0 to mode 3's 1
      {2, 5, 0.004f, 0.2f, 1.0f, 0.0f, 250},
      {7, 2, 0.004f, 0.2f, 0.0f, 0.5f, 125},  // the automatic modes aim at 0.5
      {4, 1, 0.004f, 0.2f, 0.0f, 1.0f, 5},
      {4, 2, 0.004f, 0.2f, 1.0f, 0.0f, 5},
      {10, 3, 0.004f, 0.2f, 0.0f, 1.0f, 5},
      {11, 3, 0.004f, 0.2f, 1.0f, 0.0f, 5},
      {12, 12, 0.004f, 0.2f, 0.0f, 0.0f, 0},
      {3, 4, 0.0f, 0.2f, 0.0f, 1.0f, 1},      // no rate: at once
  };
  for (const Case& c : cases) {
    float k = c.from, d[3];
    int n = 0;
    while (k != c.target && n < 1000) {
      QTX_SectorMod(c.mode, 0.0f, 0.0f, 0.0f, c.sector, c.rate1, c.rate2, &d[0], &d[1], &d[2], &k);
      ++n;
    }
    // Whole steps of the rate, the last one possibly split by rounding.
    EXPECT_TRUE(n == c.steps || n == c.steps + 1) << c.mode << " " << c.sector << " " << n;
  }
  // Sector 0 or above 12: zero duties, the share kept.
  for (int32_t sec : {0, 13, -1}) {
    float k = 0.37f, d[3] = {5, 5, 5};
    QTX_SectorMod(3, 0.2f, 0.1f, 0.3f, sec, 0.004f, 0.2f, &d[0], &d[1], &d[2], &k);
    EXPECT_EQ(k, 0.37f);
    EXPECT_EQ(d[0] + d[1] + d[2], 0.0f);
  }
}

TEST(QtxSvm, NormalWayLimitsTheVectorAndFormsTheCompareWords) {
  struct Case {
    int32_t opMod;
    float vd;      // positive-sequence d reference at angle 0, V
    float limFac;  // the vector limit's factor, 0 when the vector stays inside
  };
  const float vmax = 0.57735026f * 1000.0f;
  for (const Case c : {Case{5, 800.0f, 1.0f}, Case{6, 800.0f, 0.9f}, Case{5, 200.0f, 0.0f}, Case{6, 620.0f, 0.9f}, Case{5, 620.0f, 0.0f}}) {
    Bench t;
    t.s.y.DcVol = 1000.0f;
    t.s.w.In.GriMng_OpMod = c.opMod;
    t.s.cc.AcCtl_VolPsDRef = c.vd;
    QTX_SvmStep(t.s);
    const float m = c.vd / vmax;
    const double p = c.limFac > 0.0f ? 1.1547005 * c.limFac : m;
    const float* d = t.s.sv.PwmDuty;
    EXPECT_NEAR(d[0] - d[1], 0.8660254 * p, 2e-6) << c.vd;
    EXPECT_NEAR(d[1] - d[2], 0.0, 1e-6);
    EXPECT_NEAR(t.s.sv.ModIdxMon, std::min(m, 1.1547005f), 1e-6);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.pwm(3 + i), static_cast<uint16_t>(d[i] * 16666.0f));
  }
}

TEST(QtxSvm, CompareWordsSaturateAndKeepTheDutiesOutsideBothWays) {
  struct Case {
    float duty, prd;
    uint16_t word, cmp;
  };
  const Case cases[] = {
      {0.5f, 16666.0f, 16666, 8333},   {1.0f, 20000.0f, 16666, 16666}, {NAN, 16666.0f, 16666, 0},
      {2.0f, 40000.0f, 30000, 30000},  {-1.0f, 16666.0f, 16666, 0},    {0.25f, 12000.0f, 16666, 3000},
      {INFINITY, 16666.0f, 16666, 16666},
  };
  for (const Case& c : cases) {
    Bench t;
    t.s.w.In.PwmWaySel = 2;  // no computation: the duties stay
    t.s.sv.PwmDuty[0] = t.s.sv.PwmDuty[1] = t.s.sv.PwmDuty[2] = c.duty;
    t.period(c.prd, c.word);
    QTX_SvmStep(t.s);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.pwm(3 + i), c.cmp) << c.duty;
    EXPECT_TRUE(std::memcmp(&t.s.sv.PwmDuty[0], &c.duty, 4) == 0);
  }
}

TEST(QtxSvm, ModeNineTakesTheFixedDuties) {
  Bench t;
  QtxTask3Svm sv = qtx_rec_get<QtxTask3Svm>(t.b());
  const float fix[3] = {1.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; ++i) sv.Svm_FixVecPair.Slot[1][i] = fix[i];
  sv.Svm_FixVecPair.Idx = 1;
  qtx_rec_put(t.b(), sv);
  t.s.w.In.GriMng_OpMod = 9;
  t.s.y.DcVol = 1000.0f;
  t.s.cc.AcCtl_VolPsDRef = 300.0f;
  QTX_SvmStep(t.s);
  EXPECT_EQ(t.pwm(3), 16666);
  EXPECT_EQ(t.pwm(4), 0);
  EXPECT_EQ(t.pwm(5), 0);
}

TEST(QtxSvm, TestWayRotatesAUnitVectorFromAFreshStart) {
  Bench t;
  t.s.sv.SvmShareTest = 0.7f;
  t.s.sv.SvmTestAng[0] = 1.0f;
  QTX_SvmStep(t.s);  // the normal way first
  t.s.w.In.PwmWaySel = 1;
  const double step = 2.0 * kPi * 50.0 / 6000.0;
  for (int n = 0; n < 300; ++n) {
    QTX_SvmStep(t.s);
    if (n == 0) {
      // Angle 0.0: the vector (1, 0), sector 1, share 0 after the reset.
      EXPECT_NEAR(t.s.sv.PwmDuty[0], 0.8660254, 1e-6);
      EXPECT_EQ(t.s.sv.PwmDuty[1], 0.0f);
      EXPECT_EQ(t.s.sv.PwmDuty[2], 0.0f);
    }
    EXPECT_EQ(t.s.sv.ModIdxMon, 0.0f);
    const double want = std::remainder((n + 1) * step, 2.0 * kPi);
    EXPECT_NEAR(std::remainder(t.s.sv.SvmTestAng[0] - want, 2.0 * kPi), 0.0, 1e-4) << n;
    EXPECT_TRUE(t.s.sv.SvmTestAng[0] > -kPi && t.s.sv.SvmTestAng[0] <= kPi);
    EXPECT_EQ(t.s.sv.SvmTestAng[1], t.s.sv.SvmTestAng[0]);
    for (float d : t.s.sv.PwmDuty) EXPECT_TRUE(d >= 0.0f && d <= 1.0f);
  }
  // The test pulse word 0: no bridge released in the test way.
  t.s.w.In.GriMng_OpMod = 5;
  t.gm<uint16_t>(offsetof(QtxGriMngWork, PwmBrgMask), 7);
  QTX_PulseRelStep(t.s);
  QTX_PulseRelStep(t.s);
  EXPECT_EQ(t.s.w.PwmBrgRlsWord, 0);
}

// ---------------------------------------------------------- pulse release ---
TEST(QtxPulseRel, PeakLimitTimerSetsItsFlagAfterTPlusOneStepsAndBlocksSixtyOne) {
  struct Case {
    int32_t tm;
    int first;  // the step that first sees the flag
  };
  for (const Case c : {Case{6, 7}, Case{0, 1}, Case{-3, 1}, Case{20, 21}}) {
    Bench t;
    QtxParameters& p = t.b()->par;
    p.VCtl_PkLim = 1.3f;
    p.VCtl_PkLimTm = c.tm;
    const float pk = 1.5f * 1.4142135f * p.VolRtg;
    t.s.a.VolLLPkPub[1] = -pk;
    int first = 0;
    for (int n = 1; n <= 40 && first == 0; ++n) {
      QTX_PulseRelStep(t.s);
      if (t.s.sv.VCtl_PkLimFlg != 0) first = n;
    }
    EXPECT_EQ(first, c.first) << c.tm;
    EXPECT_EQ(t.s.sv.VCtl_PkLimFlg, 16384);
    EXPECT_EQ(t.s.w.VCtl_PkLimPwmRls, 0);
    EXPECT_EQ(t.s.sv.VCtl_PkLimStt, 16384);
    // Below the limit the block holds 61 steps after the last flag.
    t.s.a.VolLLPkPub[1] = 0.0f;
    int rel = 0;
    for (int n = 1; n <= 100 && rel == 0; ++n) {
      QTX_PulseRelStep(t.s);
      EXPECT_EQ(t.s.sv.VCtl_PkLimFlg, 0);
      if (t.s.w.VCtl_PkLimPwmRls == 1) rel = n;
    }
    EXPECT_EQ(rel, 61) << c.tm;
  }
  // After a short dip the charged counter sets the flag again sooner.
  Bench t;
  QtxParameters& p = t.b()->par;
  p.VCtl_PkLimTm = 6;
  const float pk = 1.5f * 1.4142135f * p.VolRtg;
  t.s.a.VolLLPkPub[0] = pk;
  for (int n = 0; n < 7; ++n) QTX_PulseRelStep(t.s);
  ASSERT_NE(t.s.sv.VCtl_PkLimFlg, 0);
  t.s.a.VolLLPkPub[0] = 0.0f;
  for (int n = 0; n < 5; ++n) QTX_PulseRelStep(t.s);
  t.s.a.VolLLPkPub[0] = pk;
  QTX_PulseRelStep(t.s);
  EXPECT_EQ(t.s.sv.VCtl_PkLimFlg, 0);
  QTX_PulseRelStep(t.s);
  EXPECT_EQ(t.s.sv.VCtl_PkLimFlg, 16384);
}

TEST(QtxPulseRel, PulseEnableAndBridgeMask) {
  struct Case {
    int32_t opMod;
    uint16_t mask, way;
    bool peakBlocked;
    double ovr;
    bool ena;  // the pulse enable
    uint16_t word;
  };
  const Case cases[] = {
      {5, 7, 0, false, 0.0, true, 7},        {1, 7, 0, false, 0.0, false, 0}, {0, 7, 0, false, 0.0, false, 0},
      {2, 5, 0, false, 0.0, true, 5},        {9, 2, 2, false, 0.0, true, 2},  {5, 7, 1, false, 0.0, false, 0},
      {5, 7, 0, true, 0.0, false, 0},        {5, 7, 0, true, 0.5, true, 7},   {5, 0xFFF8, 0, false, 0.0, true, 0},
  };
  for (const Case& c : cases) {
    Bench t;
    QtxParameters& p = t.b()->par;
    p.VCtl_PkLimTm = 0;
    t.s.w.In.GriMng_OpMod = c.opMod;
    t.s.w.In.PwmWaySel = c.way;
    t.gm<uint16_t>(offsetof(QtxGriMngWork, PwmBrgMask), c.mask);
    t.gm<double>(offsetof(QtxGriMngWork, PkLimBlkOvr), c.ovr);
    QTX_PulseRelStep(t.s);  // the charts' first runs
    if (c.peakBlocked) t.s.a.VolLLPkPub[2] = 2.0f * 1.4142135f * p.VolRtg;
    QTX_PulseRelStep(t.s);
    EXPECT_EQ(t.s.w.PwmBrgRlsWord, c.word) << c.opMod << " " << c.mask;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.pwm(i), (c.word >> i) & 1u);
    EXPECT_EQ(t.s.brgMaskRls, c.ena ? c.mask : 0);
  }
}

// A bridge released with its DC breaker open (the grid-management task's
// link-hold flag): a current more than 5 % of the rated peak current away
// from its set-point (in d and q together) blocks its pulses in the same
// step, the block holds while the flag stays (the current back at its
// set-point does not release it), and it clears with the flag. Without the
// flag the same current leaves the pulses released.
TEST(QtxPulseRel, AnIsolatedLinkGuardBlocksOnTheCurrentAndHoldsWhileTheFlagStays) {
  struct Case {
    uint8_t hold;
    float dd, dq;  // the current's deviation from its set-point, per unit of 5 % of the rated peak
    bool blocked;
  };
  const Case cases[] = {{1, 0.0f, 0.0f, false}, {1, 0.99f, 0.0f, false}, {1, 1.01f, 0.0f, true},
                        {1, 0.0f, -1.01f, true}, {1, 0.72f, 0.72f, true},  {1, 0.7f, 0.7f, false},
                        {0, 3.0f, 0.0f, false}};
  for (const Case& c : cases) {
    Bench t;
    const float lim = 0.05f * t.b()->par.AmpRtgPk;
    ASSERT_GT(lim, 100.0f);
    t.s.w.In.GriMng_OpMod = 5;
    t.gm<uint16_t>(offsetof(QtxGriMngWork, PwmBrgMask), 1);
    t.gm<uint8_t>(offsetof(QtxGriMngWork, PwmLinkHold), c.hold);
    t.s.w.AcCtl_AmpPsDSpt = -27.6f;
    t.s.w.AcCtl_AmpPsQSpt = 40.0f;
    t.s.w.AcCtl_AmpPsDMeas = -27.6f;
    t.s.w.AcCtl_AmpPsQMeas = 40.0f;
    QTX_PulseRelStep(t.s);  // the charts' first runs
    ASSERT_EQ(t.s.w.PwmBrgRlsWord, 1) << c.dd << " " << c.dq;
    t.s.w.AcCtl_AmpPsDMeas = -27.6f + c.dd * lim;
    t.s.w.AcCtl_AmpPsQMeas = 40.0f + c.dq * lim;
    QTX_PulseRelStep(t.s);
    EXPECT_EQ(t.s.w.PwmBrgRlsWord, c.blocked ? 0 : 1) << c.dd << " " << c.dq;
    EXPECT_EQ(t.s.w.PwmLinkBlk, c.blocked ? 1 : 0);
    if (!c.blocked) continue;
    t.s.w.AcCtl_AmpPsDMeas = -27.6f;
    t.s.w.AcCtl_AmpPsQMeas = 40.0f;
    for (int n = 0; n < 100; ++n) QTX_PulseRelStep(t.s);
    EXPECT_EQ(t.s.w.PwmBrgRlsWord, 0) << "the block holds while the flag stays";
    t.gm<uint8_t>(offsetof(QtxGriMngWork, PwmLinkHold), 0);
    QTX_PulseRelStep(t.s);
    EXPECT_EQ(t.s.w.PwmBrgRlsWord, 1) << "and clears with it";
    EXPECT_EQ(t.s.w.PwmLinkBlk, 0);
  }
}

TEST(QtxPulseRel, RideThroughBlocksForNbStepsOnAVoltageJump) {
  struct Case {
    float volNom, rise;
    bool blocks;
  };
  const float dV = 200.0f;
  for (const Case c : {Case{0.3f, 201.0f, true}, Case{0.5f, 201.0f, false}, Case{0.3f, 200.0f, false}}) {
    Bench t;
    t.s.w.In.FrtPro_CycCnt = 360;
    t.s.w.In.FrtPro_BlkPwmCnt = 120;
    t.s.w.In.FrtPro_VolGraPk = dV;
    t.s.w.In.GriMng_OpMod = 5;
    t.gm<uint16_t>(offsetof(QtxGriMngWork, PwmBrgMask), 1);
    t.s.a.PllInvOut.VolMagNom = c.volNom;
    t.s.a.PllInvOut.VolMagRaw = 100.0f;
    QTX_PulseRelStep(t.s);  // first run: Released
    t.gm<int32_t>(offsetof(QtxGriMngWork, Frt_Act), 1);
    int blocked = 0, first = 0;
    for (int n = 1; n <= 1000; ++n) {
      if (n == 500) t.s.a.PllInvOut.VolMagRaw = 100.0f + c.rise;
      t.s.sv.VolMagHist[0][0] = n >= 506 ? 100.0f + c.rise : 100.0f;
      QTX_PulseRelStep(t.s);
      if (t.s.w.FrtPro_PwmRls == 0) {
        ++blocked;
        if (first == 0) first = n;
        EXPECT_EQ(t.s.w.PwmBrgRlsWord, 0);
      }
    }
    EXPECT_EQ(blocked, c.blocks ? 120 : 0);
    if (c.blocks) {
      EXPECT_EQ(first, 500);
    }
  }
}

TEST(QtxPulseRel, StackCurrentWordsInCounts) {
  // The grid-management task's three limits, each the slot its buffer's
  // index names (the other slot holds an older value).
  for (uint8_t idx : {0, 1}) {
    Bench t;
    const QtxParameters& p = t.b()->par;
    t.s.w.In.MeasCntSclBrg = 12799.0f / p.ScalAmpAc;
    QtxGriMngOvAmpExt x = qtx_gmovamp_get(t.b());
    const uint16_t lim[3] = {3200, 2700, 2200};  // error, switch-on, switch-off
    QtxPairU16* buf[3] = {&x.StkAmpLimErrBuf, &x.StkAmpLimOnBuf, &x.StkAmpLimOffBuf};
    for (int i = 0; i < 3; ++i) {
      buf[i]->Slot[idx] = lim[i];
      buf[i]->Slot[1 - idx] = 999;
      buf[i]->Idx = idx;
    }
    qtx_gmovamp_put(t.b(), x);
    QTX_PulseRelStep(t.s);
    for (int i = 0; i < 3; ++i) {
      const double want = std::trunc(static_cast<double>(lim[i]) * 12799.0 / p.ScalAmpAc);
      EXPECT_NEAR(t.pwm(15 + i), want, 1.0) << i;  // float product against the double one
      EXPECT_EQ(t.pwm(15 + i), static_cast<uint16_t>(static_cast<float>(lim[i]) * (12799.0f / p.ScalAmpAc)));
    }
  }
}

TEST(QtxPulseRel, BlockingChartHoldsChecksAndReleases) {
  struct Case {
    int32_t ena;
    float after;  // the per-unit peak after the excursion
    int releasedAt;  // step of the release after the block, 0 none
  };
  for (const Case c : {Case{1, 0.8f, 301}, Case{1, 0.3f, 0}, Case{2, 1.3f, -1}}) {
    Bench t;
    QtxParameters& p = t.b()->par;
    p.VCtl_PkLim = 10.0f;  // the peak-limit block stays out of the way
    p.VCtl_PkLimBlkPwm_Ena = c.ena;
    p.VCtl_PkLimBlkPwm_PkLimAct = 1.25f;
    p.VCtl_PkLimBlkPwm_PkLimActTm = 6;
    p.VCtl_PkLimBlkPwm_PkLimDeact = 0.5f;
    p.VCtl_PkLimBlkPwm_PkLimDeactTm = 6;
    p.VCtl_PkLimBlkPwm_BlkOffDlTm = 300;
    const float base = 1.4142135f * p.VolRtg;
    t.s.a.VolLLPkPub[0] = 1.3f * base;
    int blockedAt = 0;
    for (int n = 1; n <= 20 && blockedAt == 0; ++n) {
      QTX_PulseRelStep(t.s);
      if (t.s.w.VCtl_PkLimBlkPwmRls == 0) blockedAt = n;
    }
    if (c.ena != 1) {
      EXPECT_EQ(blockedAt, 0);
      EXPECT_EQ(t.s.w.VCtl_PkLimBlkPwmRls, 1);
      continue;
    }
    EXPECT_EQ(blockedAt, 7);
    t.s.a.VolLLPkPub[0] = c.after * base;
    int rel = 0;
    for (int n = 1; n <= 700 && rel == 0; ++n) {
      QTX_PulseRelStep(t.s);
      if (t.s.w.VCtl_PkLimBlkPwmRls == 1) rel = n;
    }
    EXPECT_EQ(rel, c.releasedAt);
  }
}

// ------------------------------------------------------------ outputs ---
TEST(QtxFastOut, SnapshotWaitsForTheBusyFlag) {
  Bench t;
  const std::size_t buf = kQtxAlloc[kRecGriMngWork].off + offsetof(QtxGriMngWork, SnapBuf);
  QtxFastSnapshot a{}, c{};
  a.PllGriMonPub.Hz = 50.5f;
  a.Published[98] = 0xDEADBEEFu;
  c.PllGriMonPub.Hz = 49.0f;
  QTX_SnapshotWrite(&a, t.b()->Work + buf);
  QtxFastSnapshotBuf got = qtx_work_get<QtxFastSnapshotBuf>(t.b(), buf);
  EXPECT_EQ(std::memcmp(&got.Words, &a, sizeof a), 0);
  got.Busy = 1;
  qtx_work_put(t.b(), buf, got);
  QTX_SnapshotWrite(&c, t.b()->Work + buf);
  got = qtx_work_get<QtxFastSnapshotBuf>(t.b(), buf);
  EXPECT_EQ(std::memcmp(&got.Words, &a, sizeof a), 0);  // the previous step's
  EXPECT_EQ(got.Busy, 1);
}

TEST(QtxFastOut, OutputAreaCopiesAndThePhaseSequenceWord) {
  struct Case {
    int16_t seq;
    int32_t word;
  };
  for (const Case c : {Case{1, 1}, Case{-1, 2}, Case{0, 0}, Case{3, 0}}) {
    Bench t;
    t.s.snap.PllGriMonPub.PhsSeq = c.seq;
    t.s.snap.PllGriMonPub.HzFil = 50.25f;
    t.s.sv.ModIdxMon = 0.75f;
    t.s.w.PwmBrgRlsWord = 5;
    constexpr std::size_t o = offsetof(QtxGriMngWork, GriMngOut);
    t.gm<int32_t>(o + offsetof(QtxOpOut, OpStt), 7);
    t.gm<uint32_t>(o + offsetof(QtxOpOut, GriMng_StaWordB), 0x00C0FFEEu);
    t.gm<uint32_t>(o + offsetof(QtxOpOut, GriMng_StaWordD), 0x11u);
    QTX_FastOutputs(t.s);
    const QtxInstanceBlock* b = t.b();
    EXPECT_EQ(qtx_get<int32_t>(b, kCtlOut + offsetof(QtxCtlOutA, CtlOut_PhsSeqWord)), c.word) << c.seq;
    EXPECT_EQ(qtx_get<float>(b, kCtl_1308), 50.25f);
    EXPECT_EQ(qtx_get<float>(b, kCtl_ModIdx), 0.75f);
    EXPECT_EQ(qtx_get<uint16_t>(b, kCtl_PwmBrgRlsWord), 5);
    EXPECT_EQ(qtx_get<int32_t>(b, kCtl_OpState), 7);
    EXPECT_EQ(qtx_get<uint32_t>(b, kCtl_StatusB), 0x11u);
    EXPECT_EQ(qtx_get<uint32_t>(b, kCmdIn960), 0x00C0FFEEu);
    EXPECT_EQ(qtx_rec_get_statics<QtxFastMonRec>(g_qtxstatics.image).F11_GriMngStaWordB, 0xFFEE);
  }
}

// ------------------------------------------------ frequency correction ---
// The block's inputs: task 3's coefficients of the parameters (the
// frequency filter's of Aid_HzFilTm, the washout's of 2.5 s and its start
// value 0), the enable, the frequency selector and the output shaping.
void hz_dev_cor_on(Bench& t, uint16_t sel, int32_t mod) {
  QtxT3Aux aux{};
  QTX_T3AidCoef(t.b()->par, aux);
  qtx_t3coef_put(t.b(), offsetof(QtxTask3CoefExt, Aux), aux);
  t.gm<uint8_t>(offsetof(QtxGriMngWork, HzDevCor_EnaT1), 1);
  t.s.w.HzDevCor_Ena = 1;
  t.s.w.HzDevCor_HzSel = sel;
  t.s.w.HzDevCor_Mod = mod;
}

TEST(QtxHzDevCor, AFrequencyStepDecaysWithTheWashoutAndIsClamped) {
  const double kW = 1.0 - std::exp(-(1.0 / 6000.0) / 2.5);
  struct Case {
    float d;
    int32_t mod;
  };
  for (const Case c : {Case{0.4f, 1}, Case{-0.4f, 1}, Case{30.0f, 1}, Case{-0.4f, 2}, Case{0.4f, 3}, Case{0.4f, 7}}) {
    Bench t;
    hz_dev_cor_on(t, 0, c.mod);
    t.s.a.PllInvOut.HzFil = 50.0f;
    QTX_HzDevCorStep(t.s);
    EXPECT_EQ(t.s.sv.HzDevCor_Out, 0.0f);  // the first enabled step: no deviation
    t.s.a.PllInvOut.HzFil = 50.0f + c.d;
    for (int n = 0; n < 30000; n += 1) {
      QTX_HzDevCorStep(t.s);
      double want = std::clamp(0.05 * c.d * std::pow(1.0 - kW, n), -0.5236, 0.5236);
      if (c.mod == 2) want = std::fabs(want);
      if (c.mod == 3) want = -std::fabs(want);
      if (n % 997 == 0 || n < 3) {
        ASSERT_NEAR(t.s.sv.HzDevCor_Out, want, 2e-4 * std::fabs(0.05 * c.d) + 1e-7) << c.d << " " << n;
      }
      ASSERT_LE(std::fabs(t.s.sv.HzDevCor_Out), 0.5236f);
    }
    // Disabled: the output is 0; enabled again: a new reference.
    t.gm<uint8_t>(offsetof(QtxGriMngWork, HzDevCor_EnaT1), 0);
    t.s.w.HzDevCor_Ena = 0;
    QTX_HzDevCorStep(t.s);
    EXPECT_EQ(t.s.sv.HzDevCor_Out, 0.0f);
    t.s.w.HzDevCor_Ena = 1;
    t.gm<uint8_t>(offsetof(QtxGriMngWork, HzDevCor_EnaT1), 1);
    QTX_HzDevCorStep(t.s);
    EXPECT_EQ(t.s.sv.HzDevCor_Out, 0.0f);
    EXPECT_EQ(t.s.w.HzDevCor_HzRef, 50.0f + c.d);
  }
}

// The frequency filter of the correction is task 3's of Aid_HzFilTm: a
// step of the loop's frequency reaches the filtered value by the share
// 1 - exp(-Ts/T) per step (T = 0 passes it at once).
TEST(QtxHzDevCor, TheFrequencyFilterTakesTaskThreesCoefficient) {
  for (const float tm : {0.5f, 0.1f, 0.0f}) {
    Bench t;
    t.b()->par.Aid_HzFilTm = tm;
    hz_dev_cor_on(t, 1, 1);
    t.s.a.PllInvOut.Hz = 50.0f;
    QTX_HzDevCorStep(t.s);
    t.s.a.PllInvOut.Hz = 50.2f;
    const double k = tm > 0.0f ? 1.0 - std::exp(-(1.0 / 6000.0) / tm) : 1.0;
    for (int n = 1; n <= 600; ++n) {
      QTX_HzDevCorStep(t.s);
      const double want = 50.0 + 0.2 * (1.0 - std::pow(1.0 - k, n));
      ASSERT_NEAR(t.s.w.HzDevCor_HzFil, want, 2e-4) << tm << " " << n;
    }
  }
}

// ------------------------------------------------ rotating-frame damping ---
// The demodulation filters take task 3's coefficients: with none yet (a
// block before task 3's first run) the demodulated values stay at 0; with
// task 3's, one step moves the d voltage by the filter's share of the
// demodulated input.
TEST(QtxPld, TheFiltersTakeTaskThreesCoefficients) {
  for (const bool t3 : {false, true}) {
    Bench t;
    QtxT3Aux aux{};
    if (t3) {
      t.b()->par.AuxFilTmB = 0.05f;
      QTX_T3AuxGains(t.b()->par, aux);
    }
    qtx_t3coef_put(t.b(), offsetof(QtxTask3CoefExt, Aux), aux);
    for (int k = 0; k < 3; ++k) t.s.w.VolLL_Res[k] = static_cast<float>(30.0 * std::cos(-k * 2.0 * kPi / 3.0));
    t.s.pl.Pld_SC[0] = 0.0f;  // the frame's angle 0
    t.s.pl.Pld_SC[1] = 1.0f;
    QTX_PldClose(t.s);
    // HVa of the three line voltages is (ab - (bc + ca)/2) 2/3 = 30.
    const double kd = 1.0 - std::exp(-(1.0 / 6000.0) / 0.05);
    EXPECT_NEAR(t.s.pl.Pld_VolDQ[0], t3 ? 30.0 * kd : 0.0, 1e-5) << t3;
  }
}

TEST(QtxPld, AngleStepsAtTheFrequencyMultipleAndTheOutputStaysLimited) {
  struct Case {
    int16_t seq;
    float rto;
    bool ena;
  };
  for (const Case c : {Case{1, 1.0f, true}, Case{-1, 1.02f, true}, Case{1, 0.97f, false}}) {
    Bench t;
    // Task 3's coefficients of the block, as its step forms them from the
    // parameters (the defaults: filters of 0.05 s and 0.085 s, ki 0.3/s).
    QtxT3Aux aux{};
    QTX_T3AidCoef(t.b()->par, aux);
    QTX_T3PldRot(t.b()->par, aux);
    QTX_T3AuxGains(t.b()->par, aux);
    qtx_t3coef_put(t.b(), offsetof(QtxTask3CoefExt, Aux), aux);
    t.gm<uint8_t>(offsetof(QtxGriMngWork, Pld_EnaT1), c.ena ? 1 : 0);
    t.s.w.Pld_Ena = c.ena ? 1 : 0;
    t.s.a.PllInvOut.PhsSeq = c.seq;
    t.s.pwmPrdRto = c.rto;
    const double f = t.b()->par.HzRtg;
    const double dt = -7.6 * c.seq * 2.0 * kPi * f * (1.0 / 6000.0) * c.rto;
    double peak = 0.0;
    float prev = t.s.pl.Pld_Theta;
    for (int n = 0; n < 20000; ++n) {
      // A harmonic of the line voltages 2 Hz off the frame's 380 Hz (in the
      // frame's direction of rotation) and a residual current.
      const double th = 2.0 * kPi * 382.0 * n / 6000.0;
      for (int k = 0; k < 3; ++k)
        t.s.w.VolLL_Res[k] = static_cast<float>(40.0 * std::cos(th - c.seq * k * 2.0 * kPi / 3.0));
      t.s.a.AmpRes_AB[0] = static_cast<float>(5.0 * std::sin(th));
      QTX_PldStep(t.s);
      QTX_PldClose(t.s);
      ASSERT_NEAR(std::remainder(t.s.pl.Pld_Theta - prev - dt, 2.0 * kPi), 0.0, 2e-5) << n;
      ASSERT_TRUE(t.s.pl.Pld_Theta > -kPi && t.s.pl.Pld_Theta <= kPi);
      prev = t.s.pl.Pld_Theta;
      const double m = std::hypot(t.s.sv.Pld_VolOut[0], t.s.sv.Pld_VolOut[1]);
      ASSERT_LE(m, 6.0 + 1e-5) << n;
      peak = std::max(peak, m);
    }
    if (c.ena)
      EXPECT_NEAR(peak, 6.0, 1e-5);  // the integrator drives it to the limit
    else
      EXPECT_EQ(peak, 0.0);
  }
}

// ------------------------------------------------------- voltage steps ---
TEST(QtxFrtHiGra, ArmsDetectsAndHolds) {
  struct Ev {
    int at;
    float dv;
    int32_t frt;
    float err;
  };
  struct Case {
    std::vector<Ev> ev;
    int detFrom, detSteps;  // first step with the flag, how long it stays
  };
  const Case cases[] = {
      {{{10, 300.0f, 0, 0.0f}}, 0, 0},                              // armed, back to idle
      {{{10, 300.0f, 0, 0.0f}, {12, 0.0f, 1, 0.8f}}, 12, 120},       // armed, then the ride-through
      {{{10, 300.0f, 0, 0.0f}, {80, 0.0f, 1, 0.8f}}, 0, 0},          // too late: idle after nS
      {{{10, 300.0f, 1, 0.8f}}, 10, 120},                            // at once
      {{{10, 300.0f, 1, 0.3f}, {15, 0.0f, 1, 0.6f}}, 15, 120},       // error sum low at first
  };
  for (const Case& c : cases) {
    Bench t;
    t.s.w.In.FrtHiGra_VolGraPk = 200.0f;
    t.s.w.In.GriPrdHalfCnt = 60;
    t.s.w.In.FrtHiGra_StpCnt = 120;
    int from = 0, steps = 0;
    for (int n = 1; n <= 400; ++n) {
      for (const Ev& e : c.ev) {
        if (e.at == n) {
          t.s.a.PllInvOut.VolMagRaw = e.dv;
          t.gm<int32_t>(offsetof(QtxGriMngWork, Frt_Act), e.frt);
          t.s.a.PllInvOut.VolQErrAbsSum = e.err;
        } else if (e.at + 1 == n) {
          t.s.a.PllInvOut.VolMagRaw = 0.0f;  // the step shows for one step
        }
      }
      QTX_FrtHiGraStep(t.s);
      if (t.s.w.FrtHiGra_Det) {
        ++steps;
        if (from == 0) from = n;
      }
    }
    EXPECT_EQ(from, c.detFrom);
    EXPECT_EQ(steps, c.detSteps);
  }
}

// ------------------------------------------------------- random inputs ---
TEST(QtxSvm, SeededRandomInputsKeepDutiesWordsAndCountersInRange) {
  Bench t;
  std::mt19937 rng(4848);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  QtxParameters& p = t.b()->par;
  p.VCtl_PkLimBlkPwm_Ena = 1;
  t.s.sv.FrtPro_Cnt = 4294967290u;
  for (int n = 0; n < 1000000; ++n) {
    const float r = u(rng);
    t.s.cc.AcCtl_VolPsDRef = 2000.0f * u(rng);
    t.s.cc.AcCtl_VolPsQRef = 2000.0f * u(rng);
    t.s.cc.AcCtl_VolNsDRef = 300.0f * u(rng);
    t.s.a.PllInvOut.AngPsRad = 40.0f * u(rng);
    t.s.a.PllInvOut.PhsSeq = r > 0.0f ? 1 : -1;
    t.s.y.DcVol = 1500.0f * (u(rng) + 1.0f);
    t.s.a.AmpSum_Abc[0] = 3000.0f * u(rng);
    t.s.a.VolLLPkPub[0] = 1500.0f * u(rng);
    t.s.w.In.GriMng_OpMod = static_cast<int32_t>(6.0f * (r + 1.0f));
    t.s.w.In.PwmWaySel = (n / 1000) % 3;
    if (n % 9973 == 0) t.s.cc.AcCtl_VolPsDRef = NAN;
    t.period(16666.0f * (1.0f + 0.5f * u(rng)), static_cast<uint16_t>(10000 + 8000 * (u(rng) + 1.0f)));
    QTX_SvmStep(t.s);
    QTX_PulseRelStep(t.s);
    const uint16_t word = qtx_get<uint16_t>(t.b(), kPwm_Period);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(t.s.sv.PwmDuty[i] >= 0.0f && t.s.sv.PwmDuty[i] <= 1.0f) << n;
      ASSERT_LE(t.pwm(3 + i), word) << n;
    }
    ASSERT_TRUE(std::isfinite(t.s.sv.ModIdxMon) || t.s.cc.AcCtl_VolPsDRef != t.s.cc.AcCtl_VolPsDRef) << n;
    ASSERT_TRUE(t.s.sv.SvmShareNorm >= 0.0f && t.s.sv.SvmShareNorm <= 1.0f) << n;
    ASSERT_TRUE(std::isfinite(t.s.sv.VCtl_PkVolPu)) << n;
  }
  EXPECT_EQ(t.s.sv.FrtPro_Cnt, 4294967295u);  // saturated, not wrapped
}

// -------------------------------------------------------- the frame ---
// Whole model calls through the entry; the stand-ins of the grid-management
// task (mode word, bridge mask) are written before each call.
TEST(QtxSvm, FrameReportsTheModulationPulsesAndStackCurrents) {
  struct Case {
    int32_t opMod;
    uint16_t mask;
    double mod[3];  // 2 (NaN: the zero reference's share ramp)
    uint32_t pwmOn;
  };
  for (const Case c : {Case{9, 0, {1.0, -1.0, -1.0}, 0}, Case{5, 7, {NAN, NAN, NAN}, 1}, Case{1, 7, {NAN, NAN, NAN}, 0}}) {
    Bench t;
    t.h.in.InitReq = 0;
    float share = 0.0f;
    for (int n = 1; n <= 620; ++n) {
      QtxFastWork w = qtx_rec_get<QtxFastWork>(t.b());
      w.In.GriMng_OpMod = c.opMod;
      qtx_rec_put(t.b(), w);
      t.gm<uint16_t>(offsetof(QtxGriMngWork, PwmBrgMask), c.mask);
      ZUR_QTX_Wrapper(&t.h.in, &t.h.out, &t.h.par, 0, 1, t.h.stor.data());
      share = 0.5f - share > 0.004f ? share + 0.004f : 0.5f;
      if (n < 602) continue;  // task 3's values from the call after its first run
      for (int i = 0; i < 3; ++i) {
        const double want = c.mod[i] == c.mod[i] ? c.mod[i] : 2.0 * std::trunc(share * 16666.0f) / 16666.0 - 1.0;
        EXPECT_NEAR(t.h.out.ModIdx[i], want, 1e-12) << c.opMod << " " << n;
      }
      EXPECT_EQ(t.h.out.PwmOn, c.pwmOn) << c.opMod;
      const double scal = t.b()->par.ScalAmpAc;
      const auto amp = [scal](uint16_t lim) {
        return std::trunc(static_cast<float>(lim) * (12799.0f / static_cast<float>(scal))) * scal / 12799.0;
      };
      EXPECT_NEAR(t.h.out.Amp1, amp(t.b()->par.Hw_StkAmpLimOn), 1e-9);
      EXPECT_NEAR(t.h.out.Amp2, amp(t.b()->par.Hw_StkAmpLimOff), 1e-9);
      EXPECT_NEAR(t.h.out.Amp1, 2700.0, scal / 12799.0);
    }
  }
}

// ------------------------------------------------------ restore check ---
TEST(QtxSvm, RestoreCheckResetsTheWayWordSharesAnglesAndCharts) {
  Bench t;
  QtxSvmWork v = qtx_rec_get<QtxSvmWork>(t.b());
  v.SvmWayPrvInv = static_cast<uint8_t>(~7);
  v.SvmShareNorm = 1.5f;
  v.SvmShareTest = NAN;
  v.PwmDuty[1] = -0.5f;
  v.SvmTestAng[0] = 9.0f;
  v.SvmTestFirstDone = 1;
  v.PlsChartWord = 0;
  qtx_ch_set(v.PlsChartWord, kChPkLim, 2);
  v.PlsChartWord |= 3u << kChPkLim;           // state 3 of a two-state chart
  v.PlsChartWord |= 1u << kChFrtHiGra;        // a state without its first-run bit
  qtx_rec_put(t.b(), v);
  Console con;
  QTX_RestoreCheckFast(t.b());
  v = qtx_rec_get<QtxSvmWork>(t.b());
  EXPECT_EQ(v.SvmWayPrvInv, 0);
  EXPECT_EQ(v.SvmShareNorm, 0.0f);
  EXPECT_EQ(v.SvmShareTest, 0.0f);
  EXPECT_EQ(v.PwmDuty[1], 0.0f);
  EXPECT_EQ(v.SvmTestAng[0], 0.0f);
  EXPECT_EQ(v.SvmTestFirstDone, 0);
  EXPECT_EQ(v.PlsChartWord, 0u);
  for (const char* line : {"SvmWayPrv 7", "SvmShareNorm 1.5", "SvmShareTest nan", "PwmDuty -0.5", "SvmTestAng 9", "VCtl_PkLimChart 3",
                           "FrtHiGra_Chart 1"})
    EXPECT_NE(con.text.find(std::string("Restored state out of range: ") + line + ", reset\n"), std::string::npos)
        << line << "\n" << con.text;
}

}  // namespace qtx_svm_test
