// The apparent-power derating, the current set-points, the measured powers
// fed back from them and the task's power outputs for the fast task.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

struct Cur : Sections {
  QtxGriMngCurSpt c = qtx_rec_get<QtxGriMngCurSpt>(b);
  QtxGriMngWSpt w = qtx_rec_get<QtxGriMngWSpt>(b);
  QtxGriMngOvAmpExt ov = qtx_gmovamp_get(b);
  Cur() {
    QTX_CurSptCoef(t, c, ov.Xfer);
    c.VolDQFil_First = 1;
    c.Meas_First = 1;
    c.Frt_AmpVolRef = p.VolRtg;
    g.GriMng_VAMax = 1.0e6f;
    g.GriMng_AmpMax = 1.0e6f;
    g.VArTanPhi_Lim = 1.0e6f;
    p.AvalPwr_VolRedEna = 2;
  }
  void lims(float* v) { QTX_VADrtLimits(t, c, 1.0f, v); }
};

TEST(QtxVADerating, PriorityModesAgainstTheApparentPowerCircle) {
  Cur x;
  x.p.VARtg = x.p.WRtg = 1000.0f;
  const float s = x.p.VARtg, wrtg = x.p.WRtg;
  struct Row {
    int32_t pri;
    uint16_t feed;
    float ps, qs;          // per unit of VARtg
    float want_p, want_q;  // P <= min(sqrt(S^2 - Q^2), WRtg) or Q <= sqrt(S^2 - P^2)
    uint8_t flg;           // the active power was cut
  } rows[] = {
      {0, 1, 0.9f, 0.6f, 0.8f, 0.6f, 1},  // reactive-power priority
      {0, 1, 0.5f, 0.6f, 0.5f, 0.6f, 0},
      {0, 1, 0.5f, 1.0f, 0.0f, 1.0f, 1},  // Q* = S leaves no active power
      {1, 2, 0.6f, 0.9f, 0.6f, 0.8f, 0},  // active-power priority
      {1, 2, 1.2f, 0.5f, 1.0f, 0.0f, 1},  // P* above S: cut, no reactive power left
  };
  for (const Row& r : rows) {
    x.p.VADrtPriMod = r.pri;
    x.g.GriMngOut.GriMng_FeedMod = r.feed;
    x.g.GriMng_WSptFin = r.ps * s;
    x.g.VArSpt_Tot = r.qs * s;
    float v[5];
    x.lims(v);
    EXPECT_NEAR(v[0], r.want_p * s, 1e-4f * s) << r.ps << " " << r.qs;
    EXPECT_NEAR(v[1], r.want_q * s, 1e-4f * s) << r.ps << " " << r.qs;
    EXPECT_EQ(r.pri == 0 ? x.g.VADrt_FlgVArPriW : x.g.VADrt_FlgWPri, r.flg) << r.ps << " " << r.qs;
  }
  // Leaving mode 1 clears both of its flags in the switching step.
  x.p.VADrtPriMod = 0;
  x.g.GriMngOut.GriMng_FeedMod = 1;
  x.g.GriMng_WSptFin = 1.5f * s;
  x.g.VArSpt_Tot = 0.6f * s;
  float v[5];
  x.lims(v);
  EXPECT_EQ(x.g.VADrt_FlgVArPriW, 1);
  EXPECT_EQ(x.g.VADrt_FlgVArPriVA, 1);
  x.p.VADrtPriMod = 1;
  x.g.GriMngOut.GriMng_FeedMod = 2;
  x.g.GriMng_WSptFin = 0.1f * s;
  x.lims(v);
  EXPECT_EQ(x.g.VADrt_PriMod, 2);
  EXPECT_EQ(x.g.VADrt_FlgVArPriW, 0);
  EXPECT_EQ(x.g.VADrt_FlgVArPriVA, 0);
  // Feed mode 3: no derating.
  x.g.GriMngOut.GriMng_FeedMod = 3;
  x.g.GriMng_WLimLo = -7.0f;
  x.lims(v);
  EXPECT_EQ(v[0], 0.1f * s);
  EXPECT_EQ(v[2], -7.0f);
  EXPECT_EQ(v[3], wrtg);
  // Feed mode 1 without negative power: at least 0.2 % of WRtg.
  x.p.VADrtPriMod = 0;
  x.g.GriMngOut.GriMng_FeedMod = 1;
  x.g.GriMng_WNegEna = 0;
  x.g.GriMng_WSptFin = 0.0f;
  x.lims(v);
  EXPECT_FLOAT_EQ(x.g.VADrt_WSpt, 0.002f * wrtg);
  // A voltage of 0.5 per unit with Frt_LoDb 0.9: 0.9 VARtg available.
  x.p.AvalPwr_VolRedEna = 1;
  x.p.Frt_LoDb = 0.9f;
  QTX_VADrtLimits(x.t, x.c, 0.5f, v);
  EXPECT_FLOAT_EQ(x.g.VADrt_VAMaxVol, 0.9f * s);
}

