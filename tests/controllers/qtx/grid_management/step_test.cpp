// The grid-management task's step frame: its sub-rates and the 1/100
// refresh, the snapshot read, the grid voltage magnitudes, the
// reconnection supervision over a whole reconnection time, and the
// restored-state check.
#include <gtest/gtest.h>

#include <cmath>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_rating_sets.hpp"
#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

TEST(QtxT1Step, SubRatesReadOneInTheFirstEleventhAndHundredFirstStepAndTheRefreshFollows) {
  Sections x;
  QtxT3ToT1Prot t3{};
  t3.GriMon_ReconTm = 77;
  qtx_rec_put(x.b, t3);
  for (int k = 1; k <= 201; ++k) {
    if (k == 2) {  // task 3 delivers a new value after the first step
      t3.GriMon_ReconTm = 88;
      qtx_rec_put(x.b, t3);
    }
    x.step();
    const uint16_t c10 = qtx_get<uint16_t>(x.b, kRec_SubRate1aCnt);
    const uint16_t c100 = qtx_get<uint16_t>(x.b, kRec_SubRate1bCnt);
    EXPECT_EQ(c10 == 1, k % 10 == 1) << k;
    EXPECT_EQ(c100 == 1, k % 100 == 1) << k;
    // Copied at once in the first step, refreshed in the 101st.
    EXPECT_EQ(x.s.T3.GriMon_ReconTm, k < 101 ? 77u : 88u) << k;
    EXPECT_EQ(x.g.SnapBuf.Busy, 0) << k;
  }
  EXPECT_EQ(x.g.Prot_Init, 1);
}

// The operating chart's flags reach the protections one step old; each
// request of its count inverts the toggle once, and the skip follows in the
// step after.
TEST(QtxT1Step, OperatingChartFlagsAndSkipRequestsAreOneStepOld) {
  Sections x;
  x.step();
  QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(x.b);
  oc.OpOut.PrtLatchRls = 1;
  oc.GriErrReconFlg = 1;
  oc.ErrOutTglCnt = 2;
  qtx_rec_put(x.b, oc);
  EXPECT_EQ(x.g.GriMon_ProtAct, 0);
  x.step();
  EXPECT_EQ(x.g.GriMon_ProtAct, 1);
  EXPECT_EQ(x.g.GriMon_ReconSel, 1);
  EXPECT_EQ(x.g.GriMon_ReconSkip, 1);
  x.step();
  EXPECT_EQ(x.g.GriMon_ReconSkip, 1);  // the second request
  x.step();
  EXPECT_EQ(x.g.GriMon_ReconSkip, 0);
  EXPECT_EQ(qtx_rec_get<QtxOpChartWork>(x.b).ErrOutTglCnt, 0u);
}

TEST(QtxT1Step, SnapshotReadCopiesTheSharedBufferAndClearsItsFlag) {
  Sections x;
  x.g.SnapBuf.Words.PllGriMonPub.Hz = 49.5f;
  x.g.SnapBuf.Words.Published[98] = 12345u;
  x.g.SnapBuf.Busy = 1;  // left set by a reader that was interrupted
  QTX_SnapshotRead(x.g.Snap, x.g.SnapBuf);
  EXPECT_EQ(x.g.Snap.PllGriMonPub.Hz, 49.5f);
  EXPECT_EQ(x.g.Snap.Published[98], 12345u);
  EXPECT_EQ(x.g.SnapBuf.Busy, 0);
}

