// The grid-management task's setpoint paths: the enabled rate limiter, the
// DC-link voltage setpoint, the current limit, the frequency test and ramp,
// the voltage-gated enables and the output record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

struct GraRun {
  uint8_t en;
  float x;
};

std::vector<float> gra_outputs(const std::vector<GraRun>& runs, float rise, uint16_t rise_on, float fall,
                               uint16_t fall_on, float start) {
  QtxGraLimState s{0.0f, 1, 0, {0, 0}};
  float out = -1.0f;
  std::vector<float> r;
  for (const GraRun& k : runs) {
    QTX_GraLim(k.en, rise, rise_on, fall, fall_on, start, k.x, &out, &s);
    r.push_back(out);
  }
  return r;
}

TEST(QtxGraLim, RampsFromTheStartValueAndDropsToZeroWhenDisabled) {
  {
    const std::vector<float> y = gra_outputs({{1, 650.0f}, {1, 650.0f}, {1, 650.0f}}, 0.2f, 1, -0.2f, 1, 600.0f);
    EXPECT_FLOAT_EQ(y[0], 600.2f);
    EXPECT_FLOAT_EQ(y[1], 600.4f);
    EXPECT_FLOAT_EQ(y[2], 600.6f);
  }
  {
    // Rise off, fall on: up at once, down by the fall per step.
    const std::vector<float> y = gra_outputs({{1, 700.0f}, {1, 100.0f}}, 0.2f, 0, -1.0f, 1, 600.0f);
    EXPECT_EQ(y[0], 700.0f);
    EXPECT_EQ(y[1], 699.0f);
  }
  {
    // A difference equal to the limit passes (strict test).
    const std::vector<float> y = gra_outputs({{1, 600.25f}}, 0.25f, 1, -0.25f, 1, 600.0f);
    EXPECT_EQ(y[0], 600.25f);
  }
  {
    // Disabled: 0.0 once, then the output is left alone; enabled again it
    // starts from the start value.
    const std::vector<float> y =
        gra_outputs({{1, 650.0f}, {0, 650.0f}, {0, 650.0f}, {1, 650.0f}}, 0.2f, 1, -0.2f, 1, 600.0f);
    EXPECT_EQ(y[1], 0.0f);
    EXPECT_EQ(y[2], 0.0f);
    EXPECT_FLOAT_EQ(y[3], 600.2f);
  }
  {
    // Never enabled: nothing written.
    const std::vector<float> y = gra_outputs({{0, 650.0f}}, 0.2f, 1, -0.2f, 1, 600.0f);
    EXPECT_EQ(y[0], -1.0f);
  }
}

TEST(QtxDcVolSpt, ModesSelectTheSetpoint) {
  struct Case {
    int32_t mod;
    uint16_t dcctl;
    float want;
  };
  // DC-link voltage 600 V, setpoint 650 V, 1000 A of DC current, rate 0.2 V;
  // mode 5 without DC control mode 1 leaves its ramp off (output 0).
  const Case cases[] = {{1, 0, 600.2f}, {3, 0, 650.0f + 1000.0f * 0.032f}, {4, 0, 650.0f}, {5, 1, 600.2f},
                        {5, 0, 0.0f},   {6, 0, 600.2f},                     {9, 0, 600.0f}};
  for (const Case& c : cases) {
    Sections x;
    x.g.StaRec.CnvMod = 5;
    x.g.StaRec.DcVolSpt_Mod = c.mod;
    x.g.StaRec.DcVolSpt = 650.0f;
    x.g.StaRec.GriMng_DcCtlMod = c.dcctl;
    x.st.DcCtl_DclVolT1 = 600.0f;
    for (int i = 0; i < 3; ++i) {
      x.st.T3.DcVolGra_Rise[i] = 0.2f;
      x.st.T3.DcVolGra_Fall[i] = -0.2f;
      x.st.T3.DcVolGra_RiseOn[i] = x.st.T3.DcVolGra_FallOn[i] = 1;
    }
    QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(x.b);
    t2.ToT1[t2.ToT1Idx != 0 ? 1 : 0].BatDc_Amp = 1000.0f;
    qtx_rec_put(x.b, t2);
    QTX_DcVolSetpoint(x.t, true);
    EXPECT_FLOAT_EQ(x.st.DcVolSpt_Sel, c.want) << c.mod;
  }
}

