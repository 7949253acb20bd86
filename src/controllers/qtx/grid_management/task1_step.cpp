// The grid-management task's step: its sub-rates, the input stage, the
// supervision inputs and the closing updates, and the order of its sections.
#include <cmath>
#include <cstring>

#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/qtx_tasks.hpp"

namespace korva {

namespace {

// A divisor of the per-unit voltages: |x| at least 1e-9, its sign kept, so a
// rating of 0 gives large finite values instead of infinities and NaNs.
float pu_base(float x) {
  if (std::fabs(x) >= 1.0e-9f) return x;
  return std::signbit(x) ? -1.0e-9f : 1.0e-9f;
}

float snap_word(const QtxFastSnapshot& sn, int i) {
  float v;
  std::memcpy(&v, &sn.Published[i], sizeof v);
  return v;
}

}  // namespace

void QTX_GriMngSubRates(QtxT1Step& t, unsigned char* record) {
  (void)record;
  uint16_t c10 = qtx_get<uint16_t>(t.b, kRec_SubRate1aCnt);
  uint16_t c100 = qtx_get<uint16_t>(t.b, kRec_SubRate1bCnt);
  c10 = c10 >= 9 ? uint16_t(0) : uint16_t(c10 + 1);
  c100 = c100 >= 99 ? uint16_t(0) : uint16_t(c100 + 1);
  qtx_put<uint16_t>(t.b, kRec_SubRate1aCnt, c10);
  qtx_put<uint16_t>(t.b, kRec_SubRate1bCnt, c100);
}

void QTX_SnapshotRead(QtxFastSnapshot& dest, QtxFastSnapshotBuf& src) {
  src.Busy = 1;
  dest = src.Words;
  src.Busy = 0;
}

namespace {

// The chart input record's settings without a configuration key and the
// tunable model constants (their start values). The stack masks, the AC
// capacitance and the step selection of the CWG mode follow the rating set
// and the frame; the input stage copies them from the parameter record.
void chart_in_constants(QtxChartIn& ci) {
  ci.StkOkMsk = 7;
  ci.StkHwMsk = 7;
  ci.RotDirCfg = 1;
  ci.ErrSelPar = 0;
  ci.ErrSelMskPar = 3;
  ci.DcModPar = 0;
  ci.StopCauseDef = 1;
  ci.DcVolWaitTm = 1200000;
  ci.RstPermitClrSel = 2;
  ci.StartModSel = 2;
  ci.WarnMsk = 0;
  ci.StrPathMsk = 3;
  ci.StbyPwrLim = 2.0f;
  ci.DcVolMarg = 100.0f;
  ci.DcVolSptOfs = 200.0f;
  ci.DcVolSptFix = 1210.0f;
  ci.StkOffWLo = 200.0f;
  ci.StkOffWHi = 220.0f;
  ci.StkChaFac = 0.7f;
  ci.Cmd19DcVolFac = 0.63f;
  ci.BatDcVolFac = 1.0f;
  ci.StkDcVolFacHi = 1.1f;
  ci.StkSelTmLim = 2000;
  ci.AuxSupvEna = 0;
  ci.RstRdyDly = 250;
  ci.StbyStopSel = 2;
  ci.StkStartModCfg = 0;
  ci.ErrSupDis = 0;
  ci.LoPwrStbyDis = 0;
  ci.TstDcSeqPrd = 1000;
  ci.TstDcSeqCnt = 60;
  ci.FeedAltWaitTm = 2000;
  ci.FailDecS = 3600;
  ci.AcLowWaitTm = 10000;
  ci.DcVolRiseBase = 10.0f;
  ci.DcPreChaOhm = 1.0f;
  ci.StkVolDifLim = 50.0f;
  ci.DcVolSptStep = 0.05f;
  ci.CapAmpFac = 0.85f;
  ci.RampDnGra = 0.57f;
}

// A busy-flag read of a fast-task buffer: flag set, value copied, flag
// cleared.
template <class T>
T busy_read(const T& v, uint8_t& busy) {
  busy = 1;
  const T c = v;
  busy = 0;
  return c;
}

}  // namespace

void QTX_Task1Settings(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  g.GriErr_Bit14DlyTm = kGriErr_Bit14DlyTm;
  g.BrgDcVol_LimTm = kBrgDcVol_LimTm;
  g.AcCtl_RevAmpLimTm = kAcCtl_RevAmpLimTm;
  g.BrgDcVol_Max = t.p.Hw_Const07;
  g.GriEvt_LimTm1 = kGriEvt_LimTm1;
  g.GriEvt_LimTm2 = kGriEvt_LimTm2;
  g.TmpMon_Max = kTmpMon_Max;
  g.TmpMon_LimTm = kTmpMon_LimTm;
  g.ExtMon_Lim1 = kExtMon_Lim1;
  g.ExtMon_Lim1Tm = kExtMon_Lim1Tm;
  g.ExtMon_Lim0 = kExtMon_Lim0;
  g.ExtMon_Lim0Tm = kExtMon_Lim0Tm;
  g.VolBand_Ena = kVolBand_Ena;
  g.VolBand_Max = kVolBand_Max;
  g.VolBand_Min = kVolBand_Min;
  g.VolBand_OutTm = kVolBand_OutTm;
  g.VolBand_BackTm = kVolBand_BackTm;
  g.AmpLimPers_Tm = kAmpLimPers_Tm;
  g.BatLim_VolDynMarg = kBatLim_VolDynMarg;
  g.BatLim_AmpDynMarg = kBatLim_AmpDynMarg;
  g.BatLim_VolHys = kBatLim_VolHys;
  g.BatLim_AmpHys = kBatLim_AmpHys;
  g.BatLim_VolDynTm = kBatLim_VolDynTm;
  g.BatLim_AmpDynTm = kBatLim_AmpDynTm;
  g.BatLim_VolTmOfs = 0;
  g.BatLim_AmpTmOfs = 0;
  g.BrgSup_StartTm = kBrgSup_StartTm;
  g.BrgSup_StopTm = kBrgSup_StopTm;
  g.Dcs_SrcTyp = t.p.DcCfgMod;
}

void QTX_Task1BusyReads(QtxT1Step& t) {
  QtxGriMngHandOver& in = t.g.In;
  QtxGriMngStatus& st = t.st;
  st.ErrRec_CmdWord[0] = busy_read(in.CmdInLead0, in.CmdInLead0_Busy);
  st.ErrRec_CmdWord[1] = busy_read(in.CmdInLead1, in.CmdInLead1_Busy);
  st.ErrRec_CmdWord[2] = busy_read(in.CmdInLead2, in.CmdInLead2_Busy);
  st.ErrRec_CmdWord[3] = busy_read(in.CmdInLead3, in.CmdInLead3_Busy);
  st.ErrRec_CmdVal = busy_read(in.CmdInLead32, in.CmdInLead32_Busy);
  t.g.GriMng_ModCmd = busy_read(in.GriMng_ModCmd, in.GriMng_ModCmd_Busy);
  st.CmdRelay[0] = busy_read(in.CmdInWord1, in.CmdInWord1_Busy);
  st.CmdRelay[1] = busy_read(in.CmdInWord2, in.CmdInWord2_Busy);
  st.CmdRelay[2] = busy_read(in.CmdInWord3, in.CmdInWord3_Busy);
  st.CmdRelay[3] = busy_read(in.CmdInWord4, in.CmdInWord4_Busy);
  st.CmdRelay[4] = busy_read(in.CmdInWord5, in.CmdInWord5_Busy);
  st.CmdRelay[5] = busy_read(in.CmdInWord6, in.CmdInWord6_Busy);
  st.CmdRelay[6] = busy_read(in.CmdInWord7, in.CmdInWord7_Busy);
  st.Dcs_CmdWord = busy_read(in.Dcs_CmdWord, in.Dcs_CmdWord_Busy);
  st.PwrZeroSup_InhCmd = busy_read(in.PwrZeroSup_InhCmd, in.PwrZeroSup_InhCmd_Busy);
  // The command word of the status record's task-2 count, as the input
  // stage hands it over.
  st.CmdModWord = busy_read(in.CmdModWord, in.CmdModWord_Busy);
  // The mode command and the command qualifier into the chart input record.
  QtxChartIn& ci = t.g.ChartIn;
  ci.OpCmd = t.g.GriMng_ModCmd;
  // The command words the charts wait on: the two initialise commands and
  // the latch selector among the leading words, the start-mode word and
  // the standby setpoint command among the relayed ones.
  ci.InitCmdA = st.ErrRec_CmdWord[0];
  ci.InitCmdB = st.ErrRec_CmdWord[1];
  ci.LatchSel = st.ErrRec_CmdWord[3];
  ci.StrModWord = st.CmdRelay[1];
  ci.StbySptCmd = st.CmdRelay[2];
  ci.CmdQual = st.CmdRelay[0];
  ci.CmdQualIs12 = ci.CmdQual == 12 ? 1 : 0;
}

void QTX_Task1InputStage(QtxT1Step& t, bool sub100) {
  // The first step of the instance: the first-run flags that the model
  // initialise would set.
  if (!t.st.Started) {
    t.g.TmpMon_First = 1;
    t.g.AmpLim_First = 1;
    t.st.GriMng_OpStPrev = 1;
  }
  QtxChartIn& ci = t.g.ChartIn;
  // Task 3's coefficients, taken over every 100th step.
  if (sub100) {
    t.s.T3 = qtx_rec_get<QtxT3ToT1Prot>(t.b);
    t.st.T3 = qtx_rec_get<QtxT3ToT1Spt>(t.b);
    const QtxT3ToT1 k = qtx_rec_get<QtxTask3Work>(t.b).ToT1;
    ci.SupvFltMskA = k.SupvFltMskA;
    ci.SupvFltMskB = k.SupvFltMskB;
    ci.SupvFltMskD = k.SupvFltMskD;
    ci.BatFltMsk = k.BatFltMsk;
    ci.DcStartGriMsk = k.DcStartGriMsk;
  }
  QTX_Task1Settings(t);
  chart_in_constants(ci);
  // The chart input record's copies of the mode words and settings.
  const QtxParameters& p = t.p;
  ci.StkCfgMsk = static_cast<uint16_t>(p.Hw_StkCfg & p.Hw_StkCfg2);
  ci.StkRtgMsk = p.Hw_StkCfg2;
  ci.AcCapVal = p.Hw_Const01;
  ci.CwgStepSel = static_cast<uint32_t>(p.I4548);
  ci.Frt_Mod = p.Frt_Mod;
  ci.Pld_Mod = p.Pld_Mod;
  ci.Aid_Mod = p.Aid_Mod;
  ci.VArOpMod = qtx_get<int32_t>(t.b, kCmd_VArOpMod);
  ci.GriMng_InvVArMod = p.GriMng_InvVArMod;
  ci.AmpGraMod = p.AmpGraMod;
  ci.WGraReconMod = p.WGraReconMod;
  ci.AcCtl_RevAmpMax = p.AcCtl_RevAmpMax;
  ci.AmpRtg = p.AmpRtgPk;
  ci.VolRtg = p.VolRtg;
  ci.DcChrg_DcPreChaWaitTm = p.DcChrg_DcPreChaWaitTm;
  ci.DcChrg_DcPreChaWaitTmLong = static_cast<uint32_t>(p.DcChrg_DcPreChaWaitTmLong);
  ci.DcChrg_DcPreChaFailCntLim = p.DcChrg_DcPreChaFailCntLim;
  ci.DcChrg_DcPreChaRis_En = static_cast<uint32_t>(p.DcChrg_DcPreChaRis_En);
  ci.DcDsch_Hz = p.DcDsch_Hz;
  ci.DcDsch_LimTm = p.DcDsch_LimTm;
  ci.DcDsch_Ena_Trg = p.DcDsch_Ena_Trg;
  ci.DcDsch_Dis_Trg = p.DcDsch_Dis_Trg;
  ci.DcDsch_DcVolLim = p.DcDsch_DcVolLim;
  ci.HzSptIn = qtx_get<float>(t.b, kCmd_HzSpt);
  // The nominal phase amplitude sqrt(2/3) VolRtg, the DC-link voltage
  // command (the caller's command value) and the fault acknowledgement
  // (the caller's flag input; each change acknowledges).
  ci.VolAmpNom = p.VolRtgPk;
  ci.DcVolSptCmd = qtx_get<float>(t.b, kCmd_DcVolSptCmd);
  ci.FltAckIn = qtx_get<uint8_t>(t.b, kCmd_FltAckIn);
  // The reversed DC polarity: task 2's negative DC voltage flag (the DC
  // input below -50 V for 200 of its steps), as the error chart's input
  // record holds it from the previous period.
  ci.DcPolFlg = t.g.ErrRec_DcVolNeg;
  // The previous period's ride-through request (0 while the detection is
  // reset) and active power.
  ci.FeedHoldReq = static_cast<uint32_t>(t.g.Frt_Act);
  // The grid-forming ride-through: the virtual-impedance chart's on flag
  // (on from a confirmed detection until the line voltages are back inside
  // GriForm_Frt_LoVolOffLim..GriForm_Frt_HiVolOffLim after the lock time),
  // as the previous period's step left it; the virtual impedance of this
  // period runs after the charts.
  ci.FeedHoldTrip = t.g.GriForm_Frt_VirtImpOn;
  // The grid events of the start: the fast task's guard of an isolated
  // link, as its last step left it, and the grid point's voltage outside
  // the ride-through deadband (Frt_LoDb..Frt_HiDb of the rated phase
  // peak). A bridge that forms a dipped grid's voltage on an isolated link
  // pumps it from the grid when the voltage returns (0.3 kV within 2 ms
  // from a 0.5 pu dip), and stacks charged against a dipped grid's peak
  // meet the full one when their AC breaker closes.
  {
    const float u = t.g.Snap.PllGriMonPub.VolMag / std::max(p.VolRtgPk, 1.0f);
    const bool blk = qtx_rec_field_get<QtxFastWork, uint8_t>(t.b, offsetof(QtxFastWork, PwmLinkBlk)) != 0;
    const bool dev = u < p.Frt_LoDb || u > p.Frt_HiDb;
    ci.GriEvtBits = static_cast<uint8_t>((blk ? kGriEvtLinkBlk : 0) | (dev ? kGriEvtVolDev : 0));
  }
  ci.WAct = t.g.GriMng_WMeas;
  // DC/DC converter units in use (the configuration reader keeps the count
  // only where the model supports them).
  ci.DcDcMod = t.b->hdr.DcDc_Count != 0 ? 2 : 0;
  QTX_Task1BusyReads(t);
  QTX_Task1CmdIn(t);
  QTX_SnapshotRead(t.g.Snap, t.g.SnapBuf);
  // The measured phase rotation, from the two loop records of the copy: the
  // grid-monitoring loop's phase sequence (1 positive, clockwise; -1
  // negative, counter-clockwise) and, as the second value, the inverter
  // loop's. Under command 18 the error chart holds the first against the
  // configured rotation; the stack supervision holds the two against each
  // other.
  t.g.GriRotDir = t.g.Snap.PllGriMonPub.PhsSeq;
  t.g.GriRotDir2 = t.g.Snap.PllInvOut.PhsSeq;
}

void QTX_GriVolMagnitudes(QtxT1Step& t) {
  const QtxFastSnapshot& sn = t.g.Snap;
  QtxGriMngWork& g = t.g;
  for (int i = 0; i < 6; ++i) {
    g.Snap_VolLLGriFund[i] = snap_word(sn, kSnapW_VolLLGriFund + i);
    g.Snap_VolLLFund[i] = snap_word(sn, kSnapW_VolLLFund + i);
  }
  g.Snap_VolLLGriCorr = snap_word(sn, kSnapW_VolLLGriCorr);
  g.Snap_VolGriRatio = snap_word(sn, kSnapW_VolGriRatio);

  const float ll_base = pu_base(t.p.VolRtg);
  const float ph_base = pu_base(0.70710677f * t.p.VolRtgPk);
  // Point 1: the inverter's measurement; point 2: the grid point.
  const float* fund[2] = {g.Snap_VolLLFund, g.Snap_VolLLGriFund};
  const float k[2] = {g.Snap_VolGriRatio, g.Snap_VolLLGriCorr};
  float* ll[2] = {g.InvVol_LL, g.GriVol_LL};
  float* pull[2] = {t.s.InvVol_PuLL, g.GriVol_PuLL};
  float* puph[2] = {t.s.InvVol_PuPh, t.s.GriVol_PuPh};
  for (int pt = 0; pt < 2; ++pt) {
    const float* re = fund[pt];
    const float* im = fund[pt] + 3;
    float mmax = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float m = static_cast<float>(
          std::sqrt(static_cast<double>(re[i]) * re[i] + static_cast<double>(im[i]) * im[i]));
      mmax = i == 0 ? m : (m > mmax ? m : mmax);
      ll[pt][i] = m * 0.70710677f * k[pt];
      pull[pt][i] = ll[pt][i] / ll_base;
      const int j = i == 0 ? 2 : i - 1;
      const float pre = (re[i] - re[j]) * 0.33333334f;
      const float pim = (im[i] - im[j]) * 0.33333334f;
      const float rms = std::sqrt(pre * pre + pim * pim) * 0.70710677f * k[pt];
      puph[pt][i] = rms / ph_base;
    }
    if (pt == 1) g.GriVol_LLMax = mmax;
  }