// The measured phase rotation of both loops reaches the step from the
// fast task's records: the grid-monitoring loop's sequence is the rotation
// that command 18 holds against the configured one, the inverter loop's the
// second value of the stack supervision.
TEST(QtxT1Step, MeasuredRotationIsEachLoopsPhaseSequence) {
  const int16_t cases[][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  for (const auto& c : cases) {
    Sections x;
    x.g.SnapBuf.Words.PllGriMonPub.PhsSeq = c[0];
    x.g.SnapBuf.Words.PllInvOut.PhsSeq = c[1];
    x.step();
    EXPECT_EQ(x.g.GriRotDir, c[0]) << c[0] << " " << c[1];
    EXPECT_EQ(x.g.GriRotDir2, c[1]) << c[0] << " " << c[1];
  }
}

// The per-unit voltages of both points against their closed forms.
TEST(QtxT1Step, GridVoltageMagnitudes) {
  struct Case {
    const char* what;
    float vrtg;
    double vll;    // line-to-line RMS of both points
    float ratio;   // both points' factor to the grid side
    double want_pu;
  };
  const Case cases[] = {
      {"balanced at the rating", 385.0f, 385.0, 1.0f, 1.0},
      {"balanced at 1.1 of the rating", 385.0f, 423.5, 1.0f, 1.1},
      {"through a factor of 2", 385.0f, 192.5, 2.0f, 1.0},
      {"no voltage", 385.0f, 0.0, 1.0f, 0.0},
  };
  for (const Case& c : cases) {
    Sections x;
    x.p.VolRtg = c.vrtg;
    x.p.VolRtgPk = std::sqrt(0.6666667f) * c.vrtg;
    balanced(x.g.Snap, kSnapW_VolLLFund, c.vll);
    balanced(x.g.Snap, kSnapW_VolLLGriFund, c.vll);
    put_word(x.g.Snap, kSnapW_VolGriRatio, c.ratio);
    put_word(x.g.Snap, kSnapW_VolLLGriCorr, c.ratio);
    QTX_GriVolMagnitudes(x.t);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(x.g.GriVol_PuLL[i], c.want_pu, 2e-6) << c.what;
      EXPECT_NEAR(x.s.InvVol_PuLL[i], c.want_pu, 2e-6) << c.what;
      EXPECT_NEAR(x.s.GriVol_PuPh[i], c.want_pu, 2e-6) << c.what;
      EXPECT_NEAR(x.s.InvVol_PuPh[i], c.want_pu, 2e-6) << c.what;
      EXPECT_NEAR(x.g.GriVol_LL[i], c.vll * c.ratio, 2e-6 * c.vll * c.ratio) << c.what;
    }
    EXPECT_NEAR(x.g.GriVol_LLMax, c.vll * std::sqrt(2.0), 1e-6 * c.vll + 1e-9) << c.what;
  }
}

// A rating of 0 from the configuration: the per-unit values stay finite.
TEST(QtxT1Step, ZeroRatingGivesFiniteVoltages) {
  Sections x;
  x.p.VolRtg = 0.0f;
  x.p.VolRtgPk = 0.0f;
  balanced(x.g.Snap, kSnapW_VolLLGriFund, 385.0);
  put_word(x.g.Snap, kSnapW_VolLLGriCorr, 1.0f);
  QTX_GriVolMagnitudes(x.t);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::isfinite(x.g.GriVol_PuLL[i]));
    EXPECT_TRUE(std::isfinite(x.s.GriVol_PuPh[i]));
    EXPECT_GT(x.g.GriVol_PuLL[i], 1.0e9f);
    EXPECT_EQ(x.s.InvVol_PuLL[i], 0.0f);  // no voltage: 0, not NaN
  }
}

TEST(QtxT1Step, ExternalMeasurementOnlyWhileSwitchTwoIsClosed) {
  struct Case {
    uint16_t word4, word27;
    float want;
  };
  const Case cases[] = {{1000, 0, 0.0f}, {65535, 0, 0.0f}, {65535, 1, 65535.0f * 0.5f}, {1000, 1, 500.0f}};
  for (const Case& c : cases) {
    Sections x;
    x.s.T3.ExtMeas_Scal = 0.5f;
    qtx_put<uint16_t>(x.b, kMeasIn + 8, c.word4);
    qtx_put<uint16_t>(x.b, kMeas_Pwm536, c.word27);
    QTX_GriVolMagnitudes(x.t);
    EXPECT_EQ(x.g.ExtMeas_Val, c.want) << c.word4 << " " << c.word27;
  }
}