TEST(QtxVADerating, FollowModeRampsTowardsTheSetpointWhileTheFastTaskIsLimited) {
  // Mode 3 (feed mode 1, active-power priority): the limit starts at the
  // measured power plus 5 % of WRtg and follows the set-point at 0.2 per
  // second while the fast task's held limit flag is 1.
  for (uint8_t trg : {0, 1}) {
    Cur x;
    x.p.VARtg = x.p.WRtg = 1000.0f;
    QTX_CurSptCoef(x.t, x.c, x.ov.Xfer);
    x.p.VADrtPriMod = 1;
    x.g.GriMngOut.GriMng_FeedMod = 1;
    x.g.GriMng_WSptFin = 800.0f;
    x.g.GriMng_WMeas = 100.0f;
    x.g.VArSpt_Tot = 0.0f;
    QtxFastPub pub{};
    pub.GriMng_WFollowTrg = trg;
    put_fast_pub(x.b, pub);
    float v[5];
    for (int n = 1; n <= 2500; ++n) x.lims(v);
    EXPECT_EQ(x.g.VADrt_PriMod, 3);
    // r after n calls is n times the step (the first call starts from 0).
    const float r = trg ? 2500 * x.c.VADrt_RmpStep : 0.0f;
    EXPECT_NEAR(v[0], 800.0f * r + 100.0f + 50.0f, 0.05f) << int(trg);
    for (int n = 0; n < 3000; ++n) x.lims(v);
    EXPECT_EQ(v[0], trg ? 800.0f : 150.0f) << int(trg);
  }
}

TEST(QtxCurSetpoints, PowersBecomeDqCurrentsAndFeedBackAsMeasuredPower) {
  Cur x;
  const float vd = 0.8165f * x.p.VolRtg * 1.4142135f;  // a peak phase voltage of the rating
  x.g.Snap.PllInvOut.PllSt = 3.0f;
  x.g.Snap.PllInvOut.VolPsDQ[0] = vd;
  x.g.Snap.PllInvOut.VolPsDQ[1] = 0.0f;
  x.g.GriMngOut.GriMng_FeedMod = 1;
  const float P = 0.5f * x.p.WRtg, Q = -0.2f * x.p.VARtg;
  x.g.VADrt_WSpt = P;
  float vlim[5] = {P, Q, 0.0f, 0.0f, 0.0f};
  std::memcpy(x.b->Work + kW_VADrt_Lim, vlim, sizeof vlim);
  QTX_CurSetpoints(x.t, x.c);
  const float id = P / (0.0015f * vd), iq = -Q / (0.0015f * vd);
  EXPECT_NEAR(x.g.AcCtl_AmpDQRef[0], id, 1e-5f * std::fabs(id));
  EXPECT_NEAR(x.g.AcCtl_AmpDQRef[1], iq, 1e-5f * std::fabs(iq));
  EXPECT_NEAR(x.c.AcCtl_AmpDSptIn, id, 1e-5f * std::fabs(id));
  EXPECT_NEAR(x.c.AcCtl_AmpQSptIn, iq, 1e-5f * std::fabs(iq));
  // Fed back as the measured dq currents, the measured powers reach P
  // and Q as 1 - exp(-t / 0.05 s).
  x.g.In.PllInvOut_VolPsDQ[0] = vd;
  x.g.In.AmpGri_PsDQ[0] = x.c.AcCtl_AmpDSptIn;
  x.g.In.AmpGri_PsDQ[1] = x.c.AcCtl_AmpQSptIn;
  for (int n = 0; n <= 200; ++n) {
    QTX_Task1MeasPower(x.t, x.c, x.w, x.ov.Xfer);
    const double f = 1.0 - std::exp(-n * 0.001 / 0.05);
    ASSERT_NEAR(x.g.GriMng_WMeas, P * f, 1e-4 * std::fabs(P)) << n;
    ASSERT_NEAR(x.g.GriMng_VArMeas, Q * f, 1e-4 * std::fabs(Q)) << n;
    QTX_Task1PwrClosing(x.t, x.c, x.w);
  }
  // The power factor and the apparent power of the last step.
  const float pm = x.g.GriMng_WMeas, qm = x.g.GriMng_VArMeas;
  EXPECT_FLOAT_EQ(x.g.GriMng_VAMeas, std::sqrt(pm * pm + qm * qm));
  EXPECT_FLOAT_EQ(x.g.GriMng_PFMeas, -std::fabs(pm) / x.g.GriMng_VAMeas);
}

