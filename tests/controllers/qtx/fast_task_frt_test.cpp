// The fast control task's ride-through block, harmonic and DC-component
// controllers and alpha-beta current controller on one step's copies: a
// set-up block, the step record filled from it, the sections called
// directly with the inputs and coefficients the test sets. Expected values
// are the closed forms of the discrete filters, computed here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "fast_task_harness.hpp"
#include "qtx_test_util.hpp"

namespace qtx_frt_test {

using namespace korva;
using namespace korva::qtxtest;

constexpr double kTs = 1.0 / 6000.0;
constexpr double k2Pi = 6.283185307179586;

struct Rig {
  qtxtest::Harness h{false};
  QtxFastStep s{h.b()};
  QtxInstanceBlock* b() { return h.b(); }
  Rig() {
    s.b = b();
    s.w = qtx_rec_get<QtxFastWork>(b());
    s.y = qtx_rec_get<QtxFastSyncWork>(b());
    s.a = qtx_rec_get<QtxInvAmpWork>(b());
    s.sv = qtx_rec_get<QtxSvmWork>(b());
    s.fr = qtx_fastfrt_get(b());
    // Off the task-1 step: the coefficients stay as the test sets them.
    qtx_put<uint16_t>(b(), kRec_RateCnt1, 3);
    s.a.PllInvOut.PhsSeq = 1;
    s.a.PllInvOut.AngPs[1] = s.a.PllInvOut.Ang2Ps[1] = 1.0f;
  }
  QtxParameters& par() { return b()->par; }
  template <class T>
  void gm(std::size_t off, T v) {
    qtx_field_put<QtxGriMngWork, T>(b(), off, v);
  }
};

// The impulse response of k (c0 - c1 z^-1)/(1 - a1 z^-1 + z^-2) at step n
// for the single-precision coefficients as stored (a1 = 2 cos W').
double resonator_impulse(float k, float c0, float c1, float a1, int n) {
  const double W = std::acos(static_cast<double>(a1) / 2.0);
  return k * (c0 * std::cos(n * W) + ((c0 * std::cos(W) - c1) / std::sin(W)) * std::sin(n * W));
}

// Every controller enabled by its word (the block's parameters are those
// of a fresh block).
void enable_harmonics(QtxParameters& p) {
  p.AcCtl_AmpAB2CtlEna = p.AcCtl_AmpAB4CtlEna = p.AcCtl_AmpAB5CtlEna = p.AcCtl_AmpAB0CtlEna = 1;
  p.AcCtl_AmpAB7CtlEna = 0;
}

// ---- Ride-through block entry and active damping ----

TEST(QtxFrtBlk, ActiveDampingGainResiduesAndResonatorFrequency) {
  struct Row {
    float pllSt;
    int32_t nsp;
    double hz;  // the frequency the resonators must run at
  };
  // HzWin 49, HzFil 51, the unsynchronised frequency 47.
  for (const Row r : {Row{3, 2, 49}, Row{3, 3, 49}, Row{3, 1, 51}, Row{1, 2, 47}, Row{0, 0, 47}}) {
    Rig t;
    QtxFastHandOver& in = t.s.w.In;
    t.par().GriForm_Frt_ActDmpEna = 1;
    t.par().GriForm_Frt_ActDmpKpVirtImp = 0.6f;
    in.GriMng_OpMod = 8;
    in.GriForm_Frt_VirtImpActive = 1;
    in.GriForm_ActDmpKpStart = 0.2f;
    in.GriForm_ActDmpKpFilCoef = 0.25f;
    in.GriForm_ActDmpResStart = 0.5f;
    in.GriForm_ActDmpResGain = 0.1f;
    in.GriForm_ActDmpResTs = static_cast<float>(kTs);
    t.s.fr.K.ActDmpHzDef = 47.0f;
    t.s.griMon.PllSt = r.pllSt;
    t.s.griMon.HzWin = 49.0f;
    t.s.griMon.HzFil = 51.0f;
    t.s.w.Nsp_StPub = r.nsp;
    // Residues 3, -1.5, -1.5 against the start value 0.5: balanced.
    const float U[3] = {3.5f, -1.0f, -1.0f};
    for (int i = 0; i < 3; ++i) t.s.w.VolLL[i] = U[i];
    float vu[2];
    QTX_FrtBlkEntry(t.s, vu);
    const QtxFrtBlkWork& f = t.s.fr.F;
    // Kf = (0.6 - 0.2) 0.25 + 0.2; a balanced set gives alpha = rAB Kf.
    EXPECT_NEAR(f.ActDmpVol[0], 3.0 * 0.3, 1e-6);
    EXPECT_NEAR(f.ActDmpVol[1], 0.0, 1e-6);
    const double w = kTs * r.hz * k2Pi;
    for (int i = 0; i < 3; ++i) {
      const double rr = U[i] - 0.5, y = w * 0.5 + 0.5;
      EXPECT_NEAR(f.ActDmpRes[i], (rr * 0.1 + 0.5) - w * y, 1e-6) << r.hz;
      EXPECT_NEAR(f.ActDmpResQ[i], y, 1e-6);
    }
    if (r.pllSt != 3.0f || r.nsp != 2) continue;
    // The virtual impedance off: the gain decays through its filter and the
    // damping voltages follow it.
    in.GriForm_Frt_VirtImpActive = 0;
    for (int n = 1; n <= 20; ++n) {
      for (int i = 0; i < 3; ++i) t.s.w.VolLL[i] = f.ActDmpRes[i] + (i == 0 ? 2.0f : -1.0f);
      QTX_FrtBlkEntry(t.s, vu);
      const double kf = 0.3 * std::pow(0.75, n);
      EXPECT_NEAR(f.ActDmpKpFil, kf, 1e-6 * 0.3);
      EXPECT_NEAR(f.ActDmpVol[0], 2.0 * kf, 1e-5 * 0.3);
    }
    // Disabled: the voltages fall to 0 once.
    t.par().GriForm_Frt_ActDmpEna = 2;
    QTX_FrtBlkEntry(t.s, vu);
    EXPECT_EQ(f.ActDmpVol[0], 0.0f);
    EXPECT_EQ(f.ActDmpActive, 0);
  }
}

// Rig set for the voltage controller: mode 8, the virtual impedance off,
// all setpoints 0 (the uncompensated reference 0), the resonator at 50 Hz
// with phase lead phi, a wide clamp.
void volab_rig(Rig& t, double phi, float kd, float umax) {
  t.s.w.In.GriMng_OpMod = 8;
  QtxFrtCoef& k = t.s.fr.K;
  const double W = k2Pi * 50.0 * kTs;
  k.VolAB_kr = 0.02f;
  k.VolAB_c0 = static_cast<float>(std::cos(phi));
  k.VolAB_c1 = static_cast<float>(std::cos(W - phi));
  k.VolAB_a1 = static_cast<float>(2.0 * std::cos(W));
  k.VolAB_kd = kd;
  k.VecLen_Gain[3] = 1.0f;
  k.VecLen_Umax = umax;
}

TEST(QtxFrtBlk, ResonantVoltageControllerImpulseResponse) {
  Rig t;
  const double phi = 0.3, W = k2Pi * 50.0 * kTs;
  volab_rig(t, phi, 0.0f, 1e6f);
  for (int n = 0; n < 240; ++n) {
    t.s.a.PllInvOut.VolAB[0] = n == 0 ? -1.0f : 0.0f;  // an error impulse of 1 V on alpha
    QTX_FrtBlkStep(t.s);
    // kr cos(n W + phi), W and phi as the stored coefficients give them.
    const QtxFrtCoef& k = t.s.fr.K;
    EXPECT_NEAR(t.s.fr.F.VolABCtlOut[0], resonator_impulse(k.VolAB_kr, k.VolAB_c0, k.VolAB_c1, k.VolAB_a1, n), 1e-6)
        << n;
    EXPECT_NEAR(t.s.fr.F.VolABCtlOut[0], 0.02 * std::cos(n * W + phi), 1e-5) << n;
    EXPECT_EQ(t.s.fr.F.VolABCtlOut[1], 0.0f);
    EXPECT_EQ(qtx_static_get<float>(kSt_GriForm_AcCtl_VolABCtlOut), t.s.fr.F.VolABCtlOut[0]);
  }
}

TEST(QtxFrtBlk, DifferenceTermAndZeroClampEdges) {
  struct Row {
    float kd, umax, err;
    double want;  // the output on the first step of an error step err
  };
  // dd = clamp(err kd, +-50); with Umax <= 0 the resonator state is held
  // at 0 and the output is dd + p c0.
  for (const Row r : {Row{1e6f, 1e6f, 1.0f, 50.0 + 0.02}, Row{1e6f, 1e6f, -1.0f, -50.0 - 0.02},
                      Row{10.0f, 1e6f, 1.0f, 10.0 + 0.02}, Row{0.0f, 0.0f, 3.0f, 0.06},
                      Row{0.0f, -5.0f, 3.0f, 0.06}}) {
    Rig t;
    volab_rig(t, 0.0, r.kd, r.umax);
    t.s.a.PllInvOut.VolAB[0] = -r.err;
    QTX_FrtBlkStep(t.s);
    EXPECT_NEAR(t.s.fr.F.VolABCtlOut[0], r.want, 1e-5);
    if (r.umax > 0.0f) continue;
    for (int n = 0; n < 5; ++n) QTX_FrtBlkStep(t.s);
    EXPECT_NEAR(t.s.fr.F.VolABCtlOut[0], 0.06, 1e-6);
  }
}

TEST(QtxFrtBlk, VirtualImpedanceGainSectionsAndSwitchOn) {
  struct Row {
    float x;
    float ke;
  };
  // Sections by Xpu = Yb X (Yb 1): below 0.35 Ke, below 0.7 Sec2, else Sec3.
  for (const Row r : {Row{0.2f, 400}, Row{0.35f, 100}, Row{0.5f, 100}, Row{0.7f, 50}, Row{0.9f, 50}}) {
    Rig t;
    volab_rig(t, 0.0, 0.0f, 1e6f);
    t.s.fr.K.AdmBase = 1.0f;
    t.s.fr.K.KeFilCoef = 0.5f;
    t.par().GriForm_Frt_VirtImpKe = 400.0f;
    t.par().GriForm_Frt_VirtImpKeSec2 = 100.0f;
    t.par().GriForm_Frt_VirtImpKeSec3 = 50.0f;
    t.par().GriForm_Frt_VirtImpKeSec2Lim = 0.35f;
    t.par().GriForm_Frt_VirtImpKeSec3Lim = 0.7f;
    t.gm<float>(offsetof(QtxGriMngWork, GriForm_Frt_VirtImpReactAct), r.x);
    t.gm<float>(offsetof(QtxGriMngWork, GriForm_Frt_VirtImpRisAct), 0.1f);
    // A step with the controller on and an error: its output is non-zero.
    t.s.a.PllInvOut.VolAB[0] = -1.0f;
    QTX_FrtBlkStep(t.s);
    ASSERT_NE(t.s.fr.F.VolABCtlOut[0], 0.0f);
    // Switch-on: the controller output is 0 in that step, the impedance
    // starts from cleared states (its voltage 0), Ke its section gain.
    t.s.w.In.GriForm_Frt_VirtImpActive = 1;
    t.s.a.AmpSum_AB[0] = 100.0f;
    QTX_FrtBlkStep(t.s);
    EXPECT_EQ(t.s.fr.F.VolABCtlOut[0], 0.0f);
    EXPECT_EQ(t.s.fr.F.VirtImpVol[0], 0.0f);
    EXPECT_EQ(t.s.fr.F.VirtImpKeFil, r.ke) << r.x;
  }
}

TEST(QtxFrtBlk, VirtualImpedanceDropDividesByAtLeastOneHundredth) {
  for (float hz : {50.0f, 1.0f}) {
    Rig t;
    volab_rig(t, 0.0, 0.0f, 1e6f);
    t.par().HzRtg = hz;
    t.par().GriForm_Frt_VolABVirtImpKeEna = 2;  // the drop itself, unfiltered
    t.par().GriForm_Frt_VirtImpKe = 400.0f;
    t.s.fr.K.KeFilCoef = 1.0f;
    t.s.w.In.GriForm_Frt_VirtImpActive = 1;
    const float R = 0.05f, X = 0.3f;
    t.gm<float>(offsetof(QtxGriMngWork, GriForm_Frt_VirtImpRisAct), R);
    t.gm<float>(offsetof(QtxGriMngWork, GriForm_Frt_VirtImpReactAct), X);
    t.s.a.PllInvOut.Hz = 50.0f;
    const double g = std::max(k2Pi * hz * kTs, 0.01);
    for (int n = 0; n < 30; ++n) {
      const double x = t.s.fr.F.VirtImpAmpX[0], xp = t.s.fr.F.VirtImpAmpXp[0];
      t.s.a.AmpSum_AB[0] = static_cast<float>(200.0 * std::cos(n * k2Pi * 50.0 * kTs));
      QTX_FrtBlkStep(t.s);
      EXPECT_NEAR(t.s.fr.F.VirtImpVol[0], X * (x - xp) / g + R * x, 1e-3) << hz << " " << n;
    }
    EXPECT_GT(std::fabs(t.s.fr.F.VirtImpVol[0]), 1.0f);
  }
}

TEST(QtxFrtBlk, DdsrfStatesGiveTheVectorLengthAndTheExitClearsTheBlock) {
  // At angle 0 a constant reference (V, 0) drives Pd and Nd alike:
  // Pd_n = Nd_n = V/2 (1 - (1 - 2 kf)^n), so the vector length of the next
  // step is V (1 - (1 - 2 kf)^n).
  Rig t;
  const float V = 100.0f, kf = 0.05f;
  t.s.w.In.GriMng_OpMod = 8;
  t.s.w.In.GriForm_Frt_VirtImpActive = 1;  // the voltage controller off; R = X = 0
  t.s.w.GriForm_VolPsDSpt = V;
  t.s.fr.K.DdsrfCoef = kf;
  for (int n = 0; n < 60; ++n) {
    QTX_FrtBlkStep(t.s);
    EXPECT_NEAR(t.s.fr.F.VolVecLen, V * (1.0 - std::pow(1.0 - 2.0 * kf, n)), 1e-4 * V) << n;
    EXPECT_EQ(t.s.fr.F.VolRef[0], V);
    EXPECT_EQ(qtx_static_get<float>(kSt_GriForm_VolRef), V);
    EXPECT_EQ(qtx_static_get<float>(kSt_GriForm_AcCtl_VolRefCmp), V);
  }
  // The mode leaves 8: the reference and the vector length are 0 and stay
  // 0; a new entry starts the states from their start value.
  t.s.w.In.GriMng_OpMod = 5;
  for (int n = 0; n < 3; ++n) {
    QTX_FrtBlkStep(t.s);
    EXPECT_EQ(t.s.fr.F.VolRef[0], 0.0f);
    EXPECT_EQ(t.s.fr.F.VolVecLen, 0.0f);
    EXPECT_EQ(qtx_static_get<float>(kSt_GriForm_VolRef), 0.0f);
    EXPECT_EQ(t.s.fr.F.FrtBlkActive, 0);
  }
  t.s.w.In.GriMng_OpMod = 8;
  QTX_FrtBlkStep(t.s);
  EXPECT_EQ(t.s.fr.F.VolVecLen, 0.0f);
}

TEST(QtxFrtBlk, PhaseSequenceTurnsTheCompensationAndTheQSetpoints) {
  // At t = 0 with delta = 0.1: the positive q setpoint and the angle
  // change sign with the sequence, the d setpoint does not.
  for (int16_t seq : {int16_t{1}, int16_t{-1}}) {
    Rig t;
    t.s.w.In.GriMng_OpMod = 8;
    t.s.w.In.GriForm_Frt_VirtImpActive = 1;
    t.s.fr.K.PhsAngDl = 0.1f;
    t.s.a.PllInvOut.PhsSeq = seq;
    t.s.w.GriForm_VolPsDSpt = 100.0f;
    t.s.w.GriForm_VolPsQSpt = 20.0f;
    QTX_FrtBlkStep(t.s);
    const double s = seq, tc = s * 0.1, q = s * 20.0;
    EXPECT_NEAR(t.s.fr.F.VolRefCmp[0], 100.0 * std::cos(tc) - q * std::sin(tc), 0.15);
    EXPECT_NEAR(t.s.fr.F.VolRefCmp[1], q * std::cos(tc) + 100.0 * std::sin(tc), 0.15);
  }
}

// ---- Harmonic and DC-component controllers ----

void harm_coef(Rig& t, int i, double order, double phi, double k) {
  const double W = k2Pi * 50.0 * kTs * order;
  float* c = t.s.fr.K.Harm[i];
  c[0] = static_cast<float>(k);
  c[1] = static_cast<float>(std::cos(phi));
  c[2] = static_cast<float>(std::cos(W - phi));
  c[3] = static_cast<float>(2.0 * std::cos(W));
}

TEST(QtxHarmCtl, ImpulseResponsesOnCurrentAndVoltageInputs) {
  Rig t;
  t.s.w.In.GriMng_OpMod = 5;
  enable_harmonics(t.par());
  t.par().AcCtl_AmpAB7CtlEna = 1;
  harm_coef(t, 0, 2.0, 0.9948377, 0.01);
  harm_coef(t, 3, 7.0, 1.5184364, 0.02);
  t.s.fr.K.HarmVolMod[3] = 1;  // the 7th on the line voltages
  qtx_static_put<float>(kSt_AcCtl_AmpAB2Lim, 1e6f);
  qtx_static_put<float>(kSt_AcCtl_AmpAB7Lim, 1e6f);
  const double W = k2Pi * 50.0 * kTs;
  for (int n = 0; n < 200; ++n) {
    t.s.a.AmpRes_AB[0] = n == 0 ? 1.0f : 0.0f;
    t.s.w.VolLL_Res[0] = n == 0 ? 1.5f : 0.0f;  // HVa = 1
    QTX_HarmCtlStep(t.s);
    // -k cos(n order W + phi) on the negated input.
    for (int i : {0, 3}) {
      const float* c = t.s.fr.K.Harm[i];
      EXPECT_NEAR(t.s.fr.H.Out[i][0], -resonator_impulse(c[0], c[1], c[2], c[3], n), 1e-6) << n;
    }
    EXPECT_NEAR(t.s.fr.H.Out[0][0], -0.01 * std::cos(2.0 * n * W + 0.9948377), 1e-5) << n;
    EXPECT_NEAR(t.s.fr.H.Out[3][0], -0.02 * std::cos(7.0 * n * W + 1.5184364), 1e-5) << n;
  }
  qtx_static_put<float>(kSt_AcCtl_AmpAB2Lim, 0.0f);
  qtx_static_put<float>(kSt_AcCtl_AmpAB7Lim, 0.0f);
}

TEST(QtxHarmCtl, EnablesByModeWordAndRestartAfterADisabledStep) {
  struct Row {
    int32_t mode, harmEna;
    bool res, dc;
  };
  for (const Row r : {Row{5, 2, true, true}, Row{8, 2, false, false}, Row{8, 1, true, true}, Row{3, 1, false, true},
                      Row{7, 2, false, true}, Row{1, 1, false, false}}) {
    Rig t;
    t.s.w.In.GriMng_OpMod = r.mode;
    t.par().GriForm_AcCtl_HarmCtlEna = r.harmEna;
    enable_harmonics(t.par());
    t.par().AcCtl_AmpAB4CtlEna = 2;  // any non-zero word enables
    QTX_HarmCtlStep(t.s);
    EXPECT_EQ(t.s.fr.H.Ran[0] != 0, r.res) << r.mode << " " << r.harmEna;
    EXPECT_EQ(t.s.fr.H.Ran[1] != 0, r.res);
    EXPECT_EQ(t.s.fr.H.Ran[3], 0);  // the 7th's word is 0 by default
    EXPECT_EQ(t.s.fr.H.Ran[4] != 0, r.dc);
  }
  // Limit 0: the output is p c0 only. One step disabled: 0, then a fresh
  // start from cleared states.
  Rig t;
  t.s.w.In.GriMng_OpMod = 5;
  enable_harmonics(t.par());
  harm_coef(t, 0, 2.0, 0.9948377, 0.01);
  t.s.a.AmpRes_AB[0] = 2.0f;
  const float first = static_cast<float>(-2.0 * 0.01 * std::cos(0.9948377));
  for (int n = 0; n < 5; ++n) {
    QTX_HarmCtlStep(t.s);
    EXPECT_NEAR(t.s.fr.H.Out[0][0], first, 1e-7);
  }
  qtx_static_put<float>(kSt_AcCtl_AmpAB2Lim, 1e6f);
  for (int n = 0; n < 5; ++n) QTX_HarmCtlStep(t.s);
  ASSERT_GT(std::fabs(t.s.fr.H.Out[0][0] - first), 1e-4f);
  t.par().AcCtl_AmpAB2CtlEna = 0;
  QTX_HarmCtlStep(t.s);
  EXPECT_EQ(t.s.fr.H.Out[0][0], 0.0f);
  t.par().AcCtl_AmpAB2CtlEna = 1;
  QTX_HarmCtlStep(t.s);
  EXPECT_NEAR(t.s.fr.H.Out[0][0], first, 1e-7);
  qtx_static_put<float>(kSt_AcCtl_AmpAB2Lim, 0.0f);
}

TEST(QtxHarmCtl, DcComponentPiFollowsItsClosedForm) {
  // kp 0: the output is the integral of -m, m the filtered input x with
  // m_0 = 0: out_n = -ki x (n - (1 - a^n)/(1 - a)), a = 1 - kf; clamped at
  // -10.
  Rig t;
  t.s.w.In.GriMng_OpMod = 3;
  enable_harmonics(t.par());
  const double kf = 0.01, ki = 0.01, x = 3.0, a = 1.0 - kf;
  t.s.fr.K.Dc_FilCoef = static_cast<float>(kf);
  t.s.fr.K.Dc_Gain[1] = static_cast<float>(ki);
  t.s.fr.K.Dc_Gain[2] = static_cast<float>(1.0 / ki);
  t.s.fr.K.Dc_Gain[3] = 1.0f;
  t.s.a.AmpRes_AB[1] = static_cast<float>(x);
  bool clamped = false;
  for (int n = 0; n < 1000; ++n) {
    QTX_HarmCtlStep(t.s);
    const double want = -ki * x * (n - (1.0 - std::pow(a, n)) / (1.0 - a));
    if (want < -10.0) {
      EXPECT_EQ(t.s.fr.H.Out[4][1], -10.0f);
      clamped = true;
      break;
    }
    EXPECT_NEAR(t.s.fr.H.Out[4][1], want, 1e-4 * std::max(1.0, -want)) << n;
    EXPECT_EQ(t.s.fr.H.Out[4][0], 0.0f);
  }
  EXPECT_TRUE(clamped);
}

// ---- Alpha-beta current controller ----

struct AbRig : Rig {
  AbRig(float kp, float ki, int32_t mode) {
    s.w.In.GriMng_OpMod = mode;
    s.ab.AcCtl_AmpABCtlAct = 1;
    s.h.AmpPhsDl_SinCos[1] = 1.0f;  // no delay compensation
    qtx_static_put<float>(kSt_AcCtl_AmpABkp, kp);
    qtx_static_put<float>(kSt_AcCtl_AmpABki, ki);
    qtx_static_put<float>(kSt_AcCtl_AmpABOutLim, 250.0f);
  }
  // The settings go back to their load-time values for the tests after.
  ~AbRig() {
    for (std::size_t i = 0; i < std::size(kFloats); ++i) qtx_static_put<float>(kFloats[i], saved[i]);
    qtx_static_put<uint16_t>(kSt_AcCtl_AmpABCtlRmp, saved_rmp);
  }
  static constexpr std::size_t kFloats[] = {
      kSt_AcCtl_AmpABkp,        kSt_AcCtl_AmpABki,        kSt_AcCtl_AmpABke,    kSt_AcCtl_AmpABOutLim,
      kSt_AcCtl_AmpABRmpLim,    kSt_AcCtl_AmpABCtlGraNeg, kSt_AcCtl_AmpABCtlGraPos, kSt_AcCtl_AmpABFilFrq,
      kSt_AcCtl_AmpABFilTm,     kSt_AcCtl_AmpABAdjCCur};
  std::array<float, std::size(kFloats)> saved = [] {
    std::array<float, std::size(kFloats)> v{};
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = qtx_static_get<float>(kFloats[i]);
    return v;
  }();
  uint16_t saved_rmp = qtx_static_get<uint16_t>(kSt_AcCtl_AmpABCtlRmp);
};

TEST(QtxAmpABCtl, ModeOneOrBelowDecaysTheIntegrator) {
  // e = 0 and no saturation: e' = -v gaw, so HI falls by kp/(kp + ki Ts)
  // a step.
  AbRig t(0.5f, 300.0f, 1);
  QTX_AmpABCtlStep(t.s);
  t.s.fr.A.HI[0] = 4.0f;
  t.s.fr.A.HI[1] = -2.0f;
  const double f = 0.5 / (0.5 + 300.0 * kTs);
  for (int n = 1; n <= 10; ++n) {
    QTX_AmpABCtlStep(t.s);
    EXPECT_NEAR(t.s.fr.A.HI[0], 4.0 * std::pow(f, n), 1e-5);
    EXPECT_NEAR(t.s.fr.A.AcCtl_AmpABCtlOut[1], -2.0 * std::pow(f, n - 1), 1e-5);
  }
  // No gains: no division, the integrator holds.
  AbRig z(0.0f, 0.0f, 1);
  QTX_AmpABCtlStep(z.s);
  z.s.fr.A.HI[0] = 3.0f;
  for (int n = 0; n < 5; ++n) QTX_AmpABCtlStep(z.s);
  EXPECT_EQ(z.s.fr.A.HI[0], 3.0f);
  EXPECT_TRUE(std::isfinite(z.s.fr.A.AcCtl_AmpABCtlOut[0]));
}

TEST(QtxAmpABCtl, LimitRampsDownWhileTheOffDelayRuns) {
  // A saturating error (reference 1000 A); the off-delay running from step
  // 0: the limit is (1 - n GraNeg Ts) RmpLim on its n-th step, at least 0;
  // when the delay ends the limit returns to the output limit 250.
  AbRig t(1.0f, 0.0f, 5);
  qtx_static_put<float>(kSt_AcCtl_AmpABRmpLim, 10.0f);
  qtx_static_put<float>(kSt_AcCtl_AmpABCtlGraNeg, 600.0f);  // 0.1 a step
  qtx_static_put<float>(kSt_AcCtl_AmpABCtlGraPos, 10000.0f);
  qtx_static_put<uint16_t>(kSt_AcCtl_AmpABCtlRmp, 1);
  t.s.w.AcCtl_AmpPsDSpt = 1000.0f;
  t.s.w.AcCtl_AmpABFrtIn = 0;
  t.s.w.AcCtl_AmpABFrtDly = 1;
  for (int n = 1; n <= 14; ++n) {
    QTX_AmpABCtlStep(t.s);
    EXPECT_NEAR(t.s.fr.A.AcCtl_AmpABCtlOut[0], std::max(0.0, 1.0 - 0.1 * n) * 10.0, 1e-5) << n;
  }
  t.s.w.AcCtl_AmpABFrtDly = 0;
  QTX_AmpABCtlStep(t.s);
  EXPECT_EQ(t.s.fr.A.AcCtl_AmpABCtlOut[0], 250.0f);
  // The next off-delay restarts the ramp at 1.
  t.s.w.AcCtl_AmpABFrtDly = 1;
  QTX_AmpABCtlStep(t.s);
  EXPECT_NEAR(t.s.fr.A.AcCtl_AmpABCtlOut[0], 9.0, 1e-5);
  // Disabled: the output is 0, and the total reference is the other parts'
  // sum.
  t.s.ab.AcCtl_AmpABCtlAct = 0;
  for (int n = 0; n < 5; ++n) t.s.fr.H.Out[n][1] = static_cast<float>(n + 1);
  t.s.fr.F.VolRef[1] = 100.0f;
  QTX_AmpABCtlStep(t.s);
  EXPECT_EQ(t.s.fr.A.AcCtl_AmpABCtlOut[0], 0.0f);
  EXPECT_EQ(t.s.sv.AcCtl_VolABRef[1], 115.0f);
  EXPECT_EQ(qtx_static_get<float>(kSt_AcCtl_AmpABCtlOut), 0.0f);
}

TEST(QtxAmpABCtl, ZeroFilterTimeMakesTheNotchFollowTheMeasurement) {
  // kF = 1 and a notch frequency of 0: after the first step MF is the
  // previous measurement, so the filtered measurement is its difference.
  AbRig t(0.0f, 0.0f, 5);
  qtx_static_put<float>(kSt_AcCtl_AmpABFilTm, 0.0f);
  qtx_static_put<float>(kSt_AcCtl_AmpABFilFrq, 0.0f);
  const float ia[3] = {30.0f, 45.0f, 60.0f};
  for (int n = 0; n < 3; ++n) {
    t.s.a.AmpSum_Abc[0] = ia[n];
    t.s.a.AmpSum_Abc[1] = t.s.a.AmpSum_Abc[2] = -0.5f * ia[n];
    QTX_AmpABCtlStep(t.s);
    EXPECT_NEAR(t.s.fr.A.AcCtl_AmpABMeas[0], ia[n], 1e-4);
    if (n > 0) {
      EXPECT_NEAR(t.s.fr.A.AcCtl_AmpABMeasFil[0], ia[n] - ia[n - 1], 1e-4);
    }
  }
}

}  // namespace qtx_frt_test