// The voltage band chart's upper input is the fast task's per-unit peak line
// voltage: a peak above the band's top takes the chart out of the band while
// the three fundamental magnitudes stay at the rating.
TEST(QtxT1Step, VoltageBandSeesTheFastTasksPeakVoltage) {
  Sections x;
  x.p.VolRtg = 385.0f;
  x.p.VolRtgPk = std::sqrt(0.6666667f) * 385.0f;
  balanced(x.g.Snap, kSnapW_VolLLGriFund, 385.0);
  put_word(x.g.Snap, kSnapW_VolLLGriCorr, 1.0f);
  QtxSvmWork v = qtx_rec_get<QtxSvmWork>(x.b);
  v.VCtl_PkVolPu = 1.0f;
  qtx_rec_put(x.b, v);
  QTX_Task1Settings(x.t);
  x.g.PllLock_Hold = 1;
  QTX_GriVolMagnitudes(x.t);
  EXPECT_EQ(x.g.VCtl_PkVolPu, 1.0f);
  QTX_VolBandChart(x.t);  // entry: Start
  QTX_VolBandChart(x.t);  // in the band
  ASSERT_EQ(x.st.VolBand_St, 1);
  v.VCtl_PkVolPu = 1.25f;
  qtx_rec_put(x.b, v);
  QTX_GriVolMagnitudes(x.t);
  EXPECT_EQ(x.g.VCtl_PkVolPu, 1.25f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x.g.GriVol_PuLL[i], 1.0f, 2e-6);
  QTX_VolBandChart(x.t);
  EXPECT_EQ(x.st.VolBand_St, 5);  // out of the band, timing
}

// The reconnection supervision on a clean grid from the start: GriErrTm
// 30 s gives T_R = 30,010 steps; the chart enters in the first step, leaves
// ReconViolation in the second and reaches ReconGood in the 30,014th.
struct ReconGrid : Sections {
  ReconGrid() {
    s.T3.GriMon_ReconTm = 30 * 1000 + 10;
    g.Snap.PllGriMonPub.HzFil = 50.0f;
    for (int i = 0; i < 3; ++i) g.GriVol_PuLL[i] = s.GriVol_PuPh[i] = 1.0f;
    QTX_ProtFirstRunReset(t);
  }
};

TEST(QtxT1Recon, CleanGridReachesReconGoodInStep30014) {
  ReconGrid x;
  int good = 0;
  for (int k = 1; k <= 30020 && good == 0; ++k) {
    QTX_GriMonWindow(x.t);
    EXPECT_EQ(x.g.GriMon_LimWord, 0u);
    if (k == 1) {
      EXPECT_EQ(x.s.GriMon_ReconSt, 2);
      EXPECT_EQ(x.g.GriMon_ReconCause, 2147483648u);  // the start-up cause
    }
    if (k == 2) {
      EXPECT_EQ(x.s.GriMon_ReconSt, 1);
    }
    if (x.s.GriMon_ReconSt == 3) good = k;
  }
  EXPECT_EQ(good, 30014);
  EXPECT_EQ(x.g.GriMon_ReconCause, 0u);
}

TEST(QtxT1Recon, OneStepViolationDuringTheDelayRestartsTheWait) {
  ReconGrid x;
  for (int k = 1; k <= 100; ++k) QTX_GriMonWindow(x.t);
  ASSERT_EQ(x.s.GriMon_ReconSt, 1);
  x.g.Snap.PllGriMonPub.HzFil = 50.06f;  // above the window (50.05)
  QTX_GriMonWindow(x.t);
  EXPECT_EQ(x.g.GriMon_LimWord, 1u << 15);
  EXPECT_EQ(x.s.GriMon_ReconSt, 2);
  EXPECT_EQ(x.g.GriMon_ReconCause, 1u << 15);
  x.g.Snap.PllGriMonPub.HzFil = 50.0f;
  int good = 0;
  for (int k = 1; k <= 30020 && good == 0; ++k) {
    QTX_GriMonWindow(x.t);
    if (x.s.GriMon_ReconSt == 3) good = k;
  }
  EXPECT_EQ(good, 30013);  // the full wait again, from ReconViolation
}