  // Supervision inputs of the charts.
  const uint16_t sw2 = qtx_get<uint16_t>(t.b, kMeas_Pwm536);
  const uint16_t w4 = qtx_get<uint16_t>(t.b, kMeasIn + 8);
  g.ExtMeas_Val = sw2 != 0 ? static_cast<float>(w4) * t.s.T3.ExtMeas_Scal : 0.0f;
  for (int i = 0; i < 3; ++i)
    t.s.MeasVolIn[i] = static_cast<float>(qtx_get<uint16_t>(t.b, kMeasIn + 2 + 2 * i)) * t.s.T3.MeasVolIn_Scal;
  // The voltage band chart's upper input: the per-unit peak line voltage
  // that the fast task's peak-voltage limit formed in its last step.
  g.VCtl_PkVolPu = qtx_rec_field_get<QtxSvmWork, float>(t.b, offsetof(QtxSvmWork, VCtl_PkVolPu));
  // The switchgear's feedbacks and the further status words.
  QtxGriMngStatus& st = t.st;
  st.CtlOutWord_Copy = qtx_get<uint16_t>(t.b, kCtlOut + 2 * 308);
  g.Sw1_Closed = qtx_get<uint16_t>(t.b, kMeas_Pwm532);
  st.Sw1_Open = qtx_get<uint16_t>(t.b, kMeas_Pwm532Off);
  g.MainSw_FbA = qtx_get<uint16_t>(t.b, kMeas_One452);
  st.Sw1_Avail = qtx_get<uint16_t>(t.b, kMeas_One450);
  st.Sw2_MainFb = sw2;
  st.Sw3_Fb = qtx_get<uint16_t>(t.b, kMeas_Pwm534);
  st.MeasWord_Copy[0] = qtx_get<uint16_t>(t.b, kMeasIn + 2 * 38);
  st.MeasWord_Copy[1] = qtx_get<uint16_t>(t.b, kMeasIn + 2 * 39);
  st.Sw2_PreFb = qtx_get<uint16_t>(t.b, kMeas_Pwm548);
  st.GriEvt_In = qtx_get<uint16_t>(t.b, kMeas_Latch);
  g.MainSw_FbB = g.Sw1_Closed;
  // The frame's DC/DC values: the sum of the eight per-unit shares and the
  // two power values (charge limit and maximum power of the DC side).
  float sum = 0.0f;
  for (int u = 0; u < 8; ++u) sum += qtx_static_get<float>(kSt_DcDc_WIn + 4 * u);
  g.DcDc_Sum = sum;
  g.DcDc_Val1 = qtx_static_get<float>(kSt_DcDc_WLimIn);
  g.DcDc_Val2 = qtx_static_get<float>(kSt_DcDc_WSptIn);
}