namespace qtx_frt_test {

// ---- Closing hand-overs ----

TEST(QtxFastHandOver, BuffersFieldsAndHeldCopiesInTheirSteps) {
  Rig t;
  QtxInstanceBlock* b = t.b();
  // The command area's leading words and field, the mode word 2 and the
  // model command.
  for (int i = 0; i < 4; ++i) qtx_put<uint16_t>(b, kCmdIn + 2 * i, static_cast<uint16_t>(11 + i));
  qtx_put<uint32_t>(b, kCmdIn + 8, 123456u);
  qtx_put<int32_t>(b, kCmd_ModelCmd, 19);
  auto ho = [b] { return qtx_field_get<QtxGriMngWork, QtxGriMngHandOver>(b, offsetof(QtxGriMngWork, In)); };
  auto dclT1 = [b] { return qtx_field_get<QtxGriMngStatus, float>(b, offsetof(QtxGriMngStatus, DcCtl_DclVolT1)); };
  auto wofs = [b] { return qtx_field_get<QtxTask3Work, float>(b, offsetof(QtxTask3Work, DcDc_WOfs)); };
  auto dcl3 = [b] { return qtx_field_get<QtxTask3Work, float>(b, offsetof(QtxTask3Work, DcDc_DclVol)); };
  // Mark the held copies; a step whose counters miss 1 leaves them.
  auto mark = [b] {
    qtx_field_put<QtxGriMngStatus, float>(b, offsetof(QtxGriMngStatus, DcCtl_DclVolT1), -7.0f);
    qtx_field_put<QtxTask3Work, float>(b, offsetof(QtxTask3Work, DcDc_DclVol), -7.0f);
    qtx_field_put<QtxTask3Work, float>(b, offsetof(QtxTask3Work, DcDc_WOfs), -7.0f);
  };
  bool sawT1 = false, sawT3 = false;
  for (int n = 0; n < 620; ++n) {
    mark();
    // The busy flag of the model command set on one step: that buffer
    // keeps its value, the others are written.
    QtxGriMngHandOver h = ho();
    h.GriMng_ModCmd = -1;
    h.GriMng_ModCmd_Busy = n == 5 ? 1 : 0;
    qtx_field_put<QtxGriMngWork, QtxGriMngHandOver>(b, offsetof(QtxGriMngWork, In), h);
    QTX_Task0Step(QTX_RecordOf(b));
    const uint16_t c1 = qtx_get<uint16_t>(b, kRec_RateCnt1), c3 = qtx_get<uint16_t>(b, kRec_RateCnt3);
    h = ho();
    EXPECT_EQ(h.GriMng_ModCmd, n == 5 ? -1 : 19) << n;
    EXPECT_EQ(h.CmdModWord, 13);
    EXPECT_EQ(h.CmdInLead0, 11);
    EXPECT_EQ(h.CmdInLead3, 14);
    EXPECT_EQ(h.CmdInLead32, 123456u);
    const QtxInvAmpWork a = qtx_rec_get<QtxInvAmpWork>(b);
    EXPECT_EQ(h.AmpSum_Abc[2], a.AmpSum_Abc[2]);
    EXPECT_EQ(h.PllInvOut_VolPsDQ[0], a.PllInvOut.VolPsDQ[0]);
    const float dcVol = qtx_rec_get<QtxFastSyncWork>(b).DcVol;
    if (c1 == 1) {
      sawT1 = true;
      EXPECT_EQ(dclT1(), dcVol);
    } else {
      EXPECT_EQ(dclT1(), -7.0f);
    }
    if (c3 == 1) {
      sawT3 = true;
      EXPECT_EQ(dcl3(), dcVol);
      EXPECT_EQ(wofs(), qtx_fastdcs_get(b).W.Dcs_PwrRefOut);
    } else {
      EXPECT_EQ(dcl3(), -7.0f);
      EXPECT_EQ(wofs(), -7.0f);
    }
  }
  EXPECT_TRUE(sawT1);
  EXPECT_TRUE(sawT3);
}

TEST(QtxFastHandOver, LimitationFlagsFromTheirSources) {
  Rig t;
  QtxFastStep& s = t.s;
  struct Row {
    float ref, dmax, dmin;
    uint8_t selLo, selHi, ampLo, ampHi, volLo, volHi, dclLim, limEnaA, limOut;
    uint8_t ampLim, selAct, dcAmp, dcVol, dcCtl;
  } rows[] = {
      {100.0f, 100.0f, -100.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // at the upper limit
      {99.99f, 100.0f, -100.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {-100.0f, 100.0f, -100.0f, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0},  // at the lower limit
      {0.0f, 100.0f, -100.0f, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0},  // DC-side flag without enable
      {0.0f, 100.0f, -100.0f, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1},
      {0.0f, 100.0f, -100.0f, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1},
  };
  for (const Row& r : rows) {
    s.w.Dcs_AmpDRef = r.ref;
    qtx_static_put<float>(kSt_Dcs_AmpDMax, r.dmax);
    qtx_static_put<float>(kSt_Dcs_AmpDMin, r.dmin);
    s.w.Dcs_LimSelLo = r.selLo, s.w.Dcs_LimSelHi = r.selHi;
    s.w.GriForm_DcAmpLimLoAct = r.ampLo, s.w.GriForm_DcAmpLimHiAct = r.ampHi;
    s.w.GriForm_DcVolLimLoAct = r.volLo, s.w.GriForm_DcVolLimHiAct = r.volHi;
    s.w.DcCtl_DclVolLim = r.dclLim;
    s.w.In.Dcs_LimEnaA = r.limEnaA;
    s.fx.Dv.DcsVol_LimOut = r.limOut;
    QTX_FastLimFlags(s);
    const QtxFastPub& p = s.fr.P;
    EXPECT_EQ(p.Dcs_AmpLimAct, r.ampLim) << r.ref;
    EXPECT_EQ(p.Dcs_LimSelAct, r.selAct) << r.ref;
    EXPECT_EQ(p.GriForm_DcAmpLimAct, r.dcAmp) << r.ref;
    EXPECT_EQ(p.GriForm_DcVolLimAct, r.dcVol) << r.ref;
    EXPECT_EQ(p.DcCtl_LimAct, r.dcCtl) << r.ref;
  }
  // The vector-length deviation: the selected reference (the DC-link
  // controller's output in mode 7, else the set-point) minus the applied
  // positive length.
  s.w.VecLenRefPos = 250.0f;
  s.w.DcCtl_DclVolCtlOut = 300.0f;
  s.w.VecLenSptIn = 100.0f;
  for (int32_t mode : {7, 2}) {
    s.w.In.GriMng_OpMod = mode;
    QTX_FastLimFlags(s);
    EXPECT_EQ(s.w.VecLenRefDev, mode == 7 ? 50.0f : -150.0f);
  }
}

TEST(QtxFastHandOver, RampedSourceActiveWhileItsReferenceMoves) {
  // The reference against its two earlier samples (0 at first); with a
  // DC source of type 3 only the older sample counts, so a one-step blip
  // shows one step less.
  const float ref[] = {5, 5, 5, 7, 5, 5, 5};
  const uint8_t anyType[] = {1, 1, 0, 1, 1, 1, 0};
  const uint8_t type3[] = {1, 1, 0, 1, 0, 1, 0};
  for (int32_t typ : {0, 3}) {
    for (uint16_t sel : {2, 1}) {
      Rig t;
      t.par().DcCfgMod = typ;
      t.s.w.In.Dcs_SrcSel = sel;
      for (int n = 0; n < 7; ++n) {
        t.s.dx.W.Dcs_AmpMode2Ref = ref[n];
        QTX_FastLimFlags(t.s);
        const uint8_t want = sel != 2 ? 0 : (typ == 3 ? type3[n] : anyType[n]);
        EXPECT_EQ(t.s.fr.P.Dcs_ModAct, want) << typ << " " << sel << " " << n;
      }
    }
  }
}

TEST(QtxFastHandOver, TaskOneCopiesHeldForItsPeriodAndTheRatedPeakCurrent) {
  Rig t;
  QtxInstanceBlock* b = t.b();
  QtxFastStep& s = t.s;
  qtx_put<float>(b, kCmd_1016, 3000.0f);
  for (uint16_t c1 : {2, 1, 3}) {
    qtx_put<uint16_t>(b, kRec_RateCnt1, c1);
    s.w.DcCtl_DclVolLim = 1;
    s.w.GriForm_QLimAct = 1;
    s.vl.DcCtl_VArLimOut = 25.0f + c1;
    QTX_FastHandOverA(s);
    QTX_FastHandOverB(s);
    const QtxFastPub& p = s.fr.P;
    const bool held = c1 != 2;  // taken at 1, kept at 3
    EXPECT_EQ(p.GriMng_WFollowTrg, held ? 1 : 0) << c1;
    EXPECT_EQ(p.GriForm_QLimActT1, held ? 1 : 0) << c1;
    EXPECT_EQ(p.VArSpt_DcAdd, held ? 26.0f : 0.0f) << c1;
    const float pk = qtx_field_get<QtxGriMngStatus, float>(b, offsetof(QtxGriMngStatus, GriMng_AmpRtgPk));
    EXPECT_EQ(pk, 3000.0f * 1.4142135f);
  }
}

}  // namespace qtx_frt_test

namespace qtx_frt_test {

TEST(QtxFastOutputs, GridManagementValuesAndTheHeldLineVoltages) {
  Rig t;
  QtxInstanceBlock* b = t.b();
  for (int i = 0; i < 3; ++i) {
    t.gm<float>(offsetof(QtxGriMngWork, GriVol_LL) + 4 * i, 400.0f + i);
    t.gm<float>(offsetof(QtxGriMngWork, InvVol_LL) + 4 * i, 410.0f + i);
  }
  t.gm<uint32_t>(offsetof(QtxGriMngWork, GriMng_WarnWord), 0x5A5Au);
  t.gm<int32_t>(offsetof(QtxGriMngWork, OvAmp_SecNumOut), -3);
  t.gm<float>(offsetof(QtxGriMngWork, Frt_VolPsSel), 0.8f);
  t.s.dx.W.Dcs_PwrRefOut = 1234.0f;
  t.gm<uint32_t>(offsetof(QtxGriMngWork, StaRec_Tsk2Val), 0x12345u);
  auto out = [b] {
    QtxCtlOutA c;
    std::memcpy(&c, b->CtlOut, sizeof c);
    return c;
  };
  // Off the task-1 step the line voltages keep their last values.
  qtx_put<uint16_t>(b, kRec_RateCnt1, 2);
  QTX_FastOutputs(t.s);
  QtxCtlOutA c = out();
  EXPECT_EQ(c.GriVol_LL[0], 0.0f);
  EXPECT_EQ(c.GriMng_WarnWord, 0x5A5Au);
  EXPECT_EQ(c.OvAmp_SecNumOut, -3);
  EXPECT_EQ(c.Frt_VolPsSel, 0.8f);
  EXPECT_EQ(c.Dcs_PwrRefOut, 1234.0f);
  QtxCtlOutB d;
  std::memcpy(&d, b->CtlSta, sizeof d);
  EXPECT_EQ(d.StaRec_Tsk2Val, 0x12345u);
  // The monitor record's field 39: its low half.
  EXPECT_EQ(qtx_static_get<uint16_t>(kSt_FastMonRec + offsetof(QtxFastMonRec, F12) + 2 * (39 - 12)), 0x2345u);
  qtx_put<uint16_t>(b, kRec_RateCnt1, 1);
  QTX_FastOutputs(t.s);
  c = out();
  EXPECT_EQ(c.GriVol_LL[2], 402.0f);
  EXPECT_EQ(c.InvVol_LL[1], 411.0f);
}

TEST(QtxFastOutputs, PowerLimitsHeldAndCappedAndTheLimitersValues) {
  Rig t;
  QtxInstanceBlock* b = t.b();
  auto out = [b] {
    QtxCtlOutA c;
    std::memcpy(&c, b->CtlOut, sizeof c);
    return c;
  };
  t.gm<float>(offsetof(QtxGriMngWork, GriMng_PQLimNom), 0.8f);
  t.gm<float>(offsetof(QtxGriMngWork, GriMng_PQLimNom) + 4, 0.3f);
  qtx_work_put<float>(b, kW_VADrt_Lim + 4, 123.0f);
  QtxGriMngOvAmpExt ov = qtx_gmovamp_get(b);
  ov.OvAmp_VirtImpAmpLim = 0.9f;
  ov.OvAmp_AcCtlAmpLim = 1.1f;
  for (int i = 0; i < 4; ++i) ov.OvAmp_DetPls[i] = static_cast<uint16_t>(i + 1);
  qtx_gmovamp_put(b, ov);
  t.s.w.GriForm_PLimFil = 0.5f;
  t.s.w.GriForm_QLimFil = 1.0f;
  // Off the task-1 step the limits are those held before (0 at first).
  qtx_put<uint16_t>(b, kRec_RateCnt1, 4);
  QTX_FastOutputs(t.s);
  QtxCtlOutA c = out();
  EXPECT_EQ(c.CtlOut_PLim, 0.0f);
  EXPECT_EQ(c.CtlOut_QLim, 0.0f);
  EXPECT_EQ(c.VADrt_VArSpt, 123.0f);
  EXPECT_EQ(c.OvAmp_VirtImpAmpLim, 0.9f);
  EXPECT_EQ(c.OvAmp_AcCtlAmpLim, 1.1f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.OvAmp_DetPls[i], i + 1);
  // Taken at RateCnt1 = 1, each capped by the grid-forming limit.
  qtx_put<uint16_t>(b, kRec_RateCnt1, 1);
  QTX_FastOutputs(t.s);
  c = out();
  EXPECT_EQ(c.CtlOut_PLim, 0.5f);
  EXPECT_EQ(c.CtlOut_QLim, 0.3f);
  // Kept while the grid-management values move.
  t.gm<float>(offsetof(QtxGriMngWork, GriMng_PQLimNom) + 4, 0.1f);
  qtx_put<uint16_t>(b, kRec_RateCnt1, 2);
  QTX_FastOutputs(t.s);
  EXPECT_EQ(out().CtlOut_QLim, 0.3f);
}

}  // namespace qtx_frt_test