TEST(QtxT1Recon, LimitWordBits) {
  struct Case {
    const char* what;
    float hz;
    float ll[3];
    float ph[3];
    int32_t mon_mod;
    uint16_t recon_sel;
    uint32_t want;
  };
  // Set 9: window 50.05 / 47.5 Hz, 1.05 / 0.95; Hi1 51.5, Lo1 47.5, Lo2 47;
  // voltage Hi1 1.15, Hi2 1.2, Lo1 0.8, Lo2 0.45.
  const Case cases[] = {
      {"clean", 50.0f, {1, 1, 1}, {1, 1, 1}, 1, 0, 0},
      {"at the upper window limit", 50.05f, {1, 1, 1}, {1, 1, 1}, 1, 0, 0},
      {"at Lo1 exactly", 47.5f, {1, 1, 1}, {1, 1, 1}, 1, 0, 0},
      {"below Lo1 and Lo2", 46.9f, {1, 1, 1}, {1, 1, 1}, 1, 0, (1u << 16) | (1u << 23) | (1u << 24)},
      {"a phase low, phase-to-phase monitoring", 50.0f, {1, 1, 1}, {1, 1, 0.7f}, 1, 0, 0},
      {"a phase low, all monitored", 50.0f, {1, 1, 1}, {1, 1, 0.7f}, 3, 0, 2u | 128u},
      {"a line high", 50.0f, {1.16f, 1, 1}, {1, 1, 1}, 1, 0, 1u | 4u},
  };
  for (const Case& c : cases) {
    ReconGrid x;
    x.p.VCtl_VolMonMod = c.mon_mod;
    x.g.GriMon_ReconSel = c.recon_sel;
    x.g.Snap.PllGriMonPub.HzFil = c.hz;
    for (int i = 0; i < 3; ++i) {
      x.g.GriVol_PuLL[i] = c.ll[i];
      x.s.GriVol_PuPh[i] = c.ph[i];
    }
    QTX_GriMonWindow(x.t);
    EXPECT_EQ(x.g.GriMon_LimWord, c.want) << c.what;
  }
}

TEST(QtxT1Restore, OutOfRangeIndicesAndChartStatesAreResetAndLogged) {
  Sections x;
  x.g.Aid_WinIdx = 5000;
  x.g.Pld_WinIdx = 17;            // in range: kept
  x.g.GriMon_ReconInit = 1;
  x.s.GriMon_ReconSt = 7;
  x.g.PllLock_Init = 1;
  x.s.PllLock_St = 2;             // in range: kept
  x.store();
  std::string log;
  textio::set_console_capture(&log);
  QTX_RestoreCheckGriMng(x.b);
  textio::set_console_capture(nullptr);
  x.load();
  EXPECT_EQ(x.g.Aid_WinIdx, 0);
  EXPECT_EQ(x.g.Pld_WinIdx, 17);
  EXPECT_EQ(x.g.GriMon_ReconInit, 0);
  EXPECT_EQ(x.g.PllLock_Init, 1);
  EXPECT_EQ(x.s.PllLock_St, 2);
  EXPECT_EQ(log,
            "Restored state out of range: Aid_WinIdx 5000, reset\n"
            "Restored state out of range: GriMon_ReconSt 7, reset\n");
  // The next run of the chart enters it afresh.
  x.s.T3.GriMon_ReconTm = 10;
  QTX_GriMonWindow(x.t);
  EXPECT_EQ(x.g.GriMon_ReconInit, 1);
  EXPECT_EQ(x.s.GriMon_ReconSt, 2);
}

}  // namespace