namespace {

// A busy-flag buffer of a slower task: written only while its reader's
// flag is clear.
template <class T>
void busy_write(T& buf, uint8_t busy, T v) {
  if (busy == 0) buf = v;
}

}  // namespace

// The closing updates: the handovers to the slower tasks and the fast
// task, the one-step delays and the state updates for the next step.
void QTX_Task1Closing(QtxT1Step& t, bool sub10, bool sub100) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  QtxInstanceBlock* b = t.b;
  const QtxOpOut& sr = g.StaRec;
  // Task 2's busy-flag buffers.
  QtxTask2HandIn h2 = qtx_rec_field_get<QtxTask2Work, QtxTask2HandIn>(b, offsetof(QtxTask2Work, HandIn));
  if (h2.AmpGri_NsDQ_Busy == 0) {
    h2.AmpGri_NsDQ[0] = g.In.AmpGri_NsDQ[0];
    h2.AmpGri_NsDQ[1] = g.In.AmpGri_NsDQ[1];
  }
  busy_write(h2.StaRec_Tsk2OutB, h2.StaRec_Tsk2OutB_Busy, sr.StaRec_Tsk2OutB);
  busy_write(h2.StaRec_StbyVal, h2.StaRec_StbyVal_Busy, sr.StaRec_StbyVal);
  busy_write(h2.StaRec_Tsk2OutC, h2.StaRec_Tsk2OutC_Busy, sr.StaRec_Tsk2OutC & 0xFFFFu);
  busy_write(h2.StaRec_Tsk2OutD, h2.StaRec_Tsk2OutD_Busy, sr.StaRec_Tsk2OutD);
  busy_write(h2.StaRec_Tsk2OutE, h2.StaRec_Tsk2OutE_Busy, sr.StaRec_Tsk2OutE);
  if (sub10) h2.StaRec_Tsk2OutF = sr.StaRec_Tsk2OutF & 0xFFFFu;
  busy_write(h2.GriMng_OpSt, h2.GriMng_OpSt_Busy, sr.OpSttNxt);
  busy_write(h2.GriMng_BrgMod, h2.GriMng_BrgMod_Busy, static_cast<int32_t>(static_cast<uint16_t>(sr.OpOut_BrgMod)));
  busy_write(h2.StaRec_Tsk2OutG, h2.StaRec_Tsk2OutG_Busy, sr.StaRec_Tsk2OutG & 0xFFFFu);
  qtx_rec_field_put<QtxTask2Work>(b, offsetof(QtxTask2Work, HandIn), h2);
  // Task 3's one-minute averages run while the operating state is above 1
  // (set on every run).
  qtx_rec_field_put<QtxTask3Sup>(b, offsetof(QtxTask3Sup, Avg_Ena), static_cast<uint8_t>(sr.OpSttNxt > 1 ? 1 : 0));
  // Task 3's plain fields.
  if (sub100) {
    QtxTask3Work t3 = qtx_rec_get<QtxTask3Work>(b);
    t3.HandIn.GriMng_DcVolSpt = g.GriMng_DcVolSpt;
    t3.HandIn.VADrt_WSpt = g.VADrt_WSpt;
    t3.HandIn.GriMng_WMeas = g.GriMng_WMeas;
    for (int i = 0; i < 3; ++i) t3.HandIn.StaRec_BrgRunSt[i] = g.GriMngOut.OpOut_BrgRunSt[i];
    qtx_rec_put(b, t3);
  }
  // The QtxMeasIn status bits for the fast task, each at its bit.
  const uint16_t bits[10][2] = {{g.Sw1_Closed, 0},
                                {st.Sw2_PreFb, 12},
                                {qtx_get<uint16_t>(b, kMeasIn + 2 * 44), 15},
                                {st.Sw1_Open, 1},
                                {g.MainSw_FbA, 2},
                                {st.Sw1_Avail, 3},
                                {st.Sw2_MainFb, 4},
                                {st.Sw3_Fb, 5},
                                {st.MeasWord_Copy[0], 6},
                                {st.MeasWord_Copy[1], 7}};
  for (int i = 0; i < 10; ++i) st.FastMeasBits[i] = static_cast<uint16_t>(bits[i][0] << bits[i][1]);
  // One-step delays for the next step.
  const QtxT2ToT1Status t2s = qtx_rec_get<QtxT2ToT1Status>(b);
  for (int i = 0; i < 3; ++i) g.ErrRec_BrgRelSta[i] = g.StkSeq_Code[i];
  g.ErrRec_Tsk2Val3 = t2s.Tsk2_Val3.read();
  g.ErrRec_SwSta = g.SwSta_Word;
  g.ErrRec_Tsk2Val1 = t2s.Tsk2_Val1.read();
  g.ErrRec_MeasSup = g.StkSupvBits;
  g.ErrRec_Aux1Cmd = g.GriMngOut.OpOut_Aux1Cmd;
  g.SwSta_Prev = g.SwSta_Word;
  const QtxOpChartWork& oc = qtx_rec_ref<QtxOpChartWork>(b);
  // The operating chart's two flags of the protections.
  g.GriMon_ProtAct = oc.OpOut.PrtLatchRls;
  g.GriMon_ReconSel = oc.GriErrReconFlg;
  const uint8_t tgl = oc.ErrOutTgl != 0 ? 1 : 0;
  g.GriMon_ReconSkip = tgl != t.s.OpChart_ReqTglPrev ? 1 : 0;
  t.s.OpChart_ReqTglPrev = tgl;
  st.GriMng_OpStPrev = oc.OpOut.OpSttNxt;
  // State updates.
  QTX_TmpMonUpdate(t);
  g.AmpLim_First = 0;
  const uint16_t di = qtx_rec_field_get<QtxGriMngHzDelay, uint16_t>(b, offsetof(QtxGriMngHzDelay, WCtlHz_DlIdx));
  qtx_rec_field_put<QtxGriMngHzDelay>(b, offsetof(QtxGriMngHzDelay, WCtlHz_DlBuf) + 4 * (di < 500 ? di : 0),
                                      g.WCtlHz_WCrv);
  qtx_rec_field_put<QtxGriMngHzDelay>(b, offsetof(QtxGriMngHzDelay, WCtlHz_DlIdx),
                                      static_cast<uint16_t>(di >= 499 ? 0 : di + 1));
  QTX_VArClosing(t);
  st.Started = 1;
}

