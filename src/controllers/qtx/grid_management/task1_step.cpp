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

void QTX_Task1InputStage(QtxT1Step& t, bool sub100) {
  // Task 3's coefficients, taken over every 100th step.
  if (sub100) t.s.T3 = qtx_rec_get<QtxT3ToT1Prot>(t.b);
  // The chart input record's copies of the mode words and settings.
  const QtxParameters& p = t.p;
  QtxChartIn& ci = t.g.ChartIn;
  ci.Frt_Mod = p.Frt_Mod;
  ci.Pld_Mod = p.Pld_Mod;
  ci.Aid_Mod = p.Aid_Mod;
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
  QTX_SnapshotRead(t.g.Snap, t.g.SnapBuf);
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
  g.Sw1_Closed = qtx_get<uint16_t>(t.b, kMeas_Pwm532);
}

// What the next step reads one step old.
void QTX_Task1Closing(QtxT1Step& t) {
  t.g.SwSta_Prev = t.g.SwSta_Word;
  const QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(t.b);
  // The operating chart's two flags of the protections.
  t.g.GriMon_ProtAct = oc.OpOut.PrtLatchRls;
  t.g.GriMon_ReconSel = oc.GriErrReconFlg;
  const uint8_t tgl = oc.ErrOutTgl != 0 ? 1 : 0;
  t.g.GriMon_ReconSkip = tgl != t.s.OpChart_ReqTglPrev ? 1 : 0;
  t.s.OpChart_ReqTglPrev = tgl;
}

void QTX_Task1Step(unsigned char* record) {
  QtxInstanceBlock* b = QTX_BlockOfRecord(record);
  QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  QtxGriMngProt s = qtx_rec_get<QtxGriMngProt>(b);
  QtxGriMngProtElems e = qtx_rec_get<QtxGriMngProtElems>(b);
  QtxGriMngWindows win = qtx_rec_get<QtxGriMngWindows>(b);
  QtxT1Step t{b, b->par, g, s, e, win};

  QTX_GriMngSubRates(t, record);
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
  g.ErrRec_ReconCause = g.GriMon_ReconCause;
  g.ErrRec_ReconCnt = g.GriMon_ReconCnt;
  g.ErrRec_GriLim = g.GriMon_LimWord;
  QTX_HzDifProt(t);
  QTX_VolProtSet(t, 2);
  QTX_VolProtSet(t, 3);
  QTX_ProtResultWords(t);
  // Status handling before the charts.
  QTX_GriErrLatch(t);

  // One request of the operating chart per step: its toggle inverts.
  QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(b);
  if (oc.ErrOutTglCnt > 0) {
    oc.ErrOutTgl = oc.ErrOutTgl != 0 ? 0 : 1;
    --oc.ErrOutTglCnt;
    qtx_rec_put(b, oc);
  }

  QTX_Task1Closing(t);
  qtx_rec_put(b, g);
  qtx_rec_put(b, s);
  qtx_rec_put(b, e);
  qtx_rec_put(b, win);
}

}  // namespace korva