namespace {

using namespace korva;
using namespace korva::qtxt1;

TEST(QtxT1Restore, StatusChartsAndTheDelayIndexOutOfRange) {
  Sections x;
  x.step();
  x.st.VolBand_St = 9;  // entered in the first step
  x.st.Sw2_SeqSt = 7;
  x.st.Aux1Sup.St = 6;
  x.st.PldEna_St = 3;   // in range: kept
  x.store();
  QtxGriMngHzDelay dl = qtx_rec_get<QtxGriMngHzDelay>(x.b);
  dl.WCtlHz_DlIdx = 600;
  qtx_rec_put(x.b, dl);
  std::string log;
  textio::set_console_capture(&log);
  QTX_RestoreCheckGriMng(x.b);
  textio::set_console_capture(nullptr);
  x.load();
  EXPECT_EQ(log,
            "Restored state out of range: VolBand_St 9, reset\n"
            "Restored state out of range: Sw2_SeqSt 7, reset\n"
            "Restored state out of range: Aux1Sup.St 6, reset\n"
            "Restored state out of range: WCtlHz_DlIdx 600, reset\n");
  EXPECT_EQ(x.st.PldEna_St, 3);
  EXPECT_EQ(qtx_rec_get<QtxGriMngHzDelay>(x.b).WCtlHz_DlIdx, 0);
  // The next step enters the reset charts afresh.
  x.step();
  EXPECT_EQ(x.st.VolBand_St, 3);
  EXPECT_EQ(x.st.Sw2_SeqSt, 3);
  EXPECT_EQ(x.st.Aux1Sup.St, 4);
}

}  // namespace

namespace {

using namespace korva;
using namespace korva::qtxt1;

// The input stage reads the fast task's buffers, leaving no flag set; the
// closing updates write a slower task's buffer only while its flag is clear.
TEST(QtxT1Step, BusyFlagHandovers) {
  Sections x;
  x.g.In.CmdInLead2 = 77;
  x.g.In.CmdInLead2_Busy = 1;  // left set by an interrupted read
  x.g.In.GriMng_ModCmd = 4;
  x.g.In.Dcs_CmdWord = 3;
  x.g.In.PwrZeroSup_InhCmd = 1;
  x.g.In.CmdInWord7 = 9;
  // The chart input record's command words, each from its own buffer.
  x.g.In.CmdInLead0 = 11;
  x.g.In.CmdInLead1 = 12;
  x.g.In.CmdInLead3 = 13;
  x.g.In.CmdInWord2 = 84;
  x.g.In.CmdInWord3 = 2;
  QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(x.b);
  t2.HandIn.StaRec_StbyVal = 1111;
  t2.HandIn.StaRec_StbyVal_Busy = 1;  // task 2 is reading
  t2.HandIn.StaRec_Tsk2OutD = 2222;
  qtx_rec_put(x.b, t2);
  QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(x.b);
  oc.OpOut.StaRec_StbyVal = 5;
  oc.OpOut.StaRec_Tsk2OutD = 6;
  qtx_rec_put(x.b, oc);
  x.step();
  EXPECT_EQ(x.st.ErrRec_CmdWord[2], 77);
  EXPECT_EQ(x.g.GriMng_ModCmd, 4);
  EXPECT_EQ(x.g.ChartIn.OpCmd, 4);
  EXPECT_EQ(x.st.Dcs_CmdWord, 3u);
  EXPECT_EQ(x.st.PwrZeroSup_InhCmd, 1);
  EXPECT_EQ(x.st.CmdRelay[6], 9);
  EXPECT_EQ(x.g.ChartIn.InitCmdA, 11);
  EXPECT_EQ(x.g.ChartIn.InitCmdB, 12);
  EXPECT_EQ(x.g.ChartIn.LatchSel, 13);
  EXPECT_EQ(x.g.ChartIn.StrModWord, 84);
  EXPECT_EQ(x.g.ChartIn.StbySptCmd, 2);
  const uint8_t* flags[] = {&x.g.In.CmdInLead0_Busy, &x.g.In.CmdInLead1_Busy, &x.g.In.CmdInLead2_Busy,
                            &x.g.In.CmdInLead3_Busy, &x.g.In.CmdInLead32_Busy, &x.g.In.GriMng_ModCmd_Busy,
                            &x.g.In.CmdInWord1_Busy, &x.g.In.CmdInWord7_Busy, &x.g.In.Dcs_CmdWord_Busy,
                            &x.g.In.PwrZeroSup_InhCmd_Busy, &x.g.In.FrtHiGra_DetT1_Busy, &x.g.SnapBuf.Busy};
  for (const uint8_t* f : flags) EXPECT_EQ(*f, 0);
  t2 = qtx_rec_get<QtxTask2Work>(x.b);
  EXPECT_EQ(t2.HandIn.StaRec_StbyVal, 1111u);  // the older value stays
  EXPECT_EQ(t2.HandIn.StaRec_Tsk2OutD, 6u);
  // The output record: the mode command 4 selects the rated tan(phi).
  EXPECT_EQ(x.g.GriMng_TanPhiRtgSel, 1);
  EXPECT_EQ(x.st.Dcs_GriChaAct, 1);
  EXPECT_EQ(x.g.GriMng_DcsCmd, 3);
}

}  // namespace