void QTX_Task1Step(unsigned char* record) {
  QtxInstanceBlock* b = QTX_BlockOfRecord(record);
  // The step works on its records in place in the block.
  QtxT1Step t{b,
              b->par,
              qtx_rec_ref<QtxGriMngWork>(b),
              qtx_rec_ref<QtxGriMngProt>(b),
              qtx_rec_ref<QtxGriMngProtElems>(b),
              qtx_rec_ref<QtxGriMngWindows>(b),
              qtx_rec_ref<QtxGriMngStatus>(b)};
  QtxGriMngOvAmpExt& ov = qtx_ext_ref<QtxGriMngOvAmpExt>(b->GriMngOvAmpExt);

  QTX_GriMngSubRates(t, record);
  const bool sub10 = qtx_get<uint16_t>(b, kRec_SubRate1aCnt) == 1;
  const bool sub100 = qtx_get<uint16_t>(b, kRec_SubRate1bCnt) == 1;
  QTX_Task1InputStage(t, sub100);
  QTX_GriVolMagnitudes(t);
  QTX_PllLockChart(t);
  QTX_InvVolMonChart(t);
  QTX_HzPrc024(t);
  QTX_ProtFirstRunReset(t);
  QTX_OverCurrentProt(t);
  QTX_AntiIslanding(t);
  QTX_GriMonWindow(t);
  QTX_HzProt(t);
  QTX_VolProtSet(t, 0);
  QTX_VolProtSet(t, 1);
  QTX_PldSupervision(t);
  QTX_HzDifProt(t);
  QTX_VolProtSet(t, 2);
  QTX_VolProtSet(t, 3);
  QTX_ProtResultWords(t);
  QTX_Task1Status(t, sub100);
  QTX_Task1Charts(t);
  QTX_StatusRecord(t);
  QTX_DcVolSetpoint(t, sub10);
  QTX_SetpointPaths(t, sub10);
  QTX_GriMngOutput(t);
  QTX_OvAmpLimiter(t, ov);
  QTX_VirtImp(t, ov);
  QTX_FrtDetect(t, sub100);
  QTX_FrtStepDet(t, ov);
  QTX_OvAmpFastLimits(t, ov);
  QTX_ActivePower(t, sub100, ov);
  QTX_ReactivePower(t, sub100, ov);
  QTX_PowerOutputs(t, sub100, ov);
  QTX_Task1Closing(t, sub10, sub100);
  QTX_OvAmpUpdate(t, ov);
  QTX_GriMngHzFilUpdate(t, ov);
}

}  // namespace korva