TEST(QtxDcVolSpt, DroopCurrentIsTakenOverOnlyInTheTenthSteps) {
  Sections x;
  x.g.StaRec.DcVolSpt_Mod = 3;
  x.g.StaRec.DcVolSpt = 650.0f;
  QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(x.b);
  t2.ToT1[t2.ToT1Idx != 0 ? 1 : 0].BatDc_Amp = 1000.0f;
  qtx_rec_put(x.b, t2);
  QTX_DcVolSetpoint(x.t, false);
  EXPECT_EQ(x.st.DcVolSpt_Sel, 650.0f);
  QTX_DcVolSetpoint(x.t, true);
  EXPECT_FLOAT_EQ(x.st.DcVolSpt_Sel, 682.0f);
}

// A block with the setpoint path's limits as task 3 forms them.
struct SptRig : Sections {
  SptRig() {
    st.T3.AmpLim_Hi = 0.0002f;
    st.T3.AmpLim_HiEna = 1.0f;
    st.T3.AmpLim_Lo = -0.001f;
    st.T3.AmpLim_LoEna = 0.0f;
    st.T3.HzSpt_Rise = 2.0f * 0.001f;
    st.T3.HzSpt_Fall = -2.0f * 0.001f;
    st.T3.HzSpt_RiseOn = st.T3.HzSpt_FallOn = 1;
    st.GriMng_AmpRtgPk = 100.0f;
    g.AmpLim_First = 1;
    g.StaRec.OpRampScale = 1.0f;
    g.StaRec.StkActRat = 1.0f;
  }
  void run(int n = 1) {
    for (int k = 0; k < n; ++k) {
      QTX_SetpointPaths(t, false);
      g.AmpLim_First = 0;
    }
  }
  // The step (counted from 1) after which done() first holds; 0: not
  // within limit steps.
  template <class F>
  int run_until(int limit, F done) {
    for (int k = 1; k <= limit; ++k) {
      run();
      if (done()) return k;
    }
    return 0;
  }
};

TEST(QtxSptPaths, CurrentLimitFactorRisesSlowlyAndFallsAtOnce) {
  SptRig x;
  x.run();
  EXPECT_EQ(x.st.GriMng_AmpMaxT1, 100.0f);
  x.g.StaRec.OpRampScale = 1.1f;
  int reach = 0;
  for (int k = 1; k <= 600 && reach == 0; ++k) {
    x.run();
    if (k == 1) {
      EXPECT_NEAR(x.g.AmpLim_Fac, 1.0002f, 1e-6f);
    }
    if (std::fabs(x.g.AmpLim_Fac - 1.1f) < 1e-5f) reach = k;
  }
  EXPECT_NEAR(reach, 500, 1);  // float32 steps of 0.0002
  x.g.StaRec.OpRampScale = 0.5f;
  x.run();
  EXPECT_FLOAT_EQ(x.st.GriMng_AmpMaxT1, 50.0f);
}

TEST(QtxSptPaths, FrequencyTestOffsetForItsTimeAndOncePerTrigger) {
  SptRig x;
  x.g.StaRec.SpcRunFlg = 1;
  x.g.StaRec.OpHzSpt = 50.0f;
  EXPECT_EQ(qtx_t3rate_get(x.b).FrtTest_XferRdy, 0);
  x.run();  // enabling and entry: task 3 may fill the buffers from now on
  EXPECT_EQ(qtx_t3rate_get(x.b).FrtTest_XferRdy, 1);
  QtxT3ToT1Spt k = qtx_rec_get<QtxT3ToT1Spt>(x.b);
  k.FrtTest_HzOfs = 0.8f;
  k.FrtTest_Trg[1] = 1;
  k.FrtTest_TrgIdx = 1;
  k.FrtTest_HzOfsTm[0] = 80;
  qtx_rec_put(x.b, k);
  int raised = 0;
  for (int s = 0; s < 200; ++s) {
    x.g.StaRec.OpHzSpt = 50.0f + 0.001f * s;  // not followed during the offset
    x.run();
    if (x.st.GriMng_HzSptSel > 50.5f) {
      ++raised;
      EXPECT_FLOAT_EQ(x.st.GriMng_HzSptSel, 50.8f);
    }
  }
  EXPECT_EQ(raised, 80);
  EXPECT_EQ(x.st.HzTest_St, 3);  // the trigger held at 1 gives no second offset
  x.g.StaRec.SpcRunFlg = 0;
  x.run();
  EXPECT_EQ(x.g.HzTest_Out, 0.0f);
}