namespace {

// The chart input record follows the rating set the model runs with (stack
// masks, AC capacitance) and the frame's step selection of the CWG modes.
TEST(QtxT1Step, ChartInputsFollowTheRatingSetAndTheControlMode) {
  struct Case {
    uint32_t model;
    int32_t inv_ctl_mod;
    uint16_t cfg, rtg;
    float cap;
    uint32_t cwg;
  } cases[] = {
      {0x00102, 1, 7, 7, 0.000444f, 0},  // group A, grid feeding
      {0x00201, 7, 7, 7, 0.00028f, 4},   // group B, CWG
      {0x04401, 8, 6, 6, 0.000266f, 4},  // group D (stacks 2 and 3), CWG with MPP
      {0x14001, 2, 7, 7, 0.000266f, 0},  // group C, storage line
  };
  for (const Case& k : cases) {
    Sections x;
    QTX_ApplyRatingRow(x.b, *QTX_RatingRow(k.model));
    x.b->hdr.InvCtlMod = k.inv_ctl_mod;
    qtx_put<int32_t>(x.b, kCtl_OpState, 7);
    QtxWrapIn in{};
    in.RunEna = 1;
    QTX_CommandMapping(&in, x.b);
    x.step();
    const QtxChartIn& ci = x.g.ChartIn;
    EXPECT_EQ(ci.StkCfgMsk, k.cfg) << std::hex << k.model;
    EXPECT_EQ(ci.StkRtgMsk, k.rtg) << std::hex << k.model;
    EXPECT_EQ(ci.AcCapVal, k.cap) << std::hex << k.model;
    EXPECT_EQ(ci.CwgStepSel, k.cwg) << std::hex << k.model;
  }
}

}  // namespace

namespace {

// The command words the charts wait on, from the frame's command area
// through the fast task's relay into the chart input record within one
// task-1 period of wrapper calls: the initialise commands and the latch
// selector (1 from the set-up), the start-mode word (bits 2 and 4 with
// bit 0 for the start mode 1) and the standby setpoint command; the DC/DC
// mode 2 only with converter units configured.
TEST(QtxT1Step, CommandWordsReachTheChartInputRecordThroughTheFastTask) {
  for (const uint32_t units : {0u, 2u}) {
    Block blk;
    QtxInstanceBlock* b = blk.b();
    b->hdr.DcDc_Count = units;
    b->hdr.Bsc_InvStrMod = 1;
    qtx_put<uint16_t>(b, kCmd_1156, 1);
    blk.in.InitReq = 0;
    for (int k = 0; k < 6; ++k) ZUR_QTX_Wrapper(&blk.in, &blk.out, &blk.par, 0, 1, blk.stor.data());
    const QtxChartIn ci = qtx_rec_get<QtxGriMngWork>(b).ChartIn;
    EXPECT_EQ(ci.InitCmdA, 1);
    EXPECT_EQ(ci.InitCmdB, 1);
    EXPECT_EQ(ci.LatchSel, 1);
    EXPECT_EQ(ci.StrModWord, 4 | 16 | 1);
    EXPECT_EQ(ci.StbySptCmd, 1);
    EXPECT_EQ(ci.DcDcMod, units != 0 ? 2 : 0);
  }
}

}  // namespace