TEST(QtxCurSetpoints, UnlockedLowVoltageAndFeedModeZero) {
  struct Row {
    float pll_st, vd;
    uint16_t feed;
    float want_id;  // per unit of P / 0.0015 (0: AmpRtg)
  } rows[] = {
      {0.0f, 100.0f, 1, 0.0f},  // not locked: the rated voltage
      {3.0f, 2.0f, 1, 0.0f},    // |v|^2 below 15: 15 in the divisor
      {3.0f, 400.0f, 0, 0.0f},  // feed mode 0: AmpRtg, q 0
  };
  for (const Row& r : rows) {
    Cur x;
    x.g.Snap.PllInvOut.PllSt = r.pll_st;
    x.g.Snap.PllInvOut.VolPsDQ[0] = r.vd;
    x.g.GriMngOut.GriMng_FeedMod = r.feed;
    const float P = 100.0f;
    x.g.VADrt_WSpt = P;
    float vlim[5] = {P, 0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(x.b->Work + kW_VADrt_Lim, vlim, sizeof vlim);
    QTX_CurSetpoints(x.t, x.c);
    if (r.pll_st != 3.0f) {
      const float v = x.p.VolRtg;
      EXPECT_NEAR(x.g.AcCtl_AmpDQRef[0], P * v / (0.0015f * std::max(v * v, 15.0f)), 1e-3f);
    } else if (r.feed == 1) {
      EXPECT_NEAR(x.g.AcCtl_AmpDQRef[0], P * r.vd / (0.0015f * 15.0f), 1e-2f);
    } else {
      EXPECT_FLOAT_EQ(x.c.AcCtl_AmpDSptIn, x.p.AmpRtg);
      EXPECT_EQ(x.c.AcCtl_AmpQSptIn, 0.0f);
    }
  }
}

// A symmetric dip to 0.6 of the pre-fault voltage with the k-factor 2:
// the q set-point is (the pre-fault q current - k x dip) on the peak rated
// current, the base of the dq currents (the pre-fault currents per unit of
// it), unless the phase-current scaling takes it down to the peak rated
// current; the d set-point holds the pre-fault d current's set-point, and
// the ride-through's limits and ramps are on the same base.
TEST(QtxCurSetpoints, RideThroughCurrentsOnThePeakRatedCurrent) {
  struct Row {
    float dq0, dq1;  // pre-fault d and q current, per unit of AmpRtgPk
    float vps;       // positive-sequence voltage per unit
    float want_q;    // per unit of AmpRtgPk
  } rows[] = {
      {0.5f, 0.05f, 0.6f, 0.05f - 2.0f * 0.4f},
      {0.3f, 0.0f, 0.8f, -0.4f},
      {0.3f, 0.0f, 0.2f, -1.0f},  // k x dip 1.6: scaled to the rated current
  };
  for (const Row& r : rows) {
    Cur x;
    x.p.AmpRtg = 1000.0f;
    x.p.AmpRtgPk = std::sqrt(2.0f) * x.p.AmpRtg;
    x.p.Frt_AmpQLim = x.p.Frt_AmpDLim = 2.0f;
    x.p.Frt_AmpQGra = 0.02f;
    x.p.Frt_AmpDGra = 2.0f;
    QTX_CurSptCoef(x.t, x.c, x.ov.Xfer);
    const float pk = x.p.AmpRtgPk;
    EXPECT_FLOAT_EQ(x.c.Frt_AmpQLimAbs, 2.0f * pk);
    EXPECT_FLOAT_EQ(x.c.Frt_AmpDLimAbs, 2.0f * pk);
    EXPECT_FLOAT_EQ(x.c.Frt_AmpDLimNeg, 0.05f * pk);
    EXPECT_FLOAT_EQ(x.c.Frt_AmpQRis, 0.02f * 0.001f * pk);
    EXPECT_FLOAT_EQ(x.c.Frt_AmpDRis, 2.0f * 0.001f * pk);
    // The dip curve: 2 per unit of current per unit of dip from 0 to 1.
    const float vol[4] = {0.0f, 1.0f, 2.0f, 3.0f}, amp[4] = {0.0f, 2.0f, 4.0f, 6.0f};
    for (int i = 0; i < 4; ++i) {
      x.c.Frt_KCrvLoVol[i] = vol[i];
      x.c.Frt_KCrvLoAmp[i] = amp[i];
    }
    x.g.GriMngOut.GriMng_FeedMod = 1;
    x.g.GriMng_AmpMax = 1.1f * pk;
    x.g.Snap.PllInvOut.PllSt = 3.0f;
    x.g.Snap.PllInvOut.VolPsDQ[0] = 500.0f;
    x.g.VADrt_WSpt = 0.0015f * 500.0f * 0.5f * pk;  // the d reference 0.5 x AmpRtgPk
    float vlim[5] = {x.g.VADrt_WSpt, 0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(x.b->Work + kW_VADrt_Lim, vlim, sizeof vlim);
    x.g.Frt_Act = 1;
    x.g.Frt_AmpDQ[0] = r.dq0;
    x.g.Frt_AmpDQ[1] = r.dq1;
    x.g.Frt_VolPsSel[0] = r.vps;
    x.g.Frt_VolNsSel[0] = x.g.Frt_VolNsSel[1] = 0.0f;
    QTX_CurSetpoints(x.t, x.c);
    EXPECT_NEAR(x.c.AcCtl_AmpQSptIn, r.want_q * pk, 1e-3f * pk) << r.vps;
    EXPECT_NEAR(x.c.Frt_AmpLim[0], r.dq0 * pk, 1e-3f * pk) << r.vps;
    // The d set-point: its reference, within what the current limit leaves.
    const float dmax = std::sqrt(1.1f * 1.1f - r.want_q * r.want_q) * pk;
    EXPECT_NEAR(x.c.AcCtl_AmpDSptIn, std::min(0.5f * pk, dmax), 2e-3f * pk) << r.vps;
  }
}

// The d set-point in the ride-through's d-limit ramp: at least 0.1414 of
// the current limit beside a q current that takes the whole limit, but
// never above the d reference the power set point gives (a unit at a low
// set point came back above it, held at that floor to the hold's end).
// Rows in the dip (q at the limit, the remainder for d about 0) and after
// the voltage's return (q 0, the whole limit free), at a d reference below
// and above the floor.
TEST(QtxCurSetpoints, RideThroughDFloorNeverAboveTheDReference) {
  struct Row {
    float d_ref;   // the d reference, per unit of the peak rated current
    float vps;     // positive-sequence voltage per unit
    float want_d;  // the d set-point, per unit of the peak rated current
  } rows[] = {
      {0.50f, 0.2f, 0.1414f},  // in the dip: the floor
      {0.10f, 0.2f, 0.10f},    // in the dip, a reference below the floor
      {0.04f, 0.2f, 0.04f},
      {0.04f, 1.0f, 0.04f},    // voltage back: the reference
      {0.50f, 1.0f, 0.50f},
  };
  for (const Row& r : rows) {
    Cur x;
    x.p.AmpRtg = 1000.0f;
    x.p.AmpRtgPk = std::sqrt(2.0f) * x.p.AmpRtg;
    x.p.Frt_AmpQLim = x.p.Frt_AmpDLim = 2.0f;
    x.p.Frt_AmpQGra = 0.02f;
    x.p.Frt_AmpDGra = 1.0f;
    QTX_CurSptCoef(x.t, x.c, x.ov.Xfer);
    const float pk = x.p.AmpRtgPk;
    const float vol[4] = {0.0f, 1.0f, 2.0f, 3.0f}, amp[4] = {0.0f, 2.0f, 4.0f, 6.0f};
    for (int i = 0; i < 4; ++i) {
      x.c.Frt_KCrvLoVol[i] = vol[i];
      x.c.Frt_KCrvLoAmp[i] = amp[i];
    }
    x.g.GriMngOut.GriMng_FeedMod = 1;
    x.g.GriMng_AmpMax = pk;  // the limit: the peak rated current
    x.g.Snap.PllInvOut.PllSt = 3.0f;
    x.g.Snap.PllInvOut.VolPsDQ[0] = 500.0f;
    x.g.VADrt_WSpt = 0.0015f * 500.0f * r.d_ref * pk;
    float vlim[5] = {x.g.VADrt_WSpt, 0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(x.b->Work + kW_VADrt_Lim, vlim, sizeof vlim);
    x.g.Frt_Act = 1;
    x.g.Frt_AmpDQ[0] = r.d_ref;
    x.g.Frt_AmpDQ[1] = 0.0f;
    x.g.Frt_VolPsSel[0] = r.vps;
    x.g.Frt_VolNsSel[0] = x.g.Frt_VolNsSel[1] = 0.0f;
    // The first step enters the ramp, the next ones run in it.
    for (int k = 0; k < 3; ++k) QTX_CurSetpoints(x.t, x.c);
    EXPECT_EQ(x.c.AmpDLim_St, 2) << r.d_ref << " " << r.vps;
    EXPECT_NEAR(x.c.AcCtl_AmpDSptIn, r.want_d * pk, 2e-3f * pk) << r.d_ref << " " << r.vps;
  }
}

TEST(QtxTask1Outputs, FeedModeZeroPowerFactorAndZeroRatings) {
  Cur x;
  x.g.GriMngOut.GriMng_FeedMod = 0;
  // The lower d-current value: the current limit, a peak value, bounded by
  // the rated peak current (a limit between the rated rms and peak
  // currents passes unchanged).
  x.p.AmpRtg = 2000.0f;
  x.p.AmpRtgPk = std::sqrt(2.0f) * x.p.AmpRtg;
  struct {
    float lim, want;  // per unit of the rated peak current
  } const lims[] = {{0.5f, -0.5f}, {0.9f, -0.9f}, {2.0f, -1.0f}};
  for (const auto& r : lims) {
    x.g.GriMng_AmpMax = r.lim * x.p.AmpRtgPk;
    QTX_Task1OutA(x.t, x.c, x.ov);
    EXPECT_FLOAT_EQ(x.c.Dcs_AmpMinIn, r.want * x.p.AmpRtgPk) << r.lim;
  }
  QTX_Task1PwrLimits(x.t, x.c, x.w);
  EXPECT_EQ(x.g.GriMng_PQLimNom[0], 0.0f);
  EXPECT_EQ(x.g.GriMng_PQLimNom[1], 0.0f);
  // The first step's powers are the filter's start value.
  QTX_Task1MeasPower(x.t, x.c, x.w, x.ov.Xfer);
  EXPECT_EQ(x.g.GriMng_WMeas, x.c.PwrMeas_FilStart);
  EXPECT_EQ(x.g.GriMng_VArMeas, x.c.PwrMeas_FilStart);
  // Q exactly 0 gives a power factor of 0; an apparent power of 3 divides by 5.
  struct Row {
    float p, q, want;
  } rows[] = {{3.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {3.0f, 0.0001f, 3.0f / 5.0f}, {-3.0f, -0.0001f, -0.6f}};
  for (const Row& r : rows) {
    x.c.Meas_First = 0;
    x.g.GriMng_WMeasFil = r.p;
    x.g.GriMng_VArMeasFil = r.q;
    QTX_Task1MeasPower(x.t, x.c, x.w, x.ov.Xfer);
    EXPECT_NEAR(x.g.GriMng_PFMeas, r.want, 1e-6f) << r.p << " " << r.q;
  }
  // A zero apparent-power rating: every per-unit value finite.
  x.p.VARtg = 0.0f;
  x.g.GriMngOut.GriMng_FeedMod = 1;
  QTX_CurSptCoef(x.t, x.c, x.ov.Xfer);
  QTX_Task1PwrLimits(x.t, x.c, x.w);
  QTX_Task1MeasPower(x.t, x.c, x.w, x.ov.Xfer);
  for (float v : {x.g.GriMng_PQLimNom[0], x.g.GriMng_PQLimNom[1], x.g.GriMng_VAMeasNom, x.g.GriMng_WMeasNom,
                  x.g.GriMng_VArMeasNom})
    EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