TEST(QtxSptPaths, FrequencyRampStartsAtItsInputAndTakesFiveHundredStepsPerHertz) {
  SptRig x;
  x.g.StaRec.CnvMod = 8;
  x.g.StaRec.GriMng_FeedMod = 1;
  x.g.StaRec.OpHzSpt = 50.0f;
  x.g.StaRec.OpVolSpt = 1.0f;
  x.g.GriMng_HzCmd = x.p.HzRtg;
  x.g.GriMng_VolCmd = 1.02f;
  x.run();
  EXPECT_EQ(x.st.GriMng_HzSptSel, 50.0f);
  EXPECT_FLOAT_EQ(x.st.GriMng_VolSptSel, 1.02f);
  x.g.GriMng_HzCmd = x.p.HzRtg + 1.0f;
  EXPECT_NEAR(x.run_until(600, [&] { return std::fabs(x.st.GriMng_HzSptSel - 51.0f) < 1e-4f; }), 500, 1);
  x.g.StaRec.CnvMod = 5;  // ramp off: the chart's setpoint
  x.run();
  EXPECT_EQ(x.st.GriMng_HzSptSel, 50.0f);
  EXPECT_EQ(x.g.HzRmp_Out, 0.0f);
}

TEST(QtxSptPaths, VoltageGatedModes) {
  SptRig x;
  x.g.StaRec.OpOut_PldMod = 1;
  x.g.StaRec.OpOut_RunEna = 1;
  x.g.Snap.PllGriMonPub.VolMagNom = 1.0f;
  x.run();  // entry
  // 200 steps starting and 50 checking, counted from their entries.
  EXPECT_EQ(x.run_until(400, [&] { return x.st.Pld_ModAct == 1; }), 251);
  x.g.Snap.PllGriMonPub.VolMagNom = 0.7f;
  x.run();
  EXPECT_EQ(x.st.Pld_ModAct, 2);
  x.g.Snap.PllGriMonPub.VolMagNom = 1.0f;
  EXPECT_EQ(x.run_until(700, [&] { return x.st.Pld_ModAct == 1; }), 500);
}

TEST(QtxGriMngOut, ActivePowerBoundsAndTheSetpointBlock) {
  struct Case {
    float wmax, wmin, want_max, want_min;
  };
  const Case cases[] = {{-50.0f, -100.0f, -50.0f, -100.0f}, {-100.0f, 50.0f, 0.0f, 0.0f}, {100.0f, -100.0f, 100.0f, -100.0f}};
  for (const Case& c : cases) {
    Sections x;
    qtx_put<float>(x.b, 1008, c.wmax);
    qtx_put<float>(x.b, 1004, c.wmin);
    QTX_GriMngOutput(x.t);
    EXPECT_EQ(x.g.GriMng_WSptMax, c.want_max) << c.wmax << " " << c.wmin;
    EXPECT_EQ(x.g.GriMng_WSptMin, c.want_min) << c.wmax << " " << c.wmin;
  }
  Sections x;
  qtx_put<float>(x.b, kCmd_WSpt, 1234.0f);
  QTX_GriMngOutput(x.t);
  EXPECT_EQ(x.g.GriMngOut.GriMng_WSpt, 1234.0f);
  x.g.StaRecWk.OpOut_WSptBlk = 1;
  x.g.WarnWord = 1;
  x.g.StkSupvBits = 1u << 6;
  QTX_GriMngOutput(x.t);
  EXPECT_EQ(x.g.GriMngOut.GriMng_WSpt, 0.0f);
  EXPECT_EQ(x.g.GriMng_WarnWord, 1u | (1u << 6));
}

}  // namespace
